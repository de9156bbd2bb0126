/*
 * Tests the dialog that sends SMS about one order to its client, its driver, the performer's
 * contact or a typed number. A test calls Prepare with an order, picks a template or the free text
 * page, sets the ticks and presses OKBtn. The requests then arrive at a fake HTTPS gateway, the
 * results appear in messages, and the order's row gets its mark in SentState and a date. Several
 * tests rename a column while the dialog works, to see what happens when the database fails before
 * or after a send.
 */
#include "SmsOrderFixture.h"

#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SmsCommands.h"
#include "messaging/windows/SmsConfirmUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingOpener.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;

namespace {

// Holds characters with a meaning of their own in addresses, and begins with a plain piece that
// stays searchable even where the rest is encoded.
const QString kGatewayPassword = QStringLiteral("s3cr:et&p@ss");

// The cast is unchecked, so the label passed in must really be a TLinkLabel. Emitting the signal
// spares a mouse event and a shown window.
void clickLink(QLabel* link) { Q_EMIT static_cast<ui::TLinkLabel*>(link)->clicked(); }

}  // namespace

// Gives each test a gateway, two templates and a fresh dialog. The fixture is parameterised, so
// its cases are TEST_P and run on the databases it is instantiated for.
class SmsConfirmDialog : public test::SmsOrderFixture {
protected:
    void SetUp() override
    {
        SmsOrderFixture::SetUp();
        // Rows already in the table go first, so that the template list holds exactly the two
        // added here.
        Query(db(), QStringLiteral("delete from SMS")).exec();
        // The account and the templates share one table. This row carries the gateway's address
        // and login; rows with SMS-TEMPLATE as the address are templates, with their name in the
        // login column.
        insert("SMS", {{"ID", 1}, {"ServiceLogin", "firm"}, {"ServicePass", kGatewayPassword},
                       {"ServiceAddress", QString(server.host() + "/send/")}, {"FromName", "Kalvaro"}});
        insert("SMS", {{"ServiceLogin", "Машина"}, {"ServiceAddress", "SMS-TEMPLATE"},
                       {"CLT_MSG", "Заказ $ЗАКАЗ$: $МАРКА$ $ГОСНОМЕР$"}, {"WRK_MSG", "Заказ $ЗАКАЗ$ для $КЛИЕНТ$"}});
        // No driver's text here. It sorts before "Машина", so it is the one preselected, and tests
        // that send to a driver choose the other first.
        insert("SMS", {{"ServiceLogin", "Адрес"}, {"ServiceAddress", "SMS-TEMPLATE"},
                       {"CLT_MSG", "Погрузка $ЗАГРУЗКА$"}, {"WRK_MSG", ""}});
        server.setHandler([this](const test::FakeRequest& r) -> std::optional<FakeAnswer> {
            // Paths outside the gateway's address are left to the server's default, so they cannot
            // pass for accepted messages.
            if (!r.path.startsWith(QStringLiteral("/send/")))
                return std::nullopt;
            // Numbers the answers 1, 2, 3 and so on, so each message gets an identifier of its
            // own.
            return FakeAnswer{200, QByteArray::number(++sends) + "=accepted", {}};
        });
        ctx.setOpener(opener);
        form = std::make_unique<TSMSConfirmForm>(ctx);
        net::HttpOptions o = SmsGateway::DefaultOptions();
        // The server's certificate is issued by the test's own authority, so the dialog must be
        // given that authority's file or the connection would be refused.
        o.caFile = ca.writeCertificate(dir.path());
        o.timeoutSeconds = 5;
        form->httpOptions = o;
    }
    void TearDown() override
    {
        // The dialog works on the context and the server, so it is destroyed before the base
        // fixture takes its own parts down.
        form.reset();
        SmsOrderFixture::TearDown();
    }

    // The numbers and texts the gateway was asked to send, in order.
    QStringList sent()
    {
        QStringList out;
        for (const test::FakeRequest& r : server.received()) {
            // A request holds just path and query, so a scheme and a host are put in front to make
            // it parse as an address.
            const QUrlQuery q(QUrl(QStringLiteral("https://h") + QString::fromUtf8(r.target)).query());
            // QUrlQuery leaves '+' as it is, so spaces sent that way are turned back here, in the
            // text alone: the phone keeps its leading plus. A real plus in a message would also be
            // read as a space, so expected texts must hold none.
            out << q.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded) + " "
                       + q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded).replace(u'+', u' ');
        }
        return out;
    }
    qlonglong sentState(int id)
    {
        Query q(db(), QStringLiteral("select SentState from Заказы where ID=:ID"));
        q.bind("ID", id).open();
        return q.int64("SentState");
    }

    FakeHttpServer server{ca.issueServer()};
    int sends = 0;
    std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
    // Declared last, so it would also be destroyed before the server it sends to.
    std::unique_ptr<TSMSConfirmForm> form;
};
KV_INSTANTIATE_DB_TEST(SmsConfirmDialog);

// Prepare is called three times on one dialog, for a full order, a sparse one and an unknown one,
// so leftovers of the previous order would show in the fields.
TEST_P(SmsConfirmDialog, PreparedForAnOrderWithItsPeopleAndThePreviewOfTheHighlightedOne)
{
    ASSERT_TRUE(form->Prepare(order));
    EXPECT_EQ(form->TitleBackLabel->text(), QStringLiteral("По заказу № %1").arg(order));
    EXPECT_EQ(form->CLT_Phone->text(), "79161112233");
    EXPECT_EQ(form->WRK_Name->text(), "Сидоров С.С.");
    EXPECT_FALSE(form->AGT_Frame->isHidden());
    EXPECT_EQ(form->Template->currentText(), "Адрес");  // by name, the first
    EXPECT_EQ(form->SMSLabel->toPlainText(), "Погрузка Москва, Ленина 1; X; Химки, Мира 5");
    form->Template->setCurrentIndex(form->Template->findText("Машина"));
    EXPECT_EQ(form->SMSLabel->toPlainText(), QStringLiteral("Заказ %1: ГАЗель А123ВС77").arg(order));
    // Highlighting picks whose text the preview shows, without touching the ticks: 0 is the
    // client, 1 the driver, 2 the performer's contact.
    form->Highlight(1);
    EXPECT_EQ(form->SMSLabel->toPlainText(), QStringLiteral("Заказ %1 для ООО \"Ромашка\" o'k").arg(order));
    form->Highlight(2);  // the performer's contact gets the driver's text
    EXPECT_EQ(form->SMSLabel->toPlainText(), QStringLiteral("Заказ %1 для ООО \"Ромашка\" o'k").arg(order));

    // An order without driver or performer contact: those rows empty and off.
    ASSERT_TRUE(form->Prepare(bare));
    EXPECT_EQ(form->TitleBackLabel->text(), "По заказу № Б-2");
    EXPECT_TRUE(form->WRK_Phone->text().isEmpty());
    EXPECT_FALSE(form->WRK_SMS->isChecked());
    EXPECT_TRUE(form->AGT_Frame->isHidden());
    EXPECT_FALSE(form->AGT_SMS->isChecked());
    EXPECT_TRUE(form->CLT_SMS->isChecked());
    // An ID with no order behind it makes Prepare return false, so the caller knows not to show
    // the dialog.
    EXPECT_FALSE(form->Prepare(999999));
}

// One press makes one request for each ticked person, the client's text first and the driver's
// second, and one result message for each.
TEST_P(SmsConfirmDialog, TemplateSendsGoToClientThenDriverAndMarkTheOrder)
{
    ASSERT_TRUE(form->Prepare(order));
    form->Template->setCurrentIndex(form->Template->findText("Машина"));
    form->CLT_SMS->setChecked(true);
    form->WRK_SMS->setChecked(true);
    form->AGT_SMS->setChecked(false);
    form->OKBtn->click();
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("+79161112233 Заказ %1: ГАЗель А123ВС77").arg(order),
                                   QStringLiteral("+79034445566 Заказ %1 для ООО \"Ромашка\" o'k").arg(order)}));
    EXPECT_EQ(messages->titles(), (QStringList{"Результат отправки", "Результат отправки"}));
    EXPECT_TRUE(messages->shown[0].html.contains("заказчику"));
    EXPECT_TRUE(messages->shown[1].html.contains("водителю"));
    // Both sides are marked. The next test gets 10001 for the performer's side alone, so the two
    // values must stay distinct.
    EXPECT_EQ(sentState(order), 10011);
    EXPECT_FALSE(cell("Заказы", "CltSmsDate", order).isNull());
    // The password must turn up neither in a request's address nor in a message to the user. Its
    // first piece is searched for, as encoding would change the rest.
    for (const test::FakeRequest& r : server.received())
        EXPECT_FALSE(QString::fromUtf8(r.target).contains("s3cr"));
    for (const auto& m : messages->shown)
        EXPECT_FALSE(m.html.contains("s3cr"));
}

TEST_P(SmsConfirmDialog, ThePerformersContactGetsThePerformerSidesMarkATypedNumberNone)
{
    // A typed number alone marks nothing.
    ASSERT_TRUE(form->Prepare(order));
    form->SMSPage->setCurrentIndex(1);
    EXPECT_FALSE(form->NumberEdit->isHidden());
    form->CLT_SMS->setChecked(false);
    form->WRK_SMS->setChecked(false);
    form->AGT_SMS->setChecked(false);
    // Typed key by key, because the field rewrites the number while it is being entered; the
    // eleventh digit triggers the change from 8 to 7.
    QTest::keyClicks(form->NumberEdit, "89031234567");
    EXPECT_EQ(form->NumberEdit->text(), "79031234567");  // the eleventh digit turns 8 into 7
    EXPECT_TRUE(form->NumberSMS->isChecked());
    // The ampersand and the angle brackets would break an unencoded request or be taken for
    // markup, so they must come back unchanged.
    form->SMSMessage->setPlainText("Машина будет в 9:00 & <вовремя>");
    form->OKBtn->click();
    EXPECT_EQ(sent(), QStringList{"+79031234567 Машина будет в 9:00 & <вовремя>"});
    EXPECT_EQ(sentState(order), 0);

    // The performer's contact, with a free text and with the template's
    // text, marks the performer's side.
    struct Case {
        const char* what;
        bool write;
        QString text;
    };
    const Case cases[] = {
        {"free text", true, "Машина будет в 9:00 & <вовремя>"},
        {"template", false, QStringLiteral("Заказ %1 для ООО \"Ромашка\" o'k").arg(order)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Wipes the mark and the date of the previous round, or the second case would pass on what
        // the first one stored.
        Query(db(), QStringLiteral("update Заказы set SentState=0, WrkSmsDate=NULL where ID=%1").arg(order)).exec();
        server.clearRequests();
        ASSERT_TRUE(form->Prepare(order));
        // The number typed above would otherwise be a second recipient next to the contact.
        form->NumberEdit->clear();
        form->CLT_SMS->setChecked(false);
        form->WRK_SMS->setChecked(false);
        form->AGT_SMS->setChecked(true);
        if (k.write) {
            form->SMSPage->setCurrentIndex(1);
            form->SMSMessage->setPlainText(k.text);
        } else {
            form->Template->setCurrentIndex(form->Template->findText("Машина"));
        }
        form->OKBtn->click();
        EXPECT_EQ(sent(), QStringList{"+79265557788 " + k.text});
        // The contact gets the performer side's mark and date whichever page the text came from.
        EXPECT_EQ(sentState(order), 10001);
        EXPECT_FALSE(cell("Заказы", "WrkSmsDate", order).isNull());
    }

    // A number that is not a mobile one is refused before sending.
    server.clearRequests();
    messages->shown.clear();
    ASSERT_TRUE(form->Prepare(order));
    form->SMSPage->setCurrentIndex(1);
    form->CLT_SMS->setChecked(false);
    form->WRK_SMS->setChecked(false);
    form->AGT_SMS->setChecked(false);
    // Eight digits, where the number accepted above had eleven. The press must end in the message
    // about filling in, with no request made.
    form->NumberEdit->setText("84951234");
    form->SMSMessage->setPlainText("текст");
    form->OKBtn->click();
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка заполнения"});
}

// An SMS the gateway took stays sent when the order's mark cannot be stored:
// the next person still gets theirs and the dialog closes, so that pressing
// "Отправить" again cannot send the first one twice.
TEST_P(SmsConfirmDialog, AMarkTheDatabaseRefusesStopsNeitherTheOtherSendsNorTheDialog)
{
    QStringList errors;
    ui::SetApplicationErrorReporter([&errors](const QString& m) { errors << m; });
    // The reporter holds a reference to errors. The guard is declared after it and so runs first,
    // which takes the reporter away before the list is gone.
    const auto restore = qScopeGuard([] { ui::SetApplicationErrorReporter({}); });
    for (const bool write : {true, false}) {
        SCOPED_TRACE(write ? "free text" : "template");
        server.clearRequests();
        messages->shown.clear();
        ASSERT_TRUE(form->Prepare(order));
        form->Template->setCurrentIndex(form->Template->findText("Машина"));
        form->CLT_SMS->setChecked(true);
        form->WRK_SMS->setChecked(true);
        form->AGT_SMS->setChecked(false);
        if (write) {
            form->SMSPage->setCurrentIndex(1);
            form->SMSMessage->setPlainText("Машина выехала");
        }
        // The marks' column is gone by the time the answers come.
        Query(db(), QStringLiteral("alter table Заказы rename column SentState to SentStateAway")).exec();
        // Shown for real, because the check below asks whether the dialog has closed; a dialog
        // that was not shown would pass it anyway.
        form->show();
        form->OKBtn->click();
        // The sends and the attempts to store the marks happen inside the click, so the column can
        // come back at once. It has to, as sentState and the next round read it.
        Query(db(), QStringLiteral("alter table Заказы rename column SentStateAway to SentState")).exec();
        const QStringList expected =
            write ? QStringList{"+79161112233 Машина выехала", "+79034445566 Машина выехала"}
                  : QStringList{QStringLiteral("+79161112233 Заказ %1: ГАЗель А123ВС77").arg(order),
                                QStringLiteral("+79034445566 Заказ %1 для ООО \"Ромашка\" o'k").arg(order)};
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(messages->titles(), (QStringList{"Результат отправки", "Результат отправки"}));
        // The failure is told in the result message of the person concerned, and the application's
        // error reporter stays silent.
        for (const auto& m : messages->shown)
            EXPECT_TRUE(m.html.contains("не сохранена")) << m.html.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(sentState(order), 0);
        errors.clear();
    }
}

// Both texts of a template are made before anything goes out: when the
// driver's cannot be made, the client's is not sent either, so that
// "Отправить" pressed again once the database answers sends each SMS once.
TEST_P(SmsConfirmDialog, ATextThatCannotBeMadeSendsNothingSoARetrySendsEachOnce)
{
    QStringList errors;
    ui::SetApplicationErrorReporter([&errors](const QString& m) { errors << m; });
    const auto restore = qScopeGuard([] { ui::SetApplicationErrorReporter({}); });
    ASSERT_TRUE(form->Prepare(order));
    form->Template->setCurrentIndex(form->Template->findText("Машина"));
    form->CLT_SMS->setChecked(true);
    form->WRK_SMS->setChecked(true);
    form->AGT_SMS->setChecked(false);
    form->show();
    // Only the driver's text reads the cargo.
    Query(db(), QStringLiteral("alter table Заказы rename column Груз to ГрузAway")).exec();
    form->OKBtn->click();
    Query(db(), QStringLiteral("alter table Заказы rename column ГрузAway to Груз")).exec();
    // Here the failure does reach the reporter, once, and the dialog stays open: nothing has left
    // yet, so a second press repeats nothing.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_TRUE(form->isVisible());
    // Pressed again without a new Prepare: the order, the template and the ticks must have
    // survived the failure. The two requests are then the first ones the gateway sees.
    form->OKBtn->click();
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("+79161112233 Заказ %1: ГАЗель А123ВС77").arg(order),
                                   QStringLiteral("+79034445566 Заказ %1 для ООО \"Ромашка\" o'k").arg(order)}));
    EXPECT_FALSE(form->isVisible());
}

// The performer's contact of an order without a driver has no driver's text
// to get: nothing goes out, and the user is told so instead of the dialog
// closing as if it had been sent.
TEST_P(SmsConfirmDialog, ThePerformersContactWithoutADriversTextIsToldNothingWent)
{
    // Gives the bare order a contact for the performer while it still has no driver, so the
    // contact can be ticked but there is no text for it.
    Query(db(), QStringLiteral("update Заказы set ИспКонтакт_ID=:A where ID=:ID")).bind("A", agent).bind("ID", bare).exec();
    ASSERT_TRUE(form->Prepare(bare));
    EXPECT_FALSE(form->AGT_Frame->isHidden());
    form->Template->setCurrentIndex(form->Template->findText("Машина"));
    form->CLT_SMS->setChecked(false);
    form->WRK_SMS->setChecked(false);
    form->AGT_SMS->setChecked(true);
    form->show();
    form->OKBtn->click();
    EXPECT_TRUE(server.received().isEmpty());
    // The title is the same as after a good send, so the start of the text is what tells the
    // failure.
    ASSERT_EQ(messages->titles(), QStringList{"Результат отправки"});
    EXPECT_TRUE(messages->shown[0].html.startsWith("Ошибка отправки сообщения:")) << messages->shown[0].html.toStdString();
    EXPECT_EQ(sentState(bare), 0);
    EXPECT_FALSE(form->isVisible());
}

// An order with a driver but without its contact person has no driver's
// text to make: the ticked driver gets nothing, and the user is told so
// instead of the dialog closing as if it had been sent.
TEST_P(SmsConfirmDialog, ADriverWithoutATextToMakeIsToldNothingWent)
{
    Query(db(), QStringLiteral("update Заказы set Заказчик_ID=0 where ID=:ID")).bind("ID", order).exec();
    ASSERT_TRUE(form->Prepare(order));
    // The driver's number is still there, so the row can be ticked in earnest; it is the text that
    // cannot be made.
    EXPECT_EQ(form->WRK_Phone->text(), "79034445566");
    form->Template->setCurrentIndex(form->Template->findText("Машина"));
    form->WRK_SMS->setChecked(true);
    form->AGT_SMS->setChecked(false);
    form->show();
    form->OKBtn->click();
    EXPECT_TRUE(server.received().isEmpty());
    ASSERT_EQ(messages->titles(), QStringList{"Результат отправки"});
    EXPECT_TRUE(messages->shown[0].html.startsWith("Ошибка отправки сообщения:")) << messages->shown[0].html.toStdString();
    EXPECT_EQ(sentState(order), 0);
    EXPECT_FALSE(form->isVisible());
}

// Two presses that come to nothing: the first leaves no recipient once the driver is unticked, the
// second has a recipient but an empty text. Neither produces a request or a message.
TEST_P(SmsConfirmDialog, NothingIsSentWithoutARecipientOrText)
{
    ASSERT_TRUE(form->Prepare(bare));
    form->WRK_SMS->setChecked(true);  // no driver number: unticked on sending
    form->CLT_SMS->setChecked(false);
    form->OKBtn->click();
    EXPECT_FALSE(form->WRK_SMS->isChecked());
    form->SMSPage->setCurrentIndex(1);
    form->CLT_SMS->setChecked(true);
    form->OKBtn->click();  // empty message
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(SmsConfirmDialog, CopyClearPasteAndTheMessengerLinks)
{
    ASSERT_TRUE(form->Prepare(order));
    form->Template->setCurrentIndex(form->Template->findText("Машина"));
    clickLink(form->CopyBtn);
    EXPECT_EQ(form->SMSPage->currentIndex(), 1);
    EXPECT_EQ(form->SMSMessage->toPlainText(), QStringLiteral("Заказ %1: ГАЗель А123ВС77").arg(order));
    QApplication::clipboard()->setText("+7 (916) 000-11-22");
    // Filled beforehand, so that the empty field afterwards shows the refused paste clearing it,
    // and not a field nobody had touched.
    form->NumberEdit->setText("123");
    clickLink(form->PasteBtn);
    EXPECT_EQ(form->NumberEdit->text(), "");  // not digits only: refused
    QApplication::clipboard()->setText("89160001122");
    clickLink(form->PasteBtn);
    // A pasted number gets the same change from 8 to 7 as a typed one.
    EXPECT_EQ(form->NumberEdit->text(), "79160001122");
    form->CLT_SMS->setChecked(true);
    form->WRK_SMS->setChecked(false);
    form->AGT_SMS->setChecked(true);  // no messenger link for the performer's contact
    form->WhatsAppBtn->click();
    // The client comes first, then the number from the field, each with its own link and the same
    // text.
    EXPECT_EQ(opener->opened,
              (QStringList{TSMSConfirmForm::WhatsAppLink("79161112233", form->SMSMessage->toPlainText()),
                           TSMSConfirmForm::WhatsAppLink("79160001122", form->SMSMessage->toPlainText())}));
    // %d0%97 is the letter "З" in UTF-8, the first of "Заказ", so the text goes into the link
    // percent-encoded.
    EXPECT_TRUE(opener->opened[0].startsWith("whatsapp://send?phone=79161112233&text=%d0%97"));
    clickLink(form->ClearBtn);
    EXPECT_TRUE(form->SMSMessage->toPlainText().isEmpty());
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_P(SmsConfirmDialog, TheRibbonCommandAndTheDialogFitTheirText)
{
    ctx.rights().ACCESS_ORDER_SMS = true;
    TDesktopForm desk(ctx);
    BindSmsCommands(desk);
    desk.HideUnavailableCommands();
    desk.ApplyRights();
    QAction* sms = desk.Command(cmd::SMSSendBtn);
    ASSERT_NE(sms, nullptr);
    EXPECT_TRUE(sms->isEnabled());
    EXPECT_EQ(sms->shortcut(), QKeySequence("Ctrl+I"));
    sms->trigger();  // no journal, no order: nothing opens
    EXPECT_TRUE(messages->shown.isEmpty());
    {
        // SendSMS does not return while its dialog is open, so the answerer has to exist before
        // the call. The braces end its life before the second answerer is made.
        test::ModalAnswerer answer([](QDialog* d) { d->reject(); });
        SendSMS(desk, order);
        EXPECT_EQ(answer.titles, QStringList{"Отправка SMS"});
    }
    // The dialog belongs to the desktop and outlives the rejection, so its order can still be read
    // afterwards.
    EXPECT_EQ(SmsConfirm(desk).Order_ID, order);
    EXPECT_TRUE(SmsConfirm(desk).MassBtn->isHidden());  // no right to mass mailings

    // "SMS-рассылка" hands the previewed text to the mass mailing.
    ctx.rights().ACCESS_CONTROL_SMS_LIST = true;
    desk.ApplyRights();
    test::ModalAnswerer mass([](QDialog* d) {
        auto* f = qobject_cast<TSMSConfirmForm*>(d);
        // An assertion that fails in here leaves just the lambda, not the test; the check on the
        // mailing window further down would then fail too.
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->MassBtn->isHidden());
        f->Template->setCurrentIndex(f->Template->findText("Машина"));
        f->MassBtn->click();
    });
    SendSMS(desk, order);
    // Events still pending are run first, so that a mailing window opened through the queue is
    // there to be found.
    QCoreApplication::processEvents();
    auto* mailing = qobject_cast<TNotificationManagerForm*>(desk.FindChildWindow("NotificationManagerForm"));
    ASSERT_NE(mailing, nullptr);
    EXPECT_EQ(mailing->Msg->toPlainText(), QStringLiteral("Заказ %1: ГАЗель А123ВС77").arg(order));
    for (int pt : {9, 12}) {
        // Comes before the dialog and lives as long as it does, so the dialog is built and
        // measured at this size.
        const test::AppFontSize size(pt);
        TSMSConfirmForm f(ctx);
        ASSERT_TRUE(f.Prepare(order));
        test::ShowLaidOut(&f);
        EXPECT_EQ(test::TextFaults(&f), QStringList()) << pt;
        // The free text page is behind the template page at first, so it is measured in a pass of
        // its own.
        f.SMSPage->setCurrentIndex(1);
        test::SettleLayouts();
        EXPECT_EQ(test::TextFaults(&f), QStringList()) << pt;
    }
}
