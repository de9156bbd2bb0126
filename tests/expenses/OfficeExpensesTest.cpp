// The office expenses on both databases: entries make the month amounts, the
// month, quarter and year sums follow, cost lines make an entry's sum, the
// order figures and the transport expenses of a period, and the two reports
// read back against independent statements of the test.
#include "ExpensesFixture.h"

#include "expenses/ExpenseReports.h"
#include "expenses/OfficeExpenses.h"
#include "platform/office/Converter.h"
#include "support/Contender.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kv;
using test::rub;

class OfficeExpensesTest : public test::ExpensesDbTest {
protected:
    void SetUp() override
    {
        ExpensesDbTest::SetUp();
        firm = addFirm(QStringLiteral("Альфа"), QStringLiteral("ООО \"Альфа\""));
        other = addFirm(QStringLiteral("Бета"));
        rent = addKind(QStringLiteral("Аренда"), 2);
        phone = addKind(QStringLiteral("Связь"), 2);
        fuel = addKind(QStringLiteral("Топливо"), 3);
    }
    int entry(int item, int firmId, int year, int month, double sum, int day = 5)
    {
        OfficeExpenseStore store(ctx);
        BookEntry e;
        e.MonthID = store.MonthRow(item, firmId, year, month);
        e.Date = QDate(year, month, day);
        e.Sum = rub(sum);
        e.Description = QStringLiteral("расход");
        EXPECT_FALSE(store.SaveEntry(e, true, QStringLiteral("x")));
        return e.ID;
    }
    // The test's own sum of the book entries of an item, firm and months.
    Money bookSum(int item, int firmId, int year, QList<int> months)
    {
        Money total;
        for (int m : months)
            total += sumOf(QStringLiteral("select sum(СуммаРасхода) from РасходКнига, Расходные_М where М_ID=Расходные_М.ID"
                                          " and Расход_ID=:I and Фир_ID=:F and ДатаРасхода>=:A and ДатаРасхода<:B"),
                           {{"I", item}, {"F", firmId}, {"A", QDateTime(QDate(year, m, 1), QTime(0, 0))},
                            {"B", QDateTime(QDate(year, m, 1).addMonths(1), QTime(0, 0))}});
        return total;
    }
    int firm = 0, other = 0, rent = 0, phone = 0, fuel = 0;
    test::TempDir dir;
};
KV_INSTANTIATE_DB_TEST(OfficeExpensesTest);

TEST_P(OfficeExpensesTest, EntriesMakeTheMonthQuarterAndYearSums)
{
    entry(rent, firm, 2026, 1, 10000.10);
    entry(rent, firm, 2026, 1, 0.20, 31);
    entry(rent, firm, 2026, 2, 333.33);
    entry(rent, firm, 2026, 5, 0.01);
    entry(rent, firm, 2026, 12, 1234.99);
    entry(rent, other, 2026, 1, 777);
    entry(rent, firm, 2025, 12, 55);
    entry(phone, firm, 2026, 1, 12.34);

    OfficeExpenseStore store(ctx);
    for (int index = 0; index <= 16; ++index) {
        const Money expected = bookSum(rent, firm, 2026, OfficePeriodMonths(index));
        EXPECT_EQ(store.ItemAmount(rent, firm, 2026, index), expected) << index;
    }
    struct Case {
        int index;
        double expected;
    };
    for (const Case& c : QList<Case>{{0, 10000.30}, {1, 333.33}, {2, 0}, {12, 11568.63}, {13, 10333.63}, {14, 0.01},
                                      {15, 0}, {16, 1234.99}})
        EXPECT_EQ(store.ItemAmount(rent, firm, 2026, c.index), rub(c.expected)) << c.index;
    EXPECT_EQ(store.ItemAmount(rent, other, 2026, 0), rub(777));
    EXPECT_EQ(store.ItemAmount(rent, firm, 20, 12), Money());  // a partial year
    const QList<Money> months = store.ItemMonths(rent, firm, 2026);
    EXPECT_EQ(months[0], rub(10000.30));
    EXPECT_EQ(months[11], rub(1234.99));
    // One month row per item, month and firm.
    EXPECT_EQ(store.MonthRow(rent, firm, 2026, 1), store.MonthRow(rent, firm, 2026, 1));
}

TEST_P(OfficeExpensesTest, TheMonthAmountFollowsItsEntriesAndCostLines)
{
    OfficeExpenseStore store(ctx);
    const int month = store.MonthRow(rent, firm, 2026, 3);
    BookEntry e;
    e.MonthID = month;
    e.Date = QDate(2026, 3, 7);
    // A closing store refuses a zero sum; a quiet one takes it.
    EXPECT_EQ(store.SaveEntry(e, true, QStringLiteral("Аренда (Март 2026)")).html, QStringLiteral("Отсутствует <b>сумма расхода</b>."));
    ASSERT_FALSE(store.SaveEntry(e, false, QStringLiteral("Аренда (Март 2026)")));
    ASSERT_NE(e.ID, 0);
    // The day is stored without its time.
    EXPECT_EQ(cell(QStringLiteral("РасходКнига"), QStringLiteral("ДатаРасхода"), e.ID).toDateTime().time(), QTime(0, 0));

    CostLine a;
    a.EntryID = e.ID;
    EXPECT_EQ(store.SaveLine(a, QString()).html, QStringLiteral("Отсутствует <b>наименование</b>."));
    a.Name = QStringLiteral("Офис");
    EXPECT_EQ(store.SaveLine(a, QString()).html, QStringLiteral("Отсутствует <b>цена</b>."));
    a.Price = rub(100.05);
    ASSERT_FALSE(store.SaveLine(a, QString()));
    EXPECT_EQ(store.Entries(month).first().Sum, rub(100.05));
    CostLine b = a;
    b.ID = 0;
    b.Price = rub(-100.05);
    ASSERT_FALSE(store.SaveLine(b, QString()));
    // Lines summing to zero leave the entry's sum as it is.
    EXPECT_EQ(store.ApplyLines(e.ID), Money());
    EXPECT_EQ(store.Entries(month).first().Sum, rub(100.05));
    b.Price = rub(0.50);
    ASSERT_FALSE(store.SaveLine(b, QString()));
    EXPECT_EQ(store.Entries(month).first().Sum, rub(100.55));
    EXPECT_EQ(store.MonthAmount(month), rub(100.55));

    BookEntry second;
    second.MonthID = month;
    second.Date = QDate(2026, 3, 7);
    second.Sum = rub(1000);
    ASSERT_FALSE(store.SaveEntry(second, true, QString()));
    EXPECT_EQ(store.MonthAmount(month), rub(1100.55));
    // Entries of one day in the order they were stored.
    EXPECT_EQ(store.Entries(month).last().ID, second.ID);

    // Deleting a line: the rest make the sum; deleting the last one
    // unlocks it and the stored sum stays.
    ASSERT_FALSE(store.DeleteLine(b, QString()));
    EXPECT_EQ(store.MonthAmount(month), rub(1100.05));
    ASSERT_FALSE(store.DeleteLine(a, QString()));
    EXPECT_EQ(store.ApplyLines(e.ID), Money());
    EXPECT_EQ(store.MonthAmount(month), rub(1100.05));

    ASSERT_FALSE(store.DeleteEntry(second, QString()));
    ASSERT_FALSE(store.DeleteEntry(store.Entries(month).first(), QString()));
    EXPECT_EQ(store.MonthAmount(month), Money());

    // Without the rights nothing is written.
    ctx.rights().ACCESS_OPERATION_EXPEN_NEW = false;
    BookEntry refused;
    refused.MonthID = month;
    refused.Sum = rub(1);
    EXPECT_TRUE(store.SaveEntry(refused, true, QString()));
    EXPECT_EQ(refused.ID, 0);
}

// Two workstations store an entry of one item's month at the same time: the
// second waits for the first and counts it, so the month amount is the sum
// of both (each counted only its own and the later one wrote its sum over
// the other's).
TEST_P(OfficeExpensesTest, EntriesStoredAtOnceOnTwoWorkstationsBothCountInTheMonth)
{
    OfficeExpenseStore store(ctx);
    const int month = store.MonthRow(rent, firm, 2026, 3);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        BookEntry mine;
        mine.MonthID = month;
        mine.Date = QDate(2026, 3, 2);
        mine.Sum = rub(400);
        ASSERT_FALSE(store.SaveEntry(mine, true, QStringLiteral("Аренда (Март 2026)")));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_OPERATION_EXPEN_NEW = true;
            BookEntry theirs;
            theirs.MonthID = month;
            theirs.Date = QDate(2026, 3, 3);
            theirs.Sum = rub(600);
            if (const Refusal r = OfficeExpenseStore(c).SaveEntry(theirs, true, QStringLiteral("Аренда (Март 2026)")))
                throw std::runtime_error(r.html.toStdString());
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(bookSum(rent, firm, 2026, {3}), rub(1000));
    EXPECT_EQ(store.ItemAmount(rent, firm, 2026, 2), bookSum(rent, firm, 2026, {3}));
}

// Two workstations open the book of an item's month that has none yet at
// the same time: both get the one month row, so every entry shows in the
// book (a second row kept the other's entries out of the book shown).
TEST_P(OfficeExpensesTest, ABookOpenedAtOnceOnTwoWorkstationsIsOneBook)
{
    OfficeExpenseStore store(ctx);
    auto observer = tdb().openSecond();
    int mine = 0;
    std::atomic<int> theirs = 0;
    {
        db::Transaction hold(ctx.db());
        mine = store.MonthRow(phone, firm, 2026, 7);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            theirs = OfficeExpenseStore(c).MonthRow(phone, firm, 2026, 7);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_NE(mine, 0);
    EXPECT_EQ(theirs, mine);
    db::Query rows(db(), QStringLiteral("select count(*) as N from Расходные_М where Расход_ID=:I and Фир_ID=:F"));
    rows.bind(QStringLiteral("I"), phone).bind(QStringLiteral("F"), firm).open();
    EXPECT_EQ(rows.integer(QStringLiteral("N")), 1);
}

TEST_P(OfficeExpensesTest, AnEntryOrLineDeletedOnAnotherWorkstationIsNotSavedIntoNothing)
{
    OfficeExpenseStore store(ctx);
    const int month = store.MonthRow(rent, firm, 2026, 4);
    BookEntry e;
    e.MonthID = month;
    e.Date = QDate(2026, 4, 2);
    e.Sum = rub(500);
    ASSERT_FALSE(store.SaveEntry(e, true, QStringLiteral("Аренда (Апрель 2026)")));
    CostLine line;
    line.EntryID = e.ID;
    line.Name = QStringLiteral("Офис");
    line.Price = rub(500);
    ASSERT_FALSE(store.SaveLine(line, QString()));
    auto count = [&](const QString& table) {
        db::Query n(db(), QStringLiteral("select count(*) as N from %1").arg(table));
        n.open();
        return n.integer(QStringLiteral("N"));
    };

    // Another workstation deletes the line while its card is open.
    db::Query(db(), QStringLiteral("delete from Затраты where ID=:ID")).bind(QStringLiteral("ID"), line.ID).exec();
    line.Price = rub(700);
    Refusal r = store.SaveLine(line, QString());
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Затрата <b>удалена</b> другим пользователем.");
    EXPECT_EQ(count(QStringLiteral("Затраты")), 0);

    // ... and then the entry: its card is not saved, nor a new line of it.
    db::Query(db(), QStringLiteral("delete from РасходКнига where ID=:ID")).bind(QStringLiteral("ID"), e.ID).exec();
    CostLine fresh;
    fresh.EntryID = e.ID;
    fresh.Name = QStringLiteral("Склад");
    fresh.Price = rub(300);
    r = store.SaveLine(fresh, QString());
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Расход <b>удален</b> другим пользователем.");
    EXPECT_EQ(fresh.ID, 0);
    EXPECT_EQ(count(QStringLiteral("Затраты")), 0);
    e.Sum = rub(800);
    e.Description = QStringLiteral("за апрель");
    r = store.SaveEntry(e, true, QStringLiteral("Аренда (Апрель 2026)"));
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Расход <b>удален</b> другим пользователем.");
    EXPECT_EQ(count(QStringLiteral("РасходКнига")), 0);
    EXPECT_EQ(logActions().count("Редактирование расхода Аренда (Апрель 2026)"), 0);
}

// A cost line added to an entry on one workstation while another of its
// lines is deleted on another: the entry's sum (and the month amount) is
// that of the lines left, both changes counted (the deletion counted the
// lines without the one added meanwhile and wrote its sum over the other's).
TEST_P(OfficeExpensesTest, CostLinesChangedAtOnceOnTwoWorkstationsBothCountInTheEntry)
{
    OfficeExpenseStore store(ctx);
    const int month = store.MonthRow(rent, firm, 2026, 8);
    BookEntry e;
    e.MonthID = month;
    e.Date = QDate(2026, 8, 3);
    e.Sum = rub(1);
    ASSERT_FALSE(store.SaveEntry(e, true, QStringLiteral("Аренда (Август 2026)")));
    auto line = [&](const QString& name, double price) {
        CostLine l;
        l.EntryID = e.ID;
        l.Name = name;
        l.Price = rub(price);
        EXPECT_FALSE(store.SaveLine(l, QString()));
        return l;
    };
    const CostLine office = line(QStringLiteral("Офис"), 100.10);
    line(QStringLiteral("Склад"), 200.20);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        line(QStringLiteral("Охрана"), 50.05);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_OPERATION_EXPEN_EDIT = true;
            if (const Refusal r = OfficeExpenseStore(c).DeleteLine(office, QString()))
                throw std::runtime_error(r.html.toStdString());
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    const Money lines = sumOf(QStringLiteral("select sum(Цена) from Затраты where Расход_ID=:E"), {{"E", e.ID}});
    EXPECT_EQ(lines, rub(250.25));
    EXPECT_EQ(Money::fromVariant(cell(QStringLiteral("РасходКнига"), QStringLiteral("СуммаРасхода"), e.ID)), lines);
    EXPECT_EQ(store.MonthAmount(month), lines);
    EXPECT_EQ(store.ItemAmount(rent, firm, 2026, 7), bookSum(rent, firm, 2026, {8}));
}

// An entry card shows the sum of its cost lines as it read them; a line
// added meanwhile elsewhere (another workstation, another card of the
// entry) is not undone when the card is saved for its date or description:
// the entry keeps the sum of its lines.
TEST_P(OfficeExpensesTest, AnEntrySavedKeepsTheSumOfItsLinesChangedElsewhere)
{
    OfficeExpenseStore store(ctx);
    const int month = store.MonthRow(phone, firm, 2026, 9);
    BookEntry e;
    e.MonthID = month;
    e.Date = QDate(2026, 9, 1);
    ASSERT_FALSE(store.SaveEntry(e, false, QStringLiteral("Связь (Сентябрь 2026)")));
    CostLine a;
    a.EntryID = e.ID;
    a.Name = QStringLiteral("Интернет");
    a.Price = rub(1500.40);
    ASSERT_FALSE(store.SaveLine(a, QString()));
    // The card as it shows the entry now.
    BookEntry card = store.Entries(month).first();
    ASSERT_EQ(card.Sum, rub(1500.40));

    CostLine b;
    b.EntryID = e.ID;
    b.Name = QStringLiteral("Телефон");
    b.Price = rub(320.15);
    ASSERT_FALSE(store.SaveLine(b, QString()));

    card.Description = QStringLiteral("за сентябрь");
    card.Date = QDate(2026, 9, 2);
    ASSERT_FALSE(store.SaveEntry(card, true, QStringLiteral("Связь (Сентябрь 2026)")));
    const Money lines = sumOf(QStringLiteral("select sum(Цена) from Затраты where Расход_ID=:E"), {{"E", e.ID}});
    EXPECT_EQ(lines, rub(1820.55));
    EXPECT_EQ(Money::fromVariant(cell(QStringLiteral("РасходКнига"), QStringLiteral("СуммаРасхода"), e.ID)), lines);
    EXPECT_EQ(card.Sum, lines);
    EXPECT_EQ(cell(QStringLiteral("РасходКнига"), QStringLiteral("ОписаниеРасхода"), e.ID).toString(), QStringLiteral("за сентябрь"));
    EXPECT_EQ(store.MonthAmount(month), lines);
    EXPECT_EQ(store.ItemAmount(phone, firm, 2026, 8), bookSum(phone, firm, 2026, {9}));

    // Lines summing to zero leave the sum typed on the card.
    b.Price = rub(-1500.40);
    ASSERT_FALSE(store.SaveLine(b, QString()));
    card.Sum = rub(99.99);
    ASSERT_FALSE(store.SaveEntry(card, true, QStringLiteral("Связь (Сентябрь 2026)")));
    EXPECT_EQ(store.MonthAmount(month), rub(99.99));
    EXPECT_EQ(card.Sum, rub(99.99));
}

TEST_P(OfficeExpensesTest, OrderFiguresAndTransportExpensesOfAPeriod)
{
    addOrder(firm, QDate(2026, 4, 1), rub(1000), rub(600), rub(100), rub(50), rub(250), true);
    addOrder(firm, QDate(2026, 4, 30), rub(500.55), rub(300), rub(0), rub(0), rub(200.55));
    addOrder(other, QDate(2026, 4, 10), rub(700), rub(400), rub(10), rub(0), rub(290), false, firm);
    addOrder(firm, QDate(2026, 4, 11), rub(9999), rub(1), rub(1), rub(1), rub(1), true, 0, -5);  // in the trash
    addOrder(firm, QDate(2026, 8, 1), rub(10), rub(5), rub(0), rub(0), rub(5));

    OfficeExpenseStore store(ctx);
    OfficeOptions o;
    OrderFigures april = store.Orders(firm, 2026, 3, o);
    EXPECT_EQ(april.orders, 2);
    EXPECT_EQ(april.total, rub(1500.55));
    EXPECT_EQ(april.worker, rub(900));
    EXPECT_EQ(april.disp, rub(100));
    EXPECT_EQ(april.bonus, rub(50));
    EXPECT_EQ(april.profit, rub(450.55));
    // Paid only: the sums follow their marks, the count does not.
    o.orderPay = true;
    OrderFigures paid = store.Orders(firm, 2026, 3, o);
    EXPECT_EQ(paid.orders, 2);
    EXPECT_EQ(paid.total, rub(1000));
    EXPECT_EQ(paid.worker, Money());
    EXPECT_EQ(paid.profit, rub(250));
    // The performer's own firm: its orders count for the performers, and
    // the income is the difference.
    o.orderPay = false;
    o.useWorkerFirm = true;
    OrderFigures worker = store.Orders(firm, 2026, 3, o);
    EXPECT_EQ(worker.worker, rub(1300));
    EXPECT_EQ(worker.profit, worker.total - worker.worker - worker.disp - worker.bonus);
    EXPECT_EQ(store.Orders(firm, 2026, kPeriodYear, {}).orders, 3);
    EXPECT_EQ(store.Orders(firm, 2026, 14, {}).orders, 2);  // the second quarter

    // Transport expenses of the firm by the day of the expense.
    auto trans = [&](int firmId, const QDate& d, double cost) {
        insert(QStringLiteral("insert into ТрансРасход (Фирма_ID, ДатаРасхода, Стоимость, Авто_ID, ТипЗатрат_ID) values (:F, :D, :C, 1, :K)"),
               {{"F", firmId}, {"D", QDateTime(d, QTime(15, 0))}, {"C", QVariant::fromValue(rub(cost))}, {"K", fuel}});
    };
    trans(firm, QDate(2026, 4, 30), 99.99);
    trans(firm, QDate(2026, 5, 1), 0.01);
    trans(other, QDate(2026, 4, 3), 5);
    EXPECT_EQ(store.Transport(firm, 2026, 3), rub(99.99));
    EXPECT_EQ(store.Transport(firm, 2026, 14), rub(100));
    EXPECT_EQ(store.Transport(firm, 2026, kPeriodYear), rub(100));
}

TEST_P(OfficeExpensesTest, TheReportsReadBackAgainstTheBook)
{
    entry(rent, firm, 2026, 2, 1500.25);
    entry(rent, firm, 2026, 11, 99.75);
    entry(phone, firm, 2026, 2, 10);
    addOrder(firm, QDate(2026, 2, 3), rub(3000), rub(1000), rub(200), rub(100), rub(1700));
    OfficeExpenseStore store(ctx);

    // The year report: the stored amounts by month, their totals and the
    // year's figures.
    OfficeYearSheet y;
    y.firmFullName = FirmFullName(ctx, firm);
    y.year = QStringLiteral("2026");
    for (const OfficeItem& item : store.Items(false))
        y.items.append({item.Name, store.ItemMonths(item.ID, firm, 2026)});
    for (int k = 0; k < 12; ++k)
        y.transport.append(store.Transport(firm, 2026, k));
    y.figures = store.Orders(firm, 2026, kPeriodYear, {});
    // A step an item row, told as each is written.
    QList<std::pair<int, int>> steps;
    const ReportRowProgress record = [&steps](int done, int total) { steps.append({done, total}); };
    const QString path = dir.path() + QStringLiteral("/year.xlsx");
    OfficeYearWorkbook(y, record).save(path);
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    office::Workbook book = office::Workbook::open(path);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Хозрасходы"));
    EXPECT_TRUE(s.text({1, 1}).startsWith(QStringLiteral("ООО \"Альфа\"\nХозяйственные расходы\n2026")));
    EXPECT_EQ(s.text({2, 3}), QStringLiteral("Февраль"));
    EXPECT_EQ(s.text({3, 1}), QStringLiteral("Аренда"));
    EXPECT_EQ(std::get<double>(s.value({3, 3})), bookSum(rent, firm, 2026, {2}).toDouble());
    EXPECT_EQ(std::get<double>(s.value({3, 14})), bookSum(rent, firm, 2026, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).toDouble());
    EXPECT_EQ(s.numberFormat({3, 3}), QStringLiteral("0.00"));
    const int n = 2;
    EXPECT_EQ(s.text({n + 3, 1}), QStringLiteral("Хозрасходы:"));
    const Money grand = sumOf(QStringLiteral("select sum(СуммаРасхода) from РасходКнига"), {});
    EXPECT_EQ(std::get<double>(s.value({n + 3, 14})), grand.toDouble());
    EXPECT_EQ(s.text({n + 6, 1}), QStringLiteral("ЗАКАЗОВ:"));
    EXPECT_EQ(std::get<double>(s.value({n + 6, 2})), 1.0);
    EXPECT_EQ(std::get<double>(s.value({n + 13, 2})), 1700.0);
    EXPECT_EQ(std::get<double>(s.value({n + 18, 2})), (rub(1700) - grand).toDouble());
    EXPECT_TRUE(s.font({n + 18, 1}).bold.value_or(false));

    // The month report: what the window shows.
    OfficeMonthSheet m;
    m.firmFullName = y.firmFullName;
    m.year = QStringLiteral("2026");
    m.month = QStringLiteral("Февраль");
    m.sumTitle = QStringLiteral("Сумма, руб.");
    m.items = {{QStringLiteral("Аренда"), store.ItemAmount(rent, firm, 2026, 1)}, {QStringLiteral("Связь"), store.ItemAmount(phone, firm, 2026, 1)}};
    m.figures = store.Orders(firm, 2026, 1, {});
    m.expenses = m.items[0].second + m.items[1].second;
    m.result = m.figures.profit - m.expenses;
    const QString monthPath = dir.path() + QStringLiteral("/month.xlsx");
    steps.clear();
    OfficeMonthWorkbook(m, record).save(monthPath);
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    office::Workbook mb = office::Workbook::open(monthPath);
    office::Sheet& ms = mb.sheet(1);
    EXPECT_EQ(ms.text({2, 2}), QStringLiteral("Сумма, руб."));
    EXPECT_EQ(std::get<double>(ms.value({3, 2})), bookSum(rent, firm, 2026, {2}).toDouble());
    EXPECT_EQ(ms.text({n + 16, 1}), QStringLiteral("ПРИБЫЛЬ:"));
    EXPECT_EQ(std::get<double>(ms.value({n + 16, 2})), (rub(1700) - bookSum(rent, firm, 2026, {2}) - rub(10)).toDouble());
    EXPECT_EQ(ms.numberFormat({n + 5, 2}), QStringLiteral("#,##0.00"));
    ASSERT_TRUE(ms.mergedArea({1, 1}).has_value());
}

TEST_P(OfficeExpensesTest, TheTransportListAndTheBookOpenInLibreOfficeWithTheirWholeTexts)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "the files do not depend on the database";
    const QString longTitle = QStringLiteral("Замена масла, фильтров и тормозных колодок на заднем мосту после рейса в Новосибирск");
    TransExpenseRow r;
    r.ID = 1;
    r.Date = QDate(2026, 6, 1);
    r.Supplier = QStringLiteral("Автосервис \"Колесо\"");
    r.Kind = QStringLiteral("Ремонт");
    r.Title = longTitle;
    r.Cost = rub(12345.67);
    const QString xlsx = dir.path() + QStringLiteral("/Транспортные расходы.xlsx");
    TransExpensesListWorkbook(ctx, {r}, QStringLiteral("Альфа")).save(xlsx);
    BookEntry e;
    e.Date = QDate(2026, 6, 2);
    e.Sum = rub(999.99);
    e.Description = longTitle;
    const QString book = dir.path() + QStringLiteral("/Хозрасходы.xlsx");
    ExpenseBookWorkbook(QStringLiteral("Альфа"), QStringLiteral("Июнь 2026 — Аренда"), {e}).save(book);
    auto pdfOf = [](QString file) { return file.replace(QStringLiteral(".xlsx"), QStringLiteral(".pdf")); };
    office::Converter converter;
    EXPECT_EQ(converter.convert({{xlsx, pdfOf(xlsx)}, {book, pdfOf(book)}}), (QStringList{QString(), QString()}));
    for (const QString& file : {xlsx, book}) {
        const QString pdf = pdfOf(file);
        const QString text = test::pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Альфа"))) << file.toStdString();
        EXPECT_TRUE(text.contains(longTitle)) << file.toStdString() << "\n" << text.toStdString();
    }
}
