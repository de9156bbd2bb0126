// The money of every payment document: the lines add up to the totals row
// on every form, and the four kinds of one package (client's or
// performer's) agree to the kopeck under every VAT rule, at 1, 15 and 120
// lines; checked on the sheets the engine fills against the VAT worked out
// here from the orders' stored sums.
#include "DocumentsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/DocumentMoney.h"
#include "documents/PDWorkerDoc.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;
using kv::office::Cell;

namespace {

Money kopecksOf(std::int64_t k)
{
    return Money::fromKopecks(k);
}

// a × rate / base to the kopeck, halves to the even neighbour, in whole
// numbers (the VAT as an accountant works it out).
std::int64_t share(std::int64_t a, int rate, int base)
{
    const std::int64_t num = a * rate, q = num / base, r = num % base;
    if (2 * r > base || (2 * r == base && q % 2 != 0))
        return q + 1;
    return q;
}

std::int64_t cents(const office::Sheet& s, Cell c)
{
    const office::Value v = s.value(c);
    const double* d = std::get_if<double>(&v);
    return d ? std::llround(*d * 100) : 0;
}

// The sums of the line rows and the totals of a filled sheet, in kopecks.
struct SheetMoney {
    std::int64_t lineSum = 0, lineVat = 0, lineGross = 0;  // the lines
    std::int64_t totalRow = 0, vat = 0, total = 0;         // the totals
};

SheetMoney readSheet(const office::Sheet& s, int kind, int lines)
{
    SheetMoney m;
    if (kind == 2 || kind == 4) {
        using namespace vatinvoice;
        for (int r = LineRow; r < LineRow + lines; ++r) {
            m.lineSum += cents(s, {r, ColNet});
            m.lineVat += cents(s, {r, ColVat});
            m.lineGross += cents(s, {r, ColGross});
        }
        const int t = LineRow + lines;
        m.totalRow = cents(s, {t, ColNet});
        m.vat = cents(s, {t, ColVat});
        m.total = cents(s, {t, ColGross});
        return m;
    }
    const int first = kind == 1 ? invoice::LineRow : act::LineRow;
    const int col = kind == 1 ? invoice::ColSum : act::ColSum;
    for (int r = first; r < first + lines; ++r)
        m.lineSum += cents(s, {r, col});
    const int t = first + lines + 1;
    m.totalRow = cents(s, {t, col});
    m.vat = cents(s, {t + 1, col});
    m.total = cents(s, {t + 2, col});
    return m;
}

}  // namespace

// The routine on its own: each rule, with and without the VAT of the
// total, amounts with and without VAT.
TEST(DocumentMoney, LinesAddUpToTheTotalsUnderEveryRule)
{
    const std::int64_t amounts[] = {5579084, 1234567, 99999, 3, 700001};
    for (const int rule : {NdsInside, NdsApart, NdsOnTop}) {
        for (const bool recount : {false, true}) {
            SCOPED_TRACE(rule * 10 + recount);
            PaymentDocument doc;
            std::int64_t vatSum = 0, gross = 0, bearing = 0;
            for (int i = 0; i < 5; ++i) {
                doc.lines << DocumentLine{};
                const bool vat = i != 3;  // one taxless expense
                AddDocumentAmount(doc, kopecksOf(amounts[i]), vat, i);
                const std::int64_t v = !vat ? 0 : rule == NdsOnTop ? share(amounts[i], 20, 100) : share(amounts[i], 20, 120);
                vatSum += v;
                gross += rule == NdsOnTop ? amounts[i] + v : amounts[i];
                if (vat)
                    bearing += amounts[i];
            }
            FinishDocumentMoney(doc, VatTerms{20, rule, false, recount});
            const std::int64_t once = rule == NdsOnTop ? share(bearing, 20, 100) : share(bearing, 20, 120);
            EXPECT_EQ(doc.Vat.kopecks(), recount ? once : vatSum);
            EXPECT_EQ(doc.Total.kopecks(), rule == NdsOnTop && recount ? gross - vatSum + once : gross);
            Money sum, vat, lineGross;
            for (const DocumentLine& l : doc.lines) {
                sum += l.sum;
                vat += l.vat;
                lineGross += l.gross;
                EXPECT_EQ(l.price, l.sum);
            }
            EXPECT_EQ(vat, doc.Vat) << "the lines' VAT is the total's";
            EXPECT_EQ(lineGross, doc.Total);
            EXPECT_EQ(sum, doc.TotalRow) << "the invoice's lines add up to its first total";
            EXPECT_EQ(doc.TotalRow, rule == NdsInside ? doc.Total : doc.Total - doc.Vat);
            EXPECT_TRUE(doc.lines[3].vatFree);
            EXPECT_EQ(doc.lines[3].vat, Money());
        }
    }
    // Amounts shown by lines of their own (an order by its tariffs): the VAT
    // of the total all the same, under each rule.
    for (const int rule : {NdsInside, NdsApart, NdsOnTop}) {
        SCOPED_TRACE(rule);
        PaymentDocument tariffs;
        for (int i = 0; i < 3; ++i)
            AddDocumentAmount(tariffs, kopecksOf(100004), true, -1);
        FinishDocumentMoney(tariffs, VatTerms{20, rule, false, true});
        const std::int64_t once = rule == NdsOnTop ? share(300012, 20, 100) : share(300012, 20, 120);
        EXPECT_EQ(tariffs.Vat.kopecks(), once);
        EXPECT_EQ(tariffs.Total.kopecks(), rule == NdsOnTop ? 300012 + once : 300012);
    }
    PaymentDocument free;
    free.lines << DocumentLine{};
    AddDocumentAmount(free, kopecksOf(100000), false, 0);
    FinishDocumentMoney(free, VatTerms{20, NdsApart, true, false});
    EXPECT_TRUE(free.NoVat);
    EXPECT_EQ(free.VatLabel, "Без налога (НДС)");
    EXPECT_EQ(free.TotalRow, kopecksOf(100000));
}

class DocumentMoneyTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // No LibreOffice: the transfer document counts one sheet.
        ctx.setConverter(std::make_shared<office::Converter>(data.file(QStringLiteral("no-converter"))));
        fillFirm();
        client = addClient();
        worker = insert(QStringLiteral("Исполнители"),
                        {{QStringLiteral("Исполнитель"), QStringLiteral("ООО «Перевозчик»")},
                         {QStringLiteral("ИспПолнНаим"), QStringLiteral("Общество «Перевозчик»")},
                         {QStringLiteral("ИспИННКПП"), QStringLiteral("5012345678/501201001")},
                         {QStringLiteral("ИспАдрес"), QStringLiteral("г. Королев")},
                         {QStringLiteral("ИспРС"), QStringLiteral("40702810100000005555")},
                         {QStringLiteral("ИспБанк"), QStringLiteral("АО «Банк»")},
                         {QStringLiteral("ИспКС"), QStringLiteral("30101810000000000111")},
                         {QStringLiteral("ИспБИК"), QStringLiteral("044500111")},
                         {QStringLiteral("Код"), 0},
                         {QStringLiteral("Активно"), yes()}});
    }
    // n orders of sums whose VAT does not come out even.
    QList<int> orders(int n)
    {
        QList<int> ids;
        for (int i = 0; i < n; ++i) {
            OrderPlan s;
            s.client = client;
            s.begin = QDateTime(QDate(2023, 3, 1 + i % 28), QTime(9, 0));
            s.kopecks = 5579084 + 1234567LL * i % 9999991;
            const int id = addOrder(s);
            update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("ФирмаИсп_ID"), 1},
                                                  {QStringLiteral("ИспСчет_ID"), 0}, {QStringLiteral("ИспСФ_ID"), 0},
                                                  {QStringLiteral("ИспАкт_ID"), 0}, {QStringLiteral("ИспУПД_ID"), 0}});
            db::Query q(db(), "update Оплата set СуммаИсполнителю=:S, WrkNal=1 where Заказ_ID=:ID");
            q.bind("S", money(s.kopecks - 12345)).bind("ID", id).exec();
            ids << id;
        }
        return ids;
    }
    // The orders' sums of the column, read back from the database.
    QList<std::int64_t> sums(const QList<int>& ids, const char* column)
    {
        QList<std::int64_t> out;
        for (const int id : ids) {
            db::Query q(db(), QStringLiteral("select %1 from Оплата where Заказ_ID=:ID").arg(QString::fromUtf8(column)));
            q.bind(QStringLiteral("ID"), id).open();
            out << q.money(QString::fromUtf8(column)).kopecks();
        }
        return out;
    }
    // The VAT and the total a package of these sums must show.
    static std::pair<std::int64_t, std::int64_t> expected(const QList<std::int64_t>& amounts, int rule)
    {
        std::int64_t vat = 0, total = 0;
        for (const std::int64_t a : amounts) {
            const std::int64_t v = rule == NdsOnTop ? share(a, 20, 100) : share(a, 20, 120);
            vat += v;
            total += rule == NdsOnTop ? a + v : a;
        }
        return {vat, total};
    }
    void checkPackage(const QList<IssuedDocument>& docs, int lines, std::int64_t vat, std::int64_t total, int rule)
    {
        for (const IssuedDocument& r : docs) {
            const int kind = r.document.DocType;
            SCOPED_TRACE(kind);
            ASSERT_TRUE(r.issued);
            EXPECT_EQ(r.document.Vat.kopecks(), vat);
            EXPECT_EQ(r.document.Total.kopecks(), total);
            office::Workbook book = office::Workbook::open(r.file);
            const SheetMoney m = readSheet(book.sheet(1), kind, lines);
            EXPECT_EQ(m.total, total);
            EXPECT_EQ(m.vat, vat);
            if (kind == 2 || kind == 4) {
                EXPECT_EQ(m.lineSum, m.totalRow);
                EXPECT_EQ(m.lineVat, m.vat);
                EXPECT_EQ(m.lineGross, m.total);
                EXPECT_EQ(m.totalRow, total - vat);
            } else {
                EXPECT_EQ(m.lineSum, m.totalRow) << "the lines add up to the first total";
                EXPECT_EQ(m.totalRow, rule == NdsInside ? total : total - vat);
            }
        }
    }

    int client = 0, worker = 0;
};
KV_INSTANTIATE_DB_TEST(DocumentMoneyTest);

// The client's invoice, act, VAT invoice and transfer document of the same
// orders under each rule agree to the kopeck, and each one's lines add up.
TEST_P(DocumentMoneyTest, AClientPackageAgreesToTheKopeck)
{
    for (const int n : {1, 15, 120}) {
        const QList<int> ids = orders(n);
        const QList<std::int64_t> amounts = sums(ids, "СуммаКлиенту");
        for (const int rule : {NdsInside, NdsApart, NdsOnTop}) {
            SCOPED_TRACE(n * 10 + rule);
            QList<IssuedDocument> docs;
            for (const int kind : {1, 2, 3, 4}) {
                TPDForm pd(ctx);
                prepare(pd, client);
                pd.NDSRule = rule;
                pd.NewDoc = false;
                pd.Invisible = false;
                pd.AddCond.OrderIDs = ids;
                docs << pd.CLT_DOC(kind, 7, QString(), QDate(2023, 3, 31));
            }
            const auto [vat, total] = expected(amounts, rule);
            checkPackage(docs, n, vat, total, rule);
        }
    }
}

// The performer's four kinds of a package, as issued: the same VAT and
// total on every sheet and as stored (ИспПлатежи.СуммаДок).
TEST_P(DocumentMoneyTest, APerformerPackageAgreesToTheKopeck)
{
    for (const int rule : {NdsInside, NdsApart, NdsOnTop}) {
        SCOPED_TRACE(rule);
        const QList<int> ids = orders(15);
        const QList<std::int64_t> amounts = sums(ids, "СуммаИсполнителю");
        QList<IssuedDocument> docs;
        for (const int kind : {1, 2, 3, 4}) {
            TPDForm pd(ctx);
            pd.NDS = 20;
            pd.NDSRule = rule;
            pd.Firm_ID = 1;
            pd.Worker_ID = worker;
            pd.ContractType = 1;
            pd.NewDoc = true;
            pd.Invisible = false;
            pd.AddCond.OrderIDs = ids;
            pd.LoadData();
            docs << WRK_DOC(pd, kind, 100 * rule + kind, QString(), QDate(2023, 3, 31));
        }
        const auto [vat, total] = expected(amounts, rule);
        checkPackage(docs, 15, vat, total, rule);
        for (const IssuedDocument& r : docs)
            EXPECT_EQ(std::llround(cell("ИспПлатежи", "СуммаДок", r.document.ID).value<double>() * 100), total) << r.document.DocType;
    }
}

// The VAT "on top" of fifteen lines: the lines' VAT is the totals row's,
// and the stored sum is the total (it once fell a kopeck short).
TEST_P(DocumentMoneyTest, VatOnTopOfTheLinesIsTheTotalsVat)
{
    const QList<int> ids = orders(15);
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.NDSRule = NdsOnTop;
    pd.Invisible = false;
    const IssuedDocument r = pd.CLT_DOC(2, 0, QString(), QDate(2023, 3, 31));
    ASSERT_TRUE(r.issued);
    const auto [vat, total] = expected(sums(ids, "СуммаКлиенту"), NdsOnTop);
    checkPackage({r}, 15, vat, total, NdsOnTop);
    EXPECT_EQ(std::llround(cell("Платежи", "СуммаДок", r.document.ID).value<double>() * 100), total);
}

// With "Пересчет итогового НДС" the VAT is that of the whole sum; the
// difference goes into one line, so the lines still add up.
TEST_P(DocumentMoneyTest, TheVatOfTheTotalStillAddsUp)
{
    const QList<int> ids = orders(15);
    const QList<std::int64_t> amounts = sums(ids, "СуммаКлиенту");
    std::int64_t all = 0;
    for (const std::int64_t a : amounts)
        all += a;
    for (const int rule : {NdsInside, NdsApart, NdsOnTop}) {
        SCOPED_TRACE(rule);
        QList<IssuedDocument> docs;
        for (const int kind : {1, 2, 3, 4}) {
            TPDForm pd(ctx);
            prepare(pd, client);
            pd.NDSRule = rule;
            pd.RecountNDS = true;
            pd.NewDoc = false;
            pd.Invisible = false;
            pd.AddCond.OrderIDs = ids;
            docs << pd.CLT_DOC(kind, 7, QString(), QDate(2023, 3, 31));
        }
        const std::int64_t vat = rule == NdsOnTop ? share(all, 20, 100) : share(all, 20, 120);
        checkPackage(docs, 15, vat, rule == NdsOnTop ? all + vat : all, rule);
    }
}

// A document of 2026 at 22 %, one at a simplified tax's 5 %: the rate on
// the lines and in the label.
TEST_P(DocumentMoneyTest, TheRatesInForce)
{
    const QList<int> ids = orders(2);
    const QList<std::int64_t> amounts = sums(ids, "СуммаКлиенту");
    for (const int rate : {22, 5, 7}) {
        TPDForm pd(ctx);
        prepare(pd, client);
        pd.NDS = rate;
        pd.NDSRule = NdsApart;
        pd.NewDoc = false;
        pd.Invisible = false;
        pd.AddCond.OrderIDs = ids;
        const IssuedDocument r = pd.CLT_DOC(2, 3, QString(), QDate(2026, 1, 15));
        ASSERT_TRUE(r.issued);
        EXPECT_EQ(r.document.Vat.kopecks(), share(amounts[0], rate, 100 + rate) + share(amounts[1], rate, 100 + rate));
        office::Workbook book = office::Workbook::open(r.file);
        EXPECT_EQ(book.sheet(1).text({vatinvoice::LineRow, vatinvoice::ColRate}), QStringLiteral("%1%").arg(rate));
    }
}
