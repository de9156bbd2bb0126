/*
 * Works out payment due dates, debts and paid marks for an order, and prepares the part-payment
 * windows. A due date takes three steps: termOf reads the counterparty's days and LimitAction,
 * invoiceDate may replace the base day, and addDays counts working days from it. DueDate and
 * AddDueTerm share these steps and differ in the base day they start from. The side picks the
 * tables and columns throughout, and nothing is kept between calls, so each call reads the
 * database afresh.
 */
#include "order/PaymentPanel.h"

#include "order/OrderLookups.h"
#include "order/OrderRecord.h"
#include "order/OrderStore.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// Table and column names are spliced into the SQL text, so they must stay constants of the
// program; values from the order are bound as parameters instead.
struct SideTables {
    const char* counterparties;
    const char* nameColumn;
    const char* invoices;
    const char* invoiceColumn;  // of Заказы
    // Counted from 0: position 1 is the second character, position 2 the third.
    int flagPosition;           // the docAction character that starts the term
};

// Only Worker has its own set; Dispatcher would get the client's tables, which is why a due date
// is asked for Client or Worker alone.
const SideTables& tablesOf(PaySide side)
{
    static const SideTables client{"Клиенты", "Организация", "Платежи", "Счет_ID", 1};
    static const SideTables worker{"Исполнители", "Исполнитель", "ИспПлатежи", "ИспСчет_ID", 2};
    return side == PaySide::Worker ? worker : client;
}

// Zero days stands for "no term of its own" and makes the callers take the default.
struct Term {
    int days = 0;
    int limitAction = 0;
};

// An empty name gives the zero term without a query, and so does a name with no active row. When
// several active rows bear the name, the one with the lowest ID decides.
Term termOf(db::Database& db, const DueDateInput& in)
{
    const SideTables& t = tablesOf(in.side);
    Term term;
    if (in.counterparty.isEmpty())
        return term;
    Query q(db);
    q.add(QStringLiteral("select DayForPay, LimitAction from %1 where %2=:Имя and Активно=:Активно")
              .arg(QString::fromUtf8(t.counterparties), QString::fromUtf8(t.nameColumn)));
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), in.counterparty).bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    q.open();
    if (!q.eof()) {
        term.days = q.integer(QStringLiteral("DayForPay"));
        term.limitAction = q.integer(QStringLiteral("LimitAction"));
    }
    return term;
}

// Gives nothing for an order not stored yet, an order without an invoice (the subquery then
// matches no row) or an invoice without a date. The callers keep the base day they already had in
// these cases.
std::optional<QDate> invoiceDate(db::Database& db, const DueDateInput& in)
{
    if (in.orderId == 0)
        return std::nullopt;
    const SideTables& t = tablesOf(in.side);
    Query q(db);
    q.add(QStringLiteral("select ДатаДок from %1 where ID=(select %2 from Заказы where ID=:ID)")
              .arg(QString::fromUtf8(t.invoices), QString::fromUtf8(t.invoiceColumn)));
    q.bind(QStringLiteral("ID"), in.orderId).open();
    if (q.eof())
        return std::nullopt;
    const QDateTime d = q.dateTime(QStringLiteral("ДатаДок"));
    if (!d.isValid())
        return std::nullopt;
    return d.date();
}

// The calendar function works on a date with time, so the day goes in as midnight and the time is
// dropped from the result.
QDate addDays(const QDate& from, int days, const StopDays& stopDays)
{
    return AddBusinessDay(QDateTime(from, QTime(0, 0)), days, stopDays).date();
}

}  // namespace

QStringList PayCondItems(const QStringList& conditions)
{
    QStringList items = conditions;
    items << kPayCondMoreItem;
    return items;
}

QDate DueDate(db::Database& db, const DueDateInput& in, const StopDays& stopDays)
{
    const int flag = tablesOf(in.side).flagPosition;
    QDate base = in.today;
    // The size is tested before the flag is read, so a shorter docAction is passed over and never
    // indexed. "01000" starts the client's term and "00100" the performer's. Each matching row
    // overwrites the base, so the last one in the list decides; with none, today stays.
    for (const DueDocumentRow& row : in.documents)
        if (row.docAction.size() == 5 && row.docAction[flag] == u'1' && row.received && row.receivedDate.isValid())
            base = row.receivedDate;
    Term term = termOf(db, in);
    // Comes after the documents because the invoice date, when there is one, outranks a document's
    // date.
    if (term.limitAction == 1)
        if (const std::optional<QDate> d = invoiceDate(db, in))
            base = *d;
    // Only exactly 0 is replaced by the default; a negative DayForPay is passed on as it is.
    if (term.days == 0)
        term.days = in.defaultDays;
    return addDays(base, term.days, stopDays);
}

QDate AddDueTerm(db::Database& db, const DueDateInput& in, const QDate& current, bool byProgram,
                 const StopDays& stopDays)
{
    Term term = termOf(db, in);
    QDate base = current;
    // On a click the date in the field is the base whatever LimitAction says, so repeated clicks
    // keep moving it forward by the term.
    if (byProgram && term.limitAction == 1)
        if (const std::optional<QDate> d = invoiceDate(db, in))
            base = *d;
    if (term.days == 0)
        term.days = in.defaultDays;
    return addDays(base, term.days, stopDays);
}

QString DebtLabel(bool paid, Money sum, Money partialPaid, const QString& currency)
{
    if (paid)
        return {};
    // With a sum of 1000 and 400 paid in parts the label shows 600; with 1000 paid it is empty. An
    // overpaid order still gets a label, with a negative amount.
    const Money debt = sum - partialPaid;
    if (debt == Money())
        return {};
    return QStringLiteral("<P align=\"right\">долг <B>") + MoneyToStr(debt) + currency +
           QStringLiteral("   </B></P>");
}

Money PartialPayments(db::Database& db, int orderId, PaySide side)
{
    QString sql;
    switch (side) {
    case PaySide::Client:
        sql = QStringLiteral("select sum(ЧастОплСум) as S from ЧастОпл where Заказ_ID=:ID");
        break;
    case PaySide::Worker:
        sql = QStringLiteral("select sum(ВодЧастОплСум) as S from ВодЧастОпл where Заказ_ID=:ID");
        break;
    case PaySide::Dispatcher:
        sql = QStringLiteral("select sum(ДспЧастОплСум) as S from ДспЧастОпл where Заказ_ID=:ID");
        break;
    }
    Query q(db, sql);
    q.bind(QStringLiteral("ID"), orderId).open();
    return q.eof() ? Money() : q.money(QStringLiteral("S"));
}

std::optional<PaymentMarks> ReadPaymentMarks(db::Database& db, int orderId)
{
    Query q(db);
    q.add(QStringLiteral("select ОплатаКлиента, ОплКлтДата, ОплатаИсполнителю, ОплИспДата, КлтДокПол, КлтДокДата,"));
    q.add(QStringLiteral("КлтДокИнфо, ИспДокПол, ИспДокДата, ИспДокИнфо, ОплатаДиспетчеру, ОплДспДата, BonusPayment,"));
    q.add(QStringLiteral("BonusPayDate, КлтСрок, КлтСрокДата, ИспСрок, ИспСрокДата from Оплата where Заказ_ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return std::nullopt;
    // Reads from the current row of q, so it may be called only while q stands on that row.
    auto day = [&](const char* column) -> std::optional<QDate> {
        const QDateTime d = q.dateTime(QString::fromUtf8(column));
        if (!d.isValid())
            return std::nullopt;
        return d.date();
    };
    PaymentMarks m;
    m.ClientPayment = q.boolean(QStringLiteral("ОплатаКлиента"));
    m.WorkerPayment = q.boolean(QStringLiteral("ОплатаИсполнителю"));
    m.ClientDocsPass = q.boolean(QStringLiteral("КлтДокПол"));
    m.DocsPass = q.boolean(QStringLiteral("ИспДокПол"));
    m.DispPayment = q.boolean(QStringLiteral("ОплатаДиспетчеру"));
    m.BonusPayment = q.boolean(QStringLiteral("BonusPayment"));
    m.ClientPayDate = day("ОплКлтДата");
    m.WorkerPayDate = day("ОплИспДата");
    m.ClientDocsPassDate = day("КлтДокДата");
    m.DocsPassDate = day("ИспДокДата");
    m.DispPayDate = day("ОплДспДата");
    m.BonusPayDate = day("BonusPayDate");
    m.ClientDocsPassInfo = q.str(QStringLiteral("КлтДокИнфо"));
    m.DocsPassInfo = q.str(QStringLiteral("ИспДокИнфо"));
    m.ClientPaymentLimit = q.boolean(QStringLiteral("КлтСрок"));
    m.WorkerPaymentLimit = q.boolean(QStringLiteral("ИспСрок"));
    // The limit date is read only under its flag, so a date left in the column after the limit was
    // switched off does not come back.
    if (m.ClientPaymentLimit)
        m.ClientPaymentLimitDate = day("КлтСрокДата");
    if (m.WorkerPaymentLimit)
        m.WorkerPaymentLimitDate = day("ИспСрокДата");
    return m;
}

PiecePaymentWindow PiecePaymentEntry(PaySide side, int windowNumber, int orderId, const QString& orderNumber,
                                     bool numberShown)
{
    PiecePaymentWindow w;
    w.orderId = orderId;
    const QString id = QString::number(orderId);
    switch (side) {
    case PaySide::Client:
        w.name = QStringLiteral("PiecePaymentForm");
        w.caption = QStringLiteral("Платежи клиента по заказу — ") + id;
        break;
    case PaySide::Worker:
        w.name = QStringLiteral("WorkPiecePaymentForm");
        w.caption = QStringLiteral("Платежи исполнителю по заказу — ") + id;
        break;
    case PaySide::Dispatcher:
        w.name = QStringLiteral("DispPiecePaymentForm");
        w.caption = QStringLiteral("Платежи диспетчеру по заказу — ") + id;
        break;
    }
    // The number keeps windows of different order windows apart: order window 2 gives
    // "PiecePaymentForm2" for the client.
    w.name += QString::number(windowNumber);
    if (side != PaySide::Dispatcher) {
        w.mode = 1;
        // The typed number counts only when it is both shown and not empty; order 57 without one
        // gets "57".
        w.number = numberShown && !orderNumber.isEmpty() ? orderNumber : id;
    }
    return w;
}

std::optional<PiecePaymentWindow> PiecePaymentBtnClick(AppContext& ctx, OrderRecord& r, const OrderOptions& o,
                                                       UserMessages& messages, PaySide side, int windowNumber)
{
    if (!r.stored())
        QuickSaveOrder(ctx, r, o, messages);
    // Asked again because the save can be refused or fail, and a part payment needs an order ID to
    // refer to.
    if (!r.stored())
        return std::nullopt;
    ctx.CheckConnection();
    return PiecePaymentEntry(side, windowNumber, r.ID, r.OrderNumber, r.OrderNumberShown);
}

}  // namespace kv
