// The database settings of a workstation with the file database: a file
// that is missing, not a database, or of another format is refused and
// nothing is written; a good one is switched to, brought up to date, and
// only then are the path and the backup settings written; a failure on the
// way leaves the program on its file. The backup is a consistent copy while
// another workstation writes.
#include "admin/DatabaseSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ProgramSettings.h"
#include "shell/ServiceSecrets.h"
#include "startup/ConnectionSettings.h"
#include "startup/DatabaseMaintenance.h"
#include "startup/StartupFailure.h"
#include "support/MemorySecretStore.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QString constant(db::Database& db, const QString& key)
{
    db::Query q(db, QStringLiteral("select Значение from Константы where Ключ=:K"));
    q.bind(QStringLiteral("K"), key).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Значение"));
}

}  // namespace

class DatabaseSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::StartContext(ctx, here);
        ctx.session().UserID = 1;
        ctx.rights().ACCESS_CONTROL_SYSTEM = true;
        // A mark that tells the two files apart.
        other.db().exec(QStringLiteral("insert into Константы (Ключ, Значение) values ('Метка', 'другая')"));
        backup.Mode = 2;
        backup.Path = QStringLiteral("/tmp/копии");
        backup.UserGroup = QStringLiteral("1");
    }
    QString configPath() const { return QDir(ctx.env().ProgramDir).filePath(kConfigIni); }
    QString storedPath() const
    {
        return IniFile(configPath()).readString(QStringLiteral("Common"), QStringLiteral("DataBasePath"), QStringLiteral("-"));
    }
    bool onFirst() { return constant(ctx.db(), QStringLiteral("Метка")).isEmpty(); }

    test::TestDatabase here{db::Backend::SQLite};
    test::TestDatabase other{db::Backend::SQLite};
    AppContext ctx;
    BackupSettings backup;
    int upgrades = 0;
    DatabaseUpgrade upgrade = [this](DesktopEnvironment&, db::Database&) { ++upgrades; };
};

TEST_F(DatabaseSettings, BadFilesAreRefusedAndNothingIsWritten)
{
    test::TempDir junk;
    junk.write(QStringLiteral("notes.KV"), QByteArray("это не база данных, а текст"));
    {
        // A database of another program: no format mark.
        db::Database foreign;
        db::ConnectionParams p;
        p.filePath = junk.file(QStringLiteral("foreign.KV"));
        p.createIfMissing = true;
        foreign.open(p);
        foreign.exec(QStringLiteral("create table Т (А integer)"));
    }
    struct Case {
        const char* what;
        QString path;
        QString text;
    };
    const QList<Case> cases = {
        {"missing", junk.file(QStringLiteral("нет.KV")), QStringLiteral("Путь к базе данных указан неверно.")},
        {"empty", QString(), QStringLiteral("Путь к базе данных указан неверно.")},
        {"a folder", junk.path(), QStringLiteral("Путь к базе данных указан неверно.")},
        {"not a database", junk.file(QStringLiteral("notes.KV")), QStringLiteral("не является базой данных")},
        {"another program's", junk.file(QStringLiteral("foreign.KV")), QStringLiteral("недопустимый формат")},
    };
    const QString before = ctx.env().WorkBase;
    for (const Case& c : cases) {
        const DatabaseSwitchResult r = ApplyDatabaseSettings(ctx, c.path, backup, upgrade);
        EXPECT_EQ(r.refusal.title, "Ошибка настроек") << c.what;
        EXPECT_TRUE(r.refusal.html.contains(c.text)) << c.what << " " << r.refusal.html.toStdString();
        EXPECT_EQ(ctx.env().WorkBase, before) << c.what;
        EXPECT_TRUE(ctx.db().isOpen() && onFirst()) << c.what;
    }
    EXPECT_EQ(storedPath(), "-");
    EXPECT_EQ(constant(ctx.db(), QStringLiteral("BackupMode")), "");
    EXPECT_EQ(upgrades, 0);
    ctx.rights().ACCESS_CONTROL_SYSTEM = false;
    EXPECT_EQ(ApplyDatabaseSettings(ctx, other.params().filePath, backup, upgrade).refusal.title,
              "Ограничение доступа");
}

TEST_F(DatabaseSettings, AGoodFileIsSwitchedToThenStored)
{
    const QString path = other.params().filePath;
    const DatabaseSwitchResult r = ApplyDatabaseSettings(ctx, path, backup, upgrade);
    ASSERT_FALSE(r.refusal) << r.refusal.html.toStdString();
    EXPECT_EQ(upgrades, 1);
    EXPECT_FALSE(onFirst());
    EXPECT_EQ(ctx.env().WorkBase, QDir::cleanPath(path));
    EXPECT_EQ(ctx.env().WorkDir, QFileInfo(path).absolutePath() + u'/');
    EXPECT_EQ(ctx.env().DocDir, ctx.env().WorkDir + QStringLiteral("Файлы/"));
    EXPECT_EQ(storedPath(), QDir::cleanPath(path));
    // The backup settings describe the file now in use.
    EXPECT_EQ(constant(ctx.db(), QStringLiteral("BackupMode")), "2");
    EXPECT_EQ(constant(ctx.db(), QStringLiteral("BackupUserGroup")), "1");
    EXPECT_EQ(constant(here.db(), QStringLiteral("BackupMode")), "");
    // The next start opens the same file, whatever it is called.
    const ConnectionPlan plan = PlanConnection(ReadConnectionConfig(ctx.env().ProgramDir), ctx.env().ProgramDir, {});
    EXPECT_EQ(QFileInfo(plan.WorkBase).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    // Back to the default file: an empty path is stored.
    ASSERT_FALSE(ApplyDatabaseSettings(ctx, DefaultDatabaseFile(ctx.env().ProgramDir), backup, upgrade).refusal);
    EXPECT_TRUE(onFirst());
    EXPECT_EQ(storedPath(), "");

    // A file named otherwise than the program names its files.
    test::TempDir elsewhere;
    const QString named = elsewhere.file(QStringLiteral("main.kv"));
    ASSERT_EQ(BackupDatabaseTo(other.db(), named), "");
    ASSERT_FALSE(ApplyDatabaseSettings(ctx, named, backup, upgrade).refusal);
    EXPECT_FALSE(onFirst());
    EXPECT_EQ(storedPath(), QDir::cleanPath(named));
    const ConnectionPlan next = PlanConnection(ReadConnectionConfig(ctx.env().ProgramDir), ctx.env().ProgramDir, {});
    EXPECT_EQ(QFileInfo(next.WorkBase).canonicalFilePath(), QFileInfo(named).canonicalFilePath());

    // The program's own name in another letter case: the next start would take
    // it for a folder, so it is refused and nothing changes.
    test::TempDir cased;
    const QString lower = cased.file(QStringLiteral("database.kv"));
    ASSERT_EQ(BackupDatabaseTo(other.db(), lower), "");
    const DatabaseSwitchResult refused = ApplyDatabaseSettings(ctx, lower, backup, upgrade);
    EXPECT_EQ(refused.refusal.title, "Ошибка настроек");
    EXPECT_TRUE(refused.refusal.html.contains(QStringLiteral("database.kv"))) << refused.refusal.html.toStdString();
    EXPECT_EQ(storedPath(), QDir::cleanPath(named));
    EXPECT_EQ(ctx.env().WorkBase, QDir::cleanPath(named));
}

TEST_F(DatabaseSettings, AFailedSwitchLeavesTheProgramOnItsFile)
{
    const QString before = ctx.env().WorkBase;
    const DatabaseUpgrade failing = [](DesktopEnvironment&, db::Database&) {
        StartupFailure f(QStringLiteral("Ошибка"), QStringLiteral("Шаг 12 не выполнен"));
        f.ending = QStringLiteral("Программа будет закрыта.");
        throw f;
    };
    const DatabaseSwitchResult r = ApplyDatabaseSettings(ctx, other.params().filePath, backup, failing);
    EXPECT_EQ(r.refusal.title, "Ошибка настроек");
    EXPECT_TRUE(r.refusal.html.contains(QStringLiteral("Шаг 12 не выполнен")));
    EXPECT_TRUE(r.refusal.html.contains(QStringLiteral("прежней базой данных")));
    EXPECT_FALSE(r.refusal.html.contains(QStringLiteral("закрыта"))) << r.refusal.html.toStdString();
    EXPECT_EQ(ctx.env().WorkBase, before);
    EXPECT_TRUE(ctx.db().isOpen());
    EXPECT_TRUE(onFirst());
    EXPECT_EQ(storedPath(), "-");
    EXPECT_EQ(constant(ctx.db(), QStringLiteral("BackupMode")), "");
}

TEST_F(DatabaseSettings, TheServicesPasswordsFollowTheFileInUse)
{
    auto store = std::make_shared<test::MemorySecretStore>();
    ctx.setSecretStore(store);
    // The mail password of user 1 with the first file, read once in this run.
    ASSERT_TRUE(ctx.secrets().Write(QStringLiteral("MAIL_PASS_1"), QStringLiteral("первый")));
    ASSERT_EQ(ctx.secrets().Read(QStringLiteral("MAIL_PASS_1")), "первый");

    // Switched to the other file: its user 1 has no password on this
    // workstation, and the first file's is not handed to its mail server.
    const QString first = ctx.env().WorkBase;
    ASSERT_FALSE(ApplyDatabaseSettings(ctx, other.params().filePath, backup, upgrade).refusal);
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("MAIL_PASS_1")), std::nullopt);
    EXPECT_EQ(ctx.secrets().ReadKept(QStringLiteral("MAIL_PASS_1")), std::nullopt);
    ASSERT_TRUE(ctx.secrets().Write(QStringLiteral("MAIL_PASS_1"), QStringLiteral("второй")));
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("MAIL_PASS_1")), "второй");

    // Back on the first file, its own password again.
    ASSERT_FALSE(ApplyDatabaseSettings(ctx, first, backup, upgrade).refusal);
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("MAIL_PASS_1")), "первый");
    ctx.secrets().Remove(QStringLiteral("MAIL_PASS_1"));
    ASSERT_FALSE(ApplyDatabaseSettings(ctx, other.params().filePath, backup, upgrade).refusal);
    EXPECT_EQ(ctx.secrets().Read(QStringLiteral("MAIL_PASS_1")), "второй");
}

TEST_F(DatabaseSettings, TheSameFileStoresTheSettingsAndWarnsOfConfigSet)
{
    QFile set(QDir(ctx.env().ProgramDir).filePath(kConfigSet));
    ASSERT_TRUE(set.open(QIODevice::WriteOnly));
    set.write(EncodeConfigSet({QStringLiteral("standard")}));
    set.close();
    const DatabaseSwitchResult r = ApplyDatabaseSettings(ctx, ctx.env().WorkBase, backup, upgrade);
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(upgrades, 0);
    EXPECT_TRUE(r.note.contains(QStringLiteral("config.set")));
    EXPECT_EQ(constant(ctx.db(), QStringLiteral("BackupMode")), "2");
    EXPECT_EQ(constant(ctx.db(), QStringLiteral("BackupPath")), "/tmp/копии");
    // What the window reads back; a mode of letters reads as off.
    ctx.settings().SaveConstantValue(QStringLiteral("BackupMode"), QStringLiteral("пять"));
    ctx.settings().SaveConstantValue(QStringLiteral("BackupLastTime"), QStringLiteral("05.03.2026 10:00:00"));
    BackupSettings b = LoadBackupSettings(ctx.settings());
    EXPECT_EQ(b.Mode, 0);
    EXPECT_EQ(b.LastTime, "05.03.2026 10:00:00");
    ClearBackupLastTime(ctx.settings());
    EXPECT_EQ(LoadBackupSettings(ctx.settings()).LastTime, "");
}

TEST(DatabaseBackup, AConsistentCopyWhileAnotherWorkstationWrites)
{
    test::TestDatabase t(db::Backend::SQLite);
    t.db().exec(QStringLiteral("create table Пары (Пара integer, Половина integer)"));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        auto second = t.openSecond();
        for (int pair = 1; !stop && pair < 100000; ++pair) {
            {
                db::Transaction tr(*second);
                for (int half = 1; half <= 2; ++half) {
                    db::Query q(*second, QStringLiteral("insert into Пары (Пара, Половина) values (:P, :H)"));
                    q.bind(QStringLiteral("P"), pair).bind(QStringLiteral("H"), half).exec();
                }
                tr.commit();
            }
            ++written;
            // A workstation pauses between its saves; a writer that never
            // does keeps every reader out of the file on a busy machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (written < 50)
        std::this_thread::yield();
    test::TempDir out;
    const QString error = BackupDatabaseTo(t.db(), out.file(QStringLiteral("DataBASE_copy.KV")));
    stop = true;
    writer.join();
    ASSERT_EQ(error, "");
    db::Database copy;
    db::ConnectionParams p;
    p.filePath = out.file(QStringLiteral("DataBASE_copy.KV"));
    copy.open(p);
    // Every pair whole: no transaction is half in the copy.
    db::Query halves(copy, QStringLiteral("select count(*) as N from Пары group by Пара having count(*)<>2"));
    halves.open();
    EXPECT_TRUE(halves.isEmpty());
    db::Query all(copy, QStringLiteral("select count(*) as N from Пары"));
    all.open();
    EXPECT_GE(all.integer(QStringLiteral("N")), 100);
}

// A file another workstation holds for longer than the copy waits is told
// as busy, not as damaged.
TEST(DatabaseBackup, AFileHeldElsewhereIsBusyNotDamaged)
{
    test::TestDatabase t(db::Backend::SQLite);
    db::ConnectionParams p = t.params();
    p.busyTimeoutMs = 300;
    db::Database impatient;
    impatient.open(p);
    auto holder = t.openSecond();
    holder->exec(QStringLiteral("begin exclusive"));
    test::TempDir out;
    const QString error = BackupDatabaseTo(impatient, out.file(QStringLiteral("DataBASE_copy.KV")), 300);
    holder->exec(QStringLiteral("rollback"));
    EXPECT_EQ(error, db::busyFileText());
    EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("DataBASE_copy.KV"))));
}
