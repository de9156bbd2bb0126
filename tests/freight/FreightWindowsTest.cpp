// The freight exchange's windows driven through their controls on both
// databases: "Разместить груз  →  АТИ" of the journal opens the posting of
// the current order, "Разместить" asks for a token first (the sign-in
// dialog), then posts to the fake exchange; a dictionary picker fills its
// field; "АТИ сервис" signs out; the order window's "Сведения АТИ" opens the
// firm's card with its pages, and so does the performer card's; F1 of the
// sign-in dialog opens its help page; closing the order window closes the
// posting it opened with its dictionary pickers; every window fits its text
// at 9 and 12 pt.
#include "FreightFixture.h"
#include "freight/AtiExchange.h"
#include "freight/windows/ATICardUnit.h"
#include "freight/windows/AddGruzUnit.h"
#include "freight/windows/AtiUnit.h"
#include "freight/windows/FreightCommands.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "shell/windows/AtiCardOpener.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/MemorySecretStore.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "../journal/SampleOrders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::test;
using kv::db::Query;

namespace {

// Lets the windows catch up with what a test has just done. Plain `processEvents` does not carry
// out a `deleteLater` posted outside a running event loop, so the deferred deletes are sent
// explicitly. Three rounds are made because handling one event may post the next, such as a close
// that leads to another delete.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class FreightWindows : public DbTest {
protected:
    // The context is filled before the desktop is built on it: database, rights, clock, recorders
    // and exchange settings first, then the desktop and its commands, and the journal last.
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().WorkDir = tdb().dir().path();
        // The personal token is kept under a key ending in this number, so the tests look for
        // `KalvaroToken_1`, while the shared token is plain `KalvaroToken`.
        ctx.session().UserID = 1;
        test::GrantAllRights(ctx.rights());
        // Today stands still at 10 March 2024, which lets the tests name the exact dates of a
        // posting.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        ctx.setSecretStore(store);
        WriteAtiDictionary(dir.path());
        ctx.env().ProgramDir = dir.path() + u'/';
        // Controls of the exchange depend on this flag: the performer card opened with it off has
        // no exchange button.
        ctx.env().Ati = true;
        server = std::make_unique<FakeHttpServer>(ca.issueServer());
        // The handler keeps a pointer to the fixture and reads `fake` on each request, so a test
        // can change the answers halfway, as with `postStatus`. `fake` is declared before `server`
        // and therefore outlives it.
        server->setHandler([this](const FakeRequest& r) { return fake.answer(r); });
        ctx.env().Settings.atiHost = server->url();
        ctx.env().Settings.atiSite = "https://exchange.test/";
        ctx.env().Settings.atiLoadsPage = "https://loads.exchange.test/OwnItems";
        addSampleOrders(ctx.db());
        Query type(ctx.db(), QStringLiteral("insert into ТС (Наименование) values ('тент')"));
        type.exec();
        // Values are written as people type them, to be turned into dictionary names and numbers
        // by the posting: `г. Москва, ул. Ленина 1` must come out as `Москва`, `Тверь; склад` as
        // `Тверь`, and the weight `1,5` with its comma as the number 1.5.
        Query o(ctx.db(), QStringLiteral("update Заказы set Загрузка=:L, Разгрузка=:U, Вес='1,5', Объем='', "
                                         "ТипТС_ID=:T, ТипЗагр='верхняя', ТипВыгр='' where ID=1"));
        o.bind("L", QStringLiteral("г. Москва, ул. Ленина 1")).bind("U", QStringLiteral("Тверь; склад"))
            .bind("T", type.lastInsertId()).exec();
        // The odd 99 kopecks show where the sum is exact and where it is cut: the window's field
        // holds 1500099 kopecks, while the request carries 15000.
        Query pay(ctx.db(), QStringLiteral("update Оплата set СуммаИсполнителю=15000.99, WrkNal=1 where Заказ_ID=1"));
        pay.exec();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        BindFreightCommands(*desk);
        // The server's certificate comes from the test's own authority, which the client knows
        // only through this file, so it is set before the first request. The options belong to the
        // service of this desktop's host and can be set only once the desktop exists.
        AtiService(desk->Host()).httpOptions.caFile = ca.writeCertificate(dir.path());
        AtiService(desk->Host()).httpOptions.timeoutSeconds = 3;
        desk->resize(1200, 800);
        desk->show();
        settle();
        journal = OpenOrdersJournal(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        settle();
    }
    // The desktop goes first, while the server and the database its windows work with are still
    // there. The connection is closed before the base class takes down its own part.
    void TearDown() override
    {
        desk.reset();
        server.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    // Selects the journal row of the order with this id, as the commands under test work on the
    // current order. If no row has the id, the selection silently stays where it was.
    void makeCurrent(qint64 id)
    {
        for (int r = 0; r < journal->Journal().rows.rowCount(); ++r)
            if (journal->Journal().rows.id(r) == id)
                journal->Grid->SelectRow(r);
        settle();
    }
    // Returns the first open child window of type T, or null if there is none. With several of the
    // same type the answer depends on the desktop's order of windows, so tests that open more than
    // one either count them or check the object name.
    template <class T>
    T* child() const
    {
        for (TChildForm* w : desk->ChildWindows())
            if (auto* t = qobject_cast<T*>(w))
                return t;
        return nullptr;
    }

    // Members are destroyed from the last to the first, so the desktop goes before the context,
    // the server and the fake exchange even when `TearDown` has not reset it.
    TempDir dir;
    TestCertificateAuthority ca;
    FakeExchange fake;
    std::unique_ptr<FakeHttpServer> server;
    AppContext ctx;
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    std::unique_ptr<TDesktopForm> desk;
    TOrdersListForm* journal = nullptr;
};
KV_INSTANTIATE_DB_TEST(FreightWindows);

}  // namespace

// One posting window is taken through sign-in, a successful posting, two broken rules and a
// refusal. The steps build on each other: the token stored by the first click serves the later
// ones, and the count of postings made is carried along.
TEST_P(FreightWindows, TheJournalsOrderIsPostedAfterSigningIn)
{
    QAction* post = desk->Command(cmd::ATIOrderGruzBtn);
    ASSERT_TRUE(post);
    ASSERT_TRUE(post->isVisible());
    makeCurrent(1);
    post->trigger();
    settle();
    TAddGruzForm* w = child<TAddGruzForm>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "AddOrderGruzForm1");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Размещение груза на АТИ"));
    // The order began last week: the posting begins today.
    EXPECT_EQ(w->DateFrom->date(), QDate(2024, 3, 10));
    EXPECT_EQ(w->DateTo->date(), QDate(2024, 3, 11));
    EXPECT_EQ(w->Load->text(), QStringLiteral("Москва"));
    EXPECT_EQ(w->Unload->text(), QStringLiteral("Тверь"));
    EXPECT_EQ(w->Gruz->text(), QStringLiteral("Мебель"));
    EXPECT_EQ(w->GruzMass->text(), "1,5");
    EXPECT_EQ(w->CarType->text(), QStringLiteral("тент"));
    EXPECT_EQ(w->GruzLoad->text(), QStringLiteral("верхняя"));
    EXPECT_EQ(w->WorkerSumm->value().kopecks(), 1500099);
    EXPECT_EQ(w->PayType->currentText(), QStringLiteral("с НДС"));
    // Focus can be checked only in an active window, and a test run may not get its window
    // activated, so an inactive one passes too.
    EXPECT_TRUE(w->CancelBtn->hasFocus() || !w->isActiveWindow());

    // No token yet: the sign-in dialog; a typed token is checked at once
    // and kept as the personal one.
    {
        bool busy = false;
        // The dialog is modal and runs inside the click on `OKBtn`, so the answerer has to exist
        // before that click. An `ASSERT` in the lambda leaves only the lambda, not the test.
        ModalAnswerer answer([this, &busy](QDialog* d) {
            // The check of the token lets timers run: answer once.
            if (busy)
                return;
            busy = true;
            auto* ati = qobject_cast<TAtiForm*>(d);
            ASSERT_NE(ati, nullptr);
            EXPECT_FALSE(ati->Username->isVisible());
            ati->Type2->click();
            // Setting the text alone sets off the check: the firm's name, hidden until now, must
            // be visible by the time `setText` returns, before OK is pressed.
            ati->Token->setText(QString::fromLatin1(fake.token));
            EXPECT_TRUE(ati->Username->isVisible());
            EXPECT_EQ(ati->Username->text(), QStringLiteral("ООО Ромашка"));
            ati->OKBtn->click();
        });
        w->OKBtn->click();
        settle();
        EXPECT_TRUE(busy);
        EXPECT_EQ(answer.titles.value(0), QStringLiteral("Авторизация на АТИ"));
    }
    // Signing in stores the token but does not go on to post. The cargo is sent by the second
    // click.
    EXPECT_TRUE(fake.postsMade().isEmpty());
    EXPECT_EQ(store->service("KalvaroToken_1"), QString::fromLatin1(fake.token));

    w->OKBtn->click();
    settle();
    ASSERT_EQ(fake.postsMade().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(fake.postsMade().first().body).object();
    EXPECT_EQ(body["FirstDate"].toString(), "2024-03-10T00:00:00");
    // Cities, cargo and loading type travel as dictionary ids, not as the text of the fields: here
    // `Москва` becomes 1, `Тверь` 500, `Мебель` 12 and `верхняя` 1.
    EXPECT_EQ(body["Loading"].toObject()["CityId"].toInt(), 1);
    EXPECT_EQ(body["Unloading"].toObject()["CityId"].toInt(), 500);
    EXPECT_EQ(body["Cargo"].toObject()["CargoTypeId"].toInt(), 12);
    EXPECT_EQ(body["Cargo"].toObject()["Weight"].toDouble(), 1.5);
    EXPECT_EQ(body["Transport"].toObject()["LoadingType"].toInt(), 1);
    // The kopecks are dropped and not rounded: 15000.99 gives 15000, where rounding would give
    // 15001.
    EXPECT_EQ(body["Payment"].toObject()["SumWithNDS"].toInt(), 15000);
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Груз успешно добавлен</b>."));

    // A rule broken: its message, nothing sent.
    w->DateTo->setDate(QDate(2024, 3, 25));
    w->OKBtn->click();
    settle();
    EXPECT_EQ(messages->shown.last().title, QStringLiteral("Ошибка заполнения"));
    EXPECT_EQ(messages->last(), QStringLiteral("Дата окончания не должна быть больше 9 дней от даты начала."));
    w->DateTo->setDate(QDate(2024, 3, 12));
    w->CarType->setText(QStringLiteral("кран"));
    w->OKBtn->click();
    settle();
    EXPECT_EQ(messages->last(), QStringLiteral("Не соответствует справочнику значение поля: <b>Тип кузова</b>."));
    // Still the one posting made earlier: neither broken rule reached the exchange.
    EXPECT_EQ(fake.postsMade().size(), 1);

    // A refusal the exchange could not read leaves the request on the clipboard.
    w->CarType->setText(QStringLiteral("тент"));
    fake.postStatus = 400;
    // Cleared first, so that the text found afterwards can only have come from this click.
    QApplication::clipboard()->clear();
    w->OKBtn->click();
    settle();
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("<b>Груз не был добавлен</b>")));
    // The space after the colon is that of Qt's indented JSON; the compact form has none and would
    // not match.
    EXPECT_TRUE(QApplication::clipboard()->text().contains("\"CargoTypeId\": 12"));

    w->MyLoadsBtn->click();
    // `value(0)` gives an empty string when nothing was opened, so a missing link fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(opener->opened.value(0), "https://loads.exchange.test/OwnItems");

    for (int points : {9, 12}) {
        // The size object is held for the whole pass, and the layouts are settled under it before
        // the text is measured.
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(w), QStringList()) << points << " pt";
    }
}

TEST_P(FreightWindows, ADictionaryPickerFillsItsField)
{
    makeCurrent(1);
    desk->Command(cmd::ATIOrderGruzBtn)->trigger();
    settle();
    TAddGruzForm* w = child<TAddGruzForm>();
    ASSERT_NE(w, nullptr);
    // The link's signal is emitted directly, which opens the picker without simulating a mouse
    // click at some position.
    w->ChangeLinks[freight::kCarType]->clicked();
    settle();
    TAtiBaseForm* picker = child<TAtiBaseForm>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Выбор типа кузова"));
    EXPECT_EQ(picker->Route->rowCount(), 2);
    // Capitals find the lower-case `рефрижератор`, so the search ignores case. It also makes the
    // found row current, which is why nothing is selected by hand before `SelectBtn`.
    picker->Find->setText(QStringLiteral("РЕФ"));
    EXPECT_EQ(picker->Route->item(picker->Route->currentRow(), 1)->text(), QStringLiteral("рефрижератор"));
    picker->SelectBtn->click();
    settle();
    EXPECT_EQ(w->CarType->text(), QStringLiteral("рефрижератор"));
    EXPECT_EQ(child<TAtiBaseForm>(), nullptr);

    // The city pickers list nothing before the third letter.
    w->Unload->clear();
    w->ChangeLinks[freight::kUnloadCity]->clicked();
    settle();
    picker = child<TAtiBaseForm>();
    ASSERT_NE(picker, nullptr);
    picker->Find->setText(QStringLiteral("Мо"));
    EXPECT_EQ(picker->Route->rowCount(), 0);
    picker->Find->setText(QStringLiteral("Моск"));
    ASSERT_EQ(picker->Route->rowCount(), 1);  // never the hidden row
    picker->Route->selectRow(0);
    picker->SelectBtn->click();
    settle();
    EXPECT_EQ(w->Unload->text(), QStringLiteral("Москва"));
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        // The link is followed after the size is set, so the picker comes up under the size being
        // checked.
        w->ChangeLinks[freight::kCargo]->clicked();
        settle();
        SettleLayouts();
        EXPECT_EQ(TextFaults(child<TAtiBaseForm>()), QStringList()) << points << " pt";
    }
}

TEST_P(FreightWindows, TheServiceCommandSignsOut)
{
    store->secrets.clear();
    // The second argument chooses the kind of token: false stores the one shared by the users,
    // true the personal one of the current user. With the store emptied first, only the shared
    // token exists here.
    AtiService(desk->Host()).StoreToken(QString::fromLatin1(fake.token), false);
    QAction* service = desk->Command(cmd::AtiBtn);
    ASSERT_TRUE(service && service->isVisible());
    // Signing out asks for confirmation through the recorded messages, so the yes has to be queued
    // before the dialog opens.
    messages->answers = {true};
    bool busy = false;
    ModalAnswerer answer([&busy](QDialog* d) {
        if (busy)
            return;
        busy = true;
        auto* ati = qobject_cast<TAtiForm*>(d);
        ASSERT_NE(ati, nullptr);
        // `Type1` stands for the shared token and `Type2` for the personal one, and the dialog
        // opens on the kind that is stored.
        EXPECT_TRUE(ati->Type1->isChecked());
        EXPECT_TRUE(ati->LogoutBtn->isVisible());
        for (int points : {9, 12}) {
            const AppFontSize size(points);
            SettleLayouts();
            EXPECT_EQ(TextFaults(ati), QStringList()) << points << " pt";
        }
        // Signing out leaves the dialog open with an empty token and no sign-out button, so it
        // still has to be closed by `CancelBtn`.
        ati->LogoutBtn->clicked();
        EXPECT_FALSE(ati->LogoutBtn->isVisible());
        EXPECT_TRUE(ati->Token->text().isEmpty());
        ati->CancelBtn->click();
    });
    service->trigger();
    settle();
    EXPECT_TRUE(busy);
    EXPECT_EQ(messages->shown.value(0).title, QStringLiteral("Подтверждение выхода"));
    EXPECT_FALSE(store->service("KalvaroToken"));
}

TEST_P(FreightWindows, TheFirmCardOfAnInn)
{
    // With a valid token already kept, the card opens without the sign-in dialog, and no answerer
    // is needed.
    AtiService(desk->Host()).StoreToken(QString::fromLatin1(fake.token), true);
    const AtiCardOpener open = FindAtiCardOpener(&desk->Host());
    ASSERT_TRUE(open);
    open(QStringLiteral("7701234567"));
    settle();
    TATICardForm* card = child<TATICardForm>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Сведения АТИ"));
    EXPECT_EQ(card->ATICode->text(), "4242");
    EXPECT_EQ(card->Firm->text(), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(card->Score->text(), "4.5");
    EXPECT_EQ(card->Bad->text(), "1");
    card->FirmPassportBtn->click();
    // The address is put together from the `atiSite` setting and the firm's code 4242, which the
    // exchange returned for the INN.
    EXPECT_EQ(opener->opened.value(0), "https://exchange.test/passport/4242");
    for (int points : {9, 12}) {
        const AppFontSize size(points);
        SettleLayouts();
        EXPECT_EQ(TextFaults(card), QStringList()) << points << " pt";
    }
    // Another firm opens a second card; an unknown one tells so.
    open(QStringLiteral("7701234567"));
    settle();
    int cards = 0;
    for (TChildForm* w : desk->ChildWindows())
        cards += qobject_cast<TATICardForm*>(w) ? 1 : 0;
    EXPECT_EQ(cards, 2);
    open(QStringLiteral("5000000000"));
    settle();
    EXPECT_EQ(messages->last(), QStringLiteral("Данные <b>не найдены</b>."));
}

// The firm card with a personal token the exchange no longer takes: the
// sign-in dialog it brings up shows that token as the personal one, so a
// new token typed there replaces it and leaves the shared one of the other
// users as it was.
TEST_P(FreightWindows, TheFirmCardAsksForANewTokenOfTheKindKept)
{
    store->secrets.clear();
    AtiService(desk->Host()).StoreToken(QStringLiteral("shared-of-everyone"), false);
    // Both kinds are stored and neither is the token the fake exchange takes. The dialog must show
    // the personal one, so it is preferred when both exist.
    AtiService(desk->Host()).StoreToken(QStringLiteral("expired-personal"), true);
    const AtiCardOpener open = FindAtiCardOpener(&desk->Host());
    ASSERT_TRUE(open);
    bool busy = false;
    ModalAnswerer answer([this, &busy](QDialog* d) {
        if (busy)
            return;
        busy = true;
        auto* ati = qobject_cast<TAtiForm*>(d);
        ASSERT_NE(ati, nullptr);
        EXPECT_TRUE(ati->Type2->isChecked());
        EXPECT_EQ(ati->Token->text(), QStringLiteral("expired-personal"));
        ati->Token->setText(QString::fromLatin1(fake.token));
        ati->OKBtn->click();
    });
    open(QStringLiteral("7701234567"));
    settle();
    EXPECT_TRUE(busy);
    EXPECT_EQ(store->service("KalvaroToken_1"), QString::fromLatin1(fake.token));
    // The new token went under the personal key only. Had the dialog opened on the shared kind,
    // this value would have been overwritten for everybody.
    EXPECT_EQ(store->service("KalvaroToken"), QStringLiteral("shared-of-everyone"));

    // The reliability report asks the same way.
    AtiService(desk->Host()).StoreToken(QStringLiteral("expired-personal"), true);
    Query(ctx.db(), QStringLiteral("update Клиенты set ИННКПП='7701234567/770101001' where ID=1")).exec();
    makeCurrent(1);
    bool asked = false;
    // The earlier answerer is still alive but its `busy` is already set, so it ignores this
    // dialog. Dialogs other than the sign-in one are passed over without using up the single
    // answer.
    ModalAnswerer again([&asked](QDialog* d) {
        auto* ati = qobject_cast<TAtiForm*>(d);
        if (!ati || asked)
            return;
        asked = true;
        EXPECT_TRUE(ati->Type2->isChecked());
        EXPECT_EQ(ati->Token->text(), QStringLiteral("expired-personal"));
        ati->CancelBtn->click();
    });
    desk->Command(cmd::CommonAtiReportBtn)->trigger();
    settle();
    EXPECT_TRUE(asked);
}

TEST_P(FreightWindows, TheReliabilityReportAsksTheExchange)
{
    AtiService(desk->Host()).StoreToken(QString::fromLatin1(fake.token), true);
    Query(ctx.db(), QStringLiteral("update Клиенты set ИННКПП='7701234567/770101001' where ID=1")).exec();
    QAction* report = desk->Command(cmd::CommonAtiReportBtn);
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->isVisible());
    makeCurrent(1);
    // Forgets the requests made so far, so that the ones checked below belong to the report.
    server->clearRequests();
    report->trigger();
    settle();
    // The last message is printed on failure, since a report that could not be made explains
    // itself there and opens no file.
    ASSERT_EQ(opener->opened.size(), 1) << messages->last().toStdString();
    EXPECT_TRUE(opener->opened[0].endsWith(".xlsx")) << opener->opened[0].toStdString();
    // Of `7701234567/770101001` only the part before the slash is sent as the INN. The firm's code
    // 4242 is then used to ask for its statistics.
    EXPECT_TRUE(server->requests().contains("/v1.0/search/summary?inn=7701234567"));
    EXPECT_TRUE(server->requests().contains("/v1.0/activities/statistics/4242/year"));
}

TEST_P(FreightWindows, ThePerformerCardShowsTheFirmsCard)
{
    AtiService(desk->Host()).StoreToken(QString::fromLatin1(fake.token), true);
    Query w(ctx.db(), QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, ИспИННКПП) "
                                     "values ('Ромашка', 'ООО \"Ромашка\"', '7701234567/770101001')"));
    w.exec();
    TWorkerEditForm* card = TWorkerEditForm::Open(desk->Host(), int(w.lastInsertId()));
    ASSERT_NE(card, nullptr);
    settle();
    ASSERT_TRUE(card->ATIBtn->isVisible());
    EXPECT_EQ(card->ATIBtn->text(), QStringLiteral("Сведения АТИ"));
    EXPECT_EQ(card->ATIBtn->toolTip(), QStringLiteral("Краткая информация о фирме в базе АвтоТрансИнфо"));
    server->clearRequests();
    card->ATIBtn->click();
    settle();
    EXPECT_TRUE(server->requests().contains("/v1.0/search/summary?inn=7701234567"));
    TATICardForm* ati = child<TATICardForm>();
    ASSERT_NE(ati, nullptr);
    EXPECT_EQ(ati->ATICode->text(), "4242");

    // Without the exchange installed the card has no such button.
    ctx.env().Ati = false;
    TWorkerEditForm* other = TWorkerEditForm::Open(desk->Host(), int(w.lastInsertId()), {}, 0,
                                                   QStringLiteral("OtherWorkerEditForm"));
    ASSERT_NE(other, nullptr);
    settle();
    EXPECT_FALSE(other->ATIBtn->isVisible());
}

TEST_P(FreightWindows, F1OfTheSignInDialogOpensItsHelpPage)
{
    ctx.env().Settings.serviceHost = "https://help.kalvaro.test";
    bool asked = false;
    ModalAnswerer answer([&asked](QDialog* d) {
        if (asked)
            return;
        asked = true;
        auto* ati = qobject_cast<TAtiForm*>(d);
        ASSERT_NE(ati, nullptr);
        // The key goes to the token field, where the focus would be while typing, so this also
        // proves that F1 works from a control inside the dialog.
        QTest::keyClick(ati->Token, Qt::Key_F1);
        ati->CancelBtn->click();
    });
    desk->Command(cmd::AtiBtn)->trigger();
    settle();
    EXPECT_TRUE(asked);
    // The whole list is compared: exactly one page is opened, its address made of `serviceHost`
    // and the page's path.
    EXPECT_EQ(opener->opened, QStringList{"https://help.kalvaro.test/help/ati_servis.html"});
}

TEST_P(FreightWindows, ClosingTheOrderWindowClosesItsPosting)
{
    // `SetUp` binds only the journal and freight commands. The order window and its opening from
    // the journal are added here, before F2 is pressed in the grid.
    BindOrderCommands(*desk);
    AttachOrderWindowsToJournal(*desk);
    settle();
    makeCurrent(1);
    QTest::keyClick(journal->Grid, Qt::Key_F2);
    settle();
    TOrderForm* order = child<TOrderForm>();
    ASSERT_NE(order, nullptr);
    order->GruzMenu->popup(QPoint(0, 0));  // the item shows only where it can post
    order->GruzMenu->hide();
    ASSERT_TRUE(order->ATIGruzItem->isVisible());
    order->ATIGruzItem->trigger();
    settle();
    TAddGruzForm* posting = child<TAddGruzForm>();
    ASSERT_NE(posting, nullptr);
    // The name is built from the order window's `Tag`, unlike the `AddOrderGruzForm1` of the
    // journal's posting, so both can be open for the same order and be told apart.
    EXPECT_EQ(posting->objectName(), QStringLiteral("AddGruzForm%1").arg(order->Tag) + u'1');
    // With coloured accents (the default) the fields show their grounds over
    // the window's style.
    const auto ground = [](QWidget* w) {
        const QImage shot = w->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 4);
    };
    EXPECT_EQ(ground(posting->Load), QColor(255, 255, 230)) << ground(posting->Load).name().toStdString();
    EXPECT_EQ(ground(posting->GruzVol), QColor(242, 242, 242)) << ground(posting->GruzVol).name().toStdString();
    posting->ChangeLinks[freight::kCarType]->clicked();
    settle();
    ASSERT_NE(child<TAtiBaseForm>(), nullptr);
    // Another posting, from the journal, is no window of the order's.
    desk->Command(cmd::ATIOrderGruzBtn)->trigger();
    settle();

    // The close has to pass down two levels: from the order to the posting it opened, and from
    // that posting to its body type picker.
    order->CloseWindow();
    settle();
    EXPECT_EQ(child<TOrderForm>(), nullptr);
    EXPECT_EQ(child<TAtiBaseForm>(), nullptr);
    TAddGruzForm* left = child<TAddGruzForm>();
    ASSERT_NE(left, nullptr);
    // The name shows that the surviving posting is the journal's, though it is for the same order.
    EXPECT_EQ(left->objectName(), QStringLiteral("AddOrderGruzForm1"));
}
