// The staff picker "Выбор персонала": the active staff members by name,
// without those the order already lists, found by name or INN (the rows
// that do not match are hidden). The choice goes to the opener.
#pragma once

#include "fleet/StaffChoice.h"
#include "fleet/windows/PickerForm.h"

#include <functional>

namespace kv {

class TChildWindowHost;

class TSelectStaffForm : public TFleetPickerForm {
    Q_OBJECT

public:
    explicit TSelectStaffForm(AppContext& ctx);

    using Deliverer = std::function<void(const StaffChoice& chosen)>;
    static TSelectStaffForm* Open(TChildWindowHost& host, const QString& name, const QList<int>& cond, Deliverer deliver);

    QList<int> Cond;  // left out of the list
    Deliverer Deliver;

protected:
    QList<catalogue::Row> ReadRows() override;
    bool Choose(int id, const QString& plainText) override;

private:
    QList<StaffChoice> m_rows;
};

}  // namespace kv
