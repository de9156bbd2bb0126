/*
 * Drives the MyWord routines, the document output functions and the spreadsheet shading against
 * real files in temporary folders. The WordRoutines fixture writes a small blank, fixes the clock
 * and hands the context a recording opener and printer, so a test can read back what was opened or
 * printed. MyWord carries state from call to call: a template is opened first, a find selects
 * text, and typing or adding a table then works on that selection. Results are judged mainly by
 * opening the saved file again. Steps that convert to PDF run only where the office tools are
 * present.
 */
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/MyWord.h"
#include "shell/SpreadsheetHelpers.h"
#include "support/RecordingOpener.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kv;
using kv::test::DbTest;
using kv::test::RecordingOpener;
using kv::test::TempDir;

namespace {

// Stands in for the printer and keeps a record of each job. The pages are counted inside the call,
// so the PDF need not exist any longer when the test looks at the record.
class RecordingPrinter : public office::Printer {
public:
    void print(const QString& pdf, int copies, const QString& title) override
    {
        // Only the file name goes into the record, since the folder differs from run to run. A job
        // reads like "Счет № 15.pdf|2|Счет № 15": file, copies, title.
        jobs << QStringLiteral("%1|%2|%3").arg(QFileInfo(pdf).fileName()).arg(copies).arg(title);
        pages << kv::test::pdfPages(pdf);
    }
    QStringList jobs;
    QList<int> pages;
};

// A request blank: a table of three rows stands before the route anchor,
// so the route table (three rows too) must not be taken for it.
void writeRequestBlank(const QString& path)
{
    office::WordDocument d = office::WordDocument::create();
    d.appendParagraph({{QStringLiteral("Заявка $НОМЕР$ от $ДАТА$"), {}}});
    d.appendParagraph({{QStringLiteral("$ТАБЛИЦА$"), {}}});
    d.appendParagraph({{QStringLiteral("Маршрут:"), {}}});
    d.appendParagraph({{QStringLiteral("$МАРШРУТ$"), {}}});
    d.appendParagraph({{QStringLiteral("Подпись"), {}}});
    // The result of find is dereferenced unchecked because the anchor paragraph was appended a few
    // lines above. Renaming one of the two strings alone would break this.
    office::WordTable first = d.insertTable(*d.find(QStringLiteral("$ТАБЛИЦА$")), 3, 2);
    first.setCellText(1, 1, QStringLiteral("Груз"));
    d.save(path);
}

// Gives each test an open database, a blank on disk and three separate temporary folders: working
// data, blanks and output. Keeping them apart lets a test tell the blank, its working copy and the
// saved result from one another.
class WordRoutines : public DbTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as the next line already takes the connection parameters from
        // tdb().
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.session().UserID = 1;
        ctx.env().AppDataDir = data.path();
        // The fixed moment makes the working folder's name predictable: 9 November 2023, 14:07:05
        // becomes "09-11-2023 14-07-05" in the expected paths.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 11, 9), QTime(14, 7, 5))));
        ctx.setOpener(opener);
        ctx.setPrinter(printer);
        QDir().mkpath(blanks.file(QStringLiteral("Бланки")));
        blank = blanks.file(QStringLiteral("Бланки/Заявка_Клт.docx"));
        writeRequestBlank(blank);
    }
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    AppContext ctx;
    TempDir data, blanks, out;
    QString blank;
    // The opener and the printer are shared with the context, so the fixture reads the very
    // objects the routines write to.
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
};
KV_INSTANTIATE_DB_TEST(WordRoutines);

}  // namespace

TEST_P(WordRoutines, ABlankFilledAsTheCallersDoIt)
{
    // The bytes are taken before the blank is opened and compared at the end, so even a rewrite
    // with the same visible text would show.
    const QByteArray blankBefore = readFile(blank);
    MyWord w(ctx);
    ASSERT_TRUE(w.WordStart());
    ASSERT_TRUE(w.WordOpenTemplate(blank));
    // The copy keeps the blank's file name and goes into a folder named after the clock's time,
    // below AppDataDir.
    const QString copy = data.path() + QStringLiteral("Kalvaro/TempWord/09-11-2023 14-07-05/Заявка_Клт.docx");
    EXPECT_EQ(w.DocumentPath(), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));

    // The blank holds $НОМЕР$ in capitals, so this also checks that the replacement ignores case.
    EXPECT_TRUE(w.WordReplaceAll(QStringLiteral("$номер$"), QStringLiteral("№ 15")));
    EXPECT_TRUE(w.WordFind(QStringLiteral("$ДАТА$")));
    EXPECT_TRUE(w.WordTypeText(QStringLiteral("09.11.2023\nг. Москва")));
    // Typing has replaced the selected anchor, and it stood in the blank once, so a second search
    // finds nothing.
    EXPECT_FALSE(w.WordFind(QStringLiteral("$ДАТА$")));

    ASSERT_TRUE(w.WordFind(QStringLiteral("$МАРШРУТ$")));
    int table = 0;
    ASSERT_TRUE(w.WordAddTable(3, 2, table));
    EXPECT_EQ(table, 2);  // the table put in, not the first one of three rows
    const int width = w.WordGetTextWidth();
    // Traced: 11906 - 1701 - 850 = 9355, divided by 20 is 467.75, plus 10 is 477.75, and int cuts
    // it to 477.
    EXPECT_EQ(width, int((11906 - 1701 - 850) / 20.0 + 10));
    EXPECT_TRUE(w.WordSetTableSize(table, 14.175, 100));
    EXPECT_TRUE(w.WordSetColumnWidth(table, 1, 150));
    // The second column takes the rest, 477 - 150 = 327, so the two columns fill the text width
    // exactly.
    EXPECT_TRUE(w.WordSetColumnWidth(table, 2, width - 150));
    EXPECT_TRUE(w.WordSetCellText(table, 1, 1, QStringLiteral("Погрузка")));
    EXPECT_TRUE(w.WordSetCellBold(table, 1, 1));
    EXPECT_TRUE(w.WordSetCellText(table, 1, 2, QStringLiteral("Москва")));
    EXPECT_TRUE(w.WordResetCursor());
    // The password has to be stored before WordProtect is called; with none stored the document
    // stays unprotected, as the next test shows.
    ctx.settings().SaveConstantValue(QStringLiteral("DocumentPassword"), QStringLiteral("секрет"));
    w.WordProtect();
    const QString target = out.file(QStringLiteral("Заявка № 15.docx"));
    ASSERT_TRUE(w.WordSaveAs(target));
    ASSERT_TRUE(w.WordShow(true));
    // After WordSaveAs the current document is the saved file, so that path is opened and not the
    // working copy.
    EXPECT_EQ(opener->opened, QStringList{target});
    EXPECT_TRUE(w.WordCloseDocument());
    EXPECT_TRUE(w.WordQuit());
    // With the document closed the width falls back to 550, the same value the next test gets
    // before it has opened one.
    EXPECT_EQ(w.WordGetTextWidth(), 550);

    EXPECT_EQ(readFile(blank), blankBefore);  // the blank is never written
    // Opened afresh from disk, so the checks below see what was stored and not what MyWord held in
    // memory.
    office::WordDocument saved = office::WordDocument::open(target);
    EXPECT_TRUE(saved.isProtected());
    EXPECT_TRUE(saved.text().startsWith(QStringLiteral("Заявка № 15 от 09.11.2023\nг. Москва\n"))) << saved.text().toStdString();
    EXPECT_EQ(saved.table(1).cellText(1, 1), QStringLiteral("Груз"));
    office::WordTable route = saved.table(2);
    EXPECT_EQ(route.cellText(1, 1), QStringLiteral("Погрузка"));
    EXPECT_TRUE(route.cellBold(1, 1));
    // No call above asks for a shade, so the light grey has to come along with one of the table
    // routines.
    EXPECT_EQ(route.cellShade(1, 1), office::kLightGrey);
    EXPECT_NEAR(route.columnWidth(1), 150, 0.05);
    // 14.175 was asked for and 14.15 is checked: the gap of 0.025 lies within the tolerance of
    // 0.05, so a size may be rounded when stored.
    EXPECT_NEAR(route.rowHeight(2), 14.15, 0.05);
}

TEST_P(WordRoutines, FailuresAreReportedAsTheRoutinesPromise)
{
    MyWord w(ctx);
    EXPECT_FALSE(w.WordOpenTemplate(blanks.file(QStringLiteral("Бланки/Нет.docx"))));
    EXPECT_TRUE(w.LastError().contains(QStringLiteral("Нет.docx"))) << w.LastError().toStdString();
    // A template that cannot be opened must leave no file in the working folder either.
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("Kalvaro/TempWord/09-11-2023 14-07-05/Нет.docx")));
    EXPECT_EQ(w.WordGetTextWidth(), 550);
    EXPECT_FALSE(w.WordFind(QStringLiteral("$НОМЕР$")));
    // With no document open the two routines differ: WordFind answers false, while WordReplaceAll
    // throws. Callers have to be ready for both.
    EXPECT_THROW(w.WordReplaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("1")), office::OfficeError);

    ASSERT_TRUE(w.WordOpenTemplate(blank));
    EXPECT_FALSE(w.WordFind(QStringLiteral("$НЕТ$")));
    // 7 is a marker: a failed WordAddTable must leave the caller's number as it was.
    int table = 7;
    EXPECT_FALSE(w.WordAddTable(3, 2, table));  // nothing selected
    EXPECT_EQ(table, 7);
    // The blank has a single table of three rows and two columns, so table 5, column 9 and row 9
    // all lie outside it and each call answers false.
    EXPECT_FALSE(w.WordSetCellText(5, 1, 1, QStringLiteral("x")));
    EXPECT_FALSE(w.WordSetColumnWidth(1, 9, 10));
    EXPECT_FALSE(w.WordSetCellBold(1, 9, 1));
    // without a password the document stays open to changes
    w.WordProtect();
    ASSERT_TRUE(w.WordSaveAs(out.file(QStringLiteral("a.docx"))));
    EXPECT_FALSE(office::WordDocument::open(out.file(QStringLiteral("a.docx"))).isProtected());
    // PDF without LibreOffice: false and the reason
    ctx.setConverter(std::make_shared<office::Converter>(out.file(QStringLiteral("нет/soffice"))));
    EXPECT_FALSE(w.WordSaveAsPDF(out.file(QStringLiteral("a.pdf"))));
    EXPECT_EQ(w.LastError(), office::Converter::missingMessage());
    // Saving as PDF reports the lack of a converter by false and LastError, printing by an
    // exception. In both cases nothing reaches the printer.
    EXPECT_THROW(w.WordPrint(), office::OfficeError);
    EXPECT_TRUE(printer->jobs.isEmpty());
}

// A CTest entry of its own (tests/shell/CMakeLists.txt); the conversion is
// the same whatever the database, so it runs on the file database only.
TEST_P(WordRoutines, PdfAndPrintGoThroughLibreOffice)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    MyWord w(ctx);
    ASSERT_TRUE(w.WordOpenTemplate(blank));
    w.WordReplaceAll(QStringLiteral("$НОМЕР$"), QStringLiteral("№ 15"));
    const QString pdf = out.file(QStringLiteral("Заявки_Клт/Заявка № 15.pdf"));
    ASSERT_TRUE(w.WordSaveAsPDF(pdf)) << w.LastError().toStdString();
    EXPECT_TRUE(kv::test::pdfText(pdf).contains(QStringLiteral("Заявка № 15")));
    EXPECT_TRUE(w.WordPrint());
    // The printed PDF is named after the working copy of the blank, not after the PDF saved above;
    // the title is the same name without its extension.
    EXPECT_EQ(printer->jobs, QStringList{QStringLiteral("Заявка_Клт.pdf|1|Заявка_Клт")});
    EXPECT_EQ(printer->pages, QList<int>{1});
}

TEST(DocumentOutput, ShownDocumentsGetMeaningfulNamesInTheWorkingFolder)
{
    TempDir data;
    AppContext ctx;
    ctx.env().AppDataDir = data.path();
    ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 5), QTime(9, 0, 1))));
    auto opener = std::make_shared<RecordingOpener>();
    ctx.setOpener(opener);
    auto printer = std::make_shared<RecordingPrinter>();
    ctx.setPrinter(printer);
    office::Workbook book = office::Workbook::create();
    const QString folder = data.path() + QStringLiteral("Kalvaro/TempWord/05-03-2023 09-00-01/");
    // A file name cannot hold a colon or double quotes on Windows. The colon becomes a blank,
    // which gives two blanks in a row, and the quotes become apostrophes.
    EXPECT_EQ(ShowDocument(ctx, book, QStringLiteral("Счет № 15: ООО \"Ромашка\"")),
              folder + QStringLiteral("Счет № 15  ООО 'Ромашка'.xlsx"));
    // The clock stands still, so the second document falls into the same folder under the same
    // name and gets " (2)" instead of overwriting the first.
    EXPECT_EQ(ShowDocument(ctx, book, QStringLiteral("Счет № 15: ООО \"Ромашка\"")),
              folder + QStringLiteral("Счет № 15  ООО 'Ромашка' (2).xlsx"));
    // An empty title gives the name "Документ", and the extension follows the kind of document.
    EXPECT_EQ(ShowDocument(ctx, office::WordDocument::create(), QString()), folder + QStringLiteral("Документ.docx"));
    EXPECT_EQ(opener->opened.size(), 3);
    // Zero copies make no job. This stands before the check for the office tools, so it has to
    // hold without them too.
    PrintDocument(ctx, book, QStringLiteral("Счет"), 0);
    EXPECT_TRUE(printer->jobs.isEmpty());
    if (!kv::test::officeToolsPresent())
        return;
    // a workbook prints its first sheet only
    book.sheet(1).set({1, 1}, QStringLiteral("Счет № 15"));
    // The second sheet is there to be left out: with it printed the page count below would not be
    // 1. The caller's workbook must still have both sheets afterwards.
    book.addSheet(QStringLiteral("Реестр")).set({1, 1}, QStringLiteral("второй лист"));
    PrintDocument(ctx, book, QStringLiteral("Счет № 15"), 2);
    EXPECT_EQ(printer->jobs, QStringList{QStringLiteral("Счет № 15.pdf|2|Счет № 15")});
    EXPECT_EQ(printer->pages, QList<int>{1});
    EXPECT_EQ(book.sheetCount(), 2);
}

TEST(SpreadsheetHelpers, LightGreyOnARowsFirstCellsOrOnOneCell)
{
    office::Workbook book = office::Workbook::create();
    office::Sheet& s = book.sheet(1);
    SetInteriorColor(s, 2, 3);
    // A count of zero cells shades nothing, which the check of row 4 confirms.
    SetInteriorColor(s, 4, 0);
    SetInteriorColorToCell(s, 5, 7);
    SetInteriorColorToCell(s, 0, 1);  // no such cell: nothing, no error
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(s.fill({2, c}), office::kLightGrey) << c;
    // The cell just past the three shaded ones, to catch a count that runs one too far.
    EXPECT_EQ(s.fill({2, 4}), std::nullopt);
    EXPECT_EQ(s.fill({4, 1}), std::nullopt);
    EXPECT_EQ(s.fill({5, 7}), (office::Color{0xF2, 0xF2, 0xF2}));
    // 15921906 is 0xF2F2F2. All three bytes are equal, so swapping red and blue would not be
    // noticed here.
    EXPECT_EQ(office::Color::fromBgr(15921906), office::kLightGrey);
}
