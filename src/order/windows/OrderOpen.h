// The main window's commands that put an order into an order window:
// "Создать", "Редактировать", "Оплата", "Дублировать", "Предзаказ по
// заказу", the notes of the journal's order, and the preorder windows; the
// guard against opening one order twice, the monthly revenue limit, and the
// presets that other windows leave for a new order (a client found by the
// global search, a preorder to turn into an order).
//
// One instance lives with the main window (made by BindOrderCommands):
//
//   TOrderCommands* c = TOrderCommands::Of(desktop);
//   c->Presets.Client = "ООО Ромашка";
//   c->OrderCreateBtnClick();
#pragma once

#include "order/OrderOpening.h"
#include "order/windows/OrderUnit.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class TDesktopForm;

// What a new order window takes when it opens, each emptied afterwards.
struct OrderPresets {
    QString Client, Customer, Worker, Agent, Driver, Disp;
};

// An e-mail event of a save, kept until the program's messaging sends it.
struct KeptMailEvent {
    QString event;
    int orderId = 0;
    QString byOrders;
};

class TOrderCommands : public QObject, public OrderEventSink {
    Q_OBJECT

public:
    explicit TOrderCommands(TDesktopForm& desktop);
    static TOrderCommands* Of(TDesktopForm& desktop);

    OrderPresets Presets;
    int Preorder_ID = 0;
    QList<KeptMailEvent> KeptMailEvents;
    // Sends the e-mails of an event (set by the program's messaging); while
    // unset, the events are kept.
    std::function<void(const QString& event, int orderId, const QString& byOrders)> MailNotification;
    // Sends the e-mails of a run of events the user agreed to once (set by
    // the program's messaging): nothing is shown per event; while unset,
    // the events are kept.
    std::function<void(const QList<KeptMailEvent>& events)> MailRun;
    // Opens the SMS dialog of a stored order (set by the program's messaging).
    std::function<void(int orderId)> SmsNotification;
    // The store of the order files (null: the run's), the central bank's
    // rate of a day (null: asked of the bank), the Ctrl and Shift keys as a
    // duplicate reads them; replaced by tests.
    std::shared_ptr<OrderFileStore> Files;
    std::function<std::optional<double>(const QString& code, const QDate& day)> FetchRate;
    std::function<DuplicateKeys()> Keys;
    // Opens the journal of an order's payment documents (set by the program).
    std::function<void(int orderId)> OpenPayDocs;
    // Opens an order's cargo insurance claim (set by the program).
    std::function<void(int orderId, bool checkExists)> OpenInsurance;

    // "Создать": a new order (from the preorder in Preorder_ID when set).
    TOrderForm* OrderCreateBtnClick();
    // The journal's order: 1 its window, 2 its payment page, 3 a duplicate,
    // 4 its notes (no window), 5 a preorder made from it; any other mode is 1.
    TOrderForm* LoadOrder(qint64 orderId, int mode);
    // A new preorder of the firm; a stored preorder.
    TOrderForm* NewPreorder(const QString& firm);
    TOrderForm* EditPreorder(int preorderId);
    // The notes of an order in their own dialog; true when they were stored.
    bool EditNotes(int orderId);

    // OrderEventSink
    void SendMailNotification(const QString& event, int orderId, const QString& byOrders) override;
    void SendSMS(int orderId) override;
    // The events of one bulk run, after the one question about them.
    void SendMailNotifications(const QList<KeptMailEvent>& events);

private:
    TOrderForm* open(OrderWindowMode mode, const std::function<bool(OrderWindowModel&)>& fill, const QString& buttonCaption);
    void applyPresets(TOrderForm& w);
    bool allowed(bool right);
    bool revenueAllows();

    TDesktopForm& m_desk;
};

}  // namespace kv
