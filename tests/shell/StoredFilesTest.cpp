// Names of their own for stored files: whole characters, short enough for
// any file system, listed back from the folder as they were put.
#include "shell/StoredFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

TEST(StoredFiles, AnOwnNameKeepsWholeCharacters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    QFile s(source);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("%PDF-1.4\n");
    s.close();
    const QString folder = dir.filePath(QStringLiteral("store"));

    QStringList names;
    // Four-byte characters where the name is cut, at both parities.
    for (int n = 55; n <= 70; ++n)
        names << QStringLiteral("😀").repeated(n) + QStringLiteral(".pdf");
    names << QStringLiteral("Акт ") + QString(110, QChar(u'Ж')) + QStringLiteral("😀").repeated(10) + QStringLiteral(".pdf");
    for (const QString& name : names) {
        const QString stored = UniqueStoredName(name);
        EXPECT_TRUE(QStringView(stored).isValidUtf16()) << name.size();
        EXPECT_LE(stored.toUtf8().size(), 255) << name.size();
        EXPECT_TRUE(stored.endsWith(QStringLiteral(".pdf"))) << name.size();
        EXPECT_TRUE(stored.contains(u'~')) << name.size();
        QString error;
        ASSERT_TRUE(CopyIntoFolder(source, folder, stored, &error)) << error.toStdString();
        // The folder lists the file under the name its row keeps.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{stored}) << name.size();
        ASSERT_TRUE(QFile::remove(folder + u'/' + stored));
    }
    // A name that fits keeps all of itself before the mark.
    const QString plain = UniqueStoredName(QStringLiteral("акт сверки.pdf"));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("акт сверки~"))) << plain.toStdString();
    EXPECT_EQ(plain.size(), QStringLiteral("акт сверки~12345678.pdf").size());
}
