/*
 * Builds blanks from code, checks that two runs give identical bytes, and checks that a map which
 * disagrees with its blank is reported. The sample set holds one workbook and one text document,
 * each made by a function stored beside its path and expected contents. A correct set goes into
 * two directories for comparison; a spoilt copy then yields the fault list.
 */
#include "platform/office/BlankSet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kv::office;
using kv::test::TempDir;

namespace {

QList<BlankSource> sampleBlanks()
{
    BlankSource book;
    book.path = QStringLiteral("7/Счет.xlsx");
    book.workbook = [] {
        Workbook wb = Workbook::create(QStringLiteral("Счет"));
        Sheet& s = wb.sheet(1);
        s.set({10, 2}, QStringLiteral("Счет на оплату"));
        s.range(QStringLiteral("B10:AG10")).merge();
        s.set({14, 2}, QStringLiteral("Поставщик:"));
        s.cell({19, 2}).setBorders(AllEdges);
        return wb;
    };
    // Each entry is sheet, {row, column}, expected text: {14, 2} is B14. G14 is never set, so its
    // expected text is empty.
    book.cells = {{1, {10, 2}, QStringLiteral("Счет на оплату")}, {1, {14, 2}, QStringLiteral("Поставщик:")}, {1, {14, 7}, QString()}};
    BlankSource doc;
    doc.path = QStringLiteral("Договор_Клт.docx");
    doc.document = [] {
        WordDocument d = WordDocument::create();
        d.appendParagraph({{QStringLiteral("Договор $NUMBER$ от $DATE$"), {}}});
        return d;
    };
    doc.placeholders = {QStringLiteral("$NUMBER$"), QStringLiteral("$DATE$")};
    return {book, doc};
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(BlankSet, BlanksAreMadeTheSameEachTimeAndHoldTheirCellMaps)
{
    TempDir a, b;
    EXPECT_EQ(WriteBlanks(sampleBlanks(), a.path()), QStringList());
    EXPECT_EQ(WriteBlanks(sampleBlanks(), b.path()), QStringList());
    for (const QString& name : {QStringLiteral("7/Счет.xlsx"), QStringLiteral("Договор_Клт.docx")}) {
        // Two unreadable files would both give empty bytes and compare equal, so emptiness is
        // ruled out first.
        EXPECT_FALSE(bytes(a.file(name)).isEmpty()) << name.toStdString();
        EXPECT_EQ(bytes(a.file(name)), bytes(b.file(name))) << name.toStdString();
    }
    // A map that the blank does not hold is a fault of the build.
    QList<BlankSource> wrong = sampleBlanks();
    wrong[0].cells << BlankCell{1, {14, 2}, QStringLiteral("Покупатель:")} << BlankCell{2, {1, 1}, QString()};
    wrong[1].placeholders << QStringLiteral("$FIRM_INFO$");
    const QStringList faults = WriteBlanks(wrong, a.path());
    // An assertion, because the checks below index the list. Faults follow the order of the
    // sources and their entries.
    ASSERT_EQ(faults.size(), 3) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("B14 holds \"Поставщик:\"")));
    EXPECT_TRUE(faults[1].contains(QStringLiteral("no sheet 2")));
    EXPECT_TRUE(faults[2].contains(QStringLiteral("$FIRM_INFO$")));
}
