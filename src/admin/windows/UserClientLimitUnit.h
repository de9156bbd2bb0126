// "Список клиентов": the check-list of the clients a user may see (the
// user card's "Определенные клиенты:").
#pragma once

#include "admin/windows/CheckListForm.h"

namespace kv {

class TUserClientLimitForm : public TCheckListForm {
    Q_OBJECT

public:
    explicit TUserClientLimitForm(AppContext& ctx);

    // The IDs ticked on opening.
    QString CurClientLimitData;
    QListWidget* ClientGrid = nullptr;

    void LoadData();

protected:
    QString Result() const override { return TickedList(Rows()); }
};

}  // namespace kv
