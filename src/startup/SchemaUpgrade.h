// The schema upgrade: the numbered steps (schema/upgrade.steps) that bring a
// database of format "3.0" up to date, run at every start right after the
// format check. Each database keeps the number of the last step confirmed on
// it in its own Константы (key DatabaseStructure for a file,
// WebDatabaseStructure for a server), so that every database, whichever
// workstation opens it, is upgraded on its own; only the steps above it run.
// The data folders kept it in their properties.ini (section Common, same
// keys) before: such a number is taken over by the database that the
// catalogue shows it belongs to.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "startup/ConnectionSettings.h"
#include "shell/DesktopEnvironment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace kv {

// ---- The step table -------------------------------------------------------

enum class StepKind { Probe, ProbeAlways, Always, RowCheck, FileCheck, Download, Index };

struct UpgradeOp {
    enum Type {
        Add, Create, Change, Rename, Drop, Index, Unique, Sql, Copy, Guard,
        Fetch, Replace, Updater, Foreign, CopyFile, Code
    };
    enum class Only { Both, File, Server };

    Type type = Sql;
    Only only = Only::Both;
    QString table;
    QStringList columns;     // Index: the columns; Rename: the old name
    db::ColumnDef column;    // Add, Change, Rename (the new name and type)
    db::TableDef tableDef;   // Create
    QString text;            // Sql: the statement; Code: the routine's name
    // Copy: the source key, the copied keys and the granted keys.
    QString source;
    QStringList targets;
    QStringList granted;
    bool reading = false;
    bool perProfile = false;
    // Fetch, Replace, Updater, Foreign: the path on the web service and the
    // file beside the program; CopyFile: source and target files.
    QString url;
    QString file;
    QString sourceFile;
    bool readOnly = false;
    bool ifMissing = false;
    bool replace = false;    // CopyFile
    int line = 0;
};

struct UpgradeStep {
    int number = 0;
    StepKind kind = StepKind::Always;
    QString probeTable, probeColumn;  // Probe, ProbeAlways
    // "unless T.C": when this probe succeeds, a later step has superseded
    // this one; it is done (its counter is written) and nothing runs.
    QString unlessTable, unlessColumn;
    QString check;                    // RowCheck: the select; FileCheck: the file
    QList<UpgradeOp> first;           // before the decider
    QList<UpgradeOp> main;            // the decided part
    QList<UpgradeOp> always;          // ProbeAlways: in any case
};

// Parses a step table; throws db::DbError naming the line on a malformed text.
QList<UpgradeStep> ParseUpgradeSteps(const QString& text);
// The steps shipped with the program, numbered 1 to LastUpgradeStep().
const QList<UpgradeStep>& UpgradeSteps();
int LastUpgradeStep();

// ---- The runner ------------------------------------------------------------

// A step that stopped the upgrade: its number and the message to show.
class SchemaUpgradeError : public std::runtime_error {
public:
    SchemaUpgradeError(int step, QString message, QString sql = {})
        : std::runtime_error(message.toStdString()), m_step(step), m_message(std::move(message)),
          m_sql(std::move(sql)) {}
    int step() const { return m_step; }  // 0: before any step (the lock)
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }

private:
    int m_step;
    QString m_message;
    QString m_sql;
};

struct SchemaUpgradeOptions {
    QString programDir;          // blanks and auxiliary files beside the program
    QString workDir;             // the data folder: the counter it kept before
    ProgramSettings settings;    // the web service that files are fetched from
    // How long to wait for another workstation's upgrade of the same
    // database to end.
    int lockTimeoutSeconds = 300;
    // Told what the start waits for while another workstation upgrades the
    // database ("" once it goes on).
    std::function<void(const QString&)> status;
    // Test seams: called once the lock is held, before each step runs, and
    // once a step has run (its counter written where it has one).
    std::function<void()> onLocked;
    std::function<void(int step)> beforeStep;
    std::function<void(int step)> afterStep;
    // Replaces the shipped step table (tests).
    const QList<UpgradeStep>* steps = nullptr;
};

struct SchemaUpgradeResult {
    int counterRead = 0;
    int counter = 0;                 // the counter after this start
    QList<int> counterWrites;        // steps that wrote the counter
    QList<int> stepsChanged;         // steps whose operations ran
    QStringList fetched;             // files saved from the web service
};

// The key of the counter for this kind of database.
QString UpgradeCounterKey(bool server);
// The counter the database keeps (0 when it keeps none yet).
int ReadUpgradeCounter(db::Database& db);
// Puts the database's counter at the step (tools and tests that prepare a
// database as a start at that step finds it).
void WriteUpgradeCounter(db::Database& db, int step);
// The counter a data folder kept in its properties.ini before (0 when the
// file or the key is missing).
int ReadFolderUpgradeCounter(const QString& workDir, bool server);

// Runs the steps above the counter. A database that keeps no counter yet
// takes the one its data folder kept when the catalogue shows the change of
// the last probe step up to it (the folder's database is this one);
// otherwise every step runs, each confirming itself where its change is
// there. Two upgrades of one database never run at once: the server holds a
// named lock of the database, the file database a lock file beside the file
// (its real place, whatever link it was opened through). Throws
// SchemaUpgradeError when a step fails (the steps after it do not run; the
// counter keeps its last value) or the lock cannot be had in time.
SchemaUpgradeResult RunSchemaUpgrade(db::Database& db, const SchemaUpgradeOptions& options);

// The upgrade stage of the main window's creation: runs the upgrade for the
// environment and turns a failure into a StartupFailure that names the step.
void UpgradeDatabaseSchema(DesktopEnvironment& env, db::Database& db);

}  // namespace kv
