// upgrade-kill: the schema upgrade against a workstation killed at any moment.
//
//   build/tools/upgrade-kill [--trials N] [--seed S] [--only file|server]
//
// On each database (a file; a server too when KALVARO_TEST_MYSQL_HOST, _PORT,
// _USER and _PASSWORD name one): first two workstations upgrade a new
// database at once and nobody is killed, which gives the expected result.
// Then, N times: two workstations start upgrading a new database at once, one
// of them is killed (SIGKILL) after a random delay and started again once the
// other has finished. The schema (tables, columns with their types, indexes),
// the rows (without their counters) and the counter are compared with the
// expected ones, and a further start of each workstation must change nothing
// and confirm the last step. Differences are printed; the exit code is 1 when
// there is any. A start that cannot even open a database file whose schema
// the other workstation is changing is made again and counted (see
// kSchemaChanged). scripts/upgrade-kill-test runs it on both databases.
//
//   build/tools/upgrade-kill worker (--file PATH | --database NAME) --data DIR --program DIR
//
// One workstation's start, the upgrade alone: prints "step N" as each step
// begins, "end N" once it has run, and "done COUNTER CHANGED-STEPS" at the
// end.
//
// Most kills are aimed inside a step: a moment of the steps of the run
// without a kill is drawn, and the upgrading workstation is killed as long
// after it begins the step of that moment as the moment was after that
// step's beginning; the rest (one in eight) come at any moment after the
// start. A kill lands
// inside a step when the workstation had begun a step and not ended it; the
// share of such kills is printed.
#include "ScratchDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "startup/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace kv;
using db::Query;

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// ---- The worker: one workstation's start ------------------------------------------

int worker(const QStringList& args)
{
    db::ConnectionParams params;
    SchemaUpgradeOptions o;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (scratch::ReadWorkerDatabase(args[i], args[i + 1], &params))
            continue;
        if (args[i] == u"--data")
            o.workDir = args[i + 1] + u'/';
        else if (args[i] == u"--program")
            o.programDir = args[i + 1] + u'/';
    }
    o.beforeStep = [](int n) {
        out() << "step " << n << "\n";
        out().flush();
    };
    o.afterStep = [](int n) {
        out() << "end " << n << "\n";
        out().flush();
    };
    db::Database db;
    try {
        db.open(params);
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 3;
    }
    try {
        const SchemaUpgradeResult r = RunSchemaUpgrade(db, o);
        QStringList changed;
        for (int n : r.stepsChanged)
            changed << QString::number(n);
        out() << "done " << r.counter << " " << changed.join(u',') << "\n";
        return 0;
    } catch (const SchemaUpgradeError& e) {
        QTextStream(stderr) << "step " << e.step() << ": " << e.message() << "\n";
    } catch (const db::DbError& e) {
        QTextStream(stderr) << e.message() << "\n";
    }
    return 1;
}

// ---- A new database and its workstations ------------------------------------------

struct Workstation {
    QString data;     // the data folder
    QString program;  // the program folder
};

class NewDatabase {
public:
    NewDatabase(bool server, const QString& name)
        : m_where(server ? db::Backend::MariaDB : db::Backend::SQLite,
                  server ? name : QDir(m_dir.path()).filePath(QStringLiteral("data/DataBASE.KV")))
    {
        QDir d(m_dir.path());
        if (server) {
            // A workstation of a server has its data folder in its program folder.
            for (const char* w : {"a", "b"}) {
                d.mkpath(QString::fromLatin1(w));
                m_ws << Workstation{d.filePath(QString::fromLatin1(w)), d.filePath(QString::fromLatin1(w))};
            }
        } else {
            // Both workstations use the folder of the file.
            d.mkpath(QStringLiteral("data"));
            for (const char* w : {"a", "b"}) {
                d.mkpath(QString::fromLatin1(w));
                m_ws << Workstation{d.filePath(QStringLiteral("data")), d.filePath(QString::fromLatin1(w))};
            }
        }
        db::Database db;
        db.open(m_where.newParams());
        scratch::CreateBase(db, QStringLiteral("upgrade-kill"));
    }

    bool server() const { return m_where.server(); }
    db::ConnectionParams params() const { return m_where.params(); }
    const Workstation& ws(int i) const { return m_ws[i]; }
    // The database keeps one counter, whichever workstation upgrades it.
    int counter(int) const
    {
        db::Database db;
        db.open(m_where.params());
        return ReadUpgradeCounter(db);
    }

    QStringList workerArgs(int i) const
    {
        return QStringList{QStringLiteral("worker")} + m_where.workerArgs()
               + QStringList{QStringLiteral("--data"), m_ws[i].data, QStringLiteral("--program"), m_ws[i].program};
    }

private:
    // The folders of a trial (see KillTestScratchBase).
    QTemporaryDir m_dir{scratch::KillTestScratchBase() + QStringLiteral("/kv-upgrade-kill-XXXXXX")};
    scratch::ScratchDatabase m_where;
    QList<Workstation> m_ws;
};

// SQLite gives up a statement with this message when another connection
// changes the schema again and again meanwhile: a workstation that opens the
// file while the other one upgrades it can fail so before it ever asks for
// the upgrade lock. Not the upgrade's doing: such a start is made again and
// counted.
const QString kSchemaChanged = QStringLiteral("database schema has changed");

// One workstation's start, as a process.
class Start {
public:
    Start(const NewDatabase& d, int ws)
    {
        m_p.setProgram(QCoreApplication::applicationFilePath());
        m_p.setArguments(d.workerArgs(ws));
        m_p.start();
        if (!m_p.waitForStarted())
            throw std::runtime_error("the worker does not start");
    }
    ~Start()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    bool running()
    {
        if (m_p.state() != QProcess::NotRunning)
            m_p.waitForFinished(0);  // takes note of an end
        return m_p.state() != QProcess::NotRunning;
    }
    // Kills it; false when it had ended already.
    bool kill()
    {
        const bool was = running();
        if (was)
            m_p.kill();  // SIGKILL
        m_p.waitForFinished(-1);
        read();
        return was;
    }
    void wait()
    {
        m_p.waitForFinished(-1);
        read();
    }
    bool ok() const
    {
        return m_p.exitStatus() == QProcess::NormalExit && m_p.exitCode() == 0 && m_done;
    }
    // It could not open the database while the other one changed its schema.
    bool notOpened()
    {
        if (m_p.exitStatus() != QProcess::NormalExit || m_p.exitCode() != 3)
            return false;
        m_errors = QString::fromUtf8(m_p.readAllStandardError()).trimmed();
        return m_errors.contains(kSchemaChanged);
    }
    // The step it is at now (0: none yet, waiting for the other's lock).
    int progress()
    {
        if (running())
            m_p.waitForReadyRead(0);
        read();
        return m_lastStep;
    }
    int lastStep() const { return m_lastStep; }
    // It had begun a step and not ended it.
    bool inStep() const { return m_lastStep > 0 && m_lastEnded != m_lastStep && !m_done; }
    const QString& changed() const { return m_changed; }
    // How it ended, and what it said on the way.
    QString errors()
    {
        QString how = m_p.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                               : QStringLiteral("exit code %1").arg(m_p.exitCode());
        if (m_lastStep > 0)
            how += QStringLiteral(", at step %1").arg(m_lastStep);
        const QString said = m_errors + QString::fromUtf8(m_p.readAllStandardError()).trimmed();
        return said.isEmpty() ? how : how + u": " + said;
    }

private:
    void read()
    {
        m_pending += m_p.readAllStandardOutput();
        const qsizetype end = m_pending.lastIndexOf('\n');
        if (end < 0)
            return;
        const QStringList lines = QString::fromUtf8(m_pending.left(end)).split(u'\n', Qt::SkipEmptyParts);
        m_pending.remove(0, end + 1);
        for (const QString& l : lines) {
            const QStringList w = l.split(u' ');
            if (w.value(0) == u"step")
                m_lastStep = w.value(1).toInt();
            else if (w.value(0) == u"end")
                m_lastEnded = w.value(1).toInt();
            else if (w.value(0) == u"done") {
                m_done = true;
                m_changed = w.value(2);
            }
        }
    }

    QProcess m_p;
    QString m_errors;
    QByteArray m_pending;
    int m_lastStep = 0;
    int m_lastEnded = 0;
    bool m_done = false;
    QString m_changed;
};

// ---- What the upgrade made ------------------------------------------------------------

// Tables with their columns and types, indexes with their columns, and the
// rows of every table but the accounts (a password's salt differs from one
// database to the next), without the counter: a row that a transaction cut
// short gave up leaves a gap in the server's counter. In name order.
QStringList describe(const db::ConnectionParams& params)
{
    db::Database db;
    db.open(params);
    QStringList out;
    QString columns, indexes;
    if (db.isServer()) {
        columns = QStringLiteral(
            "select table_name as T, column_name as C, column_type as Y, is_nullable as N, column_default as D "
            "from information_schema.columns where table_schema=database()");
        indexes = QStringLiteral("select table_name as T, index_name as I, column_name as C, non_unique as U "
                                 "from information_schema.statistics where table_schema=database() "
                                 "order by table_name, index_name, seq_in_index");
    } else {
        columns = QStringLiteral("select m.name as T, p.name as C, p.type as Y, "
                                 "case when p.\"notnull\" then 'NO' else 'YES' end as N, p.dflt_value as D "
                                 "from sqlite_master m, pragma_table_info(m.name) p where m.type='table'");
        indexes = QStringLiteral("select m.tbl_name as T, m.name as I, i.name as C, 1 - l.\"unique\" as U "
                                 "from sqlite_master m, pragma_index_list(m.tbl_name) l, pragma_index_info(m.name) i "
                                 "where m.type='index' and l.name=m.name order by m.tbl_name, m.name, i.seqno");
    }
    QStringList tables;
    Query c(db, columns);
    c.open();
    for (; !c.eof(); c.next()) {
        const QString t = c.str(QStringLiteral("T"));
        if (!tables.contains(t))
            tables << t;
        out << QStringLiteral("column %1.%2 %3%4%5")
                   .arg(t, c.str(QStringLiteral("C")), c.str(QStringLiteral("Y")),
                        c.str(QStringLiteral("N")) == u"NO" ? QStringLiteral(" not null") : QString(),
                        c.isNull(QStringLiteral("D")) ? QString() : u" default " + c.str(QStringLiteral("D")));
    }
    QMap<QString, QStringList> indexColumns;
    QMap<QString, bool> unique;
    Query i(db, indexes);
    i.open();
    for (; !i.eof(); i.next()) {
        const QString key = i.str(QStringLiteral("T")) + u' ' + i.str(QStringLiteral("I"));
        indexColumns[key] << i.str(QStringLiteral("C"));
        unique[key] = i.integer(QStringLiteral("U")) == 0;
    }
    for (auto it = indexColumns.cbegin(); it != indexColumns.cend(); ++it)
        out << QStringLiteral("index %1 (%2)%3")
                   .arg(it.key(), it.value().join(QStringLiteral(", ")),
                        unique[it.key()] ? QStringLiteral(" unique") : QString());
    for (const QString& t : tables) {
        if (t == u"Пользователи" || t == u"sqlite_sequence")
            continue;
        Query r(db, QStringLiteral("select * from %1").arg(db.dialect().quoteName(t)));
        r.open();
        for (; !r.eof(); r.next()) {
            QStringList cells;
            for (int k = 0; k < r.fieldNames().size(); ++k)
                if (r.fieldNames()[k].compare(u"ID", Qt::CaseInsensitive) != 0)
                    cells << r.fieldNames()[k] + u'=' + (r.value(k).isNull() ? QStringLiteral("null") : r.value(k).toString());
            out << QStringLiteral("row %1: %2").arg(t, cells.join(u'|'));
        }
    }
    out.sort();
    return out;
}

// The lines of one list missing from the other, both in order.
QStringList differences(const QStringList& expected, const QStringList& actual)
{
    QStringList diff;
    qsizetype i = 0, j = 0;
    while (i < expected.size() || j < actual.size()) {
        if (j == actual.size() || (i < expected.size() && expected[i] < actual[j]))
            diff << u"  - " + expected[i++];
        else if (i == expected.size() || actual[j] < expected[i])
            diff << u"  + " + actual[j++];
        else
            ++i, ++j;
    }
    return diff;
}

// ---- The runs ---------------------------------------------------------------------------

struct Expected {
    QStringList schema;
    int lastCounter = 0;  // the counter of the workstation that finished last
    qint64 ms = 0;        // how long the two upgrades took
    qint64 stepsMs = 0;   // from the first step begun to the end of the steps
    // When each step began, from the first step on (steps begun between two
    // looks share a moment).
    QList<QPair<int, qint64>> stepStarts;
};

class Check {
public:
    Check(bool server, QRandomGenerator& random) : m_server(server), m_random(random) {}

    // Two workstations at once, nobody killed.
    bool expected()
    {
        NewDatabase d(m_server, name(0));
        QElapsedTimer t;
        t.start();
        std::unique_ptr<Start> s[2] = {std::make_unique<Start>(d, 0), std::make_unique<Start>(d, 1)};
        // The one that waited for the other's lock ends last.
        int last = -1;
        // The one that begins a step first upgrades: how long its steps take.
        int upgrader = -1;
        qint64 firstStep = -1;
        qint64 stepsEnd = -1;
        for (;;) {
            const bool ra = s[0]->running(), rb = s[1]->running();
            if (upgrader >= 0 && stepsEnd < 0 && !s[upgrader]->running())
                stepsEnd = t.elapsed();
            if (!ra && !rb)
                break;
            if (ra != rb)
                last = ra ? 0 : 1;
            if (upgrader < 0) {
                for (int w = 0; w < 2; ++w) {
                    if (upgrader < 0 && s[w]->progress() > 0) {
                        upgrader = w;
                        firstStep = t.elapsed();
                    }
                }
            }
            if (upgrader >= 0 && stepsEnd < 0) {
                const int step = s[upgrader]->progress();
                if (m_expected.stepStarts.isEmpty() || m_expected.stepStarts.last().first != step)
                    m_expected.stepStarts.append({step, t.elapsed() - firstStep});
            }
            QThread::msleep(1);
        }
        if (stepsEnd < 0)
            stepsEnd = t.elapsed();
        for (int w = 0; w < 2; ++w)
            if (settle(d, w, s[w]))
                last = w;
        m_expected.ms = t.elapsed();
        m_expected.stepsMs = firstStep < 0 ? m_expected.ms : std::max<qint64>(1, stepsEnd - firstStep);
        if (!s[0]->ok() || !s[1]->ok()) {
            out() << label() << ": the upgrade without a kill failed: " << s[0]->errors() << "; " << s[1]->errors()
                  << "\n";
            return false;
        }
        if (last < 0)
            last = 1;
        m_expected.lastCounter = d.counter(last);
        m_expected.schema = describe(d.params());
        out() << label() << ": two upgrades at once without a kill: " << m_expected.ms << " ms (the steps "
              << m_expected.stepsMs << " ms), counter "
              << m_expected.lastCounter << ", " << m_expected.schema.size() << " lines of schema and rows\n";
        out().flush();
        return confirm(d, QStringLiteral("without a kill"));
    }

    // Two at once, one killed after a random delay and started again. Mostly
    // the one that is upgrading, aimed inside its steps: a moment of its steps
    // in the run without a kill is drawn, and it is killed that long after it
    // began the step it was at then (so that a machine busier or idler than
    // then moves the kill within the steps, not out of them); at times (one
    // in eight) either, at any moment after the start, which may be the one
    // waiting for the other's lock.
    bool trial(int n)
    {
        NewDatabase d(m_server, name(n));
        const bool aimed = m_random.bounded(8) != 0 && !m_expected.stepStarts.isEmpty();
        qint64 delay = m_random.bounded(qint64(aimed ? m_expected.stepsMs : m_expected.ms) + 1);
        int target = 0;
        if (aimed) {
            const auto& starts = m_expected.stepStarts;
            qsizetype k = 0;
            while (k + 1 < starts.size() && starts[k + 1].second <= delay)
                ++k;
            target = starts[k].first;
            delay -= starts[k].second;
        }
        std::unique_ptr<Start> s[2] = {std::make_unique<Start>(d, 0), std::make_unique<Start>(d, 1)};
        if (aimed) {
            QElapsedTimer waited;
            waited.start();
            while (s[0]->progress() < target && s[1]->progress() < target && (s[0]->running() || s[1]->running())
                   && waited.elapsed() < 60'000)
                QThread::msleep(1);
        }
        QThread::msleep(quint64(delay));
        int victim = int(m_random.bounded(2));
        if (aimed) {
            const int pa = s[0]->progress(), pb = s[1]->progress();
            if (pa > 0 && s[0]->running() && (pb == 0 || !s[1]->running()))
                victim = 0;
            else if (pb > 0 && s[1]->running() && (pa == 0 || !s[0]->running()))
                victim = 1;
        }
        Start& killed = *s[victim];
        const bool wasRunning = killed.kill();
        ++m_kills;
        if (wasRunning && killed.inStep())
            ++m_inStep;
        settle(d, 1 - victim, s[1 - victim]);
        Start& other = *s[1 - victim];
        QString what = QStringLiteral("%1: trial %2: %3 killed after %4 ms")
                           .arg(label())
                           .arg(n)
                           .arg(victim == 0 ? QStringLiteral("A") : QStringLiteral("B"))
                           .arg(delay);
        if (aimed)
            what += QStringLiteral(" into step %1").arg(target);
        what += !wasRunning       ? QStringLiteral(" (had ended)")
                : killed.inStep() ? QStringLiteral(" (inside step %1)").arg(killed.lastStep())
                : killed.lastStep() > 0 ? QStringLiteral(" (after step %1)").arg(killed.lastStep())
                                        : QStringLiteral(" (before any step)");
        if (!other.ok()) {
            out() << what << ": the other workstation failed: " << other.errors() << "\n";
            return false;
        }
        auto again = std::make_unique<Start>(d, victim);
        settle(d, victim, again);
        if (!again->ok()) {
            out() << what << ": the start after the kill failed: " << again->errors() << "\n";
            return false;
        }
        bool good = true;
        const QStringList diff = differences(m_expected.schema, describe(d.params()));
        const int counter = d.counter(victim);
        if (!diff.isEmpty()) {
            out() << what << ": the result differs from the upgrade without a kill:\n" << diff.join(u'\n') << "\n";
            good = false;
        }
        if (counter != m_expected.lastCounter) {
            out() << what << ": counter " << counter << ", expected " << m_expected.lastCounter << "\n";
            good = false;
        }
        if (good)
            out() << what << ": as expected\n";
        out().flush();
        return confirm(d, what) && good;
    }

private:
    QString label() const { return m_server ? QStringLiteral("server") : QStringLiteral("file"); }
    QString name(int n) const
    {
        return QStringLiteral("kvkill_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    }

    // Waits for a start to end; one that could not open the database while
    // the other changed its schema is made again. True when it was.
    bool settle(const NewDatabase& d, int ws, std::unique_ptr<Start>& s)
    {
        int again = 0;
        s->wait();
        while (again < 3 && s->notOpened()) {
            ++m_notOpened;
            ++again;
            s = std::make_unique<Start>(d, ws);
            s->wait();
        }
        return again > 0;
    }

public:
    int notOpened() const { return m_notOpened; }
    int kills() const { return m_kills; }
    int killsInStep() const { return m_inStep; }

private:
    // A further start of each workstation changes nothing and confirms the last step.
    bool confirm(const NewDatabase& d, const QString& what)
    {
        bool good = true;
        for (int w = 0; w < 2; ++w) {
            Start s(d, w);
            s.wait();
            if (!s.ok() || !s.changed().isEmpty() || d.counter(w) != LastUpgradeStep()) {
                out() << what << ": a further start of workstation " << (w == 0 ? 'A' : 'B')
                      << (s.ok() ? QStringLiteral(" changed steps \"%1\", counter %2")
                                       .arg(s.changed())
                                       .arg(d.counter(w))
                                 : u" failed: " + s.errors())
                      << "\n";
                good = false;
            }
        }
        return good;
    }

    bool m_server;
    QRandomGenerator& m_random;
    Expected m_expected;
    int m_notOpened = 0;
    int m_kills = 0;
    int m_inStep = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == u"worker")
        return worker(args.mid(1));

    int trials = 20;
    quint32 seed = QRandomGenerator::system()->generate();
    QString only;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--trials" && i + 1 < args.size())
            trials = args[++i].toInt();
        else if (args[i] == u"--seed" && i + 1 < args.size())
            seed = args[++i].toUInt();
        else if (args[i] == u"--only" && i + 1 < args.size())
            only = args[++i];
        else {
            QTextStream(stderr) << "upgrade-kill [--trials N] [--seed S] [--only file|server]\n";
            return 2;
        }
    }
    out() << "seed " << seed << ", " << trials << " trials on each database\n";
    QRandomGenerator random(seed);
    int failed = 0, run = 0;
    for (bool server : {false, true}) {
        if (server && !scratch::HaveServer()) {
            out() << "server: no server given (KALVARO_TEST_MYSQL_HOST): not checked\n";
            continue;
        }
        if (!only.isEmpty() && only != (server ? u"server" : u"file"))
            continue;
        try {
            Check check(server, random);
            if (!check.expected())
                return 1;
            for (int n = 1; n <= trials; ++n) {
                ++run;
                if (!check.trial(n))
                    ++failed;
            }
            out() << (server ? "server" : "file") << ": " << check.killsInStep() << " of " << check.kills()
                  << " kills landed inside a step\n";
            if (check.notOpened() > 0)
                out() << (server ? "server" : "file") << ": " << check.notOpened()
                      << " start(s) could not open the database (\"" << kSchemaChanged
                      << "\") while the other workstation changed its schema, and were made again\n";
        } catch (const std::exception& e) {
            out() << "error: " << e.what() << "\n";
            return 1;
        }
    }
    out() << run - failed << " of " << run << " trials as expected\n";
    return failed == 0 ? 0 : 1;
}
