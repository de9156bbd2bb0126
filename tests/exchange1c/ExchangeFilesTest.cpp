// The exchange files of the accounting program: each kind written byte for
// byte as its golden file (one element a line, tabs, CR LF) and read back
// as written (line breaks and tabs inside values, "&", "0%", sums over a
// million, a payer without KPP, a doubled transfer document); a file from
// the accounting program's side read whatever its indentation; a file that
// breaks the format refused with its place.
#include "exchange1c/ExchangeFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::exchange1c;

namespace {

// Gives the bytes of a file in the test data directory, or an empty array when it can't be opened,
// so a missing golden file shows up in compareGolden as a difference from empty text.
QByteArray golden(const char* name)
{
    QFile f(QStringLiteral(KV_EXCHANGE1C_DATA "/") + QString::fromUtf8(name));
    // Opened without the Text flag, so CR LF arrives unchanged and line ends are part of the
    // comparison on every platform.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes the golden file when KV_WRITE_GOLDEN is set (to look at a change).
void compareGolden(const QByteArray& written, const char* name)
{
    // With the variable set the file is overwritten first and then read back below, so the
    // comparison passes for whatever was written; only a run without it checks anything. The inner
    // scope matters: f is closed, and so flushed, before golden() opens the same file.
    if (qEnvironmentVariableIsSet("KV_WRITE_GOLDEN")) {
        QFile f(QStringLiteral(KV_EXCHANGE1C_DATA "/") + QString::fromUtf8(name));
        // ASSERT_TRUE leaves this helper only; the calling test goes on with its other checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(written);
    }
    EXPECT_EQ(QString::fromUtf8(written), QString::fromUtf8(golden(name))) << name;
}

// Fills the fields by index from a list that may be shorter: QStringList::value gives an empty
// string past the end. Five values set fields 0 to 4 and leave the rest empty; the order of the
// values has to follow the order of the field indexes.
Counterparty counterparty(const QStringList& values)
{
    Counterparty c;
    for (int i = 0; i < CounterpartyFieldCount; ++i)
        c[i] = values.value(i);
    return c;
}

// The values go in by position. With "1" before them, both sum places take the same text.
ExchangeLine line(const QString& description, const QString& sum, const QString& tax)
{
    return {QStringLiteral("Транспортные услуги"), description, QStringLiteral("услуга"), QStringLiteral("1"), sum, sum, tax};
}

// Four documents of kinds 1, 3, 4 and 4, each copied from the one before and then changed, so a
// new value in an early one reaches the later ones unless they set it again. The document test
// picks them by index, so their order counts.
QList<ExchangeDocument> documents()
{
    ExchangeDocument invoice;
    invoice.kind = 1;
    invoice.number = QStringLiteral("КВ-15");
    invoice.date = QStringLiteral("14.03.2023");
    invoice.payerInn = QStringLiteral("7712345678");
    invoice.payerKpp = QStringLiteral("771201001");
    invoice.contractNumber = QStringLiteral("12-А");
    invoice.contractDate = QStringLiteral("01.02.2023");
    invoice.payer = QStringLiteral("ООО «Рога & Копыта»");
    invoice.total = QStringLiteral("1234567,89");
    invoice.responsible = QStringLiteral("Иванов Иван Иванович");
    // The line sums add up to the total: 1234000,00 + 567,89 = 1234567,89. The line feed, the tab
    // and the angle brackets in the descriptions are there to be escaped.
    invoice.lines = {line(QStringLiteral("Перевозка 14.03.2023\nМосква — Химки\tгазель"), QStringLiteral("1234000,00"),
                          QStringLiteral("20")),
                     line(QStringLiteral("Простой <2 ч>"), QStringLiteral("567,89"), QStringLiteral("20"))};
    ExchangeDocument act = invoice;
    act.kind = 3;
    act.number = QStringLiteral("16");
    // Carried on into upd and noVat, so the invoice is the only document with a KPP.
    act.payerKpp.clear();
    act.byInvoice = QStringLiteral("15");
    act.total = QStringLiteral("300,00");
    // "0%" is a rate and not the same as "0": DocumentElements splits a transfer document at "0%"
    // but not at "0".
    act.lines = {line(QStringLiteral("Транспортные услуги"), QStringLiteral("300,00"), QStringLiteral("0%"))};
    ExchangeDocument upd = act;
    upd.kind = 4;
    upd.number = QStringLiteral("17");
    upd.lines = {line(QStringLiteral("Переезд"), QStringLiteral("500,00"), QStringLiteral("20"))};
    upd.total = QStringLiteral("500,00");
    // Apart from its number this one differs from upd in the tax alone, which decides between one
    // act and a pair when doubling is on.
    ExchangeDocument noVat = upd;
    noVat.number = QStringLiteral("18");
    noVat.lines = {line(QStringLiteral("Переезд"), QStringLiteral("500,00"), QStringLiteral("0"))};
    return {invoice, act, upd, noVat};
}

}  // namespace

TEST(ExchangeFilesTest, CounterpartiesWrittenAsTheirGoldenFileAndReadBack)
{
    const QList<Counterparty> list = {
        counterparty({QStringLiteral("ООО «Рога & Копыта»"), QStringLiteral("Общество «Рога & Копыта»"),
                      QStringLiteral("Постоянные"), QStringLiteral("7712345678"), QStringLiteral("771201001"),
                      QStringLiteral("1027700000000"), QStringLiteral("12345678"), QStringLiteral("Москва, ул. <Новая>, 1"),
                      QStringLiteral("Москва"), QStringLiteral("Москва, а/я 5"), QStringLiteral("+7 495 000-00-00"),
                      QStringLiteral("a@b.ru"), QStringLiteral("40702810900000001234"), QStringLiteral("ПАО Банк"),
                      QStringLiteral("30101810400000000225"), QStringLiteral("044525225")}),
        counterparty({QStringLiteral("ИП Петров"), {}, {}, QStringLiteral("500100000001"), QStringLiteral("0")}),
    };
    const QByteArray bytes = WriteCounterparties(list);
    compareGolden(bytes, "counterparties.xml");
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Контрагенты>\r\n\t<Клиент>\r\n"));
    EXPECT_TRUE(bytes.contains("\t\t<Наименование>ООО «Рога &amp; Копыта»</Наименование>\r\n"));
    // A CR LF passed through a second line-end conversion would turn into CR CR LF, which this
    // search finds.
    EXPECT_FALSE(bytes.contains("\r\r")) << "every line ends with one CR LF";

    const ExchangeFile back = ReadExchangeBytes(bytes);
    ASSERT_EQ(back.kind, FileKind::Counterparties);
    // The expected value is a changed copy, because the second counterparty doesn't come back
    // exactly as it was given.
    Counterparty second = list[1];
    second[C_KPP].clear();  // a KPP of "0" is written empty
    EXPECT_EQ(back.counterparties, (QList<Counterparty>{list[0], second}));
}

TEST(ExchangeFilesTest, DocumentsWrittenAsTheirGoldenFileAndReadBack)
{
    const QList<ExchangeDocument> list = documents();
    const QByteArray doubled = WriteDocuments(list, true);
    compareGolden(doubled, "documents.xml");
    // A value's line break and tab stay on the leaf's line.
    EXPECT_TRUE(doubled.contains("<Описание>Перевозка 14.03.2023&#10;Москва — Химки&#9;газель</Описание>\r\n"));

    const ExchangeFile back = ReadExchangeBytes(doubled);
    ASSERT_EQ(back.kind, FileKind::Documents);
    // The transfer document with VAT doubled: a VAT invoice and an act under
    // its number; without VAT one act.
    QList<int> kinds;
    for (const ExchangeDocument& d : back.fullDocuments)
        kinds << d.kind;
    // Traced by document: the invoice gives 1, the act 3, the transfer document at "20" gives 2
    // and then 3, and the one at "0" gives a single 3.
    EXPECT_EQ(kinds, (QList<int>{1, 3, 2, 3, 3}));
    EXPECT_EQ(back.fullDocuments[0], list[0]);  // "&", the CR LF-free line break, the tab, a million
    EXPECT_EQ(back.fullDocuments[1], list[1]);  // no KPP, "0%"
    // The VAT invoice of the pair keeps the number 17 and every other field of the transfer
    // document; only the kind changes.
    ExchangeDocument asVat = list[2];
    asVat.kind = 2;
    EXPECT_EQ(back.fullDocuments[2], asVat);

    // What the import reads of them.
    ASSERT_EQ(back.documents.size(), 5);
    // The VAT invoice and the act both numbered 17 stay two entries here, since documents are
    // joined only when kind and number both agree.
    const ReadDocument& first = back.documents[0];
    EXPECT_EQ(first.number, u"КВ-15");
    // INN and KPP joined by a slash; without a KPP the slash goes too, as the second document
    // shows.
    EXPECT_EQ(first.payerKey, u"7712345678/771201001");
    EXPECT_EQ(first.payer, u"ООО «Рога & Копыта»");
    // One text per line of the document, in line order and with the decimal comma as written.
    EXPECT_EQ(first.sums, (QStringList{QStringLiteral("1234000,00"), QStringLiteral("567,89")}));
    EXPECT_EQ(first.tax, u"20");
    EXPECT_EQ(back.documents[1].payerKey, u"7712345678") << "an INN without KPP is the key";
    EXPECT_EQ(back.documents[1].tax, u"0%");

    // With doubling off the transfer document is one act that says so.
    const ExchangeFile single = ReadExchangeBytes(WriteDocuments(list, false));
    ASSERT_EQ(single.fullDocuments.size(), 4);
    // Read back as kind 4, not 3: the mark on the act tells a transfer document from a plain act.
    EXPECT_EQ(single.fullDocuments[2], list[2]);
    // Without doubling the tax makes no difference, so the document at "0" also comes back as kind
    // 4.
    EXPECT_EQ(single.fullDocuments[3], list[3]);
}

TEST(ExchangeFilesTest, PurchasesWrittenAsTheirGoldenFileAndReadBack)
{
    // The first purchase has an act but no supplier KPP, VAT invoice or invoice; the second is the
    // reverse. Between them each of these optional parts is written and read both filled and
    // empty.
    ExchangePurchase p;
    p.number = QStringLiteral("П-1024");
    p.date = QStringLiteral("31.03.2023");
    p.supplierInn = QStringLiteral("500100000001");
    p.supplier = QStringLiteral("ИП Петров & сын");
    p.total = QStringLiteral("2000000,50");
    p.responsible = QStringLiteral("Иванов Иван Иванович");
    p.actNumber = QStringLiteral("7");
    p.actDate = QStringLiteral("31.03.2023");
    p.contractNumber = QStringLiteral("3");
    p.contractDate = QStringLiteral("01.01.2023");
    // XML parsers turn a raw CR LF inside text into a lone LF, so the comparison at the end also
    // checks that the CR of the description survives.
    p.lines = {line(QStringLiteral("Аренда транспорта\r\nс водителем"), QStringLiteral("2000000,50"), QStringLiteral("0"))};
    ExchangePurchase q = p;
    q.number = QStringLiteral("1025");
    q.supplierKpp = QStringLiteral("500101001");
    q.vatInvoiceNumber = QStringLiteral("8");
    q.vatInvoiceDate = QStringLiteral("31.03.2023");
    q.invoiceNumber = QStringLiteral("9");
    q.invoiceDate = QStringLiteral("30.03.2023");
    // Number and date are cleared together, as the pair describes one act.
    q.actNumber.clear();
    q.actDate.clear();
    const QByteArray bytes = WritePurchases({p, q});
    compareGolden(bytes, "purchases.xml");
    const ExchangeFile back = ReadExchangeBytes(bytes);
    ASSERT_EQ(back.kind, FileKind::Purchases);
    EXPECT_EQ(back.purchases, (QList<ExchangePurchase>{p, q}));
}

TEST(ExchangeFilesTest, FileOfTheOtherSideReadWhateverItsLayout)
{
    // Spaces instead of tabs, LF alone, a self-closed KPP, two documents of
    // one kind and number (one document: later values, both line sums) and
    // numbers the digits alone would confuse.
    const QByteArray bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ПлатежныеДокументы>\n"
        "  <Счет><Номер>15/1</Номер><Дата>01.03.2023</Дата><ИННПлательщика>7712345678</ИННПлательщика>"
        "<КПППлательщика/><Плательщик>АО Север</Плательщик><Итого>300.00</Итого>"
        "<Пункты><N1><Сумма>300</Сумма><Налог>20</Налог></N1></Пункты></Счет>\n"
        "  <Счет><Номер>151</Номер><Дата>02.03.2023</Дата><Плательщик>АО Север</Плательщик><Итого>100</Итого></Счет>\n"
        "  <Счет><Номер>15/1</Номер><Дата>03.03.2023</Дата><Плательщик>АО Север</Плательщик><Итого>700</Итого>"
        "<Пункты><N1><Сумма>400</Сумма></N1></Пункты></Счет>\n"
        "</ПлатежныеДокументы>\n";
    const ExchangeFile f = ReadExchangeBytes(bytes);
    // Three elements give two documents: the third has the kind and number of the first and is
    // joined to it.
    ASSERT_EQ(f.documents.size(), 2);
    EXPECT_EQ(f.documents[0].number, u"15/1");
    // The joined document keeps the place of the first element but takes date and total from the
    // later one.
    EXPECT_EQ(f.documents[0].date, u"03.03.2023");
    EXPECT_EQ(f.documents[0].total, u"700");
    // Line sums are collected rather than replaced: 300 from the first element, 400 from the
    // second.
    EXPECT_EQ(f.documents[0].sums, (QStringList{QStringLiteral("300"), QStringLiteral("400")}));
    // The later element names no INN, and that counts as well: the key ends up empty instead of
    // keeping 7712345678.
    EXPECT_EQ(f.documents[0].payerKey, QString());
    // Stripped to digits, 15/1 would also be 151, so this entry shows that numbers are compared
    // whole.
    EXPECT_EQ(f.documents[1].number, u"151");
}

TEST(ExchangeFilesTest, BrokenFilesRefusedWithTheirPlace)
{
    // One broken input, the label printed on failure and the line, counted from 1, that the error
    // has to name.
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 line;
    };
    const QList<Case> cases = {
        {"cut short", "<?xml version=\"1.0\"?>\r\n<Контрагенты>\r\n\t<Клиент>\r\n\t\t<Наименование>Юг", 4},
        {"tags crossed", "<Контрагенты>\n<Клиент><ИНН>1</Клиент></ИНН>\n</Контрагенты>", 2},
        {"no number", "<ПлатежныеДокументы>\n<Акт>\n<Дата>01.03.2023</Дата>\n</Акт>\n</ПлатежныеДокументы>", 2},
        {"no date", "<ПлатежныеДокументы>\n<Акт><Номер>5</Номер>\n<Дата>32.13.2023</Дата></Акт>\n</ПлатежныеДокументы>", 3},
        {"no amount", "<ПлатежныеДокументы>\n<Акт><Номер>5</Номер><Дата>01.03.2023</Дата>\n<Итого>много</Итого></Акт>\n</ПлатежныеДокументы>", 3},
        {"a tax with a percent sign",
         "<ПлатежныеДокументы>\n<Акт><Номер>5</Номер><Дата>01.03.2023</Дата><Пункты><N1><Сумма>300</Сумма>\n"
         "<Налог>20%</Налог></N1></Пункты></Акт>\n</ПлатежныеДокументы>",
         3},
        {"a tax in words",
         "<ПлатежныеДокументы>\n<Счет><Номер>5</Номер><Дата>01.03.2023</Дата><Пункты><N1><Сумма>300</Сумма>\n"
         "<Налог>Без НДС</Налог></N1></Пункты></Счет>\n</ПлатежныеДокументы>",
         3},
        {"unknown root", "<?xml version=\"1.0\"?>\n<Заказы/>", 2},
        {"a nameless counterparty", "<Контрагенты>\n<Клиент><ИНН>1</ИНН></Клиент>\n</Контрагенты>", 2},
        {"a name of control characters alone",
         "<Контрагенты>\n<Клиент><Наименование>\x7f\x7f\xc2\x85</Наименование></Клиент>\n</Контрагенты>", 2},
        {"a number of control characters alone",
         "<ПлатежныеДокументы>\n<Акт><Номер>\x7f</Номер><Дата>01.03.2023</Дата></Акт>\n</ПлатежныеДокументы>", 2},
        {"empty", "", 1},
    };
    // Failures in the loop are non-fatal, so one wrong case doesn't hide the ones after it.
    for (const Case& c : cases) {
        try {
            ReadExchangeBytes(c.bytes);
            // Reached only when the reader returns without throwing, which for these inputs is
            // itself the failure.
            ADD_FAILURE() << c.what << ": read";
        } catch (const ExchangeFileError& e) {
            EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.text().toStdString();
            // The message shown to the user has to open with the same line number that line()
            // gives.
            EXPECT_TRUE(e.html().startsWith(QStringLiteral("Строка %1").arg(c.line))) << c.what;
        }
    }
}

TEST(ExchangeFilesTest, MoneyTextsAndDocumentElements)
{
    EXPECT_EQ(MoneyText(Money::fromKopecks(150000)), u"1500,00");
    EXPECT_EQ(MoneyText(Money::fromKopecks(123456789)), u"1234567,89");
    // The sign needs care below one rouble: -5 / 100 is 0 in whole numbers, so the minus can't
    // come from the rouble part.
    EXPECT_EQ(MoneyText(Money::fromKopecks(-5)), u"-0,05");
    Money m;
    // Spaces between thousands are accepted on reading, though MoneyText writes none.
    EXPECT_TRUE(ParseMoney(QStringLiteral("1 234 567,89"), &m));
    EXPECT_EQ(m.kopecks(), 123456789);
    // A rate is not an amount, so a tax text can't pass for money.
    EXPECT_FALSE(ParseMoney(QStringLiteral("0%"), &m));
    // The arguments are the kind, whether transfer documents are doubled, and the tax; a taxed
    // transfer document becomes two elements, also at the rate "0%".
    EXPECT_EQ(DocumentElements(4, true, QStringLiteral("20")).size(), 2);
    EXPECT_EQ(DocumentElements(4, true, QStringLiteral("0%")).size(), 2);
    EXPECT_EQ(DocumentElements(4, true, QStringLiteral("0")).size(), 1);
    // With doubling on, the lone act of an untaxed transfer document carries no mark, which is why
    // it reads back as kind 3; with doubling off the mark is set and it reads back as kind 4.
    EXPECT_FALSE(DocumentElements(4, true, QStringLiteral("0")).first().transferMark);
    EXPECT_TRUE(DocumentElements(4, false, QStringLiteral("20")).first().transferMark);
}
