/*
 * Applies one change to many orders: a status, archive or lock page, a set of marks, or document
 * marks. Each of the three Apply functions checks the right, then the selection, then resolves
 * names to ids where it needs them, and writes nothing if a check refuses. The work then goes
 * through inParts, which splits the orders into transactions, and each part writes its own log
 * entries before its commit. BulkOutcome carries the refusal, the number of orders stored and,
 * from two of the functions, the events to send.
 */
#include "order/BulkOrders.h"

#include "finance/PaymentBooking.h"
#include "journal/DataScope.h"
#include "order/OrderPayments.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/AuditLog.h"
#include "shell/DueDates.h"
#include "shell/OrderVersions.h"

#include <QHash>
#include <algorithm>
#include <QSet>

#include <tuple>

namespace kv {

using db::Query;

namespace {

// Orders stored in one transaction: few enough to bind value by value and
// for a stop to come soon, many enough for few statements.
constexpr qsizetype kBulkPart = 200;
const QString kDataError = QStringLiteral("Ошибка данных");

OrderMessage bulkNoValue(const QString& field)
{
    return {kDataError, QStringLiteral("Не определено значение в поле <b>%1</b>.").arg(field)};
}

OrderMessage bulkNotFound(const QString& field, const QString& name)
{
    return {kDataError, QStringLiteral("Значение <b>%1</b> поля <b>%2</b> больше не найдено: список устарел. "
                                       "Откройте окно заново.")
                            .arg(name.toHtmlEscaped(), field)};
}

OrderMessage bulkNoRight()
{
    return {QStringLiteral("Доступ ограничен"), QStringLiteral("У Вас нет прав на это действие.")};
}

// The ID of an active row by its name; 0 when there is none.
int activeId(db::Database& db, const QString& table, const QString& nameColumn, const QString& activeColumn,
             const QString& name)
{
    // Table and column names can't be bound, so they are put into the text and must come from
    // code; the name itself is bound. Where two active rows share a name, the one with the lowest
    // ID is taken.
    Query q(db, QStringLiteral("select ID from %1 where %2=:N and %3=:A order by ID").arg(table, nameColumn, activeColumn));
    q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), true).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

// Checks the selection; the refusal or nothing.
std::optional<OrderMessage> checkSelection(AppContext& ctx, const QList<int>& ids)
{
    if (ids.isEmpty())
        return NoOrdersSelectedMessage();
    const QList<int> inScope = OrdersInUserScope(ctx, ids);
    // One order out of reach refuses the whole run, with the first such order in the message, so a
    // selection is not half applied for want of access.
    for (const int id : ids) {
        if (!inScope.contains(id))
            return OrderMessage{QStringLiteral("Ошибка"),
                                QStringLiteral("Заказ № %1 не найден или недоступен.").arg(id)};
    }
    return std::nullopt;
}

// Midnight of the day given, or of today when the date is not set, so the columns hold whole days.
QDateTime dayOf(const QDate& d, const QDate& today)
{
    return QDateTime(d.isValid() ? d : today, QTime(0, 0));
}

// The orders of a part of a run, bound as one list.
QString inOrders(Query& q, const QList<int>& ids)
{
    // The values are bound to q while the text is made, so the returned text must be used in that
    // same q.
    return QStringLiteral("(") + q.bindList(QStringLiteral("Заказы"), ids) + u')';
}

// Writes a flag and its date together in the orders' rows of Оплата: switching off clears the
// date, and the extra column too. Without an extra column nothing but the pair changes.
void setFlag(db::Database& db, const QList<int>& ids, const QString& flag, const QString& dateColumn, bool on,
             const QDateTime& day, const QString& extraColumn = {}, const QVariant& extra = {})
{
    Query q(db);
    QString text = QStringLiteral("update Оплата set %1=:F, %2=:D").arg(flag, dateColumn);
    if (!extraColumn.isEmpty())
        text += QStringLiteral(", %1=:X").arg(extraColumn);
    q.add(text + QStringLiteral(" where Заказ_ID in ") + inOrders(q, ids));
    q.bind(QStringLiteral("F"), on);
    if (on)
        q.bind(QStringLiteral("D"), day);
    else
        q.bindNull(QStringLiteral("D"));
    if (!extraColumn.isEmpty())
        q.bind(QStringLiteral("X"), on ? extra : QVariant());
    q.exec();
}

// The part payments of the orders deleted; the lists of them that are open
// are told, as for a payment deleted there.
void deleteParts(AppContext& ctx, const QString& table, const QList<int>& ids)
{
    db::Database& db = ctx.db();
    // The owners are read before the delete, since afterwards nothing would tell which orders had
    // parts. Orders without any get no notice, and with no owners at all no delete is run.
    Query had(db);
    had.sql(QStringLiteral("select distinct Заказ_ID from %1 where Заказ_ID in ").arg(table) + inOrders(had, ids));
    QList<int> owners;
    for (had.open(); !had.eof(); had.next())
        owners << had.integer(QStringLiteral("Заказ_ID"));
    if (owners.isEmpty())
        return;
    Query q(db);
    q.sql(QStringLiteral("delete from %1 where Заказ_ID in ").arg(table) + inOrders(q, owners));
    q.exec();
    for (const int id : owners)
        ctx.notices().post({table, id, Change::Kind::Changed});
}

void setOrderColumn(db::Database& db, const QList<int>& ids, const QString& column, const QVariant& value)
{
    Query q(db);
    q.sql(QStringLiteral("update Заказы set %1=:V where ID in ").arg(column) + inOrders(q, ids));
    q.bind(QStringLiteral("V"), value).exec();
}

// The payment documents the orders of a part are linked to.
QHash<int, StoredOrderLinks> readLinks(db::Database& db, const QList<int>& ids)
{
    Query q(db);
    q.add(QStringLiteral("select ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID, ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID"));
    q.add(QStringLiteral("from Заказы where ID in ") + inOrders(q, ids));
    QHash<int, StoredOrderLinks> out;
    // The position in these arrays is the kind of document on both sides: 0 is Счет_ID or
    // ИспСчет_ID, which invoicesOf relies on. The two lists must keep the same order.
    const char* client[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
    const char* worker[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
    for (q.open(); !q.eof(); q.next()) {
        StoredOrderLinks l;
        l.found = true;
        for (size_t i = 0; i < 4; ++i) {
            l.clientDocs[i] = q.integer(QString::fromUtf8(client[i]));
            l.workerDocs[i] = q.integer(QString::fromUtf8(worker[i]));
        }
        out.insert(q.integer(QStringLiteral("ID")), l);
    }
    return out;
}

// The invoices of the orders on one side, each once, by their IDs.
QList<int> invoicesOf(const QHash<int, StoredOrderLinks>& links, bool client)
{
    // Four orders linked to invoices 9, 9, 4 and 0 give the list 4, 9. The hash has no fixed order
    // of its own, so the sort makes the result the same on every run.
    QList<int> invoices;
    for (const StoredOrderLinks& l : links) {
        const int invoice = client ? l.clientDocs[0] : l.workerDocs[0];
        if (invoice > 0 && !invoices.contains(invoice))
            invoices << invoice;
    }
    std::sort(invoices.begin(), invoices.end());
    return invoices;
}

// The paid part of the invoices of the orders on one side (each invoice
// once, after its orders' marks), counted as every booking counts it, and
// their payment order when paid; an unpaid invoice keeps no payment order.
void updateInvoices(AppContext& ctx, const QHash<int, StoredOrderLinks>& links, bool client, const PaymentMark& m,
                    const QDate& today)
{
    const QList<int> invoices = invoicesOf(links, client);
    if (invoices.isEmpty())
        return;
    // A paid mark passes its date, or today when none is set, and an unpaid one passes no date.
    // The payment order has three cases: unpaid passes an empty text, paid with a number passes
    // it, and paid with the number left empty passes no value at all, which is kept apart from the
    // empty text.
    PaymentBooking(ctx, client ? BookSide::Client : BookSide::Worker)
        .RecountInvoices(invoices, m.paid ? std::optional<QDate>(m.date.isValid() ? m.date : today) : std::nullopt,
                         !m.paid                      ? std::optional<QString>(QString())
                         : !m.paymentOrder.isEmpty() ? std::optional<QString>(m.paymentOrder)
                                                     : std::nullopt);
}

// One paper-copy mark of the client payment documents of the orders; the
// number of documents written.
int setDocumentFlag(db::Database& db, const QList<int>& ids, const QString& flag, const FlagMark& m,
                     const QDate& today)
{
    Query q(db);
    // Both columns come from one name: Scan sets Scan and ScanDate. The four subqueries collect
    // the invoice and the other three documents of each order, and union drops repeats of a
    // document shared by several orders.
    q.add(QStringLiteral("update Платежи set %1=:F, %1Date=:D where ID in").arg(flag));
    q.add(QStringLiteral("(select Счет_ID from Заказы where ID in %1 union select СФ_ID from Заказы where ID in %2")
              .arg(inOrders(q, ids), inOrders(q, ids)));
    q.add(QStringLiteral("union select Акт_ID from Заказы where ID in %1 union select УПД_ID from Заказы where ID in %2)")
              .arg(inOrders(q, ids), inOrders(q, ids)));
    q.bind(QStringLiteral("F"), m.on);
    if (m.on)
        q.bind(QStringLiteral("D"), dayOf(m.date, today));
    else
        q.bindNull(QStringLiteral("D"));
    return q.exec();
}

// Moves the documents of one side of the orders to the firm; whether there
// were any.
bool moveDocumentsToFirm(db::Database& db, const QHash<int, StoredOrderLinks>& links, bool client, int firmId)
{
    QList<int> documents;
    for (const StoredOrderLinks& l : links)
        for (const int link : client ? l.clientDocs : l.workerDocs)
            if (link > 0 && !documents.contains(link))
                documents << link;
    if (documents.isEmpty())
        return false;
    Query q(db);
    q.sql(QStringLiteral("update %1 set Фир_ID=:F where ID in (")
              .arg(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"))
          + q.bindList(QStringLiteral("Документы"), documents) + u')');
    q.bind(QStringLiteral("F"), firmId).exec();
    return true;
}

// Locks rows of the table on the server to the end of the transaction, in
// the order of their IDs (the file database holds its writer's lock).
void lockRows(db::Database& db, const QString& table, QList<int> ids)
{
    if (!db.isServer() || ids.isEmpty())
        return;
    // A fixed order by ID keeps two runs over overlapping rows from each holding what the other
    // waits for. Duplicates come in when a part is joined with the orders of its invoices, which
    // include the part's own.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Query q(db);
    q.sql(QStringLiteral("select ID from %1 where ID in (").arg(table) + q.bindList(QStringLiteral("ID"), ids)
          + QStringLiteral(") order by ID") + db.dialect().forUpdate());
    // The rows read are of no interest; opening the query is what takes the locks.
    q.open();
}

// Every order of the invoices of a part's orders, on the sides asked.
QList<int> invoiceOrders(db::Database& db, const QList<int>& part, bool client, bool worker)
{
    QList<int> out;
    for (const auto& [on, link] : {std::pair{client, QStringLiteral("Счет_ID")}, std::pair{worker, QStringLiteral("ИспСчет_ID")}}) {
        if (!on)
            continue;
        // An invoice may cover orders outside the part: if orders 1 and 8 share invoice 30 and the
        // part holds just 1, both come back. The test for a link above 0 keeps unlinked orders
        // from being matched with each other through a zero.
        Query q(db);
        q.sql(QStringLiteral("select ID from Заказы where %1 in (select %1 from Заказы where %1>0 and ID in ").arg(link)
              + inOrders(q, part) + u')');
        for (q.open(); !q.eof(); q.next())
            out << q.integer(QStringLiteral("ID"));
    }
    return out;
}

// The orders of a run in parts, each stored in a transaction of its own:
// progress is told after each, and the run stops there when asked (what
// was stored stays). Each statement reads what is committed when it runs;
// a part's orders (and alsoLocked's, the orders of their invoices)
// are locked first, by ID, as an order's save and every booking of a
// payment take them: one saved or paid elsewhere at the same time is
// waited for and counted, and neither fails on the other's locks.
template <class Work>
void inParts(AppContext& ctx, const QList<int>& ids, const BulkProgress& progress, BulkOutcome& out, Work work,
             const std::function<QList<int>(const QList<int>&)>& alsoLocked = {})
{
    db::Database& db = ctx.db();
    // 450 orders go as 200, 200 and 50, as mid cuts the last part to what is left.
    for (qsizetype from = 0; from < ids.size(); from += kBulkPart) {
        const QList<int> part = ids.mid(from, kBulkPart);
        db::Transaction t(db, db::Isolation::ReadCommitted);
        // The locks come before work reads or writes anything, so on the server what work reads of
        // these orders can't change under it until the commit.
        lockRows(db, QStringLiteral("Заказы"), alsoLocked ? part + alsoLocked(part) : part);
        work(part);
        OrdersChanged(ctx, part);
        t.commit();
        // Counted after the commit, so done holds stored orders alone. A wish to stop after the
        // last part is ignored, since nothing is left to stop: stopped then stays false.
        out.done += int(part.size());
        if (progress && !progress(out.done, int(ids.size())) && out.done < ids.size()) {
            out.stopped = true;
            return;
        }
    }
}

// Whether every order has the same value of the column.
bool sameValue(db::Database& db, const QList<int>& ids, const QString& column)
{
    const BoundSql in = SqlCondition::in(QStringLiteral("ID"), QStringLiteral("O"), QList<qlonglong>(ids.begin(), ids.end())).render();
    Query q(db, QStringLiteral("select count(distinct %1) as N from Заказы where ").arg(column) + in.text);
    for (auto it = in.values.cbegin(); it != in.values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    // A column that is null in every order counts 0, since count(distinct) skips nulls, and one
    // shared value counts 1; two different clients count 2.
    return q.integer(QStringLiteral("N")) <= 1;
}

// Builds the list without spaces, such as 12,15, since its readers split it at commas and turn the
// pieces into numbers or compare them as text.
void appendId(QString& list, int id)
{
    if (!list.isEmpty())
        list += u',';
    list += QString::number(id);
}

}  // namespace

OrderMessage NoOrdersSelectedMessage()
{
    return {QStringLiteral("Ошибка"), QStringLiteral("Не выбраны заказы.")};
}

// Returns those of the orders given that the session may see, in the order the database gives
// them. Without a data scope it returns nothing, so checkSelection then refuses every selection.
QList<int> OrdersInUserScope(AppContext& ctx, const QList<int>& orderIds)
{
    QList<int> result;
    if (orderIds.isEmpty())
        return result;
    const std::optional<DataScope> scope = SessionDataScope(ctx.session());
    if (!scope)
        return result;
    const BoundSql cond = scope->ordersCondition().render();
    const BoundSql in =
        SqlCondition::in(QStringLiteral("ID"), QStringLiteral("OrderKey"), QList<qlonglong>(orderIds.begin(), orderIds.end()))
            .render();
    Query q(ctx.db());
    q.add(QStringLiteral("select ID from Заказы where Клиент_ID>=0 and ") + in.text);
    // The brackets keep an "or" inside the scope's condition from reaching past the list of
    // orders.
    if (!cond.text.isEmpty())
        q.add(QStringLiteral("and (") + cond.text + u')');
    for (const BoundSql* b : {&cond, &in})
        for (auto it = b->values.cbegin(); it != b->values.cend(); ++it)
            q.bind(it.key(), it.value());
    for (q.open(); !q.eof(); q.next())
        result << q.integer(QStringLiteral("ID"));
    return result;
}

// Stores one of three changes, chosen by page, in one column of Заказы. A run with at least one
// part stored tells the journal once at the end, even if it was stopped.
BulkOutcome ApplyBulkStatus(AppContext& ctx, const QList<int>& orderIds, const BulkStatus& change,
                            const BulkProgress& progress)
{
    BulkOutcome out;
    const Rights& r = ctx.rights();
    const bool allowed = change.page == BulkStatus::Page::Status    ? r.FIELD_STATE.Change
                         : change.page == BulkStatus::Page::Archive ? r.ACCESS_ORDER_HIDE
                                                                    : r.ACCESS_ORDER_CLOSE;
    if (!allowed) {
        out.refusal = bulkNoRight();
        return out;
    }
    db::Database& db = ctx.db();
    if (auto refusal = checkSelection(ctx, orderIds)) {
        out.refusal = refusal;
        return out;
    }
    // An empty status name is a valid choice: stateId stays 0 and is written as it is, and no
    // event is raised. A name given but not found among the active rows is refused instead.
    int stateId = 0;
    if (change.page == BulkStatus::Page::Status && !change.statusName.isEmpty()) {
        stateId = activeId(db, QStringLiteral("Состояния"), QStringLiteral("Состояние"), QStringLiteral("Активно"),
                           change.statusName);
        if (stateId == 0) {
            out.refusal = bulkNotFound(QStringLiteral("Статус"), change.statusName);
            return out;
        }
    }
    inParts(ctx, orderIds, progress, out, [&](const QList<int>& part) {
        QStringList log;
        switch (change.page) {
        case BulkStatus::Page::Status:
            setOrderColumn(db, part, QStringLiteral("Состояние_ID"), stateId);
            for (const int id : part) {
                const QString n = QString::number(id);
                log << QStringLiteral("Статус заказа № ") + n + QStringLiteral(" - ") + change.statusName;
                if (stateId != 0)
                    out.events.append({QStringLiteral("STATUS_") + QString::number(stateId), id, n});
            }
            break;
        case BulkStatus::Page::Archive:
            setOrderColumn(db, part, QStringLiteral("Done"), change.on);
            for (const int id : part)
                log << QStringLiteral("Заказ № ") + QString::number(id) + QStringLiteral(" - ")
                           + (change.on ? QStringLiteral("Скрыт в архив") : QStringLiteral("Восстановлен из архива"));
            break;
        case BulkStatus::Page::Lock:
            setOrderColumn(db, part, QStringLiteral("CloseOrder"), change.on);
            for (const int id : part)
                log << QStringLiteral("Заказ № ") + QString::number(id) + QStringLiteral(" - ")
                           + (change.on ? QStringLiteral("Запрещено редактирование")
                                        : QStringLiteral("Разрешено редактирование"));
            break;
        }
        SaveToLog(db, ctx.session(), log);
    });
    // A status, the archive or the lock may take orders into the journal's
    // selection or out of it: the whole journal is read again.
    if (out.done > 0)
        ctx.notices().post({QStringLiteral("Заказы"), 0, Change::Kind::Reloaded});
    return out;
}

// Each optional mark has to be named here: one left out would, when it is the only mark chosen,
// make ApplyBulkMarks return at once without storing it or giving a refusal.
bool BulkMarks::empty() const
{
    return !clientPayment && !workerPayment && !dispPayment && !bonusPayment && !clientLimit && !workerLimit
           && !clientDocs && !workerDocs && !scan && !sent && !orig && !performer && !clientFirm && !workerFirm
           && !recalculateProfit;
}

// Stores a free combination of marks. Names are resolved and both sameValue questions are asked
// before the first write; then each part stores its marks, and a closing step adds the events
// gathered over all parts.
BulkOutcome ApplyBulkMarks(AppContext& ctx, const QList<int>& orderIds, const BulkMarks& m, const BulkProgress& progress)
{
    BulkOutcome out;
    if (m.empty())
        return out;
    const Rights& r = ctx.rights();
    // A right counts only for the mark it guards: a mark that isn't chosen makes its bracket true.
    // One missing right refuses the whole set, so the marks that were allowed are not stored
    // without the rest.
    const bool allowed = (!m.clientPayment || r.FIELD_CLT_PAY.Change) && (!m.workerPayment || r.FIELD_WRK_PAY.Change)
                         && (!m.dispPayment || r.FIELD_DSP_PAY.Change) && (!m.bonusPayment || r.FIELD_BNS_PAY.Change)
                         && (!m.clientLimit || r.FIELD_CLT_LIMIT.Change) && (!m.workerLimit || r.FIELD_WRK_LIMIT.Change)
                         && (!m.clientDocs || r.FIELD_CLT_DOC.Change) && (!m.workerDocs || r.FIELD_WRK_DOC.Change)
                         && (!(m.scan || m.sent || m.orig) || r.ACCESS_PD_CLT_DOC);
    if (!allowed) {
        out.refusal = bulkNoRight();
        return out;
    }
    db::Database& db = ctx.db();
    if (auto refusal = checkSelection(ctx, orderIds)) {
        out.refusal = refusal;
        return out;
    }
    // The names chosen, each as an active row now.
    int performerId = 0, clientFirmId = 0, workerFirmId = 0;
    // name and id are references, so the loop writes the id found straight into the variables
    // above, which the parts use later.
    struct Lookup {
        const std::optional<QString>& name;
        int& id;
        QString field, table, nameColumn, activeColumn;
    };
    const Lookup lookups[] = {
        {m.performer, performerId, QStringLiteral("Исполнитель"), QStringLiteral("Исполнители"),
         QStringLiteral("Исполнитель"), QStringLiteral("Активно")},
        {m.clientFirm, clientFirmId, QStringLiteral("Фирма для клиента"), QStringLiteral("Фирмы"), QStringLiteral("Firm"),
         QStringLiteral("Active")},
        {m.workerFirm, workerFirmId, QStringLiteral("Фирма для исполнителя"), QStringLiteral("Фирмы"),
         QStringLiteral("Firm"), QStringLiteral("Active")},
    };
    // Three outcomes besides success: a mark not chosen is skipped, a blank name is refused as
    // missing, and a name without an active row is refused as outdated. The loop has to finish
    // before the firms are compared with the user's own, as that check needs the ids.
    for (const Lookup& l : lookups) {
        if (!l.name)
            continue;
        if (l.name->trimmed().isEmpty()) {
            out.refusal = bulkNoValue(l.field);
            return out;
        }
        l.id = activeId(db, l.table, l.nameColumn, l.activeColumn, *l.name);
        if (l.id == 0) {
            out.refusal = bulkNotFound(l.field, *l.name);
            return out;
        }
    }
    // A user limited to some own firms moves no order to another one: the
    // order would leave the user's reach.
    const QList<qlonglong> ownFirms = ParseIdList(ctx.session().UserFirmList).value_or(QList<qlonglong>());
    // An empty list of own firms means no limit. With own firms 3 and 5, choosing firm 7 refuses
    // the run for either side.
    for (const auto& [name, id, field] : {std::tuple{&m.clientFirm, clientFirmId, QStringLiteral("Фирма для клиента")},
                                          std::tuple{&m.workerFirm, workerFirmId, QStringLiteral("Фирма для исполнителя")}}) {
        if (*name && !ownFirms.isEmpty() && !ownFirms.contains(id)) {
            out.refusal = OrderMessage{QStringLiteral("Доступ ограничен"),
                                       QStringLiteral("Фирма <b>%1</b> поля <b>%2</b> не входит в список Ваших фирм.")
                                           .arg((*name)->toHtmlEscaped(), field)};
            return out;
        }
    }
    // Asked once over the whole selection and before any write: a performer mark would make the
    // performers equal, and a single part may be uniform where the selection is not.
    const bool sameClient = sameValue(db, orderIds, QStringLiteral("Клиент_ID"));
    const bool samePerformer = sameValue(db, orderIds, QStringLiteral("Исполнитель_ID"));
    QString clientList, workerList;
    // Read once, so a run that passes midnight still puts the same day on its orders.
    const QDate today = ctx.clock().today();
    // A client-side or performer-side event: at once for the order, or
    // gathered for one message when every order has the same counterparty.
    auto event = [&](const QString& name, int id, bool clientSide) {
        const bool same = clientSide ? sameClient : samePerformer;
        // Payment and document events of one side share a list, so an order with both marks is
        // entered once. It is compared piece by piece, since a plain text search would find 1
        // inside 12.
        QString& list = clientSide ? clientList : workerList;
        if (!same)
            out.events.append({name, id, QString::number(id)});
        else if (!list.split(u',').contains(QString::number(id)))
            appendId(list, id);
    };
    struct Pay {
        const std::optional<PaymentMark>& mark;
        QString flag, date, parts, setText, unsetText, eventName;
        int side;  // 0 client, 1 performer, 2 dispatcher, 3 bonus
    };
    // side picks the later steps: 0 and 1 recount invoices and may gather events, 2 and 3 do
    // neither. An empty parts name, as in the bonus row, means there are no part payments to
    // delete.
    const Pay pays[] = {
        {m.clientPayment, QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплКлтДата"), QStringLiteral("ЧастОпл"),
         QStringLiteral("Установка оплаты клиента по заказу № "), QStringLiteral("Отмена оплаты клиента по заказу № "),
         QStringLiteral("CLT_PAY"), 0},
        {m.workerPayment, QStringLiteral("ОплатаИсполнителю"), QStringLiteral("ОплИспДата"), QStringLiteral("ВодЧастОпл"),
         QStringLiteral("Установка оплаты исполнителю по заказу № "),
         QStringLiteral("Отмена оплаты исполнителю по заказу № "), QStringLiteral("WRK_PAY"), 1},
        {m.dispPayment, QStringLiteral("ОплатаДиспетчеру"), QStringLiteral("ОплДспДата"), QStringLiteral("ДспЧастОпл"),
         QStringLiteral("Установка оплаты диспетчеру по заказу № "),
         QStringLiteral("Отмена оплаты диспетчеру по заказу № "), QStringLiteral("DSP_PAY"), 2},
        {m.bonusPayment, QStringLiteral("BonusPayment"), QStringLiteral("BonusPayDate"), QString(),
         QStringLiteral("Установка оплаты бонуса по заказу № "), QStringLiteral("Отмена оплаты бонуса по заказу № "),
         QStringLiteral("BNS_PAY"), 3},
    };
    struct Term {
        const std::optional<FlagMark>& mark;
        QString flag, date, setText, unsetText;
    };
    const Term terms[] = {
        {m.clientLimit, QStringLiteral("КлтСрок"), QStringLiteral("КлтСрокДата"),
         QStringLiteral("Установка срока оплаты клиента по заказу № "),
         QStringLiteral("Отмена срока оплаты клиента по заказу № ")},
        {m.workerLimit, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"),
         QStringLiteral("Установка срока оплаты исполнителю по заказу № "),
         QStringLiteral("Отмена срока оплаты исполнителю по заказу № ")},
    };
    struct Docs {
        const std::optional<DocsMark>& mark;
        // The prefix makes three column names: Клт gives КлтДокПол, КлтДокДата and КлтДокИнфо.
        QString prefix, setText, unsetText, eventName;
        bool client;
    };
    const Docs docs[] = {
        {m.clientDocs, QStringLiteral("Клт"), QStringLiteral("Наличие документов клиента по заказу № "),
         QStringLiteral("Отмена наличия документов клиента по заказу № "), QStringLiteral("CLT_DOC"), true},
        {m.workerDocs, QStringLiteral("Исп"), QStringLiteral("Наличие документов исполнителя по заказу № "),
         QStringLiteral("Отмена наличия документов исполнителя по заказу № "), QStringLiteral("WRK_DOC"), false},
    };
    // Each mark is one statement over a part of the orders; the log, the
    // events and the profit go order by order, in the order of the marks.
    inParts(ctx, orderIds, progress, out, [&](const QList<int>& part) {
        // The links are needed for recounting invoices and for moving documents to a firm; other
        // marks skip the query and work with an empty hash.
        const bool invoices = (m.clientPayment || m.workerPayment) || m.clientFirm || m.workerFirm;
        const QHash<int, StoredOrderLinks> links = invoices ? readLinks(db, part) : QHash<int, StoredOrderLinks>{};
        // The invoices after their orders, as every booking of an invoice
        // takes them.
        if (m.clientPayment)
            lockRows(db, QStringLiteral("Платежи"), invoicesOf(links, true));
        if (m.workerPayment)
            lockRows(db, QStringLiteral("ИспПлатежи"), invoicesOf(links, false));
        for (const Pay& p : pays) {
            if (!p.mark)
                continue;
            const PaymentMark& pm = *p.mark;
            // The order matters: the flag is stored and the part payments are gone before the
            // invoices are recounted, so the recount reads the new state. Part payments are
            // deleted just when the mark is taken off and clearPrepay asks for it.
            setFlag(db, part, p.flag, p.date, pm.paid, dayOf(pm.date, today));
            if (!pm.paid && pm.clearPrepay && !p.parts.isEmpty())
                deleteParts(ctx, p.parts, part);
            if (p.side <= 1)
                updateInvoices(ctx, links, p.side == 0, pm, today);
        }
        for (const Term& tm : terms)
            if (tm.mark)
                setFlag(db, part, tm.flag, tm.date, tm.mark->on, dayOf(tm.mark->date, today));
        for (const Docs& d : docs)
            if (d.mark)
                setFlag(db, part, d.prefix + QStringLiteral("ДокПол"), d.prefix + QStringLiteral("ДокДата"),
                        d.mark->received, dayOf(d.mark->date, today), d.prefix + QStringLiteral("ДокИнфо"), d.mark->info);
        if (m.performer)
            setOrderColumn(db, part, QStringLiteral("Исполнитель_ID"), performerId);
        // The journals of payment documents open read the documents
        // changed here again (a firm's journal loses those moved away).
        bool clientDocuments = false, workerDocuments = false;
        // The order and its linked documents move to the firm in one transaction; the flag stays
        // false when the orders have no documents on this side, and the move then gives no cause
        // for a notice.
        if (m.clientFirm) {
            setOrderColumn(db, part, QStringLiteral("Фирма_ID"), clientFirmId);
            clientDocuments = moveDocumentsToFirm(db, links, true, clientFirmId);
        }
        if (m.workerFirm) {
            setOrderColumn(db, part, QStringLiteral("ФирмаИсп_ID"), workerFirmId);
            workerDocuments = moveDocumentsToFirm(db, links, false, workerFirmId);
        }
        const std::pair<const std::optional<FlagMark>&, std::pair<const char*, const char*>> flags[] = {
            {m.scan, {"Scan", "Изменение отметок о наличии скан-копий ПД по заказу № "}},
            {m.sent, {"Sent", "Изменение отметок об отправке оригиналов ПД по заказу № "}},
            {m.orig, {"Orig", "Изменение отметок о наличии оригиналов ПД по заказу № "}},
        };
        for (const auto& [mark, names] : flags)
            if (mark && setDocumentFlag(db, part, QString::fromUtf8(names.first), *mark, today) > 0)
                clientDocuments = true;
        if (clientDocuments)
            ctx.notices().post({QStringLiteral("Платежи"), 0, Change::Kind::Reloaded});
        if (workerDocuments)
            ctx.notices().post({QStringLiteral("ИспПлатежи"), 0, Change::Kind::Reloaded});

        QStringList log;
        for (const int id : part) {
            const QString n = QString::number(id);
            for (const Pay& p : pays) {
                if (!p.mark)
                    continue;
                log << (p.mark->paid ? p.setText : p.unsetText) + n;
                // Events report a payment made; taking a mark off is logged but raises none.
                // Client and performer payments may be gathered, the other two go out per order.
                if (p.mark->paid) {
                    if (p.side <= 1)
                        event(p.eventName, id, p.side == 0);
                    else
                        out.events.append({p.eventName, id, n});
                }
            }
            for (const Term& tm : terms)
                if (tm.mark)
                    log << (tm.mark->on ? tm.setText : tm.unsetText) + n;
            for (const Docs& d : docs) {
                if (!d.mark)
                    continue;
                log << (d.mark->received ? d.setText : d.unsetText) + n;
                if (d.mark->received)
                    event(d.eventName, id, d.client);
            }
            if (m.performer)
                log << QStringLiteral("Изменение исполнителя в заказе № ") + n + QStringLiteral(": ") + *m.performer;
            if (m.clientFirm)
                log << QStringLiteral("Изменение фирмы в заказе № ") + n + QStringLiteral(": ") + *m.clientFirm;
            if (m.workerFirm)
                log << QStringLiteral("Изменение фирмы для исполнителя в заказе № ") + n + QStringLiteral(": ")
                           + *m.workerFirm;
            // Comes after the part's payment, term, performer and firm changes, so the
            // recomputation runs on rows that already hold them. Faults are gathered in out over
            // all parts, and the order still gets the value returned.
            if (m.recalculateProfit) {
                const Money profit = RecomputeOrderProfit(ctx, id, *m.recalculateProfit, &out.formulaFaults);
                Query q(db, QStringLiteral("update Оплата set СуммаПрибыли=:P where Заказ_ID=:ID"));
                q.bind(QStringLiteral("P"), profit).bind(QStringLiteral("ID"), id).exec();
                log << QStringLiteral("Перерасчет прибыли по заказу № ") + n;
            }
            for (const auto& [mark, names] : flags)
                if (mark)
                    log << QString::fromUtf8(names.second) + n;
        }
        SaveToLog(db, ctx.session(), log);
    }, [&](const QList<int>& part) {
        // Just the payment marks recount invoices, and a recount concerns every order of an
        // invoice, so these are locked along with the part. Other marks lock the part alone.
        return m.clientPayment || m.workerPayment
                   ? invoiceOrders(db, part, m.clientPayment.has_value(), m.workerPayment.has_value())
                   : QList<int>();
    });
    // The gathered events: one message for all orders of one counterparty.
    auto gathered = [&](bool ticked, const QString& name, const QString& list) {
        // The list 12,15,20 becomes one event with order 12 as its subject and the whole list as
        // its text. An empty list, as when the orders weren't gathered, adds nothing.
        if (ticked && !list.isEmpty())
            out.events.append({name, list.section(u',', 0, 0).toInt(), list});
    };
    // The list is shared by payment and document events, so each line has to ask whether its own
    // mark was set: without that, a mark for documents alone would also raise a payment event.
    gathered(m.clientPayment && m.clientPayment->paid && sameClient, QStringLiteral("CLT_PAY"), clientList);
    gathered(m.workerPayment && m.workerPayment->paid && samePerformer, QStringLiteral("WRK_PAY"), workerList);
    gathered(m.clientDocs && m.clientDocs->received && sameClient, QStringLiteral("CLT_DOC"), clientList);
    gathered(m.workerDocs && m.workerDocs->received && samePerformer, QStringLiteral("WRK_DOC"), workerList);
    return out;
}

// Stores document marks order by order and mark by mark, since the term dates depend on the order
// and the row in Доставлены may or may not exist. Later marks overwrite earlier ones where both
// set the same column.
BulkOutcome ApplyDocumentMarks(AppContext& ctx, const QList<int>& orderIds, const QList<DocumentMark>& marks,
                               int defaultDays, const BulkProgress& progress)
{
    BulkOutcome out;
    if (!ctx.rights().FIELD_CONTROL.Change) {
        out.refusal = bulkNoRight();
        return out;
    }
    db::Database& db = ctx.db();
    if (auto refusal = checkSelection(ctx, orderIds)) {
        out.refusal = refusal;
        return out;
    }
    inParts(ctx, orderIds, progress, out, [&](const QList<int>& part) {
        QStringList log;
        for (const int id : part) {
            for (const DocumentMark& mk : marks) {
                const QDateTime day(mk.date.isValid() ? mk.date : ctx.clock().today(), QTime(0, 0));
                // The kind's actions: 1 then four switches (client term, performer
                // term, client documents, performer documents).
                const QString action = QString::number(mk.action);
                // Action 11010 leaves 1010 after its first digit: the client term and the client
                // documents are set, the other two left alone. The length is tested first, so the
                // digits at 1 to 4 exist; 10000 or a shorter number switches nothing.
                if (action.size() == 5 && action.mid(1) != QStringLiteral("0000")) {
                    // The term date is worked out per order from day and defaultDays, and cut to
                    // midnight like the other dates. When done is false setFlag clears the column
                    // and the date worked out is not used.
                    if (action[1] == u'1')
                        setFlag(db, {id}, QStringLiteral("КлтСрок"), QStringLiteral("КлтСрокДата"), mk.done,
                                QDateTime(GetClientLimitDate(db, day, id, defaultDays).date(), QTime(0, 0)));
                    if (action[2] == u'1')
                        setFlag(db, {id}, QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"), mk.done,
                                QDateTime(GetWorkerLimitDate(db, day, id, defaultDays).date(), QTime(0, 0)));
                    // No extra column is given, so a КлтДокИнфо text stored earlier stays, unlike
                    // in ApplyBulkMarks, where the text is replaced.
                    if (action[3] == u'1')
                        setFlag(db, {id}, QStringLiteral("КлтДокПол"), QStringLiteral("КлтДокДата"), mk.done, day);
                    if (action[4] == u'1')
                        setFlag(db, {id}, QStringLiteral("ИспДокПол"), QStringLiteral("ИспДокДата"), mk.done, day);
                }
                // An existing row for this order and kind is updated, the one with the lowest ID
                // if there are several, and otherwise a new one is inserted. Storing the same mark
                // again in a later run so adds no second row.
                Query find(db, QStringLiteral("select ID from Доставлены where Заказ_ID=:Z and ВидДок_ID=:V order by ID"));
                find.bind(QStringLiteral("Z"), id).bind(QStringLiteral("V"), mk.kindId).open();
                Query w(db);
                if (!find.eof()) {
                    w.add(QStringLiteral("update Доставлены set НомерДокумента=:НомерДокумента, Комментарий=:Комментарий,"));
                    w.add(QStringLiteral("Доставлен=:Доставлен, ДатаДоставки=:ДатаДоставки where ID=:ID"));
                    w.bind(QStringLiteral("ID"), find.integer(QStringLiteral("ID")));
                } else {
                    w.add(QStringLiteral("insert into Доставлены (Заказ_ID, ВидДок_ID, НомерДокумента, Комментарий, Доставлен, ДатаДоставки)"));
                    w.add(QStringLiteral("values (:Заказ_ID, :ВидДок_ID, :НомерДокумента, :Комментарий, :Доставлен, :ДатаДоставки)"));
                    w.bind(QStringLiteral("Заказ_ID"), id).bind(QStringLiteral("ВидДок_ID"), mk.kindId);
                }
                // Both statements name these parameters alike, so they are bound once here. Number
                // and note are cut to 30 and 255 characters, so a longer text is shortened and not
                // refused.
                w.bind(QStringLiteral("НомерДокумента"), db::LeftText(mk.number, 30))
                    .bind(QStringLiteral("Комментарий"), db::LeftText(mk.note, 255))
                    .bind(QStringLiteral("Доставлен"), mk.done);
                if (mk.done)
                    w.bind(QStringLiteral("ДатаДоставки"), day);
                else
                    w.bindNull(QStringLiteral("ДатаДоставки"));
                w.exec();
            }
            // One entry per order, however many marks it received.
            log << QStringLiteral("Отметки о документах по заказу № ") + QString::number(id);
        }
        SaveToLog(db, ctx.session(), log);
    });
    return out;
}

}  // namespace kv
