// "Отправить E-mail" of the order window's field menus: hidden while the
// program offers no composer; enabled while the field names someone; hands
// the composer the order, our firm and the names the window shows.
#include "OrderTestSupport.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "ui/LinkLabel.h"

#include <QComboBox>
#include <QMenu>

using namespace kv;
using kv::test::OrderDbTest;

namespace mailitems {

// processEvents alone leaves objects marked with deleteLater standing when no event loop runs, so
// their deletion is sent for by hand first. Handling one event may post another, hence several
// rounds.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Pops the menu up through its "Еще"; the item as it stands then.
QAction* popItem(ui::TLinkLabel* opener, QMenu* menu)
{
    // The link's click is what opens the menu and brings its items up to date, so an item looked
    // at without this step would show the state of an earlier opening. The action's own visible
    // and enabled flags outlast hiding the menu, so the caller can still check them.
    Q_EMIT opener->clicked();
    QAction* a = TOrderForm::MenuItem(menu, QStringLiteral("Отправить E-mail"));
    menu->hide();
    return a;
}

}  // namespace mailitems

class OrderMailItems : public OrderDbTest {
public:
    // The server and the work folder go into the environment before the desktop is built on it.
    // The order commands have to be bound to the desktop before Of can fetch them, and their file
    // store and key source are replaced before a test opens an order.
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        openWindowsContext();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindOrderCommands(*desk);
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        mailitems::settle();
    }
    void TearDown() override
    {
        // SetUp may have stopped before the desktop was made, hence the check. Order windows are
        // closed while their desktop still stands, and the pending deletions run before the base
        // class takes its turn.
        if (desk)
            desk->Host().CloseAll();
        desk.reset();
        mailitems::settle();
        OrderDbTest::TearDown();
    }

    std::unique_ptr<TDesktopForm> desk;
    // Fetched from the desktop in SetUp and not deleted here; use it only while desk is set.
    TOrderCommands* commands = nullptr;
};
KV_INSTANTIATE_DB_TEST(OrderMailItems);

TEST_P(OrderMailItems, EachCounterpartsItemHandsItsNamesToTheComposer)
{
    OrderRecord r = sample(3);
    stored(r);
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    mailitems::settle();
    // With an empty name the loop below would take its disabled branch and never trigger the item,
    // so both names must be there.
    ASSERT_FALSE(w->ClientName->currentText().isEmpty());
    ASSERT_FALSE(w->WorkerName->currentText().isEmpty());

    // No composer offered: the items stay hidden.
    QAction* item = mailitems::popItem(w->OpenClientMenu, w->ClientMenu);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());

    QList<CounterpartMail> asked;
    SetCounterpartMailer(desk->Host(), [&asked](const CounterpartMail& m) { asked << m; });
    // The two flags pick the field and are also what the composer must be told: client chooses the
    // side, contact the person instead of the firm. So true, true is the client's contact person
    // and false, false the performer itself.
    struct Case {
        ui::TLinkLabel* opener;
        QMenu* menu;
        bool client, contact;
    };
    const Case cases[] = {{w->OpenClientMenu, w->ClientMenu, true, false},
                          {w->OpenClientFaceMenu, w->ClientFaceMenu, true, true},
                          {w->OpenWorkerMenu, w->WorkerMenu, false, false},
                          {w->OpenAgentMenu, w->AgentMenu, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu->objectName().toStdString());
        QAction* a = mailitems::popItem(c.opener, c.menu);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isVisible());
        // It stands in the group above "Отменить" and its separator.
        const QList<QAction*> all = c.menu->actions();
        const qsizetype at = all.indexOf(a);
        const qsizetype cancel = all.indexOf(TOrderForm::MenuItem(c.menu, "Отменить"));
        ASSERT_GE(at, 0);
        // Room is needed for the separator and for at least one entry above it. With "Отменить" at
        // 5 the separator is at 4, and the mail item may stand at 3 at the latest.
        ASSERT_GE(cancel, 2);
        EXPECT_TRUE(all[cancel - 1]->isSeparator());
        EXPECT_LT(at, cancel - 1);
        const QComboBox* field = c.client ? (c.contact ? w->ClientFaceCombo : w->ClientName)
                                          : (c.contact ? w->AgentCombo : w->WorkerName);
        if (field->currentText().trimmed().isEmpty()) {
            EXPECT_FALSE(a->isEnabled());
            continue;
        }
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        ASSERT_FALSE(asked.isEmpty());
        // Taking the request out leaves the list empty, so a later item that hands over nothing
        // fails the check above instead of passing on an old request.
        const CounterpartMail m = asked.takeLast();
        EXPECT_EQ(m.client, c.client);
        EXPECT_EQ(m.contact, c.contact);
        EXPECT_EQ(m.orderId, r.ID);
        // The firm and the four names are expected from whichever item was triggered; only the two
        // flags tell whom the letter is for.
        EXPECT_EQ(m.firm, w->CLT_Firm->currentText());
        EXPECT_EQ(m.clientName, w->ClientName->currentText());
        EXPECT_EQ(m.clientFace, w->ClientFaceCombo->currentText());
        EXPECT_EQ(m.workerName, w->WorkerName->currentText());
        EXPECT_EQ(m.agent, w->AgentCombo->currentText());
    }

    // A locked order still writes to its people.
    w->Model().locks.order = true;
    QAction* a = mailitems::popItem(w->OpenClientMenu, w->ClientMenu);
    EXPECT_TRUE(a->isEnabled());
}

// A preorder is no order: the composer is about no order, not about the
// order that bears the preorder's number.
TEST_P(OrderMailItems, APreordersItemHandsTheComposerNoOrder)
{
    // The preorder is given the stored order's own ID, so a composer handed the bare number would
    // be pointed at a real order. Firm and client are copied along because the item is enabled
    // only while the client field names someone.
    OrderRecord r = sample(3);
    stored(r);
    exec(QStringLiteral("insert into Предзаказы (ID, Фирма_ID, Клиент_ID, Загрузка, Разгрузка) "
                        "select :ID, Фирма_ID, Клиент_ID, 'Москва', 'Тверь' from Заказы where ID=:ID"),
         {{QStringLiteral("ID"), r.ID}});
    TOrderForm* p = commands->EditPreorder(r.ID);
    ASSERT_NE(p, nullptr);
    mailitems::settle();
    ASSERT_TRUE(p->Model().preorder());
    ASSERT_FALSE(p->ClientName->currentText().trimmed().isEmpty());
    QList<CounterpartMail> asked;
    SetCounterpartMailer(desk->Host(), [&asked](const CounterpartMail& m) { asked << m; });
    QAction* a = mailitems::popItem(p->OpenClientMenu, p->ClientMenu);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isVisible() && a->isEnabled());
    a->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].orderId, 0);
    EXPECT_EQ(asked[0].clientName, p->ClientName->currentText());
}
