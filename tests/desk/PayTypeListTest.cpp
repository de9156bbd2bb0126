// The payment methods on both databases: a method is deleted only while no
// stored row holds its number or that of a method after it, the transport
// expenses as well as the orders and the cards.
#include "desk/PayTypeList.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv;
using kv::db::Query;

namespace {

class PayTypeListDb : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.rights().ACCESS_EDITOR_ADV_DEL = true;
        PayTypeStore store(ctx);
        for (const QString& name : {QStringLiteral("Безнал"), QStringLiteral("Бартер"), QStringLiteral("Зачет")})
            ASSERT_FALSE(store.Create(name).refused());
    }
};
KV_INSTANTIATE_DB_TEST(PayTypeListDb);

}  // namespace

TEST_P(PayTypeListDb, ATransportExpensesMethodIsNotMovedByADeletion)
{
    // A fuel bill paid by "Бартер" (number 5): deleting "Безнал" (4) would
    // make it read "Зачет".
    Query(db(), QStringLiteral("insert into ТрансРасход (Наименование, Расчет) values ('Бензин', 5)")).exec();
    PayTypeStore store(ctx);
    EXPECT_TRUE(store.Delete(QStringLiteral("Безнал")).refused());
    EXPECT_EQ(store.List().value(4), QStringLiteral("Безнал"));
    EXPECT_EQ(store.List().value(5), QStringLiteral("Бартер"));
    // A method after the one in use goes.
    EXPECT_FALSE(store.Delete(QStringLiteral("Зачет")).refused());
    EXPECT_EQ(store.List(), QStringList({"с НДС", "без НДС", "карта", "наличными", "Безнал", "Бартер"}));
}

// Two workstations add a method each at the same moment: the later one waits
// for the earlier and adds its method to the list the earlier stored, so both
// methods are kept.
TEST_P(PayTypeListDb, TwoWorkstationsAddingMethodsAtOnceKeepBoth)
{
    PayTypeStore store(ctx);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(store.Create(QStringLiteral("Вексель")).refused());
        test::Contender other(tdb(), [](AppContext& c) {
            if (const Refusal r = PayTypeStore(c).Create(QStringLiteral("Взаимозачет")))
                throw std::runtime_error(r.html.toStdString());
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(store.List(), QStringList({"с НДС", "без НДС", "карта", "наличными", "Безнал", "Бартер", "Зачет",
                                         "Вексель", "Взаимозачет"}));
}

// A method deleted on one workstation while another adds one does not come
// back with the other's list.
TEST_P(PayTypeListDb, AMethodDeletedWhileAnotherIsAddedStaysDeleted)
{
    PayTypeStore store(ctx);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(store.Delete(QStringLiteral("Зачет")).refused());
        test::Contender other(tdb(), [](AppContext& c) {
            if (const Refusal r = PayTypeStore(c).Create(QStringLiteral("Вексель")))
                throw std::runtime_error(r.html.toStdString());
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(store.List(), QStringList({"с НДС", "без НДС", "карта", "наличными", "Безнал", "Бартер", "Вексель"}));
}

// The methods are stored one a line: a name pasted with its line breaks is
// one method all the same, and a renamed method keeps its place.
TEST_P(PayTypeListDb, ANamePastedOverSeveralLinesStaysOneMethod)
{
    PayTypeStore store(ctx);
    ASSERT_FALSE(store.Create(QStringLiteral("Вексель\r\nпростой")).refused());
    ASSERT_FALSE(store.Rename(QStringLiteral("Безнал"), QStringLiteral("Безнал\nпо счету\rбанка")).refused());
    EXPECT_EQ(store.List(), QStringList({"с НДС", "без НДС", "карта", "наличными", "Безнал по счету банка", "Бартер",
                                         "Зачет", "Вексель простой"}));
    EXPECT_EQ(store.Create(QStringLiteral("\r\n\n")).title, QStringLiteral("Ошибка заполнения"));
}
