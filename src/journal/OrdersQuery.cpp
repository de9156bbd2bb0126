/*
 * Builds the statement that lists orders, for the server or the file database, out of three
 * constant lists: select items, tables and joins. The setters only store choices and return the
 * query for chaining; nothing becomes text until render(), which changes no state and may be
 * called again. render() starts from one of two texts, the full base text or the leaner one for
 * chosen columns, and appends conditions, sort keys and limit to it. Column groups tie the three
 * lists together: a group brings its items, its tables and their joins, or none of them.
 */
#include "journal/OrdersQuery.h"

#include "platform/db/Dialect.h"

#include <QSet>
#include <QStringList>

#include <cstring>
#include <limits>

namespace kv {

namespace {

using G = OrdersColumnGroup;

// A select item, table or join, and the group it belongs to (none: always
// there). The order is the order of the journal's base text.
struct Fragment {
    // An item without `table` must name its table before a dot, because tableOf() cuts the name
    // out of this text.
    const char* text;
    std::optional<G> group = std::nullopt;
    bool date = false;           // the file database returns it as text "dd.mm.yyyy  hh:nn"
    const char* table = nullptr; // the table of an item written without it
};

// Each name must be spelled exactly as in kTables: journalBase() compares the two as text to
// decide whether a table is needed.
const char* const O = "Заказы";
const char* const K = "Клиенты";
const char* const P = "Исполнители";
const char* const A = "Авто";
const char* const D = "Водители";
const char* const M = "Оплата";
const char* const U = "Пользователи";
const char* const F = "Фирмы";

// A date item needs a bare column name with its table given apart, since base() also uses the text
// as the alias of the formatted value. An item's group has to be one whose table is carried with
// it, or the statement would read a column of a table it does not list.
const Fragment kItems[] = {
    {"Заказы.ID"}, {"OrderNum", {}, false, O}, {"CltNum", {}, false, O}, {"НачалоЗаказа", {}, true, O},
    {"ОкончаниеЗаказа", {}, true, O}, {"ОбщееВремя", {}, false, O}, {"Экспедирование", {}, false, O},
    {"ДопПодача", {}, false, O}, {"Организация", {}, false, K}, {"КлтТел", {}, false, K},
    {"Контакты", {}, false, K},
    {"CltDayForDoc", G::DocumentDeadlines, false, K},
    {"Заказчики.ФИО as Заказчик", G::Contact}, {"Заказчики.Телефон as ЗаказчикТел", G::Contact},
    {"Загрузка", {}, false, O}, {"Разгрузка", {}, false, O}, {"Груз", {}, false, O},
    {"Мест", G::Cargo, false, O}, {"Объем", G::Cargo, false, O}, {"Вес", G::Cargo, false, O},
    {"Комплектация", G::Cargo, false, O}, {"Условия", G::Cargo, false, O}, {"ТипЗагр", G::Cargo, false, O},
    {"ТипВыгр", G::Cargo, false, O},
    {"Исполнитель", {}, false, P}, {"ИспТел", {}, false, P}, {"Примечание", {}, false, P},
    {"WrkDayForDoc", G::DocumentDeadlines, false, P},
    {"ИспКонтакты.ФИО as Агент", G::PerformerContact}, {"ИспКонтакты.Телефон as АгентТел", G::PerformerContact},
    {"ТС.Наименование as ТипТС", G::Vehicle},
    {"Номер", G::Vehicle, false, A}, {"Марка", G::Vehicle, false, A}, {"Длина", G::Vehicle, false, A},
    {"Ширина", G::Vehicle, false, A}, {"Высота", G::Vehicle, false, A}, {"ГП", G::Vehicle, false, A},
    {"Прицеп_ID", {}, false, O},
    {"Водитель", G::Driver, false, D}, {"Водители.Телефон as ВодительТел", G::Driver},
    {"Паспорт", G::Driver, false, D},
    {"Оплата.Пробег"},
    {"Тоннаж", G::Rates, false, M}, {"Кубометры", G::Rates, false, M}, {"Километраж", G::Rates, false, M},
    {"ТоннажСумма", G::Rates, false, M}, {"КубометрыСумма", G::Rates, false, M},
    {"Оплата.Нал"}, {"WrkNal", {}, false, M}, {"Сумма", {}, false, M}, {"СуммаКлиенту", {}, false, M},
    {"Валюта_ID", {}, false, M}, {"ВалютаКлт", {}, false, M}, {"ВалютаИсп", {}, false, M},
    {"КлтСрок", {}, false, M}, {"КлтСрокДата", {}, false, M}, {"ОплатаКлиента", {}, false, M},
    {"ОплКлтДата", {}, false, M}, {"КлтДокПол", {}, false, M}, {"КлтДокДата", {}, false, M},
    {"КлтДокИнфо", {}, false, M}, {"СуммаИсполнителю", {}, false, M}, {"NalToWorker", {}, false, M},
    {"ИспСрок", {}, false, M}, {"ИспСрокДата", {}, false, M}, {"ОплатаИсполнителю", {}, false, M},
    {"ОплИспДата", {}, false, M}, {"ИспДокПол", {}, false, M}, {"ИспДокДата", {}, false, M},
    {"ИспДокИнфо", {}, false, M}, {"СуммаДиспетчеру", {}, false, M}, {"ОплатаДиспетчеру", {}, false, M},
    {"ОплДспДата", {}, false, M}, {"BonusSum", {}, false, M}, {"BonusPayment", {}, false, M},
    {"BonusPayDate", {}, false, M}, {"SubSum", {}, false, M},
    {"Insurance", G::Insurance, false, M},
    {"СуммаПрибыли", {}, false, M},
    {"Источники.Наименование as Источник", G::Source}, {"Реклама_ID", G::Source, false, O},
    {"Диспетчер_ID", G::Source, false, O},
    {"Счет_ID", {}, false, O},
    {"Акт_ID", G::ActAndUpd, false, O}, {"УПД_ID", G::ActAndUpd, false, O},
    {"ИспСчет_ID", {}, false, O}, {"ПутЛист", {}, false, O},
    {"Пользователи.ФИО as Автор"}, {"Отдел_ID", {}, false, U}, {"Цвет", {}, false, U},
    {"Создано", {}, true, O},
    {"Заметки", {}, false, O},
    {"Firm", G::Firm, false, F}, {"ЦветФирмы", G::Firm, false, F},
    {"SentState", {}, false, O}, {"Состояние_ID", {}, false, O}, {"CloseOrder", {}, false, O},
    {"ФирмаИсп_ID", {}, false, O},
};

// The name of an item in the result, and the table it is read from.
QString resultName(const Fragment& f)
{
    // The alias is looked for first, as aliased items contain a dot too: "Заказчики.ФИО as
    // Заказчик" gives "Заказчик", "Оплата.Пробег" gives "Пробег", and "OrderNum" stays as it is.
    const QString t = QString::fromUtf8(f.text);
    const qsizetype as = t.indexOf(QStringLiteral(" as "));
    if (as >= 0)
        return t.mid(as + 4);
    const qsizetype dot = t.indexOf(u'.');
    return dot >= 0 ? t.mid(dot + 1) : t;
}

// "Водители.Телефон as ВодительТел" gives "Водители": the first dot ends the table's name, and the
// alias after it plays no part.
QString tableOf(const Fragment& f)
{
    if (f.table)
        return QString::fromUtf8(f.table);
    const QString t = QString::fromUtf8(f.text);
    return t.left(t.indexOf(u'.'));
}

// The item read with its table named ("Заказы.НачалоЗаказа").
QString qualified(const Fragment& f)
{
    return f.table ? tableOf(f) + u'.' + QString::fromUtf8(f.text) : QString::fromUtf8(f.text);
}

// The orders stay first, because journalBase() puts the index choice on the first table. A table
// and its join in kJoins must have the same group; a table carried without its join would pair
// every order with every row of it.
const Fragment kTables[] = {
    {"Заказы"}, {"Клиенты"}, {"Заказчики", G::Contact}, {"Исполнители"},
    {"ИспКонтакты", G::PerformerContact}, {"ТС", G::Vehicle}, {"Авто", G::Vehicle}, {"Водители", G::Driver},
    {"Оплата"}, {"Источники", G::Source}, {"Пользователи"}, {"Фирмы", G::Firm},
};

// Named apart because both base texts look for this very join, by its text, to replace it when the
// trash is listed.
const char* const kClientJoin = "Клиенты.ID=Заказы.Клиент_ID";

// Each join starts with the table it brings in, which journalBase() reads from the text before the
// first dot. They are plain equalities in the where clause, so an order with no matching row in a
// carried table is not listed at all: carrying a group can change the rows as well as the columns.
const Fragment kJoins[] = {
    {kClientJoin},
    {"Заказчики.ID=Заказы.Заказчик_ID", G::Contact},
    {"Исполнители.ID=Заказы.Исполнитель_ID"},
    {"ТС.ID=Заказы.ТипТС_ID", G::Vehicle},
    {"Авто.ID=Заказы.Автомобиль_ID", G::Vehicle},
    {"Водители.ID=Заказы.Водитель_ID", G::Driver},
    {"Оплата.Заказ_ID=Заказы.ID"},
    {"Источники.ID=Заказы.Источник_ID", G::Source},
    {"Пользователи.ID=Заказы.Creator_ID"},
    {"Фирмы.ID=Заказы.Фирма_ID", G::Firm},
    {"ИспКонтакты.ID=ИспКонтакт_ID", G::PerformerContact},
};

// The one place where the flag becomes a backend: true is MariaDB, false is SQLite.
db::Dialect dialectOf(bool internetServer)
{
    return db::Dialect(internetServer ? db::Backend::MariaDB : db::Backend::SQLite);
}

}  // namespace

// The list is built at the first call and lives until the program ends, so the reference may be
// kept. A group left out of it would also be missing from EveryOrdersColumnGroup() and so from a
// new query.
const QList<OrdersColumnGroup>& AllOrdersColumnGroups()
{
    static const QList<OrdersColumnGroup> all = {
        G::Source, G::Vehicle, G::Driver, G::Cargo, G::Rates, G::Firm,
        G::Contact, G::DocumentDeadlines, G::ActAndUpd, G::PerformerContact, G::Insurance,
    };
    return all;
}

OrdersColumnGroups EveryOrdersColumnGroup()
{
    OrdersColumnGroups all;
    for (OrdersColumnGroup g : AllOrdersColumnGroups())
        all |= g;
    return all;
}

// Both days belong to the period; the same day given twice selects the orders that start on that
// day.
OrdersPeriod OrdersPeriod::startsWithin(const QDate& first, const QDate& last)
{
    return {Kind::StartsWithin, first, last};
}

// The day is stored as both ends, though condition() reads only `first` for this kind.
OrdersPeriod OrdersPeriod::runningOn(const QDate& day)
{
    return {Kind::RunningOn, day, day};
}

// Yields the bare condition without a leading "and", so that it can be used outside OrdersQuery
// too; render() adds the "and" and the brackets.
SqlCondition OrdersPeriod::condition(bool internetServer) const
{
    const db::Dialect dialect = dialectOf(internetServer);
    const QString start = QStringLiteral("Заказы.НачалоЗаказа");
    // A day compared with the day of an order's date; the file database
    // reads the bound day through DateValue as well.
    auto dayValue = [&](const QString& name, const QDate& d) {
        SqlCondition c;
        if (internetServer)
            c.addValue(name, d);
        else
            c.add(QStringLiteral("DateValue(")).addValue(name, d).add(QStringLiteral(")"));
        return c;
    };
    // The start day must not be after the day, nor the end day before it. An order from 3 to 7
    // March therefore matches on the 3rd, the 5th and the 7th, but not on the 8th.
    if (kind == Kind::RunningOn) {
        const QString day = QStringLiteral("День");
        const QString end = QStringLiteral("Заказы.ОкончаниеЗаказа");
        return SqlCondition::text(dialect.dateOf(start) + QStringLiteral("<="))
            .add(dayValue(day, first))
            .add(QStringLiteral(" and ") + dialect.dateOf(end) + QStringLiteral(">="))
            .add(dayValue(day, first));
    }
    // The column is compared as it stands, not through a date function, which leaves an index on
    // it usable for the range. For 1 to 31 March the bounds are 1 March 00:00:00 and 31 March
    // 23:59:59.
    if (internetServer) {
        // From the first moment of the first day to the last second of the
        // last. The first moment is 01:00 where summer time begins at
        // midnight: 00:00 of that day is no time of the computer's zone.
        return SqlCondition::text(start + QStringLiteral(" BETWEEN "))
            .addValue(QStringLiteral("ПериодС"), first.startOfDay())
            .add(QStringLiteral(" and "))
            .addValue(QStringLiteral("ПериодПо"), QDateTime(last, QTime(23, 59, 59)));
    }
    // Here both sides are reduced to days, so an order starting on the last day at 18:30 is still
    // inside the period.
    return SqlCondition::text(dialect.dateOf(start) + QStringLiteral(">="))
        .add(dayValue(QStringLiteral("ПериодС"), first))
        .add(QStringLiteral(" and ") + dialect.dateOf(start) + QStringLiteral("<="))
        .add(dayValue(QStringLiteral("ПериодПо"), last));
}

// A new query carries every column group until columns() says otherwise.
OrdersQuery::OrdersQuery(bool internetServer) : m_server(internetServer), m_groups(EveryOrdersColumnGroup()) {}

// Replaces the whole set of groups; it does not add to the earlier one.
OrdersQuery& OrdersQuery::columns(OrdersColumnGroups groups)
{
    m_groups = groups;
    return *this;
}

// Changes two things in the statement: how the client is joined, and which condition of the data
// scope is used.
OrdersQuery& OrdersQuery::trash(bool on)
{
    m_trash = on;
    return *this;
}

// Only one period is kept, a later call replacing it; a second date condition has to go through
// where().
OrdersQuery& OrdersQuery::period(const OrdersPeriod& p)
{
    m_period = p;
    return *this;
}

OrdersQuery& OrdersQuery::scope(const DataScope& s)
{
    m_scope = s;
    return *this;
}

// Conditions add up over the calls and must all hold. An empty one is dropped here, so a caller
// may pass an unset selection without checking it.
OrdersQuery& OrdersQuery::where(const SqlCondition& c)
{
    if (!c.isEmpty())
        m_filters << c;
    return *this;
}

OrdersQuery& OrdersQuery::orderBy(OrdersSort sort, bool descending)
{
    m_sort = sort;
    m_descending = descending;
    return *this;
}

// Turns every sort key round, not just the first, so that the rows at the list's end come first.
// Without a sort there is nothing to turn.
OrdersQuery& OrdersQuery::reversed(bool on)
{
    m_reversed = on;
    return *this;
}

// Only names an index for the orders table and adds no condition. It takes effect in journalBase()
// alone, so a query without only() or selectItems() ignores it.
OrdersQuery& OrdersQuery::alongActiveOrder(bool on)
{
    m_alongActive = on;
    return *this;
}

// Page 3 of size 50 skips 100 rows and reads 50. A page number below 1 counts as 1, and size 0
// gives offset 0 and no limit, that is, the whole list. Shares its fields with rows(): the later
// call wins.
OrdersQuery& OrdersQuery::page(int size, int number)
{
    m_limit = qMax(0, size);
    m_offset = m_limit * (qMax(1, number) - 1);
    return *this;
}

// A count of 0 means no limit, not no rows: everything from the offset on is read.
OrdersQuery& OrdersQuery::rows(int offset, int count)
{
    m_offset = qMax(0, offset);
    m_limit = qMax(0, count);
    return *this;
}

// Takes names as knownColumns() gives them, aliases included; an unknown name is passed over
// silently. Even an empty list switches render() to journalBase(), and then selectItems() has to
// supply the select list.
OrdersQuery& OrdersQuery::only(const QStringList& names)
{
    m_only = names;
    return *this;
}

// The text goes into the statement unchanged in place of the chosen columns. If it reads the
// authors' table, only() must also name a column of that table, since nothing else brings the
// table in.
OrdersQuery& OrdersQuery::selectItems(const QString& items)
{
    m_items = items;
    return *this;
}

// Covers all groups, whatever a particular query carries, in the order of the select list.
QStringList OrdersQuery::knownColumns()
{
    QStringList names;
    for (const Fragment& f : kItems)
        names << resultName(f);
    return names;
}

// Expects the name in the result, not the column's own: "ВодительТел" gives "Водители". An unknown
// name gives an empty string.
QString OrdersQuery::tableOfColumn(const QString& name)
{
    for (const Fragment& f : kItems) {
        if (resultName(f) == name)
            return tableOf(f);
    }
    return {};
}

// The where clause is never empty, because the ungrouped joins are always there; render() can
// therefore append each condition with a leading "and".
QString OrdersQuery::base() const
{
    auto carried = [&](const Fragment& p) { return !p.group || m_groups.testFlag(*p.group); };
    QStringList items, tables, joins;
    for (const Fragment& p : kItems) {
        if (!carried(p))
            continue;
        const QString item = QString::fromUtf8(p.text);
        // The file database returns the dates as text, day first, two blanks
        // before the time; the server returns date-and-time values.
        if (p.date && !m_server)
            items << QStringLiteral("Format(%1, \"dd.mm.yyyy  hh:nn\") as %1").arg(item);
        else
            items << item;
    }
    for (const Fragment& p : kTables) {
        if (carried(p))
            tables << QString::fromUtf8(p.text);
    }
    for (const Fragment& p : kJoins) {
        if (!carried(p))
            continue;
        // An order in the trash is matched to its client by the absolute value: Клиент_ID -42
        // finds client 42, which the plain equality would miss.
        if (m_trash && std::strcmp(p.text, kClientJoin) == 0)
            joins << QStringLiteral("Клиенты.ID=abs(Заказы.Клиент_ID)");
        else
            joins << QString::fromUtf8(p.text);
    }
    return QStringLiteral("select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" from ")
        + tables.join(QStringLiteral(", ")) + QStringLiteral(" where ") + joins.join(QStringLiteral(" and "));
}

// Differs from base() in three ways: it reads just the columns asked for, names each with its
// table, and leaves dates as stored instead of formatting them in the file database.
QString OrdersQuery::journalBase() const
{
    const db::Dialect dialect = dialectOf(m_server);
    auto carried = [&](const Fragment& p) { return !p.group || m_groups.testFlag(*p.group); };
    QStringList items;
    QSet<QString> used;  // tables a taken column is read from
    for (const Fragment& p : kItems) {
        // A column needs both its group carried and its name asked for; naming a column of a group
        // that is not carried has no effect.
        if (!carried(p) || !m_only || !m_only->contains(resultName(p)))
            continue;
        items << qualified(p);
        used.insert(tableOf(p));
    }
    if (!m_items.isEmpty())
        items = QStringList{m_items};
    // The tables of the base text that list an order, and those of the
    // carried groups; the author's row only for its own columns.
    QStringList tables, joins;
    // A carried table stays even when none of its columns is taken, because its join still decides
    // which orders are listed and a condition may refer to it.
    for (const Fragment& p : kTables) {
        const QString table = QString::fromUtf8(p.text);
        if (table == QString::fromUtf8(U) ? used.contains(table) : carried(p))
            tables << table;
    }
    // The index of the order among the active orders: Done alone for the
    // orders' own order, else with the key (upgrade step 211); the ID
    // follows the keys in every index.
    QString along;
    if (m_alongActive) {
        // The order by start day and client leaves the name empty, and the orders table is then
        // written without an index.
        switch (m_sort) {
        case OrdersSort::None:
        case OrdersSort::Number: along = QStringLiteral("Done"); break;
        case OrdersSort::Start: along = QStringLiteral("Done+НачалоЗаказа"); break;
        case OrdersSort::End: along = QStringLiteral("Done+ОкончаниеЗаказа"); break;
        case OrdersSort::Created: along = QStringLiteral("Done+Создано"); break;
        case OrdersSort::StartDayByClient: break;
        }
    }
    for (const Fragment& p : kJoins) {
        // "Водители.ID=Заказы.Водитель_ID" belongs to "Водители". A join whose table was left out
        // above must go as well, or it would refer to a table the statement does not have.
        const QString join = QString::fromUtf8(p.text);
        const QString table = join.left(join.indexOf(u'.'));
        if (!tables.contains(table))
            continue;
        if (m_trash && std::strcmp(p.text, kClientJoin) == 0)
            joins << QStringLiteral("Клиенты.ID=abs(Заказы.Клиент_ID)");
        else
            joins << join;
    }
    // (The orders come first.)
    if (!along.isEmpty())
        tables.first() = dialect.tableAlong(tables.first(), along);
    return dialect.selectInWrittenOrder() + u' ' + items.join(QStringLiteral(", ")) + QStringLiteral(" from ")
        + dialect.tablesInWrittenOrder(tables) + QStringLiteral(" where ") + joins.join(QStringLiteral(" and "));
}

QString OrdersQuery::orderLine() const
{
    // Columns are named with their table: in the file database the dates of
    // the base text's select list are text under the same names, which
    // would sort by the day of the month.
    struct Key {
        QString column;
        bool desc;
    };
    const bool d = m_descending;
    QList<Key> keys;
    switch (m_sort) {
    case OrdersSort::None:
        // The empty text tells render() to write no order line.
        return {};
    case OrdersSort::Number:
        keys = {{QStringLiteral("Заказы.ID"), d}};
        break;
    // The ID as last key settles orders with equal dates. Without it their sequence could differ
    // between statements, and pages read one by one might repeat or miss an order.
    case OrdersSort::Start:
        keys = {{QStringLiteral("Заказы.НачалоЗаказа"), d}, {QStringLiteral("Заказы.ID"), d}};
        break;
    case OrdersSort::End:
        keys = {{QStringLiteral("Заказы.ОкончаниеЗаказа"), d}, {QStringLiteral("Заказы.ID"), d}};
        break;
    case OrdersSort::Created:
        keys = {{QStringLiteral("Заказы.Создано"), d}, {QStringLiteral("Заказы.ID"), d}};
        break;
    case OrdersSort::StartDayByClient:
        // Only the day follows the descending flag; within a day clients and IDs run upwards.
        keys = {{dialectOf(m_server).dateOf(QStringLiteral("Заказы.НачалоЗаказа")), d},
                {QStringLiteral("Организация"), false},
                {QStringLiteral("Заказы.ID"), false}};
        break;
    }
    QStringList parts;
    // A key descends when exactly one of its own direction and the reversal is set. Newest day
    // first with clients upwards becomes, reversed, oldest day first with clients and IDs
    // downwards: the exact mirror, so its first 100 rows are the list's last 100, back to front.
    for (const Key& k : keys)
        parts << (k.desc != m_reversed ? k.column + QStringLiteral(" desc") : k.column);
    return QStringLiteral("order by ") + parts.join(QStringLiteral(", "));
}

BoundSql OrdersQuery::render() const
{
    BoundSql b;
    // Either only() or selectItems() is enough to choose the leaner text.
    QStringList lines{m_only || !m_items.isEmpty() ? journalBase() : base()};
    // The brackets keep a condition with "or" in one piece; without them its second half would
    // escape the joins and the other conditions. Values are collected while the text is written,
    // so both follow the same sequence.
    auto condition = [&](const SqlCondition& c) {
        if (!c.isEmpty())
            lines << QStringLiteral("and (") + c.render(b.values) + u')';
    };
    for (const SqlCondition& c : m_filters)
        condition(c);
    if (m_period)
        condition(m_period->condition(m_server));
    // Orders in the trash need their own form of the scope's condition.
    if (m_scope)
        condition(m_trash ? m_scope->trashedOrdersCondition() : m_scope->ordersCondition());
    if (const QString order = orderLine(); !order.isEmpty())
        lines << order;
    // Neither database accepts an offset without a limit, so a bare offset gets the largest int as
    // its limit: rows(100, 0) skips 100 rows and reads the rest.
    if (m_limit > 0)
        lines << db::Dialect::limit(m_limit, m_offset).trimmed();
    else if (m_offset > 0)
        lines << db::Dialect::limit(std::numeric_limits<int>::max(), m_offset).trimmed();
    b.text = lines.join(u'\n');
    return b;
}

}  // namespace kv
