// The runner of the upgrade steps: each step above the counter, decided by
// what the database's own catalogue shows, under the upgrade lock; the
// counter and the note of a step left half-way in the database's Константы.
#include "startup/SchemaUpgrade.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/net/HttpClient.h"
#include "startup/SchemaCatalogue.h"
#include "startup/SchemaUpgradeLock.h"
#include "startup/SchemaUpgradeRoutines.h"
#include "startup/StartupFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace kv {

using db::DbError;
using db::Query;

namespace {

const QString kProperties = QStringLiteral("properties.ini");
const QString kCommon = QStringLiteral("Common");

bool applies(const UpgradeOp& op, bool server)
{
    return op.only == UpgradeOp::Only::Both || (op.only == UpgradeOp::Only::Server) == server;
}

QString withoutSemicolon(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);
    return sql.trimmed();
}

// The key beside the counter that names the step a start was making when it
// stopped (see Runner::noteBegun).
QString begunKey(bool server)
{
    return UpgradeCounterKey(server) + QStringLiteral("Begun");
}

// A number kept in the database's Константы; nullopt when there is no such
// row (or no number in it).
std::optional<int> readKept(db::Database& db, const QString& key)
{
    Query q(db, QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
    q.bind(QStringLiteral("Ключ"), key).open();
    if (q.eof())
        return std::nullopt;
    bool ok = false;
    const int n = q.str(QStringLiteral("Значение")).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void writeKept(db::Database& db, const QString& key, int value)
{
    Query q(db, db.dialect().upsert(QStringLiteral("Константы"), {QStringLiteral("Ключ")}, {QStringLiteral("Значение")}));
    q.bind(QStringLiteral("Ключ"), key).bind(QStringLiteral("Значение"), QString::number(value)).exec();
}

void removeKept(db::Database& db, const QString& key)
{
    Query q(db, QStringLiteral("delete from Константы where Ключ=:Ключ"));
    q.bind(QStringLiteral("Ключ"), key).exec();
}

// Whether a counter that a data folder kept belongs to this database: the
// change of the last probe step up to it is there (or that of the later step
// that replaced it). A folder's counter of another database, or of a copy
// older than the folder's database, does not pass.
bool catalogueShowsCounter(upgrade::SchemaCatalogue& cat, const QList<UpgradeStep>& steps, int counter)
{
    const UpgradeStep* last = nullptr;
    for (const UpgradeStep& s : steps)
        if (s.number <= counter && (s.kind == StepKind::Probe || s.kind == StepKind::ProbeAlways))
            last = &s;
    if (!last)
        return true;
    return cat.hasColumn(last->probeTable, last->probeColumn)
           || (!last->unlessTable.isEmpty() && cat.hasColumn(last->unlessTable, last->unlessColumn));
}

class Runner {
public:
    Runner(db::Database& db, const SchemaUpgradeOptions& o, SchemaUpgradeResult& r, int begun)
        : m_db(db), m_o(o), m_r(r), m_ctx{db, o, r.counterRead, 0}, m_cat(db), m_begunRead(begun)
    {
    }

    void run(const UpgradeStep& s)
    {
        m_ctx.step = s.number;
        m_fetchFailed = false;
        bool write = false;
        try {
            if (!s.unlessTable.isEmpty() && m_cat.hasColumn(s.unlessTable, s.unlessColumn)) {
                writeCounter(s.number);
                return;
            }
            runOps(s.first);
            switch (s.kind) {
            case StepKind::Probe:
                // Found: confirmed, once whatever an earlier start left undone
                // is made. Not found: made now and confirmed at the next start.
                write = m_cat.hasColumn(s.probeTable, s.probeColumn);
                completeStep(s.number, s.main, write);
                break;
            case StepKind::ProbeAlways:
                completeStep(s.number, s.main, m_cat.hasColumn(s.probeTable, s.probeColumn));
                runOps(s.always);
                write = true;
                break;
            case StepKind::Always:
                runChanges(s.number, s.main);
                write = true;
                break;
            case StepKind::RowCheck:
                if (hasRows(s.check))
                    write = true;
                else
                    runChanges(s.number, s.main);
                break;
            case StepKind::FileCheck:
                if (QFileInfo::exists(m_ctx.programFile(s.check)))
                    write = true;
                else
                    runChanges(s.number, s.main);
                break;
            case StepKind::Download:
                runChanges(s.number, s.main);
                write = !m_fetchFailed;
                break;
            case StepKind::Index:
                write = runIndexes(s.main);
                break;
            }
        } catch (const DbError& e) {
            throw SchemaUpgradeError(s.number, e.message(), e.sql());
        } catch (const IniError& e) {
            throw SchemaUpgradeError(s.number, e.message());
        }
        if (write)
            writeCounter(s.number);
    }

    // At the end of a start that went through: no step is left half-way.
    void finish(int lastStep)
    {
        if (m_begunRead <= 0 && m_begunNoted <= 0)
            return;
        try {
            removeKept(m_db, begunKey(m_db.isServer()));
        } catch (const DbError& e) {
            throw SchemaUpgradeError(lastStep, e.message(), e.sql());
        }
    }

private:
    void markChanged(int number)
    {
        if (m_r.stepsChanged.isEmpty() || m_r.stepsChanged.last() != number)
            m_r.stepsChanged << number;
    }

    void runChanges(int number, const QList<UpgradeOp>& ops)
    {
        if (!ops.isEmpty())
            markChanged(number);
        runOps(ops);
    }

    // What the catalogue shows of an operation's change.
    enum class Shown { Not, Missing, Partly, There };

    // A change of a column's type or name that SQLite has no statement for
    // (its columns keep any value whatever their declared type).
    bool nothingHere(const UpgradeOp& op) const
    {
        const db::Dialect& d = m_db.dialect();
        if (op.type == UpgradeOp::Change)
            return d.changeColumn(op.table, op.column).isEmpty();
        if (op.type == UpgradeOp::Rename)
            return d.renameColumn(op.table, op.columns.first(), op.column).isEmpty();
        return false;
    }

    Shown shown(const UpgradeOp& op)
    {
        auto of = [](bool there) { return there ? Shown::There : Shown::Missing; };
        switch (op.type) {
        case UpgradeOp::Add: return of(m_cat.hasColumn(op.table, op.column.name));
        case UpgradeOp::Create: return of(m_cat.hasTable(op.table));
        case UpgradeOp::Drop: return of(!m_cat.hasColumn(op.table, op.column.name));
        case UpgradeOp::Rename: return of(m_cat.hasColumn(op.table, op.column.name));
        case UpgradeOp::Index:
        case UpgradeOp::Unique: {
            qsizetype there = 0;
            for (const QString& c : op.columns)
                there += m_cat.hasIndex(op.table, m_db.dialect().indexName(op.table, c)) ? 1 : 0;
            return there == 0 ? Shown::Missing : there == op.columns.size() ? Shown::There : Shown::Partly;
        }
        default: return Shown::Not;
        }
    }

    // The decided part of a probe step, made whatever of it is missing. An
    // earlier start that was cut short ran the operations in order up to
    // where it stopped, and the last change the catalogue shows marks how far
    // it got: of the operations before it only the schema changes still
    // missing are made again (a later step may have undone one); those after
    // it run, and their data statements are written to be harmless the
    // second time. A step whose every change is there has nothing left,
    // unless the start that made it may have stopped after its last change
    // and before the statements that follow it (noteBegun).
    void completeStep(int number, const QList<UpgradeOp>& main, bool probeThere)
    {
        QList<UpgradeOp> ops;
        for (const UpgradeOp& op : main)
            if (applies(op, m_db.isServer()) && !nothingHere(op))
                ops << op;
        QList<Shown> states;
        qsizetype reached = -1;    // the last operation whose change is there, wholly or in part
        qsizetype lastSchema = -1; // the last operation the catalogue can show
        bool complete = true;
        for (qsizetype i = 0; i < ops.size(); ++i) {
            const Shown st = shown(ops[i]);
            states << st;
            if (st == Shown::Not)
                continue;
            lastSchema = i;
            if (st != Shown::Missing)
                reached = i;
            if (st != Shown::There)
                complete = false;
        }
        const bool tail = lastSchema + 1 < ops.size();
        if (complete && probeThere && !(tail && number == m_begunRead))
            return;
        QList<UpgradeOp> todo;
        for (qsizetype i = 0; i < ops.size(); ++i)
            if (states[i] == Shown::Not ? i > reached : states[i] != Shown::There)
                todo << ops[i];
        if (todo.isEmpty())
            return;
        if (tail)
            noteBegun(number);
        markChanged(number);
        runOps(todo);
    }

    // A start cut short after a step's last schema change and before the
    // statements after it leaves a step that the catalogue shows complete.
    // Before such a step makes its changes, its number goes beside the
    // counter, and a start that ends removes it; the start after one that
    // did not end runs those statements of that step again.
    void noteBegun(int number)
    {
        if (m_begunNoted == number)
            return;
        writeKept(m_db, begunKey(m_db.isServer()), number);
        m_begunNoted = number;
    }

    bool hasRows(const QString& select)
    {
        try {
            Query q(m_db, select);
            q.open();
            return !q.isEmpty();
        } catch (const DbError&) {
            return false;
        }
    }

    bool rightsExist(const QString& key)
    {
        Query q(m_db, QStringLiteral("select * from Полномочия where Поле=:Поле"));
        q.bind(QStringLiteral("Поле"), key).open();
        return !q.isEmpty();
    }

    // Rows are written whole: a routine or a copy of rights runs in one
    // transaction, and so does the rest of a step after its guard, so that a
    // start cut short in the middle leaves none of it and the next start
    // does it all.
    void runOps(const QList<UpgradeOp>& ops)
    {
        m_inGuard = false;
        std::optional<db::Transaction> guarded;
        for (const UpgradeOp& op : ops) {
            if (!applies(op, m_db.isServer()))
                continue;
            if (op.type == UpgradeOp::Guard) {
                if (rightsExist(op.source))
                    break;
                m_inGuard = true;
                if (!guarded)
                    guarded.emplace(m_db);
                continue;
            }
            if (op.type == UpgradeOp::Code || op.type == UpgradeOp::Copy) {
                db::Transaction t(m_db);
                runOp(op);
                t.commit();
            } else {
                runOp(op);
            }
        }
        if (guarded)
            guarded->commit();
        m_inGuard = false;
    }

    void exec(const QString& sql)
    {
        if (!sql.isEmpty())
            m_db.exec(sql);
    }

    void createIndex(const UpgradeOp& op, const QString& column)
    {
        const db::Dialect& d = m_db.dialect();
        const QString name = d.indexName(op.table, column);
        if (m_cat.hasIndex(op.table, name))
            return;
        m_db.exec(d.createIndex(op.table, column, op.type == UpgradeOp::Unique));
        m_cat.indexCreated(op.table, name);
    }

    // Schema changes are made only where the catalogue shows them missing.
    void runOp(const UpgradeOp& op)
    {
        const db::Dialect& d = m_db.dialect();
        switch (op.type) {
        case UpgradeOp::Add:
            if (!m_cat.hasColumn(op.table, op.column.name)) {
                m_db.exec(d.addColumn(op.table, op.column));
                m_cat.columnAdded(op.table, op.column.name);
            }
            break;
        case UpgradeOp::Create:
            if (!m_cat.hasTable(op.table)) {
                m_db.exec(d.createStepTable(op.tableDef));
                m_cat.tableCreated(op.tableDef);
            }
            break;
        // Empty on SQLite: a column's declared type there is only an affinity.
        case UpgradeOp::Change: exec(d.changeColumn(op.table, op.column)); break;
        case UpgradeOp::Rename:
            if (!m_db.isServer() || m_cat.hasColumn(op.table, op.column.name))
                break;
            m_db.exec(d.renameColumn(op.table, op.columns.first(), op.column));
            m_cat.columnDropped(op.table, op.columns.first());
            m_cat.columnAdded(op.table, op.column.name);
            break;
        case UpgradeOp::Drop:
            if (m_cat.hasColumn(op.table, op.column.name)) {
                m_db.exec(d.dropColumn(op.table, op.column.name));
                m_cat.columnDropped(op.table, op.column.name);
            }
            break;
        case UpgradeOp::Index:
        case UpgradeOp::Unique:
            for (const QString& c : op.columns)
                createIndex(op, c);
            break;
        case UpgradeOp::Sql: {
            Query q(m_db, withoutSemicolon(op.text));
            q.exec();
            break;
        }
        case UpgradeOp::Copy: copyRights(op); break;
        case UpgradeOp::Guard: break;
        case UpgradeOp::Fetch:
        case UpgradeOp::Replace:
            if (!fetch(op))
                m_fetchFailed = true;
            break;
        case UpgradeOp::Updater:
            // The outside updater does not exist on this platform: the
            // download is not made, as when the updater fails.
            m_fetchFailed = true;
            break;
        case UpgradeOp::Foreign:
            if (!(op.ifMissing && QFileInfo::exists(m_ctx.programFile(op.file))))
                m_fetchFailed = true;
            break;
        case UpgradeOp::CopyFile: copyFile(op); break;
        case UpgradeOp::Code: upgrade::FindRoutine(op.text)(m_ctx); break;
        }
    }

    // An index step makes each index the catalogue does not show. Its first
    // index decides the counter as a probe does: there already, the step is
    // confirmed (once the others are made); made now, it is confirmed at the
    // next start.
    bool runIndexes(const QList<UpgradeOp>& ops)
    {
        std::optional<bool> firstThere;
        bool made = false;
        for (const UpgradeOp& op : ops) {
            if (!applies(op, m_db.isServer()))
                continue;
            for (const QString& c : op.columns) {
                const bool there = m_cat.hasIndex(op.table, m_db.dialect().indexName(op.table, c));
                if (!firstThere)
                    firstThere = there;
                if (!there) {
                    createIndex(op, c);
                    made = true;
                }
            }
        }
        if (made)
            markChanged(m_ctx.step);
        return firstThere.value_or(true);
    }

    void insertRight(const QVariant& status, const QString& key, const QVariant* reading, bool change,
                     bool perProfile)
    {
        const db::Dialect& d = m_db.dialect();
        if (perProfile) {
            Query c(m_db, QStringLiteral("select ID from Полномочия where Status_ID=:Status_ID and Поле=:Поле"));
            c.bind(QStringLiteral("Status_ID"), status).bind(QStringLiteral("Поле"), key).open();
            if (!c.isEmpty())
                return;
        }
        Query q(m_db);
        if (reading) {
            q.add(QStringLiteral("insert into Полномочия (Status_ID, Поле, Чтение, Изменение)"));
            q.add(QStringLiteral("values (:Status_ID, :Поле, :Чтение, :Изменение)"));
            q.bind(QStringLiteral("Чтение"), *reading);
        } else {
            q.add(QStringLiteral("insert into Полномочия (Status_ID, Поле, Изменение)"));
            q.add(QStringLiteral("values (:Status_ID, :Поле, :Изменение)"));
        }
        q.bind(QStringLiteral("Status_ID"), status)
            .bind(QStringLiteral("Поле"), key)
            .bind(QStringLiteral("Изменение"), d.GetBool(change));
        q.exec();
    }

    void copyRights(const UpgradeOp& op)
    {
        const QString firstKey = op.targets.isEmpty() ? op.granted.first() : op.targets.first();
        if (!op.perProfile && !m_inGuard && rightsExist(firstKey))
            return;
        const db::Dialect& d = m_db.dialect();
        Query rows(m_db, QStringLiteral("select * from Полномочия where Поле=:Поле order by ID"));
        rows.bind(QStringLiteral("Поле"), op.source).open();
        for (; !rows.eof(); rows.next()) {
            const QVariant status = rows.value(QStringLiteral("Status_ID"));
            const bool change = rows.boolean(QStringLiteral("Изменение"));
            const QVariant reading = d.GetBool(rows.boolean(QStringLiteral("Чтение")));
            for (const QString& t : op.targets)
                insertRight(status, t, op.reading ? &reading : nullptr, change, op.perProfile);
            for (const QString& g : op.granted)
                insertRight(status, g, nullptr, true, op.perProfile);
        }
    }

    // Fetches a file from the web service; false when nothing was saved.
    bool fetch(const UpgradeOp& op)
    {
        const QString path = m_ctx.programFile(op.file);
        if (op.ifMissing && QFileInfo::exists(path))
            return true;
        const QString url = m_o.settings.serviceUrl(op.url);
        if (url.isEmpty())
            return false;  // no web service set up
        const net::HttpResult answer = net::HttpClient().get(url);
        if (!answer.ok)
            return false;
        const bool exists = QFileInfo::exists(path);
        const bool wasReadOnly = exists && upgrade::IsReadOnlyFile(path);
        if (op.type == UpgradeOp::Fetch && wasReadOnly)
            return false;  // a read-only copy is not overwritten
        if (wasReadOnly)
            upgrade::SetReadOnly(path, false);
        QSaveFile f(path);
        const bool saved = f.open(QIODevice::WriteOnly) && f.write(answer.body) == answer.body.size() && f.commit();
        if (!saved) {
            if (wasReadOnly)
                upgrade::SetReadOnly(path, true);
            return false;
        }
        upgrade::SetReadOnly(path, op.readOnly);
        m_r.fetched << op.file;
        return true;
    }

    void copyFile(const UpgradeOp& op)
    {
        const QString from = m_ctx.programFile(op.sourceFile);
        const QString to = m_ctx.programFile(op.file);
        if (!QFileInfo::exists(from))
            return;
        if (QFileInfo::exists(to)) {
            if (!op.replace)
                return;
            upgrade::SetReadOnly(to, false);
            QFile::remove(to);
        }
        QFile::copy(from, to);  // a failed copy is not reported
    }

    void writeCounter(int number)
    {
        try {
            WriteUpgradeCounter(m_db, number);
        } catch (const DbError& e) {
            throw SchemaUpgradeError(number, QStringLiteral("Не удалось записать номер шага: %1").arg(e.message()),
                                     e.sql());
        }
        m_r.counter = number;
        m_r.counterWrites << number;
    }

    db::Database& m_db;
    const SchemaUpgradeOptions& m_o;
    SchemaUpgradeResult& m_r;
    upgrade::Context m_ctx;
    upgrade::SchemaCatalogue m_cat;
    int m_begunRead = 0;   // the step noted beside the counter when this start began
    int m_begunNoted = 0;  // the step this start noted last
    bool m_fetchFailed = false;
    bool m_inGuard = false;
};

}  // namespace

QString UpgradeCounterKey(bool server)
{
    return server ? QStringLiteral("WebDatabaseStructure") : QStringLiteral("DatabaseStructure");
}

int ReadUpgradeCounter(db::Database& db)
{
    return readKept(db, UpgradeCounterKey(db.isServer())).value_or(0);
}

void WriteUpgradeCounter(db::Database& db, int step)
{
    writeKept(db, UpgradeCounterKey(db.isServer()), step);
}

int ReadFolderUpgradeCounter(const QString& workDir, bool server)
{
    const IniFile ini(QDir(workDir).filePath(kProperties));
    return ini.readInteger(kCommon, UpgradeCounterKey(server), 0);
}

SchemaUpgradeResult RunSchemaUpgrade(db::Database& db, const SchemaUpgradeOptions& options)
{
    const QList<UpgradeStep>& steps = options.steps ? *options.steps : UpgradeSteps();
    upgrade::UpgradeLock lock(db, options);
    if (options.onLocked)
        options.onLocked();

    // Read once, under the lock: it decides every step of this start.
    SchemaUpgradeResult result;
    const bool server = db.isServer();
    int begun = 0;
    try {
        if (const std::optional<int> kept = readKept(db, UpgradeCounterKey(server))) {
            result.counterRead = *kept;
            // The note of a step left half-way matters only to a start with steps to run.
            if (std::any_of(steps.begin(), steps.end(), [&](const UpgradeStep& s) { return s.number > *kept; }))
                begun = readKept(db, begunKey(server)).value_or(0);
        } else {
            // A database the data folder's counter may belong to: taken over
            // (with the note beside it) when the catalogue agrees.
            const IniFile ini(QDir(options.workDir).filePath(kProperties));
            const int folder = ini.readInteger(kCommon, UpgradeCounterKey(server), 0);
            upgrade::SchemaCatalogue cat(db);
            if (folder > 0 && catalogueShowsCounter(cat, steps, folder)) {
                result.counterRead = folder;
                begun = ini.readInteger(kCommon, begunKey(server), 0);
                WriteUpgradeCounter(db, folder);
                if (begun > 0)
                    writeKept(db, begunKey(server), begun);
            }
        }
    } catch (const DbError& e) {
        throw SchemaUpgradeError(0, e.message(), e.sql());
    } catch (const IniError& e) {
        throw SchemaUpgradeError(0, e.message());
    }
    result.counter = result.counterRead;
    Runner runner(db, options, result, begun);
    int last = result.counterRead;
    for (const UpgradeStep& s : steps) {
        if (s.number <= result.counterRead)
            continue;
        if (options.beforeStep)
            options.beforeStep(s.number);
        runner.run(s);
        if (options.afterStep)
            options.afterStep(s.number);
        last = s.number;
    }
    runner.finish(last);
    return result;
}

namespace {

// The number of the last step in the steps file, read without parsing the
// steps (a start with nothing to do needs no more).
int lastStepNumber()
{
    static const int last = [] {
        QFile f(QStringLiteral(":/startup/schema/upgrade.steps"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        // The steps stand in the order of their numbers: the last one's line.
        const QByteArray text = f.readAll();
        const qsizetype at = text.lastIndexOf("\nstep ");
        if (at < 0)
            return 0;
        const qsizetype from = at + 6;
        qsizetype end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return text.mid(from, end - from).toInt();
    }();
    return last;
}

}  // namespace

void UpgradeDatabaseSchema(DesktopEnvironment& env, db::Database& db)
{
    // The usual start: the counter is at the last step already. Read without
    // the lock: nobody lowers it, and a start that finds it lower takes the
    // lock and reads it again.
    try {
        if (lastStepNumber() > 0 && ReadUpgradeCounter(db) >= lastStepNumber())
            return;
    } catch (const DbError&) {
        // Read again under the lock, where a failure is told.
    }
    SchemaUpgradeOptions o;
    o.status = env.StartupStatus;
    o.programDir = env.ProgramDir;
    o.workDir = env.WorkDir;
    o.settings = env.Settings;
    try {
        RunSchemaUpgrade(db, o);
    } catch (const SchemaUpgradeError& e) {
        if (e.step() == 0) {
            StartupFailure f(QStringLiteral("Ошибка"), e.message());
            f.ending = QStringLiteral("Программа будет закрыта.");
            throw f;
        }
        StartupFailure f(QStringLiteral("Ошибка"), QStringLiteral("Не удалось обновить структуру базы данных: шаг %1.\n%2")
                                                       .arg(QString::number(e.step()), e.message()));
        f.ending = QStringLiteral("Программа будет закрыта. При следующем запуске обновление продолжится с этого шага.");
        throw f;
    }
}

}  // namespace kv
