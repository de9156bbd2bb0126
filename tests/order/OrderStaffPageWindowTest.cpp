// The staff page of the order window driven through its controls.
#include "OrderTestSupport.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderStaffPage.h"
#include "order/windows/OrderUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/SettingsStore.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

// Deferred deletions are sent explicitly because processEvents() alone does not deliver them
// outside a running event loop. Handling one event can post another, hence several rounds.
void staffSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class OrderStaffWindows : public OrderDbTest {
public:
    // The environment is filled in before the windows context is opened and the desktop built on
    // it. The file store and the keys are replaced before a test opens an order. The desktop is
    // shown at a fixed size because the test clicks on cell positions and asks isVisible(), which
    // is false under a hidden parent.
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
        staffSettle();
    }
    // The desktop is built on ctx, so it goes first, with its deferred deletions, and the base
    // class clears up after it.
    void TearDown() override
    {
        desk.reset();
        staffSettle();
        OrderDbTest::TearDown();
    }

    std::unique_ptr<TDesktopForm> desk;
    // Looked up from the desktop and not deleted by the fixture; not to be used once desk is
    // reset.
    TOrderCommands* commands = nullptr;
};
KV_INSTANTIATE_DB_TEST(OrderStaffWindows);

// The time panel belongs to the member whose cell opened it: once he is
// taken off the grid, "Готово" puts no time into the member who took his row.
TEST_P(OrderStaffWindows, TheTimePanelOfARemovedMemberSetsNoOtherMembersTime)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Files.clear();
    ASSERT_EQ(r.Staff.size(), 3);
    stored(r);
    // Booked members the performer's staff does not list: one row each, after it.
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    staffSettle();
    QTableWidget* g = w->StaffGrid;
    ASSERT_EQ(g->rowCount(), 3);
    // The texts are copied now, because removing a row deletes its items.
    const QString first = g->item(0, OrderStaffPage::ColName)->text();
    const QString second = g->item(1, OrderStaffPage::ColName)->text();
    const QString secondBegin = g->item(1, OrderStaffPage::ColBegin)->text();
    OrderStaffPage* staff = w->StaffPageUnit;
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the grid itself.
    const QRect cell = g->visualRect(g->model()->index(0, OrderStaffPage::ColBegin));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    staffSettle();
    ASSERT_TRUE(staff->TimePanel->isVisible());
    g->setCurrentCell(0, OrderStaffPage::ColName);
    // The answer has to be in place before the click, since click() runs the button's handler
    // before it returns.
    dialogs.answers = {true};
    staff->RemoveStaffBtn->click();
    staffSettle();
    ASSERT_EQ(g->rowCount(), 2);
    ASSERT_EQ(g->item(0, OrderStaffPage::ColName)->text(), second);
    // Three days and another hour away from the order's start on 20 May at 9:00, so a time written
    // to the wrong member is recognised.
    staff->CurDate->setDate(QDate(2024, 5, 23));
    staff->CurTime->setTime(QTime(7, 15));
    QTest::mouseClick(staff->OKTimePanelBtn, Qt::LeftButton);
    staffSettle();
    EXPECT_FALSE(staff->TimePanel->isVisible());
    EXPECT_EQ(g->item(0, OrderStaffPage::ColBegin)->text(), secondBegin);
    // The grid could look right over a wrong record, so the window's model is searched too, for
    // the removed name and for the panel's time.
    for (const OrderStaffRow& s : w->Model().record.Staff) {
        EXPECT_NE(s.staffName, first);
        EXPECT_NE(s.begin, QDateTime(QDate(2024, 5, 23), QTime(7, 15))) << s.staffName.toStdString();
    }
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    staffSettle();
}
