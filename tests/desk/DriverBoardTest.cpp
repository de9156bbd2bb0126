// The occupancy board's rows and statuses: the filters bound (texts that
// would change a statement are only text), the statuses of a period read at
// once and summed per driver and day, an order's row and a hand-set one
// side by side.
#include "desk/DriverBoard.h"
#include "fleet/BusyStatus.h"
#include "fleet/FleetFixture.h"
#include "order/OrderChildRows.h"

using namespace kv;
using kv::test::FleetDbTest;

// Each test starts from the same chain of rows: performer p1 owns v1 and Иванов drives it; p2 owns
// v2, which Петров and Сидоров share. A filter on a vehicle or performer therefore picks drivers
// through that chain, and only Сидоров's black-list mark tells him from Петров.
class Board : public FleetDbTest {
protected:
    void SetUp() override
    {
        FleetDbTest::SetUp();
        // The placeholder rows that stand for "none".
        addPerformer(QStringLiteral("-"));
        addVehicle(QStringLiteral("-"), QStringLiteral("-"));
        // No expected list below holds a driver "-", so the exact comparisons also check that this
        // row stays off the board.
        addDriver(QStringLiteral("-"));
        truck = addType(QStringLiteral("Фура"));
        van = addType(QStringLiteral("Газель"));
        p1 = addPerformer(QStringLiteral("ООО Вектор"));
        p2 = addPerformer(QStringLiteral("O'Brien"));
        v1 = addVehicle(QStringLiteral("Volvo"), QStringLiteral("А001АА"), true, truck, p1);
        v2 = addVehicle(QStringLiteral("ГАЗ"), QStringLiteral("В002ВВ"), true, van, p2);
        // The two vehicles lie far apart in both figures, so a single bound separates them:
        // tonnage from 1,5 to 2 takes ГП 1.5 and leaves 20, pallets from 10 take КЕ 33 and leave
        // 4.
        db::Query(db(), QStringLiteral("update Авто set ГП=20, КЕ=33 where ID=:ID")).bind("ID", v1).exec();
        db::Query(db(), QStringLiteral("update Авто set ГП=1.5, КЕ=4 where ID=:ID")).bind("ID", v2).exec();
        d1 = addDriver(QStringLiteral("Иванов"), v1, QStringLiteral("+7 1"));
        d2 = addDriver(QStringLiteral("Петров"), v2, {}, false);
        d3 = addDriver(QStringLiteral("Сидоров"), v2, {}, true);  // black list
    }
    // Gives the names in the order Rows returns them, so the comparisons check the order too. Each
    // call builds a new DriverBoard, and nothing kept in that object can pass from one filter to
    // the next.
    QStringList drivers(const BoardFilter& f)
    {
        QStringList l;
        for (const BoardRow& r : DriverBoard(ctx).Rows(f))
            l << r.driver;
        return l;
    }
    // Writes the row straight into the table, so a test can pick any percent, mark and hint. Order
    // 0 is stored as null, which makes a row that belongs to no order.
    void busyRow(int driver, const QDate& day, int percent, bool busy, const QString& hint, int order = 0)
    {
        db::Query q(db(), QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, BusyPers, BusyMark, BusyHint, Order_ID) "
                                         "values (:В, :Д, :П, :М, :Х, :З)"));
        q.bind("В", driver).bind("Д", QDateTime(day, QTime(0, 0))).bind("П", percent).bind("М", db().dialect().GetBool(busy));
        q.bind("Х", hint).bind("З", order ? QVariant(order) : QVariant()).exec();
    }
    // Kind 1 is a performer's tag and 2 a vehicle's, the same numbers that mark() takes. The key
    // is read from the query that ran the insert.
    int tag(const QString& name, int kind)
    {
        db::Query q(db(), QStringLiteral("insert into Метки (Тип, Метка) values (:Т, :М)"));
        q.bind("Т", kind).bind("М", name).exec();
        return int(q.lastInsertId());
    }
    // The owner's key means nothing without the kind, as a performer and a vehicle may have equal
    // keys.
    void mark(int kind, int owner, int tagId)
    {
        db::Query(db(), QStringLiteral("insert into Отметки (Контр, Контр_ID, Метка_ID) values (:К, :И, :М)"))
            .bind("К", kind)
            .bind("И", owner)
            .bind("М", tagId)
            .exec();
    }
    int truck = 0, van = 0, p1 = 0, p2 = 0, v1 = 0, v2 = 0, d1 = 0, d2 = 0, d3 = 0;
};
// GoogleTest runs a TEST_P only for the parameters its suite is instantiated with, so the cases
// below depend on this line.
KV_INSTANTIATE_DB_TEST(Board);

TEST_P(Board, FiltersNarrowTheRowsAndTakeTextAsText)
{
    const int driversBefore = scalar(QStringLiteral("select count(*) from Водители"));
    BoardFilter all;
    // Reputation 0 sets no condition, the default leaves the black list out, and 2 takes the black
    // list alone.
    all.reputation = 0;
    EXPECT_EQ(drivers(all), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров")}));
    BoardFilter white;
    EXPECT_EQ(drivers(white), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
    BoardFilter black;
    black.reputation = 2;
    EXPECT_EQ(drivers(black), QStringList{QStringLiteral("Сидоров")});

    // Each case changes a default filter, so Сидоров is missing from the expected lists even where
    // his vehicle or performer matches. The setters capture nothing and so convert to plain
    // function pointers.
    const struct {
        void (*set)(BoardFilter&);
        QStringList expected;
    } cases[] = {
        {[](BoardFilter& f) { f.vehicleType = QStringLiteral("Фура"); }, {QStringLiteral("Иванов")}},
        {[](BoardFilter& f) { f.vehicleType = QStringLiteral("(все)"); }, {QStringLiteral("Иванов"), QStringLiteral("Петров")}},
        // A type is any whose name holds the one chosen ("Газель" takes
        // "Газель Next" too).
        {[](BoardFilter& f) { f.vehicleType = QStringLiteral("азел"); }, {QStringLiteral("Петров")}},
        {[](BoardFilter& f) { f.performer = QStringLiteral("O'Brien"); }, {QStringLiteral("Петров")}},
        {[](BoardFilter& f) { f.tonnageFrom = QStringLiteral("1,5"); f.tonnageTo = QStringLiteral("2"); }, {QStringLiteral("Петров")}},
        {[](BoardFilter& f) { f.palletsFrom = QStringLiteral("10"); }, {QStringLiteral("Иванов")}},
        {[](BoardFilter& f) { f.make = QStringLiteral("olv"); }, {QStringLiteral("Иванов")}},
        {[](BoardFilter& f) { f.driver = QStringLiteral("Петров"); }, {QStringLiteral("Петров")}},
    };
    for (const auto& c : cases) {
        BoardFilter f;
        c.set(f);
        EXPECT_EQ(drivers(f), c.expected);
    }
    for (const QString& text : test::kInjections) {
        // The unary plus turns each lambda into a function pointer. Without it every lambda would
        // have a type of its own, and the braced list could not be deduced as one range.
        for (void (*set)(BoardFilter&, const QString&) :
             {+[](BoardFilter& f, const QString& t) { f.performer = t; }, +[](BoardFilter& f, const QString& t) { f.make = t; },
              +[](BoardFilter& f, const QString& t) { f.parking = t; }, +[](BoardFilter& f, const QString& t) { f.driver = t; },
              +[](BoardFilter& f, const QString& t) { f.registration = t; },
              +[](BoardFilter& f, const QString& t) { f.tonnageFrom = t; }}) {
            BoardFilter f;
            set(f, text);
            const QStringList got = drivers(f);
            // Only O'Brien's own row may match his name; nothing else gets through.
            if (f.performer == QStringLiteral("O'Brien")) {
                // Сидоров drives a vehicle of the same performer, but the default reputation keeps
                // him out.
                EXPECT_EQ(got, QStringList{QStringLiteral("Петров")});
            } else if (f.tonnageFrom.isEmpty()) {
                // An empty tonnageFrom means one of the text fields was set. These texts match no
                // stored value, so a row here would show that the text had changed the condition.
                EXPECT_TRUE(got.isEmpty()) << text.toStdString();
            } else {
                // An unreadable bound sets no condition.
                EXPECT_EQ(got.size(), 2) << text.toStdString();
            }
        }
    }
    // An equal count shows that none of the texts ran as a statement that adds or deletes drivers.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Водители")), driversBefore);
}

TEST_P(Board, OwnershipTakesAPerformerWithoutTheOwnMarkAsEngaged)
{
    // A performer made by an import or a short card save has no own mark at all.
    db::Query(db(), QStringLiteral("update Исполнители set Наш=:Да where ID=:ID")).bind("Да", db().dialect().GetBool(true)).bind("ID", p1).exec();
    // In SQL a comparison with null is neither true nor false, so a plain test for "not own" would
    // lose this performer from both lists.
    db::Query(db(), QStringLiteral("update Исполнители set Наш=null where ID=:ID")).bind("ID", p2).exec();
    BoardFilter own;
    own.ownership = 1;
    EXPECT_EQ(drivers(own), QStringList{QStringLiteral("Иванов")});
    BoardFilter engaged;
    engaged.ownership = 2;
    EXPECT_EQ(drivers(engaged), QStringList{QStringLiteral("Петров")});
}

TEST_P(Board, AMonthOfBusyRowsBecomesCellsInOneRead)
{
    const QDate first(2024, 5, 1);
    busyRow(d1, QDate(2024, 5, 3), 50, true, QStringLiteral("заказ 7"), 7);
    // Same driver and day as the row above, but without an order: the percents add up to 50 + 70 =
    // 120, the hints are joined by "; ", and the cell's orders hold only 7.
    busyRow(d1, QDate(2024, 5, 3), 70, true, QStringLiteral("вручную"));
    busyRow(d1, QDate(2024, 5, 31), 100, false, {});
    busyRow(d2, QDate(2024, 5, 10), 25, true, QStringLiteral("до обеда"));
    // This row and the next lie one day outside either end of the period, while 31 May, its last
    // day, must be included.
    busyRow(d2, QDate(2024, 4, 30), 100, true, QStringLiteral("не в периоде"));
    busyRow(d2, QDate(2024, 6, 1), 100, true, QStringLiteral("не в периоде"));

    const BoardCells cells = DriverBoard(ctx).Statuses(first, QDate(2024, 5, 31));
    const struct {
        int driver;
        QDate day;
        int percent;
        bool busy;
        const char* hint;
        bool over;
    } expected[] = {
        {d1, QDate(2024, 5, 3), 120, true, "заказ 7; вручную", true},
        {d1, QDate(2024, 5, 31), 100, false, "", false},
        {d2, QDate(2024, 5, 10), 25, true, "до обеда", false},
    };
    // Four rows fall in May and two of them share a cell, which leaves three. A day without rows
    // has no cell at all.
    EXPECT_EQ(cells.size(), 3);
    for (const auto& e : expected) {
        // The test stops here when a cell is missing, so the lookup below does not compare the
        // fields of a default one.
        ASSERT_TRUE(cells.contains(BoardKey(e.driver, e.day))) << e.day.toString().toStdString();
        const BoardCell& c = cells[BoardKey(e.driver, e.day)];
        EXPECT_EQ(c.percent, e.percent);
        EXPECT_EQ(c.busy, e.busy);
        EXPECT_EQ(c.hint, QString::fromUtf8(e.hint));
        EXPECT_EQ(c.over(), e.over);
    }
    EXPECT_EQ(cells[BoardKey(d1, QDate(2024, 5, 3))].orders, QList<int>{7});
}

TEST_P(Board, AHandSetStatusIsARowOfItsOwnBesideTheOrdersRow)
{
    const QDate day(2024, 5, 20);
    // The order's three hours, 9:00 to 12:00, make 50 of the 150 percent expected below; the
    // hand-set status adds the other 100.
    StoreBusyDays(db(), 42, d1, QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(12, 0)), QStringLiteral("заказ 42"));
    // The sums below need both rows, so the test ends here if the status was not set.
    ASSERT_FALSE(BusyCalendar(ctx).SetDay(d1, day, false, 100, QStringLiteral("свободен")));
    // Setting the same driver and day by hand must leave the order's row in place.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BusyInfo where Order_ID=42")), 1);
    const BoardCell c = DriverBoard(ctx).Statuses(day, day).value(BoardKey(d1, day));
    EXPECT_EQ(c.rows, 2);
    // The percents are summed whatever the busy mark: the hand-set row is marked not busy and its
    // 100 still counts.
    EXPECT_EQ(c.percent, 150);
    EXPECT_TRUE(c.over());
}

TEST_P(Board, TagsOfThePerformerAndTheVehicleNarrowByAnyOrEveryTag)
{
    const int reliable = tag(QStringLiteral("Надежный"), 1);
    const int night = tag(QStringLiteral("Ночью"), 1);
    const int nobody = tag(QStringLiteral("Ничей"), 1);
    const int tail = tag(QStringLiteral("Гидроборт"), 2);
    mark(1, p1, reliable);
    mark(1, p1, night);
    mark(1, p2, reliable);
    mark(2, v1, tail);
    // A vehicle's tag (ГАЗ's) is no performer's tag, whatever the keys.
    mark(2, v2, night);
    const QStringList both{QStringLiteral("Иванов"), QStringLiteral("Петров")};
    const QStringList ivanov{QStringLiteral("Иванов")};
    // With the tags reliable and night, "any" takes both drivers, as p2 has the first; "every"
    // takes only Иванов, as p1 alone has both. Tail and night together give nobody, since v1 has
    // one and v2 the other. An empty list sets no condition, even with its "every" flag on.
    const struct {
        QList<int> workerTags, autoTags;
        bool everyWorker, everyAuto;
        QStringList expected;
    } cases[] = {
        {{reliable}, {}, false, false, both},
        {{night}, {}, false, false, ivanov},
        {{reliable, night}, {}, false, false, both},
        {{reliable, night}, {}, true, false, ivanov},
        {{nobody}, {}, false, false, {}},
        {{reliable, nobody}, {}, true, false, {}},
        {{}, {tail}, false, false, ivanov},
        {{}, {tail, night}, false, true, {}},
        {{}, {night}, false, false, {QStringLiteral("Петров")}},
        {{reliable}, {tail}, false, false, ivanov},
        {{}, {}, true, true, both},
    };
    for (const auto& c : cases) {
        BoardFilter f;
        f.workerTags = c.workerTags;
        f.autoTags = c.autoTags;
        f.everyWorkerTag = c.everyWorker;
        f.everyAutoTag = c.everyAuto;
        EXPECT_EQ(drivers(f), c.expected) << c.workerTags.size() << " " << c.autoTags.size() << " " << c.everyWorker;
    }
}

TEST(BoardTags, TheKeysAreTheWholeNumbersOnce)
{
    // The parts are split at commas: "x" and the empty tail are dropped, and the second 3 is not
    // repeated.
    EXPECT_EQ(BoardTagIds(QStringLiteral("3, x,7,3,")), (QList<int>{3, 7}));
    // There is no comma, so the whole text is one part and not a number; its leading 1 is not
    // picked out.
    EXPECT_EQ(BoardTagIds(QStringLiteral("1) or (1=1")), QList<int>());
    EXPECT_TRUE(BoardTagIds(QString()).isEmpty());
}

TEST(BoardNumbers, TheCommaIsTheDecimalPoint)
{
    EXPECT_EQ(BoardNumber(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(BoardNumber(QStringLiteral(" 10 ")), 10.0);
    // No value is not the same as 0: an empty bound must set no condition rather than a bound of
    // zero.
    EXPECT_FALSE(BoardNumber(QString()).has_value());
    EXPECT_FALSE(BoardNumber(QStringLiteral("x' or 1=1")).has_value());
}

TEST_P(Board, CategoryAndPerformerPlaceNarrowAndTheHintsShowTheDetails)
{
    db::Query(db(), QStringLiteral("insert into Категории (Наименование) values ('Межгород')")).exec();
    const int category = scalar(QStringLiteral("select max(ID) from Категории where Наименование='Межгород'"));
    db::Query(db(), QStringLiteral("update Исполнители set Категория_ID=:К, ИспФактАдрес='Тверь, ул. 5% Заводская', ИспТел='+7 495', "
                                   "Примечание='надежный' where Исполнитель='ООО Вектор'"))
        .bind("К", category)
        .exec();
    db::Query(db(), QStringLiteral("update Водители set Паспорт='45 01 123456', Прописка='Москва' where ID=:ID")).bind("ID", d1).exec();
    BoardFilter f;
    f.category = QStringLiteral("Межгород");
    EXPECT_EQ(drivers(f), QStringList{QStringLiteral("Иванов")});
    f.category = QStringLiteral("(все)");
    EXPECT_EQ(drivers(f).size(), 2);
    BoardFilter place;
    // The percent sign is a wildcard in SQL's LIKE; a text that holds one must still find the
    // address with that sign in it. The match may start in the middle of the address.
    place.performerPlace = QStringLiteral("5% Завод");
    EXPECT_EQ(drivers(place), QStringList{QStringLiteral("Иванов")});
    for (const QString& text : test::kInjections) {
        BoardFilter a;
        a.category = text;
        EXPECT_TRUE(drivers(a).isEmpty()) << text.toStdString();
        BoardFilter b;
        b.performerPlace = text;
        EXPECT_TRUE(drivers(b).isEmpty()) << text.toStdString();
    }
    const QList<BoardRow> rows = DriverBoard(ctx).Rows(BoardFilter());
    // The rows are read by index below, so the test must not go on with fewer than two.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].performerNote, QStringLiteral("надежный"));
    EXPECT_EQ(BoardDriverHint(rows[0]),
              QStringLiteral("<b>Паспортные данные:</b><br>45 01 123456<br><br><b>Адрес прописки:</b><br>Москва"));
    EXPECT_EQ(BoardPhonesHint(rows[0]), QStringLiteral("Тел. исполнителя:\n+7 495\n\nТел. водителя:\n+7 1"));
    // Петров has neither passport nor address, and his hint is empty rather than two bare
    // headings.
    EXPECT_EQ(BoardDriverHint(rows[1]), QString());
}

TEST_P(Board, TheOrdersPlacesOfTheDayAreReadAtOnce)
{
    auto order = [&](const QDateTime& start, const QDateTime& end, const QString& load, const QString& unload) {
        db::Query q(db(), QStringLiteral("insert into Заказы (НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка) values (:Н, :О, :З, :Р)"));
        q.bind("Н", start).bind("О", end).bind("З", load).bind("Р", unload).exec();
        return int(q.lastInsertId());
    };
    const QDate day(2024, 5, 3);
    // Starts and ends on the day, so both of its places are shown.
    const int same = order(QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(18, 0)), QStringLiteral("Москва, склад 1; Клин, база"),
                           QStringLiteral("Тверь, Заводская 5; "));
    // Starts on the day and ends two days later: only the loading place belongs to this day.
    const int starts = order(QDateTime(day, QTime(9, 0)), QDateTime(day.addDays(2), QTime(9, 0)), QStringLiteral("Тула"),
                             QStringLiteral("Орел"));
    // Starts the day before and ends the day after, so neither place is shown, though the order
    // still gets an entry.
    const int through = order(QDateTime(day.addDays(-1), QTime(9, 0)), QDateTime(day.addDays(1), QTime(9, 0)),
                              QStringLiteral("Рязань"), QStringLiteral("Псков"));
    // Five keys give three entries: the repeated order counts once, and the unknown 999999 is left
    // out.
    const QHash<int, BoardOrderPlace> places = DriverBoard(ctx).OrderPlaces(day, {same, starts, through, same, 999999});
    ASSERT_EQ(places.size(), 3);
    // The cell shows the first place up to its comma; the hint keeps both places in full, one to a
    // line.
    EXPECT_EQ(places[same].load, QStringLiteral("Москва"));
    EXPECT_EQ(places[same].loadHint, QStringLiteral("Москва, склад 1\nКлин, база"));
    EXPECT_EQ(places[same].unload, QStringLiteral("Тверь"));
    // The empty part after the last ";" adds no line to the hint.
    EXPECT_EQ(places[same].unloadHint, QStringLiteral("Тверь, Заводская 5"));
    EXPECT_EQ(places[starts].load, QStringLiteral("Тула"));
    EXPECT_EQ(places[starts].unload, QString());
    EXPECT_EQ(places[through].load, QString());
    EXPECT_EQ(places[through].unload, QString());
    EXPECT_TRUE(DriverBoard(ctx).OrderPlaces(day, {}).isEmpty());
    EXPECT_EQ(BoardPlaceHint(QStringLiteral("А ; Б; В;  ")), QStringLiteral("АБ\nВ"));
}
