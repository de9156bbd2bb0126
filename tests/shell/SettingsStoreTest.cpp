/*
 * Checks how a SettingsStore reads and writes the per-user numbers of Настройки and the global
 * texts of Константы. The fixture holds a store for user 1, and the cases compare its answers with
 * rows planted or counted by direct SQL. Where another workstation matters, a second connection
 * changes or locks the same row between calls of the store. A missing row reads as -1 for a number
 * and as an empty text for a global value.
 */
#include "platform/db/Query.h"
#include "shell/SettingsStore.h"
#include "support/Contender.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class Settings : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session.UserID = 1;
        // The base SetUp has to run first, because the store is built on db().
        store = std::make_unique<SettingsStore>(db(), session);
    }
    // Counts the rows the select returns, so the statement must list the rows themselves and not a
    // count(*), which would give 1.
    int rows(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.recordCount();
    }
    // Declared before the store, so that the store, which was made from it, is destroyed first.
    Session session;
    std::unique_ptr<SettingsStore> store;
};
KV_INSTANTIATE_DB_TEST(Settings);

TEST_P(Settings, PerUserValues)
{
    EXPECT_EQ(store->LoadParamValue("ColWidth1"), -1);
    store->SaveParamValue("ColWidth1", 120);
    EXPECT_EQ(store->LoadParamValue("ColWidth1"), 120);
    store->SaveParamValue("ColWidth1", 120);
    store->SaveParamValue("ColWidth1", 80);
    EXPECT_EQ(store->LoadParamValue("ColWidth1"), 80);
    // Three saves, of 120, 120 again and 80, must end in one row: the first adds it and the later
    // ones find it.
    EXPECT_EQ(rows("select ID from Настройки where Параметр='ColWidth1'"), 1);
    // A stored -1 reads like a missing row.
    store->SaveParamValue("Gone", -1);
    EXPECT_EQ(store->LoadParamValue("Gone"), -1);
    // Another user's row is not ours.
    Session other;
    other.UserID = 2;
    SettingsStore theirs(db(), other);
    EXPECT_EQ(theirs.LoadParamValue("ColWidth1"), -1);
}

// The table accepts two rows for one user and key, so the store has to choose the same one
// everywhere. Single and bulk reads give 5, the row with the lower ID, and a save of 7 leaves the
// pair as 7 and 9.
TEST_P(Settings, DuplicateRowsReadAndUpdateTheFirst)
{
    db().exec("insert into Настройки (User_ID, Параметр, Значение) values (1, 'Dup', 5)");
    db().exec("insert into Настройки (User_ID, Параметр, Значение) values (1, 'Dup', 9)");
    EXPECT_EQ(store->LoadParamValue("Dup"), 5);
    store->LoadParamRecordValue("$LOAD$");
    EXPECT_EQ(store->LoadParamRecordValue("Dup"), 5);
    store->SaveParamValue("Dup", 7);
    Query q(db(), "select Значение from Настройки where Параметр='Dup' order by ID");
    q.open();
    EXPECT_EQ(q.integer("Значение"), 7);
    q.next();
    EXPECT_EQ(q.integer("Значение"), 9);
}

TEST_P(Settings, BulkLoadAnswersLookUpsExactly)
{
    store->SaveParamValue("AutoMaximized", 1);
    store->SaveConstantValue("MobileSending", "1");
    // The marker call answers like a missing key; its effect is the loaded set that the look-ups
    // below use. The rows are saved before it so that they are part of that set.
    EXPECT_EQ(store->LoadParamRecordValue("$LOAD$"), -1);
    EXPECT_EQ(store->LoadConstantRecordValue("$LOAD$"), "");
    EXPECT_EQ(store->LoadParamRecordValue("AutoMaximized"), 1);
    EXPECT_EQ(store->LoadParamRecordValue("automaximized"), -1);  // keys compare exactly
    EXPECT_EQ(store->LoadParamRecordValue("Missing"), -1);
    EXPECT_EQ(store->LoadConstantRecordValue("MobileSending"), "1");
    EXPECT_EQ(store->LoadConstantRecordValue("Ver_DB"), "3.0");
    EXPECT_EQ(store->LoadConstantRecordValue("Missing"), "");
}

TEST_P(Settings, GlobalValuesAreNeverLost)
{
    EXPECT_EQ(store->LoadConstantValue("BackupDir"), "");
    store->SaveConstantValue("BackupDir", "/backup");
    EXPECT_EQ(store->LoadConstantValue("BackupDir"), "/backup");
    store->SaveConstantValue("BackupDir", "/backup");
    EXPECT_EQ(rows("select Ключ from Константы where Ключ='BackupDir'"), 1);

    // Read here, then deleted at another workstation, then saved here: kept.
    EXPECT_EQ(store->LoadConstantValue("Mail"), "");
    store->SaveConstantValue("Mail", "a@b.ru");
    EXPECT_EQ(store->LoadConstantValue("Mail"), "a@b.ru");
    auto other = tdb().openSecond();
    other->exec("delete from Константы where Ключ='Mail'");
    // The row this store read last is gone, so an update alone would change nothing and the value
    // would be lost; the save has to add the row again.
    store->SaveConstantValue("Mail", "c@d.ru");
    EXPECT_EQ(store->LoadConstantValue("Mail"), "c@d.ru");

    // Saving the value read after another workstation changed it restores it.
    other->exec("update Константы set Значение='x@y.ru' where Ключ='Mail'");
    store->SaveConstantValue("Mail", "c@d.ru");
    EXPECT_EQ(store->LoadConstantValue("Mail"), "c@d.ru");

    // Letter case is a change.
    store->SaveConstantValue("Mail", "C@D.RU");
    EXPECT_EQ(store->LoadConstantValue("Mail"), "C@D.RU");
    // A key with a quote in it is just a key.
    store->SaveConstantValue("it's", "v");
    EXPECT_EQ(store->LoadConstantValue("it's"), "v");
}

TEST_P(Settings, TwoWorkstationsSavingAtOnceKeepOneRow)
{
    // The other workstation saves the same setting in a transaction still
    // open when this one saves: this one waits, then changes that row.
    struct Case {
        const char* what;
        std::function<void(SettingsStore&, int)> save;
        const char* rowsSql;
    };
    const Case cases[] = {
        {"per user", [](SettingsStore& s, int v) { s.SaveParamValue("Ширина", v); },
         "select Значение as V from Настройки where User_ID=1 and Параметр='Ширина'"},
        {"global", [](SettingsStore& s, int v) { s.SaveConstantValue("Ширина", QString::number(v)); },
         "select Значение as V from Константы where Ключ='Ширина'"},
    };
    for (const Case& c : cases) {
        auto other = tdb().openSecond();
        // Keeps the value 7 uncommitted, and with it the lock that the second save must run into.
        db::Transaction hold(*other);
        SettingsStore theirs(*other, session);
        c.save(theirs, 7);
        test::Contender we(tdb(), [&](db::Database& conn) {
            SettingsStore ours(conn, session);
            c.save(ours, 5);
        });
        // The commit may come only after this wait. Otherwise the second save could start when the
        // row is already committed, and the case would pass without two saves ever meeting.
        const bool waited = we.waitUntilBlocked(*other);
        hold.commit();
        EXPECT_NO_THROW(we.finish()) << c.what;
        EXPECT_TRUE(waited) << c.what;
        Query q(db(), c.rowsSql);
        q.open();
        ASSERT_EQ(q.recordCount(), 1) << c.what;
        // The save that waited comes last, so its 5 replaces the 7. The alias V lets one check
        // read both tables.
        EXPECT_EQ(q.integer("V"), 5) << c.what;
    }
}
