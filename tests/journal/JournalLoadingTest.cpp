// A long journal is read as it is shown: the load reads the rows the
// journal opens at and the orders of the rest of the list, in the list's
// order, for every order the journal offers, from either end; the rows come
// when shown or all at once; pages on the server are the slices of the
// whole list; the statements start from the orders along the order's index.
#include "OrdersGenerator.h"
#include "journal/OrdersJournal.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "support/AllRights.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

QList<qint64> listedIds(const OrdersJournal& j)
{
    QList<qint64> ids;
    for (int r = 0; r < j.rows.rowCount(); ++r)
        ids << j.rows.id(r);
    return ids;
}

// The orders of a statement, in its order.
QList<qint64> ordersOf(db::Database& db, const BoundSql& statement)
{
    Query q(db);
    statement.applyTo(q);
    q.open();
    QList<qint64> ids;
    for (; !q.eof(); q.next())
        ids << q.int64("ID");
    return ids;
}

// What a load told its views, in order.
struct Told {
    QStringList events;
    OrdersJournal::LoadNotice notice()
    {
        OrdersJournal::LoadNotice n;
        n.aboutToReset = [this] { events << "reset?"; };
        n.reset = [this] { events << "reset"; };
        n.aboutToInsert = [this](int first, int count) { events << QStringLiteral("insert %1+%2").arg(first).arg(count); };
        n.inserted = [this] { events << "inserted"; };
        return n;
    }
};

}  // namespace

class JournalLoading : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().InternetServer = server();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        // A year of orders, several a day: some hundreds of active ones.
        gen::GeneratorOptions o;
        o.orders = 3000;
        o.years = 1;
        o.until = QDate(2024, 3, 20);
        gen::GenerateOrders(ctx.db(), o);
    }
    void TearDown() override
    {
        ctx.db().close();
        DbTest::TearDown();
    }

    AppContext ctx;
};
KV_INSTANTIATE_DB_TEST(JournalLoading);

// Every order of the journal, both ways, opened or reloaded: the rows are the
// list's orders in the list's order; the first rows read are those the
// journal opens at, told at once, and the rest comes around them.
TEST_P(JournalLoading, TheRestOfALongListComesAroundTheFirstRows)
{
    constexpr int first = OrdersJournal::kFirstRows;
    for (int priority = 1; priority <= 5; ++priority) {
        for (bool desc : {false, true}) {
            for (bool firstLoad : {true, false}) {
                SCOPED_TRACE(QStringLiteral("order %1%2%3")
                                 .arg(priority)
                                 .arg(desc ? ", reversed" : "")
                                 .arg(firstLoad ? ", opened" : ", reloaded")
                                 .toStdString());
                OrdersJournal j(ctx);
                j.LoadSettings();
                j.settings().OrderPriority = priority;
                j.settings().OrderPriorityDesc = desc;
                j.FirstLoad = firstLoad;
                const QList<qint64> whole = ordersOf(ctx.db(), j.Statement());
                const int n = int(whole.size());
                ASSERT_GT(n, 2 * first + 50);
                Told told;
                j.LoadData(told.notice());
                ASSERT_EQ(listedIds(j), whole);
                // The journal opens at the last row unless reversed.
                const bool atEnd = firstLoad && !desc;
                EXPECT_EQ(told.events, QStringList({"reset?", "reset", QStringLiteral("insert %1+%2")
                                                                           .arg(atEnd ? 0 : first)
                                                                           .arg(n - first),
                                                    "inserted"}));
                EXPECT_EQ(j.rows.unloadedCount(), n - first);
                for (int row : {0, first - 1, n - first, n - 1})
                    EXPECT_EQ(j.rows.isLoaded(row), atEnd ? row >= n - first : row < first) << row;
                // A row shown is read with the rows around it.
                const int middle = n / 2;
                EXPECT_FALSE(j.rows.isLoaded(middle));
                j.EnsureRows(middle, middle + 2);
                EXPECT_TRUE(j.rows.isLoaded(middle + 2));
                EXPECT_EQ(j.rows.number(middle, j.columns().GetColumnIndex(1)), double(whole[middle]));
                j.LoadAllRows();
                EXPECT_TRUE(j.AllRowsLoaded());
                for (int row = 0; row < n; ++row)
                    ASSERT_EQ(j.rows.number(row, j.columns().GetColumnIndex(1)), double(whole[row])) << row;
            }
        }
    }
}

// A short list is read whole by the first statement and told once.
TEST_P(JournalLoading, AShortListIsReadAtOnce)
{
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.FilterType = QuickSelection;
    j.FilterData = SqlCondition::text("Заказы.ID<=80");
    j.FirstLoad = true;
    Told told;
    j.LoadData(told.notice());
    EXPECT_EQ(told.events, QStringList({"reset?", "reset"}));
    EXPECT_EQ(listedIds(j), ordersOf(ctx.db(), j.Statement()));
    EXPECT_EQ(j.rows.rowCount(), 80);
    static_assert(OrdersJournal::kFirstRows >= 80);
    EXPECT_TRUE(j.AllRowsLoaded());
}

// The date banding changes colour with the start day over the whole list,
// the rows read later too: as when every row was read in order.
TEST_P(JournalLoading, DateBandsFollowTheWholeList)
{
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.settings().BandsShow = RowColoring::Dates;
    j.settings().OrderPriority = 2;
    j.FirstColor = 0x111111;
    j.SecondColor = 0x222222;
    for (bool firstLoad : {true, false}) {
        j.FirstLoad = firstLoad;
        j.LoadData();
        j.LoadAllRows();
        Query q(ctx.db());
        j.Statement().applyTo(q);
        q.open();
        QDate last;
        bool second = true;
        for (int row = 0; !q.eof(); q.next(), ++row) {
            const QDate start = q.dateTime("НачалоЗаказа").date();
            if (start != last) {
                second = !second;
                last = start;
            }
            ASSERT_EQ(j.rows.colors(row).background.value_or(0), second ? j.SecondColor : j.FirstColor) << row;
        }
    }
}

// Pages on the server are slices of the whole list, for every order; the
// order by start day and client reads only the days of its page.
TEST_P(JournalLoading, PagesAreSlicesOfTheWholeList)
{
    if (!server())
        GTEST_SKIP() << "pages exist only on the server";
    for (int priority = 1; priority <= 5; ++priority) {
        for (bool desc : {false, true}) {
            SCOPED_TRACE(QStringLiteral("order %1%2").arg(priority).arg(desc ? ", reversed" : "").toStdString());
            OrdersJournal j(ctx);
            j.LoadSettings();
            j.settings().PageView = true;
            j.settings().OrderPriority = priority;
            j.settings().OrderPriorityDesc = desc;
            j.PageSize = 0;
            const QList<qint64> whole = ordersOf(ctx.db(), j.Statement());
            j.PageSize = 70;
            QList<qint64> pages;
            for (int page = 1; page == 1 || page <= j.PageCount; ++page) {
                j.Page = page;
                j.LoadData();
                EXPECT_TRUE(j.AllRowsLoaded());
                pages << listedIds(j);
            }
            EXPECT_EQ(j.PageCount, (int(whole.size()) + 69) / 70);
            EXPECT_EQ(pages, whole);
        }
    }
}

// The plan of the list's statement, row by row: on the server the table, its
// index and what it adds ("Using temporary", "Using filesort"), on the file
// the detail of each step.
QStringList planOf(db::Database& db, const BoundSql& statement)
{
    Query q(db);
    BoundSql explained = statement;
    explained.text = (db.isServer() ? QStringLiteral("explain ") : QStringLiteral("explain query plan "))
                     + statement.text;
    explained.applyTo(q);
    q.open();
    QStringList steps;
    for (; !q.eof(); q.next()) {
        if (db.isServer())
            steps << q.str("table") + u' ' + q.str("key") + u' ' + q.str("Extra");
        else
            steps << q.str("detail");
    }
    return steps;
}

// For every order the journal offers by an index, both ways, the first rows
// (a page on the server) are read from the orders along that index: the
// orders come first, and neither a temporary table nor a sort of every
// active order is built.
TEST_P(JournalLoading, TheFirstRowsAreReadAlongTheIndexOfTheirOrder)
{
    const char* indexes[] = {"", "PRIMARY", "Done_НачалоЗаказа", "Done_ОкончаниеЗаказа", "Done_Создано"};
    // The server plans from the statistics it keeps of a table once its
    // rows settled; those of orders just written are taken at once.
    if (server())
        Query(ctx.db(), QStringLiteral("analyze table Заказы")).open();
    for (int priority = 1; priority <= 4; ++priority) {
        for (bool desc : {false, true}) {
            SCOPED_TRACE(QStringLiteral("order %1%2").arg(priority).arg(desc ? ", reversed" : "").toStdString());
            OrdersJournal j(ctx);
            j.LoadSettings();
            j.settings().PageView = server();
            j.settings().OrderPriority = priority;
            j.settings().OrderPriorityDesc = desc;
            j.PageSize = 50;
            j.Page = 1;
            const QStringList plan = planOf(ctx.db(), j.Statement());
            ASSERT_FALSE(plan.isEmpty());
            const QString all = plan.join(u'\n');
            if (server()) {
                EXPECT_TRUE(plan.first().startsWith("Заказы ")) << all.toStdString();
                EXPECT_FALSE(all.contains("Using temporary")) << all.toStdString();
                EXPECT_FALSE(all.contains("Using filesort")) << all.toStdString();
                if (priority > 1) {
                    EXPECT_TRUE(plan.first().startsWith(QString("Заказы ") + indexes[priority])) << all.toStdString();
                }
            } else {
                EXPECT_TRUE(plan.first().contains(QRegularExpression("^(SCAN|SEARCH) Заказы")))
                    << all.toStdString();
                EXPECT_FALSE(all.contains("TEMP B-TREE")) << all.toStdString();
            }
        }
    }
}

// The orders of a block of rows are read by their keys on the server too: a
// list of that many keys stays a list (a longer one becomes a table of its
// own that every order is matched against, read whole).
TEST_P(JournalLoading, ABlockOfRowsIsReadByTheOrdersKeys)
{
    Query ids(ctx.db(), QStringLiteral("select ID from Заказы order by ID"));
    ids.open();
    QList<qlonglong> block;
    for (; !ids.eof() && block.size() < OrdersJournal::kAllRowsBlock; ids.next())
        block << ids.int64("ID");
    ASSERT_EQ(block.size(), OrdersJournal::kAllRowsBlock);
    if (server())
        Query(ctx.db(), QStringLiteral("analyze table Заказы")).open();
    BoundSql b = OrdersQuery(server())
                     .only({"ID", "Организация", "Сумма"})
                     .where(SqlCondition::inKeys(QStringLiteral("Заказы.ID"), block))
                     .render();
    b.text = (server() ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + b.text;
    Query q(ctx.db());
    b.applyTo(q);
    q.open();
    ASSERT_FALSE(q.eof());
    if (server()) {
        EXPECT_EQ(q.str("table"), "Заказы");
        for (; !q.eof(); q.next()) {
            EXPECT_FALSE(q.str("table").startsWith("<derived")) << q.str("table").toStdString();
            EXPECT_EQ(q.str("select_type"), "SIMPLE");
        }
    } else {
        EXPECT_TRUE(q.str("detail").startsWith("SEARCH Заказы")) << q.str("detail").toStdString();
    }
}

// The look-ups of the documents that the active orders refer to (invoices,
// the performers' invoices, transfer documents) read the references from an
// index of the orders, not from the orders' rows.
TEST_P(JournalLoading, TheActiveOrdersDocumentsAreLookedUpFromAnIndex)
{
    if (server())
        Query(ctx.db(), QStringLiteral("analyze table Заказы")).open();
    const struct {
        const char* table;
        int kind;
        const char* reference;
    } lookups[] = {{"Платежи", 1, "Счет_ID"}, {"ИспПлатежи", 1, "ИспСчет_ID"}, {"Платежи", 4, "УПД_ID"}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.reference);
        const QString reference = QString::fromUtf8(l.reference);
        BoundSql b;
        b.text = QStringLiteral("select ID, НомерДок from %1 where ПлатДок=%2 and ID in (select %3 from Заказы where Done=:Done)")
                     .arg(QString::fromUtf8(l.table))
                     .arg(l.kind)
                     .arg(reference);
        b.values.insert(QStringLiteral("Done"), ctx.db().dialect().GetBool(false));
        const QStringList plan = planOf(ctx.db(), b);
        const QString all = plan.join(u'\n');
        const QString index = QStringLiteral("Done_") + reference;
        if (server()) {
            bool read = false;
            for (const QString& step : plan) {
                if (step.startsWith(QStringLiteral("Заказы "))) {
                    read = true;
                    EXPECT_TRUE(step.startsWith(QStringLiteral("Заказы ") + index + u' ')) << all.toStdString();
                    EXPECT_TRUE(step.contains(QStringLiteral("Using index"))) << all.toStdString();
                }
            }
            EXPECT_TRUE(read) << all.toStdString();
        } else {
            EXPECT_TRUE(all.contains(QStringLiteral("COVERING INDEX Заказы_") + index + u' ')) << all.toStdString();
        }
    }
}

// Every active row read at once looks up the partial payments of the active
// orders (of each side) as the refresh of one row looks up its own: the same
// cells and colours.
TEST_P(JournalLoading, TheWholeListsPartialPaymentsAreThoseOfEachRow)
{
    Query active(ctx.db(), QStringLiteral("select ID from Заказы where Done=:Done order by ID"));
    active.bind("Done", ctx.db().dialect().GetBool(false)).open();
    QList<qint64> ids;
    for (; !active.eof(); active.next())
        ids << active.int64("ID");
    ASSERT_GE(ids.size(), 10);
    for (qint64 id : {ids[1], ids[5]}) {
        Query(ctx.db(), QStringLiteral("insert into ДспЧастОпл (Заказ_ID, ДспЧастОплСум) values (:ID, 100)"))
            .bind("ID", id)
            .exec();
    }
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.columns().ColShow.fill(true);
    j.LoadData();
    j.LoadAllRows();
    ASSERT_EQ(j.rows.rowCount(), ids.size());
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

// The totals of a long list are those of the journal's rows: an order that
// left the selection since the load (put into the archive from its window)
// keeps its row until the next load, and is counted with it.
TEST_P(JournalLoading, TotalsOfALongListAreThoseOfItsRows)
{
    OrdersJournal j(ctx);
    j.LoadSettings();
    j.LoadData();
    ASSERT_FALSE(j.AllRowsLoaded());
    const QList<qint64> listed = listedIds(j);
    ASSERT_GT(listed.size(), 2 * OrdersJournal::kFirstRows);
    const qint64 archived = listed.first();
    Query(ctx.db(), QStringLiteral("update Заказы set Done=:Done where ID=:ID"))
        .bind("Done", ctx.db().dialect().GetBool(true))
        .bind("ID", archived)
        .exec();
    ASSERT_EQ(j.UpdateOrder(archived), 0);
    ASSERT_EQ(listedIds(j), listed);

    Query q(ctx.db());
    q.add("select count(*) as N, sum(Сумма) as A, sum(СуммаКлиенту) as B, sum(СуммаИсполнителю) as C,");
    q.add("sum(СуммаДиспетчеру) as D, sum(BonusSum) as E, sum(СуммаПрибыли) as G from Оплата where Заказ_ID in");
    q.add("(" + q.bindList("Заказы", listed) + ")");
    q.open();
    ASSERT_EQ(q.integer("N"), listed.size());
    const JournalTotals t = j.Totals({});
    EXPECT_EQ(t.OrderCount, j.rows.rowCount());
    EXPECT_EQ(t.Summ, q.money("A"));
    EXPECT_EQ(t.ClientSumm, q.money("B"));
    EXPECT_EQ(t.WorkerMoney, q.money("C"));
    EXPECT_EQ(t.DispMoney, q.money("D"));
    EXPECT_EQ(t.BonusSum, q.money("E"));
    EXPECT_EQ(t.Profit, q.money("G"));
}
