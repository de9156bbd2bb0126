/*
 * Checks the care of the database: the clean-up statements, compaction and backup of the file, and
 * the rules for scheduled backups. Failures come back as text, an empty string meaning success, so
 * the tests compare messages and then the bytes of the file. Compaction needs the file to itself,
 * and so the tests open second connections before, during and after it; a backup works beside
 * them. A refused operation must leave the working file, earlier copies and the folder as they
 * were.
 */
#include "platform/db/Query.h"
#include "startup/DatabaseMaintenance.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class Cleanup : public DbTest {};
KV_INSTANTIATE_DB_TEST(Cleanup);

TEST_P(Cleanup, RepairsRowsAndNeverStops)
{
    // This order has no start date, and the next has one but lacks an account and has contact 0.
    // One order may remain, with Счет_ID 0 and ИспКонтакт_ID 1.
    db().exec("insert into Заказы (Клиент_ID, НачалоЗаказа) values (1, null)");
    db().exec("insert into Заказы (Клиент_ID, НачалоЗаказа, ИспКонтакт_ID, Счет_ID) values (1, '2024-01-01 00:00:00', 0, null)");
    db().exec("insert into Инфо (Заказ_ID, ПозИнфо) values (2, '')");
    db().exec("insert into Доставлены (Заказ_ID, НомерДокумента, Комментарий, Доставлен) values (2, '', '', 0)");
    // A statement that fails (its table is missing) does not stop the others.
    db().exec("drop table BusyInfo");
    // The failure is returned as one entry in the list, not thrown, so the caller can report it
    // and go on.
    const QStringList errors = RunCleanupStatements(db());
    EXPECT_EQ(errors.size(), 1);
    Query q(db(), "select ID, Счет_ID, ИспКонтакт_ID from Заказы order by ID");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.integer("Счет_ID"), 0);
    EXPECT_EQ(q.integer("ИспКонтакт_ID"), 1);
    // The counts are added, so zero proves that both tables lost their blank rows.
    Query i(db(), "select (select count(*) from Инфо) + (select count(*) from Доставлены) as N");
    i.open();
    EXPECT_EQ(i.integer("N"), 0);
}

namespace {

// A file database with a table of 2 000 rows, most of them deleted again:
// compaction makes it smaller.
void fillAndThin(db::Database& db)
{
    db.exec("create table Большая (ID integer primary key, Текст text)");
    {
        // One transaction for all the rows; otherwise SQLite would commit each of the 2000 inserts
        // separately, which is much slower.
        db::Transaction tx(db);
        for (int i = 0; i < 2000; ++i)
            Query(db, "insert into Большая (Текст) values (:T)").bind("T", QString(200, QChar(u'ж'))).exec();
        tx.commit();
    }
    // Keeps IDs 1 to 10. SQLite holds on to the freed pages, so of about 800 000 bytes of text
    // only 4 000 are still in use while the file stays large. The row counts in the tests below
    // start from these 10.
    db.exec("delete from Большая where ID > 10");
}

int rowsOf(db::Database& db)
{
    Query q(db, "select count(*) as N from Большая");
    q.open();
    return q.integer("N");
}

}  // namespace

// Another workstation has the file open: the compaction is refused and
// changes nothing; once it is closed the compaction is made.
TEST(FileCare, CompactionRefusedWhileAnotherConnectionIsOpen)
{
    test::TestDatabase t(db::Backend::SQLite);
    db::Database& db = t.db();
    fillAndThin(db);
    const QString file = t.params().filePath;
    const qint64 before = QFileInfo(file).size();

    // It holds no transaction; being open is enough for the compaction to be refused.
    auto other = t.openSecond();  // another workstation, idle
    const QByteArray bytes = t.dir().read("DataBASE.KV");
    const QString refused = CompactDatabaseFile(db);
    EXPECT_TRUE(refused.startsWith("Сжатие невозможно: Файл базы данных открыт на другом рабочем месте.")) << refused.toStdString();
    EXPECT_EQ(t.dir().read("DataBASE.KV"), bytes);
    other->exec("insert into Большая (Текст) values ('после')");
    // Closes the second connection, without which the next compaction would be refused too.
    other.reset();

    EXPECT_EQ(CompactDatabaseFile(db), "");
    EXPECT_LT(QFileInfo(file).size(), before);
    // The 10 rows left by fillAndThin plus the one written after the refusal, which the compaction
    // must carry over.
    EXPECT_EQ(rowsOf(db), 11);
    // The file is shared again: another connection opens it and writes.
    other = t.openSecond();
    other->exec("insert into Большая (Текст) values ('ещё')");
    EXPECT_EQ(rowsOf(db), 12);
    // No temporary copy may stay beside the database.
    EXPECT_EQ(QDir(t.dir().path()).entryList({"KV*.tmp"}, QDir::Files).size(), 0);
}

// While the compaction works, the file is its own: a workstation that comes
// meanwhile neither opens it nor writes to it (what it wrote would be lost
// when the copy is put back).
TEST(FileCare, CompactionHoldsTheFileAloneWhileItWorks)
{
    test::TestDatabase t(db::Backend::SQLite);
    db::Database& db = t.db();
    fillAndThin(db);
    bool opened = false;
    QString refusal;
    // Starts as success, so the check for SQLITE_BUSY fails if the callback is never run.
    int rawWrite = SQLITE_OK;
    // The callback runs in the middle of the compaction, while the file is held. The compaction
    // waits for it to return, so the attempts inside it cannot succeed by simply waiting longer.
    const QString compacted = CompactDatabaseFile(db, 15000, [&] {
        db::ConnectionParams p = t.params();
        // A short wait keeps the test quick, since the lock cannot be released before this
        // callback ends.
        p.busyTimeoutMs = 200;
        db::Database late;
        try {
            late.open(p);
            opened = true;
            late.exec("insert into Большая (Текст) values ('пропавшая')");
        } catch (const db::DbError& e) {
            refusal = e.message();
        }
        // A program that knows nothing of the lock file: SQLite's own lock.
        sqlite3* raw = nullptr;
        // Inside the lambda a failed ASSERT leaves only the lambda, and the compaction then
        // continues.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(t.params().filePath).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(raw, 200);
        rawWrite = sqlite3_exec(raw, "insert into Большая (Текст) values ('тоже')", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    });
    EXPECT_EQ(compacted, "");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(refusal.contains("выполняется его сжатие")) << refusal.toStdString();
    EXPECT_EQ(rawWrite, SQLITE_BUSY);
    // Still the original 10: neither the late connection nor the raw one got its row in.
    EXPECT_EQ(rowsOf(db), 10);
    // Afterwards the file is shared again.
    auto other = t.openSecond();
    other->exec("insert into Большая (Текст) values ('после')");
    EXPECT_EQ(rowsOf(db), 11);
}

TEST(FileCare, CompactionRefusedWhileAnotherWriterHoldsTheFile)
{
    test::TestDatabase t(db::Backend::SQLite);
    auto other = t.openSecond();
    other->beginTransaction();  // a write lock held elsewhere
    other->exec("insert into Константы (Ключ, Значение) values ('x', 'y')");
    const QByteArray before = t.dir().read("DataBASE.KV");
    const QString error = CompactDatabaseFile(t.db(), 200);
    // Ends the foreign transaction before the file is compared, so its uncommitted row cannot
    // account for a difference.
    other->rollback();
    EXPECT_NE(error, "");
    EXPECT_EQ(t.dir().read("DataBASE.KV"), before);
    EXPECT_EQ(QDir(t.dir().path()).entryList({"KV*.tmp"}, QDir::Files).size(), 0);
}

TEST(FileCare, BackupIsAConsistentCopyAndAFailureChangesNothing)
{
    test::TempDir out;
    test::TestDatabase t(db::Backend::SQLite);
    auto other = t.openSecond();
    // Written through the second connection, which stays open: the backup made through the first
    // must contain this row and, unlike a compaction, is not refused.
    other->exec("insert into Константы (Ключ, Значение) values ('Отметка', 'до копии')");
    const QString target = out.file("copies/" + BackupFileName(QDate(2026, 12, 14)));
    ASSERT_EQ(BackupDatabaseTo(t.db(), target), "");
    {
        // The block closes the copy before the next backup has to replace that same file.
        db::Database copy;
        db::ConnectionParams p;
        p.filePath = target;
        copy.open(p);
        Query q(copy, "select Значение from Константы where Ключ='Отметка'");
        q.open();
        EXPECT_EQ(q.str("Значение"), "до копии");
    }
    // A second backup the same day replaces the first.
    other->exec("update Константы set Значение='после' where Ключ='Отметка'");
    ASSERT_EQ(BackupDatabaseTo(t.db(), target), "");
    // A backup into a place that cannot be written fails and leaves the
    // original and the earlier copy intact.
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    const QByteArray copyBytes = f.readAll();
    f.close();
    // Without write permission on the folder, no file can be created or replaced in it.
    QFile::setPermissions(out.file("copies"), QFile::ReadOwner | QFile::ExeOwner);
    const QString error = BackupDatabaseTo(t.db(), target);
    // Given back before the checks, so that the temporary folder can be removed even if one of
    // them fails.
    QFile::setPermissions(out.file("copies"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root is not bound by these permissions, so the backup may succeed there and nothing can be
    // expected of it.
    if (geteuid() != 0) {
        EXPECT_NE(error, "");
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), copyBytes);
    }
    // Nothing can be created under /proc, even by root, so this failure is checked for each user.
    EXPECT_NE(BackupDatabaseTo(t.db(), "/proc/kv-no/DataBASE.KV"), "");
    // Never over the working file itself.
    EXPECT_NE(BackupDatabaseTo(t.db(), t.params().filePath), "");
    // After the refused attempts the working database still answers with its own version.
    Query q(t.db(), "select Значение from Константы where Ключ='Ver_DB'");
    q.open();
    EXPECT_EQ(q.str("Значение"), "3.0");
}

TEST(FileCare, DamagedFileIsNeitherCompactedNorCopied)
{
    test::TempDir out;
    test::TestDatabase t(db::Backend::SQLite);
    db::Database& db = t.db();
    db.exec("create table Битая (ID integer primary key, Текст text)");
    db.exec("create index Битая_Текст on Битая(Текст)");
    {
        db::Transaction tx(db);
        for (int i = 0; i < 500; ++i)
            Query(db, "insert into Битая (Текст) values (:T)").bind("T", QStringLiteral("строка %1").arg(i)).exec();
        tx.commit();
    }
    Query page(db, "select (select page_size from pragma_page_size) as S, rootpage as R from sqlite_master "
                   "where name='Битая_Текст'");
    page.open();
    // SQLite counts pages from 1, so the offset uses R - 1: with pages of 4096 bytes, root page 5
    // starts at 16384.
    const qint64 at = qint64(page.integer("S")) * (page.integer("R") - 1);
    // Closed while the file is changed from outside and reopened afterwards, so that no page
    // cached earlier hides the damage.
    db.close();
    // The index's root page overwritten: the tables still read, the file
    // opens, but its own check finds the damage.
    {
        QFile f(t.params().filePath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(QByteArray(64, '\xAB'));
    }
    db.open(t.params());
    Query rows(db, "select count(*) as N from Битая");
    rows.open();
    EXPECT_EQ(rows.integer("N"), 500);

    // Taken after the damage was done: the compaction must leave even a broken file byte for byte
    // as it found it.
    const QByteArray before = t.dir().read("DataBASE.KV");
    const QString compacted = CompactDatabaseFile(db);
    EXPECT_TRUE(compacted.startsWith("Файл базы данных поврежден: ")) << compacted.toStdString();
    EXPECT_EQ(t.dir().read("DataBASE.KV"), before);
    const QString target = out.file(BackupFileName(QDate(2026, 12, 14)));
    const QString copied = BackupDatabaseTo(db, target);
    EXPECT_TRUE(copied.startsWith("Файл базы данных поврежден: ")) << copied.toStdString();
    // A refused backup must not leave a file that could be mistaken for a usable copy.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QDir(t.dir().path()).entryList({"KV*.tmp"}, QDir::Files).size(), 0);
}

TEST(FileCare, ScheduledBackupRules)
{
    // A fixed time keeps the results independent of the day the test runs.
    const QDateTime now(QDate(2026, 12, 14), QTime(18, 0));
    struct Case {
        const char* mode;
        QString last;
        bool due;
    };
    // Modes "0" and "" are not due even without an earlier backup. The limit lies between 23 and
    // 25 hours for "1", between 3 and 8 days for "2" and beyond 29 days for "3". An empty or
    // unreadable last time makes a backup due in modes that make one.
    const Case cases[] = {
        {"0", "", false},
        {"", "", false},
        {"1", "", true},
        {"1", BackupTimeText(now.addSecs(-23 * 3600)), false},
        {"1", BackupTimeText(now.addSecs(-25 * 3600)), true},
        {"2", BackupTimeText(now.addDays(-3)), false},
        {"2", BackupTimeText(now.addDays(-8)), true},
        {"3", BackupTimeText(now.addDays(-29)), false},
        {"3", "не дата", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBackupDue(c.mode, c.last, now), c.due) << c.mode << " " << c.last.toStdString();
    // An empty list lets any user make the backup, here user 5. Otherwise the number must be in
    // the list, where a space after the comma does no harm.
    EXPECT_TRUE(UserMakesBackup("", 5));
    EXPECT_FALSE(UserMakesBackup("3,7", 5));
    EXPECT_TRUE(UserMakesBackup("3, 7", 7));
    EXPECT_EQ(BackupFileName(QDate(2026, 1, 5)), "DataBASE_05-01-2026.KV");
    // With no folder set, a subfolder of the program folder is used; a folder that is set only
    // gains its closing slash.
    EXPECT_EQ(BackupFolder("", "/opt/kv/"), "/opt/kv/Резервные копии/");
    EXPECT_EQ(BackupFolder("/mnt/b", "/opt/kv/"), "/mnt/b/");
}
