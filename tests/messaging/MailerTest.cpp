/*
 * Sends mail through Mailer to an SMTP server run by the test and checks the result from several
 * sides. A test fills a MailDraft, passes it to Send with settings from the fixture, then compares
 * the returned MailRun with what the server received, with the rows of Отправленные and with the
 * audit lines. Other tests cover the pieces around a send: the mark kept in an order's SentState,
 * the choice of settings and connection security, and the signature files. Several tests replace
 * the stored settings or the port, which has to happen before Send or the server of the fixture
 * would be reached instead.
 */
#include "MessagingFixture.h"

#include "messaging/Mailer.h"
#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "support/Contender.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTcpServer>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class Mailing : public test::MessagingFixture {};
// TEST_P bodies only run for a suite that has been instantiated, so without this line googletest
// would have no parameters to run them with.
KV_INSTANTIATE_DB_TEST(Mailing);

TEST_P(Mailing, AComposedMailArrivesWholeAndIsJournalled)
{
    MailDraft d;
    // The semicolon separates recipients and the space after it is dropped, while the plus sign
    // belongs to the address and must reach the server unchanged.
    d.Recipients = QStringLiteral("client+orders@example.test; second@example.test");
    d.Subject = QStringLiteral("Счёт №17 за перевозку груза по маршруту Москва — Санкт-Петербург, ООО «Ромашка»");
    d.Body = QStringLiteral("Здравствуйте.\n\nВо вложении счёт и акт.");
    d.Files = {file(QStringLiteral("Счёт №17.txt"), "Содержимое счёта"), file(QStringLiteral("Акт.txt"), "Акт")};
    d.SendInfo = QStringLiteral("Сообщение");
    const MailRun run = Mailer(ctx).Send(d, settings());
    ASSERT_EQ(run.Results.size(), 1);
    EXPECT_EQ(run.Results[0].Outcome, MailOutcome::Sent) << run.Results[0].Error.toStdString();
    EXPECT_TRUE(run.AllSent());

    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].from, "office@kalvaro.test");
    EXPECT_EQ(got[0].to, QStringList({"client+orders@example.test", "second@example.test"}));
    const QStringList m = parsed(got[0].data);
    // Four parts come before the attachments, then each file adds its name and its content: 4 + 2
    // * 2 = 8. The assert guards the indexing below.
    ASSERT_EQ(m.size(), 8) << m.join('|').toStdString();
    EXPECT_EQ(m[0], d.Subject);
    EXPECT_EQ(m[1], "Отдел логистики <office@kalvaro.test>");
    EXPECT_EQ(m[3], d.Body);
    EXPECT_EQ(m[4], "Счёт №17.txt");
    EXPECT_EQ(m[5], "Содержимое счёта");
    EXPECT_EQ(m[6], "Акт.txt");
    EXPECT_EQ(m[7], "Акт");
    // No mailer headers that claim another program.
    EXPECT_FALSE(got[0].data.contains("X-Mailer"));
    EXPECT_FALSE(got[0].data.contains("X-MimeOLE"));
    EXPECT_FALSE(got[0].data.contains("Antivirus"));

    // One message to two recipients gives one row, not two, and EMail keeps the recipients as they
    // were typed rather than as they were split.
    Query q(db(), "select EMail, Subject, MesText, AttachedFiles, User_ID from Отправленные");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.str("EMail"), d.Recipients);
    EXPECT_EQ(q.str("Subject"), d.Subject);
    EXPECT_EQ(q.str("MesText"), d.Body);
    EXPECT_EQ(q.str("AttachedFiles"), "Счёт №17.txt; Акт.txt");
    EXPECT_EQ(q.integer("User_ID"), 1);
    EXPECT_TRUE(logActions().contains("Отправка на " + d.Recipients + " (Сообщение)"));
    // The password is in no audit line.
    for (const QString& a : logActions())
        EXPECT_FALSE(a.contains("секрет"));
}

TEST_P(Mailing, RefusedAndSilentServersAndBadAddressesGiveTheirOutcome)
{
    // Listening without a port number lets the system choose a free one, which serverPort() then
    // gives to the settings.
    QTcpServer silent;  // takes the connection and never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    struct Case {
        const char* name;
        QString recipients;
        // Runs on a fresh copy of the settings for each case, so a changed password or port does
        // not leak into the next one.
        std::function<void(MailSettings&)> settle;
        MailOutcome outcome;
    } cases[] = {
        {"wrong password", "a@example.test", [](MailSettings& s) { s.Password = "неверный"; }, MailOutcome::Failed},
        {"silent server", "a@example.test",
         [&](MailSettings& s) {
             s.Port = QString::number(silent.serverPort());
             // Bounds the wait for a greeting that never comes; the test lasts at least as long as
             // the timeout that ends the send.
             s.TimeoutSeconds = 2;
             s.ConnectTimeoutSeconds = 2;
         },
         MailOutcome::Failed},
        {"no address", "  ; ", [](MailSettings&) {}, MailOutcome::BadAddress},
        {"header injection", "a@example.test\r\nBcc: evil@example.test", [](MailSettings&) {}, MailOutcome::BadAddress},
        {"display name", "Иван <a@example.test>", [](MailSettings&) {}, MailOutcome::BadAddress},
    };
    for (const Case& c : cases) {
        MailSettings s = settings();
        c.settle(s);
        MailDraft d;
        d.Recipients = c.recipients;
        d.Subject = "x";
        const MailRun run = Mailer(ctx).Send(d, s);
        // Even a recipient string with no address in it, such as "  ; ", yields one result, so a
        // caller can read the reason from Results[0].
        ASSERT_EQ(run.Results.size(), 1) << c.name;
        EXPECT_EQ(run.Results[0].Outcome, c.outcome) << c.name;
        EXPECT_FALSE(run.Results[0].Error.isEmpty()) << c.name;
        EXPECT_FALSE(run.Results[0].Error.contains("секрет")) << c.name;
    }
    // Checked once after the loop: a refused login, a timeout and a bad address alike leave
    // neither a message nor a journal row behind.
    EXPECT_TRUE(sink->messages().isEmpty());
    EXPECT_EQ(sentRows(), 0);
}

TEST_P(Mailing, AMassRunReportsEachRecipientExactly)
{
    MailDraft d;
    d.MultiSend = true;
    d.AddressList = {"first@example.test", "no address at all", "third@example.test"};
    d.Subject = "Рассылка";
    d.SendInfo = "Рассылка";
    // The index is the zero-based position in AddressList, so the third address gets i = 2 and the
    // text "Письмо 3".
    d.BodyFor = [](int i) { return QStringLiteral("Письмо %1").arg(i + 1); };
    QList<int> progress;
    Mailer mailer(ctx);
    mailer.Progress = [&](int done, int total) {
        EXPECT_EQ(total, 3);
        progress << done;
    };
    const MailRun run = mailer.Send(d, settings());
    // Progress moves on for the bad address too; otherwise the count would end at 2 of 3.
    EXPECT_EQ(progress, QList<int>({1, 2, 3}));
    ASSERT_EQ(run.Results.size(), 3);
    EXPECT_EQ(run.Results[0].Outcome, MailOutcome::Sent);
    EXPECT_EQ(run.Results[1].Outcome, MailOutcome::BadAddress);
    EXPECT_EQ(run.Results[2].Outcome, MailOutcome::Sent);
    EXPECT_EQ(run.Failures(), 1);
    EXPECT_EQ(run.Count(MailOutcome::Sent), 2);
    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 2);
    // The third address is the second message to arrive, because the bad one was skipped. Its body
    // still says 3, which shows that skipping an address does not shift the index given to
    // BodyFor.
    EXPECT_EQ(parsed(got[1].data).value(3), "Письмо 3");
    EXPECT_EQ(sentRows(), 2);
    int failures = 0;
    for (const QString& a : logActions())
        failures += a.startsWith("Ошибка отправки: no address at all — ") ? 1 : 0;
    EXPECT_EQ(failures, 1);
}

// After the first address fails on a server that does not answer, the others are not attempted, so
// the run waits for one timeout instead of three. A bad address, by contrast, does not stop a run.
TEST_P(Mailing, AMassRunStopsAtASilentServerAndCountsTheRestAsNotSent)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    MailSettings s = settings();
    s.Port = QString::number(silent.serverPort());
    s.TimeoutSeconds = 2;
    s.ConnectTimeoutSeconds = 2;
    MailDraft d;
    d.MultiSend = true;
    d.AddressList = {"a@example.test", "b@example.test", "c@example.test"};
    const MailRun run = Mailer(ctx).Send(d, s);
    ASSERT_EQ(run.Results.size(), 3);
    EXPECT_EQ(run.Results[0].Outcome, MailOutcome::Failed);
    EXPECT_EQ(run.Results[1].Outcome, MailOutcome::NotTried);
    EXPECT_EQ(run.Results[2].Outcome, MailOutcome::NotTried);
    // Failures() counts the NotTried addresses as well: 1 failed + 2 not tried = 3.
    EXPECT_EQ(run.Failures(), 3);
    EXPECT_FALSE(run.AllSent());
}

// Separate messages of one run (the notifications of a bulk command) share
// one connection; a connection the server drops mid-run is made anew and
// no message is lost without being told.
TEST_P(Mailing, KeptConnectionsCarryARunOfSeparateMessages)
{
    // What one message alone opens (STARTTLS shows as a connection of its own).
    MailDraft single;
    single.Recipients = "first@example.test";
    single.Subject = "x";
    ASSERT_EQ(Mailer(ctx).Send(single, settings()).Results.value(0).Outcome, MailOutcome::Sent);
    // Used as the unit for the cases below: a kept connection costs as many server connections as
    // this single message did, whatever the security mode makes of it.
    const int one = sink->connections();
    ASSERT_GE(one, 1);
    // Counts the MAIL commands the server has seen over the whole test, starting with the single
    // message above.
    int mails = 1;

    struct Case {
        const char* name;
        QList<int> drops;  // the run's MAIL commands at which the server hangs up
        QList<MailOutcome> outcomes;
        int connections;
    } cases[] = {
        {"kept", {}, {MailOutcome::Sent, MailOutcome::Sent, MailOutcome::Sent, MailOutcome::Sent}, 1},
        {"dropped once", {3}, {MailOutcome::Sent, MailOutcome::Sent, MailOutcome::Sent, MailOutcome::Sent}, 2},
        {"dropped on the retry too", {2, 3}, {MailOutcome::Sent, MailOutcome::Failed, MailOutcome::Sent, MailOutcome::Sent}, 3},
    };
    for (const Case& c : cases) {
        // The cases number the drops from the start of their own run, the server from the start of
        // the test. In the second case 5 commands have gone before, so drop 3 becomes 5 + 3 = 8.
        QList<int> drops;
        for (const int d : c.drops)
            drops << mails + d;
        sink->dropAtMail(drops);
        const int connectionsBefore = sink->connections();
        const int messagesBefore = int(sink->messages().size());
        const int rowsBefore = sentRows();
        QList<MailOutcome> outcomes;
        {
            // The kept connection belongs to this Mailer. A new one for each case starts without a
            // connection, which is why even the undisturbed run expects one.
            Mailer mailer(ctx);
            mailer.KeepConnections = true;
            for (int i = 1; i <= 4; ++i) {
                MailDraft d;
                d.Recipients = QStringLiteral("client%1@example.test").arg(i);
                d.Subject = QStringLiteral("Уведомление %1").arg(i);
                const MailRun run = mailer.Send(d, settings());
                ASSERT_EQ(run.Results.size(), 1) << c.name;
                outcomes << run.Results[0].Outcome;
                if (run.Results[0].Outcome != MailOutcome::Sent) {
                    EXPECT_FALSE(run.Results[0].Error.isEmpty()) << c.name;
                }
            }
        }
        // Four messages take four commands and a retry adds one. With drops {2, 3} the second drop
        // hits the retry itself, and no further retry follows, so 4 + 2 - 1 = 5 commands were
        // sent. A wrong total here would misplace the drops of the next case.
        mails += 4 + int(c.drops.size()) - (c.drops.size() > 1 ? 1 : 0);
        EXPECT_EQ(outcomes, c.outcomes) << c.name;
        EXPECT_EQ(sink->connections() - connectionsBefore, c.connections * one) << c.name;
        // A message that failed after its retry must show up neither at the server nor in the
        // journal.
        const int went = int(std::count(outcomes.begin(), outcomes.end(), MailOutcome::Sent));
        EXPECT_EQ(int(sink->messages().size()) - messagesBefore, went) << c.name;
        EXPECT_EQ(sentRows() - rowsBefore, went) << c.name;
    }
}

TEST_P(Mailing, SentButNotJournalledIsToldAsSuch)
{
    // With the table gone the journal entry cannot be written, although the mail itself goes out.
    Query(db(), "drop table Отправленные").exec();
    MailDraft d;
    d.Recipients = "a@example.test";
    d.Subject = "x";
    const MailRun run = Mailer(ctx).Send(d, settings());
    ASSERT_EQ(run.Results.size(), 1);
    EXPECT_EQ(run.Results[0].Outcome, MailOutcome::SentNotJournalled);
    EXPECT_EQ(sink->messages().size(), 1);
    // The message did leave, so it is no failure, yet AllSent() is false. A caller that looks at
    // only one of the two misses this state.
    EXPECT_EQ(run.Failures(), 0);
    EXPECT_FALSE(run.AllSent());
}

TEST_P(Mailing, MissingAttachmentsAreListed)
{
    MailDraft d;
    d.Recipients = "a@example.test";
    // The second path is only composed, the file is never created. The mail goes out without it,
    // and the run reports the full path.
    d.Files = {file("есть.txt", "1"), dir.file("нет.txt")};
    const MailRun run = Mailer(ctx).Send(d, settings());
    EXPECT_EQ(run.MissingFiles, QStringList({dir.file("нет.txt")}));
    EXPECT_EQ(run.Results.value(0).Outcome, MailOutcome::Sent);
}

TEST_P(Mailing, TheOrdersSentMarkIsSetOnceTheMailWent)
{
    // SentState is a decimal number with a leading 1 and one digit per type: type 1 sets the
    // thousands, 2 the hundreds, 3 the tens, 4 the units. So 10100 with type 4 becomes 10101, null
    // or 0 first becomes 10000, and a digit already set stays as it is.
    struct Case {
        QVariant stored;
        int type;
        int expected;
    } cases[] = {{10100, 4, 10101}, {0, 2, 10100}, {QVariant(), 1, 11000}, {11000, 1, 11000}, {10011, 3, 10011}};
    for (const Case& c : cases) {
        const int order = insert("Заказы", {{"SentState", c.stored}});
        SetOrderSentState(ctx, order, c.type);
        EXPECT_EQ(cell("Заказы", "SentState", order).toInt(), c.expected) << c.stored.toString().toStdString();
    }
    // The same mark set through a send: Order_ID names the order and SendType the digit, and the
    // date that belongs to the type is filled in as well.
    const int order = insert("Заказы", {{"SentState", 0}});
    MailDraft d;
    d.Recipients = "a@example.test";
    d.Order_ID = order;
    d.SendType = 1;
    Mailer(ctx).Send(d, settings());
    EXPECT_EQ(cell("Заказы", "SentState", order).toInt(), 11000);
    EXPECT_FALSE(cell("Заказы", "CltDocDate", order).isNull());
}

// Two workstations mark one order at one moment (a performer's mail here, a
// client's SMS there, read before this one writes): both marks stay.
TEST_P(Mailing, TwoMarksOfOneOrderSetAtOnceOnTwoWorkstationsBothStay)
{
    const int order = insert("Заказы", {{"SentState", 10000}});
    auto observer = tdb().openSecond();
    std::unique_ptr<test::Contender> other;
    ctx.db().setStatementHook([&](const QString& sql) {
        // This workstation has read the state and is about to write its mark.
        if (other || !sql.startsWith(QStringLiteral("update Заказы set SentState")))
            return;
        other = std::make_unique<test::Contender>(tdb(), [&](AppContext& c) { SetOrderSentState(c, order, 3); });
        other->waitUntilBlocked(*observer);
    });
    EXPECT_NO_THROW(SetOrderSentState(ctx, order, 2));
    // The hook holds references to locals of this test and must not stay in the context after they
    // are gone.
    ctx.db().setStatementHook({});
    // Fails if the hook never matched the update; without it the test could go on with no second
    // workstation involved.
    ASSERT_TRUE(other);
    // The contender can only finish after this workstation's call has ended, since it was left
    // blocked in the middle of it.
    ASSERT_NO_THROW(other->finish());
    // 10000 + 100 for type 2 + 10 for type 3. A lost update would leave 10100 or 10010.
    EXPECT_EQ(cell("Заказы", "SentState", order).toInt(), 10110);
    EXPECT_FALSE(cell("Заказы", "WrkDocDate", order).isNull());
    EXPECT_FALSE(cell("Заказы", "CltSmsDate", order).isNull());

    // A mark set again changes nothing else.
    SetOrderSentState(ctx, order, 3);
    EXPECT_EQ(cell("Заказы", "SentState", order).toInt(), 10110);
}

TEST_P(Mailing, TheSettingsOfTheFirmAndTheConnectionsSecurity)
{
    // The two numbers given to LoadMailSettings make up the key suffix, here _1_7. For 1 and 8
    // nothing is stored, so the settings that lead to the fixture's server apply.
    storeSettings("_1_7", 2525);
    EXPECT_EQ(LoadMailSettings(ctx, 1, 7).PortNumber(), 2525);
    EXPECT_EQ(LoadMailSettings(ctx, 1, 8).PortNumber(), sink->port());  // no keys of its own
    // With no security named the port decides: 465 means SSL from the start, 587 and 25 mean
    // STARTTLS. A named mode wins over the port, in either letter case, so 465 with "STARTTLS" is
    // StartTls.
    struct Case {
        const char* port;
        const char* security;
        net::SmtpSecurity mode;
    } cases[] = {{"465", "", net::SmtpSecurity::Ssl},        {"587", "", net::SmtpSecurity::StartTls},
                 {"25", "", net::SmtpSecurity::StartTls},    {"2525", "none", net::SmtpSecurity::None},
                 {"587", "SSL", net::SmtpSecurity::Ssl},     {"465", "STARTTLS", net::SmtpSecurity::StartTls}};
    for (const Case& c : cases) {
        MailSettings s;
        s.Port = c.port;
        s.Security = c.security;
        EXPECT_EQ(s.SecurityMode(), c.mode) << c.port << c.security;
    }
    MailSettings s = settings();
    EXPECT_TRUE(s.Complete());
    s.Port = "порт";
    EXPECT_FALSE(s.Complete());
    s = settings();
    s.EMail.clear();
    // Without an EMail the sender address falls back to the login.
    EXPECT_EQ(s.SenderAddress(), "почта");
}

// The signature files of the blanks folder are written by hand, in older
// installations in windows-1251: the message carries the signature as
// written, whatever the file's encoding.
TEST_P(Mailing, ASignatureFileWrittenInWindows1251IsReadAsWritten)
{
    QDir(dir.path()).mkpath(QStringLiteral("Бланки/7"));
    const QString own = QStringLiteral("С уважением,\nОтдел логистики «Ветер»");
    const QString common = QStringLiteral("С уважением,\nКомпания");
    bool ok = false;
    // These bytes cannot pass as UTF-8: the first letter is 0xD1, which would need a continuation
    // byte, but a space follows. The common file below is UTF-8, so both encodings are read in one
    // test.
    const QByteArray ownBytes = toWindows1251(own, &ok);
    ASSERT_TRUE(ok);
    dir.write(QStringLiteral("Бланки/7/Подпись.txt"), ownBytes);
    dir.write(QStringLiteral("Бланки/Подпись.txt"), common.toUtf8());
    EXPECT_EQ(MessageSignature(ctx, 1, 7, QStringLiteral("Иванов Иван"), QStringLiteral("Ветер")), own);
    // There is no folder 8, so the signature comes from the common file one level up.
    EXPECT_EQ(MessageSignature(ctx, 1, 8, QStringLiteral("Иванов Иван"), QStringLiteral("Ветер")), common);
}

// Plain SMTP carries the login and the password in the clear: a message goes
// over it only when the user confirmed it for that very send; anything else
// (a notification sent by itself, the background run, a mass run) is kept
// and told, and the server is not even asked.
TEST_P(Mailing, PlainSmtpGoesOnlyForASendTheUserConfirmed)
{
    test::FakeSmtpServer plain(test::FakeSmtpServer::Mode::Plain, nullptr, QStringLiteral("почта"),
                               QStringLiteral("секрет"));
    // Stored before settings() is called, so that the settings loaded below point to the plain
    // server.
    storeSettings(QStringLiteral("_1"), plain.port());
    ctx.settings().SaveConstantValue(QStringLiteral("MAIL_SECURITY_1"), QStringLiteral("NONE"));
    const MailSettings s = settings();
    ASSERT_TRUE(s.Plain());
    EXPECT_TRUE(PlainMailQuestion(s).contains("<b>127.0.0.1</b>"));

    MailDraft d;
    d.Recipients = QStringLiteral("client@example.test");
    d.Subject = QStringLiteral("Уведомление");
    d.Body = QStringLiteral("Заказ принят.");
    MailRun run = Mailer(ctx).Send(d, s);
    ASSERT_EQ(run.Results.size(), 1);
    EXPECT_EQ(run.Results[0].Outcome, MailOutcome::NotSecure);
    EXPECT_EQ(run.Results[0].Error, kMailNotSecureError);
    EXPECT_EQ(run.Failures(), 1);
    EXPECT_TRUE(plain.messages().isEmpty());
    EXPECT_EQ(sentRows(), 0);

    d.MultiSend = true;
    d.AddressList = {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")};
    run = Mailer(ctx).Send(d, s);
    // Each address gets NotSecure, not one NotSecure and then NotTried as with a silent server.
    EXPECT_EQ(run.Count(MailOutcome::NotSecure), 2);
    EXPECT_TRUE(plain.messages().isEmpty());

    d.MultiSend = false;
    // The consent is part of the draft, not of the settings, so it covers this send and has to be
    // given again for another draft.
    d.PlainConfirmed = true;
    run = Mailer(ctx).Send(d, s);
    EXPECT_EQ(run.Results.value(0).Outcome, MailOutcome::Sent) << run.Results.value(0).Error.toStdString();
    EXPECT_EQ(plain.messages().size(), 1);
    EXPECT_EQ(sentRows(), 1);
}
