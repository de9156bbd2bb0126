#include "constructor/ConstructorValues.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QSet>

namespace kv::constructor {

struct RunData::Table {
    std::unique_ptr<db::Query> q;
    QHash<qint64, QList<int>> rows;
};

size_t qHash(const RunData::Key& key, size_t seed)
{
    return qHashMulti(seed, key.table, key.keyColumn, key.link, key.columns);
}

RunData::RunData(AppContext& ctx, const QList<int>& orders) : m_ctx(ctx), m_orders(orders) {}

RunData::~RunData() = default;

db::Query& RunData::Found::at(int i) const
{
    q->setRecNo(rows->at(i));
    return *q;
}

RunData::Table& RunData::load(const Key& key)
{
    if (const auto known = m_tables.constFind(key); known != m_tables.cend())
        return **known;
    // The values a column of the chosen orders holds, when the rows are
    // those it names: read from the orders' own rows already at hand, so
    // that the statement binds only them (mostly a few catalogue rows)
    // rather than every chosen order again.
    const bool ownRows = key.link == QStringLiteral("ID") && (key.keyColumn == QStringLiteral("Заказ_ID") || key.table == QStringLiteral("Заказы"));
    QList<qint64> named;
    if (!key.link.isEmpty() && !ownRows) {
        Table& orders = load(Key{QStringLiteral("Заказы"), QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("*")});
        db::Query& o = *orders.q;
        const int at = o.recNo();  // a rule may be reading the order's row
        QSet<qint64> seen;
        for (int i = 0; i < o.recordCount(); ++i) {
            o.setRecNo(i);
            if (o.isNull(key.link))
                continue;
            const qint64 v = o.int64(key.link);
            if (!seen.contains(v)) {
                seen.insert(v);
                named << v;
            }
        }
        o.setRecNo(at);
    }
    const std::shared_ptr<Table> t = std::make_shared<Table>();
    t->q = std::make_unique<db::Query>(m_ctx.db());
    db::Query& q = *t->q;
    // Table and column names are fixed texts of the rules; the IDs are
    // bound.
    q.add(QStringLiteral("select %1 from %2").arg(key.columns, key.table));
    if (ownRows)
        q.add(QStringLiteral("where %1 in (%2)").arg(key.keyColumn, q.bindList(QStringLiteral("Заказ"), m_orders)));
    else if (!key.link.isEmpty())
        q.add(QStringLiteral("where %1 in (%2)").arg(key.keyColumn, q.bindList(QStringLiteral("Ключ"), named)));
    q.add(QStringLiteral("order by ID"));
    q.open();
    for (int i = 0; i < q.recordCount(); ++i) {
        q.setRecNo(i);
        t->rows[q.int64(key.keyColumn)].append(i);
    }
    m_tables.insert(key, t);
    return *t;
}

RunData::Found RunData::rows(const QString& table, const QString& keyColumn, const QString& link, qint64 key, const QString& columns)
{
    Table& t = load(Key{table, keyColumn, link, columns});
    const auto it = t.rows.constFind(key);
    if (it == t.rows.cend())
        return {t.q.get(), nullptr};
    return {t.q.get(), &*it};
}

db::Query& RunData::order(int id)
{
    if (!m_orderRows)
        m_orderRows = &load(Key{QStringLiteral("Заказы"), QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("*")});
    const auto it = m_orderRows->rows.constFind(id);
    if (it == m_orderRows->rows.cend() || it->isEmpty())  // never for an order of the row set
        throw db::DbError(QStringLiteral("Заказ %1 не найден").arg(id), QString());
    m_orderRows->q->setRecNo(it->first());
    return *m_orderRows->q;
}

db::Query* RunData::catalogue(const QString& table, qint64 id)
{
    const Found f = rows(table, QStringLiteral("ID"), QString(), id);
    return f.empty() ? nullptr : &f.first();
}

db::Query* RunData::linked(const QString& table, const QString& linkColumn, int orderId)
{
    const qint64 id = order(orderId).int64(linkColumn);
    const Found f = rows(table, QStringLiteral("ID"), linkColumn, id);
    return f.empty() ? nullptr : &f.first();
}

RunData::Found RunData::perOrder(const QString& table, int orderId, const QString& columns)
{
    return rows(table, QStringLiteral("Заказ_ID"), QStringLiteral("ID"), orderId, columns);
}

}  // namespace kv::constructor
