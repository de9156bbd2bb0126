/*
 * Runs the FTP client, the SMTP sender and session, and the mail message builder against fake
 * servers on the loopback address, plus checks of the builder and name rules that need no server.
 * A test takes the port from its fake server, puts it in the client's options, acts, and then
 * compares the reported result with what the server holds: files under its root, the log of
 * commands, the messages received or the count of connections. Certificates come from an authority
 * made in the test, and the client trusts it only through the CA file named in its options. Built
 * mail is read back by Python's parser, so the builder is not judged by its own code.
 */
#include "platform/net/FtpClient.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"
#include "support/FakeMailAndFileServers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

using kv::net::FtpClient;
using kv::net::FtpFailure;
using kv::net::FtpOptions;
using kv::net::FtpTls;
using kv::net::SmtpOptions;
using kv::net::SmtpSecurity;
using kv::test::FakeFtpServer;
using kv::test::FakeSmtpServer;
using kv::test::TempDir;
using kv::test::TestCertificateAuthority;

namespace {

// The defaults suit a server without a certificate: TLS is tried and no CA file is named. The
// timeouts are finite, so a server that stops answering gives a failed result instead of a hung
// run.
FtpOptions ftpOptions(const FakeFtpServer& s, FtpTls tls = FtpTls::Try, const QString& caFile = {})
{
    FtpOptions o;
    o.host = "127.0.0.1";
    o.port = s.port();
    o.user = s.user();
    o.password = s.password();
    o.connectTimeoutSeconds = 5;
    o.timeoutSeconds = 10;
    o.tls = tls;
    o.caFile = caFile;
    return o;
}

// The message as Python's mail parser reads it: subject, text and the
// names and contents of the attachments, one per line.
QString parsedByPython(const QByteArray& data, const TempDir& dir)
{
    // The name is fixed, so a later call with the same directory overwrites the earlier message.
    dir.write("mail.eml", data);
    QProcess p;
    // The order of the output is what callers index into: subject, from, to, the body with HTML
    // preferred to plain text, then a name and a content for each attachment. Writing UTF-8 bytes
    // straight to the buffer keeps the result independent of the locale. The script writes once,
    // at its end, so an error before that leaves the output empty.
    p.start("/usr/bin/python3", {"-c", R"(
import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
out = [m['subject'], m['from'], m['to'], m.get_body(('html', 'plain')).get_content()]
for a in m.iter_attachments():
    out += [a.get_filename(), a.get_content().decode('utf-8') if isinstance(a.get_content(), bytes) else a.get_content()]
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)", dir.file("mail.eml")});
    p.waitForFinished(20000);
    // Bodies may carry CRLF line ends; without the CR, callers can split at '\n' and compare with
    // plain literals.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(u'\r');
}

}  // namespace

// An FTP server that offers TLS with a certificate of the tests' authority,
// and the options of a client that trusts it.
struct TlsFtp {
    // The order of the members matters: the authority issues the certificate, and the server is
    // started with a pointer to it. Members are destroyed in reverse, so the server goes before
    // the certificate it points to.
    TempDir dir;
    TestCertificateAuthority ca;
    kv::test::ServerCertificate cert = ca.issueServer();
    FakeFtpServer server{&cert};
    // Writes the authority's certificate into dir at each call and names that file as the one to
    // trust, so dir has to outlive the clients made from these options.
    FtpOptions options(FtpTls tls = FtpTls::Try) { return ftpOptions(server, tls, ca.writeCertificate(dir.path())); }
};

TEST(FtpClient, StoresLoadsRenamesListsAndDeletes)
{
    TlsFtp tls;
    const FakeFtpServer& server = tls.server;
    TempDir local;
    // 70021 bytes: 21 for the first line in UTF-8 with its CRLF, then 70000 of filler. The CRLF
    // and the Cyrillic letters would show a transfer that translates line ends or text.
    const QByteArray content = "Договор №1\r\n" + QByteArray(70000, 'x');
    local.write("src.docx", content);
    FtpClient ftp(tls.options());

    // A new folder with its missing parents.
    auto r = ftp.store(local.file("src.docx"), "/kv-files/17/", "Договор клиента.docx");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // root() is joined without a slash, so it has to end in one. Only the size is compared here;
    // the bytes are compared after the load below.
    EXPECT_EQ(QFile(server.root() + "kv-files/17/Договор клиента.docx").size(), content.size());
    // Again into the folder that exists now.
    EXPECT_TRUE(ftp.store(local.file("src.docx"), "/kv-files/17", "второй.docx").ok);

    r = ftp.list("/kv-files/17/");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The server's order of listing is not under test. After sorting by code unit the capital Д
    // (U+0414) comes before the small в (U+0432), which gives the expected list.
    r.names.sort();
    EXPECT_EQ(r.names, (QStringList{"Договор клиента.docx", "второй.docx"}));

    // The folder is given once, and both names are relative to it.
    r = ftp.rename("/kv-files/17/", "второй.docx", "третий.docx");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(QFile::exists(server.root() + "kv-files/17/третий.docx"));

    r = ftp.load("/kv-files/17/", "третий.docx", local.file("back.docx"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The renamed file was stored from the same source as the first one, so it must match content
    // byte for byte.
    EXPECT_EQ(local.read("back.docx"), content);

    r = ftp.remove("/kv-files/17/", "третий.docx");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(server.root() + "kv-files/17/третий.docx"));

    // Two levels in one call, with no file stored there to bring the folder into being.
    EXPECT_TRUE(ftp.makeDir("/kv-docs/5/").ok);
    EXPECT_TRUE(QDir(server.root() + "kv-docs/5").exists());
    // All of it over TLS: the password only after AUTH.
    const QStringList commands = server.commands();
    // first() needs a list that is not empty, so this has to stop the test rather than just record
    // a failure.
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_TRUE(commands.first().startsWith("AUTH")) << commands.first().toStdString();
}

TEST(FtpClient, NeverSendsThePasswordInClearToAServerWithoutTls)
{
    // Built without a certificate, so this server has no TLS to offer.
    FakeFtpServer plain;
    TempDir local;
    local.write("f.txt", "x");
    // "TLS when offered" with a password: the server offers none, so
    // nothing is sent after the refused AUTH.
    auto r = FtpClient(ftpOptions(plain, FtpTls::Try)).store(local.file("f.txt"), "/kv-files/", "f.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, FtpFailure::Connect);
    EXPECT_FALSE(r.error.isEmpty());
    // A second operation fails in the same way, because the refusal belongs to connecting and not
    // to storing.
    EXPECT_EQ(FtpClient(ftpOptions(plain, FtpTls::Try)).list("/").failure, FtpFailure::Connect);
    // The log now covers both refused attempts. It has to be read before the plain upload at the
    // end, which is allowed to log in.
    for (const QString& line : plain.commands()) {
        EXPECT_FALSE(line.startsWith("PASS")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("USER")) << line.toStdString();
    }
    EXPECT_FALSE(QFile::exists(plain.root() + "kv-files/f.txt"));

    // A password turns "try" into "required". The next checks clear only the password and keep the
    // user, which shows that the password decides; an explicit Required stays as it is.
    EXPECT_EQ(kv::net::EffectiveTls(ftpOptions(plain, FtpTls::Try)), FtpTls::Required);
    FtpOptions anonymous = ftpOptions(plain, FtpTls::Try);
    anonymous.password.clear();
    EXPECT_EQ(kv::net::EffectiveTls(anonymous), FtpTls::Try);
    EXPECT_EQ(kv::net::EffectiveTls(ftpOptions(plain, FtpTls::Required)), FtpTls::Required);

    // Plain FTP only when asked for by name.
    r = FtpClient(ftpOptions(plain, FtpTls::None)).store(local.file("f.txt"), "/kv-files/", "f.txt");
    // The same file and server work once TLS is switched off, so the refusals above came from the
    // TLS rule and not from the server or the path.
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(QFile::exists(plain.root() + "kv-files/f.txt"));
}

TEST(FtpClient, ReportsEveryFailure)
{
    TlsFtp tls;
    const FakeFtpServer& server = tls.server;
    TempDir local;
    local.write("f.txt", "x");
    local.write("keep.txt", "old");
    FtpClient ftp(tls.options());

    // A missing file: nothing written locally, the old file kept.
    auto r = ftp.load("/kv-files/", "нет.txt", local.file("keep.txt"));
    // Transfer means the login went through and the operation on the file itself failed; a refused
    // login is reported as Connect further down.
    EXPECT_EQ(r.failure, FtpFailure::Transfer);
    // The target existed before the load, so a client that opened or truncated it too early would
    // lose the old content here.
    EXPECT_EQ(local.read("keep.txt"), "old");
    EXPECT_EQ(ftp.remove("/kv-files/", "нет.txt").failure, FtpFailure::Transfer);
    EXPECT_EQ(ftp.rename("/kv-files/", "нет.txt", "да.txt").failure, FtpFailure::Transfer);
    // A missing folder has a kind of failure of its own, apart from a missing file.
    EXPECT_EQ(ftp.list("/нет/").failure, FtpFailure::Folder);
    // A folder that cannot be made: a file stands in its place.
    QFile(server.root() + "busy").open(QIODevice::WriteOnly);
    // The store has to create /busy/1 first, which is impossible below a regular file, so it ends
    // with Folder before any transfer.
    EXPECT_EQ(ftp.store(local.file("f.txt"), "/busy/1/", "f.txt").failure, FtpFailure::Folder);

    // A separate copy, so that ftp keeps the right password for the last check.
    FtpOptions wrong = tls.options();
    wrong.password = "неверный";
    EXPECT_EQ(FtpClient(wrong).store(local.file("f.txt"), "/kv-files/", "f.txt").failure, FtpFailure::Connect);
    EXPECT_EQ(FtpClient(wrong).load("/kv-files/", "f.txt", local.file("g.txt")).failure, FtpFailure::Connect);
    // The refused load must not leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(local.file("g.txt")));
    // The login is right and the remote folder is valid; only the source on this side is missing,
    // hence Local.
    EXPECT_EQ(ftp.store(local.file("нет.txt"), "/kv-files/", "f.txt").failure, FtpFailure::Local);
}

TEST(FtpClient, RefusesNamesWithAFolderPart)
{
    TempDir local;
    local.write("f.txt", "x");
    // No server at all: a refused name never reaches the network.
    FtpOptions o;
    // Nothing is expected to listen on port 1. A name that slipped past the check would therefore
    // end in Connect, and the comparison with BadName would fail.
    o.host = "127.0.0.1";
    o.port = 1;
    FtpClient ftp(o);
    // Both kinds of slash, the dot names, empty and blank names, and a line break. FTP commands
    // end at CRLF, so the last name, sent as it stands, would turn one command into two, the
    // second being "DELE x".
    for (const QString& name : {QStringLiteral("../f.txt"), QStringLiteral("a/f.txt"), QStringLiteral("..\\f.txt"),
                                QStringLiteral(".."), QStringLiteral("."), QStringLiteral(""), QStringLiteral(" "),
                                QStringLiteral("f\r\nDELE x")}) {
        EXPECT_EQ(ftp.store(local.file("f.txt"), "/kv-files/", name).failure, FtpFailure::BadName) << name.toStdString();
        EXPECT_EQ(ftp.load("/kv-files/", name, local.file("g.txt")).failure, FtpFailure::BadName);
        EXPECT_EQ(ftp.remove("/kv-files/", name).failure, FtpFailure::BadName);
        // The old name is valid here, so the refusal shows that the new name is checked as well.
        EXPECT_EQ(ftp.rename("/kv-files/", "f.txt", name).failure, FtpFailure::BadName);
    }
    // A folder must start with a slash and may hold no "..", no "." and no empty part, as in
    // "//x".
    for (const QString& folder : {QStringLiteral("/kv-files/../etc/"), QStringLiteral("kv-files/"),
                                  QStringLiteral("/kv-files//x/"), QStringLiteral("/kv-files/./")}) {
        EXPECT_EQ(ftp.store(local.file("f.txt"), folder, "f.txt").failure, FtpFailure::BadName) << folder.toStdString();
        EXPECT_EQ(ftp.list(folder).failure, FtpFailure::BadName);
    }
    // The rules must not catch ordinary names: blanks, dots inside the name, № and Cyrillic
    // letters are fine, and the root alone is a valid folder.
    EXPECT_TRUE(FtpClient::IsPlainName("Счёт №5 от 01.02.2024.pdf"));
    EXPECT_TRUE(FtpClient::IsPlainFolder("/"));
    EXPECT_TRUE(FtpClient::IsPlainFolder("/kv-files/12/"));
    EXPECT_FALSE(QFile::exists(local.file("g.txt")));
}

TEST(FtpClient, RefusesAServerWhoseCertificateIsNotTrusted)
{
    // The server offers TLS with a certificate of another authority: the
    // client that tries TLS refuses it rather than sending the password.
    TempDir dir;
    // The client is told to trust ca, while the server's certificate comes from other.
    TestCertificateAuthority ca;
    TestCertificateAuthority other("Another CA");
    const auto cert = other.issueServer();
    FakeFtpServer server(&cert);
    dir.write("f.txt", "через TLS");
    const auto r = FtpClient(ftpOptions(server, FtpTls::Try, ca.writeCertificate(dir.path())))
                       .store(dir.file("f.txt"), "/kv-files/", "g.txt");
    EXPECT_EQ(r.failure, FtpFailure::Connect);
    EXPECT_FALSE(QFile::exists(server.root() + "kv-files/g.txt"));
    // AUTH may stand in the log, since the certificate is only seen after it; PASS may not.
    for (const QString& line : server.commands())
        EXPECT_FALSE(line.startsWith("PASS")) << line.toStdString();
}

TEST(SmtpClient, ACyrillicMessageArrivesIntact)
{
    TempDir dir;
    TestCertificateAuthority ca;
    const auto cert = ca.issueServer();
    const QString caFile = ca.writeCertificate(dir.path());
    // One row for each way of connecting. The user goes to both the fake server and the client, so
    // the plain row has no name to log in with.
    struct Case {
        FakeSmtpServer::Mode mode;
        SmtpSecurity security;
        const char* user;
    } cases[] = {
        {FakeSmtpServer::Mode::Plain, SmtpSecurity::None, ""},
        {FakeSmtpServer::Mode::StartTls, SmtpSecurity::StartTls, "почта"},
        {FakeSmtpServer::Mode::Ssl, SmtpSecurity::Ssl, "почта"},
    };
    kv::net::MailMessage m;
    m.fromName = "Отдел логистики";
    m.fromAddress = "office@kalvaro.test";
    m.to = {"client@example.test", "second@example.test"};
    m.subject = "Счёт №17 за перевозку груза по маршруту Москва — Санкт-Петербург, ООО «Ромашка»";
    // The one line break makes the body fill two entries of the parsed output, which the indexes
    // below count on.
    m.body = "<b>Здравствуйте!</b>\nВо вложении счёт.";
    m.attachments = {{"Счёт №17 от 01.02.2024 (копия).txt", QByteArray("Содержимое вложения"), "application/octet-stream"}};
    // Built once and sent in all three modes, so a difference between the rows can only come from
    // the transport.
    const QByteArray data = kv::net::BuildMailMessage(m);
    for (const Case& c : cases) {
        FakeSmtpServer sink(c.mode, &cert, c.user, "секрет");
        SmtpOptions o;
        o.host = "127.0.0.1";
        o.port = sink.port();
        o.security = c.security;
        o.user = c.user;
        o.password = "секрет";
        o.caFile = caFile;
        o.timeoutSeconds = 10;
        // The envelope's sender and recipients are passed beside the data; they are checked apart
        // from the headers below.
        const auto r = kv::net::SendMail(o, m.fromAddress, m.to, data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const auto got = sink.messages();
        // The sink is new for each row, so two recipients must have arrived as one message and not
        // as one copy each.
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].from, "office@kalvaro.test");
        EXPECT_EQ(got[0].to, m.to);
        const QStringList parsed = parsedByPython(got[0].data, dir).split('\n');
        // Seven entries: 0 subject, 1 from, 2 to, 3 and 4 the body, 5 the attachment's name, 6 its
        // content. The assertion guards the indexing, as a script that failed gives a single empty
        // entry.
        ASSERT_GE(parsed.size(), 7) << parsed.join('|').toStdString();
        EXPECT_EQ(parsed[0], m.subject);
        EXPECT_EQ(parsed[1], "Отдел логистики <office@kalvaro.test>");
        EXPECT_EQ(QString(parsed[3] + '\n' + parsed[4]), "<b>Здравствуйте!</b>\nВо вложении счёт.");
        EXPECT_EQ(parsed[5], "Счёт №17 от 01.02.2024 (копия).txt");
        EXPECT_EQ(parsed[6], "Содержимое вложения");
    }
}

// A run's messages go over one connection and one login.
TEST(SmtpClient, ASessionSendsManyMessagesOverOneConnection)
{
    TempDir dir;
    TestCertificateAuthority ca;
    const auto cert = ca.issueServer();
    FakeSmtpServer sink(FakeSmtpServer::Mode::StartTls, &cert, "почта", "секрет");
    SmtpOptions o;
    o.host = "127.0.0.1";
    o.port = sink.port();
    o.security = SmtpSecurity::StartTls;
    o.user = "почта";
    o.password = "секрет";
    o.caFile = ca.writeCertificate(dir.path());
    o.timeoutSeconds = 10;
    kv::net::MailMessage m;
    m.fromAddress = "office@kalvaro.test";
    m.subject = "Рассылка";
    m.body = "Текст";
    // What one message alone opens (the server sees the STARTTLS upgrade
    // as a connection of its own).
    m.to = {"first@example.test"};
    ASSERT_TRUE(kv::net::SendMail(o, m.fromAddress, m.to, kv::net::BuildMailMessage(m)).ok);
    // Measured instead of written as a number, because an upgrade counts as a connection too.
    const int one = sink.connections();
    ASSERT_GE(one, 1);
    {
        // The inner scope ends the session before the server's records are read.
        kv::net::SmtpSession session(o);
        for (int i = 1; i <= 5; ++i) {
            m.to = {QString("client%1@example.test").arg(i)};
            const auto r = session.send(m.fromAddress, m.to, kv::net::BuildMailMessage(m));
            ASSERT_TRUE(r.ok) << r.error.toStdString();
        }
    }
    const auto got = sink.messages();
    // One message sent alone and five from the session. Index 5 is thus the session's last, and
    // its recipient shows that the order was kept.
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[5].to, QStringList{"client5@example.test"});
    // The whole session may cost only as much as one lone message. If that is 2, the total is 4; a
    // new connection for each of the five would make it 12.
    EXPECT_EQ(sink.connections(), 2 * one);
}

// A connection that breaks off mid-run is made anew once: the message it
// carried goes over the new one, exactly once; when the new one breaks off
// too, that message is told as failed and the next one goes.
TEST(SmtpClient, ASessionReconnectsOnceWhenTheServerDropsItMidRun)
{
    TempDir dir;
    TestCertificateAuthority ca;
    const auto cert = ca.issueServer();
    // MAIL commands are counted across the whole run, not per connection. With {3}, message 3 is
    // cut off and goes again as MAIL 4 on a second connection, and the rest follow there. With {3,
    // 4} the retry is cut off too, so message 3 fails, and message 4 goes as MAIL 5 on a third
    // connection.
    struct Case {
        const char* name;
        QList<int> drops;  // MAIL commands at which the server hangs up
        QList<bool> sent;  // the outcome of each of five messages
        int connections;   // the connections the run made (upgrades counted)
    } cases[] = {
        {"dropped once", {3}, {true, true, true, true, true}, 2},
        {"dropped twice", {3, 4}, {true, true, false, true, true}, 3},
    };
    for (const Case& c : cases) {
        FakeSmtpServer sink(FakeSmtpServer::Mode::StartTls, &cert, "почта", "секрет");
        sink.dropAtMail(c.drops);
        // The security field is left at its default; the doubled count of connections below relies
        // on that default upgrading with STARTTLS.
        SmtpOptions o;
        o.host = "127.0.0.1";
        o.port = sink.port();
        o.user = "почта";
        o.password = "секрет";
        o.caFile = ca.writeCertificate(dir.path());
        o.timeoutSeconds = 10;
        kv::net::MailMessage m;
        m.fromAddress = "office@kalvaro.test";
        m.subject = "Рассылка";
        m.body = "Текст";
        QList<bool> sent;
        QStringList arrived;
        {
            kv::net::SmtpSession session(o);
            for (int i = 1; i <= 5; ++i) {
                m.to = {QString("client%1@example.test").arg(i)};
                const auto r = session.send(m.fromAddress, m.to, kv::net::BuildMailMessage(m));
                sent << r.ok;
                // Only messages reported as sent are expected at the server; a failed one must say
                // why.
                if (r.ok)
                    arrived << m.to[0];
                else
                    EXPECT_FALSE(r.error.isEmpty()) << c.name;
            }
        }
        EXPECT_EQ(sent, c.sent) << c.name;
        QStringList got;
        for (const auto& mail : sink.messages())
            got << mail.to;
        // Comparing whole lists catches a lost message, a repeated one and a changed order. In the
        // second case the list is clients 1, 2, 4 and 5.
        EXPECT_EQ(got, arrived) << c.name;
        // STARTTLS shows as a connection of its own.
        EXPECT_EQ(sink.connections(), 2 * c.connections) << c.name;
    }
}

TEST(SmtpClient, RefusesWrongCredentialsForeignCertificatesAndBadAddresses)
{
    TempDir dir;
    TestCertificateAuthority ca;
    TestCertificateAuthority other("Another CA");
    const auto cert = other.issueServer();
    FakeSmtpServer tls(FakeSmtpServer::Mode::StartTls, &cert, "почта", "секрет");
    FakeSmtpServer plain(FakeSmtpServer::Mode::Plain, nullptr, "почта", "секрет");
    const QByteArray data = kv::net::BuildMailMessage({"", "a@b.test", {"c@d.test"}, {}, "x", "y", false, {}, {}});

    // The same options are changed step by step, so each attempt inherits what the one before it
    // set.
    SmtpOptions o;
    o.host = "127.0.0.1";
    o.user = "почта";
    o.password = "секрет";
    o.caFile = ca.writeCertificate(dir.path());
    o.timeoutSeconds = 10;
    o.port = tls.port();
    EXPECT_FALSE(kv::net::SendMail(o, "a@b.test", {"c@d.test"}, data).ok);  // another authority
    o.port = plain.port();
    o.security = SmtpSecurity::StartTls;
    EXPECT_FALSE(kv::net::SendMail(o, "a@b.test", {"c@d.test"}, data).ok);  // no STARTTLS offered
    o.security = SmtpSecurity::None;
    o.password = "неверный";
    EXPECT_FALSE(kv::net::SendMail(o, "a@b.test", {"c@d.test"}, data).ok);
    // The sends above must fail before the server takes a message, not merely report an error
    // afterwards.
    EXPECT_TRUE(tls.messages().isEmpty());
    EXPECT_TRUE(plain.messages().isEmpty());
    for (const QString& bad : {QStringLiteral("a@b.test>\r\nRCPT TO:<x@y"), QStringLiteral("no-at"),
                               QStringLiteral("a b@c"), QStringLiteral("")})
        EXPECT_FALSE(kv::net::SendMail(o, "a@b.test", {bad}, data).ok) << bad.toStdString();
}

TEST(MailMessage, HeadersCannotBeBrokenByTheTexts)
{
    kv::net::MailMessage m;
    m.fromName = "Имя\r\nBcc: x@y";
    m.fromAddress = "a@b.test";
    m.to = {"c@d.test"};
    m.subject = "Тема\r\nBcc: evil@x.test";
    const QByteArray data = kv::net::BuildMailMessage(m);
    // The words may survive inside a value; what must not appear is a line that begins with them,
    // since that would be a header.
    EXPECT_FALSE(data.contains("\nBcc:"));
    EXPECT_EQ(kv::net::EncodeHeaderText("plain ascii"), "plain ascii");
    // Long texts become several encoded words, none longer than 75.
    const QByteArray long_ = kv::net::EncodeHeaderText(QString(100, QChar(0x416)));
    // Trimming removes the CR and the blank that folding puts around a word, so only the word is
    // measured.
    for (const QByteArray& w : long_.split('\n'))
        EXPECT_LE(w.trimmed().size(), 75);
}

TEST(MailMessage, AddressesAndTypesThatWouldAddHeaderLinesAreRefused)
{
    // Gives a fresh valid message each time, so a case below differs from it in exactly one field.
    const auto base = [] {
        kv::net::MailMessage m;
        m.fromAddress = "a@b.test";
        m.to = {"c+tag@d.test"};
        m.subject = "x";
        return m;
    };
    const QByteArray good = kv::net::BuildMailMessage(base());
    // Without this the empty results below would prove nothing, as the base message might be
    // refused itself.
    ASSERT_FALSE(good.isEmpty());
    EXPECT_TRUE(good.contains("To: c+tag@d.test\r\n"));  // never rewritten
    struct Case {
        const char* name;
        std::function<void(kv::net::MailMessage&)> spoil;
    } cases[] = {
        {"from", [](auto& m) { m.fromAddress = "a@b.test\r\nBcc: x@y.test"; }},
        {"to", [](auto& m) { m.to = {"c@d.test\nBcc: x@y.test"}; }},
        {"cc", [](auto& m) { m.cc = {"c@d.test\r\nBcc: x@y.test"}; }},
        {"type", [](auto& m) { m.attachments = {{"f.txt", "x", "text/plain\r\nBcc: x@y.test"}}; }},
    };
    for (const Case& c : cases) {
        auto m = base();
        c.spoil(m);
        // The two functions must agree: one gives a reason, the other builds nothing. Unlike the
        // display name and the subject, these values are rejected, not altered.
        EXPECT_FALSE(kv::net::MailMessageProblem(m).isEmpty()) << c.name;
        EXPECT_TRUE(kv::net::BuildMailMessage(m).isEmpty()) << c.name;
    }
}

// A header value that would break its line is refused by the builder
// itself, whoever passes it; folding stays allowed.
TEST(MailMessage, TheBuilderRefusesAHeaderValueThatBreaksItsLine)
{
    // CRLF followed by a blank is a fold, so the value still belongs to the same header.
    EXPECT_EQ(kv::net::HeaderLine("Subject", "a\r\n b"), QByteArray("Subject: a\r\n b\r\n"));
    EXPECT_EQ(kv::net::HeaderLine("X-Note", "a\tb"), QByteArray("X-Note: a\tb\r\n"));
    // A break is bad when no blank follows it, even at the very end. The explicit length 3 keeps
    // the NUL, where the constructor would otherwise stop at "a". The 999 characters exceed the
    // 998 that the mail standard allows in a line.
    for (const QByteArray& bad : {QByteArray("a\r\nBcc: x@y.test"), QByteArray("a\nBcc: x@y.test"), QByteArray("a\rb"),
                                  QByteArray("a\r\n"), QByteArray("a\0b", 3), QByteArray(999, 'x')})
        EXPECT_TRUE(kv::net::HeaderLine("Subject", bad).isEmpty()) << bad.toStdString();
    // The limit holds for each line and not for the whole value: "Subject: " and 980 characters
    // make 989, and the folded line has 981.
    EXPECT_FALSE(kv::net::HeaderLine("Subject", QByteArray(980, 'x') + "\r\n " + QByteArray(980, 'y')).isEmpty());
}

// A subject of thousands of characters, with or without blanks, in any
// alphabet, is folded to lines a server takes and reads back whole.
TEST(MailMessage, AVeryLongSubjectIsFoldedIntoEncodedWords)
{
    TempDir dir;
    // The first two have no blank to fold at. The third is 3200 UTF-16 units long and its emoji
    // takes two of them, so a cut between the halves would spoil the text read back.
    for (const QString& subject : {QString(3000, QChar(u'x')), QString(3000, QChar(u'Ж')),
                                   QStringLiteral("Счёт 😀 invoice-").repeated(200)}) {
        kv::net::MailMessage m;
        m.fromName = QStringLiteral("Отдел логистики");
        m.fromAddress = "a@b.test";
        m.to = {"c@d.test"};
        m.subject = subject;
        const QByteArray data = kv::net::BuildMailMessage(m);
        ASSERT_FALSE(data.isEmpty());
        // The first empty line ends the headers; the body is not measured.
        const QByteArray head = data.left(data.indexOf("\r\n\r\n"));
        // Splitting at '\n' leaves the CR on the pieces, so it counts towards the 78. The loop
        // covers the other headers as well as the subject.
        for (const QByteArray& line : head.split('\n'))
            EXPECT_LE(line.size(), 78) << line.left(100).toStdString();
        const QStringList parsed = parsedByPython(data, dir).split('\n');
        EXPECT_EQ(parsed[0], subject);
        EXPECT_EQ(parsed[1], QStringLiteral("Отдел логистики <a@b.test>"));
    }
}

TEST(MailMessage, LongPlainSubjectsAreFolded)
{
    kv::net::MailMessage m;
    m.fromAddress = "a@b.test";
    m.to = {"c@d.test"};
    // Twenty times 8 characters less the trimmed blank is 159; with "Subject: " that is 168, which
    // needs at least three lines of 78.
    m.subject = QString("Invoice ").repeated(20).trimmed();
    const QByteArray data = kv::net::BuildMailMessage(m);
    const qsizetype start = data.indexOf("Subject: ");
    // Relies on Date coming after Subject in the built message; a header placed between them would
    // end up in this slice.
    const QByteArray header = data.mid(start, data.indexOf("\r\nDate:") - start);
    for (const QByteArray& line : header.split('\n'))
        EXPECT_LE(line.size(), 78);
    // Skips the 9 characters of "Subject: ". Removing just the line breaks must restore the text,
    // so a fold has to reuse the blank already there and add none.
    EXPECT_EQ(QString::fromLatin1(header.mid(9)).remove("\r\n"), m.subject);
}
