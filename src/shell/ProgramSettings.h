// What config.ini beside the program says of this installation besides the
// connection, and the connection values themselves as the settings file
// holds them.
#pragma once

#include <QString>

#include <array>

namespace kv {

inline const QString kConfigIni = QStringLiteral("config.ini");

// A folder path as the program keeps folders: with a trailing '/'.
inline QString withSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// The eight connection values: kind; file path or host[:port]; server user,
// password and database; file-store host[:port], user and password.
using ConfigEntries = std::array<QString, 8>;

// The cargo insurer's API as the insurer publishes it.
inline const QString kDefaultInsurerApi = QStringLiteral("https://api.sovcomins.ru/cargo-service");

// Settings of this installation in config.ini besides the connection.
struct ProgramSettings {
    // Used when the server password is left empty.
    QString defaultServerPassword = QStringLiteral("quillbark");
    // The product's own web service (support pages, updates, news); "" =
    // none. A host written without "http://" or "https://" is reached over
    // https: plain http only where the setting says so.
    QString serviceHost;
    // The outside services, in the same section ([Service]); "" = none, and
    // nothing is asked of a service without a host. A host written without
    // "http://" or "https://" is reached over https.
    QString lookupHost;    // LookupHost: company and bank requisites look-up
    QString trackingHost;  // TrackingHost: the GPS tracking service's API
    QString mapHost;       // MapHost: the web maps that show a position or a track
    QString parcelHost;    // ParcelHost: the postal and courier tracking look-up
    // The freight exchange: its API (AtiHost), the page that gives this
    // application's users a token (AtiTokenPage), its web site (AtiSite) and
    // the page of the user's own loads (AtiLoadsPage); "" = none.
    QString atiHost;
    QString atiTokenPage;
    QString atiSite;
    QString atiLoadsPage;
    // The cargo insurer's API (InsurerApi): its https address up to and with
    // the service's path "/cargo-service". The insurer's own address unless
    // config.ini names another (a test server, a moved service).
    QString insurerApi = kDefaultInsurerApi;

    static ProgramSettings read(const QString& programDir);
    // The address of a page of the web service, or "" when no host is set.
    QString serviceUrl(const QString& path, const QString& query = {}) const;
    // The address of a page of one of the outside services, or "" when its
    // host is not set.
    static QString outsideUrl(const QString& host, const QString& path, const QString& query = {});
    // Whether a host names plain http ("http://…"). A service that carries a
    // credential (a token, a session, a key, a PIN) is never asked over it:
    // such a host is refused with a message, as if none were set.
    static bool plainHttpHost(const QString& host);
};

}  // namespace kv
