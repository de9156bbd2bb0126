/*
 * Runs the program's creation step, RunDesktopCreate, against a test database and checks what it
 * leaves behind: an open connection, filled environment fields, files in the program folder, or a
 * StartupFailure with its text. The usual path is that pointAt writes a config.ini into a
 * temporary program folder, setConstant prepares rows through the fixture's connection, and a
 * StartRun then opens a connection of its own through that config. The config and the rows
 * therefore have to be in place before create is called. Parameterised cases branch on server()
 * where the file database and the server differ, and two plain tests cover a mute server and a
 * missing file.
 */
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "startup/DesktopStartup.h"
#include "shell/AppContext.h"
#include "startup/StartupFailure.h"
#include "shell/VatRates.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;
using kv::test::TempDir;

namespace {

// A program folder that points at the test database.
void pointAt(const kv::test::TestDatabase& t, const TempDir& prog, const QString& password = {})
{
    // The file database is found by its folder alone, so none of the server keys are written.
    if (t.backend() == db::Backend::SQLite) {
        prog.write("config.ini", ("[Common]\nConnection=standard\nDataBasePath=" + t.dir().path() + "\n").toUtf8());
        return;
    }
    const db::ConnectionParams& p = t.params();
    // User, password and database go in through one arg call, which fills the three places in a
    // single pass: a password containing "%5" is not expanded again. An empty password argument
    // means the right one from the parameters, so this helper cannot ask for a blank password.
    prog.write("config.ini", QStringLiteral("[Common]\nConnection=internet\nHostName=%1:%2\nUserName=%3\n"
                                            "Password=%4\nDatabase=%5\n")
                                 .arg(p.host)
                                 .arg(p.port)
                                 .arg(p.user, password.isEmpty() ? p.password : password, p.database)
                                 .toUtf8());
}

// Deletes before inserting, so the key ends with at most one row whether or not it existed before.
void setConstant(db::Database& db, const QString& key, const QVariant& value)
{
    Query q(db, "delete from Константы where Ключ=:К");
    q.bind("К", key).exec();
    // A null value leaves the key without a row, which is a different case from a row with empty
    // text.
    if (value.isNull())
        return;
    Query ins(db, "insert into Константы (Ключ, Значение) values (:К, :З)");
    ins.bind("К", key).bind("З", value).exec();
}

QString constant(db::Database& db, const QString& key)
{
    Query q(db, "select Значение from Константы where Ключ=:К");
    q.bind("К", key).open();
    return q.eof() ? QStringLiteral("<none>") : q.str("Значение");
}

// One start of the program with its own connection, separate from the fixture's db(). The settings
// store is built from db and session, so it must stay declared after both.
struct StartRun {
    DesktopEnvironment env;
    db::Database db;
    Session session;
    SettingsStore settings{db, session};
    // Counts the calls of the upgrade callback. It stands in for the real upgrade work and shows
    // whether the start got that far.
    int upgrades = 0;

    // Fills in the mode and the folder first, because RunDesktopCreate gets them only through env.
    // A StartupFailure passes through to the calling test.
    void create(const TempDir& prog, RunMode mode = RunMode::Interactive)
    {
        env.Mode = mode;
        env.ProgramDir = prog.path();
        RunDesktopCreate(env, db, settings, [this](DesktopEnvironment&, db::Database&) { ++upgrades; });
    }
};

}  // namespace

class DesktopCreate : public DbTest {};
KV_INSTANTIATE_DB_TEST(DesktopCreate);

TEST_P(DesktopCreate, ConnectsAndPreparesTheMainWindow)
{
    TempDir prog;
    pointAt(tdb(), prog);
    StartRun r;
    r.create(prog);
    EXPECT_TRUE(r.db.isOpen());
    EXPECT_EQ(r.env.InternetServer, server());
    EXPECT_EQ(r.db.isServer(), server());
    // The working folder follows the data: the program folder for a server, the database's folder
    // for a file. The paths end with a slash, so "Файлы/" is simply appended.
    const QString workDir = server() ? prog.path() : tdb().dir().path();
    EXPECT_EQ(r.env.WorkDir, workDir);
    EXPECT_EQ(r.env.DocDir, workDir + "Файлы/");
    EXPECT_EQ(r.env.WebCardDir, "/kv-docs/");
    // The expected rate is computed for today rather than written as a number, so the test
    // survives a change of the rate.
    EXPECT_EQ(r.env.NDS, StandardVatRate(QDate::currentDate()));
    EXPECT_EQ(r.upgrades, 1);
    EXPECT_TRUE(r.env.OrdersListQuery.startsWith("select Заказы.ID, OrderNum"));
    // The folder held only config.ini before the start, so the release notes must have been
    // written by the start itself.
    EXPECT_TRUE(QFile::exists(prog.file("Innovations.txt")));
    EXPECT_EQ(prog.read("Innovations.txt"), BuiltInReleaseNotes().toUtf8());
    EXPECT_EQ(r.env.CurrentVersion, KV_VERSION);
}

TEST_P(DesktopCreate, VatIsNormalised)
{
    TempDir prog;
    pointAt(tdb(), prog);
    struct Case {
        QVariant stored;
        int nds;
        QString after;
    };
    // The standard rate of today's law: a standard rate of an earlier one
    // is rewritten, a reduced one stays.
    const int standard = StandardVatRate(QDate::currentDate());
    // Unreadable text and a missing row both start with the standard rate, yet neither is stored:
    // "abc" stays as it is and no row appears.
    const Case cases[] = {
        {QStringLiteral("18"), standard, QString::number(standard)},
        {QStringLiteral("20"), standard, QString::number(standard)},
        {QStringLiteral("10"), 10, QStringLiteral("10")},
        {QStringLiteral("5"), 5, QStringLiteral("5")},
        {QStringLiteral("abc"), standard, QStringLiteral("abc")},
        {QVariant(), standard, QStringLiteral("<none>")},
    };
    for (const Case& c : cases) {
        setConstant(db(), "НДС", c.stored);
        StartRun r;
        r.create(prog);
        EXPECT_EQ(r.env.NDS, c.nds) << c.stored.toString().toStdString();
        EXPECT_EQ(constant(db(), "НДС"), c.after);
    }
}

// The rate by the law of the day: 20 % up to 2025, 22 % from 1 January 2026.
TEST_P(DesktopCreate, VatFollowsTheLawOfTheDay)
{
    // NormaliseVat is called directly, because it takes the day as an argument and so can be tried
    // on both sides of the change.
    Session session;
    SettingsStore settings(db(), session);
    struct Case {
        const char* stored;
        QDate today;
        int nds;
        const char* after;
    };
    // The rewrite works in both directions: on 31 December 2025 a stored 22 goes back to 20, and a
    // day later a stored 20 becomes 22. A 7 is no standard rate and stays.
    const Case cases[] = {
        {"18", QDate(2025, 12, 31), 20, "20"}, {"20", QDate(2025, 12, 31), 20, "20"}, {"22", QDate(2025, 12, 31), 20, "20"},
        {"20", QDate(2026, 1, 1), 22, "22"},   {"18", QDate(2026, 1, 1), 22, "22"},   {"7", QDate(2026, 1, 1), 7, "7"},
        {"22", QDate(2026, 6, 1), 22, "22"},
    };
    for (const Case& c : cases) {
        setConstant(db(), "НДС", QString::fromUtf8(c.stored));
        EXPECT_EQ(NormaliseVat(db(), settings, c.today), c.nds) << c.stored;
        EXPECT_EQ(constant(db(), "НДС"), QString::fromUtf8(c.after)) << c.stored;
    }
}

// A database that refuses the rate's write (read-only, locked by another
// workstation) still opens, with the rate of the law; the stored one stays.
TEST_P(DesktopCreate, ARefusedVatWriteStillStarts)
{
    TempDir prog;
    pointAt(tdb(), prog);
    // On 1 January 2026 a stored 20 has to become 22, so the call below really does need a write.
    setConstant(db(), "НДС", QStringLiteral("20"));
    // The trigger fires on updates of this one key only, so other constants can still be written
    // during the start.
    const QStringList refuse = server()
        ? QStringList{QStringLiteral("create trigger kv_refuse_vat before update on Константы for each row "
                                     "begin if new.Ключ='НДС' then signal sqlstate '45000' set message_text='refused'; "
                                     "end if; end")}
        : QStringList{QStringLiteral("create trigger kv_refuse_vat before update on Константы when new.Ключ='НДС' "
                                     "begin select raise(abort, 'refused'); end")};
    for (const QString& sql : refuse)
        db::Query(db(), sql).exec();
    // A shared_ptr with a deleter calls it even for a null pointer, which makes this a scope
    // guard: the trigger is dropped however the test body is left.
    const std::shared_ptr<void> dropped(nullptr, [this](void*) {
        db::Query(db(), QStringLiteral("drop trigger kv_refuse_vat")).exec();
    });
    Session session;
    SettingsStore settings(db(), session);
    EXPECT_EQ(NormaliseVat(db(), settings, QDate(2026, 1, 1)), 22);
    EXPECT_EQ(constant(db(), "НДС"), QStringLiteral("20"));

    StartRun r;
    EXPECT_NO_THROW(r.create(prog));
    EXPECT_EQ(r.env.NDS, StandardVatRate(QDate::currentDate()));
    EXPECT_EQ(r.upgrades, 1);
}

TEST_P(DesktopCreate, ForeignFormatIsRefused)
{
    TempDir prog;
    pointAt(tdb(), prog);
    // Near misses of the accepted "3.0": a trailing space, one more digit, an older number and no
    // row at all. The text has to match exactly, so neither a numeric nor a padded comparison
    // would do.
    for (const QVariant& v : {QVariant(QStringLiteral("3.0 ")), QVariant(QStringLiteral("3.01")),
                              QVariant(QStringLiteral("2.0")), QVariant()}) {
        setConstant(db(), "Ver_DB", v);
        StartRun r;
        try {
            r.create(prog);
            FAIL() << "accepted " << v.toString().toStdString();
        } catch (const StartupFailure& f) {
            EXPECT_EQ(f.title, "Ошибка");
            EXPECT_EQ(f.text, "Недопустимый формат базы данных.");
        }
        // The connection had to be opened to read the format, so a refusal must also close it
        // again.
        EXPECT_FALSE(r.db.isOpen());
        EXPECT_EQ(r.upgrades, 0);
    }
}

// In this mode the connection stays open for the caller, but the upgrade, the orders query and the
// release notes are left out.
TEST_P(DesktopCreate, SendModeStopsAfterTheChecks)
{
    TempDir prog;
    pointAt(tdb(), prog);
    StartRun r;
    r.create(prog, RunMode::SendMode);
    EXPECT_TRUE(r.db.isOpen());
    EXPECT_EQ(r.upgrades, 0);
    EXPECT_TRUE(r.env.OrdersListQuery.isEmpty());
    EXPECT_FALSE(QFile::exists(prog.file("Innovations.txt")));
}

TEST_P(DesktopCreate, RefusedConnection)
{
    TempDir prog;
    TempDir data;
    if (server()) {
        pointAt(tdb(), prog, QStringLiteral("wrong-password"));
    } else {
        // The file exists but holds no database, so the failure comes from opening it and not from
        // the search for a missing file.
        data.write("DataBASE.KV", "not a database");
        prog.write("config.ini", ("[Common]\nDataBasePath=" + data.path() + "\n").toUtf8());
    }
    const QByteArray config = prog.read("config.ini");
    StartRun r;
    try {
        r.create(prog);
        FAIL();
    } catch (const StartupFailure& f) {
        // Which database, and the database's own reason.
        const db::ConnectionParams& p = tdb().params();
        const QString where = server()
            ? QStringLiteral("Сервер: %1:%2, база данных \"%3\".").arg(p.host).arg(p.port).arg(p.database)
            : QStringLiteral("Файл: %1").arg(data.file("DataBASE.KV"));
        const QString reason = server() ? QStringLiteral("Access denied") : QStringLiteral("not a database");
        // Only the fixed beginning is compared in full. The reason after it is worded by the
        // database, so the next check looks for a known part of it.
        EXPECT_TRUE(f.text.startsWith("Невозможно подключиться к базе данных.\n" + where + "\nПричина: "))
            << f.text.toStdString();
        EXPECT_TRUE(f.text.contains(reason)) << f.text.toStdString();
        EXPECT_FALSE(f.text.contains("wrong-password"));
        EXPECT_EQ(f.supportAbout, "Невозможно подключиться к базе данных");
    }
    // A refused start must leave the config and, below, the bytes of the foreign file exactly as
    // they were.
    EXPECT_EQ(prog.read("config.ini"), config);
    EXPECT_FALSE(QFile::exists(prog.file("Innovations.txt")));
    if (!server()) {
        EXPECT_EQ(data.read("DataBASE.KV"), QByteArray("not a database"));
    }
}

TEST(DesktopCreateServer, ServerThatNeverAnswers)
{
    // A server that takes the connection and says nothing: the start waits
    // for the connect time-out, telling what it waits for, then names the
    // server and the reason.
    QTcpServer mute;
    // Port 0 lets the system pick a free one. The system completes the TCP handshake for a
    // listening socket by itself, so the client connects although nobody here reads or replies.
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(mute.serverPort());
    TempDir prog;
    prog.write("config.ini", ("[Common]\nConnection=internet\nHostName=" + where
                              + "\nUserName=kv\nPassword=secret\nDatabase=kalvaro\n")
                                 .toUtf8());
    StartRun r;
    QStringList shown;
    bool connectedBeforeTheText = false;
    // On the first text only, looks without waiting for a pending connection. Finding none proves
    // that the user is told before the program begins to connect and block.
    r.env.StartupStatus = [&](const QString& text) {
        if (shown.isEmpty())
            connectedBeforeTheText = mute.waitForNewConnection(0);
        shown << text;
    };
    try {
        r.create(prog);
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_EQ(f.title, "Ошибка");
        const QString head = "Невозможно подключиться к базе данных.\nСервер: " + where
            + ", база данных \"kalvaro\".\nПричина: ";
        EXPECT_TRUE(f.text.startsWith(head)) << f.text.toStdString();
        // The text must go on for more than five characters after the fixed head, so an empty
        // reason would fail.
        EXPECT_GT(f.text.size(), head.size() + 5) << f.text.toStdString();
        EXPECT_FALSE(f.text.contains("secret"));
    }
    // The closing empty text clears the status, also when the connection fails.
    EXPECT_EQ(shown, QStringList({"Подключение к серверу " + where + "…", ""}));
    EXPECT_FALSE(connectedBeforeTheText);
    EXPECT_TRUE(mute.waitForNewConnection(0));  // the program did connect, and waited for the greeting
    EXPECT_FALSE(r.db.isOpen());
}

TEST(DesktopCreateFile, MissingDatabaseFile)
{
    TempDir prog;
    // No config.ini is written here, so the defaults apply: a file database named DataBASE.KV in
    // the program folder.
    StartRun r;
    try {
        r.create(prog);
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_EQ(f.text, "Не найден файл базы данных \"DataBASE.KV\" в папке \"" + prog.path()
                              + "\".\nПапку базы данных задает параметр DataBasePath раздела [Common] в файле \""
                              + prog.path() + "config.ini\".\nНовую базу данных создает команда:\n" + prog.path()
                              + "kalvaro-newdb --file \"" + prog.path() + "DataBASE.KV\"\nПрограмма будет закрыта.");
    }
    // SQLite by default creates a file that it is asked to open, so this checks that no empty
    // database is left behind.
    EXPECT_FALSE(QFile::exists(prog.file("DataBASE.KV")));
}

// A connection lost in the middle of a transaction is not opened again
// under it: the server has rolled back its first part, and the rest would be
// written alone. The work stops with the error, and the next one reconnects.
TEST_P(DesktopCreate, ALostConnectionInsideATransactionStopsItWhole)
{
    if (!server())
        GTEST_SKIP() << "the file database is never lost under a transaction";
    TempDir prog;
    pointAt(tdb(), prog);
    StartRun r;
    r.create(prog);
    {
        db::Transaction tx(r.db);
        Query(r.db, "insert into Константы (Ключ, Значение) values ('Потеря1', '1')").exec();
        Query id(r.db, "select connection_id() as N");
        id.open();
        // The kill goes through the fixture's connection, a different session from the one that it
        // ends.
        tdb().db().exec(QStringLiteral("kill %1").arg(id.integer("N")));
        EXPECT_THROW(CheckConnection(r.db), db::DbError);
    }
    // The block has ended the transaction, so the same call that threw inside it may now
    // reconnect.
    CheckConnection(r.db);
    Query q(r.db, "select count(*) as N from Константы where Ключ='Потеря1'");
    q.open();
    // The row inserted before the kill is gone too, so no half of the work was stored.
    EXPECT_EQ(q.integer("N"), 0);
}

TEST_P(DesktopCreate, CheckConnectionRestoresALostConnection)
{
    TempDir prog;
    pointAt(tdb(), prog);
    StartRun r;
    r.create(prog);
    if (server()) {
        // The server drops this session, as after a network failure.
        Query id(r.db, "select connection_id() as N");
        id.open();
        tdb().db().exec(QStringLiteral("kill %1").arg(id.integer("N")));
        EXPECT_FALSE(r.db.ping());
    } else {
        // A file database has no session to kill, so closing the connection stands for the loss.
        r.db.close();
    }
    CheckConnection(r.db);
    Query q(r.db, "select Значение from Константы where Ключ='Ver_DB'");
    q.open();
    EXPECT_EQ(q.str("Значение"), "3.0");
}
