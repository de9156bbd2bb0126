#include "constructor/ConstructorValues.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv::constructor {

struct RunData::Table {
    std::unique_ptr<db::Query> q;
    QHash<qint64, QList<int>> rows;
};

RunData::RunData(AppContext& ctx, const QList<int>& orders) : m_ctx(ctx), m_orders(orders) {}

RunData::~RunData() = default;

db::Query& RunData::Found::at(int i) const
{
    q->setRecNo(rows->at(i));
    return *q;
}

RunData::Found RunData::rows(const QString& table, const QString& keyColumn, const QString& link, qint64 key, const QString& columns)
{
    const QString name = table + u'|' + keyColumn + u'|' + link + u'|' + columns;
    std::shared_ptr<Table>& t = m_tables[name];
    if (!t) {
        t = std::make_shared<Table>();
        t->q = std::make_unique<db::Query>(m_ctx.db());
        db::Query& q = *t->q;
        // Table and column names are fixed texts of the rules; the orders'
        // IDs are bound.
        q.add(QStringLiteral("select %1 from %2").arg(columns, table));
        if (!link.isEmpty()) {
            const QString ids = q.bindList(QStringLiteral("Заказ"), m_orders);
            if (link == QStringLiteral("ID") && (keyColumn == QStringLiteral("Заказ_ID") || table == QStringLiteral("Заказы")))
                q.add(QStringLiteral("where %1 in (%2)").arg(keyColumn, ids));
            else
                q.add(QStringLiteral("where %1 in (select %2 from Заказы where ID in (%3))").arg(keyColumn, link, ids));
        }
        q.add(QStringLiteral("order by ID"));
        q.open();
        for (int i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            t->rows[q.int64(keyColumn)].append(i);
        }
    }
    const auto it = t->rows.constFind(key);
    if (it == t->rows.cend())
        return {t->q.get(), nullptr};
    return {t->q.get(), &*it};
}

db::Query& RunData::order(int id)
{
    const Found f = rows(QStringLiteral("Заказы"), QStringLiteral("ID"), QStringLiteral("ID"), id);
    if (f.empty())  // never for an order of the row set
        throw db::DbError(QStringLiteral("Заказ %1 не найден").arg(id), QString());
    return f.first();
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
