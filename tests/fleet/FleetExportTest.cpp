/*
 * Builds the driver and vehicle workbooks from rows prepared in the database, saves and reopens
 * them, and checks the cells. In both sheets the headings are in row 2 and the records follow from
 * row 3. The driver export takes the IDs to write, normally those of a list, whereas the vehicle
 * export chooses its rows itself.
 */
#include "FleetFixture.h"

#include "fleet/Drivers.h"
#include "fleet/FleetExport.h"
#include "platform/office/Spreadsheet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class FleetExportTest : public test::FleetDbTest {
protected:
    // The workbook as a user's program reads it: written to a file and
    // opened again.
    office::Workbook readBack(const office::Workbook& book)
    {
        // Repeated calls in a test use the same file name, so a later export replaces the earlier
        // file.
        const QString path = dir.path() + QStringLiteral("/export.xlsx");
        book.save(path);
        return office::Workbook::open(path);
    }
    // A column name cannot be bound as a parameter, so it is put into the statement as text and
    // has to be a fixed name from the test; the value is bound.
    void setDriver(int id, const QString& column, const QVariant& value)
    {
        Query(db(), QStringLiteral("update Водители set %1=:V where ID=:ID").arg(column)).bind("V", value).bind("ID", id).exec();
    }
    test::TempDir dir;
};
KV_INSTANTIATE_DB_TEST(FleetExportTest);

TEST_P(FleetExportTest, TheDriversOfTheListAreExportedWithTheirDocuments)
{
    DriverStore store(ctx);
    const int blocked = addDriver(QStringLiteral("Борисов"), -1, QStringLiteral("111\n222"), true);
    setDriver(blocked, QStringLiteral("BlockReason"), QStringLiteral("пьянство"));
    // The leading zeros matter: as a number this would become 12345678, so the cell is later
    // compared as a text value.
    setDriver(blocked, QStringLiteral("ИНН"), QStringLiteral("0012345678"));
    // The stored form of a passport: series and an empty number, issue date, office and department
    // code, parted by CR LF.
    setDriver(blocked, QStringLiteral("Паспорт"), QStringLiteral("4510  \r\n01.02.2010\r\nОВД\r\n770-001"));
    setDriver(blocked, QStringLiteral("ДР"), QDateTime(QDate(1980, 2, 29), QTime(0, 0)));
    setDriver(blocked, QStringLiteral("DriverDoc"), QStringLiteral("77 АА"));
    setDriver(blocked, QStringLiteral("DriveCat"), QStringLiteral("C"));
    const int white = addDriver(QStringLiteral("Антонов"), -1, QStringLiteral("333"), false);
    setDriver(white, QStringLiteral("Med"), QDateTime(QDate(2030, 12, 31), QTime(0, 0)));
    addDriver(QStringLiteral("Уволенный"), -1, {}, {}, false);

    // The black list as the list shows it: only the blocked driver.
    QList<int> black;
    for (const DriverRow& r : store.List(DriverReputation::Black))
        black << r.ID;
    int steps = 0;
    office::Workbook book = readBack(DriverExportWorkbook(ctx, black, [&steps](int, int total) { steps = total; }));
    // The total reported is 2 for a single driver, one more than the drivers written.
    EXPECT_EQ(steps, 2);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Водители");
    EXPECT_EQ(s.rowHeight(1), 0);
    EXPECT_EQ(s.text({2, 1}), "Водитель");
    EXPECT_EQ(s.text({2, 10}), "Примечание");
    EXPECT_TRUE(s.font({2, 1}).bold.value_or(false));
    // Rows count from 1, so a last row of 3 means one driver below the headings.
    EXPECT_EQ(s.usedRange()->last.row, 3);
    EXPECT_EQ(s.text({3, 1}), "Борисов");
    EXPECT_EQ(s.value({3, 2}), office::Value(QStringLiteral("0012345678")));
    // The stored line feed turns into a semicolon here, while the list on the screen shows a
    // comma.
    EXPECT_EQ(s.text({3, 3}), "111; 222");
    EXPECT_EQ(s.text({3, 4}), "29.02.1980");
    EXPECT_EQ(s.text({3, 5}), "77 АА C");
    // The missing number leaves no gap after the series, and the office comes before the date,
    // unlike in the stored text.
    EXPECT_EQ(s.text({3, 7}), "4510, выдан ОВД, 01.02.2010, код подразделения 770-001");
    EXPECT_EQ(s.text({3, 10}), "Заблокирован: пьянство");
    // The cell consists of differently formatted runs; the label has to be a bold run of its own,
    // apart from the reason.
    const QList<office::Run> runs = s.runs({3, 10});
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs[0].text, "Заблокирован:");
    EXPECT_TRUE(runs[0].font.bold.value_or(false));
    EXPECT_EQ(s.pageSetup().landscape, std::optional<bool>(true));

    // Every driver of "Все", the others' notes empty; nothing listed gives
    // the headings alone.
    QList<int> all;
    for (const DriverRow& r : store.List(DriverReputation::All))
        all << r.ID;
    office::Workbook everyone = readBack(DriverExportWorkbook(ctx, all));
    // The IDs were passed in the order of the list, by name, so Антонов takes row 3 and Борисов
    // row 4, though Борисов was added first.
    EXPECT_EQ(everyone.sheet(1).text({3, 1}), "Антонов");
    EXPECT_EQ(everyone.sheet(1).text({3, 6}), "31.12.2030");
    EXPECT_EQ(everyone.sheet(1).text({3, 10}), "");
    EXPECT_EQ(everyone.sheet(1).text({4, 1}), "Борисов");
    office::Workbook none = readBack(DriverExportWorkbook(ctx, {}));
    EXPECT_EQ(none.sheet(1).usedRange()->last.row, 2);

    // Without the right to see contacts the personal data stays out.
    ctx.session().HideContacts = true;
    office::Workbook hidden = readBack(DriverExportWorkbook(ctx, black));
    EXPECT_EQ(hidden.sheet(1).text({3, 1}), "Борисов");
    // These columns hold the INN, the phones, the birth date and the passport, all of them filled
    // for the same driver in the first export.
    for (int c : {2, 3, 4, 7})
        EXPECT_EQ(hidden.sheet(1).text({3, c}), "") << c;
}

TEST_P(FleetExportTest, TheVehiclesAreExportedWithTheirSizesAndDocuments)
{
    const int type = addType(QStringLiteral("Фура"));
    const int full = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"), true, type);
    Query q(db(), QStringLiteral("update Авто set Длина=4.2, Ширина=2.05, Высота=2.1, ГП=1.5, КЕ=6, DiagCard='0012', "
                                 "Tach=:Да, DiagDate=:Д where ID=:ID"));
    q.bind("Да", yes()).bind("Д", QDateTime(QDate(2026, 1, 31), QTime(0, 0))).bind("ID", full).exec();
    // No type has the ID 9999, which shows that a vehicle is exported even when its type cannot be
    // found.
    const int partial = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В2"), true, 9999);
    // A zero width counts as not given: its cell stays empty and so does the volume, while the
    // length of 3 is still written.
    Query(db(), QStringLiteral("update Авто set Длина=3, Ширина=0 where ID=:ID")).bind("ID", partial).exec();
    addVehicle(QStringLiteral("Старый"), QStringLiteral("С3"), false, type);

    office::Workbook book = readBack(VehicleExportWorkbook(ctx));
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Транспорт");
    EXPECT_EQ(s.text({2, 16}), "Стоянка");
    // Two vehicles from row 3 on; the inactive Старый is left out.
    EXPECT_EQ(s.usedRange()->last.row, 4);
    // Вольво first; its type is gone, yet it is exported; one size 0: no volume.
    EXPECT_EQ(s.text({3, 1}), "Вольво");
    EXPECT_EQ(s.text({3, 3}), "");
    EXPECT_EQ(s.value({3, 4}), office::Value(3.0));
    EXPECT_EQ(s.text({3, 5}), "");
    EXPECT_EQ(s.text({3, 7}), "");
    EXPECT_EQ(s.text({3, 13}), "нет");
    EXPECT_EQ(s.text({4, 3}), "Фура");
    // The volume is length by width by height rounded to two places: 4.2 * 2.05 * 2.1 = 18.081,
    // written as 18.08.
    EXPECT_EQ(s.value({4, 7}), office::Value(18.08));
    EXPECT_EQ(s.value({4, 8}), office::Value(1.5));
    EXPECT_EQ(s.text({4, 9}), "6");
    // The card number stays text, as a numeric cell would turn 0012 into 12.
    EXPECT_EQ(s.value({4, 11}), office::Value(QStringLiteral("0012")));
    EXPECT_EQ(s.text({4, 12}), "31.01.2026");
    EXPECT_EQ(s.text({4, 13}), "установлен");
}
