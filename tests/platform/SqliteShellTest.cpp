// The stock sqlite3 shell with the extension kalvaro-sqlite beside the
// program: it checks and queries a database file as the program does.
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct ShellRun {
    QString out, err;
};

ShellRun runShell(const QString& shell, const QString& file, const QString& script)
{
    QProcess p;
    // As the README says: in the program folder, ".load ./kalvaro-sqlite".
    p.setWorkingDirectory(QFileInfo(QStringLiteral(KV_SQLITE_EXTENSION)).absolutePath());
    p.start(shell, {QStringLiteral("-bail"), file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

}  // namespace

TEST(SqliteShell, ChecksAndQueriesTheFileWithTheExtension)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sqlite3 shell";
    test::TestDatabase t(db::Backend::SQLite);
    t.db().close();
    const QString file = t.params().filePath;

    // Without it the shell cannot even check the file.
    EXPECT_TRUE(runShell(shell, file, "pragma integrity_check;\n").err.contains("no such collation sequence: CI"));

    const ShellRun r = runShell(shell, file,
                                ".load ./kalvaro-sqlite\n"
                                "pragma integrity_check;\n"
                                "select Логин from Пользователи where Логин='ADMIN';\n"
                                "select count(*) from Константы where Ключ='ver_db' and Значение='3.0';\n"
                                "vacuum;\n"
                                "pragma integrity_check;\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "ok\nadmin\n1\nok");
}
