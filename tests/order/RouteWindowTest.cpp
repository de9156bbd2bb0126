// The route window driven through its controls from the order window: points
// typed into the grid, a point's contact details, a past point picked from
// the pick list, a row deleted, "Готово" back into the order, which stores
// the points with its save; and its texts at 9 and 12 pt.
#include "OrderTestSupport.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/OrderMainPage.h"
#include "order/OrderOpening.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/OrderWorkerUnit.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "desk/windows/WorkerSearchUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "ui/MoneyEdit.h"
#include "order/windows/RouteBaseUnit.h"
#include "order/windows/RouteEditUnit.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace routewin {

// Drives the order, route, subcontractor and search windows on a real desk, by clicks, keys and
// signals, and checks the result in the order's record and in the database. A test stores its
// orders first, opens one from the journal with openOrder, and finds the windows that follow
// through window. After an action that opens or closes a window it must call settle, or the lookup
// may see the state before the action. Pickers answer through numbered exchange slots that the
// asking window then takes, and questions are answered from the replies put into dialogs
// beforehand.
void settle()
{
    // Handling one event can post others, and a closing window is removed by a deferred delete, so
    // one round may not be enough. The deferred deletes are sent by hand because processEvents,
    // called outside a running event loop, can leave them waiting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace routewin

using routewin::settle;

// Fixture for the window tests. Each test gets its own desk over its own database, with the
// journal and order commands bound to it, and helpers to open an order, find a window and type
// into a grid.
class RouteWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        // The base set-up comes first, because the context and test database used below belong to
        // it.
        OrderDbTest::SetUp();
        // The working folder is the test database's folder, so what the windows write there stays
        // with the test.
        ctx.env().WorkDir = tdb().dir().path();
        openWindowsContext();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        // The commands object is looked up on the desk, so this has to follow BindOrderCommands.
        TOrderCommands* commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        // A default value is returned on each call, so the outcome does not depend on the state of
        // the machine running the test.
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        // The desk must be shown, since the tests check visibility and the grid editors are found
        // through keyboard focus.
        desk->show();
        settle();
    }
    void TearDown() override
    {
        // The desk was built on the context, so it goes before the base class takes that down. The
        // settle that follows lets deferred deletes run while the context still exists.
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    // Gives the first child window of the wanted type, or null when there is none. The tests use
    // the null both to stop when a window failed to open and to confirm that one has closed.
    template <class T>
    T* window()
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c))
                return w;
        return nullptr;
    }
    // Opens the order the way a user does: the journal row whose first column holds the id is
    // selected and F2 pressed. The order must be stored beforehand to be in the list. The result
    // is null if no order window came up, so callers assert on it.
    TOrderForm* openOrder(int id)
    {
        TOrdersListForm* j = OpenOrdersJournal(*desk);
        AttachOrderWindowsToJournal(*desk);
        settle();
        for (int r = 0; r < j->Grid->RowCount(); ++r)
            if (j->Grid->Model()->index(r, 0).data().toLongLong() == id)
                j->Grid->SelectRow(r);
        QTest::keyClick(j->Grid, Qt::Key_F2);
        settle();
        return window<TOrderForm>();
    }
    // Types one cell through the grid's own editor, so that the window reacts as it does to a
    // user. It returns nothing because ASSERT needs a void function; a failed assertion leaves
    // this helper but not the test that called it.
    void type(QTableWidget* grid, int row, int column, const QString& text)
    {
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        // The open editor has no name of its own here and is found as the widget holding the
        // focus.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Return commits the text to the cell; setText alone would leave it in the editor.
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // Held by pointer so that TearDown can choose the moment the desk is destroyed.
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(RouteWindows);

TEST_P(RouteWindows, PointsAreEditedInTheRouteWindowAndStoredWithTheOrder)
{
    // This earlier order exists to put "Ржев, база" among the past unloading points that the pick
    // list offers later.
    OrderRecord past = samples->order(1, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    past.GoToDone = false;
    past.Unload = {QStringLiteral("Ржев, база")};
    stored(past);
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Load = {QStringLiteral("Москва")};
    r.Unload = {QStringLiteral("Тверь")};
    stored(r);

    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(order->RouteEditBtn->isVisible());
    QTest::mouseClick(order->RouteEditBtn, Qt::LeftButton);
    settle();
    TRouteEditForm* route = window<TRouteEditForm>();
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->windowTitle().startsWith(QStringLiteral("Маршрут по заказу — ")));
    ASSERT_EQ(route->Grid->rowCount(), 2);  // one route row and the empty one
    EXPECT_EQ(route->Grid->item(0, 1)->text(), QStringLiteral("Москва"));

    // Two more rows typed: a new empty row follows each.
    type(route->Grid, 1, 1, QStringLiteral("Клин"));
    EXPECT_EQ(route->Grid->rowCount(), 3);
    type(route->Grid, 2, 1, QStringLiteral("Бологое"));
    EXPECT_EQ(route->Grid->rowCount(), 4);

    // Row 2's shipper through the contact panel.
    route->Grid->setCurrentCell(1, 1);
    // Moving the current cell from code does not emit cellClicked, which opens the contact panel,
    // so the signal is sent by hand.
    Q_EMIT route->Grid->cellClicked(1, 1);
    ASSERT_TRUE(route->ContactPanel->isVisible());
    EXPECT_EQ(route->ContactCaption->text(), QStringLiteral("Грузоотправитель:"));
    route->GOGP->setText(QStringLiteral("ООО 'Клин'"));
    // setText does not emit editingFinished either. Without the signal the window would not learn
    // of the new organisation; the same goes for the phone below.
    Q_EMIT route->GOGP->editingFinished();
    route->ContactPhone->setText(QStringLiteral("+7 900 000"));
    Q_EMIT route->ContactPhone->editingFinished();

    // Row 3's unloading point picked from the past points.
    route->Grid->setCurrentCell(2, 2);
    // The pick list serves the current cell. Column 2 holds the unloading points, hence the
    // caption checked below and the past unloading address expected.
    route->OpenRouteBase();
    settle();
    TRouteBaseForm* pick = window<TRouteBaseForm>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->windowTitle(), QStringLiteral("Поиск пункта разгрузки"));
    // The search ignores case and makes the found row current, which is the row the select button
    // takes.
    pick->RouteSearch->setText(QStringLiteral("ржев"));
    ASSERT_NE(pick->Route->currentItem(), nullptr);
    pick->SelectBtn->click();
    settle();
    EXPECT_EQ(route->Grid->item(2, 2)->text(), QStringLiteral("Ржев, база"));

    route->OKBtn->click();
    settle();
    EXPECT_EQ(window<TRouteEditForm>(), nullptr);
    // "Готово" writes to the record held by the order window. Row 2 has no unloading point, so its
    // place in the other list is kept by a single space.
    EXPECT_EQ(order->Model().record.Load,
              (QStringList{QStringLiteral("Москва"), QStringLiteral("Клин"), QStringLiteral("Бологое")}));
    EXPECT_EQ(order->Model().record.Unload,
              (QStringList{QStringLiteral("Тверь"), QStringLiteral(" "), QStringLiteral("Ржев, база")}));
    // Three points past the first ones: row 2's missing unloading point is no point.
    EXPECT_EQ(order->RouteMore->text(), QStringLiteral("Еще точек маршрута: 3"));
    EXPECT_TRUE(order->Model().Changed());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты")), 0);  // not before the order's save

    order->OKBtn->click();
    settle();
    // The window closes after a successful save. If it stays, the last dialog's text shows why.
    EXPECT_EQ(window<TOrderForm>(), nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты where Заказ_ID=:ID and Пункт=2 and Тип=1"),
                     {{QStringLiteral("ID"), r.ID}}),
              1);
    OrderRecord back;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, back, options));
    // Three points lie past the first ones, but one entry is stored: the addresses travel in the
    // order's own lists, and just row 2's loading point was given contacts.
    ASSERT_EQ(back.Route.size(), 1);
    EXPECT_EQ(back.Route[0].organisation, QStringLiteral("ООО 'Клин'"));
    EXPECT_EQ(back.Route[0].phone, QStringLiteral("+7 900 000"));

    // Opened again: row 2 deleted, the rows below move up.
    order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    QTest::mouseClick(order->RouteEditBtn, Qt::LeftButton);
    settle();
    route = window<TRouteEditForm>();
    ASSERT_NE(route, nullptr);
    // Three route rows and the empty one at the end.
    ASSERT_EQ(route->Grid->rowCount(), 4);
    EXPECT_EQ(route->Model.details(1, 0).organisation, QStringLiteral("ООО 'Клин'"));
    // Row 2 still has no unloading point, row 3 keeps its own.
    EXPECT_EQ(route->Model.rows()[1].address[1].trimmed(), QString());
    EXPECT_EQ(route->Grid->item(2, 2)->text(), QStringLiteral("Ржев, база"));
    EXPECT_EQ(order->RouteMore->text(), QStringLiteral("Еще точек маршрута: 3"));
    route->Grid->setCurrentCell(1, 1);
    // The reply is set before the click because the question about deleting is asked and answered
    // during it.
    dialogs.answers = {true};
    route->DeleteRowBtn->click();
    settle();
    EXPECT_EQ(route->Grid->rowCount(), 3);
    EXPECT_EQ(route->Grid->item(1, 1)->text(), QStringLiteral("Бологое"));
    // The texts are checked at both sizes with the contact panel open for an unloading point, so
    // the panel's labels are measured too. Layouts are settled first, as a new font size changes
    // the widths they were laid out for.
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        route->Grid->setCurrentCell(0, 2);
        Q_EMIT route->Grid->cellClicked(0, 2);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(route), QStringList()) << points << " pt";
    }

    // Closing without "Готово" after a change asks first; "Нет" keeps it.
    dialogs.answers = {false};
    route->CancelBtn->click();
    settle();
    ASSERT_NE(window<TRouteEditForm>(), nullptr);
    // While the route window stays open, the order window is still marked as not to be closed.
    EXPECT_TRUE(order->StopClose);
}

TEST_P(RouteWindows, ASubcontractorIsAddedAndEditedFromTheOrdersPage)
{
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    // The subcontractor controls sit on this page, so it is brought to the front before they are
    // used.
    order->Pager->setCurrentWidget(order->MultiModalPage);
    ASSERT_TRUE(order->AddSubWorkerBtn->isEnabled());
    EXPECT_EQ(order->SubWorkerList->rowCount(), 0);
    order->AddSubWorkerBtn->click();
    settle();
    auto* sub = window<TOrderWorkerForm>();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Добавление субподрядчика"));

    // Without a performer nothing is stored.
    sub->OKBtn->click();
    settle();
    // The missing performer is reported and the window stays open, so the entry can be completed.
    EXPECT_EQ(dialogs.titles().value(0), QStringLiteral("Ошибка заполнения"));
    // Cleared so that a later failure text cannot come from this expected error.
    dialogs.clear();
    ASSERT_NE(window<TOrderWorkerForm>(), nullptr);

    // The performer from the picker, found by part of its name.
    QTest::mouseClick(sub->WorkerSearch, Qt::LeftButton);
    settle();
    auto* picker = window<TSelectWorkerForm>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Выбор исполнителя"));
    // Characters two to five of the name: a match inside the name has to count, not just one at
    // its start. The full name is typed afterwards so that the choice does not depend on other
    // names holding the same four letters.
    picker->WorkerSearch->setText(r.WorkerName.mid(1, 4));
    ASSERT_GE(picker->WorkerGrid->currentRow(), 0);
    picker->WorkerSearch->setText(r.WorkerName);
    picker->SelectBtn->click();
    settle();
    EXPECT_EQ(window<TSelectWorkerForm>(), nullptr);
    EXPECT_EQ(sub->WorkerName->currentText(), r.WorkerName);
    // More than one entry means that choosing the performer filled the list with vehicles besides
    // its first item.
    EXPECT_GT(sub->AutoCombo->count(), 1);
    sub->Load->setText(QStringLiteral("Клин"));
    sub->Unload->setText(QStringLiteral("Тверь"));
    sub->WorkerMoney->setValue(Money::fromDouble(2500));
    sub->GOGP->setText(QStringLiteral("ООО 'Груз'"));
    // As in the route window, the signal stands in for leaving the field after typing.
    Q_EMIT sub->GOGP->editingFinished();
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(sub), QStringList()) << points << " pt";
    }
    sub->OKBtn->click();
    settle();
    EXPECT_EQ(window<TOrderWorkerForm>(), nullptr) << dialogs.lastText().toStdString();
    ASSERT_EQ(order->SubWorkerList->rowCount(), 1);
    // The order's list describes the subcontractor by its route, so both addresses must have been
    // taken from the window.
    EXPECT_TRUE(order->SubWorkerList->item(0, 1)->text().contains(QStringLiteral("(Клин—Тверь)")))
        << order->SubWorkerList->item(0, 1)->text().toStdString();
    // The consignor is stored as a route point tied to the subcontractor. It is in the table as
    // soon as the subcontractor's window closes; the order's own save button has not been pressed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты where Суб_ID>0")), 1);

    // Edited: the same row.
    order->SubWorkerList->setCurrentCell(0, 1);
    order->EditSubWorkerBtn->click();
    settle();
    sub = window<TOrderWorkerForm>();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Редактирование субподрядчика"));
    EXPECT_EQ(sub->WorkerName->currentText(), r.WorkerName);
    EXPECT_EQ(sub->GOGP->text(), QStringLiteral("ООО 'Груз'"));
    sub->Unload->setText(QStringLiteral("Ржев"));
    sub->OKBtn->click();
    settle();
    EXPECT_TRUE(order->SubWorkerList->item(0, 1)->text().contains(QStringLiteral("(Клин—Ржев)")))
        << order->SubWorkerList->item(0, 1)->text().toStdString();
    // Still one row, so the edit updated the stored subcontractor instead of adding a second.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привлечены")), 1);
}

TEST_P(RouteWindows, ASubcontractorsPickedVehicleAndDriverOutsideItsListsSurviveAnEdit)
{
    // The pickers offer every active vehicle and driver, not only the
    // performer's own: such a choice stays through a later edit.
    exec(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('ООО Чужой', :Да)"), {{"Да", yes()}});
    // The vehicle belongs to the other performer, so it is not among those of the performer named
    // in this order.
    exec(QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, Активно) select max(ID), 'Scania', 'Р777РР', :Да "
                        "from Исполнители where Исполнитель='ООО Чужой'"),
         {{"Да", yes()}});
    // The driver is tied to vehicle 1, not to the one just added, so neither choice follows from
    // the other or from the performer.
    exec(QStringLiteral("insert into Водители (Водитель, Авто_ID, Активно) values ('Петров', 1, :Да)"), {{"Да", yes()}});
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    Subcontractor s;
    s.orderId = r.ID;
    s.performer = r.WorkerName;
    s.vehicle = QStringLiteral("Scania [Р777РР]");
    s.driver = QStringLiteral("Петров");
    s.load = QStringLiteral("Клин");
    // Saved straight through the store, which gives back a value that tests false on success. The
    // window then meets the record as an existing one.
    ASSERT_FALSE(SubcontractorStore(ctx).Save(s));
    // The ids are read back by number and name, because the check after the edit is on the stored
    // references and not on the texts shown.
    const int vehicleId = scalar(QStringLiteral("select max(ID) from Авто where Номер='Р777РР'"));
    const int driverId = scalar(QStringLiteral("select max(ID) from Водители where Водитель='Петров'"));

    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    order->Pager->setCurrentWidget(order->MultiModalPage);
    ASSERT_EQ(order->SubWorkerList->rowCount(), 1);
    order->SubWorkerList->setCurrentCell(0, 1);
    order->EditSubWorkerBtn->click();
    settle();
    auto* sub = window<TOrderWorkerForm>();
    ASSERT_NE(sub, nullptr);
    // Both boxes must show the stored choice although their own lists lack it. An empty box here
    // would be saved as no vehicle or no driver.
    EXPECT_EQ(sub->AutoCombo->currentText(), QStringLiteral("Scania [Р777РР]"));
    EXPECT_EQ(sub->DriverCombo->currentText(), QStringLiteral("Петров"));
    // The destination alone is changed, so a difference in the vehicle or driver afterwards would
    // come from the save itself.
    sub->Unload->setText(QStringLiteral("Ржев"));
    sub->OKBtn->click();
    settle();
    EXPECT_EQ(window<TOrderWorkerForm>(), nullptr) << dialogs.lastText().toStdString();
    // No condition is needed, as one subcontractor is stored in this test.
    EXPECT_EQ(scalar(QStringLiteral("select Авто_ID from Привлечены")), vehicleId);
    EXPECT_EQ(scalar(QStringLiteral("select Водитель_ID from Привлечены")), driverId);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привлечены where Цель='Ржев'")), 1);
}

TEST_P(RouteWindows, EnterInTheSubcontractorsAmountStoresIt)
{
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    order->Pager->setCurrentWidget(order->MultiModalPage);
    order->AddSubWorkerBtn->click();
    settle();
    auto* sub = window<TOrderWorkerForm>();
    ASSERT_NE(sub, nullptr);
    // The answer of a performer picker is put into slot 32 directly, which gives the window its
    // performer without opening the picker.
    ctx.exchange().Put(sub->Ref(), 32, r.WorkerName);
    sub->TakeSlots();
    ASSERT_EQ(sub->WorkerName->currentText(), r.WorkerName);
    sub->WorkerMoney->setFocus();
    sub->WorkerMoney->setValue(Money::fromDouble(2500));
    // The amount is set from code, and the key press has to both take it over and confirm the
    // window. The two checks below cover closing and storing.
    QTest::keyClick(sub->WorkerMoney, Qt::Key_Return);
    settle();
    EXPECT_EQ(window<TOrderWorkerForm>(), nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привлечены where Заказ_ID=:З and ИспСум=2500"), {{"З", r.ID}}), 1);
}

TEST_P(RouteWindows, TheOrderPagesFieldsOpenTheirPickLists)
{
    // The past order gives the loading list two more towns, so the search has several rows to step
    // through.
    OrderRecord past = samples->order(1, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    past.GoToDone = false;
    past.Load = {QStringLiteral("Тула"), QStringLiteral("Калуга")};
    stored(past);
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Load = {QStringLiteral("Москва")};
    // The cargo name is emptied because the double click tested below is on an empty field.
    r.Gruz.clear();
    stored(r);
    // The contract kinds are fixed here, so the row positions and the kind numbers checked at the
    // end are known.
    ctx.caches().ContractType = {QStringLiteral("Основной"), QStringLiteral("Разовый"), QStringLiteral("Рамочный")};

    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    // Triggers the enabled action with the given text. It returns false if there is none, so a
    // missing or disabled menu entry fails the assertion at the call.
    auto trigger = [](QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text && a->isEnabled()) {
                a->trigger();
                return true;
            }
        return false;
    };
    // Checks the open pick list's caption, finds the value, selects it and confirms that the list
    // has closed. The list must already have been asked for. A failed assertion leaves this lambda
    // and the test goes on, so the record is checked after each call.
    auto choose = [&](const QString& caption, const QString& value) {
        settle();
        TRouteBaseForm* pick = window<TRouteBaseForm>();
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->windowTitle(), caption);
        EXPECT_TRUE(pick->objectName().startsWith(QStringLiteral("RouteBaseForm")));
        pick->RouteSearch->setText(value);
        ASSERT_NE(pick->Route->currentItem(), nullptr) << value.toStdString();
        pick->SelectBtn->click();
        settle();
        EXPECT_EQ(window<TRouteBaseForm>(), nullptr);
    };

    // The loading point's menu: the past points of the client, one a row;
    // "далее" goes on to the next point holding the text.
    ASSERT_TRUE(trigger(order->LoadMenu, QStringLiteral("Поиск адреса")));
    settle();
    ASSERT_NE(window<TRouteBaseForm>(), nullptr);
    TRouteBaseForm* points = window<TRouteBaseForm>();
    EXPECT_EQ(points->Route->count(), 3);  // Калуга, Москва, Тула
    // All three towns hold the letter, so the search stops at the first row and the next step must
    // reach row 1.
    points->RouteSearch->setText(QStringLiteral("а"));
    EXPECT_EQ(points->Route->currentRow(), 0);
    Q_EMIT static_cast<ui::TLinkLabel*>(points->NextSearch)->clicked();
    EXPECT_EQ(points->Route->currentRow(), 1);
    choose(QStringLiteral("Поиск пункта загрузки"), QStringLiteral("Калуга"));
    EXPECT_EQ(order->Load->text(), QStringLiteral("Калуга"));
    // The field and the record are checked separately: the text on screen alone would not be
    // saved.
    EXPECT_EQ(order->Model().record.Load.value(0), QStringLiteral("Калуга"));
    EXPECT_TRUE(order->Model().Changed());

    // A double click on the empty cargo name; then the cargo kinds.
    QTest::mouseDClick(order->Gruz, Qt::LeftButton);
    settle();
    TRouteBaseForm* names = window<TRouteBaseForm>();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->windowTitle(), QStringLiteral("Поиск наименования груза"));
    // Past names can be hidden by the user, so this list shows the button for it.
    EXPECT_TRUE(names->HideBtn->isVisibleTo(names));
    names->CancelBtn->click();
    settle();
    ASSERT_TRUE(trigger(order->GruzMenu, QStringLiteral("Классификатор грузов")));
    settle();
    ASSERT_NE(window<TRouteBaseForm>(), nullptr);
    EXPECT_EQ(window<TRouteBaseForm>()->Route->count(), CargoKinds().size());
    // The cargo kinds are a fixed list and not gathered from orders, so there is no archive to
    // search.
    EXPECT_FALSE(window<TRouteBaseForm>()->UseArchive->isVisibleTo(window<TRouteBaseForm>()));
    choose(QStringLiteral("Классификатор грузов"), QStringLiteral("Мебель"));
    EXPECT_EQ(order->Model().record.Gruz, QStringLiteral("Мебель"));

    // "Выбор типа" of the unloading type's menu: the loading kinds.
    order->PopupCargoMenu(order->GruzUnload, order->GruzUnload->mapToGlobal(QPoint(2, 2)));
    ASSERT_TRUE(trigger(order->LoadTypeMenu, QStringLiteral("Выбор типа")));
    // The menu was really shown and triggering its action from code does not close it, so it is
    // hidden before the pick list is used.
    order->LoadTypeMenu->hide();
    choose(QStringLiteral("Выбор типа выгрузки"), QStringLiteral("гидроборт"));
    EXPECT_EQ(order->Model().record.GruzUnload, QStringLiteral("гидроборт"));
    order->PopupCargoMenu(order->GruzComplect, order->GruzComplect->mapToGlobal(QPoint(2, 2)));
    ASSERT_TRUE(trigger(order->ComplectMenu, QStringLiteral("Выбор типа")));
    order->ComplectMenu->hide();
    choose(QStringLiteral("Выбор типа комплектации"), QStringLiteral("биг-бэги"));
    EXPECT_EQ(order->Model().record.GruzComplect, QStringLiteral("биг-бэги"));

    // The client's contract kind: the main kind first, in bold; the third row is kind 3.
    Q_EMIT order->OpenClientMenu->clicked();
    order->ClientMenu->hide();
    ASSERT_TRUE(order->CltContractBtn->isVisible() || order->CltContractBtn->isEnabled());
    order->CltContractBtn->trigger();
    settle();
    TRouteBaseForm* kinds = window<TRouteBaseForm>();
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->windowTitle(), QStringLiteral("Выбор типа договора с клиентом"));
    ASSERT_EQ(kinds->Route->count(), 3);
    EXPECT_TRUE(kinds->Route->item(0)->font().bold());
    EXPECT_FALSE(kinds->Route->item(1)->font().bold());
    // Rows count from zero and kinds from one, so row 2 is kind 3, "Рамочный".
    kinds->Route->setCurrentRow(2);
    kinds->SelectBtn->click();
    settle();
    EXPECT_EQ(order->Model().record.CltContractType, 3);
    EXPECT_TRUE(order->CltContract->HTMLText().contains(QStringLiteral("Рамочный")));
    // The performer's: its second row is kind 2.
    ASSERT_FALSE(order->Model().record.WorkerName.isEmpty());
    // The performer's kind is picked from the same list but stored in a field of its own, which
    // must not disturb the client's.
    order->WrkContractBtn->trigger();
    settle();
    kinds = window<TRouteBaseForm>();
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->windowTitle(), QStringLiteral("Выбор типа договора с исполнителем"));
    kinds->Route->setCurrentRow(1);
    kinds->SelectBtn->click();
    settle();
    EXPECT_EQ(order->Model().record.WrkContractType, 2);
}

TEST_P(RouteWindows, APerformerIsFoundForTheOrderByItsVehicle)
{
    // The search needs a type, a performer, a vehicle of that type and a driver for it. They are
    // inserted in this order because the later rows take the ids of the earlier ones.
    exec(QStringLiteral("insert into ТС (Наименование, Активно) values ('Рефрижератор', :Да)"), {{"Да", yes()}});
    exec(QStringLiteral("insert into Исполнители (Исполнитель, ИспТел, Активно) values ('ООО Поиск', '+7 111', :Да)"), {{"Да", yes()}});
    // The two tables are joined without a link, but the names narrow each to its own row, so max
    // just picks that single id.
    exec(QStringLiteral("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) select max(Исполнители.ID), 'Scania', "
                        "'Р777РР', max(ТС.ID), :Да from Исполнители, ТС where Исполнитель='ООО Поиск' and ТС.Наименование='Рефрижератор'"),
         {{"Да", yes()}});
    exec(QStringLiteral("insert into Водители (Водитель, Авто_ID, Телефон, Активно) select 'Смирнов', max(ID), '+7 222', :Да "
                        "from Авто where Номер='Р777РР'"),
         {{"Да", yes()}});
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);

    // "Поиск транспорта": the vehicle fields, not the driver's.
    bool triggered = false;
    for (QAction* a : order->AutoMenu->actions())
        if (a->text() == QStringLiteral("Поиск транспорта")) {
            a->trigger();
            triggered = true;
        }
    ASSERT_TRUE(triggered);
    settle();
    auto* search = window<TWorkerSearchForm>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->windowTitle(), QStringLiteral("Поиск транспорта"));
    // The name begins with the order window's tag, which ties the search to the order that asked
    // for it.
    EXPECT_TRUE(search->objectName().startsWith(QStringLiteral("WorkerSearchForm") + QString::number(order->Tag)));
    EXPECT_TRUE(search->TransportField->isChecked());
    EXPECT_FALSE(search->DriverField->isChecked());
    // The type must come after the first entry, so position 0 would not satisfy the check.
    EXPECT_TRUE(search->AutoType->findText(QStringLiteral("Рефрижератор")) > 0);
    EXPECT_TRUE(order->ALLTC->isChecked());

    // A search without a result comes first, so that the notice is seen to appear and then to go
    // away again.
    search->KeyWord->setText(QStringLiteral("нет такого"));
    search->FindBtn->click();
    EXPECT_TRUE(search->NotFound->isVisibleTo(search));
    // Typed in small letters and without the end of the number: "р777" must find "Р777РР".
    search->KeyWord->setText(QStringLiteral("р777"));
    search->FindBtn->click();
    EXPECT_FALSE(search->NotFound->isVisibleTo(search));
    ASSERT_EQ(search->Grid->rowCount(), 1);
    // The found part is marked up inside the text, and it keeps the capitals of the stored number,
    // not the small letters that were typed.
    EXPECT_EQ(search->Grid->item(0, 1)->text(), QStringLiteral("Scania [<font color=\"#FF0000\">Р777</font>РР]"));
    EXPECT_TRUE(search->Grid->item(0, 3)->toolTip().contains(QStringLiteral("Тел. водителя:")));
    // A type the row is not of finds nothing.
    search->AutoType->setCurrentIndex(search->AutoType->findText(QStringLiteral("Рефрижератор")));
    // Setting the index from code does not emit activated, so the signal is sent by hand to run
    // the filter. The found vehicle is of the chosen type, so its row stays.
    Q_EMIT search->AutoType->activated(search->AutoType->currentIndex());
    EXPECT_EQ(search->Grid->rowCount(), 1);
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(search), QStringList()) << points << " pt";
    }
    search->Grid->setCurrentCell(0, 0);
    search->SelectBtn->click();
    settle();
    EXPECT_EQ(window<TWorkerSearchForm>(), nullptr);
    // The choice comes back in three slots of the order window: 17 holds the performer, 18 the
    // vehicle and 19 the driver.
    EXPECT_EQ(ctx.exchange().Get(order->Ref(), 17), QStringLiteral("ООО Поиск"));
    EXPECT_EQ(ctx.exchange().Get(order->Ref(), 18), QStringLiteral("Scania [Р777РР]"));
    EXPECT_EQ(ctx.exchange().Get(order->Ref(), 19), QStringLiteral("Смирнов"));
    // Taking over another performer may raise questions, and each is answered with yes so that the
    // change goes through.
    dialogs.defaultAnswer = true;
    // The slots are taken at once here, so the check below does not have to wait for the window to
    // do it.
    order->TakeOrderSlotsNow();
    EXPECT_EQ(order->Model().record.WorkerName, QStringLiteral("ООО Поиск")) << dialogs.lastText().toStdString();
}

TEST_P(RouteWindows, TheSubcontractorsFieldsHaveTheirPickersAndAreEmptied)
{
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    order->Pager->setCurrentWidget(order->MultiModalPage);
    order->AddSubWorkerBtn->click();
    settle();
    auto* sub = window<TOrderWorkerForm>();
    ASSERT_NE(sub, nullptr);
    // Triggers the first action with the given text and reports whether there was one. Unlike the
    // helper of the pick list test, it does not look at whether the action is enabled.
    auto trigger = [](QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                return true;
            }
        return false;
    };

    // The performer list hands the performer back through slot 32.
    ASSERT_TRUE(trigger(sub->WorkerMenu, QStringLiteral("Справочник исполнителей")));
    settle();
    auto* list = window<TWorkerManagerForm>();
    ASSERT_NE(list, nullptr);
    // The opened list carries the slot number it will answer in. The slot must match the one
    // TakeSlots reads as the performer, or the choice would end up elsewhere.
    EXPECT_EQ(list->Prm, 32);
    // The answer is written to the slot by hand, so this test covers the link between the windows
    // and not the choosing inside the list.
    ctx.exchange().Put(sub->Ref(), 32, r.WorkerName);
    sub->TakeSlots();
    EXPECT_EQ(sub->WorkerName->currentText(), r.WorkerName);
    ASSERT_GT(sub->AutoCombo->count(), 1);

    // The vehicle picker answers in slot 33, the driver picker in slot 34.
    ASSERT_TRUE(trigger(sub->AutoMenu, QStringLiteral("Выбрать транспорт")));
    settle();
    auto* vehicles = window<TSelectTransportForm>();
    ASSERT_NE(vehicles, nullptr);
    // The subcontractor's picker has an object name of its own, apart from its caption and slot.
    EXPECT_TRUE(vehicles->objectName().startsWith(QStringLiteral("SelectSubTransportForm")));
    EXPECT_EQ(vehicles->Prm, 33);
    // Item 1 is the first entry after the one at the top of the list, which is why more than one
    // was required above.
    const QString vehicle = sub->AutoCombo->itemText(1);
    ctx.exchange().Put(sub->Ref(), 33, vehicle);
    sub->TakeSlots();
    EXPECT_EQ(sub->AutoCombo->currentText(), vehicle);
    ASSERT_TRUE(trigger(sub->DriverMenu, QStringLiteral("Выбрать водителя")));
    settle();
    auto* drivers = window<TSelectDriverForm>();
    ASSERT_NE(drivers, nullptr);
    EXPECT_EQ(drivers->Prm, 34);
    // This driver was not set up in the test, yet the field must take the name handed back.
    ctx.exchange().Put(sub->Ref(), 34, QStringLiteral("Новый водитель"));
    sub->TakeSlots();
    EXPECT_EQ(sub->DriverCombo->currentText(), QStringLiteral("Новый водитель"));

    // "Отменить": the driver; the vehicle with the driver; the performer with both.
    ASSERT_TRUE(trigger(sub->DriverMenu, QStringLiteral("Отменить")));
    EXPECT_EQ(sub->DriverCombo->currentText(), QString());
    // Emptying works downwards: clearing the driver leaves the vehicle alone, while clearing the
    // vehicle below leaves the performer.
    EXPECT_EQ(sub->AutoCombo->currentText(), vehicle);
    ASSERT_TRUE(trigger(sub->AutoMenu, QStringLiteral("Отменить")));
    EXPECT_EQ(sub->AutoCombo->currentText(), QString());
    EXPECT_EQ(sub->WorkerName->currentText(), r.WorkerName);
    ASSERT_TRUE(trigger(sub->WorkerMenu, QStringLiteral("Отменить")));
    EXPECT_EQ(sub->WorkerName->currentText(), QString());
    // Without a performer the two lists are emptied as well, so at most one entry may remain in
    // each.
    EXPECT_LE(sub->AutoCombo->count(), 1);
    EXPECT_LE(sub->DriverCombo->count(), 1);
    for (int points : {9, 12}) {
        const test::AppFontSize size(points);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(sub), QStringList()) << points << " pt";
    }
}

TEST_P(RouteWindows, TheAddressMenusOfferTheRouteWindowWhileEachSideHasOnePoint)
{
    OrderRecord simple = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    simple.Load = {QStringLiteral("Москва")};
    simple.Unload = {QStringLiteral("Тверь")};
    stored(simple);
    OrderRecord several = samples->order(1, QDateTime(QDate(2024, 5, 21), QTime(9, 0)));
    several.Load = {QStringLiteral("Москва"), QStringLiteral("Клин")};
    // The second unloading point is a single space, as the route window leaves it for a row
    // without one. Two loading points are enough to make this order one of several points.
    several.Unload = {QStringLiteral("Тверь"), QStringLiteral(" ")};
    stored(several);

    // The entry's visibility is settled when the menu is about to open. Sending that signal brings
    // it up to date without showing the menu; the result is null if the entry does not exist.
    auto routeItem = [](QMenu* menu) {
        Q_EMIT menu->aboutToShow();
        return menu->findChild<QAction*>(QStringLiteral("OrderRouteBtn"));
    };
    TOrderForm* order = openOrder(simple.ID);
    ASSERT_NE(order, nullptr);
    for (QMenu* menu : {order->LoadMenu, order->UploadMenu}) {
        QAction* item = routeItem(menu);
        ASSERT_NE(item, nullptr) << menu->objectName().toStdString();
        EXPECT_TRUE(item->isVisible());
    }
    // Opened from the unloading menu, although the window shows both sides of the route.
    routeItem(order->UploadMenu)->trigger();
    settle();
    TRouteEditForm* route = window<TRouteEditForm>();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->Grid->item(0, 2)->text(), QStringLiteral("Тверь"));
    // The route window goes first, because the order window cannot close while it is open.
    route->CloseWindow();
    order->CancelBtn->click();
    settle();

    order = openOrder(several.ID);
    ASSERT_NE(order, nullptr);
    // The entry still exists but is hidden, as this order already has two loading points.
    EXPECT_FALSE(routeItem(order->LoadMenu)->isVisible());
    order->CancelBtn->click();
    settle();
}

// A point stored longer than the address fields (an order imported from a
// spreadsheet keeps its whole cell) is shown whole by the order window, and
// "Поменять" keeps both points whole.
TEST_P(RouteWindows, PointsStoredLongerThanTheAddressFieldsAreShownAndSwappedWhole)
{
    // The addresses come to 306 and 321 characters and end in different letters, so both a cut
    // text and a mix-up of the two would show.
    const QString load = QStringLiteral("Москва, ул. Складская, 1, ") + QString(280, u'л');
    const QString unload = QStringLiteral("Тверь, ул. Новая, 2, ") + QString(300, u'р');
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.Load = {load};
    r.Unload = {unload};
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Load->text(), load);
    EXPECT_EQ(order->Unload->text(), unload);

    // The action is found by its object name, so this does not depend on its caption.
    order->LoadMenu->findChild<QAction*>("ReverseBtn")->trigger();
    settle();
    EXPECT_EQ(order->Load->text(), unload);
    EXPECT_EQ(order->Unload->text(), load);
    // The record is checked too: a field that cut the text while swapping could still look right
    // in its visible part.
    EXPECT_EQ(order->Model().record.Load, QStringList{unload});
    EXPECT_EQ(order->Model().record.Unload, QStringList{load});
    // The swap left the order changed, so a question on closing is answered with yes.
    dialogs.defaultAnswer = true;
    order->CancelBtn->click();
    settle();
}

// The route window: the cell of a point stored longer than the address
// fields, opened and left as it is, keeps the point whole.
TEST_P(RouteWindows, APointStoredLongerThanTheAddressFieldsIsEditedWhole)
{
    const QString unload = QStringLiteral("Тверь, ул. Новая, 2, ") + QString(300, u'р');
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.Load = {QStringLiteral("Москва")};
    r.Unload = {unload};
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    Q_EMIT order->UploadMenu->aboutToShow();
    QAction* routeItem = order->UploadMenu->findChild<QAction*>(QStringLiteral("OrderRouteBtn"));
    ASSERT_NE(routeItem, nullptr);
    // The order has one point on each side, so the menu offers the route window.
    routeItem->trigger();
    settle();
    TRouteEditForm* route = window<TRouteEditForm>();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->Grid->item(0, 2)->text(), unload);
    route->Grid->setCurrentCell(0, 2);
    // Opening the editor is the step that matters: a length limit on it would cut the text before
    // a key is pressed, and Return would then store the shortened address.
    route->Grid->editItem(route->Grid->item(0, 2));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), unload);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(route->Grid->item(0, 2)->text(), unload);
    // The grid shows the text and the model is what "Готово" applies, so both must hold the whole
    // address.
    EXPECT_EQ(route->Model.rows()[0].address[1], unload);
    route->CloseWindow();
    settle();
    dialogs.defaultAnswer = true;
    order->CancelBtn->click();
    settle();
}

// The route window's contact panel: the first points' contacts, kept in the
// order's information positions (which take texts of any length, as the
// order page's contact panel types them), are shown whole, and "Готово"
// keeps them whole.
TEST_P(RouteWindows, TheFirstPointsContactsLongerThanThePanelsFieldsAreKeptWhole)
{
    const QString phone = QStringLiteral("+7 (495) 123-45-67 доб. 123, +7 (916) 765-43-21 — Иван, после 14:00");
    const QString person = QStringLiteral("Иванов Иван Иванович, кладовщик; ") + QString(240, u'и');
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.Load = {QStringLiteral("Москва")};
    r.Unload = {QStringLiteral("Тверь")};
    // The rows are those a new order gets, so the positions for the loading contacts exist.
    // SetInfoValue gives a negative result when a position is not found, hence the checks on the
    // next two lines.
    r.Info = NewOrderInfoRows(ctx.db());
    ASSERT_GE(SetInfoValue(r.Info, QStringLiteral("$ПОГРУЗКА_ТЕЛ$"), phone), 0);
    ASSERT_GE(SetInfoValue(r.Info, QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), person), 0);
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    // Checked before the route window opens, so that a text lost in storing is not blamed on the
    // window.
    ASSERT_EQ(InfoValue(order->Model().record.Info, QStringLiteral("$ПОГРУЗКА_ТЕЛ$")), phone);
    QTest::mouseClick(order->RouteEditBtn, Qt::LeftButton);
    settle();
    TRouteEditForm* route = window<TRouteEditForm>();
    ASSERT_NE(route, nullptr);
    route->Grid->setCurrentCell(0, 1);
    // The click on the first loading point fills the panel from the order's information positions,
    // and the whole texts must appear in its fields.
    Q_EMIT route->Grid->cellClicked(0, 1);
    ASSERT_TRUE(route->ContactPanel->isVisible());
    EXPECT_EQ(route->ContactPhone->text(), phone);
    EXPECT_EQ(route->ContactFace->text(), person);
    // Nothing was typed, so confirming must hand back the same texts; a field with a length limit
    // would shorten them here.
    route->OKBtn->click();
    settle();
    EXPECT_EQ(InfoValue(order->Model().record.Info, QStringLiteral("$ПОГРУЗКА_ТЕЛ$")), phone);
    EXPECT_EQ(InfoValue(order->Model().record.Info, QStringLiteral("$ПОГРУЗКА_ЛИЦО$")), person);
    dialogs.defaultAnswer = true;
    order->CancelBtn->click();
    settle();
}
