// The upgrade steps' routines on the rows an older database holds.
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "startup/SchemaUpgrade.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;
using kv::test::TempDir;

namespace {

class SchemaUpgradeRoutines : public DbTest {
protected:
    // Runs the shipped step of the number alone, as a start whose counter
    // stands just below it.
    void runStep(int number)
    {
        QList<UpgradeStep> steps;
        for (const UpgradeStep& s : UpgradeSteps())
            if (s.number == number)
                steps << s;
        ASSERT_EQ(steps.size(), 1);
        WriteUpgradeCounter(db(), number - 1);
        SchemaUpgradeOptions o;
        o.programDir = m_prog.path();
        o.workDir = m_data.path();
        o.steps = &steps;
        RunSchemaUpgrade(db(), o);
    }

    void dropIndex(const QString& table, const QString& columns)
    {
        const QString name = db().dialect().indexName(table, columns);
        if (server())
            db().exec(QStringLiteral("drop index `%1` on `%2`").arg(name, table));
        else
            db().exec(QStringLiteral("drop index %1").arg(name));
    }

private:
    TempDir m_prog;
    TempDir m_data;
};
KV_INSTANTIATE_DB_TEST(SchemaUpgradeRoutines);

}  // namespace

// One name per card (step 215): of two files of a card under one name as
// long as the column holds, the second is shown under a name of its own that
// the column holds too, and the file keeps the name it lies under.
TEST_P(SchemaUpgradeRoutines, ACardsFilesOfOneLongNameGetNamesTheColumnHolds)
{
    const int limit = db::TextColumnLength(QStringLiteral("Документы"), QStringLiteral("Файл"));
    ASSERT_GT(limit, 10);
    // A database from before the step: the names repeat, without the index
    // that forbids it.
    dropIndex(QStringLiteral("Документы"), QStringLiteral("Тип+Контрагент_ID+Файл"));
    const QString name = QString(limit - 4, QChar(0x0434)) + QStringLiteral(".pdf");
    const QString dotted = QStringLiteral("a.") + QString(limit - 2, u'x');
    for (const QString& f : {name, name, dotted, dotted}) {
        Query q(db(), "insert into Документы (Тип, Контрагент_ID, Файл) values (1, 5, :Ф)");
        q.bind("Ф", f).exec();
    }

    ASSERT_NO_THROW(runStep(215));

    Query q(db(), "select Файл, ИмяФайла from Документы where Тип=1 and Контрагент_ID=5 order by ID");
    q.open();
    QStringList shown, stored;
    for (; !q.eof(); q.next()) {
        shown << q.str("Файл");
        stored << q.str("ИмяФайла");
    }
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], name);
    EXPECT_EQ(stored[0], QString());
    EXPECT_EQ(shown[2], dotted);
    // The second of each keeps its file and is shown under another name of
    // at most the column's length, ending as the name did.
    EXPECT_EQ(stored[1], name);
    EXPECT_EQ(stored[3], dotted);
    EXPECT_NE(shown[1], name);
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral(" (2).pdf"))) << shown[1].toStdString();
    EXPECT_NE(shown[3], dotted);
    for (const QString& s : shown)
        EXPECT_LE(db::TextLength(s), limit) << s.toStdString();
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), 4);
    // The index is made: the step is done.
    EXPECT_EQ(ReadUpgradeCounter(db()), 215);
}
