// The order page's smaller menus driven through their controls: "Документы"
// of the performer, the vehicle and the driver open their files, "Сегодня"
// and "Завтра" of the dates, "Отменить" of the status; each follows the lock.
#include "OrderDeskFixture.h"
#include "OrderTestSupport.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/LinkLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QMenu>

using namespace kv;
using kv::test::OrderDbTest;

namespace cmdmenus {

// Called after each action that may open, close or update windows, before the results are checked.
void settle()
{
    kv::test::settleWindows();
}

// Opens the menu as a right click on the field does and runs the item;
// false when the item is off.
bool runContextItem(QWidget* field, QMenu* menu, const QString& caption)
{
    // Emitting the signal runs directly connected slots before the next line, so the menu has to
    // open without blocking: its visibility is read straight afterwards.
    Q_EMIT field->customContextMenuRequested(QPoint(2, 2));
    QAction* a = TOrderForm::MenuItem(menu, caption);
    // Read before hide(), after which it would be false in every case.
    const bool shown = menu->isVisible();
    const bool on = a && a->isEnabled() && a->isVisible();
    // Triggering an action from code does not close its menu, so the menu is hidden first and is
    // not left open over whatever the item shows.
    menu->hide();
    if (on && shown)
        a->trigger();
    settle();
    return on && shown;
}

// The same through the "Еще" link beside the field.
bool runLinkItem(ui::TLinkLabel* opener, QMenu* menu, const QString& caption)
{
    // Unlike runContextItem, the result depends on the item alone and not on whether the menu was
    // showing.
    Q_EMIT opener->clicked();
    QAction* a = TOrderForm::MenuItem(menu, caption);
    const bool on = a && a->isEnabled() && a->isVisible();
    menu->hide();
    if (on)
        a->trigger();
    settle();
    return on;
}

}  // namespace cmdmenus

using cmdmenus::runContextItem;
using cmdmenus::runLinkItem;

// Each test gets its own desk and drives order forms through the same signals and actions a user
// would set off, then checks the controls, the model or the desk's child windows. The desk opens
// after the database setup and closes before the database teardown. Tests end by closing their
// order form and settling, with the default dialog answer set beforehand.
class OrderCommandMenus : public test::OrderDeskTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        openDesk();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with its order form still open, so the answer is set
        // here again before the desk closes.
        dialogs.defaultAnswer = true;
        closeDesk();
        OrderDbTest::TearDown();
    }
    // Matches the start of the object name, so a name with something after baseName is found too.
    // Returns the first match of the right type, or null when there is none.
    TContragentDocForm* files(const QString& baseName)
    {
        for (TChildForm* c : desk->ChildWindows())
            if (c->objectName().startsWith(baseName))
                if (auto* w = qobject_cast<TContragentDocForm*>(c))
                    return w;
        return nullptr;
    }
    // Returns null when the command gives no form, which callers must assert on before using it.
    TOrderForm* newOrderWithPerformer()
    {
        TOrderForm* w = commands->OrderCreateBtnClick();
        if (!w)
            return nullptr;
        // findText gives -1 for an unknown name, which clears the selection instead of failing. A
        // missing sample record therefore shows up only in the later checks.
        w->ClientName->setCurrentIndex(w->ClientName->findText("Клиент 1"));
        w->ALLTC->setChecked(true);
        w->WorkerName->setCurrentIndex(w->WorkerName->findText("Исполнитель 1"));
        cmdmenus::settle();
        return w;
    }
};
KV_INSTANTIATE_DB_TEST(OrderCommandMenus);

TEST_P(OrderCommandMenus, DocumentsOfThePerformerVehicleAndDriverOpenTheirFiles)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // Nothing chosen yet: no files to open.
    EXPECT_FALSE(runLinkItem(w->OpenWorkerMenu, w->WorkerMenu, "Документы"));
    EXPECT_FALSE(runLinkItem(w->OpenDriverMenu, w->DriverMenu, "Документы"));
    // The empty order is closed so that the rest of the test works with one form.
    w->CloseWindow();
    cmdmenus::settle();

    w = newOrderWithPerformer();
    ASSERT_NE(w, nullptr);
    // The test never picks a vehicle itself: choosing the performer has to fill it in. The number
    // in brackets is the one the vehicle's ID is looked up by below.
    ASSERT_EQ(w->AutoCombo->currentText(), "ГАЗель [А001ВС]");
    w->DriverCombo->setCurrentIndex(w->DriverCombo->findText("Водитель 1"));
    // When the list does not offer the driver, he is added as plain text without any data
    // attached, so the menu has only the name to find his record by.
    if (w->DriverCombo->currentText() != "Водитель 1") {
        w->DriverCombo->addItem("Водитель 1");
        w->DriverCombo->setCurrentIndex(w->DriverCombo->findText("Водитель 1"));
    }
    ASSERT_EQ(w->DriverCombo->currentText(), "Водитель 1");

    // baseName is the start of the files window's object name; kind and id are what its DocType
    // and ID must be.
    struct Case {
        ui::TLinkLabel* opener;
        QMenu* menu;
        const char* baseName;
        int kind;
        int id;
    };
    const Case cases[] = {
        {w->OpenWorkerMenu, w->WorkerMenu, "WorkerOrderDocForm", 2, idOf("Исполнители", "Исполнитель", "Исполнитель 1")},
        {w->OpenAutoMenu, w->AutoMenu, "TransportOrderDocForm", 4, idOf("Авто", "Номер", "А001ВС")},
        {w->OpenDriverMenu, w->DriverMenu, "DriverOrderDocForm", 3, idOf("Водители", "Водитель", "Водитель 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseName);
        // Right after the card in its menu.
        const QList<QAction*> items = c.menu->actions();
        const qsizetype at = items.indexOf(TOrderForm::MenuItem(c.menu, "Документы"));
        // Besides a missing item (-1), this rules out index 0, where items[at - 1] would read
        // before the start of the list.
        ASSERT_GT(at, 0);
        EXPECT_TRUE(items[at - 1]->text().startsWith("Карточка"));
        EXPECT_TRUE(runLinkItem(c.opener, c.menu, "Документы"));
        TContragentDocForm* f = files(c.baseName);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DocType, c.kind);
        EXPECT_EQ(f->ID, c.id);
        // Without this check, a record not found on both sides could pass as 0 equal to 0.
        EXPECT_GT(c.id, 0);
        f->close();
        cmdmenus::settle();
    }

    // A name no active record carries opens nothing (never files of ID 0).
    exec("update Водители set Активно=:N where Водитель='Водитель 1'", {{"N", no()}});
    exec("update Исполнители set Активно=:N where Исполнитель='Исполнитель 1'", {{"N", no()}});
    exec("update Авто set Активно=:N where Номер='А001ВС'", {{"N", no()}});
    // Counted after the files windows are closed and the records made inactive. The items are
    // still on and do run, as the fields keep their names, so only an unchanged count proves that
    // nothing opened.
    const int before = int(desk->ChildWindows().size());
    EXPECT_TRUE(runLinkItem(w->OpenDriverMenu, w->DriverMenu, "Документы"));
    EXPECT_TRUE(runLinkItem(w->OpenWorkerMenu, w->WorkerMenu, "Документы"));
    EXPECT_TRUE(runLinkItem(w->OpenAutoMenu, w->AutoMenu, "Документы"));
    EXPECT_EQ(int(desk->ChildWindows().size()), before);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    cmdmenus::settle();
}

TEST_P(OrderCommandMenus, TheDateMenusSetTodayOrTomorrowAndFollowTheLock)
{
    TOrderForm* w = newOrderWithPerformer();
    ASSERT_NE(w, nullptr);
    const QDate today = ctx.clock().now().date();
    // Ten days ahead is neither today nor tomorrow, so the first menu choice has to change the
    // field.
    w->StartDate->setDate(today.addDays(10));
    cmdmenus::settle();

    EXPECT_TRUE(runContextItem(w->StartDate, w->StartDateMenu, "Завтра"));
    EXPECT_EQ(w->StartDate->date(), today.addDays(1));
    // A new first day is the last one as well.
    EXPECT_EQ(w->EndDate->date(), today.addDays(1));
    EXPECT_TRUE(runContextItem(w->StartDate, w->StartDateMenu, "Сегодня"));
    EXPECT_EQ(w->StartDate->date(), today);
    // The link between the dates works one way: moving the last day to tomorrow leaves the first
    // day at today.
    EXPECT_TRUE(runContextItem(w->EndDate, w->EndDateMenu, "Завтра"));
    EXPECT_EQ(w->EndDate->date(), today.addDays(1));
    EXPECT_EQ(w->StartDate->date(), today);
    EXPECT_TRUE(runContextItem(w->EndDate, w->EndDateMenu, "Сегодня"));
    EXPECT_EQ(w->EndDate->date(), today);

    // A locked order keeps its dates.
    w->Model().locks.order = true;
    // Both dates are today at this point, so a "Завтра" that ran despite the lock would show as a
    // changed date.
    EXPECT_FALSE(runContextItem(w->StartDate, w->StartDateMenu, "Завтра"));
    EXPECT_FALSE(runContextItem(w->EndDate, w->EndDateMenu, "Завтра"));
    EXPECT_EQ(w->StartDate->date(), today);
    EXPECT_EQ(w->EndDate->date(), today);
    w->Model().locks.order = false;
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    cmdmenus::settle();
}

TEST_P(OrderCommandMenus, CancelOfTheStatusMenuEmptiesTheStatus)
{
    // The option and the status list are set before the form is created, so that "Выполнен" is
    // there to be found in its combo box.
    ctx.options().system.UseOrderState = true;
    ctx.caches().OrderStateList = QStringList{"В работе", "Выполнен"};
    TOrderForm* w = newOrderWithPerformer();
    ASSERT_NE(w, nullptr);
    w->OrderState->setCurrentIndex(w->OrderState->findText("Выполнен"));
    // Proves that the choice reached the record; otherwise the empty status expected at the end
    // could be one that was never set.
    ASSERT_EQ(w->Model().record.OrderState, "Выполнен");

    w->Model().locks.order = true;
    EXPECT_FALSE(runContextItem(w->OrderState, w->OrderStateMenu, "Отменить"));
    EXPECT_EQ(w->Model().record.OrderState, "Выполнен");
    w->Model().locks.order = false;

    // With the lock off the same item runs, and it must clear both the control and the record
    // behind it.
    EXPECT_TRUE(runContextItem(w->OrderState, w->OrderStateMenu, "Отменить"));
    EXPECT_TRUE(w->OrderState->currentText().isEmpty());
    EXPECT_TRUE(w->Model().record.OrderState.isEmpty());
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    cmdmenus::settle();
}
