// Way list forms ПГ-1, № 6, 3-С, 4-М and 6-С: each form's cells read back
// from the workbook it shows, and the orders it links.
#include "DocumentsFixture.h"

#include "documents/WayList.h"
#include "documents/WayListFrame.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::waylist;
using kv::office::Cell;

namespace {

using Cells = QList<std::pair<Cell, QString>>;

// Compares the text shown in the given cells and goes on after a mismatch, since EXPECT_EQ does
// not end the test, so one run reports the whole list of wrong cells. The form's name and the A1
// address go into the message because the source line is the same for each pair.
void expectCells(office::Sheet& s, const Cells& cells, const char* where)
{
    for (const auto& [c, text] : cells)
        EXPECT_EQ(s.text(c), text) << where << " " << c.a1().toStdString();
}

}  // namespace

// Gives a test one client, contact, driver, vehicle, trailer and dispatcher, whose IDs stay in the
// members below. order() hangs orders on them and input() describes the way list to build, so a
// test mostly varies the form, the period and single columns. The expected cells repeat values set
// in SetUp, so a change there must be carried over to them.
class WayListFormsTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        ctx.rights().ACCESS_DOC_WAYLIST = true;
        // The surname differs from the dispatcher's, so a test can tell which of the two a form
        // names as issuer. The user is printed as surname and initials, the dispatcher in full.
        ctx.session().UserFullName = QStringLiteral("Смирнова Анна Петровна");
        fillFirm();
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("OGRN"), QStringLiteral("304770000000012")},
                                            {QStringLiteral("OKPO"), QStringLiteral("12345678")}});
        client = addClient();
        contact = insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), client},
                                                       {QStringLiteral("ФИО"), QStringLiteral("Белова Ирина Олеговна")}});
        // DriveCatInfo holds a start and an end date joined by a long dash. The forms print the
        // end: 01.02.2020—01.02.2030 becomes "до 01.02.2030" on ПГ-1, and the same text follows
        // the licence number on 3-С and 6-С.
        driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                                                     {QStringLiteral("DriverDoc"), QStringLiteral("77 11 123456")},
                                                     {QStringLiteral("DriveCat"), QStringLiteral("B, C")},
                                                     {QStringLiteral("DriveCatInfo"), QStringLiteral("01.02.2020—01.02.2030")},
                                                     {QStringLiteral("СНИЛС"), QStringLiteral("123-456-789 01")}});
        type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фургон")}});
        car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель Некст")},
                                              {QStringLiteral("Номер"), QStringLiteral("А123ВС77")},
                                              {QStringLiteral("ТипТС_ID"), type}});
        // Where the table hands out 1 as its first ID, the loop inserts twice and keeps the second
        // row. The first row then stays under an ID that must print nothing, a case the ПГ-1 test
        // uses by setting Прицеп_ID to 1.
        do  // the IDs 0 and 1 stand for no trailer
            trailer = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                         {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
        while (trailer < 2);
        dispatcher = insert(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Орлова Мария Сергеевна")}});
    }

    // An order of the driver from `begin` to the next day at 18:30.
    int order(const QDateTime& begin, const QString& number = {})
    {
        OrderPlan s;
        s.client = client;
        s.begin = begin;
        const int id = addOrder(s);
        // Sets the columns the forms print or select by, over what addOrder wrote. An order begun
        // on the 14th ends on the 15th at 18:30, whatever its starting hour. ПутЛист starts at 0,
        // so a later non-zero value shows that Build linked the order.
        update(QStringLiteral("Заказы"), id,
               {{QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("ОкончаниеЗаказа"), QDateTime(begin.date().addDays(1), QTime(18, 30))},
                {QStringLiteral("OrderNum"), number},
                {QStringLiteral("Прицеп_ID"), trailer},
                {QStringLiteral("Диспетчер_ID"), dispatcher},
                {QStringLiteral("Заказчик_ID"), contact},
                {QStringLiteral("ПутЛист"), 0}});
        return id;
    }
    static QDateTime at(int d, int h = 9, int m = 0) { return QDateTime(QDate(2023, 3, d), QTime(h, m)); }

    // The document's date and the period are separate: docDate goes into the date cells of № 6,
    // 3-С and 6-С, while beginDate and endDate choose the orders. The number is left at its
    // default, in which case the list takes that of the first order selected.
    Input input(int form, const QDate& docDate = QDate(2023, 3, 20)) const
    {
        Input in;
        in.form = form;
        in.docDate = QDateTime(docDate, QTime(10, 0));
        in.firmId = 1;
        in.workerId = 3;
        in.autoId = car;
        in.driverId = driver;
        in.beginDate = QDate(2023, 3, 1);
        in.endDate = QDate(2023, 3, 31);
        return in;
    }
    int wayList(int orderId) { return cell(QStringLiteral("Заказы"), QStringLiteral("ПутЛист"), orderId).toInt(); }
    int linked() { return count(QStringLiteral("select count(*) from Заказы where ПутЛист<>0")); }

    int client = 0, contact = 0, driver = 0, type = 0, car = 0, trailer = 0, dispatcher = 0;
    const QString firmName = QStringLiteral("Общество с ограниченной ответственностью «Вектор»");
    // 3-С prints this full name, with the legal form written out before the short one; ПГ-1, № 6
    // and 6-С print the short АО «Клиент».
    const QString clientFull = QStringLiteral("Акционерное общество АО «Клиент»");
    const QString shortDriver = QStringLiteral("Кузнецов О.И.");
};
KV_INSTANTIATE_DB_TEST(WayListFormsTest);

TEST_P(WayListFormsTest, FormPG1)
{
    // The earlier order is the one whose data the sheet shows. It runs from 14 March 05:07 to 15
    // March 18:30, hence 14.03.2023 and 15.03.2023 in {24, 4} and {25, 4}, and its number A-1 ends
    // the title.
    const int a = order(at(14, 5, 7), QStringLiteral("A-1"));
    const int b = order(at(16), QStringLiteral("A-2"));
    Input in = input(FormPG1);
    // This period closes before the first order begins on 14 March. Build still makes a file with
    // its header filled, but the title stops after "№ " because there is no order to lend its
    // number.
    in.beginDate = QDate(2023, 2, 28);
    in.endDate = QDate(2023, 3, 2);
    const Result none = Build(ctx, in, true);
    EXPECT_EQ(none.linked, 0);
    // Over a month boundary only the end's month and year are named.
    office::Workbook empty = office::Workbook::open(none.file);
    EXPECT_EQ(empty.sheet(1).text({6, 2}), "с \"28\" по \"02\" марта 2023 г");
    EXPECT_EQ(empty.sheet(1).text({4, 2}), "ПУТЕВОЙ ЛИСТ № ");

    const Result r = Build(ctx, input(FormPG1), true);
    EXPECT_EQ(r.linked, 2);
    EXPECT_EQ(wayList(b), r.wayListId) << "the second order is only linked";
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    expectCells(s,
                {
                    {{4, 2}, "ПУТЕВОЙ ЛИСТ № A-1"},
                    {{6, 2}, "с \"01\" по \"31\" марта 2023 г"},
                    {{10, 4}, firmName + "\nОГРНИП 304770000000012"},
                    {{12, 4}, "г. Москва, ул. Складская, д. 1"},
                    {{13, 4}, "+7 495 111-22-33"},
                    {{19, 21}, "Иванов И.И."},
                    {{8, 17}, "Кузнецов Олег Игоревич"},
                    {{9, 17}, "СНИЛС 123-456-789 01"},
                    {{10, 17}, "77 11 123456"},
                    {{11, 17}, "до 01.02.2030"},
                    {{15, 4}, "ГАЗель Некст (Фургон)"},
                    {{15, 12}, "А123ВС77"},
                    {{16, 4}, "МАЗ"},
                    {{16, 12}, "ЕЕ 1234 77"},
                    {{24, 4}, "14.03.2023"},
                    {{25, 4}, "15.03.2023"},
                    {{29, 2}, "АО «Клиент»\nг. Тверь, пр. Ленина, 5"},
                    {{29, 10}, "Москва, Тверская 1"},
                    {{29, 13}, "Химки, Ленина 2"},
                    {{29, 19}, "Мебель"},
                },
                "ПГ-1");
    EXPECT_EQ(s.font({29, 2}).size, 7.0);
    // The blank itself supplies the height to compare with, so the check does not depend on a
    // fixed figure. Rows 29 and 10 hold texts of two lines, for which the blank's height is not
    // enough.
    office::Workbook blank = office::Workbook::open(ctx.env().ProgramDir + QStringLiteral("Бланки/ПутевойЛист_ПГ.xlsx"));
    EXPECT_GT(s.rowHeight(29), blank.sheet(1).rowHeight(29)) << "the client's box grows with its two lines";
    EXPECT_GT(s.rowHeight(10), blank.sheet(1).rowHeight(10)) << "and the firm's";
    Q_UNUSED(a);

    // A vehicle without its type row keeps the make and one blank; a
    // validity with neither dash nor blank prints nothing; no trailer
    // leaves its cells empty.
    update(QStringLiteral("Авто"), car, {{QStringLiteral("ТипТС_ID"), type + 100}});
    update(QStringLiteral("Водители"), driver, {{QStringLiteral("DriveCatInfo"), QStringLiteral("01.02.2030")}});
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("Прицеп_ID"), 1}});
    // Both orders are linked by now and still fill the sheet: an existing link does not take an
    // order out of the selection when the list is built again.
    office::Workbook again = office::Workbook::open(Build(ctx, input(FormPG1), false).file);
    expectCells(again.sheet(1), {{{15, 4}, "ГАЗель Некст "}, {{11, 17}, ""}, {{16, 4}, ""}, {{16, 12}, ""}}, "ПГ-1 again");

    // A licence validity with a plain hyphen, and one with a blank only.
    update(QStringLiteral("Водители"), driver, {{QStringLiteral("DriveCatInfo"), QStringLiteral("01.02.2020-01.02.2031")}});
    EXPECT_EQ(office::Workbook::open(Build(ctx, input(FormPG1), false).file).sheet(1).text({11, 17}), "до 01.02.2031");
    // Here the blank does the separating: "с 01.02.2032" is cut after "с", and the date left over
    // gets "до" in front of it.
    update(QStringLiteral("Водители"), driver, {{QStringLiteral("DriveCatInfo"), QStringLiteral("с 01.02.2032")}});
    EXPECT_EQ(office::Workbook::open(Build(ctx, input(FormPG1), false).file).sheet(1).text({11, 17}), "до 01.02.2032");
}

TEST_P(WayListFormsTest, FormN6ShowsTheFirstOrderAndLinksAll)
{
    QList<int> ids;
    for (int d = 1; d <= 12; ++d)
        ids << order(at(d + 2, 7, 5), QStringLiteral("N-%1").arg(d));
    // Gives the second order another loading place. Should the sheet take the wrong order, {25,
    // 101} would read Тверь; without this line the orders would share one address and the check
    // could not tell them apart.
    update(QStringLiteral("Заказы"), ids[1], {{QStringLiteral("Загрузка"), QStringLiteral("Тверь")}});
    const Result r = Build(ctx, input(FormN6, QDate(2023, 3, 5)), true);
    EXPECT_EQ(r.linked, 12);
    for (const int id : ids)
        EXPECT_EQ(wayList(id), r.wayListId) << id;
    office::Workbook wb = office::Workbook::open(r.file);
    // № 6 spreads dates and times over cells: 5 March 2023 becomes 05, марта and 2023, the start
    // 07:05 becomes 07 and 05, the end 18:30 becomes 18 and 30. The leading zeros are part of the
    // expected text.
    expectCells(wb.sheet(1),
                {
                    {{4, 100}, "N-1"},
                    {{5, 38}, "05"}, {{5, 46}, "марта"}, {{5, 63}, "2023"},
                    {{6, 15}, firmName},
                    {{8, 34}, "12345678"},
                    {{9, 1}, "г. Москва, ул. Складская, д. 1"},
                    {{11, 1}, "+7 495 111-22-33"},
                    {{35, 92}, "Орлова Мария Сергеевна"},
                    {{21, 16}, shortDriver}, {{36, 32}, shortDriver}, {{14, 60}, shortDriver},
                    {{14, 97}, "77 11 123456"},
                    {{7, 80}, "А123ВС77"},
                    {{25, 60}, "АО «Клиент»"},
                    {{25, 101}, "Москва, Тверская 1"},
                    {{26, 52}, "07"}, {{26, 72}, "05"}, {{26, 91}, "18"}, {{26, 107}, "30"},
                },
                "№ 6");

    // Without a dispatcher on the first order the user issues the list.
    update(QStringLiteral("Заказы"), ids[0], {{QStringLiteral("Диспетчер_ID"), 0}});
    office::Workbook again = office::Workbook::open(Build(ctx, input(FormN6), false).file);
    EXPECT_EQ(again.sheet(1).text({35, 92}), "Смирнова А.П.");
}

TEST_P(WayListFormsTest, Form3S)
{
    order(at(14), QStringLiteral("A-1"));
    // The document's date lies two years after the period, and the order of March 2023 is linked
    // all the same, since the period alone decides. This form prints the year with two digits,
    // 2025 as 25, unlike № 6 and 6-С.
    const Result r = Build(ctx, input(Form3S, QDate(2025, 3, 5)), true);
    EXPECT_EQ(r.linked, 1);
    office::Workbook wb = office::Workbook::open(r.file);
    expectCells(wb.sheet(1),
                {
                    {{6, 27}, "A-1"}, {{3, 70}, "A-1"}, {{30, 71}, "A-1"},
                    {{7, 5}, "05"}, {{7, 9}, "марта"}, {{7, 17}, "25"},
                    {{6, 64}, "05"}, {{6, 67}, "марта"}, {{6, 78}, "25"},
                    {{9, 5}, firmName}, {{7, 69}, firmName},
                    {{12, 1}, "г. Москва, ул. Складская, д. 1, тел. +7 495 111-22-33"},
                    {{16, 4}, "Кузнецов Олег Игоревич / 123-456-789 01"},
                    {{43, 44}, shortDriver}, {{48, 44}, shortDriver},
                    {{18, 7}, "77 11 123456 до 01.02.2030"},
                    {{43, 12}, "Орлова Мария Сергеевна"},
                    {{14, 7}, "ГАЗель Некст"}, {{9, 72}, "ГАЗель Некст"},
                    {{15, 11}, "А123ВС77"}, {{10, 78}, "А123ВС77"},
                    {{13, 61}, clientFull}, {{36, 1}, clientFull},
                    {{36, 41}, "Москва, Тверская 1—Химки, Ленина 2"},
                    {{22, 4}, "МАЗ"}, {{22, 25}, "ЕЕ 1234 77"},
                },
                "3-С");
    // Comparing text cannot tell the string 25 from the number 25, so the stored type is asked
    // for: the string alternative of the variant must be the active one.
    EXPECT_TRUE(std::holds_alternative<QString>(wb.sheet(1).value({7, 17}))) << "the year as text";

    // A dispatcher that is gone leaves the user as issuer.
    db::Query q(db(), QStringLiteral("delete from Диспетчеры where ID=:ID"));
    // The order keeps its Диспетчер_ID, which now points to no row. In the № 6 test the reference
    // is 0 instead; either way the user has to take the dispatcher's place.
    q.bind(QStringLiteral("ID"), dispatcher).exec();
    office::Workbook again = office::Workbook::open(Build(ctx, input(Form3S), false).file);
    EXPECT_EQ(again.sheet(1).text({43, 12}), "Смирнова А.П.");
}

// Rows 33 to 37 take one trip apiece in order of time, so of seven orders the first five are shown
// and the last two are linked without a row of their own.
TEST_P(WayListFormsTest, Form4MHasRoomForFiveTrips)
{
    const QString kLongCargo = QStringLiteral("Пианино, два кресла, письменный стол и книжный шкаф в разобранном виде");
    QList<int> ids;
    for (int d = 1; d <= 7; ++d)
        ids << order(at(d, 8, d), QStringLiteral("M-%1").arg(d));
    update(QStringLiteral("Заказы"), ids[0], {{QStringLiteral("Груз"), kLongCargo},
                                              {QStringLiteral("Разгрузка"), QStringLiteral("Клин")}});
    const Result r = Build(ctx, input(Form4M), true);
    EXPECT_EQ(r.linked, 7) << "also the orders without a trip row";
    for (const int id : ids)
        EXPECT_EQ(wayList(id), r.wayListId) << id;
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    // The empty cells in rows 32 and 38 mark the edges: nothing may be written above the first
    // trip, nor a sixth trip below the fifth.
    expectCells(s,
                {
                    {{2, 2}, "ГРУЗОВОГО АВТОМОБИЛЯ № M-1"},
                    {{4, 2}, "Срок действия: с 01.03.2023 по 31.03.2023"},
                    {{5, 8}, firmName + ", г. Москва, ул. Складская, д. 1"},
                    {{11, 7}, "ГАЗель Некст А123ВС77"},
                    {{13, 7}, "Кузнецов Олег Игоревич / 123-456-789 01"},
                    {{17, 7}, "МАЗ ЕЕ 1234 77"},
                    {{33, 15}, "01.03.2023  08:01"}, {{33, 21}, "Москва, Тверская 1"}, {{33, 31}, "Клин"}, {{33, 40}, kLongCargo},
                    {{34, 31}, "Химки, Ленина 2"}, {{34, 40}, "Мебель"},
                    {{32, 15}, ""}, {{38, 15}, ""}, {{38, 21}, ""},
                },
                "4-М");
    office::Workbook blank = office::Workbook::open(ctx.env().ProgramDir + QStringLiteral("Бланки/ПутевойЛист_4М.xlsx"));
    EXPECT_GT(s.rowHeight(33), blank.sheet(1).rowHeight(33)) << "the trip row grows with its cargo";
    EXPECT_EQ(s.rowHeight(34), blank.sheet(1).rowHeight(34));
    // Day and minute of an order are the same figure, and row 33 stands for day 1, so row - 32
    // gives both. QString::arg puts it, padded to two digits, in place of both %1: row 35 expects
    // "03.03.2023  08:03", with two blanks in the middle.
    for (int row = 33; row <= 37; ++row)
        EXPECT_EQ(s.text({row, 15}), QStringLiteral("%1.03.2023  08:%1").arg(row - 32, 2, 10, QLatin1Char('0')));

    // Without a trailer the trailer's line keeps the blank's content.
    update(QStringLiteral("Заказы"), ids[0], {{QStringLiteral("Прицеп_ID"), 0}});
    office::Workbook again = office::Workbook::open(Build(ctx, input(Form4M), false).file);
    EXPECT_EQ(again.sheet(1).text({17, 7}), "");
}

TEST_P(WayListFormsTest, Form6STakesOnlyOrdersWithAContactPerson)
{
    // The two orders to be left out begin before the others, on 2 and 3 March. If one slipped
    // through, it would come first and its 09:00 would stand where 06:45 is expected, besides
    // raising the number linked above 2.
    const int noContact = order(at(2), QStringLiteral("A-0"));
    update(QStringLiteral("Заказы"), noContact, {{QStringLiteral("Заказчик_ID"), 0}});
    const int goneContact = order(at(3), QStringLiteral("A-00"));
    // The second way to be without a contact person: the reference is set, but no row has that ID.
    // A mere check for a non-zero Заказчик_ID would let this order pass, so the contact's row
    // itself must be found.
    update(QStringLiteral("Заказы"), goneContact, {{QStringLiteral("Заказчик_ID"), contact + 100}});
    const int first = order(at(14, 6, 45), QStringLiteral("A-1"));
    const int second = order(at(15), QStringLiteral("A-2"));
    Input in = input(Form6S, QDate(2023, 3, 5));
    // A number given in the input goes before the orders' own, so the three cells that repeat it
    // on the two sheets read 6С-1 and not A-1.
    in.number = QStringLiteral("6С-1");
    const Result r = Build(ctx, in, true);
    EXPECT_EQ(r.linked, 2);
    EXPECT_EQ(wayList(first), r.wayListId);
    EXPECT_EQ(wayList(second), r.wayListId);
    EXPECT_EQ(wayList(noContact), 0) << "an order without a contact person is not the list's";
    EXPECT_EQ(wayList(goneContact), 0);
    office::Workbook wb = office::Workbook::open(r.file);
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    const QString firmLine = firmName + ", г. Москва, ул. Складская, д. 1, +7 495 111-22-33";
    expectCells(s,
                {
                    {{4, 78}, "6С-1"}, {{4, 177}, "6С-1"},
                    {{6, 15}, "05"}, {{6, 24}, "марта"}, {{6, 44}, "2023"},
                    {{6, 153}, "05"}, {{6, 159}, "марта"}, {{6, 174}, "2023"},
                    {{9, 15}, firmLine},
                    {{9, 124}, "12345678"},
                    {{9, 160}, firmName},
                    {{11, 147}, "г. Москва, ул. Складская, д. 1"},
                    {{18, 12}, "Кузнецов Олег Игоревич / 123-456-789 01"},
                    {{50, 118}, shortDriver}, {{55, 118}, shortDriver},
                    {{21, 20}, "77 11 123456 до 01.02.2030"},
                    {{15, 18}, "ГАЗель Некст"}, {{14, 155}, "ГАЗель Некст"},
                    {{17, 34}, "А123ВС77"}, {{17, 176}, "А123ВС77"},
                    {{31, 15}, "06:45"}, {{31, 102}, "06:45"}, {{31, 160}, "06:45"},
                    {{32, 15}, "18:30"}, {{31, 111}, "18:30"},
                    {{20, 156}, "АО «Клиент»"}, {{31, 71}, "АО «Клиент»"},
                    {{23, 147}, "г. Тверь, пр. Ленина, 5"}, {{32, 71}, "г. Тверь, пр. Ленина, 5"},
                    {{25, 147}, "Белова Ирина Олеговна"},
                    {{35, 173}, "Белова И.О."},
                    {{53, 28}, "Орлова Мария Сергеевна"},
                },
                "6-С sheet 1");
    expectCells(t,
                {
                    {{4, 32}, "6С-1"},
                    {{6, 9}, "05"}, {{6, 16}, "марта"}, {{6, 30}, "2023"},
                    {{7, 16}, firmName},
                    {{10, 3}, "г. Москва, ул. Складская, д. 1"},
                    {{12, 12}, "ГАЗель Некст"},
                    {{15, 32}, "А123ВС77"},
                    {{17, 13}, "АО «Клиент»"},
                    {{20, 3}, "г. Тверь, пр. Ленина, 5"},
                    {{22, 3}, "Белова Ирина Олеговна"},
                    {{35, 28}, "Белова И.О."}, {{15, 135}, "Белова И.О."},
                    {{8, 48}, "1"},
                    {{8, 64}, "Москва, Тверская 1"},
                    {{8, 99}, "Химки, Ленина 2"},
                },
                "6-С sheet 2");
    EXPECT_EQ(s.font({9, 15}).size, 6.0);
    EXPECT_EQ(s.font({21, 20}).size, 6.0);
    EXPECT_TRUE(std::holds_alternative<double>(t.value({8, 48}))) << "a number";

    // Without a dispatcher the cell keeps the blank's content.
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Диспетчер_ID"), 0}});
    // The fallback to the user seen on № 6 and 3-С does not apply to this form: without a
    // dispatcher {53, 28} stays empty.
    office::Workbook again = office::Workbook::open(Build(ctx, input(Form6S), false).file);
    EXPECT_EQ(again.sheet(1).text({53, 28}), "");
}

TEST_P(WayListFormsTest, Form6SNumbersFromTheWholeSelection)
{
    // The default number is the selection's first order, also when the form
    // leaves it out for want of a contact person.
    const int noContact = order(at(2), QStringLiteral("A-0"));
    update(QStringLiteral("Заказы"), noContact, {{QStringLiteral("Заказчик_ID"), 0}});
    order(at(14), QStringLiteral("A-1"));
    const Result r = Build(ctx, input(Form6S), true);
    // A-0 belongs to the order of 2 March, which is selected but does not reach the form. The
    // number is therefore taken before the orders without a contact person are dropped, while the
    // one order linked is A-1.
    EXPECT_EQ(r.number, "A-0");
    EXPECT_EQ(r.linked, 1);
    // Only orders without one: header only, nothing linked.
    Input in = input(Form6S);
    // The condition narrows the selection to the IDs listed, here the single order without a
    // contact person. A-1 still lies in the period and must not step in for it.
    in.addCond = ConditionText(true, {noContact});
    const Result none = Build(ctx, in, true);
    EXPECT_EQ(none.linked, 0);
    EXPECT_EQ(wayList(noContact), 0);
    EXPECT_EQ(office::Workbook::open(none.file).sheet(1).text({31, 71}), "");
}

TEST_P(WayListFormsTest, EveryFormBuildsItsHeaderWithoutAnOrder)
{
    order(at(14), QStringLiteral("A-1"));
    struct Case {
        int form;
        int sheets;
        Cell number;  // where the number is printed
    };
    const Case cases[] = {
        {FormPG1, 1, {4, 2}}, {FormN6, 1, {4, 100}}, {Form3S, 1, {6, 27}}, {Form4M, 1, {2, 2}}, {Form6S, 2, {4, 78}},
    };
    for (const Case& c : cases) {
        Input in = input(c.form);
        in.number = QStringLiteral("ПЛ-%1").arg(c.form);
        // With true and an empty list the condition matches no order, rather than lifting the
        // restriction. The order of 14 March is in the period, so it is this line that keeps it
        // out.
        in.addCond = ConditionText(true, {});
        // A way list is recorded even with nothing to link: it gets an ID above 0, and its row in
        // Путевые stores the form.
        const Result r = Build(ctx, in, true);
        EXPECT_GT(r.wayListId, 0) << c.form;
        EXPECT_EQ(cell(QStringLiteral("Путевые"), QStringLiteral("ФормаДок"), r.wayListId).toInt(), c.form);
        office::Workbook wb = office::Workbook::open(r.file);
        EXPECT_EQ(wb.sheetCount(), c.sheets) << c.form;
        // endsWith, because ПГ-1 and 4-М print the number behind a title in the same cell, while
        // the other three forms give it a cell of its own.
        EXPECT_TRUE(wb.sheet(1).text(c.number).endsWith(in.number)) << c.form;
    }
    EXPECT_EQ(linked(), 0);
}
