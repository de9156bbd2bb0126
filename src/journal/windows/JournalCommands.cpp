#include "journal/windows/JournalCommands.h"

#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"

namespace kv {

void BindJournalCommands(TDesktopForm& desktop)
{
    desktop.BindCommand(cmd::RefreshBtn, [&desktop] {
        if (TOrdersListForm* j = OrdersJournalOf(desktop)) {
            desktop.CheckConnection();
            j->LoadData();
        }
    });
    desktop.BindCommand(cmd::DeleteFilterLBtn, [&desktop] {
        if (TOrdersListForm* j = OrdersJournalOf(desktop))
            j->DeleteFilter();
    });
    desktop.BindCommand(cmd::TotalCalcBtn, [&desktop] {
        if (TOrdersListForm* j = OrdersJournalOf(desktop))
            j->TotalCalc();
    });
}

void OpenJournalAfterSignIn(TDesktopForm& desktop)
{
    OpenOrdersJournal(desktop);
}

qint64 JournalCurrentOrder(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    return j ? j->Grid->CurrentID() : 0;
}

QList<qint64> JournalSelectedOrders(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    const QList<qint64> ids = j ? j->Grid->SelectedIDs() : QList<qint64>();
    if (ids.isEmpty() || j->Grid->CurrentID() == 0) {
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбраны заказы."));
        return {};
    }
    return ids;
}

}  // namespace kv
