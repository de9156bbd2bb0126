// Order numbers: the largest numeric number of the year (and firm) plus one,
// taken inside the save so that two workstations never get the same one.
#include "OrderTestSupport.h"

#include "order/OrderNumbering.h"
#include "support/Contender.h"

#include <QSet>

#include <functional>

#include <thread>

using namespace kv;
using kv::test::OrderDbTest;

class OrderNumbers : public OrderDbTest {
public:
    // Saves a new order of the samples starting in the year, with the number
    // typed ("" to have one given), and gives the number it was stored with.
    QString saveIn(int year, const QString& typed, const QString& firm = QStringLiteral("Наша фирма"))
    {
        OrderRecord r = samples->order(++m_n, QDateTime(QDate(year, 3, 1), QTime(9, 0)), 1);
        r.OrderNumber = typed;
        r.Firm = firm;
        r.WorkerName.clear();
        r.AutoCombo.clear();
        r.AgentCombo.clear();
        r.TrailerLabel.clear();
        r.DriverCombo.clear();
        const OrderSaveResult res = save(r);
        EXPECT_TRUE(res.saved()) << dialogs.lastText().toStdString();
        dialogs.clear();
        return scalar(QStringLiteral("select count(*) from Заказы where ID=:ID and OrderNum=''"), {{QStringLiteral("ID"), r.ID}})
            ? QStringLiteral("-")
            : r.OrderNumber;
    }
    // An order written by other means, with its number.
    void addBehind(int year, const QString& number)
    {
        exec(QStringLiteral("insert into Заказы (Клиент_ID, НачалоЗаказа, ОкончаниеЗаказа, Фирма_ID, OrderNum) values (1, :S, :S, 1, :N)"),
             {{QStringLiteral("S"), QDateTime(QDate(year, 6, 1), QTime(9, 0))}, {QStringLiteral("N"), number}});
    }
    int m_n = 0;
};
KV_INSTANTIATE_DB_TEST(OrderNumbers);


TEST(OrderNumberText, OnlyDigitsAreNumbers)
{
    EXPECT_EQ(NumericOrderNumber(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(NumericOrderNumber(QStringLiteral("0007")), 7);
    EXPECT_EQ(NumericOrderNumber(QStringLiteral("12А")), -1);
    EXPECT_EQ(NumericOrderNumber(QStringLiteral("-3")), -1);
    EXPECT_EQ(NumericOrderNumber(QString()), -1);
    EXPECT_EQ(NumericOrderNumber(QString(19, u'9')), -1);
}

TEST_P(OrderNumbers, NextNumberIsTheLargestNumericNumberOfTheYearPlusOne)
{
    const struct {
        int year;
        const char* typed;
        const char* stored;  // "-": none, the ID serves
    } steps[] = {
        {2024, "", "-"},      // no numbered order yet
        {2024, "41", "41"},
        {2024, "", "42"},
        {2024, "7", "7"},     // a smaller number typed: the largest still counts
        {2024, "", "43"},
        {2024, "12А", "12А"}, // not a number
        {2024, "", "44"},
        {2025, "", "-"},      // each year has its own numbers
        {2025, "5", "5"},
        {2025, "", "6"},
        {2024, "", "45"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.typed) + " in " + std::to_string(s.year));
        EXPECT_EQ(saveIn(s.year, QString::fromUtf8(s.typed)), QString::fromUtf8(s.stored));
    }

    // Numbers per own firm.
    options.SeparateNumber = true;
    exec(QStringLiteral("insert into Фирмы (Firm, Active) values ('Вторая', :A)"), {{QStringLiteral("A"), yes()}});
    EXPECT_EQ(saveIn(2024, QStringLiteral("100"), QStringLiteral("Вторая")), QStringLiteral("100"));
    EXPECT_EQ(saveIn(2024, QString(), QStringLiteral("Вторая")), QStringLiteral("101"));
    EXPECT_EQ(saveIn(2024, QString()), QStringLiteral("46"));
}

TEST_P(OrderNumbers, NumbersWrittenByOtherMeansAreNotGivenAgain)
{
    // Orders of a year numbered before this program kept its counts.
    addBehind(2023, QStringLiteral("300"));
    addBehind(2023, QStringLiteral("299"));
    EXPECT_EQ(saveIn(2023, QString()), QStringLiteral("301"));
    // Numbers written past the count meanwhile.
    addBehind(2023, QStringLiteral("302"));
    addBehind(2023, QStringLiteral("305"));
    EXPECT_EQ(saveIn(2023, QString()), QStringLiteral("306"));
    EXPECT_EQ(saveIn(2023, QString()), QStringLiteral("307"));
}

// The next number follows the numbers stored now, not the largest ever
// given: a mistyped 99999 corrected to 15 leaves 16 next.
TEST_P(OrderNumbers, ANumberCorrectedDownwardsFreesTheNumbersAboveIt)
{
    EXPECT_EQ(saveIn(2024, QStringLiteral("14")), QStringLiteral("14"));
    OrderRecord r = samples->order(++m_n, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    r.WorkerName.clear();
    r.AutoCombo.clear();
    r.AgentCombo.clear();
    r.TrailerLabel.clear();
    r.DriverCombo.clear();
    r.OrderNumber = QStringLiteral("99999");
    stored(r);
    EXPECT_EQ(saveIn(2024, QString()), QStringLiteral("100000"));
    exec(QStringLiteral("delete from Заказы where OrderNum='100000'"));
    r.OrderNumber = QStringLiteral("15");
    stored(r);
    EXPECT_EQ(saveIn(2024, QString()), QStringLiteral("16"));
    // So do numbers of orders removed, and of orders moved to another year.
    exec(QStringLiteral("delete from Заказы where OrderNum='16'"));
    EXPECT_EQ(saveIn(2024, QString()), QStringLiteral("16"));
    r.OrderNumber = QStringLiteral("500");
    stored(r);
    r.Start = QDateTime(QDate(2025, 1, 10), QTime(9, 0));
    r.End = QDateTime(QDate(2025, 1, 10), QTime(18, 0));
    stored(r);
    EXPECT_EQ(saveIn(2024, QString()), QStringLiteral("17"));
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2025, 0), 500);
    // Leading zeros still count; anything but digits not.
    addBehind(2024, QStringLiteral("0040"));
    addBehind(2024, QStringLiteral(" 90 "));
    addBehind(2024, QStringLiteral("41б"));
    addBehind(2024, QString(19, u'9'));
    EXPECT_EQ(saveIn(2024, QString()), QStringLiteral("41"));
}

// The largest number that still counts as a number (18 digits): the number
// after it would not count, and every later save would take it again. The
// year's numbering stops there; the orders keep their IDs as numbers.
TEST_P(OrderNumbers, NoNumberIsGivenTwiceAfterTheLargestCountedOne)
{
    addBehind(2024, QString(18, u'9'));
    for (int i = 0; i < 3; ++i)
        saveIn(2024, QString());
    OrderRecord r = samples->order(++m_n, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    r.WorkerName.clear();
    r.AutoCombo.clear();
    r.AgentCombo.clear();
    r.TrailerLabel.clear();
    r.DriverCombo.clear();
    r.OrderNumber.clear();
    ASSERT_TRUE(QuickSaveOrder(ctx, r, options, dialogs).saved()) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where OrderNum<>'' and OrderNum in "
                                    "(select OrderNum from Заказы group by OrderNum having count(*)>1)")),
              0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where OrderNum=''")), 4);
}

// The year and the value of a number are computed from the order's row,
// however it was written, alike on both databases.
TEST_P(OrderNumbers, TheYearAndTheValueOfANumberComeFromTheRowItself)
{
    const struct {
        const char* number;  // nullptr: none stored
        qint64 value;        // -1: none (not numeric)
    } cases[] = {
        {"0040", 40},  {"7", 7},     {" 90 ", -1}, {"41б", -1}, {"", -1}, {nullptr, -1},
        {"999999999999999999", 999999999999999999LL}, {"9999999999999999999", -1}, {"-3", -1}, {"1.5", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number ? c.number : "(null)");
        exec(QStringLiteral("delete from Заказы"));
        exec(QStringLiteral("insert into Заказы (Клиент_ID, НачалоЗаказа, ОкончаниеЗаказа, Фирма_ID, OrderNum) "
                            "values (1, :S, :S, 1, :N)"),
             {{QStringLiteral("S"), QDateTime(QDate(2023, 12, 31), QTime(23, 59))},
              {QStringLiteral("N"), c.number ? QVariant(QString::fromUtf8(c.number)) : QVariant(QMetaType::fromType<QString>())}});
        db::Query q(ctx.db(), QStringLiteral("select ГодНомера, НомерЧисло from Заказы"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.integer(QStringLiteral("ГодНомера")), 2023);
        if (c.value < 0) {
            EXPECT_TRUE(q.isNull(QStringLiteral("НомерЧисло")));
        } else {
            EXPECT_EQ(q.int64(QStringLiteral("НомерЧисло")), c.value);
        }
        EXPECT_EQ(LargestOrderNumber(ctx.db(), 2023, 0), std::max<qint64>(0, c.value));
        EXPECT_EQ(LargestOrderNumber(ctx.db(), 2024, 0), 0);
    }
    // An order moved to another year, or another firm, moves its number.
    exec(QStringLiteral("update Заказы set OrderNum='12', НачалоЗаказа=:S"),
         {{QStringLiteral("S"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2024, 1), 12);
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2024, 2), 0);
    exec(QStringLiteral("update Заказы set Фирма_ID=2"));
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2024, 1), 0);
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2024, 2), 12);
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2023, 0), 0);
}

// However many orders a year holds, the largest number is one step down an
// index (the plan as each database tells it).
TEST_P(OrderNumbers, TheLargestNumberIsReadFromAnIndex)
{
    for (int i = 1; i <= 20; ++i)
        addBehind(2024, QString::number(i));
    const QString statements[] = {
        QStringLiteral("select max(НомерЧисло) as M from Заказы where ГодНомера=2024 and Фирма_ID=1"),
        QStringLiteral("select max(НомерЧисло) as M from Заказы where ГодНомера=2024"),
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        QStringList plan;
        db::Query q(ctx.db(), (server() ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + sql);
        for (q.open(); !q.eof(); q.next())
            plan << q.str(server() ? QStringLiteral("Extra") : QStringLiteral("detail"));
        if (server()) {
            EXPECT_EQ(plan, QStringList{QStringLiteral("Select tables optimized away")});
        } else {
            EXPECT_TRUE(plan.join(u' ').contains(QStringLiteral("USING INDEX Заказы_ГодНомера_"))
                        || plan.join(u' ').contains(QStringLiteral("USING COVERING INDEX Заказы_ГодНомера_")))
                << plan.join(u'|').toStdString();
        }
    }
    EXPECT_EQ(LargestOrderNumber(ctx.db(), 2024, 1), 20);
}

TEST_P(OrderNumbers, TwoWorkstationsNeverTakeTheSameNumber)
{
    ASSERT_EQ(saveIn(2024, QStringLiteral("1")), QStringLiteral("1"));
    auto observer = tdb().openSecond();
    QString mine;
    QString theirs;
    {
        // A save takes the number and stores its order with it; another one
        // takes its number after that.
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        mine = TakeNextOrderNumber(ctx.db(), 2024, 0);
        addBehind(2024, mine);
        test::Contender other(tdb(), [&theirs](db::Database& conn) {
            db::Transaction t(conn, db::Isolation::ReadCommitted);
            theirs = TakeNextOrderNumber(conn, 2024, 0);
            t.commit();
        });
        const bool waited = other.waitUntilBlocked(*observer);
        hold.commit();
        EXPECT_NO_THROW(other.finish());
        EXPECT_TRUE(waited);
    }
    EXPECT_EQ(mine, QStringLiteral("2"));
    EXPECT_EQ(theirs, QStringLiteral("3"));
}

TEST_P(OrderNumbers, SavesRacingFromTwoWorkstationsGetDistinctNumbers)
{
    ASSERT_EQ(saveIn(2024, QStringLiteral("1")), QStringLiteral("1"));
    constexpr int kEach = 12;
    auto workstation = [this](int first) {
        AppContext c;
        c.db().open(tdb().params());
        c.session().UserID = 1;
        FixedAnswers yes(true);
        DatabaseOrderFileStore rows;
        ordergen::SampleOrders orders(c.db());
        for (int i = 0; i < kEach; ++i) {
            OrderRecord r = orders.order(first + i, QDateTime(QDate(2024, 4, 1), QTime(9, 0)), 1);
            r.WorkerName.clear();
            r.AutoCombo.clear();
            r.AgentCombo.clear();
            r.TrailerLabel.clear();
            r.DriverCombo.clear();
            const OrderSaveResult res = SaveOrder(c, r, {}, {yes, rows});
            EXPECT_TRUE(res.saved()) << res.error.toStdString();
        }
        c.db().close();
    };
    std::thread a(workstation, 100);
    std::thread b(workstation, 200);
    a.join();
    b.join();
    db::Query q(ctx.db(), QStringLiteral("select OrderNum from Заказы"));
    q.open();
    QSet<QString> numbers;
    for (; !q.eof(); q.next())
        numbers.insert(q.str(QStringLiteral("OrderNum")));
    EXPECT_EQ(q.recordCount(), 1 + 2 * kEach);
    EXPECT_EQ(numbers.size(), 1 + 2 * kEach);
    EXPECT_TRUE(numbers.contains(QString::number(1 + 2 * kEach)));
}

namespace {

// A file store that, while the save sends its file, has another workstation
// take a number of the same year (and store its order with it) and tells
// whether it had to wait.
class NumberTakingFileStore : public OrderFileStore {
public:
    NumberTakingFileStore(const test::TestDatabase& t, int year) : m_t(t), m_year(year) {}
    bool put(int, const QString&, const QString&, QString*) override
    {
        auto observer = m_t.openSecond();
        test::Contender other(m_t, [this](db::Database& conn) {
            db::Query(conn, QStringLiteral("set session innodb_lock_wait_timeout=1")).exec();
            db::Transaction t(conn, db::Isolation::ReadCommitted);
            taken = TakeNextOrderNumber(conn, m_year, 0);
            // Its order stored with it.
            db::Query(conn, QStringLiteral("insert into Заказы (Клиент_ID, НачалоЗаказа, ОкончаниеЗаказа, Фирма_ID, OrderNum) "
                                           "values (1, :S, :S, 1, :N)"))
                .bind(QStringLiteral("S"), QDateTime(QDate(m_year, 6, 1), QTime(9, 0)))
                .bind(QStringLiteral("N"), taken)
                .exec();
            t.commit();
        });
        waited = other.waitUntilBlocked(*observer);
        try {
            other.finish();
        } catch (const db::DbError&) {
            // Gave up waiting.
        }
        return true;
    }
    bool remove(int, const QString&, QString*) override { return true; }
    bool names(int, QStringList* names, QString*) override
    {
        names->clear();
        return true;
    }
    bool waited = false;
    QString taken;

private:
    const test::TestDatabase& m_t;
    int m_year;
};

}  // namespace

TEST_P(OrderNumbers, SendingFilesHoldsNoNumberOfOtherWorkstations)
{
    if (!server())
        GTEST_SKIP() << "the file database has one writer at a time";
    ASSERT_EQ(saveIn(2024, QStringLiteral("1")), QStringLiteral("1"));
    NumberTakingFileStore slow(tdb(), 2024);
    OrderRecord r = samples->order(50, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    r.DriverCombo.clear();
    r.AutoCombo.clear();
    r.Files = {{QStringLiteral("акт.pdf"), QStringLiteral("/нет/акт.pdf")}};
    ASSERT_TRUE(SaveOrder(ctx, r, options, {dialogs, slow}).saved()) << dialogs.lastText().toStdString();
    EXPECT_FALSE(slow.waited);
    EXPECT_EQ(slow.taken, QStringLiteral("2"));
    EXPECT_EQ(r.OrderNumber, QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where ID=:ID and OrderNum='3'"), {{QStringLiteral("ID"), r.ID}}), 1);
}

// A number typed by hand, found free by the checks, that another
// workstation's save takes as its next number before this save stores it:
// it is not stored beside the other order's unasked; the save is refused
// with nothing of it stored, and the next save asks as the checks do.
TEST_P(OrderNumbers, ATypedNumberTakenElsewhereMeanwhileIsNotStoredUnasked)
{
    // (The order typed into is not the second one: its ID shown as its
    // number is stored as no number of its own.)
    ASSERT_EQ(saveIn(2023, QStringLiteral("1")), QStringLiteral("1"));
    ASSERT_EQ(saveIn(2024, QStringLiteral("1")), QStringLiteral("1"));
    OrderRecord r = samples->order(70, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 1);
    r.WorkerName.clear();
    r.AutoCombo.clear();
    r.AgentCombo.clear();
    r.TrailerLabel.clear();
    r.DriverCombo.clear();
    r.OrderNumberShown = false;
    ASSERT_TRUE(save(r).saved()) << dialogs.lastText().toStdString();
    dialogs.clear();
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from Заказы where ID=:ID and OrderNum=''"), {{QStringLiteral("ID"), r.ID}}), 1);
    // Paid in part beyond its sum: the save asks whether to move the rest.
    exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, 50000, :D)"),
         {{QStringLiteral("ID"), r.ID}, {QStringLiteral("D"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});

    r.OrderNumberShown = true;
    r.OrderNumber = QStringLiteral("2");
    QString taken;
    test::AnsweringLate late;
    late.defaultAnswer = false;
    late.meanwhile = [&] {
        auto conn = tdb().openSecond();
        db::Transaction t(*conn, db::Isolation::ReadCommitted);
        taken = TakeNextOrderNumber(*conn, 2024, 0);
        db::Query(*conn, QStringLiteral("insert into Заказы (Клиент_ID, НачалоЗаказа, ОкончаниеЗаказа, Фирма_ID, OrderNum) "
                                        "values (1, :S, :S, 1, :N)"))
            .bind(QStringLiteral("S"), QDateTime(QDate(2024, 6, 1), QTime(9, 0)))
            .bind(QStringLiteral("N"), taken)
            .exec();
        t.commit();
    };
    const OrderSaveResult res = SaveOrder(ctx, r, options, {late, *files});
    EXPECT_EQ(taken, QStringLiteral("2"));
    EXPECT_FALSE(res.saved());
    EXPECT_EQ(res.step, 23);
    EXPECT_EQ(late.lastTitle(), QStringLiteral("Неверный номер заказа"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where OrderNum='2'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where ID=:ID and OrderNum=''"), {{QStringLiteral("ID"), r.ID}}), 1);

    // Saved again: the checks ask, and "Да" keeps the number as typed.
    late.clear();
    late.answers = {true, false};
    ASSERT_TRUE(SaveOrder(ctx, r, options, {late, *files}).saved()) << late.lastText().toStdString();
    ASSERT_FALSE(late.shown.isEmpty());
    EXPECT_EQ(late.shown.first().title, QStringLiteral("Неверный номер заказа"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where OrderNum='2'")), 2);
}
