// The expense kinds on both databases: each sort lists its own active kinds,
// a name is unique among the active kinds of one sort, the mode and the tax
// choice belong to the kinds of orders, and a deleted kind is archived.
#include "finance/ExpenseKinds.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;

class ExpenseKindStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(ExpenseKindStoreTest);

TEST_P(ExpenseKindStoreTest, EachSortKeepsItsOwnNamesModesAndTaxes)
{
    ExpenseKindStore store(ctx);
    const int before = int(store.List(ExpenseSort::Order).size());
    ExpenseKind parking;
    parking.Name = QStringLiteral("Парковка 'ТЦ'; drop table Расходы -- 100% _");
    parking.Mode = 3;
    parking.Tax = 2;
    ASSERT_FALSE(store.Save(parking));
    ExpenseKind back = store.Load(parking.ID);
    EXPECT_EQ(back.Name, parking.Name);
    EXPECT_EQ(back.FullName, parking.Name);  // an empty full name takes the name
    EXPECT_EQ(back.Sort, ExpenseSort::Order);
    EXPECT_EQ(back.Mode, 3);
    EXPECT_EQ(back.Tax, 2);
    EXPECT_EQ(store.List(ExpenseSort::Order).size(), before + 1);

    // The same name in another sort is free; an office item has no mode.
    ExpenseKind office;
    office.Name = parking.Name;
    office.Sort = ExpenseSort::Office;
    office.Mode = 2;
    office.Tax = 1;
    ASSERT_FALSE(store.Save(office));
    back = store.Load(office.ID);
    EXPECT_EQ(back.Sort, ExpenseSort::Office);
    EXPECT_EQ(back.Mode, 0);
    EXPECT_EQ(back.Tax, 1);
    QStringList offices;
    for (const catalogue::Row& r : store.List(ExpenseSort::Office))
        offices << r.text;
    EXPECT_TRUE(offices.contains(parking.Name));
    EXPECT_TRUE(store.List(ExpenseSort::Transport).isEmpty());

    // Twice in one sort: refused, on creation and on a change.
    ExpenseKind twin;
    twin.Name = QStringLiteral("  ") + parking.Name;
    EXPECT_EQ(store.Save(twin).html, "Вид расхода с данным наименованием <b>уже существует</b> в системе.");
    ExpenseKind toll;
    toll.Name = QStringLiteral("Платная дорога");
    ASSERT_FALSE(store.Save(toll));
    toll.Name = parking.Name;
    EXPECT_EQ(store.Save(toll).title, "Ошибка сохранения");
    ExpenseKind empty;
    EXPECT_EQ(store.Save(empty).title, "Ошибка заполнения");

    // Deleting archives, with the right only; the name is free again.
    EXPECT_EQ(store.Delete(parking.ID).title, "Ограничение доступа");
    ctx.rights().ACCESS_EDITOR_EXPEN_DEL = true;
    EXPECT_FALSE(store.Delete(parking.ID));
    EXPECT_EQ(store.List(ExpenseSort::Order).size(), before + 1);  // the toll
    EXPECT_EQ(store.Load(parking.ID).Name, parking.Name);
    twin.Name = parking.Name;
    EXPECT_FALSE(store.Save(twin));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление вида расхода ") + parking.Name));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Создание вида расхода Платная дорога")));
}

// A kind deleted on another workstation while its card was open: the card's
// save is refused, not written into the archived row and reported as done.
TEST_P(ExpenseKindStoreTest, SaveOfAKindDeletedMeanwhileIsRefused)
{
    ctx.rights().ACCESS_EDITOR_EXPEN_DEL = true;
    ExpenseKindStore store(ctx);
    ExpenseKind k;
    k.Name = QStringLiteral("Аренда");
    k.Sort = ExpenseSort::Office;
    ASSERT_FALSE(store.Save(k));
    ExpenseKind card = store.Load(k.ID);
    ASSERT_FALSE(store.Delete(k.ID));

    card.Name = QStringLiteral("Аренда офиса");
    const Refusal r = store.Save(card);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Вид расхода <b>удален</b> другим пользователем.");
    EXPECT_EQ(store.Load(k.ID).Name, "Аренда");
    EXPECT_FALSE(logActions().contains(QStringLiteral("Редактирование вида расхода Аренда офиса")));
}
