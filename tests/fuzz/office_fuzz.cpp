// Spreadsheets and word-processor documents of any bytes: reading does not
// crash, and neither do the edits callers make on what was read (a row
// repeated, columns deleted, a placeholder replaced, a table put in); an
// edited file reads back.
//
// Input: one byte choosing what the rest is — a whole .xlsx or .docx file,
// or the XML of one part (a sheet, the shared strings, the formats, the
// main text of a document) put into a valid file.
#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kv::office;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "office_fuzz: %s\n", what);
        std::abort();
    }
}

const QByteArray& bookTemplate()
{
    static const QByteArray data = [] {
        Workbook wb = Workbook::create();
        wb.sheet(1).set({1, 1}, QStringLiteral("x"));
        wb.sheet(1).addComment({2, 2}, QStringLiteral("c"));
        return wb.toData();
    }();
    return data;
}

const QByteArray& documentTemplate()
{
    static const QByteArray data = [] {
        WordDocument d = WordDocument::create();
        d.appendParagraph({{QStringLiteral("$X$"), {}}});
        return d.toData();
    }();
    return data;
}

void exerciseBook(const QByteArray& data)
{
    Workbook wb = Workbook::fromData(data);
    for (int i = 1; i <= wb.sheetCount() && i <= 4; ++i) {
        Sheet& s = wb.sheet(i);
        (void)s.name();
        const auto used = s.usedRange();
        if (used) {
            int seen = 0;
            for (int r = used->first.row; r <= used->last.row && seen < 2000; ++r)
                for (int c = used->first.col; c <= used->last.col && seen < 2000; ++c, ++seen) {
                    (void)s.text({r, c});
                    (void)s.runs({r, c});
                    (void)s.font({r, c});
                }
        }
        (void)s.merges();
        (void)s.rowHeight(1);
        (void)s.columnWidth(1);
        (void)s.pageSetup();
        (void)s.comment({2, 2});
    }
    Sheet& s = wb.sheet(1);
    s.repeatRow(2, 3);
    s.deleteColumns(2, 1);
    s.set({3, 3}, QStringLiteral("текст"));
    s.setCharactersFont({3, 3}, 2, 2, Font{.bold = true});
    s.cell({3, 3}).setFill(kLightGrey);
    s.autoFitColumns(1, 5);
    const QByteArray saved = wb.toData();
    Workbook back = Workbook::fromData(saved);
    require(back.sheetCount() == wb.sheetCount(), "sheets lost on saving");
    require(back.sheet(1).text({3, 3}) == QStringLiteral("текст"), "a written cell lost on saving");
}

void exerciseDocument(const QByteArray& data)
{
    WordDocument d = WordDocument::fromData(data);
    (void)d.text(WordDocument::AllStories);
    (void)d.tableCount();
    (void)d.textWidthPt();
    d.replaceAll(QStringLiteral("$X$"), QStringLiteral("a\nb $X$"), WordDocument::AllStories);
    d.replaceAll(QStringLiteral("a"), QString());
    if (const auto m = d.find(QStringLiteral("b")))
        d.insertTable(*m, 2, 2).setCellBold(1, 1);
    const QByteArray saved = d.toData();
    (void)WordDocument::fromData(saved).text();
}

QByteArray withPart(const QByteArray& base, const char* part, const QByteArray& xml)
{
    Package p = Package::fromData(base);
    p.setData(QString::fromLatin1(part), xml);
    return p.toData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    try {
        switch (bytes[0] % 6) {
        case 0: exerciseBook(rest); break;
        case 1: exerciseBook(withPart(bookTemplate(), "xl/worksheets/sheet1.xml", rest)); break;
        case 2: exerciseBook(withPart(bookTemplate(), "xl/sharedStrings.xml", rest)); break;
        case 3: exerciseBook(withPart(bookTemplate(), "xl/styles.xml", rest)); break;
        case 4: exerciseDocument(rest); break;
        case 5: exerciseDocument(withPart(documentTemplate(), "word/document.xml", rest)); break;
        }
    } catch (const OfficeError&) {
        // refused with a message: fine
    }
    return 0;
}
