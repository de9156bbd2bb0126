#include "platform/db/Query.h"
#include "platform/ini/Windows1251.h"
#include "startup/OneShotScript.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class OneShot : public DbTest {};
KV_INSTANTIATE_DB_TEST(OneShot);

TEST_P(OneShot, RunsEveryStatementOrNone)
{
    RunScript(db(), "insert into Константы (Ключ, Значение) values ('a', '1;2');\n"
                    "update Константы set Значение='3' where Ключ='НДС';");
    Query q(db(), "select Значение from Константы where Ключ in ('a', 'НДС') order by Ключ");
    q.open();
    EXPECT_EQ(q.str("Значение"), "1;2");
    q.next();
    EXPECT_EQ(q.str("Значение"), "3");

    EXPECT_THROW(RunScript(db(), "insert into Константы (Ключ, Значение) values ('b', '1');\nselect * from Нет;"),
                 db::DbError);
    Query b(db(), "select count(*) as N from Константы where Ключ='b'");
    b.open();
    EXPECT_EQ(b.integer("N"), 0);
}

// Scripts are written by hand on the workstations: in windows-1251 (the
// system code page), in UTF-8 with or without its byte-order mark, in
// UTF-16 as Notepad saves "Unicode"; each runs as it was written.
TEST_P(OneShot, RunsAScriptInTheCodePageItWasSavedIn)
{
    const QString script = QStringLiteral("update Константы set Значение='%1' where Ключ='НДС';\n");
    auto value = [&] {
        Query q(db(), "select Значение from Константы where Ключ='НДС'");
        q.open();
        return q.str("Значение");
    };

    RunScript(db(), ScriptText(toWindows1251(script.arg(QStringLiteral("Ставка «двадцать»")))));
    EXPECT_EQ(value(), QStringLiteral("Ставка «двадцать»"));

    RunScript(db(), ScriptText("\xEF\xBB\xBF" + script.arg(QStringLiteral("с меткой")).toUtf8()));
    EXPECT_EQ(value(), QStringLiteral("с меткой"));

    RunScript(db(), ScriptText(script.arg(QStringLiteral("без метки")).toUtf8()));
    EXPECT_EQ(value(), QStringLiteral("без метки"));

    const QString wide = script.arg(QStringLiteral("Юникод"));
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    RunScript(db(), ScriptText(utf16));
    EXPECT_EQ(value(), QStringLiteral("Юникод"));
}

namespace {

// Makes a folder refuse the removal of its files (read-only; for root, whom
// permissions do not stop, immutable). False when neither holds here.
bool protectFolder(const QString& dir, bool on)
{
    QFile::setPermissions(dir, on ? QFile::ReadOwner | QFile::ExeOwner
                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess::execute(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), dir});
    if (!on)
        return true;
    QFile probe(QDir(dir).filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return false;
    }
    return true;
}

}  // namespace

// A script that could not be removed after it ran would be offered, and run,
// again at every start: it runs only when its file goes with it.
TEST_P(OneShot, AScriptWhoseFileCannotBeRemovedDoesNotRun)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(kScriptFile);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("insert into Константы (Ключ, Значение) values ('однажды', '1');");
    }
    auto count = [&] {
        Query q(db(), "select count(*) as N from Константы where Ключ='однажды'");
        q.open();
        return q.integer("N");
    };
    if (!protectFolder(dir.path(), true)) {
        protectFolder(dir.path(), false);
        GTEST_SKIP() << "no way to keep a file from being removed here";
    }
    EXPECT_THROW(RunScriptFile(db(), path), db::DbError);
    protectFolder(dir.path(), false);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(QFile::exists(path));

    RunScriptFile(db(), path);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(QFile::exists(path));
}
