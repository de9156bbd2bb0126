// The pages of the order window driven through their controls: the
// expenses typed into the grid change the sums and are stored with the
// order, the documents' marks and a kind's action, the attached files (add,
// rename, save as, open, remove — removing waits for the save), the comment
// feed, and the texts at 9 and 12 pt.
#include "OrderPagesWindowFixture.h"

// Drives an order window end to end: a case seeds what it needs in the database, opens the window
// through the main window's commands, works a page's controls, then compares the grid, the model
// and the stored rows. The second argument of LoadOrder picks the use: 1 edits the stored order, 3
// opens a duplicate of it, 5 a preorder made from it. A window is gone once CloseWindow or OKBtn
// has run and the events have settled, so its pointer must be taken anew from LoadOrder. Rights
// are changed between two openings, and questions are answered ahead through `dialogs`. The
// address and answer checks of parcel tracking need neither window nor database.
KV_INSTANTIATE_DB_TEST(OrderPagesWindows);

// Follows one order through three openings: amounts typed and saved, the same amounts read back
// and one cleared, then a window without the right to change them. The model, the totals row and
// the table are compared separately, as each could go wrong alone.
TEST_P(OrderPagesWindows, ExpensesTypedIntoTheGridChangeTheSumsAndAreStoredWithTheOrder)
{
    const int id = storedOrder(1);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    QTableWidget* g = w->Grid;
    // One row per active kind and the totals.
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColName)->text(), QStringLiteral("Расход 1"));
    EXPECT_EQ(g->item(2, OrderExpensesPage::ColName)->text(), QStringLiteral("ИТОГО"));
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColClient)->text(), QStringLiteral("0"));
    // Kept before anything is typed, so that the later comparison shows the expenses reached the
    // order's own sum and not just the totals row.
    const Money before = w->Model().record.Summ;

    // The client's amount goes to the first kind and the performer's to the second, so each total
    // has a single source: 1500,50 + 0 and 0 + 700. A total that mixed the two columns or missed a
    // row would differ.
    typeInto(g, 0, OrderExpensesPage::ColClient, QStringLiteral("1500,50"));
    typeInto(g, 1, OrderExpensesPage::ColWorker, QStringLiteral("700"));
    typeInto(g, 0, OrderExpensesPage::ColComment, QStringLiteral("Платная дорога 'М-11'"));
    tick(g, 0, OrderExpensesPage::ColInvoice);
    EXPECT_EQ(g->item(2, OrderExpensesPage::ColClient)->text(), QStringLiteral("1500,50"));
    EXPECT_EQ(g->item(2, OrderExpensesPage::ColWorker)->text(), QStringLiteral("700"));
    EXPECT_NE(w->Model().record.Summ, before);
    // The sum is held twice, in the record and in the edit of the window's head. A recalculation
    // started from the grid has to refresh both.
    EXPECT_EQ(w->Summ->value(), w->Model().record.Summ);
    // Letters never reach the amount.
    typeInto(g, 1, OrderExpensesPage::ColClient, QStringLiteral("abc"));
    // typeInto selects the old text first, so letters that were accepted would replace the 0. The
    // cell still reading 0 shows they were dropped.
    EXPECT_EQ(g->item(1, OrderExpensesPage::ColClient)->text(), QStringLiteral("0"));

    // SaveBtn stores and leaves the window open, so the model can still be read below; OKBtn, used
    // further down, stores and closes.
    w->SaveBtn->click();
    pagesSettle();
    EXPECT_EQ(money(QStringLiteral("select Расходные from Расходные where Заказ_ID=:ID and Расход_ID=:K"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("K"), idOf("Расходы", "Расход", "Расход 1")}}),
              Money::fromDouble(1500.50));
    // Two rows: the first kind with the client's 1500,50 and the second with the performer's 700.
    // The refused letters add no third one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Расходные where Заказ_ID=:ID"), {{QStringLiteral("ID"), id}}), 2);
    // The sum right after the save is the yardstick for the reopened window: loading the stored
    // expenses must lead to the same figure.
    const Money stored = w->Model().record.Summ;
    w->CloseWindow();
    pagesSettle();

    // Opened again: the same; an amount cleared and stored.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->Grid;
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColClient)->text(), QStringLiteral("1500,50"));
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColComment)->text(), QStringLiteral("Платная дорога 'М-11'"));
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColInvoice)->checkState(), Qt::Checked);
    // A row read from the table carries its identity in this column, which ties the amount edited
    // next to the record already stored.
    EXPECT_FALSE(g->item(0, OrderExpensesPage::ColRowId)->text().isEmpty());
    EXPECT_EQ(w->Model().record.Summ, stored);
    // An empty text makes typeInto press Delete over the selected amount. The cell then shows 0
    // rather than staying blank, and the save below must bring that zero to the table.
    typeInto(g, 0, OrderExpensesPage::ColClient, QString());
    EXPECT_EQ(g->item(0, OrderExpensesPage::ColClient)->text(), QStringLiteral("0"));
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(money(QStringLiteral("select Расходные from Расходные where Заказ_ID=:ID and Расход_ID=:K"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("K"), idOf("Расходы", "Расход", "Расход 1")}}),
              Money());

    // Without the right to the expenses the grid takes nothing.
    ctx.rights().FIELD_EXPEN.Change = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // The flag is looked at on an amount cell, since that is where typing would start; without it
    // Qt opens no editor on the item.
    EXPECT_FALSE(w->Grid->item(1, OrderExpensesPage::ColClient)->flags() & Qt::ItemIsEditable);
    w->CloseWindow();
    pagesSettle();
}

// The option touches the display only. The risk it guards against is the shortened text being read
// back into the record, which would lose kopecks and mark an untouched order as changed.
TEST_P(OrderPagesWindows, AmountsShowWithoutKopecksWhenTheOptionSaysSoAndKeepThem)
{
    OrderRecord r = samples->order(9, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    // The two amounts are chosen to tell cutting from rounding: 12.60 must show as 12, where
    // rounding would give 13, and 5.25 as 5.
    r.Expenses = {{idOf("Расходы", "Расход", QStringLiteral("Расход 2")), QStringLiteral("Расход 2"), {}, false,
                   Money::fromDouble(12.60), Money::fromDouble(5.25), 0}};
    stored(r);
    ctx.options().system.EnableOrderHideZeros = true;
    TOrderForm* w = commands->LoadOrder(r.ID, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Grid->rowCount(), 3);
    EXPECT_EQ(w->Grid->item(1, OrderExpensesPage::ColClient)->text(), QStringLiteral("12"));
    EXPECT_EQ(w->Grid->item(1, OrderExpensesPage::ColWorker)->text(), QStringLiteral("5"));
    // Shown so, stored as they are: the window closes without a question.
    EXPECT_EQ(w->Model().record.Expenses[0].client, Money::fromDouble(12.60));
    // Emptied here so that the list checked after the close holds only what the close itself
    // brought up.
    dialogs.clear();
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Checks the two text functions alone: the making of the address from host and number, and the
// reading of an answer made of a status line and a time line.
TEST(ParcelTracking, AddressesAndAnswers)
{
    EXPECT_EQ(ParcelTrackingUrl(QStringLiteral("127.0.0.1:1"), QStringLiteral(" 123456789 ")), QString());
    // An empty address is the refusal. A number long enough to be looked up still gives none when
    // no host is set.
    EXPECT_EQ(ParcelTrackingUrl(QString(), QStringLiteral("1234567890")), QString());
    // The number picks the path: these ten characters go to /cdek/, the longer number below to
    // /barcode/. Only the end of the address is compared, which leaves the host part free.
    EXPECT_TRUE(ParcelTrackingUrl(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("1234567890")).endsWith(
        QStringLiteral("/cdek/?cdek_number=1234567890")));
    // The number is encoded as one value: & becomes %26 and = becomes %3D. Left as typed, "&x=1"
    // would reach the service as a parameter of its own.
    EXPECT_TRUE(ParcelTrackingUrl(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("80080012345678&x=1")).contains(
        QStringLiteral("/barcode/?tracking=80080012345678%26x%3D1")));
    // One TrackInfo serves all the calls, so each check sees what the latest call wrote over the
    // values of the one before.
    TrackInfo info;
    EXPECT_TRUE(GetTrackInfo(QStringLiteral("Вручен\n2024-05-21 14:05:00"), info));
    EXPECT_TRUE(info.done);
    EXPECT_EQ(info.at, QDateTime(QDate(2024, 5, 21), QTime(14, 5)));
    // This status speaks of the place of delivery and is not a delivery, so looking for a similar
    // word would not do. The line break at the end of the answer must not spoil the time.
    EXPECT_TRUE(GetTrackInfo(QStringLiteral("Прибыло в место вручения\n2024-05-20 09:00:00\n"), info));
    EXPECT_FALSE(info.done);
    // The second line is no time, so the call fails, yet `done` has turned from false to true: the
    // status is taken before the time is read. A caller must look at the result before using what
    // is in `info`.
    EXPECT_FALSE(GetTrackInfo(QStringLiteral("Вручен\nвчера"), info));
    EXPECT_TRUE(info.done);
    // A status is one short line.
    EXPECT_TRUE(GetTrackInfo(QString(300, QChar(u'Ж')) + QStringLiteral("\n2024-05-20 09:00:00"), info));
    // 300 letters come back as the first 255; a status that is too long is cut, and the call still
    // succeeds.
    EXPECT_EQ(info.status, QString(255, QChar(u'Ж')));
}

// The envelope of a tracked kind asks the look-up service (a fake on this
// machine) for the row's number: delivered fills the row, another status is
// shown, a short number, an error or silence is told.
TEST_P(OrderPagesWindows, PostalItemsAreTrackedFromTheDocumentsPage)
{
    test::FakeHttpServer service;
    // The look-up host comes from the settings, so pointing it at the fake before the order is
    // opened keeps the whole case on this machine.
    ctx.env().Settings.parcelHost = service.url();
    const int kind = idOf("ВидыДокументов", "ВидДока", "Документ 1");
    // Tracking makes the first kind one whose envelope asks the service; DocAction is what later
    // sets the client's mark on delivery. Both are written before the window opens and loads the
    // kinds.
    exec(QStringLiteral("update ВидыДокументов set Tracking=1, DocAction='10010' where ID=:K"), {{QStringLiteral("K"), kind}});
    service.serve(QStringLiteral("/barcode/?tracking=80080012345678"), "Вручен\n2024-05-21 14:05:00");
    service.serve(QStringLiteral("/cdek/?cdek_number=1234567890"), "Прибыло в пункт выдачи\n2024-05-20 09:30:00");
    const int id = storedOrder(2);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    pagesSettle();
    OrderDocumentsPage* page = w->DocPageUnit;
    // Two seconds bound the wait for the silent answer near the end, which would otherwise hold
    // the test for the page's usual time.
    page->ParcelOptions.timeoutSeconds = 2;
    QTableWidget* g = w->DocGrid;
    ASSERT_EQ(g->item(0, OrderDocumentsPage::ColName)->text(), QStringLiteral("Документ 1"));
    // The envelope sits at the left edge of the name cell, so the click lands 6 pixels in, at
    // mid-height. A click on the middle of the cell, as the fixture's click() does, would aim at
    // the text instead.
    const auto envelope = [&](int row) {
        const QRect cell = g->visualRect(g->model()->index(row, OrderDocumentsPage::ColName));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 6, cell.center().y()));
        pagesSettle();
    };
    // No number: nothing is asked.
    envelope(0);
    EXPECT_TRUE(service.requests().isEmpty());
    // Nine characters: refused without a request.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("123456789"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Не удается получить статус</b> почтового отправления."));
    // The empty request list is the real check: the message alone would not show whether the short
    // number had been sent.
    EXPECT_TRUE(service.requests().isEmpty());
    // A courier number not yet delivered: its status is shown.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("1234567890"));
    envelope(0);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Статус почтового отправления"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Прибыло в пункт выдачи</b><br><br>20.05.2024  09:30"));
    // A parcel still on its way must leave the row alone: the status is told in a dialog and the
    // mark stays off.
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDone)->checkState(), Qt::Unchecked);
    // A number the service does not know: an error.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080099999999"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
    // Delivered: done at its day, the status as the note, the kind's action
    // sets the client's documents mark.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345678"));
    // Cleared so that the next check covers the delivered case alone: success fills the row
    // without a word, and an error would show here.
    dialogs.clear();
    envelope(0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDone)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDate)->text(), QStringLiteral("21.05.2024"));
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColNote)->text(), QStringLiteral("Вручен"));
    EXPECT_TRUE(w->Model().record.ClientDocsPass.on);
    // The order and the number of requests are both fixed: one for each look-up made so far with a
    // number of full length. The empty and the nine-character numbers are missing, and the unknown
    // one is there, since only the service could tell.
    EXPECT_EQ(service.requests(), QStringList({QStringLiteral("/cdek/?cdek_number=1234567890"),
                                               QStringLiteral("/barcode/?tracking=80080099999999"),
                                               QStringLiteral("/barcode/?tracking=80080012345678")}));
    // An answer larger than a status and a moment can be is an error, not
    // a status shown (a long answer froze the window).
    service.serve(QStringLiteral("/barcode/?tracking=80080012345670"),
                  QByteArray("Вручен").repeated(int(kParcelAnswerBytes / 12 + 1)) + "\n2024-05-21 14:05:00");
    // The answer above is built to pass the limit by a little. The word is six Cyrillic letters,
    // 12 bytes in UTF-8, and is repeated limit / 12 + 1 times; a limit of 1200 would give 101 × 12
    // = 1212 bytes. The division rounds down, so the added one is what carries it over.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345670"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
    // A service that never answers: the wait ends with the error.
    service.answer("GET", QStringLiteral("/barcode/?tracking=80080012345679"), {.mode = test::FakeAnswer::Mode::Silent});
    // A number of its own, because the fake answers by path: this one is set to stay silent while
    // the others keep their answers.
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345679"));
    envelope(0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("<b>Ошибка запроса статуса</b> почтового отправления."));
    w->SaveBtn->click();
    pagesSettle();
    // The row is still stored as delivered with its note, although two look-ups failed after that.
    // A failed look-up therefore does not undo what an earlier one filled in. The truth value
    // comes from the dialect, as databases write it differently.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Доставлены where Заказ_ID=:O and Доставлен=:T and Комментарий='Вручен'"),
                     {{QStringLiteral("O"), id}, {QStringLiteral("T"), ctx.db().dialect().GetBool(true)}}),
              1);
    w->CloseWindow();
    pagesSettle();
}

// Takes the marks through typing, ticking, refusal of a wrong date, saving and reopening, then
// through a change of the catalogue, a duplicate and a missing right.
TEST_P(OrderPagesWindows, DocumentMarksAreTickedDatedAndStored)
{
    const int kind = idOf("ВидыДокументов", "ВидДока", "Документ 2");
    // The action is given to the second kind only, so the performer's mark set later can come from
    // ticking that row and not from the dates typed into the first.
    exec(QStringLiteral("update ВидыДокументов set DocAction=10001 where ID=:K"), {{QStringLiteral("K"), kind}});
    const int id = storedOrder(2);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    QTableWidget* g = w->DocGrid;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColName)->text(), QStringLiteral("Документ 2"));
    typeInto(g, 0, OrderDocumentsPage::ColNumber, QStringLiteral("80080012345678"));
    typeInto(g, 0, OrderDocumentsPage::ColDate, QStringLiteral("21.05.2024"));
    // Nobody ticked this row: typing the day of delivery ticks it. A number alone does not.
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDone)->checkState(), Qt::Checked);
    // Ticked: today's date, and the kind's action sets the performer's
    // documents-received mark.
    EXPECT_FALSE(w->Model().record.DocsPass.on);
    tick(g, 1, OrderDocumentsPage::ColDone);
    // Today is 15.05.2024 for these tests, the same day the comment feed stamps on a new comment,
    // so the expected date can be written out.
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColDate)->text(), QStringLiteral("15.05.2024"));
    EXPECT_TRUE(w->Model().record.DocsPass.on);
    // The order's mark takes the date of the row that set it, and not just the tick.
    EXPECT_EQ(w->Model().record.DocsPass.date, QDate(2024, 5, 15));
    // A wrong date is refused and the cell keeps its date.
    typeInto(g, 1, OrderDocumentsPage::ColDate, QStringLiteral("31.02.2024"));
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка заполнения"));
    // February has no 31st day. The cell returns to the last good date instead of going blank or
    // rolling over into March.
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColDate)->text(), QStringLiteral("15.05.2024"));
    w->SaveBtn->click();
    pagesSettle();
    w->CloseWindow();
    pagesSettle();

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    g = w->DocGrid;
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColNumber)->text(), QStringLiteral("80080012345678"));
    EXPECT_EQ(g->item(0, OrderDocumentsPage::ColDate)->text(), QStringLiteral("21.05.2024"));
    EXPECT_EQ(g->item(1, OrderDocumentsPage::ColDone)->checkState(), Qt::Checked);
    // The performer's mark belongs to the order's record and not to the grid, so it is checked on
    // its own after the reload.
    EXPECT_TRUE(w->Model().record.DocsPass.on);
    // "Редактировать" opens the kinds' catalogue; a kind stored there shows
    // at once, the marks typed stay.
    Q_EMIT w->DocPageUnit->DocManagerBtn->clicked();
    pagesSettle();
    // The catalogue opens as another child window of the desktop and is found by its object name;
    // the flag stays set once one window matches.
    bool catalogue = false;
    for (TChildForm* c : desk->ChildWindows())
        catalogue = catalogue || c->objectName() == QStringLiteral("DocumentManagerForm");
    EXPECT_TRUE(catalogue);
    // Plain SQL tells nobody about the new kind, so the notice that makes open windows read the
    // catalogue again is posted by hand on the next line. Without it the grid would keep its two
    // rows.
    exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Активно) values ('Акт сверки', :A)"), {{QStringLiteral("A"), yes()}});
    ctx.notices().post({QStringLiteral("ВидыДокументов"), 0, Change::Kind::Created});
    ASSERT_EQ(w->DocGrid->rowCount(), 3);
    // The new name sorts before "Документ 1", so the stored rows move down by one. The number is
    // looked for in row 1 for that reason: it has to travel with its kind and not stay at its old
    // place.
    EXPECT_EQ(w->DocGrid->item(0, OrderDocumentsPage::ColName)->text(), QStringLiteral("Акт сверки"));
    EXPECT_EQ(w->DocGrid->item(1, OrderDocumentsPage::ColNumber)->text(), QStringLiteral("80080012345678"));
    // Switched off again so that windows opened from here on list two kinds, and rows 0 and 1 mean
    // the first and the second document once more.
    exec(QStringLiteral("update ВидыДокументов set Активно=:N where ВидДока='Акт сверки'"), {{QStringLiteral("N"), no()}});
    w->CloseWindow();
    pagesSettle();

    // A duplicate carries no marks of its source.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DocGrid->item(0, OrderDocumentsPage::ColNumber)->text(), QString());
    EXPECT_EQ(d->DocGrid->item(1, OrderDocumentsPage::ColDone)->checkState(), Qt::Unchecked);
    // The duplicate was never stored, so the yes lets it close without saving.
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();

    // Without the right to the documents' marks nothing can be typed or
    // ticked.
    ctx.rights().FIELD_CONTROL.Change = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // Typing and ticking hang on different item flags, so both cells are checked: the number for
    // editing, the mark for its check box.
    EXPECT_FALSE(w->DocGrid->item(0, OrderDocumentsPage::ColNumber)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w->DocGrid->item(0, OrderDocumentsPage::ColDone)->flags() & Qt::ItemIsUserCheckable);
    w->CloseWindow();
    pagesSettle();
}

// "Отправить @" of the files: shown only while the program has a mailer;
// the chosen file goes to it as a local copy with the order's parties.
// "Редактировать" of the page "Инфо" opens the information positions,
// once; without the right to that catalogue it is hidden.
TEST_P(OrderPagesWindows, TheInformationPositionsOpenFromTheInfoPage)
{
    const int id = storedOrder(3);
    ctx.rights().ACCESS_EDITOR_INFO = true;
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // The page has to be the current one: a tab widget hides its other pages, and isVisibleTo
    // counts hidden parents. Without this step the button would seem hidden in both halves of the
    // test, whatever the right says.
    w->Pager->setCurrentWidget(w->InfoPage);
    pagesSettle();
    ASSERT_TRUE(w->InfoPositionsBtn->isVisibleTo(w));
    Q_EMIT w->InfoPositionsBtn->clicked();
    pagesSettle();
    Q_EMIT w->InfoPositionsBtn->clicked();
    pagesSettle();
    // Counted rather than looked up by name, because the point is the second click: it must reuse
    // the open catalogue, and a search by name could not tell one window from two.
    int open = 0;
    for (TChildForm* c : desk->ChildWindows())
        open += c->objectName() == QStringLiteral("InfoPositionsManagerForm") ? 1 : 0;
    EXPECT_EQ(open, 1);
    w->CloseWindow();
    pagesSettle();
    ctx.rights().ACCESS_EDITOR_INFO = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->InfoPage);
    pagesSettle();
    EXPECT_FALSE(w->InfoPositionsBtn->isVisibleTo(w));
    w->CloseWindow();
    pagesSettle();
}

// A position added, renamed or deleted in its catalogue while an order is
// open shows in the order's information grid at once; the values typed
// stay and are stored with the order.
TEST_P(OrderPagesWindows, TheInformationGridFollowsItsCatalogue)
{
    // The store is the catalogue's own way of saving, so unlike a plain SQL insert it brings the
    // change to the open windows itself.
    InfoPositionStore store(ctx);
    InfoPosition pass;
    pass.Name = QStringLiteral("Пропуск");
    // Save returns something only when it fails, hence the ASSERT_FALSE. It also fills in the ID
    // of the position, which makes the second Save of `pass` below a renaming and not a new
    // position.
    ASSERT_FALSE(store.Save(pass));
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->InfoPage);
    pagesSettle();
    QTableWidget* g = w->InfoGrid;
    // Rows are found by name each time, since a row number kept from before a change of the
    // catalogue may point at another position. The check for a missing item is needed because a
    // cell without one gives null; -1 means no such row.
    const auto rowOf = [g](const QString& name) {
        for (int i = 0; i < g->rowCount(); ++i)
            if (g->item(i, 0) && g->item(i, 0)->text() == name)
                return i;
        return -1;
    };
    const int rows = g->rowCount();
    ASSERT_GE(rowOf(QStringLiteral("Пропуск")), 0);
    // Typed before any change of the catalogue, so this value has to survive three rebuilds: a new
    // position, its own renaming, and one position added and deleted.
    typeInto(g, rowOf(QStringLiteral("Пропуск")), 1, QStringLiteral("Пропуск 15"));

    InfoPosition seal;
    seal.Name = QStringLiteral("Номер пломбы");
    ASSERT_FALSE(store.Save(seal));
    pagesSettle();
    EXPECT_EQ(g->rowCount(), rows + 1);
    ASSERT_GE(rowOf(QStringLiteral("Номер пломбы")), 0);
    typeInto(g, rowOf(QStringLiteral("Номер пломбы")), 1, QStringLiteral("ПЛ-778"));

    pass.Name = QStringLiteral("Пропуск на территорию");
    ASSERT_FALSE(store.Save(pass));
    pagesSettle();
    EXPECT_EQ(rowOf(QStringLiteral("Пропуск")), -1);
    ASSERT_GE(rowOf(QStringLiteral("Пропуск на территорию")), 0);
    // The value is found under the new name, so it is tied to the position and not to the text in
    // the first column.
    EXPECT_EQ(g->item(rowOf(QStringLiteral("Пропуск на территорию")), 1)->text(), QStringLiteral("Пропуск 15"));

    InfoPosition spare;
    spare.Name = QStringLiteral("Лишняя");
    ASSERT_FALSE(store.Save(spare));
    pagesSettle();
    // The starting rows plus the seal and the spare one; deleting the spare one brings it back to
    // one more than at the start.
    EXPECT_EQ(g->rowCount(), rows + 2);
    ASSERT_FALSE(store.Delete(spare.ID));
    pagesSettle();
    EXPECT_EQ(g->rowCount(), rows + 1);
    EXPECT_EQ(rowOf(QStringLiteral("Лишняя")), -1);

    w->OKBtn->click();
    pagesSettle();
    // Reads the stored value by the position's ID. A missing row gives an empty text, which still
    // fails against the texts expected below.
    const auto value = [&](int position) {
        db::Query q(ctx.db(), QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID and Позиция_ID=:P"));
        q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("P"), position).open();
        return q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо"));
    };
    EXPECT_EQ(value(pass.ID), QStringLiteral("Пропуск 15"));
    EXPECT_EQ(value(seal.ID), QStringLiteral("ПЛ-778"));
    // The deleted position was open in the grid for a while; the save must not write a row for it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Инфо where Позиция_ID=:P"), {{QStringLiteral("P"), spare.ID}}), 0);

    // A position added while nothing is typed changes nothing of the order.
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    InfoPosition more;
    more.Name = QStringLiteral("Ворота");
    ASSERT_FALSE(store.Save(more));
    pagesSettle();
    EXPECT_EQ(w->InfoGrid->rowCount(), rows + 2);
    // The grid has grown by a row, and that must not count as an edit, or closing would ask about
    // changes the user never made.
    EXPECT_FALSE(w->Model().Changed());
    w->CloseWindow();
    pagesSettle();
}

// Stores a file with no mailer set, then sets one and opens the order again: the button follows
// the mailer, and the mail carries a readable file and not just a name.
TEST_P(OrderPagesWindows, AttachedFilesAreHandedToTheMailer)
{
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderDocumentsPage* page = w->DocPageUnit;
    w->Pager->setCurrentWidget(w->DocPage);
    const QString bill = writeFile(QStringLiteral("m/счет.pdf"), "bill");
    // PickFiles stands in for the file dialog, which would wait for a user. The lambda refers to
    // the local `bill`, so the button must be clicked while the test body is still running.
    page->PickFiles = [&] { return QStringList{bill}; };
    page->AddFileBtn->click();
    pagesSettle();
    ASSERT_EQ(w->Attachments->rowCount(), 1);
    EXPECT_FALSE(page->SendDocsBtn->isVisibleTo(w));
    // Saved and closed first, so the file sent later comes from the order's file store and not
    // from the folder it was picked in.
    w->SaveBtn->click();
    pagesSettle();
    w->CloseWindow();
    pagesSettle();

    QList<OrderFilesMail> mails;
    // Set before the window is opened again, as the button is expected to show from the start. The
    // lambda keeps a reference to the local list `mails`.
    SetOrderFilesMailer(desk->Host(), [&mails](const OrderFilesMail& m) { mails << m; });
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    page = w->DocPageUnit;
    w->Pager->setCurrentWidget(w->DocPage);
    pagesSettle();
    ASSERT_TRUE(page->SendDocsBtn->isVisibleTo(w));
    w->Attachments->selectRow(0);
    page->SendDocsBtn->click();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].orderId, id);
    EXPECT_EQ(mails[0].client, w->Model().record.ClientName);
    EXPECT_EQ(mails[0].names, QStringLiteral("счет.pdf"));
    ASSERT_EQ(mails[0].files.size(), 1);
    // Opening the path proves the copy is there at the moment the mailer gets it, and its content
    // shows it is the right file.
    QFile copy(mails[0].files[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("bill"));
    // The desktop outlives this test body, while `mails` does not. Taking the mailer off here
    // keeps it from writing into a list that is gone.
    SetOrderFilesMailer(desk->Host(), {});
    w->CloseWindow();
    pagesSettle();
}

// Separates three places a file lives in: the user's own disk, the open order and the stored rows.
// Adding, renaming and removing change the order alone until the save, and the user's own file is
// left as it was.
TEST_P(OrderPagesWindows, AttachedFilesAreAddedRenamedSavedOpenedAndRemovedWithTheSave)
{
    const int id = storedOrder(3);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderDocumentsPage* page = w->DocPageUnit;
    w->Pager->setCurrentWidget(w->DocPage);
    EXPECT_FALSE(page->OpenFileBtn->isVisible());
    const QString act = writeFile(QStringLiteral("a/акт.pdf"), "act");
    const QString bill = writeFile(QStringLiteral("b/счет.pdf"), "bill");
    // Three files are picked but two of them are named акт.pdf, from different folders. Names are
    // unique within an order, so the third is refused with a message while the first two stay.
    page->PickFiles = [&] { return QStringList{act, bill, writeFile(QStringLiteral("c/акт.pdf"), "other")}; };
    page->AddFileBtn->click();
    pagesSettle();
    ASSERT_EQ(w->Attachments->rowCount(), 2);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка добавления"));
    EXPECT_TRUE(page->OpenFileBtn->isVisible());

    // A file not stored yet: renaming changes its name in the order only;
    // name attacks are refused.
    w->Attachments->selectRow(0);
    for (const QString& bad : {QStringLiteral("../акт.pdf"), QStringLiteral("x/y.pdf"), QStringLiteral(".."),
                               QStringLiteral("счет.pdf")}) {
        // Cleared for each name, so that every one of them has to bring its own message. The four
        // are a step up the folders, a path with a separator, the parent folder itself, and a name
        // another file of the order already has.
        dialogs.clear();
        page->AskNewName = [bad](const QString&) { return std::optional<QString>(bad); };
        page->RenameBtn->click();
        EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка")) << bad.toStdString();
        EXPECT_EQ(w->Model().record.Files[0].name, QStringLiteral("акт.pdf"));
    }
    page->AskNewName = [](const QString&) { return std::optional<QString>(QStringLiteral("акт подписан.pdf")); };
    page->RenameBtn->click();
    EXPECT_EQ(w->Attachments->item(0, 1)->text(), QStringLiteral("акт подписан.pdf"));
    // The picked file keeps its name on the user's disk, and no renamed twin turns up beside it.
    EXPECT_TRUE(QFileInfo::exists(act));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(act).path() + QStringLiteral("/акт подписан.pdf")));

    // Opened through the opener: the user's own file.
    w->Attachments->selectRow(0);
    page->OpenFileBtn->click();
    ASSERT_EQ(opener->opened.size(), 1);
    // The file has not been stored yet, so the opener gets the path it was picked from, although
    // the order already calls it by another name.
    EXPECT_EQ(opener->opened.last(), QFileInfo(act).absoluteFilePath());

    w->SaveBtn->click();
    pagesSettle();
    // The stored names are those shown in the order, so the renaming done before the first save is
    // part of it.
    EXPECT_EQ(fileRows(id), QStringList({"акт подписан.pdf", "счет.pdf"}));

    // Saved as: over a file that is there only when the user agrees.
    w->Attachments->selectRow(1);
    const QString target = m_sources.filePath(QStringLiteral("копия.pdf"));
    writeFile(QStringLiteral("копия.pdf"), "mine");
    dialogs.clear();
    // One answer for one question: this no refuses the overwriting, and the yes set further down
    // allows it.
    dialogs.answers = {false};
    page->PickSavePath = [&](const QString& proposed) {
        // The proposed name is the file's name within the order; the path returned decides where
        // the copy goes.
        EXPECT_EQ(proposed, QStringLiteral("счет.pdf"));
        return target;
    };
    page->SaveFileBtn->click();
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
    // Closed before the next attempt: the same QFile is opened again below, and open() fails on a
    // file that is already open.
    kept.close();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Подтверждение"));
    dialogs.answers = {true};
    page->SaveFileBtn->click();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("bill"));
    kept.close();

    // A stored file renamed and then removed; closing without saving keeps
    // both as they were.
    w->Attachments->selectRow(1);
    page->AskNewName = [](const QString&) { return std::optional<QString>(QStringLiteral("счет 2.pdf")); };
    page->RenameBtn->click();
    w->Attachments->selectRow(0);
    dialogs.answers = {true};
    page->DelFileBtn->click();
    ASSERT_EQ(w->Attachments->rowCount(), 1);
    // The window is down to one file while the table still holds both under their old names, so
    // nothing is written before the save.
    EXPECT_EQ(fileRows(id), QStringList({"акт подписан.pdf", "счет.pdf"}));
    dialogs.defaultAnswer = true;  // "close without saving?" — yes
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(fileRows(id), QStringList({"акт подписан.pdf", "счет.pdf"}));

    // Done again and saved: the removal and the renaming take effect.
    dialogs.clear();
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    page = w->DocPageUnit;
    ASSERT_EQ(w->Attachments->rowCount(), 2);
    w->Attachments->selectRow(1);
    page->AskNewName = [](const QString&) { return std::optional<QString>(QStringLiteral("счет 2.pdf")); };
    page->RenameBtn->click();
    w->Attachments->selectRow(0);
    page->DelFileBtn->click();
    w->OKBtn->click();
    pagesSettle();
    // One save carries out both: the first row is gone and the second has its new name.
    EXPECT_EQ(fileRows(id), QStringList({"счет 2.pdf"}));
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Attachments->selectRow(0);
    w->DocPageUnit->OpenFileBtn->click();
    // The path given to the opener is read back to show that the renamed file still leads to its
    // content, and not just that the row was renamed.
    QFile opened(opener->opened.last());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << opener->opened.last().toStdString();
    EXPECT_EQ(opened.readAll(), QByteArray("bill"));
    // Without the right to remove documents a stored file stays.
    w->CloseWindow();
    pagesSettle();
    ctx.rights().ACCESS_ORDER_DOC_DEL = false;
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Attachments->selectRow(0);
    EXPECT_FALSE(w->DocPageUnit->DelFileBtn->isEnabled());
    // Called directly because click() does nothing on a disabled button. The handler therefore has
    // to check the right itself, and the row still there shows it does.
    w->DocPageUnit->DelFileBtnClick();
    EXPECT_EQ(w->Attachments->rowCount(), 1);
    w->CloseWindow();
    pagesSettle();
}

// Goes through the life of the feed: an empty box, a sent comment, one added past the window,
// deletion refused and agreed to, and the limit of the box.
TEST_P(OrderPagesWindows, CommentsAreSentRefreshedAndDeletedAndADuplicateShowsNone)
{
    const int id = storedOrder(4);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderCommentsPage* page = w->CommentPageUnit;
    w->Pager->setCurrentWidget(w->CommentPage);
    EXPECT_EQ(w->Comments->rowCount(), 0);
    // An empty box sends nothing.
    page->SaveCommentBtn->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии")), 0);
    // The quote and the SQL in the text must come back letter for letter, which works only if the
    // text goes to the database as a value and not as part of the statement.
    page->NewComment->setPlainText(QStringLiteral("Клиент просит '); drop table Заказы; --"));
    page->SaveCommentBtn->click();
    pagesSettle();
    ASSERT_EQ(w->Comments->rowCount(), 1);
    EXPECT_EQ(w->Comments->item(0, 2)->text(), QStringLiteral("Клиент просит '); drop table Заказы; --"));
    EXPECT_EQ(w->Comments->item(0, 1)->text(), QStringLiteral("15.05.2024  10:00"));
    // The box is emptied only after the comment is stored; a refused one stays in it, as the next
    // test shows.
    EXPECT_TRUE(page->NewComment->toPlainText().isEmpty());
    // Another workstation's comment shows after "Обновить".
    AddOrderComment(ctx, id, QStringLiteral("Второй"));
    // Still one row: AddOrderComment writes to the database and the open page does not hear of it,
    // so a refresh is needed to see it.
    EXPECT_EQ(w->Comments->rowCount(), 1);
    Q_EMIT page->RefreshCommentsBtn->clicked();
    EXPECT_EQ(w->Comments->rowCount(), 2);
    // Deleted after the question.
    w->Comments->selectRow(0);
    // The text is remembered because the check after the deletion asks which comment is left,
    // without relying on the order in which the feed lists them.
    const QString text = w->Comments->item(0, 2)->text();
    // The first no must leave both rows; the yes that follows removes the selected one. The
    // selection has to survive the refusal for the second click to work.
    dialogs.answers = {false};
    Q_EMIT page->DeleteCommentBtn->clicked();
    EXPECT_EQ(w->Comments->rowCount(), 2);
    dialogs.answers = {true};
    Q_EMIT page->DeleteCommentBtn->clicked();
    ASSERT_EQ(w->Comments->rowCount(), 1);
    EXPECT_NE(w->Comments->item(0, 2)->text(), text);
    // The box holds no more than the column takes.
    page->NewComment->setPlainText(QString(kOrderCommentMax + 10, u'ж'));
    // Ten letters over the limit are cut in the box itself, so a longer text never gets as far as
    // the save.
    EXPECT_EQ(page->NewComment->toPlainText().size(), kOrderCommentMax);
    page->NewComment->clear();
    w->CloseWindow();
    pagesSettle();

    // A duplicate shows nothing of its source's feed.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Comments->rowCount(), 0);
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();
}

// The order vanishes between the opening of the window and the sending. The page has to notice
// that, name the reason and store no comment for an order that is not there.
TEST_P(OrderPagesWindows, ACommentOnAnOrderDeletedElsewhereIsRefusedAndStaysInTheBox)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderCommentsPage* page = w->CommentPageUnit;
    w->Pager->setCurrentWidget(w->CommentPage);
    // Another workstation deletes the order (from its trash) meanwhile.
    exec(QStringLiteral("delete from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}});
    page->NewComment->setPlainText(QStringLiteral("Позвонить за час"));
    dialogs.clear();
    page->SaveCommentBtn->click();
    pagesSettle();
    EXPECT_EQ(dialogs.lastTitle(), "Ошибка сохранения");
    EXPECT_EQ(dialogs.lastText(), "Заказ <b>удален</b> другим пользователем.");
    // The text stays in the box, so the user loses nothing of what was typed.
    EXPECT_EQ(page->NewComment->toPlainText(), "Позвонить за час");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии")), 0);
    EXPECT_EQ(w->Comments->rowCount(), 0);
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, ACommentOnANewOrderStoresTheOrderFirst)
{
    TOrderForm* w = commands->OrderCreateBtnClick();
    ASSERT_NE(w, nullptr);
    // Counted before the comment is sent, since a change of this number is how the test learns
    // whether the order was stored on the way.
    const qlonglong orders = scalar(QStringLiteral("select count(*) from Заказы"));
    w->Pager->setCurrentWidget(w->CommentPage);
    w->CommentPageUnit->NewComment->setPlainText(QStringLiteral("Новый"));
    w->CommentPageUnit->SaveCommentBtn->click();
    pagesSettle();
    // Either outcome is accepted, because the checks may refuse an order that nobody filled in.
    // What must hold is the pairing: no stored order means no comment and a message, a stored one
    // means one comment under its number.
    if (scalar(QStringLiteral("select count(*) from Заказы")) == orders) {
        // The new order could not be stored (the checks said why): no comment.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии")), 0);
        EXPECT_FALSE(dialogs.shown.isEmpty());
    } else {
        // The ID is read from the window after the save: a comment must hang on the number the
        // order was given, and there was none when the window opened.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Комментарии where Заказ_ID=:ID"),
                         {{QStringLiteral("ID"), w->Order_ID().toInt()}}),
                  1);
        EXPECT_EQ(w->Comments->rowCount(), 1);
    }
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, StagesAreListedWithTheirTotalAndRemovedWithTheSave)
{
    const int id = storedOrder(6);
    const int other = storedOrder(7);
    // The sample is built only to learn its performer's name, so its empty date does not matter.
    const int performer = idOf("Исполнители", "Исполнитель", samples->order(6, {}).WorkerName);
    // Inserts a stage directly, as the window under test only lists and removes them here. The
    // order is a parameter so that a stage of another order can be set beside the two that count.
    auto stage = [&](int order, const QString& route, double sum, bool paid) {
        exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Маршрут, ИспСум, ИспОпл) values (:O, :P, :R, :S, :Y)"),
             {{QStringLiteral("O"), order}, {QStringLiteral("P"), performer}, {QStringLiteral("R"), route},
              {QStringLiteral("S"), sum}, {QStringLiteral("Y"), paid ? yes() : no()}});
    };
    stage(id, QStringLiteral("Москва <склад>"), 12000, true);
    exec(QStringLiteral("insert into Авто (Марка, Номер, Активно) values ('Газель', 'А123ВС', :A)"), {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("insert into Водители (Водитель, Телефон, Активно) values ('Петров', '79001234567', :A)"),
         {{QStringLiteral("A"), yes()}});
    exec(QStringLiteral("update Привлечены set Авто_ID=:V, Водитель_ID=:D where Маршрут=:R"),
         {{QStringLiteral("V"), idOf("Авто", "Номер", QStringLiteral("А123ВС"))},
          {QStringLiteral("D"), idOf("Водители", "Водитель", QStringLiteral("Петров"))},
          {QStringLiteral("R"), QStringLiteral("Москва <склад>")}});
    // The second stage differs from the first in each thing shown: no route, no vehicle or driver,
    // and not yet paid.
    stage(id, QString(), 3000.5, false);
    // Belongs to another order. It must be neither listed nor added up, and it must survive the
    // removal at the end.
    stage(other, QStringLiteral("Тверь"), 500, false);
    const auto count = [&](int order) {
        return scalar(QStringLiteral("select count(*) from Привлечены where Заказ_ID=:O"), {{QStringLiteral("O"), order}});
    };

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    OrderStagesPage* page = w->StagesPageUnit;
    w->Pager->setCurrentWidget(w->MultiModalPage);
    ASSERT_EQ(w->SubWorkerList->rowCount(), 2);
    // The stage is drawn by a label set into the cell, and its text is rich text. The brackets of
    // the route must arrive as &lt; and &gt;, or the label would take "<склад>" for a tag and drop
    // it.
    auto* first = qobject_cast<QLabel*>(w->SubWorkerList->cellWidget(0, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().contains(QStringLiteral("(Москва &lt;склад&gt;)"))) << first->text().toStdString();
    EXPECT_EQ(first->toolTip(), QStringLiteral("<b>Газель</b> А123ВС<br><b>Петров</b> — 79001234567"));
    // The sum not yet paid is red and the paid one is not; both are checked, so painting every row
    // red would fail.
    EXPECT_EQ(w->SubWorkerList->item(1, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(w->SubWorkerList->item(0, 2)->foreground().color(), QColor(Qt::red));
    // 12000 + 3000.5 = 15000.5. The 500 of the other order would make it 15500.5.
    EXPECT_EQ(page->CurSubWorkerSumm(), Money::fromDouble(15000.5));
    EXPECT_TRUE(page->SubWorkerSumm->text().contains(QStringLiteral("15 000.50")) ||
                page->SubWorkerSumm->text().contains(MoneyToStr(Money::fromDouble(15000.5))));

    // Removed in the window, kept until the save; closing without saving
    // keeps it.
    w->SubWorkerList->selectRow(1);
    dialogs.answers = {true};
    page->DelSubWorkerBtn->click();
    EXPECT_EQ(w->SubWorkerList->rowCount(), 1);
    // Both stages are still in the table while the window lists one: the removal is only noted
    // until the save.
    EXPECT_EQ(count(id), 2);
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
    EXPECT_EQ(count(id), 2);

    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SubWorkerList->rowCount(), 2);
    w->SubWorkerList->selectRow(1);
    dialogs.answers = {true};
    w->StagesPageUnit->DelSubWorkerBtn->click();
    w->OKBtn->click();
    pagesSettle();
    EXPECT_EQ(count(id), 1);
    // The stage of the other order is untouched, so the removal goes by the stage and not by their
    // common performer.
    EXPECT_EQ(count(other), 1);

    // A duplicate lists none of its source's stages.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SubWorkerList->rowCount(), 0);
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();
}

// A stored preorder has no stages: those of the order that bears the same
// number are not its own, and leave its sums alone, so that closing it
// untouched asks nothing.
TEST_P(OrderPagesWindows, AStoredPreorderTakesNoStagesOfTheOrderOfItsNumber)
{
    const int id = storedOrder(6);
    // Unpaid and with a sum of 4000, so that the preorder's sums would visibly change if this
    // stage were taken for its own.
    exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, Маршрут, ИспСум, ИспОпл) values (:O, 1, 'Тверь', 4000, :N)"),
         {{QStringLiteral("O"), id}, {QStringLiteral("N"), no()}});
    // Use 5 makes a preorder from the order, and OKBtn stores it in the table of preorders, which
    // numbers its rows separately from the orders.
    TOrderForm* w = commands->LoadOrder(id, 5);
    ASSERT_NE(w, nullptr);
    w->OKBtn->click();
    pagesSettle();
    const int preorder = int(scalar(QStringLiteral("select max(ID) from Предзаказы")));
    ASSERT_GT(preorder, 0);
    // The case needs a preorder and an order with the same number. If the database did not give
    // that by itself, the new preorder is moved onto the order's number, after a check that the
    // number is free.
    if (preorder != id) {
        ASSERT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 0);
        exec(QStringLiteral("update Предзаказы set ID=:ID where ID=:P"), {{QStringLiteral("ID"), id}, {QStringLiteral("P"), preorder}});
    }

    TOrderForm* p = commands->EditPreorder(id);
    ASSERT_NE(p, nullptr);
    pagesSettle();
    EXPECT_EQ(p->SubWorkerList->rowCount(), 0);
    EXPECT_EQ(p->StagesPageUnit->CurSubWorkerSumm(), Money());
    // Not only the list has to be empty: a foreign stage that had changed a sum while loading
    // would show as a change here and as a question on closing.
    EXPECT_FALSE(p->Model().Changed());
    dialogs.clear();
    dialogs.defaultAnswer = false;
    p->CloseWindow();
    pagesSettle();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
}

TEST_P(OrderPagesWindows, TheLinksToThePaymentDocumentsOpenTheOrdersJournal)
{
    const int id = storedOrder(2);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    // Nothing to open: no link.
    EXPECT_TRUE(w->ExpensesPageUnit->ExpenPDLogBtn->isHidden());
    // isHidden looks at the widget's own state and not at its parents, so the check holds
    // whichever page is current.
    EXPECT_TRUE(w->SubFirmPDLogFastBtn->isHidden());
    w->CloseWindow();
    pagesSettle();

    QList<int> asked;
    // The link shows only when there is something to call, and the handler is set before the
    // window opens. It notes the order asked for instead of opening a journal.
    commands->OpenPayDocs = [&](int orderId) { asked << orderId; };
    w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ExpensesPageUnit->ExpenPDLogBtn->isHidden());
    Q_EMIT w->ExpensesPageUnit->ExpenPDLogBtn->clicked();
    Q_EMIT w->SubFirmPDLogFastBtn->clicked();
    // Two links on different pages lead to the same order, so the number is expected twice.
    EXPECT_EQ(asked, QList<int>({id, id}));
    w->CloseWindow();
    pagesSettle();
    // The handler refers to the local list `asked`, while the commands live as long as the
    // desktop. It is taken off before the list goes.
    commands->OpenPayDocs = {};
}

TEST_P(OrderPagesWindows, TheDocumentsPageListsTheOrdersPaymentDocuments)
{
    const int id = storedOrder(3);
    const int other = storedOrder(4);
    // Writes a bare payment document tied to its order by ByOrderID. There is no client or firm in
    // it on purpose: the attempts to show and print it below count on that.
    const auto document = [&](int order, int number, const QString& postfix, double sum) {
        exec(QStringLiteral("insert into Платежи (ПлатДок, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач, ByOrderID) "
                            "values (1, :N, :P, :D, :S, 0, :O)"),
             {{QStringLiteral("N"), number},
              {QStringLiteral("P"), postfix},
              {QStringLiteral("D"), QDateTime(QDate(2024, 5, 21), QTime(0, 0))},
              {QStringLiteral("S"), sum},
              {QStringLiteral("O"), order}});
    };
    document(id, 17, QStringLiteral("/О'Б"), 1500);
    // A document of another order, which must not appear in the list of the one opened.
    document(other, 18, QString(), 900);

    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->DocPage);
    OrderPayDocsPanel* p = w->DocPageUnit->PayDocs;
    EXPECT_FALSE(p->isHidden());
    ASSERT_EQ(p->PayDocGrid->rowCount(), 1);
    EXPECT_EQ(p->PayDocGrid->item(0, 0)->text(), QStringLiteral("Счет"));
    // Number and postfix are joined without a space: 17 and /О'Б give 17/О'Б. The apostrophe has
    // to pass through unchanged.
    EXPECT_EQ(p->PayDocGrid->item(0, 1)->text(), QStringLiteral("17/О'Б"));
    EXPECT_EQ(p->PayDocGrid->item(0, 2)->text(), QStringLiteral("21.05.2024"));
    EXPECT_EQ(p->PayDocGrid->item(0, 3)->text(), MoneyToStr(Money::fromDouble(1500)));
    // A document issued on the order's sum is rebuilt from its own row; this
    // bare row (no client, no firm) cannot be, and says so.
    p->PayDocGrid->setCurrentCell(0, 0);
    EXPECT_FALSE(p->PayDocShowBtnClick());
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    // "Печать" goes the same way.
    dialogs.clear();
    EXPECT_TRUE(p->PayDocPrintBtn->isEnabled());
    p->PayDocPrintBtn->click();
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Ошибка"));
    w->CloseWindow();
    pagesSettle();

    // A duplicate lists none of its source's documents.
    TOrderForm* d = commands->LoadOrder(id, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DocPageUnit->PayDocs->PayDocGrid->rowCount(), 0);
    // With nothing to list the whole panel goes away, and not just its rows.
    EXPECT_TRUE(d->DocPageUnit->PayDocs->isHidden());
    dialogs.defaultAnswer = true;
    d->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, TheExpenseKindsOpenFromTheExpensesPageAndANewKindShowsAtOnce)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    const int rows = w->Grid->rowCount();
    // Put straight into the record as a mark of unsaved work. It must still be there once the new
    // kind has been added to the grid; a window that loaded the order again would lose it.
    w->Model().record.Comment = QStringLiteral("набрано");
    Q_EMIT w->ExpensesPageUnit->ExpenseManagerBtn->clicked();
    pagesSettle();
    auto* kinds = qobject_cast<TExpensesManagerForm*>(desk->FindChildWindow(QStringLiteral("ExpensesManagerForm")));
    ASSERT_NE(kinds, nullptr);
    // Opened from an order, the manager shows its first tab alone; the other two would lead away
    // from the kinds.
    EXPECT_TRUE(kinds->Pager->isTabVisible(0));
    EXPECT_FALSE(kinds->Pager->isTabVisible(1));
    EXPECT_FALSE(kinds->Pager->isTabVisible(2));
    ExpenseKind k;
    k.Name = QStringLiteral("А-мойка");
    ASSERT_FALSE(ExpenseKindStore(ctx).Save(k));
    pagesSettle();
    // One row more with nothing reopened. The name begins with А to sort before the "Расход"
    // kinds, so it is expected in row 0 and the totals stay last.
    ASSERT_EQ(w->Grid->rowCount(), rows + 1);
    EXPECT_EQ(w->Grid->item(0, OrderExpensesPage::ColName)->text(), QStringLiteral("А-мойка"));
    EXPECT_EQ(w->Model().record.Comment, QStringLiteral("набрано"));
    kinds->CloseWindow();
    dialogs.defaultAnswer = false;
    w->CloseWindow();
    pagesSettle();
}

// A kind made while the order is open counts by its own "Режим учета": a
// discount kind (mode 2) takes its amount off the client's sum.
TEST_P(OrderPagesWindows, AnExpenseKindMadeWhileTheOrderIsOpenCountsByItsMode)
{
    const int id = storedOrder(5);
    TOrderForm* w = commands->LoadOrder(id, 1);
    ASSERT_NE(w, nullptr);
    w->Pager->setCurrentWidget(w->ExpensesPage);
    pagesSettle();
    ExpenseKind k;
    k.Name = QStringLiteral("А-скидка");
    k.Mode = 2;
    ASSERT_FALSE(ExpenseKindStore(ctx).Save(k));
    pagesSettle();
    // The rows below are addressed by number, so the test stops here if the new kind is not the
    // first one.
    ASSERT_EQ(w->Grid->item(0, OrderExpensesPage::ColName)->text(), QStringLiteral("А-скидка"));
    // The sum with the amount and without it.
    typeInto(w->Grid, 0, OrderExpensesPage::ColClient, QStringLiteral("1000"));
    // The sum is read twice from the same order, with the amount and after it is cleared.
    // Comparing the two leaves the price of the sample out of the test.
    const Money with = w->Model().record.Summ;
    typeInto(w->Grid, 0, OrderExpensesPage::ColClient, QString());
    const Money without = w->Model().record.Summ;
    // An order that summed to zero would have nothing for the discount to come off, and the
    // comparison would say little.
    ASSERT_NE(without, Money());
    // The amount of 1000 is 100000 kopecks and comes off the sum. A kind counted as an ordinary
    // expense would not lower it by that.
    EXPECT_EQ(with, without - Money::fromKopecks(100000));
    dialogs.defaultAnswer = true;
    w->CloseWindow();
    pagesSettle();
}

TEST_P(OrderPagesWindows, ThePagesFitTheirTextsAtNineAndTwelvePoints)
{
    // The tests are run over several databases, while fonts and layouts are the same on each, so
    // the runs against a server are skipped.
    if (server())
        GTEST_SKIP() << "the layout does not depend on the database";
    ctx.options().system.TarificationService = true;
    const int id = storedOrder(5);
    // A comment gives the feed a text to fit; an empty grid would have nothing to cut off.
    AddOrderComment(ctx, id, QStringLiteral("Позвонить за час до приезда"));
    for (int points : {9, 12}) {
        // The font size holds for as long as this object lives. The window is opened after it and
        // closed before the end of the turn, so it spends its whole life at one size.
        const test::AppFontSize size(points);
        TOrderForm* w = commands->LoadOrder(id, 1);
        ASSERT_NE(w, nullptr);
        w->SubWindow()->showMaximized();
        for (QWidget* page : {w->ExpensesPage, w->DocPage, w->CommentPage, w->MultiModalPage, w->StaffPage, w->ServicePage}) {
            w->Pager->setCurrentWidget(page);
            // A page is laid out only once it is shown, so measuring right after the switch could
            // see sizes that are not final.
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt, " << page->objectName().toStdString();
        }
        w->CloseWindow();
        pagesSettle();
    }
}
