/*
 * Runs the context's ExtractData object against local fake servers for company and bank lookup,
 * vehicle tracking, file store and cargo insurer, and reads firm requisites from the database.
 * ServiceTest opens the database, signs in a user and makes HTTP trust the test authority; a group
 * then points a host setting or the FTP fields at its server. Results come back as public fields,
 * as addresses in the recording opener or as texts in the recording messages. The object keeps its
 * fields between calls, so a session, a PIN or a chosen account carries over within a test.
 */
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/ServiceSecrets.h"
#include "shell/Tracking.h"
#include "support/RecordingOpener.h"
#include "support/FakeHttpServer.h"
#include "support/FakeMailAndFileServers.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kv;
using kv::db::Query;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;
using kv::test::FakeRequest;
using kv::test::RecordingMessages;
using kv::test::RecordingOpener;
using kv::test::TempDir;
using kv::test::TestCertificateAuthority;

namespace {

}  // namespace

// A run's context over a fresh database of the backend, with the user 1
// signed in, the service trusting the test authority and asking with short
// time-outs.
class ServiceTest : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as tdb() supplies the parameters for opening the context's
        // own connection. Messages and opener are replaced so that no dialog or browser comes up.
        // The authority's certificate is written to a file because the HTTP options take a path;
        // without it the fake TLS servers would be refused. The two-second limits keep the tests
        // with a silent server short.
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.session().UserID = 1;
        ctx.setMessages(messages);
        ctx.setOpener(opener);
        caFile = ca.writeCertificate(dir.path());
        x().httpOptions.caFile = caFile;
        x().httpOptions.connectTimeoutSeconds = 2;
        x().httpOptions.timeoutSeconds = 2;
    }
    void TearDown() override
    {
        // The context's connection is closed before the base class tears down.
        ctx.db().close();
        DbTest::TearDown();
    }
    ExtractData& x() { return ctx.extractData(); }
    // Stores a constant through the settings, which is a different place from the live values in
    // ctx.options(). Some tests set the two to opposite values to see which one counts.
    void setting(const QString& key, const QString& value) { ctx.settings().SaveConstantValue(key, value); }
    // Adds a firm whose own bank columns hold the account ending in 1, and returns its ID. The
    // full name is built by cutting four characters off the short one, so "ООО Ромашка"
    // contributes "Ромашка" after the long legal form.
    int firm(const QString& name, const QString& innkpp, const QString& dirMark, int code = 0)
    {
        Query q(ctx.db(), "insert into Фирмы (Firm, FirmFullName, Active, INNKPP, DirMark, ClientDirector, "
                          "BankAccount, BankName, CorAccount, BIK, Код, EMAIL) values (:Firm, :FirmFullName, "
                          ":Active, :INNKPP, :DirMark, :ClientDirector, :BankAccount, :BankName, :CorAccount, :BIK, "
                          ":Код, :EMAIL)");
        q.bind("Firm", name)
            .bind("FirmFullName", "Общество с ограниченной ответственностью " + name.mid(4))
            .bind("Active", ctx.dialect().GetBool(true))
            .bind("INNKPP", innkpp)
            .bind("DirMark", dirMark)
            .bind("ClientDirector", "Генерального директора Иванова И.И.")
            .bind("BankAccount", "40702810000000000001")
            .bind("BankName", "Банк фирмы")
            .bind("CorAccount", "30101810000000000001")
            .bind("BIK", "044525001")
            .bind("Код", code)
            .bind("EMAIL", "firm@example.test")
            .exec();
        // The highest ID is that of the row just added, as long as IDs ascend and nothing else
        // inserts in between.
        Query id(ctx.db(), "select max(ID) as ID from Фирмы");
        id.open();
        return id.integer("ID");
    }
    // Bank name, correspondent account and BIK take over the last digit of the number, so an
    // account ending in 2 belongs to "Банк 2" and can be told from the others by any of these
    // fields.
    int account(int firmId, const QString& number, bool main, bool active)
    {
        Query q(ctx.db(), "insert into Банки (Firm_ID, BankAccount, BankName, CorAccount, BIK, MainBank, Active) "
                          "values (:Firm_ID, :BankAccount, :BankName, :CorAccount, :BIK, :MainBank, :Active)");
        q.bind("Firm_ID", firmId)
            .bind("BankAccount", number)
            .bind("BankName", "Банк " + number.right(1))
            .bind("CorAccount", "3010181000000000000" + number.right(1))
            .bind("BIK", "04452500" + number.right(1))
            .bind("MainBank", ctx.dialect().GetBool(main))
            .bind("Active", ctx.dialect().GetBool(active))
            .exec();
        Query id(ctx.db(), "select max(ID) as ID from Банки");
        id.open();
        return id.integer("ID");
    }
    // The unit is passed as text, so that a test can store an empty or a malformed one.
    int vehicle(const QString& unit)
    {
        Query q(ctx.db(), "insert into Авто (Марка, Номер, Wialon_ID) values ('ГАЗель', 'А123АА77', :Wialon_ID)");
        q.bind("Wialon_ID", unit).exec();
        Query id(ctx.db(), "select max(ID) as ID from Авто");
        id.open();
        return id.integer("ID");
    }

    TempDir dir;
    TestCertificateAuthority ca;
    QString caFile;
    // Shared with the context, which writes into them, while the tests read them here.
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // Declared last, so it is destroyed before the recorders, the authority and the folder it was
    // set up with.
    AppContext ctx;
};

namespace {

// Builds an answer as the lookup expects it: a head with a title, then the lines in UTF-8 with a
// break between them. No break follows the last line, so the number of lines is that of the list.
QByteArray lookupPage(const QStringList& lines)
{
    return "<html><head><title>Реквизиты</title></head>\r\n" + lines.join("<br>\r\n").toUtf8() + "</html>";
}

// Eleven lines whose position gives their meaning: short name at 0, full name at 1, then INN, KPP,
// OGRN, OKPO and OKATO, the director at 7, his post at 8 and two forms of the address at 9 and 10.
// Tests replace single positions or change the count. The doubled apostrophes have to come out as
// quotation marks.
const QStringList kCompany = {
    "ООО ''Ромашка''",
    "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ ''РОМАШКА''",
    "7701234567",
    "770101001",
    "1027700132195",
    "12345678",
    "45286575000",
    "Иванов Иван Иванович",
    "ГЕНЕРАЛЬНЫЙ ДИРЕКТОР",
    "г. Москва, ул. Ленина, д. 1",
    "119000, ГОРОД МОСКВА, УЛИЦА ЛЕНИНА, ДОМ 1",
};

}  // namespace

class Lookup : public ServiceTest {};
KV_INSTANTIATE_DB_TEST(Lookup);

TEST_P(Lookup, CompanyByTaxpayerNumber)
{
    FakeHttpServer service(ca.issueServer());
    ctx.env().Settings.lookupHost = service.url();
    QStringList soleTrader = kCompany;
    // The sole trader differs from the company in the name and in having neither director nor
    // post; the other positions stay.
    soleTrader[0] = "ИП Петров Пётр Петрович";
    soleTrader[7] = "";
    soleTrader[8] = "";
    service.serve("/service/firm/?inn=7701234567", lookupPage(kCompany));
    service.serve("/service/firm/?inn=500100732259", lookupPage(soleTrader));
    // One line too few and one too many. The keys 10 and 12 are the line counts, and both answers
    // have to be refused, since eleven lines make a record.
    service.serve("/service/firm/?inn=10", lookupPage(kCompany.mid(0, 10)));
    service.serve("/service/firm/?inn=12", lookupPage(kCompany + QStringList{"лишняя"}));
    service.serve("/service/firm/?inn=500", "", 500);
    service.answer("GET", "/service/firm/?inn=cut", {200, lookupPage(kCompany), {}, FakeAnswer::Mode::CutShort});
    service.answer("GET", "/service/firm/?inn=silent", {200, {}, {}, FakeAnswer::Mode::Silent});

    ASSERT_TRUE(x().SearchINN("7701234567")) << x().LookupError.toStdString();
    EXPECT_EQ(x().Firm, "ООО \"Ромашка\"");
    // The legal form is brought to ordinary case, while the name inside the quotes keeps its
    // capitals.
    EXPECT_EQ(x().FullName, "Общество с ограниченной ответственностью \"РОМАШКА\"");
    EXPECT_EQ(x().INN, "7701234567");
    EXPECT_EQ(x().KPP, "770101001");
    EXPECT_EQ(x().OGRN, "1027700132195");
    EXPECT_EQ(x().OKPO, "12345678");
    EXPECT_EQ(x().OKATO, "45286575000");
    // The post is turned into the genitive and the name follows as received. DirMark holds the
    // short form, surname and initials.
    EXPECT_EQ(x().ClientDirector, "Генерального директора Иванов Иван Иванович");
    EXPECT_EQ(x().DirMark, "Иванов И.И.");
    EXPECT_EQ(x().ClientBasis, "Устава");
    // The register's form of the address unless the option says no: the
    // option as the settings page holds it now, not as the last exit stored
    // it.
    EXPECT_EQ(x().Address, "119000, ГОРОД МОСКВА, УЛИЦА ЛЕНИНА, ДОМ 1");
    // The stored constant and the live option get opposite values, here and again below with the
    // roles swapped. The live false picks the address at position 9, the live true the one at
    // position 10.
    setting("EGRYL", "1");
    ctx.options().system.EGRYL = false;
    ASSERT_TRUE(x().SearchINN("7701234567"));
    EXPECT_EQ(x().Address, "г. Москва, ул. Ленина, д. 1");
    setting("EGRYL", "0");
    ctx.options().system.EGRYL = true;
    ASSERT_TRUE(x().SearchINN("7701234567"));
    EXPECT_EQ(x().Address, "119000, ГОРОД МОСКВА, УЛИЦА ЛЕНИНА, ДОМ 1");
    ctx.options().system.EGRYL = false;

    ASSERT_TRUE(x().SearchINN("500100732259"));
    // For a sole trader the basis is the register entry instead of the charter, and the text ends
    // after "от " without a date.
    EXPECT_EQ(x().ClientBasis,
              "листа записи Единого государственного реестра индивидуальных предпринимателей от ");
    // With the director's lines empty, the initials come from the trader's own name, "ИП Петров
    // Пётр Петрович".
    EXPECT_EQ(x().DirMark, "Петров П.П.");
    EXPECT_EQ(x().ClientDirector, "");

    // A wrong shape, an error, an answer cut short, no answer: nothing found.
    for (const char* inn : {"10", "12", "500", "cut", "silent"}) {
        // No lookup answer contains a phone, so a value put here beforehand shows whether a failed
        // search clears the whole record or just the fields it would have filled.
        x().Phone = "сохранённый";
        EXPECT_FALSE(x().SearchINN(inn)) << inn;
        EXPECT_EQ(x().Firm, "") << inn;
        EXPECT_EQ(x().INN, "") << inn;
        EXPECT_EQ(x().Phone, "") << inn;  // the record was cleared
        // An answer of the wrong shape is no service error, so LookupError stays empty for 10 and
        // 12, the keys of two characters. The longer keys stand for a bad status, a cut answer and
        // silence, and must set it.
        EXPECT_EQ(x().LookupError.isEmpty(), QString(inn).size() == 2) << inn;
    }
    // The lookup reports through its result and LookupError; it shows no message box of its own.
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(Lookup, RefusesAForeignCertificateAndAskesNothingWithoutAHost)
{
    TestCertificateAuthority other("Another CA");
    FakeHttpServer foreign(other.issueServer());
    foreign.serve("/service/firm/?inn=7701234567", lookupPage(kCompany));
    ctx.env().Settings.lookupHost = foreign.url();
    EXPECT_FALSE(x().SearchINN("7701234567"));
    EXPECT_FALSE(x().LookupError.isEmpty());
    // The handshake has to fail on a certificate from an authority outside caFile, so the foreign
    // server gets no request at all.
    EXPECT_TRUE(foreign.requests().isEmpty());

    // The lookup does accept a host that is set to plain http. What it refuses is being led there
    // from https, which the next test covers.
    FakeHttpServer plain;
    plain.serve("/service/firm/?inn=1&2", lookupPage(kCompany));
    ctx.env().Settings.lookupHost.clear();
    EXPECT_FALSE(x().SearchINN("7701234567"));
    EXPECT_FALSE(x().LookupError.isEmpty());
    // The number typed is a value of the query, not a part of it.
    ctx.env().Settings.lookupHost = plain.url();
    EXPECT_TRUE(x().SearchINN("1&2"));
    // received() keeps the target as it was sent. Unescaped, the ampersand would start a second
    // parameter and the service would be asked for 1 instead of 1&2.
    EXPECT_EQ(plain.received().value(0).target, "/service/firm/?inn=1%262");
}

// The TLS server redirects to the same path on a plain server that would give a good answer. One
// request at the first and none at the second show that the redirect was not followed, and the
// search has to end as an error.
TEST_P(Lookup, NeverFollowsTheServiceOffHttps)
{
    FakeHttpServer service(ca.issueServer());
    FakeHttpServer plain;
    plain.serve("/service/firm/?inn=7701234567", lookupPage(kCompany));
    service.setHandler([&](const FakeRequest& r) -> std::optional<FakeAnswer> {
        FakeAnswer a{302, {}, {}, {}};
        a.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=secret; Path=/")));
        a.headers.append(qMakePair(QByteArray("Location"), plain.url(r.path).toUtf8()));
        return a;
    });
    ctx.env().Settings.lookupHost = service.url();
    EXPECT_FALSE(x().SearchINN("7701234567"));
    EXPECT_FALSE(x().LookupError.isEmpty());
    EXPECT_EQ(x().Firm, "");
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(plain.received().isEmpty());
}

TEST_P(Lookup, BankByIdentificationCode)
{
    FakeHttpServer service(ca.issueServer());
    ctx.env().Settings.lookupHost = service.url();
    // Position 0 is the city, 1 the bank's name, 2 the correspondent account. Three lines are
    // enough and a fourth is ignored, while two are refused. Bank joins name and city, and "г
    // Москва" gets its full stop on the way.
    service.serve("/service/bik/?bik=044525225", lookupPage({"г Москва", "ПАО Сбербанк", "30101810400000000225", "x"}));
    service.serve("/service/bik/?bik=1", lookupPage({"Москва", "Банк", "30101810400000000001"}));
    service.serve("/service/bik/?bik=2", lookupPage({"г Москва", "Банк"}));
    service.serve("/service/bik/?bik=3", "", 404);
    // Set beforehand to show that a bank search touches Bank and CorAccount and nothing else, even
    // when it fails and empties those two. SearchINN, in contrast, clears the whole record.
    x().Firm = "ООО \"Ромашка\"";

    ASSERT_TRUE(x().SearchBIK("044525225"));
    EXPECT_EQ(x().Bank, "ПАО Сбербанк г. Москва");
    EXPECT_EQ(x().CorAccount, "30101810400000000225");
    ASSERT_TRUE(x().SearchBIK("1"));
    EXPECT_EQ(x().Bank, "Банк Москва");
    for (const char* bik : {"2", "3"}) {
        EXPECT_FALSE(x().SearchBIK(bik)) << bik;
        EXPECT_EQ(x().Bank, "");
        EXPECT_EQ(x().CorAccount, "");
    }
    EXPECT_EQ(x().Firm, "ООО \"Ромашка\"");  // the rest of the record stays
}

// A phone number typed into a card follows the phone-format option as the
// settings page holds it now, whatever the last exit stored.
TEST_P(Lookup, PhoneNumbersFollowThePhoneFormatOption)
{
    const QString typed = "8 (495) 123-45-67";
    // Stored and live option contradict each other again, so the result tells which one was read.
    setting("PhoneFormat", "2");
    ctx.options().system.PhoneFormat = 0;  // "не использовать"
    EXPECT_EQ(x().GetPhoneNumber(typed), typed);
    setting("PhoneFormat", "0");
    ctx.options().system.PhoneFormat = 2;  // "автоматически форматировать"
    // Brackets, spaces and dashes go, and the leading 8 becomes 7: 8 (495) 123-45-67 gives
    // 74951234567.
    EXPECT_EQ(x().GetPhoneNumber(typed), "74951234567");
    EXPECT_TRUE(messages->shown.isEmpty());
    ctx.options().system.PhoneFormat = 1;  // "предлагать форматирование": asked, "Нет"
    // The prepared answer is used up when a question is asked, so an empty list afterwards proves
    // the question. A no leaves the number as typed.
    messages->answers = {false};
    EXPECT_EQ(x().GetPhoneNumber(typed), typed);
    EXPECT_TRUE(messages->answers.isEmpty()) << "the question was asked";
}

// ---- Tracking -------------------------------------------------------------------

// The tracking service: a token, sessions it can drop, one unit.
struct FakeTracking {
    // answer() holds this for its whole run; a test that drops the session in the middle takes it
    // as well.
    QMutex mutex;
    QString token = "секретный-токен";
    // The one session accepted at a time. A log-in replaces it, so an older one stops working, and
    // a test can play an expiry by overwriting it.
    QString validSid;
    int logins = 0;
    QByteArray position = R"({"item":{"pos":{"x":37.6173,"y":55.7558}}})";
    QByteArray track;
    QByteArray mileage = R"({"units":[{"mileage":"12345.6"}]})";

    std::optional<FakeAnswer> answer(const FakeRequest& r)
    {
        // The log-in is handled first because it needs no session; after that a wrong session gets
        // error 1 before the service name is looked at. Errors are sent with status 200 and an
        // error member, so the client has to look into the body to notice them.
        QMutexLocker lock(&mutex);
        // In a form body a plus stands for a space, which QUrlQuery does not translate, so it is
        // replaced before parsing. A plus that is part of a value arrives as %2B and is not
        // affected.
        const QUrlQuery form(QString::fromUtf8(r.body).replace(u'+', u' '));
        const QString svc = form.queryItemValue("svc", QUrl::FullyDecoded);
        const QString params = form.queryItemValue("params", QUrl::FullyDecoded);
        const QString sid = form.queryItemValue("sid", QUrl::FullyDecoded);
        if (svc == "token/login") {
            const auto o = QJsonDocument::fromJson(params.toUtf8()).object();
            if (o.value("token").toString() != token)
                return FakeAnswer{200, R"({"error":8})", {}, {}};
            // Numbered sid-1, sid-2 and so on, so that a renewed session differs from the old one
            // and logins counts them.
            validSid = QStringLiteral("sid-%1").arg(++logins);
            return FakeAnswer{200, R"({"eid":")" + validSid.toUtf8() + R"("})", {}, {}};
        }
        if (sid != validSid)
            return FakeAnswer{200, R"({"error":1})", {}, {}};
        if (svc == "core/search_item")
            return FakeAnswer{200, position, {}, {}};
        if (svc == "messages/load_interval")
            return FakeAnswer{200, track, {}, {}};
        if (svc == "render/create_messages_layer")
            return FakeAnswer{200, mileage, {}, {}};
        return FakeAnswer{200, R"({"error":4})", {}, {}};
    }
};

class Tracker : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: it creates the authority's file and signs in user 1,
        // whose ID ends the name of the token's entry below. The map host needs no server, because
        // the opener merely records the address.
        ServiceTest::SetUp();
        server = std::make_unique<FakeHttpServer>(ca.issueServer());
        server->setHandler([this](const FakeRequest& r) { return fake.answer(r); });
        ctx.env().Settings.trackingHost = server->url();
        ctx.env().Settings.mapHost = "maps.example.test";
        // The token lives in the workstation's secret store.
        ctx.secrets().Write("WialonToken_1", fake.token);
        car = vehicle("734455");
    }
    // Declared before the server whose handler uses it, so the server is destroyed first.
    FakeTracking fake;
    std::unique_ptr<FakeHttpServer> server;
    int car = 0;
};
KV_INSTANTIATE_DB_TEST(Tracker);

TEST_P(Tracker, ShowsThePositionAndRenewsAnExpiredSession)
{
    x().GetCurrentTrackerPlace(car);
    ASSERT_EQ(opener->opened.size(), 1) << messages->last().toStdString();
    // Longitude comes before latitude, with seven decimals and the comma escaped, so x 37.6173
    // becomes 37.6173000. The same point is the centre and the mark.
    EXPECT_EQ(opener->opened[0],
              "https://maps.example.test/maps/?ll=37.6173000%2C55.7558000&rl=37.6173000%2C55.7558000&z=15");
    EXPECT_EQ(x().AutoName, "ГАЗель [А123АА77]");
    EXPECT_EQ(x().WialonObjectID, "734455");

    // The service drops the session: the next request logs in again.
    {
        QMutexLocker lock(&fake.mutex);
        // The client still holds sid-1, so its next request gets error 1. It has to log in once
        // more and repeat the request without telling the user, which gives two log-ins, a second
        // map and no message.
        fake.validSid = "gone";
    }
    x().GetCurrentTrackerPlace(car);
    EXPECT_EQ(opener->opened.size(), 2);
    EXPECT_EQ(fake.logins, 2);
    EXPECT_TRUE(messages->shown.isEmpty());

    // The token never stands in an address, a message or a request but the
    // log-in's body.
    for (const FakeRequest& r : server->received()) {
        EXPECT_FALSE(QUrl::fromPercentEncoding(r.target).contains(fake.token));
        EXPECT_FALSE(r.target.contains("sid"));
        const bool login = QUrl::fromPercentEncoding(r.body).contains("token/login");
        // An equality that works both ways: the token must be in the body of a log-in and must be
        // missing from the body of any other request.
        EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray(r.body).replace('+', ' ')).contains(fake.token), login);
    }
}

TEST_P(Tracker, AnErrorAnswerIsNoPosition)
{
    const QByteArray answers[] = {R"({"error":7})", R"({"item":{}})", R"({"item":{"pos":null}})", "not json",
                                  R"({"error":"x"})"};
    for (const QByteArray& a : answers) {
        // The log-in keeps working, so just the position is at fault. The five answers are an
        // error code, an item without position, a null position, text that is no JSON and an error
        // that is no number. They all come with status 200 and have to end in the same message and
        // no map.
        fake.position = a;
        messages->shown.clear();
        x().GetCurrentTrackerPlace(car);
        EXPECT_TRUE(opener->opened.isEmpty()) << a.constData();
        ASSERT_EQ(messages->shown.size(), 1) << a.constData();
        EXPECT_EQ(messages->last(), "Не удалось получить координаты объекта.");
    }
}

TEST_P(Tracker, AsksNothingWithoutTokenUnitOrHost)
{
    const int bare = vehicle("");
    x().GetCurrentTrackerPlace(bare);
    EXPECT_EQ(messages->last(), "В настройках Wialon <b>не привязан объект</b> к данному транспорту.");
    // The unit ends up in the JSON of the request, where this text would add a member of its own.
    // It is treated like a vehicle that has no unit.
    const int odd = vehicle("12, \"x\":1");
    x().GetCurrentTrackerPlace(odd);
    EXPECT_EQ(messages->last(), "В настройках Wialon <b>не привязан объект</b> к данному транспорту.");
    // A log-in may have gone out for the two vehicles above, but no request about a unit.
    for (const FakeRequest& r : server->received())
        EXPECT_TRUE(QUrl::fromPercentEncoding(r.body).contains("token/login"));

    // A session still held could serve without the token, so it is dropped before the token is
    // removed.
    x().WialonSID.clear();
    ctx.secrets().Remove("WialonToken_1");
    server->clearRequests();
    x().GetCurrentTrackerPlace(car);
    EXPECT_EQ(messages->last(), "В настройках Wialon не указан <b>ваш токен</b> доступа.");
    EXPECT_TRUE(server->received().isEmpty());

    // The token is put back, so the message that follows can have no other cause than the empty
    // host.
    ctx.secrets().Write("WialonToken_1", fake.token);
    ctx.env().Settings.trackingHost.clear();
    x().GetCurrentTrackerPlace(car);
    EXPECT_EQ(messages->last(), "Не указан <b>адрес сервиса</b> мониторинга транспорта.");
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_TRUE(opener->opened.isEmpty());
}

// The token and the session never go in the clear: a host set to plain
// http is refused with a message and asked nothing, as the insurer's
// address with its PIN.
TEST_P(Tracker, APlainHttpHostGetsNeitherTheTokenNorAnything)
{
    FakeHttpServer plain;
    // This server would accept the token and answer properly, so its empty list of requests shows
    // that the client refused the address before asking.
    plain.setHandler([this](const FakeRequest& r) { return fake.answer(r); });
    // The second address has its scheme in capitals, because the comparison must not depend on
    // case.
    for (const QString& host : QStringList{plain.url(), QStringLiteral("HTTP://") + plain.host()}) {
        messages->shown.clear();
        x().WialonSID.clear();
        ctx.env().Settings.trackingHost = host;
        x().GetCurrentTrackerPlace(car);
        ASSERT_EQ(messages->shown.size(), 1) << host.toStdString();
        EXPECT_TRUE(messages->last().contains("<b>http://</b>")) << messages->last().toStdString();
        EXPECT_FALSE(messages->last().contains(fake.token));
    }
    EXPECT_TRUE(plain.received().isEmpty());
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(fake.logins, 0);

    messages->shown.clear();
    EXPECT_FALSE(x().GetSovComData(plain.url(QStringLiteral("/api/claims?pin=1234"))));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->last().contains("<b>http://</b>"));
    EXPECT_TRUE(plain.received().isEmpty());
}

TEST_P(Tracker, AnErrorATimeOutACutAnswerOrAForeignCertificateIsReported)
{
    TestCertificateAuthority other("Another CA");
    FakeHttpServer foreign(other.issueServer());
    FakeHttpServer broken(ca.issueServer());
    // Three ways to fail at the log-in: an error status, a body that breaks off and no answer
    // until the time-out.
    QList<FakeAnswer> answers = {{500, "{}", {}, {}},
                                 {200, R"({"eid":"x"})", {}, FakeAnswer::Mode::CutShort},
                                 {200, {}, {}, FakeAnswer::Mode::Silent}};
    QMutex mutex;
    FakeAnswer current;
    // The answer is copied under a lock, as the handler can run while the test sets the next one.
    broken.setHandler([&](const FakeRequest&) {
        QMutexLocker lock(&mutex);
        return std::optional<FakeAnswer>(current);
    });
    // Clearing the session makes each try begin with a log-in, the request that has to fail. Just
    // the fixed beginning of the message is compared, since the reason after it differs. The
    // lambda returns nothing, as ASSERT_EQ requires, and a failed one leaves the lambda alone.
    const auto tryOnce = [&](const QString& host) {
        x().WialonSID.clear();
        messages->shown.clear();
        ctx.env().Settings.trackingHost = host;
        x().GetCurrentTrackerPlace(car);
        ASSERT_EQ(messages->shown.size(), 1);
        EXPECT_TRUE(messages->last().startsWith("<b>Сервис мониторинга</b> не ответил."));
        EXPECT_FALSE(messages->last().contains(fake.token));
        EXPECT_TRUE(opener->opened.isEmpty());
    };
    tryOnce(foreign.url());
    EXPECT_TRUE(foreign.requests().isEmpty());
    for (const FakeAnswer& a : answers) {
        {
            QMutexLocker lock(&mutex);
            current = a;
        }
        tryOnce(broken.url());
    }
}

TEST_P(Tracker, ShowsATrackThinnedForTheMap)
{
    QJsonArray list;
    // A thousand positions on a sine curve, x running from 37.00 to 46.99, well above the 400 that
    // the map address may hold.
    for (int i = 0; i < 1000; ++i) {
        const double t = i / 100.0;
        list.append(QJsonObject{{"pos", QJsonObject{{"x", 37.0 + t}, {"y", 55.0 + std::sin(t)}}}});
    }
    list.append(QJsonObject{{"pos", QJsonValue()}});  // a message without a position
    fake.track = QJsonDocument(QJsonObject{{"messages", list}}).toJson(QJsonDocument::Compact);
    x().WialonGMT = 3;
    x().GetShowTrackerRoute(car, QDate(2024, 3, 1), QDate(2024, 3, 2));
    ASSERT_EQ(opener->opened.size(), 1) << messages->last().toStdString();
    const QString url = opener->opened[0];
    EXPECT_TRUE(url.startsWith("https://maps.example.test/maps/?ll="));
    // The first position survives the thinning and is written with five decimals.
    EXPECT_TRUE(url.contains("&rl=37.00000%2C55.00000~"));
    EXPECT_TRUE(url.endsWith("&z=8"));
    // The points are separated by tildes, so there is one more of them than tildes.
    EXPECT_LE(url.count('~') + 1, 400);
    const FakeRequest r = server->received().last();
    const QString params = QUrlQuery(QString::fromUtf8(r.body).replace(u'+', u' ')).queryItemValue("params", QUrl::FullyDecoded);
    const QJsonObject o = QJsonDocument::fromJson(params.toUtf8()).object();
    // The hours of WialonGMT are added to the bounds of the days: 1 March 00:00:00 becomes 03:00
    // UTC, and 2 March 23:59:59 becomes 02:59:59 on the 3rd. The last day thus counts in full.
    EXPECT_EQ(qint64(o.value("timeFrom").toDouble()), QDateTime(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(qint64(o.value("timeTo").toDouble()), QDateTime(QDate(2024, 3, 3), QTime(2, 59, 59), Qt::UTC).toSecsSinceEpoch());

    // An empty track and a refused request get different messages, and neither opens a map, so the
    // opener's count stays at 1.
    fake.track = R"({"messages":[]})";
    x().GetShowTrackerRoute(car, QDate(2024, 3, 1), QDate(2024, 3, 1));
    EXPECT_EQ(messages->last(), "Нет зарегистрированных позиций объекта.");
    fake.track = R"({"error":5})";
    x().GetShowTrackerRoute(car, QDate(2024, 3, 1), QDate(2024, 3, 1));
    EXPECT_EQ(messages->last(), "Не удалось получить трек объекта.");
    EXPECT_EQ(opener->opened.size(), 1);
}

TEST_P(Tracker, TellsTheMileage)
{
    // Holds the default locale of this moment, to be put back at the end. The Russian one is
    // needed for the decimal comma in the expected texts.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    x().GetShowTrackerMileage(car, QDate(2024, 3, 1), QDate(2024, 3, 1));
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->shown.last().title, "ГАЗель [А123АА77]");
    // 12345.6 metres are 12.3456 km, shown as 12,3. When both dates are the same the text names
    // one day, otherwise a range.
    EXPECT_EQ(messages->last(), "Километраж за <b>01.03.2024</b> составляет:<br><br><b>12,3 км</b>");
    // The figure may also come as a JSON number, and a whole number of kilometres is written
    // without a decimal.
    fake.mileage = R"({"units":[{"mileage":15000}]})";
    x().GetShowTrackerMileage(car, QDate(2024, 3, 1), QDate(2024, 3, 5));
    EXPECT_EQ(messages->last(),
              "Километраж с <b>01.03.2024</b> по <b>05.03.2024</b> составляет:<br><br><b>15 км</b>");
    // An answer without a readable number of metres tells no figure: not
    // "0 км".
    for (const QByteArray& bad :
         {QByteArray(R"({"error":3})"), QByteArray(R"({"units":[]})"), QByteArray("[]"),
          QByteArray(R"({"units":[{"mileage":"нет данных"}]})"), QByteArray(R"({"units":[{"mileage":""}]})"),
          QByteArray(R"({"units":[{"mileage":"12 345.6"}]})"), QByteArray(R"({"units":[{"mileage":1e300}]})")}) {
        // "12 345.6" must not be read as 12, and 1e300 is a proper number that is refused for its
        // size, not its form.
        fake.mileage = bad;
        x().GetShowTrackerMileage(car, QDate(2024, 3, 1), QDate(2024, 3, 1));
        EXPECT_EQ(messages->last(), "Не определено.") << bad.constData();
    }
    QLocale::setDefault(before);
}

TEST(TrackingAnswers, ThinningKeepsTheEndsAndTheTurns)
{
    // A zigzag that widens along the way: x grows by 0.001 a step, and odd points lie 0.0001 times
    // their index above 55, so point 1 is 0.0001 up and point 3 is 0.0003 up. The bends therefore
    // differ in sharpness.
    const auto line = [](int n) {
        QList<QPointF> p;
        for (int i = 0; i < n; ++i)
            p << QPointF(37 + i * 0.001, 55 + (i % 2) * 0.0001 * i);
        return p;
    };
    // 400 points are the default limit and stay untouched; 401 is the shortest track that has to
    // lose some.
    QList<QPointF> small = line(400);
    tracking::ThinTrack(small);
    EXPECT_EQ(small, line(400));
    QList<QPointF> one = line(401);
    tracking::ThinTrack(one);
    EXPECT_LE(one.size(), 400);
    EXPECT_EQ(one.first(), line(401).first());
    EXPECT_EQ(one.last(), line(401).last());

    // The middle of three in a row goes, the corner of a right angle stays.
    QList<QPointF> straight = {{0, 0}, {1, 0}, {2, 0}};
    tracking::ThinTrack(straight, 2);
    EXPECT_EQ(straight, (QList<QPointF>{{0, 0}, {2, 0}}));
    // One of four points has to go. (1, 1) lies on the straight line from (1, 0) to (1, 2) and
    // adds nothing, whereas (1, 0) is the corner.
    QList<QPointF> turn = {{0, 0}, {1, 0}, {1, 1}, {1, 2}};
    tracking::ThinTrack(turn, 3);
    EXPECT_EQ(turn, (QList<QPointF>{{0, 0}, {1, 0}, {1, 2}}));
    // Repeated positions go even after five removals in a row.
    QList<QPointF> repeated = {{0, 0}};
    // Eight equal positions between two different ends, ten points for a limit of two, so just the
    // ends may remain.
    for (int i = 0; i < 8; ++i)
        repeated << QPointF(1, 1);
    repeated << QPointF(2, 0);
    tracking::ThinTrack(repeated, 2);
    EXPECT_EQ(repeated, (QList<QPointF>{{0, 0}, {2, 0}}));

    // A staircase of right angles cannot be thinned by angles: it ends all
    // the same.
    QList<QPointF> stairs;
    // The divisions are whole-number ones, which gives (0, 0), (1, 0), (1, 1), (2, 1) and so on: a
    // step to the right, then a step up.
    for (int i = 0; i < 2000; ++i)
        stairs << QPointF(i / 2 + (i % 2), i / 2);
    tracking::ThinTrack(stairs);
    // No bend here is flatter than another, so this also shows that the thinning comes to an end
    // with something left.
    EXPECT_LE(stairs.size(), 400);
    EXPECT_GE(stairs.size(), 2);
}

TEST(TrackingAnswers, KilometresAndMapTexts)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Metres in, kilometres out, with one decimal that is dropped when it is zero. In these rows a
    // half goes to the even digit: 12350 is 12.35 and gives 12,4, while 12250 is 12.25 and gives
    // 12,2; one metre more gives 12,3. Unreadable text gives 0 here, so the caller that shows the
    // mileage has to sort it out beforehand.
    const std::pair<const char*, const char*> km[] = {
        {"12345.6", "12,3"}, {"15000", "15"}, {"12350", "12,4"}, {"12250", "12,2"}, {"12251", "12,3"},
        {"0", "0"},          {"abc", "0"},    {"", "0"},         {"999", "1"},
    };
    for (const auto& [in, out] : km)
        EXPECT_EQ(tracking::GetKilometres(in), QString::fromUtf8(out)) << in;
    QLocale::setDefault(before);
    EXPECT_EQ(tracking::GetFixedStr(-0.5, 5), "-0.50000");
    EXPECT_EQ(tracking::PositionMapQuery({37.5, -55.25}), "?ll=37.5000000%2C-55.2500000&rl=37.5000000%2C-55.2500000&z=15");
    // The centre is the midpoint of (1, 2) and (3, 6), which is (2, 4). In the list the first
    // point stands as it is and the second as its step from the first, (3 - 1, 6 - 2), which
    // happens to be (2, 4) too.
    EXPECT_EQ(tracking::TrackMapQuery({{1, 2}, {3, 6}}), "?ll=2.00000%2C4.00000&rl=1.00000%2C2.00000~2.00000%2C4.00000&z=8");
    EXPECT_FALSE(tracking::PositionParams("12a"));
    // Spaces around the unit are dropped and the ID is written as a number, not as a string; "12a"
    // above yields no parameters at all.
    EXPECT_EQ(*tracking::PositionParams(" 12 "), R"({"flags":16777215,"id":12})");
    EXPECT_EQ(tracking::ParseLogin(R"({"error":8})").sid, "");
    EXPECT_EQ(tracking::ParseLogin(R"({"eid":"abc"})").sid, "abc");
    // An answer that cannot be parsed gets -1, apart from the codes such as 8 that the service
    // sends itself.
    EXPECT_EQ(tracking::ParsePosition("{").error, -1);
}

// ---- File store ---------------------------------------------------------------------

class FileStore : public ServiceTest {};
KV_INSTANTIATE_DB_TEST(FileStore);

TEST_P(FileStore, SavesLoadsRenamesAndDeletes)
{
    // With a password the store speaks TLS only.
    const test::ServerCertificate cert = ca.issueServer();
    // The certificate is handed over by its address, so it is declared first and outlives the
    // server.
    test::FakeFtpServer server(&cert);
    x().FTPServer = "127.0.0.1";
    x().FTPPort = QString::number(server.port());
    x().FTPLogin = server.user();
    x().FTPPass = server.password();
    dir.write("Акт.pdf", "содержимое акта");

    // The steps build on one another: the saved file is renamed, loaded under its new name and
    // then deleted, so their order cannot change. Results are checked on the server's disk and not
    // just by the return value.
    ASSERT_TRUE(x().FTPSave(dir.file("Акт.pdf"), "/kv-files/15/", "Акт №1.pdf")) << messages->last().toStdString();
    EXPECT_TRUE(QFile::exists(server.root() + "kv-files/15/Акт №1.pdf"));
    ASSERT_TRUE(x().FTPRename("/kv-files/15/", "Акт №1.pdf", "Акт №2.pdf"));
    ASSERT_TRUE(x().FTPLoad("/kv-files/15/", "Акт №2.pdf", dir.file("копия.pdf")));
    EXPECT_EQ(dir.read("копия.pdf"), "содержимое акта");
    ASSERT_TRUE(x().FTPDelete("/kv-files/15/", "Акт №2.pdf"));
    EXPECT_FALSE(QFile::exists(server.root() + "kv-files/15/Акт №2.pdf"));
    EXPECT_TRUE(messages->shown.isEmpty());

    // Every failure is told.
    struct Case {
        // Kept as a function, so that the loop below can clear the messages right before the call
        // and count what that call alone has shown.
        std::function<bool()> call;
        const char* message;
    } cases[] = {
        {[&] { return x().FTPLoad("/kv-files/15/", "нет.pdf", dir.file("нет.pdf")); },
         "<b>Не удалось получить файл </b> с FTP-сервера."},
        {[&] { return x().FTPDelete("/kv-files/15/", "нет.pdf"); }, "<b>Не удалось удалить файл </b> на FTP-сервере."},
        {[&] { return x().FTPRename("/kv-files/15/", "нет.pdf", "да.pdf"); },
         "<b>Не удалось переименовать файл </b> на FTP-сервере."},
        {[&] { return x().FTPSave(dir.file("Акт.pdf"), "/kv-files/15/../../x/", "a.pdf"); },
         "<b>Недопустимое имя файла</b> для файлового хранилища."},
        {[&] { return x().FTPSave(dir.file("Акт.pdf"), "/kv-files/15/", "../a.pdf"); },
         "<b>Недопустимое имя файла</b> для файлового хранилища."},
        {[&] { return x().FTPLoad("/kv-files/15/", "..", dir.file("a.pdf")); },
         "<b>Недопустимое имя файла</b> для файлового хранилища."},
        {[&] { return x().FTPLoad("/kv-files/15/", "Акт.pdf", dir.path() + "../a.pdf"); },
         "<b>Недопустимое имя файла</b> для файлового хранилища."},
    };
    // The first three cases fail at the server for want of the file. The other four are refused
    // for their names: a climb out of the folder in the remote path, in the remote name or in the
    // local target gets a message of its own.
    for (const Case& c : cases) {
        messages->shown.clear();
        EXPECT_FALSE(c.call()) << c.message;
        ASSERT_EQ(messages->shown.size(), 1) << c.message;
        EXPECT_EQ(messages->shown[0].title, "Ошибка");
        EXPECT_EQ(messages->last(), c.message);
    }
    // A failed download must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.file("нет.pdf")));
    // "/kv-files/15/../../x/" resolves to "/x/", so this folder would exist if the path had been
    // followed.
    EXPECT_FALSE(QDir(server.root() + "x").exists());

    x().FTPPass = "неверный";
    EXPECT_FALSE(x().FTPSave(dir.file("Акт.pdf"), "/kv-files/15/", "a.pdf"));
    EXPECT_EQ(messages->last(), "<b>Невозможно подключиться </b> к FTP-серверу.");
}

// This server is started without a certificate and cannot offer TLS. The client has to give up
// before the log-in, so that not even the user name is sent, and the user sees the same message as
// for a failed connection.
TEST_P(FileStore, APasswordNeverGoesToAServerWithoutTls)
{
    test::FakeFtpServer plain;
    x().FTPServer = "127.0.0.1";
    x().FTPPort = QString::number(plain.port());
    x().FTPLogin = plain.user();
    x().FTPPass = plain.password();
    dir.write("Акт.pdf", "содержимое акта");
    EXPECT_FALSE(x().FTPSave(dir.file("Акт.pdf"), "/kv-files/15/", "Акт.pdf"));
    EXPECT_EQ(messages->last(), "<b>Невозможно подключиться </b> к FTP-серверу.");
    EXPECT_FALSE(QFile::exists(plain.root() + "kv-files/15/Акт.pdf"));
    for (const QString& line : plain.commands())
        EXPECT_FALSE(line.startsWith("PASS") || line.startsWith("USER")) << line.toStdString();
}

TEST(FileStoreSettings, TheHostEntrySplitsAtItsColon)
{
    // Without a colon the port is 21. A port is cut to five characters, so 1234567 becomes 12345.
    EXPECT_EQ(SplitFtpHost("files.example.test"), qMakePair(QString("files.example.test"), QString("21")));
    EXPECT_EQ(SplitFtpHost("files.example.test:2121"), qMakePair(QString("files.example.test"), QString("2121")));
    EXPECT_EQ(SplitFtpHost("h:1234567"), qMakePair(QString("h"), QString("12345")));
}

// ---- Own firm's requisites -------------------------------------------------------------

class FirmRequisites : public ServiceTest {};
KV_INSTANTIATE_DB_TEST(FirmRequisites);

TEST_P(FirmRequisites, LoadsTheFirmWithTheChosenAccount)
{
    // Three accounts are in play, told apart by their last digit: 1 in the firm's own columns, 2
    // as the main one in Банки, 3 as a further one there.
    const int id = firm("ООО Ромашка", "7701234567/770101001", "Иванов И.И.", 3);
    const int main = account(id, "40702810000000000002", true, true);
    const int second = account(id, "40702810000000000003", false, true);
    Q_UNUSED(main);

    x().LoadData(id);
    EXPECT_EQ(x().ID, id);
    EXPECT_EQ(x().Firm, "ООО Ромашка");
    // The column INNKPP holds both numbers, parted at the slash.
    EXPECT_EQ(x().INN, "7701234567");
    EXPECT_EQ(x().KPP, "770101001");
    EXPECT_EQ(x().EMail, "firm@example.test");
    EXPECT_EQ(x().NumberCode, 3);
    EXPECT_EQ(x().BankAccount, "40702810000000000002");
    EXPECT_EQ(x().BankName, "Банк 2");
    // The post is stored in the genitive together with the name; it comes back in the nominative
    // and without the name.
    EXPECT_EQ(x().BossPost, "Генеральный директор");
    EXPECT_EQ(x().BossMark, "Иванов И.И.");

    // Another account once, then the main one again.
    x().Bank_ID = second;
    x().LoadData(id);
    EXPECT_EQ(x().BankAccount, "40702810000000000003");
    EXPECT_EQ(x().Bank_ID, -1);
    x().LoadData(id);
    EXPECT_EQ(x().BankAccount, "40702810000000000002");
    // The firm's own columns.
    x().Bank_ID = 0;
    x().LoadData(id);
    EXPECT_EQ(x().BankAccount, "40702810000000000001");
}

// The account chosen for one document is dropped also when the reading
// fails: the next requisites read (another document, another firm) would
// otherwise print that account.
TEST_P(FirmRequisites, AChosenAccountIsDroppedAlsoWhenTheReadingFails)
{
    const int id = firm("ООО Ромашка", "7701234567/770101001", "Иванов И.И.", 3);
    const int second = account(id, "40702810000000000003", false, true);
    account(id, "40702810000000000002", true, true);
    // With the table renamed the query for the account throws in the middle of LoadData. The name
    // is put back below, so that the next load can show which account it takes.
    Query(ctx.db(), QStringLiteral("alter table Банки rename to Банки2")).exec();
    x().Bank_ID = second;
    EXPECT_ANY_THROW(x().LoadData(id));
    EXPECT_EQ(x().Bank_ID, -1);
    Query(ctx.db(), QStringLiteral("alter table Банки2 rename to Банки")).exec();
    x().LoadData(id);
    EXPECT_EQ(x().BankAccount, "40702810000000000002");
}

TEST_P(FirmRequisites, AFirmWithoutMainAccountSignatoryOrReasonCode)
{
    const int id = firm("ИП Петров", "500100732259", "");
    account(id, "40702810000000000004", true, false);  // the main one, not in use
    x().LoadData(id);
    // The main account is not active and therefore does not count, so the firm's own columns are
    // used.
    EXPECT_EQ(x().BankAccount, "40702810000000000001");
    EXPECT_EQ(x().INN, "500100732259");
    // Without a slash the whole text is the INN.
    EXPECT_EQ(x().KPP, "");
    // An empty signatory gives a line of underscores instead of an empty text.
    EXPECT_EQ(x().BossMark, "_________________");
    EXPECT_EQ(x().BossPost, "Генеральный директор");

    // A firm that is not found empties the fields; the requisites of the firm loaded before must
    // not remain.
    x().LoadData(99999);
    EXPECT_EQ(x().Firm, "");
    EXPECT_EQ(x().INN, "");
    EXPECT_EQ(x().NumberCode, 0);
}

// ---- Cargo insurer -------------------------------------------------------------------------

class Insurer : public ServiceTest {};
KV_INSTANTIATE_DB_TEST(Insurer);

TEST_P(Insurer, ReadsTheAccessCodeOfTheFirmByItsName)
{
    // The apostrophe would end a string literal if the name were pasted into the statement, so the
    // firm is found just when the name is passed as a value.
    const int id = firm("ООО Д'Артаньян", "7701234567/770101001", "");
    // The settings are keyed by the firm's ID while the call gets its name, so the ID has to be
    // looked up first.
    setting(QString("SovcomInsurancePin_%1").arg(id), "PIN-12345");
    setting(QString("SovcomInsuranceAutoAccept_%1").arg(id), "1");
    x().GetSovComPin("ООО Д'Артаньян");
    EXPECT_EQ(x().Pin, "PIN-12345");
    EXPECT_TRUE(x().AutoAccept);
    EXPECT_TRUE(messages->shown.isEmpty());

    // Pasted into the statement this would match all firms. As a value it matches none, and the
    // PIN and the flag left from the call above are cleared.
    x().GetSovComPin("ООО Нет такой' or '1'='1");
    EXPECT_EQ(x().Pin, "");
    EXPECT_FALSE(x().AutoAccept);
    EXPECT_EQ(messages->shown.last().title, "Отсутствует ПИН клиента");
}

// A firm whose code this workstation does not know is sent to the settings;
// nobody is asked for the code on the way.
TEST_P(Insurer, AFirmWithoutACodeIsToldWithoutAsking)
{
    // Counts the questions and answers them with a code, so a question would show twice: in the
    // counter and as TYPED in Pin.
    struct Asking : RecordingMessages {
        int asked = 0;
        std::optional<QString> AskSecret(const QString&, const QString&) override
        {
            ++asked;
            return QStringLiteral("TYPED");
        }
    };
    auto asking = std::make_shared<Asking>();
    // Replaces the recorder from SetUp, so this test reads its messages from the new one and not
    // from the fixture's member.
    ctx.setMessages(asking);
    firm("ООО Без кода", "7701234567/770101001", "");
    x().GetSovComPin("ООО Без кода");
    EXPECT_EQ(asking->asked, 0);
    EXPECT_EQ(x().Pin, "");
    EXPECT_EQ(asking->titles(), QStringList{"Отсутствует ПИН клиента"});
    EXPECT_EQ(asking->shown.value(0).html, "Необходимо <b>указать настройки</b> для доступа к API.");
}

TEST_P(Insurer, AnswersErrorsAndRefusedCertificates)
{
    FakeHttpServer api(ca.issueServer());
    api.serve("/api/PIN-12345/policies", "{\"policies\":[]}\n{\"x\":1}");
    api.serve("/api/PIN-12345/bad", "{\"error\":\"Неверный запрос PIN-12345\"}", 400);
    api.answer("GET", "/api/PIN-12345/slow", {200, {}, {}, FakeAnswer::Mode::Silent});
    api.answer("GET", "/api/PIN-12345/cut", {200, "{\"policies\":[", {}, FakeAnswer::Mode::CutShort});
    x().Pin = "PIN-12345";

    ASSERT_TRUE(x().GetSovComData(api.url("/api/PIN-12345/policies")));
    // The body is split at its line breaks, one entry per line.
    EXPECT_EQ(x().InsurerAnswerList, (QStringList{"{\"policies\":[]}", "{\"x\":1}"}));
    EXPECT_EQ(api.received().last().headers.value("accept"), "application/json");

    EXPECT_FALSE(x().GetSovComData(api.url("/api/PIN-12345/bad")));
    // On an error status the status line comes first and the body after it. The list keeps the
    // body as received, PIN included; it is the message that has the PIN taken out while the rest
    // of the service's text stays readable.
    EXPECT_EQ(x().InsurerAnswerList,
              (QStringList{"HTTP/1.1 400 Bad Request", "{\"error\":\"Неверный запрос PIN-12345\"}"}));
    EXPECT_EQ(messages->shown.last().title, "Ошибка запроса");
    // The access code is never shown.
    EXPECT_FALSE(messages->last().contains("PIN-12345"));
    EXPECT_TRUE(messages->last().contains("Неверный запрос"));

    for (const char* path : {"/api/PIN-12345/slow", "/api/PIN-12345/cut"}) {
        messages->shown.clear();
        EXPECT_FALSE(x().GetSovComData(api.url(path))) << path;
        // Neither the half of an answer nor the lines of an earlier request may remain in the
        // list.
        EXPECT_TRUE(x().InsurerAnswerList.isEmpty()) << path;
        EXPECT_EQ(messages->titles(), QStringList{"Ошибка запроса"}) << path;
    }

    TestCertificateAuthority other("Another CA");
    FakeHttpServer foreign(other.issueServer());
    foreign.serve("/api/PIN-12345/policies", "{}");
    messages->shown.clear();
    EXPECT_FALSE(x().GetSovComData(foreign.url("/api/PIN-12345/policies")));
    EXPECT_TRUE(foreign.requests().isEmpty());
    ASSERT_EQ(messages->shown.size(), 1);
    // The PIN is part of the address here, so an error text that quoted the address would reveal
    // it.
    EXPECT_FALSE(messages->last().contains("PIN-12345"));
}

// The unit list request: the service's criteria member first, asking for
// every unit with all its flags.
TEST(TrackingRequest, TheUnitListAsksForEveryUnit)
{
    const QJsonObject params = QJsonDocument::fromJson(kv::tracking::UnitsParams().toUtf8()).object();
    ASSERT_FALSE(params.isEmpty());
    QJsonObject criteria;  // the one member that is an object
    // Found by its type and not by its name; with a single object among the members their order
    // makes no difference.
    for (const QJsonValue v : params)
        if (v.isObject())
            criteria = v.toObject();
    EXPECT_EQ(criteria.value(QStringLiteral("itemsType")).toString(), QStringLiteral("avl_unit"));
    EXPECT_EQ(criteria.value(QStringLiteral("sortType")).toString(), QStringLiteral("sys_name"));
    // The same flags as in the request for one unit's position.
    EXPECT_EQ(params.value(QStringLiteral("flags")).toInt(), 16777215);
    EXPECT_EQ(params.value(QStringLiteral("to")).toInt(), 0);
    // Together with the checks above this pins the request down to the criteria and four plain
    // members.
    EXPECT_EQ(params.size(), 5);
}
