// The freight exchange client against a fake exchange on 127.0.0.1: the
// token (personal before shared, kept in the secret store), a load offer and
// its refusals, a firm's summary and activity; what no answer, a malformed
// one, a huge one and a slow one do. The posting's rules, its dictionary
// look-ups and the posting of a stored order on both databases.
#include "FreightFixture.h"
#include "freight/AtiDictionary.h"
#include "freight/AtiExchange.h"
#include "freight/CargoPosting.h"
#include "freight/CounterpartyReport.h"
#include "platform/office/Spreadsheet.h"
#include "../journal/SampleOrders.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace kv;
using namespace kv::test;
using freight::AtiExchange;

namespace {

// Each case gets a fresh folder, dictionary, secret store and https server, with one AtiExchange
// wired to them through the context. User 1 is signed in, and no token is stored until a case
// calls StoreToken.
class Exchange : public DbTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the context opens its database with the parameters that
        // tdb() gives.
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.session().UserID = 1;
        ctx.setMessages(messages);
        ctx.setSecretStore(store);
        WriteAtiDictionary(dir.path());
        ctx.env().ProgramDir = dir.path() + u'/';
        server = std::make_unique<FakeHttpServer>(ca.issueServer());
        // The handler reads fake at each request, so a case may change a field such as postStatus
        // between two calls and needs no new handler.
        server->setHandler([this](const FakeRequest& r) { return fake.answer(r); });
        ctx.env().Settings.atiHost = server->url();
        ati = std::make_unique<AtiExchange>(ctx);
        // The server's certificate was issued by the test authority, so the client must be given
        // that authority's certificate to accept the https connection.
        ati->httpOptions.caFile = ca.writeCertificate(dir.path());
        // Two seconds keep the case with a silent server short; that case relies on them for its
        // own limit.
        ati->httpOptions.connectTimeoutSeconds = 2;
        ati->httpOptions.timeoutSeconds = 2;
    }
    void TearDown() override
    {
        // Taken down against the order of SetUp: the client goes before the server it talks to and
        // before the context's database closes, and the base comes last.
        ati.reset();
        server.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    freight::LoadOffer offer()
    {
        freight::LoadOffer o;
        o.dateFrom = "2026-12-20T00:00:00";
        o.dateTo = "2026-12-21T00:00:00";
        o.load = "1";
        o.unload = "500";
        o.cargo = "12";
        o.mass = "2";
        o.carType = "200";
        o.sum = "1234";
        return o;
    }

    // Members are destroyed from last to first, so their order matters: ati goes before the ctx it
    // was built on, server before the fake its handler reads, and the folder outlives them all.
    TempDir dir;
    TestCertificateAuthority ca;
    FakeExchange fake;
    std::unique_ptr<FakeHttpServer> server;
    // The messages and the store are shared pointers because the cases keep reading them after the
    // context has been given them.
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    AppContext ctx;
    std::unique_ptr<AtiExchange> ati;
};
// A TEST_P case does not run until its suite is instantiated, so this line is what makes the cases
// below run.
KV_INSTANTIATE_DB_TEST(Exchange);

}  // namespace

TEST_P(Exchange, APersonalTokenGoesBeforeTheSharedOne)
{
    // The flag tells the kinds apart: false stores the shared token, true the personal one. The
    // fake exchange does not know this token and answers 401, so the loading fails and leaves the
    // account name empty.
    ASSERT_TRUE(ati->StoreToken("shared-token-000", false));
    EXPECT_FALSE(ati->LoadAutorization());
    EXPECT_FALSE(ati->Personal);
    EXPECT_EQ(ati->AccountName, "");

    // The wrong shared token is still stored, so a successful loading proves that the personal one
    // was tried first.
    ASSERT_TRUE(ati->StoreToken(QString::fromLatin1(fake.token), true));
    EXPECT_TRUE(ati->LoadAutorization());
    EXPECT_TRUE(ati->Personal);
    EXPECT_EQ(ati->AccountName, QStringLiteral("ООО Ромашка"));
    // The tokens live in the secret store, never in the database.
    EXPECT_EQ(store->service("KalvaroToken_1"), QString::fromLatin1(fake.token));
    EXPECT_EQ(store->service("KalvaroToken"), "shared-token-000");

    // Another user without a token of his own uses the shared one.
    ctx.session().UserID = 2;
    ati->StoreToken(QString::fromLatin1(fake.token), false);
    EXPECT_TRUE(ati->LoadAutorization());
    EXPECT_FALSE(ati->Personal);
    // Signing out: an empty token forgets the kind's token.
    ati->StoreToken(QString(), false);
    EXPECT_FALSE(store->service("KalvaroToken"));
    EXPECT_FALSE(ati->LoadAutorization());
    // Neither a refused token nor a missing one shows a message; the caller learns of it from the
    // result alone.
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->last().toStdString();
}

TEST_P(Exchange, ALoadOfferAndItsOutcomes)
{
    ati->StoreToken(QString::fromLatin1(fake.token), true);
    ASSERT_TRUE(ati->LoadAutorization());
    QByteArray clipboard;
    // The second argument receives the copy meant for the clipboard. An accepted offer must leave
    // it empty, as is checked below.
    EXPECT_TRUE(ati->NewGruz(offer(), &clipboard));
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Груз успешно добавлен</b>."));
    ASSERT_EQ(fake.postsMade().size(), 1);
    const FakeRequest sent = fake.postsMade().first();
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer " + fake.token);
    EXPECT_TRUE(sent.headers.value("content-type").startsWith("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    EXPECT_EQ(body["Payment"].toObject()["RateSum"].toInt(), 1234);
    EXPECT_TRUE(clipboard.isEmpty());

    // 202 is refused too although it is a 2xx status, since the offer was merged into another. For
    // 500 the message simply ends after the line breaks, with no reason. Only 400 and 403 hand out
    // a copy.
    const struct {
        int status;
        const char* reason;
        bool copied;
    } cases[] = {{202, "Груз был объединен с другим грузом.", false},
                 {400, "Ошибка валидации груза или десериализации тела запроса.", true},
                 {403, "Ошибка доступа.", true},
                 {409, "Имеется груз со схожими параметрами, добавление не происходит.", false},
                 {500, "", false}};
    for (const auto& c : cases) {
        fake.postStatus = c.status;
        // Both must be emptied on each round: the copy left by 403 would otherwise make 409 look
        // copied, and the count of messages would grow.
        clipboard.clear();
        messages->shown.clear();
        EXPECT_FALSE(ati->NewGruz(offer(), &clipboard)) << c.status;
        ASSERT_EQ(messages->shown.size(), 1) << c.status;
        EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка размещения"));
        EXPECT_EQ(messages->shown[0].html,
                  QStringLiteral("<b>Груз не был добавлен</b>.<br><br>") + QString::fromUtf8(c.reason));
        EXPECT_EQ(!clipboard.isEmpty(), c.copied) << c.status;
    }
}

// The exchange moved its address for offers (301 or 302): the offer goes on
// to the new address as the same POST with its body, so that "Груз успешно
// добавлен" means the offer was taken there. Before, the client went on with
// a GET, the new address answered its list, and the offer that never
// arrived was told as added. A 303 (the offer taken, its result elsewhere)
// is followed by a GET.
TEST_P(Exchange, AnOfferRedirectedGoesOnAsTheSamePost)
{
    ati->StoreToken(QString::fromLatin1(fake.token), true);
    ASSERT_TRUE(ati->LoadAutorization());
    QList<FakeRequest> arrived;
    QMutex mutex;
    server->setHandler([&](const FakeRequest& r) -> std::optional<FakeAnswer> {
        // Builds a redirect with a Location relative to the same server.
        const auto moved = [](int status, const QByteArray& to) {
            FakeAnswer a{status, {}, {}, {}};
            a.headers.append(qMakePair(QByteArray("Location"), to));
            return a;
        };
        if (r.method == "POST" && r.path == u"/loads")
            return moved(301, "/v2/loads");
        // This address leads to one that takes no offer: at /moved a POST gets 404, while a GET
        // would get 200. A client that changed the method would thus show a success here.
        if (r.method == "POST" && r.path == u"/old-loads")
            return moved(302, "/moved");
        if (r.method == "POST" && r.path == u"/taken")
            return moved(303, "/v2/loads/77");
        if (r.path.startsWith(u"/v2/loads") || r.path == u"/moved") {
            {
                // Only requests that reach a final address are kept, so one entry means that the
                // redirect was followed once and the offer was not sent twice.
                QMutexLocker lock(&mutex);
                arrived << r;
            }
            if (r.method == "POST" && r.path == u"/v2/loads")
                return FakeAnswer{200, R"({"id":77})", {}, {}};
            if (r.method == "GET")
                return FakeAnswer{200, "[]", {}, {}};
            return FakeAnswer{404, {}, {}, {}};
        }
        // Other paths keep their usual answers from the fake exchange.
        return fake.answer(r);
    });

    EXPECT_TRUE(ati->NewGruz(offer()));
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].method, "POST");
    EXPECT_EQ(arrived[0].path, u"/v2/loads");
    // The body is built again from the same offer, so equality shows that the redirect changed
    // none of its bytes. The token must travel on as well, or the new address could not tell whose
    // offer it is.
    EXPECT_EQ(arrived[0].body, freight::LoadOfferBody(offer()));
    EXPECT_EQ(arrived[0].headers.value("authorization"), "Bearer " + fake.token);
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Груз успешно добавлен</b>."));

    // Moved where no offer is taken: refused, never told as added.
    arrived.clear();
    messages->shown.clear();
    int code = 0;
    // Post is called directly because NewGruz does not let the case choose the path. The code it
    // gives back is that of the last answer, 404, and not the 302 on the way.
    ati->Post(QStringLiteral("old-loads"), ati->Token, freight::LoadOfferBody(offer()), &code);
    EXPECT_EQ(code, 404);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].method, "POST");

    // Taken, its result elsewhere: read with a GET.
    arrived.clear();
    // The 303 points to /v2/loads/77, and the GET there is answered with 200. The same POST sent
    // again would have got 404.
    ati->Post(QStringLiteral("taken"), ati->Token, freight::LoadOfferBody(offer()), &code);
    EXPECT_EQ(code, 200);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0].method, "GET");
    // Post itself shows nothing for either outcome, not even for the 404; the list has been empty
    // since it was cleared before the first of the two calls.
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(Exchange, AFirmCardAndItsActivity)
{
    ati->StoreToken(QString::fromLatin1(fake.token), false);
    freight::FirmSummary firm;
    // LoadAutorization was not called: Card finds the stored token itself. The fake knows only the
    // exact address with 7701234567, so Found also proves that the blanks around the INN were cut.
    EXPECT_EQ(ati->Card(" 7701234567 ", &firm), AtiExchange::Lookup::Found);
    EXPECT_EQ(firm.atiId, "4242");
    EXPECT_EQ(firm.fullName, QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(firm.passportReference, "https://exchange.test/passport/4242");

    EXPECT_EQ(ati->Card("", &firm), AtiExchange::Lookup::NoInn);
    EXPECT_EQ(messages->last(), QStringLiteral("<b>Отсутствует ИНН</b>, необходимый для запроса."));
    // For any other INN the fake answers 200 with an empty body, which must count as not found and
    // not as an error.
    EXPECT_EQ(ati->Card("5000000000", &firm), AtiExchange::Lookup::NotFound);
    EXPECT_EQ(messages->last(), QStringLiteral("Данные <b>не найдены</b>."));
    // An INN that is no number never reaches the address.
    server->clearRequests();
    EXPECT_EQ(ati->Card("77&inn=1", &firm), AtiExchange::Lookup::NotFound);
    for (const QString& r : server->requests())
        EXPECT_FALSE(r.contains("summary")) << r.toStdString();

    // GetCard makes two requests that depend on each other: the summary gives the code 4242, and
    // the activity is then asked under that code. The fake has figures at no other address, so
    // filled sums prove the chain.
    const AtiExchange::Figures f = ati->GetCard("7701234567");
    EXPECT_EQ(f.summary.city, QStringLiteral("Москва"));
    EXPECT_EQ(f.activity.sums[0], 15);  // "other": 10 + "5", "x" skipped
    EXPECT_EQ(f.activity.sums[2], 7);   // add_load
    EXPECT_EQ(f.activity.sums[9], 1);   // deals_declined: 2.5 skipped
    EXPECT_EQ(ati->GetCard("").summary.atiId, "");

    // Only the shared token was stored, so forgetting it leaves none. Card tells this by its
    // result, GetCard by a flag in the figures.
    ati->StoreToken(QString(), false);
    EXPECT_EQ(ati->Card("7701234567", &firm), AtiExchange::Lookup::NoToken);
    EXPECT_TRUE(ati->GetCard("7701234567").noToken);
}

TEST_P(Exchange, NoAnswerMalformedHugeAndSlow)
{
    ati->StoreToken(QString::fromLatin1(fake.token), true);
    // Malformed: the token counts as refused.
    server->setHandler([](const FakeRequest&) { return FakeAnswer{200, "<html>oops", {}, {}}; });
    EXPECT_FALSE(ati->LoadAutorization());
    EXPECT_TRUE(messages->shown.isEmpty());

    // Huge: more than an answer may hold is refused by the client.
    server->setHandler([](const FakeRequest&) {
        // The name has 6 * 1024 * 1024 = 6291456 letters. Unlike the malformed answer above, which
        // was silent, this one fails the request itself, and that is shown to the user.
        return FakeAnswer{200, R"({"FullFirmName":")" + QByteArray(6 * 1024 * 1024, 'a') + "\"}", {}, {}};
    });
    EXPECT_FALSE(ati->LoadAutorization());
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка"));

    // Slow: the request gives up after its time-out, and says so once.
    messages->shown.clear();
    server->setHandler([](const FakeRequest&) {
        FakeAnswer a;
        // The server takes the request and never answers, so only the client's own time-out can
        // end the call.
        a.mode = FakeAnswer::Mode::Silent;
        return a;
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(ati->NewGruz(offer()));
    // With the two-second time-outs from SetUp, ten seconds leave room for a slow machine but not
    // for a client that ignores its options.
    EXPECT_LT(t.elapsed(), 10000);
    ASSERT_EQ(messages->shown.size(), 1);
    // The title is not the "Ошибка размещения" of a refused offer: a request that got no answer is
    // told once as such, with no second message from the posting. The token must not get into the
    // text.
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка"));
    EXPECT_FALSE(messages->shown[0].html.contains(QString::fromLatin1(fake.token)));

    // Plain http carries no token; no address asks nothing.
    messages->shown.clear();
    // Nothing needs to listen there: the message names https, so the call is refused for its
    // scheme and not for a failed connection.
    ctx.env().Settings.atiHost = "http://127.0.0.1:1";
    EXPECT_FALSE(ati->NewGruz(offer()));
    EXPECT_TRUE(messages->last().contains("https://")) << messages->last().toStdString();
    ctx.env().Settings.atiHost.clear();
    EXPECT_FALSE(ati->NewGruz(offer()));
    EXPECT_EQ(messages->last(), QStringLiteral("Не указан <b>адрес сервиса</b> АТИ."));
}

TEST_P(Exchange, TheDictionaries)
{
    // The dictionary is opened from the folder SetUp filled, and the numbers expected below are
    // the rows written by WriteAtiDictionary.
    freight::AtiDictionary d(ctx.env().ProgramDir);
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("Тверь")), "500");
    EXPECT_EQ(d.ValueId(freight::kCarType, QStringLiteral("тент")), "200");
    // The quotes are part of the name looked for. If they got into the statement as SQL, the
    // condition would be true for each row and some ID would come back.
    EXPECT_EQ(d.ValueId(freight::kCargo, QStringLiteral("Мебель' or '1'='1")), "");
    // Two letters list nothing in the pickers; the hidden row never shows.
    EXPECT_EQ(d.Names(freight::kLoadCity, QStringLiteral("Мос")),
              QStringList({QStringLiteral("Мос"), QStringLiteral("Москва")}));
    EXPECT_EQ(d.Names(freight::kLoadCity, QStringLiteral("%")), QStringList());
    // A picker without a search text lists the whole table by name, not by ID: the three kinds
    // have the IDs 2, 1 and 3 in this order.
    EXPECT_EQ(d.Names(freight::kLoadKind), QStringList({"боковая", "верхняя", "задняя"}));
    // The first city of the table found in the address.
    EXPECT_EQ(d.GetCity(QStringLiteral("г. Москва, ул. Тверская, 1")), QStringLiteral("Москва"));
    EXPECT_EQ(d.GetCity(QStringLiteral("Тверь, пр. Ленина")), QStringLiteral("Тверь"));
    // The text comes back in its own small letters, not in the table's spelling.
    EXPECT_EQ(d.GetCity(QStringLiteral("москва")), QStringLiteral("москва"));
    EXPECT_EQ(d.GetCity(QString()), QString());
    // The constructor itself fails when the folder has no dictionary, so an object that exists has
    // its file open.
    EXPECT_THROW(freight::AtiDictionary(dir.path() + QStringLiteral("/none/")), db::DbError);
}

// The dictionaries' names are found whatever the case of the letters, as
// the pickers' other lists and the program's own searches find them: a city
// typed in small letters, a body type or a loading kind written with a
// capital as the order's vehicle type or kind names it.
TEST_P(Exchange, DictionaryNamesAreFoundWhateverTheirCase)
{
    freight::AtiDictionary d(ctx.env().ProgramDir);
    // "Мос" is shorter than the text and cannot match, and "Москва-Сити" is the hidden row, which
    // leaves one name.
    EXPECT_EQ(d.Names(freight::kLoadCity, QStringLiteral("моск")), QStringList({QStringLiteral("Москва")}));
    EXPECT_EQ(d.Names(freight::kUnloadCity, QStringLiteral("ТВЕР")), QStringList({QStringLiteral("Тверь")}));
    EXPECT_EQ(d.Names(freight::kLoadCity, QStringLiteral("ква-с")), QStringList());  // never the hidden row
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("тверь")), "500");
    EXPECT_EQ(d.ValueId(freight::kCarType, QStringLiteral("Тент")), "200");
    EXPECT_EQ(d.ValueId(freight::kLoadKind, QStringLiteral("Верхняя")), "1");
    EXPECT_EQ(d.ValueId(freight::kCargo, QStringLiteral("МЕБЕЛЬ")), "12");
    // Names matches a part of a name, ValueId only the whole: "Мебел" finds nothing here although
    // "ТВЕР" listed a city above. For the same reason "мос" is 77 and not the 1 of "Москва".
    EXPECT_EQ(d.ValueId(freight::kCargo, QStringLiteral("Мебел")), "");
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("мос")), "77");

    const QDate today(2026, 12, 16);
    // The same through a whole posting: PrepareOffer must turn names in another case into IDs and
    // report no error.
    freight::CargoPosting p;
    p.dateFrom = p.dateTo = today;
    p.load = QStringLiteral("москва");
    p.unload = QStringLiteral("Тверь");
    p.cargo = QStringLiteral("Мебель");
    p.mass = "2";
    p.carType = QStringLiteral("Тент");
    p.loadKind = QStringLiteral("Верхняя");
    p.sum = Money::fromKopecks(100000);
    QString error;
    const freight::LoadOffer o = freight::PrepareOffer(p, d, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.load, "1");
    EXPECT_EQ(o.carType, "200");
    EXPECT_EQ(o.loadKind, "1");
}

// Two entries that differ in Ё and Е are two places: a name typed with the
// letters of one of them in another case is that one, whichever of the two
// the table holds first; a name written with Е for Ё finds the only one.
TEST_P(Exchange, ANameDifferingInCaseOnlyGoesBeforeOneWithAnotherE)
{
    {
        const QString name = QStringLiteral("ati-extra");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.path() + QStringLiteral("/ati.api"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The pairs are stored in both orders, Е first (601, 602) and Ё first (801, 802), so a
        // search that takes the first loose match fails on one of them. "Орёл" has no twin.
        for (const auto& [id, city] : QList<QPair<int, QString>>{{601, QStringLiteral("Березовка")},
                                                                  {602, QStringLiteral("Берёзовка")},
                                                                  {801, QStringLiteral("Ёлкино")},
                                                                  {802, QStringLiteral("Елкино")},
                                                                  {900, QStringLiteral("Орёл")}}) {
            q.prepare(QStringLiteral("insert into cities (ID, ShortName) values (:id, :name)"));
            q.bindValue(QStringLiteral(":id"), id);
            q.bindValue(QStringLiteral(":name"), city);
            ASSERT_TRUE(q.exec());
        }
        // Qt wants no query or handle left on a connection when it is removed by name, so the
        // query is emptied, the file closed and the handle dropped first.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    freight::AtiDictionary d(ctx.env().ProgramDir);
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("Берёзовка")), "602");
    // 601 comes first and fits if Ё and Е are taken as one letter, yet the exact letters in
    // another case must win and give 602.
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("БЕРЁЗОВКА")), "602");
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("березовка")), "601");
    EXPECT_EQ(d.ValueId(freight::kUnloadCity, QStringLiteral("елкино")), "802");
    EXPECT_EQ(d.ValueId(freight::kUnloadCity, QStringLiteral("ЁЛКИНО")), "801");
    // No city is spelled with Е here, so the looser match applies and finds 900.
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("Орел")), "900");
    EXPECT_EQ(d.ValueId(freight::kLoadCity, QStringLiteral("ОРЁЛ")), "900");
}

TEST_P(Exchange, ThePostingRules)
{
    const QDate today(2026, 12, 16);
    // A posting that passes all the rules; the cases below change copies of it, so each message
    // has one cause.
    freight::CargoPosting p;
    p.dateFrom = today;
    p.dateTo = today;
    p.load = QStringLiteral("Москва");
    p.unload = QStringLiteral("Тверь");
    p.cargo = QStringLiteral("Мебель");
    p.mass = "1,5";
    p.carType = QStringLiteral("тент");
    p.sum = Money::fromKopecks(123499);
    EXPECT_EQ(freight::CheckPosting(p, today), "");
    const struct {
        // An empty message means that the posting passes. The rows stand on both sides of each
        // limit: a start on 14 February 2027 (60 days) passes and the 15th does not; an end on 25
        // December (9 days) passes and the 26th does not. Where the start moves ahead, the end
        // moves with it, so the period stays valid.
        std::function<void(freight::CargoPosting&)> change;
        const char* message;
    } cases[] = {
        {[&](auto& x) { x.dateFrom = today.addDays(-1); }, "Дата начала должна быть не меньше текущей даты."},
        {[&](auto& x) { x.dateFrom = x.dateTo = today.addDays(60); }, ""},
        {[&](auto& x) { x.dateFrom = x.dateTo = today.addDays(61); }, "Дата начала не должна быть больше 60 дней от текущей даты."},
        {[&](auto& x) { x.dateTo = today.addDays(-1); }, "Неверно задан период актуальности груза."},
        {[&](auto& x) { x.dateTo = today.addDays(9); }, ""},
        {[&](auto& x) { x.dateTo = today.addDays(10); }, "Дата окончания не должна быть больше 9 дней от даты начала."},
        {[](auto& x) { x.load.clear(); }, "Не заполнено поле: <b>Загрузка, город</b>."},
        {[](auto& x) { x.unload = " "; }, "Не заполнено поле: <b>Выгрузка, город</b>."},
        {[](auto& x) { x.cargo.clear(); }, "Не заполнено поле: <b>Груз</b>."},
        {[](auto& x) { x.mass.clear(); }, "Необходимо заполнить хотя бы одно из полей: <b>Вес</b> или <b>Объем</b>."},
        {[](auto& x) { x.mass = "1т"; }, "Неверно задано значение поля: <b>Вес</b>."},
        {[](auto& x) { x.carType.clear(); }, "Не заполнено поле: <b>Тип кузова</b>."},
        {[](auto& x) { x.sum = Money(); }, "Не заполнено поле: <b>Сумма</b>."},
    };
    for (const auto& c : cases) {
        freight::CargoPosting x = p;
        c.change(x);
        EXPECT_EQ(freight::CheckPosting(x, today), QString::fromUtf8(c.message)) << c.message;
    }

    freight::AtiDictionary d(ctx.env().ProgramDir);
    QString error;
    // Names become IDs and the decimal comma of "1,5" becomes a point. The sum of 123499 kopecks,
    // 1234.99 roubles, gives 1234 and is not rounded up to 1235. The packing was left empty, which
    // is allowed and gives no error.
    freight::LoadOffer o = freight::PrepareOffer(p, d, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.dateFrom, "2026-12-16T00:00:00");
    EXPECT_EQ(o.load, "1");
    EXPECT_EQ(o.cargo, "12");
    EXPECT_EQ(o.cargoText, "");
    EXPECT_EQ(o.mass, "1.5");
    EXPECT_EQ(o.sum, "1234");  // the kopecks are cut off
    EXPECT_EQ(o.pack, "");

    freight::CargoPosting free = p;
    // Cargo is the one field where an unknown name is no error: it goes as type 59 with the typed
    // words as its text.
    free.cargo = QStringLiteral("Рояль");
    o = freight::PrepareOffer(free, d, &error);
    EXPECT_EQ(o.cargo, "59");
    EXPECT_EQ(o.cargoText, QStringLiteral("Рояль"));

    // For the other fields a name the dictionary lacks is an error that names the field. Packing
    // and the two kinds may be empty, but not unknown.
    const struct {
        std::function<void(freight::CargoPosting&)> change;
        const char* message;
    } unknown[] = {
        {[](auto& x) { x.load = "Тула"; }, "Загрузка, город"},   {[](auto& x) { x.unload = "Тула"; }, "Выгрузка, город"},
        {[](auto& x) { x.carType = "кран"; }, "Тип кузова"},      {[](auto& x) { x.packing = "мешки"; }, "Комплектация"},
        {[](auto& x) { x.loadKind = "любая"; }, "Тип загрузки"},  {[](auto& x) { x.unloadKind = "любая"; }, "Тип выгрузки"},
    };
    for (const auto& c : unknown) {
        freight::CargoPosting x = p;
        c.change(x);
        // The same error text is used again on each round, so PrepareOffer must write it anew for
        // the message to name the right field.
        freight::PrepareOffer(x, d, &error);
        EXPECT_EQ(error, QStringLiteral("Не соответствует справочнику значение поля: <b>%1</b>.").arg(QString::fromUtf8(c.message)));
    }
}

TEST_P(Exchange, TheOrdersPosting)
{
    db::Database& db = ctx.db();
    // The order refers to its vehicle type by ID, so the type must be stored first.
    db::Query type(db, QStringLiteral("insert into ТС (Наименование) values ('тент')"));
    type.exec();
    const qint64 typeId = type.lastInsertId();
    const QDate today(2026, 12, 16);
    // Stores an order with its payment row and returns the order's ID. The last argument goes into
    // WrkNal, which comes back as the posting's pay type.
    auto order = [&](const QDateTime& start, const QDateTime& end, int nal) {
        db::Query q(db, QStringLiteral("insert into Заказы (НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, Груз, "
                                       "Вес, Объем, ТипЗагр, ТипВыгр, ТипТС_ID) values (:Н, :О, :З, :Р, :Г, :В, :Об, "
                                       ":ТЗ, :ТВ, :Т)"));
        q.bind("Н", start).bind("О", end).bind("З", QStringLiteral("г. Москва, ул. Тверская, 1"))
            .bind("Р", QStringLiteral("Тверь; склад 2")).bind("Г", QString(60, u'М')).bind("В", QStringLiteral("12,75"))
            .bind("Об", QStringLiteral("82")).bind("ТЗ", QStringLiteral("верхняя")).bind("ТВ", QStringLiteral("задняя"))
            .bind("Т", typeId).exec();
        const qint64 id = q.lastInsertId();
        db::Query pay(db, QStringLiteral("insert into Оплата (Заказ_ID, WrkNal, СуммаИсполнителю) values (:ID, :N, :S)"));
        pay.bind("ID", id).bind("N", nal).bind("S", 15000.5).exec();
        return id;
    };
    freight::AtiDictionary d(ctx.env().ProgramDir);
    // This order ran from 9 to 10 December, before today. CheckPosting would refuse a start in the
    // past, so the posting is moved to 16 and 17 December.
    const qint64 past = order(QDateTime(today.addDays(-7), QTime(9, 0)), QDateTime(today.addDays(-6), QTime(18, 0)), 2);
    freight::CargoPosting p = freight::ReadOrderPosting(db, past, today, d);
    EXPECT_EQ(p.dateFrom, today);
    EXPECT_EQ(p.dateTo, today.addDays(1));
    // Addresses are reduced to the city the dictionary finds in them, since the exchange takes
    // cities by ID.
    EXPECT_EQ(p.load, QStringLiteral("Москва"));
    EXPECT_EQ(p.unload, QStringLiteral("Тверь"));
    // The cargo of 60 letters is cut to 50, and the weight "12,75" loses its last digit instead of
    // being rounded to "12,8".
    EXPECT_EQ(p.cargo, QString(50, u'М'));
    EXPECT_EQ(p.mass, "12,7");
    EXPECT_EQ(p.volume, "82");
    EXPECT_EQ(p.carType, QStringLiteral("тент"));
    EXPECT_EQ(p.loadKind, QStringLiteral("верхняя"));
    // 15000.5 roubles are 1500050 kopecks: the half rouble is kept here and goes only when the
    // offer is prepared.
    EXPECT_EQ(p.sum.kopecks(), 1500050);
    EXPECT_EQ(p.payType, 2);

    // An order still ahead keeps its own dates, 19 and 20 December.
    const qint64 coming = order(QDateTime(today.addDays(3), QTime(9, 0)), QDateTime(today.addDays(4), QTime(9, 0)), 0);
    p = freight::ReadOrderPosting(db, coming, today, d);
    EXPECT_EQ(p.dateFrom, today.addDays(3));
    EXPECT_EQ(p.dateTo, today.addDays(4));
    EXPECT_EQ(p.payType, 0);
}

TEST_P(Exchange, TheCounterpartyReport)
{
    addSampleOrders(ctx.db());
    // The field holds the INN and the KPP with a slash between them; the look-up must get only the
    // part before it.
    db::Query(ctx.db(), QStringLiteral("update Клиенты set ИННКПП='7701234567/770101001' where ID=1")).exec();
    db::Query(ctx.db(), QStringLiteral("update Клиенты set ИННКПП='' where ID=2")).exec();
    db::Query p(ctx.db(), QStringLiteral("update Исполнители set Исполнитель=:N, ИспИННКПП='5000000000' where ID=1"));
    p.bind("N", QStringLiteral("ТК Север")).exec();
    db::Query(ctx.db(), QStringLiteral("update Заказы set OrderNum='' where ID=2")).exec();
    QStringList asked;
    // The report takes its look-up as a function, so no server is asked here. Each INN is noted,
    // and an unknown or empty one gets empty figures.
    const freight::FirmLookup lookup = [&](const QString& inn) {
        asked << inn;
        AtiExchange::Figures f;
        if (inn == u"7701234567") {
            f.summary.atiId = "4242";
            f.summary.claims = "2";
            f.summary.bad = "0";
            f.summary.score = "4.5";
            f.activity.sums[0] = 15;
            f.activity.sums[9] = 1;
        } else if (inn == u"5000000000") {
            f.summary.claims = "0";
        }
        return f;
    };
    office::Workbook wb = freight::BuildCounterpartyReport(ctx, {2, 1}, lookup);
    const office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("Сведения АТИ по контрагентам"));
    EXPECT_EQ(s.text({2, 4}), QStringLiteral("Код в АТИ"));
    EXPECT_EQ(s.text({2, 20}), QStringLiteral("Отказов от сделок\n(как перевозчик,\nему отказали)"));
    // Every firm is asked each time, the client's INN without its KPP.
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(asked.count("7701234567"), 1);
    EXPECT_EQ(asked.count("5000000000"), 2);
    EXPECT_EQ(asked.count(""), 1);
    // The rows follow the journal's sequence: the order of the statement.
    int clientRow = s.text({3, 3}) == QStringLiteral("Вега") ? 3 : 5;
    EXPECT_EQ(s.text({clientRow, 2}), QStringLiteral("Клиент"));
    EXPECT_EQ(s.text({clientRow + 1, 2}), QStringLiteral("Исполнитель"));
    EXPECT_EQ(s.text({clientRow + 1, 3}), QStringLiteral("ТК Север"));
    // The number's cell spans both rows of its order. The check comes first because the next line
    // reads through the result.
    ASSERT_TRUE(s.mergedArea({clientRow, 1}));
    EXPECT_EQ(s.mergedArea({clientRow, 1})->last.row, clientRow + 1);
    EXPECT_TRUE(s.text({clientRow, 1}).startsWith("1\n")) << s.text({clientRow, 1}).toStdString();
    EXPECT_EQ(s.text({clientRow, 4}), "4242");
    EXPECT_EQ(s.text({clientRow, 8}), "2");
    // A count of claims other than zero stands out in bold; 255 read as BGR is red.
    EXPECT_TRUE(s.font({clientRow, 8}).bold.value_or(false));
    EXPECT_EQ(s.font({clientRow, 8}).color, office::Color::fromBgr(255));
    EXPECT_FALSE(s.font({clientRow, 10}).bold.value_or(false));  // "0" is plain
    // The activity sums start at column 11, so sums[0] is here and sums[9] is in column 20. Column
    // 19 holds sums[8], which the look-up left at zero, and stays plain.
    EXPECT_EQ(s.text({clientRow, 11}), "15");
    EXPECT_TRUE(s.font({clientRow, 20}).bold.value_or(false));    // a declined deal
    EXPECT_FALSE(s.font({clientRow, 19}).bold.value_or(false));
    EXPECT_FALSE(s.font({clientRow + 1, 8}).bold.value_or(false));  // "0" claims
    // The order without a number shows its ID.
    const int other = clientRow == 3 ? 5 : 3;
    EXPECT_TRUE(s.text({other, 1}).startsWith("2\n")) << s.text({other, 1}).toStdString();
    EXPECT_EQ(s.text({other, 4}), "");  // no INN: nothing looked up
}
