// The order page's field menus and links driven through their controls: the
// cards of the chosen entries, the contracts, the payment documents, the
// addresses and route, the dates, the source, dispatcher and tariff menus.

#include "OrderMainPageWindowFixture.h"

// Walks one new order window from chosen entries through their cards, then the lock, a missing
// right and "Отменить". The steps build on each other: the cards need the entries picked at the
// start, and the clearing at the end needs the lock taken off and the right given back.
TEST_P(OrderPageWindows, TheFieldMenusOpenTheCardsOfTheChosenEntriesAndFollowTheLock)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // The windows opened from an order window carry its tag in their names, so a lookup by name
    // finds the card this window opened and not one of another order.
    const QString tag = QString::number(w->Tag);
    pagewin::pick(w->ClientName, "Клиент 1");
    w->ALLTC->setChecked(true);
    pagewin::pick(w->WorkerName, "Исполнитель 1");
    // Only the performer was picked; his vehicle and contact came with him. The cards opened below
    // rely on both.
    ASSERT_EQ(w->AutoCombo->currentText(), "ГАЗель [А001ВС]");
    ASSERT_EQ(w->AgentCombo->currentText(), "Агент 1");
    const int vehicle = idOf("Авто", "Номер", "А001ВС");

    EXPECT_TRUE(pagewin::runItem(w, w->OpenWorkerMenu, w->WorkerMenu, "Карточка исполнителя"));
    auto* performer = window<TWorkerEditForm>("WorkerCardForm" + tag);
    ASSERT_NE(performer, nullptr);
    EXPECT_EQ(performer->WorkerName->text(), "Исполнитель 1");
    EXPECT_TRUE(pagewin::runItem(w, w->OpenAgentMenu, w->AgentMenu, "Карточка контакта"));
    auto* agent = window<TAgentEditForm>("AgentCardForm" + tag);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->AgentName->text(), "Агент 1");
    EXPECT_TRUE(pagewin::runItem(w, w->OpenAutoMenu, w->AutoMenu, "Карточка транспорта"));
    auto* car = window<TAutoEditForm>("TransportCardForm" + tag);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->AutoName->text(), "ГАЗель");
    EXPECT_TRUE(pagewin::runItem(w, w->OpenClientFaceMenu, w->ClientFaceMenu, "Карточка заказчика"));
    EXPECT_NE(window<TCustomerEditForm>("CustomerCardForm" + tag), nullptr);
    // A new driver goes with the chosen vehicle of the performer.
    EXPECT_TRUE(pagewin::runItem(w, w->OpenDriverMenu, w->DriverMenu, "Создать"));
    auto* driver = window<TDriverEditForm>("OrderNewDriverForm" + tag);
    ASSERT_NE(driver, nullptr);
    // The vehicle is passed on by its ID, not by the text shown in the field.
    EXPECT_EQ(driver->Auto_ID, vehicle);
    // Nothing chosen: no card to open.
    EXPECT_FALSE(pagewin::runItem(w, w->OpenDriverMenu, w->DriverMenu, "Карточка водителя"));
    EXPECT_FALSE(pagewin::runItem(w, w->OpenTrailerMenu, w->TrailerMenu, "Карточка прицепа"));

    // A locked order opens the cards but changes nothing.
    w->Model().locks.order = true;
    for (const char* caption : {"Создать", "Выбрать исполнителя", "Справочник исполнителей", "Отменить"})
        EXPECT_FALSE(pagewin::runItem(w, w->OpenWorkerMenu, w->WorkerMenu, caption)) << caption;
    EXPECT_FALSE(pagewin::runItem(w, w->OpenClientMenu, w->ClientMenu, "Отменить"));
    EXPECT_EQ(w->Model().record.WorkerName, "Исполнитель 1");
    w->Model().locks.order = false;
    // Without the right to the performers' catalogue its items are off.
    ctx.rights().ACCESS_EDITOR_WRK = false;
    EXPECT_FALSE(pagewin::runItem(w, w->OpenWorkerMenu, w->WorkerMenu, "Создать"));
    EXPECT_FALSE(pagewin::runItem(w, w->OpenAgentMenu, w->AgentMenu, "Создать"));
    ctx.rights().ACCESS_EDITOR_WRK = true;

    // "Отменить": the vehicle with its trailer and driver, then the performer.
    EXPECT_TRUE(pagewin::runItem(w, w->OpenAutoMenu, w->AutoMenu, "Отменить"));
    EXPECT_EQ(w->Model().record.AutoCombo, "");
    EXPECT_EQ(w->Model().record.TrailerLabel, "");
    EXPECT_EQ(w->AutoCombo->currentText(), "");
    EXPECT_EQ(w->Model().record.WorkerName, "Исполнитель 1");
    EXPECT_TRUE(pagewin::runItem(w, w->OpenAgentMenu, w->AgentMenu, "Отменить"));
    // The field and the record differ here on purpose: the list shows its "(нет)" entry, while the
    // record holds an empty text.
    EXPECT_EQ(w->AgentCombo->currentText(), "(нет)");
    EXPECT_EQ(w->Model().record.AgentCombo, "");
    EXPECT_TRUE(pagewin::runItem(w, w->OpenWorkerMenu, w->WorkerMenu, "Отменить"));
    EXPECT_EQ(w->Model().record.WorkerName, "");
    EXPECT_EQ(w->WorkerName->currentText(), "");
    // The contacts belonged to the performer, so the list itself is emptied, not just its choice.
    // The client's contact persons go the same way below.
    EXPECT_EQ(w->AgentCombo->count(), 0);
    EXPECT_TRUE(pagewin::runItem(w, w->OpenClientMenu, w->ClientMenu, "Отменить"));
    EXPECT_EQ(w->Model().record.ClientName, "");
    EXPECT_EQ(w->ClientFaceCombo->count(), 0);
    // Picking and clearing happened in the window only. Rows without a client are left out of the
    // count, so this looks only for an order stored with the client that was picked.
    EXPECT_EQ(scalar("select count(*) from Заказы where Клиент_ID<>0"), 0);
    // Set before the window is closed, so that a question asked about the unsaved order finds its
    // answer ready.
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// Follows a performer from the selection window back into the order, then shows that a new contact
// for him is refused by the command itself. The item stays enabled, unlike when the right to the
// catalogue is missing.
TEST_P(OrderPageWindows, APerformerPickedFromTheMenuIsChosenAndAVerifiedOnesContactIsRefused)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // "Поиск клиента" of the client's menu opens the client search.
    EXPECT_TRUE(pagewin::runItem(w, w->OpenClientMenu, w->ClientMenu, "Поиск клиента"));
    EXPECT_NE(window<TClientSearchForm>(QString()), nullptr);
    w->ALLTC->setChecked(true);
    EXPECT_TRUE(pagewin::runItem(w, w->OpenWorkerMenu, w->WorkerMenu, "Выбрать исполнителя"));
    auto* picker = window<TSelectWorkerForm>("SelectWorkerForm" + QString::number(w->Tag));
    ASSERT_NE(picker, nullptr);
    picker->WorkerSearch->setText("Исполнитель 2");
    picker->Search();
    picker->SelectBtnClick();
    pagewin::settle();
    // The choice must reach both the record and the field; the vehicle checked next shows that the
    // performer's dependent fields were refilled as well, as after a pick from the list.
    EXPECT_EQ(w->Model().record.WorkerName, "Исполнитель 2");
    EXPECT_EQ(w->WorkerName->currentText(), "Исполнитель 2");
    EXPECT_EQ(w->AutoCombo->currentText(), "ГАЗель [А002ВС]");

    // A verified performer takes no new contact from a user who may not.
    exec("update Исполнители set Verified=:V where Исполнитель='Исполнитель 2'", {{"V", yes()}});
    ctx.options().system.EnableCheckWorkers = true;
    ctx.rights().ACCESS_VERIFIED_EDIT = false;
    // Earlier messages are dropped so that the list of titles holds the refusal alone.
    dialogs.clear();
    EXPECT_TRUE(pagewin::runItem(w, w->OpenAgentMenu, w->AgentMenu, "Создать"));
    EXPECT_EQ(dialogs.titles(), QStringList{"Отсутствует право"});
    EXPECT_EQ(window<TAgentEditForm>("OrderNewAgentForm" + QString::number(w->Tag)), nullptr);
    ctx.rights().ACCESS_VERIFIED_EDIT = true;
    EXPECT_TRUE(pagewin::runItem(w, w->OpenAgentMenu, w->AgentMenu, "Создать"));
    EXPECT_NE(window<TAgentEditForm>("OrderNewAgentForm" + QString::number(w->Tag)), nullptr);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The link is tried on a new order first and then on a stored one. The invoice is written straight
// to the database and tied to the order before the window loads it, since the link's text is
// expected as soon as the window is open.
TEST_P(OrderPageWindows, TheInvoiceLinkOfAStoredOrderOpensItsPaymentDocuments)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // A new order has no documents to show.
    EXPECT_FALSE(w->AccountNumberLabel->isVisible());
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
    OrderRecord r = samples->order(1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    const int order = r.ID;
    exec("insert into Платежи (ДатаДок, НомерДок, Постфикс, Фир_ID, СуммаДок) values (:D, 41, '', 0, 1000)",
         {{"D", QDateTime(QDate(2024, 5, 2), QTime(0, 0))}});
    // The highest ID is the payment document inserted just above, as nothing else adds one in
    // between.
    const int invoice = int(scalar("select max(ID) from Платежи"));
    exec("update Заказы set Счет_ID=:S where ID=:ID", {{"S", invoice}, {"ID", order}});

    w = commands->LoadOrder(order, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->AccountNumberLabel->isVisible());
    // The text is put together from the document's row: number 41 and the date 2 May 2024, written
    // day first as 02.05.2024. The link's target "1" is what is sent back below in place of a real
    // click.
    EXPECT_TRUE(w->AccountNumberLabel->HTMLText().contains("<a href=\"1\">Счет <b>№ 41</b> от 02.05.2024</a>"))
        << w->AccountNumberLabel->HTMLText().toStdString();
    Q_EMIT w->AccountNumberLabel->linkActivated("1");
    pagewin::settle();
    EXPECT_NE(window<TPDLogForm>("OrderPDForm"), nullptr);
    w->CloseWindow();
    pagewin::settle();
}

// Enters an address on the unloading side and opens the route window from the loading side, so a
// mix-up of the two sides would show in the record.
TEST_P(OrderPageWindows, TheAddressMenusEnterAnAddressAndOpenTheRouteWindow)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const QString tag = QString::number(w->Tag);
    EXPECT_TRUE(pagewin::runItem(w, w->OpenUploadMenu, w->UploadMenu, "Ввод адреса"));
    auto* dialog = window<TKladrForm>("UnloadKladrForm" + tag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->WindowType, 2);
    // The semicolon is put in on purpose, as it parts the points of a route. "Тверь; Клин" has to
    // arrive as "Тверь, Клин", or the one address would count as two points.
    dialog->City->setText("Тверь; Клин");
    dialog->Street->setText("Советская");
    dialog->OKBtnClick();
    pagewin::settle();
    // The address comes in as one point: its ";" would part the route.
    EXPECT_FALSE(w->Unload->text().contains(';'));
    EXPECT_TRUE(w->Unload->text().contains("Тверь, Клин")) << w->Unload->text().toStdString();
    ASSERT_EQ(w->Model().record.Unload.size(), 1);
    EXPECT_EQ(w->Model().record.Unload[0], w->Unload->text());
    // The dialog was opened from the unloading menu, so the loading side must stay empty.
    EXPECT_EQ(w->Model().record.Load.size(), 0);

    // "Сложный маршрут" opens the route window while the route is simple.
    Q_EMIT w->OpenLoadMenu->clicked();
    EXPECT_TRUE(w->LoadRouteItem->isVisible());
    w->LoadMenu->hide();
    // The menu was hidden again, but its action can still be triggered; the route window does not
    // depend on the menu being on screen.
    w->LoadRouteItem->trigger();
    pagewin::settle();
    EXPECT_NE(window<TRouteEditForm>("RouteEditForm" + tag), nullptr);
    // Two loading points make the route complex. They are set in the model alone, and the next
    // opening of the menu hides the item, so it goes by the record and not by the text of the
    // field.
    w->Model().record.Load = QStringList{"Москва", "Химки"};
    Q_EMIT w->OpenLoadMenu->clicked();
    EXPECT_FALSE(w->LoadRouteItem->isVisible());
    w->LoadMenu->hide();
    // A locked route takes no address.
    w->Model().locks.order = true;
    EXPECT_FALSE(pagewin::runItem(w, w->OpenLoadMenu, w->LoadMenu, "Ввод адреса"));
    w->Model().locks.order = false;
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// An earlier order with contact details is written straight to the database, and a preorder of the
// same client takes them over. The item is tried without a client first, then with one.
TEST_P(OrderPageWindows, APreordersContactsAreFilledFromTheClientsEarlierOrder)
{
    const int client = idOf("Клиенты", "Организация", "Клиент 1");
    exec("insert into Заказы (Клиент_ID, Загрузка, Разгрузка) values (:C, 'Москва', 'Тверь')", {{"C", client}});
    const int earlier = int(scalar("select max(ID) from Заказы"));
    // Three of the four contact values are given; the unloading phone is missing on purpose. The
    // last code is no contact field, and the apostrophe in the name shows that such a text comes
    // through whole.
    const QList<QPair<QString, QString>> values = {{"$ПОГРУЗКА_ЛИЦО$", "Иванов"}, {"$ПОГРУЗКА_ТЕЛ$", "111"},
                                                   {"$РАЗГРУЗКА_ЛИЦО$", "О'Брайен"}, {"$ГП$", "ООО Склад"}};
    for (const auto& [code, value] : values)
        exec("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, (select ID from ИнфоПозиции where ИнфоКод=:K), :V)",
             {{"O", earlier}, {"K", code}, {"V", value}});
    TOrderForm* w = commands->NewPreorder(ctx.caches().Firms.DefaultFirm);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Model().preorder());
    // Without a client there is nothing to fill from.
    Q_EMIT w->OpenLoadFaceMenu->clicked();
    EXPECT_FALSE(TOrderForm::MenuItem(w->DraftPopupMenu, "Заполнить все")->isEnabled());
    w->DraftPopupMenu->hide();
    pagewin::pick(w->ClientName, "Клиент 1");
    w->UnloadFacePhone->setText("222");
    // setText does not emit textEdited, so the signal is sent by hand to make the phone count as
    // typed by the user.
    Q_EMIT w->UnloadFacePhone->textEdited("222");
    // Loading and unloading share one menu. It is opened from the unloading side here, yet the
    // loading fields are expected to be filled too.
    EXPECT_TRUE(pagewin::runItem(w, w->OpenUnloadFaceMenu, w->DraftPopupMenu, "Заполнить все"));
    EXPECT_EQ(w->LoadFace->text(), "Иванов");
    EXPECT_EQ(w->LoadFacePhone->text(), "111");
    EXPECT_EQ(w->UnloadFace->text(), "О'Брайен");
    // The earlier order's empty phone overwrites, as all four are taken.
    EXPECT_EQ(w->UnloadFacePhone->text(), "");
    EXPECT_EQ(w->Model().record.LoadFace, "Иванов");
    EXPECT_EQ(w->Model().record.UnloadFace, "О'Брайен");
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The first half clicks into the text of the date field, the second sends enter and leave events
// to a menu link and calls the timer's handler by hand, so the test need not wait for the delay.
TEST_P(OrderPageWindows, AClickOnADateSelectsItsPartAndARestedLinkOpensItsMenu)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // The date field has to be on the page in front and laid out, or the click positions worked
    // out below would not fit it.
    w->Pager->setCurrentWidget(w->OrderPage);
    pagewin::settle();
    auto* edit = w->StartDate->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const QString text = edit->text();
    // The year takes characters 6 to 9 of the text, so the width of the first 8 ends in its
    // middle: for 20.05.2024 that is after "20.05.20". The few pixels added below keep the click
    // inside the year.
    const int yearAt = edit->fontMetrics().horizontalAdvance(text.left(8));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(yearAt + edit->textMargins().left() + 4, edit->height() / 2));
    pagewin::settle();
    EXPECT_EQ(w->StartDate->currentSection(), QDateTimeEdit::YearSection);
    EXPECT_EQ(edit->selectedText(), text.mid(6, 4));
    // Five pixels past the margin lies within the first characters, which are the day.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->textMargins().left() + 5, edit->height() / 2));
    pagewin::settle();
    EXPECT_EQ(w->StartDate->currentSection(), QDateTimeEdit::DaySection);
    EXPECT_EQ(edit->selectedText(), text.left(2));

    // A menu link opens its menu after the mouse rested on it, with the setting only.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w->OpenWorkerMenu, &enter);
    EXPECT_FALSE(w->OpenTimer->isActive());
    ctx.options().personal.FastMainMenu = true;
    QCoreApplication::sendEvent(w->OpenWorkerMenu, &enter);
    EXPECT_TRUE(w->OpenTimer->isActive());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w->OpenWorkerMenu, &leave);
    EXPECT_FALSE(w->OpenTimer->isActive());
    // The handler is called although the timer was stopped. That no menu opens shows that leaving
    // the link also forgets which menu was waiting.
    w->OpenTimerTimer();
    EXPECT_FALSE(w->WorkerMenu->isVisible());
    QCoreApplication::sendEvent(w->OpenWorkerMenu, &enter);
    w->OpenTimerTimer();
    EXPECT_TRUE(w->WorkerMenu->isVisible());
    w->WorkerMenu->hide();
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// One window goes through the source's menu items, the tariff's items and the rate search. Rights
// taken away on the way stay off, so a later step must not count on them.
TEST_P(OrderPageWindows, TheSourceDispatcherAndTariffMenusFollowTheSourceAndTheRights)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const QString tag = QString::number(w->Tag);
    pagewin::pick(w->OrderSourceCombo, "Диспетчер");
    QAction* disp = TOrderForm::MenuItem(w->SpecMenu, "Справочник диспетчеров");
    QAction* adv = TOrderForm::MenuItem(w->SpecMenu, "Справочник видов рекламы");
    ASSERT_TRUE(disp && adv);
    // Which of the two catalogues is offered is settled when the menu opens, so it is opened anew
    // after each change of the source or the right.
    Q_EMIT w->OpenSpecMenu->clicked();
    EXPECT_TRUE(disp->isVisible());
    EXPECT_FALSE(adv->isVisible());
    w->SpecMenu->hide();
    // Without the right to the dispatchers only "Отменить" is offered.
    ctx.rights().ACCESS_EDITOR_DSP = false;
    Q_EMIT w->OpenSpecMenu->clicked();
    EXPECT_FALSE(disp->isVisible());
    EXPECT_FALSE(adv->isVisible());
    w->SpecMenu->hide();
    // The right to the dispatchers is still off here; the advertising catalogue does not depend on
    // it and must appear all the same.
    pagewin::pick(w->OrderSourceCombo, "Реклама");
    Q_EMIT w->OpenSpecMenu->clicked();
    EXPECT_TRUE(adv->isVisible());
    EXPECT_FALSE(disp->isVisible());
    w->SpecMenu->hide();
    EXPECT_TRUE(pagewin::runItem(w, w->OpenSourceMenu, w->SourceMenu, "Отменить"));
    EXPECT_EQ(w->Model().record.OrderSourceCombo, "");
    EXPECT_EQ(w->OrderSourceCombo->currentText(), "");

    // The tariff: the default entry has no card; a new tariff goes with the type.
    ASSERT_GT(w->AutoType->count(), 0);
    // The type is picked first because the tariff list goes with it; its first entry is then the
    // default one, which has no card.
    pagewin::pick(w->AutoType, w->AutoType->itemText(0));
    ASSERT_EQ(w->TarifName->currentIndex(), 0);
    EXPECT_FALSE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Карточка тарифа"));
    EXPECT_TRUE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Создать"));
    EXPECT_NE(window<TTarifEditForm>("OrderNewTarifForm" + tag), nullptr);
    ctx.rights().ACCESS_EDITOR_FIX = false;
    EXPECT_FALSE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Создать"));

    // "Поиск ставки": an earlier order's route and sums become the order's.
    const int client = idOf("Клиенты", "Организация", "Клиент 1");
    // The earlier order's route holds two loading points in one text, parted by a semicolon. The
    // boolean is written through the dialect, as the test runs on more than one kind of database.
    exec("insert into Заказы (Клиент_ID, Загрузка, Разгрузка, Done) values (:C, 'Москва; Клин', 'Тверь', :D)",
         {{"C", client}, {"D", ctx.dialect().GetBool(false)}});
    exec("insert into Оплата (Заказ_ID, Сумма, СуммаИсполнителю) values (:O, 10000, 8000)",
         {{"O", scalar("select max(ID) from Заказы")}});
    pagewin::pick(w->ClientName, "Клиент 1");
    EXPECT_TRUE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Поиск ставки"));
    auto* rates = window<TTarifBaseForm>("TarifBaseForm" + tag);
    ASSERT_NE(rates, nullptr);
    // Only the order inserted above can be found, so the button below takes that row without one
    // being selected first.
    ASSERT_EQ(rates->Grid->rowCount(), 1);
    rates->SelectBtn->click();
    pagewin::settle();
    EXPECT_EQ(w->Model().record.Load, QStringList({"Москва", "Клин"}));
    EXPECT_EQ(w->Model().record.Unload, QStringList{"Тверь"});
    // The field shows the first point only, while the record keeps both, so the text of the field
    // alone does not tell the whole route.
    EXPECT_EQ(w->Load->text(), "Москва");
    // The database holds roubles and the check is in kopecks: 10000 × 100 = 1000000 for the
    // client's sum and 8000 × 100 = 800000 for the performer's.
    EXPECT_EQ(w->Model().record.Summ, Money::fromKopecks(1000000));
    EXPECT_EQ(w->Model().record.WorkerMoney, Money::fromKopecks(800000));
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The same kind of earlier order is prepared as for the rate search that succeeds, so that only
// the right decides whether rates are shown.
TEST_P(OrderPageWindows, TheRatesOfEarlierOrdersNeedTheirRight)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    const QString tag = QString::number(w->Tag);
    const int client = idOf("Клиенты", "Организация", "Клиент 1");
    exec("insert into Заказы (Клиент_ID, Загрузка, Разгрузка, Done) values (:C, 'Москва; Клин', 'Тверь', :D)",
         {{"C", client}, {"D", ctx.dialect().GetBool(false)}});
    exec("insert into Оплата (Заказ_ID, Сумма, СуммаИсполнителю) values (:O, 10000, 8000)",
         {{"O", scalar("select max(ID) from Заказы")}});
    pagewin::pick(w->ClientName, "Клиент 1");
    ctx.rights().ACCESS_ORDER_RATE = false;
    EXPECT_FALSE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Поиск ставки"));
    EXPECT_FALSE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Только ставки клиента"));
    // Nor by any other road.
    w->TarifSearch();
    pagewin::settle();
    EXPECT_EQ(window<TTarifBaseForm>("TarifBaseForm" + tag), nullptr);
    EXPECT_FALSE(w->Model().onlyClientTariffs);
    ctx.rights().ACCESS_ORDER_RATE = true;
    // With the right back and the data unchanged the window opens, which shows that it was the
    // right that held it back and not a lack of rates.
    EXPECT_TRUE(pagewin::runItem(w, w->OpenTarifMenu, w->TarifMenu, "Поиск ставки"));
    EXPECT_NE(window<TTarifBaseForm>("TarifBaseForm" + tag), nullptr);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// Opens the list of sources from an order window, brings the same list forward through the ribbon,
// and adds a source there. The list must have dropped its tie to the order window by then.
TEST_P(OrderPageWindows, AListBroughtForwardByTheRibbonNoLongerAnswersAnOrderWindow)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(pagewin::runItem(w, w->OpenSourceMenu, w->SourceMenu, "Справочник источников"));
    auto* sources = window<TSourceManagerForm>("SourceManagerForm");
    ASSERT_NE(sources, nullptr);
    // The number under which the list answers the order window; the exchange is read with the same
    // number at the end.
    EXPECT_EQ(sources->Prm, 27);
    // The open list, brought forward by the ribbon, works for nobody: a
    // source made there is not handed to the order window.
    ASSERT_TRUE(desk->RunCommand(cmd::SourceManagerBtn));
    // The ribbon must reuse the open window; a second list would have no tie to drop, and the test
    // would prove nothing.
    ASSERT_EQ(window<TSourceManagerForm>("SourceManagerForm"), sources);
    {
        // Has to be in place before the button is clicked, since the click does not return while
        // the modal input box is open. The inner block ends it as soon as the source is made.
        test::ModalAnswerer box([](QDialog* d) {
            if (auto* input = qobject_cast<TInputBoxForm*>(d)) {
                input->InputText->setText(QStringLiteral("Сайт"));
                input->OKBtn->click();
            } else {
                d->accept();
            }
        });
        sources->Body->NewBtn->click();
    }
    // Makes sure that the source was really added; otherwise the empty exchange below could simply
    // mean that nothing happened.
    EXPECT_EQ(scalar("select count(*) from Источники where Наименование='Сайт'"), 1);
    EXPECT_EQ(ctx.exchange().Get(w->Ref(), 27), QString());
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}
