// The orders journal's reading of rows: the records of some orders, the
// look-ups they refer to, and their cells.
#include "journal/JournalReading.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QHash>

namespace kv {

using db::Cursor;
using db::Query;
using F = OrderField;

namespace {

// A look-up statement: its base, then its conditions joined by "and", then
// its tail; its rows walked without being kept.
class LookupQuery {
public:
    LookupQuery(db::Database& db, const QString& base) : m_q(db), m_base(base) {}
    // A condition with its values bound.
    LookupQuery& where(const SqlCondition& condition)
    {
        QVariantMap values;
        m_where << condition.render(values);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_q.bind(it.key(), it.value());
        return *this;
    }
    LookupQuery& value(const QString& name, const QVariant& v)
    {
        m_q.bind(name, v);
        return *this;
    }
    // What follows the conditions ("group by", "order by").
    LookupQuery& tail(const QString& text)
    {
        m_tail = text;
        return *this;
    }
    // f(values) for each row, the values of the fields named, in order.
    template <class Fn>
    void each(std::initializer_list<const char*> fields, Fn f)
    {
        QString text = m_base;
        for (qsizetype i = 0; i < m_where.size(); ++i)
            text += (i == 0 && !text.contains(QStringLiteral(" where ")) ? QStringLiteral(" where ")
                                                                            : QStringLiteral(" and "))
                    + m_where[i];
        if (!m_tail.isEmpty())
            text += u' ' + m_tail;
        m_q.sql(text);
        Cursor c(m_q);
        std::vector<int> columns;
        for (const char* name : fields)
            columns.push_back(c.column(QString::fromUtf8(name)));
        std::vector<QVariant> values(columns.size());
        while (c.next()) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = columns[i] >= 0 ? c.value(columns[i]) : QVariant();
            f(values);
        }
    }

private:
    Query m_q;
    QString m_base;
    QStringList m_where;
    QString m_tail;
};

qint64 idOf(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(v.toDouble());
}

// The prefixes of a firm: the lines of its Prefix text.
std::array<QString, 5> prefixesOf(const QString& name, const QString& text)
{
    std::array<QString, 5> p;
    p[0] = name;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = t.split(u'\n');
    for (int i = 0; i < 4 && i < lines.size(); ++i)
        p[std::size_t(i + 1)] = lines[i];
    return p;
}

// The distinct non-zero values of a field over the records, in the order met.
QList<qlonglong> referenced(const std::vector<JournalOrderRow>& records, F field)
{
    QList<qlonglong> ids;
    QSet<qlonglong> seen;
    for (const JournalOrderRow& r : records) {
        const qint64 id = r.id(field);
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

}  // namespace

std::vector<JournalOrderRow> OrdersJournal::readRecords(const BoundSql& statement, const Needs& n, int expected) const
{
    db::Database& db = m_ctx.db();
    Query q(db);
    statement.applyTo(q);
    Cursor c(q);
    std::vector<std::pair<OrderField, int>> columns;
    for (OrderField f : n.fields) {
        const int i = c.column(OrderFieldName(f));
        if (i >= 0)
            columns.emplace_back(f, i);
    }
    std::vector<JournalOrderRow> records;
    records.reserve(std::size_t(c.size() > 0 ? c.size() : qMax(0, expected)));
    while (c.next()) {
        JournalOrderRow& r = records.emplace_back(db.dialect());
        for (const auto& [f, i] : columns)
            r.set(f, c.value(i));
    }
    return records;
}

BoundSql OrdersJournal::ordersStatement(const Reading& r, const QList<qlonglong>& ids) const
{
    // The orders by themselves, with none of the selection's lines: an order
    // that left the selection stays listed until the next load.
    QStringList names;
    for (OrderField f : r.needs.fields)
        names << OrderFieldName(f);
    return OrdersQuery(m_ctx.env().InternetServer)
        .columns(r.groups)
        .only(names)
        .trash(r.trash)
        .where(SqlCondition::inKeys(QStringLiteral("Заказы.ID"), ids))
        .render();
}

JournalLookups OrdersJournal::readCatalogues(const Needs& n) const
{
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    JournalLookups look;
    auto readNames = [&](const QString& base, const char* name, QHash<qint64, QString>& out) {
        LookupQuery(db, base).each({"ID", name}, [&](const std::vector<QVariant>& v) {
            out.insert(idOf(v[0]), v[1].toString());
        });
    };
    if (n.source) {
        LookupQuery(db, QStringLiteral("select ID, ФИО, Контакты from Диспетчеры"))
            .each({"ID", "ФИО", "Контакты"}, [&](const std::vector<QVariant>& v) {
                look.dispatchers.insert(idOf(v[0]), {v[1].toString(), v[2].toString()});
            });
        readNames(QStringLiteral("select ID, Наименование from Реклама"), "Наименование", look.adverts);
    }
    if (n.departments) {
        // Inactive departments stay empty.
        LookupQuery q(db, QStringLiteral("select ID, Отдел from Отделы where Активно=:Активно"));
        q.value(QStringLiteral("Активно"), d.GetBool(true));
        q.each({"ID", "Отдел"}, [&](const std::vector<QVariant>& v) { look.departments.insert(idOf(v[0]), v[1].toString()); });
    }
    readNames(QStringLiteral("select ID, Валюта from Валюты"), "Валюта", look.currencies);
    if (n.states) {
        LookupQuery(db, QStringLiteral("select ID, StateColor, Состояние from Состояния"))
            .each({"ID", "Состояние", "StateColor"}, [&](const std::vector<QVariant>& v) {
                look.states.insert(idOf(v[0]), {v[1].toString(), ColorFromText(v[2].toString())});
            });
    }
    if (n.firms) {
        LookupQuery q(db, QStringLiteral("select ID, Firm, Prefix from Фирмы where Active=:Active"));
        q.value(QStringLiteral("Active"), d.GetBool(true));
        const std::optional<QList<qlonglong>> userFirms = ParseIdList(m_ctx.session().UserFirmList);
        if (userFirms && !userFirms->isEmpty())
            q.where(SqlCondition::in(QStringLiteral("ID"), QStringLiteral("Фирма"), *userFirms));
        q.each({"ID", "Firm", "Prefix"}, [&](const std::vector<QVariant>& v) {
            const QString name = v[1].toString();
            look.firms.insert(idOf(v[0]), {name, prefixesOf(name, v[2].toString())});
        });
    }
    return look;
}

void OrdersJournal::readReferenced(const Reading& r, const std::vector<JournalOrderRow>* records,
                                   JournalLookups& look) const
{
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    const Needs& n = r.needs;
    const QList<qlonglong> orders = records ? referenced(*records, F::ID) : QList<qlonglong>();

    // "column in (what the listed active orders refer to)": every row's
    // look-ups without a selection or a period.
    auto activeReferences = [&](const QString& column, const QString& reference) -> SqlCondition {
        if (!r.activeOnly)
            return {};
        return SqlCondition::text(column + QStringLiteral(" in (select ") + reference + QStringLiteral(" from Заказы where "))
            .add(SqlCondition::allOf({SqlCondition::equals(QStringLiteral("Done"), QStringLiteral("Done"), false), r.firm}))
            .add(QStringLiteral(")"));
    };
    // "the row's order is one of the listed active orders": each row of a
    // short table looks its order up by the key, instead of every active
    // order being looked up in that table.
    auto ofActiveOrder = [&](const QString& table) -> SqlCondition {
        if (!r.activeOnly)
            return {};
        return SqlCondition::text(QStringLiteral("exists (select 1 from Заказы where Заказы.ID=") + table
                                  + QStringLiteral(".Заказ_ID and "))
            .add(SqlCondition::allOf({SqlCondition::equals(QStringLiteral("Done"), QStringLiteral("Done"), false), r.firm}))
            .add(QStringLiteral(")"));
    };
    // Restricts a look-up to the rows the records refer to by a field, or
    // to those of the active orders. False: nothing to read.
    auto restrict = [&](LookupQuery& q, F field, const SqlCondition& active) {
        if (records) {
            const QList<qlonglong> ids = referenced(*records, field);
            if (ids.isEmpty())
                return false;
            q.where(SqlCondition::inKeys(QStringLiteral("ID"), ids));
        } else if (!active.isEmpty()) {
            q.where(active);
        }
        return true;
    };
    // The same for look-ups by the order.
    auto byOrder = [&](LookupQuery& q, const SqlCondition& active) {
        if (records) {
            if (orders.isEmpty())
                return false;
            q.where(SqlCondition::inKeys(QStringLiteral("Заказ_ID"), orders));
        } else if (!active.isEmpty()) {
            q.where(active);
        }
        return true;
    };
    auto readDocuments = [&](bool worker, int kind, F ref, const SqlCondition& active,
                             QHash<qint64, JournalLookups::PaymentDocument>& out) {
        LookupQuery q(db, worker ? QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок from ИспПлатежи "
                                                  "where ПлатДок=%1").arg(kind)
                                 : QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, Фир_ID from Платежи "
                                                  "where ПлатДок=%1").arg(kind));
        if (!restrict(q, ref, active))
            return;
        q.each({"ID", "НомерДок", "Постфикс", "ДатаДок", "Фир_ID"}, [&](const std::vector<QVariant>& v) {
            out.insert(idOf(v[0]), {idOf(v[1]), v[2].toString(), ReadWallTime(v[3]).date, int(idOf(v[4]))});
        });
    };
    auto readMarks = [&](int kind, F ref, QHash<qint64, quint8>& out) {
        LookupQuery q(db, QStringLiteral("select ID, Scan, Sent, Orig from Платежи where ПлатДок=%1").arg(kind));
        if (!restrict(q, ref, {}))
            return;
        q.each({"ID", "Scan", "Sent", "Orig"}, [&](const std::vector<QVariant>& v) {
            quint8 m = 0;
            if (d.GetBoolValue(v[1]))
                m |= JournalLookups::Scan;
            if (d.GetBoolValue(v[2]))
                m |= JournalLookups::Sent;
            if (d.GetBoolValue(v[3]))
                m |= JournalLookups::Orig;
            out.insert(idOf(v[0]), m);
        });
    };

    if (n.invoices) {
        readDocuments(false, 1, F::Счет_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("Счет_ID")),
                      look.invoices);
        readDocuments(true, 1, F::ИспСчет_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("ИспСчет_ID")),
                      look.workerInvoices);
    }
    if (n.upds)
        readDocuments(false, 4, F::УПД_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("УПД_ID")), look.upds);
    if (n.marks) {
        readMarks(3, F::Акт_ID, look.actMarks);
        readMarks(4, F::УПД_ID, look.updMarks);
    }
    if (n.wayLists) {
        LookupQuery q(db, QStringLiteral("select ID, НомерДок from Путевые"));
        if (restrict(q, F::ПутЛист, {}))
            q.each({"ID", "НомерДок"}, [&](const std::vector<QVariant>& v) { look.wayLists.insert(idOf(v[0]), v[1].toString()); });
    }
    if (!records || !orders.isEmpty()) {
        // Partial payments, for the colours of the sums: the three sides in
        // one statement.
        const struct {
            const char* table;
            QSet<qint64>* out;
        } partly[] = {{"ЧастОпл", &look.clientPartly}, {"ВодЧастОпл", &look.workerPartly},
                      {"ДспЧастОпл", &look.dispatcherPartly}};
        SqlCondition statement;
        for (int side = 0; side < 3; ++side) {
            if (side > 0)
                statement.add(QStringLiteral(" union all "));
            const QString table = QString::fromUtf8(partly[side].table);
            statement.add(QStringLiteral("select %1 as K, Заказ_ID from %2").arg(side).arg(table));
            const SqlCondition which = records ? SqlCondition::inKeys(QStringLiteral("Заказ_ID"), orders)
                                               : ofActiveOrder(table);
            if (!which.isEmpty())
                statement.add(QStringLiteral(" where ")).add(which);
        }
        Query q(db);
        statement.render().applyTo(q);
        Cursor c(q);
        while (c.next())
            partly[qBound(0, int(idOf(c.value(0))), 2)].out->insert(idOf(c.value(1)));
    }
    if (n.files) {
        LookupQuery q(db, QStringLiteral("select distinct Заказ_ID from Файлы"));
        if (byOrder(q, {}))
            q.each({"Заказ_ID"}, [&](const std::vector<QVariant>& v) { look.withFiles.insert(idOf(v[0])); });
    }
    if (n.stages) {
        LookupQuery q(db, QStringLiteral("select Заказ_ID, count(*) as N from Привлечены"));
        q.tail(QStringLiteral("group by Заказ_ID"));
        if (byOrder(q, {})) {
            q.each({"Заказ_ID", "N"}, [&](const std::vector<QVariant>& v) {
                look.stages.insert(idOf(v[0]), int(idOf(v[1])));
            });
        }
    }
    if (n.trailers) {
        LookupQuery q(db, QStringLiteral("select ID, ПрицепМарка, ПрицепНомер from Прицепы"));
        if (restrict(q, F::Прицеп_ID, {})) {
            q.each({"ID", "ПрицепМарка", "ПрицепНомер"}, [&](const std::vector<QVariant>& v) {
                look.trailers.insert(idOf(v[0]), {v[1].toString(), v[2].toString()});
            });
        }
    }
    auto delivered = [&](int kind, QHash<qint64, QDate>& out) {
        // Only documents marked delivered give a date.
        LookupQuery q(db, QStringLiteral("select Заказ_ID, Доставлен, ДатаДоставки from Доставлены "
                                         "where ВидДок_ID=:ВидДок"));
        q.value(QStringLiteral("ВидДок"), kind).tail(QStringLiteral("order by ID"));
        if (!byOrder(q, {}))
            return;
        q.each({"Заказ_ID", "Доставлен", "ДатаДоставки"}, [&](const std::vector<QVariant>& v) {
            if (d.GetBoolValue(v[1]))
                out.insert(idOf(v[0]), ReadWallTime(v[2]).date);
        });
    };
    if (n.delivered1)
        delivered(m_settings.ShowDoc1, look.delivered1);
    if (n.delivered2)
        delivered(m_settings.ShowDoc2, look.delivered2);
}

JournalCellContext OrdersJournal::CellContext(const JournalLookups& lookups) const
{
    JournalCellContext c;
    c.settings = &m_settings;
    c.rights = &m_ctx.rights();
    c.hideContacts = m_ctx.session().HideContacts;
    c.lookups = &lookups;
    c.payTypes = m_ctx.caches().PAY_TYPE;
    const QDateTime now = m_ctx.clock().now();
    c.now = {now.date(), now.time()};
    return c;
}

void OrdersJournal::fillRow(JournalTable::RowBuilder& b, const JournalOrderRow& r, const JournalCellRules& rules) const
{
    // Every kept position is set (a builder is restarted, not cleared,
    // between rows).
    for (int p = 1; p <= kJournalKindCount; ++p) {
        if (!rows.isWritten(p))
            continue;
        const int kind = m_columns.ColType[std::size_t(p)];
        b.set(p, rules.Cell(kind, m_columns.ColSize[std::size_t(p)] > kWideColumn, r));
    }
    b.colors = rules.Row(r);
}

void OrdersJournal::feedItems(const JournalOrderRow& r) const
{
    AutoCompleteLists& items = m_ctx.caches().ItemsBase;
    const QString load = r.str(F::Загрузка), unload = r.str(F::Разгрузка), cargo = r.str(F::Груз);
    if (!load.isEmpty() && !load.contains(u';'))
        items.AddItemToBase(load, AutoCompleteLists::LoadAddress);
    if (!unload.isEmpty() && !unload.contains(u';'))
        items.AddItemToBase(unload, AutoCompleteLists::UnloadAddress);
    if (!cargo.isEmpty())
        items.AddItemToBase(cargo, AutoCompleteLists::Cargo);
    // The make only while the vehicle group is in the statement.
    if (!r.str(F::Марка).isEmpty())
        items.AddItemToBase(r.str(F::Марка), AutoCompleteLists::CarMake);
}

void OrdersJournal::fillRows(const Reading& r, const std::vector<int>& rowsToFill,
                             const std::vector<const JournalOrderRow*>& records, const JournalLookups& look, FillMode mode)
{
    const JournalCellContext cc = CellContext(look);
    const JournalCellRules rules(cc);
    JournalTable::RowBuilder b = rows.newRow(0);
    // The date banding in the order of the rows: the colour changes with
    // the start day, the first row in the first colour.
    QDate lastStart(2005, 1, 1);
    bool second = true;
    for (std::size_t i = 0; i < rowsToFill.size(); ++i) {
        const int row = rowsToFill[i];
        const JournalOrderRow* record = records[i];
        if (record)
            b.restart(rows.id(row));
        else
            b.reset(rows.id(row));
        if (record) {
            if (r.needs.feedItems && mode != FillMode::Refresh)
                feedItems(*record);
            fillRow(b, *record, rules);
        }
        if (r.dates) {
            if (mode == FillMode::Load) {
                const QDate start = record ? record->moment(F::НачалоЗаказа).date : QDate();
                if (start != lastStart) {
                    second = !second;
                    lastStart = start;
                }
                b.colors.background = second ? SecondColor : FirstColor;
            } else {
                b.colors.background = rows.colors(row).background;
            }
        }
        rows.replace(row, b);
    }
}

void OrdersJournal::streamRows(const BoundSql& statement, const JournalLookups& look,
                               const std::function<void(int done)>& progress)
{
    const Reading& r = *m_reading;
    const JournalCellContext cc = CellContext(look);
    const JournalCellRules rules(cc);
    db::Database& db = m_ctx.db();
    Query q(db);
    statement.applyTo(q);
    Cursor c(q);
    std::vector<std::pair<OrderField, int>> columns;
    for (OrderField f : r.needs.fields) {
        const int i = c.column(OrderFieldName(f));
        if (i >= 0)
            columns.emplace_back(f, i);
    }
    // The rows come in the list's order, as the rows stand: each found at
    // the next row; a row elsewhere (the list changed) by its order.
    const int n = rows.rowCount();
    int next = 0;
    QHash<qint64, int> rowOf;
    auto find = [&](qint64 id) {
        if (next < n && rows.id(next) == id)
            return next++;
        if (rowOf.isEmpty()) {
            for (int row = 0; row < n; ++row)
                rowOf.insert(rows.id(row), row);
        }
        return rowOf.value(id, -1);
    };
    JournalOrderRow record(db.dialect());
    JournalTable::RowBuilder b = rows.newRow(0);
    int done = 0;
    while (c.next()) {
        for (const auto& [f, i] : columns)
            record.set(f, c.value(i));
        const qint64 id = record.id(F::ID);
        const int row = find(id);
        if (row < 0 || rows.isLoaded(row))
            continue;
        if (r.needs.feedItems)
            feedItems(record);
        b.restart(id);
        fillRow(b, record, rules);
        if (r.dates)
            b.colors.background = rows.colors(row).background;
        rows.replace(row, b);
        if (progress && ++done % 5000 == 0)
            progress(done);
    }
}

void OrdersJournal::readRows(const std::vector<int>& rowsToRead)
{
    const Reading& r = *m_reading;
    QList<qlonglong> ids;
    for (int row : rowsToRead)
        ids << rows.id(row);
    const std::vector<JournalOrderRow> records = readRecords(ordersStatement(r, ids), r.needs, int(ids.size()));
    QHash<qint64, const JournalOrderRow*> byId;
    for (const JournalOrderRow& rec : records)
        byId.insert(rec.id(F::ID), &rec);
    std::vector<const JournalOrderRow*> inOrder;
    inOrder.reserve(rowsToRead.size());
    for (int row : rowsToRead)
        inOrder.push_back(byId.value(rows.id(row)));
    // The look-ups these rows refer to.
    JournalLookups look = r.catalogues;
    readReferenced(r, &records, look);
    fillRows(r, rowsToRead, inOrder, look, FillMode::Shown);
}

}  // namespace kv
