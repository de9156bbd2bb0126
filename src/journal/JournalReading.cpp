// The orders journal's reading of rows: the records of some orders, the
// look-ups they refer to, and their cells.
#include "journal/JournalReading.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QHash>

#include <algorithm>

namespace kv {

using db::Cursor;
using db::Query;
using F = OrderField;

namespace {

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
    return OrdersQuery(m_ctx.db().isServer())
        .columns(r.groups)
        .only(names)
        .trash(r.trash)
        .where(SqlCondition::inKeys(QStringLiteral("Заказы.ID"), ids))
        .render();
}

namespace {

// The small tables the cells name, read with every load: each one's rows as
// (catalogue, ID, two texts, null, the row's active mark or null), six
// columns as the look-ups' rows have, and no value to bind, so that they go
// with the look-ups of the first rows in one statement (one trip to the
// server). Inactive rows and firms out of the user's list are left out as
// they come.
enum Catalogue { Currencies = 100, Dispatchers, Adverts, Departments, States, Firms };

struct CatalogueNeeds {
    bool source = false, departments = false, states = false, firms = false;
};

void addCatalogues(SqlCondition& all, const CatalogueNeeds& n)
{
    auto part = [&](Catalogue c, const QString& columns, const QString& table) {
        if (!all.isEmpty())
            all.add(QStringLiteral(" union all "));
        all.add(QStringLiteral("select %1 as K, ID, %2 from %3").arg(int(c)).arg(columns, table));
    };
    part(Currencies, QStringLiteral("Валюта as A, null as B, null as C, null as D"), QStringLiteral("Валюты"));
    if (n.source) {
        part(Dispatchers, QStringLiteral("ФИО, Контакты, null, null"), QStringLiteral("Диспетчеры"));
        part(Adverts, QStringLiteral("Наименование, null, null, null"), QStringLiteral("Реклама"));
    }
    if (n.departments)
        part(Departments, QStringLiteral("Отдел, null, null, Активно"), QStringLiteral("Отделы"));
    if (n.states)
        part(States, QStringLiteral("Состояние, StateColor, null, null"), QStringLiteral("Состояния"));
    if (n.firms)
        part(Firms, QStringLiteral("Firm, Prefix, null, Active"), QStringLiteral("Фирмы"));
}

// A catalogue's row into the look-ups; false for a row of no catalogue.
bool takeCatalogue(const Cursor& c, const db::Dialect& d, const std::optional<QList<qlonglong>>& userFirms,
                   JournalLookups& look)
{
    const qint64 kind = idOf(c.value(0));
    if (kind < Currencies || kind > Firms)
        return false;
    const qint64 id = idOf(c.value(1));
    const QString a = c.value(2).toString();
    switch (Catalogue(kind)) {
    case Currencies: look.currencies.insert(id, a); break;
    case Dispatchers: look.dispatchers.insert(id, {a, c.value(3).toString()}); break;
    case Adverts: look.adverts.insert(id, a); break;
    case Departments:
        // Inactive departments stay empty.
        if (d.GetBoolValue(c.value(5)))
            look.departments.insert(id, a);
        break;
    case States: look.states.insert(id, {a, ColorFromText(c.value(3).toString())}); break;
    case Firms:
        if (d.GetBoolValue(c.value(5)) && (!userFirms || userFirms->isEmpty() || userFirms->contains(id)))
            look.firms.insert(id, {a, prefixesOf(a, c.value(3).toString())});
        break;
    }
    return true;
}

}  // namespace

JournalLookups OrdersJournal::readCatalogues(const Needs& n) const
{
    db::Database& db = m_ctx.db();
    SqlCondition all;
    addCatalogues(all, {n.source, n.departments, n.states, n.firms});
    const std::optional<QList<qlonglong>> userFirms = ParseIdList(m_ctx.session().UserFirmList);
    JournalLookups look;
    Query q(db);
    all.render().applyTo(q);
    Cursor c(q);
    while (c.next())
        takeCatalogue(c, db.dialect(), userFirms, look);
    return look;
}

void OrdersJournal::readReferenced(const Reading& r, const std::vector<JournalOrderRow>* records, JournalLookups& look,
                                   JournalLookups* catalogues) const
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

    // Every look-up in one statement (one trip to the server): each one's
    // rows as (look-up, key, up to four values).
    enum Part {
        Invoices, WorkerInvoices, Upds, ActMarks, UpdMarks, WayLists, ClientPartly, WorkerPartly, DispatcherPartly,
        Files, Stages, Trailers, Delivered1, Delivered2,
    };
    SqlCondition all;
    if (catalogues)
        addCatalogues(all, {n.source, n.departments, n.states, n.firms});
    // A look-up restricted to the rows the records refer to by a field, or
    // to those of the active orders; nothing when the records refer to none.
    auto part = [&](Part p, const QString& select, const QString& from, const SqlCondition& own, std::optional<F> field,
                    const SqlCondition& active, const QString& tail = {}) {
        SqlCondition which = own;
        if (records) {
            const QList<qlonglong> ids = field ? referenced(*records, *field) : orders;
            if (ids.isEmpty())
                return;
            which = SqlCondition::allOf({which, SqlCondition::inKeys(field ? QStringLiteral("ID") : QStringLiteral("Заказ_ID"), ids)});
        } else {
            which = SqlCondition::allOf({which, active});
        }
        if (!all.isEmpty())
            all.add(QStringLiteral(" union all "));
        const bool distinct = select.startsWith(QStringLiteral("distinct "));
        all.add(QStringLiteral("select %1%2 as K, %3 from %4")
                    .arg(distinct ? QStringLiteral("distinct ") : QString())
                    .arg(int(p))
                    .arg(distinct ? select.mid(9) : select, from));
        if (!which.isEmpty())
            all.add(QStringLiteral(" where ")).add(which);
        if (!tail.isEmpty())
            all.add(u' ' + tail);
    };
    auto kind = [](int k) { return SqlCondition::text(QStringLiteral("ПлатДок=%1").arg(k)); };
    const QString document = QStringLiteral("ID, НомерДок as A, Постфикс as B, ДатаДок as C, Фир_ID as D");
    if (n.invoices) {
        part(Invoices, document, QStringLiteral("Платежи"), kind(1), F::Счет_ID,
             activeReferences(QStringLiteral("ID"), QStringLiteral("Счет_ID")));
        part(WorkerInvoices, QStringLiteral("ID, НомерДок, Постфикс, ДатаДок, null"), QStringLiteral("ИспПлатежи"), kind(1),
             F::ИспСчет_ID, activeReferences(QStringLiteral("ID"), QStringLiteral("ИспСчет_ID")));
    }
    if (n.upds)
        part(Upds, document, QStringLiteral("Платежи"), kind(4), F::УПД_ID,
             activeReferences(QStringLiteral("ID"), QStringLiteral("УПД_ID")));
    if (n.marks) {
        const QString marks = QStringLiteral("ID, Scan, Sent, Orig, null");
        part(ActMarks, marks, QStringLiteral("Платежи"), kind(3), F::Акт_ID, {});
        part(UpdMarks, marks, QStringLiteral("Платежи"), kind(4), F::УПД_ID, {});
    }
    if (n.wayLists)
        part(WayLists, QStringLiteral("ID, НомерДок, null, null, null"), QStringLiteral("Путевые"), {}, F::ПутЛист, {});
    if (!records || !orders.isEmpty()) {
        // Partial payments, for the colours of the sums.
        const QString byOrder = QStringLiteral("Заказ_ID, null, null, null, null");
        part(ClientPartly, byOrder, QStringLiteral("ЧастОпл"), {}, std::nullopt, ofActiveOrder(QStringLiteral("ЧастОпл")));
        part(WorkerPartly, byOrder, QStringLiteral("ВодЧастОпл"), {}, std::nullopt, ofActiveOrder(QStringLiteral("ВодЧастОпл")));
        part(DispatcherPartly, byOrder, QStringLiteral("ДспЧастОпл"), {}, std::nullopt,
             ofActiveOrder(QStringLiteral("ДспЧастОпл")));
    }
    if (n.files)
        part(Files, QStringLiteral("distinct Заказ_ID, null, null, null, null"), QStringLiteral("Файлы"), {}, std::nullopt, {});
    if (n.stages)
        part(Stages, QStringLiteral("Заказ_ID, count(*), null, null, null"), QStringLiteral("Привлечены"), {}, std::nullopt, {},
             QStringLiteral("group by Заказ_ID"));
    if (n.trailers)
        part(Trailers, QStringLiteral("ID, ПрицепМарка, ПрицепНомер, null, null"), QStringLiteral("Прицепы"), {}, F::Прицеп_ID, {});
    // Only documents marked delivered give a date; of several rows of an
    // order the last one (by its ID) counts.
    auto delivered = [&](Part p, int docKind) {
        part(p, QStringLiteral("Заказ_ID, Доставлен, ДатаДоставки, ID, null"), QStringLiteral("Доставлены"),
             SqlCondition::equals(QStringLiteral("ВидДок_ID"), QStringLiteral("ВидДок%1").arg(int(p)), docKind), std::nullopt, {});
    };
    if (n.delivered1)
        delivered(Delivered1, m_settings.ShowDoc1);
    if (n.delivered2)
        delivered(Delivered2, m_settings.ShowDoc2);
    if (all.isEmpty())
        return;

    struct DeliveredRow {
        qint64 id, order;
        QDate date;
        bool delivered;
    };
    std::vector<DeliveredRow> deliveredRows[2];
    const std::optional<QList<qlonglong>> userFirms =
        catalogues ? ParseIdList(m_ctx.session().UserFirmList) : std::optional<QList<qlonglong>>();
    BoundSql statement = all.render();
    // The rows' keys are listed: looking each one up in its index before
    // reading would take longer than the reading.
    if (records)
        statement.text = d.keysEstimatedByStatistics(statement.text);
    Query q(db);
    statement.applyTo(q);
    Cursor c(q);
    while (c.next()) {
        if (catalogues && takeCatalogue(c, d, userFirms, *catalogues))
            continue;
        const qint64 key = idOf(c.value(1));
        const QVariant a = c.value(2), b = c.value(3), cc = c.value(4), dd = c.value(5);
        switch (Part(idOf(c.value(0)))) {
        case Invoices: look.invoices.insert(key, {idOf(a), b.toString(), ReadWallTime(cc).date, int(idOf(dd))}); break;
        case WorkerInvoices: look.workerInvoices.insert(key, {idOf(a), b.toString(), ReadWallTime(cc).date, 0}); break;
        case Upds: look.upds.insert(key, {idOf(a), b.toString(), ReadWallTime(cc).date, int(idOf(dd))}); break;
        case ActMarks:
        case UpdMarks: {
            quint8 m = 0;
            if (d.GetBoolValue(a))
                m |= JournalLookups::Scan;
            if (d.GetBoolValue(b))
                m |= JournalLookups::Sent;
            if (d.GetBoolValue(cc))
                m |= JournalLookups::Orig;
            (Part(idOf(c.value(0))) == ActMarks ? look.actMarks : look.updMarks).insert(key, m);
            break;
        }
        case WayLists: look.wayLists.insert(key, a.toString()); break;
        case ClientPartly: look.clientPartly.insert(key); break;
        case WorkerPartly: look.workerPartly.insert(key); break;
        case DispatcherPartly: look.dispatcherPartly.insert(key); break;
        case Files: look.withFiles.insert(key); break;
        case Stages: look.stages.insert(key, int(idOf(a))); break;
        case Trailers: look.trailers.insert(key, {a.toString(), b.toString()}); break;
        case Delivered1:
        case Delivered2:
            deliveredRows[Part(idOf(c.value(0))) == Delivered1 ? 0 : 1].push_back(
                {idOf(cc), key, ReadWallTime(b).date, d.GetBoolValue(a)});
            break;
        }
    }
    for (int i = 0; i < 2; ++i) {
        std::sort(deliveredRows[i].begin(), deliveredRows[i].end(),
                  [](const DeliveredRow& x, const DeliveredRow& y) { return x.id < y.id; });
        for (const DeliveredRow& row : deliveredRows[i])
            if (row.delivered)
                (i == 0 ? look.delivered1 : look.delivered2).insert(row.order, row.date);
    }
    if (catalogues) {
        look.dispatchers = catalogues->dispatchers;
        look.adverts = catalogues->adverts;
        look.departments = catalogues->departments;
        look.currencies = catalogues->currencies;
        look.states = catalogues->states;
        look.firms = catalogues->firms;
    }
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
