// The route of an order: the points past the first stored with the order in
// its save, edited in place, read back equal; the route window's rows and
// what "Готово" hands back; the pick lists of past points and their hidden
// values.
#include "OrderTestSupport.h"

#include "order/PickLists.h"
#include "order/RoutePoints.h"

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// Takes orders through RouteEditModel and the database and compares what comes back. Fill reads
// the addresses, times and contacts of an order into rows, the edits change those rows, and Apply
// writes them back to the record, which reaches the tables when the order is saved. The first
// points keep their contacts and times in the order's own fields, while later points with details
// become Route entries, numbered from one, with kind 1 for loading and 2 for unloading. The last
// tests cover the lists of past values, which are hidden and restored separately for each list.
RoutePointDetails details(const QString& org, const QString& phone = {})
{
    RoutePointDetails d;
    d.dateTime = RouteDateTimeText(QDate(2024, 5, 21), QTime(9, 0), QTime(11, 30));
    d.organisation = org;
    // The apostrophe, semicolon and dashes go through the save with each point built here, and
    // must come back as plain text.
    d.requisites = QStringLiteral("ИНН 77'01; --");
    d.contact = QStringLiteral("Петров");
    d.phone = phone;
    return d;
}

}  // namespace

TEST(RoutePoints, DateTimeTextIsReadBackByPosition)
{
    const QString t = RouteDateTimeText(QDate(2024, 5, 21), QTime(9, 5), QTime(17, 40));
    EXPECT_EQ(t, QStringLiteral("21.05.2024  09:05 — 17:40"));
    // Reading back relies on fixed positions: ten characters of date, two spaces, five of time,
    // three for the spaced dash and five more of time make 25. Hours are therefore padded, as in
    // 09:05.
    EXPECT_EQ(t.size(), 25);
    const RouteTimeParts p = ParseRouteDateTime(t);
    EXPECT_EQ(p.date, QDate(2024, 5, 21));
    EXPECT_EQ(p.from, QTime(9, 5));
    EXPECT_EQ(p.to, QTime(17, 40));
    const RouteTimeParts bad = ParseRouteDateTime(QStringLiteral("завтра утром"));
    EXPECT_FALSE(bad.date.isValid());
    EXPECT_FALSE(bad.from.isValid());
}

TEST(RoutePoints, ReadyPutsTheRowsBackIntoTheOrder)
{
    OrderRecord r;
    r.Start = QDateTime(QDate(2024, 5, 20), QTime(9, 0));
    r.End = QDateTime(QDate(2024, 5, 20), QTime(18, 0));
    r.Load = {QStringLiteral("Москва")};
    r.Unload = {QStringLiteral("Тверь")};
    r.Info = {{1, {}, {}, 0, QStringLiteral("$ГО$")}, {2, {}, {}, 0, QStringLiteral("$РАЗГРУЗКА_ТЕЛ$")}};
    RouteEditModel m;
    m.Fill(r);
    ASSERT_EQ(m.count(), 1);
    // The order has no closing time for its loading, so the window's end repeats its start.
    EXPECT_EQ(m.details(0, 0).dateTime, QStringLiteral("20.05.2024  09:00 — 09:00"));

    // Unchanged: nothing of the order changes.
    OrderRecord same = r;
    // The repeated 09:00 must not be taken for a real time window, so an untouched model leaves
    // TimeWindows off.
    m.Apply(same);
    EXPECT_EQ(same.Load, r.Load);
    EXPECT_EQ(same.Unload, r.Unload);
    EXPECT_EQ(same.Start, r.Start);
    EXPECT_EQ(same.End, r.End);
    EXPECT_FALSE(same.TimeWindows);
    EXPECT_TRUE(same.Route.isEmpty());

    // Row 1 without an unloading point, row 3 with one: the end comes from row 3.
    m.SetAddress(0, 1, QString());
    m.SetAddress(1, 0, QStringLiteral("Клин"));
    m.SetAddress(2, 1, QStringLiteral("Тверь, склад"));
    RoutePointDetails shipper = m.details(0, 0);
    shipper.organisation = QStringLiteral("ООО Груз");
    shipper.dateTime = RouteDateTimeText(QDate(2024, 5, 20), QTime(8, 0), QTime(10, 0));
    m.SetDetails(0, 0, shipper);
    RoutePointDetails last = details(QStringLiteral("Склад"), QStringLiteral("+7 900"));
    last.dateTime = RouteDateTimeText(QDate(2024, 5, 22), QTime(14, 0), QTime(16, 0));
    m.SetDetails(2, 1, last);
    EXPECT_TRUE(m.changed());
    m.Apply(r);
    EXPECT_EQ(r.Load, (QStringList{QStringLiteral("Москва"), QStringLiteral("Клин")}));
    // A list position is a row number, so rows without an unloading point hold a single space to
    // keep the third point third. The loading list has nothing after its second row and simply
    // ends there.
    EXPECT_EQ(r.Unload, (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Тверь, склад")}));
    EXPECT_EQ(r.Start, QDateTime(QDate(2024, 5, 20), QTime(8, 0)));
    EXPECT_EQ(r.StartTimeTo, QTime(10, 0));
    // The order ends at the start of the last unloading window, 14:00 on the 22nd; the window's
    // end goes to EndTimeTo.
    EXPECT_EQ(r.End, QDateTime(QDate(2024, 5, 22), QTime(14, 0)));
    EXPECT_EQ(r.EndTimeTo, QTime(16, 0));
    EXPECT_TRUE(r.TimeWindows);
    EXPECT_EQ(r.Info[0].value, QStringLiteral("ООО Груз"));
    // Row 1 lives in the order's own fields and row 2 has an address without details, so just the
    // unloading point of row 3 needs an entry.
    ASSERT_EQ(r.Route.size(), 1);
    EXPECT_EQ(r.Route[0].row, 3);
    EXPECT_EQ(r.Route[0].kind, 2);
    EXPECT_EQ(r.Route[0].phone, QStringLiteral("+7 900"));
}

TEST(RoutePoints, RowsHaveNoFixedLimit)
{
    OrderRecord r;
    RouteEditModel m;
    m.Fill(r);
    // Setting an address one past the last row makes that row, so the loop grows the model from
    // nothing.
    for (int i = 0; i < 150; ++i)
        m.SetAddress(i, 0, QStringLiteral("Пункт %1").arg(i + 1));
    m.SetDetails(149, 0, details(QStringLiteral("Последний")));
    m.Apply(r);
    EXPECT_EQ(r.Load.size(), 150);
    ASSERT_EQ(r.Route.size(), 1);
    EXPECT_EQ(r.Route[0].row, 150);
}

class RouteStore : public OrderDbTest {
public:
    int routeRows(int orderId)
    {
        return int(scalar(QStringLiteral("select count(*) from Маршруты where Заказ_ID=:ID"), {{QStringLiteral("ID"), orderId}}));
    }
};

KV_INSTANTIATE_DB_TEST(RouteStore);

TEST_P(RouteStore, PointsAreStoredWithTheOrderAndReadBackEqual)
{
    OrderRecord r = sample(1);
    RouteEditModel m;
    m.Fill(r);
    m.SetAddress(1, 0, QStringLiteral("Клин"));
    m.SetAddress(1, 1, QStringLiteral("Тверь"));
    m.SetAddress(2, 0, QStringLiteral("Бологое"));
    m.SetDetails(1, 0, details(QStringLiteral("ООО 'Север'"), QStringLiteral("1")));
    m.SetDetails(1, 1, details(QStringLiteral("100% _склад_"), QStringLiteral("2")));
    m.SetDetails(2, 0, details(QStringLiteral("x'); delete from Заказы; --"), QStringLiteral("3")));
    m.Apply(r);
    // Nothing is written before the order is saved.
    EXPECT_EQ(routeRows(r.ID), 0);
    stored(r);
    EXPECT_EQ(routeRows(r.ID), 3);

    OrderRecord back;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, back, options));
    EXPECT_EQ(back.Route, r.Route);
    EXPECT_EQ(back.Load, r.Load);
    EXPECT_EQ(back.Unload, r.Unload);
    // Kept apart because back is edited next, and the row ids from before the move are needed for
    // comparison.
    const QList<OrderRoutePoint> before = back.Route;

    // Reorder (row 3 up to row 2) and delete (the former row 2, now 3): the
    // rows are changed in place, the deleted one goes.
    RouteEditModel e;
    e.Fill(back);
    e.MoveRow(2, 1);
    EXPECT_EQ(e.rows()[1].address[0], QStringLiteral("Бологое"));
    // This removes both points of the former row 2, leaving one stored row of three.
    e.DeleteRow(2);
    e.Apply(back);
    stored(back);
    EXPECT_EQ(routeRows(r.ID), 1);
    OrderRecord again;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, again, options));
    ASSERT_EQ(again.Route.size(), 1);
    // Entries stand in row order with loading before unloading, so index 2 is the loading point of
    // the former row 3. Keeping its id shows that the move updated the row instead of writing a
    // new one.
    EXPECT_EQ(again.Route[0].rowId, before[2].rowId);  // the same row, moved
    EXPECT_EQ(again.Route[0].row, 2);
    EXPECT_EQ(again.Route[0].organisation, QStringLiteral("x'); delete from Заказы; --"));
    EXPECT_EQ(again.Load.value(1), QStringLiteral("Бологое"));

    // A duplicate writes its own rows; the source keeps its.
    OrderRecord copy = again;
    // A zero id makes the save create an order. The ids of the child rows are cleared below for
    // the same reason: a kept id would still point at a row of the source order.
    copy.ID = 0;
    copy.Version = 0;
    copy.OrderNumber.clear();
    for (OrderRoutePoint& p : copy.Route)
        p.rowId = 0;
    for (OrderInfoRow& i : copy.Info)
        i.rowId = 0;
    for (OrderExpenseRow& x : copy.Expenses)
        x.rowId = 0;
    for (OrderServiceRow& x : copy.Services)
        x.rowId = 0;
    for (OrderStaffRow& x : copy.Staff)
        x.rowId = 0;
    for (OrderDocumentRow& x : copy.Documents)
        x.rowId = 0;
    copy.Files.clear();
    stored(copy);
    EXPECT_EQ(routeRows(copy.ID), 1);
    EXPECT_EQ(routeRows(r.ID), 1);
}

TEST_P(RouteStore, AFailedSaveLeavesNoPoints)
{
    OrderRecord r = sample(1);
    r.Route = {{2, 1, {}, QStringLiteral("Орг"), {}, {}, {}, 0}};
    // An unknown client makes the save fail. The count below covers the whole table, since a
    // refused order has no id to look for.
    r.ClientName = QStringLiteral("Нет такого клиента");
    EXPECT_FALSE(save(r).saved());
    EXPECT_EQ(int(scalar(QStringLiteral("select count(*) from Маршруты"))), 0);
}

TEST_P(RouteStore, HiddenValuesArePerListAndExact)
{
    OrderRecord a = sample(1);
    a.Load = {QStringLiteral("Москва, склад 1"), QStringLiteral("Тверь")};
    a.Unload = {QStringLiteral("Москва")};
    stored(a);
    OrderRecord b = sample(2);
    b.Load = {QStringLiteral("москва"), QStringLiteral("ТВЕРЬ")};
    stored(b);

    PastValueStore store(ctx);
    PastValueFilter f;
    f.list = PastList::Loading;
    const QStringList all = store.Values(f);
    EXPECT_TRUE(all.contains(QStringLiteral("Москва, склад 1")));
    // The two orders spell the town in different cases, yet the list offers it once.
    EXPECT_EQ(all.filter(QStringLiteral("тверь"), Qt::CaseInsensitive).size(), 1);

    // Hiding "москва" from the loading list hides that value only: not the
    // loading point that contains it, not the unloading "Москва".
    store.Hide(PastList::Loading, QStringLiteral("москва"));
    const QStringList loading = store.Values(f);
    EXPECT_FALSE(loading.contains(QStringLiteral("москва"), Qt::CaseInsensitive));
    EXPECT_TRUE(loading.contains(QStringLiteral("Москва, склад 1")));
    f.list = PastList::Unloading;
    EXPECT_TRUE(store.Values(f).contains(QStringLiteral("Москва")));
    f.list = PastList::Loading;
    f.withHidden = true;
    EXPECT_TRUE(store.Values(f).contains(QStringLiteral("москва"), Qt::CaseInsensitive));

    // Text with quotes, % and _ is only text.
    store.Hide(PastList::Loading, QStringLiteral("%"));
    store.Hide(PastList::Loading, QStringLiteral("x' or '1'='1"));
    f.withHidden = false;
    EXPECT_TRUE(store.Values(f).contains(QStringLiteral("Москва, склад 1")));
    // Restoring ignores case just as hiding does, so the capitals undo the entry hidden in small
    // letters.
    store.Restore(PastList::Loading, QStringLiteral("МОСКВА"));
    EXPECT_TRUE(store.Values(f).contains(QStringLiteral("москва"), Qt::CaseInsensitive));
}

TEST(PickLists, PastPointsAreSplitKeptOnceAndSorted)
{
    // Entries are split at semicolons and trimmed, and blank ones are dropped. Of two spellings
    // that differ in case the first met is kept, so "Клин" stays and "клин" goes.
    EXPECT_EQ(CollectPastValues({QStringLiteral("Тверь; Клин"), QStringLiteral("клин"), QStringLiteral("  "),
                                 QStringLiteral("Александров;  ; Бор")}),
              (QStringList{QStringLiteral("Александров"), QStringLiteral("Бор"), QStringLiteral("Клин"),
                           QStringLiteral("Тверь")}));
    // The three sizes are exact, so adding or removing a kind means changing the number here.
    EXPECT_EQ(CargoKinds().size(), 99);
    EXPECT_EQ(LoadingKinds().size(), 14);
    EXPECT_EQ(PackingKinds().size(), 17);
}
