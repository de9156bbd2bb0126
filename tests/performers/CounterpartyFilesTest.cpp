/*
 * Drives the file list of a counterparty's card through its whole life: Add puts a file on the
 * waiting list, Remove marks one for deletion, and Save carries both out in the store folder and
 * in the Документы rows. Rename of a stored file changes its row at once, without Save. The
 * fixture points the environment at temporary folders, so a test can compare the list in memory,
 * the committed rows and the files on disk. The cards under test are mostly type 2 with id 5,
 * whose folder is WRK_5. The last test repeats the cycle with an FTP server in place of the local
 * folder.
 */
#include "PerformersFixture.h"

#include "performers/CounterpartyFiles.h"
#include "shell/ExtractData.h"
#include "support/FakeMailAndFileServers.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Names in list order, stored and waiting files alike, so that a window's view can be compared
// with rows() as a sequence.
QStringList names(const CounterpartyFiles& files)
{
    QStringList l;
    for (const AttachedFile& f : files.files())
        l << f.name;
    return l;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

}  // namespace

// The document type picks the prefix and the record id follows it, so type 2 with id 3 gives
// WRK_3. Type 8 has no prefix and gives an empty string instead of a folder name.
TEST(CounterpartyFileNames, FoldersAndNames)
{
    EXPECT_EQ(FileFolderName(1, 15), "CLT_15");
    EXPECT_EQ(FileFolderName(2, 3), "WRK_3");
    EXPECT_EQ(FileFolderName(7, 7), "TXP_7");
    EXPECT_EQ(FileFolderName(8, 1), "");
    // Both kinds of slash are refused on every platform, as are the two dot names, because such a
    // name joined to the folder's path would point somewhere else.
    for (const char* bad : {"", ".", "..", "../a.pdf", "a/b.pdf", "a\\b.pdf", "a\nb"})
        EXPECT_FALSE(IsStorableFileName(QString::fromUtf8(bad))) << bad;
    // Common file systems take at most 255 characters or bytes in a name. The check after this one
    // shows that two dots inside a longer name do not make it a parent reference.
    EXPECT_FALSE(IsStorableFileName(QString(256, u'a')));
    EXPECT_TRUE(IsStorableFileName(QStringLiteral("Договор №1 (копия)..pdf")));
}

class CounterpartyFilesTest : public test::PerformersDbTest {
protected:
    // The base class prepares ctx first; the folders are set afterwards and before a test
    // constructs its CounterpartyFiles.
    void SetUp() override
    {
        PerformersDbTest::SetUp();
        ctx.env().CardDir = store.path();
        // Matters in the FTP test, which looks for the files under kv-docs below the server's
        // root.
        ctx.env().WebCardDir = QStringLiteral("/kv-docs/");
        ctx.env().AppDataDir = work.path();
        sources.write("Паспорт.pdf", "паспорт");
        // Quotes would end a literal in SQL glued together from text, and a percent sign or a
        // space can be altered in an FTP path. This name is carried through both.
        sources.write("Договор 'О'Нил' 100%.docx", "договор");
        // A second file of the same name but with other content, so that a refusal can be seen to
        // go by the name alone.
        QDir().mkpath(sources.path() + "другая");
        QFile f(sources.path() + "другая/Паспорт.pdf");
        f.open(QIODevice::WriteOnly);
        f.write("другой паспорт");
    }
    // Where a file of this card lies under the name it was first stored with. A later rename
    // changes the row and not this path.
    QString stored(const QString& name) const { return store.path() + "WRK_5/" + name; }
    // Ordering by ID gives the rows in the order they were inserted, which the tests compare with
    // the order of Add calls.
    QStringList rows(int docType = 2, int id = 5)
    {
        Query q(db(), QStringLiteral("select Файл from Документы where Тип=:Т and Контрагент_ID=:К order by ID"));
        q.bind("Т", docType).bind("К", id);
        QStringList l;
        for (q.open(); !q.eof(); q.next())
            l << q.str("Файл");
        return l;
    }
    // Three separate folders: the card store, the user's own files, and the application's data
    // folder. Files found in the store must therefore have been copied there by Save.
    test::TempDir store;
    test::TempDir sources;
    test::TempDir work;
};
KV_INSTANTIATE_DB_TEST(CounterpartyFilesTest);

TEST_P(CounterpartyFilesTest, AddedFilesReachTheFolderAndTheRowsOnlyWithTheSave)
{
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    EXPECT_FALSE(files.remote());
    EXPECT_TRUE(files.files().isEmpty());
    // Add returns a Refusal, which tests as true when the file was refused, so EXPECT_FALSE means
    // it was accepted. Save is the other way round and returns true on success.
    EXPECT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    EXPECT_FALSE(files.Add(sources.file("Договор 'О'Нил' 100%.docx")));
    // The same name from another folder is refused; the rest of a batch goes on.
    const Refusal twin = files.Add(sources.path() + "другая/Паспорт.pdf");
    EXPECT_EQ(twin.title, "Ошибка добавления");
    EXPECT_EQ(twin.html, "Файл Паспорт.pdf — <b>уже существует</b>.");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stored("Паспорт.pdf")));

    ASSERT_TRUE(files.Save());
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf", "Договор 'О'Нил' 100%.docx"}));
    EXPECT_EQ(readFile(stored("Договор 'О'Нил' 100%.docx")), "договор");
    // Stored files are never programs.
    EXPECT_FALSE(QFileInfo(stored("Паспорт.pdf")).isExecutable());
    EXPECT_TRUE(messages->shown.isEmpty());

    // Another window shows them.
    CounterpartyFiles again(ctx, 2, 5);
    again.Load();
    EXPECT_EQ(names(again), rows());
    // With a local store Fetch hands out the path in the store itself, not a copy.
    EXPECT_EQ(again.Fetch(0), stored("Паспорт.pdf"));
}

// Save applies the changes made in its own window and does not replace the rows with its list.
// Window a was loaded before b saved the contract, so the contract is missing from its list, yet
// the row must survive a's save.
TEST_P(CounterpartyFilesTest, TheSaveRemovesOnlyWhatTheUserRemovedInThisWindow)
{
    CounterpartyFiles first(ctx, 2, 5);
    first.Load();
    ASSERT_FALSE(first.Add(sources.file("Паспорт.pdf")));
    ASSERT_TRUE(first.Save());

    // Two windows on the record: one attaches a file while the other one,
    // opened before, removes its own.
    CounterpartyFiles a(ctx, 2, 5);
    a.Load();
    CounterpartyFiles b(ctx, 2, 5);
    b.Load();
    ASSERT_FALSE(b.Add(sources.file("Договор 'О'Нил' 100%.docx")));
    ASSERT_TRUE(b.Save());
    a.Remove(0);
    ASSERT_TRUE(a.Save());
    EXPECT_EQ(rows(), QStringList({"Договор 'О'Нил' 100%.docx"}));
    EXPECT_FALSE(QFileInfo::exists(stored("Паспорт.pdf")));
    EXPECT_TRUE(QFileInfo::exists(stored("Договор 'О'Нил' 100%.docx")));

    // Removed and added again under the same name: the new content.
    CounterpartyFiles c(ctx, 2, 5);
    c.Load();
    // The removal has to come first, since Add refuses a name that is still on the list.
    c.Remove(0);
    sources.write("Договор 'О'Нил' 100%.docx", "новый договор");
    ASSERT_FALSE(c.Add(sources.file("Договор 'О'Нил' 100%.docx")));
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(rows(), QStringList({"Договор 'О'Нил' 100%.docx"}));
    EXPECT_EQ(readFile(stored("Договор 'О'Нил' 100%.docx")), "новый договор");
}

TEST_P(CounterpartyFilesTest, ARowIsWrittenOnlyOnceItsFileIsStored)
{
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    sources.write("Исчезнет.pdf", "x");
    ASSERT_FALSE(files.Add(sources.file("Исчезнет.pdf")));
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    // The source disappears after Add has accepted it, so the failure arises inside Save. The file
    // comes first in the batch, which shows that the one after it is still stored.
    QFile::remove(sources.file("Исчезнет.pdf"));
    EXPECT_FALSE(files.Save());
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf"}));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->last().startsWith("<b>Не удалось сохранить файл</b> Исчезнет.pdf")) << messages->last().toStdString();
    // The list shows what is stored, and what still waits.
    EXPECT_EQ(names(files), QStringList({"Паспорт.pdf", "Исчезнет.pdf"}));
    // The failed file was added first but now stands second, behind the stored one. It stays
    // pending, so it is not lost from the window.
    EXPECT_FALSE(files.files()[0].pending());
    EXPECT_TRUE(files.files()[1].pending());
}

TEST_P(CounterpartyFilesTest, RenamesTakeEffectAtOnceAndStayInsideTheFolder)
{
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    ASSERT_TRUE(files.Save());
    files.Load();
    for (const char* bad : {"../Паспорт.pdf", "a/b.pdf", "..", "c:\\x.pdf"}) {
        const Refusal r = files.Rename(0, QString::fromUtf8(bad));
        EXPECT_EQ(r.title, "Ошибка переименования") << bad;
    }
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf"}));
    ASSERT_FALSE(files.Rename(0, QStringLiteral("Паспорт водителя.pdf")));
    EXPECT_EQ(rows(), QStringList({"Паспорт водителя.pdf"}));
    // The file stays where it lies; the row says where.
    EXPECT_EQ(readFile(stored("Паспорт.pdf")), "паспорт");
    // Fetch goes by the file name kept in the row, not by the name shown to the user.
    EXPECT_EQ(files.Fetch(0), stored("Паспорт.pdf"));
    EXPECT_EQ(logActions().last(), "Переименование документа Паспорт водителя.pdf");

    // A waiting file is the user's own: it is renamed in its folder.
    ASSERT_FALSE(files.Add(sources.file("Договор 'О'Нил' 100%.docx")));
    // Index 1 is the waiting contract. Even before it is saved it may not take the name of a
    // stored file on the list.
    EXPECT_EQ(files.Rename(1, QStringLiteral("Паспорт водителя.pdf")).title, "Ошибка переименования");
    ASSERT_FALSE(files.Rename(1, QStringLiteral("Договор.docx")));
    // Here the file on disk is renamed, and the Save below must read it from its new path.
    EXPECT_TRUE(QFileInfo::exists(sources.file("Договор.docx")));
    ASSERT_TRUE(files.Save());
    EXPECT_EQ(rows(), QStringList({"Паспорт водителя.pdf", "Договор.docx"}));
}

TEST_P(CounterpartyFilesTest, AFileDeletedElsewhereIsNotRenamedIntoNothing)
{
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    ASSERT_TRUE(files.Save());
    files.Load();
    // Another workstation deletes the file's row while the list is open.
    Query(db(), QStringLiteral("delete from Документы")).exec();
    // Counted after the row is gone and before the rename, so equal counts at the end prove that a
    // refused rename logs nothing.
    const qsizetype logged = logActions().size();
    const Refusal r = files.Rename(0, QStringLiteral("Паспорт водителя.pdf"));
    EXPECT_EQ(r.title, "Ошибка переименования");
    EXPECT_EQ(r.html, "Файл <b>удален</b> другим пользователем.");
    EXPECT_EQ(names(files), QStringList({"Паспорт.pdf"}));
    EXPECT_EQ(logActions().size(), logged);
}

TEST_P(CounterpartyFilesTest, ChangesNeedTheRightToEditTheRecord)
{
    ctx.rights().ACCESS_EDITOR_WRK_EDIT = false;
    CounterpartyFiles files(ctx, 2, 5);
    files.Load();
    EXPECT_FALSE(files.Editable());
    EXPECT_EQ(files.Add(sources.file("Паспорт.pdf")).title, catalogue::AccessDenied().title);
    EXPECT_FALSE(files.Save());
    EXPECT_TRUE(rows().isEmpty());
    // Each kind goes by the right of its records.
    ctx.rights().ACCESS_EDITOR_DRV_EDIT = true;
    EXPECT_TRUE(CounterpartyFiles(ctx, 3, 5).Editable());
    // The right to edit drivers has just been granted, yet type 7 stays closed: one kind's right
    // does not open another's.
    EXPECT_FALSE(CounterpartyFiles(ctx, 7, 5).Editable());
}

// OpenableCopy returns the path it was given when the file needs no copy, and the path of a copy
// otherwise. Comparing the two paths tells which way was taken. The test sets no execute
// permission on the .desktop file, and it is copied all the same.
TEST_P(CounterpartyFilesTest, AFileThatCouldRunIsOpenedAsACopyThatCannot)
{
    sources.write("скрипт.sh", "#!/bin/sh\necho");
    QFile::setPermissions(sources.file("скрипт.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString copy = OpenableCopy(ctx, sources.file("скрипт.sh"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_NE(copy, sources.file("скрипт.sh"));
    EXPECT_FALSE(QFileInfo(copy).isExecutable());
    EXPECT_EQ(readFile(copy), "#!/bin/sh\necho");
    sources.write("start.desktop", "[Desktop Entry]");
    EXPECT_NE(OpenableCopy(ctx, sources.file("start.desktop")), sources.file("start.desktop"));
    EXPECT_EQ(OpenableCopy(ctx, sources.file("Паспорт.pdf")), sources.file("Паспорт.pdf"));
}

TEST_P(CounterpartyFilesTest, OnAServerTheFilesLieOnTheFileStore)
{
    // With a password the file store is spoken to over TLS only.
    test::TestCertificateAuthority ca;
    const test::ServerCertificate cert = ca.issueServer();
    test::FakeFtpServer server(&cert);
    // Makes remote() true; the three Config entries below supply the server's address, user and
    // password.
    ctx.env().InternetServer = true;
    ctx.env().Config[5] = QStringLiteral("127.0.0.1:%1").arg(server.port());
    ctx.env().Config[6] = server.user();
    ctx.env().Config[7] = server.password();
    ctx.extractData().httpOptions.connectTimeoutSeconds = 5;
    // The client has to trust the test's own authority, or the TLS handshake with the fake server
    // would fail.
    ctx.extractData().httpOptions.caFile = ca.writeCertificate(work.path());
    // Reads the server's folder directly, past the client under test.
    const auto onServer = [&](const QString& name) { return readFile(server.root() + "kv-docs/WRK_5/" + name); };

    CounterpartyFiles files(ctx, 2, 5);
    ASSERT_TRUE(files.remote());
    files.Load();
    ASSERT_FALSE(files.Add(sources.file("Паспорт.pdf")));
    ASSERT_FALSE(files.Add(sources.file("Договор 'О'Нил' 100%.docx")));
    ASSERT_TRUE(files.Save()) << messages->last().toStdString();
    EXPECT_EQ(rows(), QStringList({"Паспорт.pdf", "Договор 'О'Нил' 100%.docx"}));
    EXPECT_EQ(onServer("Договор 'О'Нил' 100%.docx"), "договор");
    // Nothing but the cache lies in the local folder, and only once fetched.
    EXPECT_FALSE(QFileInfo::exists(stored("Паспорт.pdf")));

    files.Load();
    // Fetch downloads the file to the place it would have in a local store and returns that path.
    const QString fetched = files.Fetch(0);
    EXPECT_EQ(fetched, stored("Паспорт.pdf"));
    EXPECT_EQ(readFile(fetched), "паспорт");
    ASSERT_FALSE(files.Rename(0, QStringLiteral("Паспорт 2.pdf")));
    EXPECT_EQ(rows(), QStringList({"Паспорт 2.pdf", "Договор 'О'Нил' 100%.docx"}));
    EXPECT_EQ(onServer("Паспорт.pdf"), "паспорт");
    files.Remove(0);
    ASSERT_TRUE(files.Save());
    EXPECT_EQ(rows(), QStringList({"Договор 'О'Нил' 100%.docx"}));
    // The list showed Паспорт 2.pdf, but the file to delete still lies under its first name, so
    // the removal has to follow the stored name.
    EXPECT_EQ(onServer("Паспорт.pdf"), "<none>");
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->last().toStdString();

    // A store that does not answer keeps the row and the waiting file.
    ctx.extractData().FTPPass = QStringLiteral("неверный");
    // The wrong password comes to light in Save, the step that needs the store; Add is accepted as
    // before.
    CounterpartyFiles later(ctx, 2, 5);
    later.Load();
    sources.write("Акт.pdf", "акт");
    ASSERT_FALSE(later.Add(sources.file("Акт.pdf")));
    EXPECT_FALSE(later.Save());
    EXPECT_EQ(rows(), QStringList({"Договор 'О'Нил' 100%.docx"}));
    EXPECT_EQ(messages->last(), "<b>Невозможно подключиться </b> к FTP-серверу.");
}
