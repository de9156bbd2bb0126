/*
 * Checks the HTTP client, the file download built on it, the checksum reader and the helper that
 * waits for work without blocking timers. Most tests script a local fake server by path or by a
 * handler, send requests through a client, then look both at the result and at what the server
 * received. The https cases issue their own certificates, so no outside host is needed. Each test
 * builds its own servers and clients; the wait indicator is process-wide, so the test that sets it
 * also clears it.
 */
#include "platform/net/Download.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Waiting.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using kv::net::DownloadCheck;
using kv::net::DownloadFile;
using kv::net::HttpClient;
using kv::net::HttpOptions;
using kv::net::HttpRequest;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;
using kv::test::TempDir;
using kv::test::TestCertificateAuthority;

namespace {

// Limits of two seconds let a test that expects a failure end soon. An empty caFile names no
// authority of its own, which the certificate test uses as a case.
HttpOptions quickOptions(const QString& caFile = {})
{
    HttpOptions o;
    o.connectTimeoutSeconds = 2;
    o.timeoutSeconds = 2;
    o.caFile = caFile;
    return o;
}

// Sets the fields by name and leaves the headers at their default. The mode lets a test ask for an
// answer that never comes (Silent) or breaks off early (CutShort).
FakeAnswer answerOf(int status, const QByteArray& body, FakeAnswer::Mode mode = FakeAnswer::Mode::Normal)
{
    FakeAnswer a;
    a.status = status;
    a.body = body;
    a.mode = mode;
    return a;
}

}  // namespace

TEST(HttpClient, GetsABodyAndTellsErrorStatuses)
{
    FakeHttpServer server;
    server.serve("/update/blank/TN.xls", "blank content");
    server.serve("/gone", "moved", 301);
    server.serve("/bad", "{\"error\":\"нет полиса\"}", 400);

    const auto ok = HttpClient().get(server.url("/update/blank/TN.xls"));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, QByteArray("blank content"));
    // "blank content" is 5 + 1 + 7 = 13 bytes.
    EXPECT_EQ(ok.contentLength, 13);

    // Nothing is served at /missing, which the fake server answers with 404. The 301 is served
    // with no target given, and counts as a failure like the 404.
    for (const char* path : {"/missing", "/gone"}) {
        const auto r = HttpClient().get(server.url(path));
        EXPECT_FALSE(r.ok) << path;
        EXPECT_FALSE(r.error.isEmpty());
    }
    // An error answer keeps its body and its status line for the message.
    const auto bad = HttpClient().get(server.url("/bad"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.statusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(QString::fromUtf8(bad.body), "{\"error\":\"нет полиса\"}");
    EXPECT_EQ(HttpClient().get(server.url("/missing")).status, 404);
    // One request for each get: the blank, /missing, /gone, /bad and /missing again. A client that
    // silently repeated a failed request would make this more than five.
    EXPECT_EQ(server.requests().size(), 5);
}

TEST(HttpClient, RefusesOtherSchemesAndTooLargeAnswers)
{
    FakeHttpServer server;
    server.serve("/big", QByteArray(4096, 'x'));
    for (const QString& url : {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("not a url")}) {
        const auto r = HttpClient().get(url);
        EXPECT_FALSE(r.ok) << url.toStdString();
        // Status 0 means that no HTTP answer was received, as opposed to an error status sent by a
        // server.
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    HttpOptions small;
    // The body of 4096 bytes is over this limit of 1000. The result then has no body at all, not
    // the first 1000 bytes, so a caller can't take a part for the whole.
    small.maxBytes = 1000;
    const auto r = HttpClient(small).get(server.url("/big"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
}

TEST(HttpClient, NoAnswerATimeOutAndACutAnswerAreFailures)
{
    // A port that nobody listens on any more.
    quint16 port = 0;
    {
        QTcpServer s;
        // Port 0 lets the system choose a free port. It is read while the server still listens;
        // the end of the block closes the server, so the connection below is refused.
        s.listen(QHostAddress::LocalHost, 0);
        port = s.serverPort();
    }
    const auto none = HttpClient(quickOptions()).get(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.status, 0);
    EXPECT_FALSE(none.error.isEmpty());

    FakeHttpServer server;
    server.answer("GET", "/silent", answerOf(200, "never", FakeAnswer::Mode::Silent));
    server.answer("GET", "/cut", answerOf(200, "half of it", FakeAnswer::Mode::CutShort));
    const auto silent = HttpClient(quickOptions()).get(server.url("/silent"));
    EXPECT_FALSE(silent.ok);
    EXPECT_TRUE(silent.timedOut);
    // A long exchange may take its time, but not stand still.
    HttpOptions patient = quickOptions();
    // The whole exchange may take ten minutes here, so only the stall limit of one second can end
    // it in reasonable time. This tells the two limits apart.
    patient.timeoutSeconds = 600;
    patient.stallTimeoutSeconds = 1;
    const auto stalled = HttpClient(patient).get(server.url("/silent"));
    EXPECT_FALSE(stalled.ok);
    EXPECT_TRUE(stalled.timedOut);
    const auto cut = HttpClient(quickOptions()).get(server.url("/cut"));
    EXPECT_FALSE(cut.ok);
    // A broken connection is told from a time-out, and the half that did arrive is not handed to
    // the caller.
    EXPECT_FALSE(cut.timedOut);
    EXPECT_TRUE(cut.body.isEmpty());
}

TEST(HttpClient, VerifiesCertificatesAgainstTheTrustedAuthority)
{
    TempDir dir;
    // Only the certificate of this authority is written to the trusted file. The second authority
    // is built the same way, so its server differs from the good one in who signed it.
    TestCertificateAuthority ca;
    TestCertificateAuthority other(QStringLiteral("Another CA"));
    const QString trusted = ca.writeCertificate(dir.path());

    FakeHttpServer good(ca.issueServer());
    FakeHttpServer foreign(other.issueServer());
    FakeHttpServer self(TestCertificateAuthority::selfSigned());
    for (FakeHttpServer* s : {&good, &foreign, &self})
        s->serve("/x", "secret");

    const auto ok = HttpClient(quickOptions(trusted)).get(good.url("/x"));
    EXPECT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.body, "secret");

    struct Case {
        const char* what;
        FakeHttpServer* server;
        // An empty name stands for the system's own authorities. The good server must fail there,
        // because the system does not know the authority made for this test: leaving the option
        // empty does not turn verification off.
        QString caFile;
    } cases[] = {
        {"another authority", &foreign, trusted},
        {"signed by itself", &self, trusted},
        {"the system's authorities", &good, QString()},
    };
    for (const Case& c : cases) {
        const auto r = HttpClient(quickOptions(c.caFile)).get(c.server->url("/x"));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.body.isEmpty()) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
    }
    // The exchange ends in the TLS handshake, before the request is sent, so these servers don't
    // even see the path asked for.
    EXPECT_TRUE(foreign.requests().isEmpty());
    EXPECT_TRUE(self.requests().isEmpty());
}

TEST(HttpClient, PostsFormsJsonAndMultipartWithBasicAuthentication)
{
    FakeHttpServer server;
    server.setHandler([](const kv::test::FakeRequest&) { return FakeAnswer{200, "ok", {}, {}}; });
    HttpClient client;

    // The value holds an ampersand, quotes, spaces and Cyrillic letters, all of which the encoding
    // must carry without breaking the pair apart.
    auto form = HttpRequest::PostForm(server.url("/form"), {{"svc", "token/login"}, {"params", "{\"a\":\"б & в\"}"}});
    EXPECT_TRUE(client.send(form).ok);
    auto json = HttpRequest::PostJson(server.url("/json"), "{\"x\":1}");
    json.user = "агент";
    // Basic authentication splits the pair at its first colon, so a password may hold one while a
    // user name may not. Here "агент:p:w" still reads as user "агент" and password "p:w".
    json.password = "p:w";
    EXPECT_TRUE(client.send(json).ok);
    auto multi = HttpRequest::PostMultipart(server.url("/multi"),
                                            {{"xml", "<a/>", "запрос.xml", "text/xml"}, {"field", "значение", {}, {}}});
    EXPECT_TRUE(client.send(multi).ok);
    EXPECT_TRUE(client.head(server.url("/head")).ok);

    const auto got = server.received();
    // Stops the test before got[0] to got[3] are read from a shorter list. The requests were sent
    // one after another, so the indexes follow the order of sending.
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_TRUE(got[0].headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
    // Form encoding may write a space as "+". It is turned back before the percent codes are
    // decoded; the other way round, a real plus sent as %2B would become a space too. The replace
    // works on a copy, so the body counted next is unchanged.
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray(got[0].body).replace('+', ' ')),
              "svc=token/login&params={\"a\":\"б & в\"}");
    EXPECT_EQ(got[0].body.count('&'), 1);  // the "&" of the value is encoded
    EXPECT_EQ(got[1].body, "{\"x\":1}");
    EXPECT_TRUE(got[1].headers.value("content-type").startsWith("application/json"));
    EXPECT_EQ(got[1].headers.value("authorization"), "Basic " + QByteArray("агент:p:w").toBase64());
    EXPECT_TRUE(got[2].headers.value("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_TRUE(got[2].body.contains(QByteArray("filename=\"запрос.xml\"")));
    EXPECT_TRUE(got[2].body.contains(QByteArray("значение")));
    EXPECT_EQ(got[3].method, "HEAD");
    EXPECT_FALSE(got[0].headers.contains("authorization"));
}

// A PUT without a body (the insurer's confirmation of a claim) still says
// its body is empty: servers may refuse a PUT without a length (411).
TEST(HttpClient, AnEmptyPutTellsItsLength)
{
    FakeHttpServer server;
    server.setHandler([](const kv::test::FakeRequest&) { return FakeAnswer{200, "ok", {}, {}}; });
    HttpClient client;
    // Starting from a GET gives a request with no body; changing the method alone then makes it
    // the empty PUT.
    HttpRequest put = HttpRequest::Get(server.url("/claim"));
    put.method = "PUT";
    EXPECT_TRUE(client.send(put).ok);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].method, "PUT");
    EXPECT_EQ(got[0].headers.value("content-length"), "0");
    EXPECT_TRUE(got[0].body.isEmpty());
}

TEST(HttpClient, KeepsCookiesPerClient)
{
    FakeHttpServer server;
    server.setHandler([](const kv::test::FakeRequest& r) {
        // The Cookie header is echoed as the body, so each client can read from the answer what it
        // sent.
        FakeAnswer a{200, r.headers.value("cookie"), {}, {}};
        if (r.path == "/login")
            a.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")));
        return std::optional<FakeAnswer>(a);
    });
    HttpClient one;
    HttpClient two;
    EXPECT_TRUE(one.get(server.url("/login")).ok);
    // Only the name and value go back to the server; "Path=/" is an instruction to the client
    // about where the cookie applies.
    EXPECT_EQ(one.get(server.url("/data")).body, "session=abc");
    EXPECT_EQ(two.get(server.url("/data")).body, "");
    one.clearCookies();
    EXPECT_EQ(one.get(server.url("/data")).body, "");
}

TEST(HttpClient, NeverFollowsARedirectFromHttpsToPlainHttp)
{
    TempDir dir;
    TestCertificateAuthority ca;
    FakeHttpServer secure(ca.issueServer());
    FakeHttpServer plain;
    const auto redirect = [](const QString& to) {
        FakeAnswer a{302, "moved", {}, {}};
        a.headers.append(qMakePair(QByteArray("Location"), to.toUtf8()));
        return a;
    };
    // The handlers take both servers by reference and build addresses from them, so both servers
    // must exist before either handler runs.
    secure.setHandler([&](const kv::test::FakeRequest& r) -> std::optional<FakeAnswer> {
        if (r.path == "/login") {
            FakeAnswer a{200, "ok", {}, {}};
            // The cookie carries no Secure attribute, so its own rules don't keep it to https. The
            // refusal of the redirect has to do that.
            a.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=secret; Path=/")));
            return a;
        }
        if (r.path == "/to-plain")
            return redirect(plain.url("/x"));
        if (r.path == "/to-secure")
            return redirect(secure.url("/x"));
        return FakeAnswer{200, "secure " + r.headers.value("cookie"), {}, {}};
    });
    plain.setHandler([&](const kv::test::FakeRequest& r) -> std::optional<FakeAnswer> {
        if (r.path == "/to-secure")
            return redirect(secure.url("/x"));
        return FakeAnswer{200, "plain " + r.headers.value("cookie"), {}, {}};
    });
    HttpOptions o = quickOptions(ca.writeCertificate(dir.path()));
    // Redirects are switched on, so the refusal below comes from the step down to http and not
    // from redirects being off.
    o.followRedirects = true;
    HttpClient client(o);
    // The login must come first: without a stored cookie the later checks would have nothing to
    // show.
    ASSERT_TRUE(client.get(secure.url("/login")).ok);

    // Off https: refused before anything is sent, the cookie above all.
    auto r = client.get(secure.url("/to-plain"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(plain.received().isEmpty());
    // The same step down with a body and credentials, which must not reach the plain server
    // either.
    auto form = HttpRequest::PostForm(secure.url("/to-plain"), {{"inn", "7701234567"}});
    form.user = "user";
    form.password = "secret";
    EXPECT_FALSE(client.send(form).ok);
    EXPECT_TRUE(plain.received().isEmpty());

    // Within https, and from http up to https, the redirect is followed.
    r = client.get(secure.url("/to-secure"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, "secure session=secret");
    r = client.get(plain.url("/to-secure"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // The first word tells which server answered last, the rest which cookie it was given.
    EXPECT_EQ(r.body, "secure session=secret");
}

TEST(Download, SavesOnlyAWholeCheckedFile)
{
    TempDir dir;
    const QByteArray program(100000, 'k');
    const QByteArray sum = QCryptographicHash::hash(program, QCryptographicHash::Sha256);
    FakeHttpServer server;
    server.serve("/ok", program);
    server.answer("GET", "/cut", answerOf(200, program.left(5000), FakeAnswer::Mode::CutShort));
    server.serve("/empty", "");
    server.serve("/missing", "", 404);
    const QString target = dir.file("Kalvaro.new");
    // A file already stands at the target, so each failed download can be seen to leave it alone.
    dir.write("Kalvaro.new", "earlier");

    // The order matters: the one successful case is last, because it replaces the "earlier"
    // content that the failed ones expect. The size 99999 is one short of the 100000 bytes served,
    // and the 32 bytes of "x" have the length of a SHA-256 sum but not its value.
    struct Case {
        const char* path;
        DownloadCheck check;
        bool ok;
    } cases[] = {
        {"/cut", {}, false},
        {"/empty", {}, false},
        {"/missing", {}, false},
        {"/ok", {99999, {}}, false},
        {"/ok", {-1, QByteArray(32, 'x')}, false},
        {"/ok", {100000, sum}, true},
    };
    for (const Case& c : cases) {
        qint64 lastProgress = 0;
        const auto r = DownloadFile(HttpClient(quickOptions()), server.url(c.path), target, c.check,
                                    [&](qint64 n, qint64) {
                                        lastProgress = n;
                                        return true;
                                    });
        EXPECT_EQ(r.ok, c.ok) << c.path << " " << r.error.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(r.error.isEmpty()) << c.path;
            EXPECT_EQ(dir.read("Kalvaro.new"), "earlier") << c.path;  // left as it was
        } else {
            EXPECT_EQ(dir.read("Kalvaro.new"), program);
            EXPECT_EQ(lastProgress, program.size());
        }
    }
    // No partial file under another name is left beside the target after the failures or the
    // success.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Kalvaro.new"});
}

TEST(Download, StopsWhenTheProgressSaysSo)
{
    TempDir dir;
    FakeHttpServer server;
    server.serve("/ok", QByteArray(200000, 'k'));
    // Returning false stops the download. This callback agrees while nothing has arrived and
    // refuses at the first report of any bytes.
    const auto r = DownloadFile(HttpClient(), server.url("/ok"), dir.file("x"), {},
                                [](qint64 n, qint64) { return n == 0; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFile::exists(dir.file("x")));
}

TEST(Download, ReadsAChecksumAsSha256sumWritesIt)
{
    const QByteArray hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    // The reader returns raw bytes, hence the toHex. That writes lower case, so the upper-case sum
    // below compares equal to the same text.
    EXPECT_EQ(kv::net::ParseSha256(hex + "  Kalvaro.exe\n").toHex(), hex);
    EXPECT_EQ(kv::net::ParseSha256(hex.toUpper()).toHex(), hex);
    // Nothing, text that isn't hexadecimal, 63 digits, 65 digits, and 64 characters that aren't
    // digits. The 65 must be refused, not cut to the first 64.
    for (const QByteArray& bad : QList<QByteArray>{QByteArray(), "xyz", hex.left(63), hex + "0", QByteArray(64, 'g')})
        EXPECT_TRUE(kv::net::ParseSha256(bad).isEmpty()) << bad.constData();
}

TEST(Waiting, RunsTheWorkWhileTimersGoOn)
{
    int ticks = 0;
    bool sawWaiting = false;
    QTimer timer;
    // The timer belongs to this thread, so its handler can run only if events are still processed
    // here while the work is going on.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        sawWaiting = sawWaiting || kv::net::IsWaiting();
    });
    timer.start(5);
    QList<bool> busy;
    kv::net::SetWaitIndicator([&](bool b) { busy << b; });
    EXPECT_FALSE(kv::net::IsWaiting());
    const int r = kv::net::Waiting<int>([&] {
        // The sleep blocks the thread it runs in. With a tick due every 5 ms, 200 ms leave room
        // for many, but only one is required, since timing varies with the load of the machine.
        QThread::msleep(200);
        return 42;
    });
    EXPECT_EQ(r, 42);
    EXPECT_GT(ticks, 0);  // the interface thread went on
    EXPECT_TRUE(sawWaiting);
    EXPECT_FALSE(kv::net::IsWaiting());
    // The indicator is told once at the start and once at the end. This is compared before the
    // throwing call below, which could add entries of its own.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    // An exception of the work reaches the caller with its type kept, and the waiting state is
    // cleared on that path as well.
    EXPECT_THROW(kv::net::RunWaiting([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_FALSE(kv::net::IsWaiting());
    // The indicator holds a reference to the local list, so it must be removed before the test
    // returns; a later wait would otherwise write to a list that no longer exists.
    kv::net::SetWaitIndicator({});
}
