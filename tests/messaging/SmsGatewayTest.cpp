/*
 * Checks the SMS client against a fake HTTPS server on one side and a test database on the other.
 * Phone clean-up, text encoding and the account's base address are tested directly, without
 * either. The fixture tests first set what the server answers, then build a gateway from the
 * context, the account and the HTTP options, call it, and compare the returned result with what
 * the server received and what SMS_Log and the audit table hold. The last test leaves the server
 * aside and saves the account to its database row and loads it back.
 */
#include "messaging/SmsGateway.h"
#include "messaging/SmsLog.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;
using kv::test::TestCertificateAuthority;

namespace {

// The colon, ampersand and at sign are special in Basic credentials or in addresses, so a password
// joined or escaped wrongly shows up in a comparison.
const QString kPassword = QStringLiteral("s3cr:et&p@ss");

}  // namespace

TEST(SmsPhone, NormalisedByTheRussianMobileRules)
{
    // An empty second value means the number is refused. Ten digits starting with 9 get a 7 in
    // front, a leading 8 becomes 7, and of several numbers only the first is kept. An extension is
    // dropped too: its digits must not make the number too long.
    const QList<std::pair<QString, QString>> cases = {
        {"+7 916 123-45-67", "79161234567"},
        {"8 (916) 123-45-67, доб. 12", "79161234567"},
        {"9161234567", "79161234567"},
        {"89161234567;89031112233", "79161234567"},
        {"79161234567\n89031112233", "79161234567"},
        {"+7 (495) 123-45-67", ""},          // a fixed line
        {"84951234567", ""},
        {"59161234567", "59161234567"},      // any first digit with 9 second
        {"916123456", ""},                   // too short
        {"791612345678", ""},                // too long
        {"", ""},
        {"телефон", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeSMSPhone(in), out) << in.toStdString();
}

TEST(SmsText, EncodedByteByByte)
{
    // Each UTF-8 byte is escaped on its own with small hex digits: З is the bytes D0 97 and gives
    // %d0%97. A space becomes a plus.
    EXPECT_EQ(EncodeSmsText(QStringLiteral("Заказ 15: a-b_c.d!")),
              QByteArray("%d0%97%d0%b0%d0%ba%d0%b0%d0%b7+15%3a+a-b_c.d!"));
    // Left bare, these would change the request: an ampersand starts a new parameter and a plus is
    // read as a space.
    EXPECT_EQ(EncodeSmsText(QStringLiteral("a&b=c+d%")), QByteArray("a%26b%3dc%2bd%25"));
    EXPECT_EQ(EncodeSmsText(QStringLiteral("$'()*@")), QByteArray("$'()*@"));
}

TEST(SmsAccountBase, CutAtTheSendPath)
{
    // The base is what stands before /send/, without the scheme. An address that lacks /send/
    // gives an empty base, and then the balance and sender name requests have nowhere to go.
    SmsAccount a;
    a.address = QStringLiteral("gate.example/send/");
    EXPECT_EQ(a.base(), "gate.example");
    a.address = QStringLiteral("https://gate.example/api/send/");
    EXPECT_EQ(a.base(), "gate.example/api");
    a.address = QStringLiteral("gate.example/");
    EXPECT_EQ(a.base(), "");
}

class SmsGatewayTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base's own preparation runs only through
        // this call.
        ContextDbTest::SetUp();
        options = SmsGateway::DefaultOptions();
        // The client is told to trust the authority that issued the fake server's certificate. The
        // failure test relies on this: a server certified by another authority must be turned
        // down.
        options.caFile = ca.writeCertificate(dir.path());
        // Kept short so that the case with a silent server does not hold up the run.
        options.timeoutSeconds = 2;
        account.login = QStringLiteral("firm");
        account.password = kPassword;
        // The address has no scheme, and it ends in /send/ because the status, balance and sender
        // addresses are derived by cutting that part off.
        account.address = server.host() + QStringLiteral("/send/");
        account.fromName = QStringLiteral("Kalvaro Msk");
    }

    // Here id is MesID, the id given by the gateway, not the table's own ID column that the rows
    // are sorted by.
    struct LogRow {
        QString phone, text, id, result;
    };
    QList<LogRow> logRows()
    {
        Query q(db(), QStringLiteral("select PhoneNum, MesText, MesID, SendRes from SMS_Log order by ID"));
        QList<LogRow> rows;
        for (q.open(); !q.eof(); q.next())
            rows.append({q.str(QStringLiteral("PhoneNum")), q.str(QStringLiteral("MesText")),
                         q.str(QStringLiteral("MesID")), q.str(QStringLiteral("SendRes"))});
        return rows;
    }
    // The password appears in no request's address, no log row and no
    // audit entry.
    void expectNoSecret(const QString& shown)
    {
        EXPECT_FALSE(shown.contains(kPassword));
        // Only the start of the password is searched for, since percent-encoding leaves those
        // characters alone and the search also finds an escaped copy. The authorization header is
        // not searched, because Basic authentication has to carry the password there.
        for (const test::FakeRequest& r : server.received())
            EXPECT_FALSE(QString::fromUtf8(r.target).contains(QStringLiteral("s3cr"))) << r.target.toStdString();
        // This reads SMS_Log, so the helper cannot be called after a test has dropped that table.
        for (const LogRow& row : logRows())
            EXPECT_FALSE(QString(row.phone + row.text + row.id + row.result).contains(QStringLiteral("s3cr")));
        Query q(db(), QStringLiteral("select Действие from Протокол"));
        for (q.open(); !q.eof(); q.next())
            EXPECT_FALSE(q.str(QStringLiteral("Действие")).contains(QStringLiteral("s3cr")));
    }

    TestCertificateAuthority ca;
    // Members are built in the order they are declared, so ca must stay above server, whose
    // initialiser calls it.
    FakeHttpServer server{ca.issueServer()};
    test::TempDir dir;
    net::HttpOptions options;
    SmsAccount account;
};

TEST_P(SmsGatewayTest, AcceptedSendIsLoggedWithTheGatewayId)
{
    server.setHandler([](const test::FakeRequest& r) -> std::optional<FakeAnswer> {
        // Only the first line of the answer counts: the part before the equals sign is the message
        // id, the part after it is the result, and "more" is dropped.
        if (r.path.startsWith(QStringLiteral("/send/")))
            return FakeAnswer{200, "123456=accepted\nmore", {}};
        return std::nullopt;
    });
    SmsGateway gateway(ctx, account, options);
    // The number takes three forms: the request carries it with a plus and country code, the log
    // row holds the bare digits 79161234567, and the audit entry keeps it as typed.
    const SmsSendResult r = gateway.Send(QStringLiteral("8 (916) 123-45-67"), QStringLiteral("Заказ 15 готов"),
                                         SmsKind::ClientNotice);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.result, "Сообщение отправлено.");
    EXPECT_EQ(r.message, "<b>SMS-уведомление</b> заказчику <b>успешно</b> отправлено.");
    ASSERT_EQ(server.received().size(), 1);
    const test::FakeRequest req = server.received().first();
    // The client writes escapes in capitals; they mean the same.
    const QByteArray expected = "/send/?phone=%2B79161234567&sender=Kalvaro+Msk&text="
                                "%d0%97%d0%b0%d0%ba%d0%b0%d0%b7+15+%d0%b3%d0%be%d1%82%d0%be%d0%b2";
    EXPECT_EQ(req.target.toLower().toStdString(), expected.toLower().toStdString());
    // Basic credentials split at the first colon, so the second one, inside the password, is
    // harmless and is sent as it is.
    EXPECT_EQ(req.headers.value("authorization"), "Basic " + (QStringLiteral("firm:") + kPassword).toUtf8().toBase64());
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].phone, "79161234567");
    EXPECT_EQ(rows[0].text, "Заказ 15 готов");
    EXPECT_EQ(rows[0].id, "123456");
    EXPECT_EQ(rows[0].result, "accepted");
    EXPECT_EQ(logActions(), QStringList{"Отправка SMS на номер 8 (916) 123-45-67"});
    expectNoSecret(r.message);
}

// A gateway's answer cut for its column keeps whole characters: an emoji
// standing across the column's end is left out, not halved, and the row is
// written.
TEST_P(SmsGatewayTest, AnAnswerCutForTheLogKeepsWholeCharacters)
{
    // An emoji is one character but two UTF-16 units in a QString. The result has 254 + 2 = 256
    // characters and comes back with 255, while the id has 254 + 1 = 255 and comes back whole.
    const QString tail = QString(254, QChar(u'x')) + QStringLiteral("😀😀");
    server.setHandler([tail](const test::FakeRequest&) -> std::optional<FakeAnswer> {
        return FakeAnswer{200, (QString(254, QChar(u'9')) + QStringLiteral("😀=") + tail).toUtf8(), {}};
    });
    SmsGateway gateway(ctx, account, options);
    const SmsSendResult r = gateway.Send(QStringLiteral("89161234567"), QStringLiteral("Текст"), SmsKind::Free);
    // Status 200 is not enough: the result text must say accepted. The refused message still gets
    // a log row, hence the positive logId.
    EXPECT_FALSE(r.accepted);
    EXPECT_GT(r.logId, 0);
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, QString(254, QChar(u'9')) + QStringLiteral("😀"));
    EXPECT_EQ(rows[0].result, QString(254, QChar(u'x')) + QStringLiteral("😀"));
    // The state the gateway tells later is cut the same way.
    EXPECT_NO_THROW(SmsLog(ctx).StoreState(rows[0].id, QString(254, QChar(u's')) + QStringLiteral("😀😀")));
    Query state(db(), QStringLiteral("select MesState from SMS_Log"));
    state.open();
    EXPECT_EQ(state.str(QStringLiteral("MesState")), QString(254, QChar(u's')) + QStringLiteral("😀"));
}

// A message the gateway took stays sent when its log row cannot be written:
// the user is told, and nothing is thrown at the window.
TEST_P(SmsGatewayTest, ASentMessageStaysSentWhenItsLogRowFails)
{
    server.setHandler([](const test::FakeRequest&) -> std::optional<FakeAnswer> {
        return FakeAnswer{200, "77=accepted", {}};
    });
    {
        // The inner block destroys this query before the gateway starts using the database.
        Query drop(db(), QStringLiteral("drop table SMS_Log"));
        drop.exec();
    }
    SmsGateway gateway(ctx, account, options);
    SmsSendResult r;
    EXPECT_NO_THROW(r = gateway.Send(QStringLiteral("89161234567"), QStringLiteral("Текст"), SmsKind::Free));
    EXPECT_TRUE(r.accepted);
    // An accepted send with a logId of 0 is how the caller learns that the message went out but
    // has no row.
    EXPECT_EQ(r.logId, 0);
    EXPECT_TRUE(r.message.startsWith("<b>Ваше сообщение</b>")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("не записано")) << r.message.toStdString();
}

TEST_P(SmsGatewayTest, EveryFailureEndsWithAnErrorAndNoSecret)
{
    struct Case {
        const char* name;
        std::optional<FakeAnswer> answer;  // none: served by a foreign authority
        // Null where the gateway gave no usable answer; the row must then hold an error text
        // starting with "Ошибка".
        const char* logged;                // the send result of the log row
    };
    // The cut short case carries a body that reads as a success, yet it must count as a failure
    // and leave no message id in the row.
    const QList<Case> cases = {
        {"refused", FakeAnswer{200, "ERROR: invalid sender\nline", {}}, "ERROR: invalid sender"},
        {"refused by status", FakeAnswer{401, "Unauthorized", {}}, "Unauthorized"},
        {"silent", FakeAnswer{200, {}, {}, FakeAnswer::Mode::Silent}, nullptr},
        {"cut short", FakeAnswer{200, "123=accepted", {}, FakeAnswer::Mode::CutShort}, nullptr},
        {"bad tls", std::nullopt, nullptr},
    };
    // This authority is not in options.caFile, so the connection to the foreign server must fail
    // at the certificate check.
    TestCertificateAuthority other(QStringLiteral("Another CA"));
    FakeHttpServer foreign(other.issueServer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one server, so rows and requests are cleared each time;
        // otherwise the check for exactly one row would fail from the second case on.
        Query(db(), QStringLiteral("delete from SMS_Log")).exec();
        server.clearRequests();
        SmsAccount a = account;
        if (c.answer) {
            const FakeAnswer answer = *c.answer;
            server.setHandler([answer](const test::FakeRequest&) { return std::optional<FakeAnswer>(answer); });
        } else {
            a.address = foreign.host() + QStringLiteral("/send/");
        }
        SmsGateway gateway(ctx, a, options);
        const SmsSendResult r = gateway.Send(QStringLiteral("+79161234567"), QStringLiteral("текст"));
        EXPECT_FALSE(r.accepted);
        EXPECT_TRUE(r.result.startsWith(QStringLiteral("Ошибка отправки сообщения:"))) << r.result.toStdString();
        const QList<LogRow> rows = logRows();
        ASSERT_EQ(rows.size(), 1);
        if (c.logged)
            EXPECT_EQ(rows[0].result, c.logged);
        else
            EXPECT_TRUE(rows[0].result.startsWith(QStringLiteral("Ошибка"))) << rows[0].result.toStdString();
        EXPECT_EQ(rows[0].id, "");
        expectNoSecret(r.result);
    }
}

TEST_P(SmsGatewayTest, BadNumbersAreRefusedBeforeSending)
{
    // The server would accept any message, so a refusal here can come only from the check on the
    // number. Unlike a failed send, such a refusal writes no log row.
    server.serve(QStringLiteral("/send/"), "1=accepted");
    SmsGateway gateway(ctx, account, options);
    for (const QString& phone : {QString(), QStringLiteral("+7 495 123-45-67"), QStringLiteral("12345")}) {
        const SmsSendResult r = gateway.Send(phone, QStringLiteral("текст"));
        EXPECT_FALSE(r.accepted);
        EXPECT_TRUE(r.result.startsWith(QStringLiteral("Ошибка"))) << r.result.toStdString();
    }
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_P(SmsGatewayTest, StateBalanceAndSenders)
{
    server.setHandler([](const test::FakeRequest& r) -> std::optional<FakeAnswer> {
        // The compared path includes the query. This exact match must stand before the prefix test
        // below, which would otherwise answer "unknown" for 123456 as well.
        if (r.path == QStringLiteral("/messages/v1/status/?id=123456"))
            return FakeAnswer{200, "123456=delivered\n", {}};
        if (r.path.startsWith(QStringLiteral("/messages/v1/status/")))
            return FakeAnswer{200, "unknown", {}};
        if (r.path == QStringLiteral("/messages/v2/balance/"))
            return FakeAnswer{200, "RUB;1234.56;\n", {}};
        if (r.path == QStringLiteral("/senders/"))
            return FakeAnswer{200, "Kalvaro\r\nKalvaro Msk\r\n", {}};
        return std::nullopt;
    });
    SmsGateway gateway(ctx, account, options);
    EXPECT_EQ(gateway.MessageState(QStringLiteral("123456")), "delivered");
    EXPECT_EQ(gateway.MessageState(QStringLiteral("777")), "Ошибка запроса");
    EXPECT_EQ(gateway.MessageState(QString()), "Ошибка запроса");
    // An id from the gateway is a query value, not part of the address.
    EXPECT_EQ(gateway.StateUrl(QStringLiteral("1&x=2#y")), "https://" + server.host() + "/messages/v1/status/?id=1%26x%3d2%23y");
    // The fraction is cut off, not rounded: 1234.56 is shown as 1234, where rounding would give
    // 1235.
    EXPECT_EQ(gateway.Balance(), "<b>Ваш баланс:</b>   1234 руб.");
    EXPECT_EQ(gateway.SenderNames(), (QStringList{"Kalvaro", "Kalvaro Msk"}));

    server.setHandler([](const test::FakeRequest&) { return std::optional<FakeAnswer>(FakeAnswer{200, "EUR 5", {}}); });
    EXPECT_EQ(gateway.Balance(), "Ошибка запроса баланса.");
    // Without the send path there is no address for the other requests.
    account.address = server.host() + QStringLiteral("/");
    // This address has no /send/, so its base is empty.
    SmsGateway noBase(ctx, account, options);
    EXPECT_EQ(noBase.Balance(), "Ошибка запроса баланса.");
    // No value means the names could not be fetched, which callers can tell apart from an empty
    // list.
    EXPECT_EQ(noBase.SenderNames(), std::nullopt);
    expectNoSecret({});
}

// A refused request (a wrong password, a missing page) answers with the
// server's error page: its lines are no sender names, and the names the
// account offers stay as they were.
TEST_P(SmsGatewayTest, AnErrorPageGivesNoSenderNames)
{
    // The page has several lines that would pass for names if the status were ignored.
    server.setHandler([](const test::FakeRequest&) {
        return std::optional<FakeAnswer>(FakeAnswer{
            401, "<html>\r\n<head><title>401 Authorization Required</title></head>\r\n<body>\r\n</body>\r\n</html>\r\n", {}});
    });
    SmsGateway gateway(ctx, account, options);
    EXPECT_EQ(gateway.SenderNames(), std::nullopt);
    server.setHandler([](const test::FakeRequest&) {
        return std::optional<FakeAnswer>(FakeAnswer{500, "Internal Server Error\n", {}});
    });
    EXPECT_EQ(gateway.SenderNames(), std::nullopt);
    // A send refused so still shows the server's answer.
    const SmsSendResult r = gateway.Send(QStringLiteral("89161234567"), QStringLiteral("Текст"));
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.message.contains(QStringLiteral("Internal Server Error")));
    expectNoSecret(r.message);
}

TEST_P(SmsGatewayTest, AccountStoredInItsRow)
{
    SmsAccountStore store(ctx);
    std::optional<SmsAccount> a = store.Load();
    // Save does not create the row, as the end of this test shows, so the test inserts it when the
    // database has none.
    if (!a) {
        Query(db(), QStringLiteral("insert into SMS (ID, ServiceLogin) values (1, '')")).exec();
        a = store.Load();
    }
    ASSERT_TRUE(a);
    SmsAccount changed = account;
    // The quote and the SQL text must come back unchanged, which fails if the login is pasted into
    // the statement instead of being bound.
    changed.login = QStringLiteral("o'brien; drop table SMS --");
    changed.senderNames = {QStringLiteral("Kalvaro"), QStringLiteral("Kalvaro Msk")};
    EXPECT_TRUE(store.Save(changed));
    const std::optional<SmsAccount> back = store.Load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->login, changed.login);
    EXPECT_EQ(back->password, kPassword);
    EXPECT_EQ(back->address, changed.address);
    EXPECT_EQ(back->fromName, "Kalvaro Msk");
    EXPECT_EQ(back->senderNames, changed.senderNames);
    EXPECT_EQ(logActions().last(), "Изменение SMS-настроек");
    // Saved again with only a new password (the row as it was): stored.
    SmsAccount newPassword = changed;
    newPassword.password = QStringLiteral("n3w-pass");
    EXPECT_TRUE(store.Save(newPassword));
    EXPECT_EQ(store.Load()->password, "n3w-pass");

    // Without the account row nothing is stored and the caller is told.
    Query(db(), QStringLiteral("delete from SMS where ID=1")).exec();
    EXPECT_FALSE(store.Save(changed));
    EXPECT_FALSE(store.Load());
}

// Tests written with TEST_P run only when their fixture is instantiated.
KV_INSTANTIATE_DB_TEST(SmsGatewayTest);
