/*
 * Connects the main window's commands to whichever window should answer them. Period commands go
 * by method name to the active child window, while the others look up the orders journal when they
 * are triggered and do nothing if there is none, except that the total first offers itself to an
 * active window with PDTotal. The same period table feeds both these bindings and the period menu.
 * The last two functions read the current order and the selected orders for commands that work on
 * them.
 */
#include "journal/windows/JournalCommands.h"

#include "journal/windows/FilterUnit.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/SearchByDocUnit.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"

#include <QMenu>
#include <QMetaObject>

namespace kv {

const QList<PeriodCommand>& PeriodCommands()
{
    using namespace cmd;
    // The order matters: MakePeriodMenu starts a section at codes 1, 31 and 41, so each of these
    // must stay the first of its group.
    static const QList<PeriodCommand> items = {
        {PeriodMonth1, 1, "Январь"},    {PeriodMonth2, 2, "Февраль"},   {PeriodMonth3, 3, "Март"},
        {PeriodMonth4, 4, "Апрель"},    {PeriodMonth5, 5, "Май"},       {PeriodMonth6, 6, "Июнь"},
        {PeriodMonth7, 7, "Июль"},      {PeriodMonth8, 8, "Август"},    {PeriodMonth9, 9, "Сентябрь"},
        {PeriodMonth10, 10, "Октябрь"}, {PeriodMonth11, 11, "Ноябрь"},  {PeriodMonth12, 12, "Декабрь"},
        {PeriodQ1Btn, 31, "1 квартал"}, {PeriodQ2Btn, 32, "2 квартал"}, {PeriodQ3Btn, 33, "3 квартал"},
        {PeriodQ4Btn, 34, "4 квартал"}, {ThisYearBtn, 41, "С начала года"},
    };
    return items;
}

QMenu* MakePeriodMenu(QWidget* owner, bool year, const std::function<void(int)>& set)
{
    auto* menu = new QMenu(owner);
    for (const PeriodCommand& p : PeriodCommands()) {
        // Skipping the item also skips its "Год" heading, which is added further down for the same
        // code.
        if (p.code == 41 && !year)
            continue;
        if (p.code == 1)
            menu->addSection(QStringLiteral("Месяц"));
        if (p.code == 31)
            menu->addSection(QStringLiteral("Квартал"));
        if (p.code == 41)
            menu->addSection(QStringLiteral("Год"));
        QAction* item = menu->addAction(QString::fromUtf8(p.caption));
        item->setData(p.code);
        // Each item keeps its own copy of set and of the code, so the caller's function object
        // need not outlive this call.
        QObject::connect(item, &QAction::triggered, menu, ui::Guard([set, code = p.code] { set(code); }));
    }
    return menu;
}

void BindJournalCommands(TDesktopForm& desktop)
{
    for (const PeriodCommand& p : PeriodCommands()) {
        // The code is copied, but the desktop is held by reference and must outlive the binding.
        // With the filter window in front, the March command ends in its SetPeriod(3).
        desktop.BindCommand(p.id, [&desktop, code = p.code] {
            // Only a window that has periods takes the code; any other does nothing.
            if (TChildForm* w = desktop.ActiveChild())
                QMetaObject::invokeMethod(w, "SetPeriod", Q_ARG(int, code));
        });
    }
    desktop.BindCommand(cmd::RefreshBtn, [&desktop] {
        if (TOrdersListForm* j = OrdersJournalOf(desktop)) {
            desktop.CheckConnection();
            j->LoadData();
        }
    });
    desktop.BindCommand(cmd::DeleteFilterLBtn, [&desktop] {
        if (TOrdersListForm* j = OrdersJournalOf(desktop)) {
            j->DeleteFilter();
            // Leaves the trash view too, with the ribbon as it was.
            desktop.SetTrashMenuState(true);
        }
    });
    desktop.BindCommand(cmd::FilterBtn, [&desktop] {
        if (OrdersJournalOf(desktop))
            OpenFilterWindow(desktop);
    });
    desktop.BindCommand(cmd::SelectionToolBtn, [&desktop] {
        if (TOrdersListForm* j = OrdersJournalOf(desktop))
            j->ToggleSelectionTool();
    });
    desktop.BindCommand(cmd::FindBtn, [&desktop] {
        if (OrdersJournalOf(desktop))
            OpenSearchByKeyword(desktop);
    });
    desktop.BindCommand(cmd::SearchDocumentBtn, [&desktop] {
        if (OrdersJournalOf(desktop))
            OpenSearchByDoc(desktop);
    });
    desktop.BindCommand(cmd::TotalCalcBtn, [&desktop] {
        // A journal of payment documents in front totals its invoices.
        if (TChildForm* w = desktop.ActiveChild(); w && w->metaObject()->indexOfMethod("PDTotal()") >= 0) {
            QMetaObject::invokeMethod(w, "PDTotal");
            return;
        }
        if (TOrdersListForm* j = OrdersJournalOf(desktop))
            j->TotalCalc();
    });
    // " Инструкция" of the application menu: the manual's page on the
    // journal, in the desktop's browser; nothing without a service address.
    const QString manual = desktop.env().Settings.serviceUrl(QStringLiteral("/help/zhurnal_zakazov.html"));
    if (!manual.isEmpty())
        desktop.BindCommand(cmd::OpenUserHelpBtn, [&desktop, manual] { desktop.RunFile(manual); });
}

void OpenJournalAfterSignIn(TDesktopForm& desktop)
{
    OpenOrdersJournal(desktop);
}

qint64 JournalCurrentOrder(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    // CurrentID also gives 0 when the current row is hidden, so a command on one order ignores
    // such a row.
    return j ? j->Grid->CurrentID() : 0;
}

QList<qint64> JournalSelectedOrders(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    const QList<qint64> ids = j ? j->Grid->SelectedIDs() : QList<qint64>();
    // The cursor may rest on a row a search hides: the rows shown and
    // selected are the choice all the same.
    const int current = j ? j->Grid->CurrentRow() : -1;
    // The current row's ID is read from the model and not through CurrentID, which would give 0
    // for a hidden row. With rows 2 and 5 selected and the cursor on hidden row 3, both orders are
    // returned. Without a journal ids is empty, so the test stops before it touches the grid.
    if (ids.isEmpty() || current < 0 || j->Grid->Model()->index(current, 0).data().toLongLong() == 0) {
        ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбраны заказы."));
        return {};
    }
    return ids;
}

}  // namespace kv
