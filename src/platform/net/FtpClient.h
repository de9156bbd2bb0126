// The FTP client of the file store: store, load, delete, rename, list and
// make folders, each call on a connection of its own (passive, binary). TLS
// is asked for when the server offers it (and its certificate verified then);
// with a password it is required, so that the password never goes in clear.
// Folders are absolute paths of plain names ("/kv-files/12/"); a file is a
// plain name: a name with a folder part, "." or ".." is refused before
// anything is sent. Blocking: run it on a worker (Waiting.h).
#pragma once

#include <QString>
#include <QStringList>

namespace kv::net {

enum class FtpTls {
    None,      // plain FTP
    Try,       // TLS when the server offers it, else plain; Required with a password
    Required,  // TLS or nothing
};

struct FtpOptions {
    QString host;
    int port = 21;
    QString user;
    QString password;
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 300;  // the whole exchange
    FtpTls tls = FtpTls::Try;
    QString caFile;            // certificates to trust instead of the system's
};

enum class FtpFailure {
    None,
    BadName,   // a name or folder that is not plain; nothing was sent
    Connect,   // no connection, or the log-in was refused
    Folder,    // the folder could not be made or entered
    Transfer,  // the file could not be stored, fetched, deleted or renamed
    Local,     // the local file could not be read or written
};

struct FtpResult {
    bool ok = false;
    FtpFailure failure = FtpFailure::None;
    QString error;      // for a message
    QStringList names;  // list(): the folder's entries
};

// The TLS rule a connection with these options follows: Try becomes
// Required when there is a password.
FtpTls EffectiveTls(const FtpOptions& options);

class FtpClient {
public:
    explicit FtpClient(FtpOptions options);

    // Uploads the local file into the folder (made with its missing parents)
    // under name.
    FtpResult store(const QString& localFile, const QString& folder, const QString& name) const;
    // Downloads folder/name into the local file; the file is replaced only
    // when the whole file arrived.
    FtpResult load(const QString& folder, const QString& name, const QString& localFile) const;
    FtpResult remove(const QString& folder, const QString& name) const;
    FtpResult rename(const QString& folder, const QString& from, const QString& to) const;
    // The names in the folder.
    FtpResult list(const QString& folder) const;
    // Makes the folder with its missing parents.
    FtpResult makeDir(const QString& folder) const;

    // A file name without any folder part: not empty, not "." or "..", no
    // "/", "\", control characters.
    static bool IsPlainName(const QString& name);
    // An absolute folder whose every part is a plain name ("/" is the root).
    static bool IsPlainFolder(const QString& folder);

private:
    FtpOptions m_options;
};

}  // namespace kv::net
