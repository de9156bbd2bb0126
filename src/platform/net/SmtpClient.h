// Sends a prepared MIME message through an SMTP server: plain, with
// STARTTLS (required then) or over SSL from the start, with or without
// authentication. Certificates and host names are always verified.
// Blocking: run it on a worker (Waiting.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace kv::net {

enum class SmtpSecurity {
    None,      // plain SMTP
    StartTls,  // STARTTLS, refused when the server does not offer it
    Ssl,       // TLS from the connect on (usually port 465)
};

struct SmtpOptions {
    QString host;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;  // authentication when not empty
    QString password;
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 120;
    QString caFile;  // certificates to trust instead of the system's
};

struct SmtpResult {
    bool ok = false;
    bool timedOut = false;
    bool dropped = false;  // the connection broke off (not an answer of the server)
    QString error;
};

// The envelope: the sender and the recipients as bare addresses
// ("name@host"); the message as it goes on the wire (CR LF lines).
SmtpResult SendMail(const SmtpOptions& options, const QString& from, const QStringList& to, const QByteArray& message);

namespace detail {
struct EasyHandle;
}

// Several messages over one connection and one login (a mass run): the
// connection made for the first message serves the next ones while the
// server keeps it; one that was lost is made anew, and a message whose
// connection broke off under it is sent once more over a new one. Used by
// one thread at a time.
class SmtpSession {
public:
    explicit SmtpSession(const SmtpOptions& options);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    SmtpResult send(const QString& from, const QStringList& to, const QByteArray& message);

private:
    SmtpResult perform(const QString& from, const QStringList& to, const QByteArray& message);
    SmtpOptions m_options;
    std::unique_ptr<detail::EasyHandle> m_handle;
    int m_carried = 0;  // messages the present connection carried
};

// A bare address fit for the envelope: one "@", no blanks, brackets or
// control characters.
bool IsMailAddress(const QString& address);

}  // namespace kv::net
