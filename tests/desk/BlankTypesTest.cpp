// The contract types on both databases: a type is deleted only while no
// stored row names it or a type after it by its place in the list, the
// orders and the payment documents as well as the contracts.
#include "desk/BlankTypes.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

class BlankTypesDb : public kv::test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.rights().ACCESS_EDITOR_ADV_DEL = true;
        BlankTypeStore store(ctx, 2);
        for (const char* name : {"Перевозка", "Экспедирование"}) {
            BlankType t{0, QString::fromUtf8(name), QStringLiteral("Договор_Клт"), QStringLiteral("Договор_Исп"), {}};
            ASSERT_FALSE(store.Store(t).refused());
            ids << t.id;
        }
    }
    QStringList names()
    {
        QStringList out;
        for (const BlankType& t : BlankTypeStore(ctx, 2).List())
            out << t.name;
        return out;
    }
    QList<int> ids;  // "Перевозка" (place 2), "Экспедирование" (place 3)
};
KV_INSTANTIATE_DB_TEST(BlankTypesDb);

}  // namespace

TEST_P(BlankTypesDb, AContractTypeNamedByAnOrderOrAPaymentDocumentStaysInItsPlace)
{
    // Each row names "Экспедирование" by its place 3: deleting "Перевозка"
    // would make it name the type after it.
    const QStringList rows = {
        QStringLiteral("insert into Заказы (CltContract) values (3)"),
        QStringLiteral("insert into Заказы (WrkContract) values (3)"),
        QStringLiteral("insert into Платежи (ContractType) values (3)"),
        QStringLiteral("insert into ИспПлатежи (ContractType) values (3)"),
    };
    for (const QString& sql : rows) {
        Query(db(), sql).exec();
        EXPECT_TRUE(BlankTypeStore(ctx, 2).Delete(ids[0]).refused()) << sql.toStdString();
        EXPECT_EQ(names(), QStringList({"Основной", "Перевозка", "Экспедирование"})) << sql.toStdString();
        for (const char* table : {"Заказы", "Платежи", "ИспПлатежи"})
            Query(db(), QStringLiteral("delete from %1").arg(QString::fromUtf8(table))).exec();
    }
    // Rows of the main type or none keep no type from going.
    Query(db(), QStringLiteral("insert into Заказы (CltContract, WrkContract) values (1, 0)")).exec();
    Query(db(), QStringLiteral("insert into Платежи (ContractType) values (1)")).exec();
    EXPECT_FALSE(BlankTypeStore(ctx, 2).Delete(ids[1]).refused());
    EXPECT_EQ(names(), QStringList({"Основной", "Перевозка"}));
}
