// The tracking service's units bound to vehicles, on both databases: a unit
// moved to another vehicle leaves the first, a vehicle given another unit
// drops its old one, an unbinding empties the vehicle's unit, untouched rows
// stay; the vehicles changed are told.
#include "fleet/TrackerBindings.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class TrackerBindings : public ContextDbTest {
protected:
    int vehicle(const QString& number, const QString& unit)
    {
        db::Query q(db(), QStringLiteral("insert into Авто (Марка, Номер, Wialon_ID) values ('ГАЗель', :N, :U)"));
        q.bind("N", number).bind("U", unit).exec();
        return int(q.lastInsertId());
    }
    QString unitOf(int id) { return cell(QStringLiteral("Авто"), QStringLiteral("Wialon_ID"), id).toString(); }
};
KV_INSTANTIATE_DB_TEST(TrackerBindings);

}  // namespace

TEST_P(TrackerBindings, MovesAndDropsUnits)
{
    const int a = vehicle("А1", "101");
    const int b = vehicle("В2", "102");
    const int c = vehicle("С3", "103");
    const int d = vehicle("Д4", "");
    const auto found = tracker::VehicleOfUnit(ctx, "101");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, a);
    EXPECT_EQ(found->number, QStringLiteral("А1"));
    EXPECT_FALSE(tracker::VehicleOfUnit(ctx, "999"));
    EXPECT_FALSE(tracker::VehicleOfUnit(ctx, ""));

    // 101 moves to d, b takes 104 instead of 102, c's unit is dropped.
    tracker::SaveBindings(ctx, {{"101", d}, {"102", -1}, {"104", b}, {"103", -1}});
    EXPECT_EQ(unitOf(a), "");
    EXPECT_EQ(unitOf(d), "101");
    EXPECT_EQ(unitOf(b), "104");
    EXPECT_EQ(unitOf(c), "");
    QList<int> told;
    for (const Change& n : notices)
        if (n.table == u"Авто")
            told << int(n.id);
    for (int id : {a, b, c, d})
        EXPECT_TRUE(told.contains(id)) << id;

    // A unit's id of the service's answer is bound as a value.
    const int e = vehicle("Е5", "");
    tracker::SaveBindings(ctx, {{"1' or '1'='1", e}});
    EXPECT_EQ(unitOf(d), "101");
    EXPECT_EQ(unitOf(e), "1' or '1'='1");
}
