/*
 * Runs the commands that act on the journal's orders: delete, trash view, restore, emptying the
 * trash, copying as text, and the openers of the bulk windows. BindBulkCommands ties the command
 * buttons to these functions, which find the journal and its current row when they run, and do
 * nothing when what they need is missing. Whether the trash is shown is kept in the journal's own
 * FilterType, and the main window's trash menu state must change together with it.
 * AttachBulkCommandsToJournal builds the copy menu, whose ticks CopyCurrentOrder later reads by
 * object name.
 */
#include "order/windows/BulkCommands.h"

#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/OrderClipboard.h"
#include "order/OrderFiles.h"
#include "order/OrderTrash.h"
#include "order/windows/BulkOrderForms.h"
#include "order/windows/DocApplyUnit.h"
#include "order/windows/PropertiesUnit.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <cstring>

namespace kv {

namespace {

// The journal when it is the active window.
TOrdersListForm* activeJournal(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    return j && desktop.ActiveChild() == j ? j : nullptr;
}

// Undoes what ToggleTrashView sets up. The filter and the menu state go together, or the menu
// would offer trash commands over the ordinary list.
void leaveTrash(TDesktopForm& desktop, TOrdersListForm* j)
{
    j->DeleteFilter();
    desktop.SetTrashMenuState(true);
}

}  // namespace

// Needs the journal in front, so that a delete given in another window does not hit an order
// selected behind it. The order's present state picks the action: one already in the trash is
// deleted for good, which takes ACCESS_TRASH_EMPTY, and any other is moved to the trash.
void DeleteCurrentOrder(TDesktopForm& desktop)
{
    TOrdersListForm* j = activeJournal(desktop);
    if (!j)
        return;
    desktop.CheckConnection();
    const int id = int(j->Grid->CurrentID());
    if (id <= 0)
        return;
    AppContext& ctx = desktop.ctx();
    // Declared before the trash, which gets a bare pointer to it, so that it is destroyed after
    // the trash.
    std::unique_ptr<OrderFileStore> files = MakeOrderFileStore(ctx);
    OrderTrash trash(ctx, files.get());
    const OrderTrash::State state = trash.StateOf(id);
    if (state == OrderTrash::State::Missing)
        return;
    const bool forGood = state == OrderTrash::State::Trashed;
    if (forGood && !ctx.rights().ACCESS_TRASH_EMPTY)
        return;
    if (!ctx.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                    QStringLiteral("Вы действительно хотите <b>удалить заказ</b>%1?")
                                        .arg(forGood ? QString() : QStringLiteral(" в корзину"))))
        return;
    if (forGood)
        trash.DeleteForGood(id);
    else
        trash.MoveToTrash(id);
}

void ToggleTrashView(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    if (!j)
        return;
    if (j->Journal().FilterType == Trash) {
        leaveTrash(desktop, j);
        return;
    }
    desktop.CheckConnection();
    OrdersJournal& jr = j->Journal();
    jr.FilterType = Trash;
    // Orders in the trash are those with a negative client key. The period is dropped below so
    // that they are listed whatever their date.
    jr.FilterData = SqlCondition::text(QStringLiteral("Заказы.Клиент_ID<0"));
    jr.FilterHint.clear();
    jr.PeriodFilter = {};
    j->LoadData();
    desktop.SetTrashMenuState(false);
}

// Works only in the trash view. When the last order has been restored the view is left, so the
// user is not kept on an empty list.
void RestoreCurrentOrder(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    if (!j || j->Journal().FilterType != Trash)
        return;
    desktop.CheckConnection();
    const int id = int(j->Grid->CurrentID());
    if (id <= 0)
        return;
    OrderTrash(desktop.ctx()).Restore(id);
    j->LoadData();
    if (j->Journal().rows.rowCount() == 0)
        leaveTrash(desktop, j);
}

void CleanTrash(TDesktopForm& desktop)
{
    AppContext& ctx = desktop.ctx();
    if (!ctx.rights().ACCESS_TRASH_EMPTY)
        return;
    desktop.CheckConnection();
    if (!ctx.messages().AskQuestion(QStringLiteral("Очистка корзины"),
                                    QStringLiteral("Вы действительно хотите <b>удалить все заказы</b> в корзине?")))
        return;
    std::unique_ptr<OrderFileStore> files = MakeOrderFileStore(ctx);
    OrderTrash(ctx, files.get()).EmptyTrash();
    // The trash can be emptied with no journal open; an open one is reloaded, and leaves the trash
    // view if nothing remains there.
    if (TOrdersListForm* j = OrdersJournalOf(desktop)) {
        j->LoadData();
        if (j->Journal().FilterType == Trash && j->Journal().rows.rowCount() == 0)
            leaveTrash(desktop, j);
    }
}

void CopyCurrentOrder(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    const int id = j ? int(j->Grid->CurrentID()) : 0;
    if (id <= 0)
        return;
    ClipboardSections s;
    // Without the menu action the fallback counts. The fallbacks equal the ticks the menu starts
    // with: client on, the rest off.
    auto checked = [&](const char* name, bool fallback) {
        QAction* a = j->CopyDataMenu->findChild<QAction*>(QString::fromLatin1(name));
        return a ? a->isChecked() : fallback;
    };
    s.client = checked("CopyClientData", true);
    s.worker = checked("CopyWorkerData", false);
    s.route = checked("CopyRouteData", false);
    s.cargo = checked("CopyCargoData", false);
    const QString text = OrderClipboardText(desktop.ctx().db(), id, s, desktop.ctx().session().HideContacts);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void BindBulkCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::OrderPropertiesBtn, [d] {
        d->CheckConnection();
        OpenOrderProperties(*d);
    });
    desktop.BindCommand(cmd::SetStatusBtn, [d] {
        d->CheckConnection();
        OpenSetStatus(*d);
    });
    desktop.BindCommand(cmd::SetPaymentBtn, [d] {
        d->CheckConnection();
        OpenMultiSet(*d);
    });
    desktop.BindCommand(cmd::DocumentsApplyBtn, [d] {
        d->CheckConnection();
        OpenDocApply(*d);
    });
    desktop.BindCommand(cmd::OrderDeleteBtn, [d] {
        // A journal of payment documents (or an invoice picker) in front
        // deletes its chosen documents.
        if (TChildForm* w = d->ActiveChild(); w && w->metaObject()->indexOfMethod("PDDelete()") >= 0) {
            QMetaObject::invokeMethod(w, "PDDelete");
            return;
        }
        DeleteCurrentOrder(*d);
    });
    desktop.BindCommand(cmd::TrashFilterBtn, [d] { ToggleTrashView(*d); });
    desktop.BindCommand(cmd::RestoreOrderBtn, [d] { RestoreCurrentOrder(*d); });
    desktop.BindCommand(cmd::CleanTrashBtn, [d] { CleanTrash(*d); });
}

void AttachBulkCommandsToJournal(TDesktopForm& desktop)
{
    TOrdersListForm* j = OrdersJournalOf(desktop);
    // A filled submenu means the commands are attached already; a second call would double its
    // items.
    if (!j || !j->CopyDataMenu->isEmpty())
        return;
    QMenu* m = j->CopyDataMenu;
    TDesktopForm* d = &desktop;
    QAction* copy = m->addAction(QStringLiteral("В буфер обмена"));
    copy->setObjectName(QStringLiteral("CopyDataBtn"));
    QObject::connect(copy, &QAction::triggered, m, ui::Guard([d] { CopyCurrentOrder(*d); }));
    m->addSeparator();
    const std::pair<const char*, const char*> items[] = {{"CopyClientData", "Клиент"},
                                                         {"CopyWorkerData", "Исполнитель"},
                                                         {"CopyRouteData", "Маршрут"},
                                                         {"CopyCargoData", "Груз"}};
    for (const auto& [name, caption] : items) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        // CopyCurrentOrder finds the tick by this name, so the two lists of names must agree.
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(std::strcmp(name, "CopyClientData") == 0);
    }
}

}  // namespace kv
