// End to end, as a user enters an order: a new database, the sign-in
// window, a client made through the client card with its contact person, a
// performer with a vehicle and a driver made through their cards, an order
// entered on the order page with them, a route, cargo and a period, stored;
// the journal shows it with its sums; opened again from the journal, its
// period changed and stored: the row and the change log show it; chosen in
// the journal, its client invoice and act issued through the payment
// documents dialog: both files, their rows and the journal's marks. A
// picture of each step goes to the screenshots folder.
#include "app/ProgramCommands.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ClientManagerUnit.h"
#include "clients/windows/CustomerEditUnit.h"
#include "documents/windows/ClientPayDocsUnit.h"
#include "documents/windows/PDLogUnit.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/DriverEditUnit.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/OrderUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/DialogMessages.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "startup/SignIn.h"
#include "startup/windows/DesktopLife.h"
#include "startup/windows/LoginUnit.h"
#include "support/ModalAnswerer.h"
#include "firms/windows/PersonalDataUnit.h"
#include "support/RecordingOpener.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/MoneyEdit.h"

#include <QTableWidget>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// Types the text as keys (QTest's own key clicks know ASCII only).
void typeText(QWidget* w, const QString& text)
{
    // Each QChar goes out as its own press and release, with the character carried in the event's
    // text and the key code left unknown. The text is sent one UTF-16 unit at a time, so it suits
    // Cyrillic and the like, but not characters that need a surrogate pair.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Lets pending window work finish without a running event loop. Three rounds are made because
// handling one event may post further ones.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        // processEvents() alone leaves deleteLater() deletions waiting here, so they are flushed
        // by name; otherwise a closed window could still be found as a child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A window looked for again and again: a window being opened or closed
// meanwhile makes a single look-up miss on a busy machine.
template <class T>
T* waitFor(TDesktopForm& desk, const QString& name)
{
    // A hundred tries with a 20 ms pause give at least two seconds in all. A window of the right
    // name but another type counts as not found, and the caller gets nullptr, which it must check
    // before use.
    for (int i = 0; i < 100; ++i) {
        if (auto* w = qobject_cast<T*>(desk.FindChildWindow(name)))
            return w;
        settle();
        QThread::msleep(20);
    }
    return nullptr;
}

// Picks an entry by its exact text. A failed ASSERT leaves only this function, not the test that
// called it, so the test goes on with the box unchanged and a failure recorded.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString() << " in " << box->objectName().toStdString();
    box->setCurrentIndex(i);
}

// Answers "Да" to questions and OK to the rest, keeping what was asked.
void sayYes(QDialog* d)
{
    // A question is answered through its own button, so that its click handler runs; the other
    // dialogs have no common button to press and are accepted directly.
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Saves numbered pictures. The number grows with each call of take(), so a step put in between
// renumbers the files after it.
class Pictures {
public:
    Pictures() : m_dir(QStringLiteral(KV_SCREENSHOT_DIR)) { QDir().mkpath(m_dir); }
    void take(QWidget& w, const QString& step)
    {
        // Events still waiting are handled first, so that the picture shows the window after its
        // last change.
        settle();
        // The counter is padded to two digits, which keeps the files in step order when sorted by
        // name: the first call here gives e2e-order-01-sign-in.png.
        w.grab().save(QStringLiteral("%1/e2e-order-%2-%3.png").arg(m_dir).arg(++m_n, 2, 10, QLatin1Char('0')).arg(step));
    }

private:
    QString m_dir;
    int m_n = 0;
};

// Returns the first column of the first row, or 0 when there is no row, which is why the looked-up
// IDs below are checked to be above 0. Without an id nothing is bound, so such a query must have
// no :ID in it.
qlonglong scalar(db::Database& db, const QString& sql, const QVariant& id = {})
{
    db::Query q(db, sql);
    if (id.isValid())
        q.bind(QStringLiteral("ID"), id);
    q.open();
    return q.eof() ? 0 : q.int64(q.fieldNames().value(0));
}

}  // namespace

// One long scenario on one database: each stage needs the rows and windows left by the stage
// before. ASSERT stands where going on would use a null pointer or a missing row, EXPECT where the
// later steps can still run.
TEST(OrderEndToEnd, AnOrderIsEnteredStoredShownInTheJournalAndChanged)
{
    // Declared first and so destroyed last, after the context, the desktop and the windows that
    // work on this database.
    test::TestDatabase t(db::Backend::SQLite);
    AppContext ctx;
    test::StartContext(ctx, t);
    ctx.setMessages(std::make_shared<DialogMessages>());
    // Both folders are set to the test database's own directory, which keeps the program's working
    // files of this run apart from those of an installed program.
    ctx.env().WorkDir = t.dir().path();
    ctx.env().AppDataDir = t.dir().path();
    // The blanks of the documents are those of the program folder; a
    // document shown is recorded instead of handed to a viewer.
    QString program = qEnvironmentVariable("KV_PROGRAM_DIR");
    // A closing slash is added when missing, so /opt/kv becomes /opt/kv/. With the variable unset,
    // ProgramDir keeps the value it already has.
    if (!program.isEmpty() && !program.endsWith(u'/'))
        program += u'/';
    if (!program.isEmpty())
        ctx.env().ProgramDir = program;
    // Shared between the context and the test, so that the list of opened files can be read here
    // after each command.
    auto shown = std::make_shared<test::RecordingOpener>();
    ctx.setOpener(shown);
    Pictures pictures;

    TDesktopForm desk(ctx);
    BindProgramCommands(desk);
    TDesktopLife life(desk);
    // A fixed size keeps the pictures comparable from run to run.
    desk.resize(1400, 900);
    desk.show();
    settle();

    // Sign in as the administrator.
    Workstation ws;
    ws.computerName = QStringLiteral("e2e");
    ws.workstationId = QStringLiteral("e2e");
    ws.otherInstanceRunning = [] { return false; };
    SignInService service(ctx.db(), false, false, ws, nullptr, QStringLiteral("e2e"));
    TLoginForm login(service, ctx.settings(), ctx.session(), &ctx.options().MY_FAV_LIST);
    // The login window knows nothing of the desktop; this callback passes the authorization on to
    // it. The lambda holds life by reference, and life outlives login because it is declared
    // earlier.
    login.UserAuthorization = [&life] { life.UserAuthorization(); };
    // Called by hand, since the test itself calls neither show() nor exec() on this window.
    login.FormShow();
    login.Login->setText(test::kAdminLogin);
    login.Password->setText(test::kAdminPassword);
    pictures.take(login, "sign-in");
    {
        // The answerer must exist before the click: a modal dialog runs its own event loop inside
        // click(), which does not return until the dialog is closed. The block limits the answerer
        // to this one step; the later blocks follow the same pattern.
        test::ModalAnswerer ok(sayYes);
        login.OKBtn->click();
    }
    ASSERT_TRUE(login.signedIn());
    settle();
    pictures.take(desk, "signed-in");
    db::Database& db = ctx.db();

    // A client through the client card, with its contact person.
    ASSERT_TRUE(desk.RunCommand(cmd::ClientManagerBtn));
    auto* clients = waitFor<TClientManagerForm>(desk, QStringLiteral("ClientManagerForm"));
    ASSERT_NE(clients, nullptr);
    clients->Body->NewBtn->click();
    auto* client = waitFor<TClientEditForm>(desk, QStringLiteral("ClientEditForm1"));
    ASSERT_NE(client, nullptr);
    client->ClientOrganization->setText(QStringLiteral("ООО «Переезд-Сервис»"));
    client->Phone->setText(QStringLiteral("+7 495 100-20-30"));
    // The contact person is entered while the client card is still open and not yet stored. That
    // the two end up linked is seen later, when the order page offers this person for the client.
    client->AddBtn->click();
    auto* person = waitFor<TCustomerEditForm>(desk, QStringLiteral("CustomerEditForm1"));
    ASSERT_NE(person, nullptr);
    person->CustomerName->setText(QStringLiteral("Петров Иван"));
    person->CustomerPhone->setText(QStringLiteral("+7 900 100-20-30"));
    person->OKBtn->click();
    settle();
    pictures.take(desk, "client-card");
    {
        test::ModalAnswerer ok(sayYes);
        client->OKBtn->click();
    }
    settle();
    // Exactly 1 is asked for: 0 would mean the card was not stored, 2 that it was stored twice.
    ASSERT_EQ(scalar(db, "select count(*) from Клиенты where Организация='ООО «Переезд-Сервис»'"), 1);

    // A performer through the performer card, its vehicle and driver through theirs.
    ASSERT_TRUE(desk.RunCommand(cmd::WorkerManagerBtn));
    auto* workers = waitFor<TWorkerManagerForm>(desk, QStringLiteral("WorkerManagerForm"));
    ASSERT_NE(workers, nullptr);
    workers->Body->NewBtn->click();
    auto* worker = waitFor<TWorkerEditForm>(desk, QStringLiteral("WorkerEditForm1"));
    ASSERT_NE(worker, nullptr);
    worker->WorkerName->setText(QStringLiteral("ИП Сидоров"));
    worker->Phone->setText(QStringLiteral("+7 900 200-30-40"));
    pictures.take(desk, "performer-card");
    {
        test::ModalAnswerer ok(sayYes);
        worker->OKBtn->click();
    }
    settle();
    // The ID is read back from the table because the vehicle card needs its owner; in the same way
    // the vehicle's ID is then read for the driver card.
    const int workerId = int(scalar(db, "select ID from Исполнители where Исполнитель='ИП Сидоров'"));
    ASSERT_GT(workerId, 0);

    TAutoEditForm* vehicle = TAutoEditForm::Open(desk.Host(), {.workerId = workerId});
    ASSERT_NE(vehicle, nullptr);
    vehicle->AutoName->setText(QStringLiteral("ГАЗель"));
    vehicle->AutoNumber->setText(QStringLiteral("А123ВС77"));
    // With an empty list setCurrentIndex(0) would select nothing, and the order page would later
    // be asked for a vehicle type with no text.
    ASSERT_GT(vehicle->AutoType->count(), 0);
    vehicle->AutoType->setCurrentIndex(0);
    // Taken from the list instead of being written out, so the test does not depend on which types
    // a new database holds. It is read before OK, as the card may be gone afterwards.
    const QString autoType = vehicle->AutoType->currentText();
    vehicle->Sizes.S1->setText(QStringLiteral("4,2"));
    vehicle->Sizes.S2->setText(QStringLiteral("2"));
    vehicle->Sizes.S3->setText(QStringLiteral("2"));
    vehicle->Ownership->setCurrentIndex(1);
    vehicle->Tach->setCurrentIndex(0);
    pictures.take(desk, "vehicle-card");
    {
        test::ModalAnswerer ok(sayYes);
        vehicle->OKBtn->click();
    }
    settle();
    const int vehicleId = int(scalar(db, "select ID from Авто where Номер='А123ВС77'"));
    ASSERT_GT(vehicleId, 0);
    TDriverEditForm* driver = TDriverEditForm::Open(desk.Host(), {.autoId = vehicleId});
    ASSERT_NE(driver, nullptr);
    driver->DriverName->setText(QStringLiteral("Кузнецов Олег"));
    driver->DriverPhone->setText(QStringLiteral("+7 900 300-40-50"));
    pictures.take(desk, "driver-card");
    {
        test::ModalAnswerer ok(sayYes);
        driver->OKBtn->click();
    }
    settle();
    ASSERT_EQ(scalar(db, "select count(*) from Водители where Водитель='Кузнецов Олег'"), 1);

    // The order; its questions (the card's payment type and the like) are answered "Да".
    auto entering = std::make_unique<test::ModalAnswerer>(sayYes);
    ASSERT_TRUE(desk.RunCommand(cmd::OrderCreateBtn));
    auto* order = waitFor<TOrderForm>(desk, QStringLiteral("OrderForm1"));
    ASSERT_NE(order, nullptr);
    choose(order->ClientName, QStringLiteral("ООО «Переезд-Сервис»"));
    // The contact is not chosen by the test: picking the client must have selected it.
    EXPECT_EQ(order->ClientFaceCombo->currentText(), QStringLiteral("Петров Иван"));
    choose(order->AutoType, autoType);
    choose(order->WorkerName, QStringLiteral("ИП Сидоров"));
    // The vehicle is listed as its name with the number in brackets. It is chosen after the
    // performer, whose vehicle it is.
    choose(order->AutoCombo, QStringLiteral("ГАЗель [А123ВС77]"));
    // The page may have filled in the driver along with the vehicle. Both cases are accepted here,
    // and the check that follows holds for either.
    if (order->DriverCombo->currentText().isEmpty())
        choose(order->DriverCombo, QStringLiteral("Кузнецов Олег"));
    EXPECT_EQ(order->DriverCombo->currentText(), QStringLiteral("Кузнецов Олег"));
    // The first source is taken only if none is set and the list has entries; an empty list leaves
    // the field as it is.
    if (order->OrderSourceCombo->currentText().isEmpty() && order->OrderSourceCombo->count() > 0)
        order->OrderSourceCombo->setCurrentIndex(0);
    const QDate day(2030, 3, 4);
    // Start and end are the same day, 4 March 2030, so that moving the end by one day later gives
    // a date found nowhere else in the order's period.
    order->StartDate->setDate(day);
    order->EndDate->setDate(day);
    order->Load->setFocus();
    // Typed rather than set, because a line edit reports typing by textEdited, which setText()
    // does not emit.
    typeText(order->Load, QStringLiteral("Москва, ул. Ленина, 1"));
    order->Unload->setFocus();
    typeText(order->Unload, QStringLiteral("Тверь, пр. Мира, 2"));
    order->Gruz->setFocus();
    typeText(order->Gruz, QStringLiteral("Мебель"));
    typeText(order->GruzCnt, QStringLiteral("12"));
    order->Summ->setFocus();
    // Emptied first, or the typed digits would join whatever sum the field already shows.
    order->Summ->clear();
    typeText(order->Summ, QStringLiteral("15000"));
    order->WorkerMoney->setFocus();
    order->WorkerMoney->clear();
    typeText(order->WorkerMoney, QStringLiteral("10000"));
    // Checked before OK: the typed sum must already have reached the page's record, not just the
    // field.
    EXPECT_EQ(order->Model().record.Summ, Money::fromDouble(15000));
    pictures.take(desk, "order-page");
    // The answerer for the entering stage ends here, so that the one below alone sees the dialogs
    // raised by storing.
    entering.reset();
    {
        test::ModalAnswerer ok(sayYes);
        order->OKBtn->click();
        settle();
        // A completely filled order must be stored without a single dialog. The answerer is still
        // needed, since an unexpected dialog would otherwise block the click; here it is answered
        // and its title makes the check fail.
        EXPECT_EQ(ok.titles, QStringList());
    }
    settle();
    EXPECT_EQ(desk.FindChildWindow(QStringLiteral("OrderForm1")), nullptr);
    // The newest order that has a client is the one just stored; its ID ties together all the
    // later checks.
    const int id = int(scalar(db, "select max(ID) from Заказы where Клиент_ID>0"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(db, "select count(*) from Заказы where ID=:ID and Груз='Мебель' and Загрузка='Москва, ул. Ленина, 1'",
                     id),
              1);
    // The sums are kept in a table of their own, linked by the order's ID. The profit is checked
    // through the journal row further down.
    db::Query sums(db, QStringLiteral("select Сумма, СуммаИсполнителю, СуммаПрибыли from Оплата where Заказ_ID=:ID"));
    sums.bind(QStringLiteral("ID"), id).open();
    ASSERT_FALSE(sums.eof());
    EXPECT_EQ(sums.money(QStringLiteral("Сумма")), Money::fromDouble(15000));
    EXPECT_EQ(sums.money(QStringLiteral("СуммаИсполнителю")), Money::fromDouble(10000));

    // The journal shows the row with its sum.
    TOrdersListForm* journal = OpenOrdersJournal(desk);
    ASSERT_NE(journal, nullptr);
    settle();
    // Finds the order by the ID in column 0 and gives -1 when it is not listed. It is called anew
    // after each change, because a refilled journal may show the order in another row.
    auto rowOf = [&]() {
        for (int r = 0; r < journal->Grid->RowCount(); ++r)
            if (journal->Grid->Model()->index(r, 0).data().toLongLong() == id)
                return r;
        return -1;
    };
    int row = rowOf();
    ASSERT_GE(row, 0);
    // Joins the cells with bars so that a whole cell can be matched: "15 000,00" becomes
    // |15000,00|, and a search for |5000,00| does not hit inside it. The expected profit is 15000
    // - 10000 = 5000.
    auto rowText = [&](int r) {
        QStringList cells;
        for (int c = 0; c < journal->Grid->Model()->columnCount(); ++c)
            cells << journal->Grid->Model()->index(r, c).data().toString();
        // Thousands are set apart by a (non-breaking) space.
        return cells.join(u'|').remove(u' ').remove(QChar(0x00A0));
    };
    // The order sum, the performer's sum and the profit.
    for (const QString& sum : {QStringLiteral("|15000,00|"), QStringLiteral("|10000,00|"), QStringLiteral("|5000,00|")})
        EXPECT_TRUE(rowText(row).contains(sum)) << sum.toStdString() << " in " << rowText(row).toStdString();
    pictures.take(desk, "journal");

    // Opened again from the journal, the period moved by a day, stored.
    journal->Grid->SelectRow(row);
    // The command works on the row selected in the journal, so the selection has to come first.
    ASSERT_TRUE(desk.RunCommand(cmd::OrderEditBtn));
    // The pointer must be fetched again: the first order page has closed, and the new one bears
    // the same name.
    order = waitFor<TOrderForm>(desk, QStringLiteral("OrderForm1"));
    ASSERT_NE(order, nullptr);
    // These values come from the stored order, so they show that what was entered is also loaded
    // back.
    EXPECT_EQ(order->ClientName->currentText(), QStringLiteral("ООО «Переезд-Сервис»"));
    EXPECT_EQ(order->Load->text(), QStringLiteral("Москва, ул. Ленина, 1"));
    order->EndDate->setDate(day.addDays(1));
    pictures.take(desk, "order-changed");
    {
        test::ModalAnswerer ok(sayYes);
        order->OKBtn->click();
    }
    settle();
    db::Query end(db, QStringLiteral("select ОкончаниеЗаказа from Заказы where ID=:ID"));
    end.bind(QStringLiteral("ID"), id).open();
    // The end date must now be 5 March 2030 in the order's own row; the log and the journal are
    // checked for the same day as 05.03.2030.
    EXPECT_EQ(end.dateTime(QStringLiteral("ОкончаниеЗаказа")).date(), day.addDays(1));
    // The newest entry comes first, so the description read is that of the latest edit. The action
    // is matched by its beginning only, as the text after it varies.
    db::Query log(db, QStringLiteral("select Описание from Протокол where Действие like :A order by ID desc"));
    log.bind(QStringLiteral("A"), QStringLiteral("Редактирование заказа%")).open();
    ASSERT_FALSE(log.eof());
    EXPECT_TRUE(log.str(QStringLiteral("Описание")).contains(day.addDays(1).toString(QStringLiteral("dd.MM.yyyy"))))
        << log.str(QStringLiteral("Описание")).toStdString();
    settle();
    row = rowOf();
    ASSERT_GE(row, 0);
    EXPECT_TRUE(rowText(row).contains(day.addDays(1).toString(QStringLiteral("dd.MM.yyyy")))) << rowText(row).toStdString();
    pictures.take(desk, "journal-changed");

    // Chosen in the journal, the client's invoice and act through the
    // payment documents dialog.
    journal->Grid->ClearSelection();
    // The old selection is cleared before this, so exactly one order goes into the dialog, whose
    // label must then read "1 заказ".
    journal->Grid->SelectRow(row);
    ASSERT_TRUE(desk.RunCommand(cmd::PDBySelOrdersBtn));
    auto* docs = waitFor<TClientPayDocsForm>(desk, QStringLiteral("ClientPayDocsForm1"));
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->OrderCountLabel->text(), QStringLiteral("1 заказ"));
    // Boxes 0 and 2 are the invoice and the act; their stored rows carry the kinds 1 and 3, one
    // more than the index. The other two are unticked explicitly, so that exactly two files are
    // expected.
    docs->KindDoc[0]->setChecked(true);
    docs->KindDoc[2]->setChecked(true);
    docs->KindDoc[1]->setChecked(false);
    docs->KindDoc[3]->setChecked(false);
    pictures.take(desk, "payment-documents");
    // Remembers how many files had been opened so far, so that only those added by the issuing are
    // looked at afterwards.
    const int shownBefore = int(shown->opened.size());
    // The new database's own firm has no requisites: nothing is issued and
    // its card opens, where the user fills them.
    {
        test::ModalAnswerer ok(sayYes);
        docs->ReportBtn->click();
        settle();
    }
    settle();
    EXPECT_EQ(scalar(db, "select Счет_ID from Заказы where ID=:ID", id), 0);
    // The card is looked for by type among the desktop's children, not by name. Exactly one must
    // be there, opened by the report button.
    const QList<TPersonalDataForm*> cards = desk.findChildren<TPersonalDataForm*>();
    ASSERT_EQ(cards.size(), 1);
    TPersonalDataForm* card = cards.first();
    pictures.take(desk, "firm-card");
    card->FirmFullName->setText(QStringLiteral("Общество с ограниченной ответственностью «Перевозки»"));
    card->INN->setText(QStringLiteral("7701234567"));
    card->KPP->setText(QStringLiteral("770101001"));
    card->Address->setText(QStringLiteral("г. Москва, ул. Складская, д. 1"));
    card->BankName->setText(QStringLiteral("ПАО «Банк»"));
    card->BIK->setText(QStringLiteral("044525000"));
    card->CorAccount->setText(QStringLiteral("30101810400000000225"));
    card->BankAccount->setText(QStringLiteral("40702810900000001234"));
    {
        test::ModalAnswerer ok(sayYes);
        card->SaveBtn->click();
        settle();
    }
    settle();
    // The payment documents dialog must have stayed open through the detour. Comparing the pointer
    // shows that docs is still the live window and that its ticks, which are not set again, serve
    // the second press.
    ASSERT_EQ(desk.FindChildWindow(QStringLiteral("ClientPayDocsForm1")), docs);
    {
        test::ModalAnswerer ok(sayYes);
        docs->ReportBtn->click();
        settle();
    }
    settle();
    EXPECT_EQ(desk.FindChildWindow(QStringLiteral("ClientPayDocsForm1")), nullptr);
    const QStringList files = shown->opened.mid(shownBefore);
    // One file for each ticked kind.
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // The order row points to its documents: Счет_ID and Акт_ID hold the IDs of their rows in
    // Платежи, which the next queries follow.
    const int invoiceId = int(scalar(db, "select Счет_ID from Заказы where ID=:ID", id));
    const int actId = int(scalar(db, "select Акт_ID from Заказы where ID=:ID", id));
    ASSERT_GT(invoiceId, 0);
    ASSERT_GT(actId, 0);
    EXPECT_EQ(scalar(db, "select ПлатДок from Платежи where ID=:ID", invoiceId), 1);
    EXPECT_EQ(scalar(db, "select ПлатДок from Платежи where ID=:ID", actId), 3);
    db::Query total(db, QStringLiteral("select СуммаДок from Платежи where ID=:ID"));
    total.bind(QStringLiteral("ID"), invoiceId).open();
    // The invoice carries the client's sum of 15000, not the 10000 due to the performer.
    EXPECT_EQ(total.money(QStringLiteral("СуммаДок")), Money::fromDouble(15000));
    // The journal marks the order with its invoice.
    settle();
    row = rowOf();
    ASSERT_GE(row, 0);
    // The column is found by its heading, so the check does not depend on the column order; -1
    // stays if no heading matches.
    int invoiceColumn = -1;
    for (int c = 0; c < journal->Grid->Model()->columnCount(); ++c) {
        if (journal->Grid->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed() == QStringLiteral("Счет"))
            invoiceColumn = c;
    }
    // Gathered only for the failure message, to show which headings were there.
    QStringList heads;
    for (int c = 0; c < journal->Grid->Model()->columnCount(); ++c)
        heads << journal->Grid->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    ASSERT_GE(invoiceColumn, 0) << heads.join(u'|').toStdString() << " / " << rowText(row).toStdString();
    const QString mark = journal->Grid->Model()->index(row, invoiceColumn).data().toString();
    // The mark is the document's number, not the ID of its row, so the number is looked up through
    // the ID.
    EXPECT_EQ(mark.trimmed(), QString::number(scalar(db, "select НомерДок from Платежи where ID=:ID", invoiceId)));
    pictures.take(desk, "journal-documents");

    // "Счет-реестр" of the chosen order is shown.
    journal->Grid->ClearSelection();
    journal->Grid->SelectRow(row);
    const int beforeRegister = int(shown->opened.size());
    ASSERT_TRUE(desk.RunCommand(cmd::TOrdersListForm::InvoiceRegisterBySelOrdersBtn));
    settle();
    // An ASSERT, because last() below needs a non-empty list, and only a count grown by one shows
    // that the last entry is the new file.
    ASSERT_EQ(int(shown->opened.size()), beforeRegister + 1);
    EXPECT_TRUE(shown->opened.last().endsWith(QStringLiteral(".xlsx"))) << shown->opened.last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(shown->opened.last()));

    // "Журнал ПД по заказу": the order's invoice and act in the client
    // document journal.
    ASSERT_TRUE(desk.RunCommand(cmd::PDManagerByOrderBtn));
    auto* pdLog = waitFor<TPDLogForm>(desk, QStringLiteral("PDLogForm1"));
    ASSERT_NE(pdLog, nullptr);
    EXPECT_TRUE(pdLog->OrderMode());
    QStringList kinds;
    // Column 3 holds the kind of document. The kinds are sorted before comparing, so the order of
    // the rows does not matter: "Акт" comes before "Счет". The exact list also rules out documents
    // of other kinds or repeated ones.
    for (int r = 0; r < pdLog->Actions->rowCount(); ++r)
        kinds << pdLog->Actions->item(r, 3)->text();
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("Акт"), QStringLiteral("Счет")}));
    pictures.take(desk, "order-documents-journal");
}
