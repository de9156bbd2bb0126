/*
 * Takes mail through the program's own windows and checks both ends: what the composer shows, and
 * what the SMTP sink, the journal table and the protocol hold afterwards. A test inserts the rows
 * it needs, fills the composer by hand or through a mailer found on the desk's host, and presses
 * its buttons. The desk has one composer, which outlives a message, so tests read its fields after
 * it has closed and check that nothing is left over for the next mail. Mailers and exec block
 * until the composer closes, so the ModalAnswerer that clicks in it must exist before the call.
 */
#include "MessagingWindowsFixture.h"

#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/PayDocsMailer.h"
#include "firms/windows/DogovorUnit.h"
#include "shell/ServiceSecrets.h"
#include "messaging/MailTemplates.h"
#include "messaging/windows/MailTemplateManagerUnit.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "messaging/windows/PostaSettingsUnit.h"
#include "messaging/windows/SentLogUnit.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "shell/windows/DesktopUnit.h"
#include "support/FakeMailAndFileServers.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingMessages.h"
#include "support/RecordingOpener.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;

// The cases that read or mark orders, on each database.
class MessagingWindowsOnDb : public MessagingWindows, public ::testing::WithParamInterface<db::Backend> {
protected:
    // Hands the test's parameter to the fixture, so the same body runs against the database named
    // by each instantiation.
    db::Backend backend() const override { return GetParam(); }
    // Reads the mark from the table and not from a window, so a test sees what the send really
    // stored.
    int sentState(int order)
    {
        Query q(db(), "select SentState from Заказы where ID=:ID");
        q.bind("ID", order).open();
        return q.integer("SentState");
    }
};
KV_INSTANTIATE_DB_TEST(MessagingWindowsOnDb);

// Follows one mail all the way: recipients offered, fields filled, message sent, order marked,
// journal searched.
TEST_F(MessagingWindows, MailAboutAnOrderGoesFromTheComposerToTheJournal)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"EMAIL", "client+a@example.test"}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    // The order names Борис as its contact, so he must come up chosen although he stands last in
    // the list.
    const int boris = insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Борис"}, {"ContactMail", "boris@example.test"}, {"Активно", yes()}});
    // Inactive, so he must be missing from the recipients below even though he has an address.
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Старый"}, {"ContactMail", "old@example.test"}, {"Активно", db().dialect().GetBool(false)}});
    const int order = insert("Заказы", {{"OrderNum", "77"}, {"Фирма_ID", firm}, {"Клиент_ID", client}, {"Заказчик_ID", boris}, {"SentState", 0}});
    program.write("Заявка №77.txt", "Заявка");

    TOrderToWordForm& c = Composer(*desk);
    ASSERT_TRUE(c.PrepareOrderMail(order, QString::number(order)));
    QStringList faces;
    for (int i = 0; i < c.Faces->count(); ++i)
        faces << c.Faces->itemText(i);
    EXPECT_EQ(faces, QStringList({"Клиент — ООО «Клиент»", "Контакт Клт — Анна", "Контакт Клт — Борис"}));
    EXPECT_EQ(c.Faces->currentText(), "Контакт Клт — Борис");  // the order's contact
    EXPECT_EQ(c.PostaLabel->text(), "boris@example.test");
    // setCurrentIndex emits currentIndexChanged but not activated, so the address label has to
    // follow a choice made by code as well as one made by the user.
    c.Faces->setCurrentIndex(0);
    EXPECT_EQ(c.PostaLabel->text(), "client+a@example.test");
    EXPECT_EQ(c.ClientNameLabel->text(), "По заказу № 77");
    EXPECT_EQ(c.CurSubject->text(), "Сообщение по заказу № 77");
    EXPECT_TRUE(c.CurMessage->toPlainText().startsWith("Здравствуйте."));
    EXPECT_TRUE(c.CurMessage->toPlainText().endsWith("С уважением,\nИванов Иван"));
    c.AddFiles({program.file("Заявка №77.txt")});
    // With SendType 1 the send is expected to store 11000 in the order. A plain mail about an
    // order leaves the state at 0, as a later test shows.
    c.SendType = 1;
    c.CopyToMe->setChecked(true);

    // The user presses "Отправить" in the shown composer.
    test::ModalAnswerer answer([](QDialog* d) {
        // The answerer may be handed other dialogs too; accepting them keeps a stray one from
        // blocking the test.
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d))
            composer->OKBtn->click();
        else
            d->accept();
    });
    // Returns once the composer has closed, so the run's results can be read straight after it.
    c.exec();
    ASSERT_EQ(c.LastRun().Results.size(), 1);
    EXPECT_EQ(c.LastRun().Results[0].Outcome, MailOutcome::Sent) << c.LastRun().Results[0].Error.toStdString();
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    // The copy to the sender is a second recipient of the same message and not a second message,
    // hence one entry with two addresses.
    EXPECT_EQ(got[0].to, QStringList({"client+a@example.test", "office@kalvaro.test"}));
    // The file name has Cyrillic letters and "№", so it has to travel in the encoded form of the
    // parameter.
    EXPECT_TRUE(got[0].data.contains("filename*=UTF-8''"));
    EXPECT_TRUE(c.OKBtn->isEnabled());
    Query q(db(), "select SentState from Заказы where ID=" + QString::number(order));
    q.open();
    EXPECT_EQ(q.integer("SentState"), 11000);

    // The journal shows it, through the ribbon.
    ASSERT_TRUE(desk->RunCommand(cmd::SentLogBtn));
    auto* log = window<TSentLogForm>("SentLogForm");
    ASSERT_TRUE(log);
    // One row for the one message, although it went to two addresses; the row joins them with a
    // semicolon.
    ASSERT_EQ(log->Actions->rowCount(), 1);
    EXPECT_EQ(log->Actions->item(0, 1)->text(), "client+a@example.test; office@kalvaro.test");
    EXPECT_EQ(log->Actions->item(0, 2)->text(), "Сообщение по заказу № 77");
    EXPECT_EQ(log->Actions->item(0, 3)->text(), "Заявка №77.txt");
    Q_EMIT log->YesterdayLink->clicked();
    // The mail went out today, so the period of yesterday must hide it.
    EXPECT_EQ(log->Actions->rowCount(), 0);
    log->Search->setText("client+a");
    // Lifts the period, which still stands at yesterday; otherwise the search for the recipient
    // would find nothing either.
    log->AllPeriod->setChecked(true);
    log->FindBtn->click();
    EXPECT_EQ(log->Actions->rowCount(), 1);
    // The quotes must be taken as plain search text, which the one row does not contain. Read as
    // part of the SQL they would widen the condition, and the count would be 1.
    log->Search->setText("' or ''='");
    log->FindBtn->click();
    EXPECT_EQ(log->Actions->rowCount(), 0);
}

// Puts one obstacle after another before the same composer: no address, a malformed one, a missing
// file, no password. After a refusal the subject and the button must be as before, because the
// next step goes on from there.
TEST_F(MessagingWindows, TheComposerSaysWhatIsMissingAndKeepsTheMessage)
{
    TOrderToWordForm& c = Composer(*desk);
    c.ClearFields();
    // The subject reaches the window through GetDefaultMessage, which is why "Тема" is expected in
    // CurSubject further down.
    c.Subj = "Тема";
    c.GetDefaultMessage();
    c.OKBtn->click();
    EXPECT_EQ(messages->titles(), QStringList({"Ошибка отправки"}));
    EXPECT_EQ(messages->last(), "Не указан <b>адрес электронной почты</b> получателя.");

    // If the line break got into the message, the second line would become a header of its own
    // with another recipient, so the address has to be refused as a whole.
    c.PostaLabel->setText("a@example.test\nBcc: b@example.test");
    c.OKBtn->click();
    EXPECT_TRUE(messages->last().contains("Неверный адрес")) << messages->last().toStdString();

    c.PostaLabel->setText("a@example.test");
    c.AddFiles({program.file("нет.pdf")});
    // A missing file is put as a question. The prepared answer is no, so the send stops and the
    // sink stays empty.
    messages->answers = {false};
    c.OKBtn->click();
    EXPECT_TRUE(messages->last().contains("нет.pdf"));
    EXPECT_TRUE(sink.messages().isEmpty());
    EXPECT_EQ(c.CurSubject->text(), "Тема");
    EXPECT_TRUE(c.OKBtn->isEnabled());

    // Server, login and sender address are still stored; the missing password alone must be enough
    // for the settings to count as absent.
    ctx.secrets().Remove("MAIL_PASS_1");
    // Drops the missing file, whose question would otherwise come up again in place of the message
    // about the settings.
    c.FileList.clear();
    c.OKBtn->click();
    EXPECT_EQ(messages->last(), "Отсутствуют <b>настройки почты</b>. Отправка невозможна.");
    // The password is shown nowhere.
    for (const auto& m : messages->shown)
        EXPECT_FALSE(m.html.contains("секрет"));
}

// Takes a template through three windows that pass it on by its ID: the card stores it, the
// sending window binds it to an event, the composer fills it for an order.
TEST_F(MessagingWindows, TemplatesAreMadeChosenAndBoundToAnEvent)
{
    ASSERT_TRUE(desk->RunCommand(cmd::MailTemplateManagerBtn));
    auto* list = window<TMailTemplateManagerForm>("MailTemplateManagerForm");
    ASSERT_TRUE(list);
    list->Body->NewBtn->click();
    settle();
    auto* card = window<TMailTemplateForm>("MailTemplateForm1");
    ASSERT_TRUE(card);
    card->TemplateName->setText("Уведомление клиенту");
    card->Subject->setText("Заказ ");
    // A variable link writes into the field that has the focus, so the focus is set first and
    // settle lets the change take effect. The cursor stands at the end after setText, and "Заказ "
    // becomes "Заказ $КЛТ_N$".
    card->Subject->setFocus();
    settle();
    Q_EMIT card->findChild<ui::TLinkLabel*>("Var$КЛТ_N$")->clicked();
    EXPECT_EQ(card->Subject->text(), "Заказ $КЛТ_N$");
    // Moves the target of the links to the body; without this the next variable would land in the
    // subject.
    card->Body->setFocus();
    settle();
    Q_EMIT card->findChild<ui::TLinkLabel*>("Var$КЛИЕНТ$")->clicked();
    EXPECT_EQ(card->Body->toPlainText(), "$КЛИЕНТ$");
    card->OKBtn->click();
    settle();
    // Asks a new store and not the card, so the check sees what was saved and not what was typed.
    const auto stored = MailTemplateStore(ctx).LoadByName("Уведомление клиенту");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Subject, "Заказ $КЛТ_N$");
    EXPECT_TRUE(list->Body->List->ids().contains(stored->ID));  // beside the service debt letter
    // The sending window opens for the selected row, and the list holds another template as well,
    // so the selection has to be made by ID.
    ASSERT_TRUE(list->Body->List->selectId(stored->ID));
    list->SendingBtn->click();
    settle();
    auto* sending = window<TSendingForm>("SendingForm1");
    ASSERT_TRUE(sending);
    // Chosen by its code, because the position in the box may change. An unknown code gives -1,
    // which clears the box, and the check of SendEvent below would catch it.
    sending->Event->setCurrentIndex(sending->Event->findData("CLT_PAY"));
    sending->ClientNotify->setChecked(true);
    sending->OKBtn->click();
    settle();
    // Loaded again because the copy read earlier dates from before the binding.
    const auto bound = MailTemplateStore(ctx).Load(stored->ID);
    EXPECT_EQ(bound->SendEvent, "CLT_PAY");
    EXPECT_TRUE(bound->ClientNotify);

    // The composer offers it and fills it.
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}});
    // The variables take their values from these two rows: OrderNum 55 fills $КЛТ_N$, and the
    // client's ПолноеНаим, not the short Организация, fills $КЛИЕНТ$.
    const int order = insert("Заказы", {{"OrderNum", "55"}, {"Клиент_ID", client}});
    TOrderToWordForm& c = Composer(*desk);
    ASSERT_TRUE(c.PrepareOrderMail(order, ""));
    const int index = c.Template->findData(stored->ID);
    // Rules out two values at once: -1 for a template the box does not offer, and 0, the entry
    // that a plain message leaves selected.
    ASSERT_GT(index, 0);
    c.Template->setCurrentIndex(index);
    // Changing the index from code does not emit activated, so the signal of a user's pick is sent
    // by hand.
    Q_EMIT c.Template->activated(index);
    EXPECT_EQ(c.CurSubject->text(), "Заказ 55");
    EXPECT_EQ(c.CurMessage->toPlainText(), "ООО «Клиент»");
}

// Another workstation deletes a template while its sending settings are
// open: "Сохранить" is refused with a message and the window stays, rather
// than closing as if the event were bound.
TEST_P(MessagingWindowsOnDb, TheSendingSettingsOfATemplateDeletedMeanwhileAreRefused)
{
    MailTemplate t;
    t.Name = "Документы получены";
    // Save yields false when it succeeded. It also puts the new ID into t, which the opening of
    // the window and the delete below depend on.
    ASSERT_FALSE(MailTemplateStore(ctx).Save(t));
    ASSERT_TRUE(TSendingForm::Open(desk->Host(), t.ID));
    settle();
    auto* sending = window<TSendingForm>("SendingForm1");
    ASSERT_TRUE(sending);
    sending->Event->setCurrentIndex(sending->Event->findData("CLT_DOC"));
    sending->ClientNotify->setChecked(true);
    // Deleted after the window has loaded the template, so it is the save that has to notice, not
    // the opening.
    Query(db(), "delete from SMS where ID=:ID").bind("ID", t.ID).exec();
    {
        // Lives just for this click, so its titles hold the dialogs of this save and nothing from
        // before.
        test::ModalAnswerer ok;
        sending->OKBtn->click();
        settle();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка сохранения"});
    }
    EXPECT_TRUE(window<TSendingForm>("SendingForm1"));
    // A refused change must leave no trace in the protocol either. The trailing % finds the entry
    // whatever text follows the prefix.
    Query log(db(), "select Действие from Протокол where Действие like :A");
    log.bind("A", QStringLiteral("Изменение настроек отправки писем%")).open();
    EXPECT_TRUE(log.eof());
}

// Measures the windows at two font sizes, since a text that fits at 9 points can be cut off at 12.
TEST_F(MessagingWindows, TheWindowsFitTheirTexts)
{
    for (const int pt : {9, 12}) {
        QFont f = QApplication::font();
        // The font is set before the windows are opened, and CloseAll ends the pass, so the
        // journal and the template card are built anew for the second size.
        f.setPointSize(pt);
        QApplication::setFont(f);
        ASSERT_TRUE(desk->RunCommand(cmd::SentLogBtn));
        ASSERT_TRUE(desk->RunCommand(cmd::MailTemplateManagerBtn));
        TMailTemplateForm::Open(desk->Host(), 0);
        settle();
        // The casts give the list one element type; the two form pointers alone would not deduce a
        // common one.
        for (QWidget* w : {static_cast<QWidget*>(window<TSentLogForm>("SentLogForm")),
                           static_cast<QWidget*>(window<TMailTemplateForm>("MailTemplateForm1"))}) {
            ASSERT_TRUE(w);
            // The geometry has to be settled before the texts are measured against their widgets.
            test::ShowLaidOut(w);
            EXPECT_EQ(test::TextFaults(w), QStringList()) << pt;
        }
        TOrderToWordForm& c = Composer(*desk);
        test::ShowLaidOut(&c);
        EXPECT_EQ(test::TextFaults(&c), QStringList()) << pt;
        c.hide();
        desk->Host().CloseAll();
        settle();
    }
}

// One event, three sides switched on: the client and the manager get one mail each, and the
// performer, who refuses mail, gets none.
TEST_F(MessagingWindows, AnOrderEventMailsEachSideOnceAndSparesTheRefusingOnes)
{
    // TOrderCommands::Of looks up what is bound to this desk, so the binding has to come before
    // it.
    BindOrderCommands(*desk);
    BindMessagingCommands(*desk);
    TOrderCommands* orders = TOrderCommands::Of(*desk);
    ASSERT_TRUE(orders);
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"},
                                          {"EMAIL", "client@example.test"}, {"StopMail", 0}});
    // The performer has an address and the template asks to notify it, so StopMail 1 is the one
    // reason left for it to get nothing.
    const int worker = insert("Исполнители", {{"Исполнитель", "ИП"}, {"ИспПолнНаим", "ИП Сидоров"},
                                              {"ИспEMAIL", "worker@example.test"}, {"StopMail", 1}});
    // User 1 is the order's creator, and that is how the notice to the manager finds its address.
    Query(db(), "update Пользователи set UserMail='manager@example.test', StopMail=0 where ID=1").exec();
    const int order = insert("Заказы", {{"OrderNum", "88"}, {"Фирма_ID", firm}, {"Клиент_ID", client},
                                        {"Исполнитель_ID", worker}, {"Creator_ID", 1}});
    MailTemplate t;
    t.Name = "Оплата получена";
    t.Subject = "Оплата по заказу $КЛТ_N$";
    t.Body = "$КЛИЕНТ$, спасибо.";
    ASSERT_FALSE(MailTemplateStore(ctx).Save(t));
    // Set after Save because the binding is stored by its own call, SaveSending, which needs the
    // ID that Save gave the template.
    t.SendEvent = "CLT_PAY";
    t.ClientNotify = t.WorkerNotify = t.UserNotify = t.AutoSend = true;
    MailTemplateStore(ctx).SaveSending(t);

    orders->SendMailNotification("CLT_PAY", order, QString::number(order));
    orders->SendMailNotification("WRK_PAY", order, QString::number(order));  // bound to nothing
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 2);  // the performer refuses mail
    EXPECT_EQ(got[0].to, QStringList({"client@example.test"}));
    EXPECT_EQ(got[1].to, QStringList({"manager@example.test"}));
    // With AutoSend set the event is dealt with at once, so none may be left waiting.
    EXPECT_TRUE(orders->KeptMailEvents.isEmpty());
    Query q(db(), "select Subject, MesText from Отправленные order by ID");
    q.open();
    // The journal holds one row for each message, with the variables already replaced: $КЛТ_N$
    // became 88.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.str("Subject"), "Оплата по заказу 88");
    EXPECT_EQ(q.str("MesText"), "ООО «Клиент», спасибо.");
    // The protocol names the address, the side notified and the template, so the two mails of one
    // event can be told apart there.
    QStringList actions;
    Query l(db(), "select Действие from Протокол order by ID");
    for (l.open(); !l.eof(); l.next())
        actions << l.str("Действие");
    EXPECT_TRUE(actions.contains("Отправка на client@example.test (Уведомление клиенту — Оплата получена)"));
    EXPECT_TRUE(actions.contains("Отправка на manager@example.test (Уведомление менеджеру — Оплата получена)"));
}

// Three silent sends: a refused login, a missing file and a success. None may show a message, so
// the protocol is where the two failures have to appear.
TEST_F(MessagingWindows, TheSilentSendUsesTheDocumentsFirmAndLogsItsFailures)
{
    TOrderToWordForm& c = Composer(*desk);
    c.ClearFields();
    c.CurSubject->setText("Документы");
    c.SendInfo = "Автоматическая отправка";
    // The firm 5 has a server of its own, which refuses the login.
    SettingsStore& s = ctx.settings();
    s.SaveConstantValue("EMAIL_1_5", "firm5@kalvaro.test");
    s.SaveConstantValue("MAIL_LOGIN_1_5", "почта");
    // The firm's account points at the same sink with a password the sink does not accept. The
    // failure therefore proves that this account was used; the common one would have got the mail
    // through.
    ctx.secrets().Write("MAIL_PASS_1_5", "другой");
    s.SaveConstantValue("SMTP_1_5", "127.0.0.1");
    s.SaveConstantValue("PORT_1_5", QString::number(sink.port()));
    program.write("Счет.pdf", "%PDF");

    MailRun run = c.SilentSend(program.file("Счет.pdf"), "client@example.test", 5);
    ASSERT_EQ(run.Results.size(), 1);
    EXPECT_EQ(run.Results[0].Outcome, MailOutcome::Failed);
    // Firm 1 has no account of its own and falls back to the common settings, so the missing file
    // is the one thing that stops this send.
    run = c.SilentSend(program.file("нет.pdf"), "client@example.test", 1);
    EXPECT_EQ(run.MissingFiles, QStringList({program.file("нет.pdf")}));
    run = c.SilentSend(program.file("Счет.pdf"), "client@example.test", 1);
    // value(0) returns a default result for an empty list, so a run without results fails the
    // check and does not crash the test.
    EXPECT_EQ(run.Results.value(0).Outcome, MailOutcome::Sent);
    EXPECT_EQ(sink.messages().size(), 1);
    EXPECT_TRUE(messages->shown.isEmpty());  // nothing is shown
    EXPECT_TRUE(c.OKBtn->isEnabled());
    QStringList failures;
    // Sorted by ID, the entries come in the order of the sends: the login failure is failures[0],
    // the missing file failures[1].
    Query l(db(), "select Действие from Протокол order by ID");
    for (l.open(); !l.eof(); l.next()) {
        if (l.str("Действие").startsWith("Ошибка отправки: client@example.test"))
            failures << l.str("Действие");
    }
    ASSERT_EQ(failures.size(), 2) << failures.join('|').toStdString();
    EXPECT_TRUE(failures[1].contains("нет.pdf"));
}

TEST_F(MessagingWindows, ARefusingServerIsToldAndTheShownMessageStaysForAnotherTry)
{
    TOrderToWordForm& c = Composer(*desk);
    c.ClearFields();
    c.PostaLabel->setText("a@example.test");
    c.CurSubject->setText("Тема");
    c.CurMessage->setPlainText("Текст");
    // Shown without exec, so the clicks return here and the visibility can be checked between the
    // two tries.
    c.show();
    ctx.secrets().Write("MAIL_PASS_1", "неверный");
    c.OKBtn->click();
    EXPECT_EQ(messages->titles().value(0), "Ошибка отправки");
    // The error names the recipient first, so that with several addresses the user can tell which
    // one failed.
    EXPECT_TRUE(messages->last().startsWith("<b>a@example.test</b><br><br>")) << messages->last().toStdString();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.CurMessage->toPlainText(), "Текст");
    EXPECT_TRUE(c.OKBtn->isEnabled());
    // Nothing but the stored password changes between the tries, so the second click has to read
    // the account again and not reuse what the first one loaded.
    ctx.secrets().Write("MAIL_PASS_1", "секрет");
    c.OKBtn->click();
    // Success closes the composer, where the failure before it had to leave it open.
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(sink.messages().size(), 1);
}

// A request mail that did not go (a mistyped address here) stays in the
// composer with its order, so that the next try marks the order's sent state.
TEST_P(MessagingWindowsOnDb, ARequestMailThatFailedMarksItsOrderWhenItGoesAtTheNextTry)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспПолнНаим", "ИП Перевозчик"},
                                              {"ИспEMAIL", "wrk@example.test"}, {"Активно", yes()}});
    const int order = insert("Заказы", {{"OrderNum", "7"}, {"Фирма_ID", firm}, {"Исполнитель_ID", worker}, {"SentState", 0}});
    program.write("Заявка 7.pdf", "%PDF");

    // Copied out between the two tries, because the composer clears its order once the message has
    // gone.
    int keptOrder = 0;
    QString keptOrders;
    test::ModalAnswerer answer([&](QDialog* d) {
        auto* composer = qobject_cast<TOrderToWordForm*>(d);
        if (!composer) {
            d->reject();
            return;
        }
        // Without an @ the address is refused before anything reaches the server, so the sink
        // later holds the second try alone.
        composer->PostaLabel->setText("wrk(at)example.test");
        composer->OKBtn->click();
        keptOrder = composer->Order_ID;
        keptOrders = composer->ByOrders;
        composer->PostaLabel->setText("wrk@example.test");
        composer->OKBtn->click();
        // A successful send has already hidden the composer. Rejecting it here matters if the
        // second try failed too, since the modal call would otherwise not return.
        if (composer->isVisible())
            composer->reject();
    });
    const RequestMailer request = FindRequestMailer(&desk->Host());
    ASSERT_TRUE(request);
    request({.workerId = worker, .firmId = firm, .file = program.file("Заявка 7.pdf"), .fileNumber = "7", .orderId = order});
    // Exactly one error, from the first click; a second title would mean that the corrected
    // address was refused as well.
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка отправки"});
    EXPECT_EQ(keptOrder, order);  // a template picked now is filled for it
    EXPECT_EQ(keptOrders, QString::number(order));
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0].to, QStringList{"wrk@example.test"});
    // A request to a performer is marked 10100, unlike the 11000 that the mail about an order with
    // SendType 1 gets.
    EXPECT_EQ(sentState(order), 10100);
    // The message that went gives its order up.
    TOrderToWordForm& c = Composer(*desk);
    // If these stayed set, the next mail from this composer would mark an order it has nothing to
    // do with.
    EXPECT_EQ(c.Order_ID, 0);
    EXPECT_EQ(c.SendType, 0);
    EXPECT_TRUE(c.ByOrders.isEmpty());
}

TEST_F(MessagingWindows, TheMailSettingsOfTheUserCommonAndForAFirm)
{
    const int firm = insert("Фирмы", {{"Firm", "Северный ветер"}, {"Active", yes()}});
    // The row was inserted past the program, so the cached list of firms is given the name by
    // hand; the window's entry at index 1 depends on it.
    ctx.caches().Firms.FirmList = QStringList{"Северный ветер"};
    // The command opens the settings modally. They are closed at once, and the test goes on with
    // the same form object, which keeps the fields it loaded.
    test::ModalAnswerer answer([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(desk->RunCommand(cmd::PostaSettingsBtn));
    TPostaSettingsForm& s = PostaSettings(*desk);
    EXPECT_EQ(s.CLT_Firm->itemText(0), "(общие настройки для всех фирм)");
    EXPECT_EQ(s.SMTP->text(), "127.0.0.1");
    EXPECT_EQ(s.Password->echoMode(), QLineEdit::Password);

    // The firm's own account: its address decides, its empty server stays empty.
    s.CLT_Firm->setCurrentIndex(1);
    // The form loads a firm's account on the signal of a user's pick, which setCurrentIndex does
    // not send.
    Q_EMIT s.CLT_Firm->activated(1);
    // The form must hold the firm's ID from the table and not its position in the box.
    EXPECT_EQ(s.UseFirmID, firm);
    s.EMail->setText("veter@example.test");
    s.SMTP->clear();
    s.Security->setCurrentIndex(s.Security->findData("NONE"));
    s.SaveBtn->click();
    // The firm's own address makes the whole account its own: the empty server is not filled in
    // from the common settings, and NONE reads back as a plain connection.
    MailSettings own = LoadMailSettings(ctx, 1, firm);
    EXPECT_EQ(own.EMail, "veter@example.test");
    EXPECT_TRUE(own.SMTP.isEmpty());
    EXPECT_TRUE(own.Plain());
    // The next ID has no address stored, so loading for it falls back to the common account.
    EXPECT_EQ(LoadMailSettings(ctx, 1, firm + 1).SMTP, "127.0.0.1");

    // Storing the common ones offers to drop the firm's; "Да" drops them.
    s.CLT_Firm->setCurrentIndex(0);
    Q_EMIT s.CLT_Firm->activated(0);
    messages->answers = {true};
    s.OKBtn->click();
    EXPECT_EQ(messages->titles().last(), "Подтверждение удаления");
    // With its address gone the firm falls back again and gets the common server instead of the
    // empty one it had stored.
    EXPECT_EQ(LoadMailSettings(ctx, 1, firm).SMTP, "127.0.0.1");
    EXPECT_TRUE(ctx.settings().LoadConstantValue("EMAIL_1_" + QString::number(firm)).isEmpty());
    Query l(db(), "select Действие from Протокол order by ID");
    QStringList actions;
    for (l.open(); !l.eof(); l.next())
        actions << l.str("Действие");
    // One entry for SaveBtn and one for OKBtn; dropping the firm's account adds no further entry
    // of this kind.
    EXPECT_EQ(actions.count("Редактирование почтовых настроек"), 2);
    for (const QString& a : actions)
        EXPECT_FALSE(a.contains("секрет"));
}

// The contract's mailer is run for both sides, because a client and a performer keep their names,
// addresses and contacts in different tables.
TEST_F(MessagingWindows, AContractGoesFromItsJournalToTheComposerWithItsFileAndTheCounterpartysAddresses)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"EMAIL", "client@example.test"}, {"Активно", yes()}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    // A contact without an address cannot receive the mail, so it must not be offered.
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Без почты"}, {"ContactMail", ""}, {"Активно", yes()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "ИП Петров"}, {"ИспПолнНаим", "ИП Петров П. П."}, {"ИспEMAIL", ""}});
    insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Диспетчер"}, {"ContactMail", "disp@example.test"}, {"Активно", yes()}});
    program.write("Договор 12.pdf", "%PDF");

    // The journal offers "Отправить @" once the program's mail is bound.
    TDogovorForm* journal = TDogovorForm::Open(desk->Host(), ContractSide::Client);
    ASSERT_TRUE(journal);
    // isVisibleTo tells whether the button would show along with its window, so the journal itself
    // need not be on the screen.
    EXPECT_TRUE(journal->SendBtn->isVisibleTo(journal));

    const ContractMailer mail = FindContractMailer(&desk->Host());
    ASSERT_TRUE(mail);
    TOrderToWordForm& c = Composer(*desk);
    QStringList faces;
    test::ModalAnswerer answer([&](QDialog* d) {
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d)) {
            // The loop runs on the length of the collected list, so a repeated call for the same
            // composer adds nothing twice. That is also why faces is cleared before the second
            // mail.
            for (int i = 0; faces.size() < composer->Faces->count(); ++i)
                faces << composer->Faces->itemText(i) + u' ' + composer->Posta.value(i);
            composer->OKBtn->click();
        } else {
            d->accept();
        }
    });
    mail({ContractSide::Client, client, firm, program.file("Договор 12.pdf"), QStringLiteral("12")});
    EXPECT_EQ(faces, QStringList({"ООО «Клиент» client@example.test", "Анна anna@example.test"}));
    EXPECT_EQ(c.ClientNameLabel->text(), "ООО «Клиент»");
    EXPECT_EQ(c.CurSubject->text(), "Договор");
    EXPECT_TRUE(c.CurMessage->toPlainText().contains("Высылаю договор на оказание услуг."));
    // The number passed to the mailer ends up in the log text, together with the side: Клт for the
    // client, Исп for the performer.
    EXPECT_EQ(c.SendInfo, "Договор Клт № 12");
    ASSERT_EQ(c.LastRun().Results.size(), 1);
    EXPECT_EQ(c.LastRun().Results[0].Outcome, MailOutcome::Sent) << c.LastRun().Results[0].Error.toStdString();
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, QStringList({"client@example.test"}));
    EXPECT_TRUE(got[0].data.contains("filename*=UTF-8''"));

    // A performer stands first even without an address; its contacts follow.
    faces.clear();
    test::ModalAnswerer close([&](QDialog* d) {
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d)) {
            for (int i = 0; faces.size() < composer->Faces->count(); ++i)
                faces << composer->Faces->itemText(i) + u' ' + composer->Posta.value(i);
            // This round reads the list of recipients and sends nothing.
            composer->CancelBtn->click();
        } else {
            d->reject();
        }
    });
    mail({ContractSide::Worker, worker, firm, program.file("Договор 12.pdf"), QStringLiteral("12")});
    // The space at the end of the first entry is the separator before an empty address.
    EXPECT_EQ(faces, QStringList({"ИП Петров П. П. ", "Диспетчер disp@example.test"}));
    EXPECT_EQ(c.SendInfo, "Договор Исп № 12");
}

// "Отправка документов контактному лицу" chooses the one contact person
// with an address of the documents' orders, and none when they have two;
// without it, and for the mail of a waybill or a power of attorney, the
// first recipient is chosen.
TEST_P(MessagingWindowsOnDb, PaymentDocumentsGoToTheComposerWithTheContactTheSettingChooses)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"EMAIL", "client@example.test"}, {"Активно", yes()}});
    const int anna = insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    const int boris = insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Борис"}, {"ContactMail", "boris@example.test"}, {"Активно", yes()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспПолнНаим", "ИП Перевозчик"},
                                              {"ИспEMAIL", "wrk@example.test"}, {"Активно", yes()}});
    insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Олег"}, {"ContactMail", "oleg@example.test"}, {"Активно", yes()}});
    // Both orders name Яков, while Олег comes before him in the list, so a choice made by position
    // would be noticed.
    const int yakov = insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Яков"}, {"ContactMail", "yak@example.test"}, {"Активно", yes()}});
    const int order = insert("Заказы", {{"OrderNum", "31"}, {"Фирма_ID", firm}, {"Клиент_ID", client}, {"Заказчик_ID", boris},
                                        {"Исполнитель_ID", worker}, {"ИспКонтакт_ID", yakov}});
    // Differs from the first order in the client's contact but not in the performer's. Taken
    // together the two orders give two client contacts and a single performer contact.
    const int second = insert("Заказы", {{"OrderNum", "32"}, {"Фирма_ID", firm}, {"Клиент_ID", client}, {"Заказчик_ID", anna},
                                         {"Исполнитель_ID", worker}, {"ИспКонтакт_ID", yakov}});
    program.write("Счет 5.pdf", "%PDF");
    program.write("Акт 5.pdf", "%PDF");

    const PayDocsMailer mail = FindPayDocsMailer(&desk->Host());
    ASSERT_TRUE(mail);
    TOrderToWordForm& c = Composer(*desk);
    QStringList faces, attached;
    QString chosen;
    test::ModalAnswerer answer([&](QDialog* d) {
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d)) {
            faces.clear();
            for (int i = 0; i < composer->Faces->count(); ++i)
                faces << composer->Faces->itemText(i) + u' ' + composer->Posta.value(i);
            // No one chosen, no address.
            chosen = composer->Faces->currentIndex() < 0 ? QStringLiteral("(none) ") + composer->PostaLabel->text()
                                                         : composer->PostaLabel->text();
            attached = composer->FileList;
            composer->CancelBtn->click();
        } else {
            d->reject();
        }
    });
    const QString both = QString::number(order) + u',' + QString::number(second);
    // One row of the table: the option, the side written to, the orders, and the address expected
    // in the composer. The last field is false for papers whose mail must ignore the option.
    struct Case {
        const char* what;
        bool setting;
        bool client;
        QString orders;
        QString chosen;
        bool contactOfOrders = true;
    };
    // Order 31 alone has Борис, so he is chosen. Orders 31 and 32 have Борис and Анна, so no one
    // is. For the performer the same two orders both lead to Яков.
    const Case cases[] = {
        {"setting off: the first recipient", false, true, QString::number(order), "client@example.test"},
        {"one contact of the orders", true, true, QString::number(order), "boris@example.test"},
        {"two contacts of the orders: none", true, true, both, "(none) "},
        {"the performer's contact of the orders", true, false, both, "yak@example.test"},
        {"the performer's, setting off", false, false, both, "wrk@example.test"},
        {"a waybill's mail", true, false, both, "wrk@example.test", false},
    };
    for (const Case& k : cases) {
        // Adds the row's name to a failure, as the checks below are shared by all the rows.
        SCOPED_TRACE(k.what);
        // Set anew for each row, because the context is shared and would keep the value of the row
        // before.
        ctx.options().system.SendToContactFace = k.setting;
        PayDocsMail m;
        m.client = k.client;
        m.counterpartyId = k.client ? client : worker;
        m.firmId = firm;
        // The mail to the performer carries no single order, just the list in byOrders, and the
        // composer's Order_ID must then be 0.
        m.orderId = k.client ? order : 0;
        m.byOrders = k.orders;
        m.files = {program.file("Счет 5.pdf"), program.file("Акт 5.pdf")};
        m.description = QStringLiteral("Счет № 5; Акт № 5");
        m.contactOfOrders = k.contactOfOrders;
        mail(m);
        EXPECT_EQ(chosen, k.chosen);
        // The recipients are the same whatever the option says; it decides which of them is
        // chosen, not which are offered.
        EXPECT_EQ(faces, k.client ? QStringList({"ООО «Клиент» client@example.test", "Анна anna@example.test", "Борис boris@example.test"})
                                  : QStringList({"ИП Перевозчик wrk@example.test", "Олег oleg@example.test", "Яков yak@example.test"}));
        EXPECT_EQ(attached, QStringList({program.file("Счет 5.pdf"), program.file("Акт 5.pdf")}));
        EXPECT_EQ(c.Order_ID, k.client ? order : 0);
        // All rows use the same composer, so the ID of the side not written to must be zeroed and
        // not left over from the row before.
        EXPECT_EQ(c.Client_ID, k.client ? client : 0);
        EXPECT_EQ(c.Worker_ID, k.client ? 0 : worker);
        EXPECT_EQ(c.ByOrders, k.orders);
        EXPECT_EQ(c.Firm, "ООО «Фирма»");
        EXPECT_EQ(c.CurSubject->text(), "Счет за услуги");
        EXPECT_TRUE(c.CurMessage->toPlainText().contains("Высылаю платежные документы."));
        EXPECT_EQ(c.SendInfo, "Счет № 5; Акт № 5");
    }
}

// "Отправить E-mail" of the order window's menus: the composer holds the one
// counterpart, the order's title and our firm; the message goes to it.
TEST_F(MessagingWindows, AnOrderWindowsCounterpartGetsAPlainMessageFromTheComposer)
{
    // Inserted first, so that taking any firm that comes along would give the wrong Firm_ID.
    insert("Фирмы", {{"Firm", "Другая"}, {"Active", yes()}});
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"},
                                          {"EMAIL", "client@example.test"}, {"Активно", yes()}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "ИП"}, {"ИспПолнНаим", "ИП Сидоров"}, {"Активно", yes()}});

    const CounterpartMailer mail = FindCounterpartMailer(&desk->Host());
    ASSERT_TRUE(mail);
    TOrderToWordForm& c = Composer(*desk);
    QStringList faces;
    QString title;
    // Starts as true, so that the later check for false also proves that the answerer has met the
    // composer.
    bool pdf = true;
    bool send = true;
    test::ModalAnswerer answer([&](QDialog* d) {
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d)) {
            faces.clear();
            for (int i = 0; i < composer->Faces->count(); ++i)
                faces << composer->Faces->itemText(i) + u' ' + composer->Posta.value(i);
            title = composer->ClientNameLabel->text();
            pdf = composer->SaveBtn->isVisible();
            if (send)
                composer->OKBtn->click();
            else
                composer->CancelBtn->click();
        } else {
            d->accept();
        }
    });
    // The order window passes names and not IDs; the mailer has to find the firm, the client and
    // the contact by them, which the ID checks below confirm.
    CounterpartMail m;
    m.client = true;
    // Asks for the named contact and not the client itself, so Анна is the single recipient
    // although the client has an address too.
    m.contact = true;
    m.orderId = 45;
    m.firm = "Фирма";
    m.clientName = "Клиент";
    m.clientFace = "Анна";
    m.workerName = "ИП";
    mail(m);
    EXPECT_EQ(faces, QStringList{"Анна anna@example.test"});
    EXPECT_EQ(title, "По заказу № 45");
    EXPECT_FALSE(pdf);
    EXPECT_TRUE(c.SaveBtn->isVisibleTo(&c));  // given back after the composer closed
    EXPECT_EQ(c.Firm_ID, firm);
    EXPECT_EQ(c.Firm, "ООО «Фирма»");
    EXPECT_EQ(c.Client_ID, client);
    EXPECT_EQ(c.Worker_ID, 0);
    // SendMode tells the side: 1 for the client here, 2 for the performer in the second part.
    EXPECT_EQ(c.SendMode, 1);
    EXPECT_EQ(c.CurSubject->text(), "Сообщение");
    EXPECT_EQ(c.Template->currentIndex(), 0);
    auto got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].to, QStringList{"anna@example.test"});

    // The performer of an order not yet stored, without an address: the
    // composer opens with no recipient, and nothing goes out.
    send = false;
    m.client = false;
    m.contact = false;
    // An order not yet stored has no number, so the title ends after "По заказу".
    m.orderId = 0;
    mail(m);
    EXPECT_TRUE(faces.isEmpty());
    EXPECT_EQ(title, "По заказу");
    EXPECT_EQ(c.Worker_ID, worker);
    EXPECT_EQ(c.Client_ID, 0);
    EXPECT_EQ(c.SendMode, 2);
    EXPECT_EQ(c.Order_ID, 0);
    // Still the one message from the first part.
    EXPECT_EQ(sink.messages().size(), 1);

    // No name in the field: nothing opens.
    faces = QStringList{"untouched"};
    m.workerName.clear();
    mail(m);
    // The answerer clears faces whenever it meets the composer, so the marker is still there just
    // because none opened.
    EXPECT_EQ(faces, QStringList{"untouched"});
}

// The order's attached files and a subcontractor's request reach the
// composer with their recipients, subject and text; the files' mail offers
// no PDF copy while it is shown.
TEST_F(MessagingWindows, OrderFilesAndRequestsGoToTheComposer)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    // The client's own address is empty, so the list starts with its contact. For an order's files
    // a side without an address is left out, unlike the performer of a contract above.
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"EMAIL", ""}, {"Активно", yes()}});
    insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Анна"}, {"ContactMail", "anna@example.test"}, {"Активно", yes()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспПолнНаим", "ИП Перевозчик"}, {"ИспEMAIL", "wrk@example.test"},
                                              {"Активно", yes()}});
    insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Яков"}, {"ContactMail", "yak@example.test"}, {"Активно", yes()}});
    // Inserted after Яков but expected before him: contacts are listed by name and not by the
    // order of their rows.
    insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Борис"}, {"ContactMail", "bor@example.test"}, {"Активно", yes()}});
    program.write("акт.pdf", "%PDF");
    program.write("Заявка 7.pdf", "%PDF");

    QStringList faces, attached;
    bool pdf = true;
    test::ModalAnswerer answer([&](QDialog* d) {
        if (auto* composer = qobject_cast<TOrderToWordForm*>(d)) {
            faces.clear();
            for (int i = 0; i < composer->Faces->count(); ++i)
                faces << composer->Faces->itemText(i) + u' ' + composer->Posta.value(i);
            attached = composer->FileList;
            pdf = composer->SaveBtn->isVisibleTo(composer);
            composer->CancelBtn->click();
        } else {
            d->reject();
        }
    });
    TOrderToWordForm& c = Composer(*desk);
    const OrderFilesMailer files = FindOrderFilesMailer(&desk->Host());
    ASSERT_TRUE(files);
    // The mailer gets names for both sides, so the list mixes client and performer and each entry
    // is labelled with its side.
    files({.orderId = 0, .firm = "Фирма", .client = "Клиент", .worker = "Перевозчик", .files = {program.file("акт.pdf")}, .names = "акт.pdf"});
    EXPECT_EQ(faces, QStringList({"Контакт Клт — Анна anna@example.test", "Исполнитель — ИП Перевозчик wrk@example.test",
                                  "Контакт Исп — Борис bor@example.test", "Контакт Исп — Яков yak@example.test"}));
    EXPECT_EQ(attached, QStringList({program.file("акт.pdf")}));
    EXPECT_FALSE(pdf);
    EXPECT_EQ(c.Firm_ID, firm);
    EXPECT_EQ(c.Order_ID, 0);
    EXPECT_EQ(c.Client_ID, 0);
    EXPECT_EQ(c.CurSubject->text(), "Документы");
    EXPECT_EQ(c.SendInfo, "акт.pdf");

    const RequestMailer request = FindRequestMailer(&desk->Host());
    ASSERT_TRUE(request);
    // The sent state goes to the order, not to the number the file is named by.
    request({.workerId = worker, .firmId = firm, .file = program.file("Заявка 7.pdf"), .fileNumber = "7", .orderId = 42});
    // The request goes to the performer's side alone, so the entries need no label.
    EXPECT_EQ(faces, QStringList({"ИП Перевозчик wrk@example.test", "Борис bor@example.test", "Яков yak@example.test"}));
    EXPECT_EQ(attached, QStringList({program.file("Заявка 7.pdf")}));
    // The copy button, hidden for the order's files, must be back for the next mail.
    EXPECT_TRUE(pdf);
    EXPECT_EQ(c.Order_ID, 42);
    EXPECT_EQ(c.CurSubject->text(), "Заявка № 7");
    EXPECT_TRUE(c.CurMessage->toPlainText().contains("Направляю заявку № 7.")) << c.CurMessage->toPlainText().toStdString();
    EXPECT_EQ(c.SendInfo, "Заявка Исп № 7");
}

// A request mail given up keeps its sent mark to itself: the next message,
// about another order, marks nothing.
TEST_P(MessagingWindowsOnDb, ACancelledRequestMailLeavesNoSentMarkForTheNextMail)
{
    const int firm = insert("Фирмы", {{"Firm", "Фирма"}, {"FirmFullName", "ООО «Фирма»"}, {"Active", yes()}});
    const int client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"},
                                          {"EMAIL", "client@example.test"}, {"Активно", yes()}});
    const int worker = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспПолнНаим", "ИП Перевозчик"},
                                              {"ИспEMAIL", "wrk@example.test"}, {"Активно", yes()}});
    const int requested = insert("Заказы", {{"OrderNum", "7"}, {"Фирма_ID", firm}, {"Исполнитель_ID", worker}, {"SentState", 0}});
    const int other = insert("Заказы", {{"OrderNum", "8"}, {"Фирма_ID", firm}, {"Клиент_ID", client}, {"SentState", 0}});
    program.write("Заявка 7.pdf", "%PDF");

    // Switches the answerer between the two mails: the request is given up, the mail about the
    // other order is sent.
    bool send = false;
    test::ModalAnswerer answer([&](QDialog* d) {
        auto* composer = qobject_cast<TOrderToWordForm*>(d);
        if (composer && send)
            composer->OKBtn->click();
        // A successful send has already hidden the composer, so just a dialog that is still open
        // gets rejected.
        if (d->isVisible())
            d->reject();
    });
    const RequestMailer request = FindRequestMailer(&desk->Host());
    ASSERT_TRUE(request);
    request({.workerId = worker, .firmId = firm, .file = program.file("Заявка 7.pdf"), .fileNumber = "7", .orderId = requested});
    EXPECT_TRUE(sink.messages().isEmpty());
    send = true;
    // The same composer is filled again, this time for an order with a client, right after the
    // cancelled request.
    MailAboutOrder(*desk, other, QString::number(other));
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0].to, QStringList{"client@example.test"});
    // A mark kept from the request would show as a state other than 0 in one of the two orders,
    // whichever ID it was written to.
    EXPECT_EQ(sentState(other), 0);
    EXPECT_EQ(sentState(requested), 0);
}

TEST_F(MessagingWindows, TheCopyToMeBoxKeepsTheUsersChoice)
{
    // The sign-in read "Копия мне" as ticked: the composer shows it so.
    ctx.options().system.CopyToMe = true;
    // The option is set before the composer is fetched and shown, as it is after a sign-in, and
    // the box has to take its state from there.
    TOrderToWordForm& c = Composer(*desk);
    c.show();
    EXPECT_TRUE(c.CopyToMe->isChecked());
    // Unticked by the user: the exit stores it unticked.
    c.CopyToMe->click();
    EXPECT_FALSE(ctx.options().system.CopyToMe);
    // The list holds the pairs that are stored. An unticked box must be in it as "0"; if it were
    // left out, an older "1" could stay in place.
    const auto additional = ctx.options().system.ToSettings(SystemPage::Additional);
    EXPECT_TRUE(additional.contains(QPair<QString, QString>("CopyToMe", "0")));
    // The second click checks the other direction, so the option follows the box both ways and is
    // not merely cleared.
    c.CopyToMe->click();
    EXPECT_TRUE(ctx.options().system.CopyToMe);
    c.hide();
}
