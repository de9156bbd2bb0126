// Long names, long amounts in words and many lines on the printed
// documents: every box grows with its text and nothing is cut.
#include "DocumentsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/SheetFit.h"
#include "platform/office/Spreadsheet.h"
#include "support/OfficeTools.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::office::Cell;

class LongTextsTest : public test::DocumentsTest {
protected:
    // A client of a 238-character line with its address, and a hundred
    // orders of large sums (a long amount in words).
    void scene(int orders)
    {
        fillFirm();
        client = addClient(QStringLiteral("«Межрегиональная транспортно-экспедиционная компания "
                                          "Северо-Западного федерального округа»"));
        update(QStringLiteral("Клиенты"), client,
               {{QStringLiteral("Адрес"), QStringLiteral("188800, Ленинградская область, Выборгский район, "
                                                         "г. Выборг, Ленинградское шоссе, д. 77, корп. 3")}});
        for (int i = 0; i < orders; ++i) {
            OrderPlan s;
            s.client = client;
            s.kopecks = 777777777;
            s.begin = QDateTime(QDate(2023, 3, 1 + i % 28), QTime(9, 0));
            s.load = QStringLiteral("Санкт-Петербург, Невский проспект, д. %1").arg(i + 1);
            ids << addOrder(s);
        }
    }

    int client = 0;
    QList<int> ids;
};
KV_INSTANTIATE_DB_TEST(LongTextsTest);

// Both sheets: the buyer's box, the words and every line hold their text.
TEST_P(LongTextsTest, BoxesGrowWithTheirText)
{
    scene(100);
    for (const int kind : {1, 3}) {
        TPDForm pd(ctx);
        prepare(pd, client);
        pd.Invisible = false;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 31));
        ASSERT_TRUE(r.issued) << kind;
        EXPECT_EQ(r.document.lines.size(), 100);
        EXPECT_GE(r.document.BuyerLine.size(), 238);
        office::Workbook book = office::Workbook::open(r.file);
        office::Sheet& s = book.sheet(1);
        const bool act = kind == 3;
        const int lineRow = act ? act::LineRow : invoice::LineRow;
        const Cell buyer = act ? act::Customer : invoice::Buyer;
        const Cell words{lineRow + 100 + (act ? 6 : 5), 2};
        EXPECT_EQ(s.text(buyer), r.document.BuyerLine) << kind;
        EXPECT_TRUE(s.text(words).startsWith(QStringLiteral("Семьсот семьдесят семь миллионов"))) << kind;
        EXPECT_GE(BoxTextLines(s, buyer), 3) << kind;
        for (const Cell c : {buyer, words})
            EXPECT_GE(BoxHeight(s, c), BoxTextHeight(s, c)) << kind << " " << c.row;
        for (int row = lineRow; row < lineRow + 100; ++row)
            EXPECT_GE(s.rowHeight(row), 11.0 * BoxTextLines(s, {row, 4})) << kind << " " << row;
        EXPECT_EQ(book.definedName(QStringLiteral("Print_Titles"), 1),
                  QStringLiteral("'%1'!$%2:$%2").arg(s.name()).arg(lineRow - 1));
    }
}

// On paper: the whole buyer, the whole amount in words, every line, and
// the table's heading on each page.
TEST_P(LongTextsTest, PrintedWithNothingCut)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    scene(100);
    for (const int kind : {1, 3}) {
        TPDForm pd(ctx);
        prepare(pd, client);
        pd.ToSend = true;
        pd.Invisible = false;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 31));
        ASSERT_EQ(r.outputError, "") << kind;
        const int pages = test::pdfPages(r.file);
        EXPECT_GE(pages, 2) << kind;
        const QString all = test::pdfText(r.file).simplified();
        for (const QString& part : {QStringLiteral("Выборгский район, г. Выборг, Ленинградское шоссе, д. 77, корп. 3"),
                                    r.document.WordsLine})
            EXPECT_TRUE(all.contains(part)) << kind << " " << part.toStdString();
        EXPECT_EQ(all.count(QStringLiteral("Транспортные услуги")), 100) << kind;
        for (int page = 1; page <= pages; ++page)
            EXPECT_TRUE(test::pdfText(r.file, page).contains(QStringLiteral("Кол-во"))) << kind << " page " << page;
    }
}
