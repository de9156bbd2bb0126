// What the order window shows and lets the user change, without the window:
// its modes (a new order, a stored one, a duplicate, a preorder...), their
// captions, the locks that a stored order's state and the user's rights put
// on it, and which of its controls are shown and editable under the
// company's settings, the user's FIELD_ rights and those locks. The window
// applies the rules to its controls; the save applies them once more to what
// it stores (GuardEdits), so that a value the user may not change is not
// changed by any other road either (an exchange slot, a preset, a command).
//
// Controls are named as the window names them ("ClientName", "Summ").
#pragma once

#include "order/OrderRecord.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;
struct Rights;

enum class OrderWindowMode {
    NewOrder,           // "Создать" on the ribbon
    NewFromPreorder,    // a new order made from a preorder
    StoredOrder,        // a stored order opened for editing
    Duplicate,          // a new order filled from a stored one
    PreorderFromOrder,  // a new preorder filled from a stored order
    NewPreorder,
    StoredPreorder,
};

bool IsPreorderMode(OrderWindowMode m);
// Whether the window holds a stored order or preorder (OKBtn.Tag 1).
bool IsStoredMode(OrderWindowMode m);
// "OrderForm" or "PreorderForm": the base of the window's name.
QString OrderFormBaseName(OrderWindowMode m);
// The window's caption, its window-bar button and its OK button: number is
// the order's number (its typed number, else its ID) or the preorder's ID.
QString OrderWindowCaption(OrderWindowMode m, const QString& number, const QString& author);
QString OrderButtonCaption(OrderWindowMode m, const QString& number);
QString OrderOkCaption(OrderWindowMode m);
inline const QString kViewOnlyCaption = QStringLiteral("Режим просмотра");
// The help page F1 opens: "" in view-only mode.
QString OrderHelpPath(OrderWindowMode m, bool viewOnly);

// The company's settings the window reads.
struct OrderWindowSettings {
    bool MirrorView = true;               // "Зеркальное представление финансов в заказе"
    bool ManualOrderNumber = false;       // "Произвольные номера"
    bool ClientOrderNumber = false;       // "Номер заказа клиента (Клт №)"
    bool OtherOrderManager = false;       // "Дополнительный менеджер заказа"
    bool UseOrderState = false;           // "Статусы заказов"
    bool EnableSecondFirm = false;        // "Отдельный выбор фирмы для работы с исполнителем"
    bool InsuranceService = false;        // "Услуга страхования груза"
    bool OrderComments = false;           // "Лента комментариев в окне заказа"
    bool TarificationService = false;     // "Дополнительные услуги"
    bool UseTKM = false;                  // "Использовать тонно-километры"
    bool EnableOrderHideZeros = false;    // "Не показывать копейки"
    bool EnableOrderHideCurrency = false; // "Не указывать валюту"
    bool ColorFields = true;              // "Цветовые акценты полей"
    bool ClientSumToPay = false;          // "Отдельная сумма к оплате"
    bool DefaultFixTarif = false;         // "Ставка по умолчанию"
    bool CopyExpenses = false;            // "Копирование расходов при дублировании заказа"
    bool CopyWithoutSum = false;          // "Дублировать без сумм"
    bool SmsRequest = false;
    QString FirstTarif = QStringLiteral("Т");
    QString SecondTarif = QStringLiteral("М3");
};
OrderWindowSettings LoadOrderWindowSettings(AppContext& ctx);

// What decides the locks of a stored order.
struct OrderLockState {
    bool closeOrder = false;  // "Закрыть"
    bool goToDone = false;    // "Архив"
    QDate endDate;
    int clientInvoiceId = 0;  // Заказы.Счет_ID
    bool clientPaid = false;
    bool workerPaid = false;
};
OrderLockState LockStateOf(const OrderRecord& r, int clientInvoiceId);

// The locks (they add up; none is released by another).
struct OrderLocks {
    bool order = false;     // LockOrder: the order's data
    bool viewOnly = false;  // LockOrder(True): also the notes, marks, files and the store buttons
    bool money = false;     // LockMoney
    bool data = false;      // LockData: counterparties and what an invoice shows

    bool any() const { return order || viewOnly || money || data; }
    friend bool operator==(const OrderLocks&, const OrderLocks&) = default;
};
// The locks of a stored order opened for editing: a closed order for
// everyone; the money without ACCESS_ORDER_SUM_EDIT; an archived order, or
// one whose end lies before today, without ACCESS_ORDER_CHANGE; an invoiced
// order without ACCESS_INVOICE_EDIT / ACCESS_INVOICE_DATA; a paid one
// without ACCESS_PAID_EDIT.
OrderLocks ApplicableLocks(const OrderLockState& s, const Rights& rights, const QDate& today);

struct ControlState {
    bool visible = true;
    bool enabled = true;
    // The user may not type into it, but the program still computes it.
    bool readOnly = false;
    friend bool operator==(const ControlState&, const ControlState&) = default;
};

// Which controls of the window are shown and editable.
class OrderControlRules {
public:
    static OrderControlRules Make(const OrderWindowSettings& s, const Rights& rights, const OrderLocks& locks,
                                  bool preorder);

    ControlState state(const QString& control) const { return m_states.value(control); }
    bool visible(const QString& control) const { return state(control).visible; }
    // The user may change it.
    bool editable(const QString& control) const
    {
        const ControlState c = state(control);
        return c.visible && c.enabled && !c.readOnly;
    }
    // The program may recompute it (enabled, shown or not).
    bool enabled(const QString& control) const { return state(control).enabled; }
    // Every control the rules know, in the window's order.
    static const QStringList& Controls();
    // The pages that are shown.
    QStringList pages() const;

    void hide(const QStringList& controls);
    void disable(const QStringList& controls);

private:
    QHash<QString, ControlState> m_states;
};

// What a save may store of the record edited in the window: a value whose
// control the rules do not let the user change goes back to its value in
// `before` (the order as the window was filled, or last stored). Values that
// follow from editable ones (the dispatcher's sum, the bonus, the profit)
// stay unless the sums themselves are locked. Returns the controls whose
// values were put back.
QStringList GuardEdits(const OrderRecord& before, OrderRecord& after, const OrderControlRules& rules);

}  // namespace kv
