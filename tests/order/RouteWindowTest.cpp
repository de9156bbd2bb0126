// The route window driven through its controls from the order window: points
// typed into the grid, a point's contact details, a past point picked from
// the pick list, a row deleted, "Готово" back into the order, which stores
// the points with its save; and its texts at 9 and 12 pt.
#include "OrderTestSupport.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/OrderWorkerUnit.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "ui/MoneyEdit.h"
#include "order/windows/RouteBaseUnit.h"
#include "order/windows/RouteEditUnit.h"
#include "order/Subcontractors.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "ui/SearchGrid.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "ui/LinkLabel.h"

#include <QApplication>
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

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void grantEverything(Rights& r)
{
#define KV_GRANT_ACCESS4(section, key) r.key = true;
#define KV_GRANT_FIELD4(section, key) r.key = FieldRight{true, true};
    KV_RIGHTS(KV_GRANT_ACCESS4, KV_GRANT_FIELD4)
#undef KV_GRANT_ACCESS4
#undef KV_GRANT_FIELD4
}

}  // namespace routewin

using routewin::settle;

class RouteWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().WorkDir = tdb().dir().path();
        routewin::grantEverything(ctx.rights());
        ctx.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
        LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindOrderCommands(*desk);
        TOrderCommands* commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        settle();
    }
    void TearDown() override
    {
        desk.reset();
        settle();
        OrderDbTest::TearDown();
    }
    template <class T>
    T* window()
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* w = qobject_cast<T*>(c))
                return w;
        return nullptr;
    }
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
    void type(QTableWidget* grid, int row, int column, const QString& text)
    {
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(RouteWindows);

TEST_P(RouteWindows, PointsAreEditedInTheRouteWindowAndStoredWithTheOrder)
{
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
    Q_EMIT route->Grid->cellClicked(1, 1);
    ASSERT_TRUE(route->ContactPanel->isVisible());
    EXPECT_EQ(route->ContactCaption->text(), QStringLiteral("Грузоотправитель:"));
    route->GOGP->setText(QStringLiteral("ООО 'Клин'"));
    Q_EMIT route->GOGP->editingFinished();
    route->ContactPhone->setText(QStringLiteral("+7 900 000"));
    Q_EMIT route->ContactPhone->editingFinished();

    // Row 3's unloading point picked from the past points.
    route->Grid->setCurrentCell(2, 2);
    route->OpenRouteBase();
    settle();
    TRouteBaseForm* pick = window<TRouteBaseForm>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->windowTitle(), QStringLiteral("Поиск пункта разгрузки"));
    pick->RouteSearch->setText(QStringLiteral("ржев"));
    ASSERT_NE(pick->Route->currentItem(), nullptr);
    pick->SelectBtn->click();
    settle();
    EXPECT_EQ(route->Grid->item(2, 2)->text(), QStringLiteral("Ржев, база"));

    route->OKBtn->click();
    settle();
    EXPECT_EQ(window<TRouteEditForm>(), nullptr);
    EXPECT_EQ(order->Model().record.Load,
              (QStringList{QStringLiteral("Москва"), QStringLiteral("Клин"), QStringLiteral("Бологое")}));
    EXPECT_EQ(order->Model().record.Unload,
              (QStringList{QStringLiteral("Тверь"), QStringLiteral(" "), QStringLiteral("Ржев, база")}));
    EXPECT_TRUE(order->Model().Changed());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты")), 0);  // not before the order's save

    order->OKBtn->click();
    settle();
    EXPECT_EQ(window<TOrderForm>(), nullptr) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Маршруты where Заказ_ID=:ID and Пункт=2 and Тип=1"),
                     {{QStringLiteral("ID"), r.ID}}),
              1);
    OrderRecord back;
    ASSERT_TRUE(LoadOrderRecord(ctx, r.ID, back, options));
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
    ASSERT_EQ(route->Grid->rowCount(), 4);
    EXPECT_EQ(route->Model.details(1, 0).organisation, QStringLiteral("ООО 'Клин'"));
    route->Grid->setCurrentCell(1, 1);
    dialogs.answers = {true};
    route->DeleteRowBtn->click();
    settle();
    EXPECT_EQ(route->Grid->rowCount(), 3);
    EXPECT_EQ(route->Grid->item(1, 1)->text(), QStringLiteral("Бологое"));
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
    EXPECT_TRUE(order->StopClose);
}

TEST_P(RouteWindows, ASubcontractorIsAddedAndEditedFromTheOrdersPage)
{
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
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
    EXPECT_EQ(dialogs.titles().value(0), QStringLiteral("Ошибка заполнения"));
    dialogs.clear();
    ASSERT_NE(window<TOrderWorkerForm>(), nullptr);

    // The performer from the picker, found by part of its name.
    QTest::mouseClick(sub->WorkerSearch, Qt::LeftButton);
    settle();
    auto* picker = window<TSelectWorkerForm>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Выбор исполнителя"));
    picker->WorkerSearch->setText(r.WorkerName.mid(1, 4));
    ASSERT_GE(picker->WorkerGrid->currentRow(), 0);
    picker->WorkerSearch->setText(r.WorkerName);
    picker->SelectBtn->click();
    settle();
    EXPECT_EQ(window<TSelectWorkerForm>(), nullptr);
    EXPECT_EQ(sub->WorkerName->currentText(), r.WorkerName);
    EXPECT_GT(sub->AutoCombo->count(), 1);
    sub->Load->setText(QStringLiteral("Клин"));
    sub->Unload->setText(QStringLiteral("Тверь"));
    sub->WorkerMoney->setValue(Money::fromDouble(2500));
    sub->GOGP->setText(QStringLiteral("ООО 'Груз'"));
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
    EXPECT_TRUE(order->SubWorkerList->item(0, 1)->text().contains(QStringLiteral("(Клин—Тверь)")))
        << order->SubWorkerList->item(0, 1)->text().toStdString();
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
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привлечены")), 1);
}

TEST_P(RouteWindows, TheAddressMenusOfferTheRouteWindowWhileEachSideHasOnePoint)
{
    OrderRecord simple = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    simple.Load = {QStringLiteral("Москва")};
    simple.Unload = {QStringLiteral("Тверь")};
    stored(simple);
    OrderRecord several = samples->order(1, QDateTime(QDate(2024, 5, 21), QTime(9, 0)));
    several.Load = {QStringLiteral("Москва"), QStringLiteral("Клин")};
    several.Unload = {QStringLiteral("Тверь"), QStringLiteral(" ")};
    stored(several);

    TOrderForm* order = openOrder(simple.ID);
    ASSERT_NE(order, nullptr);
    for (QLineEdit* field : {order->Load, order->Unload}) {
        std::unique_ptr<QMenu> menu(order->AddressMenu(field));
        EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("OrderRouteBtn")), nullptr) << field->objectName().toStdString();
    }
    {
        std::unique_ptr<QMenu> menu(order->AddressMenu(order->Unload));
        menu->findChild<QAction*>(QStringLiteral("OrderRouteBtn"))->trigger();
    }
    settle();
    TRouteEditForm* route = window<TRouteEditForm>();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->Grid->item(0, 2)->text(), QStringLiteral("Тверь"));
    route->CloseWindow();
    order->CancelBtn->click();
    settle();

    order = openOrder(several.ID);
    ASSERT_NE(order, nullptr);
    {
        std::unique_ptr<QMenu> many(order->AddressMenu(order->Load));
        EXPECT_EQ(many->findChild<QAction*>(QStringLiteral("OrderRouteBtn")), nullptr);
    }
    order->CancelBtn->click();
    settle();
}

TEST_P(RouteWindows, TheSubcontractorsFieldMenusPickAndClearTheVehicleAndTheDriver)
{
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    stored(r);
    ASSERT_FALSE(r.AutoCombo.isEmpty());
    ASSERT_FALSE(r.DriverCombo.isEmpty());
    TOrderForm* order = openOrder(r.ID);
    ASSERT_NE(order, nullptr);
    order->Pager->setCurrentWidget(order->MultiModalPage);
    order->AddSubWorkerBtn->click();
    settle();
    auto* sub = window<TOrderWorkerForm>();
    ASSERT_NE(sub, nullptr);
    sub->WorkerName->setCurrentIndex(sub->WorkerName->findText(r.WorkerName));
    ASSERT_EQ(sub->WorkerName->currentText(), r.WorkerName);

    // The vehicle from the picker.
    sub->AutoMenu->findChild<QAction*>(QStringLiteral("SelectAnySubTransportBtn"))->trigger();
    settle();
    auto* vehicles = window<TSelectTransportForm>();
    ASSERT_NE(vehicles, nullptr);
    EXPECT_TRUE(vehicles->objectName().startsWith(QStringLiteral("SelectSubTransportForm")));
    vehicles->List->SearchEdit->setText(r.AutoCombo.section(u'[', 1).chopped(1));
    vehicles->SelectBtn->click();
    settle();
    EXPECT_EQ(window<TSelectTransportForm>(), nullptr);
    EXPECT_EQ(sub->AutoCombo->currentText(), r.AutoCombo);

    // The driver from the picker.
    sub->DriverMenu->findChild<QAction*>(QStringLiteral("SelectAnySubDriverBtn"))->trigger();
    settle();
    auto* drivers = window<TSelectDriverForm>();
    ASSERT_NE(drivers, nullptr);
    drivers->WhiteOnly->setChecked(false);
    drivers->List->SearchEdit->setText(r.DriverCombo);
    drivers->SelectBtn->click();
    settle();
    EXPECT_EQ(window<TSelectDriverForm>(), nullptr);
    EXPECT_EQ(sub->DriverCombo->currentText(), r.DriverCombo);

    // "Отменить" of the driver keeps the vehicle; of the performer, clears all three.
    // (the vehicle's drivers are listed again, a single one chosen at once).
    sub->DriverMenu->findChild<QAction*>(QStringLiteral("SubDriverClearBtn"))->trigger();
    EXPECT_EQ(sub->AutoCombo->currentText(), r.AutoCombo);
    EXPECT_EQ(sub->DriverCombo->count(), 1 + SubcontractorStore(ctx).Drivers(r.AutoCombo).size());
    sub->WorkerMenu->findChild<QAction*>(QStringLiteral("SubWorkerClearBtn"))->trigger();
    EXPECT_EQ(sub->WorkerName->currentText(), QString());
    EXPECT_EQ(sub->AutoCombo->currentText(), QString());
    EXPECT_EQ(sub->DriverCombo->currentText(), QString());

    // "Справочник исполнителей": a performer made from the list comes back
    // chosen when the window is active again.
    sub->WorkerMenu->findChild<QAction*>(QStringLiteral("RunSubWorkerManagerBtn"))->trigger();
    settle();
    auto* list = window<TWorkerManagerForm>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Wnd, sub->Ref());
    EXPECT_EQ(list->Prm, 32);
    db::Query p(ctx.db(), QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:Н, :Д)"));
    p.bind(QStringLiteral("Н"), QStringLiteral("ООО 'Новый'")).bind(QStringLiteral("Д"), ctx.dialect().GetBool(true)).exec();
    ctx.exchange().Put(list->Wnd, list->Prm, QStringLiteral("ООО 'Новый'"));
    desk->Host().ActivateWindowButton(sub->Tag);
    settle();
    EXPECT_EQ(sub->WorkerName->currentText(), QStringLiteral("ООО 'Новый'"));
    EXPECT_TRUE(ctx.exchange().Get(sub->Ref(), 32).isEmpty());
    sub->CloseWindow();
    settle();
}
