// Workbook rows written as clients, performers, vehicles, drivers and
// orders on both databases: the rows of the fixtures, what is found and
// what is made, a second run of the same file, rows that cannot be read,
// a stopped run. Figures are checked by their own statements.
#include "imports/ImportColumns.h"
#include "imports/SheetImport.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "support/ContextDbTest.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::imports;

class SheetImportTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 5))));
    }
    static QString Data(const char* name) { return QStringLiteral(KV_IMPORT_DATA "/") + QString::fromUtf8(name); }
    SheetRows rowsOf(const char* file, const SheetLayout& layout) { return DataRows(ReadWorkbookRows(Data(file), nullptr), layout); }
    QVariant one(const QString& sql, const QVariantMap& values = {})
    {
        db::Query q(db(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    }
    int count(const QString& sql, const QVariantMap& values = {}) { return one(sql, values).toInt(); }
    int insert(const QString& table, const QVariantMap& values)
    {
        QStringList names, params;
        for (auto it = values.begin(); it != values.end(); ++it)
            names << it.key(), params << ":" + it.key();
        db::Query q(db(), QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), params.join(',')));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    ImportResult run(const SheetLayout& layout, const SheetRows& rows, const ImportOptions& o = {}) { return ImportRows(ctx, layout, rows, o); }
};
KV_INSTANTIATE_DB_TEST(SheetImportTest);

// New clients with their values; the empty short name passed over, the
// name twice made once; the pay type of the 22nd column; a second run of
// the file makes nothing.
TEST_P(SheetImportTest, ClientsOnceEach)
{
    const int group = insert("Группы", {{"Наименование", "Постоянные"}});
    const SheetLayout layout = SheetLayout::Default(ClientsMode);
    const SheetRows rows = rowsOf("clients_openpyxl.xlsx", layout);
    const ImportResult r = run(layout, rows);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.present, 1);
    EXPECT_TRUE(r.bad.isEmpty());
    EXPECT_EQ(count("select count(*) from Клиенты"), 3);
    const QVariantMap alpha{{"N", "ООО Альфа"}};
    EXPECT_EQ(one("select ПолноеНаим from Клиенты where Организация=:N", alpha).toString(), "Общество с ограниченной ответственностью «Альфа»");
    EXPECT_EQ(count("select PayType from Клиенты where Организация=:N", alpha), 2);
    EXPECT_EQ(count("select Группа_ID from Клиенты where Организация=:N", alpha), group);
    EXPECT_EQ(count("select Manager_ID from Клиенты where Организация=:N", alpha), 1);
    EXPECT_EQ(one("select ИННКПП from Клиенты where Организация=:N", alpha).toString(), "7701234567/770101001");
    EXPECT_EQ(one("select ПолноеНаим from Клиенты where Организация=:N", {{"N", "ООО Бета"}}).toString(), "ООО Бета");
    EXPECT_EQ(count("select PayType from Клиенты where Организация=:N", {{"N", "ООО Бета"}}), 1);
    EXPECT_EQ(count("select PayType from Клиенты where Организация=:N", {{"N", "ИП О'Брайен"}}), 0);
    EXPECT_EQ(count("select count(*) from Протокол where Действие=:A", {{"A", "Импорт клиента ООО Альфа"}}), 1);
    EXPECT_EQ(ResultMessage(ClientsMode, r), "Импортировано клиентов:  <b>3</b>");

    const ImportResult again = run(layout, rows);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.present, 4);
    EXPECT_EQ(count("select count(*) from Клиенты"), 3);
    // An inactive client of the name does not stop a new one.
    db::Query(db(), "update Клиенты set Активно=" + QString(server() ? "0" : "False") + " where Организация='ООО Бета'").exec();
    EXPECT_EQ(run(layout, rows).imported, 1);
}

// Performers by a template: the columns in the template's order, the pay
// type from its own column.
TEST_P(SheetImportTest, PerformersByTemplate)
{
    const SheetLayout layout = SheetLayout::Template(PerformersMode, {203, 200, 221});
    const ImportResult r = run(layout, {{"+7 900", "ИП Иванов", "карта"}, {"", "", ""}, {"+7 901", "ИП Петров", ""}});
    // With a template every row is taken: the empty one makes a performer
    // of the empty name too.
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(count("select PayType from Исполнители where Исполнитель=:N", {{"N", "ИП Иванов"}}), 3);
    EXPECT_EQ(one("select ИспТел from Исполнители where Исполнитель=:N", {{"N", "ИП Петров"}}).toString(), "+7 901");
    EXPECT_EQ(one("select ИспПолнНаим from Исполнители where Исполнитель=:N", {{"N", "ИП Петров"}}).toString(), "ИП Петров");
}

// With a template a row without a name is taken too: its record is made
// once under the empty name and found again by it, in the run and in the
// next run of the same rows; its empty texts are stored empty.
TEST_P(SheetImportTest, EmptyNameIsFoundAgain)
{
    const SheetLayout clients = SheetLayout::Template(ClientsMode, {103, 100});
    // An empty cell of a workbook reads as no text at all.
    const SheetRows rows{{"+7 900", QString()}, {"+7 901", QString()}};
    EXPECT_EQ(run(clients, rows).imported, 1);
    EXPECT_EQ(run(clients, rows).imported, 0);
    EXPECT_EQ(count("select count(*) from Клиенты"), 1);
    EXPECT_EQ(count("select count(*) from Клиенты where Организация=:N and КлтФакс=:N", {{"N", ""}}), 1);

    const SheetLayout drivers = SheetLayout::Template(DriversMode, {401, 400});
    EXPECT_EQ(run(drivers, {{"+7 902", QString()}}).imported, 1);
    EXPECT_EQ(run(drivers, {{"+7 902", QString()}}).imported, 0);

    // An order whose client cell is empty: the client of the empty name,
    // made once over two runs.
    const SheetLayout orders = SheetLayout::Template(OrdersMode, {1, 2, 25});
    EXPECT_EQ(run(orders, {{QString(), QString(), "100"}}).imported, 1);
    EXPECT_EQ(run(orders, {{QString(), QString(), "200"}}).imported, 1);
    EXPECT_EQ(count("select count(*) from Клиенты"), 1);
    EXPECT_EQ(count("select count(distinct Клиент_ID) from Заказы"), 1);
    EXPECT_EQ(count("select count(*) from Заказчики"), 1);
}

// Vehicles of the LibreOffice file: sizes read as numbers, a new type
// made, the row whose length does not read listed and nothing of it
// written, the row without a number passed over.
TEST_P(SheetImportTest, VehiclesWithSizesAndTypes)
{
    const int gazelle = insert("ТС", {{"Наименование", "Газель"}});
    const int before = count("select count(*) from Авто");
    const SheetLayout layout = SheetLayout::Default(VehiclesMode);
    const ImportResult r = run(layout, rowsOf("lo/vehicles_openpyxl.xlsx", layout));
    EXPECT_EQ(r.imported, 2);
    ASSERT_EQ(r.bad.size(), 1);
    EXPECT_EQ(r.bad[0].row, 3);
    EXPECT_TRUE(r.bad[0].reason.contains("Длина, м")) << r.bad[0].reason.toStdString();
    EXPECT_EQ(count("select count(*) from Авто"), before + 2);
    EXPECT_EQ(count("select ТипТС_ID from Авто where Номер=:N", {{"N", "А123ВС77"}}), gazelle);
    EXPECT_EQ(count("select Исполнитель_ID from Авто where Номер=:N", {{"N", "А123ВС77"}}), -1);
    EXPECT_DOUBLE_EQ(one("select Длина from Авто where Номер=:N", {{"N", "В456ОР99"}}).toDouble(), 13.6);
    EXPECT_EQ(count("select КЕ from Авто where Номер=:N", {{"N", "В456ОР99"}}), 33);
    EXPECT_TRUE(one("select Стоянка from Авто where Номер=:N", {{"N", "В456ОР99"}}).toString().isEmpty());
    EXPECT_EQ(count("select count(*) from ТС where Наименование=:N", {{"N", "Фура 20т"}}), 1);
    EXPECT_EQ(count("select count(*) from Авто where Номер=:N", {{"N", "Е789КХ50"}}), 0);
    EXPECT_EQ(ResultMessage(VehiclesMode, r).count("строка 3"), 1);
    // Again: the vehicles are there.
    const ImportResult again = run(layout, rowsOf("lo/vehicles_openpyxl.xlsx", layout));
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.present, 2);
    EXPECT_EQ(count("select count(*) from ТС where Наименование=:N", {{"N", "Фура 20т"}}), 1);
}

// A pallet count past what the column holds is that row's fault on both
// databases: the row is listed, the others are imported (the server
// refused the whole run, the file database kept the figure).
TEST_P(SheetImportTest, PalletsPastTheColumnRefuseTheirRowOnly)
{
    const SheetLayout layout = SheetLayout::Template(VehiclesMode, {300, 301, 307});
    const ImportResult r = run(layout, {{"ГАЗ", "А001АА77", "12"}, {"ГАЗ", "А002АА77", "99999999999"}, {"ГАЗ", "А003АА77", "-3000000000"}});
    EXPECT_EQ(r.imported, 1);
    ASSERT_EQ(r.bad.size(), 2);
    EXPECT_EQ(r.bad[0].row, 2);
    EXPECT_TRUE(r.bad[0].reason.contains("Кол-во паллет")) << r.bad[0].reason.toStdString();
    EXPECT_EQ(r.bad[1].row, 3);
    EXPECT_EQ(count("select КЕ from Авто where Номер=:N", {{"N", "А001АА77"}}), 12);
    EXPECT_EQ(count("select count(*) from Авто where Номер in ('А002АА77', 'А003АА77')"), 0);
}

// Drivers: both phones on two lines, the passport's four lines, the date
// of birth from a date cell and from text; a birth date that is no date
// makes the row fail.
TEST_P(SheetImportTest, DriversWithPassportAndPhones)
{
    const SheetLayout layout = SheetLayout::Default(DriversMode);
    const ImportResult r = run(layout, rowsOf("drivers_openpyxl.xlsx", layout));
    EXPECT_EQ(r.imported, 2);
    ASSERT_EQ(r.bad.size(), 1);
    EXPECT_EQ(r.bad[0].row, 3);
    const QVariantMap petrov{{"N", "Петров Петр Петрович"}};
    EXPECT_EQ(one("select Телефон from Водители where Водитель=:N", petrov).toString(), "+79161234567\n+79167654321");
    EXPECT_EQ(one("select Паспорт from Водители where Водитель=:N", petrov).toString(), "4510  123456\r\n01.02.2010\r\nОВД Тверской\r\n770-001\r\n");
    EXPECT_EQ(one("select ДР from Водители where Водитель=:N", petrov).toDateTime().date(), QDate(1980, 5, 17));
    EXPECT_EQ(count("select Авто_ID from Водители where Водитель=:N", petrov), -1);
    const QVariantMap sidorov{{"N", "Сидоров Сидор"}};
    EXPECT_EQ(one("select Паспорт from Водители where Водитель=:N", sidorov).toString(), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(one("select ДР from Водители where Водитель=:N", sidorov).toDateTime().date(), QDate(1985, 5, 17));
    EXPECT_EQ(count("select count(*) from Водители where Водитель=:N", {{"N", "Козлов Кирилл"}}), 0);
}

// A vehicle number and a driver's name typed with blanks around them are
// stored without: an order naming the same vehicle and driver later finds
// them and makes no second one, and the file run again makes nothing.
TEST_P(SheetImportTest, VehicleAndDriverTakenWithoutSurroundingBlanks)
{
    const int cars = count("select count(*) from Авто"), drivers = count("select count(*) from Водители");
    const SheetLayout vehicles = SheetLayout::Template(VehiclesMode, {300, 301});
    ASSERT_EQ(run(vehicles, {{" ГАЗ ", " К321МН77 "}}).imported, 1);
    EXPECT_EQ(count("select count(*) from Авто where Номер=:N and Марка=:M", {{"N", "К321МН77"}, {"M", "ГАЗ"}}), 1);
    const SheetLayout people = SheetLayout::Template(DriversMode, {400, 401});
    ASSERT_EQ(run(people, {{" Орлов Олег ", "+79000000003"}}).imported, 1);
    EXPECT_EQ(count("select count(*) from Водители where Водитель=:N", {{"N", "Орлов Олег"}}), 1);
    EXPECT_EQ(run(vehicles, {{" ГАЗ ", " К321МН77 "}}).present, 1);
    EXPECT_EQ(run(people, {{" Орлов Олег ", "+79000000003"}}).present, 1);
    // Records stored earlier with the blanks are still there for the file.
    insert("Авто", {{"Исполнитель_ID", -1}, {"Марка", "МАЗ"}, {"Номер", " Т100ТТ77 "}});
    insert("Водители", {{"Авто_ID", -1}, {"Водитель", " Старов Степан "}});
    EXPECT_EQ(run(vehicles, {{" МАЗ ", " Т100ТТ77 "}}).present, 1);
    EXPECT_EQ(run(people, {{" Старов Степан ", "+79000000004"}}).present, 1);
    EXPECT_EQ(count("select count(*) from Авто"), cars + 2);
    EXPECT_EQ(count("select count(*) from Водители"), drivers + 2);
    const SheetLayout orders = SheetLayout::Template(OrdersMode, {1, 2, 10, 12});
    const ImportResult r = run(orders, {{"ООО Рейс", "Рейсов", "К321МН77", "Орлов Олег"}});
    ASSERT_EQ(r.imported, 1);
    EXPECT_EQ(count("select count(*) from Авто"), cars + 2);
    EXPECT_EQ(count("select count(*) from Водители"), drivers + 2);
    const QVariantMap a{{"ID", r.ids[0]}};
    EXPECT_EQ(one("select Номер from Авто where ID=:ID", {{"ID", count("select Автомобиль_ID from Заказы where ID=:ID", a)}}).toString(), "К321МН77");
    EXPECT_EQ(one("select Водитель from Водители where ID=:ID", {{"ID", count("select Водитель_ID from Заказы where ID=:ID", a)}}).toString(), "Орлов Олег");
}

// A birth date written with its four-digit year before 1930 is stored in
// that year, not a century later.
TEST_P(SheetImportTest, DriverBornBefore1930KeepsTheYear)
{
    const SheetLayout layout = SheetLayout::Template(DriversMode, {400, 401, 409});
    const ImportResult r = run(layout, {{"Старков Семен", "+79000000001", "15.03.1925"}, {"Юнов Юрий", "+79000000002", "15.03.25"}});
    ASSERT_EQ(r.imported, 2);
    EXPECT_EQ(one("select ДР from Водители where Водитель=:N", {{"N", "Старков Семен"}}).toDateTime().date(), QDate(1925, 3, 15));
    EXPECT_EQ(one("select ДР from Водители where Водитель=:N", {{"N", "Юнов Юрий"}}).toDateTime().date(), QDate(2025, 3, 15));
}

// Start and end typed with a two-digit year keep their times: the order
// runs 9:30 to 12:00 (150 minutes).
TEST_P(SheetImportTest, OrderTimesWithTwoDigitYears)
{
    const SheetLayout layout = SheetLayout::Template(OrdersMode, {1, 2, 4, 5});
    const ImportResult r = run(layout, {{"ООО Альфа", "Иванов", "20.12.26 9:30", "20.12.26 12:00"}});
    ASSERT_EQ(r.imported, 1);
    const QVariantMap a{{"ID", r.ids[0]}};
    EXPECT_EQ(one("select НачалоЗаказа from Заказы where ID=:ID", a).toDateTime(), QDateTime(QDate(2026, 12, 20), QTime(9, 30)));
    EXPECT_EQ(one("select ОкончаниеЗаказа from Заказы where ID=:ID", a).toDateTime(), QDateTime(QDate(2026, 12, 20), QTime(12, 0)));
    EXPECT_EQ(count("select ОбщееВремя from Заказы where ID=:ID", a), 150);
}

// Orders of the default layout: each row an order and its money row, the
// client made once and its first contact taken for a second name, the
// performer, contact, vehicle and driver made, a bad date refusing its
// row; a second run doubles the orders.
TEST_P(SheetImportTest, OrdersWithTheirParties)
{
    const int type = insert("ТС", {{"Наименование", "Газель"}});
    const int source = insert("Источники", {{"Наименование", "Интернет"}});
    const int firm = insert("Фирмы", {{"Firm", "Импортная фирма"}});
    const int performers = count("select count(*) from Исполнители");
    const SheetLayout layout = SheetLayout::Default(OrdersMode);
    ImportOptions o;
    o.firmName = "Импортная фирма";
    const ImportResult r = run(layout, rowsOf("orders_openpyxl.xlsx", layout), o);
    ASSERT_EQ(r.imported, 2);
    ASSERT_EQ(r.bad.size(), 1);
    EXPECT_EQ(r.bad[0].row, 3);
    EXPECT_TRUE(r.bad[0].reason.contains("Дата/время начала"));
    EXPECT_EQ(count("select count(*) from Заказы"), 2);
    EXPECT_EQ(count("select count(*) from Оплата"), 2);
    EXPECT_EQ(count("select count(*) from Клиенты"), 1);
    EXPECT_EQ(count("select count(*) from Клиенты where Организация=:N", {{"N", "ООО Дельта"}}), 0);
    EXPECT_EQ(count("select count(*) from Заказчики"), 1);
    const int first = r.ids[0], second = r.ids[1];
    const QVariantMap a{{"ID", first}}, b{{"ID", second}};
    EXPECT_EQ(count("select Заказчик_ID from Заказы where ID=:ID", a), count("select Заказчик_ID from Заказы where ID=:ID", b));
    EXPECT_EQ(count("select ТипТС_ID from Заказы where ID=:ID", a), type);
    EXPECT_EQ(count("select Источник_ID from Заказы where ID=:ID", a), source);
    EXPECT_EQ(count("select Фирма_ID from Заказы where ID=:ID", a), firm);
    EXPECT_EQ(count("select ФирмаИсп_ID from Заказы where ID=:ID", b), firm);
    EXPECT_EQ(one("select НачалоЗаказа from Заказы where ID=:ID", a).toDateTime(), QDateTime(QDate(2026, 12, 20), QTime(9, 30)));
    EXPECT_EQ(count("select ОбщееВремя from Заказы where ID=:ID", a), 210);
    // The end before the start: the minutes between them, never negative.
    EXPECT_EQ(count("select ОбщееВремя from Заказы where ID=:ID", b), 120);
    EXPECT_EQ(one("select Создано from Заказы where ID=:ID", a).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(12, 0, 5)));
    EXPECT_EQ(count("select Creator_ID from Заказы where ID=:ID", a), 1);
    EXPECT_EQ(one("select CltNum from Заказы where ID=:ID", a).toString(), "К-1");
    EXPECT_EQ(one("select OrderNum from Заказы where ID=:ID", a).toString(), "");
    // The parties: made once, none chosen is 1.
    const int performer = count("select Исполнитель_ID from Заказы where ID=:ID", a);
    EXPECT_EQ(one("select Исполнитель from Исполнители where ID=:ID", {{"ID", performer}}).toString(), "ИП Перевозчиков");
    EXPECT_EQ(count("select Исп_ID from ИспКонтакты where ID=:ID", {{"ID", count("select ИспКонтакт_ID from Заказы where ID=:ID", a)}}), performer);
    const int vehicle = count("select Автомобиль_ID from Заказы where ID=:ID", a);
    EXPECT_EQ(one("select Марка from Авто where ID=:ID", {{"ID", vehicle}}).toString(), "А123ВС77");
    EXPECT_EQ(count("select ТипТС_ID from Авто where ID=:ID", {{"ID", vehicle}}), 1);
    EXPECT_EQ(one("select Водитель from Водители where ID=:ID", {{"ID", count("select Водитель_ID from Заказы where ID=:ID", a)}}).toString(), "Петров Петр Петрович");
    for (const char* c : {"Исполнитель_ID", "ИспКонтакт_ID", "Автомобиль_ID", "Прицеп_ID", "Водитель_ID"})
        EXPECT_EQ(count(QStringLiteral("select %1 from Заказы where ID=:ID").arg(c), b), 1) << c;
    // The money row.
    EXPECT_DOUBLE_EQ(one("select Сумма from Оплата where Заказ_ID=:ID", a).toDouble(), 12000.5);
    EXPECT_DOUBLE_EQ(one("select СуммаКлиенту from Оплата where Заказ_ID=:ID", a).toDouble(), 12000.5);
    EXPECT_DOUBLE_EQ(one("select СуммаИсполнителю from Оплата where Заказ_ID=:ID", a).toDouble(), 9000);
    EXPECT_DOUBLE_EQ(one("select СуммаПрибыли from Оплата where Заказ_ID=:ID", a).toDouble(), 3000.5);
    EXPECT_DOUBLE_EQ(one("select Сумма from Оплата where Заказ_ID=:ID", b).toDouble(), 7500.25);
    EXPECT_EQ(count("select Нал from Оплата where Заказ_ID=:ID", a), 1);
    EXPECT_TRUE(one("select ОплКлтДата from Оплата where Заказ_ID=:ID", a).isNull());
    EXPECT_EQ(count("select count(*) from Протокол where Действие=:A", {{"A", QStringLiteral("Импорт заказа № %1").arg(first)}}), 1);
    EXPECT_FALSE(notices.isEmpty());

    const ImportResult again = run(layout, rowsOf("orders_openpyxl.xlsx", layout), o);
    EXPECT_EQ(again.imported, 2);
    EXPECT_EQ(count("select count(*) from Заказы"), 4);
    EXPECT_EQ(count("select count(*) from Клиенты"), 1);
    EXPECT_EQ(count("select count(*) from Исполнители"), performers + 1);
}

// A template with the money marks, the manager and the firm columns; typed
// numbers follow the year's largest number of the order's start year.
TEST_P(SheetImportTest, OrdersByTemplateWithMarksAndNumbers)
{
    insert("Пользователи", {{"ФИО", "Менеджер Анна"}, {"Логин", "anna"}});
    const int anna = count("select ID from Пользователи where Логин='anna'");
    const int firm = insert("Фирмы", {{"Firm", "Вторая"}});
    const int client = insert("Клиенты", {{"Организация", "ООО Старый"}, {"PayType", 2}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Первый"}});
    insert("Заказы", {{"Клиент_ID", client}, {"OrderNum", "17"}, {"НачалоЗаказа", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}});
    const SheetLayout layout = SheetLayout::Template(OrdersMode, {1, 2, 4, 28, 31, 40, 41, 25, 35, 37, 43});
    ImportOptions o;
    o.manualNumbers = true;
    const SheetRows rows = {{"ООО Старый", "Новый контакт", "01.04.2026 10:00", "05.04.2026", "наличными", "Менеджер Анна", "Вторая", "1000", "100", "50", "120,5"},
                            {"ООО Старый", "", "02.04.2026", "не дата", "", "", "", "", "", "", ""},
                            {"ООО Старый", "", "03.04.2026", "", "", "", "", "", "", "", ""}};
    const ImportResult r = run(layout, rows, o);
    ASSERT_EQ(r.imported, 2);
    ASSERT_EQ(r.bad.size(), 1);
    EXPECT_EQ(r.bad[0].row, 2);
    const QVariantMap a{{"ID", r.ids[0]}}, b{{"ID", r.ids[1]}};
    EXPECT_EQ(one("select OrderNum from Заказы where ID=:ID", a).toString(), "18");
    EXPECT_EQ(one("select OrderNum from Заказы where ID=:ID", b).toString(), "19");
    EXPECT_EQ(count("select Creator_ID from Заказы where ID=:ID", a), anna);
    EXPECT_EQ(count("select Creator_ID from Заказы where ID=:ID", b), 1);
    // The firm carries over to the next row.
    EXPECT_EQ(count("select Фирма_ID from Заказы where ID=:ID", b), 0);
    EXPECT_EQ(count("select Фирма_ID from Заказы where ID=:ID", a), firm);
    // The client's first contact, none made.
    EXPECT_EQ(count("select count(*) from Заказчики"), 1);
    EXPECT_EQ(count("select Нал from Оплата where Заказ_ID=:ID", a), 2);
    EXPECT_EQ(count("select WrkNal from Оплата where Заказ_ID=:ID", a), 0);
    EXPECT_TRUE(db().dialect().GetBoolValue(one("select ОплатаКлиента from Оплата where Заказ_ID=:ID", a)));
    EXPECT_EQ(one("select ОплКлтДата from Оплата where Заказ_ID=:ID", a).toDateTime().date(), QDate(2026, 4, 5));
    EXPECT_FALSE(db().dialect().GetBoolValue(one("select ОплатаКлиента from Оплата where Заказ_ID=:ID", b)));
    EXPECT_DOUBLE_EQ(one("select СуммаПрибыли from Оплата where Заказ_ID=:ID", a).toDouble(), 850);
    EXPECT_DOUBLE_EQ(one("select Пробег from Оплата where Заказ_ID=:ID", a).toDouble(), 120.5);
}

// A run stopped midway stores nothing; texts with quotes and statements
// are only text.
TEST_P(SheetImportTest, StoppedRunStoresNothing)
{
    const SheetLayout layout = SheetLayout::Default(ClientsMode);
    const SheetRows rows = {{"ООО Один'; delete from Клиенты; --"}, {"ООО Два"}, {"ООО Три"}};
    int calls = 0;
    const ImportResult r = ImportRows(ctx, layout, rows, {}, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(total, 3);
        return done < 2;
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(count("select count(*) from Клиенты"), 0);
    EXPECT_EQ(count("select count(*) from Протокол"), 0);
    EXPECT_EQ(run(layout, rows).imported, 3);
    EXPECT_EQ(count("select count(*) from Клиенты where Организация=:N", {{"N", "ООО Один'; delete from Клиенты; --"}}), 1);
}

// Many rows naming few parties: each client, contact, type, performer and
// its contact, vehicle, trailer, driver and source is asked about (and
// made) once per run, and orders and money rows are written many in one
// statement: a run of 120 rows sends fewer statements than it has rows,
// most of them the parties' look-ups and inserts. Every order still names its own row's parties, an old
// client keeps its pay type, and a second run makes no party again.
TEST_P(SheetImportTest, OrdersAskAboutEachPartyOnce)
{
    insert("ТС", {{"Наименование", "Газель"}});
    const int source = insert("Источники", {{"Наименование", "Интернет"}});
    insert("Клиенты", {{"Организация", "ООО Клиент 0"}, {"PayType", 2}});
    const QString parties[] = {"Исполнители", "ИспКонтакты", "Авто", "Прицепы", "Водители"};
    QMap<QString, int> before;
    for (const QString& t : parties)
        before[t] = count("select count(*) from " + t);
    const SheetLayout layout = SheetLayout::Template(OrdersMode, {1, 2, 3, 4, 8, 9, 10, 11, 12, 22, 25});
    constexpr int kRows = 120;
    SheetRows rows;
    for (int i = 0; i < kRows; ++i)
        rows << QStringList{QStringLiteral("ООО Клиент %1").arg(i % 4), QStringLiteral("Контакт %1").arg(i % 4), "Газель", "20.12.2026 09:30",
                            QStringLiteral("ИП Исполнитель %1").arg(i % 3), i % 2 ? "Диспетчер" : "", QStringLiteral("А%1ВС77").arg(i % 5),
                            QStringLiteral("ПР%1").arg(i % 2), QStringLiteral("Водитель %1").arg(i % 3), "Интернет", QString::number(1000 + i)};
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        int statements = 0;
        ctx.db().setStatementHook([&](const QString&) { ++statements; });
        const ImportResult r = run(layout, rows);
        ctx.db().setStatementHook({});
        ASSERT_EQ(r.imported, kRows);
        EXPECT_LT(statements, kRows);
        EXPECT_EQ(count("select count(*) from Заказы"), pass * kRows);
        EXPECT_EQ(count("select count(*) from Клиенты"), 4);
        // The old client had no contact: its first row's contact made, the
        // later names take it.
        EXPECT_EQ(count("select count(*) from Заказчики"), 4);
        const int made[] = {3, 3, 5, 2, 3};
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(count("select count(*) from " + parties[t]), before[parties[t]] + made[t]) << parties[t].toStdString();
        db::Query q(db());
        q.add("select Заказы.ID, Клиенты.Организация, Исполнители.Исполнитель, ИспКонтакты.ФИО, Авто.Номер, Прицепы.ПрицепНомер,");
        q.add("Водители.Водитель, Заказы.Источник_ID, Оплата.Сумма, Оплата.Нал from Заказы");
        q.add("join Клиенты on Клиенты.ID=Заказы.Клиент_ID join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID");
        q.add("join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID join Авто on Авто.ID=Заказы.Автомобиль_ID");
        q.add("join Прицепы on Прицепы.ID=Заказы.Прицеп_ID join Водители on Водители.ID=Заказы.Водитель_ID");
        q.add("join Оплата on Оплата.Заказ_ID=Заказы.ID where Заказы.ID in (" + q.bindList("IDs", r.ids) + ") order by Заказы.ID");
        q.open();
        ASSERT_EQ(q.recordCount(), kRows);
        for (int i = 0; !q.eof(); q.next(), ++i) {
            const QStringList& row = rows[i];
            EXPECT_EQ(q.integer("ID"), r.ids[i]);
            EXPECT_EQ(q.str("Организация"), row[0]);
            EXPECT_EQ(q.str("Исполнитель"), row[4]);
            EXPECT_EQ(q.str("ФИО"), i % 2 ? "Диспетчер" : "") << i;
            EXPECT_EQ(q.str("Номер"), row[6]);
            EXPECT_EQ(q.str("ПрицепНомер"), row[7]);
            EXPECT_EQ(q.str("Водитель"), row[8]);
            EXPECT_EQ(q.integer("Источник_ID"), source);
            EXPECT_DOUBLE_EQ(q.number("Сумма"), 1000 + i);
            EXPECT_EQ(q.integer("Нал"), i % 4 == 0 ? 2 : 1) << i;
        }
    }
}

// Clients: a look-up of the category once per run, then a look-up and an
// insert per row.
TEST_P(SheetImportTest, ClientsAskAboutTheCategoryOnce)
{
    const int group = insert("Группы", {{"Наименование", "Постоянные"}});
    const SheetLayout layout = SheetLayout::Template(ClientsMode, {100, 102});
    constexpr int kRows = 100;
    SheetRows rows;
    for (int i = 0; i < kRows; ++i)
        rows << QStringList{QStringLiteral("ООО Клиент %1").arg(i % 90), "Постоянные"};
    int statements = 0;
    ctx.db().setStatementHook([&](const QString&) { ++statements; });
    const ImportResult r = run(layout, rows);
    ctx.db().setStatementHook({});
    EXPECT_EQ(r.imported, 90);
    EXPECT_EQ(r.present, 10);
    EXPECT_LE(statements, 2 * kRows + 10);
    EXPECT_EQ(count("select count(*) from Клиенты where Группа_ID=:G", {{"G", group}}), 90);
}
