// The import modes and column codes, the stored templates, and workbooks
// read as the imports read them: files written by openpyxl and by
// LibreOffice (.xlsx and .xls), headings dropped, Russian numbers and
// dates, hostile files refused.
#include "colreports/ReportDefinitions.h"
#include "imports/ImportColumns.h"
#include "imports/ImportSheet.h"
#include "platform/db/Query.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv;
using namespace kv::imports;

namespace {

QString Data(const char* name)
{
    return QStringLiteral(KV_IMPORT_DATA "/") + QString::fromUtf8(name);
}

}  // namespace

TEST(ImportColumns, ModesAndTitles)
{
    EXPECT_EQ(GetModeName(11), "заказов");
    EXPECT_EQ(GetModeName(15), "водителей");
    EXPECT_EQ(GetModeName(16), "");
    EXPECT_EQ(GetModeName(10), "");
    for (int code : {0, 44, 99, 122, 222, 309, 413})
        EXPECT_EQ(GetColumnTitle(code), "") << code;
    EXPECT_EQ(GetColumnTitle(121), "Расчет");
    EXPECT_EQ(GetColumnTitle(221), "Расчет");
    EXPECT_EQ(GetColumnTitle(100), "Краткое наименование");
    EXPECT_EQ(GetColumnTitle(200), "Краткое наименование");
    EXPECT_EQ(GetColumnTitle(43), "КМ");
    EXPECT_EQ(GetColumnTitle(412), "Проживание");
    EXPECT_EQ(DefaultLayout(11).size(), 24);
    EXPECT_EQ(DefaultLayout(12).size(), 21);
    EXPECT_EQ(DefaultLayout(14).size(), 9);
    EXPECT_EQ(DefaultLayout(15).size(), 13);
    EXPECT_EQ(ModeCodes(11).size(), 43);
    EXPECT_EQ(RequiredCodes(14), QList<int>({300, 301}));
    EXPECT_EQ(NoDataMessage(14), "<b>Нет данных</b> для импорта транспорта.");
}

TEST(ImportValues, RussianNumbersDatesAndPayTypes)
{
    EXPECT_EQ(ReadNumber("1 234,5"), 1234.5);
    EXPECT_EQ(ReadNumber(QString::fromUtf8("2\u00a0500,25")), 2500.25);
    EXPECT_EQ(ReadNumber("13,6"), 13.6);
    EXPECT_FALSE(ReadNumber("6 м"));
    EXPECT_FALSE(ReadNumber(""));
    EXPECT_FALSE(ReadNumber("nan"));
    EXPECT_EQ(ReadInteger("33"), 33);
    EXPECT_FALSE(ReadInteger("3,5"));
    EXPECT_EQ(ReadDate("17.05.1985"), QDate(1985, 5, 17));
    EXPECT_FALSE(ReadDate("32.12.2026"));
    // Only a year of two digits is placed in a century: 30..99 the 1900s,
    // 00..29 the 2000s; four digits are the year as written.
    EXPECT_EQ(ReadDate("15.03.1925"), QDate(1925, 3, 15));
    EXPECT_EQ(ReadDate("01.01.1900"), QDate(1900, 1, 1));
    EXPECT_EQ(ReadDate("15.03.25"), QDate(2025, 3, 15));
    EXPECT_EQ(ReadDate("15.03.45"), QDate(1945, 3, 15));
    EXPECT_EQ(ReadDateTime("21.12.2026 8:00"), QDateTime(QDate(2026, 12, 21), QTime(8, 0)));
    EXPECT_EQ(ReadDateTime("21.12.2026 08:00:15"), QDateTime(QDate(2026, 12, 21), QTime(8, 0, 15)));
    EXPECT_EQ(ReadDateTime("21.12.2026"), QDateTime(QDate(2026, 12, 21), QTime(0, 0)));
    // A year of two digits keeps its time of day.
    EXPECT_EQ(ReadDateTime("21.12.26 9:30"), QDateTime(QDate(2026, 12, 21), QTime(9, 30)));
    EXPECT_EQ(ReadDateTime("21.12.26 09:30:15"), QDateTime(QDate(2026, 12, 21), QTime(9, 30, 15)));
    EXPECT_EQ(ReadDateTime("1.2.2026 7:05"), QDateTime(QDate(2026, 2, 1), QTime(7, 5)));
    EXPECT_FALSE(ReadDateTime("21.12.26 утром"));
    EXPECT_FALSE(ReadDateTime("завтра"));
    const std::pair<const char*, int> pays[] = {{"без НДС", 2}, {"наличными", 0}, {"карта", 3}, {"с НДС", 1}, {"", 1},
                                                {"c НДС", 1}, {"НДС 20% включен", 1}, {"Безнал", 2}};
    for (const auto& [text, code] : pays)
        EXPECT_EQ(PayTypeFromText(QString::fromUtf8(text)), code) << text;
}

// The heading is recognised by its titles and dropped; a first row of data
// stays; a sheet without data in its first row is no data.
TEST(ImportSheet, HeadingsAndDataTests)
{
    const SheetLayout orders = SheetLayout::Default(OrdersMode);
    EXPECT_TRUE(IsHeadingRow({"*Клиент", "*Контакт Клт"}, orders));
    EXPECT_TRUE(IsHeadingRow({"Клиентский отдел", "Контакт-центр"}, orders));
    EXPECT_FALSE(IsHeadingRow({"ООО Альфа", "Иванов"}, orders));
    EXPECT_EQ(DataRows({{"ООО Альфа", "Иванов"}}, orders).size(), 1);
    EXPECT_TRUE(DataRows({{"ООО Альфа", ""}}, orders).isEmpty());
    const SheetLayout drivers = SheetLayout::Default(DriversMode);
    EXPECT_TRUE(DataRows({{"Петров", ""}}, drivers).isEmpty());
    const SheetLayout driverTemplate = SheetLayout::Template(DriversMode, {401, 400});
    EXPECT_EQ(DataRows({{"+7900", ""}}, driverTemplate).size(), 1);
    EXPECT_TRUE(IsHeadingRow({"Телефон", "ФИО водителя"}, driverTemplate));
    // A template holding a code twice reads the first column.
    const SheetLayout twice = SheetLayout::Template(ClientsMode, {100, 103, 100});
    EXPECT_EQ(CellOf({"А", "Б", "В"}, twice, 100), "А");
    EXPECT_EQ(CellOf({"А"}, twice, 103), "");
    EXPECT_EQ(CellOf({"А"}, twice, 104), "");
}

TEST(ImportSheet, ReadsWorkbooksOfOpenpyxlAndLibreOffice)
{
    const SheetRows clients = ReadWorkbookRows(Data("clients_openpyxl.xlsx"), nullptr);
    ASSERT_EQ(clients.size(), 6);
    EXPECT_EQ(clients[0].value(0), "*Краткое наименование");
    EXPECT_EQ(clients[1].value(21), "без НДС");
    EXPECT_EQ(clients[3].value(0), "");
    const SheetRows data = DataRows(clients, SheetLayout::Default(ClientsMode));
    ASSERT_EQ(data.size(), 5);
    EXPECT_EQ(data[0].value(0), "ООО Альфа");

    for (const char* file : {"vehicles_openpyxl.xlsx", "lo/vehicles_openpyxl.xlsx"}) {
        const SheetRows v = DataRows(ReadWorkbookRows(Data(file), nullptr), SheetLayout::Default(VehiclesMode));
        ASSERT_EQ(v.size(), 4) << file;
        EXPECT_EQ(v[0].value(1), "А123ВС77") << file;
        EXPECT_EQ(ReadNumber(v[0].value(3)), 4.2) << file;
        EXPECT_EQ(ReadNumber(v[1].value(3)), 13.6) << file;
        EXPECT_EQ(v[3].value(1), "") << file;
    }
}

TEST(ImportSheet, ReadsAnOldXlsThroughLibreOffice)
{
    office::Converter converter;
    if (!converter.available())
        GTEST_SKIP() << "LibreOffice is not installed";
    const SheetRows rows = DataRows(ReadWorkbookRows(Data("lo/drivers_openpyxl.xls"), &converter), SheetLayout::Default(DriversMode));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(0), "Петров Петр Петрович");
    EXPECT_EQ(ReadDate(rows[0].value(9)), QDate(1980, 5, 17));
    EXPECT_THROW(ReadWorkbookRows(Data("lo/drivers_openpyxl.xls"), nullptr), office::OfficeError);
}

// A sheet whose used range is huge is refused before its cells are read;
// bytes that are no workbook and a missing file are refused with a message.
TEST(ImportSheet, RefusesHostileWorkbooks)
{
    office::Workbook wb = office::Workbook::create();
    wb.sheet(1).set(1, 1, QStringLiteral("x"));
    wb.sheet(1).set(office::kMaxRow, 3, QStringLiteral("y"));
    EXPECT_THROW(ReadWorkbookData(wb.toData()), office::OfficeLimitError);
    office::Workbook wide = office::Workbook::create();
    wide.sheet(1).set(1, 1000, QStringLiteral("x"));
    EXPECT_THROW(ReadWorkbookData(wide.toData()), office::OfficeLimitError);
    EXPECT_THROW(ReadWorkbookData(QByteArray("PK\x03\x04 not a workbook")), office::OfficeError);
    EXPECT_THROW(ReadWorkbookRows(Data("missing.xlsx"), nullptr), office::OfficeError);
}

// The sample workbook: its sheet name, the heading of the layout with the
// required columns marked by a red asterisk, bold and framed.
TEST(ImportSheet, SampleWorkbookHoldsTheHeading)
{
    const office::Workbook wb = office::Workbook::fromData(SampleWorkbook(SheetLayout::Default(VehiclesMode)).toData());
    office::Workbook& book = const_cast<office::Workbook&>(wb);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Импорт транспорта");
    EXPECT_EQ(s.text({1, 1}), "*Марка а/м");
    EXPECT_EQ(s.text({1, 2}), "*Номер а/м");
    EXPECT_EQ(s.text({1, 3}), "Тип транспорта");
    EXPECT_EQ(s.text({1, 9}), "Стоянка");
    EXPECT_EQ(s.text({1, 10}), "");
    EXPECT_TRUE(s.font({1, 3}).bold.value_or(false));
    const QList<office::Run> runs = s.runs({1, 1});
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs[0].text, "*");
    EXPECT_EQ(runs[0].font.color, office::Color::fromBgr(255));
    // A template's columns in its order.
    const office::Workbook t = SampleWorkbook(SheetLayout::Template(ClientsMode, {103, 100}));
    office::Workbook& tb = const_cast<office::Workbook&>(t);
    EXPECT_EQ(tb.sheet(1).text({1, 1}), "Телефон");
    EXPECT_EQ(tb.sheet(1).text({1, 2}), "*Краткое наименование");
}

class ImportTemplatesTest : public test::ContextDbTest {
protected:
    int count(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        return q.integer(q.fieldNames().value(0));
    }
};
KV_INSTANTIATE_DB_TEST(ImportTemplatesTest);

// Stored as kind = mode with one "ColType<n>" row per position; names are
// unique within a mode only; a quote is only text; every user sees every
// template; edited down or up the positions follow; deleted whole.
TEST_P(ImportTemplatesTest, StoresNamesAndColumnsPerMode)
{
    colreport::ImportTemplates mine(db(), 1), theirs(db(), 2);
    colreport::ImportTemplate t{0, 14, "Машины О'Нила", {301, 300, 302, 303, 303}};
    ASSERT_TRUE(mine.Save(t));
    ASSERT_GT(t.id, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ОтчетНабор where Отчет_ID=%1").arg(t.id)), 5);
    EXPECT_EQ(count(QStringLiteral("select Значение from ОтчетНабор where Отчет_ID=%1 and Параметр='ColType1'").arg(t.id)), 301);
    EXPECT_EQ(count(QStringLiteral("select Тип from Отчеты where ID=%1").arg(t.id)), 14);
    EXPECT_EQ(count(QStringLiteral("select User_ID from Отчеты where ID=%1").arg(t.id)), 1);

    colreport::ImportTemplate same{0, 14, "Машины О'Нила", {300, 301}};
    EXPECT_FALSE(theirs.Save(same));
    colreport::ImportTemplate other{0, 15, "Машины О'Нила", {400, 401}};
    EXPECT_TRUE(theirs.Save(other));
    EXPECT_EQ(theirs.List(14).size(), 1);
    EXPECT_EQ(theirs.Find(14, "Машины О'Нила"), t.id);

    // Its own name again is accepted; down to 2 columns, then up to 3.
    t.codes = {300, 301};
    ASSERT_TRUE(theirs.Save(t));
    EXPECT_EQ(theirs.Load(t.id)->codes, QList<int>({300, 301}));
    t.codes = {302, 300, 301};
    ASSERT_TRUE(mine.Save(t));
    EXPECT_EQ(mine.Load(t.id)->codes, QList<int>({302, 300, 301}));
    EXPECT_EQ(count(QStringLiteral("select User_ID from Отчеты where ID=%1").arg(t.id)), 1);

    colreport::ImportTemplate empty{0, 14, "Пустой", {}};
    EXPECT_THROW(mine.Save(empty), std::invalid_argument);
    colreport::ImportTemplate huge{0, 14, "Большой", QList<int>(101, 300)};
    EXPECT_THROW(mine.Save(huge), std::invalid_argument);
    EXPECT_EQ(mine.Find(14, "Большой"), 0);

    theirs.Delete(t.id);
    EXPECT_FALSE(mine.Load(t.id));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ОтчетНабор where Отчет_ID=%1").arg(t.id)), 0);
}
