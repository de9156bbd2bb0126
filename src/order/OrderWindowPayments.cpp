// The order window's payment panel: the paid and due marks of the client,
// the performer and the dispatcher, their days, the currency conversion of a
// payment day and the debt labels: the handlers of OrderWindowModel that
// change them.
#include "order/CurrencyInsurance.h"
#include "order/OrderWindowModel.h"
#include "shell/AppContext.h"

namespace kv {

// Clearing the mark also moves its date to today, but the sum stays, because PayDateChanged
// returns once it sees the mark off.
void OrderWindowModel::PaymentClicked(PaySide side, bool on, const RateOfDay& rateOfDay)
{
    const QDate today = m_ctx.clock().now().date();
    DatedFlag& f = side == PaySide::Client   ? record.ClientPayment
                   : side == PaySide::Worker ? record.WorkerPayment
                                             : record.DispPayment;
    f.on = on;
    f.date = today;
    // The dispatcher must not go further: PayDateChanged takes any side but Client for the
    // performer and would overwrite the performer's payment date.
    if (side != PaySide::Dispatcher)
        PayDateChanged(side, today, rateOfDay);
}

void OrderWindowModel::BonusPaymentClicked(bool on)
{
    record.BonusPayment.on = on;
    record.BonusPayment.date = m_ctx.clock().now().date();
}

void OrderWindowModel::PayDateChanged(PaySide side, const QDate& day, const RateOfDay& rateOfDay)
{
    DatedFlag& f = side == PaySide::Client ? record.ClientPayment : record.WorkerPayment;
    // Set ahead of the checks, so the chosen day is kept even when no conversion follows.
    f.date = day;
    if (pricing.StopCalc || record.Currency_ID <= 1 || !f.on || !pricing.settings.AutoConvertCurrency)
        return;
    const bool client = side == PaySide::Client;
    const double amount = client ? record.ClientCurrency : record.WorkerCurrency;
    // A frozen or locked sum is not converted.
    if (amount == 0 || (client ? record.FixClientMoney || !pricing.SummEnabled
                               : record.FixWorkerMoney || !pricing.WorkerMoneyEnabled))
        return;
    // An empty callback counts as no rate, so the sum stays as it was.
    const std::optional<double> rate = rateOfDay ? rateOfDay(record.CurrencyType, day) : std::nullopt;
    if (!rate)
        return;
    // The converted sum goes into the pricing model, not straight into the record, so the order
    // matters: syncInput, the setter, then takeSums.
    syncInput();
    if (client)
        pricing.setSumm(ConvertedAmount(amount, *rate));
    else
        pricing.setWorkerMoney(ConvertedAmount(amount, *rate));
    takeSums();
}

QList<DueDocumentRow> OrderWindowModel::dueDocuments() const
{
    QList<DueDocumentRow> rows;
    // A kind that m_docActions does not hold gives a row with an empty action; the row itself is
    // not dropped.
    for (const OrderDocumentRow& d : record.Documents)
        rows.append({m_docActions.value(d.kindId), d.delivered, d.deliveredAt.date()});
    return rows;
}

void OrderWindowModel::DueClicked(PaySide side, bool on)
{
    DatedFlag& f = side == PaySide::Client ? record.ClientPaymentLimit : record.WorkerPaymentLimit;
    f.on = on;
    // Clearing the mark leaves the due date in place; ticking it again replaces that date with a
    // newly computed one.
    if (!on || pricing.StopCalc)
        return;
    DueDateInput in;
    in.side = side;
    in.counterparty = side == PaySide::Client ? record.ClientName : record.WorkerName;
    in.orderId = record.ID;
    in.today = m_ctx.clock().now().date();
    in.documents = dueDocuments();
    in.defaultDays = m_ctx.caches().DayForPay;
    f.date = DueDate(m_ctx.db(), in, m_ctx.caches().StopDaysList);
}

void OrderWindowModel::AddDueTerm(PaySide side, bool byProgram)
{
    DatedFlag& f = side == PaySide::Client ? record.ClientPaymentLimit : record.WorkerPaymentLimit;
    DueDateInput in;
    in.side = side;
    in.counterparty = side == PaySide::Client ? record.ClientName : record.WorkerName;
    in.orderId = record.ID;
    in.today = m_ctx.clock().now().date();
    in.defaultDays = m_ctx.caches().DayForPay;
    // Repeated calls add up: with 10 March in the field the term starts from 10 March, and the
    // next call starts from that result. Only an empty or invalid date falls back to today.
    const QDate from = f.date.isValid() ? f.date : in.today;
    // The kv:: prefix is needed, since inside this method the plain name finds the member, not the
    // free function.
    f.date = kv::AddDueTerm(m_ctx.db(), in, from, byProgram, m_ctx.caches().StopDaysList);
}

OrderPricing::DebtLabels OrderWindowModel::DebtLabels()
{
    // A preorder, or an order not yet stored, gets default labels and leaves the pricing model
    // untouched.
    if (!record.stored() || preorder())
        return {};
    syncInput();
    // The marks come from the record as shown, so ticks not yet stored already count.
    return pricing.CheckForMust(record.ID, record.ClientPayment.on, record.WorkerPayment.on, record.DispPayment.on);
}

}  // namespace kv
