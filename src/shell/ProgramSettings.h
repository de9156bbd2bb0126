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

// Settings of this installation in config.ini besides the connection.
struct ProgramSettings {
    // Used when the server password is left empty.
    QString defaultServerPassword = QStringLiteral("quillbark");
    // The product's own web service (support pages, updates); "" = none.
    QString serviceHost;

    static ProgramSettings read(const QString& programDir);
    // The address of a page of the web service, or "" when no host is set.
    QString serviceUrl(const QString& path, const QString& query = {}) const;
};

}  // namespace kv
