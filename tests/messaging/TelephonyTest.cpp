/*
 * Runs the telephony client against a local HTTPS server with scripted answers, and checks the
 * stored settings and the caller lookup in a database. A test of the Telephony fixture sets an
 * answer for a method and path, calls a freshly built client, then reads what the relay recorded.
 * That record grows until clearRequests(), so form(0) means the oldest request since the last
 * clearing. Two plain tests need neither server nor database.
 */
#include "MessagingFixture.h"

#include "messaging/Telephony.h"
#include "support/FakeHttpServer.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::FakeAnswer;

namespace {

// Both values contain "s3cr", the mark expectNoSecretInAddresses() looks for; a new key without
// that mark would pass the check unnoticed.
const QString kKey = QStringLiteral("mango-code-s3cr");
const QString kSign = QStringLiteral("sign-s3cr");

}  // namespace

TEST(TelephonyNumbers, TheCallersNumberLosesItsPlusAndCountryDigit)
{
    // A leading "+7" or "8" goes, and ten digits starting with 9 stay whole. " +7 916 " gives
    // "916", so the cut does not wait for a full-length number, and a text without digits comes
    // back unchanged.
    const QList<std::pair<QString, QString>> cases = {
        {"+79161234567", "9161234567"}, {"89161234567", "9161234567"}, {"9161234567", "9161234567"},
        {" +7 916 ", "916"},            {"", ""},                       {"abc", "abc"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CallerNumber(in), out) << in.toStdString();
}

TEST(TelephonyRelay, OnlyHttpsHostsMakeAddresses)
{
    EXPECT_EQ(TelephonyClient("relay.example:8443").Url("/mango/"), "https://relay.example:8443/mango/");
    EXPECT_EQ(TelephonyClient("https://relay.example/").Url("/mango/"), "https://relay.example/mango/");
    // A refused host gives an empty address rather than an exception; Dial() then reports a
    // failure without sending a request.
    EXPECT_EQ(TelephonyClient("http://relay.example").Url("/mango/"), "");
    EXPECT_EQ(TelephonyClient("").Url("/mango/"), "");
    EXPECT_EQ(TelephonyClient("user@evil.example").Url("/mango/"), "");
    EXPECT_EQ(TelephonyClient("relay.example/x?y").Url("/mango/"), "");
}

class Telephony : public test::MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        options = TelephonyClient::DefaultOptions();
        // Makes the client accept the relay's certificate; the untrusted call in
        // EveryFailureOfADialIsReported leaves this out and must fail.
        options.caFile = caFile;
        options.timeoutSeconds = 2;
        mango.MangoKey = kKey;
        mango.MangoSign = kSign;
        mango.MangoInternal = "101";
        mango.MangoPhone = "74950000000";
        megafon.MegafonVats = "vats.example";
        megafon.MegafonKey = "mega-s3cr";
        megafon.MegafonPhone = "74951111111";
        megafon.MegafonCode = "code-s3cr";
    }
    TelephonyClient client() { return TelephonyClient(relay.host(), options); }
    QUrlQuery form(int i) const { return QUrlQuery(QString::fromUtf8(relay.received().at(i).body)); }
    // No key in any address the relay saw.
    void expectNoSecretInAddresses()
    {
        for (const test::FakeRequest& r : relay.received())
            EXPECT_FALSE(QString::fromUtf8(r.target).contains("s3cr")) << r.target.toStdString();
    }

    // The base part of the fixture is built before this member, so ca can already issue the
    // certificate here, ahead of SetUp().
    test::FakeHttpServer relay{ca.issueServer()};
    net::HttpOptions options;
    CallSettings mango, megafon;
};
KV_INSTANTIATE_DB_TEST(Telephony);

TEST_P(Telephony, AMangoCallGoesOnceWithTheKeysInTheBody)
{
    relay.answer("POST", "/mango/callback/", FakeAnswer{200, R"({"result":1000})", {}});
    CallSettings both = mango;
    both.MegafonVats = megafon.MegafonVats;
    both.MegafonKey = megafon.MegafonKey;
    const CallOutcome r = client().Dial(both, "79161234567");
    EXPECT_EQ(r.panel, "79161234567");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(relay.received().size(), 1);  // never a second call through Megafon
    EXPECT_EQ(relay.received()[0].method, "POST");
    EXPECT_EQ(form(0).queryItemValue("key"), kKey);
    EXPECT_EQ(form(0).queryItemValue("salt"), kSign);
    EXPECT_EQ(form(0).queryItemValue("from"), "101");
    EXPECT_EQ(form(0).queryItemValue("phone"), "79161234567");
    expectNoSecretInAddresses();
}

TEST_P(Telephony, EveryFailureOfADialIsReported)
{
    // A result code other than 1000 comes back in error with an empty panel; status 500, silence
    // or a broken answer puts a fixed text in panel and leaves error empty. The code 2000 is found
    // even in a body that is not JSON, while the cut-short answer fails although it carries 1000.
    struct Case {
        const char* name;
        FakeAnswer answer;
        QString panel, error;
    } cases[] = {
        {"refused", FakeAnswer{200, R"({"result":3100})", {}}, "", "3100"},
        {"not json", FakeAnswer{200, R"(xx "result":2000})", {}}, "", "2000"},
        {"server error", FakeAnswer{500, "boom", {}}, "Ошибка вызова", ""},
        {"silent", FakeAnswer{200, "", {}, FakeAnswer::Mode::Silent}, "Ошибка вызова", ""},
        {"cut short", FakeAnswer{200, R"({"result":1000})", {}, FakeAnswer::Mode::CutShort}, "Ошибка вызова", ""},
    };
    for (const Case& c : cases) {
        relay.answer("POST", "/mango/callback/", c.answer);
        const CallOutcome r = client().Dial(mango, "79161234567");
        EXPECT_EQ(r.panel, c.panel) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    // A certificate the program does not trust: nothing is sent in clear.
    net::HttpOptions untrusted = TelephonyClient::DefaultOptions();
    untrusted.timeoutSeconds = 2;
    // The loop above left its requests in the record; without clearing them the two emptiness
    // checks below would fail.
    relay.clearRequests();
    EXPECT_EQ(TelephonyClient(relay.host(), untrusted).Dial(mango, "79161234567").panel, "Ошибка вызова");
    EXPECT_TRUE(relay.received().isEmpty());
    // Plain http is never used for the keys.
    EXPECT_EQ(TelephonyClient("http://" + relay.host(), options).Dial(mango, "79161234567").panel, "Ошибка вызова");
    EXPECT_TRUE(relay.received().isEmpty());
}

TEST_P(Telephony, MegafonCallsIncomingCallsAndTheBalance)
{
    relay.answer("POST", "/megafon/makecall/", FakeAnswer{200, R"({"uuid":"a-1"})", {}});
    EXPECT_EQ(client().Dial(megafon, "79161234567").panel, "79161234567");
    EXPECT_EQ(form(0).queryItemValue("key"), "mega-s3cr");
    EXPECT_EQ(form(0).queryItemValue("vats"), "vats.example");
    relay.answer("POST", "/megafon/makecall/", FakeAnswer{200, "Неверный ключ", {}});
    EXPECT_EQ(client().Dial(megafon, "79161234567").error, "Неверный ключ");

    relay.answer("POST", "/mango/", FakeAnswer{200, "79161112233<br>2025-06-10", {}});
    EXPECT_EQ(client().LatestIncoming(mango), "79161112233");
    relay.answer("POST", "/megafon/", FakeAnswer{200, "79162223344", {}});
    // The dials above are still recorded, and form(0) must be the request of the next call.
    relay.clearRequests();
    EXPECT_EQ(client().LatestIncoming(megafon), "79162223344");
    // The same form field "key" carries MegafonCode here but MegafonKey in Dial(); swapping the
    // two settings would break one of the calls.
    EXPECT_EQ(form(0).queryItemValue("key"), "code-s3cr");
    EXPECT_EQ(client().LatestIncoming(CallSettings{}), "");

    relay.answer("POST", "/mango/balance/", FakeAnswer{200, R"({"balance":1234.5})", {}});
    EXPECT_EQ(client().MangoBalance(mango), std::optional<QString>("1234,5"));
    relay.answer("POST", "/mango/balance/", FakeAnswer{200, "not json", {}});
    EXPECT_EQ(client().MangoBalance(mango), std::nullopt);
    expectNoSecretInAddresses();
}

TEST_P(Telephony, SettingsAreKeptPerUser)
{
    SaveCallSettings(ctx, 1, mango);
    SaveCallSettings(ctx, 2, megafon);
    const CallSettings one = LoadCallSettings(ctx, 1);
    const CallSettings two = LoadCallSettings(ctx, 2);
    EXPECT_EQ(one.MangoKey, kKey);
    EXPECT_EQ(one.MangoInternal, "101");
    EXPECT_TRUE(one.MegafonVats.isEmpty());
    EXPECT_EQ(two.MegafonKey, "mega-s3cr");
    EXPECT_TRUE(two.MangoKey.isEmpty());
    // The user's ID is part of the constant's name, which keeps the values of two users apart.
    EXPECT_EQ(ctx.settings().LoadConstantValue("MangoKey_1"), kKey);
}

TEST_P(Telephony, TheCallersClientIsFoundByItsDigitsWithinTheScope)
{
    const int a = insert("Клиенты", {{"Организация", "Альфа"}, {"КлтТел", "8 (916) 111-22-33"}, {"Активно", yes()}});
    const int b = insert("Клиенты", {{"Организация", "Бета"}, {"КлтТел", "+7 495 000-00-00"}, {"Активно", yes()}});
    // The digits of this phone run together as 589034445566. The caller 9034445566 is still found,
    // so an extension written in front does not hide the number.
    insert("Заказчики", {{"Клиент_ID", b}, {"ФИО", "Иван"}, {"Телефон", "доб. 5; 8-903-444-55-66"}, {"Активно", yes()}});
    insert("Клиенты", {{"Организация", "Гамма"}, {"КлтТел", "89997776655"}, {"Активно", no()}});
    const std::optional<CallerClient> own = FindCallerClient(ctx, "9161112233");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->clientId, a);
    // An empty contact means that the client's own phone matched; a match in Заказчики gives that
    // person's ФИО instead.
    EXPECT_EQ(own->contact, "");
    const std::optional<CallerClient> contact = FindCallerClient(ctx, CallerNumber("+79034445566"));
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->clientId, b);
    EXPECT_EQ(contact->contact, "Иван");
    EXPECT_FALSE(FindCallerClient(ctx, "9997776655"));  // inactive
    EXPECT_FALSE(FindCallerClient(ctx, "' or 1=1 --"));
    EXPECT_FALSE(FindCallerClient(ctx, ""));
    // The session's condition now admits client b alone: client a is no longer found by his phone,
    // while the contact of b still is.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(b);
    EXPECT_FALSE(FindCallerClient(ctx, "9161112233"));
    EXPECT_TRUE(FindCallerClient(ctx, "9034445566"));
}
