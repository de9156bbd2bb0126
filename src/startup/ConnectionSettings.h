// The connection settings beside the program: config.set (scrambled, used
// when present) or config.ini; and the plan of the connection they describe.
#pragma once

#include "platform/db/Database.h"
#include "shell/ProgramSettings.h"

#include <QString>
#include <QStringList>


namespace kv {

inline const QString kDatabaseFileName = QStringLiteral("DataBASE.KV");
inline const QString kConfigSet = QStringLiteral("config.set");

// Every UTF-16 code unit combined with the fixed key by exclusive or; the
// same call scrambles and unscrambles.
QString UnscrambleConfig(const QString& text);
// The bytes of a config.set holding these lines (UTF-16LE, scrambled).
QByteArray EncodeConfigSet(const QStringList& lines);

// The entries held in the bytes of a config.set (the lines past the eighth
// are ignored); throws StartupFailure when the bytes are no config.set: not
// text, a line cut short, an unknown connection kind, fewer lines than the
// kind reads.
ConfigEntries DecodeConfigSet(const QByteArray& data);
// Throws StartupFailure when config.ini is there but cannot be read (its
// settings would all fall back to their defaults unnoticed).
void CheckConfigIni(const QString& programDir);
// config.set when there is one, else config.ini. Throws StartupFailure when
// config.set is damaged or config.ini cannot be read.
ConfigEntries ReadConnectionConfig(const QString& programDir);

struct ConnectionPlan {
    bool InternetServer = false;
    bool TerminalMode = false;
    QString WorkBase;  // the database file (file mode)
    QString WorkDir;   // the data folder, with a trailing separator
    db::ConnectionParams params;
};

// Whether a stored database path naming this existing file is opened as that
// file at start-up: a file of any name, but for the program's own name in
// another letter case ("database.kv"), which is taken for a folder.
bool StartOpensAsFile(const QString& path);

// Decides the mode, the file or server and the data folder. Throws
// StartupFailure for a missing database file and a port that is not a number.
ConnectionPlan PlanConnection(const ConfigEntries& config, const QString& programDir,
                              const ProgramSettings& settings);

}  // namespace kv
