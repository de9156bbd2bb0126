// The report constructor's column codes and run, against the fixture's own
// values: every title, the value of each code for chosen orders (one table
// of code × order → text), the VAT and rate arithmetic, the totals, the
// heading and signature variants, the blank, rights and the data scope.
#include "colreports/ColumnReportFixture.h"

#include "colreports/ReportDefinitions.h"
#include "constructor/ConstructorColumns.h"
#include "constructor/ConstructorRun.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "support/OfficeTools.h"
#include "shell/DesktopEnvironment.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::constructor;
using colreport::ConstructorDefinition;

// Checks the report constructor from column titles up to finished files. The plain tests call the
// title and weekday functions with no database. The database tests fill a scene, change the rows
// that matter and build a workbook in memory from a list of column codes and a list of orders,
// then read cells back by row and column. Without a heading the titles are in row 1 and the orders
// start in row 2; one blank row after the last order comes the total. A few tests save a
// definition first and go through the whole run, to check the written file, the chosen blank and
// the audit line.
TEST(ConstructorTitles, FixedCatalogue)
{
    // The first pair goes into rate titles such as "Клт 1 т", the second pair is the whole title
    // of codes 207 and 208. The different letter case shows which pair a title took.
    const TitleSettings s{QStringLiteral("т"), QStringLiteral("м3"), QStringLiteral("Т"), QStringLiteral("М3")};
    int fixed = 0;
    for (int code = -5; code <= 15000; ++code)
        if (IsFixedCode(code)) {
            // The scan runs well past both ends of the fixed codes, so a code added or dropped
            // anywhere in the range changes the count below, even if the table of cases does not
            // mention it.
            ++fixed;
            EXPECT_FALSE(FixedTitle(code, s).isEmpty()) << code;
        }
    // Adding or removing a fixed code means changing this number in the same step.
    EXPECT_EQ(fixed, 190);
    const struct {
        int code;
        // The line break of the two-line form becomes one space in the single form. Code 85 has a
        // space after its break as well, so its single form has two spaces before "без".
        QString single, twoLine;
    } cases[] = {
        {1, "№ заказа", "№ заказа"},
        {28, "Фирма Исп", "Фирма Исп"},
        {36, "Тип выгрузки", "Тип выгрузки"},
        {63, "Просрочка Клт, дн.", "Просрочка Клт, дн."},
        {73, "Сумма без НДС", "Сумма\nбез НДС"},
        {54, "Клт 1 т", "Клт 1 т"},
        {59, "Исп 1 м3", "Исп 1 м3"},
        {85, "Клт 1 т  без НДС", "Клт 1 т\n без НДС"},
        {90, "Исп 1 м3  без НДС", "Исп 1 м3\n без НДС"},
        {95, "Банк Исп", "Банк Исп"},
        {131, "НДС Исп", "НДС Исп"},
        {207, "Т", "Т"},
        {208, "М3", "М3"},
        {229, "№ п/п", "№\nп/п"},
        {236, "СТС", "СТС"},
        {314, "Категория Клт", "Категория\nКлт"},
        {414, "Категория Исп", "Категория\nИсп"},
    };
    // One raw title is fetched and then put through both forms, so the two expectations cannot
    // come from different lookups.
    for (const auto& c : cases) {
        QString t = FixedTitle(c.code, s);
        EXPECT_EQ(TitleForm(t, true), c.single) << c.code;
        EXPECT_EQ(TitleForm(t, false), c.twoLine) << c.code;
    }
    // Several of these lie just past a code that has a title: 96 after 95, 132 after 131, 237
    // after 236, 315 after 314, 415 after 414. A code without a fixed title gives an empty string,
    // not an error.
    for (int code : {0, 96, 100, 132, 200, 237, 300, 315, 400, 415, 1000, 7500, -1})
        EXPECT_TRUE(FixedTitle(code, s).isEmpty()) << code;
    const TitleSettings empty{};
    // With no unit set, the text around it stays as it is: "Клт 1 " keeps its trailing space, and
    // code 85 gets three spaces in a row once its break turns into one. Code 207, which is nothing
    // but the unit, becomes empty.
    EXPECT_EQ(FixedTitle(54, empty), "Клт 1 ");
    EXPECT_EQ(TitleForm(FixedTitle(85, empty), true), "Клт 1   без НДС");
    EXPECT_EQ(FixedTitle(207, empty), QString());
    EXPECT_EQ(CodeCategory(18), "Поле из заказа");
    EXPECT_EQ(CodeCategory(401), "Данные исполнителя");
    EXPECT_EQ(CodeCategory(6005), "События");
    EXPECT_EQ(CodeCategory(8001), "Расходы");
    // A code outside the known groups has an empty category, just as it has an empty title.
    EXPECT_EQ(CodeCategory(7001), QString());
}

TEST(ConstructorRun, CountWeekdays)
{
    const QDate today(2023, 3, 20);  // a Monday
    // The starting day counts and today does not: from Friday the 17th to Monday the 20th only the
    // Friday is counted. The Saturday case below confirms it, since counting today would give 1
    // there.
    EXPECT_EQ(CountWeekdays(QDateTime(QDate(2023, 3, 17), QTime(10, 0)), today), 1);  // Friday
    // An invalid QTime beside a valid date makes QDateTime take midnight, so this is a valid
    // start. Monday to Friday of that week give 5.
    EXPECT_EQ(CountWeekdays(QDateTime(QDate(2023, 3, 13), QTime()), today), 5);
    EXPECT_EQ(CountWeekdays(QDateTime(QDate(2023, 3, 6), QTime()), today), 10);
    EXPECT_EQ(CountWeekdays(QDateTime(QDate(2023, 3, 20), QTime(0, 0)), today), 0);
    // A start after today gives 0, not a negative number.
    EXPECT_EQ(CountWeekdays(QDateTime(QDate(2023, 3, 25), QTime()), today), 0);
    EXPECT_EQ(CountWeekdays(QDateTime(QDate(2023, 3, 18), QTime()), today), 0);  // the weekend only
    // An invalid date and time also counts as 0, so an order without a date needs no check before
    // the call.
    EXPECT_EQ(CountWeekdays(QDateTime(), today), 0);
}

// Shared ground for the database tests: it fills the scene, opens the profitability right and
// wraps the build, so that a test names only codes and orders.
class ConstructorTest : public test::ColumnReportFixture {
protected:
    void SetUp() override
    {
        // The base setup has to come first, because the scene, the session context and its rights
        // used below belong to the base fixtures.
        ColumnReportFixture::SetUp();
        wholeScene();
        // The rate the expected sums rest on: 1200 splits into 1000 and 200. Orders of 2018 are
        // still reckoned at 18, whatever is set here.
        ctx.env().NDS = 20;
        for (const char* key : {"FIELD_PROFITABILITY"})
            if (FieldRight* f = ctx.rights().fieldPair(QString::fromUtf8(key)))
                f->View = true;
    }
    // The workbook of the codes over the orders (journal order), titles on,
    // no heading, no signature: titles on row 1, orders from row 2.
    office::Workbook run(const QList<int>& codes, const QList<int>& orders, bool heading = false, bool sign = false)
    {
        // The definition goes straight to the builder and is never saved, so these runs need no
        // definition id. Fields not set here keep their defaults.
        ConstructorDefinition d;
        d.name = QStringLiteral("Тест");
        d.showName = heading;
        d.showSign = sign;
        // Titles stay on in each run of this helper. With a heading they move to row 2 and the
        // first order to row 3, which the expected row numbers take into account.
        d.showTitle = true;
        // The position in this list is the column in the sheet. A code listed twice gets two
        // columns.
        d.codes = codes;
        ConstructorRequest r;
        r.orders = orders;
        return BuildConstructorReport(ctx, d, r);
    }
    // Builds a report for a single order and returns the shown text of one code. The code must be
    // in the list, since indexOf gives -1 otherwise and the column would be 0; for a repeated code
    // the first column is read.
    QString cell(const QList<int>& codes, int order, int code)
    {
        office::Workbook wb = run(codes, {order});
        return wb.sheet(1).text({2, int(codes.indexOf(code)) + 1});
    }
    void money(int order, const QVariantMap& v) { pay(order, v); }
};
// TEST_P bodies run only for the parameters instantiated for their suite. The tests below
// therefore have to hold on each database given here; server() tells a test which kind it is on.
KV_INSTANTIATE_DB_TEST(ConstructorTest);

TEST_P(ConstructorTest, CatalogueTitlesAreLookedUp)
{
    // The id the insert returns is added to a base to make the code: row 7 would be code 2007 for
    // the client's side and 8007 for the comment. The thousands choose the kind of column, the
    // rest the row.
    const int expense = insert("Расходы", {{"Расход", "Погрузка (ручная)"}, {"Тип", 1}, {"Активно", yes()}});
    const int service = insert("Услуги", {{"Услуга", "Упаковка"}, {"Активно", yes()}});
    const TitleSettings s = TitleSettingsOf(ctx);
    EXPECT_EQ(ColumnTitle(db(), s, 2000 + expense, true), "Погрузка (ручная)  (Клт)");
    // The two-line form drops the brackets, those inside the name included: "Погрузка (ручная)"
    // becomes "Погрузка ручная". The single form keeps them.
    EXPECT_EQ(ColumnTitle(db(), s, 2000 + expense, false), "Погрузка ручная\n Клт");
    EXPECT_EQ(ColumnTitle(db(), s, 8000 + expense, true), "Погрузка (ручная)  (Комментарий)");
    EXPECT_EQ(ColumnTitle(db(), s, 13000 + service, true), "Упаковка  (Итого Исп)");
    // Base 2000 with row 999. A code whose row is missing gives an empty title and does not fail.
    EXPECT_EQ(ColumnTitle(db(), s, 2999, true), QString());  // no such row
    // Neither 14001 nor 7001 falls into a group with titles, so both are empty whatever rows the
    // catalogues hold.
    EXPECT_EQ(ColumnTitle(db(), s, 14001, true), QString());
    EXPECT_EQ(ColumnTitle(db(), s, 7001, true), QString());
}

// A client invoice without a number of its own (kept as the postfix): the
// prefix and the postfix, as the invoice bears them.
TEST_P(ConstructorTest, AnInvoiceWithoutANumberShowsItsPostfix)
{
    // The number 0 stands for no number and must not be printed, so the cell reads "В-АБ-0012" and
    // not "В-0АБ-0012".
    const int invoice = insert("Платежи", {{"ПлатДок", 1}, {"НомерДок", 0}, {"Постфикс", "АБ-0012"}, {"ДатаДок", at(2023, 3, 15)}, {"Фир_ID", 1}});
    update("Заказы", o2, {{"Счет_ID", invoice}});
    // The prefix is put into the cache directly, with no database row changed. The key 1 has to
    // match the Фир_ID of the invoice above.
    ctx.caches().Firms.FirmPrefix[1] = {"Вектор", "В-", "", "", ""};
    EXPECT_EQ(cell({101}, o2, 101), "В-АБ-0012");
}

// Every fixed code for one order whose values the test sets: the cell text
// as the sheet shows it.
TEST_P(ConstructorTest, EveryCodeCarriesItsValue)
{
    const int o = o1;
    // Each rate has a value that can be followed into the table: 1180 less its VAT at 20 % is
    // 983,33 under codes 83 and 85. The last two are minutes: 125 reads as 2:05, 65 as 1:05, and
    // 1:00 is the difference.
    const int type = insert("ТС", {{"Наименование", "Тент"}, {"Аренда", 1180}, {"Пробег", 30}, {"Тонна", 1180}, {"Куб", 50},
                                   {"СтавкаИсполнителя", 900}, {"ПробегИсполнителя", 20}, {"ТоннаИсполнителя", 1200},
                                   {"КубИсполнителя", 40}, {"Минимал", 125}, {"ВремяПодачи", 65}});
    const int trailer = insert("Прицепы", {{"ПрицепМарка", "МАЗ"}, {"ПрицепНомер", "АВ 1234"}});
    const int advert = insert("Реклама", {{"Наименование", "Радио"}});
    // Two contact lines, of which code 23 is expected to show the first alone.
    update("Диспетчеры", disp, {{"Контакты", "+7 900 1\n+7 900 2"}});
    const int state = insert("Состояния", {{"Состояние", "В работе"}});
    // The number and the postfix are joined as they are, 15 and "/1" into "15/1", with no
    // separator added.
    const int invoice = insert("Платежи", {{"ПлатДок", 1}, {"НомерДок", 15}, {"Постфикс", "/1"}, {"ДатаДок", at(2023, 3, 15)},
                                           {"Фир_ID", 1}, {"Клиент_ID", alpha}, {"Bank_ID", 0}, {"PayerBank_ID", 0},
                                           {"PaymentOrder", "п/п 77"}, {"Налог", -1}});
    // Here the number is 0, so code 115 shows the postfix "А-17" alone, the same rule as for the
    // client's invoice.
    const int act = insert("ИспПлатежи", {{"ПлатДок", 3}, {"НомерДок", 0}, {"Постфикс", "А-17"}, {"ДатаДок", at(2023, 3, 16)},
                                          {"Исполнитель_ID", perf}, {"Налог", 20}});
    const int way = insert("Путевые", {{"НомерДок", "5"}, {"ДатаДок", at(2023, 3, 3)}});
    insert("Договоры", {{"Клиент_ID", alpha}, {"Фирма_ID", 1}, {"Договор", 12}, {"ДатаДоговора", at(2022, 1, 10)}, {"User_ID", manager}});
    insert("Файлы", {{"Заказ_ID", o}, {"Описание", "Скан"}});
    insert("Файлы", {{"Заказ_ID", o}, {"Описание", "Фото"}});
    // The passport is free text read by line: number, date, issuer, department code. Code 211 puts
    // the issuer before the date and adds the words between, so the order of these lines matters.
    update("Водители", driver, {{"Паспорт", "45 01  123456\n01.02.2003\nОВД Тверского р-на\n770-001"}, {"DriverDoc", "77 АА 1"},
                                {"ИНН", "770000000001"}});
    update("Клиенты", alpha, {{"Manager_ID", manager}, {"PayCond", "5 дней"}, {"Банк", "Банк Клиента"}, {"EMAIL", "a@b.ru"}});
    // Addresses are split at the semicolon and each is cut at its first comma for the short form:
    // the two loading points give "Москва; Тверь" under code 224, while code 9 keeps the full
    // text.
    update("Заказы", o, {{"ТипТС_ID", type}, {"Прицеп_ID", trailer}, {"Реклама_ID", advert}, {"Состояние_ID", state}, {"Счет_ID", invoice},
                         {"ИспАкт_ID", act}, {"ПутЛист", way}, {"Доверенность", 42}, {"CltNum", "К-1"}, {"ОбщееВремя", 300},
                         {"ДопПодача", 30}, {"Экспедирование", yes()}, {"Заметки", "Звонить"},
                         {"Загрузка", "Москва, ул. Садовая, 1; Тверь, пр. Мира, 5"}, {"Разгрузка", "Химки"}});
    // The performer's payment kind is 2, so his 700 is left whole under code 79 and his VAT under
    // code 82 is "0". The client's kind 1 holds VAT, so 1200 gives 1000, and code 80 shows 1000
    // less 700.
    money(o, {{"Нал", 1}, {"Сумма", 1200}, {"WrkNal", 2}, {"СуммаИсполнителю", 700}, {"СуммаПрибыли", 150}, {"SubSum", 10},
              {"КлтУсл", ""}, {"CargoCost", 25000}, {"ОплатаКлиента", no()}, {"NalToWorker", yes()}});
    insert("ЧастОпл", {{"Заказ_ID", o}, {"ЧастОплСум", 300}});

    // The order of the rows is the order of the columns, not that of the codes. Code 18 is in the
    // list, and for that reason the passport under 211 comes without the driver's name. The last
    // three codes are unknown ones, which still take a column and leave it empty.
    const struct {
        int code;
        QString text;
    } cases[] = {
        {1, QString::number(o)},
        {2, "14.03.2023  09:00 — 13:00"},
        {3, "14.03.2023  09:00"},
        {5, "ООО «Альфа»"},
        {9, "Москва, ул. Садовая, 1; Тверь, пр. Мира, 5"},
        {11, "ИП Петров"},
        {13, "Тент"},
        {16, "МАЗ"},
        {17, "АВ 1234"},
        {18, "Кузнецов К.К."},
        {21, "Радио"},
        {22, "Анна Д."},
        {23, "+7 900 1"},
        {24, "Сидоров С.С."},
        {26, "Звонить"},
        {27, "ООО «Вектор»"},
        {29, "Мебель"},
        {38, "1200,00"},
        {43, "700,00"},
        {40, "—"},
        {52, "1180,00"},
        {54, "1180,00"},
        {56, "900,00"},
        {58, "1200,00"},
        {62, "150,00"},
        {63, "0"},
        {65, "-1100,00"},  // 1200 less the parts 100+50+30+20 of the scene and 300
        {67, "2300,00"},
        {73, "1000,00"},
        {74, "200,00"},
        {75, "-500,00"},
        {76, "10,00"},
        {78, QStringLiteral("25") + QChar(0xA0) + QStringLiteral("000")},
        {79, "700,00"},
        {80, "300,00"},
        {82, "0"},
        {83, "983,33"},
        {85, "983,33"},
        {89, "1000,00"},
        {91, "5 дней"},
        {93, "Банк Клиента"},
        {81, "ПАО «Банк Столица»"},
        {101, "15/1"},
        {102, "15.03.2023"},
        {103, ""},
        {109, "5 (03.03.2023)"},
        {110, "42"},
        {115, "А-17"},
        {116, "16.03.2023"},
        {119, "п/п 77"},
        {121, "12"},
        {122, "10.01.2022"},
        {123, "—"},
        {127, "Сидоров С.С."},
        {129, "Скан\nФото"},
        {130, "Без НДС"},
        {201, "2:05"},
        {202, "1:05"},
        {203, "1:00"},
        {204, "0:30"},
        {205, "6:00"},
        {209, "14.03.2023"},
        {210, "Москва, ул. Садовая, 1; Тверь, пр. Мира, 5—Химки"},
        {212, "Сидоров С.С."},
        {213, "В работе"},
        {214, "Расчет по тарифам"},
        {215, "К-1"},
        {216, "3:25"},
        {219, "14.03.2023"},
        {220, "77 АА 1"},
        {224, "Москва; Тверь"},
        {225, "Химки"},
        {226, "09:00"},
        {227, "13:00"},
        {228, "Кузнецов К.К."},
        {229, "1"},
        {234, "12%"},  // 12.5 to the even neighbour
        {211, "45 01  123456, выдан ОВД Тверского р-на, 01.02.2003, код подразделения 770-001"},
        {235, "770000000001"},
        {301, "7712345678/771201001"},
        {305, "г. Тверь, пр. Ленина, 5"},
        {308, "a@b.ru"},
        {313, "Акционерное общество ООО «Альфа»"},
        {0, ""},
        {96, ""},
        {7005, ""},
    };
    QList<int> codes;
    for (const auto& c : cases)
        codes << c.code;
    // All the codes go into one run, so a column that shifted its neighbours would show up as well
    // as a wrong value.
    office::Workbook wb = run(codes, {o});
    office::Sheet& s = wb.sheet(1);
    // The same index serves the table and the sheet, which holds only because codes was filled
    // from cases in order and without skipping.
    for (int k = 0; k < codes.size(); ++k)
        EXPECT_EQ(s.text({2, k + 1}), cases[k].text) << "code " << cases[k].code;
    // Number cells are numbers, text cells text.
    EXPECT_TRUE(std::holds_alternative<double>(s.value({2, int(codes.indexOf(38)) + 1})));
    // "К-1" is the customer's own number and has to stay text.
    EXPECT_TRUE(std::holds_alternative<QString>(s.value({2, int(codes.indexOf(215)) + 1})));
    // The sheet takes the two-line form of the titles.
    EXPECT_EQ(s.text({1, int(codes.indexOf(73)) + 1}), "Сумма\nбез НДС");
    EXPECT_EQ(s.text({1, 1}), "№ заказа");
}

// The VAT of older orders: 18/118 before 2019.
TEST_P(ConstructorTest, VatAndRatesFollowTheOrdersDate)
{
    const int type = insert("ТС", {{"Наименование", "Тент"}, {"Тонна", 1180}, {"ТоннаИсполнителя", 1200}});
    // The last day of the old rate, while the setting still says 20. The rate must come from the
    // order's date: 1200 · 18 / 118 = 183,05.
    update("Заказы", o2, {{"НачалоЗаказа", at(2018, 12, 31, 10)}, {"ОкончаниеЗаказа", at(2018, 12, 31, 12)}, {"ТипТС_ID", type}});
    // The performer's kind is 1 here, so his sum holds VAT too: 590 · 18 / 118 = 90, which leaves
    // 500.
    money(o2, {{"Нал", 1}, {"Сумма", 1200}, {"WrkNal", 1}, {"СуммаИсполнителю", 590}});
    const QList<int> codes{73, 74, 80, 82, 85, 89};
    office::Workbook wb = run(codes, {o2});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 1}), "1016,95");
    EXPECT_EQ(s.text({2, 2}), "183,05");
    EXPECT_EQ(s.text({2, 3}), "516,95");  // 1016.95 - 500
    EXPECT_EQ(s.text({2, 4}), "90,00");
    // The rates follow the date as the sums do: 1180 / 1.18 = 1000, and 1200 / 1.18 = 1016,95 in
    // the next column.
    EXPECT_EQ(s.text({2, 5}), "1000,00");
    EXPECT_EQ(s.text({2, 6}), "1016,95");
}

// A VAT share that falls on half a kopeck goes to the even kopeck, as the
// documents' VAT of the same sum: 1001.19 at 20 % holds 166.865, which is
// 166.86; 1002.81 holds 167.135, which is 167.14.
TEST_P(ConstructorTest, AVatShareOnHalfAKopeckGoesToTheEvenKopeck)
{
    // The rates equal the order's sums on purpose, so the rate columns 83 and 87 must split
    // exactly as the sum columns 73 and 79.
    const int type = insert("ТС", {{"Наименование", "Тент"}, {"Аренда", 1001.19}, {"СтавкаИсполнителя", 1002.81}});
    update("Заказы", o2, {{"ТипТС_ID", type}});
    money(o2, {{"Нал", 1}, {"Сумма", 1001.19}, {"WrkNal", 1}, {"СуммаИсполнителю", 1002.81}});
    const QList<int> codes{73, 74, 79, 82, 80, 83, 87};
    office::Workbook wb = run(codes, {o2});
    office::Sheet& s = wb.sheet(1);
    // The VAT is rounded first and then taken from the sum. Rounding the net amount itself would
    // turn 834.325 into 834,32, and the net and the VAT would no longer add up to 1001,19.
    EXPECT_EQ(s.text({2, 1}), "834,33");  // 1001.19 - 166.86
    EXPECT_EQ(s.text({2, 2}), "166,86");
    EXPECT_EQ(s.text({2, 3}), "835,67");  // 1002.81 - 167.14
    EXPECT_EQ(s.text({2, 4}), "167,14");
    // The difference of the two rounded net amounts: 834,33 - 835,67.
    EXPECT_EQ(s.text({2, 5}), "-1,34");
    EXPECT_EQ(s.text({2, 6}), "834,33");
    EXPECT_EQ(s.text({2, 7}), "835,67");
    // Row 4 is the total of a single order: the order in row 2, a blank row 3. Comparing values
    // and not text shows that the rounded 166.86 itself is stored, not 166.865 under a number
    // format.
    EXPECT_EQ(s.value({4, 2}), office::Value(166.86));
    EXPECT_EQ(s.value({4, 4}), office::Value(167.14));
}

// Rate precedence: a price row of 0 wins over the tariff; a driver's 0 does
// not; an intercity order shows a dash.
TEST_P(ConstructorTest, RatePrecedence)
{
    const int type = insert("ТС", {{"Наименование", "Тент"}, {"Аренда", 500}, {"СтавкаИсполнителя", 400}});
    const int tariff = insert("Тарифы", {{"Тариф", "Базовый"}, {"Аренда", 800}, {"СтавкаИсполнителя", 600}});
    // Only this order has a tariff, so its performer's rate is the tariff's 600 and not the type's
    // 400. The third order, without one, falls back to the type.
    update("Заказы", o1, {{"ТипТС_ID", type}, {"Тариф_ID", tariff}});
    update("Заказы", o2, {{"ТипТС_ID", type}, {"Межгород", yes()}});
    update("Заказы", o3, {{"ТипТС_ID", type}});
    // The price row belongs to the client and the type, so it governs the first and the third
    // order alike. Its 0 is a price agreed, not a missing value.
    insert("Прайс", {{"Клиент_ID", alpha}, {"ТипТС_ID", type}, {"Аренда", 0}});
    update("Водители", driver, {{"ЧасТариф", 0}});
    office::Workbook wb = run({52, 56, 218}, {o1, o2, o3});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 1}), "0,00");       // the client's price of 0
    EXPECT_EQ(s.text({2, 2}), "600,00");     // the tariff; the driver's 0 changes nothing
    EXPECT_EQ(s.text({2, 3}), "Базовый");
    EXPECT_EQ(s.text({3, 1}), "—");
    EXPECT_EQ(s.text({3, 2}), "—");
    EXPECT_EQ(s.text({4, 1}), "0,00");       // the type's 500 under alpha's price of 0
    EXPECT_EQ(s.text({4, 2}), "400,00");
    // Once it is not 0, the driver's own rate goes before the type's: the third order moves from
    // 400 to 700 with nothing else changed.
    update("Водители", driver, {{"ЧасТариф", 700}});
    office::Workbook again = run({56}, {o3});
    EXPECT_EQ(again.sheet(1).text({2, 1}), "700,00");
}

// Totals per column; rights empty a column and its total; the order of
// rows and the heading with the common client and its period.
TEST_P(ConstructorTest, TotalsHeadingAndSignature)
{
    // Given out of order on purpose: the number of the first order is second in the list and must
    // still come first in the sheet.
    const QList<int> orders{o3, o1, o7};  // all of Альфа
    office::Workbook wb = run({1, 38, 38, 234}, orders, true, true);
    office::Sheet& s = wb.sheet(1);
    // Row 1 the heading, row 2 the titles, rows 3..5 the orders.
    EXPECT_EQ(s.text({1, 1}), "ООО «Альфа»\nТест\nс 14.03.2023 по 18.03.2023");
    EXPECT_EQ(s.text({3, 1}), QString::number(o1));  // the journal's sort: by number
    // The expected total is summed by the database over the same orders, so the test does not
    // depend on the sums the scene happens to hold.
    db::Query q(db());
    q.sql(QStringLiteral("select sum(Сумма) as S, sum(СуммаПрибыли) as P from Оплата where Заказ_ID in (%1)").arg(q.bindList("Z", orders)));
    q.open();
    const double sum = q.money("S").toDouble();
    // Orders fill rows 3 to 5, so the total is in row 7. Code 38 is listed twice, and each of its
    // columns must show the sum once, not doubled.
    EXPECT_EQ(s.value({7, 2}), office::Value(sum));
    EXPECT_EQ(s.value({7, 3}), office::Value(sum));  // one total per column
    EXPECT_TRUE(s.font({7, 2}).bold.value_or(false));
    // The signature starts two rows below the total.
    EXPECT_EQ(s.text({9, 1}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_TRUE(s.text({11, 1}).contains(" __________________________ ("));

    // The flag is changed in the shared context, so this step comes after the checks that need the
    // sums visible.
    ctx.rights().fieldPair("FIELD_CLT_SUMM")->View = false;
    office::Workbook hidden = run({38}, orders);
    EXPECT_EQ(hidden.sheet(1).text({2, 1}), QString());
    // The total of a hidden column is 0,00 and not the real sum, which would give away what the
    // empty cells hide. Without the heading the total is back in row 6.
    EXPECT_EQ(hidden.sheet(1).text({6, 1}), "0,00");
}

TEST_P(ConstructorTest, SeveralClientsAndPerformersGiveTheNameAlone)
{
    // Now the two orders share neither client nor performer, so there is no common party to name.
    update("Заказы", o2, {{"Исполнитель_ID", perf2}});
    office::Workbook wb = run({5}, {o1, o2}, true, true);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({1, 1}), "Тест");
    // Two orders put the total in row 6 and a signature would start in row 8. It stays empty
    // although the run asked for one.
    EXPECT_EQ(s.text({8, 1}), QString());  // no signature
    // One performer: the performer heads the report, one day: "за".
    update("Заказы", o2, {{"Исполнитель_ID", perf}});
    // A single order has one date, so the period is written with "за" and one day, not as a range
    // from and to.
    office::Workbook one = run({5}, {o2}, true);
    EXPECT_EQ(one.sheet(1).text({1, 1}), "АО «Бета»\nТест\nза 15.03.2023");
}

TEST_P(ConstructorTest, PassportShowsTheNameOnlyWithoutADriverColumn)
{
    // The fourth line is empty here, so the text ends with the date and the words for the
    // department code are left out.
    update("Водители", driver, {{"Паспорт", "45 01  123456\n01.02.2003\nОВД\n"}});
    office::Workbook alone = run({211}, {o1});
    EXPECT_EQ(alone.sheet(1).text({2, 1}), "Кузнецов К.К., 45 01  123456, выдан ОВД, 01.02.2003");
    // The driver column comes after the passport column, so the builder has to look at the whole
    // list of codes and not only at those already written.
    office::Workbook named = run({211, 18}, {o1, o3});
    EXPECT_EQ(named.sheet(1).text({2, 1}), "45 01  123456, выдан ОВД, 01.02.2003");
    EXPECT_EQ(named.sheet(1).text({3, 1}), "45 01  123456, выдан ОВД, 01.02.2003");
}

TEST_P(ConstructorTest, CatalogueRowColumns)
{
    const int expense = insert("Расходы", {{"Расход", "Погрузка"}, {"Тип", 1}, {"Активно", yes()}});
    const int kind = insert("ВидыДокументов", {{"ВидДока", "ТТН"}, {"Активно", yes()}});
    const int info = insert("ИнфоПозиции", {{"Наименование", "Этаж"}});
    const int service = insert("Услуги", {{"Услуга", "Упаковка"}, {"Активно", yes()}});
    // Two rows of one kind for the same order are added up, 100 + 50 and 60 + 0. Only the first
    // has a comment, and it is shown without a trace of the second.
    insert("Расходные", {{"Заказ_ID", o1}, {"Расход_ID", expense}, {"Расходные", 100}, {"Исп_Расходные", 60}, {"Comment", "лифт"}});
    insert("Расходные", {{"Заказ_ID", o1}, {"Расход_ID", expense}, {"Расходные", 50}, {"Исп_Расходные", 0}});
    insert("Расходные", {{"Заказ_ID", o3}, {"Расход_ID", expense}, {"Расходные", 25}, {"Исп_Расходные", 5}});
    insert("Доставлены", {{"Заказ_ID", o1}, {"ВидДок_ID", kind}, {"НомерДокумента", "Т-1"}, {"Доставлен", yes()}, {"ДатаДоставки", at(2023, 3, 20)}});
    // A document that exists but is not delivered shows a dash in the date column, unlike an order
    // with no record, whose cell is empty.
    insert("Доставлены", {{"Заказ_ID", o3}, {"ВидДок_ID", kind}, {"НомерДокумента", "Т-2"}, {"Доставлен", no()}});
    // The leading zeros show whether the value stays text: as a number it would come out as 12.
    insert("Инфо", {{"Заказ_ID", o1}, {"Позиция_ID", info}, {"ПозИнфо", "0012"}});
    insert("УчетУслуг", {{"Заказ_ID", o1}, {"Услуга_ID", service}, {"КолВо", 3}, {"СуммаКлт", 450}, {"СуммаИсп", 300}});
    insert("Тарификация", {{"Услуга_ID", service}, {"ТипТС_ID", 0}, {"Тариф_ID", 0}, {"ЦенаКлт", 150}, {"ЦенаИсп", 100}});
    // Each code is a base plus a row id. The kind of document is used under two bases, 4000 for
    // its number and 6000 for its delivery date.
    const QList<int> codes{2000 + expense, 3000 + expense, 8000 + expense, 4000 + kind, 6000 + kind, 1000 + info, 9000 + service, 12000 + service};
    office::Workbook wb = run(codes, {o1, o2, o3});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 1}), "150,00");  // both rows of the kind
    EXPECT_EQ(s.text({2, 2}), "60,00");
    EXPECT_EQ(s.text({2, 3}), "лифт");
    EXPECT_EQ(s.text({2, 4}), "Т-1");
    EXPECT_EQ(s.text({2, 5}), "20.03.2023");
    EXPECT_EQ(s.text({2, 6}), "0012");
    EXPECT_EQ(s.text({2, 7}), "3");
    EXPECT_EQ(s.text({2, 8}), "450");
    // No record leaves the cell empty and not 0,00, so the reader can tell a missing expense from
    // one of nothing.
    EXPECT_EQ(s.text({3, 1}), QString());  // o2: no record
    EXPECT_EQ(s.text({4, 5}), "—");
    // 150 of the first order and 25 of the third; the empty cell of the second adds nothing.
    EXPECT_EQ(s.text({6, 1}), "175,00");   // the expense total
    EXPECT_EQ(s.text({6, 2}), "65,00");
}

// The orders outside the user's data scope give no row; the choice folded
// into more than 90 runs keeps the journal's order.
TEST_P(ConstructorTest, ManyRunsKeepTheChoiceOrder)
{
    // Holds the choice in the order it is handed over, the latest order first.
    QList<int> orders;
    db::Query like(db(), QStringLiteral("select * from Заказы where ID=:ID"));
    like.bind(QStringLiteral("ID"), o1).open();
    // The references of an existing order are copied to each new one, so the new rows point to the
    // same client contact, type, car and source.
    QVariantMap same;
    for (const char* c : {"Заказчик_ID", "ТипТС_ID", "Автомобиль_ID", "Источник_ID", "ИспКонтакт_ID"})
        same.insert(QString::fromUtf8(c), like.value(QString::fromUtf8(c)));
    for (int i = 0; i < 95; ++i) {
        const int a = order(alpha, at(2023, 3, 14, 9), 1000, 500, 0, 500);
        update("Заказы", a, same);
        // This order is left out of the choice. It separates the ids on either side, so the 95
        // chosen orders cannot be folded into ranges and make 95 runs, more than the 90 in
        // question.
        order(alpha, at(2023, 3, 14, 9), 1000, 500, 0, 500);  // a gap
        // Prepending makes the choice run from the newest to the oldest, so a report that fell
        // back to sorting by number would fail at the first row.
        orders.prepend(a);
    }
    office::Workbook wb = run({1}, orders);
    for (int i = 0; i < 95; ++i)
        ASSERT_EQ(wb.sheet(1).text({2 + i, 1}), QString::number(orders[i])) << i;
}

TEST_P(ConstructorTest, MakeWritesTheFileAndTheAuditLine)
{
    ConstructorDefinition d;
    d.name = QStringLiteral("Мой отчет");
    d.codes = {1, 5, 38};
    // A blank that does not exist is no error: the report is built in a plain workbook, whose
    // sheet is named "Отчет" below.
    d.templateFile = QStringLiteral("нет такого");
    // Save has to come before the request is filled, because the request refers to the saved
    // definition by d.id.
    colreport::ConstructorDefinitions(db(), 1).Save(d);
    ConstructorRequest r;
    r.definitionId = d.id;
    r.orders = {o1, o2};
    const QString file = MakeConstructorReport(ctx, r);
    ASSERT_FALSE(file.isEmpty());
    office::Workbook wb = office::Workbook::open(file);
    EXPECT_EQ(wb.sheet(1).name(), "Отчет");
    EXPECT_TRUE(wb.sheet(1).pageSetup().landscape.value_or(false));
    // The heading was not switched off in this definition, so the titles are in row 2; code 5 is
    // the second column.
    EXPECT_EQ(wb.sheet(1).text({2, 2}), "Клиент");
    // Exactly one line per report, with the name of the definition as part of the text.
    EXPECT_EQ(count("select count(*) from Протокол where Действие='Формирование отчета Мой отчет'"), 1);
}

// A blank that is there is the report's workbook; one that does not open
// stops the run with the document layer's message, and nothing is logged.
TEST_P(ConstructorTest, BlankOpenedOrItsErrorShown)
{
    const QDir blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    // mkpath with "." creates the folder itself. If that fails the files below cannot be written,
    // so the test stops here.
    ASSERT_TRUE(blanks.mkpath(QStringLiteral(".")));
    office::Workbook own = office::Workbook::create(QStringLiteral("Бланк"));
    own.sheet(1).set(1, 1, QStringLiteral("Шапка бланка"));
    own.save(blanks.filePath(QStringLiteral("Свой.xlsx")));
    // Writes raw bytes under a blank's name. A failed ASSERT leaves only this lambda, not the test
    // around it; the file is closed when f goes out of scope.
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(blanks.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Both bad files do exist, so the run fails on their content and does not take the path of a
    // missing blank, which would quietly make a plain workbook.
    put(QStringLiteral("Старый.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(504, '\0'));
    put(QStringLiteral("Битый.xlsx"), "не книга");
    // One full run for a blank named without its extension; the three files carry different ones.
    // An OfficeError passes through to the caller.
    const auto make = [&](const QString& blank) {
        ConstructorDefinition d;
        d.name = QStringLiteral("По бланку ") + blank;
        d.codes = {1};
        // Row 1 belongs to the blank. The titles go to row 2 and the order to row 3, so "Шапка
        // бланка" must survive in the first cell.
        d.firstRow = 2;
        d.showName = d.showSign = false;
        d.templateFile = blank;
        colreport::ConstructorDefinitions(db(), 1).Save(d);
        ConstructorRequest r;
        r.definitionId = d.id;
        r.orders = {o1};
        return MakeConstructorReport(ctx, r);
    };

    office::Workbook wb = office::Workbook::open(make(QStringLiteral("Свой")));
    EXPECT_EQ(wb.sheet(1).name(), "Бланк");
    EXPECT_EQ(wb.sheet(1).text({1, 1}), "Шапка бланка");
    EXPECT_EQ(wb.sheet(1).text({3, 1}), QString::number(o1));

    const struct {
        const char* blank;
        const char* file;
        const char* says;
    } broken[] = {{"Старый", "Старый.xls", "в старом формате"}, {"Битый", "Битый.xlsx", "поврежден"}};
    for (const auto& b : broken) {
        try {
            make(QString::fromUtf8(b.blank));
            // Reached only if the run made a file in spite of the bad blank. Without this line a
            // missing exception would pass unnoticed.
            ADD_FAILURE() << b.blank << ": made";
        } catch (const office::OfficeError& e) {
            // The message has to name the file with its extension, though the definition gives
            // only the bare name, and then say what is wrong with it.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(b.file))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(b.says))) << e.message().toStdString();
        }
    }
    // The pattern fits all three definitions, so a count of 1 means that the good run was logged
    // and the two failed ones were not.
    EXPECT_EQ(count("select count(*) from Протокол where Действие like 'Формирование отчета По бланку %'"), 1);
}

// The workbook opens in LibreOffice as it is: converted to PDF, the heading,
// the titles and a long note are on the page whole.
TEST_P(ConstructorTest, OpensInLibreOffice)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    // Long enough to need wrapping in its column, so a row that is too low would cut the text off
    // in the page.
    const QString note = QStringLiteral("Позвонить за час до подачи, въезд со двора, пропуск заказан на охране у шлагбаума");
    update("Заказы", o1, {{"Заметки", note}});
    office::Workbook wb = run({1, 5, 26, 38}, {o1, o3}, true, true);
    // The folder and both files in it are removed when dir goes out of scope, also after a failed
    // check.
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("report.xlsx"), pdf = dir.filePath("report.pdf");
    wb.save(xlsx);
    office::Converter().convert(xlsx, pdf);
    // simplified() turns line breaks and runs of spaces into single spaces, so the wrapped note
    // can be found as one string.
    const QString text = test::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("ООО «Альфа»")) << text.toStdString();
    EXPECT_TRUE(text.contains("№ заказа")) << text.toStdString();
    EXPECT_TRUE(text.contains(note)) << text.toStdString();
}

// The driver's birth date reads as the driver card shows it, day first.
TEST_P(ConstructorTest, DriverBirthDateIsADate)
{
    update("Водители", driver, {{"ДР", at(1985, 3, 12)}});
    office::Workbook wb = run({223, 228}, {o1, o2});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 1}), "12.03.1985");
    // The cell holds the text itself and not a date number with a format, so it reads the same
    // under any locale.
    EXPECT_EQ(s.value({2, 1}), office::Value(QStringLiteral("12.03.1985")));
    EXPECT_EQ(s.text({3, 1}), QString());  // o2's driver has no birth date
}

// The files column lists the descriptions one a line; a file without a
// description adds no empty first line.
TEST_P(ConstructorTest, FilesWithoutDescriptionAddNoFirstEmptyLine)
{
    // The file without a description is added first, where a plain join would put an empty line at
    // the top.
    insert("Файлы", {{"Заказ_ID", o1}, {"Описание", ""}});
    insert("Файлы", {{"Заказ_ID", o1}, {"Описание", "Скан"}});
    insert("Файлы", {{"Заказ_ID", o1}, {"Описание", "Фото"}});
    // An order whose only file has no description gets an empty cell, not a line break.
    insert("Файлы", {{"Заказ_ID", o3}, {"Описание", ""}});
    office::Workbook wb = run({129}, {o1, o3});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 1}), "Скан\nФото");
    EXPECT_EQ(s.text({3, 1}), QString());
}

// The profitability under its column is the mean of that column's rows,
// also when the definition lists the column twice.
TEST_P(ConstructorTest, ProfitabilityTwiceKeepsItsMean)
{
    const QList<int> orders{o1, o2, o3};
    db::Query q(db());
    q.sql(QStringLiteral("select Сумма, СуммаПрибыли from Оплата where Заказ_ID in (%1)").arg(q.bindList("Z", orders)));
    q.open();
    qint64 sum = 0;
    // Repeats the rule by hand: each order is rounded to a whole percent first, half to even under
    // the default rounding mode, and only then added. An order with a sum of 0 would break this
    // division.
    for (; !q.eof(); q.next())
        sum += qint64(std::nearbyint(q.money("СуммаПрибыли").toDouble() / q.money("Сумма").toDouble() * 100));
    // Both operands are integers, so the mean loses its fraction: 100 over three orders would give
    // 33%.
    const QString mean = QString::number(sum / orders.size()) + u'%';
    office::Workbook once = run({234}, orders);
    EXPECT_EQ(once.sheet(1).text({6, 1}), mean);
    // The two columns stand apart with a money column between them, so each has to be recognised
    // by its code as one to average, while code 38 is summed.
    office::Workbook twice = run({234, 38, 234}, orders);
    EXPECT_EQ(twice.sheet(1).text({6, 1}), mean);
    EXPECT_EQ(twice.sheet(1).text({6, 3}), mean);
}

// The profitability of an order that falls on a half percent goes to the
// even percent: 545 of 1000 is 54 %, 575 of 1000 is 58 %; their mean 56 %.
TEST_P(ConstructorTest, ProfitabilityOnAHalfPercentGoesToTheEvenPercent)
{
    money(o2, {{"Сумма", 1000}, {"СуммаПрибыли", 545}});
    money(o3, {{"Сумма", 1000}, {"СуммаПрибыли", 575}});
    office::Workbook wb = run({234}, {o2, o3});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 1}), "54%");
    EXPECT_EQ(s.text({3, 1}), "58%");
    // The mean is taken from the rounded rows, (54 + 58) / 2. With two orders in rows 2 and 3 the
    // total is in row 5.
    EXPECT_EQ(s.text({5, 1}), "56%");
}
