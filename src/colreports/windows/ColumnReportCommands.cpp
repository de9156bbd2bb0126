/*
 * Ties the two report buttons to the orders journal: each click reads the current selection and
 * sort setting and hands both to OpenColumnReport. Nothing is kept between clicks, so a changed
 * selection counts at the next one.
 */
#include "colreports/windows/ColumnReportCommands.h"

#include "colreports/ReportDefinitions.h"
#include "colreports/windows/ColumnReportUnit.h"
#include "journal/JournalSettings.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandIds.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindColumnReportCommands(TDesktopForm& desktop)
{
    // The handlers run after this function has returned, so they capture this pointer and copies
    // of command and kind, not references to locals.
    TDesktopForm* d = &desktop;
    const std::pair<CommandId, int> reports[] = {{cmd::CommonSelectionReportBtn, colreport::SummarySet},
                                                 {cmd::FinancialSelectionReportBtn, colreport::FinancialSet}};
    for (const auto& [command, kind] : reports) {
        desktop.BindCommand(command, [d, command, kind] {
            TOrdersListForm* journal = OrdersJournalOf(*d);
            QList<int> orders;
            if (journal)
                for (qint64 id : journal->Grid->SelectedIDs())
                    orders << int(id);
            // A missing journal also leaves the list empty, so past this return journal is not
            // null.
            if (orders.isEmpty()) {
                d->ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбраны заказы."));
                return;
            }
            // The journal's sort setting: 1 number, 2 start, 3 end, 4
            // creation, 5 start day by client.
            const JournalSettings& js = journal->Journal().settings();
            // Indexed by the setting clamped to 0..5: 0 shares Number with 1, and a stored 7
            // becomes 5, StartDayByClient.
            static const OrdersSort sorts[] = {OrdersSort::Number, OrdersSort::Number, OrdersSort::Start, OrdersSort::End,
                                               OrdersSort::Created, OrdersSort::StartDayByClient};
            OpenColumnReport(d->Host(), kind, orders, sorts[qBound(0, js.OrderPriority, 5)], js.OrderPriorityDesc, d->Command(command));
        });
    }
}

}  // namespace kv
