/*
 * Reads the journal of payment documents, either the clients' or the performers', as chosen once
 * at construction. The two tables are selected with the same column aliases, so one row reader
 * serves both. Load, Row and Rows start from that common select, append their own conditions and
 * pass each record to the reader. The remaining methods supply what surrounds the list: parties to
 * choose from, date ranges, display texts and the IDs of an order's documents, which can be given
 * to Load as its order mode.
 */
#include "documents/PDLog.h"

#include "documents/OrderPayDocs.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QSet>

namespace kv {

using db::Query;

namespace {

// The text ends inside a where clause, so whatever is added after it must begin with "and" or
// "order by". A new column needs a counterpart in the performers' select below, as both feed the
// same reader.
const QString kLogColumns = QStringLiteral(
    "select Платежи.ID, ДатаДок, ПлатДок, НомерДок, Постфикс, Организация, Платежи.Клиент_ID as Кто, СуммаДок, СуммаОплач, "
    "Налог, ДатаОплСч, Фир_ID, Sent, Orig, Scan, ByOrderID, Клиенты.DocExchange from Платежи, Клиенты "
    "where Клиенты.ID=Платежи.Клиент_ID");
// The performers' side has constants for ByOrderID and DocExchange, so its rows always read as
// byOrder 0 and edo false.
const QString kWorkerLogColumns = QStringLiteral(
    "select ИспПлатежи.ID, ДатаДок, ПлатДок, НомерДок, Постфикс, Исполнитель as Организация, ИспПлатежи.Исполнитель_ID as Кто, "
    "СуммаДок, СуммаОплач, Налог, ДатаОплСч, Фир_ID, Sent, Orig, Scan, 0 as ByOrderID, '' as DocExchange "
    "from ИспПлатежи, Исполнители where Исполнители.ID=ИспПлатежи.Исполнитель_ID");

// Binds the IDs as :D0, :D1 … and gives their marks.
QString bindDocIds(Query& q, const QList<int>& ids)
{
    // An empty list gives the literal 0, which keeps the condition valid SQL: "in (0)" and not "in
    // ()".
    return ids.isEmpty() ? QStringLiteral("0") : q.bindList(QStringLiteral("D"), ids);
}

}  // namespace

PDLog::PDLog(AppContext& ctx, bool workers) : m_ctx(ctx), m_workers(workers) {}

QString PDLog::table() const
{
    return m_workers ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
}

// Must be the first thing added to a query, since it supplies the select and the where that later
// conditions extend.
void PDLog::addScope(Query& q) const
{
    // The client documents within the user's clients; performers have no
    // scope.
    q.add(m_workers ? kWorkerLogColumns : kLogColumns);
    // The condition is appended as it stands, so it has to be empty or bring its own "and".
    if (!m_workers)
        q.add(m_ctx.session().UserCond);
}

QString PDLog::KindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Сч-ф");
    case 3: return QStringLiteral("Акт");
    case 4: return QStringLiteral("УПД");
    default: return {};
    }
}

QString PDLog::TaxText(int tax)
{
    // -1 marks a document without a tax rate and is kept apart from a rate of zero, which gives
    // "0%".
    return tax == -1 ? QStringLiteral("—") : QString::number(tax) + u'%';
}

// Both ends of the range are included. An unknown code returns false and leaves the two dates
// untouched, so the caller must check the result; the pointers may not be null.
bool PDLog::PresetDays(int code, const QDate& today, QDate* from, QDate* to)
{
    const int y = today.year();
    switch (code) {
    case 1: *from = today.addDays(-7); *to = today; return true;
    case 2: *from = today.addDays(-31); *to = today; return true;
    // Codes 3 to 6 are the quarters of the current year. Code 4 gives q = 1, so the range starts
    // on 1 April, and three months on less a day is 30 June.
    case 3: case 4: case 5: case 6: {
        const int q = code - 3;
        *from = QDate(y, q * 3 + 1, 1);
        *to = from->addMonths(3).addDays(-1);
        return true;
    }
    case 7: *from = QDate(y, 1, 1); *to = QDate(y, 12, 31); return true;
    default: return false;
    }
}

QList<PDLogClient> PDLog::Clients()
{
    Query q(m_ctx.db());
    if (m_workers) {
        q.add(QStringLiteral("select ID, Исполнитель as Организация, ИспИННКПП as ИННКПП from Исполнители where Активно=:Да"));
        q.add(QStringLiteral("order by Исполнитель"));
    } else {
    q.add(QStringLiteral("select ID, Организация, ИННКПП from Клиенты where Активно=:Да"));
    q.add(m_ctx.session().UserCond);
    q.add(QStringLiteral("order by Организация"));
    }
    // Both branches use the same parameter name, so one binding serves them; the dialect supplies
    // the database's form of true.
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QList<PDLogClient> out;
    for (; !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Организация")), q.str(QStringLiteral("ИННКПП"))});
    return out;
}

// Expects a query begun by addScope and standing on a record; it does not move the cursor.
PDLogRow PDLog::read(Query& q) const
{
    PDLogRow r;
    r.id = q.integer(QStringLiteral("ID"));
    r.date = q.dateTime(QStringLiteral("ДатаДок")).date();
    r.kind = q.integer(QStringLiteral("ПлатДок"));
    r.number = q.integer(QStringLiteral("НомерДок"));
    r.postfix = q.str(QStringLiteral("Постфикс"));
    r.firmId = q.integer(QStringLiteral("Фир_ID"));
    // The performer's own numbers bear no prefix of ours; a document
    // without a number shows its postfix alone (after our prefix), as
    // printed.
    r.numberText = DocumentNumberText(r.number, r.postfix);
    if (!m_workers)
        r.numberText.prepend(m_ctx.caches().Firms.Prefix(r.firmId, r.kind));
    r.client = q.str(QStringLiteral("Организация"));
    r.clientId = q.integer(QStringLiteral("Кто"));
    r.sum = q.money(QStringLiteral("СуммаДок"));
    r.paid = q.money(QStringLiteral("СуммаОплач"));
    // Other kinds keep a null payment date, even if the column holds one.
    if (r.kind == 1)
        r.payDate = q.dateTime(QStringLiteral("ДатаОплСч")).date();
    r.byOrder = q.integer(QStringLiteral("ByOrderID"));
    r.sent = q.boolean(QStringLiteral("Sent"));
    r.orig = q.boolean(QStringLiteral("Orig"));
    r.scan = q.boolean(QStringLiteral("Scan"));
    r.edo = !q.str(QStringLiteral("DocExchange")).isEmpty();
    r.tax = q.integer(QStringLiteral("Налог"));
    return r;
}

// The order mode and the number sought can be combined; the period and the client apply only when
// neither is used. The firm, the debt, the kind and the payment state then narrow any of these
// modes.
QList<PDLogRow> PDLog::Load(const PDLogFilter& f)
{
    Query q(m_ctx.db());
    addScope(q);
    // An order's documents, those with a number sought among them, or the
    // documents of the period.
    if (f.orderMode)
        q.add(QStringLiteral("and %1.ID in (").arg(table()) + bindDocIds(q, f.ids) + u')');
    if (!f.findNumber.isEmpty()) {
        bool ok = false;
        // A search for "12" finds number 12 as well as postfix "12", whereas "12-А" is compared
        // with the postfix alone.
        const int n = f.findNumber.trimmed().toInt(&ok);
        // A text that is no number is a postfix (a designation kept without
        // a number of its own): the documents without a number are not all
        // of them.
        if (ok)
            q.add(QStringLiteral("and (НомерДок=:Номер or Постфикс=:Постфикс)")).bind(QStringLiteral("Номер"), n);
        else
            q.add(QStringLiteral("and Постфикс=:Постфикс"));
        q.bind(QStringLiteral("Постфикс"), f.findNumber);
    }
    if (!f.orderMode && f.findNumber.isEmpty()) {
        // Whole days on both databases: the first second of the first to
        // the last of the last.
        q.add(QStringLiteral("and ДатаДок>=:С and ДатаДок<=:По"))
            .bind(QStringLiteral("С"), QDateTime(f.from, QTime(0, 0)))
            .bind(QStringLiteral("По"), QDateTime(f.to, QTime(23, 59, 59)));
        // A client ID of 0 means all parties.
        if (f.clientId != 0)
            q.add(m_workers ? QStringLiteral("and Исполнитель_ID=:Клиент") : QStringLiteral("and Клиент_ID=:Клиент"))
                .bind(QStringLiteral("Клиент"), f.clientId);
    }
    // The firm holds in every mode of the performer journal (unless all
    // firms are asked); the client journal's order mode shows every firm.
    const bool byFirm = m_workers ? !f.allFirms : !f.orderMode && f.findNumber.isEmpty();
    if (f.firmId != 0 && byFirm)
        q.add(QStringLiteral("and Фир_ID=:Фирма")).bind(QStringLiteral("Фирма"), f.firmId);
    // An empty paid sum counts as zero; compared directly, the null would drop unpaid documents
    // from the list.
    if (f.toPay)
        q.add(QStringLiteral("and СуммаДок>coalesce(СуммаОплач, 0)"));
    // Any value outside 1 to 4 means no filter by kind.
    if (f.kind >= 1 && f.kind <= 4)
        q.add(QStringLiteral("and ПлатДок=:Вид")).bind(QStringLiteral("Вид"), f.kind);
    // The three payment states concern invoices, so combining one with another kind gives an empty
    // list. An invoice for 1000 with 400 paid is partly paid; with 1000 or more paid it is paid.
    switch (f.payment) {
    case PDPayment::All: break;
    case PDPayment::Unpaid: q.add(QStringLiteral("and ПлатДок=1 and (СуммаОплач=0 or СуммаОплач is null)")); break;
    case PDPayment::PartlyPaid: q.add(QStringLiteral("and ПлатДок=1 and СуммаОплач<>0 and СуммаДок>СуммаОплач")); break;
    case PDPayment::Paid: q.add(QStringLiteral("and ПлатДок=1 and СуммаДок<=СуммаОплач")); break;
    }
    q.add(QStringLiteral("order by ДатаДок, НомерДок, ПлатДок, %1.ID").arg(table()));
    q.open();
    QList<PDLogRow> rows;
    // Keeps the first record of each ID, so a document returned twice by the query appears once.
    QSet<int> seen;
    for (; !q.eof(); q.next()) {
        PDLogRow r = read(q);
        if (!seen.contains(r.id)) {
            seen.insert(r.id);
            rows << r;
        }
    }
    // Within a day by number and kind, whatever the hour a document bears.
    std::stable_sort(rows.begin(), rows.end(), [](const PDLogRow& a, const PDLogRow& b) {
        // Compares dates without the time, which the SQL ordering cannot do: number 5 issued at
        // 15:00 comes before number 7 issued at 9:00 on that day. The sort is stable, so full ties
        // keep the order of the query.
        if (a.date != b.date)
            return a.date < b.date;
        return a.number != b.number ? a.number < b.number : a.kind < b.kind;
    });
    return rows;
}

// Gives nothing for an unknown ID and also for a client document outside the user's scope.
std::optional<PDLogRow> PDLog::Row(int id)
{
    Query q(m_ctx.db());
    addScope(q);
    q.add(QStringLiteral("and %1.ID=:ID").arg(table())).bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    return read(q);
}

// IDs that are unknown or out of scope are simply absent from the result, so callers must not
// expect an entry for each.
QHash<int, PDLogRow> PDLog::Rows(const QList<int>& ids)
{
    QHash<int, PDLogRow> rows;
    if (ids.isEmpty())
        return rows;
    Query q(m_ctx.db());
    addScope(q);
    q.add(QStringLiteral("and %1.ID in (").arg(table()) + bindDocIds(q, ids) + u')');
    for (q.open(); !q.eof(); q.next()) {
        const PDLogRow r = read(q);
        rows.insert(r.id, r);
    }
    return rows;
}

std::pair<QDate, QDate> PDLog::AllDates(int clientId, int firmId)
{
    Query q(m_ctx.db());
    // The condition on ID also supplies the where that the optional conditions extend.
    q.add(QStringLiteral("select min(ДатаДок) as Первый, max(ДатаДок) as Последний from %1 where ID<>0").arg(table()));
    if (clientId != 0)
        q.add(m_workers ? QStringLiteral("and Исполнитель_ID=:Клиент") : QStringLiteral("and Клиент_ID=:Клиент"))
            .bind(QStringLiteral("Клиент"), clientId);
    if (firmId != 0)
        q.add(QStringLiteral("and Фир_ID=:Фирма")).bind(QStringLiteral("Фирма"), firmId);
    // An aggregate without grouping returns one row even if nothing matches. Its dates are then
    // null, and both ends of the range become today.
    q.open();
    const QDate today = m_ctx.clock().now().date();
    const QDateTime first = q.dateTime(QStringLiteral("Первый")), last = q.dateTime(QStringLiteral("Последний"));
    return {first.isValid() ? first.date() : today, last.isValid() ? last.date() : today};
}

// Collects the IDs without duplicates, keeping the place where each was first met. For clients the
// four document columns of the order come first, then the documents that name the order directly.
QList<int> PDLog::OrderDocumentIds(int orderId)
{
    QList<int> ids;
    if (m_workers) {
        for (const OrderPayDocRow& r : WorkerOrderPaymentDocuments(m_ctx, orderId))
            if (!ids.contains(r.id))
                ids << r.id;
        return ids;
    }
    Query o(m_ctx.db(), QStringLiteral("select Счет_ID, СФ_ID, Акт_ID, УПД_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (!o.eof()) {
        for (const char* column : {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"}) {
            const int id = o.integer(QString::fromUtf8(column));
            // 0 or null in a column means that the order has no document of that kind.
            if (id != 0 && !ids.contains(id))
                ids << id;
        }
    }
    for (int id : DirectDocumentIds(orderId))
        if (!ids.contains(id))
            ids << id;
    return ids;
}

// Reads Платежи whichever journal is open; OrderDocumentIds calls it on the client side only.
QList<int> PDLog::DirectDocumentIds(int orderId)
{
    QList<int> ids;
    Query q(m_ctx.db(), QStringLiteral("select ID from Платежи where ByOrderID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    for (; !q.eof(); q.next())
        ids << q.integer(QStringLiteral("ID"));
    return ids;
}

}  // namespace kv
