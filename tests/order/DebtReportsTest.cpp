/*
 * Checks the figures and the workbook of DebtReports against orders the tests store themselves
 * with SQL. The fixture stops the clock at 20.03.2023 10:00 and adds two clients and a performer;
 * a test then stores its orders and payments, asks for a balance or a report, and compares it with
 * a sum worked out by hand. Amounts go in as kopecks and are read from the workbook as roubles.
 * The clock is set before a report is asked for, because whether a due date has passed depends on
 * it.
 */
#include "OrderTestSupport.h"
#include "order/DebtReports.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Clock.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::office::Cell;

class DebtReportsTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 0))));
        // Alpha carries the two values the workbook test needs: a maximum debt of 1000, which its
        // 1500 exceeds, and manager 1, who is named a few lines below.
        alpha = row(QStringLiteral("insert into Клиенты (Организация, Активно, MaxDebt, Manager_ID) values ('Альфа', :Да, 1000, 1)"));
        beta = row(QStringLiteral("insert into Клиенты (Организация, Активно, MaxDebt, Manager_ID) values ('Бета', :Да, 0, 0)"));
        carrier = row(QStringLiteral("insert into Исполнители (Исполнитель, Активно, MaxDebt) values ('Перевозчик', :Да, 0)"));
        // An update, not an insert: the user with ID 1 must already be in the test database, or
        // the manager's name in the workbook test would not match.
        Query(db(), QStringLiteral("update Пользователи set ФИО='Иванов И.' where ID=1")).exec();
    }
    int row(const QString& sql, const QVariantMap& values = {})
    {
        Query q(db(), sql);
        // Databases write booleans differently, so the value comes from the dialect. It is bound
        // only when the statement has the placeholder, which lets one helper run statements
        // without it too.
        if (sql.contains(QStringLiteral(":Да")))
            q.bind(QStringLiteral("Да"), db().dialect().GetBool(true));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    static QVariant money(qint64 kopecks) { return QVariant::fromValue(Money::fromKopecks(kopecks)); }
    static QDateTime at(int m, int d) { return QDateTime(QDate(2023, m, d), QTime(9, 0)); }
    struct OrderFixture {
        int client = 0;
        qint64 sum = 0, performer = 0;
        QDateTime start;
        bool paid = false;
        QDateTime paidOn;
        QDateTime due;           // invalid: no due date
        bool nalToWorker = false;
        int firm = 1;
    };
    int order(const OrderFixture& s)
    {
        const int id = row(QStringLiteral("insert into Заказы (Клиент_ID, Исполнитель_ID, Фирма_ID, ФирмаИсп_ID, НачалоЗаказа, "
                                          "ОкончаниеЗаказа, Счет_ID, ИспСчет_ID) values (:К, :И, :Ф, :Ф, :Н, :Н, 0, 0)"),
                           {{QStringLiteral("К"), s.client}, {QStringLiteral("И"), carrier}, {QStringLiteral("Ф"), s.firm},
                            {QStringLiteral("Н"), s.start}});
        // The payment row needs the ID the order insert has just given, so it comes second.
        // КлтСрок is true exactly when a due date is given, and a missing date is bound as an
        // empty value, not as an invalid date.
        row(QStringLiteral("insert into Оплата (Заказ_ID, Сумма, СуммаКлиенту, СуммаИсполнителю, NalToWorker, ОплатаКлиента, ОплКлтДата, "
                           "ОплатаИсполнителю, КлтСрок, КлтСрокДата, ИспСрок) values (:ID, 0, :С, :СИ, :НИ, :О, :ОД, :Нет, :Срок, :СД, :Нет)"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("С"), money(s.sum)},
             {QStringLiteral("СИ"), money(s.performer)},
             {QStringLiteral("НИ"), db().dialect().GetBool(s.nalToWorker)},
             {QStringLiteral("О"), db().dialect().GetBool(s.paid)},
             {QStringLiteral("ОД"), s.paidOn.isValid() ? QVariant(s.paidOn) : QVariant()},
             {QStringLiteral("Нет"), db().dialect().GetBool(false)},
             {QStringLiteral("Срок"), db().dialect().GetBool(s.due.isValid())},
             {QStringLiteral("СД"), s.due.isValid() ? QVariant(s.due) : QVariant()}});
        return id;
    }
    void part(int order, qint64 kopecks, const QDateTime& when)
    {
        row(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, :С, :Д)"),
            {{QStringLiteral("ID"), order}, {QStringLiteral("С"), money(kopecks)}, {QStringLiteral("Д"), when}});
    }

    int alpha = 0, beta = 0, carrier = 0;
};

TEST_P(DebtReportsTest, TheDebtorBalancesFollowTheOptions)
{
    // Alpha: 1500 unpaid in March with 200 paid in part on the 5th; 300 due
    // on the 25th; 400 paid on 10.04 (after the period); 250 of April.
    const int march = order({.client = alpha, .sum = 150000, .start = at(3, 2)});
    // The two part payments lie on either side of 31.03: the whole-time balance takes off 200 +
    // 100, the March one only 200.
    part(march, 20000, at(3, 5));
    part(march, 10000, at(4, 5));
    order({.client = alpha, .sum = 30000, .start = at(3, 3), .due = at(3, 25)});
    // Marked as paid, so it is absent from the whole-time sums; its payment date is what brings it
    // back into the March balance.
    order({.client = alpha, .sum = 40000, .start = at(3, 4), .paid = true, .paidOn = at(4, 10)});
    order({.client = alpha, .sum = 25000, .start = at(4, 2)});
    order({.client = alpha, .sum = 99900, .start = at(3, 2), .firm = 2});  // another firm
    DebtReports reports(ctx, DebtSide::Debtor);
    const QDateTime now = ctx.clock().now();

    DebtOptions all;
    all.firmId = 1;
    // Every unpaid order but the one due on the 25th; all part payments.
    EXPECT_EQ(reports.Balance(alpha, all, now), Money::fromKopecks(150000 - 30000 + 25000));
    // One options object is changed step by step, so the order of these lines matters. Without the
    // pay limit the 300 due on the 25th joins in, though that day is still ahead: 1450 + 300 =
    // 1750.
    all.usePayLimit = false;
    EXPECT_EQ(reports.Balance(alpha, all, now), Money::fromKopecks(150000 - 30000 + 25000 + 30000));
    // Only the order with a due date stays. The part payments belong to an order without one, so
    // they drop out with it and the result is the full 300.
    all.onlyWithPayLimit = true;
    EXPECT_EQ(reports.Balance(alpha, all, now), Money::fromKopecks(30000));
    all.onlyWithPayLimit = false;
    // The order of firm 2 now adds its 999: 1750 + 999 = 2749.
    all.allFirms = true;
    EXPECT_EQ(reports.Balance(alpha, all, now), Money::fromKopecks(150000 - 30000 + 25000 + 30000 + 99900));

    // March: the order paid on 10.04 still owed; the part payment of April
    // not counted; the reference is the end of March, past the due date.
    DebtOptions m;
    m.firmId = 1;
    m.allPeriod = false;
    m.begin = QDate(2023, 3, 1);
    m.end = QDate(2023, 3, 31);
    // The reference date is handed in, not read from the clock. 1500 - 200 + 300 + 400 = 2000; the
    // 250 order is out because it starts on 02.04.
    EXPECT_EQ(reports.Balance(alpha, m, QDateTime(m.end, QTime(0, 0))), Money::fromKopecks(150000 - 20000 + 30000 + 40000));
    // A one-day period is written as that day.
    m.end = m.begin;
    EXPECT_EQ(reports.Build({}, m).periodText, QStringLiteral("за 01.03.2023"));
}

TEST_P(DebtReportsTest, ACreditorBalanceTakesTheStagesAndTheDirectPayments)
{
    order({.client = alpha, .sum = 100000, .performer = 70000, .start = at(3, 2)});
    // Here the client's 1000 went to the performer, whose share is 700, so it holds 300 too much
    // and the balance falls by that.
    order({.client = alpha, .sum = 100000, .performer = 70000, .start = at(3, 3), .nalToWorker = true});
    // A performer sum of 0 on the order itself leaves the stage as the one thing this order adds.
    const int o = order({.client = beta, .sum = 50000, .performer = 0, .start = at(3, 4)});
    row(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, ИспСум, ИспОпл, ИспСрок) values (:ID, :И, :С, :Нет, :Нет)"),
        {{QStringLiteral("ID"), o}, {QStringLiteral("И"), carrier}, {QStringLiteral("С"), money(12000)},
         {QStringLiteral("Нет"), db().dialect().GetBool(false)}});
    DebtReports reports(ctx, DebtSide::Creditor);
    DebtOptions all;
    all.firmId = 1;
    // 700 owed, 300 the performer took from the client beyond its share, 120 the stage.
    EXPECT_EQ(reports.Balance(carrier, all, ctx.clock().now()), Money::fromKopecks(70000 - 30000 + 12000));
}

TEST_P(DebtReportsTest, TheWorkbookLaysTheReportOut)
{
    order({.client = alpha, .sum = 150000, .start = at(3, 2)});
    DebtReports reports(ctx, DebtSide::Debtor);
    DebtOptions o;
    o.firmId = 1;
    o.maxDebt = true;
    const QList<DebtParty> parties = reports.Parties();
    ASSERT_EQ(parties.size(), 2);
    const DebtReport r = reports.Build(parties, o);  // Beta owes nothing: left out
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].manager, QStringLiteral("Иванов И."));
    EXPECT_EQ(r.periodText, QStringLiteral("за весь период"));

    // Read back through the document layer.
    const office::Workbook saved = office::Workbook::fromData(reports.Workbook(r, o).toData());
    // A second trip through the document layer: what is checked below has survived being loaded
    // and written again.
    office::Workbook book = office::Workbook::fromData(saved.toData());
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Дебет по клиентам"));
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("Дебиторская задолженность по клиентам\nза весь период\nпо состоянию на 20.03.2023"));
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 4);
    EXPECT_EQ(s.text({2, 1}), QStringLiteral("Клиент"));
    EXPECT_EQ(s.text({2, 4}), QStringLiteral("Менеджер"));
    EXPECT_EQ(s.fill({2, 1}), office::Color::fromBgr(15921906));
    EXPECT_EQ(s.text({3, 1}), QStringLiteral("Альфа"));
    // std::get throws if the cell holds text, so this also proves that the debt was written as a
    // number.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({3, 2})), 1500.0);
    EXPECT_EQ(s.numberFormat({3, 2}), QStringLiteral("0.00"));
    // 1500 over the maximum of 1000: red and bold.
    EXPECT_EQ(s.font({3, 2}).color, (office::Color{255, 0, 0}));
    EXPECT_EQ(s.font({3, 2}).bold, true);
    // With one party in row 3 the total is in row 5; with none, as checked further down, it is in
    // row 4.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 2})), 1500.0);
    EXPECT_EQ(s.font({5, 2}).bold, true);

    // Without the maximum-debt option the manager moves to C and the title
    // shrinks with it; no row at all: the total in B4.
    o.maxDebt = false;
    const DebtReport none = reports.Build({}, o);
    office::Workbook plain = office::Workbook::fromData(reports.Workbook(none, o).toData());
    office::Sheet& p = plain.sheet(1);
    EXPECT_EQ(p.text({2, 3}), QStringLiteral("Менеджер"));
    ASSERT_TRUE(p.mergedArea({1, 1}));
    EXPECT_EQ(p.mergedArea({1, 1})->last.col, 3);
    EXPECT_DOUBLE_EQ(std::get<double>(p.value({4, 2})), 0.0);
    EXPECT_EQ(p.font({4, 2}).bold, true);
}

KV_INSTANTIATE_DB_TEST(DebtReportsTest);
