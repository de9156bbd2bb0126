#include "order/OrderTrash.h"

#include "finance/PaymentBooking.h"
#include "journal/DataScope.h"
#include "order/OrderChildRows.h"
#include "order/OrderFiles.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/OrderVersions.h"

#include <array>
#include <utility>

namespace kv {

using db::Query;

namespace {

const QString kTrashOrdersTable = QStringLiteral("Заказы");

// The rows that hang on an order, by the column that names it. Cargo
// insurance claims are not among them: a claim (a policy above all) is the
// insurer's record too, and stays in the claims journal.
const std::array<std::pair<const char*, const char*>, 16> kChildRows = {{
    {"BusyInfo", "Order_ID"},
    {"ВодЧастОпл", "Заказ_ID"},
    {"ДспЧастОпл", "Заказ_ID"},
    {"ЧастОпл", "Заказ_ID"},
    {"Доставлены", "Заказ_ID"},
    {"Файлы", "Заказ_ID"},
    {"Инфо", "Заказ_ID"},
    {"Расходные", "Заказ_ID"},
    {"Привлечены", "Заказ_ID"},
    {"Маршруты", "Заказ_ID"},
    {"УчетУслуг", "Заказ_ID"},
    {"Грузчики", "Заказ_ID"},
    {"Комментарии", "Заказ_ID"},
    {"SendTask", "Order_ID"},
    {"UseNow", "Order_ID"},
    {"Оплата", "Заказ_ID"},
}};

struct DocSide {
    std::array<const char*, 4> links;
    const char* documents;
    const char* sum;
};
const DocSide kSides[] = {
    {{"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"}, "Платежи", "СуммаКлиенту"},
    {{"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"}, "ИспПлатежи", "СуммаИсполнителю"},
};

QString trashText(const char* s)
{
    return QString::fromUtf8(s);
}

// The invoices of each side that the order was on and that other orders
// keep.
struct KeptInvoices {
    int client = 0, worker = 0;
    // The sides whose documents were re-totalled or deleted.
    bool clientDocuments = false, workerDocuments = false;
};

// The payment documents the order is on: each re-totalled from the other
// orders on it, or deleted when it holds no other order.
KeptInvoices retotalDocuments(db::Database& db, int orderId)
{
    KeptInvoices kept;
    for (const DocSide& side : kSides) {
        Query links(db);
        QStringList cols;
        for (const char* c : side.links)
            cols << trashText(c);
        links.add(QStringLiteral("select %1 from Заказы where ID=:ID").arg(cols.join(QStringLiteral(", "))));
        links.bind(QStringLiteral("ID"), orderId).open();
        if (links.eof())
            return kept;
        for (const char* c : side.links) {
            const int link = links.integer(trashText(c));
            if (link <= 0)
                continue;
            (&side == &kSides[0] ? kept.clientDocuments : kept.workerDocuments) = true;
            Query others(db);
            others.add(QStringLiteral("select count(*) as N, sum(%1) as S from Заказы, Оплата where %2=:L")
                           .arg(trashText(side.sum), trashText(c)));
            others.add(QStringLiteral("and Заказы.ID=Оплата.Заказ_ID and Заказы.ID<>:ID"));
            others.bind(QStringLiteral("L"), link).bind(QStringLiteral("ID"), orderId).open();
            if (others.integer(QStringLiteral("N")) > 0) {
                Query u(db, QStringLiteral("update %1 set СуммаДок=:СуммаДок where ID=:ID").arg(trashText(side.documents)));
                u.bind(QStringLiteral("СуммаДок"), others.money(QStringLiteral("S"))).bind(QStringLiteral("ID"), link).exec();
                if (c == side.links[0])
                    (&side == &kSides[0] ? kept.client : kept.worker) = link;
            } else {
                // No other order keeps it: unless another link of this order
                // still names it (deleted with that one then).
                Query d(db, QStringLiteral("delete from %1 where ID=:ID").arg(trashText(side.documents)));
                d.bind(QStringLiteral("ID"), link).exec();
            }
        }
    }
    return kept;
}

}  // namespace

OrderTrash::OrderTrash(AppContext& ctx, OrderFileStore* files) : m_ctx(ctx), m_files(files) {}

bool OrderTrash::inScope(int orderId, bool trashed)
{
    const std::optional<DataScope> scope = SessionDataScope(m_ctx.session());
    if (!scope)
        return false;
    BoundSql cond = scope->ordersCondition().render();
    // A trashed order's client reference is negated.
    if (trashed)
        cond.text.replace(QStringLiteral("Заказы.Клиент_ID"), QStringLiteral("abs(Заказы.Клиент_ID)"));
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID from Заказы where ID=:OrderKey"));
    if (!cond.text.isEmpty())
        q.add(QStringLiteral("and (") + cond.text + u')');
    for (auto it = cond.values.cbegin(); it != cond.values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.bind(QStringLiteral("OrderKey"), orderId).open();
    return !q.eof();
}

OrderTrash::State OrderTrash::StateOf(int orderId)
{
    if (orderId <= 0)
        return State::Missing;
    Query q(m_ctx.db(), QStringLiteral("select Клиент_ID from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return State::Missing;
    const bool trashed = q.integer(QStringLiteral("Клиент_ID")) < 0;
    if (!inScope(orderId, trashed))
        return State::Missing;
    return trashed ? State::Trashed : State::Live;
}

bool OrderTrash::MoveToTrash(int orderId)
{
    if (!m_ctx.rights().ACCESS_ORDER_DEL)
        return false;
    db::Database& db = m_ctx.db();
    db::Transaction t(db);
    if (StateOf(orderId) != State::Live)
        return false;
    Query busy(db, QStringLiteral("delete from BusyInfo where Order_ID=:ID"));
    busy.bind(QStringLiteral("ID"), orderId).exec();
    // A client reference of 0 cannot be negated: such an order goes to the
    // trash as the placeholder client's (1).
    Query q(db, QStringLiteral("update Заказы set Клиент_ID=-(case when Клиент_ID=0 then 1 else Клиент_ID end)"
                               " where ID=:ID and Клиент_ID>=0"));
    if (q.bind(QStringLiteral("ID"), orderId).exec() != 1)
        return false;
    RaiseOrderVersions(db, {orderId});
    m_ctx.SaveToLog(QStringLiteral("Удаление заказа в корзину № ") + QString::number(orderId));
    m_ctx.notices().post({kTrashOrdersTable, 0, Change::Kind::Reloaded});
    t.commit();
    return true;
}

void OrderTrash::Purge(int orderId)
{
    db::Database& db = m_ctx.db();
    // The order's invoices are locked before anything of them is written, as
    // every booking takes them (their orders, this one among them, then the
    // invoice): a payment of one booked elsewhere at this moment is waited
    // for rather than each waiting for the other.
    Query invoices(db, QStringLiteral("select Счет_ID, ИспСчет_ID from Заказы where ID=:ID"));
    invoices.bind(QStringLiteral("ID"), orderId).open();
    if (!invoices.eof()) {
        if (const int client = invoices.integer(QStringLiteral("Счет_ID")); client > 0)
            PaymentBooking(m_ctx, BookSide::Client).LockInvoice(client);
        if (const int worker = invoices.integer(QStringLiteral("ИспСчет_ID")); worker > 0)
            PaymentBooking(m_ctx, BookSide::Worker).LockInvoice(worker);
    }
    const KeptInvoices kept = retotalDocuments(db, orderId);
    m_clientDocuments = m_clientDocuments || kept.clientDocuments;
    m_workerDocuments = m_workerDocuments || kept.workerDocuments;
    // The points of its stages name the stage only.
    Query stagePoints(db, QStringLiteral("delete from Маршруты where Суб_ID in (select ID from Привлечены where Заказ_ID=:ID)"));
    stagePoints.bind(QStringLiteral("ID"), orderId).exec();
    for (const auto& [table, column] : kChildRows) {
        Query q(db, QStringLiteral("delete from %1 where %2=:ID").arg(trashText(table), trashText(column)));
        q.bind(QStringLiteral("ID"), orderId).exec();
    }
    Query pre(db, QStringLiteral("update Предзаказы set Заказ_ID=null, Версия=coalesce(Версия, 0)+1 where Заказ_ID=:ID"));
    pre.bind(QStringLiteral("ID"), orderId).exec();
    // A firm's document for the order names no order from now on, but stays
    // a document for one amount (-1, as one for several orders): 0 would
    // make it a document over linked orders, which it has none of.
    Query doc(db, QStringLiteral("update Платежи set ByOrderID=-1 where ByOrderID=:ID"));
    doc.bind(QStringLiteral("ID"), orderId).exec();
    Query order(db, QStringLiteral("delete from Заказы where ID=:ID"));
    order.bind(QStringLiteral("ID"), orderId).exec();
    // An invoice that other orders keep has been paid what those orders
    // hold, as every booking counts it: the order gone and its part payments
    // no longer count in it. Its payment date stays.
    if (kept.client > 0)
        PaymentBooking(m_ctx, BookSide::Client).RecountInvoices({kept.client}, std::nullopt, std::nullopt);
    if (kept.worker > 0)
        PaymentBooking(m_ctx, BookSide::Worker).RecountInvoices({kept.worker}, std::nullopt, std::nullopt);
}

void OrderTrash::postDocumentNotices()
{
    // The journals of payment documents open read theirs again, once: a
    // document gone or re-totalled.
    if (std::exchange(m_clientDocuments, false))
        m_ctx.notices().post({QStringLiteral("Платежи"), 0, Change::Kind::Reloaded});
    if (std::exchange(m_workerDocuments, false))
        m_ctx.notices().post({QStringLiteral("ИспПлатежи"), 0, Change::Kind::Reloaded});
}

void OrderTrash::removeFiles(const QList<int>& orderIds)
{
    if (!m_files || m_files->inDatabase())
        return;
    for (const int id : orderIds) {
        QStringList names;
        QString error;
        if (!m_files->names(id, &names, &error))
            continue;
        for (const QString& n : names)
            m_files->remove(id, n, &error);
    }
}

bool OrderTrash::DeleteForGood(int orderId)
{
    if (!m_ctx.rights().ACCESS_TRASH_EMPTY)
        return false;
    db::Database& db = m_ctx.db();
    {
        // Read as committed: the invoices' paid sums are counted again with
        // them locked.
        db::Transaction t(db, db::Isolation::ReadCommitted);
        if (StateOf(orderId) != State::Trashed)
            return false;
        Purge(orderId);
        m_ctx.SaveToLog(QStringLiteral("Удаление заказа № ") + QString::number(orderId));
        m_ctx.notices().post({kTrashOrdersTable, 0, Change::Kind::Reloaded});
        postDocumentNotices();
        t.commit();
    }
    removeFiles({orderId});
    return true;
}

QList<int> OrderTrash::TrashedOrders()
{
    Query q(m_ctx.db(), QStringLiteral("select ID from Заказы where Клиент_ID<0 order by ID"));
    QList<int> ids;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        if (inScope(id, true))
            ids << id;
    }
    return ids;
}

int OrderTrash::EmptyTrash()
{
    if (!m_ctx.rights().ACCESS_TRASH_EMPTY)
        return 0;
    db::Database& db = m_ctx.db();
    QList<int> ids;
    {
        db::Transaction t(db, db::Isolation::ReadCommitted);
        ids = TrashedOrders();
        for (const int id : ids) {
            Purge(id);
            m_ctx.SaveToLog(QStringLiteral("Удаление заказа № ") + QString::number(id));
        }
        if (!ids.isEmpty())
            m_ctx.notices().post({kTrashOrdersTable, 0, Change::Kind::Reloaded});
        postDocumentNotices();
        t.commit();
    }
    removeFiles(ids);
    return int(ids.size());
}

bool OrderTrash::Restore(int orderId)
{
    db::Database& db = m_ctx.db();
    db::Transaction t(db);
    if (StateOf(orderId) != State::Trashed)
        return false;
    // Still in the trash once its row is held: deleted for good (or
    // restored) on another workstation meanwhile, it is left as it is.
    Query u(db, QStringLiteral("update Заказы set Клиент_ID=abs(Клиент_ID) where ID=:ID and Клиент_ID<0"));
    if (u.bind(QStringLiteral("ID"), orderId).exec() != 1)
        return false;
    RaiseOrderVersions(db, {orderId});
    // The driver's busy days, as the order's save books them.
    Query o(db, QStringLiteral("select Водитель_ID, НачалоЗаказа, ОкончаниеЗаказа, EndTimeTo, OrderNum from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    const QDateTime start = o.dateTime(QStringLiteral("НачалоЗаказа"));
    QDateTime end = o.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    const QDateTime endTo = o.dateTime(QStringLiteral("EndTimeTo"));
    if (endTo.isValid() && end.isValid() && endTo.time() > end.time())
        end = QDateTime(end.date(), endTo.time());
    if (start.isValid() && end.isValid()) {
        const QString number = o.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(orderId)
                                                                           : o.str(QStringLiteral("OrderNum"));
        StoreBusyDays(db, orderId, o.integer(QStringLiteral("Водитель_ID")), start, end, BusyHint(start, end, number));
    }
    m_ctx.SaveToLog(QStringLiteral("Восстановление удаленного заказа № ") + QString::number(orderId));
    m_ctx.notices().post({kTrashOrdersTable, 0, Change::Kind::Reloaded});
    t.commit();
    return true;
}

}  // namespace kv
