// The services and staff pages of the order window driven through their
// controls: staff paid a fixed rate or picked with a service, services
// ticked and counted in the grid, the prices of another vehicle type and
// tariff, and the services catalogue opened from the page.
#include "OrderPagesWindowFixture.h"

namespace {

// The order marked paid by the client on the day.
void paidOn(OrderRecord& r, QDate day)
{
    // Only the record in memory is marked. The call therefore belongs in the lambda handed to
    // storedServiceOrder, which edits the order before it is stored; on an order already stored it
    // would change nothing in the database.
    r.ClientPayment.on = true;
    r.ClientPayment.date = day;
}

}  // namespace

// The order is opened three times. The first window books a member and saves, the second removes
// him and is closed without a save, the third removes him and stores. After each step the count in
// Грузчики is compared with the window's record, so a change written too early shows as well as
// one that is lost.
TEST_P(OrderPagesWindows, StaffPaidAFixedRateIsStoredAndRemovedWithTheSave)
{
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20));
    const int id = r.ID;
    moversOfPerformer(r);
    // Read from the table, not from the model, so it tells what is stored while the window holds
    // changes not yet saved.
    const auto booked = [&] {
        return scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    QTableWidget* g = w->StaffGrid;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, OrderStaffPage::ColName)->text(), QStringLiteral("Грузчик 1"));
    EXPECT_FALSE(g->item(0, OrderStaffPage::ColService)->text().isEmpty());
    // The grid lists both members, but being listed is not being booked: the tick puts row 0 into
    // the record, which then holds one member at a cost of 1000.
    tick(g, 0, OrderStaffPage::ColFix);
    EXPECT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].cost, Money::fromDouble(1000));
    EXPECT_EQ(g->item(0, OrderStaffPage::ColCost)->text(), MoneyToStr(Money::fromDouble(1000)));
    // Times go through the time panel under the cell: an empty start offers
    // the order's start; "Отмена" leaves the cell, "Готово" fills it.
    OrderStaffPage* staff = w->StaffPageUnit;
    // A real mouse click is needed because the panel opens from a click on the cell. visualRect
    // gives viewport coordinates, so the click goes to g->viewport() and not to the grid. The cell
    // must be laid out, which is why the staff page is made current first.
    const auto clickCell = [g](int row, int column) {
        const QRect cell = g->visualRect(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        pagesSettle();
    };
    // The cell refuses the grid's own editor, which leaves the time panel as the way to fill it by
    // hand.
    EXPECT_FALSE(g->item(0, OrderStaffPage::ColBegin)->flags() & Qt::ItemIsEditable);
    clickCell(0, OrderStaffPage::ColBegin);
    ASSERT_TRUE(staff->TimePanel->isVisible());
    EXPECT_EQ(staff->CurDate->date(), QDate(2024, 5, 20));
    EXPECT_EQ(staff->CurTime->time(), QTime(9, 0));
    EXPECT_GE(staff->TimePanel->y(), g->visualRect(g->model()->index(0, OrderStaffPage::ColBegin)).bottom());
    QTest::mouseClick(staff->CancelTimePanelBtn, Qt::LeftButton);
    pagesSettle();
    EXPECT_FALSE(staff->TimePanel->isVisible());
    EXPECT_TRUE(g->item(0, OrderStaffPage::ColBegin)->text().isEmpty());
    clickCell(0, OrderStaffPage::ColEnd);
    ASSERT_TRUE(staff->TimePanel->isVisible());
    // Only the time is set; the day stays the one the panel offers. The checks below read it back
    // from CurDate, so they hold for whatever day is offered. The cell's text has two spaces
    // between the date and the time.
    staff->CurTime->setTime(QTime(18, 30));
    QTest::mouseClick(staff->OKTimePanelBtn, Qt::LeftButton);
    pagesSettle();
    EXPECT_FALSE(staff->TimePanel->isVisible());
    EXPECT_EQ(g->item(0, OrderStaffPage::ColEnd)->text(), staff->CurDate->date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  18:30"));
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].end, QDateTime(staff->CurDate->date(), QTime(18, 30)));
    // A fixed rate keeps its cost whatever the hours.
    EXPECT_EQ(w->Model().record.Staff[0].cost, Money::fromDouble(1000));
    // This button stores and leaves the window open, so w stays usable until CloseWindow.
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(booked(), 1);
    EXPECT_EQ(money(QStringLiteral("select Стоимость from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}}),
              Money::fromDouble(1000));
    w->CloseWindow();
    pagesSettle();

    // Opened again: the same; removed, kept until the save.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // The old pointer belonged to the window just closed, so the grid has to be taken from the new
    // one.
    g = w->StaffGrid;
    EXPECT_EQ(g->item(0, OrderStaffPage::ColFix)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(0, OrderStaffPage::ColCost)->text(), MoneyToStr(Money::fromDouble(1000)));
    EXPECT_TRUE(g->item(0, OrderStaffPage::ColEnd)->text().endsWith(QStringLiteral("  18:30")));
    // The remove button works on the current row, so a row is made current first. The answer is
    // put in place before the click because the handler runs inside click() and would ask before
    // the next line is reached.
    g->setCurrentCell(0, OrderStaffPage::ColName);
    dialogs.answers = {true};
    w->StaffPageUnit->RemoveStaffBtn->click();
    EXPECT_TRUE(w->Model().record.Staff.isEmpty());
    // The member has left the record, yet his row is still in the table: removal is held in the
    // window until a save.
    EXPECT_EQ(booked(), 1);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(booked(), 1);

    // This opening starts from the stored booking the second window left untouched. The same
    // removal followed by OKBtn deletes the row, so the save is what makes the difference.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->StaffGrid->setCurrentCell(0, OrderStaffPage::ColName);
    dialogs.answers = {true};
    w->StaffPageUnit->RemoveStaffBtn->click();
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(booked(), 0);
}

// A member's service is picked from the list its cell opens ("Выбор вида
// услуги"); "Нет услуги" takes it, his times and cost away and empties that
// service on the order.
TEST_P(OrderPagesWindows, StaffServiceIsPickedFromTheListAndNoServiceCleansIt)
{
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20));
    moversOfPerformer(r);
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    pagesSettle();
    QTableWidget* g = w->StaffGrid;
    ASSERT_EQ(g->rowCount(), 2);
    tick(g, 0, OrderStaffPage::ColFix);
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    // Remembered so that the choice made in the list below is certain to differ from the service
    // the member came with.
    const QString first = w->Model().record.Staff[0].serviceName;
    ASSERT_FALSE(first.isEmpty());
    // Looks through the open child windows for the list. Null means that none is open, which the
    // test uses after each choice to show that the list has closed.
    const auto pickList = [&]() -> TRouteBaseForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* b = qobject_cast<TRouteBaseForm*>(c))
                return b;
        return nullptr;
    };
    const auto clickService = [&] {
        EXPECT_FALSE(g->item(0, OrderStaffPage::ColService)->flags() & Qt::ItemIsEditable);
        const QRect cell = g->visualRect(g->model()->index(0, OrderStaffPage::ColService));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        pagesSettle();
    };
    clickService();
    TRouteBaseForm* list = pickList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Выбор вида услуги"));
    ASSERT_TRUE(list->NoneBtn->isVisibleTo(list));
    EXPECT_EQ(list->NoneBtn->text(), QStringLiteral("Нет услуги"));
    // Another service chosen.
    QString other;
    // The loop ends at the first entry that differs from the member's service, because other is
    // then no longer empty. Without that condition the last differing entry would end up current.
    for (int i = 0; i < list->Route->count() && other.isEmpty(); ++i)
        if (list->Route->item(i)->text() != first) {
            other = list->Route->item(i)->text();
            list->Route->setCurrentRow(i);
        }
    ASSERT_FALSE(other.isEmpty());
    list->SelectBtn->click();
    pagesSettle();
    EXPECT_EQ(pickList(), nullptr);
    EXPECT_EQ(g->item(0, OrderStaffPage::ColService)->text(), other);
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].serviceName, other);
    // "Нет услуги".
    clickService();
    // The earlier list closed when its choice was made, so its pointer is stale and the new window
    // is looked up again.
    list = pickList();
    ASSERT_NE(list, nullptr);
    list->NoneBtn->click();
    pagesSettle();
    EXPECT_EQ(pickList(), nullptr);
    EXPECT_TRUE(g->item(0, OrderStaffPage::ColService)->text().isEmpty());
    // The member himself stays on the order: the record still holds one entry, now without a
    // service and at no cost.
    ASSERT_EQ(w->Model().record.Staff.size(), 1);
    EXPECT_EQ(w->Model().record.Staff[0].cost, Money());
    // The service may keep its row in the record; what matters is that the row has quantity 0 and
    // no money, so it adds nothing to the order's sums.
    for (const OrderServiceRow& s : w->Model().record.Services)
        if (s.serviceName == other) {
            EXPECT_EQ(s.count, 0);
            EXPECT_EQ(s.client, Money());
        }
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
}

// Follows one service from the grid to the table and back. It is ticked, given a fractional
// quantity and saved, then set to 0 twice: once in a window closed without saving, which keeps the
// stored row, and once with a save, which deletes it.
TEST_P(OrderPagesWindows, ServicesTickedAndCountedInTheGridAreStoredWithTheSave)
{
    // The order starts without services, so each stored row counted below comes from the grid, and
    // the total row shows the cost of "Услуга 2" alone.
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20), [](OrderRecord& o) { o.Services.clear(); });
    const int id = r.ID;
    priceServiceTwo(r);
    const auto taken = [&] {
        return scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ServicePage);
    QTableWidget* g = w->ServiceGrid;
    // Every active service, then "ИТОГО"; only the tick and the quantity edit.
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColName)->text(), QStringLiteral("Услуга 2"));
    EXPECT_EQ(g->item(5, OrderServicesPage::ColName)->text(), QStringLiteral("ИТОГО"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientPrice)->text(), MoneyToStr(Money::fromDouble(150)));
    EXPECT_FALSE(g->item(1, OrderServicesPage::ColClientPrice)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(5, OrderServicesPage::ColCount)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(g->item(1, OrderServicesPage::ColCount)->flags() & Qt::ItemIsEditable);

    // A click on "Ставка" of a quantity 0 opens the quantity empty; left
    // empty it is 0 again.
    g->setFocus();
    // The point lies 12 pixels right of the middle of the cell. The click has to open the quantity
    // without ticking the row: a tick would make the quantity 1, and the editor would not be
    // empty.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualItemRect(g->item(0, OrderServicesPage::ColFix)).center() + QPoint(12, 0));
    // The grid's editor is a child widget that takes the focus when it opens, so it is found as
    // the focus widget. The cast gives null if the focus is elsewhere, hence the ASSERT before it
    // is used.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClick(editor, Qt::Key_Return);
    pagesSettle();
    EXPECT_EQ(g->item(0, OrderServicesPage::ColCount)->text(), QStringLiteral("0"));

    // A tick on 0 makes it 1 at the rates' price; letters are not typed.
    tick(g, 1, OrderServicesPage::ColFix);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(150)));
    EXPECT_EQ(g->item(5, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(150)));
    // The refused letter leaves the former quantity standing; it does not reset it to 0.
    typeInto(g, 1, OrderServicesPage::ColCount, QStringLiteral("x"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1"));
    // The comma is the decimal separator here. At 150 to the client and 100 to the performer, 1,5
    // gives 1,5 x 150 = 225 and 1,5 x 100 = 150, and the total row follows with 225.
    typeInto(g, 1, OrderServicesPage::ColCount, QStringLiteral("1,5"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1,5"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColWorkerCost)->text(), MoneyToStr(Money::fromDouble(150)));
    EXPECT_EQ(g->item(5, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(225)));
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(taken(), 1);
    ASSERT_EQ(w->ServiceGrid->rowCount(), 6);
    w->CloseWindow();
    pagesSettle();

    // Opened again: the same; set back to 0 and closed without saving: kept.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->ServiceGrid;
    EXPECT_EQ(g->item(1, OrderServicesPage::ColCount)->text(), QStringLiteral("1,5"));
    EXPECT_EQ(g->item(1, OrderServicesPage::ColFix)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(225)));
    typeInto(g, 1, OrderServicesPage::ColCount, QStringLiteral("0"));
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(taken(), 1);

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    typeInto(w->ServiceGrid, 1, OrderServicesPage::ColCount, QStringLiteral("0"));
    w->OKBtn->click();
    pagesSettle();
    // A quantity of 0 is stored as no row at all, not as a row holding 0.
    EXPECT_EQ(taken(), 0);
}

// The quantity belongs to the order and the price to the rates: changing the vehicle type or the
// tariff must keep the 2 taken and price it anew, replacing the 200 the order was stored at.
TEST_P(OrderPagesWindows, TheServicesGridShowsThePricesOfAnotherVehicleTypeAndTariff)
{
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20));
    // "Услуга 2" taken twice at 100.
    ASSERT_EQ(r.Services[1].count, 2);
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    const int service2 = r.Services[1].serviceId;
    // Returns the new row's id, because the rows depend on each other: a tariff needs the id of
    // its vehicle type, and a rate needs the id of its tariff. They have to be inserted in that
    // order.
    auto insert = [&](const QString& sql, const QList<QPair<QString, QVariant>>& binds) {
        db::Query q(ctx.db(), sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.exec();
        return int(q.lastInsertId());
    };
    const int van = insert(QStringLiteral("insert into ТС (Наименование, Активно) values ('Фургон', :A)"), {{QStringLiteral("A"), yes()}});
    const QString tariff = QStringLiteral("insert into Тарифы (ТипТС_ID, Тариф, Активно) values (:T, :N, :A)");
    const QString rate = QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, :C, 0)");
    // Both tariffs belong to the van, but their rates differ in ТипТС_ID: the first names the van,
    // the second holds 0. The price of 170 must be found for the van all the same.
    for (const auto& [name, typeId, price] : {std::tuple{QStringLiteral("Тариф Ф"), van, 150}, {QStringLiteral("Тариф Ф2"), 0, 170}}) {
        const int t = insert(tariff, {{QStringLiteral("T"), van}, {QStringLiteral("N"), name}, {QStringLiteral("A"), yes()}});
        insert(rate, {{QStringLiteral("S"), service2}, {QStringLiteral("T"), typeId}, {QStringLiteral("R"), t}, {QStringLiteral("C"), price}});
    }

    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    QTableWidget* g = w->ServiceGrid;
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(200)));
    // An ASSERT inside a lambda leaves only the lambda. If the item is missing, the test goes on
    // and the price checks after the call fail as well.
    auto pick = [](QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        pagesSettle();
    };
    struct Step {
        QComboBox* box;
        QString item;
        double price;
    };
    // The type comes first, as the tariffs belong to it. Picking "Фургон" alone must already give
    // the price of "Тариф Ф", 2 x 150 = 300; picking "Тариф Ф2" after it gives 2 x 170 = 340.
    for (const Step& s : {Step{w->AutoType, QStringLiteral("Фургон"), 150}, Step{w->TarifName, QStringLiteral("Тариф Ф2"), 170}}) {
        pick(s.box, s.item);
        ASSERT_EQ(g->rowCount(), 6) << s.item.toStdString();
        EXPECT_EQ(g->item(1, OrderServicesPage::ColClientPrice)->text(), MoneyToStr(Money::fromDouble(s.price))) << s.item.toStdString();
        EXPECT_EQ(g->item(1, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(2 * s.price))) << s.item.toStdString();
        // The other services have no price for the new rates.
        EXPECT_EQ(g->item(5, OrderServicesPage::ColClientCost)->text(), MoneyToStr(Money::fromDouble(2 * s.price)))
            << s.item.toStdString();
    }
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
}

// Adding a member from the picker only lists him in the grid; the tick on his row books him, and
// the save stores that booking. The order is then opened again to see that the picker leaves out
// those already listed.
TEST_P(OrderPagesWindows, StaffAddedFromThePickerIsBookedWithTheSave)
{
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20));
    const int id = r.ID;
    moversOfPerformer(r, {QStringLiteral("Грузчик 1")});
    // Written before the window and its picker are opened, so that the picker's list is filled
    // with the number in place.
    exec(QStringLiteral("update Персонал set ИНН='770012345678' where ФИО='Грузчик 3'"));
    const auto booked = [&] {
        return scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };
    const auto picker = [&]() -> TSelectStaffForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* p = qobject_cast<TSelectStaffForm*>(c))
                return p;
        return nullptr;
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    ASSERT_EQ(w->StaffGrid->rowCount(), 1);
    // Emitting the signal runs the handler even if the button is disabled or hidden, where click()
    // on a disabled button would do nothing.
    Q_EMIT w->StaffPageUnit->AddStaffBtn->clicked();
    pagesSettle();
    TSelectStaffForm* p = picker();
    ASSERT_NE(p, nullptr);
    // The member listed already is not offered; the INN finds a member.
    EXPECT_EQ(p->List->rowCount(), 2);
    // The digits stand in the middle of 770012345678, so the search has to match any part of the
    // number and not just its start.
    p->List->SearchEdit->setText(QStringLiteral("4567"));
    EXPECT_EQ(p->List->shownRowCount(), 1);
    // No row is made current here: the one row the search leaves is the one taken.
    p->SelectBtn->click();
    pagesSettle();
    EXPECT_EQ(picker(), nullptr);
    ASSERT_EQ(w->StaffGrid->rowCount(), 2);
    EXPECT_EQ(w->StaffGrid->item(1, OrderStaffPage::ColName)->text(), QStringLiteral("Грузчик 3"));
    // His service comes with him from the picker; nobody has chosen it in the grid.
    EXPECT_EQ(w->StaffGrid->item(1, OrderStaffPage::ColService)->text(), QStringLiteral("Услуга 3"));
    tick(w->StaffGrid, 1, OrderStaffPage::ColFix);
    EXPECT_EQ(w->StaffGrid->item(1, OrderStaffPage::ColCost)->text(), MoneyToStr(Money::fromDouble(1000)));
    // The staff menu holds both commands.
    EXPECT_EQ(w->StaffPageUnit->StaffAddItem->text(), QStringLiteral("Добавить"));
    EXPECT_EQ(w->StaffPageUnit->StaffRemoveItem->text(), QStringLiteral("Удалить"));
    w->OKBtn->click();
    pagesSettle();
    // Two members are listed but one row is stored, since "Грузчик 1" was never ticked.
    EXPECT_EQ(booked(), 1);

    // Once booked he is not offered again.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->StaffGrid->rowCount(), 2);
    Q_EMIT w->StaffPageUnit->AddStaffBtn->clicked();
    pagesSettle();
    p = picker();
    ASSERT_NE(p, nullptr);
    // With one member listed the picker offered two; with two listed it offers one.
    EXPECT_EQ(p->List->rowCount(), 1);
    p->CancelBtn->click();
    pagesSettle();
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, TheServicesCatalogueOpensFromTheServicesPageAndItsChangesShow)
{
    // The stored setting and the option held in ctx are set to the same value, both before the
    // window is opened.
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    const int id = storedOrder(6);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ServicePage);
    // Kept as the base for the later check, so the test does not depend on how many services the
    // samples hold.
    const int rows = w->ServiceGrid->rowCount();
    ASSERT_GT(rows, 1);
    Q_EMIT w->ServicesPageUnit->TarificationServiceBtn->clicked();
    pagesSettle();
    TServiceManagerForm* catalogue = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (auto* s = qobject_cast<TServiceManagerForm*>(c))
            catalogue = s;
    ASSERT_NE(catalogue, nullptr);
    // A service stored there shows in the grid; the order is not changed by it.
    exec(QStringLiteral("insert into Услуги (Услуга, Активно) values ('А-сборка', :A)"), {{QStringLiteral("A"), yes()}});
    // The service was inserted by plain SQL, so the window learns of it only from this message,
    // addressed to it by Ref(). The message has to be put before TakeOrderSlotsNow, which makes
    // the window take it at once.
    ctx.exchange().Put(w->Ref(), 46, QStringLiteral("_update_"));
    w->TakeOrderSlotsNow();
    pagesSettle();
    ASSERT_EQ(w->ServiceGrid->rowCount(), rows + 1);
    // The name sorts before "Услуга ...", so the new service takes row 0 and the others move down
    // by one. Rows must not be remembered by number across such a refresh.
    EXPECT_EQ(w->ServiceGrid->item(0, OrderServicesPage::ColName)->text(), QStringLiteral("А-сборка"));
    EXPECT_FALSE(w->Model().Changed());
    catalogue->CloseWindow();
    w->CloseWindow();
    pagesSettle();
}

// An order that is over, opened by a user who may not change such orders:
// its data are locked, and so is the services grid, whose ticks and
// quantities decide the order's money; what the grid shows is not stored.
TEST_P(OrderPagesWindows, TheServicesOfAnOrderThatIsOverAreLockedWithoutTheRightToChangeIt)
{
    // With the services cleared, a row found in УчетУслуг after the save could come only from the
    // tick made below.
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 10), [](OrderRecord& o) {
        o.End = QDateTime(QDate(2024, 5, 10), QTime(18, 0));
        o.Services.clear();
    });
    const int id = r.ID;
    priceServiceTwo(r);
    // The right is withdrawn once the order is stored and before the window is opened, so the
    // window works out its locks without it.
    ctx.rights().ACCESS_ORDER_CHANGE = false;

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // The window stores (notes and marks), its data are locked.
    EXPECT_FALSE(w->SaveBtn->isHidden());
    EXPECT_FALSE(w->Summ->isEnabled());
    w->Pager->setCurrentWidget(w->ServicePage);
    QTableWidget* g = w->ServiceGrid;
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_FALSE(g->item(1, OrderServicesPage::ColFix)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(g->item(1, OrderServicesPage::ColCount)->flags() & Qt::ItemIsEditable);

    // A tick that reaches the grid anyway changes nothing that is stored.
    tick(g, 1, OrderServicesPage::ColFix);
    pagesSettle();
    // The grid goes back to what the record holds, so the user does not see a service that would
    // not be stored.
    EXPECT_EQ(g->item(1, OrderServicesPage::ColFix)->checkState(), Qt::Unchecked);
    // The note gives the save something to write. The same save must store it and leave the
    // services out, which shows that the lock covers the data and not the whole window.
    w->Comment->setPlainText(QStringLiteral("после окончания"));
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), id}}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where ID=:O and Заметки=:N"),
                     {{QStringLiteral("O"), id}, {QStringLiteral("N"), QStringLiteral("после окончания")}}),
              1);
    w->CloseWindow();
    pagesSettle();
}

// A paid order opened by a user who may not change the money of paid orders:
// its money is locked, and so are the services, which decide it; a service
// was stored while the order's sum the lock kept left it out.
TEST_P(OrderPagesWindows, TheServicesOfAPaidOrderAreLockedWithItsMoney)
{
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20), [](OrderRecord& o) {
        o.Services.clear();
        paidOn(o, QDate(2024, 5, 14));
    });
    const int id = r.ID;
    priceServiceTwo(r);
    ctx.rights().ACCESS_PAID_EDIT = false;
    // scalar gives a whole number, so the sum is multiplied by 100 to keep its two decimals:
    // 1234.56 is compared as 123456.
    const auto sum = [&] {
        return scalar(QStringLiteral("select Сумма*100 from Оплата where Заказ_ID=:O"), {{QStringLiteral("O"), id}});
    };
    const qlonglong before = sum();

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Summ->isEnabled());
    w->Pager->setCurrentWidget(w->ServicePage);
    QTableWidget* g = w->ServiceGrid;
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_FALSE(g->item(1, OrderServicesPage::ColFix)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(g->item(1, OrderServicesPage::ColCount)->flags() & Qt::ItemIsEditable);
    tick(g, 1, OrderServicesPage::ColFix);
    pagesSettle();
    w->Comment->setPlainText(QStringLiteral("оплачен"));
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), id}}), 0);
    // The sum must match as well as the count of rows: a service stored without its money, or
    // money without its service, would leave the two apart.
    EXPECT_EQ(sum(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы where ID=:O and Заметки=:N"),
                     {{QStringLiteral("O"), id}, {QStringLiteral("N"), QStringLiteral("оплачен")}}),
              1);
    w->CloseWindow();
    pagesSettle();
}

// A paid order opened by a user who may not change the money of paid orders:
// the staff booked on it are priced into its services and its sums, and are
// locked with its money.
TEST_P(OrderPagesWindows, TheStaffOfAPaidOrderAreLockedWithItsMoney)
{
    const OrderRecord r = storedServiceOrder(QDate(2024, 5, 20), [](OrderRecord& o) { paidOn(o, QDate(2024, 5, 14)); });
    const int id = r.ID;
    moversOfPerformer(r);
    ctx.rights().ACCESS_PAID_EDIT = false;
    const auto services = [&] {
        // Packs the number of rows and their total quantity into one number: two rows with
        // quantities 1 and 2 give 2000000 + 300 = 2000300. The parts stay apart while the
        // quantities add up to less than 10000. Without coalesce an order with no services would
        // give null, as the sum over no rows is null.
        return scalar(QStringLiteral("select count(*)*1000000 + coalesce(sum(КолВо*100), 0) from УчетУслуг where Заказ_ID=:O"),
                      {{QStringLiteral("O"), id}});
    };
    const qlonglong before = services();

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->StaffPage);
    QTableWidget* g = w->StaffGrid;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_FALSE(g->item(0, OrderStaffPage::ColFix)->flags() & Qt::ItemIsUserCheckable);
    tick(g, 0, OrderStaffPage::ColFix);
    pagesSettle();
    w->SaveBtn->click();
    pagesSettle();
    // Both tables are checked because a booking also counts in the services: the tick must neither
    // book the member nor change a quantity there.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), id}}), 0);
    EXPECT_EQ(services(), before);
    w->CloseWindow();
    pagesSettle();
}
