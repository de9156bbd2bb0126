/*
 * Keeps payment documents and advance balances in step with an order that is being saved.
 * ReadOrderLinks supplies the links and sums as they stood before the save, LockOrderDocuments
 * holds the linked documents, and UpdateOrderDocuments compares the old values with the new ones
 * to decide what to rewrite. The client's and the performer's documents go through the same code,
 * with sideOf choosing the tables and columns. The order's new rows must already be written when
 * the totals are taken, since those are summed from the database.
 */
#include "order/OrderPayments.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

using db::Query;

namespace {

// ReadOrderLinks fills clientDocs and workerDocs by position in these two arrays, and the same
// index later pairs a link with its column.
const std::array<const char*, 4> kClientDocColumns = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
const std::array<const char*, 4> kWorkerDocColumns = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};

// links refers to the array inside the StoredOrderLinks given to sideOf, so a Side must not
// outlive it.
struct Side {
    const std::array<int, 4>& links;
    const std::array<const char*, 4>& columns;
    QString documents;   // Платежи / ИспПлатежи
    QString sum;         // СуммаКлиенту / СуммаИсполнителю
    QString party;       // Клиент_ID / Исполнитель_ID
};

Side sideOf(const StoredOrderLinks& l, bool client)
{
    if (client)
        return {l.clientDocs, kClientDocColumns, QStringLiteral("Платежи"), QStringLiteral("СуммаКлиенту"),
                QStringLiteral("Клиент_ID")};
    return {l.workerDocs, kWorkerDocColumns, QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаИсполнителю"),
            QStringLiteral("Исполнитель_ID")};
}

bool anyLink(const std::array<int, 4>& links)
{
    return std::any_of(links.begin(), links.end(), [](int id) { return id > 0; });
}

// Re-totals one side's documents from their orders' sums.
void retotal(db::Database& db, const Side& s)
{
    // Each total is summed anew instead of adjusted by the difference: if a document holds orders
    // of 300 and 500 and the second becomes 700, the sum read here is 1000. A link of 0 means no
    // document in that column.
    for (size_t i = 0; i < s.links.size(); ++i) {
        const int link = s.links[i];
        if (link <= 0)
            continue;
        Query sum(db);
        sum.add(QStringLiteral("select sum(%1) as Итого from Заказы, Оплата where %2=:L").arg(s.sum, QString::fromUtf8(s.columns[i])));
        sum.add(QStringLiteral("and Заказы.ID=Оплата.Заказ_ID"));
        sum.bind(QStringLiteral("L"), link).open();
        Query u(db, QStringLiteral("update %1 set СуммаДок=:СуммаДок where ID=:ID").arg(s.documents));
        u.bind(QStringLiteral("СуммаДок"), sum.money(QStringLiteral("Итого"))).bind(QStringLiteral("ID"), link).exec();
    }
}

void moveTo(db::Database& db, const Side& s, int party)
{
    for (const int link : s.links) {
        if (link <= 0)
            continue;
        Query u(db, QStringLiteral("update %1 set %2=:P where ID=:ID").arg(s.documents, s.party));
        u.bind(QStringLiteral("P"), party).bind(QStringLiteral("ID"), link).exec();
    }
}

}  // namespace

StoredOrderLinks ReadOrderLinks(db::Database& db, int orderId, bool lock)
{
    Query q(db);
    q.add(QStringLiteral("select Клиент_ID, Исполнитель_ID, Счет_ID, СФ_ID, Акт_ID, УПД_ID,"));
    q.add(QStringLiteral("ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID, СуммаКлиенту, СуммаИсполнителю, Оплата.ID as Деньги,"));
    q.add(QStringLiteral("Заказы.Версия"));
    // The left join lets an order without a row in Оплата still be found; a null Деньги then tells
    // that the row is missing.
    q.add(QStringLiteral("from Заказы left join Оплата on Оплата.Заказ_ID=Заказы.ID where Заказы.ID=:ID"));
    if (lock)
        q.add(db.dialect().forUpdate());
    q.bind(QStringLiteral("ID"), orderId).open();
    StoredOrderLinks l;
    if (q.eof())
        return l;
    l.found = true;
    l.hasMoneyRow = !q.isNull(QStringLiteral("Деньги"));
    l.version = q.integer(QStringLiteral("Версия"));
    l.client = q.integer(QStringLiteral("Клиент_ID"));
    l.worker = q.integer(QStringLiteral("Исполнитель_ID"));
    for (size_t i = 0; i < 4; ++i) {
        l.clientDocs[i] = q.integer(QString::fromUtf8(kClientDocColumns[i]));
        l.workerDocs[i] = q.integer(QString::fromUtf8(kWorkerDocColumns[i]));
    }
    l.clientSum = q.money(QStringLiteral("СуммаКлиенту"));
    l.workerSum = q.money(QStringLiteral("СуммаИсполнителю"));
    return l;
}

void LockOrderDocuments(db::Database& db, const StoredOrderLinks& links)
{
    if (!db.isServer())
        return;
    // Client documents are locked before the performer's, and each group in rising ID order
    // without repeats. Two saves that both need documents 7 and 9 of one side then ask for 7
    // first, so neither holds one while waiting for the other.
    for (const bool client : {true, false}) {
        const Side s = sideOf(links, client);
        QList<int> ids;
        for (const int id : s.links) {
            if (id > 0 && !ids.contains(id))
                ids << id;
        }
        std::sort(ids.begin(), ids.end());
        for (const int id : ids) {
            Query q(db, QStringLiteral("select ID from %1 where ID=:ID").arg(s.documents) + db.dialect().forUpdate());
            q.bind(QStringLiteral("ID"), id).open();
        }
    }
}

bool DocumentsHoldOthers(db::Database& db, int orderId, const StoredOrderLinks& links, bool clientSide)
{
    const Side s = sideOf(links, clientSide);
    for (size_t i = 0; i < s.links.size(); ++i) {
        if (s.links[i] <= 0)
            continue;
        // The order itself is left out by its ID, and one other row is enough for the answer.
        Query q(db, QStringLiteral("select ID from Заказы where %1=:L and ID<>:ID").arg(QString::fromUtf8(s.columns[i]))
                        + db::Dialect::limit(1));
        q.bind(QStringLiteral("L"), s.links[i]).bind(QStringLiteral("ID"), orderId).open();
        if (!q.eof())
            return true;
    }
    return false;
}

DocumentChanges UpdateOrderDocuments(db::Database& db, int orderId, const StoredOrderLinks& stored, int newClient,
                                     Money newClientSum, int newWorker, Money newWorkerSum)
{
    DocumentChanges changes;
    if (!stored.found)
        return changes;
    const Side client = sideOf(stored, true);
    if (anyLink(stored.clientDocs)) {
        if (stored.clientSum != newClientSum) {
            retotal(db, client);
            changes.clientTotals = true;
        }
        // A trashed order's client is stored negated, so -42 against a new 42 is no change of
        // client and nothing is moved.
        if (std::abs(stored.client) != newClient) {
            // Checked before the move, because a document has a single counterparty and moving it
            // would carry the other orders to the new client too. A throw here leaves totals
            // already rewritten for the caller's rollback to undo.
            if (DocumentsHoldOthers(db, orderId, stored, true))
                throw OrderRefusal{21, ClientDocumentsHeldMessage()};
            moveTo(db, client, newClient);
        }
    }
    const Side worker = sideOf(stored, false);
    if (anyLink(stored.workerDocs)) {
        if (stored.workerSum != newWorkerSum) {
            retotal(db, worker);
            changes.workerTotals = true;
        }
        // A switch to the placeholder performer, or to an ID below it, leaves the documents with
        // the old performer.
        if (stored.worker != newWorker && newWorker > kPlaceholderID) {
            if (DocumentsHoldOthers(db, orderId, stored, false))
                throw OrderRefusal{21, WorkerDocumentsHeldMessage()};
            moveTo(db, worker, newWorker);
        }
    }
    return changes;
}

Money PartialPaymentsOf(db::Database& db, int orderId, bool client)
{
    Query q(db, client ? QStringLiteral("select sum(ЧастОплСум) as S from ЧастОпл where Заказ_ID=:ID")
                       : QStringLiteral("select sum(ВодЧастОплСум) as S from ВодЧастОпл where Заказ_ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    return q.money(QStringLiteral("S"));
}

// With 1200 paid and 1000 to pay, 200 goes to the balance and a payment of -200 is added, so
// PartialPaymentsOf then gives 1000 and a second call with the same sum moves nothing.
bool MoveOverpayment(db::Database& db, int orderId, bool client, int counterpartyId, Money sumToPay, const QDateTime& now)
{
    const Money paid = PartialPaymentsOf(db, orderId, client);
    if (paid <= sumToPay)
        return false;
    const Money difference = paid - sumToPay;
    // coalesce is needed because adding to a null balance gives null, which would lose the amount.
    Query balance(db, client ? QStringLiteral("update Клиенты set КлтОстаток=coalesce(КлтОстаток, 0)+:Разница where ID=:ID")
                             : QStringLiteral("update Исполнители set ИспОстаток=coalesce(ИспОстаток, 0)+:Разница where ID=:ID"));
    balance.bind(QStringLiteral("Разница"), difference).bind(QStringLiteral("ID"), counterpartyId).exec();
    Query part(db, client ? QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:Заказ_ID, :Сумма, :Дата)")
                          : QStringLiteral("insert into ВодЧастОпл (Заказ_ID, ВодЧастОплСум, ВодЧастОплДата) values (:Заказ_ID, :Сумма, :Дата)"));
    part.bind(QStringLiteral("Заказ_ID"), orderId).bind(QStringLiteral("Сумма"), -difference).bind(QStringLiteral("Дата"), now).exec();
    return true;
}

}  // namespace kv
