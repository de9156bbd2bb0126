// The order page driven through its controls: a blacklisted client or driver
// chosen in the lists, the quick search boxes, the contact panel and the
// information grid with "Заполнить все", the address and cargo keys; and the
// windows of the order sources, advertising kinds and categories opened from
// the ribbon.

#include "OrderMainPageWindowFixture.h"

// Drives the order window through its own widgets and compares what a control shows, what the
// model's record holds and, where a write matters, what the database holds. Rows a test depends on
// are mostly written before the window opens, because its lists and information rows are filled
// from them. The fixture's dialogs object records the titles of questions and supplies scripted
// answers, while ModalAnswerer serves boxes that block inside a click. Tests that open an order
// set the default answer to yes before closing it, so a question raised by the closing cannot hold
// up the run.
KV_INSTANTIATE_DB_TEST(OrderPageWindows);

// A refused choice has to be undone in two places, the combo box and the record. The same test
// then shows that typing in the search boxes goes through the ordinary choice, so the record
// changes along with the combo box.
TEST_P(OrderPageWindows, BlacklistedChoicesAreUndoneAndTheSearchBoxesChoose)
{
    // Client 2 and driver 1 become blocked. Client 3 gets a tax number followed by a slash and a
    // second number; the search below types just the first ten digits, so a match on part of the
    // stored value is enough.
    exec("update Клиенты set Block=:B, BlockReason='Долги' where Организация='Клиент 2'", {{"B", yes()}});
    exec("update Клиенты set ИННКПП='7701234567/770101001' where Организация='Клиент 3'");
    exec("update Водители set Block=:B, BlockReason='Права' where Водитель='Водитель 1'", {{"B", yes()}});
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // Counted before any choice and compared at the end: choosing, refusing and searching must not
    // write an order.
    const qlonglong orders = scalar("select count(*) from Заказы");

    // Setting the index fires the same change handling as a user's pick, so the refusal has
    // already happened when this returns.
    pagewin::pick(w->ClientName, "Клиент 2");
    // The whole list is compared, not just the last title: if emptying the combo box ran the check
    // again and warned twice, this would fail.
    EXPECT_EQ(dialogs.titles(), QStringList{"Заблокирован"});
    EXPECT_EQ(w->ClientName->currentText(), "");
    EXPECT_EQ(w->Model().record.ClientName, "");
    // The contacts of the refused client must not stay behind in the contact list.
    EXPECT_EQ(w->ClientFaceCombo->count(), 0);
    dialogs.clear();

    // The search box: a part of a name in any case, then a tax number.
    ASSERT_TRUE(w->ClientSearch->isEnabled());
    w->ClientSearch->setFocus();
    // No Enter is sent, so the choice has to follow from the typing alone. The capitals match the
    // middle of "Клиент 1".
    pagewin::typeText(w->ClientSearch, "ИЕНТ 1");
    EXPECT_EQ(w->ClientName->currentText(), "Клиент 1");
    EXPECT_EQ(w->Model().record.ClientName, "Клиент 1");
    EXPECT_GT(w->ClientFaceCombo->count(), 0);
    // Typed keys are added to what the box holds; without the clearing the text searched would be
    // "ИЕНТ 17701234567".
    w->ClientSearch->clear();
    pagewin::typeText(w->ClientSearch, "7701234567");
    EXPECT_EQ(w->ClientName->currentText(), "Клиент 3");
    // Ctrl+Backspace empties the box.
    QTest::keyClick(w->ClientSearch, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(w->ClientSearch->text(), "");

    // The performer's box, and a blacklisted driver.
    w->WorkerSearch->setFocus();
    pagewin::typeText(w->WorkerSearch, "нитель 1");
    EXPECT_EQ(w->WorkerName->currentText(), "Исполнитель 1");
    // The list may lack this driver for the chosen performer. He is then added by hand, because
    // pick fails on a text it cannot find, and the refusal is what is being tested here.
    const int driver = w->DriverCombo->findText("Водитель 1");
    if (driver < 0) {
        w->DriverCombo->addItem("Водитель 1");
    }
    // Cleared after the possible addition, so that the last title below can come only from the
    // pick.
    dialogs.clear();
    pagewin::pick(w->DriverCombo, "Водитель 1");
    EXPECT_EQ(dialogs.lastTitle(), "Заблокирован");
    EXPECT_EQ(w->Model().record.DriverCombo, "");
    EXPECT_EQ(w->DriverCombo->currentText(), "");
    EXPECT_EQ(scalar("select count(*) from Заказы"), orders);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// "Поменять" of the address menus: the addresses and the two ends'
// parties change places; a party with no row of its pair gets one; the
// contact panel shows the exchanged side.
TEST_P(OrderPageWindows, ReverseSwapsTheEndsAndTheirParties)
{
    // The unloading contact has no position: the swap adds one.
    exec("delete from ИнфоПозиции where ИнфоКод='$РАЗГРУЗКА_ЛИЦО$'");
    // Opened after the deletion, so the record starts without a row for the unloading contact. The
    // row count further down relies on this.
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    pagewin::typeText(w->Load, "Москва");
    pagewin::typeText(w->Unload, "Тверь");
    // Focus in the loading address turns the contact panel to the loading side; what is typed into
    // the panel next therefore lands under $ГО$ and $ПОГРУЗКА_ЛИЦО$.
    w->Load->setFocus();
    pagewin::settle();
    ASSERT_TRUE(w->ContactPanel->isVisible());
    pagewin::typeText(w->GOGP, "ООО Груз");
    pagewin::typeText(w->ContactFace, "Иванов");
    // Taken after the typing, so that the one extra row expected later can be put down to the swap
    // alone.
    const int rows = int(w->Model().record.Info.size());
    // Both address menus hold an action of this same object name, so it is looked up inside its
    // own menu and not in the whole window.
    QAction* reverse = w->LoadMenu->findChild<QAction*>("ReverseBtn");
    ASSERT_NE(reverse, nullptr);
    ASSERT_NE(w->UploadMenu->findChild<QAction*>("ReverseBtn"), nullptr);
    EXPECT_EQ(reverse->text(), "Поменять");
    reverse->trigger();
    pagewin::settle();
    EXPECT_EQ(w->Load->text(), "Тверь");
    EXPECT_EQ(w->Unload->text(), "Москва");
    EXPECT_EQ(w->Model().record.Load.value(0), "Тверь");
    EXPECT_EQ(w->Model().record.Unload.value(0), "Москва");
    // The values move between fixed codes: $ГО$ held "ООО Груз" and $ГП$ nothing, so afterwards
    // $ГО$ is empty and $ГП$ holds the name. The rows themselves stay where they were.
    EXPECT_EQ(InfoValue(w->Model().record.Info, "$ГО$"), "");
    EXPECT_EQ(InfoValue(w->Model().record.Info, "$ГП$"), "ООО Груз");
    // The unloading contact had no row: it is added, with its position.
    ASSERT_EQ(int(w->Model().record.Info.size()), rows + 1);
    EXPECT_EQ(w->Model().record.Info.last().code, "$РАЗГРУЗКА_ЛИЦО$");
    EXPECT_EQ(w->Model().record.Info.last().value, "Иванов");
    // A positive id shows that the added row is tied to a position and does not carry a bare code.
    EXPECT_GT(w->Model().record.Info.last().positionId, 0);
    // Grid and record must grow together, because a grid row is addressed by the index of its
    // record row.
    EXPECT_EQ(w->InfoGrid->rowCount(), rows + 1);
    // The panel shows the loading side, now empty.
    EXPECT_EQ(w->GOGP->text(), "");
    // Back again.
    reverse->trigger();
    // The second swap must be the exact inverse of the first, including the party that had an
    // empty counterpart.
    pagewin::settle();
    EXPECT_EQ(w->Load->text(), "Москва");
    EXPECT_EQ(InfoValue(w->Model().record.Info, "$ГО$"), "ООО Груз");
    EXPECT_EQ(InfoValue(w->Model().record.Info, "$ПОГРУЗКА_ЛИЦО$"), "Иванов");
    EXPECT_EQ(InfoValue(w->Model().record.Info, "$РАЗГРУЗКА_ЛИЦО$"), "");
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// "Поменять" on a route of several points a side: the whole sides change
// places, each further point with its details, not only the first points.
TEST_P(OrderPageWindows, ReverseMovesEveryPointOfTheRoute)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    pagewin::typeText(w->Load, "Москва");
    pagewin::typeText(w->Unload, "Тверь");
    // A reference to the window's live record: the further point is put straight into it, while
    // the first point of each side was typed. Loading now reads Москва, Химки and unloading reads
    // Тверь.
    OrderRecord& r = w->Model().record;
    r.Load << "Химки";
    OrderRoutePoint second;
    // Row 2 is the second address of its side, here Химки, and kind 1 marks the loading side. The
    // point's details are found by this pair, so the swap has to keep it in step with the address
    // lists.
    second.row = 2;
    second.kind = 1;
    second.organisation = "ООО Склад Химки";
    second.contact = "Петров";
    r.Route = {second};
    w->LoadMenu->findChild<QAction*>("ReverseBtn")->trigger();
    pagewin::settle();
    EXPECT_EQ(w->Load->text(), "Тверь");
    EXPECT_EQ(w->Unload->text(), "Москва");
    EXPECT_EQ(w->Model().record.Load, QStringList({"Тверь"}));
    // Had only the first points been exchanged, Химки would still stand under loading, after
    // Тверь.
    EXPECT_EQ(w->Model().record.Unload, QStringList({"Москва", "Химки"}));
    ASSERT_EQ(w->Model().record.Route.size(), 1);
    // Only the kind turns, from 1 to 2. The row stays 2, since Химки is second on its new side as
    // well, and the organisation travels with it.
    EXPECT_EQ(w->Model().record.Route[0].kind, 2);
    EXPECT_EQ(w->Model().record.Route[0].row, 2);
    EXPECT_EQ(w->Model().record.Route[0].organisation, "ООО Склад Химки");
    // Back again: as it was.
    w->UploadMenu->findChild<QAction*>("ReverseBtn")->trigger();
    pagewin::settle();
    EXPECT_EQ(w->Model().record.Load, QStringList({"Москва", "Химки"}));
    EXPECT_EQ(w->Model().record.Unload, QStringList({"Тверь"}));
    ASSERT_EQ(w->Model().record.Route.size(), 1);
    EXPECT_EQ(w->Model().record.Route[0].kind, 1);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// "Цветовые акценты полей" (on by default): the fields show their group's
// ground on the window as drawn, not only in their palette (the window's
// style sheet paints fields white over any palette).
TEST_P(OrderPageWindows, TheFieldsShowTheirGroupsGround)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    pagewin::settle();
    // The sheet the program gives every window.
    if (w->styleSheet().isEmpty())
        w->setStyleSheet(ui::WindowStyleSheet(CurrentColors{}));
    // grab() renders the widget with the style sheet applied, which the palette alone would not
    // tell. The pixel is taken at half the width and 4 pixels down, inside the frame and above the
    // line of text.
    const auto ground = [](QWidget* f) {
        const QImage shot = f->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 4);
    };
    // One field stands for each coloured group, with the ground expected of it.
    const struct {
        QWidget* field;
        QColor colour;
    } fields[] = {
        {w->Load, QColor(255, 255, 230)},
        {w->Unload, QColor(255, 255, 191)},
        {w->GruzMass, QColor(242, 242, 242)},
        {w->KM, QColor(255, 255, 234)},
        {w->ClientName, QColor(255, 239, 230)},
    };
    for (const auto& f : fields) {
        const QColor got = ground(f.field);
        // Each channel may be off by 2. A plain white field still fails: the nearest ground to
        // white is 242, which is 13 away from 255.
        EXPECT_TRUE(std::abs(got.red() - f.colour.red()) <= 2 && std::abs(got.green() - f.colour.green()) <= 2
                    && std::abs(got.blue() - f.colour.blue()) <= 2)
            << f.field->objectName().toStdString() << " " << got.name().toStdString();
    }
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// Panel, grid and record are three views of the same values. The test writes through the panel,
// then through the grid, then through the filling button, and checks that the others follow each
// time.
TEST_P(OrderPageWindows, TheContactPanelAndTheInformationGridWriteTheSameValues)
{
    // The positions must exist before the order is opened, because the information rows of a new
    // order are made from them.
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Грузоотправитель', '$ГО$')");
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Контакт погрузки', '$ПОГРУЗКА_ЛИЦО$')");
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Грузополучатель', '$ГП$')");
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->InfoGrid->rowCount(), int(w->Model().record.Info.size()));
    // The index found in the record is used for the grid as well, which works because both list
    // the same rows in the same order. If several rows carried the code, the last one would be
    // kept.
    int goRow = -1;
    for (int i = 0; i < w->Model().record.Info.size(); ++i)
        if (w->Model().record.Info[i].code == "$ГО$")
            goRow = i;
    ASSERT_GE(goRow, 0);

    // Entering the loading address shows the shipper's side.
    w->Load->setFocus();
    pagewin::settle();
    ASSERT_TRUE(w->ContactPanel->isVisible());
    EXPECT_EQ(w->GOGPLabel->text(), "Грузоотправитель:");
    // The semicolon is dropped while typing and the rest of the name is kept.
    pagewin::typeText(w->GOGP, "ООО Груз;");
    EXPECT_EQ(w->GOGP->text(), "ООО Груз");
    EXPECT_EQ(w->InfoGrid->item(goRow, 1)->text(), "ООО Груз");
    EXPECT_EQ(w->Model().record.Info[goRow].value, "ООО Груз");
    // Ctrl+Backspace empties the shipper's name alone.
    pagewin::typeText(w->Load, "Москва");
    // The address was filled just before this, so that "Москва" surviving shows the shortcut acts
    // on its own field and not on the whole loading side.
    QTest::keyClick(w->GOGP, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(w->GOGP->text(), "");
    EXPECT_EQ(w->Model().record.Info[goRow].value, "");
    EXPECT_EQ(w->Load->text(), "Москва");
    // The unloading side; typed in the grid, the panel follows.
    w->Unload->setFocus();
    pagewin::settle();
    EXPECT_EQ(w->GOGPLabel->text(), "Грузополучатель:");
    // The panel is hidden first, so the record must take the next value from the grid itself,
    // without help from the panel's fields.
    Q_EMIT w->HideContactBtn->clicked();
    EXPECT_FALSE(w->ContactPanel->isVisible());
    // Changing the item's text raises the table's change signal, as finishing an edit in the cell
    // does.
    w->InfoGrid->item(goRow, 1)->setText("ЗАО Отправитель");
    EXPECT_EQ(w->Model().record.Info[goRow].value, "ЗАО Отправитель");

    // "Заполнить все" without a client's earlier order says so.
    pagewin::pick(w->ClientName, "Клиент 1");
    dialogs.clear();
    // The client has no order yet to copy from, so the button reports that and leaves the typed
    // values alone.
    w->FillInfoBtn->click();
    EXPECT_EQ(dialogs.lastTitle(), "Нет данных");
    // With one, its values come.
    const int earlier = int(scalar("select min(ID) from Клиенты where Организация='Клиент 1'"));
    exec("insert into Заказы (Клиент_ID, Загрузка, Разгрузка) values (:C, 'Москва', 'Тверь')", {{"C", earlier}});
    // The order just inserted has the highest ID, which is how its key is obtained without asking
    // the driver for it.
    const int order = int(scalar("select max(ID) from Заказы"));
    // The stored value is tied to the position id of the very grid row being watched; that id is
    // how a value of an old order finds its row in the new one.
    exec("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, :P, 'Старый отправитель')",
         {{"O", order}, {"P", w->Model().record.Info[goRow].positionId}});
    // The row still holds "ЗАО Отправитель" from the edit above, so this also shows that filling
    // replaces a value already there.
    w->FillInfoBtn->click();
    EXPECT_EQ(w->InfoGrid->item(goRow, 1)->text(), "Старый отправитель");
    EXPECT_EQ(w->Model().record.Info[goRow].value, "Старый отправитель");

    // Places are digits only; ";" stays out of the addresses.
    pagewin::typeText(w->GruzCnt, "1x2");
    EXPECT_EQ(w->GruzCnt->text(), "12");
    // Emptied first, because the typed keys would otherwise be added to "Москва".
    w->Load->clear();
    pagewin::typeText(w->Load, "А;Б");
    EXPECT_EQ(w->Load->text(), "АБ");
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The three list windows share one pattern: a new name comes from an input box, and deleting a row
// that must stay is refused with a message. Their results are checked in the tables as well as on
// screen.
TEST_P(OrderPageWindows, TheReferenceListsOpenFromTheRibbonAndKeepWhatIsUsed)
{
    // Builds the reaction to whichever box turns up: a name is typed into an input box, a question
    // gets yes, and anything else is accepted. The name is captured by value, since the callback
    // runs after this call has returned.
    auto answer = [](const QString& name) {
        return [name](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
                box->InputText->setText(name);
                box->OKBtn->click();
            } else if (auto* q = qobject_cast<TMessageQuestion*>(d)) {
                q->YesBtn->click();
            } else {
                d->accept();
            }
        };
    };
    ASSERT_TRUE(desk->RunCommand(cmd::AdvManagerBtn));
    auto* adverts = window<TAdvManagerForm>("AdvManagerForm");
    ASSERT_NE(adverts, nullptr);
    {
        // The click does not return until its box is closed, so the answerer must exist before it.
        // The braces end its life before the next step sets up another one. The quotes in the name
        // would break a statement that pasted it in as text.
        test::ModalAnswerer box(answer("Радио 'Маяк'"));
        adverts->Body->NewBtn->click();
    }
    EXPECT_EQ(adverts->Body->currentText(), "Радио 'Маяк'");
    const int id = adverts->Body->currentId();
    // An order that refers to the kind of advertising makes it a row in use.
    exec("insert into Заказы (Клиент_ID, Реклама_ID) values (1, :R)", {{"R", id}});
    {
        test::ModalAnswerer ok(answer({}));
        adverts->Body->DeleteBtn->click();
        // One title in the list means that the refusal came straight away, with no question
        // whether to delete beforehand.
        EXPECT_EQ(ok.titles, QStringList{"Ошибка удаления"});
    }
    EXPECT_EQ(scalar("select count(*) from Реклама where ID=:I", {{"I", id}}), 1);

    ASSERT_TRUE(desk->RunCommand(cmd::SourceManagerBtn));
    auto* sources = window<TSourceManagerForm>("SourceManagerForm");
    ASSERT_NE(sources, nullptr);
    // The delete button acts on the current row, so the row is selected first and the selection
    // itself is asserted; otherwise the refusal could concern another source.
    ASSERT_TRUE(sources->Body->List->selectId(idOf("Источники", "Наименование", "Диспетчер")));
    {
        test::ModalAnswerer ok(answer({}));
        sources->Body->DeleteBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка удаления"});
    }
    {
        test::ModalAnswerer box(answer("Сайт"));
        sources->Body->NewBtn->click();
    }
    // The new source is the current row after being added, as with the advertising kinds above, so
    // the default mark goes to "Сайт".
    sources->DefaultBtn->click();
    // Compared with zero and not with a particular true value, so any nonzero flag passes.
    EXPECT_EQ(scalar("select Умолчание from Источники where Наименование='Сайт'") != 0, true);

    ASSERT_TRUE(desk->RunCommand(cmd::GroupManagerBtn));
    auto* groups = window<TGroupManagerForm>("GroupManagerForm");
    ASSERT_NE(groups, nullptr);
    // The second page switches the same list body from groups to categories. The two counts below
    // prove that the new name went to Категории and not to Группы.
    groups->Pager->setCurrentIndex(1);
    {
        test::ModalAnswerer box(answer("Межгород"));
        groups->Body->NewBtn->click();
    }
    EXPECT_EQ(scalar("select count(*) from Категории where Наименование='Межгород'"), 1);
    EXPECT_EQ(scalar("select count(*) from Группы where Наименование='Межгород'"), 0);

    if (!server()) {
        for (int points : {9, 12}) {
            // Held for the whole pass of the loop, so that all three windows are measured while
            // this size is in force.
            const test::AppFontSize size(points);
            for (TChildForm* f : std::initializer_list<TChildForm*>{adverts, sources, groups}) {
                // A font change is laid out later, through posted events; measuring before they
                // are handled would judge the old geometry.
                test::SettleLayouts();
                EXPECT_EQ(test::TextFaults(f), QStringList()) << points << " pt " << f->objectName().toStdString();
            }
        }
    }
}

// Covers two kinds of derived values: the end of the period, recomputed when the start changes,
// and the cargo texts, which may be taken from a menu or typed.
TEST_P(OrderPageWindows, ThePeriodFollowsItsStartAndTheCargoFieldsOfferTheirKinds)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // The end is set first, and to a later day. A start on 1 June would be valid with it, yet the
    // end still moves to 1 June: it follows the start and is not merely kept from preceding it.
    w->EndDate->setDate(QDate(2024, 6, 3));
    w->StartDate->setDate(QDate(2024, 6, 1));
    EXPECT_EQ(w->EndDate->date(), QDate(2024, 6, 1));
    EXPECT_EQ(w->Model().record.End.date(), QDate(2024, 6, 1));
    // A minimum time of 240 minutes from 22:00 ends at 02:00 the next day.
    w->Model().pricing.rates.MinTimeValue = 240;
    w->StartTime->setTime(QTime(22, 0));
    EXPECT_EQ(w->EndDate->date(), QDate(2024, 6, 2));
    EXPECT_EQ(w->EndTime->time(), QTime(2, 0));
    EXPECT_EQ(w->Model().record.End, QDateTime(QDate(2024, 6, 2), QTime(2, 0)));

    // A click on the empty packing offers the kinds; the choice is the text.
    QTest::mouseClick(w->GruzComplect, Qt::LeftButton);
    ASSERT_TRUE(w->ComplectMenu->isVisible());
    QAction* boxes = nullptr;
    for (QAction* a : w->ComplectMenu->actions())
        if (a->text() == "палеты")
            boxes = a;
    ASSERT_NE(boxes, nullptr);
    boxes->trigger();
    // Triggering an action from code does not close its menu. Left open, it would spoil the
    // visibility check at the end of the test.
    w->ComplectMenu->hide();
    EXPECT_EQ(w->GruzComplect->text(), "палеты");
    EXPECT_EQ(w->Model().record.GruzComplect, "палеты");
    // The loading type's menu overwrites a filled field.
    w->GruzLoad->setText("своя");
    // Called directly, because a click on a filled field does not bring the menu up, as the last
    // check here shows for the packing.
    w->PopupCargoMenu(w->GruzLoad, w->GruzLoad->mapToGlobal(QPoint(2, 2)));
    for (QAction* a : w->LoadTypeMenu->actions())
        if (a->text() == "задняя")
            a->trigger();
    w->LoadTypeMenu->hide();
    EXPECT_EQ(w->Model().record.GruzLoad, "задняя");
    // A filled packing field is typed in as usual.
    QTest::mouseClick(w->GruzComplect, Qt::LeftButton);
    EXPECT_FALSE(w->ComplectMenu->isVisible());
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// Follows a new client from the order's menu through the card and its contact person back into the
// order, then opens the card and the files of that client from the same menu.
TEST_P(OrderPageWindows, AClientCreatedFromTheOrderWindowIsChosenInIt)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // The signal both shows the menu and sets which of its items are enabled. With no client
    // chosen a new one can be created, but there is no card to open.
    Q_EMIT w->OpenClientMenu->clicked();
    ASSERT_TRUE(w->NewClientItem->isEnabled());
    EXPECT_FALSE(w->ClientCardItem->isEnabled());
    w->ClientMenu->hide();
    w->NewClientItem->trigger();
    // The number after the name is the Tag of the order window, which tells the cards of several
    // open orders apart.
    auto* card = window<TClientEditForm>(QStringLiteral("OrderNewClientForm") + QString::number(w->Tag));
    ASSERT_NE(card, nullptr);
    card->ClientOrganization->setText(QStringLiteral("ООО «Новый»"));
    card->Phone->setText(QStringLiteral("+7 900 000-00-00"));
    card->AddBtn->click();
    auto* person = qobject_cast<TCustomerEditForm*>(desk->FindChildWindow("CustomerEditForm1"));
    ASSERT_NE(person, nullptr);
    person->CustomerName->setText(QStringLiteral("Сидоров"));
    person->CustomerPhone->setText(QStringLiteral("1"));
    person->OKBtn->click();
    pagewin::settle();
    {
        // Saving may raise a modal box; without an answerer the click would never return.
        test::ModalAnswerer ok;
        card->OKBtn->click();
    }
    pagewin::settle();
    // Called explicitly, so that the checks do not depend on when the order window would take up
    // the saved client on its own.
    w->TakeOrderSlotsNow();
    EXPECT_EQ(w->ClientName->currentText(), QStringLiteral("ООО «Новый»"));
    EXPECT_EQ(w->Model().record.ClientName, QStringLiteral("ООО «Новый»"));
    // The person entered in the card arrives with the client and is already chosen as its contact.
    EXPECT_EQ(w->ClientFaceCombo->currentText(), QStringLiteral("Сидоров"));
    // Its card opens from the same menu.
    Q_EMIT w->OpenClientMenu->clicked();
    EXPECT_TRUE(w->ClientCardItem->isEnabled());
    w->ClientMenu->hide();
    w->ClientCardItem->trigger();
    EXPECT_NE(window<TClientEditForm>(QStringLiteral("ClientCardForm") + QString::number(w->Tag)), nullptr);
    // And its files.
    Q_EMIT w->OpenClientMenu->clicked();
    EXPECT_TRUE(w->ClientDocItem->isEnabled());
    w->ClientMenu->hide();
    w->ClientDocItem->trigger();
    pagewin::settle();
    auto* files = window<TContragentDocForm>(QStringLiteral("ClientOrderDocForm1"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->DocType, 1);
    // Compared with the ID read from the table, so the card must have saved the client and the
    // files must belong to that row.
    EXPECT_EQ(files->ID, idOf("Клиенты", "Организация", "ООО «Новый»"));
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// Choosing a client can change two other parts of the order, the payment type and the firm. The
// test separates what is taken silently from what is asked first.
TEST_P(OrderPageWindows, TheCardsPaymentTypeAndTheUsualFirmFollowTheChosenClient)
{
    exec("update Клиенты set PayType=3 where Организация='Клиент 1'");
    exec("insert into Фирмы (Firm, Active) values ('Вторая фирма', :A)", {{"A", yes()}});
    const int second = idOf("Фирмы", "Firm", "Вторая фирма");
    const int client = idOf("Клиенты", "Организация", "Клиент 2");
    // This earlier order is what makes the second firm the usual one of client 2; nothing in the
    // client's own row names it.
    exec("insert into Заказы (Клиент_ID, Фирма_ID) values (:C, :F)", {{"C", client}, {"F", second}});
    // Reads the firms again after the insert, so that the window about to open can offer the new
    // one.
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // Another client's own payment type is taken without a question.
    pagewin::pick(w->ClientName, "Клиент 1");
    // The card's 3 is converted and not copied as it stands, so the expected value goes through
    // the same conversion.
    EXPECT_EQ(w->Model().record.ClientPayType, GetPayTypeForField(3));
    EXPECT_FALSE(dialogs.titles().contains("Способ расчета"));
    // The order's own client asks before its card's type replaces the order's.
    w->Model().record.ClientPayType = 0;
    dialogs.clear();
    dialogs.answers = {false};
    // Picking the client already chosen would raise no change, so the handler is called directly.
    // The record was set to 0 to differ from the card's type, and the single scripted answer, no,
    // must leave it at 0.
    w->ClientNameChange();
    EXPECT_EQ(dialogs.titles(), QStringList{"Способ расчета"});
    EXPECT_EQ(w->Model().record.ClientPayType, 0);
    // A client served last by another own firm: the firm is offered.
    if (w->CLT_Firm->findText("Вторая фирма") >= 0) {
        dialogs.clear();
        dialogs.defaultAnswer = true;
        pagewin::pick(w->ClientName, "Клиент 2");
        // Checks that the question is among the titles, since the same choice may ask other things
        // too. The joined titles appear when the check fails.
        EXPECT_TRUE(dialogs.titles().contains("Смена фирмы")) << dialogs.titles().join(',').toStdString();
        EXPECT_EQ(w->CLT_Firm->currentText(), "Вторая фирма");
        EXPECT_EQ(w->Model().record.Firm, "Вторая фирма");
        // The performer's side takes the same firm.
        EXPECT_EQ(w->WRK_Firm->currentText(), "Вторая фирма");
        EXPECT_EQ(w->Model().record.WRK_Firm, "Вторая фирма");
    }
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The client's own source overrides the one already chosen in the order, while a client without
// one changes nothing.
TEST_P(OrderPageWindows, TheOrderSourceOfTheClientsTermsIsTakenWhenTheClientIsChosen)
{
    // "Реклама" is here the name of a row in the table of sources, not the table of advertising
    // kinds.
    const int advert = idOf("Источники", "Наименование", "Реклама");
    exec("update Клиенты set Source_ID=:S where Организация='Клиент 2'", {{"S", advert}});
    // Zero stands for no source of its own.
    exec("update Клиенты set Source_ID=0 where Организация='Клиент 1'");
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    dialogs.defaultAnswer = true;
    // A source is chosen before any client, so that the next step has something it could wrongly
    // clear.
    pagewin::pick(w->OrderSourceCombo, "Диспетчер");
    // A client without a source of its own leaves the order's as it is.
    pagewin::pick(w->ClientName, "Клиент 1");
    EXPECT_EQ(w->Model().record.OrderSourceCombo, "Диспетчер");
    EXPECT_EQ(w->OrderSourceCombo->currentText(), "Диспетчер");
    // The client's own source is chosen, with its detail list.
    pagewin::pick(w->ClientName, "Клиент 2");
    EXPECT_EQ(w->Model().record.OrderSourceCombo, "Реклама");
    EXPECT_EQ(w->OrderSourceCombo->currentText(), "Реклама");
    // The menu is opened before the item is examined. The item for the advertising kinds is
    // expected to be visible now that the source is "Реклама".
    Q_EMIT w->OpenSpecMenu->clicked();
    QAction* adv = TOrderForm::MenuItem(w->SpecMenu, "Справочник видов рекламы");
    ASSERT_NE(adv, nullptr);
    EXPECT_TRUE(adv->isVisible());
    w->SpecMenu->hide();
    w->CloseWindow();
    pagewin::settle();
}

// With a single contact and a single vehicle there is nothing to choose, so picking the performer
// fills the contact, vehicle, trailer and driver at once. The second half checks how the vehicle
// type limits the list.
TEST_P(OrderPageWindows, APerformersOnlyVehicleComesWithItsTrailerAndDriver)
{
    exec("insert into Исполнители (Исполнитель, Активно, PayType) values ('ИП Единственный', :A, 0)", {{"A", yes()}});
    const int worker = idOf("Исполнители", "Исполнитель", "ИП Единственный");
    exec("insert into ИспКонтакты (Исп_ID, ФИО, Активно) values (:W, 'Диспетчер Вера', :A)", {{"W", worker}, {"A", yes()}});
    exec("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:W, 'Вольво', 'В777ВВ', 1, :A)",
         {{"W", worker}, {"A", yes()}});
    const int vehicle = idOf("Авто", "Номер", "В777ВВ");
    exec("insert into Прицепы (ПрицепМарка, ПрицепНомер, Активно) values ('Кроне', 'АК1234', :A)", {{"A", yes()}});
    const int trailer = idOf("Прицепы", "ПрицепНомер", "АК1234");
    // Nothing in the trailer's row points to the vehicle. The two are linked only by this earlier
    // order that used both, and from it the trailer is found.
    exec("insert into Заказы (Клиент_ID, Автомобиль_ID, Прицеп_ID) values (1, :V, :T)", {{"V", vehicle}, {"T", trailer}});
    exec("insert into Водители (Водитель, Активно) values ('Привязанный Пётр', :A)", {{"A", yes()}});
    // The driver, by contrast, is linked to the vehicle directly, through a row of its own.
    exec("insert into Привязки (Auto_ID, Driver_ID) values (:V, :D)",
         {{"V", vehicle}, {"D", idOf("Водители", "Водитель", "Привязанный Пётр")}});
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    pagewin::pick(w->AutoType, w->AutoType->itemText(0));
    const QString type = w->AutoType->currentText();
    if (type != QString::fromUtf8(QByteArray())) {
        // The vehicle was inserted with type 1, which need not be the type shown in the window. It
        // is moved to the shown one before the performer is picked, or the type filter could leave
        // it out of the list. min(ID) settles on one row if a name occurs twice.
        db::Query t(ctx.db(), "update Авто set ТипТС_ID=(select min(ID) from ТС where Наименование=:N) where ID=:V");
        t.bind("N", type).bind("V", vehicle).exec();
    }
    dialogs.defaultAnswer = true;
    pagewin::pick(w->WorkerName, "ИП Единственный");
    EXPECT_EQ(w->AgentCombo->currentText(), "Диспетчер Вера");
    // The list shows a vehicle as its make followed by its number in square brackets; the findText
    // calls below depend on this form.
    EXPECT_EQ(w->AutoCombo->currentText(), "Вольво [В777ВВ]");
    EXPECT_EQ(w->Model().record.AutoCombo, "Вольво [В777ВВ]");
    EXPECT_EQ(w->TrailerLabel->text(), "/ Кроне [АК1234]");
    EXPECT_EQ(w->DriverCombo->currentText(), "Привязанный Пётр");
    EXPECT_EQ(w->Model().record.DriverCombo, "Привязанный Пётр");
    // Another type's vehicle shows with "Все типы" only.
    exec("insert into ТС (Наименование, Активно) values ('Автокран', :A)", {{"A", yes()}});
    exec("insert into Авто (Исполнитель_ID, Марка, Номер, ТипТС_ID, Активно) values (:W, 'Ивановец', 'К001КК', "
         "(select min(ID) from ТС where Наименование='Автокран'), :A)",
         {{"W", worker}, {"A", yes()}});
    w->ALLTC->setChecked(false);
    // The performer is unchanged, so the handler is called by hand to load the vehicles again, now
    // including the crane inserted after the first load.
    w->WorkerNameChange();
    EXPECT_EQ(w->AutoCombo->findText("Ивановец [К001КК]"), -1);
    ASSERT_TRUE(w->ALLTC->isEnabled());
    // Ticking the box reloads the list by itself, with no call to the handler; the vehicle of the
    // order's own type must still be there beside the other.
    w->ALLTC->setChecked(true);
    EXPECT_GE(w->AutoCombo->findText("Ивановец [К001КК]"), 0);
    EXPECT_GE(w->AutoCombo->findText("Вольво [В777ВВ]"), 0);
    w->CloseWindow();
    pagewin::settle();
}

// Runs the same steps with the session's flag off and on, so each check is seen to go both ways.
TEST_P(OrderPageWindows, HiddenContactsStayOutOfTheHintsAndThePanel)
{
    exec("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Контакт погрузки', '$ПОГРУЗКА_ЛИЦО$')");
    exec("update Клиенты set КлтТел='+7 999 111-11-11' where Организация='Клиент 1'");
    for (bool hidden : {false, true}) {
        // Set before the window is created, so that the window works under the flag from its first
        // moment.
        ctx.session().HideContacts = hidden;
        TOrderForm* w = commands->OrderCreateBtnClick();
        ASSERT_NE(w, nullptr);
        pagewin::pick(w->ClientName, "Клиент 1");
        EXPECT_EQ(w->ClientName->toolTip().contains("+7 999 111-11-11"), !hidden);
        w->Load->setFocus();
        pagewin::settle();
        // A field counts as visible only while its parent is shown. Without this assertion the
        // hidden case would pass simply because the whole panel was closed.
        ASSERT_TRUE(w->ContactPanel->isVisible());
        EXPECT_EQ(w->ContactFace->isVisible(), !hidden);
        EXPECT_EQ(w->ContactPhone->isVisible(), !hidden);
        dialogs.defaultAnswer = true;
        // Each pass closes its window, so the second pass starts with a fresh order.
        w->CloseWindow();
        pagewin::settle();
    }
}

// "далее" of the quick searches: F3, Down and Page Down take the next name
// after the chosen one holding the searched text, with no wrap-around.
TEST_P(OrderPageWindows, TheQuickSearchKeysTakeTheNextMatchWithoutWrapping)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    w->WorkerSearch->setFocus();
    pagewin::typeText(w->WorkerSearch, "ИТЕЛЬ");
    ASSERT_FALSE(w->WorkerName->currentText().isEmpty());
    // The expected rows are read from the list itself, starting after the row already chosen, so
    // the test does not depend on the number of performers. The comparison minds case, hence the
    // small letters here against the capitals typed.
    QList<int> matches;
    for (int i = w->WorkerName->currentIndex() + 1; i < w->WorkerName->count(); ++i)
        if (w->WorkerName->itemText(i).contains(QStringLiteral("итель")))
            matches << i;
    ASSERT_GE(matches.size(), 2) << "the fixture has several performers";
    const Qt::Key keys[] = {Qt::Key_F3, Qt::Key_Down, Qt::Key_PageDown};
    for (int n = 0; n < matches.size(); ++n) {
        // The keys take turns: matches 0, 1 and 2 use F3, Down and Page Down, match 3 would use F3
        // again. At least two matches are guaranteed above, so F3 and Down are sure to be tried.
        QTest::keyClick(w->WorkerSearch, keys[n % 3]);
        pagewin::settle();
        EXPECT_EQ(w->WorkerName->currentIndex(), matches[n]) << n;
        EXPECT_EQ(w->Model().record.WorkerName, w->WorkerName->itemText(matches[n])) << n;
    }
    // After the last match nothing changes.
    QTest::keyClick(w->WorkerSearch, Qt::Key_F3);
    pagewin::settle();
    EXPECT_EQ(w->WorkerName->currentIndex(), matches.last());
    // The keys must steer the search and leave its text as typed, or the next press would look for
    // something else.
    EXPECT_EQ(w->WorkerSearch->text(), QStringLiteral("ИТЕЛЬ"));

    // A text no later client name holds leaves the client as chosen.
    w->ClientSearch->setFocus();
    pagewin::typeText(w->ClientSearch, "7701234567");
    const QString client = w->ClientName->currentText();
    ASSERT_FALSE(client.isEmpty());
    // Finding nothing must leave both the combo box and the record alone, not empty them.
    QTest::keyClick(w->ClientSearch, Qt::Key_Down);
    pagewin::settle();
    EXPECT_EQ(w->ClientName->currentText(), client);
    EXPECT_EQ(w->Model().record.ClientName, client);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The performer's contract-type link: the performer contracts journal of
// the order's performer, the order's type chosen in it; "Выбрать" hands the
// type back, and the next click starts from it.
TEST_P(OrderPageWindows, ThePerformersContractLinkOpensItsContractsWhoseChoiceTheOrderTakes)
{
    // Old rows go first, so that exactly one type is added to the standing "Основной". The cache
    // is read again before the window opens, and its size of 2 makes "Основной" code 1 and
    // "Разовый" code 2.
    exec("delete from SMS where ServiceAddress='CONTR_BLANK'");
    exec("insert into SMS (ServiceLogin, ServiceAddress) values ('Разовый', 'CONTR_BLANK')");
    LoadContractTypes(ctx.db(), ctx.caches());
    ASSERT_EQ(ctx.caches().ContractType.size(), 2);
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    pagewin::pick(w->WorkerName, "Исполнитель 1");
    ASSERT_TRUE(w->WrkContract->isVisibleTo(w));
    EXPECT_TRUE(w->WrkContract->HTMLText().contains(QStringLiteral(">Основной</A>"))) << w->WrkContract->HTMLText().toStdString();
    // Searches the open windows afresh at each call. A journal closes itself after a choice, so a
    // pointer kept from before must not be used to ask whether it is still open.
    const auto journal = [this]() -> TWorkerDogovorForm* {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* j = qobject_cast<TWorkerDogovorForm*>(c))
                return j;
        return nullptr;
    };

    // Stands in for a click on the link; the argument is the target the link carries.
    Q_EMIT w->WrkContract->linkActivated(QStringLiteral("1"));
    pagewin::settle();
    TWorkerDogovorForm* j = journal();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->Counterparty_ID, idOf("Исполнители", "Исполнитель", "Исполнитель 1"));
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Договоры с исполнителем — Исполнитель 1"));
    // Visibility is asked relative to the journal, so the answer does not depend on the journal
    // itself being on screen.
    ASSERT_TRUE(j->SelectBtn->isVisibleTo(j));
    EXPECT_EQ(j->TypeCode(), 1);
    pagewin::pick(j->ContractType, "Разовый");
    // One click does two things checked below: it writes the type into the order and closes the
    // journal.
    j->SelectBtn->click();
    pagewin::settle();
    EXPECT_EQ(w->Model().record.WrkContractType, 2);
    EXPECT_TRUE(w->WrkContract->HTMLText().contains(QStringLiteral(">Разовый</A>")));
    EXPECT_EQ(journal(), nullptr);

    Q_EMIT w->WrkContract->linkActivated(QStringLiteral("1"));
    pagewin::settle();
    j = journal();
    ASSERT_NE(j, nullptr);
    // The journal opens on type 2 this time, so it starts from what the order holds and not from
    // the first type.
    EXPECT_EQ(j->TypeCode(), 2);
    j->CloseWindow();
    pagewin::settle();
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}

// The client's side of the same exchange, with its own journal class and its own field in the
// record. The performer's field is not involved.
TEST_P(OrderPageWindows, TheContractTypeLinkOpensTheClientsContractsWhoseChoiceTheOrderTakes)
{
    exec("delete from SMS where ServiceAddress='CONTR_BLANK'");
    exec("insert into SMS (ServiceLogin, ServiceAddress) values ('Разовый', 'CONTR_BLANK')");
    LoadContractTypes(ctx.db(), ctx.caches());
    // With two types loaded, a choice other than the default exists, and it has code 2.
    ASSERT_EQ(ctx.caches().ContractType.size(), 2);
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    pagewin::pick(w->ClientName, "Клиент 1");
    ASSERT_TRUE(w->CltContract->isVisibleTo(w));
    // The link's target and its text are checked together; the same target is then handed to the
    // signal.
    EXPECT_TRUE(w->CltContract->HTMLText().contains(QStringLiteral("<A href=\"1\">Основной</A>")));

    Q_EMIT w->CltContract->linkActivated(QStringLiteral("1"));
    TDogovorForm* journal = nullptr;
    for (TChildForm* c : desk->ChildWindows())
        if (auto* j = qobject_cast<TDogovorForm*>(c))
            journal = j;
    ASSERT_NE(journal, nullptr);
    // The journal must be limited to the order's own client, whose ID is read from the table for
    // comparison.
    EXPECT_EQ(journal->Counterparty_ID, idOf("Клиенты", "Организация", "Клиент 1"));
    ASSERT_TRUE(journal->SelectBtn->isVisibleTo(journal));
    EXPECT_EQ(journal->TypeCode(), 1);
    pagewin::pick(journal->ContractType, "Разовый");
    journal->SelectBtn->click();
    pagewin::settle();
    EXPECT_EQ(w->Model().record.CltContractType, 2);
    EXPECT_TRUE(w->CltContract->HTMLText().contains(QStringLiteral(">Разовый</A>")));
    // The earlier pointer is not touched any more, since the journal may be gone by now; the open
    // windows are searched by type instead.
    bool open = false;
    for (TChildForm* c : desk->ChildWindows())
        open = open || qobject_cast<TDogovorForm*>(c);
    EXPECT_FALSE(open);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagewin::settle();
}
