/*
 * Checks how finished documents leave the program, shown through the opener or sent to the printer
 * as PDF, and how the helpers grey spreadsheet cells. A fixed clock makes the folder name
 * predictable, and recorders take the place of the opener and the printer, so nothing is really
 * opened or printed. The part that needs a PDF runs where the office tools are present.
 */
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/SpreadsheetHelpers.h"
#include "support/RecordingOpener.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kv;
using kv::test::RecordingOpener;
using kv::test::TempDir;

namespace {

class RecordingPrinter : public office::Printer {
public:
    void print(const QString& pdf, int copies, const QString& title) override
    {
        // One line per job: file name, copies, title. The pages are counted inside the call, so
        // the file need not outlive it.
        jobs << QStringLiteral("%1|%2|%3").arg(QFileInfo(pdf).fileName()).arg(copies).arg(title);
        pages << kv::test::pdfPages(pdf);
    }
    QStringList jobs;
    QList<int> pages;
};

}  // namespace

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
    // The folder is the clock's time, with dashes for the colons that Windows forbids in names.
    const QString folder = data.path() + QStringLiteral("Kalvaro/TempWord/05-03-2023 09-00-01/");
    // The colon turns into a space, hence two spaces before ООО, and double quotes turn into
    // single ones. The same title again gets a number instead of overwriting the first file.
    EXPECT_EQ(ShowDocument(ctx, book, QStringLiteral("Счет № 15: ООО \"Ромашка\"")),
              folder + QStringLiteral("Счет № 15  ООО 'Ромашка'.xlsx"));
    EXPECT_EQ(ShowDocument(ctx, book, QStringLiteral("Счет № 15: ООО \"Ромашка\"")),
              folder + QStringLiteral("Счет № 15  ООО 'Ромашка' (2).xlsx"));
    EXPECT_EQ(ShowDocument(ctx, office::WordDocument::create(), QString()), folder + QStringLiteral("Документ.docx"));
    EXPECT_EQ(opener->opened.size(), 3);
    // Zero copies print nothing, and this is checked before the tools are asked for.
    PrintDocument(ctx, book, QStringLiteral("Счет"), 0);
    EXPECT_TRUE(printer->jobs.isEmpty());
    if (!kv::test::officeToolsPresent())
        return;
    // a workbook prints its first sheet only
    book.sheet(1).set({1, 1}, QStringLiteral("Счет № 15"));
    book.addSheet(QStringLiteral("Реестр")).set({1, 1}, QStringLiteral("второй лист"));
    PrintDocument(ctx, book, QStringLiteral("Счет № 15"), 2);
    EXPECT_EQ(printer->jobs, QStringList{QStringLiteral("Счет № 15.pdf|2|Счет № 15")});
    EXPECT_EQ(printer->pages, QList<int>{1});
    // Printing one sheet must not cost the caller's workbook the other.
    EXPECT_EQ(book.sheetCount(), 2);
}

TEST(SpreadsheetHelpers, LightGreyOnARowsFirstCellsOrOnOneCell)
{
    office::Workbook book = office::Workbook::create();
    office::Sheet& s = book.sheet(1);
    // The last argument counts cells from column 1: 3 fills columns 1 to 3 and leaves 4 alone, 0
    // fills none.
    SetInteriorColor(s, 2, 3);
    SetInteriorColor(s, 4, 0);
    SetInteriorColorToCell(s, 5, 7);
    SetInteriorColorToCell(s, 0, 1);  // no such cell: nothing, no error
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(s.fill({2, c}), office::kLightGrey) << c;
    EXPECT_EQ(s.fill({2, 4}), std::nullopt);
    EXPECT_EQ(s.fill({4, 1}), std::nullopt);
    EXPECT_EQ(s.fill({5, 7}), (office::Color{0xF2, 0xF2, 0xF2}));
    // 15921906 is 0xF2F2F2; with three equal bytes the order does not matter.
    EXPECT_EQ(office::Color::fromBgr(15921906), office::kLightGrey);
}
