// A run's context on the test database with a mail sink on 127.0.0.1 that
// asks for STARTTLS and a login, the mail settings of user 1 pointing at it,
// and recorded messages.
#pragma once

#include "messaging/MailSettings.h"
#include "platform/db/Query.h"
#include "shell/ServiceSecrets.h"
#include "shell/SettingsStore.h"
#include "support/ContextDbTest.h"
#include "support/FakeMailAndFileServers.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

namespace kv::test {

// Gives mail tests a round trip: storeSettings writes an account into the context, settings reads
// it back through LoadMailSettings, and parsed decodes a raw message for comparison. SetUp builds
// its parts in order of need: the certificate before the server that presents it, and the server
// before the settings, which need the port it listens on. Rows and files a test makes through
// insert and file add up in one database and one temporary directory until the test ends.
class MessagingFixture : public ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setMessages(messages);
        ctx.setSecretStore(std::make_shared<test::MemorySecretStore>());
        ctx.session().UserFullName = QStringLiteral("Иванов Иван");
        ctx.env().ProgramDir = dir.path();
        cert = std::make_unique<ServerCertificate>(ca.issueServer());
        // The login and password here must equal the ones storeSettings writes by default, or the
        // sink refuses each send.
        sink = std::make_unique<FakeSmtpServer>(FakeSmtpServer::Mode::StartTls, cert.get(), QStringLiteral("почта"),
                                                QStringLiteral("секрет"));
        caFile = ca.writeCertificate(dir.path());
        storeSettings(QStringLiteral("_1"), sink->port());
    }

    // The suffix names the owner of the account: "_1" for the common account of user 1, "_1_5" for
    // the same user's account for firm 5.
    void storeSettings(const QString& suffix, int port, const QString& password = QStringLiteral("секрет"))
    {
        SettingsStore& s = ctx.settings();
        s.SaveConstantValue(QStringLiteral("SENDER") + suffix, QStringLiteral("Отдел логистики"));
        s.SaveConstantValue(QStringLiteral("EMAIL") + suffix, QStringLiteral("office@kalvaro.test"));
        s.SaveConstantValue(QStringLiteral("MAIL_LOGIN") + suffix, QStringLiteral("почта"));
        // The password goes to the secret store, unlike the other values, which are stored as
        // constants.
        ctx.secrets().Write(MailPasswordKey(suffix), password);
        s.SaveConstantValue(QStringLiteral("SMTP") + suffix, QStringLiteral("127.0.0.1"));
        s.SaveConstantValue(QStringLiteral("PORT") + suffix, QString::number(port));
    }

    MailSettings settings(int firm = 0)
    {
        MailSettings m = LoadMailSettings(ctx, 1, firm);
        // The sink's certificate comes from the test's own authority, which no system store knows,
        // so the client has to be given its file.
        m.CaFile = caFile;
        m.TimeoutSeconds = 10;
        return m;
    }

    QString file(const QString& name, const QByteArray& content) const
    {
        dir.write(name, content);
        return dir.file(name);
    }

    // Names go into the statement as they are and values are bound. The map hands out its keys
    // sorted, and both lists grow in the same pass, so {Firm, Active} becomes (Active,Firm) with
    // (:P0,:P1). An empty map would give an invalid statement.
    int insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        db::Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        return int(q.lastInsertId());
    }
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }

    int sentRows()
    {
        db::Query q(db(), QStringLiteral("select count(*) as N from Отправленные"));
        q.open();
        return q.integer(QStringLiteral("N"));
    }

    // The message as a reader sees it: subject, from, to, the text, then
    // each attachment's name and content.
    QStringList parsed(const QByteArray& data) const
    {
        dir.write(QStringLiteral("mail.eml"), data);
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
out = [m['subject'], m['from'], m['to'], m.get_body(('html', 'plain')).get_content().strip()]
for a in m.iter_attachments():
    out += [a.get_filename(), a.get_content().decode('utf-8') if isinstance(a.get_content(), bytes) else a.get_content()]
sys.stdout.buffer.write('\x1e'.join(out).encode('utf-8'))
)"), dir.file(QStringLiteral("mail.eml"))});
        // Waits up to 20 seconds. If Python fails, the output is empty and the result is a list of
        // one empty string, so compare the whole list before indexing into it.
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).remove(u'\r').split(QChar(0x1e));
    }

    TempDir dir;
    TestCertificateAuthority ca;
    std::unique_ptr<ServerCertificate> cert;
    // Holds a plain pointer to the certificate, so it is declared after cert and thereby destroyed
    // before it.
    std::unique_ptr<FakeSmtpServer> sink;
    QString caFile;
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
};

}  // namespace kv::test
