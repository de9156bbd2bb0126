// The FTP server and the SMTP sink of the tests, both on 127.0.0.1: small
// Python servers (pyftpdlib, aiosmtpd from Debian) started for the test and
// stopped with it.
#pragma once

#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace kv::test {

// A Python server started with a script of tests/support; it prints the
// port it listens on.
class ScriptServer {
public:
    ScriptServer(const QString& script, const QStringList& arguments);
    ~ScriptServer();
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

// One user with full rights over a folder of its own.
class FakeFtpServer {
public:
    // With a certificate the server offers TLS as well.
    explicit FakeFtpServer(const ServerCertificate* tls = nullptr);
    // The command lines received so far, in order ("USER kvtest").
    QStringList commands() const;
    quint16 port() const { return m_server->port(); }
    QString user() const { return QStringLiteral("kvtest"); }
    QString password() const { return QStringLiteral("Пароль-ftp"); }
    // The server's folder on disk, with a trailing '/'.
    QString root() const { return m_root.path(); }

private:
    TempDir m_root;
    TempDir m_files;
    std::unique_ptr<ScriptServer> m_server;
};

struct ReceivedMail {
    QString from;
    QStringList to;
    QByteArray data;  // as received
};

class FakeSmtpServer {
public:
    enum class Mode { Plain, StartTls, Ssl };
    // user empty: no authentication asked for.
    FakeSmtpServer(Mode mode, const ServerCertificate* tls = nullptr, const QString& user = {},
                   const QString& password = {});
    quint16 port() const { return m_server->port(); }
    // The messages received so far, in order.
    QList<ReceivedMail> messages() const;
    // The connections made to it so far.
    int connections() const;
    // The MAIL commands (counted from 1 over every connection) at which the
    // server drops the connection without an answer.
    void dropAtMail(const QList<int>& mails);

private:
    TempDir m_folder;
    TempDir m_files;
    std::unique_ptr<ScriptServer> m_server;
};

}  // namespace kv::test
