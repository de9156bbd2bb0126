// The journal without its window: the statement it sends for each column set,
// selection, period, scope and page, run on both databases; the rows it
// keeps; the refresh of one order with the rules of a load; the totals.
#include "OrdersGenerator.h"
#include "SampleOrders.h"
#include "journal/JournalHints.h"
#include "journal/JournalPeriods.h"
#include "journal/JournalSearches.h"
#include "journal/OrdersFilter.h"
#include "journal/OrdersJournal.h"
#include "journal/OrdersListQuery.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "support/AllRights.h"
#include "support/TestDatabase.h"
#include "support/ZoneForTest.h"

#include <QScopeGuard>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

QList<qint64> listed(const OrdersJournal& j)
{
    QList<qint64> ids;
    for (int r = 0; r < j.rows.rowCount(); ++r)
        ids << j.rows.id(r);
    return ids;
}

}  // namespace

class JournalDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().InternetServer = server();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
    }
    void TearDown() override
    {
        ctx.db().close();
        DbTest::TearDown();
    }
    // The statements a run sends: counted by the server (less the count's
    // own statement) or by the file database's trace.
    int statementsOf(const std::function<void()>& run)
    {
        int statements = 0;
        if (server()) {
            auto questions = [&] {
                Query q(ctx.db(), "show session status like 'Questions'");
                q.open();
                return q.int64("Value");
            };
            const qint64 before = questions();
            run();
            return int(questions() - before) - 1;
        }
        sqlite3_trace_v2(
            ctx.db().sqliteHandle(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void*, void*) {
                ++*static_cast<int*>(counter);
                return 0;
            },
            &statements);
        const auto untrace = qScopeGuard([this] { sqlite3_trace_v2(ctx.db().sqliteHandle(), 0, nullptr, nullptr); });
        run();
        return statements;
    }
    void setUserLimits(int user, const QString& group, bool ownOnly)
    {
        Query q(ctx.db(), QStringLiteral("update Пользователи set UserGroup=:G, OnlyOwnOrders=:O where ID=:ID"));
        q.bind("G", group).bind("O", ctx.db().dialect().GetBool(ownOnly)).bind("ID", user).exec();
    }

    AppContext ctx;
};
KV_INSTANTIATE_DB_TEST(JournalDb);

// Column sets x selections x periods x scopes x pages: the statement's lines
// and the orders it lists, on the database of the run. See SampleOrders.h.
TEST_P(JournalDb, StatementsOfTheLoad)
{
    kv::test::addSampleOrders(ctx.db());
    const bool s = server();
    using Setup = std::function<void(OrdersJournal&)>;
    const auto showOnly = [](std::initializer_list<int> list) {
        const QList<int> kinds(list);
        return [kinds](OrdersJournal& j) {
            for (int p = 1; p <= kJournalKindCount; ++p)
                j.columns().ColShow[std::size_t(p)] = false;
            for (int k : kinds)
                j.columns().ColShow[std::size_t(j.columns().GetColumnIndex(k))] = true;
        };
    };
    const auto march = OrdersPeriod::startsWithin(QDate(2024, 3, 1), QDate(2024, 3, 31));
    struct Case {
        const char* what;
        Setup setup;
        QStringList lines;           // condition and order lines after the base
        QStringList fieldsThere, fieldsGone;
        QList<qint64> orders;
    };
    const Case cases[] = {
        {"standard columns, active orders", {}, {"and (Заказы.Done=:Done)", "order by Заказы.ID"},
         {"Груз", "Марка", "Водитель", "Мест"}, {"Источник", "Firm", "Заказчик", "Insurance"}, {1, 2, 4, 5}},
        {"only the number", showOnly({1}), {"and (Заказы.Done=:Done)", "order by Заказы.ID"}, {"OrderNum", "Сумма"},
         {"Организация", "Марка", "Водитель", "Мест", "Тоннаж", "Автор"}, {1, 2, 4, 5}},
        {"every column, coloured by firm, with insurance",
         [](OrdersJournal& j) {
             j.columns().ColShow.fill(true);
             j.settings().InsuranceService = true;
             j.settings().BandsShow = RowColoring::Firm;
         },
         {"and (Заказы.Done=:Done)", "order by Заказы.ID"},
         {"Источник", "Firm", "Заказчик", "Insurance", "Агент", "УПД_ID", "CltDayForDoc", "Тоннаж"},
         {},
         {1, 2, 4, 5}},
        {"firm colouring keeps the firm's colour",
         [](OrdersJournal& j) { j.settings().BandsShow = RowColoring::Firm; },
         {"and (Заказы.Done=:Done)", "order by Заказы.ID"}, {"ЦветФирмы"}, {"Firm", "Источник"}, {1, 2, 4, 5}},
        {"a selection of all orders with an apostrophe",
         [](OrdersJournal& j) {
             j.FilterType = QuickSelection;
             j.FilterData = SqlCondition::contains("Груз", "Груз", "o'n");
         },
         {"and (Груз like :Груз)", "order by Заказы.ID"}, {}, {}, {2}},
        {"a period lists the archive too",
         [march, s](OrdersJournal& j) {
             j.FilterType = TitledSelection;
             j.PeriodFilter = march.condition(s);
         },
         {s ? "and (Заказы.НачалоЗаказа BETWEEN :ПериодС and :ПериодПо)"
            : "and (DateValue(Заказы.НачалоЗаказа)>=DateValue(:ПериодС) and "
              "DateValue(Заказы.НачалоЗаказа)<=DateValue(:ПериодПо))",
          "order by Заказы.ID"},
         {}, {}, {1, 4, 6}},
        {"a period of the archive",
         [march, s](OrdersJournal& j) {
             j.PeriodFilter = march.condition(s);
             j.settings().FilterMode = 2;
         },
         {s ? "and (Заказы.НачалоЗаказа BETWEEN :ПериодС and :ПериодПо)"
            : "and (DateValue(Заказы.НачалоЗаказа)>=DateValue(:ПериодС) and "
              "DateValue(Заказы.НачалоЗаказа)<=DateValue(:ПериодПо))",
          "and (Заказы.Done=:Done)", "order by Заказы.ID"},
         {}, {}, {6}},
        {"the trash",
         [](OrdersJournal& j) {
             j.FilterType = Trash;
             j.FilterData = SqlCondition::text("Заказы.Клиент_ID<0");
         },
         {"and (Заказы.Клиент_ID<0)", "order by Заказы.ID"}, {}, {}, {7}},
        {"one firm", [](OrdersJournal& j) { j.Firms.FirmMenuTag = 2; },
         {"and (Заказы.Done=:Done)", "and (Заказы.Фирма_ID=:Фирма)", "order by Заказы.ID"}, {}, {}, {2, 5}},
        {"several firms",
         [](OrdersJournal& j) {
             j.settings().MultySelection = true;
             j.Firms.FirmMenuTag = 1;
             j.Firms.CurFirmsID = {1, 2};
         },
         {"and (Заказы.Done=:Done)", "and (Заказы.Фирма_ID in (:Фирма))", "order by Заказы.ID"}, {}, {},
         {1, 2, 4, 5}},
        {"the user's scope",
         [](OrdersJournal& j) {
             DataScope d;
             d.userId = 4;
             d.onlyOwnOrders = true;
             j.setScope(d);
         },
         {"and (Заказы.Done=:Done)", "and (Creator_ID=:ScopeUser)", "order by Заказы.ID"}, {}, {}, {5}},
        {"start, reversed", [](OrdersJournal& j) {
             j.settings().OrderPriority = 2;
             j.settings().OrderPriorityDesc = true;
         },
         {"and (Заказы.Done=:Done)", "order by Заказы.НачалоЗаказа desc, Заказы.ID desc"}, {}, {}, {4, 1, 2, 5}},
        {"start day by client", [](OrdersJournal& j) { j.settings().OrderPriority = 5; },
         {"and (Заказы.Done=:Done)",
          s ? "order by DATE(Заказы.НачалоЗаказа), Организация, Заказы.ID"
            : "order by DateValue(Заказы.НачалоЗаказа), Организация, Заказы.ID"},
         {}, {}, {5, 2, 1, 4}},
        {"second page of two",
         [](OrdersJournal& j) {
             j.settings().PageView = true;
             j.PageSize = 2;
             j.Page = 2;
         },
         s ? QStringList{"and (Заказы.Done=:Done)", "order by Заказы.ID", "limit 2 offset 2"}
           : QStringList{"and (Заказы.Done=:Done)", "order by Заказы.ID"},
         {}, {}, s ? QList<qint64>{4, 5} : QList<qint64>{1, 2, 4, 5}},
        {"all orders on one page",
         [](OrdersJournal& j) {
             j.settings().PageView = true;
             j.PageSize = 0;
         },
         {"and (Заказы.Done=:Done)", "order by Заказы.ID"}, {}, {}, {1, 2, 4, 5}},
        {"a selection is never paged",
         [](OrdersJournal& j) {
             j.settings().PageView = true;
             j.PageSize = 1;
             j.FilterData = SqlCondition::text("Заказы.ID>1");
         },
         {"and (Заказы.ID>1)", "order by Заказы.ID"}, {}, {}, {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrdersJournal j(ctx);
        j.LoadSettings();
        if (c.setup)
            c.setup(j);
        const BoundSql b = j.Statement();
        QStringList lines = b.text.split('\n');
        const QString base = lines.takeFirst();
        EXPECT_EQ(lines, c.lines);
        // Every value bound, none written in.
        for (auto it = b.values.cbegin(); it != b.values.cend(); ++it) {
            EXPECT_TRUE(b.text.contains(':' + it.key())) << it.key().toStdString();
            if (it.value().typeId() == QMetaType::QString) {
                EXPECT_FALSE(b.text.contains(it.value().toString().remove('%'))) << it.key().toStdString();
            }
        }
        // The columns the cells need, each from its table, the dates as stored.
        EXPECT_TRUE(base.startsWith(QString(s ? "select STRAIGHT_JOIN " : "select ")
                                    + "Заказы.ID, Заказы.OrderNum, "))
            << base.toStdString();
        EXPECT_FALSE(base.contains("Format(")) << base.toStdString();
        EXPECT_EQ(base.contains("Клиенты.ID=abs(Заказы.Клиент_ID)"), j.FilterType == Trash);
        ASSERT_NO_THROW(j.LoadData());
        EXPECT_EQ(listed(j), c.orders);
        Query q(ctx.db());
        b.applyTo(q);
        q.open();
        for (const QString& f : c.fieldsThere)
            EXPECT_TRUE(q.hasField(f)) << f.toStdString();
        for (const QString& f : c.fieldsGone)
            EXPECT_FALSE(q.hasField(f)) << f.toStdString();
    }
}

TEST_P(JournalDb, PagesCountTheActiveOrders)
{
    kv::test::addSampleOrders(ctx.db());
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.settings().PageView = true;
    j.PageSize = 3;
    j.LoadData();
    if (server()) {
        EXPECT_TRUE(j.Paged());
        EXPECT_EQ(j.OrderCount, 4);
        EXPECT_EQ(j.PageCount, 2);
        EXPECT_EQ(j.OrderCountText(), "Заказов:  3 из 4");
        EXPECT_EQ(j.PageLinks(), "<B>1</B> <A href=\"2\">2</A> ");
        j.PageSize = 0;
        j.LoadData();
        EXPECT_EQ(j.PageCount, 1);
        EXPECT_EQ(j.rows.rowCount(), 4);
    } else {
        // The file database lists the whole selection.
        EXPECT_FALSE(j.Paged());
        EXPECT_EQ(j.rows.rowCount(), 4);
        EXPECT_EQ(j.OrderCountText(), "Всего заказов:  4");
    }
}

// A load that may be long tells so before its statements run: the first
// one, whatever its size; a short list after it runs without a word.
TEST_P(JournalDb, TheFirstLoadIsReportedBeforeItsRows)
{
    kv::test::addSampleOrders(ctx.db());
    OrdersJournal j(ctx);
    j.LoadSettings();
    QList<int> done;
    int rowsAtReport = -1;
    const auto report = [&](int d, int) {
        done << d;
        rowsAtReport = j.rows.rowCount();
    };
    j.LoadData(report);
    EXPECT_EQ(done, QList<int>({0}));
    EXPECT_EQ(rowsAtReport, 0);
    ASSERT_EQ(j.rows.rowCount(), 4);
    done.clear();
    j.LoadData(report);
    // (Qt's == on two empty lists hands memcmp a null pointer.)
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(j.rows.rowCount(), 4);
}

TEST(JournalTexts, PagesAndStatus)
{
    EXPECT_EQ(JournalPageCount(1000, 500), 2);
    EXPECT_EQ(JournalPageCount(1001, 500), 3);
    EXPECT_EQ(JournalPageCount(300, 500), 1);
    EXPECT_EQ(JournalPageCount(1000, 0), 1);  // every order on one page, no division
    EXPECT_EQ(JournalPageCount(0, 500), 0);
    EXPECT_EQ(JournalPageLinks(1, 0), "<B>1</B>");
    EXPECT_EQ(JournalPageLinks(2, 3), "<A href=\"1\">1</A> <B>2</B> <A href=\"3\">3</A> ");
    EXPECT_EQ(JournalOrderCountText(50, true, 1234), "Заказов:  50 из 1234");
    EXPECT_EQ(JournalOrderCountText(0, true, 1234), "Всего заказов:  0");
    EXPECT_EQ(JournalOrderCountText(12, false, 0), "Всего заказов:  12");
    EXPECT_EQ(JournalSelectedText(3), "Выделено:  3");
}

TEST_P(JournalDb, StatusTextOfEachSelectionKind)
{
    kv::test::addSampleOrders(ctx.db());
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.LoadData();
    const struct {
        int type;
        const char* text;
    } kinds[] = {{NoFilter, "Без фильтра"},          {FilterWindow, "Отобрано заказов:  4"},
                 {QuickSelection, "Отобрано заказов:  4"}, {SearchResult, "Результаты поиска:  4"},
                 {PaymentCalendar, "Заказов к оплате:  4"}, {TitledSelection, "Март:  4"},
                 {Trash, "Корзина:  4"}};
    j.FilterHint = "Март";
    for (const auto& k : kinds) {
        j.FilterType = k.type;
        EXPECT_EQ(j.FilterStatusText(), QString::fromUtf8(k.text));
    }
}

// A failing statement ends the load with the database's message and leaves
// the rows of the last load.
TEST_P(JournalDb, AFailingStatementKeepsTheRows)
{
    kv::test::addSampleOrders(ctx.db());
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.LoadData();
    const QList<qint64> before = listed(j);
    j.FilterData = SqlCondition::text("NoSuchColumn=1");
    EXPECT_THROW(j.LoadData(), db::DbError);
    EXPECT_EQ(listed(j), before);
    EXPECT_EQ(j.rows.text(0, j.columns().GetColumnIndex(6)), "Вега");
}

// A refresh writes every cell and the row's colours as a load writes them,
// whatever the column, option or referenced row.
TEST_P(JournalDb, ARefreshWritesTheRowAsALoad)
{
    gen::GeneratorOptions o;
    o.orders = 400;
    o.until = QDate(2024, 3, 20);
    gen::GenerateOrders(ctx.db(), o);
    // The event-date column of the documents the generator marks delivered.
    Query kind(ctx.db(), "select min(ID) as ID from ВидыДокументов");
    kind.open();
    const int docKind = kind.integer("ID");
    ctx.db().exec(QStringLiteral("insert into Константы (Ключ, Значение) values ('ShowDoc1_ID', '%1')").arg(docKind));
    for (const char* key : {"UseOrderState", "InsuranceService", "ManualOrderNumber"})
        ctx.db().exec(QStringLiteral("insert into Константы (Ключ, Значение) values ('%1', '1')").arg(key));
    ctx.db().exec("insert into Константы (Ключ, Значение) values ('CurrencyValue', ' руб.')");

    const struct {
        RowColoring mode;
        bool ownNumbers;
    } cases[] = {{RowColoring::Status, true}, {RowColoring::Creator, false}, {RowColoring::Dates, false},
                 {RowColoring::Dates, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.ownNumbers);
        OrdersJournal j(ctx);
        j.LoadSettings();
        j.columns().ColShow.fill(true);
        for (int p : {46, 55, 60, 73})
            j.columns().ColSize[std::size_t(j.columns().GetColumnIndex(p))] = 120;
        j.settings().BandsShow = c.mode;
        j.settings().ManualOrderNumber = c.ownNumbers;
        j.FilterData = SqlCondition::text("Заказы.ID>0");  // the archive too
        j.LoadData();
        ASSERT_EQ(j.rows.rowCount(), 400);
        if (c.ownNumbers) {
            // Own numbers are sorted as the grid sorts them: every row read.
            EXPECT_TRUE(j.AllRowsLoaded());
        } else {
            // The rows read with the load, those read when shown, and the
            // rest read together.
            EXPECT_EQ(j.rows.unloadedCount(), 400 - OrdersJournal::kFirstRows);
            j.EnsureRows(250, 260);
            EXPECT_EQ(j.rows.unloadedCount(), 400 - OrdersJournal::kFirstRows - 11);
            j.LoadAllRows();
        }
        for (int row = 0; row < j.rows.rowCount(); ++row) {
            std::vector<JournalCell> loaded;
            for (int p = 1; p <= kJournalKindCount; ++p)
                loaded.push_back(j.rows.cell(row, p));
            const RowColors colors = j.rows.colors(row);
            ASSERT_TRUE(j.UpdateRow(row));
            for (int p = 1; p <= kJournalKindCount; ++p)
                ASSERT_EQ(j.rows.cell(row, p), loaded[std::size_t(p - 1)])
                    << "order " << j.rows.id(row) << ", kind " << j.columns().ColType[std::size_t(p)];
            ASSERT_EQ(j.rows.colors(row), colors) << "order " << j.rows.id(row);
        }
    }
}

TEST_P(JournalDb, RowRefreshAfterAChange)
{
    kv::test::addSampleOrders(ctx.db());
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.LoadData();
    const int cargo = j.columns().GetColumnIndex(12);
    ASSERT_EQ(j.rows.text(2, cargo), "Мебель");  // order 4
    ctx.db().exec("update Заказы set Груз='Рояль' where ID=4");
    EXPECT_EQ(j.UpdateOrder(4), 2);
    EXPECT_EQ(j.rows.text(2, cargo), "Рояль");
    // An order that is not listed changes nothing.
    EXPECT_EQ(j.UpdateOrder(6), -1);
    // An order gone keeps its row until the next load.
    ctx.db().exec("delete from Заказы where ID=4");
    EXPECT_FALSE(j.UpdateRow(2));
    EXPECT_EQ(j.rows.text(2, cargo), "Рояль");
    EXPECT_EQ(j.rows.id(2), 4);

    // A new order: its row at the end, or at the top in reverse order.
    Query q(ctx.db(), "select max(ID) as M from Заказы");
    q.open();
    ctx.db().exec("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, Исполнитель_ID, Автомобиль_ID, Водитель_ID, "
                  "Источник_ID, Creator_ID, Фирма_ID, ИспКонтакт_ID, Груз) values (1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 'Сейф')");
    const qint64 id = q.int64("M") + 1;
    Query pay(ctx.db(), "insert into Оплата (Заказ_ID) values (:Z)");
    pay.bind("Z", id).exec();
    EXPECT_EQ(j.AddNewOrder(id), 4);
    EXPECT_EQ(j.rows.id(4), id);
    EXPECT_EQ(j.rows.text(4, cargo), "Сейф");
    // Not found: no row is added.
    EXPECT_EQ(j.AddNewOrder(id + 100), -1);
    EXPECT_EQ(j.rows.rowCount(), 5);
    j.settings().OrderPriorityDesc = true;
    EXPECT_EQ(j.AddNewOrder(id), 0);
    EXPECT_EQ(j.rows.id(0), id);
}

// The totals add the stored sums, in kopecks: hidden columns, hidden
// kopecks and foreign sums do not change them.
TEST_P(JournalDb, TotalsSumTheStoredValues)
{
    gen::GeneratorOptions o;
    o.orders = 300;
    gen::GenerateOrders(ctx.db(), o);
    ctx.db().exec("insert into Константы (Ключ, Значение) values ('InsuranceService', '1')");
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.settings().HideZeros = true;
    j.settings().ThousandSeparate = true;
    j.FilterData = SqlCondition::text("Заказы.ID>0");
    j.LoadData();
    EXPECT_FALSE(j.columns().ColShow[std::size_t(j.columns().GetColumnIndex(56))]);

    Query q(ctx.db());
    q.add("select sum(Сумма) as A, sum(СуммаКлиенту) as B, sum(СуммаИсполнителю) as C, sum(СуммаДиспетчеру) as D,");
    q.add("sum(BonusSum) as E, sum(Insurance) as F, sum(СуммаПрибыли) as G, count(*) as N from Оплата");
    q.open();
    // The list is longer than a load reads at once: its totals come from
    // the database; once every row is read, from the cells; the same.
    ASSERT_FALSE(j.AllRowsLoaded());
    const JournalTotals fromDatabase = j.Totals({});
    EXPECT_FALSE(j.AllRowsLoaded());
    j.LoadAllRows();
    ASSERT_TRUE(j.AllRowsLoaded());
    for (const JournalTotals& t : {fromDatabase, j.Totals({}), SumJournal(j.rows, j.columns(), TotalsRows(300, {}))}) {
        EXPECT_EQ(t.OrderCount, 300);
        EXPECT_EQ(t.Summ, q.money("A"));
        EXPECT_EQ(t.ClientSumm, q.money("B"));
        EXPECT_EQ(t.WorkerMoney, q.money("C"));
        EXPECT_EQ(t.DispMoney, q.money("D"));
        EXPECT_EQ(t.BonusSum, q.money("E"));
        EXPECT_EQ(t.Insurance, q.money("F"));
        EXPECT_EQ(t.Profit, q.money("G"));
    }
    // A user who may not see a sum gets no total of it either way.
    ctx.rights().FIELD_PROFIT.View = false;
    j.LoadData();
    EXPECT_EQ(j.Totals({}).Profit, Money());
    j.LoadAllRows();
    EXPECT_EQ(j.Totals({}).Profit, Money());
    ctx.rights().FIELD_PROFIT.View = true;

    // One selected row sums the whole journal; two sum only those two.
    EXPECT_EQ(TotalsRows(5, {3}), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(TotalsRows(5, {4, 1}), QList<int>({1, 4}));
    const int summ = j.columns().GetColumnIndex(33);
    const JournalTotals two = SumJournal(j.rows, j.columns(), {1, 4});
    EXPECT_EQ(two.Summ, Money::fromDouble(j.rows.number(1, summ)) + Money::fromDouble(j.rows.number(4, summ)));
    EXPECT_EQ(two.OrderCount, 2);
}

// The look-ups of a load read every referenced table once, whatever the
// number of orders: the catalogues in one statement, the rows the orders
// refer to in another (each of the two a union of every table it reads), so
// that a load of 200 orders is a handful of statements.
TEST_P(JournalDb, LookUpsAreReadOncePerLoad)
{
    gen::GeneratorOptions o;
    o.orders = 200;
    gen::GenerateOrders(ctx.db(), o);
    ctx.db().exec("insert into Константы (Ключ, Значение) values ('UseOrderState', '1')");
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.columns().ColShow.fill(true);
    j.FilterData = SqlCondition::text("Заказы.ID>0");
    const int statements = statementsOf([&] { j.LoadData(); });
    EXPECT_EQ(j.rows.rowCount(), 200);
    EXPECT_GE(statements, 3);
    EXPECT_LT(statements, 10);
}

TEST(JournalPeriods, ItemsAndTheirPeriods)
{
    const QDate today(2024, 3, 10);
    struct Case {
        int tag;
        const char* caption;
        QString year;
        OrdersPeriod::Kind kind;
        QDate first, last;
    };
    const Case cases[] = {
        {21, "Завтра", "2024", OrdersPeriod::Kind::RunningOn, {2024, 3, 11}, {2024, 3, 11}},
        {22, "Сегодня", "2024", OrdersPeriod::Kind::RunningOn, {2024, 3, 10}, {2024, 3, 10}},
        {23, "Вчера", "2020", OrdersPeriod::Kind::RunningOn, {2024, 3, 9}, {2024, 3, 9}},
        {2, "Февраль", "2024", OrdersPeriod::Kind::StartsWithin, {2024, 2, 1}, {2024, 2, 29}},
        {2, "Февраль", "2023", OrdersPeriod::Kind::StartsWithin, {2023, 2, 1}, {2023, 2, 28}},
        {4, "Апрель", "2024", OrdersPeriod::Kind::StartsWithin, {2024, 4, 1}, {2024, 4, 30}},
        {5, "Май", "2024", OrdersPeriod::Kind::StartsWithin, {2024, 5, 1}, {2024, 5, 31}},
        {12, "Декабрь", "2019", OrdersPeriod::Kind::StartsWithin, {2019, 12, 1}, {2019, 12, 31}},
        {31, "1 квартал", "2024", OrdersPeriod::Kind::StartsWithin, {2024, 1, 1}, {2024, 3, 31}},
        {33, "3 квартал", "2024", OrdersPeriod::Kind::StartsWithin, {2024, 7, 1}, {2024, 9, 30}},
        {34, "4 квартал", "2024", OrdersPeriod::Kind::StartsWithin, {2024, 10, 1}, {2024, 12, 31}},
        // An empty year field is the current year.
        {2, "Февраль", "", OrdersPeriod::Kind::StartsWithin, {2024, 2, 1}, {2024, 2, 29}},
        {1, "Январь", "20245", OrdersPeriod::Kind::StartsWithin, {2024, 1, 1}, {2024, 1, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(JournalPeriodCaption(c.tag), QString::fromUtf8(c.caption));
        const auto p = JournalPeriodOf(c.tag, JournalPeriodYear(c.year, today), today);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->first, c.first);
        EXPECT_EQ(p->last, c.last);
    }
    EXPECT_FALSE(JournalPeriodOf(41, 2024, today).has_value());
    EXPECT_EQ(JournalPeriodItems().size(), 19);
}

// "Сегодня" lists an order running through today; "Март" only those that
// start in March, with the current selection kept.
// The department (that of the order's author), of the filter window or of a
// quick selection, selects by the author whether or not a column of the
// author is shown.
TEST_P(JournalDb, DepartmentConditionWithoutAuthorColumns)
{
    kv::test::addSampleOrders(ctx.db());
    ctx.db().exec("insert into Отделы (Отдел, Активно) values ('Продажи', 1)");
    Query dep(ctx.db(), "select max(ID) as ID from Отделы");
    dep.open();
    Query author(ctx.db(), "update Пользователи set Отдел_ID=:D where ID=3");
    author.bind("D", dep.int64("ID")).exec();

    OrdersJournal j(ctx);
    j.LoadSettings();
    for (int kind : {48, 64})
        j.columns().ColShow[std::size_t(j.columns().GetColumnIndex(kind))] = false;
    j.settings().BandsShow = RowColoring::Rows;
    j.settings().FilterMode = 0;
    OrdersFilter f;
    f[FilterField::Department] = {.on = true, .text = QStringLiteral("Продажи")};
    j.FilterType = FilterWindow;
    j.FilterData = OrdersFilterBuilder(ctx.db(), ctx.clock().now(), false).group(f);
    ASSERT_NO_THROW(j.LoadData());
    QList<qint64> ids = listed(j);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<qint64>({3, 4}));  // the orders user 3 created

    // A quick selection by the department column that stays once the column
    // is hidden.
    j.FilterType = QuickSelection;
    j.FilterData = *QuickFilterCondition(64, QStringLiteral("Продажи"), 3, 0);
    ASSERT_NO_THROW(j.LoadData());
    ids = listed(j);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<qint64>({3, 4}));
}

TEST_P(JournalDb, PeriodItemsSelectOrders)
{
    kv::test::addSampleOrders(ctx.db());
    OrdersJournal j(ctx);
    j.LoadSettings();
    auto run = [&](int tag, const QDate& today) {
        j.PeriodFilter = JournalPeriodOf(tag, 2024, today)->condition(server());
        j.LoadData();
        return listed(j);
    };
    EXPECT_EQ(run(22, QDate(2024, 3, 1)), QList<qint64>({2}));     // 28.02 .. 02.03
    EXPECT_EQ(run(22, QDate(2024, 4, 1)), QList<qint64>({3, 4}));  // the archive too: FilterMode 0
    EXPECT_EQ(run(3, {}), QList<qint64>({1, 4, 6}));
    j.FilterData = SqlCondition::equals("Заказы.Creator_ID", "Автор", 2);
    EXPECT_EQ(run(3, {}), QList<qint64>({1}));
}

// A month whose first day begins with the change to summer time (the clocks
// go from 00:00 to 01:00, as in Asunción on 1 October 2017).
TEST_P(JournalDb, AMonthThatBeginsWithTheChangeToSummerTime)
{
    test::ZoneForTest zone("America/Asuncion");
    ctx.db().exec(QStringLiteral("insert into Клиенты (Организация) values ('Клиент')"));
    ctx.db().exec(QStringLiteral("insert into Заказчики (Клиент_ID, ФИО) values (1, 'Контакт')"));
    const QDateTime starts[] = {QDateTime(QDate(2017, 10, 1), QTime(12, 0)), QDateTime(QDate(2017, 10, 20), QTime(10, 0)),
                                QDateTime(QDate(2017, 9, 30), QTime(23, 0)), QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59))};
    for (const QDateTime& s : starts) {
        Query q(ctx.db());
        q.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа,"));
        q.add(QStringLiteral("Исполнитель_ID, Автомобиль_ID, Водитель_ID, Источник_ID, Creator_ID, Фирма_ID,"));
        q.add(QStringLiteral("ИспКонтакт_ID, Done, Груз, Создано)"));
        q.add(QStringLiteral("values (1, 1, 1, :S, :S, 1, 1, 1, 1, 1, 1, 1, :D, 'Груз', :S)"));
        q.bind(QStringLiteral("S"), s).bind(QStringLiteral("D"), false).exec();
        Query m(ctx.db(), QStringLiteral("insert into Оплата (Заказ_ID) values (:Z)"));
        m.bind(QStringLiteral("Z"), q.lastInsertId()).exec();
    }
    OrdersJournal j(ctx);
    j.LoadSettings();
    const QDate today(2017, 10, 15);
    auto run = [&](int tag) {
        j.FilterType = 5;
        j.PeriodFilter = JournalPeriodOf(tag, 2017, today)->condition(server());
        j.LoadData();
        QList<qint64> ids;
        for (int r = 0; r < j.rows.rowCount(); ++r)
            ids << j.rows.id(r);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(run(10), QList<qint64>({1, 2}));
    EXPECT_EQ(run(34), QList<qint64>({1, 2, 4}));
    EXPECT_EQ(run(9), QList<qint64>({3}));
}

// The small tables come with the look-ups of the first rows, in the same
// statement: a short list is two statements; inactive firms and
// departments, and firms out of the user's list, stay empty.
TEST_P(JournalDb, TheSmallTablesComeWithTheFirstRowsLookUps)
{
    kv::test::addSampleOrders(ctx.db());
    const db::Dialect& d = ctx.db().dialect();
    Query(ctx.db(), "update Фирмы set Active=:A").bind("A", d.GetBool(true)).exec();
    for (const char* name : {"Закрытая", "Чужая"}) {
        Query(ctx.db(), "insert into Фирмы (Firm, Active) values (:F, :A)")
            .bind("F", QString::fromUtf8(name))
            .bind("A", d.GetBool(std::strcmp(name, "Чужая") == 0))
            .exec();
    }
    auto idOf = [&](const char* sql, const char* name) {
        Query q(ctx.db(), QString::fromUtf8(sql));
        q.bind("N", QString::fromUtf8(name)).open();
        return q.int64("ID");
    };
    const qint64 closed = idOf("select ID from Фирмы where Firm=:N", "Закрытая");
    const qint64 foreign = idOf("select ID from Фирмы where Firm=:N", "Чужая");
    for (const char* name : {"Склад", "Старый"}) {
        Query(ctx.db(), "insert into Отделы (Отдел, Активно) values (:N, :A)")
            .bind("N", QString::fromUtf8(name))
            .bind("A", d.GetBool(std::strcmp(name, "Склад") == 0))
            .exec();
    }
    const qint64 store = idOf("select ID from Отделы where Отдел=:N", "Склад");
    const qint64 old = idOf("select ID from Отделы where Отдел=:N", "Старый");
    // Orders 1 and 2 are the second user's, 4 the third's, 5 the fourth's.
    const struct {
        int order;
        qint64 firm;
    } marks[] = {{1, 1}, {2, closed}, {4, foreign}, {5, 2}};
    for (const auto& m : marks)
        Query(ctx.db(), "update Заказы set ФирмаИсп_ID=:F where ID=:ID").bind("F", m.firm).bind("ID", m.order).exec();
    Query(ctx.db(), "update Пользователи set Отдел_ID=:D where ID=2").bind("D", store).exec();
    Query(ctx.db(), "update Пользователи set Отдел_ID=:D where ID=3").bind("D", old).exec();
    ctx.session().UserFirmList = QStringLiteral("1,2,%1").arg(closed);
    Query first(ctx.db(), "select Firm from Фирмы where ID=1");
    first.open();
    const QString firstFirm = first.str("Firm");

    OrdersJournal j(ctx);
    j.LoadSettings();
    j.settings().PageView = false;
    j.columns().ColShow.fill(true);
    const int statements = statementsOf([&] { j.LoadData(); });
    EXPECT_EQ(statements, 2);
    ASSERT_EQ(listed(j), (QList<qint64>{1, 2, 4, 5}));
    const int firm = j.columns().GetColumnIndex(63), department = j.columns().GetColumnIndex(64);
    EXPECT_EQ(j.rows.text(0, firm), firstFirm);
    EXPECT_EQ(j.rows.text(1, firm), "");
    EXPECT_EQ(j.rows.text(2, firm), "");
    EXPECT_EQ(j.rows.text(3, firm), "Вторая");
    EXPECT_EQ(j.rows.text(0, department), "Склад");
    EXPECT_EQ(j.rows.text(1, department), "Склад");
    EXPECT_EQ(j.rows.text(2, department), "");
    EXPECT_EQ(j.rows.text(3, department), "");
    // A refresh names them from what the load read.
    ctx.db().exec("update Фирмы set Firm='Первая' where ID=1");
    ASSERT_TRUE(j.UpdateRow(0));
    EXPECT_EQ(j.rows.text(0, firm), firstFirm);
    EXPECT_EQ(j.rows.text(0, department), "Склад");
    // The next load reads them again.
    j.LoadData();
    EXPECT_EQ(j.rows.text(0, firm), "Первая");
}

// The hints of an order's invoices, the client's and the performer's: an
// invoice without a number of its own (kept as the postfix) is named by the
// postfix alone, as the journal's cell and the invoice name it.
TEST_P(JournalDb, TheHintOfAnInvoiceWithoutANumberNamesItsPostfix)
{
    ctx.db().exec("insert into Платежи (ПлатДок, НомерДок, Постфикс, Фир_ID) values (1, 0, 'АБ-0012', 1)");
    ctx.db().exec("insert into ИспПлатежи (ПлатДок, НомерДок, Постфикс) values (1, 0, 'ИП-7')");
    Query ids(ctx.db(), "select (select max(ID) from Платежи) as C, (select max(ID) from ИспПлатежи) as W");
    ids.open();
    ctx.db().exec("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, Исполнитель_ID, Автомобиль_ID, Водитель_ID, "
                  "Источник_ID, Creator_ID, Фирма_ID, ИспКонтакт_ID, Груз) values (1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 'Сейф')");
    Query o(ctx.db(), "select max(ID) as M from Заказы");
    o.open();
    const qint64 order = o.int64("M");
    Query link(ctx.db(), "update Заказы set Счет_ID=:C, ИспСчет_ID=:W where ID=:ID");
    link.bind("C", ids.integer("C")).bind("W", ids.integer("W")).bind("ID", order).exec();
    JournalSettings settings;
    const JournalHints hints(ctx.db(), settings);
    EXPECT_TRUE(hints.Hint(46, order, {}).contains("<b>Счет № АБ-0012 от ")) << hints.Hint(46, order, {}).toStdString();
    EXPECT_TRUE(hints.Hint(55, order, {}).contains("<b>Счет № ИП-7 от ")) << hints.Hint(55, order, {}).toStdString();
}

// The trash lists the trashed orders the user's scope holds: a trashed
// order's client reference is negated, and its client still counts.
TEST_P(JournalDb, TheTrashKeepsTheUsersScopeByTheClient)
{
    kv::test::addSampleOrders(ctx.db());  // order 7: Вега's, negated, by user 2
    auto trash = [&](const DataScope& d) {
        OrdersJournal j(ctx);
        j.LoadSettings();
        j.setScope(d);
        j.FilterType = Trash;
        j.FilterData = SqlCondition::text("Заказы.Клиент_ID<0");
        j.LoadData();
        return listed(j);
    };
    DataScope limited;
    limited.userId = 4;
    limited.clients = {1};
    EXPECT_EQ(trash(limited), QList<qint64>{7});
    limited.clients = {2, 3};
    EXPECT_EQ(trash(limited), QList<qint64>());
    // The orders of the clients the user manages (Вега is the third user's).
    DataScope manager;
    manager.userId = 3;
    manager.onlyOwnOrders = true;
    manager.ownClientOrders = true;
    EXPECT_EQ(trash(manager), QList<qint64>{7});
    manager.userId = 4;
    EXPECT_EQ(trash(manager), QList<qint64>());
    // Out of the trash the scope is as before.
    OrdersJournal j(ctx);
    j.LoadSettings();
    limited.clients = {1};
    j.setScope(limited);
    j.LoadData();
    EXPECT_EQ(listed(j), (QList<qint64>{1, 4}));
}
