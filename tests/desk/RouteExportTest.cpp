// The route planner export on both databases: a row per loading and
// unloading point with the order's own details at point 1, the route
// editor's points after it, the subcontractor legs on request, the orders in
// the list's order and only those the user may see; the file's fields
// quoted so that no text can shift a column or a line, and its exact bytes.
#include "desk/RouteExport.h"
#include "platform/ini/Windows1251.h"
#include "support/ContextDbTest.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Reads the fixture's date literals by one fixed pattern: "05.03.2024 09:00" fits it, while a text
// without the leading zeros or the time gives an invalid QDateTime instead of an error, and the
// order would be stored without its date.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("dd.MM.yyyy HH:mm"));
}

// SetUp stores three orders, A, B and one in the trash, in that order, so their IDs rise from a to
// trash. The range test counts on this: a..trash spans B as well. Reordering the inserts would
// break its expected references.
class RouteExportDb : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        // The vehicle type is bound to A and the trashed order. B gets the number 999 instead, so
        // its rows show what the export does when the type cannot be found: a blank vehicle.
        Query t(db(), QStringLiteral("insert into ТС (Наименование, Активно) values ('Газель', :A)"));
        t.bind(QStringLiteral("A"), true).exec();
        const int van = int(t.lastInsertId());
        // The quotes in the client's name have to be doubled in the CSV, and the e-mail stands on
        // the client because the contact below has none. The expected rows read both back.
        Query c(db(), QStringLiteral("insert into Клиенты (Организация, EMAIL, Manager_ID) values (:O, 'vega@example.ru', -1)"));
        c.bind(QStringLiteral("O"), QStringLiteral("ООО \"Вега\"")).exec();
        const int client = int(c.lastInsertId());
        // A phone of two lines: the export joins them as "111; 222", and that semicolon in turn
        // forces the field into quotes in the file.
        Query k(db(), QStringLiteral("insert into Заказчики (Клиент_ID, ФИО, Телефон) values (:K, 'Иванов', :T)"));
        k.bind(QStringLiteral("K"), client).bind(QStringLiteral("T"), QStringLiteral("111\r\n222")).exec();
        const int contact = int(k.lastInsertId());

        // A: one loading and one unloading point, a money row, notes in two lines.
        a = addOrder(client, contact, van, "05.03.2024 09:00", "06.03.2024 00:00", QStringLiteral("Москва, Ленина 1"),
                     QStringLiteral("Тверь, Мира 2"));
        // StartTimeTo closes A's loading window at 11:00, which the export gives as 09:00 to
        // 11:00. Weight and volume are texts with a decimal comma, and the notes hold a line break
        // that stays in the cells but may not reach the file.
        Query u(db(), QStringLiteral("update Заказы set StartTimeTo=:S, Вес='1,5', Объем='10', Заметки=:N where ID=:ID"));
        u.bind(QStringLiteral("S"), at("05.03.2024 11:00")).bind(QStringLiteral("N"), QStringLiteral("Хрупкое\r\nосторожно"));
        u.bind(QStringLiteral("ID"), a).exec();
        // 1250050 kopecks are 12500.50 and come out as "12500,5": decimal comma, no trailing zero.
        // B gets no such row, so its cost is blank and not 0.
        Query m(db(), QStringLiteral("insert into Оплата (Заказ_ID, Сумма) values (:Z, :S)"));
        m.bind(QStringLiteral("Z"), a).bind(QStringLiteral("S"), Money::fromKopecks(1250050)).exec();

        // B: three unloading points, a vehicle type that is gone, no money
        // row, no driver; the shipper in the information positions.
        b = addOrder(client, contact, 999, "07.03.2024 08:00", "07.03.2024 18:00", QStringLiteral("Склад 1"),
                     QStringLiteral("Точка 1; Точка 2\r\nТочка 3"));
        // The position's ID is looked up by its code, so nothing is inserted if no position has
        // it. The name stored here replaces the client's on B's loading point and on the unloading
        // end of the subcontractor's leg.
        Query i(db(), QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) "
                                     "select :Z, ID, :V from ИнфоПозиции where ИнфоКод='$ГО$'"));
        i.bind(QStringLiteral("Z"), b).bind(QStringLiteral("V"), QStringLiteral("Отправитель Альфа")).exec();
        // Point 2 has its own window, contact and phone but no organisation, so the row takes
        // those three from here and the client's name from the order.
        route(b, 0, 2, 2, "07.03.2024  10:00 — 12:00", "", "Петров", "333");
        // The reverse of point 2: an own organisation, while contact and phone fall back to the
        // order's. A window that starts and ends at 14:00 is exported as a start with no end.
        route(b, 0, 2, 3, "07.03.2024  14:00 — 14:00", "ООО Точка; 3", "", "");
        route(b, 0, 1, 1, "01.01.2024  01:00 — 02:00", "Чужой", "Чужой", "000");  // point 1 is the order's
        // The subcontractor's leg holds two places. Its number ties the route row below to the leg
        // and not to an order.
        Query s(db(), QStringLiteral("insert into Привлечены (Заказ_ID, Маршрут, Цель) values (:Z, 'Склад суб', 'Цель суб')"));
        s.bind(QStringLiteral("Z"), b).exec();
        const int sub = int(s.lastInsertId());
        // Details for the leg's loading end alone. Its unloading end has none, which is why row 6
        // of the first test has neither date nor times.
        route(0, sub, 1, 0, "08.03.2024  09:00 — 10:00", "Суб-отправитель", "", "");

        // C: in the trash.
        trash = addOrder(-client, contact, van, "07.03.2024 08:00", "07.03.2024 18:00", QStringLiteral("Корзина 1"),
                         QStringLiteral("Корзина 2"));
    }
    // Stores an order with no driver and no vehicle (both 0) and returns its ID. A negative client
    // number is what puts an order in the trash, so the caller passes -client for that; the
    // contact stays the same.
    int addOrder(int client, int contact, int type, const char* start, const char* end, const QString& load,
                 const QString& unload)
    {
        Query q(db());
        q.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа,"));
        q.add(QStringLiteral("Загрузка, Разгрузка, Водитель_ID, Автомобиль_ID, Done) values (:C, :K, :T, :S, :E, :L, :U, 0, 0, :D)"));
        q.bind(QStringLiteral("C"), client).bind(QStringLiteral("K"), contact).bind(QStringLiteral("T"), type);
        q.bind(QStringLiteral("S"), at(start)).bind(QStringLiteral("E"), at(end));
        q.bind(QStringLiteral("L"), load).bind(QStringLiteral("U"), unload).bind(QStringLiteral("D"), false).exec();
        return int(q.lastInsertId());
    }
    // Type 1 is a loading point and 2 an unloading point; point counts from 1 within the type for
    // an order's own points. The time is stored as the text given, double space and dash included,
    // because the export has to parse that very form.
    void route(int order, int sub, int type, int point, const char* when, const char* org, const char* contact,
               const char* phone)
    {
        Query q(db());
        q.add(QStringLiteral("insert into Маршруты (Заказ_ID, Суб_ID, Тип, Пункт, ДатаВремя, Организация, Контакт, Телефон)"));
        q.add(QStringLiteral("values (:Z, :S, :T, :P, :W, :O, :C, :F)"));
        // Order 0 stands for no order and is stored as NULL, so a leg's row hangs on its Суб_ID
        // alone; an order's own points carry sub 0.
        q.bind(QStringLiteral("Z"), order ? QVariant(order) : QVariant()).bind(QStringLiteral("S"), sub);
        q.bind(QStringLiteral("T"), type).bind(QStringLiteral("P"), point).bind(QStringLiteral("W"), QString::fromUtf8(when));
        q.bind(QStringLiteral("O"), QString::fromUtf8(org)).bind(QStringLiteral("C"), QString::fromUtf8(contact));
        q.bind(QStringLiteral("F"), QString::fromUtf8(phone)).exec();
    }
    // LoadRouteExport takes lines of text, each an ID or a range, and the references begin with
    // the same digits, so the tests need the IDs as text for both.
    QString id(int order) const { return QString::number(order); }

    int a = 0, b = 0, trash = 0;
};
KV_INSTANTIATE_DB_TEST(RouteExportDb);

// The columns a row fills, by field number.
QStringList pick(const QStringList& cells, std::initializer_list<int> columns)
{
    // QStringList::value gives an empty text for an index past the end, so a row that is too short
    // would look like one with blank fields. The first test therefore checks the number of cells
    // as well.
    QStringList out;
    for (const int c : columns)
        out << cells.value(c);
    return out;
}

}  // namespace

// B is listed before A, although A has the smaller ID and the earlier date, so the rows prove the
// list's order. The number after the dash runs on through the whole export: B takes 1 to 6 and A
// goes on with 7 and 8.
TEST_P(RouteExportDb, EveryPointAndLegIsARowInTheListsOrder)
{
    RouteExportOptions o{.centreName = QStringLiteral("РЦ"), .centreAddress = QStringLiteral("Москва")};
    o.subWorkers = true;
    // The trashed order and the unknown 424242 add no rows and use up no numbers.
    const RouteExportData d = LoadRouteExport(ctx, {id(b), id(a), id(trash), id(424242)}, o);
    // reference, client, contact, phone, location, address, weight, volume,
    // cost, notes, vehicle, date, from, to
    const auto cols = {1, 5, 6, 7, 9, 10, 13, 14, 15, 17, 18, 23, 25, 26};
    const QString s = QStringLiteral("111; 222");
    // A point without an own window takes the order's start or end: B's first unloading point
    // reads 18:00. A's end at 00:00 means a day without a time, so row 8 has the date and a blank
    // time. The place stands both as location and as address.
    const QList<QStringList> expected{
        {id(b) + "-1", "Отправитель Альфа", "Иванов", s, "Склад 1", "Склад 1", "", "", "", "", "", "07.03.2024", "08:00", ""},
        {id(b) + "-2", "ООО \"Вега\"", "Иванов", s, "Точка 1", "Точка 1", "", "", "", "", "", "07.03.2024", "18:00", ""},
        {id(b) + "-3", "ООО \"Вега\"", "Петров", "333", "Точка 2", "Точка 2", "", "", "", "", "", "07.03.2024", "10:00", "12:00"},
        {id(b) + "-4", "ООО Точка; 3", "Иванов", s, "Точка 3", "Точка 3", "", "", "", "", "", "07.03.2024", "14:00", ""},
        {id(b) + "-5", "Суб-отправитель", "Иванов", s, "Склад суб", "Склад суб", "", "", "", "", "", "08.03.2024", "09:00", "10:00"},
        {id(b) + "-6", "Отправитель Альфа", "Иванов", s, "Цель суб", "Цель суб", "", "", "", "", "", "", "", ""},
        {id(a) + "-7", "ООО \"Вега\"", "Иванов", s, "Москва, Ленина 1", "Москва, Ленина 1", "1,5", "10", "12500,5",
         "Хрупкое\r\nосторожно", "Газель", "05.03.2024", "09:00", "11:00"},
        {id(a) + "-8", "ООО \"Вега\"", "Иванов", s, "Тверь, Мира 2", "Тверь, Мира 2", "1,5", "10", "12500,5",
         "Хрупкое\r\nосторожно", "Газель", "06.03.2024", "", ""},
    };
    // A fatal check, since the loop below indexes d.rows by the expected count.
    ASSERT_EQ(d.rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(pick(d.rows[r].cells, cols), expected[r]) << r;
        EXPECT_EQ(d.rows[r].cells.size(), RouteExportColumns);
        EXPECT_EQ(d.rows[r].cells[RouteColumn::CentreName], QStringLiteral("РЦ"));
        EXPECT_EQ(d.rows[r].cells[RouteColumn::CentreAddress], QStringLiteral("Москва"));
        EXPECT_EQ(d.rows[r].cells[RouteColumn::Email], QStringLiteral("vega@example.ru")) << "the client's, the contact has none";
        // Field numbers start at 1 with the reference. Cell 0 is blank and is not written: the
        // lines of the file begin with cell 1.
        EXPECT_TRUE(d.rows[r].cells[0].isEmpty());
    }
    // B starts on 7 March, later than A, yet the date is A's: the last order in the list decides,
    // not the latest start.
    EXPECT_EQ(d.lastStart, QDate(2024, 3, 5)) << "the last order read";
}

// Each case is an export of its own, so the numbering starts again at 1. The range runs from A to
// the trashed order and yields A's two rows and B's four. An order named both alone and by a range
// is exported once, and a line that is not wholly an ID or a range is dropped, even if it begins
// with a valid ID.
TEST_P(RouteExportDb, OptionsRangesAndRefusedLines)
{
    const struct {
        const char* name;
        QStringList list;
        RouteExportOptions options;
        QStringList references;
        QString vehicle;
    } cases[] = {
        {"without legs", {id(b)}, {}, {id(b) + "-1", id(b) + "-2", id(b) + "-3", id(b) + "-4"}, ""},
        {"a range by ID, the trash left out", {id(a) + ".." + id(trash)}, {}, {id(a) + "-1", id(a) + "-2", id(b) + "-3",
                                                                              id(b) + "-4", id(b) + "-5", id(b) + "-6"}, "Газель"},
        {"each order once", {id(a), id(a) + ".." + id(a)}, {.autoType = "Тент 20т"}, {id(a) + "-1", id(a) + "-2"}, "Тент 20т"},
        {"lines that are not IDs", {id(a) + " or 1=1", "'; drop table Заказы; --", "", id(a) + "..x"}, {}, {}, ""},
        {"the trash", {id(trash)}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        const RouteExportData d = LoadRouteExport(ctx, c.list, c.options);
        QStringList refs;
        for (const RouteExportRow& r : d.rows)
            refs << r.cells[RouteColumn::Reference];
        EXPECT_EQ(refs, c.references) << c.name;
        // The vehicle is compared on the first row. In the autoType case the "Тент 20т" given in
        // the options takes the place of A's own "Газель".
        if (!d.rows.isEmpty()) {
            EXPECT_EQ(d.rows.first().cells[RouteColumn::Vehicle], c.vehicle) << c.name;
        }
        // An export without rows has no last start, so a caller must check the date before
        // building a file name from it.
        if (d.rows.isEmpty()) {
            EXPECT_FALSE(d.lastStart.isValid()) << c.name;
        }
    }
    // Still three orders, the trashed one included: the line holding a drop statement was not run.
    Query n(db(), QStringLiteral("select count(*) as N from Заказы"));
    n.open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 3);
}

// The order's own contact, phone and e-mail go blank, and a point without a contact of its own has
// nothing to fall back on. What the route editor stored for a point, here Петров and 333, is still
// exported.
TEST_P(RouteExportDb, AUserWhoMayNotSeeContactsExportsNone)
{
    ctx.session().HideContacts = true;
    const RouteExportData d = LoadRouteExport(ctx, {id(b)}, {.subWorkers = true});
    // reference, client, contact, phone, e-mail
    const QList<QStringList> expected{
        {id(b) + "-1", "Отправитель Альфа", "", "", ""},
        {id(b) + "-2", "ООО \"Вега\"", "", "", ""},
        {id(b) + "-3", "ООО \"Вега\"", "Петров", "333", ""},
        {id(b) + "-4", "ООО Точка; 3", "", "", ""},
        {id(b) + "-5", "Суб-отправитель", "", "", ""},
        {id(b) + "-6", "Отправитель Альфа", "", "", ""},
    };
    ASSERT_EQ(d.rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(pick(d.rows[r].cells, {1, 5, 6, 7, 8}), expected[r]) << r;
}

// The semicolon in the centre's name, the quotes in the client's and the line break in the notes
// put each quoting rule to work in one real export, down to the encoded bytes.
TEST_P(RouteExportDb, TheFileHoldsTheHeaderAndTheRowsByteForByte)
{
    RouteExportOptions o{.centreName = QStringLiteral("РЦ; Север"), .centreAddress = QStringLiteral("Москва")};
    const RouteExportData d = LoadRouteExport(ctx, {id(a)}, o);
    QList<QStringList> rows;
    for (const RouteExportRow& r : d.rows)
        rows << r.cells;
    // Starts as false, so the check below passes only if the call itself sets it to true.
    bool lossless = false;
    const QByteArray file = RouteExportCsv(rows, &lossless);
    EXPECT_TRUE(lossless);
    // An empty field is written as a pair of quotes and not as nothing between two semicolons.
    const QString e = QStringLiteral("\"\"");
    const QString head = QStringLiteral(
        "orderReference;date;distributionCentreName;distributionCentreAddress;ClientName;contactPerson;contactNumber;"
        "contactEmail;customerLocationName;customerLocationAddress;task;dropDuration;capacity;volume;cost;orderItems;"
        "additionalInstructions;vehicleRequirements;orderTimeFrom1;orderTimeTo1;orderTimeFrom2;orderTimeTo2;"
        "orderDateFrom;orderDateTo;dropWindowStart;dropWindowEnd;Priority;schedulingZoneName;stopSequence;return\r\n");
    // Builds one line of thirty fields in the header's order. Both of A's points share the order's
    // details and differ in number, place, date and window. A comma needs no quotes, so "1,5" and
    // the addresses stand bare.
    const auto line = [&](int n, const QString& place, const QString& date, const QString& from, const QString& to) -> QString {
        QStringList f{id(a) + "-" + QString::number(n), e, "\"РЦ; Север\"", "Москва", "\"ООО \"\"Вега\"\"\"", "Иванов",
                      "\"111; 222\"", "vega@example.ru", place, place, e, e, "1,5", "10", "12500,5", e,
                      QStringLiteral("\"Хрупкое\x0bосторожно\""), "Газель", e, e, e, e, date, e, from, to, e, e, e, e};
        return f.join(u';') + QStringLiteral("\r\n");
    };
    const QString expected = head + line(1, "Москва, Ленина 1", "05.03.2024", "09:00", "11:00")
                             + line(2, "Тверь, Мира 2", "06.03.2024", e, e);
    // Compared first as text, where a failure can be read, and then as bytes, which also covers
    // what decoding might hide.
    EXPECT_EQ(fromWindows1251(file), expected);
    EXPECT_EQ(file, toWindows1251(expected));
    EXPECT_TRUE(file.startsWith("orderReference;date;")) << "no byte-order mark";
    EXPECT_TRUE(file.endsWith("\"\"\r\n"));
    EXPECT_TRUE(file.contains("\xcc\xee\xf1\xea\xe2\xe0")) << "«Москва» in windows-1251";
    EXPECT_EQ(file.count('\n'), 3) << "a line per row, no break inside a field";
}

TEST(RouteCsv, FieldsCannotShiftAColumnOrALine)
{
    // A CRLF pair becomes one vertical tab, not two, and a lone CR or LF one each. The literals
    // are split after \x0b because a following b or c would be read as more hex digits of the
    // escape.
    const struct {
        QString value, field;
    } cases[] = {
        {"", "\"\""},
        {"abc", "abc"},
        {"a\"b", "\"a\"\"b\""},
        {"a;b", "\"a;b\""},
        {"a\"b;c", "\"a\"\"b;c\""},
        {"a\r\nb", "\"a\x0b" "b\""},
        {"a\nb\rc", "\"a\x0b" "b\x0b" "c\""},
        {"a\"b\r\nc", "\"a\"\"b\x0b" "c\""},
        {"Заказ №5", "Заказ №5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteCsvField(c.value), c.field) << c.value.toStdString();

    // Starts as true, the opposite of the result expected. The text stands in cell 1, since cell 0
    // is not written to the file.
    bool lossless = true;
    RouteExportCsv({QStringList{"", "日本"}}, &lossless);
    EXPECT_FALSE(lossless) << "a character windows-1251 lacks";
}

// Characters a file name cannot hold become underscores while dots and blanks stay: "../РЦ: 1/2"
// turns into ".._РЦ_ 1_2", so the centre's name cannot lead into another folder.
TEST(RouteCsv, TheProposedNameIsTheCentreAndTheDate)
{
    EXPECT_EQ(RouteExportFileName(QStringLiteral("Kalvaro"), QDate(2024, 3, 5)), QStringLiteral("Kalvaro_05.03.2024.csv"));
    EXPECT_EQ(RouteExportFileName(QStringLiteral("../РЦ: 1/2"), QDate(2024, 12, 31)),
              QStringLiteral(".._РЦ_ 1_2_31.12.2024.csv"));
    // The screen's titles and the file's header both run parallel to the cells by index, so a
    // column added to one has to be added to the other.
    EXPECT_EQ(RouteExportScreenTitles().size(), RouteExportColumns);
    EXPECT_EQ(RouteExportCsvHeader().size(), RouteExportColumns);
}
