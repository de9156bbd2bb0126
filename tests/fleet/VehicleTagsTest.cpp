// The vehicle tags on both databases: names unique among the vehicle tags
// (and free among the performer tags), a vehicle's set stored as marks that
// stay when unchanged, a deleted tag gone from every vehicle.
#include "FleetFixture.h"

#include "performers/Tags.h"

#include <gtest/gtest.h>

using namespace kv;

class VehicleTagsTest : public test::FleetDbTest {
protected:
    QList<int> marks(int vehicle)
    {
        db::Query q(db(), QStringLiteral("select ID from Отметки where Контр=2 and Контр_ID=:V order by ID"));
        q.bind("V", vehicle).open();
        QList<int> l;
        for (; !q.eof(); q.next())
            l << q.integer(QStringLiteral("ID"));
        return l;
    }
};
KV_INSTANTIATE_DB_TEST(VehicleTagsTest);

TEST_P(VehicleTagsTest, AVehicleKeepsItsSetOfTags)
{
    TagStore tags(ctx, TagKind::Vehicle);
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = true;
    TagStore performerTags(ctx, TagKind::Performer);
    int fridge = 0, city = 0, own = 0;
    ASSERT_FALSE(tags.Create(QStringLiteral("Рефрижератор"), &fridge));
    ASSERT_FALSE(tags.Create(QStringLiteral("O'Brien 100%"), &city));
    ASSERT_FALSE(performerTags.Create(QStringLiteral("Рефрижератор"), &own));  // the other kind's names are free
    EXPECT_EQ(tags.Create(QStringLiteral(" Рефрижератор ")).html,
              QStringLiteral("Метка с данным наименованием <b>уже существует</b> в системе."));
    EXPECT_EQ(tags.Rename(city, QStringLiteral("Рефрижератор")).title, QStringLiteral("Ошибка переименования"));
    EXPECT_EQ(tags.All().size(), 2);

    const int a = addVehicle(QStringLiteral("МАЗ"), QStringLiteral("А1"));
    const int b = addVehicle(QStringLiteral("МАЗ"), QStringLiteral("А2"));
    ASSERT_FALSE(tags.Save(a, {fridge, city}, QStringLiteral("МАЗ А1")));
    ASSERT_FALSE(tags.Save(b, {fridge}, QStringLiteral("МАЗ А2")));
    const QList<int> before = marks(a);
    // Saving without a change keeps the marks as they are.
    ASSERT_FALSE(tags.Save(a, {city, fridge}, QStringLiteral("МАЗ А1")));
    EXPECT_EQ(marks(a), before);
    // Removing one deletes that mark only.
    ASSERT_FALSE(tags.Save(a, {fridge}, QStringLiteral("МАЗ А1")));
    EXPECT_EQ(tags.Of(a), QList<int>{fridge});
    EXPECT_EQ(tags.All().size(), 2);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Редактирование меток транспорта МАЗ А1")));
    // Deleting a tag takes it from every vehicle.
    ASSERT_FALSE(tags.Delete(fridge));
    EXPECT_TRUE(tags.Of(a).isEmpty());
    EXPECT_TRUE(tags.Of(b).isEmpty());
    EXPECT_EQ(performerTags.All().size(), 1);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление метки транспорта Рефрижератор")));

    ctx.rights().ACCESS_EDITOR_TRP_EDIT = false;
    EXPECT_TRUE(tags.Save(a, {city}, QString()));
    EXPECT_TRUE(tags.Create(QStringLiteral("Ещё")));
}

TEST_P(VehicleTagsTest, ATagDeletedElsewhereIsNeitherRenamedNorMarked)
{
    TagStore tags(ctx, TagKind::Vehicle);
    int fridge = 0, city = 0;
    ASSERT_FALSE(tags.Create(QStringLiteral("Рефрижератор"), &fridge));
    ASSERT_FALSE(tags.Create(QStringLiteral("Город"), &city));
    const int a = addVehicle(QStringLiteral("МАЗ"), QStringLiteral("А1"));
    // Another workstation deletes a tag while the lists are open.
    ASSERT_FALSE(TagStore(ctx, TagKind::Vehicle).Delete(fridge));
    const Refusal r = tags.Rename(fridge, QStringLiteral("Холодильник"));
    EXPECT_EQ(r.title, "Ошибка переименования");
    EXPECT_EQ(r.html, "Метка <b>удалена</b> другим пользователем.");
    EXPECT_FALSE(logActions().contains(QStringLiteral("Переименование метки транспорта Холодильник")));
    // The vehicle's ticks: the deleted tag leaves no mark of no tag.
    ASSERT_FALSE(tags.Save(a, {fridge, city}, QStringLiteral("МАЗ А1")));
    EXPECT_EQ(tags.Of(a), QList<int>{city});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Отметки")), 1);
}
