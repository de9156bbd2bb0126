/*
 * Drives the telephony windows through the desktop's commands, with call files in a folder, a
 * scripted HTTPS relay, and recorders for message boxes and opened addresses. The fixture puts
 * rights, relay host and opener into the context before it builds the desktop on it. A modal
 * dialog is served by a ModalAnswerer, which must exist before the command that opens the dialog,
 * since the command returns when the dialog has closed. Changes of the folder reach a window
 * through the event loop, so tests wait for them with events running.
 */
#include "MessagingFixture.h"

#include "clients/windows/ClientEditUnit.h"
#include "messaging/Telephony.h"
#include "messaging/windows/CallSettingsUnit.h"
#include "messaging/windows/IncomeCallUnit.h"
#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SmsCommands.h"
#include "messaging/windows/SmsConfirmUnit.h"
#include "messaging/windows/SmsLogUnit.h"
#include "messaging/windows/SmsServiceManagerUnit.h"
#include "messaging/windows/SmsTemplateUnit.h"
#include "messaging/windows/TelephonyCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::FakeAnswer;

class TelephonyWindows : public test::MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        // Rights are granted before the desktop is built and applies them: the tests trigger its
        // actions, and a disabled QAction ignores trigger().
        test::GrantAllRights(ctx.rights());
        client = insert("Клиенты", {{"Организация", "Альфа"}, {"КлтТел", "8 (916) 111-22-33"}, {"Активно", yes()}});
        ctx.env().Settings.serviceHost = relay.host();
        // Set before the desktop exists. Later ctx.opener() sends tel: addresses to the user's
        // exchange, and they reach this recorder when no exchange is set.
        ctx.setOpener(opener);
        desk = std::make_unique<TDesktopForm>(ctx);
        BindSmsCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
        net::HttpOptions o = TelephonyClient::DefaultOptions();
        o.caFile = caFile;
        o.timeoutSeconds = 3;
        // Gives the desktop's settings dialog the authority that signed the relay's certificate;
        // without it the https requests of that dialog would be refused.
        CallSettingsDialog(*desk).httpOptions = o;
    }
    void TearDown() override
    {
        // The desktop was built on ctx, so it is destroyed before the base fixture is taken down.
        desk.reset();
        MessagingFixture::TearDown();
    }
    // A waiting call is an empty file named after the caller, such as "+79161112233.tel". Taking
    // the call removes the file, which callWaiting() checks.
    void call(const QString& name) { file(name + ".tel", {}); }
    bool callWaiting(const QString& name) const { return QFile::exists(dir.file(name + ".tel")); }
    QList<TClientEditForm*> cards() const { return desk->findChildren<TClientEditForm*>(); }

    int client = 0;
    test::FakeHttpServer relay{ca.issueServer()};
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(TelephonyWindows);

TEST_P(TelephonyWindows, OneCallFileOpensTheCallersClientCardAndGoes)
{
    call("+79161112233");
    call("other");
    // A folder with the calls' extension must be neither offered as a call nor removed.
    QDir(dir.path()).mkdir("folder.tel");
    {
        // Two calls: the list is shown for the choice.
        test::ModalAnswerer choose([](QDialog* d) {
            auto* f = qobject_cast<TIncomeCallForm*>(d);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->Calls(), (QStringList{"+79161112233", "other"}));
            f->Grid->setCurrentRow(0);
            f->OKBtn->click();
        });
        desk->Command(cmd::CallBtn)->trigger();
        EXPECT_EQ(choose.titles, QStringList{"Входящие вызовы"});
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0]->windowTitle(), "Входящий вызов — Альфа");
    EXPECT_FALSE(callWaiting("+79161112233"));
    EXPECT_TRUE(callWaiting("other"));

    // The one call left is taken at once; no client has it.
    desk->Command(cmd::CallBtn)->trigger();
    // The file goes even though no client was found; if it stayed, the next press would offer the
    // same call again.
    EXPECT_FALSE(callWaiting("other"));
    EXPECT_EQ(messages->titles(), QStringList{"Входящий вызов"});
    EXPECT_TRUE(QDir(dir.path()).exists("folder.tel"));
    desk->Command(cmd::CallBtn)->trigger();  // none: nothing opens
    EXPECT_EQ(cards().size(), 1);
}

TEST_P(TelephonyWindows, TheCallListFollowsTheFolderAndKeepsTheChoice)
{
    call("79160000001");
    call("79160000002");
    TIncomeCallForm f;
    f.Folder = dir.path();
    QStringList accepted;
    f.IncomingCall = [&](const QString& n) { accepted << n; };
    f.LoadData();
    EXPECT_EQ(f.Grid->currentItem()->text(), "79160000001");
    f.Grid->setCurrentRow(1);
    // The new name sorts first and moves the chosen call from row 1 to row 2. The choice must
    // follow the number, not the row, or OK would take 79160000001.
    call("79160000000");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Calls().size() == 3; }, 5000));
    EXPECT_EQ(f.Grid->currentItem()->text(), "79160000002");
    EXPECT_TRUE(f.OKBtnClick());
    EXPECT_EQ(accepted, QStringList{"79160000002"});
    // Taking a call ends the watch on the folder.
    EXPECT_FALSE(f.Timer->isActive());
    EXPECT_FALSE(callWaiting("79160000002"));
    EXPECT_TRUE(callWaiting("79160000001"));
    EXPECT_TRUE(callWaiting("79160000000"));
}

// A call file whose extension is written in capitals is listed, and taking
// the call removes that very file: the call does not come back.
TEST_P(TelephonyWindows, TakingACallRemovesItsFileWhateverTheCaseOfItsExtension)
{
    // On a file system that tells case apart, a name rebuilt as "79160000007.tel" would miss this
    // file and the call would be listed again.
    file("79160000007.TEL", {});
    TIncomeCallForm f;
    f.Folder = dir.path();
    QStringList accepted;
    f.IncomingCall = [&](const QString& n) { accepted << n; };
    f.LoadData();
    EXPECT_EQ(f.Calls(), QStringList{"79160000007"});
    EXPECT_TRUE(f.OKBtnClick());
    EXPECT_EQ(accepted, QStringList{"79160000007"});
    EXPECT_FALSE(QFile::exists(dir.file("79160000007.TEL")));
    EXPECT_TRUE(TIncomeCallForm::CallsIn(dir.path()).isEmpty());
}

// The folder is listed when it changes, off the window's thread, not every
// 300 ms (a folder of many files held the window for good); the list shows
// the first calls of a crowded folder.
TEST_P(TelephonyWindows, TheCallFolderIsListedOnlyWhenItChanges)
{
    call("79160000001");
    TIncomeCallForm f;
    f.Folder = dir.path();
    f.LoadData();
    EXPECT_EQ(f.Calls(), QStringList{"79160000001"});
    // Four periods of 300 ms: a listing run by the timer alone would show in the count by then.
    QTest::qWait(1200);
    // LoadData() has already shown the call, yet the count is 0: Listings tells of the listings
    // made after loading.
    EXPECT_EQ(f.Listings, 0);
    call("79160000002");
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Calls().size() == 2; }, 5000));
    // A lower bound, because one new file can raise more than one change notice.
    EXPECT_GE(f.Listings, 1);
    // Five files more than the list shows. The names run from 79030000000 upwards and sort before
    // the two 7916 calls, so those drop out of the list.
    for (int i = 0; i < TIncomeCallForm::kShownCalls + 5; ++i)
        call(QStringLiteral("7903%1").arg(i, 7, 10, QChar(u'0')));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Calls().size() == TIncomeCallForm::kShownCalls; }, 5000));
    EXPECT_EQ(f.Calls().front(), "79030000000");
    f.reject();
}

TEST_P(TelephonyWindows, TheExchangeGivesTheCallerAndDialsTheCardsNumbers)
{
    CallSettings s;
    s.MangoKey = "code-s3cr";
    s.MangoSign = "sign-s3cr";
    s.MangoInternal = "12";
    SaveCallSettings(ctx, 1, s);
    relay.answer("POST", "/mango/", FakeAnswer{200, "+79161112233<br>10.06.2025", {}});
    relay.answer("POST", "/mango/callback/", FakeAnswer{200, R"({"result":1000})", {}});
    // No call file waits in the folder, so the caller comes from the exchange; the date after <br>
    // is cut off and the number leads to the client's card.
    desk->Command(cmd::CallBtn)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(cards().size(), 1);

    // A card's "Позвонить" opens a tel: address: the exchange dials it, once.
    relay.clearRequests();
    EXPECT_TRUE(ctx.opener().open("tel:+79031234567"));
    ASSERT_EQ(relay.received().size(), 1);
    EXPECT_EQ(relay.received()[0].path, "/mango/callback/");
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(relay.received()[0].body)).queryItemValue("phone"), "79031234567");
    // An address the exchange has dialled must not also reach the desktop's opener, or the number
    // would be called twice.
    EXPECT_TRUE(opener->opened.isEmpty());
    for (const test::FakeRequest& r : relay.received())
        EXPECT_FALSE(QString::fromUtf8(r.target).contains("s3cr"));
    // A refusal of the exchange is shown, without the keys.
    relay.answer("POST", "/mango/callback/", FakeAnswer{200, R"({"result":"Номер занят"})", {}});
    ctx.opener().open("tel:+79031234567");
    ASSERT_EQ(messages->titles(), QStringList{"Ошибка вызова"});
    EXPECT_EQ(messages->shown[0].html, "Номер занят");

    // Without an exchange the desktop opens the address.
    SaveCallSettings(ctx, 1, CallSettings{});
    relay.clearRequests();
    ctx.opener().open("tel:+79031234567");
    EXPECT_EQ(opener->opened, QStringList{"tel:+79031234567"});
    EXPECT_TRUE(relay.received().isEmpty());
}

TEST_P(TelephonyWindows, TheSettingsDialogKeepsTheUsersExchangeAndAsksTheBalance)
{
    relay.answer("POST", "/mango/balance/", FakeAnswer{200, R"({"balance":1234.5})", {}});
    // The balance request waits with the events running: the answer runs once.
    bool answered = false;
    test::ModalAnswerer fill([&answered](QDialog* d) {
        // The first run sets the flag and goes on; a run started while the balance request waits
        // returns here and leaves the fields alone.
        if (std::exchange(answered, true))
            return;
        auto* f = qobject_cast<TCallSettingsForm*>(d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->MangoKey->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f->MangoSign->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f->MegafonKey->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(f->MangoServer->text().startsWith("https://127.0.0.1:"));
        EXPECT_TRUE(f->MangoServer->text().endsWith("/mango/"));
        f->MangoKey->setText("code-s3cr");
        f->MangoSign->setText("sign-s3cr");
        f->MangoInternal->setText("12345678901234");
        // Asked before saving, when this user has no stored keys yet, so the request has to work
        // with what was just typed.
        f->BalanceBtnClick();
        f->SaveBtn->click();
    });
    desk->Command(cmd::CallSettingsBtn)->trigger();
    EXPECT_EQ(fill.titles.first(), "Виртуальные АТС");
    ASSERT_EQ(messages->titles(), QStringList{"Манго Офис"});
    EXPECT_EQ(messages->shown[0].html, "<b>Ваш баланс:</b>   1234,5 руб.");
    const CallSettings s = LoadCallSettings(ctx, 1);
    EXPECT_EQ(s.MangoKey, "code-s3cr");
    EXPECT_EQ(s.MangoInternal, "1234567890");  // limited to 10
    EXPECT_TRUE(LoadCallSettings(ctx, 2).MangoKey.isEmpty());
    // Saving the settings may leave entries in the action log, but the keys must not appear in
    // them.
    for (const QString& a : logActions())
        EXPECT_FALSE(a.contains("s3cr"));

    for (int pt : {9, 12}) {
        const test::AppFontSize size(pt);
        TCallSettingsForm f(ctx);
        f.LoadData();
        test::ShowLaidOut(&f);
        EXPECT_EQ(test::TextFaults(&f), QStringList()) << pt;
        // The second page is brought up and laid out before its texts are measured; measuring it
        // while hidden would say nothing about its real sizes.
        f.Pages->setCurrentIndex(1);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(&f), QStringList()) << pt;
    }
}

TEST_P(TelephonyWindows, F1OpensEachWindowsHelpPage)
{
    TSMSConfirmForm confirm(ctx);
    TCallSettingsForm settings(ctx);
    TSMSServiceManagerForm service(ctx);
    TSMSLogForm log(ctx);
    TNotificationManagerForm mailing(ctx);
    TSMSTemplateManagerForm templates(ctx);
    const QList<std::pair<QWidget*, QString>> windows = {
        {&confirm, "/help/sms_uvedomlenie_po_zakazu.html"}, {&settings, "/help/telefoniya.html"},
        {&IncomeCallDialog(*desk), "/help/telefoniya.html"}, {&service, "/help/sms_nastrojki.html"},
        {&log, "/help/zhurnal_otpravlennykh_sms.html"},      {&mailing, "/help/sms_rassylka.html"},
        {&templates, "/help/sms_nastrojki.html"},
    };
    for (const auto& [w, page] : windows) {
        // Emptied for each window, so that the count of one below means this window opened its
        // page, and opened it once.
        opener->opened.clear();
        QTest::keyClick(w, Qt::Key_F1);
        ASSERT_EQ(opener->opened.size(), 1) << page.toStdString();
        EXPECT_TRUE(opener->opened[0].endsWith(page)) << opener->opened[0].toStdString();
    }
}

TEST_P(TelephonyWindows, ConnectingToMangoSaysWhatItSendsAndSendsOnlyOnYes)
{
    ctx.session().UserFullName = QStringLiteral("Иванов Иван");
    relay.answer("POST", "/contact/", FakeAnswer{200, "ok", {}});
    TCallSettingsForm& f = CallSettingsDialog(*desk);
    f.LoadData();
    EXPECT_FALSE(f.ConnectBtn->isHidden());
    // The first press is answered No: the question must name the user whose name would be sent,
    // and nothing may reach the relay.
    messages->answers = {false};
    f.ConnectBtnClick();
    ASSERT_EQ(messages->titles(), QStringList{"Подключение Манго Офис"});
    EXPECT_TRUE(messages->shown[0].html.contains("Иванов Иван"));
    EXPECT_TRUE(relay.received().isEmpty());
    messages->answers = {true};
    f.ConnectBtnClick();
    ASSERT_EQ(relay.received().size(), 1);
    EXPECT_EQ(relay.received()[0].path, "/contact/");  // the name goes in the body
    // A form body: "+" is a blank.
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(relay.received()[0].body).replace(u'+', u' '))
                  .queryItemValue("mess", QUrl::FullyDecoded),
              TelephonyClient::MangoConnectionText("Иванов Иван"));
    EXPECT_EQ(messages->titles().last(), "Манго Офис");

    CallSettings s;
    s.MangoKey = "code";
    SaveCallSettings(ctx, 1, s);
    // The button's visibility is decided on loading: with a Mango key stored there is nothing left
    // to connect, and the offer is hidden.
    f.LoadData();
    EXPECT_TRUE(f.ConnectBtn->isHidden());
}
