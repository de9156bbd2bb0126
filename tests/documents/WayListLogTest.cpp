/*
 * Checks the way list journal, the lookups behind the way list dialog and the journal of proxies
 * against one set of rows that the shared fixture seeds, with IDs such as w1 or o3. The journal
 * tests load rows through a filter and hand them on to be deleted, withdrawn or written to a
 * register; the dialog tests go from names to IDs, orders and a count. Expected totals rest on
 * five way lists and four orders, so a row added to the fixture shifts them. Some seeded names
 * contain quotes, percent signs or SQL words and must behave as plain text.
 */
#include "WayListFixture.h"

#include "documents/ProxyListLog.h"
#include "documents/WayListLog.h"
#include "documents/WayListSetup.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// which way lists were found.
QList<int> idsOf(const QList<WayListLogRow>& rows)
{
    QList<int> out;
    for (const WayListLogRow& r : rows)
        out << r.id;
    return out;
}

}  // namespace

class WayListLogTest : public test::WayListDataTest {};

// The journal's filters: firm, period (whole days), performer and form; a
// way list whose driver is gone is listed all the same (to be deleted).
TEST_P(WayListLogTest, FiltersTheWayLists)
{
    // A performer or form of 0 sets no restriction: the March case returns w1 and w2 together,
    // though they belong to different performers. from and to both count as part of the period.
    struct Case {
        const char* what;
        int firm;
        QDate from, to;
        int performer;
        int form;
        QList<int> expected;
    };
    // w4 dates from 30 December 2022, w5 from 12 March and w2 from 15 March 2023. The result is
    // not sorted by day: w2 stands before w5 although its day is later, and the lists expected
    // below depend on that.
    const QList<Case> cases = {
        {"firm 1, March", 1, QDate(2023, 3, 1), QDate(2023, 3, 31), 0, 0, {w1, w2, w5}},
        {"the day of the one without driver", 1, QDate(2023, 3, 12), QDate(2023, 3, 12), 0, 0, {w5}},
        {"firm 2, March", firm2, QDate(2023, 3, 1), QDate(2023, 3, 31), 0, 0, {w3}},
        {"the last day counts whole", 1, QDate(2023, 3, 15), QDate(2023, 3, 15), 0, 0, {w2}},
        {"the year before", 1, QDate(2022, 1, 1), QDate(2022, 12, 31), 0, 0, {w4}},
        {"a performer", 1, QDate(2022, 1, 1), QDate(2023, 12, 31), p1, 0, {w1, w4, w5}},
        {"a performer with quotes", 1, QDate(2022, 1, 1), QDate(2023, 12, 31), p2, 0, {w2}},
        {"a form", 1, QDate(2022, 1, 1), QDate(2023, 12, 31), 0, 8, {w2}},
        {"a form nobody used", 1, QDate(2022, 1, 1), QDate(2023, 12, 31), 0, 5, {}},
        {"performer and form", 1, QDate(2022, 1, 1), QDate(2023, 12, 31), p1, 3, {w4}},
    };
    // One log serves the whole table of cases, so nothing of a filter may linger from one Load to
    // the next.
    WayListLog log(ctx);
    for (const Case& c : cases) {
        WayListLogFilter f;
        f.firmId = c.firm;
        f.from = c.from;
        f.to = c.to;
        f.performerId = c.performer;
        f.form = c.form;
        EXPECT_EQ(idsOf(log.Load(f)), c.expected) << c.what;
    }
    WayListLogFilter f;
    f.firmId = 1;
    f.from = QDate(2023, 3, 15);
    f.to = QDate(2023, 3, 15);
    const QList<WayListLogRow> rows = log.Load(f);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].number, QStringLiteral("12"));
    EXPECT_EQ(rows[0].date, QDate(2023, 3, 15));
    EXPECT_EQ(rows[0].driver, QStringLiteral("O'Hara; drop table Заказы"));
    EXPECT_EQ(rows[0].brand, QStringLiteral("Volvo"));
    EXPECT_EQ(rows[0].plate, QStringLiteral("В001ОР"));
    // w2 has form 8, which is captioned ЭСМ-2. The values 0 and 9 lie on either side of the forms
    // that have a caption and give an empty string.
    EXPECT_EQ(WayListLog::FormCaption(rows[0].form), QStringLiteral("ЭСМ-2"));
    EXPECT_EQ(WayListLog::FormCaption(0), QString());
    EXPECT_EQ(WayListLog::FormCaption(9), QString());
    // Narrows the period to w5, whose driver's row is gone. The row still comes back with its
    // plate, which depends on the vehicle and not on the driver; just the driver's name is empty.
    f.from = f.to = QDate(2023, 3, 12);
    const QList<WayListLogRow> gone = log.Load(f);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0].driver, QString());
    EXPECT_EQ(gone[0].plate, QStringLiteral("А123ВС77"));
}

// The performer list holds the active ones with a name; the search strings
// among them are plain names.
TEST_P(WayListLogTest, PerformersAreTheActiveOnes)
{
    QStringList names;
    for (const auto& [id, name] : WayListLog(ctx).Performers())
        names << name;
    EXPECT_TRUE(names.contains(QStringLiteral("ИП O'Neil 100%_")));
    EXPECT_TRUE(names.contains(QStringLiteral("Перевозчик' or '1'='1")));
    EXPECT_FALSE(names.contains(QStringLiteral("Архивный")));
    EXPECT_FALSE(names.contains(QString()));
}

// "Все": from the firm's (and performer's) first way list to its last;
// today when there is none.
TEST_P(WayListLogTest, AllDatesSpanTheFirmsWayLists)
{
    WayListLog log(ctx);
    // The performer comes first and the firm second, and a performer of 0 takes in the whole firm.
    // The span runs from w4 to w2. p3 has no way list at firm 1, so both ends fall on the test's
    // today, 20 March 2023.
    EXPECT_EQ(log.AllDates(0, 1), qMakePair(QDate(2022, 12, 30), QDate(2023, 3, 15)));
    EXPECT_EQ(log.AllDates(p2, 1), qMakePair(QDate(2023, 3, 15), QDate(2023, 3, 15)));
    EXPECT_EQ(log.AllDates(p3, 1), qMakePair(QDate(2023, 3, 20), QDate(2023, 3, 20)));
    QDate from, to;
    // Presets are reckoned from the day passed in, not from the clock. For 20 March 2023 preset 4
    // gives 1 April to 30 June, the second quarter, which lies wholly ahead of that day; preset 1
    // starts on 13 March, seven days back. An unknown preset such as 8 returns false.
    ASSERT_TRUE(WayListLog::PresetDays(4, QDate(2023, 3, 20), &from, &to));
    EXPECT_EQ(qMakePair(from, to), qMakePair(QDate(2023, 4, 1), QDate(2023, 6, 30)));
    ASSERT_TRUE(WayListLog::PresetDays(1, QDate(2023, 3, 20), &from, &to));
    EXPECT_EQ(from, QDate(2023, 3, 13));
    EXPECT_FALSE(WayListLog::PresetDays(8, QDate(2023, 3, 20), &from, &to));
}

// Deleting gives the orders of the way lists free, removes the rows and
// logs each; without the right nothing changes.
TEST_P(WayListLogTest, DeleteReleasesTheOrders)
{
    WayListLog log(ctx);
    WayListLogFilter f;
    f.firmId = 1;
    f.from = QDate(2023, 3, 1);
    f.to = QDate(2023, 3, 31);
    const QList<WayListLogRow> rows = log.Load(f);
    ASSERT_EQ(idsOf(rows), (QList<int>{w1, w2, w5}));

    ctx.rights().ACCESS_DOC_WAYLIST_DEL = false;
    // The refusal is reported by the return value, not by an exception, and the five way lists are
    // still there. The same rows can therefore be passed again once the right is given.
    EXPECT_FALSE(log.Delete(rows));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Путевые")), 5);

    ctx.rights().ACCESS_DOC_WAYLIST_DEL = true;
    int notices = 0;
    // Connected after the refused attempt, so the counter covers the successful deletion alone.
    // Changes to other tables, such as the orders being released, are filtered out; three way
    // lists deleted must give exactly three notices.
    QObject::connect(&ctx.notices(), &ChangeNotifier::changed, [&notices](const Change& c) {
        if (c.table == QStringLiteral("Путевые"))
            ++notices;
    });
    EXPECT_TRUE(log.Delete(rows));
    // Of five way lists three are deleted, which leaves w3 of the other firm and w4 of the year
    // before.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Путевые")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ПутЛист<>0")), 1) << "the other firm's way list keeps its order";
    // count() hands back the number in the first column, so it serves here to read the link
    // itself: o3 must still point to w3.
    EXPECT_EQ(count(QStringLiteral("select ПутЛист from Заказы where ID=%1").arg(o3)), w3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Удаление путевого листа № 11'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Удаление путевого листа № 12'")), 1);
    EXPECT_EQ(notices, 3);
}

// A failure half-way (the second way list cannot be deleted) leaves every
// way list and order as it was.
TEST_P(WayListLogTest, DeleteIsOneTransaction)
{
    // The trigger refuses to delete w2 and lets the other rows go, written once for the server's
    // SQL dialect and once for SQLite's. w2 is the middle one of the three rows loaded, so a
    // deletion that committed row by row in that order would already have lost w1, and the counts
    // below would show it.
    if (db().isServer())
        db().exec(QStringLiteral("create trigger НеУдалять before delete on Путевые for each row "
                                 "begin if old.ID=%1 then signal sqlstate '45000' set message_text='нельзя'; end if; end").arg(w2));
    else
        db().exec(QStringLiteral("create trigger НеУдалять before delete on Путевые when old.ID=%1 "
                                 "begin select raise(abort, 'нельзя'); end").arg(w2));
    WayListLog log(ctx);
    WayListLogFilter f;
    f.firmId = 1;
    f.from = QDate(2023, 3, 1);
    f.to = QDate(2023, 3, 31);
    EXPECT_ANY_THROW(log.Delete(log.Load(f)));
    // EXPECT_ANY_THROW does not end the test, so the trigger is dropped even when no exception
    // came.
    db().exec(QStringLiteral("drop trigger НеУдалять"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Путевые")), 5);
    // Besides the way lists, the links of w1's two orders and the log entries must be back as
    // before: the log is written inside the same transaction, or an entry for w1 could survive.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ПутЛист=%1").arg(w1)), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие like 'Удаление путевого%'")), 0);
}

// The register "Журнал учета": the header as the form has it, one row per
// way list from row 4 with its number, day, driver and plate.
TEST_P(WayListLogTest, RegisterCells)
{
    WayListLog log(ctx);
    WayListLogFilter f;
    f.firmId = 1;
    f.from = QDate(2022, 1, 1);
    f.to = QDate(2023, 12, 31);
    const QList<WayListLogRow> rows = log.Load(f);
    ASSERT_EQ(rows.size(), 4);
    // The register is made from the loaded rows alone, without a log object, so what Load filtered
    // and sorted is what gets printed.
    office::Workbook book = WayListLog::Register(rows);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Журнал учета"));
    EXPECT_EQ(s.text({1, 3}), QStringLiteral("Водитель"));
    EXPECT_EQ(s.text({1, 6}), QStringLiteral("Подпись"));
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("\nНомер\nпутевого\nлиста")) << "kept by the merge";
    EXPECT_EQ(s.text({1, 5}), QStringLiteral("\nГаражный\nномер\nавтомобиля"));
    EXPECT_EQ(s.text({2, 3}), QStringLiteral("\nфамилия, имя, отчество"));
    EXPECT_EQ(s.text({2, 8}), QStringLiteral("бухгалтера\nи дата\nприемки\nпутевого\nлиста"));
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(s.text({3, c}), QString::number(c));
    const QList<office::Area> merges = s.merges();
    EXPECT_EQ(merges.size(), 6);
    // A2 belongs to a merge that begins in row 1, which is why the heading is read from row 1
    // above. value_or keeps an unmerged cell from being read through an empty optional.
    EXPECT_EQ(s.mergedArea({2, 1}).value_or(office::Area{}).first.row, 1);
    struct Line {
        int row;
        QString number, date, driver, plate;
    };
    // The rows follow the order of Load, not the date: number 14 of December 2022 stands below
    // number 12 of March 2023. Number 15 has no driver left and gets an empty cell, while column 4
    // stays empty in the four rows.
    const Line lines[] = {{4, QStringLiteral("11"), QStringLiteral("10.03.2023"), QStringLiteral("Петров П.П."), QStringLiteral("А123ВС77")},
                          {5, QStringLiteral("12"), QStringLiteral("15.03.2023"), QStringLiteral("O'Hara; drop table Заказы"), QStringLiteral("В001ОР")},
                          {6, QStringLiteral("14"), QStringLiteral("30.12.2022"), QStringLiteral("Петров П.П."), QStringLiteral("А123ВС77")},
                          {7, QStringLiteral("15"), QStringLiteral("12.03.2023"), QString(), QStringLiteral("А123ВС77")}};
    for (const Line& l : lines) {
        EXPECT_EQ(s.text({l.row, 1}), l.number);
        EXPECT_EQ(s.text({l.row, 2}), l.date);
        EXPECT_EQ(s.text({l.row, 3}), l.driver);
        EXPECT_EQ(s.text({l.row, 4}), QString());
        EXPECT_EQ(s.text({l.row, 5}), l.plate);
    }
    // Three header rows and four way lists end at row 7; a higher figure would mean something was
    // written below the table.
    EXPECT_EQ(s.usedRange()->last.row, 7);
    EXPECT_EQ(s.columnWidth(3), 35);
    EXPECT_TRUE(s.pageSetup().landscape.value_or(false));
}

KV_INSTANTIATE_DB_TEST(WayListLogTest);

class WayListSetupTest : public test::WayListDataTest {};

// The form proposed: that of the firm's last way list of the year.
TEST_P(WayListSetupTest, LastFormOfTheFirmsYear)
{
    WayListSetup setup(ctx);
    EXPECT_EQ(setup.LastForm(1, 2023), 1) << "the last recorded (w5), not the latest day (w2)";
    // With w5 gone, w1 and w2 are left for 2023 and the form proposed changes to w2's, 8. The firm
    // and the year each narrow the search, and 0 means there is no way list to go by, as in 2024.
    db().exec(QStringLiteral("delete from Путевые where ID=%1").arg(w5));
    EXPECT_EQ(setup.LastForm(1, 2023), 8);
    EXPECT_EQ(setup.LastForm(firm2, 2023), 2);
    EXPECT_EQ(setup.LastForm(1, 2022), 3);
    EXPECT_EQ(setup.LastForm(1, 2024), 0);
}

// Performers, their vehicles and drivers, found by names bound as values.
TEST_P(WayListSetupTest, ListsFollowTheChoice)
{
    WayListSetup setup(ctx);
    const QStringList performers = setup.Performers();
    EXPECT_TRUE(performers.contains(QStringLiteral("ИП O'Neil 100%_")));
    EXPECT_FALSE(performers.contains(QStringLiteral("Архивный")));
    EXPECT_EQ(setup.PerformerNote(QStringLiteral("ИП O'Neil 100%_")), QStringLiteral("Работает по вторникам"));
    EXPECT_EQ(setup.Vehicles(QStringLiteral("ИП O'Neil 100%_")), QStringList{QStringLiteral("ГАЗель [А123ВС77]")});
    // A vehicle is listed as its make with the number in square brackets, sorted by that text: MAN
    // before Volvo. This same text is what the lookups of drivers and vehicles below take as their
    // key.
    EXPECT_EQ(setup.Vehicles(QStringLiteral("Перевозчик' or '1'='1")),
              (QStringList{QStringLiteral("MAN [Е777КХ]"), QStringLiteral("Volvo [В001ОР]")}));
    // A percent sign is compared as a character and not as a pattern, so it finds no performer and
    // hence no vehicle.
    EXPECT_EQ(setup.Vehicles(QStringLiteral("%")), QStringList());
    EXPECT_EQ(setup.Drivers(QStringLiteral("Volvo [В001ОР]")),
              (QStringList{QStringLiteral("O'Hara; drop table Заказы"), QStringLiteral("Сидоров")}));
    EXPECT_EQ(setup.Drivers(QStringLiteral("MAN [Е777КХ]")), QStringList());
    EXPECT_EQ(setup.DriverPhone(QStringLiteral("Петров П.П.")), QStringLiteral("+7 900 000-00-01"));
    EXPECT_EQ(setup.PerformerId(QStringLiteral("Перевозчик' or '1'='1")), p2);
    EXPECT_EQ(setup.PerformerId(QStringLiteral("Архивный")), 0);
    EXPECT_EQ(setup.VehicleId(QStringLiteral("Volvo [В001ОР]")), v2);
    // The make alone finds nothing: without the bracketed number the text does not name a vehicle,
    // and the lookup answers 0, as it does for a performer who is not active.
    EXPECT_EQ(setup.VehicleId(QStringLiteral("Volvo")), 0);
    EXPECT_EQ(setup.DriverId(QStringLiteral("O'Hara; drop table Заказы")), d2);
    // The four orders are still there after a lookup by a name that contains "drop table Заказы",
    // so the name was treated as a value.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы")), 4);
}

TEST(WayListVehicleText, SplitsMakeAndNumber)
{
    struct Case {
        QString text;
        bool ok;
        QString brand, number;
    };
    // The cut is made at the first " [", and the closing bracket at the end is dropped. "Mercedes
    // [Sprinter] [X1]" thus gives Mercedes and "Sprinter] [X1", an odd number that VehicleText
    // still joins back into the same text. An empty make is accepted; a text without brackets is
    // not.
    const Case cases[] = {
        {QStringLiteral("ГАЗель [А123ВС77]"), true, QStringLiteral("ГАЗель"), QStringLiteral("А123ВС77")},
        {QStringLiteral("Mercedes [Sprinter] [X1]"), true, QStringLiteral("Mercedes"), QStringLiteral("Sprinter] [X1")},
        {QStringLiteral(" [Б]"), true, QString(), QStringLiteral("Б")},
        {QStringLiteral("Без номера"), false, QString(), QString()},
    };
    for (const Case& c : cases) {
        QString brand, number;
        EXPECT_EQ(WayListSetup::SplitVehicle(c.text, &brand, &number), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(brand, c.brand);
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(WayListSetup::VehicleText(brand, number), c.text);
        }
    }
}

TEST(WayListCountText, WordFollowsTheNumber)
{
    // The last digit chooses the word: 1 takes заказ, 2 to 4 take заказа, the rest take заказов.
    // Numbers ending in 11 to 14 are the exception and take заказов, so 111 differs from 101,
    // while 122 goes with 2. Zero gives an empty text instead of "0 заказов".
    const std::pair<int, const char*> cases[] = {
        {0, ""},           {1, "1 заказ"},     {2, "2 заказа"},      {4, "4 заказа"},      {5, "5 заказов"},
        {11, "11 заказов"}, {12, "12 заказов"}, {14, "14 заказов"},   {20, "20 заказов"},   {21, "21 заказ"},
        {22, "22 заказа"},  {24, "24 заказа"},  {25, "25 заказов"},   {100, "100 заказов"}, {101, "101 заказ"},
        {111, "111 заказов"}, {122, "122 заказа"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(WayListSetup::CountText(n), QString::fromUtf8(text)) << n;
}

// The dialog's start from an order: its firm, performer, vehicle, driver and day.
TEST_P(WayListSetupTest, PrefillFromTheOrder)
{
    WayListSetup setup(ctx);
    const std::optional<WayListPrefill> p = setup.Prefill(o3);
    // ASSERT and not EXPECT, because the lines below dereference the optional. It is empty for an
    // order that does not exist, as the last line checks with 9999.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->firmId, firm2);
    EXPECT_EQ(p->performer, QStringLiteral("ИП O'Neil 100%_"));
    EXPECT_EQ(p->vehicle, QStringLiteral("ГАЗель [А123ВС77]"));
    EXPECT_EQ(p->driver, QStringLiteral("Петров П.П."));
    EXPECT_EQ(p->start, QDate(2023, 3, 15));
    EXPECT_FALSE(setup.Prefill(9999));
}

// The driver's orders of the firm and period, and how many the way list
// covers with and without hand-picked orders.
TEST_P(WayListSetupTest, OrdersAndTheirCount)
{
    WayListSetup setup(ctx);
    const QList<WayListOrderLine> lines = setup.Orders(1, QStringLiteral("Петров П.П."), QDate(2023, 3, 1), QDate(2023, 3, 15));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].id, o1);
    // The line shows the order's number where it has one. o2 has none, so its ID stands in the
    // same place, as the check on lines[1] expects.
    EXPECT_EQ(lines[0].html, QStringLiteral("<b>№ A-1</b> — 14.03.2023  (Москва, Тверская 1—Химки, Ленина 2)"));
    EXPECT_EQ(lines[1].id, o2) << "the last day counts to its end";
    EXPECT_TRUE(lines[1].html.startsWith(QStringLiteral("<b>№ %1</b>").arg(o2)));
    // An empty driver yields no orders at all instead of those of the whole firm.
    EXPECT_TRUE(setup.Orders(1, QString(), QDate(2023, 3, 1), QDate(2023, 3, 31)).isEmpty());
    EXPECT_TRUE(setup.Orders(1, QStringLiteral("%"), QDate(2023, 3, 1), QDate(2023, 3, 31)).isEmpty());

    // A switched-off driver of the same name: his orders are not the way
    // list's, which records the active one.
    const int namesake = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Петров П.П.")},
                                                            {QStringLiteral("Авто_ID"), v3},
                                                            {QStringLiteral("Активно"), no()}});
    // This order matches in firm and period, so nothing but the driver's ID tells it from the
    // others. The list staying at two shows that the name is first resolved to the active driver.
    const int other = wayOrder(1, at(2023, 3, 14, 12, 0));
    update(QStringLiteral("Заказы"), other, {{QStringLiteral("Водитель_ID"), namesake}});
    EXPECT_EQ(setup.Orders(1, QStringLiteral("Петров П.П."), QDate(2023, 3, 1), QDate(2023, 3, 15)).size(), 2);
    struct Case {
        const char* what;
        int firm;
        QString driver;
        QDate to;
        bool choose;
        QList<int> marked;
        int expected;
    };
    // In March the driver has o1, o2 and o4 at firm 1 and o3 at the other firm; o4 begins after
    // the 15th. Marked orders count just when choosing is on, and the period still applies to
    // them: {o2, o4} up to the 15th makes 1. Choosing with nothing marked makes 0, not the full 3.
    const QList<Case> cases = {
        {"all of the period", 1, QStringLiteral("Петров П.П."), QDate(2023, 3, 31), false, {}, 3},
        {"to the 15th", 1, QStringLiteral("Петров П.П."), QDate(2023, 3, 15), false, {}, 2},
        {"the other firm", firm2, QStringLiteral("Петров П.П."), QDate(2023, 3, 31), false, {}, 1},
        {"hand-picked", 1, QStringLiteral("Петров П.П."), QDate(2023, 3, 31), true, {o2}, 1},
        {"hand-picked out of the period", 1, QStringLiteral("Петров П.П."), QDate(2023, 3, 15), true, {o2, o4}, 1},
        {"to choose, none marked", 1, QStringLiteral("Петров П.П."), QDate(2023, 3, 31), true, {}, 0},
        {"no driver", 1, QString(), QDate(2023, 3, 31), false, {}, 0},
        {"no firm", 0, QStringLiteral("Петров П.П."), QDate(2023, 3, 31), false, {}, 0},
        {"a driver's name as a pattern", 1, QStringLiteral("Петров%"), QDate(2023, 3, 31), false, {}, 0},
    };
    for (const Case& c : cases) {
        WayListChoice choice;
        choice.firmId = c.firm;
        choice.driver = c.driver;
        choice.from = QDate(2023, 3, 1);
        choice.to = c.to;
        choice.chooseOrders = c.choose;
        choice.marked = c.marked;
        EXPECT_EQ(setup.Count(choice), c.expected) << c.what;
    }
}

// Two active drivers of one name at different performers: the dialog's
// orders, its count and the driver recorded are those of the driver of the
// chosen vehicle.
TEST_P(WayListSetupTest, ANamesakeOfAnotherVehicleIsNotTheDriver)
{
    // This namesake is active and drives the MAN, so unlike the switched-off one above he cannot
    // be told apart by his state, just by the vehicle chosen.
    const int namesake = driver(v3, QStringLiteral("Петров П.П."), QStringLiteral("+7 900 000-00-09"));
    const int his = wayOrder(1, at(2023, 3, 16, 9, 0));
    update(QStringLiteral("Заказы"), his, {{QStringLiteral("Водитель_ID"), namesake}});
    WayListSetup setup(ctx);
    WayListChoice choice;
    choice.firmId = 1;
    choice.driver = QStringLiteral("Петров П.П.");
    choice.from = QDate(2023, 3, 1);
    choice.to = QDate(2023, 3, 31);
    choice.vehicle = QStringLiteral("MAN [Е777КХ]");
    EXPECT_EQ(setup.Count(choice), 1) << "the order of the MAN's driver";
    choice.vehicle = QStringLiteral("ГАЗель [А123ВС77]");
    // Matching by name alone would give 4 for either vehicle: o1, o2 and o4 of one driver and the
    // order of 16 March of the other.
    EXPECT_EQ(setup.Count(choice), 3) << "the orders of the ГАЗель's driver";

    EXPECT_EQ(setup.DriverId(QStringLiteral("Петров П.П."), QStringLiteral("MAN [Е777КХ]")), namesake);
    EXPECT_EQ(setup.DriverId(QStringLiteral("Петров П.П."), QStringLiteral("ГАЗель [А123ВС77]")), d1);
    EXPECT_EQ(setup.DriverPhone(QStringLiteral("Петров П.П."), QStringLiteral("MAN [Е777КХ]")), QStringLiteral("+7 900 000-00-09"));
    EXPECT_EQ(setup.DriverPhone(QStringLiteral("Петров П.П."), QStringLiteral("ГАЗель [А123ВС77]")), QStringLiteral("+7 900 000-00-01"));
    EXPECT_EQ(setup.DriverId(QStringLiteral("Петров П.П."), QStringLiteral("Volvo [В001ОР]")), d1)
        << "a vehicle without him: the first of the name";
    const QList<WayListOrderLine> lines =
        setup.Orders(1, QStringLiteral("Петров П.П."), QDate(2023, 3, 1), QDate(2023, 3, 31), QStringLiteral("MAN [Е777КХ]"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].id, his);
}

// Two active performers of one name: the way list records the one whose
// vehicle was chosen.
TEST_P(WayListSetupTest, ANamesakeOfThePerformerIsNotRecorded)
{
    // The new performer has the same name and is active as well, so the vehicle has to decide.
    // With a vehicle that belongs to neither, the answer falls back to p1, the one recorded first.
    const int namesake = performer(QStringLiteral("ИП O'Neil 100%_"), true);
    vehicle(namesake, QStringLiteral("КамАЗ"), QStringLiteral("К001КК"));
    WayListSetup setup(ctx);
    EXPECT_EQ(setup.PerformerId(QStringLiteral("ИП O'Neil 100%_"), QStringLiteral("КамАЗ [К001КК]")), namesake);
    EXPECT_EQ(setup.PerformerId(QStringLiteral("ИП O'Neil 100%_"), QStringLiteral("ГАЗель [А123ВС77]")), p1);
    EXPECT_EQ(setup.PerformerId(QStringLiteral("ИП O'Neil 100%_"), QStringLiteral("Volvo [В001ОР]")), p1)
        << "a vehicle of neither: the first of the name";
}

// An order moved to the trash is no order of a way list: the dialog
// neither offers nor counts it, as the way list built does not cover it.
TEST_P(WayListSetupTest, AnOrderInTheTrashIsNeitherOfferedNorCounted)
{
    WayListSetup setup(ctx);
    // The trash keeps the client reference negated.
    db().exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID=%1").arg(o1));
    const QList<WayListOrderLine> lines = setup.Orders(1, QStringLiteral("Петров П.П."), QDate(2023, 3, 1), QDate(2023, 3, 31));
    QList<int> offered;
    for (const WayListOrderLine& l : lines)
        offered << l.id;
    EXPECT_EQ(offered, (QList<int>{o2, o4})) << "the driver's live orders of the firm in March";
    WayListChoice choice;
    choice.firmId = 1;
    choice.driver = QStringLiteral("Петров П.П.");
    choice.from = QDate(2023, 3, 1);
    choice.to = QDate(2023, 3, 31);
    // Three orders less the one in the trash. Marking does not bring it back: with o1 and o2
    // marked, the count is 1.
    EXPECT_EQ(setup.Count(choice), 2);
    choice.chooseOrders = true;
    choice.marked = {o1, o2};
    EXPECT_EQ(setup.Count(choice), 1) << "the trashed one marked counts for nothing";
}

KV_INSTANTIATE_DB_TEST(WayListSetupTest);

// Numbers the orders against their sequence, o1 with 7 and o2 with 3, so that sorting by number
// can be seen. o4 gets 0, which counts as having no proxy, and o2 gets another creator, for the
// check on the user's own orders.
class ProxyListLogTest : public test::WayListDataTest {
protected:
    void SetUp() override
    {
        WayListDataTest::SetUp();
        ctx.rights().ACCESS_DOC_PROXY = true;
        update(QStringLiteral("Заказы"), o1, {{QStringLiteral("Доверенность"), 7}, {QStringLiteral("Creator_ID"), 1}});
        update(QStringLiteral("Заказы"), o2, {{QStringLiteral("Доверенность"), 3}, {QStringLiteral("Creator_ID"), 2}});
        update(QStringLiteral("Заказы"), o3, {{QStringLiteral("Доверенность"), 1}, {QStringLiteral("Creator_ID"), 1}});
        update(QStringLiteral("Заказы"), o4, {{QStringLiteral("Доверенность"), 0}, {QStringLiteral("Creator_ID"), 1}});
    }
    QList<int> orders(int firm, const QDate& from, const QDate& to)
    {
        QList<int> out;
        for (const ProxyLogRow& r : ProxyListLog(ctx).Load(firm, from, to))
            out << r.orderId;
        return out;
    }
};

// The orders with a number, by number, of the firm and period (whole
// days) and within the user's orders.
TEST_P(ProxyListLogTest, ListsTheNumberedOrders)
{
    const QDate march1(2023, 3, 1), march31(2023, 3, 31);
    EXPECT_EQ(orders(1, march1, march31), (QList<int>{o2, o1})) << "by number; 0 is none";
    EXPECT_EQ(orders(firm2, march1, march31), QList<int>{o3});
    EXPECT_EQ(orders(1, QDate(2023, 3, 15), QDate(2023, 3, 15)), QList<int>{o2}) << "23:30 is still the 15th";
    EXPECT_EQ(orders(1, QDate(2023, 3, 16), march31), QList<int>{});
    // UserGroup is a piece of SQL added to the query's conditions, hence the leading "and". With
    // creator 1 alone, o2 drops out. It is cleared again because the session lives on and would
    // narrow the calls that follow.
    ctx.session().UserGroup = QStringLiteral("and Creator_ID in (1)");
    EXPECT_EQ(orders(1, march1, march31), QList<int>{o1});
    ctx.session().UserGroup.clear();
    // A driver row gone: not listed.
    update(QStringLiteral("Заказы"), o2, {{QStringLiteral("Водитель_ID"), 999}});
    // Unlike the way list journal, which keeps a row whose driver is gone, this one drops it.
    EXPECT_EQ(orders(1, march1, march31), QList<int>{o1});

    const QList<ProxyLogRow> rows = ProxyListLog(ctx).Load(1, march1, march31);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].orderNum, QStringLiteral("A-1"));
    EXPECT_EQ(rows[0].number, 7);
    EXPECT_EQ(rows[0].date, QDate(2023, 3, 14));
    EXPECT_EQ(rows[0].client, QStringLiteral("АО «Клиент»"));
    EXPECT_EQ(rows[0].driver, QStringLiteral("Петров П.П."));
    EXPECT_EQ(rows[0].plate, QStringLiteral("А123ВС77"));

    // o2 still sets the end of the span, although Load no longer lists it: the dates ask for a
    // number, not for a driver. o4 with its 0 begins later than the 15th and does not stretch the
    // span.
    EXPECT_EQ(ProxyListLog(ctx).AllDates(1), qMakePair(QDate(2023, 3, 14), QDate(2023, 3, 15)));
    EXPECT_EQ(ProxyListLog(ctx).AllDates(firm2), qMakePair(QDate(2023, 3, 15), QDate(2023, 3, 15)));
    db().exec(QStringLiteral("update Заказы set Доверенность=null"));
    // With no number left in the table, both ends become the test's today.
    EXPECT_EQ(ProxyListLog(ctx).AllDates(1), qMakePair(QDate(2023, 3, 20), QDate(2023, 3, 20)));
}

// Withdrawing clears the numbers together, logs each; not without the right.
TEST_P(ProxyListLogTest, WithdrawClearsTheNumbers)
{
    const QList<ProxyLogRow> rows = ProxyListLog(ctx).Load(1, QDate(2023, 3, 1), QDate(2023, 3, 31));
    ASSERT_EQ(rows.size(), 2);
    ctx.rights().ACCESS_DOC_PROXY = false;
    EXPECT_FALSE(ProxyListLog(ctx).Withdraw(rows));
    // Three orders have a number above 0: o1, o2 and o3. The refused call must leave them as they
    // are.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Доверенность<>0")), 3);
    ctx.rights().ACCESS_DOC_PROXY = true;
    EXPECT_TRUE(ProxyListLog(ctx).Withdraw(rows));
    // Withdrawing writes null, not 0, which is why this query asks for null: o3 with 1 and o4 with
    // 0 remain. The log entries below name 7 and 3, the numbers the orders had before they were
    // cleared.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Доверенность is not null")), 2) << "o3 and o4 keep theirs";
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Удаление доверенности № 7'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Удаление доверенности № 3'")), 1);
}

KV_INSTANTIATE_DB_TEST(ProxyListLogTest);
