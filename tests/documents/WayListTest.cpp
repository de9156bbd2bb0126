// Way lists: the orders a list takes, its number, its record and links,
// and each form's cells read back from the workbook it shows.
#include "DocumentsFixture.h"

#include "documents/WayList.h"
#include "documents/WayListFrame.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::waylist;
using kv::office::Cell;

// The flag and the list of IDs together give three states: false is no restriction, true with IDs
// is a choice, and true with an empty list is a choice of nothing. The last two must stay apart
// from the first, because NoOrderChosenGivesTheHeaderOnly and the default input lead Build to
// opposite results.
TEST(WayListCondition, TheStoredTextOfTheChoice)
{
    // With the flag off the IDs 5 and 7 are dropped, so a leftover selection cannot narrow a list
    // meant to take everything.
    EXPECT_EQ(ConditionText(false, {5, 7}), "");
    // An empty choice becomes a comparison with ID 0 instead of an empty text, since the empty
    // text already means no restriction.
    EXPECT_EQ(ConditionText(true, {}), "Заказы.ID=0");
    EXPECT_EQ(ConditionText(true, {5}), "Заказы.ID=5");
    EXPECT_EQ(ConditionText(true, {5, 7}), "Заказы.ID=5 or Заказы.ID=7");
}

// ParseCondition accepts one narrow shape: the order ID compared with a plain number, repeated
// with "or". Letter case and extra spaces are free, and a repeated ID collapses to one. Another
// column, a quote, a bracket, a sign, a comment mark or a dangling "or" refuses the whole text; no
// part of it is kept.
TEST(WayListCondition, TextsReadBackOrRefused)
{
    struct Case {
        const char* text;
        bool ok;
        bool restrict;
        QList<int> ids;
    };
    // The accepted texts come first, then the refused ones. The ID of eleven nines is made of
    // digits alone but does not fit a 32-bit int, so it stands for overflow: the parser must
    // refuse it, not wrap it to some other order.
    const Case cases[] = {
        {"", true, false, {}},
        {"Заказы.ID=0", true, true, {}},
        {"Заказы.ID=5", true, true, {5}},
        {"Заказы.ID=5 or Заказы.ID=7", true, true, {5, 7}},
        {" заказы.id = 5  OR  Заказы.ID=7 ", true, true, {5, 7}},
        {"Заказы.ID=5 or Заказы.ID=5", true, true, {5}},
        {"Заказы.ID=5 or 1=1", false, false, {}},
        {"Заказы.ID=5; delete from Заказы", false, false, {}},
        {"Заказы.ID=5 -- ", false, false, {}},
        {"Заказы.ID='5'", false, false, {}},
        {"Заказы.ID=-5", false, false, {}},
        {"Заказы.ID=99999999999", false, false, {}},
        {"Заказы.ID=5 and Заказы.ID=7", false, false, {}},
        {"(Заказы.ID=5)", false, false, {}},
        {"Заказы.ID=5 or", false, false, {}},
        {"Клиенты.ID=5", false, false, {}},
    };
    for (const Case& c : cases) {
        // Both outputs start with values the case does not expect, the opposite flag and the ID
        // -1, so a parser that returns true without writing them fails here.
        bool restrict = !c.restrict;
        QList<int> ids{-1};
        const bool ok = ParseCondition(QString::fromUtf8(c.text), &restrict, &ids);
        EXPECT_EQ(ok, c.ok) << c.text;
        // After a refusal the outputs are not compared, so callers should not read them when the
        // result is false.
        if (ok) {
            EXPECT_EQ(restrict, c.restrict) << c.text;
            EXPECT_EQ(ids, c.ids) << c.text;
        }
    }
    bool restrict = false;
    QList<int> ids;
    // The IDs are deliberately unsorted: 12, 3, 40 must come back in that order, which shows that
    // neither ConditionText nor ParseCondition sorts them.
    ASSERT_TRUE(ParseCondition(ConditionText(true, {12, 3, 40}), &restrict, &ids));
    EXPECT_EQ(ids, (QList<int>{12, 3, 40})) << "the dialog's text reads back";
}

// The codes run from 1 to 8 without a gap and in the order of the captions. A way list stores its
// code in ФормаДок, so renumbering or reordering the forms would change what existing records
// mean.
TEST(WayListForms, CodesAndCaptions)
{
    const QList<QPair<int, QString>> forms = Forms();
    // The size is asserted first because the loop below indexes up to 7 in both lists.
    ASSERT_EQ(forms.size(), 8);
    const QStringList captions = {"4-С", "4-П", "ПГ-1", "№ 6", "3-С", "4-М", "6-С", "ЭСМ-2"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(forms[i].first, i + 1);
        EXPECT_EQ(forms[i].second, captions[i]);
    }
}

TEST(WayListForms, TheCellsOfTheMapsAreFreeOnTheirBlanks)
{
    // Every cell a map fills is a box of its own: never hidden inside
    // another merged box.
    for (const FormEntry& e : FormRegistry()) {
        // A registry entry may have no editions function. Such a form has no blank to check here,
        // and RefusedInputsWriteNothing expects Build to refuse it.
        if (!e.editions)
            continue;
        for (const Edition& ed : e.editions()) {
            // The blank is drawn directly from the edition, without an order or a database, so
            // this check covers the layout and the cell map alone.
            office::Workbook wb = ed.draw();
            for (const office::BlankCell& c : ed.cells) {
                // Sheet numbers count from 1, so a number equal to sheetCount is still valid. The
                // assertion stops the test before sheet() is asked for one past the end.
                ASSERT_LE(c.sheet, wb.sheetCount()) << ed.blank.toStdString();
                const std::optional<office::Area> merged = wb.sheet(c.sheet).mergedArea(c.cell);
                // A cell outside merged boxes passes. Inside one it must be the top left cell,
                // because a merged box shows that cell's value and a text written to another cell
                // of it would not be seen.
                if (merged) {
                    EXPECT_EQ(merged->first, c.cell) << ed.blank.toStdString() << " " << c.sheet << " " << c.cell.a1().toStdString();
                }
            }
        }
    }
}

// In these formats mm is the month and nn the minute, so 5 March 05:07 gives "05.03" and "05:07".
// Single-digit parts are padded to two digits, a null moment gives an empty text, and so does a
// month number outside the year, such as 13.
TEST(WayListForms, MomentsAndMonths)
{
    const QDateTime t(QDate(2023, 3, 5), QTime(5, 7));
    EXPECT_EQ(FormatMoment(t, QStringLiteral("dd.mm.yyyy  hh:nn")), "05.03.2023  05:07");
    EXPECT_EQ(FormatMoment(t, QStringLiteral("dd.mm, hh:nn")), "05.03, 05:07");
    EXPECT_EQ(FormatMoment(t, QStringLiteral("yy")), "23");
    EXPECT_EQ(FormatMoment(QDateTime(), QStringLiteral("hh")), "");
    EXPECT_EQ(MonthGenitive(1), "января");
    EXPECT_EQ(MonthGenitive(12), "декабря");
    EXPECT_EQ(MonthGenitive(13), "");
}

// Fixture with one complete set of master data: firm 1, a client, two drivers, a car with its
// type, a trailer and a dispatcher. order() adds orders that point at these rows and input() asks
// for a list over them, so a test states just what differs. The expected cell texts further down
// repeat the values seeded here; changing one means changing both.
class WayListTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the lines below already use the context and the
        // database.
        DocumentsTest::SetUp();
        // Build throws without this right, so it is granted for the whole fixture and taken away
        // in the one test that checks the refusal.
        ctx.rights().ACCESS_DOC_WAYLIST = true;
        // The user's name is the issuer where a form prints the user, or where the order has no
        // dispatcher. It is printed as surname and initials.
        ctx.session().UserFullName = QStringLiteral("Смирнова Анна Петровна");
        fillFirm();
        // The two firm codes tell the layouts apart: the editions of 2023 print the OGRN after the
        // firm's address, while the earlier ones and ЭСМ-2 print the OKPO in a cell of its own.
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("OGRN"), QStringLiteral("1027700000001")},
                                            {QStringLiteral("OKPO"), QStringLiteral("12345678")}});
        client = addClient();
        // DriveCatInfo holds two dates joined by a dash. The 2023 editions print the second one
        // after the licence number, as "77 11 123456 до 01.02.2030".
        driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                                                     {QStringLiteral("DriverDoc"), QStringLiteral("77 11 123456")},
                                                     {QStringLiteral("DriveCat"), QStringLiteral("B, C")},
                                                     {QStringLiteral("DriveCatInfo"), QStringLiteral("01.02.2020—01.02.2030")},
                                                     {QStringLiteral("СНИЛС"), QStringLiteral("123-456-789 01")}});
        otherDriver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Другой Водитель")}});
        // The type is inserted before the car because the car's row refers to its ID. ЭСМ-2 prints
        // the type in front of the make.
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фургон")}});
        car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель Некст")},
                                              {QStringLiteral("Номер"), QStringLiteral("А123ВС77")},
                                              {QStringLiteral("ТипТС_ID"), type}});
        trailer = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                     {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
        // In a fresh table the first row may well get ID 1, and the trailer cells would then stay
        // empty, as ATrailerOfIdOneIsNone shows. A second insert moves past that ID.
        if (trailer < 2)  // the IDs 0 and 1 stand for no trailer
            trailer = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                         {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
        dispatcher = insert(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Орлова Мария Сергеевна")}});
    }

    // An order of the driver starting at the moment.
    int order(const QDateTime& begin, const QString& number = {}, int firm = 1, int drv = -1)
    {
        // The plan carries the firm, client, start and addresses. The columns a way list reads
        // beyond these are set by the update that follows.
        OrderPlan s;
        s.client = client;
        s.firm = firm;
        s.begin = begin;
        s.load = QStringLiteral("Москва, Тверская 1");
        s.unload = QStringLiteral("Химки, Ленина 2");
        const int id = addOrder(s);
        // A negative drv means the fixture's main driver. An omitted number is written as a null
        // text, which makes the default number fall back to the order's ID. ПутЛист starts at 0,
        // the value for an order on no list, and linked() relies on it.
        update(QStringLiteral("Заказы"), id,
               {{QStringLiteral("Водитель_ID"), drv < 0 ? driver : drv},
                {QStringLiteral("OrderNum"), number},
                {QStringLiteral("Вес"), QStringLiteral("1,5")},
                {QStringLiteral("Прицеп_ID"), trailer},
                {QStringLiteral("Диспетчер_ID"), dispatcher},
                {QStringLiteral("ПутЛист"), 0}});
        return id;
    }
    // A moment in March 2023, the month input() covers, so orders made with it fall inside the
    // default period.
    static QDateTime at(int d, int h = 9, int m = 0) { return QDateTime(QDate(2023, 3, d), QTime(h, m)); }

    // A request that Build accepts as it stands. The number and the condition are left unset, so
    // Build picks the number itself and takes the orders without a restriction. The default
    // document date, 20 March 2023, selects the 2023 edition of the forms that have one.
    Input input(int form = Form4S, const QDate& docDate = QDate(2023, 3, 20)) const
    {
        Input in;
        in.form = form;
        // The time of 10:00 is there to show that the document date is stored with its time,
        // unlike the period's dates, which are stored at midnight.
        in.docDate = QDateTime(docDate, QTime(10, 0));
        in.firmId = 1;
        in.workerId = 3;
        in.autoId = car;
        in.driverId = driver;
        in.beginDate = QDate(2023, 3, 1);
        in.endDate = QDate(2023, 3, 31);
        return in;
    }
    int wayLists() { return count(QStringLiteral("select count(*) from Путевые")); }
    int linkedTo(int wayList) { return count(QStringLiteral("select count(*) from Заказы where ПутЛист=%1").arg(wayList)); }
    // Counts links to whichever list, so a zero proves that a build linked nothing at all, not
    // just nothing to its own list.
    int linked() { return count(QStringLiteral("select count(*) from Заказы where ПутЛист<>0")); }
    // The audit text ends in the list's number, hence the match on its beginning.
    int audits() { return count(QStringLiteral("select count(*) from Протокол where Действие like 'Формирование путевого листа%'")); }

    int client = 0, driver = 0, otherDriver = 0, car = 0, trailer = 0, dispatcher = 0;
};
// Supplies the parameter that the TEST_P cases below need to run. The plain TEST cases work
// without the database fixture and do not depend on it.
KV_INSTANTIATE_DB_TEST(WayListTest);

// The full effect of a recording build: one row in Путевые, the link in both orders, one audit
// line, the change notices and one opened file.
TEST_P(WayListTest, TheRecordTheLinksAndTheAuditLine)
{
    const int a = order(at(14), QStringLiteral("A-1"));
    // This order starts earlier and has no number, so without an explicit number the list would be
    // named after its ID. The "ПЛ-7" given below must win over both orders.
    const int b = order(at(2, 8));
    Input in = input();
    in.number = QStringLiteral("ПЛ-7");
    // The last argument makes Build record the list. With false it still makes and opens the
    // workbook but leaves the database alone.
    const Result r = Build(ctx, in, true);
    // Asserted, because the queries below look the row up by this ID and would say nothing useful
    // without it.
    ASSERT_GT(r.wayListId, 0);
    EXPECT_EQ(r.number, "ПЛ-7");
    EXPECT_EQ(r.linked, 2);
    EXPECT_EQ(opener->opened, QStringList{r.file});
    db::Query q(db(), QStringLiteral("select * from Путевые where ID=:ID"));
    q.bind(QStringLiteral("ID"), r.wayListId).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.integer(QStringLiteral("Фир_ID")), 1);
    EXPECT_EQ(q.integer(QStringLiteral("Исп_ID")), 3);
    EXPECT_EQ(q.integer(QStringLiteral("Авто_ID")), car);
    EXPECT_EQ(q.integer(QStringLiteral("Водитель_ID")), driver);
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаС")), QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
    // The end of the period is stored as midnight of 31 March although orders of that whole day
    // are taken. Code that compares with this column has to allow for that.
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаПо")), QDateTime(QDate(2023, 3, 31), QTime(0, 0)));
    // An unrestricted list stores the empty text, the same one ConditionText gives for false.
    EXPECT_EQ(q.str(QStringLiteral("ДопУсл")), "");
    EXPECT_EQ(q.str(QStringLiteral("НомерДок")), "ПЛ-7");
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаДок")), QDateTime(QDate(2023, 3, 20), QTime(10, 0)));
    // The code of 4-С, the first in Forms().
    EXPECT_EQ(q.integer(QStringLiteral("ФормаДок")), 1);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), a).toInt(), r.wayListId);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), b).toInt(), r.wayListId);
    // Comparing with a list of one also proves that the build logs a single line, not one for each
    // order.
    EXPECT_EQ(logActions().filter(QStringLiteral("путевого")), QStringList{"Формирование путевого листа № ПЛ-7"});
    // The new list is announced as created and the linked order as changed, so that views of
    // either table can refresh.
    EXPECT_TRUE(notices.contains(Change{QStringLiteral("Путевые"), r.wayListId, Change::Kind::Created}));
    EXPECT_TRUE(notices.contains(Change{QStringLiteral("Заказы"), a, Change::Kind::Changed}));
}

TEST_P(WayListTest, TheDefaultNumber)
{
    // The first order's number, else its ID; none without an order.
    const int late = order(at(20), QStringLiteral("B-2"));
    // Entered second but starting first, so the order of IDs and the order of starts disagree.
    // "A-1" as the result shows that the start decides.
    const int early = order(at(3), QStringLiteral("A-1"));
    EXPECT_EQ(Build(ctx, input(), false).number, "A-1");
    update(QStringLiteral("Заказы"), early, {{QStringLiteral("OrderNum"), QString()}});
    // With its number gone the same order still comes first and its ID is used; the build does not
    // move on to the next order that has a number.
    EXPECT_EQ(Build(ctx, input(), false).number, QString::number(early));
    Input in = input();
    // The condition applies before the first order is picked, so choosing the later order alone
    // makes "B-2" the number.
    in.addCond = ConditionText(true, {late});
    EXPECT_EQ(Build(ctx, in, false).number, "B-2");
    in.addCond = ConditionText(true, {});
    EXPECT_EQ(Build(ctx, in, false).number, "");
}

// Four orders sit on the two edges of the period. 28 February 23:59 and 1 April 00:00 stay out; 1
// March 00:00 and 31 March 23:59 go in. Comparing the start with midnight of the end date would
// lose the last one.
TEST_P(WayListTest, ThePeriodTakesWholeDays)
{
    const int before = order(QDateTime(QDate(2023, 2, 28), QTime(23, 59)));
    const int first = order(QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
    const int last = order(QDateTime(QDate(2023, 3, 31), QTime(23, 59)));
    const int after = order(QDateTime(QDate(2023, 4, 1), QTime(0, 0)));
    const Result r = Build(ctx, input(), true);
    EXPECT_EQ(r.linked, 2);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), first).toInt(), r.wayListId);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), last).toInt(), r.wayListId);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), before).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), after).toInt(), 0);
}

TEST_P(WayListTest, NoOrderChosenGivesTheHeaderOnly)
{
    order(at(14), QStringLiteral("A-1"));
    Input in = input();
    // An explicit choice of nothing, which is not the same as leaving addCond unset: the order of
    // 14 March fits the period, the driver and the firm, yet must not be taken.
    in.addCond = ConditionText(true, {});
    const Result r = Build(ctx, in, true);
    EXPECT_GT(r.wayListId, 0) << "the list is recorded";
    EXPECT_EQ(r.linked, 0);
    EXPECT_EQ(linked(), 0);
    EXPECT_EQ(cell(QStringLiteral("Путевые"), QStringLiteral("ДопУсл"), r.wayListId).toString(), "Заказы.ID=0");
    // The file is read back from disk, so the checks below see what was saved. Cells are given as
    // row, column.
    office::Workbook wb = office::Workbook::open(r.file);
    EXPECT_EQ(wb.sheet(1).text({3, 34}), "");
    // The driver comes from the input and not from an order, so his cell is filled even on an
    // empty list. The number, client and trip cells stay blank.
    EXPECT_EQ(wb.sheet(1).text({14, 5}), "Кузнецов Олег Игоревич / 123-456-789 01");
    EXPECT_EQ(wb.sheet(1).text({40, 2}), "");
    EXPECT_EQ(wb.sheet(2).text({8, 1}), "");
    // The trip count is written as 0 and not left empty.
    EXPECT_EQ(wb.sheet(2).text({16, 10}), "0");
}

TEST_P(WayListTest, OnlyTheChosenOrdersOfTheDriverAndTheFirm)
{
    const int chosen = order(at(14), QStringLiteral("A-1"));
    const int notChosen = order(at(15), QStringLiteral("A-2"));
    const int otherFirm = order(at(16), QStringLiteral("A-3"), 2);
    const int otherDriversOrder = order(at(17), QStringLiteral("A-4"), 1, otherDriver);
    Input in = input();
    // The choice names an order of another firm and one of another driver. The condition narrows
    // the usual filters and does not replace them, so one of the three is linked.
    in.addCond = ConditionText(true, {chosen, otherFirm, otherDriversOrder});
    const Result r = Build(ctx, in, true);
    EXPECT_EQ(r.linked, 1);
    EXPECT_EQ(linkedTo(r.wayListId), 1);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), chosen).toInt(), r.wayListId);
    for (const int id : {notChosen, otherFirm, otherDriversOrder})
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), id).toInt(), 0) << id;

    // Without a choice: every order of the driver and the firm, never the
    // other firm's.
    const Result all = Build(ctx, input(), true);
    // The two are the chosen and the not chosen order. The first is already on the earlier list,
    // which does not keep it from being taken again.
    EXPECT_EQ(all.linked, 2);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), otherFirm).toInt(), 0);
    office::Workbook wb = office::Workbook::open(all.file);
    EXPECT_EQ(wb.sheet(2).text({16, 10}), "2");
}

TEST_P(WayListTest, ARebuildWritesNothing)
{
    const int a = order(at(14), QStringLiteral("A-1"));
    const Result first = Build(ctx, input(), true);
    const int rows = wayLists();
    const int lines = audits();
    // The link is cleared by hand so that a rebuild which linked again would show up: linked()
    // would then be 1 and not 0.
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("ПутЛист"), 0}});
    // Drops the notices of the first build, so the emptiness check below speaks for the rebuild
    // alone.
    notices.clear();
    const Result again = Build(ctx, input(), false);
    // Zero stands for no record. The number is still worked out, because the sheet needs it.
    EXPECT_EQ(again.wayListId, 0);
    EXPECT_EQ(again.linked, 0);
    EXPECT_EQ(again.number, "A-1");
    EXPECT_EQ(wayLists(), rows);
    EXPECT_EQ(audits(), lines);
    EXPECT_EQ(linked(), 0);
    EXPECT_TRUE(notices.isEmpty());
    // One opening for each build: the rebuild shows its workbook like the first one.
    EXPECT_EQ(opener->opened.size(), 2);
    EXPECT_EQ(office::Workbook::open(again.file).sheet(1).text({3, 34}), "A-1");
    Q_UNUSED(first);
}

// An order has room for a single link, so recording a second list over the same order moves the
// link. The first list's row and its audit line stay, which leaves a list with no order pointing
// at it.
TEST_P(WayListTest, TheLaterListTakesTheOrder)
{
    const int a = order(at(14), QStringLiteral("A-1"));
    const Result first = Build(ctx, input(), true);
    const Result second = Build(ctx, input(), true);
    EXPECT_NE(first.wayListId, second.wayListId);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), a).toInt(), second.wayListId);
    EXPECT_EQ(wayLists(), 2);
    EXPECT_EQ(audits(), 2);
}

TEST_P(WayListTest, RefusedInputsWriteNothing)
{
    // One order that fits the default input. Without it the check for no links at the end would
    // hold even if a refused build went on to link.
    order(at(14), QStringLiteral("A-1"));
    struct Case {
        const char* what;
        std::function<void(Input&)> change;
    };
    // Each case alters one thing in an otherwise valid input, so the refusal can be put down to
    // that change. Form 0 and form 9 lie just outside the codes 1 to 8.
    std::vector<Case> cases = {
        {"a condition of another shape", [](Input& in) { in.addCond = QStringLiteral("Заказы.ID=1 or 1=1"); }},
        {"a condition with a statement", [](Input& in) { in.addCond = QStringLiteral("0); delete from Заказы; --"); }},
        {"an unknown form", [](Input& in) { in.form = 9; }},
        {"form 0", [](Input& in) { in.form = 0; }},
        {"a number too long", [](Input& in) { in.number = QString(21, u'7'); }},
        {"a period upside down", [](Input& in) { std::swap(in.beginDate, in.endDate); }},
        {"no document date", [](Input& in) { in.docDate = QDateTime(); }},
    };
    // A form that builds no sheet yet is refused before anything is written.
    for (const FormEntry& e : FormRegistry())
        if (!e.editions)
            cases.push_back({"a form without its blank", [code = e.code](Input& in) { in.form = code; }});
    for (const Case& c : cases) {
        Input in = input();
        c.change(in);
        // Caught by hand instead of with EXPECT_THROW because the message is checked too: a
        // refusal must carry a text for the user. An exception of another type is not caught here
        // and fails the test.
        try {
            Build(ctx, in, true);
            ADD_FAILURE() << c.what << ": built";
        } catch (const DocumentError& e) {
            EXPECT_FALSE(e.html().isEmpty()) << c.what;
        }
    }
    ctx.rights().ACCESS_DOC_WAYLIST = false;
    EXPECT_THROW(Build(ctx, input(), true), DocumentError) << "without the right";
    // The right is given back first, so that the next refusal comes from the firm list and not
    // from the missing right.
    ctx.rights().ACCESS_DOC_WAYLIST = true;
    // The input asks for firm 1, which is not in this list.
    ctx.session().UserFirmList = QStringLiteral("2,3");
    EXPECT_THROW(Build(ctx, input(), true), DocumentError) << "a firm outside the user's";
    // Checked once after all the refusals, so a single row, link, audit line or opened file from
    // any of them is enough to fail.
    EXPECT_EQ(wayLists(), 0);
    EXPECT_EQ(linked(), 0);
    EXPECT_EQ(audits(), 0);
    EXPECT_TRUE(opener->opened.isEmpty());
    // The order is still there, so the delete statement placed in one of the conditions was not
    // run.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы")), 1);
}

// Both forms change their blank on 1 March 2023: the day before still gets the earlier file, that
// day and later ones get the new file. An unknown form gives an empty result, so callers must test
// it before reading the blank.
TEST_P(WayListTest, TheEditionOfTheDocumentDate)
{
    EXPECT_EQ(EditionFor(Form4S, QDate(2023, 2, 28))->blank, "ПутевойЛист_4С.xlsx");
    EXPECT_EQ(EditionFor(Form4S, QDate(2023, 3, 1))->blank, "ПутевойЛист_4С_2023.xlsx");
    EXPECT_EQ(EditionFor(Form4P, QDate(2023, 2, 28))->blank, "ПутевойЛист_4П.xlsx");
    EXPECT_EQ(EditionFor(Form4P, QDate(2023, 3, 1))->blank, "ПутевойЛист_4П_2023.xlsx");
    EXPECT_EQ(EditionFor(Form4S, QDate(2024, 1, 1))->blank, "ПутевойЛист_4С_2023.xlsx");
    EXPECT_FALSE(EditionFor(9, QDate(2024, 1, 1)));
}

TEST_P(WayListTest, Form4SOf2023)
{
    // The start has one-digit hour and minute, so the split cells must show the padding: "05" and
    // "07".
    const int a = order(at(14, 5, 7), QStringLiteral("A-1"));
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("ОкончаниеЗаказа"), QDateTime(QDate(2023, 3, 15), QTime(18, 30))}});
    // The second order has its own addresses but no end set here. Its trip row expects 14:00, four
    // hours after the start at 10:00.
    const int b = order(at(16, 10, 0), QStringLiteral("A-2"));
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Загрузка"), QStringLiteral("Тверь")},
                                         {QStringLiteral("Разгрузка"), QStringLiteral("Клин")}});
    const Result r = Build(ctx, input(), true);
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    const QString shortDriver = QStringLiteral("Кузнецов О.И.");
    // The first sheet describes the list and its first order; the second order does not appear
    // among these cells. Start and end are spread over single cells for day, month, hour and
    // minute, so 15 March 18:30 becomes 15, 03, 18, 30.
    const QList<std::pair<Cell, QString>> first = {
        {{3, 29}, "—"},
        {{3, 34}, "A-1"},
        {{4, 2}, "Срок действия: с 01.03.2023 по 31.03.2023"},
        {{6, 8}, "Общество с ограниченной ответственностью «Вектор», г. Москва, ул. Складская, д. 1, +7 495 111-22-33, "
                 "ОГРН 1027700000001"},
        {{14, 5}, "Кузнецов Олег Игоревич / 123-456-789 01"},
        {{17, 9}, "77 11 123456 до 01.02.2030"},
        {{17, 18}, "B, C"},
        {{45, 37}, shortDriver},
        {{49, 34}, shortDriver},
        {{12, 9}, "ГАЗель Некст"},
        {{13, 12}, "А123ВС77"},
        {{25, 5}, "МАЗ"},
        {{25, 18}, "ЕЕ 1234 77"},
        {{40, 2}, "Акционерное общество АО «Клиент», г. Тверь, пр. Ленина, 5"},
        {{40, 18}, "Москва, Тверская 1"},
        {{40, 28}, "Химки, Ленина 2"},
        {{40, 38}, "Мебель"},
        {{40, 53}, "1,5"},
        {{40, 45}, "1"},
        {{41, 53}, "1,5"},
        {{41, 45}, "1"},
        {{40, 13}, "05:07"},
        {{14, 35}, "14"}, {{14, 37}, "03"}, {{14, 39}, "05"}, {{14, 41}, "07"},
        {{17, 35}, "15"}, {{17, 37}, "03"}, {{17, 39}, "18"}, {{17, 41}, "30"},
    };
    // Non-fatal checks with the cell's address, so one run lists all the cells that differ.
    for (const auto& [c, text] : first)
        EXPECT_EQ(s.text(c), text) << c.a1().toStdString();
    EXPECT_EQ(s.font({17, 9}).size, 8.0);
    // The untouched blank is opened for comparison. Spreadsheet programs do not fit a row's height
    // to text in merged cells, so the long client text needs a height that the build sets itself.
    office::Workbook blank = office::Workbook::open(ctx.env().ProgramDir + QStringLiteral("Бланки/ПутевойЛист_4С_2023.xlsx"));
    EXPECT_GT(s.rowHeight(40), blank.sheet(1).rowHeight(40)) << "the client's box grows with its text";
    // text() gives "1" for a number and for a text alike, so the stored type is checked apart.
    // Form 4-П keeps a text in its comparable cell.
    EXPECT_TRUE(std::holds_alternative<double>(s.value({40, 45}))) << "a number";
    EXPECT_EQ(t.text({18, 31}), shortDriver);

    // The second sheet has one row for each order, from row 8 on: route, position, start date,
    // then hours and minutes of start and end. The first trip ends on the 15th but its row shows
    // 14.03, the day it starts. Row 10 is the first unused one.
    const QList<std::pair<Cell, QString>> trips = {
        {{8, 1}, "Москва, Тверская 1—Химки, Ленина 2"}, {{8, 10}, "1"}, {{8, 12}, "14.03"},
        {{8, 16}, "05"}, {{8, 18}, "07"}, {{8, 20}, "18"}, {{8, 22}, "30"},
        {{9, 1}, "Тверь—Клин"}, {{9, 10}, "2"}, {{9, 12}, "16.03"},
        {{9, 16}, "10"}, {{9, 18}, "00"}, {{9, 20}, "14"}, {{9, 22}, "00"},
        {{10, 1}, ""}, {{16, 10}, "2"},
    };
    for (const auto& [c, text] : trips)
        EXPECT_EQ(t.text(c), text) << "sheet 2 " << c.a1().toStdString();
    EXPECT_EQ(t.font({8, 1}).size, 7.0);
    EXPECT_TRUE(std::holds_alternative<double>(t.value({9, 10})));
    EXPECT_EQ(t.font({16, 10}).size, 8.0);
}

// Ten orders meet a table of eight rows. The surplus is left off the sheet without an error, but
// is linked all the same.
TEST_P(WayListTest, Form4SOf2023HasRoomForEightTrips)
{
    QList<int> ids;
    for (int d = 1; d <= 10; ++d)
        ids << order(at(d), QStringLiteral("N-%1").arg(d));
    const Result r = Build(ctx, input(), true);
    EXPECT_EQ(r.linked, 10);
    EXPECT_EQ(linkedTo(r.wayListId), 10) << "every order is linked, also those without a row";
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& t = wb.sheet(2);
    // Rows 8 to 15 hold trips 1 to 8. The orders start on 1 to 10 March, so the trip number equals
    // the day: row 8 shows 1 and "01.03", row 15 shows 8 and "08.03".
    for (int row = 8; row <= 15; ++row) {
        EXPECT_EQ(t.text({row, 10}), QString::number(row - 7));
        EXPECT_EQ(t.text({row, 12}), QStringLiteral("%1.03").arg(row - 7, 2, 10, QLatin1Char('0')));
    }
    // Row 16 counts the trips shown, 8, not the 10 orders linked. Overrunning the table would also
    // have overwritten this cell.
    EXPECT_EQ(t.text({16, 10}), "8");
}

// Both 0 and 1 in Прицеп_ID mean no trailer, and the make and number cells stay empty.
// Form4PEarlier covers the 0.
TEST_P(WayListTest, ATrailerOfIdOneIsNone)
{
    const int a = order(at(14), QStringLiteral("A-1"));
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("Прицеп_ID"), 1}});
    const Result r = Build(ctx, input(), false);
    office::Workbook wb = office::Workbook::open(r.file);
    EXPECT_EQ(wb.sheet(1).text({25, 5}), "");
    EXPECT_EQ(wb.sheet(1).text({25, 18}), "");
}

TEST_P(WayListTest, TheEditionFollowsTheDocumentDate)
{
    // The order and the period lie in March while the first document date below is in February, so
    // it is the document date, not the period, that must pick the edition.
    order(at(14), QStringLiteral("A-1"));
    // The earlier edition has the number in R3C101, that of 2023 in R3C34.
    const Result before = Build(ctx, input(Form4S, QDate(2023, 2, 28)), false);
    EXPECT_EQ(office::Workbook::open(before.file).sheet(1).text({3, 101}), "A-1");
    const Result from = Build(ctx, input(Form4S, QDate(2023, 3, 1)), false);
    EXPECT_EQ(office::Workbook::open(from.file).sheet(1).text({3, 34}), "A-1");
}

TEST_P(WayListTest, Form4SEarlier)
{
    ctx.session().UserFullName = QStringLiteral("Смирнова Анна Петровна");
    QList<int> ids;
    // Six orders from 2 to 7 March, one more than the earlier blank has rows for.
    for (int d = 1; d <= 6; ++d)
        ids << order(at(d + 1, 5, 7), QStringLiteral("N-%1").arg(d));
    update(QStringLiteral("Заказы"), ids[0], {{QStringLiteral("Груз"), QStringLiteral("Пианино")}});
    const Result r = Build(ctx, input(Form4S, QDate(2023, 2, 20)), true);
    EXPECT_EQ(r.linked, 6) << "also the orders without a trip row";
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    // Unlike the 2023 edition this one lists the orders on the first sheet too, from row 36 to row
    // 40. Row 40 holds the fifth, of 6 March, and row 41 must stay empty. The document date is
    // split into day, month name in the genitive and year, and the driver is printed with his full
    // name.
    const QList<std::pair<Cell, QString>> cells = {
        {{2, 3}, ""}, {{1, 135}, ""}, {{2, 135}, ""}, {{3, 135}, ""},
        {{5, 1}, QString(30, u' ') + "Срок действия: с 01.03.2023 по 31.03.2023"},
        {{3, 101}, "N-1"},
        {{5, 59}, "20"}, {{5, 68}, "февраля"}, {{5, 90}, "2023"},
        {{6, 17}, "Общество с ограниченной ответственностью «Вектор», г. Москва, ул. Складская, д. 1, +7 495 111-22-33"},
        {{6, 168}, "12345678"},
        {{45, 22}, "Орлова Мария Сергеевна"},
        {{15, 9}, "Кузнецов Олег Игоревич"}, {{45, 93}, "Кузнецов Олег Игоревич"}, {{51, 84}, "Кузнецов Олег Игоревич"},
        {{17, 16}, "77 11 123456"},
        {{13, 17}, "ГАЗель Некст"}, {{14, 28}, "А123ВС77"},
        {{21, 9}, "МАЗ"}, {{21, 44}, "ЕЕ 1234 77"},
        {{36, 1}, "Акционерное общество АО «Клиент»"}, {{36, 24}, "02.03.2023  05:07"}, {{36, 46}, "Москва, Тверская 1"},
        {{36, 83}, "Химки, Ленина 2"}, {{36, 120}, "Пианино"},
        {{40, 24}, "06.03.2023  05:07"}, {{41, 24}, ""},
    };
    for (const auto& [c, text] : cells)
        EXPECT_EQ(s.text(c), text) << c.a1().toStdString();
    EXPECT_EQ(s.font({5, 1}).size, 12.0);
    EXPECT_EQ(s.font({5, 1}).bold, true);
    // The validity text stands in the same row as the date. If its box were merged across these
    // cells, the date would be written but hidden. A cell that is not merged counts as its own
    // area and passes.
    for (const Cell c : {Cell{5, 59}, Cell{5, 68}, Cell{5, 90}})
        EXPECT_EQ(s.mergedArea(c).value_or(office::Area{c, c}).first, c) << "the date stays in sight";
    EXPECT_EQ(t.text({18, 105}), "Кузнецов Олег Игоревич");
    // The trip rows run from 7 to 11, so the sixth order would have gone to row 12. The date is
    // given as the day alone, and the end, 09:07, is again four hours after the start.
    const QList<std::pair<Cell, QString>> trips = {
        {{7, 1}, "Москва, Тверская 1—Химки, Ленина 2"}, {{7, 38}, "02"}, {{7, 48}, "05"}, {{7, 58}, "07"},
        {{7, 67}, "09"}, {{7, 78}, "07"}, {{7, 158}, "АО «Клиент»"},
        {{11, 38}, "06"}, {{12, 38}, ""},
    };
    for (const auto& [c, text] : trips)
        EXPECT_EQ(t.text(c), text) << "sheet 2 " << c.a1().toStdString();
    // These parts are stored as text with the format "@". As numbers, "02" and "07" would lose
    // their leading zero.
    for (const int col : {38, 48, 58, 67, 78}) {
        EXPECT_TRUE(std::holds_alternative<QString>(t.value({7, col}))) << col << ": a text";
        EXPECT_EQ(t.numberFormat({7, col}), "@") << col;
    }

    // Without a dispatcher the issuer is the user.
    for (const int id : ids)
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Диспетчер_ID"), 0}});
    // The dispatcher was removed from all six orders so that no other order could supply a name.
    // The dispatcher is printed in full, the user with initials.
    const Result again = Build(ctx, input(Form4S, QDate(2023, 2, 20)), false);
    EXPECT_EQ(office::Workbook::open(again.file).sheet(1).text({45, 22}), "Смирнова А.П.");
}

// Forwarding adds one hour to the minutes: 45 becomes 105, printed as "1:45". Hours are not padded
// and minutes are, so 69 gives "1:09", and the cases 69 and 70 sit on either side of that padding.
TEST(WayListForms, WorkingTimeOf4P)
{
    struct Case {
        int minutes;
        bool forwarding;
        const char* text;
    };
    const Case cases[] = {
        {45, false, "0:45"}, {45, true, "1:45"}, {600, false, "10:00"}, {125, false, "2:05"},
        {120, true, "3:00"}, {0, false, "0:00"}, {69, false, "1:09"}, {70, false, "1:10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkingTimeText(c.minutes, c.forwarding), c.text) << c.minutes << " " << c.forwarding;
}

TEST_P(WayListTest, Form4POf2023)
{
    const int a = order(at(14, 5, 7), QStringLiteral("A-1"));
    // The working time comes from these 45 minutes plus the forwarding hour, hence "1:45" in the
    // sheet, and not from the span between start and end, which is more than a day.
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("ОкончаниеЗаказа"), QDateTime(QDate(2023, 3, 15), QTime(18, 30))},
                                         {QStringLiteral("ОбщееВремя"), 45},
                                         {QStringLiteral("Экспедирование"), yes()}});
    const int b = order(at(16), QStringLiteral("A-2"));
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Диспетчер_ID"), dispatcher}});
    const Result r = Build(ctx, input(Form4P), true);
    EXPECT_EQ(r.linked, 2);
    EXPECT_EQ(cell(QStringLiteral("Путевые"), QStringLiteral("ФормаДок"), r.wayListId).toInt(), int(Form4P));
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    const QString firm = QStringLiteral("Общество с ограниченной ответственностью «Вектор»");
    // The header and the single order cells follow the first order; the second is linked without
    // being printed here. The second sheet repeats firm, car and trailer in two places side by
    // side, so a change to one has to be made to both. The issuer is the user even though both
    // orders have a dispatcher, unlike in the earlier edition.
    const QList<std::tuple<int, Cell, QString>> cells = {
        {1, {3, 29}, "—"},
        {1, {3, 34}, "A-1"},
        {1, {4, 2}, "Срок действия: с 01.03.2023 по 31.03.2023"},
        {1, {5, 8}, firm + ", г. Москва, ул. Складская, д. 1, +7 495 111-22-33, ОГРН 1027700000001"},
        {1, {13, 5}, "Кузнецов Олег Игоревич / 123-456-789 01"},
        {1, {16, 9}, "77 11 123456 до 01.02.2030"},
        {1, {16, 18}, "B, C"},
        {1, {37, 43}, "Кузнецов О.И."}, {1, {41, 38}, "Кузнецов О.И."},
        {1, {11, 9}, "ГАЗель Некст"}, {1, {12, 12}, "А123ВС77"},
        {2, {44, 9}, "ГАЗель Некст"}, {2, {44, 36}, "ГАЗель Некст"}, {2, {44, 25}, "А123ВС77"}, {2, {44, 56}, "А123ВС77"},
        {1, {24, 5}, "МАЗ"}, {1, {24, 18}, "ЕЕ 1234 77"},
        {2, {45, 5}, "МАЗ"}, {2, {45, 34}, "МАЗ"}, {2, {45, 25}, "ЕЕ 1234 77"}, {2, {45, 56}, "ЕЕ 1234 77"},
        {1, {36, 2}, "Акционерное общество АО «Клиент», г. Тверь, пр. Ленина, 5"},
        {2, {3, 9}, "Акционерное общество АО «Клиент»"},
        {2, {10, 10}, "Москва, Тверская 1—Химки, Ленина 2"},
        {1, {36, 18}, "05:07"}, {1, {36, 21}, "18:30"}, {1, {36, 24}, "1:45"}, {1, {36, 27}, "1"},
        {1, {13, 35}, "14"}, {1, {13, 37}, "03"}, {1, {13, 39}, "05"}, {1, {13, 41}, "07"},
        {1, {16, 35}, "15"}, {1, {16, 37}, "03"}, {1, {16, 39}, "18"}, {1, {16, 41}, "30"},
        {2, {5, 24}, "05:07"}, {2, {7, 24}, "15.03, 18:30"},
        {1, {40, 12}, "Смирнова А.П."},
        {2, {42, 7}, firm}, {2, {42, 36}, firm},
    };
    for (const auto& [sheet, c, text] : cells)
        EXPECT_EQ(wb.sheet(sheet).text(c), text) << "sheet " << sheet << " " << c.a1().toStdString();
    // In this form the 1 is stored as text, where 4-С has a number.
    EXPECT_TRUE(std::holds_alternative<QString>(s.value({36, 27}))) << "the text 1";
    EXPECT_EQ(s.font({16, 9}).size, 7.0);
    for (const Cell c : {Cell{42, 7}, Cell{44, 56}, Cell{45, 5}}) {
        EXPECT_EQ(t.font(c).size, 8.0) << c.a1().toStdString();
        // The bold flag may be absent on a cell; absent counts as not bold.
        EXPECT_FALSE(t.font(c).bold.value_or(false)) << c.a1().toStdString();
    }
    EXPECT_EQ(s.font({24, 5}).size, 8.0);
}

TEST_P(WayListTest, Form4PEarlier)
{
    const int a = order(at(2), QStringLiteral("A-1"));
    order(at(3), QStringLiteral("A-2"));
    const Result r = Build(ctx, input(Form4P, QDate(2023, 2, 28)), true);
    EXPECT_EQ(r.linked, 2);
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    const QString firm = QStringLiteral("Общество с ограниченной ответственностью «Вектор»");
    // Not const, because the values printed in three places are appended by the loops below.
    QList<std::tuple<int, Cell, QString>> cells = {
        {1, {1, 139}, ""}, {1, {2, 139}, ""}, {1, {3, 139}, ""},
        {1, {5, 1}, QString(30, u' ') + "Срок действия: с 01.03.2023 по 31.03.2023"},
        {1, {6, 17}, firm + ", г. Москва, ул. Складская, д. 1, +7 495 111-22-33"},
        {1, {6, 171}, "12345678"},
        {2, {36, 16}, firm}, {2, {36, 112}, firm},
        {1, {36, 22}, "Орлова Мария Сергеевна"},
        {1, {14, 9}, "Кузнецов Олег Игоревич"},
        {1, {34, 131}, "Кузнецов О.И."}, {1, {39, 120}, "Кузнецов О.И."},
        {1, {16, 15}, "77 11 123456"},
        {1, {12, 16}, "ГАЗель Некст"}, {1, {13, 26}, "А123ВС77"},
        {2, {38, 22}, "ГАЗель Некст"}, {2, {38, 118}, "ГАЗель Некст"}, {2, {38, 67}, "А123ВС77"}, {2, {38, 163}, "А123ВС77"},
        {1, {21, 9}, "МАЗ"}, {1, {21, 44}, "ЕЕ 1234 77"},
        {2, {39, 22}, "МАЗ"}, {2, {39, 118}, "МАЗ"}, {2, {39, 67}, "ЕЕ 1234 77"}, {2, {39, 163}, "ЕЕ 1234 77"},
        {1, {32, 1}, "Акционерное общество АО «Клиент», г. Тверь, пр. Ленина, 5"},
        {2, {4, 19}, "Акционерное общество АО «Клиент»"}, {2, {40, 22}, "Акционерное общество АО «Клиент»"},
        {2, {11, 28}, "Москва, Тверская 1—Химки, Ленина 2"},
    };
    // The number and the document date stand once in the header and twice more in row 46, so each
    // loop covers three cells.
    for (const Cell c : {Cell{3, 105}, Cell{46, 24}, Cell{46, 120}})
        cells.append({1, c, "A-1"});
    // The day's column 66 belongs to row 5; columns 42 and 138 belong to row 46.
    for (const int col : {66, 42, 138})
        cells.append({1, {col == 66 ? 5 : 46, col}, "28"});
    for (const Cell c : {Cell{5, 75}, Cell{46, 47}, Cell{46, 143}})
        cells.append({1, c, "февраля"});
    for (const Cell c : {Cell{5, 97}, Cell{46, 69}, Cell{46, 165}})
        cells.append({1, c, "2023"});
    for (const auto& [sheet, c, text] : cells)
        EXPECT_EQ(wb.sheet(sheet).text(c), text) << "sheet " << sheet << " " << c.a1().toStdString();
    EXPECT_EQ(s.font({5, 1}).size, 12.0);

    // No dispatcher and no trailer: the user issues it, the trailer cells
    // keep the blank's.
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("Диспетчер_ID"), 0}, {QStringLiteral("Прицеп_ID"), 0}});
    // The dispatcher and the trailer were cleared on the first order alone, while the second still
    // has both. The sheet must not borrow them from the second order.
    const Result again = Build(ctx, input(Form4P, QDate(2023, 2, 28)), false);
    office::Workbook wb2 = office::Workbook::open(again.file);
    EXPECT_EQ(wb2.sheet(1).text({36, 22}), "Смирнова А.П.");
    for (const auto& [sheet, c] : {std::pair{1, Cell{21, 9}}, {1, Cell{21, 44}}, {2, Cell{39, 22}}, {2, Cell{39, 163}}})
        EXPECT_EQ(wb2.sheet(sheet).text(c), "") << c.a1().toStdString();
}

TEST_P(WayListTest, FormESM2)
{
    const int a = order(at(14, 9, 0), QStringLiteral("A-1"));
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("ОкончаниеЗаказа"), QDateTime(QDate(2023, 3, 16), QTime(18, 0))}});
    // Both orders start at the same moment. The one entered first fills the sheet, the other is
    // linked without being shown.
    const int b = order(at(14, 9, 0), QStringLiteral("A-2"));
    const Result r = Build(ctx, input(FormESM2, QDate(2023, 3, 5)), true);
    EXPECT_EQ(r.linked, 2) << "the later order is only linked";
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), b).toInt(), r.wayListId);
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    // The document date appears twice, in row 5 and in row 93, with the day padded. The car is
    // printed with its type in one cell and as the make alone in another, and the client's text
    // includes the telephone.
    const QList<std::pair<Cell, QString>> cells = {
        {{2, 20}, "A-1"},
        {{5, 19}, "Срок действия: с 01.03.2023 по 31.03.2023"},
        {{5, 9}, "05"}, {{5, 12}, "марта"}, {{5, 17}, "2023"},
        {{93, 4}, "05"}, {{93, 7}, "марта"}, {{93, 14}, "2023"},
        {{6, 5}, "Общество с ограниченной ответственностью «Вектор», г. Москва, ул. Складская, д. 1, +7 495 111-22-33"},
        {{7, 35}, "12345678"},
        {{11, 5}, "Фургон, ГАЗель Некст"}, {{11, 24}, "А123ВС77"}, {{19, 11}, "ГАЗель Некст"},
        {{15, 5}, "Кузнецов Олег Игоревич / 123-456-789 01"},
        {{87, 11}, "Кузнецов О.И."},
        {{9, 5}, "Акционерное общество АО «Клиент», г. Тверь, пр. Ленина, 5, 8 800 555-35-35"},
        {{19, 3}, "14.03.2023"}, {{19, 7}, "16.03.2023"},
    };
    for (const auto& [c, text] : cells)
        EXPECT_EQ(s.text(c), text) << c.a1().toStdString();
    // The validity text gets a merged box over columns 19 to 30 of row 5. The assertion guards the
    // access to its last cell.
    const std::optional<office::Area> merged = s.mergedArea({5, 19});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->last, (Cell{5, 30}));

    // A client without a telephone: the text ends in ", ".
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("КлтТел"), QString()}});
    // The separator before the telephone is written even when the telephone is null, so the
    // expected text keeps its trailing comma and space.
    const Result again = Build(ctx, input(FormESM2, QDate(2023, 3, 5)), false);
    EXPECT_EQ(office::Workbook::open(again.file).sheet(1).text({9, 5}), "Акционерное общество АО «Клиент», г. Тверь, пр. Ленина, 5, ");
}
