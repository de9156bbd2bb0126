// "Список фирм": the check-list of the own firms, whose ticked firms make a
// group: the firms a user works with (mode 1, from the user card) or the
// firms that share one numbering of documents (mode 2, from the payment
// documents' settings, where the chosen firm is fixed).
#pragma once

#include "admin/windows/CheckListForm.h"

namespace kv {

class TUserFirmGroupForm : public TCheckListForm {
    Q_OBJECT

public:
    explicit TUserFirmGroupForm(AppContext& ctx);

    // 1: the firms of a user; 2: the numbering group.
    int Mode = 0;
    // The firm that is always ticked (its name); "" for none.
    QString CurFirm;
    // The IDs ticked on opening, and after "Готово" the IDs ticked.
    QString CurGroupData;

    // The list (the rows of the check-list).
    QListWidget* FirmList = nullptr;

    // Fills the list with the active firms and ticks the group's.
    void LoadData();

protected:
    QString Result() const override;
};

}  // namespace kv
