// The check that a PDF's text is whole on paper, on a workbook made to cut
// its texts as the converter does (a label overflowing into a filled box, a
// wrapped text taller than its row, a number too wide for its column), and
// the measurement of wrapped text as the converter lays it out: boxes as
// high as Sheet::textHeightPt says hold every line of their text.
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextMeasurer.h"
#include "support/OfficeTools.h"
#include "support/PaperCheck.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::office;

namespace {

Font font(const QString& name, double size, bool bold = false)
{
    Font f;
    f.name = name;
    f.size = size;
    f.bold = bold;
    return f;
}

const QString kLong = QStringLiteral(
    "Общество с ограниченной ответственностью «Межрегиональная транспортно-экспедиционная компания», 188800, "
    "Ленинградская область, г. Выборг, Ленинградское шоссе, д. 77, корп. 3, р/с 40702810900000001234 в банке "
    "ПАО «Банк Северо-Запад», БИК 044030653, к/с 30101810500000000653");

bool faulty(const QList<test::PaperFault>& faults, const QString& text)
{
    for (const test::PaperFault& f : faults)
        if (f.line.contains(text))
            return true;
    return false;
}

}  // namespace

TEST(TextMeasurer, MeasuresWithTheFontTheConverterTakes)
{
    // Arial is Liberation Sans on this machine, as LibreOffice takes it.
    const QString file = TextMeasurer::fontFile(QStringLiteral("Arial"));
    if (file.isEmpty())
        GTEST_SKIP() << "no font files";
    EXPECT_TRUE(file.contains(QStringLiteral("LiberationSans"))) << file.toStdString();
    EXPECT_TRUE(TextMeasurer::fontFile(QStringLiteral("Arial"), true).contains(QStringLiteral("Bold")));
    EXPECT_TRUE(TextMeasurer::fontFile(QStringLiteral("Times New Roman")).contains(QStringLiteral("LiberationSerif")));
    // Liberation Sans: the digits 1139/2048 em, "W" 1933/2048.
    EXPECT_NEAR(TextMeasurer::digitWidthPt(QStringLiteral("Arial"), 8), 8 * 1139 / 2048.0, 1e-9);
    EXPECT_NEAR(TextMeasurer::widthPt(QStringLiteral("W"), QStringLiteral("Arial"), 10, false), 10 * 1933 / 2048.0, 1e-9);
    EXPECT_GT(TextMeasurer::widthPt(QStringLiteral("Жилой дом"), QStringLiteral("Arial"), 8, true),
              TextMeasurer::widthPt(QStringLiteral("Жилой дом"), QStringLiteral("Arial"), 8, false));
    EXPECT_NEAR(TextMeasurer::lineHeightPt(QStringLiteral("Arial"), 8), 8 * (1854 + 434) / 2048.0, 1e-9);
    // Lines break at blanks; a word longer than the line breaks itself.
    EXPECT_EQ(TextMeasurer::wrappedLinesPt(QStringLiteral("аааа бббб"), QStringLiteral("Arial"), 10, false, false, 1000), 1);
    const double word = TextMeasurer::widthPt(QStringLiteral("аааа"), QStringLiteral("Arial"), 10, false);
    EXPECT_EQ(TextMeasurer::wrappedLinesPt(QStringLiteral("аааа бббб"), QStringLiteral("Arial"), 10, false, false, word + 1), 2);
    EXPECT_EQ(TextMeasurer::wrappedLinesPt(QStringLiteral("аааааааа"), QStringLiteral("Arial"), 10, false, false, word + 1), 2);
    EXPECT_EQ(TextMeasurer::wrappedLinesPt(QStringLiteral("а\nб\n"), QStringLiteral("Arial"), 10, false, false, 1000), 3);
}

// A column's width in points is its width in the file times the standard
// font's widest digit, as LibreOffice reads it.
TEST(TextMeasurer, ColumnsAreAsWideAsTheConverterMakesThem)
{
    Workbook wb = Workbook::create(QStringLiteral("Лист"), font(QStringLiteral("Arial"), 8));
    Sheet& s = wb.sheet(1);
    s.setColumnWidth(2, 2.71);
    // 2.71 characters and the padding the file keeps: 3.42 digits of 4.45 pt.
    EXPECT_NEAR(s.columnWidthPt(2), 15.23, 0.02);
    s.range({{1, 2}, {1, 5}}).merge();
    for (int c = 3; c <= 5; ++c)
        s.setColumnWidth(c, 2.71);
    EXPECT_NEAR(s.textWidthPt({1, 2}), 4 * 15.23 - 2, 0.1);
}

TEST(PaperCheck, FindsWhatIsCutAndPassesWhatIsWhole)
{
    if (!test::officeToolsPresent() || !test::PaperToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    test::TempDir dir;
    Workbook wb = Workbook::create(QStringLiteral("Порезано"), font(QStringLiteral("Arial"), 8));
    Sheet& s = wb.sheet(1);
    for (int c = 1; c <= 30; ++c)
        s.setColumnWidth(c, 2.71);
    // A label wider than its one column, its neighbour a filled box.
    s.set({2, 3}, QStringLiteral("Грузополучатель"));
    s.set({2, 4}, QStringLiteral("770101001"));
    s.range({{2, 4}, {2, 12}}).merge();
    // A wrapped text of several lines in a row of one.
    s.set({5, 2}, kLong);
    s.range({{5, 2}, {5, 20}}).merge().setWrap(true).setAlignment(HAlign::Left, VAlign::Top);
    s.setRowHeight(5, 11.25);
    s.set({6, 2}, QStringLiteral("Нижняя строка"));
    // A number too wide for its column.
    s.set({8, 2}, 123456789.25);
    s.cell({8, 2}).setNumberFormat(QStringLiteral("# ##0,00"));
    // Whole.
    s.set({10, 2}, QStringLiteral("Целая строка текста"));

    // The texts measured as the converter lays them out, each box as high as
    // its lines need: nothing cut, whatever the font, size and width.
    Sheet& m = wb.addSheet(QStringLiteral("Измерено"));
    for (int c = 1; c <= 40; ++c)
        m.setColumnWidth(c, 2.71);
    int row = 1;
    for (const auto& f : {font(QStringLiteral("Arial"), 8), font(QStringLiteral("Arial"), 6), font(QStringLiteral("Arial"), 10, true),
                          font(QStringLiteral("Times New Roman"), 9), font(QStringLiteral("Arial"), 7, true)}) {
        for (const int cols : {3, 7, 13, 29}) {
            const Cell at{row, 2};
            m.set(at, kLong.left(40 + 13 * cols));
            m.range({at, {row, 1 + cols}}).merge().setWrap(true).setFont(f).setAlignment(HAlign::Left, VAlign::Top);
            m.setRowHeight(row, m.textHeightPt(at));
            EXPECT_GE(m.textLines(at), 2) << row;
            row += 2;
        }
    }
    const QString xlsx = dir.file(QStringLiteral("paper.xlsx")), pdf = dir.file(QStringLiteral("paper.pdf"));
    wb.save(xlsx);
    Converter converter;
    converter.convert(xlsx, pdf);

    const QList<test::PaperFault> faults =
        test::WholeOnPaperFaults(pdf, {QStringLiteral("Грузополучатель"), QStringLiteral("Целая строка текста")});
    if (qEnvironmentVariableIsSet("KV_KEEP_PAPER"))
        QFile::copy(pdf, qEnvironmentVariable("KV_KEEP_PAPER") + QStringLiteral("/paper-check.pdf"));
    // The label's end is left out of the page: expected, not found.
    EXPECT_TRUE(faulty(faults, QStringLiteral("Грузополучатель"))) << test::DescribePaperFaults(faults).toStdString();
    bool underItsRow = false;
    for (const test::PaperFault& f : faults)
        underItsRow = underItsRow || (f.page == 1 && f.line.size() > 20 && kLong.contains(f.line));
    EXPECT_TRUE(underItsRow) << "the text under its row";
    EXPECT_TRUE(faulty(faults, QStringLiteral("###")));
    EXPECT_FALSE(faulty(faults, QStringLiteral("Целая строка")));
    QList<test::PaperFault> measured;
    for (const test::PaperFault& f : faults)
        if (f.page > 1)
            measured << f;
    EXPECT_TRUE(measured.isEmpty()) << test::DescribePaperFaults(measured).toStdString();
}
