// The notes of an order changed without its window (the journal's
// "Заметка") on both databases: notes stored elsewhere while the dialog was
// open are not overwritten, and an order closed meanwhile takes none.
#include "OrderTestSupport.h"
#include "order/OrderOpening.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"

using namespace kv;
using kv::test::OrderDbTest;

class OrderNotesTest : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    }
    int storedOrder(int n)
    {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        r.OrderNumberShown = false;
        stored(r);
        return r.ID;
    }
    qlonglong audit() { return scalar(QStringLiteral("select count(*) from Протокол")); }
};
KV_INSTANTIATE_DB_TEST(OrderNotesTest);

TEST_P(OrderNotesTest, NotesChangedElsewhereWhileTheNotesDialogIsOpenAreNotOverwritten)
{
    const int id = storedOrder(14);
    const std::optional<OrderNotes> shown = ReadOrderNotes(ctx.db(), id);
    ASSERT_TRUE(shown);
    // Another workstation stores the order's notes while this one's dialog
    // still shows the text it read.
    exec(QStringLiteral("update Заказы set Заметки=:Т where ID=:ID"),
         {{QStringLiteral("Т"), QStringLiteral("позвонить за час")}, {QStringLiteral("ID"), id}});
    const qlonglong logged = audit();
    Refusal refused;
    EXPECT_FALSE(StoreOrderNotes(ctx, id, shown->text, shown->text + QStringLiteral("\nвторой этаж"), &refused));
    EXPECT_EQ(refused.title, "Одновременный доступ");
    EXPECT_EQ(ReadOrderNotes(ctx.db(), id)->text, "позвонить за час");
    EXPECT_EQ(audit(), logged);

    // Read again, the notes are stored.
    Refusal none;
    EXPECT_TRUE(StoreOrderNotes(ctx, id, QStringLiteral("позвонить за час"), QStringLiteral("позвонить за два часа"), &none));
    EXPECT_FALSE(none);
    EXPECT_EQ(ReadOrderNotes(ctx.db(), id)->text, "позвонить за два часа");
    EXPECT_EQ(audit(), logged + 1);
}

TEST_P(OrderNotesTest, NotesAreNotWrittenIntoAnOrderClosedWhileTheNotesDialogIsOpen)
{
    const int id = storedOrder(15);
    const std::optional<OrderNotes> shown = ReadOrderNotes(ctx.db(), id);
    ASSERT_TRUE(shown);
    ASSERT_EQ(OrderNotesRefusal(ctx, id), QString());
    // Another workstation closes the order ("Закрыть") while the dialog is open.
    exec(QStringLiteral("update Заказы set CloseOrder=:Да where ID=:ID"), {{QStringLiteral("Да"), yes()}, {QStringLiteral("ID"), id}});
    const qlonglong logged = audit();
    Refusal refused;
    EXPECT_FALSE(StoreOrderNotes(ctx, id, shown->text, QStringLiteral("после закрытия"), &refused));
    EXPECT_EQ(refused.title, "Ограничение доступа");
    EXPECT_EQ(refused.html, OrderNotesRefusal(ctx, id));
    EXPECT_EQ(ReadOrderNotes(ctx.db(), id)->text, shown->text);
    EXPECT_EQ(audit(), logged);
}
