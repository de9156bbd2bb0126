// The connection of one exchange window to the outside CRM: one HTTPS
// client whose cookies carry the service's session for the life of the
// window, the session record of the last authorisation, and the one call
// every request makes (a POST of a multipart form whose field "xml" holds
// the request). Only https addresses are used, and the server's certificate
// and name are always checked; the password comes from the desktop's secret
// store, never from the database.
#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kv {
class AppContext;
}

namespace kv::crmexchange {

// A failed call, for a message: its title and HTML text. `status` is set
// when the service answered with an error status (the rest are failures to
// reach it or to read its answer: no connection, time-out, certificate,
// refused address, an answer cut short).
class CrmError : public std::runtime_error {
public:
    CrmError(QString title, QString html, bool status)
        : std::runtime_error(html.toStdString()), m_title(std::move(title)), m_html(std::move(html)), m_status(status) {}
    const QString& title() const { return m_title; }
    const QString& html() const { return m_html; }
    bool status() const { return m_status; }

private:
    QString m_title, m_html;
    bool m_status;
};

// The session record: the identifier of the last successful authorisation
// (only a mark: it is never sent) and the account the next one sends.
struct TRec_Authorization {
    QString Sess_id;
    QString Login;
    QString Password;
};

// Where the password is kept in the secret store.
inline const QString kCrmPasswordSecret = QStringLiteral("RBS_Password");

// The account and the options of the exchange.
struct CrmSettings {
    QString url, login, password;
    bool updateData = false;
    int mode = 0;  // 1: the CRM's values win, otherwise the program's
    QString serviceId = QStringLiteral("3");
    bool clt = true, wrk = true, frm = true, ord = true, doc = true;

    // Linked rows take the CRM's values.
    bool crmPriority() const { return updateData && mode == 1; }
};

// The account from Константы and the secret store, the options from
// section RBS of properties.ini in the data folder.
CrmSettings LoadCrmSettings(AppContext& ctx);
// Stores them back (only what changed reaches Константы). False when the
// secret store did not keep the password (it is then kept for this run).
bool SaveCrmSettings(AppContext& ctx, const CrmSettings& s);

class CrmConnection {
public:
    // Time-outs of 100 s to connect and to read.
    static net::HttpOptions DefaultOptions();
    explicit CrmConnection(net::HttpOptions options = DefaultOptions());
    ~CrmConnection();

    TRec_Authorization Authorization;
    // The certificates to trust instead of the system's ("" = the
    // system's) and the time-outs, for every new connection.
    static QString TrustedCertificates;
    static int TimeoutSeconds;

    // The address every request is posted to.
    QString Url;

    // Posts the request; the answer's body. Throws CrmError: with status()
    // for an error status, without it for an address that is not https and
    // for a failure to reach the service. The interface keeps painting
    // while it waits.
    QByteArray Post(const QByteArray& xml, bool utf8) const;

    // The authorisation. Nothing when it succeeded; otherwise the message
    // for the user (title, HTML) when there is one of its own, or empty
    // texts for a refusal without a message.
    struct Refusal {
        QString title, html;
    };
    std::optional<Refusal> Authorize();

    // The last request and answer texts (for the message of an unreadable
    // list answer).
    const QByteArray& lastAnswer() const { return m_lastAnswer; }

private:
    std::unique_ptr<net::HttpClient> m_http;
    mutable QByteArray m_lastAnswer;
};

}  // namespace kv::crmexchange
