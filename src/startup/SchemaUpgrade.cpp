#include "startup/SchemaUpgrade.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/net/HttpClient.h"
#include "startup/SchemaUpgradeRoutines.h"
#include "startup/StartupFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <optional>

namespace kv {

using db::DbError;
using db::Query;

namespace {

const QString kProperties = QStringLiteral("properties.ini");
const QString kCommon = QStringLiteral("Common");

// ---- Parsing -----------------------------------------------------------------

[[noreturn]] void parseFail(int line, const QString& why)
{
    throw DbError(QStringLiteral("Шаги обновления, строка %1: %2").arg(QString::number(line), why));
}

// "Т.C" into table and column.
void splitColumn(const QString& text, int line, QString* table, QString* column)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot <= 0 || dot == text.size() - 1)
        parseFail(line, QStringLiteral("ожидается Таблица.Столбец: \"%1\"").arg(text));
    *table = text.left(dot);
    *column = text.mid(dot + 1);
}

db::ColumnDef parseColumn(const QString& name, const QString& type, int line)
{
    db::ColumnDef c;
    c.name = name;
    QString error;
    if (!db::ColumnDef::parseType(type, &c, &error))
        parseFail(line, error);
    return c;
}

// Splits at the commas outside parentheses.
QStringList splitTopLevel(const QString& text)
{
    QStringList parts;
    int depth = 0;
    QString cur;
    for (QChar ch : text) {
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        if (ch == u',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

UpgradeOp parseOp(QString text, int line)
{
    UpgradeOp op;
    op.line = line;
    QString word = text.section(u' ', 0, 0);
    if (word == u"server" || word == u"file") {
        op.only = word == u"server" ? UpgradeOp::Only::Server : UpgradeOp::Only::File;
        text = text.section(u' ', 1).trimmed();
        word = text.section(u' ', 0, 0);
    }
    const QString rest = text.section(u' ', 1).trimmed();
    const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    auto need = [&](qsizetype n) {
        if (words.size() < n)
            parseFail(line, QStringLiteral("не хватает слов в \"%1\"").arg(text));
    };

    if (word == u"add" || word == u"change") {
        need(2);
        op.type = word == u"add" ? UpgradeOp::Add : UpgradeOp::Change;
        QString column;
        splitColumn(words[0], line, &op.table, &column);
        op.column = parseColumn(column, rest.section(u' ', 1), line);
    } else if (word == u"drop") {
        need(1);
        op.type = UpgradeOp::Drop;
        QString column;
        splitColumn(words[0], line, &op.table, &column);
        op.column.name = column;
    } else if (word == u"rename") {
        need(3);
        op.type = UpgradeOp::Rename;
        QString from;
        splitColumn(words[0], line, &op.table, &from);
        op.columns << from;
        op.column = parseColumn(words[1], rest.section(u' ', 2), line);
    } else if (word == u"create") {
        op.type = UpgradeOp::Create;
        const qsizetype open = rest.indexOf(u'(');
        const qsizetype close = rest.lastIndexOf(u')');
        if (open <= 0 || close < open)
            parseFail(line, QStringLiteral("ожидается create Таблица (Столбец тип, ...)"));
        op.tableDef.name = rest.left(open).trimmed();
        op.table = op.tableDef.name;
        for (const QString& def : splitTopLevel(rest.mid(open + 1, close - open - 1))) {
            const qsizetype sp = def.indexOf(u' ');
            if (sp <= 0)
                parseFail(line, QStringLiteral("нет типа столбца \"%1\"").arg(def));
            op.tableDef.columns << parseColumn(def.left(sp), def.mid(sp + 1), line);
        }
    } else if (word == u"index" || word == u"unique") {
        op.type = word == u"index" ? UpgradeOp::Index : UpgradeOp::Unique;
        static const QRegularExpression re(QStringLiteral(R"(^(\S+?)\((.*)\)$)"));
        const auto m = re.match(rest);
        if (!m.hasMatch())
            parseFail(line, QStringLiteral("ожидается %1 Таблица(Столбец, ...)").arg(word));
        op.table = m.captured(1);
        op.columns = splitTopLevel(m.captured(2));
        if (op.columns.isEmpty())
            parseFail(line, QStringLiteral("нет столбцов индекса"));
    } else if (word == u"sql") {
        op.type = UpgradeOp::Sql;
        op.text = rest;
        if (op.text.isEmpty())
            parseFail(line, QStringLiteral("пустой оператор"));
    } else if (word == u"copy") {
        need(1);
        op.type = UpgradeOp::Copy;
        op.source = words[0];
        QStringList* list = nullptr;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString& w = words[i];
            if (w == u"to") list = &op.targets;
            else if (w == u"granted") list = &op.granted;
            else if (w == u"reading") { op.reading = true; list = nullptr; }
            else if (w == u"per-profile") { op.perProfile = true; list = nullptr; }
            else if (list) *list << w;
            else parseFail(line, QStringLiteral("непонятное слово \"%1\"").arg(w));
        }
        if (op.targets.isEmpty() && op.granted.isEmpty())
            parseFail(line, QStringLiteral("не указано, куда копировать права"));
    } else if (word == u"guard") {
        need(1);
        op.type = UpgradeOp::Guard;
        op.source = words[0];
    } else if (word == u"fetch" || word == u"replace" || word == u"updater" || word == u"foreign") {
        need(3);
        op.type = word == u"fetch"     ? UpgradeOp::Fetch
                  : word == u"replace" ? UpgradeOp::Replace
                  : word == u"updater" ? UpgradeOp::Updater
                                       : UpgradeOp::Foreign;
        if (words[1] != u"to")
            parseFail(line, QStringLiteral("ожидается АДРЕС to ФАЙЛ"));
        op.url = words[0];
        op.file = words[2];
        for (qsizetype i = 3; i < words.size(); ++i) {
            if (words[i] == u"readonly") op.readOnly = true;
            else if (words[i] == u"if-missing") op.ifMissing = true;
            else parseFail(line, QStringLiteral("непонятное слово \"%1\"").arg(words[i]));
        }
    } else if (word == u"copyfile") {
        need(3);
        op.type = UpgradeOp::CopyFile;
        if (words[1] != u"to")
            parseFail(line, QStringLiteral("ожидается ФАЙЛ to ФАЙЛ"));
        op.sourceFile = words[0];
        op.file = words[2];
        for (qsizetype i = 3; i < words.size(); ++i) {
            if (words[i] == u"replace") op.replace = true;
            else parseFail(line, QStringLiteral("непонятное слово \"%1\"").arg(words[i]));
        }
    } else if (word == u"code") {
        need(1);
        op.type = UpgradeOp::Code;
        op.text = words[0];
        if (!upgrade::FindRoutine(op.text))
            parseFail(line, QStringLiteral("нет операции \"%1\"").arg(op.text));
    } else {
        parseFail(line, QStringLiteral("неизвестная операция \"%1\"").arg(word));
    }
    return op;
}

void parseHeader(const QString& text, int line, UpgradeStep* step)
{
    const QStringList w = text.split(u' ', Qt::SkipEmptyParts);
    if (w.size() < 3)
        parseFail(line, QStringLiteral("ожидается step N ВИД"));
    bool ok = false;
    step->number = w[1].toInt(&ok);
    if (!ok || step->number <= 0)
        parseFail(line, QStringLiteral("неверный номер шага \"%1\"").arg(w[1]));
    const QString kind = w[2];
    QString rest = text.section(u' ', 3).trimmed();
    const qsizetype unless = rest.indexOf(QStringLiteral("unless "));
    if (unless >= 0) {
        if (kind != u"probe" && kind != u"download")
            parseFail(line, QStringLiteral("unless только у шагов probe и download"));
        splitColumn(rest.mid(unless + 7).trimmed(), line, &step->unlessTable, &step->unlessColumn);
        rest = rest.left(unless).trimmed();
    }
    if (kind == u"probe" || kind == u"probe-always") {
        step->kind = kind == u"probe" ? StepKind::Probe : StepKind::ProbeAlways;
        splitColumn(rest, line, &step->probeTable, &step->probeColumn);
    } else if (kind == u"always") {
        step->kind = StepKind::Always;
    } else if (kind == u"rowcheck") {
        step->kind = StepKind::RowCheck;
        step->check = rest;
    } else if (kind == u"filecheck") {
        step->kind = StepKind::FileCheck;
        step->check = rest;
    } else if (kind == u"download") {
        step->kind = StepKind::Download;
        if (!rest.isEmpty())
            parseFail(line, QStringLiteral("ожидается unless Таблица.Столбец"));
    } else if (kind == u"index") {
        step->kind = StepKind::Index;
    } else {
        parseFail(line, QStringLiteral("неизвестный вид шага \"%1\"").arg(kind));
    }
    if ((step->kind == StepKind::RowCheck || step->kind == StepKind::FileCheck) && step->check.isEmpty())
        parseFail(line, QStringLiteral("не указана проверка шага"));
}

// ---- Running -------------------------------------------------------------------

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

// The tables, columns and indexes the database holds, read from its own
// catalogue (SQLite: sqlite_master and table_info; the server:
// information_schema) at the first step that asks, and kept up to date with
// the changes the steps make: under the upgrade lock nobody else changes the
// schema. It alone decides whether a change is there; a statement that fails
// stops the upgrade whatever its message.
class Catalogue {
public:
    explicit Catalogue(db::Database& db) : m_db(db) {}

    bool hasTable(const QString& table) { return find(table) != nullptr; }
    bool hasColumn(const QString& table, const QString& column)
    {
        const Table* t = find(table);
        return t && t->columns.contains(key(column));
    }
    // Index names as Dialect::indexName gives them.
    bool hasIndex(const QString& table, const QString& name)
    {
        const Table* t = find(table);
        return t && t->indexes.contains(key(name));
    }

    void tableCreated(const db::TableDef& t)
    {
        Table& made = m_tables[key(t.name)];
        made.columns.insert(key(QStringLiteral("ID")));
        for (const db::ColumnDef& c : t.columns)
            made.columns.insert(key(c.name));
    }
    void columnAdded(const QString& table, const QString& column) { m_tables[key(table)].columns.insert(key(column)); }
    void columnDropped(const QString& table, const QString& column) { m_tables[key(table)].columns.remove(key(column)); }
    void indexCreated(const QString& table, const QString& name) { m_tables[key(table)].indexes.insert(key(name)); }

private:
    struct Table {
        QSet<QString> columns;
        QSet<QString> indexes;
    };

    // Names compare as both databases compare them: without regard to case.
    static QString key(const QString& name) { return name.toCaseFolded(); }

    const Table* find(const QString& table)
    {
        load();
        const auto it = m_tables.constFind(key(table));
        return it == m_tables.constEnd() ? nullptr : &*it;
    }

    void load()
    {
        if (m_loaded)
            return;
        QString columns, indexes;
        if (m_db.isServer()) {
            // Base tables only: a view of the same name does not hold the change.
            columns = QStringLiteral(
                "select c.table_name as T, c.column_name as C from information_schema.columns c "
                "join information_schema.tables t on t.table_schema=c.table_schema and t.table_name=c.table_name "
                "where c.table_schema=database() and t.table_type='BASE TABLE'");
            indexes = QStringLiteral("select table_name as T, index_name as I from information_schema.statistics "
                                     "where table_schema=database()");
        } else {
            columns = QStringLiteral("select m.name as T, p.name as C from sqlite_master m, pragma_table_info(m.name) p "
                                     "where m.type='table'");
            indexes = QStringLiteral("select tbl_name as T, name as I from sqlite_master where type='index'");
        }
        Query c(m_db, columns);
        c.open();
        for (; !c.eof(); c.next())
            m_tables[key(c.str(QStringLiteral("T")))].columns.insert(key(c.str(QStringLiteral("C"))));
        Query i(m_db, indexes);
        i.open();
        for (; !i.eof(); i.next()) {
            const auto t = m_tables.find(key(i.str(QStringLiteral("T"))));
            if (t != m_tables.end())
                t->indexes.insert(key(i.str(QStringLiteral("I"))));
        }
        m_loaded = true;
    }

    db::Database& m_db;
    QHash<QString, Table> m_tables;
    bool m_loaded = false;
};

// Holds the upgrade of one database against every other workstation.
class UpgradeLock {
public:
    UpgradeLock(db::Database& db, const SchemaUpgradeOptions& o) : m_db(db)
    {
        const QString busy = QStringLiteral("Структура базы данных обновляется на другом рабочем месте.\n"
                                            "Повторите запуск программы позже.");
        if (db.isServer()) {
            // The lock is named after the database, since locks are shared by
            // all databases of a server and their names are limited to 64.
            const QByteArray hash = QCryptographicHash::hash(db.params().database.toUtf8(),
                                                             QCryptographicHash::Sha1).toHex();
            m_name = QStringLiteral("kalvaro-upgrade-") + QString::fromLatin1(hash.left(32));
            Query q(db, QStringLiteral("select GET_LOCK(:N, :T) as L"));
            q.bind(QStringLiteral("N"), m_name).bind(QStringLiteral("T"), o.lockTimeoutSeconds);
            try {
                q.open();
            } catch (const DbError& e) {
                throw SchemaUpgradeError(0, e.message());
            }
            if (q.isNull(QStringLiteral("L")))
                throw SchemaUpgradeError(0, QStringLiteral("Не удалось заблокировать базу данных для обновления."));
            if (q.integer(QStringLiteral("L")) != 1)
                throw SchemaUpgradeError(0, busy);
            m_held = true;
            return;
        }
        // The counter of a file database lives in its folder, beside it: a
        // lock file there serves every workstation that uses the folder.
        m_file = std::make_unique<QLockFile>(QDir(o.workDir).filePath(QStringLiteral("upgrade.lock")));
        // A lock left by a workstation that stopped on another computer is
        // taken over after an hour; one of this computer at once.
        m_file->setStaleLockTime(3600 * 1000);
        if (!m_file->tryLock(o.lockTimeoutSeconds * 1000)) {
            if (m_file->error() == QLockFile::LockFailedError)
                throw SchemaUpgradeError(0, busy);
            throw SchemaUpgradeError(0, QStringLiteral("Не удалось создать файл блокировки в папке данных \"%1\".")
                                            .arg(QDir::toNativeSeparators(o.workDir)));
        }
    }

    ~UpgradeLock()
    {
        if (m_held) {
            try {
                Query q(m_db, QStringLiteral("select RELEASE_LOCK(:N) as L"));
                q.bind(QStringLiteral("N"), m_name).open();
            } catch (const DbError&) {
                // A lost connection has released the lock with it.
            }
        }
    }

private:
    db::Database& m_db;
    QString m_name;
    bool m_held = false;
    std::unique_ptr<QLockFile> m_file;
};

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
        IniFile ini(QDir(m_o.workDir).filePath(kProperties));
        try {
            ini.deleteKey(kCommon, begunKey(m_db.isServer()));
        } catch (const IniError& e) {
            throw SchemaUpgradeError(lastStep, e.message());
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
        IniFile ini(QDir(m_o.workDir).filePath(kProperties));
        ini.writeInteger(kCommon, begunKey(m_db.isServer()), number);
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
        IniFile ini(QDir(m_o.workDir).filePath(kProperties));
        try {
            ini.writeInteger(kCommon, UpgradeCounterKey(m_db.isServer()), number);
        } catch (const IniError& e) {
            throw SchemaUpgradeError(number, QStringLiteral("Не удалось записать номер шага в файл \"%1\": %2")
                                                 .arg(QDir::toNativeSeparators(ini.path()), e.message()));
        }
        m_r.counter = number;
        m_r.counterWrites << number;
    }

    db::Database& m_db;
    const SchemaUpgradeOptions& m_o;
    SchemaUpgradeResult& m_r;
    upgrade::Context m_ctx;
    Catalogue m_cat;
    int m_begunRead = 0;   // the step noted beside the counter when this start began
    int m_begunNoted = 0;  // the step this start noted last
    bool m_fetchFailed = false;
    bool m_inGuard = false;
};

}  // namespace

// ---- The step table --------------------------------------------------------------

QList<UpgradeStep> ParseUpgradeSteps(const QString& text)
{
    // Logical lines: a line indented deeper than an operation continues it.
    struct Line {
        int number;
        int indent;
        QString text;
    };
    QList<Line> lines;
    const QStringList raw = text.split(u'\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString l = raw[i];
        if (l.endsWith(u'\r'))
            l.chop(1);
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        int indent = 0;
        while (indent < l.size() && l[indent] == u' ')
            ++indent;
        if (indent > 2) {
            if (lines.isEmpty() || lines.last().indent != 2)
                parseFail(int(i + 1), QStringLiteral("продолжение без начала"));
            lines.last().text += u' ' + t;
            continue;
        }
        lines << Line{int(i + 1), indent, t};
    }

    QList<UpgradeStep> steps;
    QList<UpgradeOp>* section = nullptr;
    for (const Line& l : lines) {
        if (l.indent == 0) {
            if (l.text.startsWith(QStringLiteral("step "))) {
                UpgradeStep s;
                parseHeader(l.text, l.number, &s);
                if (s.number != int(steps.size()) + 1)
                    parseFail(l.number, QStringLiteral("шаг %1 не по порядку").arg(s.number));
                steps << s;
                section = &steps.last().main;
            } else if (steps.isEmpty()) {
                parseFail(l.number, QStringLiteral("ожидается step"));
            } else if (l.text == u"first:") {
                section = &steps.last().first;
            } else if (l.text == u"main:") {
                section = &steps.last().main;
            } else if (l.text == u"always:") {
                if (steps.last().kind != StepKind::ProbeAlways)
                    parseFail(l.number, QStringLiteral("always: только у шагов probe-always"));
                section = &steps.last().always;
            } else {
                parseFail(l.number, QStringLiteral("ожидается step, first:, main: или always:"));
            }
            continue;
        }
        if (l.indent != 2 || !section)
            parseFail(l.number, QStringLiteral("операция вне шага"));
        *section << parseOp(l.text, l.number);
    }
    return steps;
}

const QList<UpgradeStep>& UpgradeSteps()
{
    static const QList<UpgradeStep> steps = [] {
        QFile f(QStringLiteral(":/startup/schema/upgrade.steps"));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Нет описания шагов обновления"));
        return ParseUpgradeSteps(QString::fromUtf8(f.readAll()));
    }();
    return steps;
}

int LastUpgradeStep()
{
    return int(UpgradeSteps().size());
}

// ---- The runner -----------------------------------------------------------------

QString UpgradeCounterKey(bool server)
{
    return server ? QStringLiteral("WebDatabaseStructure") : QStringLiteral("DatabaseStructure");
}

int ReadUpgradeCounter(const QString& workDir, bool server)
{
    const IniFile ini(QDir(workDir).filePath(kProperties));
    return ini.readInteger(kCommon, UpgradeCounterKey(server), 0);
}

SchemaUpgradeResult RunSchemaUpgrade(db::Database& db, const SchemaUpgradeOptions& options)
{
    const QList<UpgradeStep>& steps = options.steps ? *options.steps : UpgradeSteps();
    UpgradeLock lock(db, options);
    if (options.onLocked)
        options.onLocked();

    // Read once, under the lock: it decides every step of this start.
    SchemaUpgradeResult result;
    result.counterRead = ReadUpgradeCounter(options.workDir, db.isServer());
    result.counter = result.counterRead;
    // The note of a step left half-way matters only to a start with steps to run.
    int begun = 0;
    if (std::any_of(steps.begin(), steps.end(), [&](const UpgradeStep& s) { return s.number > result.counterRead; }))
        begun = IniFile(QDir(options.workDir).filePath(kProperties)).readInteger(kCommon, begunKey(db.isServer()), 0);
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
        int n = 0;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine();
            if (line.startsWith("step "))
                n = std::max(n, line.mid(5).split(' ').value(0).trimmed().toInt());
        }
        return n;
    }();
    return last;
}

}  // namespace

void UpgradeDatabaseSchema(DesktopEnvironment& env, db::Database& db)
{
    // The usual start: the counter is at the last step already. Read without
    // the lock: nobody lowers it, and a start that finds it lower takes the
    // lock and reads it again.
    if (lastStepNumber() > 0 && ReadUpgradeCounter(env.WorkDir, db.isServer()) >= lastStepNumber())
        return;
    SchemaUpgradeOptions o;
    o.programDir = env.ProgramDir;
    o.workDir = env.WorkDir;
    o.settings = env.Settings;
    try {
        RunSchemaUpgrade(db, o);
    } catch (const SchemaUpgradeError& e) {
        if (e.step() == 0)
            throw StartupFailure(QStringLiteral("Ошибка"), e.message() + QStringLiteral("\nПрограмма будет закрыта."));
        throw StartupFailure(QStringLiteral("Ошибка"),
                             QStringLiteral("Не удалось обновить структуру базы данных: шаг %1.\n%2\n\n"
                                            "Программа будет закрыта. При следующем запуске обновление "
                                            "продолжится с этого шага.")
                                 .arg(QString::number(e.step()), e.message()));
    }
}

}  // namespace kv
