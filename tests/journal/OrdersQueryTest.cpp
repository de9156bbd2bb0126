/*
 * Checks the statements that OrdersQuery builds, both as text and by their results. The text tests
 * compare its output with the base text after cutting, and with expected lines for periods,
 * sorting, pages, conditions and the journal's own form. The run tests add the sample orders
 * before each test, pass the rendered text and values to a Query and compare the listed IDs. The
 * two sides share the group order: the cut table has to follow AllOrdersColumnGroups, while
 * fieldsOf tells which result columns reveal a group.
 */
#include "SampleOrders.h"
#include "journal/OrdersListQuery.h"
#include "journal/OrdersQuery.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;
using G = OrdersColumnGroup;

namespace {

// The fragments a reader cuts out of the base text for a group it does not
// show, group after group and fragment after fragment, wherever they occur.
const QList<QPair<G, QStringList>>& textCuts()
{
    // The order matters at two levels. Groups stand in the order of AllOrdersColumnGroups, because
    // the test pairs them by index. Within a group the items come before the table, since a
    // fragment such as ", Водители" would otherwise risk matching in the select list too. The join
    // of PerformerContact has no trailing space because it is the last condition of the text.
    static const QList<QPair<G, QStringList>> cuts = {
        {G::Source,
         {"Источники.Наименование as Источник, Реклама_ID, Диспетчер_ID, ", ", Источники",
          "and Источники.ID=Заказы.Источник_ID "}},
        {G::Vehicle,
         {"ТС.Наименование as ТипТС, ", ", ТС", "and ТС.ID=Заказы.ТипТС_ID ",
          "Номер, Марка, Длина, Ширина, Высота, ГП, ", ", Авто", "and Авто.ID=Заказы.Автомобиль_ID "}},
        {G::Driver,
         {"Водитель, Водители.Телефон as ВодительТел, Паспорт, ", ", Водители",
          "and Водители.ID=Заказы.Водитель_ID "}},
        {G::Cargo, {"Мест, Объем, Вес, Комплектация, Условия, ТипЗагр, ТипВыгр, "}},
        {G::Rates, {"Тоннаж, Кубометры, Километраж, ТоннажСумма, КубометрыСумма, "}},
        {G::Firm, {"Firm, ЦветФирмы, ", ", Фирмы", "and Фирмы.ID=Заказы.Фирма_ID "}},
        {G::Contact,
         {"Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел, ", ", Заказчики",
          "and Заказчики.ID=Заказы.Заказчик_ID "}},
        {G::DocumentDeadlines, {"CltDayForDoc, ", "WrkDayForDoc, "}},
        {G::ActAndUpd, {"Акт_ID, УПД_ID, "}},
        {G::PerformerContact,
         {"ИспКонтакты.ФИО as Агент, ИспКонтакты.Телефон as АгентТел, ", ", ИспКонтакты",
          "and ИспКонтакты.ID=ИспКонтакт_ID"}},
        {G::Insurance, {"Insurance, "}},
    };
    return cuts;
}

// Result columns of each group.
QStringList fieldsOf(G g)
{
    // Wide groups are represented by a few of their columns: Vehicle names three of its seven.
    // That is enough to tell whether the group was shown, as its columns come and go together.
    switch (g) {
    case G::Source: return {"Источник", "Реклама_ID", "Диспетчер_ID"};
    case G::Vehicle: return {"ТипТС", "Марка", "ГП"};
    case G::Driver: return {"Водитель", "ВодительТел", "Паспорт"};
    case G::Cargo: return {"Мест", "ТипВыгр"};
    case G::Rates: return {"Тоннаж", "КубометрыСумма"};
    case G::Firm: return {"Firm", "ЦветФирмы"};
    case G::Contact: return {"Заказчик", "ЗаказчикТел"};
    case G::DocumentDeadlines: return {"CltDayForDoc", "WrkDayForDoc"};
    case G::ActAndUpd: return {"Акт_ID", "УПД_ID"};
    case G::PerformerContact: return {"Агент", "АгентТел"};
    case G::Insurance: return {"Insurance"};
    }
    // Reached for a value without a case above. A new group left out of the switch would get an
    // empty list here, and the field checks in BuilderCases would then pass for it without testing
    // anything.
    return {};
}

// Day comes first, then month, the reverse of QDate's order. The year is fixed at 2024, a leap
// year, which is what makes day(29, 2) a valid date.
QDate day(int d, int m)
{
    return QDate(2024, m, d);
}

// Filled by position in the case table, so the field order is part of its meaning: Scope{"2,4",
// false, false, "2"} sets creators to 2 and 4, both flags off, and firms to 2. Fields left out
// stay empty or false.
struct Scope {
    QString creators;
    bool own = false, ownClients = false;
    QString firms, clients;
};

}  // namespace

TEST(OrdersQueryText, CutsGroupsAsTheReadersCutTheText)
{
    const QList<G>& groups = AllOrdersColumnGroups();
    // The loops below index textCuts() by group position, so a size mismatch has to stop the test
    // before it reads past the end.
    ASSERT_EQ(groups.size(), textCuts().size());
    for (bool server : {false, true}) {
        const QString base = BuildOrdersListQuery(server);
        // Every combination of shown and hidden groups.
        for (unsigned mask = 0; mask < (1u << groups.size()); ++mask) {
            OrdersColumnGroups shown;
            QString cut = base;
            for (qsizetype i = 0; i < groups.size(); ++i) {
                ASSERT_EQ(textCuts()[i].first, groups[i]);
                if (mask & (1u << i)) {
                    shown |= groups[i];
                    continue;
                }
                for (const QString& fragment : textCuts()[i].second)
                    cut.replace(fragment, QString());
            }
            const BoundSql built = OrdersQuery(server).columns(shown).render();
            // Cutting the last join, that of PerformerContact, leaves the space that stood before
            // it at the end of the text. The builder leaves none, hence the trimming.
            ASSERT_EQ(built.text, cut.trimmed()) << "server " << server << ", groups " << mask;
            EXPECT_TRUE(built.values.isEmpty());
        }
    }
}

TEST(OrdersQueryText, DialectFormsOfThePeriodOrderAndPage)
{
    // An empty periodLine means that the builder is given no period at all; the period in such a
    // row is only there to fill the field.
    struct Case {
        bool server;
        OrdersPeriod period;
        OrdersSort sort;
        bool desc;
        QString periodLine, orderLine;
    };
    const auto march = OrdersPeriod::startsWithin(day(1, 3), day(31, 3));
    const auto april = OrdersPeriod::runningOn(day(1, 4));
    // Descending order turns the ID key as well for Number, Start, End and Created.
    // StartDayByClient differs: only the day turns, while Организация and the ID stay ascending,
    // so clients read alphabetically within each day.
    const Case cases[] = {
        {true, march, OrdersSort::Number, false, "and (Заказы.НачалоЗаказа BETWEEN :ПериодС and :ПериодПо)",
         "order by Заказы.ID"},
        {false, march, OrdersSort::Number, true,
         "and (DateValue(Заказы.НачалоЗаказа)>=DateValue(:ПериодС) and "
         "DateValue(Заказы.НачалоЗаказа)<=DateValue(:ПериодПо))",
         "order by Заказы.ID desc"},
        {true, april, OrdersSort::Start, false,
         "and (DATE(Заказы.НачалоЗаказа)<=:День and DATE(Заказы.ОкончаниеЗаказа)>=:День_2)",
         "order by Заказы.НачалоЗаказа, Заказы.ID"},
        {false, april, OrdersSort::Start, true,
         "and (DateValue(Заказы.НачалоЗаказа)<=DateValue(:День) and "
         "DateValue(Заказы.ОкончаниеЗаказа)>=DateValue(:День_2))",
         "order by Заказы.НачалоЗаказа desc, Заказы.ID desc"},
        {true, april, OrdersSort::End, false, "", "order by Заказы.ОкончаниеЗаказа, Заказы.ID"},
        {true, april, OrdersSort::End, true, "", "order by Заказы.ОкончаниеЗаказа desc, Заказы.ID desc"},
        {false, april, OrdersSort::Created, false, "", "order by Заказы.Создано, Заказы.ID"},
        {false, april, OrdersSort::Created, true, "", "order by Заказы.Создано desc, Заказы.ID desc"},
        {true, april, OrdersSort::StartDayByClient, false, "",
         "order by DATE(Заказы.НачалоЗаказа), Организация, Заказы.ID"},
        {true, april, OrdersSort::StartDayByClient, true, "",
         "order by DATE(Заказы.НачалоЗаказа) desc, Организация, Заказы.ID"},
        {false, april, OrdersSort::StartDayByClient, true, "",
         "order by DateValue(Заказы.НачалоЗаказа) desc, Организация, Заказы.ID"},
    };
    for (const Case& c : cases) {
        OrdersQuery q(c.server);
        // Page numbers start at 1, so page 3 of 500 skips (3 - 1) * 500 = 1000 rows, the offset
        // expected below.
        q.orderBy(c.sort, c.desc).page(500, 3);
        if (!c.periodLine.isEmpty())
            q.period(c.period);
        const BoundSql b = q.render();
        // The lines are taken off from both ends: base text first, then limit and order from the
        // back. What remains must be exactly the period line, or nothing, so an unexpected extra
        // line also fails the last comparison.
        QStringList lines = b.text.split('\n');
        EXPECT_EQ(lines.takeFirst(), BuildOrdersListQuery(c.server));
        EXPECT_EQ(lines.takeLast(), "limit 500 offset 1000");
        EXPECT_EQ(lines.takeLast(), c.orderLine);
        EXPECT_EQ(lines.join('\n'), c.periodLine);
    }

    // The period's values are dates, typed; the server compares moments.
    auto values = OrdersQuery(true).period(march).render().values;
    EXPECT_EQ(values.value("ПериодС").toDateTime(), QDateTime(day(1, 3), QTime(0, 0)));
    // The server compares the stored moment itself, so the upper bound has to reach the end of the
    // last day. A bound at midnight would lose the orders that start later on 31 March.
    EXPECT_EQ(values.value("ПериодПо").toDateTime(), QDateTime(day(31, 3), QTime(23, 59, 59)));
    values = OrdersQuery(false).period(april).render().values;
    EXPECT_EQ(values.value("День").toDate(), day(1, 4));
    // One day is bound under two names, because each use of a value gets its own marker and the
    // second use of a name takes the suffix _2.
    EXPECT_EQ(values.value("День_2").toDate(), day(1, 4));

    // The first page has no offset; size 0 is every order; the trash joins
    // the client by the absolute value of its reference.
    EXPECT_TRUE(OrdersQuery(true).page(100, 1).render().text.endsWith("\nlimit 100"));
    EXPECT_EQ(OrdersQuery(true).page(0, 4).render().text, BuildOrdersListQuery(true));
    const QString trash = OrdersQuery(false).trash(true).render().text;
    // The reference is the only part that changes. trash(true) adds no condition that selects
    // trashed orders; the caller supplies that.
    EXPECT_EQ(trash, QString(BuildOrdersListQuery(false))
                         .replace("Клиенты.ID=Заказы.Клиент_ID", "Клиенты.ID=abs(Заказы.Клиент_ID)"));
}

TEST(OrdersQueryText, ConditionsCarryTheirValuesUnderUniqueNames)
{
    // The two names differ only in case on purpose. They count as the same name, so the second one
    // is rendered as сумма_2.
    const SqlCondition from = SqlCondition::compare("Сумма", ">=", "Сумма", 10);
    const SqlCondition to = SqlCondition::compare("Сумма", "<=", "сумма", 20);
    const BoundSql b = OrdersQuery(true)
                           .where(from)
                           .where(SqlCondition::anyOf({to, SqlCondition::contains("Груз", "Груз", "O'N")}))
                           .where(SqlCondition::in("Заказы.ID", "Номер", {}))
                           .where(SqlCondition())
                           .render();
    QStringList lines = b.text.split('\n');
    lines.removeFirst();
    // Four where() calls give three lines. An empty ID list becomes 1=0, which matches no order
    // instead of dropping the filter and listing all of them, and an empty condition adds no line.
    EXPECT_EQ(lines, QStringList({"and (Сумма>=:Сумма)", "and ((Сумма<=:сумма_2) or (Груз like :Груз))",
                                  "and (1=0)"}));
    // The percent signs and the apostrophe are in the bound value, not in the text, so no quoting
    // is needed.
    const QVariantMap expected = {{"Сумма", 10}, {"сумма_2", 20}, {"Груз", "%O'N%"}};
    EXPECT_EQ(b.values, expected);

    // A list of thousands of IDs is one list value (the query binds it);
    // lists made apart get names of their own, the first free ones, told
    // apart without regard to case.
    QList<qlonglong> ids;
    for (qlonglong i = 1; i <= 3000; ++i)
        ids << i * 7;
    // Two names are taken beforehand. The first list finds Заказ used, in lower case, and becomes
    // Заказ_2; the second finds Заказ, Заказ_2 and Заказ_3 used and becomes Заказ_4. With the two
    // earlier values the map ends up with four entries.
    QVariantMap values = {{"заказ", 1}, {"Заказ_3", 2}};
    const QString many = SqlCondition::allOf({SqlCondition::in("Заказы.ID", "Заказ", ids),
                                              SqlCondition::in("Заказы.ID", "Заказ", {5, 6})})
                             .render(values);
    EXPECT_EQ(many, "(Заказы.ID in (:Заказ_2)) and (Заказы.ID in (:Заказ_4))");
    ASSERT_EQ(values.size(), 4);
    const QVariantList list = values.value("Заказ_2").toList();
    ASSERT_EQ(list.size(), 3000);
    EXPECT_EQ(list.first().toLongLong(), 7);
    EXPECT_EQ(list.last().toLongLong(), 21000);
    EXPECT_EQ(values.value("Заказ_4").toList(), (QVariantList{5LL, 6LL}));

    // A marker keeps its boundaries against the text around it.
    const BoundSql joined = SqlCondition::text("Номер in").addValue("1-й", 5).add("and x").render();
    // A name that starts with a digit gets the prefix p, and the hyphen becomes an underscore, so
    // 1-й turns into p1_й. Spaces separate the marker from the words on either side.
    EXPECT_EQ(joined.text, "Номер in :p1_й and x");
}

class OrdersQueryRun : public DbTest {
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called explicitly, and before the
        // sample orders are written through db().
        DbTest::SetUp();
        kv::test::addSampleOrders(db());
    }
};
KV_INSTANTIATE_DB_TEST(OrdersQueryRun);

// Column sets, periods, scopes, filters, orders and pages, each statement run
// on the database: the right columns, the right orders in the right order,
// each once. See SampleOrders.h for the orders.
TEST_P(OrdersQueryRun, BuilderCases)
{
    const OrdersColumnGroups all = EveryOrdersColumnGroup();
    const auto march = OrdersPeriod::startsWithin(day(1, 3), day(31, 3));
    const SqlCondition active = SqlCondition::equals("Done", "Done", false);
    // Empty braces mean different things by field: no groups for columns, but no value for period
    // and scope, in which case the builder is not given one. A pageSize of 0 lists every order.
    // The orders field holds the expected IDs in the expected sequence, not just as a set.
    struct Case {
        const char* what;
        OrdersColumnGroups columns;
        std::optional<OrdersPeriod> period;
        std::optional<Scope> scope;  // of user 3
        QList<SqlCondition> filters;
        OrdersSort sort;
        bool desc;
        int pageSize, page;
        QList<int> orders;
    };
    // Pages are cut after scope and filters. Creators 2 and 4 have orders 1, 2, 5 and 6, so page 2
    // of size 2 in "last page of a scope" is 5, 6, whereas without a scope the same page is 3, 4.
    const Case cases[] = {
        {"every group", all, {}, {}, {}, OrdersSort::Number, false, 0, 1, {1, 2, 3, 4, 5, 6}},
        {"no group", {}, {}, {}, {}, OrdersSort::Number, false, 0, 1, {1, 2, 3, 4, 5, 6}},
        {"vehicle and driver, March", G::Vehicle | G::Driver, march, {}, {}, OrdersSort::Number, false, 0, 1,
         {1, 4, 6}},
        {"February of a leap year", G::Source | G::Firm | G::Contact, OrdersPeriod::startsWithin(day(1, 2), day(29, 2)),
         {}, {}, OrdersSort::Number, false, 0, 1, {2}},
        {"running on 1 March", G::Cargo | G::Rates, OrdersPeriod::runningOn(day(1, 3)), {}, {}, OrdersSort::Number,
         false, 0, 1, {2}},
        {"running on 1 April", G::PerformerContact | G::Insurance, OrdersPeriod::runningOn(day(1, 4)), {}, {},
         OrdersSort::Number, false, 0, 1, {3, 4}},
        {"own orders and managed clients", G::DocumentDeadlines | G::ActAndUpd, {}, Scope{"", true, true}, {},
         OrdersSort::Number, false, 0, 1, {1, 2, 3, 4, 6}},
        {"creators and a firm", all, {}, Scope{"2,4", false, false, "2"}, {}, OrdersSort::Number, false, 0, 1, {2, 5}},
        {"client limit", {}, {}, Scope{"", true, true, "", "3"}, {}, OrdersSort::Number, false, 0, 1, {3, 4}},
        {"active orders", all, {}, {}, {active}, OrdersSort::Number, false, 0, 1, {1, 2, 4, 5}},
        {"cargo with an apostrophe", G::Cargo, {}, {}, {SqlCondition::contains("Груз", "Груз", "o'n")},
         OrdersSort::Number, false, 0, 1, {2}},
        {"chips: client 3 or creator 2", all, {}, {},
         {SqlCondition::anyOf({SqlCondition::equals("Заказы.Клиент_ID", "Клиент", 3),
                               SqlCondition::equals("Заказы.Creator_ID", "Автор", 2)})},
         OrdersSort::Number, false, 0, 1, {1, 2, 3, 5}},
        {"one name twice", {}, {}, {},
         {SqlCondition::compare("Заказы.ID", ">=", "ID", 2), SqlCondition::compare("Заказы.ID", "<=", "ID", 4)},
         OrdersSort::Number, false, 0, 1, {2, 3, 4}},
        {"period, scope and filter", G::Vehicle | G::Driver, march, Scope{"2,4"}, {active}, OrdersSort::Number,
         false, 0, 1, {1}},
        {"second page", all, {}, {}, {}, OrdersSort::Number, false, 2, 2, {3, 4}},
        {"last page of a scope", all, {}, Scope{"2,4"}, {}, OrdersSort::Number, false, 2, 2, {5, 6}},
        {"period, scope, filter and page", {}, OrdersPeriod::startsWithin(day(1, 1), day(31, 3)), Scope{"", true, true},
         {active}, OrdersSort::Start, true, 2, 1, {4, 1}},
        {"by start", all, {}, {}, {}, OrdersSort::Start, false, 0, 1, {5, 2, 1, 6, 4, 3}},
        {"by start, descending", all, {}, {}, {}, OrdersSort::Start, true, 0, 1, {3, 4, 6, 1, 2, 5}},
        {"by end, descending", all, {}, {}, {}, OrdersSort::End, true, 0, 1, {3, 4, 6, 1, 2, 5}},
        {"by created", all, {}, {}, {}, OrdersSort::Created, false, 0, 1, {5, 2, 1, 6, 3, 4}},
        {"by start day and client", all, {}, {}, {}, OrdersSort::StartDayByClient, false, 0, 1, {5, 2, 6, 1, 4, 3}},
        {"by start day and client, descending", {}, {}, {}, {}, OrdersSort::StartDayByClient, true, 0, 1,
         {3, 4, 6, 1, 2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrdersQuery builder(server());
        builder.columns(c.columns).orderBy(c.sort, c.desc).page(c.pageSize, c.page);
        if (c.period)
            builder.period(*c.period);
        if (c.scope) {
            // The whole scope is described through one source record for user 3, with the case's
            // strings and flags copied over unchanged, so DataScope does the interpreting and not
            // the test.
            UserScopeSource s;
            s.userId = 3;
            s.userGroup = c.scope->creators;
            s.onlyOwnOrders = c.scope->own;
            s.ownClientOrders = c.scope->ownClients;
            s.firmList = c.scope->firms;
            s.clientLimit = c.scope->clients;
            builder.scope(*DataScope::fromSource(s));
        }
        for (const SqlCondition& f : c.filters)
            builder.where(f);
        const BoundSql b = builder.render();

        // One line per condition; every value bound under its marker, none
        // written into the text.
        const int conditions = int(c.filters.size()) + (c.period ? 1 : 0) + (c.scope ? 1 : 0);
        EXPECT_EQ(b.text.count("\nand ("), conditions) << b.text.toStdString();
        for (auto it = b.values.cbegin(); it != b.values.cend(); ++it) {
            EXPECT_TRUE(b.text.contains(':' + it.key())) << it.key().toStdString();
            // Only strings are searched for. A bound number such as 2 may rightly occur in the
            // text, in "limit 2" or in a marker's _2 suffix. The percent signs are removed first,
            // because they belong to the like pattern and would hide a value written out without
            // them.
            if (it.value().typeId() == QMetaType::QString) {
                const QString v = it.value().toString().remove('%');
                EXPECT_FALSE(b.text.contains(v, Qt::CaseInsensitive)) << v.toStdString();
            }
        }

        Query q(db());
        b.applyTo(q);
        q.open();
        QList<int> ids;
        for (; !q.eof(); q.next())
            ids << q.integer("ID");
        // Comparing the lists in sequence catches a missing order, a wrong order of rows and a row
        // repeated by a join, all in one check.
        EXPECT_EQ(ids, c.orders) << b.text.toStdString();

        for (const char* always : {"ID", "Организация", "Исполнитель", "Автор", "СуммаКлиенту", "НачалоЗаказа"})
            EXPECT_TRUE(q.hasField(QString::fromUtf8(always))) << always;
        for (G g : AllOrdersColumnGroups()) {
            // The check works both ways: a shown group's columns must be in the result, and a
            // hidden group's columns must be absent from it.
            for (const QString& field : fieldsOf(g))
                EXPECT_EQ(q.hasField(field), c.columns.testFlag(g)) << field.toStdString();
        }

        // The journal's own form lists the same orders in the same order,
        // and read from the other end in the other order.
        auto journalIds = [&](bool reversed, const QStringList& names) {
            Query j(db());
            // A copy, because only() and reversed() change the query they are called on. Each call
            // of the lambda thus starts from the case's own settings.
            OrdersQuery jq = builder;
            jq.only(names).reversed(reversed).render().applyTo(j);
            j.open();
            QList<int> out;
            for (; !j.eof(); j.next())
                out << j.integer("ID");
            return out;
        };
        EXPECT_EQ(journalIds(false, OrdersQuery::knownColumns()), c.orders);
        // Asking for the ID alone must not change which orders are listed, even when the filters
        // and sort keys use columns that are not selected.
        EXPECT_EQ(journalIds(false, {"ID"}), c.orders);
        // Pages are left out because they count rows from one end. Of orders 1, 2, 5, 6 in pages
        // of two, page 2 is 5, 6 from the front but 2, 1 from the back, which is not the same page
        // reversed.
        if (c.pageSize == 0) {
            QList<int> back = c.orders;
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(journalIds(true, {"ID", "Груз"}), back);
        }
    }
}

// The journal's own statement carries only the columns asked for, each from
// its table as stored, the author's table only for its own columns, and its
// tables in a fixed order that starts from the orders.
TEST(OrdersQueryText, TheJournalsFormTakesOnlyWhatItIsAsked)
{
    for (bool server : {false, true}) {
        // Водитель is asked for but dropped, since its group Driver is not among the shown
        // columns. The result keeps the statement's own column order, not the order of the
        // request: Организация comes before Марка.
        const QString text = OrdersQuery(server)
                                 .columns(G::Vehicle)
                                 .only({"ID", "НачалоЗаказа", "Марка", "Водитель", "Организация", "Сумма"})
                                 .render()
                                 .text;
        // ТС and Исполнители are joined although none of their columns is selected, so the journal
        // keeps the same row set as the full statement. In MySQL, STRAIGHT_JOIN makes the server
        // read the tables in the order listed; the other dialect lists them in that same order
        // with cross join.
        const QString from = server ? "from Заказы, Клиенты, Исполнители, ТС, Авто, Оплата where "
                                    : "from Заказы cross join Клиенты cross join Исполнители cross join ТС cross join "
                                      "Авто cross join Оплата where ";
        EXPECT_EQ(text, QString(server ? "select STRAIGHT_JOIN " : "select ")
                            + "Заказы.ID, Заказы.НачалоЗаказа, Клиенты.Организация, Авто.Марка, Оплата.Сумма " + from
                            + "Клиенты.ID=Заказы.Клиент_ID and Исполнители.ID=Заказы.Исполнитель_ID and "
                              "ТС.ID=Заказы.ТипТС_ID and Авто.ID=Заказы.Автомобиль_ID and Оплата.Заказ_ID=Заказы.ID");
        // The author's row joins for its columns only.
        const QString author = OrdersQuery(server).columns({}).only({"ID", "Цвет"}).render().text;
        EXPECT_TRUE(author.contains("Пользователи.Цвет")) << author.toStdString();
        EXPECT_TRUE(author.contains("Пользователи.ID=Заказы.Creator_ID")) << author.toStdString();
        // Other items over the same tables.
        EXPECT_TRUE(OrdersQuery(server).columns({}).selectItems("count(*) as X").render().text.startsWith(
            server ? "select STRAIGHT_JOIN count(*) as X from Заказы, " : "select count(*) as X from Заказы cross join "));
    }
    // Lookup goes by result name, so the alias Заказчик leads to the table behind it, and a column
    // that the base text leaves unqualified, such as Мест, is found too.
    EXPECT_EQ(OrdersQuery::tableOfColumn("Заказчик"), "Заказчики");
    EXPECT_EQ(OrdersQuery::tableOfColumn("Мест"), "Заказы");
    EXPECT_EQ(OrdersQuery::tableOfColumn("Паспорт"), "Водители");
    EXPECT_EQ(OrdersQuery::knownColumns().size(), 98);
    // Read from the other end, every key turns.
    EXPECT_TRUE(OrdersQuery(true)
                    .only({"ID"})
                    .orderBy(OrdersSort::StartDayByClient, true)
                    .reversed(true)
                    .render()
                    .text.endsWith("\norder by DATE(Заказы.НачалоЗаказа), Организация desc, Заказы.ID desc"));
    // rows() takes the offset first and the count second, unlike page(), which takes the size and
    // a page number. Here rows(40, 20) covers the same rows as page(20, 3).
    EXPECT_TRUE(OrdersQuery(false).only({"ID"}).rows(40, 20).render().text.endsWith("\nlimit 20 offset 40"));
}

TEST_P(OrdersQueryRun, TrashListsOrdersWithTheirClient)
{
    // A trashed order keeps its client's ID with a minus sign. The plain join finds no client with
    // a negative ID, so the first query is empty and order 7 is missing from the lists in
    // BuilderCases.
    const SqlCondition trashed = SqlCondition::text("Заказы.Клиент_ID<0");
    Query q(db());
    OrdersQuery(server()).where(trashed).render().applyTo(q);
    q.open();
    EXPECT_EQ(q.recordCount(), 0);

    // The join now uses the absolute value, so order 7 finds its client again. The condition is
    // still needed: without it the orders with a positive reference would be listed as well.
    OrdersQuery(server()).trash(true).where(trashed).render().applyTo(q);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.integer("ID"), 7);
    EXPECT_EQ(q.str("Организация"), "Вега");
}
