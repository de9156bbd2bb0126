/*
 * Exercises the spreadsheet classes from cell values and formats to moved rows and columns, print
 * settings and damaged files, and the text measurer at the end. Most tests build a Workbook in
 * memory, change it through Sheet, write it out with toData or save and read it back, so what is
 * checked has passed through the xlsx form. Where the classes offer no reading call, the parts are
 * taken out of the Package and their XML is searched. Tests that need LibreOffice and the PDF
 * tools skip themselves when these are absent. Rows, columns and sheets count from 1 in the calls,
 * while some of the XML counts from 0.
 */
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextMeasurer.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace kv::office;
using kv::test::TempDir;

namespace {

// Gives a marker for a value of another kind, so that text which came back as a number fails the
// comparison with a readable message instead of throwing from std::get.
QString textOf(const Value& v)
{
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    return QStringLiteral("<not text>");
}

// A sheet with what the row insertion must carry along: a template row 5
// with a merge inside it, a merge across it, a hidden and a tall row, a
// merge, a comment, a picture and a name below it.
QByteArray invoiceLikeBook()
{
    // The sheet's name is repeated in the defined names written into the workbook part below; the
    // two must stay the same or the names point at no sheet.
    Workbook wb = Workbook::create(QStringLiteral("Счет"));
    Sheet& s = wb.sheet(1);
    s.set({1, 1}, QStringLiteral("Заголовок"));
    s.range(QStringLiteral("A1:D1")).merge();
    s.range(QStringLiteral("A4:A6")).merge();  // across the template row
    s.set({5, 2}, QStringLiteral("строка"));
    s.range(QStringLiteral("B5:C5")).merge();  // inside the template row
    s.cell({5, 2}).setBorders(AllEdges);
    s.set({5, 4}, 10.5);
    s.setRowHeight(5, 24);
    s.setRowHeight(7, 0);   // hidden
    s.setRowHeight(8, 40);  // tall
    s.set({9, 1}, QStringLiteral("Итого"));
    s.range(QStringLiteral("A10:D10")).merge();
    // The comment is also what makes the package hold a legacyDrawing element and a relationships
    // part for the sheet. The replacements below hook onto both, and QByteArray::replace changes
    // nothing when the text it looks for is absent.
    s.addComment({11, 2}, QStringLiteral("заметка"));
    s.set({12, 4}, QStringLiteral("подпись"));
    QByteArray data = wb.toData();
    // A picture anchored at row 12 (0-based 11) and a name pointing under
    // the table: written into the package as a spreadsheet program would.
    Package p = Package::fromData(data);
    p.setData(QStringLiteral("xl/media/image1.png"), kv::test::tinyPng());
    // Drawing rows count from 0: the picture runs from row 11 to row 14 here, which are rows 12
    // and 15 of the sheet. The blip names rId1, which the drawing's own relationships part ties to
    // the image file.
    p.setData(QStringLiteral("xl/drawings/drawing1.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>"
              "<xdr:row>11</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0"
              "</xdr:colOff><xdr:row>14</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:pic><xdr:nvPicPr>"
              "<xdr:cNvPr id=\"2\" name=\"Печать\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/>"
              "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
              "<a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
              "</xdr:spPr></xdr:pic><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>");
    p.setData(QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
              "Target=\"../media/image1.png\"/></Relationships>");
    QByteArray rels = p.data(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"));
    // The new relationship goes in before the closing tag, so those the sheet already has stay.
    // Its id must be the one the drawing element below names and must differ from the ids already
    // in the part.
    rels.replace("</Relationships>",
                 "<Relationship Id=\"rId90\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" "
                 "Target=\"../drawings/drawing1.xml\"/></Relationships>");
    p.setData(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels);
    QByteArray sheet = p.data(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The order of elements in a worksheet is fixed by its schema: drawing stands before
    // legacyDrawing, and conditionalFormatting before pageMargins. That is why each piece is put
    // in front of a known neighbour and not simply at the end.
    sheet.replace("<legacyDrawing", "<drawing r:id=\"rId90\"/><legacyDrawing");
    // The rule covers a cell in the template row and a block below it, so one list shows both what
    // must stay and what must move when rows go in between.
    sheet.replace("<pageMargins", "<conditionalFormatting sqref=\"D5 D12:D14\"><cfRule type=\"cellIs\" dxfId=\"0\" "
                                  "priority=\"1\" operator=\"lessThan\"><formula>0</formula></cfRule>"
                                  "</conditionalFormatting><pageMargins");
    p.setData(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    QByteArray types = p.data(QStringLiteral("[Content_Types].xml"));
    // Each part of a package needs a content type: the picture gets one by its extension, the
    // drawing by its own path, since its extension alone would say no more than XML.
    types.replace("</Types>",
                  "<Default Extension=\"png\" ContentType=\"image/png\"/><Override PartName=\"/xl/drawings/drawing1.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/></Types>");
    p.setData(QStringLiteral("[Content_Types].xml"), types);
    QByteArray book = p.data(QStringLiteral("xl/workbook.xml"));
    // definedNames has to stand before calcPr in the workbook part. One name belongs to the whole
    // book; the print area belongs to one sheet, and localSheetId counts sheets from 0, so 0 is
    // the first.
    book.replace("<calcPr",
                 "<definedNames><definedName name=\"Подпись\">Счет!$D$12</definedName><definedName "
                 "name=\"_xlnm.Print_Area\" localSheetId=\"0\">Счет!$A$1:$D$14</definedName></definedNames><calcPr");
    p.setData(QStringLiteral("xl/workbook.xml"), book);
    return p.toData();
}

}  // namespace

TEST(Spreadsheet, ValuesKeepTheirKindThroughSaveAndOpen)
{
    TempDir dir;
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    // Text made of digits is the case at risk: read back as a number it would lose its leading
    // zeros and show as 123.
    s.set({1, 1}, QStringLiteral("00123"));
    s.set({2, 1}, 1234.5);
    s.set({3, 1}, QDateTime(QDate(2023, 3, 5), QTime(0, 0)));
    s.set({4, 1}, true);
    s.set({5, 1}, QStringLiteral("строка 1\nстрока 2"));
    // Spaces at the ends of a text are dropped by XML readers unless the writer marks them to be
    // preserved, so they get a row of their own.
    s.set({6, 1}, QStringLiteral(" пробелы "));
    s.set({7, 1}, QDateTime(QDate(2023, 3, 5), QTime(14, 7)));
    wb.save(dir.file(QStringLiteral("Книга № 1.xlsx")));

    Workbook back = Workbook::open(dir.file(QStringLiteral("Книга № 1.xlsx")));
    Sheet& r = back.sheet(1);
    EXPECT_EQ(textOf(r.value({1, 1})), QStringLiteral("00123"));
    EXPECT_EQ(std::get<double>(r.value({2, 1})), 1234.5);
    EXPECT_EQ(std::get<QDateTime>(r.value({3, 1})).date(), QDate(2023, 3, 5));
    EXPECT_TRUE(std::get<bool>(r.value({4, 1})));
    // The same rows as a reader sees them: a decimal comma, Russian words for true and false, a
    // date without a time when it falls on midnight, and an empty string for row 8, where nothing
    // was written.
    const struct {
        Cell cell;
        QString shown;
    } cases[] = {
        {{1, 1}, QStringLiteral("00123")},
        {{2, 1}, QStringLiteral("1234,5")},
        {{3, 1}, QStringLiteral("05.03.2023")},
        {{4, 1}, QStringLiteral("ИСТИНА")},
        {{5, 1}, QStringLiteral("строка 1\nстрока 2")},
        {{6, 1}, QStringLiteral(" пробелы ")},
        {{7, 1}, QStringLiteral("05.03.2023 14:07")},
        {{8, 1}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.text(c.cell), c.shown) << c.cell.a1().toStdString();
    // Row 8 was read just above and still does not count as used: asking for the text of an empty
    // cell must not widen the range.
    EXPECT_EQ(r.usedRange()->a1(), QStringLiteral("A1:A7"));
    // Writing outside the sheet throws, at row 0 as well as one column past the last; reading
    // outside it only gives an empty text.
    EXPECT_THROW(r.set({0, 1}, 1.0), OfficeError);
    EXPECT_THROW(r.set({1, kMaxColumn + 1}, 1.0), OfficeError);
    EXPECT_EQ(r.text({kMaxRow + 1, 1}), QString());
}

namespace {

// One row drives three checks: how the Russian spelling of a format is translated for the file,
// that the file's form is what comes back, and how the value is shown. Group separators are shown
// as no-break spaces, U+00A0. An example of the dates: day 45000 is 15.03.2023, and the .75 of a
// day is 18 hours.
const struct FormatCase {
    QString russian, file;
    double value;
    QString shown;
} kFormatCases[] = {
    {QStringLiteral("0,00"), QStringLiteral("0.00"), 1234.5, QStringLiteral("1234,50")},
    {QStringLiteral("# ##0,00"), QStringLiteral("#,##0.00"), 1234.5, QStringLiteral("1\u00A0234,50")},
    {QStringLiteral("# ##0"), QStringLiteral("#,##0"), 1234567.4, QStringLiteral("1\u00A0234\u00A0567")},
    {QStringLiteral("0"), QStringLiteral("0"), 2.6, QStringLiteral("3")},
    {QString(), QStringLiteral("General"), 3.5, QStringLiteral("3,5")},
    {QStringLiteral("0,00\" руб.\""), QStringLiteral("0.00\" руб.\""), 7, QStringLiteral("7,00 руб.")},
    {QStringLiteral("0,00;(0,00)"), QStringLiteral("0.00;(0.00)"), -5.25, QStringLiteral("(5,25)")},
    {QStringLiteral("0,00;(0,00)"), QStringLiteral("0.00;(0.00)"), 5.25, QStringLiteral("5,25")},
    {QStringLiteral("0%"), QStringLiteral("0%"), 0.256, QStringLiteral("26%")},
    // Dates and times in the Russian letters, in the file in the letters of
    // the format's own language.
    {QStringLiteral("ДД.ММ.ГГГГ"), QStringLiteral("dd.mm.yyyy"), 45000, QStringLiteral("15.03.2023")},
    {QStringLiteral("ДД.ММ.ГГГГ чч:мм"), QStringLiteral("dd.mm.yyyy hh:mm"), 45000.75, QStringLiteral("15.03.2023 18:00")},
};

// A number in each format, one under another, and text in the text format
// under them.
Workbook formatsBook()
{
    // Case number i lands in row i counted from 1, and the text goes in the row after the last
    // case. The tests that read the book walk the same table in the same order, so they depend on
    // this layout.
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    int row = 1;
    for (const auto& c : kFormatCases) {
        s.cell({row, 1}).setNumberFormat(c.russian);
        s.set({row, 1}, c.value);
        ++row;
    }
    // The format @ marks a cell as text, and the digits are given as a string, so the zeros in
    // front have to survive.
    s.cell({row, 1}).setNumberFormat(QStringLiteral("@"));
    s.set({row, 1}, QStringLiteral("00123"));
    return wb;
}

}  // namespace

TEST(Spreadsheet, RussianNumberFormatsMeanWhatTheySay)
{
    for (const auto& c : kFormatCases)
        EXPECT_EQ(fileNumberFormat(c.russian), c.file);
    // Quoted text keeps its letters.
    EXPECT_EQ(fileNumberFormat(QStringLiteral("Д ММММ ГГ \"г.\" ч:мм:сс")), QStringLiteral("d mmmm yy \"г.\" h:mm:ss"));
    Workbook back = Workbook::fromData(formatsBook().toData());
    int row = 1;
    for (const auto& c : kFormatCases) {
        // numberFormat gives the form kept in the file, with its decimal point and Latin letters,
        // and not the Russian spelling that was set.
        EXPECT_EQ(back.sheet(1).numberFormat({row, 1}), c.file);
        EXPECT_EQ(back.sheet(1).text({row, 1}), c.shown) << c.russian.toStdString();
        ++row;
    }
    EXPECT_EQ(back.sheet(1).numberFormat({row, 1}), QStringLiteral("@"));
    EXPECT_EQ(textOf(back.sheet(1).value({row, 1})), QStringLiteral("00123"));
}

TEST(Spreadsheet, LibreOfficeShowsTheNumbersAsARussianViewer)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    TempDir dir;
    formatsBook().save(dir.file(QStringLiteral("formats.xlsx")));
    Converter().convert(dir.file(QStringLiteral("formats.xlsx")), dir.file(QStringLiteral("formats.pdf")));
    QString shown = kv::test::pdfText(dir.file(QStringLiteral("formats.pdf")));
    // Either kind of no-break space may stand between the groups of digits in the PDF text; both
    // become plain spaces so that the expected strings match whichever was used.
    shown.replace(QChar(0xA0), u' ').replace(QChar(0x202F), u' ');
    for (const char* s : {"1234,50", "1 234,50", "1 234 567", "3,5", "7,00 руб.", "00123"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(s))) << s << "\n" << shown.toStdString();
}

TEST(Spreadsheet, RowInsertionCarriesEverythingBelowAlong)
{
    Workbook wb = Workbook::fromData(invoiceLikeBook());
    Sheet& s = wb.sheet(1);
    // The count includes the template row itself, so 4 means three new rows, and every row number
    // expected below is the old one plus 3.
    s.repeatRow(5, 4);  // rows 5..8 are the lines now; everything below moved 3 down
    for (int r = 5; r <= 8; ++r) {
        s.set({r, 2}, QStringLiteral("строка %1").arg(r - 4));
        s.set({r, 4}, double(r));
    }
    Workbook back = Workbook::fromData(wb.toData());
    Sheet& b = back.sheet(1);
    const QList<Area> merges = b.merges();
    // Each kind of merge has its own rule: A1:D1 above stays, A4:A6 across the template row grows
    // to A4:A9, B5:C5 inside it is repeated in every copy, and A10:D10 below moves to A13:D13.
    for (const QString& a : {QStringLiteral("A1:D1"), QStringLiteral("A4:A9"), QStringLiteral("B5:C5"),
                             QStringLiteral("B6:C6"), QStringLiteral("B7:C7"), QStringLiteral("B8:C8"),
                             QStringLiteral("A13:D13")})
        EXPECT_TRUE(merges.contains(*Area::parse(a))) << a.toStdString();
    // Three merges plus one for each of the four lines. The count rules out leftovers, such as the
    // old A4:A6 or A10:D10 kept beside the new ones.
    EXPECT_EQ(merges.size(), 7);
    for (int r = 5; r <= 8; ++r) {
        EXPECT_EQ(b.rowHeight(r), 24) << r;
        EXPECT_EQ(b.text({r, 2}), QStringLiteral("строка %1").arg(r - 4));
        EXPECT_EQ(b.font({r, 2}), b.font({5, 2}));
    }
    // The hidden state went from row 7 to row 10. Row 7 is now a copy of the template, so it must
    // be visible and must not inherit what stood there before.
    EXPECT_TRUE(b.rowHidden(10));
    EXPECT_FALSE(b.rowHidden(7));
    EXPECT_EQ(b.rowHeight(11), 40);
    EXPECT_EQ(b.text({12, 1}), QStringLiteral("Итого"));
    // The comment went from row 11 to row 14, and the next check sees that no second one was left
    // at the old place.
    EXPECT_EQ(b.comment({14, 2}), QStringLiteral("заметка"));
    EXPECT_EQ(b.comment({11, 2}), QString());
    EXPECT_EQ(b.text({15, 4}), QStringLiteral("подпись"));
    // A name that points below the template moves whole, from row 12 to 15. The print area has the
    // new rows inside it, so its start stays and only its end goes from 14 to 17.
    EXPECT_EQ(back.definedName(QStringLiteral("Подпись")), QStringLiteral("Счет!$D$15"));
    EXPECT_EQ(back.definedName(QStringLiteral("Print_Area"), 1), QStringLiteral("Счет!$A$1:$D$17"));
    // The picture's anchor (rows from 0) moved with its rows.
    const Package p = Package::fromData(back.toData());
    const QByteArray drawing = p.data(QStringLiteral("xl/drawings/drawing1.xml"));
    // The anchor's rows 11 and 14 become 14 and 17, so the picture keeps its height in rows.
    EXPECT_TRUE(drawing.contains("<xdr:row>14</xdr:row>")) << drawing.constData();
    EXPECT_TRUE(drawing.contains("<xdr:row>17</xdr:row>"));
    // Only the block below moves, from D12:D14 to D15:D17. The D5 of the template row stays a
    // single cell and is not stretched over the copies.
    EXPECT_TRUE(p.data(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<conditionalFormatting sqref=\"D5 D15:D17\">"));
    const QByteArray vml = p.data(QStringLiteral("xl/drawings/vmlDrawing1.vml"));
    // The comment's box has its row in the VML part as well, counted from 0: 13 there is row 14 of
    // the sheet. It must agree with the row of the comment itself.
    EXPECT_TRUE(vml.contains("<x:Row>13</x:Row>")) << vml.constData();
}

TEST(Spreadsheet, ARepeatedRowIsTheRowInsertedAndCopiedOneByOne)
{
    // Repeating copies the cells row by row and the merges in one pass:
    // the sheet is the one of the rows inserted and copied one at a time.
    Workbook repeated = Workbook::fromData(invoiceLikeBook());
    repeated.sheet(1).repeatRow(5, 30);
    Workbook byHand = Workbook::fromData(invoiceLikeBook());
    // Thirty lines in all are the template and 29 more, so 29 rows go in before row 6 and the
    // copies fill rows 6 to 34.
    byHand.sheet(1).insertRows(6, 29);
    for (int r = 6; r < 35; ++r)
        byHand.sheet(1).copyRow(5, r);
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // The XML is compared byte for byte, so the order of the merges and the attributes of rows and
    // cells must agree too, not only what the calls would return.
    EXPECT_EQ(Package::fromData(repeated.toData()).data(sheet), Package::fromData(byHand.toData()).data(sheet));
    // The book starts with four merges, and only the one inside the template row is repeated, once
    // for each of the 29 new rows.
    EXPECT_EQ(repeated.sheet(1).merges().size(), 4 + 29);
    EXPECT_EQ(repeated.sheet(1).mergedArea({34, 2}), Area::parse(QStringLiteral("B34:C34")));
    // a row repeated once is left as it is
    Workbook once = Workbook::fromData(invoiceLikeBook());
    // A count of 1 inserts nothing, so the total still stands in row 9.
    once.sheet(1).repeatRow(5, 1);
    EXPECT_EQ(once.sheet(1).text({9, 1}), QStringLiteral("Итого"));
}

TEST(Spreadsheet, InsertedRowsPushThePictureOntoTheNextPageOfThePdf)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    TempDir dir;
    Workbook before = Workbook::fromData(invoiceLikeBook());
    before.save(dir.file(QStringLiteral("before.xlsx")));
    Workbook wb = Workbook::fromData(invoiceLikeBook());
    // Eighty lines of 24 points make 1920 points, while an A4 page is about 842 points high, so
    // what stands below the table cannot stay on the first page.
    wb.sheet(1).repeatRow(5, 80);
    for (int r = 5; r < 85; ++r)
        wb.sheet(1).set({r, 2}, QStringLiteral("строка %1").arg(r - 4));
    wb.save(dir.file(QStringLiteral("after.xlsx")));
    Converter converter;
    const QStringList errors = converter.convert({{dir.file(QStringLiteral("before.xlsx")), dir.file(QStringLiteral("before.pdf"))},
                                                  {dir.file(QStringLiteral("after.xlsx")), dir.file(QStringLiteral("after.pdf"))}});
    // The list has one entry for each file in the order given, and an empty one means success. The
    // test stops here on an error because everything below reads the two PDFs.
    ASSERT_EQ(errors, QStringList({QString(), QString()}));
    EXPECT_EQ(kv::test::pdfImagePages(dir.file(QStringLiteral("before.pdf"))), QList<int>{1});
    const int pages = kv::test::pdfPages(dir.file(QStringLiteral("after.pdf")));
    EXPECT_GE(pages, 2);
    // The whole list is compared, so the picture has to be on the last page and on no other.
    EXPECT_EQ(kv::test::pdfImagePages(dir.file(QStringLiteral("after.pdf"))), QList<int>{pages});
    EXPECT_TRUE(kv::test::pdfText(dir.file(QStringLiteral("after.pdf"))).contains(QStringLiteral("строка 80")));
}

TEST(Spreadsheet, DeletedColumnsShrinkTheTitleAndShiftWhatIsRightOfThem)
{
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    s.set({1, 1}, QStringLiteral("Отчет"));
    s.range(QStringLiteral("A1:F1")).merge();
    for (int c = 1; c <= 6; ++c) {
        s.set({2, c}, QStringLiteral("K%1").arg(c));
        s.setColumnWidth(c, 10 + c);
    }
    s.cell({2, 5}).setFill(kLightGrey);
    s.addComment({3, 6}, QStringLiteral("шестая"));
    // Column 3 goes, so columns 4 to 6 become 3 to 5. The title merged over six columns loses one
    // and ends at E, though the deleted column lies in its middle.
    s.deleteColumns(3, 1);
    Workbook back = Workbook::fromData(wb.toData());
    Sheet& b = back.sheet(1);
    EXPECT_EQ(b.merges(), QList<Area>{*Area::parse(QStringLiteral("A1:E1"))});
    EXPECT_EQ(b.text({2, 3}), QStringLiteral("K4"));
    EXPECT_EQ(b.text({2, 5}), QStringLiteral("K6"));
    EXPECT_EQ(b.text({2, 6}), QString());
    // Widths move with their columns: each was set to 10 plus its number, so old column 4 brings
    // 14 to column 3, and old column 6 brings 16 to column 5.
    EXPECT_NEAR(b.columnWidth(3), 14, 0.01);
    EXPECT_NEAR(b.columnWidth(5), 16, 0.01);
    EXPECT_EQ(b.fill({2, 4}), kLightGrey);
    EXPECT_EQ(b.comment({3, 5}), QStringLiteral("шестая"));
    // The sheet is still usable after its workbook was written out. Row 3 moves up into row 2, and
    // it held only a comment, so the text there is empty.
    s.deleteRows(2, 1);
    EXPECT_EQ(s.text({2, 1}), QString());
}

TEST(Spreadsheet, RichTextAndFormatsOfCells)
{
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    s.set({1, 1}, QStringLiteral("Отчет за март\nпо клиенту"));
    // The characters are given as a start counted from 1 and a length: 1 and 13 cover the first
    // line exactly, and the line break begins the second run.
    s.setCharactersFont({1, 1}, 1, 13, Font{.bold = true});
    s.set({2, 1}, QStringLiteral("Продлено до 2023"));
    // Character 13 is the first digit of the year, so the text splits into three runs: what is
    // before it, the red 2, and the remaining 023. In a BGR number the low byte is red, which
    // makes 255 pure red.
    s.setCharactersFont({2, 1}, 13, 1, Font{.color = Color::fromBgr(255)});
    s.cell({3, 1}).setFont(Font{.name = QStringLiteral("Tahoma"), .size = 8, .bold = true});
    // The row is filled before the cell in it is written; the cell must pick up the row's fill
    // when it is created.
    s.rows(4, 4).setFill(kLightGrey);
    s.set({4, 3}, QStringLiteral("в сером ряду"));
    s.range(QStringLiteral("A5:B6")).setBorders(AllEdges).setAlignment(HAlign::Right, VAlign::Top).setWrap(true);
    Workbook back = Workbook::fromData(wb.toData());
    Sheet& b = back.sheet(1);
    const QList<kv::office::Run> runs = b.runs({1, 1});
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("Отчет за март"));
    EXPECT_TRUE(runs[0].font.bold.value_or(false));
    // The font set on the characters named only bold. What it leaves out comes back filled in, so
    // the run still has a name.
    EXPECT_EQ(runs[0].font.name, QStringLiteral("Arial"));
    EXPECT_FALSE(runs[1].font.bold.value_or(false));
    EXPECT_EQ(b.text({1, 1}), QStringLiteral("Отчет за март\nпо клиенту"));
    const QList<kv::office::Run> red = b.runs({2, 1});
    ASSERT_EQ(red.size(), 3);
    EXPECT_EQ(red[1].text, QStringLiteral("2"));
    EXPECT_EQ(red[1].font.color, (Color{255, 0, 0}));
    EXPECT_EQ(b.font({3, 1}).name, QStringLiteral("Tahoma"));
    EXPECT_EQ(b.font({3, 1}).size, 8);
    EXPECT_EQ(b.fill({4, 3}), kLightGrey);
    EXPECT_EQ(b.fill({4, 9}), kLightGrey);  // a new cell of the row takes its format
    // This cell has borders, an alignment and wrapping but no fill, and that must read as no fill
    // at all rather than as some default colour.
    EXPECT_EQ(b.fill({5, 1}), std::nullopt);
}

TEST(Spreadsheet, ATextLongerThanACellHoldsIsCutToTheLimitWithWholeCharacters)
{
    // 32 767 characters is what a cell can hold; a longer one makes the
    // file damaged for the spreadsheet programs.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x9A");  // two UTF-16 units
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    s.set({1, 1}, QString(40000, u'я'));
    // The 32766 letters and the two units of the emoji make 32768, one over the limit. A plain cut
    // would leave half of a surrogate pair, so the text must end at 32766, and the b after it must
    // not slip into the free place.
    s.set({2, 1}, QString(32766, u'a') + emoji + QStringLiteral("b"));
    // Exactly at the limit: nothing may be cut.
    s.set({3, 1}, QString(32767, u'c'));
    s.set({4, 1}, QStringLiteral("Заметка ") + QString(40000, u'x'));
    // The first seven characters get their own font, so the text is held in runs; the limit counts
    // for all the runs together and not for each.
    s.setCharactersFont({4, 1}, 1, 7, Font{.bold = true});
    Workbook back = Workbook::fromData(wb.toData());
    Sheet& b = back.sheet(1);
    EXPECT_EQ(b.text({1, 1}), QString(32767, u'я'));
    EXPECT_EQ(b.text({2, 1}), QString(32766, u'a'));  // the character across the limit goes whole
    EXPECT_EQ(b.text({3, 1}), QString(32767, u'c'));
    EXPECT_EQ(b.text({4, 1}).size(), 32767);
    EXPECT_TRUE(b.text({4, 1}).startsWith(QStringLiteral("Заметка x")));
}

TEST(Spreadsheet, FontsOfNamesThatLookLikePlaceholdersStayApart)
{
    // "Arial%3" at 10 points was taken for "Arial10" at 10 points once
    // the first had its format.
    const struct {
        Font first, second;
    } cases[] = {
        {Font{.name = QStringLiteral("Arial%3"), .size = 10}, Font{.name = QStringLiteral("Arial10"), .size = 10}},
        {Font{.name = QStringLiteral("A|1"), .bold = true}, Font{.name = QStringLiteral("A"), .size = 1, .bold = true}},
        {Font{.size = 9}, Font{.name = QStringLiteral("\x01"), .size = 9}},
    };
    for (const auto& c : cases) {
        Workbook wb = Workbook::create();
        Sheet& s = wb.sheet(1);
        s.cell({1, 1}).setFont(c.first);
        s.cell({2, 1}).setFont(c.second);
        // A cell nobody has touched shows the standard font. Fields a case leaves unset are
        // expected to come from it, which keeps the test free of the default's actual name and
        // size.
        const Font standard = s.font({3, 1});
        EXPECT_EQ(s.font({1, 1}).name, c.first.name.value_or(*standard.name));
        EXPECT_EQ(s.font({2, 1}).name, c.second.name.value_or(*standard.name));
        EXPECT_EQ(s.font({2, 1}).size, c.second.size.value_or(*standard.size));
    }
}

TEST(Spreadsheet, SheetsViewsPagesAndSizes)
{
    Workbook wb = Workbook::create(QStringLiteral("Период 01.03.2023—31.03.2023 по всем клиентам"));
    // A sheet's name may have at most 31 characters in a workbook, so the longer title is cut.
    EXPECT_EQ(wb.sheet(1).name().size(), 31);
    // Position 1 puts a sheet in front, so the last one added there comes first: January,
    // February, then the first sheet created. Without a position the sheet goes to the end.
    wb.addSheet(QStringLiteral("Февраль"), 1);
    wb.addSheet(QStringLiteral("Январь"), 1);
    wb.addSheet(QStringLiteral("Лишний: [лист]"));
    ASSERT_EQ(wb.sheetCount(), 4);
    EXPECT_EQ(wb.sheet(1).name(), QStringLiteral("Январь"));
    // A colon and square brackets are not allowed in a sheet's name; they are dropped and the rest
    // is kept.
    EXPECT_EQ(wb.sheet(4).name(), QStringLiteral("Лишний лист"));
    wb.removeSheet(4);
    wb.setActiveSheet(1);
    Sheet& s = wb.sheet(1);
    s.set({1, 1}, QStringLiteral("Дата"));
    s.set({2, 1}, QStringLiteral("Очень длинное название клиента"));
    s.freezeRows(1);
    s.setAutoFilter(*Area::parse(QStringLiteral("A1:C1")));
    // The fit comes before the two widths set by hand, which would otherwise be overwritten. The
    // long name in row 2 decides the first column.
    s.autoFitColumns();
    s.setColumnWidth(2, 14);
    s.setColumnWidth(3, 0);
    s.setRowHeight(2, 24);
    s.set({3, 2}, QStringLiteral("Текст, который не помещается в узкую колонку и переносится"));
    s.cell({3, 2}).setWrap(true);
    // The height depends on the column's width and on wrapping, so both have to be set before the
    // row is fitted.
    s.autoFitRow(3);
    PageSetup page;
    page.landscape = true;
    page.left = page.right = 20;
    // An ampersand starts a code in headers, as &P does for the page number. The one followed by a
    // space is plain text, and both must come back just as they were given.
    page.header = HeaderFooter{.left = QStringLiteral("Счет & акт"), .right = QStringLiteral("Страница &P")};
    page.differentFirst = true;
    s.setPageSetup(page);
    Workbook back = Workbook::fromData(wb.toData());
    Sheet& b = back.sheet(1);
    EXPECT_EQ(back.activeSheet(), 1);
    EXPECT_EQ(back.sheetCount(), 3);
    EXPECT_NEAR(b.columnWidth(2), 14, 0.01);
    EXPECT_EQ(b.columnWidth(3), 0);
    const double fitted = b.columnWidth(1);
    EXPECT_GT(fitted, 20);  // the long name, not the short heading
    EXPECT_LT(fitted, 40);
    EXPECT_EQ(b.rowHeight(2), 24);
    EXPECT_GT(b.rowHeight(3), 2 * 12.75);  // wrapped into several lines
    const PageSetup p = b.pageSetup();
    EXPECT_TRUE(p.landscape.value_or(false));
    EXPECT_NEAR(*p.left, 20, 0.001);
    EXPECT_TRUE(p.differentFirst.value_or(false));
    EXPECT_EQ(p.header->left, QStringLiteral("Счет & акт"));
    EXPECT_EQ(p.header->right, QStringLiteral("Страница &P"));
    // The number of the part follows the order in which the sheets were made, not their place in
    // the book: the sheet in front was the third to be created.
    const QByteArray sheetXml = Package::fromData(back.toData()).data(QStringLiteral("xl/worksheets/sheet3.xml"));
    EXPECT_TRUE(sheetXml.contains("state=\"frozen\"")) << sheetXml.constData();
    EXPECT_TRUE(sheetXml.contains("<autoFilter ref=\"A1:C1\""));
}

// The heading rows printed on every page follow the sheet's name, and go
// when asked.
TEST(Spreadsheet, PrintTitleRowsFollowTheSheet)
{
    Workbook wb = Workbook::create(QStringLiteral("Счет"));
    wb.addSheet(QStringLiteral("Второй"));
    wb.sheet(1).setPrintTitleRows(18, 18);
    wb.sheet(2).setPrintTitleRows(1, 2);
    // The rename comes after the title rows were set, so the name's reference has to be rewritten.
    // The new name has spaces in it and therefore needs quotes, while the one-word name of the
    // second sheet does not.
    wb.sheet(1).setName(QStringLiteral("Счет № 15"));
    // These rows go in below row 18, so the title rows must stay where they are.
    wb.sheet(1).insertRows(20, 3);
    Workbook back = Workbook::fromData(wb.toData());
    EXPECT_EQ(back.definedName(QStringLiteral("Print_Titles"), 1), QStringLiteral("'Счет № 15'!$18:$18"));
    EXPECT_EQ(back.definedName(QStringLiteral("Print_Titles"), 2), QStringLiteral("Второй!$1:$2"));
    // Zeros take the name away; the next line looks for it after one more save, to see that it is
    // gone from the file too.
    back.sheet(2).setPrintTitleRows(0, 0);
    EXPECT_EQ(Workbook::fromData(back.toData()).definedName(QStringLiteral("Print_Titles"), 2), QString());
}

TEST(Spreadsheet, ReadsTheCellsOfAWorkbookAUserGives)
{
    // Shared and inline strings, numbers, a date, a true/false, a formula
    // with its cached result: written by hand as other programs write them.
    Package p = Package::fromData(Workbook::create().toData());
    // The first row and its cells carry no references, so their places follow from their order: A1
    // and B1. The second cell is split into two runs that must read as one word, and row 2 is left
    // out altogether.
    p.setData(QStringLiteral("xl/worksheets/sheet1.xml"),
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
              "<row><c t=\"inlineStr\"><is><t>Клиент</t></is></c><c t=\"inlineStr\"><is><r><t>Сум</t></r><r><t>ма</t>"
              "</r></is></c></row>"
              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>ООО \"Ромашка\"</t></is></c><c r=\"B3\"><v>1500.25</v></c>"
              "<c r=\"C3\" s=\"1\"><v>44990.5</v></c><c r=\"D3\" t=\"b\"><v>0</v></c><c r=\"E3\"><f>B3*2</f><v>3000.5</v></c>"
              "<c r=\"F3\" t=\"str\"><f>A3</f><v>ООО</v></c></row></sheetData></worksheet>");
    QByteArray styles = p.data(QStringLiteral("xl/styles.xml"));
    // The cell with s="1" needs a second format in this table; number format 22 is the built-in
    // date and time. The text searched for must match what the writer produces exactly, or nothing
    // is replaced and that format does not exist.
    styles.replace("<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>",
                   "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                   "<xf numFmtId=\"22\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>");
    p.setData(QStringLiteral("xl/styles.xml"), styles);
    Workbook wb = Workbook::fromData(p.toData());
    Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.usedRange()->a1(), QStringLiteral("A1:F3"));
    const QStringList row1{s.text({1, 1}), s.text({1, 2})};
    EXPECT_EQ(row1, QStringList({QStringLiteral("Клиент"), QStringLiteral("Сумма")}));
    // The number 44990.5 is noon on 05.03.2023. The formula cells show the results stored beside
    // their formulas, and the file's decimal point turns into a comma.
    const QStringList row3{s.text({3, 1}), s.text({3, 2}), s.text({3, 3}), s.text({3, 4}), s.text({3, 5}), s.text({3, 6})};
    EXPECT_EQ(row3, QStringList({QStringLiteral("ООО \"Ромашка\""), QStringLiteral("1500,25"),
                                 QStringLiteral("05.03.2023 12:00"), QStringLiteral("ЛОЖЬ"), QStringLiteral("3000,5"),
                                 QStringLiteral("ООО")}));
    EXPECT_TRUE(s.hasFormula({3, 5}));
}

TEST(Spreadsheet, DamagedFilesGiveAClearMessage)
{
    TempDir dir;
    // The first bytes are those of a ZIP file and the rest is not one; the next file starts with
    // the signature of the old binary format. The third file in the table is never written.
    dir.write(QStringLiteral("пусто.xlsx"), "PK\x03\x04 broken");
    dir.write(QStringLiteral("старый.xls"), "\xD0\xCF\x11\xE0 old");
    const struct {
        QString file, words;
    } cases[] = {
        {QStringLiteral("пусто.xlsx"), QStringLiteral("поврежден")},
        {QStringLiteral("старый.xls"), QStringLiteral(".xlsx")},
        {QStringLiteral("нет.xlsx"), QStringLiteral("не найден")},
    };
    for (const auto& c : cases) {
        try {
            Workbook::open(dir.file(c.file));
            // Reached only when opening did not throw, which is a failure for all three files.
            ADD_FAILURE() << c.file.toStdString();
        } catch (const OfficeError& e) {
            EXPECT_TRUE(e.message().contains(c.words)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.file)) << e.message().toStdString();
        }
    }
}

TEST(Spreadsheet, ABlankSavedUnchangedKeepsItsPartsAndItsPages)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    TempDir dir;
    // A blank as another program writes it: ours converted by LibreOffice.
    Workbook::fromData(invoiceLikeBook()).save(dir.file(QStringLiteral("made.xlsx")));
    Converter converter;
    // From here on the blank is LibreOffice's own output, so its parts are not laid out the way
    // the Workbook class writes them.
    converter.convert(dir.file(QStringLiteral("made.xlsx")), dir.file(QStringLiteral("Бланк.xlsx")));
    const Package original = Package::load(dir.file(QStringLiteral("Бланк.xlsx")));
    Workbook wb = Workbook::open(dir.file(QStringLiteral("Бланк.xlsx")));
    wb.save(dir.file(QStringLiteral("copy.xlsx")));
    const Package copy = Package::load(dir.file(QStringLiteral("copy.xlsx")));
    ASSERT_EQ(copy.names(), original.names());
    // Makes sure the blank keeps its texts in the shared table, so that the comparison below
    // really covers that part.
    ASSERT_TRUE(original.contains(QStringLiteral("xl/sharedStrings.xml")));
    for (const QString& part : original.names())
        EXPECT_EQ(copy.data(part), original.data(part)) << part.toStdString();
    // changed only in its cells: the untouched parts stay byte-equal
    wb.sheet(1).set({2, 2}, QStringLiteral("новое"));
    wb.save(dir.file(QStringLiteral("filled.xlsx")));
    const Package filled = Package::load(dir.file(QStringLiteral("filled.xlsx")));
    // A plain text in one cell needs neither a new format nor a new part, so the styles and the
    // content types must not be written anew.
    EXPECT_EQ(filled.data(QStringLiteral("xl/styles.xml")), original.data(QStringLiteral("xl/styles.xml")));
    EXPECT_EQ(filled.data(QStringLiteral("[Content_Types].xml")), original.data(QStringLiteral("[Content_Types].xml")));
    const QStringList errors = converter.convert({{dir.file(QStringLiteral("Бланк.xlsx")), dir.file(QStringLiteral("a.pdf"))},
                                                  {dir.file(QStringLiteral("copy.xlsx")), dir.file(QStringLiteral("b.pdf"))}});
    ASSERT_EQ(errors, QStringList({QString(), QString()}));
    EXPECT_GE(kv::test::pdfPages(dir.file(QStringLiteral("a.pdf"))), 1);
    // Page counts are compared with each other and not with a number, since they depend on the
    // fonts of the machine. The last check holds the module's own page counter against the one of
    // the test tools.
    EXPECT_EQ(kv::test::pdfPages(dir.file(QStringLiteral("b.pdf"))), kv::test::pdfPages(dir.file(QStringLiteral("a.pdf"))));
    EXPECT_EQ(pdfPageCount(dir.file(QStringLiteral("b.pdf"))), kv::test::pdfPages(dir.file(QStringLiteral("b.pdf"))));
}

TEST(TextMeasurer, WidthsAndWrappedLines)
{
    const double w = TextMeasurer::widthPx(QStringLiteral("ООО Ромашка"), QStringLiteral("Arial"), 10, false);
    // The bounds are wide because the exact width depends on which font stands in for Arial on the
    // machine.
    EXPECT_GT(w, 60);
    EXPECT_LT(w, 100);
    EXPECT_GT(TextMeasurer::widthPx(QStringLiteral("Итого"), QStringLiteral("Arial"), 10, true),
              TextMeasurer::widthPx(QStringLiteral("Итого"), QStringLiteral("Arial"), 10, false));
    // one long word breaks where it must
    const double zh = TextMeasurer::widthPx(QString(80, u'ж'), QStringLiteral("Arial"), 8, false);
    const struct {
        QString text;
        int width, lines;
    } cases[] = {
        {QStringLiteral("коротко"), 200, 1},
        {QStringLiteral("один\nдва\nтри"), 200, 3},
        {QStringLiteral("слово слово слово слово слово слово"), 100, 2},  // three words a line
        {QStringLiteral("слово слово слово слово слово слово"), 70, 3},
        {QString(80, u'ж'), 100, int(std::ceil(zh / 100))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextMeasurer::wrappedLines(c.text, QStringLiteral("Arial"), 8, false, c.width), c.lines)
            << c.text.toStdString();
}

// Cells written out of column order and formatted by a range over cells
// that exist and cells that do not keep one cell per column, in order.
TEST(Spreadsheet, CellsWrittenInAnyOrderStayInColumnOrder)
{
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    // Columns 4 and 3 must find their places before the 6 that is already there, and the second 6
    // must replace the first instead of adding another cell.
    for (int c : {1, 2, 6, 4, 3, 6, 8})
        s.set(1, c, QString::number(c));
    s.range(Area{{1, 1}, {2, 9}}).setBorders(AllEdges);
    // Columns 5 and 9 got borders without a text from the range above; the values must go into
    // those cells. Column 7 is never given a value and stays empty.
    s.set(1, 5, QStringLiteral("5"));
    s.set(1, 9, QStringLiteral("9"));
    Workbook back = Workbook::fromData(wb.toData());
    for (int c = 1; c <= 9; ++c) {
        const QString want = c == 7 ? QString() : QString::number(c);
        EXPECT_EQ(back.sheet(1).text({1, c}), want) << c;
    }
    const auto used = back.sheet(1).usedRange();
    // The range is optional, and the next line reads through it, so the test stops here when there
    // is none.
    ASSERT_TRUE(used);
    EXPECT_EQ(used->last.col, 9);
}

TEST(Spreadsheet, NumbersAreWrittenAsTheShortestTextThatReadsBackTheSame)
{
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    // The sum of 0.1 and 0.2 is 0.30000000000000004 and needs 17 digits, while 0.1 and 1234.56
    // must not grow such tails. Very small and very large values may need an exponent.
    const double numbers[] = {0.1, 1234.56, 0.1 + 0.2, -0.5, 1e-7, 1e20, 123456789012.0, -1234.5678};
    int row = 0;
    for (double n : numbers)
        s.set({++row, 1}, n);
    const QByteArray data = wb.toData();
    const QString sheet = QString::fromUtf8(Package::fromData(data).data(QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1234.56</v>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>0.1</v>"))) << sheet.toStdString();
    Workbook back = Workbook::fromData(data);
    row = 0;
    // The doubles are compared exactly, with no tolerance: a digit lost in writing would show
    // here.
    for (double n : numbers)
        EXPECT_EQ(std::get<double>(back.sheet(1).value({++row, 1})), n) << n;
    EXPECT_EQ(back.sheet(1).text({2, 1}), QStringLiteral("1234,56"));
}

TEST(Spreadsheet, NewCellsTakeTheFormatTheirColumnHasNow)
{
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    // Two columns share one format, and then the third gets another. The change must split them,
    // leaving column 2 alone, and cells written later must take the new one: 1.5 shows as 1,50 in
    // column 2 and rounds to 2 in column 3.
    s.columns(2, 3).setNumberFormat(QStringLiteral("0,00"));
    s.set({1, 2}, 1.5);
    s.set({1, 3}, 1.5);
    s.columns(3, 3).setNumberFormat(QStringLiteral("0"));
    s.set({2, 2}, 1.5);
    s.set({2, 3}, 1.5);
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("1,50"));
    EXPECT_EQ(s.text({2, 3}), QStringLiteral("2"));
    // The columns move left: the format goes along with them.
    s.deleteColumns(1, 1);
    // Old column 3 with its whole numbers is column 2 now, and the column that came into place 3
    // never had a format, so it shows 1,5.
    s.set({3, 2}, 1.5);
    s.set({3, 3}, 1.5);
    EXPECT_EQ(s.text({3, 2}), QStringLiteral("2"));
    EXPECT_EQ(s.text({3, 3}), QStringLiteral("1,5"));
    // Setting a width must not wipe out the format the column already carries.
    s.setColumnWidth(1, 20);
    s.set({4, 1}, 1.5);
    EXPECT_EQ(s.text({4, 1}), QStringLiteral("1,50"));
}

TEST(Spreadsheet, CellsAskedForAgainAfterRowsAndColumnsMoveAreTheMovedOnes)
{
    Workbook wb = Workbook::create();
    Sheet& s = wb.sheet(1);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            s.set({r, c}, QStringLiteral("%1-%2").arg(r).arg(c));
    // the cell and the row asked for last, then moved away under them
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("2-2"));
    // Cell 2-2 is now in row 3, and the new row 2 is empty. An answer remembered from the reading
    // above would still give the old text.
    s.insertRows(2, 1);
    EXPECT_EQ(s.text({2, 2}), QString());
    EXPECT_EQ(s.text({3, 2}), QStringLiteral("2-2"));
    s.set({2, 2}, QStringLiteral("new"));
    // Takes out the inserted row together with the text just written there, which brings the old
    // row 2 back to its place.
    s.deleteRows(2, 1);
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("2-2"));
    s.copyRow(1, 2);
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("1-2"));
    s.set({2, 3}, QStringLiteral("x"));
    EXPECT_EQ(s.text({2, 3}), QStringLiteral("x"));
    // Column 2 goes, so the x written in column 3 is now in column 2, where the number 5 replaces
    // it below.
    s.deleteColumns(2, 1);
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("x"));
    s.cell({2, 2}).setBorders(AllEdges);
    s.set({2, 2}, 5.0);
    Workbook back = Workbook::fromData(wb.toData());
    // Row 2 starts with 1-1 because row 1 was copied over it, and the second column holds what had
    // been the third.
    const QString want[4][2] = {{"1-1", "1-3"}, {"1-1", "5"}, {"3-1", "3-3"}, {"4-1", "4-3"}};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(back.sheet(1).text({r, c}), want[r - 1][c - 1]) << r << ',' << c;
    EXPECT_EQ(back.sheet(1).text({2, 3}), QString());
}

TEST(Spreadsheet, ColumnFitsFollowTheTextShownWhateverRepeats)
{
    // A column of one value many times fits as the value once; the same
    // stored number in two formats fits each as it is shown.
    Workbook many = Workbook::create(), once = Workbook::create();
    for (int r = 1; r <= 50; ++r)
        many.sheet(1).set({r, 1}, QStringLiteral("Перевозка груза"));
    // The row differs on purpose from those in the other book: only the text may decide the width,
    // not where it stands or how often.
    once.sheet(1).set({7, 1}, QStringLiteral("Перевозка груза"));
    // The plain number shows as 1234567,5 and the formatted one, with its groups and two decimals,
    // is longer. Widths remembered by the stored number alone would take the first for both and
    // make the column too narrow.
    many.sheet(1).set({1, 2}, 1234567.5);
    many.sheet(1).set({2, 2}, 1234567.5);
    many.sheet(1).cell({2, 2}).setNumberFormat(QStringLiteral("# ##0,00"));
    once.sheet(1).set({1, 2}, 1234567.5);
    once.sheet(1).cell({1, 2}).setNumberFormat(QStringLiteral("# ##0,00"));
    many.sheet(1).autoFitColumns(1, 2);
    once.sheet(1).autoFitColumns(1, 2);
    EXPECT_DOUBLE_EQ(many.sheet(1).columnWidth(1), once.sheet(1).columnWidth(1));
    EXPECT_DOUBLE_EQ(many.sheet(1).columnWidth(2), once.sheet(1).columnWidth(2));
    // Equal widths alone would also be found if neither column had been fitted at all; this rules
    // out a narrow result in both.
    EXPECT_GT(once.sheet(1).columnWidth(1), 10);
    // A width set row after row stays what it was set to; hidden and
    // shown again it comes back.
    Sheet& s = many.sheet(1);
    for (int r = 0; r < 3; ++r)
        s.setColumnWidth(3, 30);
    EXPECT_DOUBLE_EQ(s.columnWidth(3), 30);
    // A width of 0 hides the column. Setting 30 again has to clear that state as well as restore
    // the number, and the reopened book shows that both were written.
    s.setColumnWidth(3, 0);
    EXPECT_DOUBLE_EQ(s.columnWidth(3), 0);
    s.setColumnWidth(3, 30);
    s.setColumnWidth(3, 30);
    EXPECT_DOUBLE_EQ(Workbook::fromData(many.toData()).sheet(1).columnWidth(3), 30);
}
