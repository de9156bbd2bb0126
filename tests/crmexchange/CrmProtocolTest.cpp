// The documents of the outside CRM's exchange without a database: requests
// as the service reads them, answers of every kind (authorisation, lists,
// adds, edits) read or refused, answers past the limits refused whole, the
// value conversions; and the connection against a fake service over HTTPS
// (session cookie, error statuses, a certificate of another authority, a
// plain http address refused, a reply that never comes).
#include "FakeCrm.h"

#include "crmexchange/CrmConnection.h"
#include "crmexchange/CrmLists.h"
#include "crmexchange/CrmProtocol.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::crmexchange;
using kv::test::FakeCrm;

TEST(CrmProtocol, RequestsCarryTheirActionStructureAndFields)
{
    // The builders are checked by parsing their output back, so escaping is tested as a round
    // trip: the password holds all five characters that XML reserves and has to come out
    // unchanged.
    const auto auth = ParseXml(AuthRequest(QStringLiteral("Иван"), QStringLiteral("a<&>\"'b")));
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->name, u"request");
    const XmlElement* a = auth->child(QStringLiteral("action"));
    ASSERT_TRUE(a);
    // Attributes are a list of name and value pairs. value(0) yields an empty pair when there are
    // none, so a missing attribute fails the comparison instead of reading past the end.
    EXPECT_EQ(a->attributes.value(0).second, u"auth");
    EXPECT_EQ(a->child(QStringLiteral("login"))->text, u"Иван");
    EXPECT_EQ(a->child(QStringLiteral("password"))->text, u"a<&>\"'b");

    const auto list = ParseXml(ListRequest(QStringLiteral("references.drivers"), {QStringLiteral("id"), QStringLiteral("name")}));
    const XmlElement* s = list->child(QStringLiteral("action"))->child(QStringLiteral("structure"));
    EXPECT_EQ(s->attributes.value(0), qMakePair(QStringLiteral("name"), QStringLiteral("references.drivers")));
    const XmlElement* f = s->child(QStringLiteral("fields"));
    ASSERT_EQ(f->children.size(), 2);
    EXPECT_EQ(f->children[0].name, u"id");
    // A list request names each wanted field by an element without text; the names alone tell the
    // service which columns to return.
    EXPECT_TRUE(f->children[1].text.isEmpty());

    // The first argument chooses the action: false gives "edit". The extra pairs become attributes
    // of the structure, placed after its own name, which is why "order" is expected at index 1.
    const auto edit = ParseXml(ChangeRequest(false, QStringLiteral("documents.payment_orders"), {{QStringLiteral("order"), QStringLiteral("77")}},
                                             {XmlElement::field(QStringLiteral("total"), QStringLiteral("1.5"))}));
    const XmlElement* ea = edit->child(QStringLiteral("action"));
    EXPECT_EQ(ea->attributes.value(0).second, u"edit");
    const XmlElement* es = ea->child(QStringLiteral("structure"));
    ASSERT_EQ(es->attributes.size(), 2);
    EXPECT_EQ(es->attributes[1], qMakePair(QStringLiteral("order"), QStringLiteral("77")));
}

TEST(CrmProtocol, AuthorisationAnswers)
{
    // When readable is false the reader returns no value at all, so kind and text in such rows are
    // only fillers and are not compared.
    struct Case {
        const char* body;
        bool readable;
        AuthAnswer::Kind kind;
        const char* text;
    };
    // An empty action or a bare response is still a readable answer, of kind Nothing. Another root
    // name, a document cut off midway or an empty body is unreadable. The two error rows differ
    // only in the code at the end of the text, and that alone separates AlreadyKnown from Refused.
    const Case cases[] = {
        {"<response><action><sess_id>abc</sess_id></action></response>", true, AuthAnswer::Session, "abc"},
        {"<response><action><error>Authorization error code 2</error></action></response>", true, AuthAnswer::AlreadyKnown, "Authorization error code 2"},
        {"<response><action><error>Authorization error code 1</error></action></response>", true, AuthAnswer::Refused, "Authorization error code 1"},
        {"<response><action/></response>", true, AuthAnswer::Nothing, ""},
        {"<response/>", true, AuthAnswer::Nothing, ""},
        {"<answer><action><sess_id>abc</sess_id></action></answer>", false, AuthAnswer::Nothing, ""},
        {"<response><action><sess_id>abc", false, AuthAnswer::Nothing, ""},
        {"", false, AuthAnswer::Nothing, ""},
    };
    for (const Case& c : cases) {
        const auto a = ReadAuthAnswer(QByteArray(c.body));
        EXPECT_EQ(a.has_value(), c.readable) << c.body;
        // A mismatch in readability has already been reported above; this condition keeps the
        // empty optional from being dereferenced.
        if (a && c.readable) {
            EXPECT_EQ(a->kind, c.kind) << c.body;
            EXPECT_EQ(a->text, QString::fromUtf8(c.text)) << c.body;
        }
    }
}

TEST(CrmProtocol, ListAnswersKeepWhatWasReadBeforeABrokenRecord)
{
    // This order sets the column order of every record read, whatever order the elements have in
    // the answer.
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("name")};
    struct Case {
        const char* body;
        int records;
        bool broken;
    };
    // The record elements may have different names (a, b) and unknown fields such as extra are
    // ignored. An empty body is an empty list here, not a broken one, unlike in the authorisation
    // answer. A record without its fields element, or lacking a requested field, sets broken: in
    // the fifth case the two records before it stay, in the sixth nothing came before it and the
    // count is 0.
    const Case cases[] = {
        {"<response><action><a><fields><id>1</id><name>Альфа</name><extra/></fields></a>"
         "<b><fields><name>Бета</name><id>2</id></fields></b></action></response>", 2, false},
        {"<response><action/></response>", 0, false},
        {"<response/>", 0, false},
        {"", 0, false},
        {"<response><action><a><fields><id>1</id><name>x</name></fields></a><a><fields><id>2</id><name>y</name></fields></a>"
         "<a/></action></response>", 2, true},
        {"<response><action><a><fields><id>1</id></fields></a></action></response>", 0, true},
        {"<other><action/></other>", 0, true},
        {"<response><action><a><fields><id>1</id>", 0, true},
    };
    for (const Case& c : cases) {
        const ListAnswer a = ReadListAnswer(QByteArray(c.body), fields);
        EXPECT_EQ(a.records.size(), c.records) << c.body;
        EXPECT_EQ(a.broken, c.broken) << c.body;
    }
    const ListAnswer good = ReadListAnswer(QByteArray(cases[0].body), fields);
    // The second record sends name before id, so this shows that values are placed by field name
    // and not by position.
    EXPECT_EQ(good.records[1], QStringList({QStringLiteral("2"), QStringLiteral("Бета")}));
}

TEST(CrmProtocol, AddAndEditAnswers)
{
    // Spaces around the number are accepted.
    EXPECT_EQ(ReadAddAnswer("<response><action><id> 42 </id></action></response>").kind, AddAnswer::Added);
    EXPECT_EQ(ReadAddAnswer("<response><action><id>42</id></action></response>").id, 42);
    // A well-formed answer without an id is NoId, kept apart from an answer that can't be
    // understood.
    EXPECT_EQ(ReadAddAnswer("<response><action><error>x</error></action></response>").kind, AddAnswer::NoId);
    // An id has to be a whole number with nothing after it, not negative, and within range:
    // 99999999999 is above 2147483647, the largest 32-bit signed value.
    for (const char* bad : {"<response><action><id>4x</id></action></response>", "<response><action><id>-3</id></action></response>",
                            "<response><action><id>99999999999</id></action></response>", "<response><action><id>", "nonsense"})
        EXPECT_EQ(ReadAddAnswer(bad).kind, AddAnswer::Unreadable) << bad;
    // Success is told by the mere presence of status inside structure, even with no text. A
    // structure without it means Refused, and no structure at all means Unreadable.
    EXPECT_EQ(ReadEditAnswer("<response><action><structure><status/></structure></action></response>"), EditAnswer::Done);
    EXPECT_EQ(ReadEditAnswer("<response><action><structure/></action></response>"), EditAnswer::Refused);
    EXPECT_EQ(ReadEditAnswer("<response><action/></response>"), EditAnswer::Unreadable);
    EXPECT_EQ(ReadEditAnswer("<html>502</html>"), EditAnswer::Unreadable);
}

TEST(CrmProtocol, AnswersPastTheLimitsAreRefusedWhole)
{
    QString why;
    ReplyLimits small;
    // The document nests five elements, one more than allowed.
    small.maxDepth = 4;
    EXPECT_FALSE(ParseXml("<a><b><c><d><e/></d></c></b></a>", &why, small));
    EXPECT_FALSE(why.isEmpty());
    // The limits go back to their defaults before each new one is lowered, so that only the limit
    // under test can cause the refusal.
    small = {};
    // The root counts too: a and its three children make four elements against a limit of three.
    small.maxElements = 3;
    EXPECT_FALSE(ParseXml("<a><b/><b/><b/></a>", &why, small));
    small = {};
    // The limit is inclusive: five characters are refused, and the four in the check after it
    // pass.
    small.maxText = 4;
    EXPECT_FALSE(ParseXml("<a>12345</a>", &why, small));
    EXPECT_TRUE(ParseXml("<a>1234</a>", &why, small));
    // A document type (and the entities it would declare) is refused.
    EXPECT_FALSE(ParseXml("<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]><a>&x;&x;</a>", &why));
    EXPECT_FALSE(ParseXml("<a/><b/>", &why));
    // A deep document from outside never goes past the depth limit.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<response>";
    EXPECT_FALSE(ParseXml(deep, &why));
    EXPECT_FALSE(ReadListAnswer(deep, {QStringLiteral("id")}).records.size());
}

TEST(CrmProtocol, ValueConversions)
{
    // An empty result stands for a date that can't be read. A time after the T is dropped and
    // outer spaces are ignored, but month and day need two digits, and the day has to exist in the
    // calendar, so 30 February gives nothing.
    const std::pair<const char*, const char*> dates[] = {
        {"2019-03-07", "07.03.2019"}, {"2019-03-07T10:15:00", "07.03.2019"}, {"2019-3-7", ""},
        {"0000-00-00", ""}, {" 2019-03-07", "07.03.2019"}, {"", ""}, {"2019-02-30", ""}};
    for (const auto& [in, out] : dates)
        EXPECT_EQ(RBSDateToText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(CollapseSpaces(QStringLiteral("  a   b  ")), u"a b");
    // Every comma is replaced, not just the first, and the result isn't checked to be a number.
    EXPECT_EQ(CommaToPoint(QStringLiteral("1,5,2")), u"1.5.2");
}

TEST(CrmLists, SplittingRules)
{
    EXPECT_EQ(PhoneMain(QStringLiteral("111\n222\n333")), u"111");
    // Everything after the first line is kept with its line breaks; a single line leaves the extra
    // part empty.
    EXPECT_EQ(PhoneExtra(QStringLiteral("111\n222\n333")), u"222\n333");
    EXPECT_EQ(PhoneExtra(QStringLiteral("111")), u"");
    EXPECT_EQ(InnOf(QStringLiteral("7712345678/771201001")), u"7712345678");
    EXPECT_EQ(KppOf(QStringLiteral("7712345678/771201001")), u"771201001");
    EXPECT_EQ(KppOf(QStringLiteral("7712345678")), u"");
    // Two spaces divide series from number on the first line; then come date, issuer and code, one
    // to a line.
    const PassportParts p = SplitPassport(QStringLiteral("4510  123456\n01.02.2010\nОВД Тверской\n770-001\n"));
    EXPECT_EQ(p.series, u"4510");
    EXPECT_EQ(p.number, u"123456");
    EXPECT_EQ(p.date, u"01.02.2010");
    EXPECT_EQ(p.issuer, u"ОВД Тверской");
    EXPECT_EQ(p.code, u"770-001");
    // With a single space there is no divider, so the whole line is taken as the number.
    EXPECT_EQ(SplitPassport(QStringLiteral("4510 123456")).number, u"4510 123456");
    EXPECT_EQ(SplitPassport(JoinPassport(p)).issuer, p.issuer);
    // Runs of spaces inside each part are collapsed before joining, so the double space between
    // series and number stays the only one and the text can be split again. The issuer x is given
    // before the date d here but is written after it.
    EXPECT_EQ(JoinPassport({QStringLiteral(" 45  10 "), QStringLiteral("12   34"), QStringLiteral("x"), QStringLiteral("d"), QStringLiteral("c")}),
              QStringLiteral("45 10  12 34\nd\nx\nc\n"));
    // 2.5 * 2 * 2 = 10, with a decimal comma both in the input and in the result, and two
    // decimals. An empty size counts as zero, while text that is not a number leaves the volume
    // empty.
    EXPECT_EQ(VehicleVolume(QStringLiteral("2,5"), QStringLiteral("2"), QStringLiteral("2")), u"10,00");
    EXPECT_EQ(VehicleVolume(QStringLiteral("2,5"), QStringLiteral("2"), QString()), u"0,00");
    EXPECT_EQ(VehicleVolume(QStringLiteral("abc"), QStringLiteral("2"), QStringLiteral("2")), u"");
}

// GoogleTest builds a new fixture for each test, so recorded requests, scripts and the session
// don't carry over. The service is declared before the connection and therefore outlives it. SetUp
// gives the right address and credentials, and the tests spoil just what they need.
class CrmConnectionTest : public ::testing::Test {
protected:
    FakeCrm crm;
    CrmConnection c;
    void SetUp() override
    {
        c.Url = crm.url();
        c.Authorization.Login = crm.login;
        c.Authorization.Password = crm.password;
    }
};

TEST_F(CrmConnectionTest, SessionCookieCarriesTheListAfterAuthorisation)
{
    crm.add(QStringLiteral("references.employees"), {{QStringLiteral("id"), QStringLiteral("7")}, {QStringLiteral("name"), QStringLiteral("Петров")}});
    // Authorize returns an error description on failure and nothing on success, so false is the
    // good outcome.
    EXPECT_FALSE(c.Authorize());
    EXPECT_EQ(c.Authorization.Sess_id, u"s-42");
    const QByteArray answer = c.Post(ListRequest(QStringLiteral("references.employees"), {QStringLiteral("id"), QStringLiteral("name")}), false);
    const ListAnswer a = ReadListAnswer(answer, {QStringLiteral("id"), QStringLiteral("name")});
    ASSERT_EQ(a.records.size(), 1);
    EXPECT_EQ(a.records[0][1], u"Петров");
    const auto reqs = crm.requests();
    // Exactly two requests are expected, the authorisation and then the list; the assertion also
    // guards the indexes used below.
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_FALSE(reqs[0].withCookie);
    EXPECT_TRUE(reqs[1].withCookie);
    // No credentials in the list request.
    EXPECT_FALSE(reqs[1].xml.contains(crm.password.toUtf8()));
    EXPECT_EQ(reqs[0].contentType, "text/plain");
}

TEST_F(CrmConnectionTest, AuthorisationOutcomes)
{
    // Missing settings: no request.
    c.Url.clear();
    auto r = c.Authorize();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, u"Ошибка подключения");
    EXPECT_TRUE(crm.requests().isEmpty());
    // A wrong password is refused and clears the session.
    c.Url = crm.url();
    // An old session is put in first so that its clearing by the refusal can be seen.
    c.Authorization.Sess_id = QStringLiteral("old");
    c.Authorization.Password = QStringLiteral("wrong");
    r = c.Authorize();
    ASSERT_TRUE(r);
    // A refusal by the service comes without a title, unlike missing settings or an error status.
    EXPECT_TRUE(r->title.isEmpty());
    EXPECT_TRUE(c.Authorization.Sess_id.isEmpty());
    // "Already signed in" counts only while this connection holds a session.
    crm.setScript([](const test::CrmRequest&) {
        return FakeCrm::xml("<response><action><error>Authorization error code 2</error></action></response>");
    });
    // This depends on the step above having left Sess_id empty; with a session still held the same
    // answer would count as success.
    EXPECT_TRUE(c.Authorize());
    c.Authorization.Sess_id = QStringLiteral("held");
    EXPECT_FALSE(c.Authorize());
    // The answer brings no new id, so the held one has to stay as it was.
    EXPECT_EQ(c.Authorization.Sess_id, u"held");
    // An error status is told with its status line.
    crm.setScript([](const test::CrmRequest&) { return FakeCrm::xml("down", 503); });
    r = c.Authorize();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, u"Ошибка");
    EXPECT_TRUE(r->html.contains(QStringLiteral("503")));
    // An answer that is not XML fails.
    crm.setScript([](const test::CrmRequest&) { return FakeCrm::xml("<html>"); });
    EXPECT_TRUE(c.Authorize());
}

TEST_F(CrmConnectionTest, OnlyVerifiedHttpsIsUsed)
{
    // Plain http: refused before anything is sent.
    c.Url = QStringLiteral("http://127.0.0.1:%1/api/").arg(crm.server.port());
    try {
        c.Post(AuthRequest(QStringLiteral("a"), QStringLiteral("b")), false);
        FAIL() << "plain http was used";
    } catch (const CrmError& e) {
        // status() is true only for an error status sent by the service; a failure on this side of
        // the exchange leaves it false.
        EXPECT_FALSE(e.status());
        EXPECT_TRUE(e.html().contains(QStringLiteral("https://")));
    }
    // A server whose certificate comes from another authority.
    test::TestCertificateAuthority other(QStringLiteral("Another CA"));
    test::FakeHttpServer foreign(other.issueServer());
    c.Url = foreign.url(QStringLiteral("/api/"));
    EXPECT_THROW(c.Post(AuthRequest(QStringLiteral("a"), QStringLiteral("b")), false), CrmError);
    // The failed handshake may or may not leave an entry at the server, so either is accepted as
    // long as no request body, and with it no credentials, has arrived.
    EXPECT_TRUE(foreign.received().isEmpty() || foreign.received().first().body.isEmpty());
    // This also covers the plain http attempt, which was aimed at the port of this same service.
    EXPECT_TRUE(crm.requests().isEmpty());
}

TEST_F(CrmConnectionTest, ASlowServiceTimesOut)
{
    // The limit is static and shared by all connections. It is lowered only while quick is
    // constructed, which relies on the constructor taking it over, and is raised again at once so
    // that later connections don't get two seconds.
    CrmConnection::TimeoutSeconds = 2;
    CrmConnection quick;
    CrmConnection::TimeoutSeconds = 100;
    quick.Url = crm.url();
    crm.setScript([](const test::CrmRequest&) {
        test::FakeAnswer a;
        a.mode = test::FakeAnswer::Mode::Silent;
        return a;
    });
    try {
        quick.Post(AuthRequest(QStringLiteral("a"), QStringLiteral("b")), false);
        FAIL() << "no time-out";
    } catch (const CrmError& e) {
        EXPECT_FALSE(e.status());
        EXPECT_EQ(e.title(), u"Ошибка подключения");
    }
}

// An answer that breaks off after its status line (the body shorter than it
// announced, or the connection dropped) was told as an error status of the
// service with the text "HTTP/1.1 200 OK". It is a failure to read the
// answer: told with its reason, and not as the service's refusal.
TEST_F(CrmConnectionTest, AnAnswerCutShortIsToldAsUnreadNotAsAnErrorStatus)
{
    // The body is a complete, valid answer and only its delivery is cut, so the failure has to
    // come from the transfer and not from reading the XML.
    crm.setScript([](const test::CrmRequest&) {
        test::FakeAnswer a = FakeCrm::xml("<response><action><id>77</id></action></response>");
        a.mode = test::FakeAnswer::Mode::CutShort;
        return a;
    });
    try {
        c.Post(AuthRequest(QStringLiteral("a"), QStringLiteral("b")), false);
        FAIL() << "a cut answer was taken";
    } catch (const CrmError& e) {
        EXPECT_FALSE(e.status());
        EXPECT_FALSE(e.html().contains(QStringLiteral("200 OK"))) << e.html().toStdString();
        EXPECT_TRUE(e.html().contains(QStringLiteral("не полностью"))) << e.html().toStdString();
    }
    // An error status stays one, with its status line.
    crm.setScript([](const test::CrmRequest&) { return FakeCrm::xml("down", 503); });
    // The same connection is used again after the failed exchange, so this also shows that a cut
    // answer doesn't spoil the next request.
    try {
        c.Post(AuthRequest(QStringLiteral("a"), QStringLiteral("b")), false);
        FAIL() << "an error status was taken";
    } catch (const CrmError& e) {
        EXPECT_TRUE(e.status());
        EXPECT_TRUE(e.html().contains(QStringLiteral("503")));
    }
}
