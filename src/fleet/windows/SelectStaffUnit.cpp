/*
 * Picks a staff member and gives the opener the whole record, not just an id or a name. The
 * records read for the list are kept in m_rows, and the choice is looked up there by id, so the
 * database is not asked again. Cond has to be set before loading, as the query uses it.
 */
#include "fleet/windows/SelectStaffUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/SearchGrid.h"

#include <QLineEdit>
#include <QTableWidget>

namespace kv {

TSelectStaffForm::TSelectStaffForm(AppContext& ctx)
    : TFleetPickerForm(ctx, QStringLiteral("Выбор персонала"), QStringLiteral("Выберите имя персонала:"), true)
{
    List->SearchEdit->setPlaceholderText(QStringLiteral("Найти по имени"));
    HelpPage = QStringLiteral("spetsialnye_tarify.html");
}

TSelectStaffForm* TSelectStaffForm::Open(TChildWindowHost& host, const QString& name, const QList<int>& cond,
                                         Deliverer deliver)
{
    return OpenChildWindow<TSelectStaffForm>(host, {.name = name},
                                             {.prepare =
                                                  [&](TSelectStaffForm& w) {
                                                      w.Cond = cond;
                                                      w.Deliver = deliver;
                                                  },
                                              .load =
                                                  [](TSelectStaffForm& w) {
                                                      w.LoadData();
                                                      w.List->Grid->setFocus();
                                                  }});
}

QList<catalogue::Row> TSelectStaffForm::ReadRows()
{
    // Replaced on each load together with the rows, so every id in the list has its record here.
    m_rows = PickableStaff(ctx().db(), Cond);
    QList<catalogue::Row> rows;
    for (const StaffChoice& s : m_rows) {
        Texts.insert(s.id, s.name);
        // The INN is not shown but found.
        rows.append({s.id, s.name.toHtmlEscaped(), false, {}, {}, s.inn});
    }
    return rows;
}

bool TSelectStaffForm::Choose(int id, const QString&)
{
    for (const StaffChoice& s : m_rows)
        if (s.id == id) {
            // Without a Deliverer the picker still closes, as the row was found; calling an empty
            // std::function would throw.
            if (Deliver)
                Deliver(s);
            return true;
        }
    // An id without a record delivers nothing and leaves the picker open.
    return false;
}

}  // namespace kv
