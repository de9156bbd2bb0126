// Files made to hurt the program: XML nested deeper than a stack holds,
// sheets larger than the format, parts of too many elements, part names
// outside the package. Each is refused with a message and nothing crashes.
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/WordDocument.h"
#include "support/OfficeTools.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace kv::office;
using kv::test::TempDir;

namespace {

const char* kDocumentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const char* kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";

QByteArray repeated(const char* piece, int count)
{
    return QByteArray(piece).repeated(count);
}

// A document whose body is the text given.
QByteArray documentWithBody(const QByteArray& body)
{
    Package p = Package::fromData(WordDocument::create().toData());
    p.setData(QStringLiteral("word/document.xml"), kDocumentHead + body + "</w:body></w:document>");
    return p.toData();
}

// Tables inside tables, a paragraph in the innermost.
QByteArray nestedTables(int depth)
{
    return documentWithBody(repeated("<w:tbl><w:tr><w:tc>", depth) + "<w:p><w:r><w:t>глубоко</w:t></w:r></w:p>"
                            + repeated("</w:tc></w:tr></w:tbl>", depth) + "<w:p/>");
}

// A workbook whose first sheet holds the rows given.
QByteArray bookWithRows(const QByteArray& rows)
{
    Workbook wb = Workbook::create(QStringLiteral("Реестр"));
    wb.sheet(1).set({1, 1}, QStringLiteral("x"));
    Package p = Package::fromData(wb.toData());
    p.setData(QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead + rows + "</sheetData></worksheet>");
    return p.toData();
}

// The message of what the call throws ("" when it throws nothing).
QString failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OfficeError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(HostileFiles, NestingDeeperThanTheProgramReadsIsRefusedAsDamaged)
{
    // 33 333 tables one in another: the paragraphs were collected by
    // recursion, one call a level, and the stack ran out.
    TempDir dir;
    const QByteArray deepDocument = nestedTables(33333);
    dir.write(QStringLiteral("Заявка.docx"), deepDocument);
    // A cell of 200 000 runs one in another: clearing it before writing
    // removed them by recursion in the XML library.
    const QByteArray deepCell = bookWithRows("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + repeated("<r>", 200000)
                                             + repeated("</r>", 200000) + "</is></c></row>");
    const struct {
        const char* what;
        std::function<void()> call;
        QString file;
    } cases[] = {
        {"document text", [&] { (void)WordDocument::fromData(deepDocument).text(); }, {}},
        {"document opened", [&] { (void)WordDocument::open(dir.file(QStringLiteral("Заявка.docx"))).text(); },
         QStringLiteral("Заявка.docx")},
        {"cell written", [&] { Workbook::fromData(deepCell).sheet(1).set({1, 1}, QStringLiteral("x")); }, {}},
    };
    for (const auto& c : cases) {
        const QString message = failure(c.call);
        EXPECT_TRUE(message.contains(QStringLiteral("поврежден"))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.file)) << c.what << ": " << message.toStdString();
    }
    // Nesting a document may well have is read, however it is walked.
    const WordDocument fine = WordDocument::fromData(nestedTables(150));
    EXPECT_EQ(fine.text(), QStringLiteral("глубоко\n"));
    EXPECT_EQ(fine.tableCount(), 1);
}

TEST(HostileFiles, ASheetOfMoreRowsOrColumnsThanTheFormatIsTooLarge)
{
    // Rows past the last one were all put on it, and every one of them
    // was processed again.
    const struct {
        const char* what;
        QByteArray rows;
    } cases[] = {
        {"a row after the last", "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row><row/>"},
        {"rows without numbers past the last", "<row r=\"1048575\"/>" + repeated("<row><c><v>1</v></c></row>", 3)},
        {"a cell after the last column", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"},
    };
    for (const auto& c : cases) {
        Workbook wb = Workbook::fromData(bookWithRows(c.rows));
        try {
            (void)wb.sheet(1).text({1, 1});
            ADD_FAILURE() << c.what;
        } catch (const OfficeLimitError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("слишком велик"))) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Реестр"))) << c.what << ": " << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("поврежден"))) << c.what;
        }
    }
    // The last row and the last column themselves are read.
    Workbook last = Workbook::fromData(bookWithRows("<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>"));
    EXPECT_EQ(last.sheet(1).text({kMaxRow, kMaxColumn}), QStringLiteral("7"));
}

TEST(HostileFiles, ACellAddressOfTooManyLettersOrDigitsIsNoAddress)
{
    // The column of a long run of letters overflowed while it was counted.
    for (const char* r : {"AAAAAAAAAAAAAAAAAAAAAAAA1", "zzzzzzzzzzzzzzz1", "XFDA1", "A99999999999"}) {
        Workbook wb = Workbook::fromData(bookWithRows(QByteArray("<row r=\"1\"><c r=\"") + r + "\"><v>1</v></c></row>"));
        try {
            (void)wb.sheet(1).usedRange();
            (void)wb.sheet(1).text({1, 1});
        } catch (const OfficeError&) {
        }
    }
}

TEST(HostileFiles, APartOfMoreElementsThanTheProgramReadsIsTooLarge)
{
    // 250 MB of empty rows took gigabytes once parsed: a part is counted
    // before it is parsed.
    Package p;
    const QByteArray head = "<?xml version=\"1.0\"?><worksheet><sheetData>";
    const QByteArray tail = "</sheetData></worksheet>";
    const qint64 inside = Package::kMaxMarks - head.count('<') - head.count('=') - tail.count('<');
    p.setData(QStringLiteral("big.xml"), head + repeated("<row/>", int(inside)) + "<row/>" + tail);
    const QString message = failure([&] { (void)p.read(QStringLiteral("big.xml")); });
    EXPECT_TRUE(message.contains(QStringLiteral("слишком велик"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("поврежден")));
    EXPECT_THROW((void)p.read(QStringLiteral("big.xml")), OfficeLimitError);
}

TEST(HostileFiles, PartNamesOutsideThePackageAreRefused)
{
    const QByteArray good = bookWithRows("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    for (const char* name : {"../evil.xml", "/etc/evil.xml", "xl/../../evil.xml", "xl/./evil.xml", "C:/evil.xml",
                             "xl\\..\\..\\evil.xml"}) {
        Package p = Package::fromData(good);
        p.setData(QString::fromLatin1(name), "<x/>");
        const QByteArray bad = p.toData();
        ASSERT_TRUE(bad.contains(name)) << name;  // written as asked
        const QString message = failure([&] { (void)Workbook::fromData(bad); });
        EXPECT_TRUE(message.contains(QStringLiteral("поврежден"))) << name << ": " << message.toStdString();
    }
    // Two parts of one name: the second would be lost on saving.
    Package p = Package::fromData(good);
    p.setData(QStringLiteral("xl/styles.xmm"), "<x/>");
    QByteArray twice = p.toData();
    twice.replace("xl/styles.xmm", "xl/styles.xml");
    const QString message = failure([&] { (void)Package::fromData(twice); });
    EXPECT_TRUE(message.contains(QStringLiteral("поврежден"))) << message.toStdString();
}

namespace {

// A text with the characters XML 1.0 forbids: a vertical tab, control
// characters, U+FFFE; a line feed and a tab, which it allows.
QString withControls()
{
    return QStringLiteral("Счет") + QChar(0x0B) + QStringLiteral("№ 15") + QChar(0x01) + QChar(0x1F) + QChar(0xFFFE)
           + QStringLiteral(" итого");
}

QByteArray workbookWithControls()
{
    Workbook wb = Workbook::create(QStringLiteral("Счет"));
    wb.sheet(1).set({1, 1}, withControls());
    wb.sheet(1).set({2, 1}, QStringLiteral("строка\tпосле"));
    wb.sheet(1).set({3, 1}, QStringLiteral("Всего к оплате"));
    return wb.toData();
}

QByteArray documentWithControls()
{
    WordDocument doc = WordDocument::create();
    doc.appendParagraph({Run{withControls(), {}}});
    doc.appendParagraph({Run{QStringLiteral("Всего к оплате"), {}}});
    return doc.toData();
}

}  // namespace

// The document writers never write a character XML 1.0 forbids (the office
// programs drop every later text of such a sheet and open no such document);
// what XML allows stays.
TEST(HostileFiles, ControlCharactersInTextNeverReachTheXml)
{
    static const QRegularExpression forbidden(QStringLiteral("&#(0[0-8]|1[124-9]|2[0-9]|3[01]);"));
    for (const QByteArray& data : {workbookWithControls(), documentWithControls()}) {
        const Package p = Package::fromData(data);
        for (const QString& name : p.names()) {
            if (!name.endsWith(QStringLiteral(".xml")))
                continue;
            const QByteArray xml = p.data(name);
            EXPECT_FALSE(QString::fromUtf8(xml).contains(forbidden)) << name.toStdString();
            EXPECT_FALSE(xml.contains("\xEF\xBF\xBE")) << name.toStdString();
            for (const char c : xml)
                EXPECT_TRUE(uchar(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') << name.toStdString();
        }
    }
    Workbook back = Workbook::fromData(workbookWithControls());
    EXPECT_EQ(back.sheet(1).text({1, 1}), QStringLiteral("Счет№ 15 итого"));
    EXPECT_EQ(back.sheet(1).text({2, 1}), QStringLiteral("строка\tпосле"));
    EXPECT_TRUE(WordDocument::fromData(documentWithControls()).text().contains(QStringLiteral("Всего к оплате")));
}

// As rendered: the text after the control characters is on the page.
TEST(HostileFiles, ControlCharactersDoNotBlankTheRenderedDocument)
{
    if (!kv::test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    TempDir dir;
    QFile book(dir.file(QStringLiteral("счет.xlsx")));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.write(workbookWithControls());
    book.close();
    QFile doc(dir.file(QStringLiteral("письмо.docx")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write(documentWithControls());
    doc.close();
    Converter converter;
    for (const QString& name : {QStringLiteral("счет"), QStringLiteral("письмо")}) {
        const QString source = dir.file(name + (name == u"счет" ? QStringLiteral(".xlsx") : QStringLiteral(".docx")));
        converter.convert(source, dir.file(name + QStringLiteral(".pdf")));
        const QString text = kv::test::pdfText(dir.file(name + QStringLiteral(".pdf")));
        EXPECT_TRUE(text.contains(QStringLiteral("итого"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Всего к оплате"))) << text.toStdString();
    }
}
