/*
 * Checks office file conversion, printing and the lookup of blank files against real files in
 * temporary folders. The helpers write one-cell workbooks and one-paragraph documents, which the
 * converter tests turn into other formats and read back. Shell scripts take the place of soffice
 * and lp where a test needs a hang, a refusal or a record of the arguments. Tests that need the
 * real LibreOffice skip themselves when the tools are absent. In the converter, the call for one
 * pair of paths throws, while the call for a list returns one error text per pair.
 */
#include "platform/office/BlankLocator.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <thread>

using namespace kv::office;
using kv::test::TempDir;

namespace {

void writeSmallBook(const QString& path, const QString& text)
{
    Workbook wb = Workbook::create();
    wb.sheet(1).set({1, 1}, text);
    wb.save(path);
}

void writeSmallDocument(const QString& path, const QString& text)
{
    WordDocument d = WordDocument::create();
    d.appendParagraph({{text, {}}});
    d.save(path);
}

// Works through Linux's /proc, where a process has a folder named after its id. A killed process
// keeps that folder until its parent reaps it, so a caller has to allow some time after the kill.
bool processRunning(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// A workbook and a document under names LibreOffice must not stumble on.
struct Inputs {
    // Both paths point into this folder, so a test keeps the whole struct while it uses them. It
    // is declared first because the constructor builds the paths from it.
    TempDir dir;
    QString book, doc;
    Inputs()
    {
        QDir().mkpath(dir.file(QStringLiteral("ПД")));
        book = dir.file(QStringLiteral("ПД/Счет № 15 от 05 марта 2023 г.xlsx"));
        doc = dir.file(QStringLiteral("ПД/Заявка № 7 «Срочно».docx"));
        writeSmallBook(book, QStringLiteral("Счет № 15"));
        writeSmallDocument(doc, QStringLiteral("Заявка № 7"));
    }
};

}  // namespace

TEST(Converter, AMissingProgramIsToldInRussian)
{
    TempDir dir;
    writeSmallBook(dir.file(QStringLiteral("a.xlsx")), QStringLiteral("x"));
    // Neither the folder nor the program in this path exists, so available() and version() have to
    // answer without throwing; only convert() reports the failure.
    Converter converter(dir.file(QStringLiteral("нет/soffice")));
    EXPECT_FALSE(converter.available());
    EXPECT_EQ(converter.version(), QString());
    try {
        converter.convert(dir.file(QStringLiteral("a.xlsx")), dir.file(QStringLiteral("a.pdf")));
        // Reached only if convert() did not throw. Unlike FAIL(), it does not leave the test, so
        // the check for a stray PDF still runs.
        ADD_FAILURE();
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.message(), Converter::missingMessage());
        EXPECT_TRUE(e.message().contains(QStringLiteral("LibreOffice")));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("a.pdf"))));
}

TEST(Converter, ATimeOutEndsTheProgramAndEveryChildOfIt)
{
    TempDir dir;
    writeSmallBook(dir.file(QStringLiteral("a.xlsx")), QStringLiteral("x"));
    // A stand-in that hangs, with a child that hangs too.
    const QString fake = dir.file(QStringLiteral("soffice"));
    // The script starts one sleep in the background, writes that child's id ($!) to child.pid,
    // then hangs in a second sleep. Both last 300 seconds, so within this test they end only if
    // something kills them.
    dir.write(QStringLiteral("soffice"), QStringLiteral("#!/bin/sh\nsleep 300 &\necho $! > '%1'\nsleep 300\n")
                                             .arg(dir.file(QStringLiteral("child.pid")))
                                             .toUtf8());
    // The script is started as a program through its #! line, which needs the execute permission.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // 1.5 seconds keeps the test short but must still let the shell write child.pid before it is
    // killed, as the id is read from there afterwards.
    Converter converter(fake, std::chrono::milliseconds(1500));
    const QStringList errors = converter.convert({{dir.file(QStringLiteral("a.xlsx")), dir.file(QStringLiteral("a.pdf"))}});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("не ответил"))) << errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("a.pdf"))));
    QFile pidFile(dir.file(QStringLiteral("child.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 child = pidFile.readAll().trimmed().toLongLong();
    // Polls for up to 5 seconds (50 times 100 ms), since the child's /proc entry may outlast the
    // kill for a moment. The loop ends as soon as the entry is gone.
    for (int i = 0; i < 50 && processRunning(child); ++i)
        QThread::msleep(100);
    EXPECT_FALSE(processRunning(child));
}

// The tests that start LibreOffice are CTest entries of their own
// (tests/platform/CMakeLists.txt), run side by side.

TEST(Converter, NamesBatchesAndDamagedInput)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    const Inputs in;
    const TempDir& dir = in.dir;
    const QString& book = in.book;
    const QString& doc = in.doc;
    const QString damaged = dir.file(QStringLiteral("ПД/Акт № 3.xlsx"));
    // Begins with the signature of a zip archive, the container of xlsx, followed by plain text,
    // so the first bytes alone do not give the damage away.
    dir.write(QStringLiteral("ПД/Акт № 3.xlsx"), "PK\x03\x04 это не книга");
    // an older output of the damaged input is replaced by nothing half-made
    const QString damagedPdf = dir.file(QStringLiteral("ПД/Акт № 3.pdf"));

    Converter converter;
    // Good and bad jobs alternate, so a failure has to leave the job after it untouched. The
    // answers keep the order of the jobs, and an empty text means success.
    const QStringList errors = converter.convert({
        {book, dir.file(QStringLiteral("ПД/Счет № 15 от 05 марта 2023 г.pdf"))},
        {damaged, damagedPdf},
        {doc, dir.file(QStringLiteral("ПД/Заявка № 7 «Срочно».pdf"))},
        {dir.file(QStringLiteral("нет.xlsx")), dir.file(QStringLiteral("нет.pdf"))},
    });
    ASSERT_EQ(errors.size(), 4);
    EXPECT_EQ(errors[0], QString());
    EXPECT_TRUE(errors[1].contains(QStringLiteral("Акт № 3.xlsx"))) << errors[1].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("не смог")));
    EXPECT_EQ(errors[2], QString());
    EXPECT_TRUE(errors[3].contains(QStringLiteral("не найден")));
    // Without this PDF the folder holds the five files counted below: the workbook, the document,
    // the damaged workbook and two PDFs. The paths of the fourth job lie one folder higher and do
    // not count.
    EXPECT_FALSE(QFileInfo::exists(damagedPdf));
    EXPECT_TRUE(kv::test::pdfText(dir.file(QStringLiteral("ПД/Счет № 15 от 05 марта 2023 г.pdf"))).contains(QStringLiteral("Счет № 15")));
    EXPECT_TRUE(kv::test::pdfText(dir.file(QStringLiteral("ПД/Заявка № 7 «Срочно».pdf"))).contains(QStringLiteral("Заявка № 7")));
    // nothing but the outputs is left beside the inputs
    EXPECT_EQ(QDir(dir.file(QStringLiteral("ПД"))).entryList(QDir::Files).size(), 5);
    EXPECT_TRUE(converter.version().startsWith(QStringLiteral("LibreOffice"))) << converter.version().toStdString();
}

TEST(Converter, TwoConvertersSideBySideAndOneConvertersCallsInTurn)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    const Inputs in;
    const TempDir& dir = in.dir;
    const QString& book = in.book;
    const QString& doc = in.doc;
    // Two conversions at once: each converter its own profile; one
    // converter's calls take turns.
    Converter converter;
    Converter other;
    QStringList first, second, third;
    // Threads a and c share one converter and so compete for it, while b has its own but reads the
    // same document as c. Each thread writes a list of its own, so the lists need no lock.
    std::thread a([&] { first = converter.convert({{book, dir.file(QStringLiteral("a.pdf"))}}); });
    std::thread b([&] { second = other.convert({{doc, dir.file(QStringLiteral("b.pdf"))}}); });
    std::thread c([&] { third = converter.convert({{doc, dir.file(QStringLiteral("c.pdf"))}}); });
    // All three must be joined before the lists are read, and a std::thread destroyed while still
    // joinable ends the program.
    a.join();
    b.join();
    c.join();
    // One empty text, meaning one job that succeeded; an empty list would not compare equal.
    EXPECT_EQ(first, QStringList{QString()});
    EXPECT_EQ(second, QStringList{QString()});
    EXPECT_EQ(third, QStringList{QString()});
    for (const char* pdf : {"a.pdf", "b.pdf", "c.pdf"})
        EXPECT_EQ(kv::test::pdfPages(dir.file(QString::fromLatin1(pdf))), 1) << pdf;
}

TEST(Converter, AWorkbookOfTheOldFormatIsReadThroughItsNewTwin)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    const Inputs in;
    const TempDir& dir = in.dir;
    const QString& book = in.book;
    Converter converter;
    // The name of the target is all that tells convert() which format to write. The workbook goes
    // from xlsx to xls and back, and the text of cell (1, 1) must survive both steps. No result is
    // checked here because this form of the call throws on failure.
    converter.convert(book, dir.file(QStringLiteral("Старый.xls")));
    converter.convert(dir.file(QStringLiteral("Старый.xls")), dir.file(QStringLiteral("Старый.xlsx")));
    EXPECT_EQ(Workbook::open(dir.file(QStringLiteral("Старый.xlsx"))).sheet(1).text({1, 1}), QStringLiteral("Счет № 15"));
}

TEST(Printer, LpGetsTheCopiesAndTheFile)
{
    TempDir dir;
    const QString fake = dir.file(QStringLiteral("lp"));
    // Writes each argument it receives on a line of its own; the quoted "$@" keeps a title with
    // spaces in one piece.
    dir.write(QStringLiteral("lp"), QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(dir.file(QStringLiteral("args"))).toUtf8());
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LpPrinter printer(fake);
    printer.print(dir.file(QStringLiteral("Счет № 1.pdf")), 2, QStringLiteral("Счет № 1"));
    // The last line break would leave an empty entry at the end, which SkipEmptyParts drops. The
    // "--" before the path keeps a file name that starts with a dash from being read as an option.
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("args"))).split(u'\n', Qt::SkipEmptyParts),
              QStringList({QStringLiteral("-n"), QStringLiteral("2"), QStringLiteral("-t"), QStringLiteral("Счет № 1"),
                           QStringLiteral("--"), dir.file(QStringLiteral("Счет № 1.pdf"))}));
    // Now the script fails the way lp does, with a text on stderr and exit code 1. Its permissions
    // are not set again, so this relies on the rewrite keeping those given above.
    dir.write(QStringLiteral("lp"), "#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\nexit 1\n");
    try {
        printer.print(dir.file(QStringLiteral("Счет № 1.pdf")), 1, {});
        ADD_FAILURE();
    } catch (const OfficeError& e) {
        // The message must carry both the program's own Russian words and what lp wrote to stderr.
        EXPECT_TRUE(e.message().contains(QStringLiteral("напечатать"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("no default destination")));
    }
    LpPrinter missing(dir.file(QStringLiteral("нет")));
    EXPECT_THROW(missing.print(dir.file(QStringLiteral("a.pdf")), 1, {}), OfficeError);
}

TEST(BlankLocator, FindsTheFirstCandidateInTheNewFormatFirst)
{
    TempDir dir;
    // Makes the parent folders and a one-byte file; the content does not matter, as the locator
    // goes by names.
    const auto touch = [&](const QString& relative) {
        QDir().mkpath(QFileInfo(dir.file(relative)).absolutePath());
        dir.write(relative, "x");
    };
    touch(QStringLiteral("Счет.xlsx"));
    touch(QStringLiteral("Счет_печать.xls"));
    touch(QStringLiteral("3/счет.XLSX"));
    touch(QStringLiteral("Клиенты/ООО Ромашка/Заявка_Клт_печать.docx"));
    touch(QStringLiteral("Заявка_Клт.docx"));
    touch(QStringLiteral("Исполнители/Заявка_Исп.docx"));
    touch(QStringLiteral("Заявка_Исп.docx"));
    const BlankLocator blanks(dir.path());
    // Expected paths are relative and spelled as on disk when a file is found: for firm 3,
    // "Счет.xls" gives "3/счет.XLSX". With signedFirst the signed blank of the common folder wins
    // over the firm's unsigned one, so the same request gives "Счет_печать.xls".
    const struct {
        BlankRequest request;
        QString found;
    } cases[] = {
        {{.blank = QStringLiteral("Счет.xls")}, QStringLiteral("Счет.xlsx")},
        {{.blank = QStringLiteral("Счет.xls"), .signedFirst = true}, QStringLiteral("Счет_печать.xls")},
        {{.blank = QStringLiteral("Счет.xls"), .firmId = 3}, QStringLiteral("3/счет.XLSX")},
        {{.blank = QStringLiteral("Счет.xls"), .signedFirst = true, .firmId = 3}, QStringLiteral("Счет_печать.xls")},
        {{.blank = QStringLiteral("Заявка_Клт.doc"), .signedFirst = true, .client = QStringLiteral("ооо ромашка")},
         QStringLiteral("Клиенты/ООО Ромашка/Заявка_Клт_печать.docx")},
        {{.blank = QStringLiteral("Заявка_Клт.doc"), .client = QStringLiteral("ООО Ромашка")}, QStringLiteral("Заявка_Клт.docx")},
        // an empty counterparty name matches no folder
        {{.blank = QStringLiteral("Заявка_Исп.doc"), .performer = QLatin1String("")}, QStringLiteral("Заявка_Исп.docx")},
        {{.blank = QStringLiteral("Акт.xls"), .firmId = 3}, QStringLiteral("Акт.xlsx")},  // the last, unchecked
        // a name that steps out of its folder finds nothing there
        {{.blank = QStringLiteral("Счет.xls"), .client = QStringLiteral("../3")}, QStringLiteral("Счет.xlsx")},
        {{.blank = QStringLiteral("Счет.xls"), .client = QStringLiteral("..")}, QStringLiteral("Счет.xlsx")},
        {{.blank = QStringLiteral("Заявка_Исп.doc"), .performer = QStringLiteral("x\\..\\..")}, QStringLiteral("Заявка_Исп.docx")},
    };
    // The two parts are joined without a separator, so dir.path() has to end in a slash.
    for (const auto& c : cases)
        EXPECT_EQ(blanks.find(c.request), dir.path() + c.found) << c.request.blank.toStdString();
    // The bare order of names, before any look at the disk and still with the old extension: the
    // performer's folder, the client's folder, then firm and common folder. In that last pair both
    // signed names come before both plain ones.
    EXPECT_EQ(BlankLocator::candidates({.blank = QStringLiteral("B.doc"), .signedFirst = true, .performer = QStringLiteral("P"),
                                        .client = QStringLiteral("C"), .firmId = 5}),
              QStringList({QStringLiteral("Исполнители/P/B_печать.doc"), QStringLiteral("Исполнители/P/B.doc"),
                           QStringLiteral("Клиенты/C/B_печать.doc"), QStringLiteral("Клиенты/C/B.doc"),
                           QStringLiteral("5/B_печать.doc"), QStringLiteral("B_печать.doc"), QStringLiteral("5/B.doc"),
                           QStringLiteral("B.doc")}));
    // Followed literally, this path would lead to the Счет.xlsx in the top folder, so the empty
    // answer comes from the ".." in it.
    EXPECT_TRUE(blanks.existing(QStringLiteral("Клиенты/../Счет.xls")).isEmpty());
    // A blank's own name that steps up a folder is not opened outside it,
    // not even as the last, unchecked candidate.
    const BlankLocator inner(dir.path() + QStringLiteral("3/"));
    // The folder part is cut off and the bare name is kept inside "3/", although a Счет.xlsx does
    // exist one level up. The next line asks the same with backslashes, which Linux itself does
    // not treat as separators.
    EXPECT_EQ(inner.find({.blank = QStringLiteral("../Счет.xls")}), dir.path() + QStringLiteral("3/Счет.xlsx"));
    EXPECT_EQ(inner.find({.blank = QStringLiteral("..\\..\\Счет.xls")}), dir.path() + QStringLiteral("3/Счет.xlsx"));
}
