/*
 * Carries out the commands that open orders, preorders and notes from the main window. A command
 * first checks rights and, where they apply, the user's scope and the monthly limit; the shared
 * open() then builds the window and has a callback fill its model, and a failed fill closes the
 * window again. Page choice, presets and open marks follow once the window exists. The object is
 * also the event sink handed to the order windows, passing their e-mail and SMS events to the
 * program's handlers.
 */
#include "order/windows/OrderOpen.h"

#include "order/OrderMainPage.h"
#include "order/windows/OrderNotesUnit.h"
#include "shell/CommandRights.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace kv {

TOrderCommands::TOrderCommands(TDesktopForm& desktop) : QObject(&desktop), m_desk(desktop)
{
    setObjectName(QStringLiteral("OrderCommands"));
    // The keyboard is asked at the moment of the call, not taken from the last event processed, so
    // the keys held just then count.
    Keys = [] {
        const Qt::KeyboardModifiers k = QGuiApplication::queryKeyboardModifiers();
        return DuplicateKeys{k.testFlag(Qt::ControlModifier), k.testFlag(Qt::ShiftModifier)};
    };
}

// Finds the instance by the object name set in the constructor, among the direct children of the
// main window; null until one has been made.
TOrderCommands* TOrderCommands::Of(TDesktopForm& desktop)
{
    return desktop.findChild<TOrderCommands*>(QStringLiteral("OrderCommands"), Qt::FindDirectChildrenOnly);
}

void TOrderCommands::SendMailNotification(const QString& event, int orderId, const QString& byOrders)
{
    if (MailNotification) {
        MailNotification(event, orderId, byOrders);
        return;
    }
    KeptMailEvents.append({event, orderId, byOrders});
}

void TOrderCommands::SendMailNotifications(const QList<KeptMailEvent>& events)
{
    if (MailRun) {
        MailRun(events);
        return;
    }
    KeptMailEvents.append(events);
}

// Unlike e-mail events, an SMS without a handler is dropped, not kept.
void TOrderCommands::SendSMS(int orderId)
{
    if (SmsNotification)
        SmsNotification(orderId);
}

// Hands the right back unchanged and shows the refusal itself, so callers just return without a
// second message.
bool TOrderCommands::allowed(bool right)
{
    // The rights hold here, whatever road reached the command.
    if (!right)
        m_desk.ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
    return right;
}

bool TOrderCommands::revenueAllows()
{
    AppContext& ctx = m_desk.ctx();
    if (!MonthlyRevenueReached(ctx))
        return true;
    ctx.messages().ShowInformation(kRevenueLimitTitle, RevenueLimitText());
    return false;
}

// The callback returns false when there is no record to show. It runs inside the prepare step and
// writes to the local found, which is tested once OpenChildWindow has returned.
TOrderForm* TOrderCommands::open(OrderWindowMode mode, const std::function<bool(OrderWindowModel&)>& fill,
                                 const QString& buttonCaption)
{
    bool found = true;
    // The suggestions under the addresses and the cargo, read once.
    LoadOrderItemsBase(m_desk.Host().app());
    TOrderForm* w = OpenChildWindow<TOrderForm>(
        m_desk.Host(), {.name = OrderFormBaseName(mode), .buttonCaption = buttonCaption},
        {.prepare =
             [&](TOrderForm& f) {
                 f.Start(mode);
                 // The sink and handlers are set before fill runs, so the window already has them
                 // when its record arrives.
                 f.Events = this;
                 f.Files = Files;
                 f.FetchRate = FetchRate;
                 f.OpenPayDocs = OpenPayDocs;
                 f.OpenInsurance = OpenInsurance;
                 found = fill(f.Model());
                 if (found)
                     f.Model().Settle();
                 // A stored preorder is titled by its record's ID; anything else uses the model's
                 // number text.
                 f.setWindowTitle(OrderWindowCaption(mode, f.Model().preorder() && f.Model().record.stored()
                                                               ? QString::number(f.Model().record.ID)
                                                               : f.Model().numberText(),
                                                     f.Model().heading.author));
             },
         .load = [](TOrderForm& f) { f.ShowRecord(); }});
    // The window is closed here rather than inside the prepare step, where it is still being
    // opened.
    if (w && !found) {
        w->CloseWindow();
        return nullptr;
    }
    return w;
}

void TOrderCommands::applyPresets(TOrderForm& w)
{
    // Taking the presets empties them before any change handler runs, so they cannot reach a
    // second order.
    OrderPresets p = std::exchange(Presets, {});
    // A preset acts only where the user may choose, and its change handler
    // runs whether the name was found or not.
    auto apply = [&w](const QString& value, TOrderForm::List list, QComboBox* box, bool add) {
        if (value.isEmpty() || !w.enabled(list) || !box->isEnabled())
            return;
        if (add)
            w.addAndSelect(list, value);
        else
            w.select(list, value);
        w.changed(list);
    };
    // The change handler of one preset runs before the next is selected, so each later choice
    // meets the lists as the earlier one left them. The driver alone goes through addAndSelect.
    apply(p.Client, TOrderForm::List::Clients, w.ClientName, false);
    apply(p.Customer, TOrderForm::List::Contacts, w.ClientFaceCombo, false);
    apply(p.Worker, TOrderForm::List::Performers, w.WorkerName, false);
    apply(p.Agent, TOrderForm::List::Agents, w.AgentCombo, false);
    apply(p.Driver, TOrderForm::List::Drivers, w.DriverCombo, true);
    // The dispatcher takes two steps: first the source is set to the dispatcher entry, then the
    // name is selected in its detail list.
    if (!p.Disp.isEmpty() && w.enabled(TOrderForm::List::Sources)) {
        w.select(TOrderForm::List::Sources, kDispatcherSourceName);
        w.changed(TOrderForm::List::Sources);
        w.select(TOrderForm::List::SourceDetail, p.Disp);
        w.changed(TOrderForm::List::SourceDetail);
    }
}

TOrderForm* TOrderCommands::OrderCreateBtnClick()
{
    if (!m_desk.MainMenu->isEnabled())
        return nullptr;
    AppContext& ctx = m_desk.ctx();
    if (!allowed(ctx.rights().ACCESS_ORDER_NEW))
        return nullptr;
    ctx.CheckConnection();
    if (!revenueAllows())
        return nullptr;
    // Read and zeroed in one step, so the next "Создать" starts a plain order instead of using the
    // same preorder again.
    const int preorder = std::exchange(Preorder_ID, 0);
    const OrderWindowMode mode = preorder ? OrderWindowMode::NewFromPreorder : OrderWindowMode::NewOrder;
    const QString firm = ctx.caches().Firms.CurrentFirmID != 0 ? ctx.caches().Firms.CurrentFirm
                                                                 : ctx.caches().Firms.DefaultFirm;
    TOrderForm* w = open(
        mode,
        [&](OrderWindowModel& m) {
            if (preorder)
                return m.FillPreorder(preorder);
            const QStringList firms = ctx.caches().Firms.FirmList;
            // A firm not in the list gives way to the first one listed; with an empty list,
            // value(0) yields an empty string rather than failing.
            m.FillNew(firms.contains(firm) ? firm : firms.value(0));
            return true;
        },
        {});
    if (!w)
        return nullptr;
    w->Pager->setCurrentWidget(w->OrderPage);
    applyPresets(*w);
    return w;
}

// Null covers refusals, a failed fill and the notes mode, which has no window. The window returned
// may also be one that was open before, when the user declines a second.
TOrderForm* TOrderCommands::LoadOrder(qint64 orderId, int mode)
{
    // The journal showing the trash (its "Фильтр" disabled) opens no order.
    if (QAction* filter = m_desk.Command(cmd::FilterBtn); filter && filter->isVisible() && !filter->isEnabled())
        return nullptr;
    AppContext& ctx = m_desk.ctx();
    ctx.CheckConnection();
    if (mode < 1 || mode > 5)
        mode = 1;
    if (orderId <= 0)
        return nullptr;
    const Rights& rights = ctx.rights();
    // Modes 1, 2 and 4 all need the edit right; copying and making a preorder have rights of their
    // own.
    if (!allowed(mode == 3   ? rights.ACCESS_ORDER_COPY
                 : mode == 5 ? rights.ACCESS_ORDER_PREORDER
                             : rights.ACCESS_ORDER_EDIT))
        return nullptr;
    const int id = int(orderId);
    // Only orders within the user's scope open, whatever the road.
    if (!OrderInUserScope(ctx, id)) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                       QStringLiteral("Заказ № %1 <b>не найден</b>.").arg(id));
        return nullptr;
    }
    // Another window of the same stored order: asked for each.
    for (TChildForm* c : m_desk.ChildWindows()) {
        auto* other = qobject_cast<TOrderForm*>(c);
        // A window closed but not yet freed is no longer open.
        if (!other || other->Order_ID() != QString::number(id) || other->Model().preorder() || !other->SubWindow() ||
            other->SubWindow()->isHidden())
            continue;
        // Declining brings the existing window forward and ends the command; agreeing goes on to
        // the next match, so two open windows of the order can mean two questions.
        if (!ctx.messages().AskQuestion(QStringLiteral("Повторное открытие"),
                                        QStringLiteral("Данный заказ <b>уже открыт</b> в другом окне.<br><br><b>Открыть "
                                                       "заказ</b> в новом окне?"))) {
            m_desk.Host().ShowChild(other);
            return other;
        }
    }
    if (mode == 4) {
        EditNotes(id);
        return nullptr;
    }
    // Of the modes here, the duplicate alone is held to the monthly limit, the same one that
    // "Создать" checks.
    if (mode == 3 && !revenueAllows())
        return nullptr;
    const OrderWindowMode windowMode = mode == 3   ? OrderWindowMode::Duplicate
                                       : mode == 5 ? OrderWindowMode::PreorderFromOrder
                                                   : OrderWindowMode::StoredOrder;
    // Read once before the window is built, so letting go of Ctrl or Shift while it opens changes
    // nothing.
    const DuplicateKeys keys = Keys ? Keys() : DuplicateKeys{};
    QString number;
    // Cuts the eight characters of the prefix, so "Заказ № 125" leaves "125" for the button
    // caption. If the notes cannot be read, the number stays empty.
    if (const std::optional<OrderNotes> notes = ReadOrderNotes(ctx.db(), id))
        number = notes->caption.mid(QStringLiteral("Заказ № ").size());
    TOrderForm* w = open(
        windowMode, [&](OrderWindowModel& m) { return m.FillStored(id, keys); },
        windowMode == OrderWindowMode::StoredOrder ? OrderButtonCaption(windowMode, number) : QString());
    if (!w)
        return nullptr;
    // Mode 2 falls back to the order page when the payment tab is hidden in this window.
    const bool payment = mode == 2 && w->Pager->isTabVisible(w->Pager->indexOf(w->PaymentPage));
    w->Pager->setCurrentWidget(payment ? w->PaymentPage : w->OrderPage);
    // Duplicates and preorders made from an order skip both calls, since their window does not
    // show the stored order itself.
    if (windowMode == OrderWindowMode::StoredOrder) {
        w->CheckForMust();
        w->Model().MarkOpen();
    }
    return w;
}

TOrderForm* TOrderCommands::NewPreorder(const QString& firm)
{
    if (!m_desk.MainMenu->isEnabled() || !allowed(m_desk.ctx().rights().ACCESS_ORDER_PREORDER_NEW))
        return nullptr;
    m_desk.ctx().CheckConnection();
    TOrderForm* w = open(
        OrderWindowMode::NewPreorder,
        [&](OrderWindowModel& m) {
            const QStringList firms = m_desk.ctx().caches().Firms.FirmList;
            m.FillNew(firms.contains(firm) ? firm : firms.value(0));
            return true;
        },
        {});
    if (!w)
        return nullptr;
    // The client and contact presets are used here; the exchange clears the rest as well, so none
    // of them waits for a later order.
    OrderPresets p = std::exchange(Presets, {});
    if (!p.Client.isEmpty() && w->enabled(TOrderForm::List::Clients)) {
        w->select(TOrderForm::List::Clients, p.Client);
        w->changed(TOrderForm::List::Clients);
    }
    if (!p.Customer.isEmpty() && w->enabled(TOrderForm::List::Contacts)) {
        w->select(TOrderForm::List::Contacts, p.Customer);
        w->changed(TOrderForm::List::Contacts);
    }
    return w;
}

// A missing right or an id of zero or less returns null without a message. A preorder that cannot
// be filled makes open() close the window and return null too.
TOrderForm* TOrderCommands::EditPreorder(int preorderId)
{
    AppContext& ctx = m_desk.ctx();
    if (!ctx.rights().ACCESS_ORDER_PREORDER_EDIT || preorderId <= 0)
        return nullptr;
    ctx.CheckConnection();
    return open(
        OrderWindowMode::StoredPreorder, [&](OrderWindowModel& m) { return m.FillPreorder(preorderId); },
        OrderButtonCaption(OrderWindowMode::StoredPreorder, QString::number(preorderId)));
}

// False means the notes could not be read, the user may not change them, the dialog was cancelled,
// or storing reported false without a refusal.
bool TOrderCommands::EditNotes(int orderId)
{
    AppContext& ctx = m_desk.ctx();
    const std::optional<OrderNotes> notes = ReadOrderNotes(ctx.db(), orderId);
    if (!notes)
        return false;
    // The notes keep the rights and locks their field has in the window.
    if (const QString refusal = OrderNotesRefusal(ctx, orderId); !refusal.isEmpty()) {
        ctx.messages().ShowInformation(kAccessDeniedTitle, refusal);
        return false;
    }
    TOrderNotesForm dialog(&m_desk);
    dialog.setWindowTitle(notes->caption);
    dialog.Notes->setPlainText(notes->text);
    // Refused, the dialog comes back with what was typed.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Refusal refused;
        // Every attempt passes the text as first read beside the typed one; it is not read again
        // after a refusal.
        const bool stored = StoreOrderNotes(ctx, orderId, notes->text, dialog.Notes->toPlainText(), &refused);
        if (!refused)
            return stored;
        ctx.messages().ShowInformation(refused.title, refused.html);
    }
}

}  // namespace kv
