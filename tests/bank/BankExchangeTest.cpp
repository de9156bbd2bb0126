// The exchange files of the bank's program: statements read for either
// side (sections, keys within their own section, unknown keys, encodings,
// broken files refused with their line), the amounts written, and payment
// orders written byte for byte as the golden file holds them and read back
// unchanged.
#include "bank/BankExchange.h"
#include "finance/PaymentPurpose.h"
#include "platform/ini/Windows1251.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::bank;

namespace {

// Ends the last line with CR LF too, so list position i is line i + 1 of the file. The tests that
// expect an error at a given line count on that.
QByteArray cp1251(const QStringList& lines)
{
    return toWindows1251(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

const QStringList kHeader = {QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.03"),
                             QStringLiteral("Кодировка=Windows"), QStringLiteral("Отправитель=Бухгалтерия"),
                             QStringLiteral("Получатель=Банк"), QStringLiteral("ДатаСоздания=18.03.2023"),
                             QStringLiteral("ВремяСоздания=9:05:00"), QStringLiteral("РасчСчет=40702810900000001234"),
                             QStringLiteral("СекцияРасчСчет"), QStringLiteral("ДатаНачала=17.03.2023"),
                             QStringLiteral("НачальныйОстаток=1000.00"), QStringLiteral("КонецРасчСчет")};

// The keys go in as given, between the opening line that carries the kind and the closing line.
// Order and repeats are thus the caller's, which the tests on name keys and repeated purpose lines
// rely on.
QStringList section(const QString& kind, const QStringList& keys)
{
    return QStringList{QStringLiteral("СекцияДокумент=") + kind} + keys + QStringList{QStringLiteral("КонецДокумента")};
}

// The golden file holds these values byte for byte, so a change here needs the same change there.
// The two orders differ where the writer has a choice to make: whole and broken sums, an empty and
// a filled KPP, a bank name without a comma and one with two.
PaymentOrderFile sampleFile()
{
    PaymentOrderFile f;
    f.created = QDate(2023, 3, 20);
    f.createdTime = QTime(9, 5, 7);
    f.periodFrom = QDate(2023, 3, 1);
    f.periodTo = QDate(2023, 3, 31);
    // Filled by position: account, INN, KPP, short name, full name, bank, BIK, correspondent
    // account. The blanks in the account, the empty KPP and the comma in the bank name each drive
    // a check on the written lines further down.
    f.payer = {QStringLiteral("407 028 109 000 000 01234"), QStringLiteral("7701234567"), QString(), QStringLiteral("ООО «Вектор»"),
               QString(), QStringLiteral("ПАО «Банк Столица», г. Москва"), QStringLiteral("044525000"),
               QStringLiteral("30101810400000000225")};
    PaymentOrderRecord a;
    a.number = QStringLiteral("17");
    a.date = QDate(2023, 3, 21);
    a.amount = Money::fromKopecks(150000);
    a.recipient = {QStringLiteral("40802810100000000001"), QStringLiteral("772812345678"), QString(), QStringLiteral("ИП Сидоров"),
                   QStringLiteral("Индивидуальный предприниматель Сидоров Сергей"), QStringLiteral("АО «Народный банк»"),
                   QStringLiteral("044525999"), QStringLiteral("30101810000000000999")};
    a.purpose = QStringLiteral("Оплата по счету № 5 от 01.03.2023 за транспортные услуги, сумма 1500-00, без налога (НДС).");
    PaymentOrderRecord b = a;
    b.number = QStringLiteral("18");
    b.amount = Money::fromKopecks(150050);
    b.recipient.inn = QStringLiteral("7729000001");
    b.recipient.kpp = QStringLiteral("772901001");
    b.recipient.shortName = QStringLiteral("ООО \"Груз\"");
    b.recipient.fullName = QStringLiteral("Общество \"Груз\"");
    b.recipient.bankName = QStringLiteral("Банк Юг, г. Ростов-на-Дону, отделение 5");
    b.purpose = QStringLiteral("Оплата по счетам № 6 от 02.03.2023, № 7 от 03.03.2023 за транспортные услуги, сумма 1500-50, "
                               "в т.ч. НДС (20%) 250-08");
    f.orders = {a, b};
    return f;
}

}  // namespace

TEST(BankExchange, ReadsTheRowsOfEachSide)
{
    // Sections one and four are payment orders, the second a memorial order, the third a payment
    // demand. The client side is expected to give rows for one and four, the worker side for one,
    // two and four; neither takes the third. The blanks around the INN and the unknown key are
    // there to be dropped without an error.
    const QStringList lines = kHeader
        + section(QStringLiteral("Платежное поручение"),
                  {QStringLiteral("Номер=101"), QStringLiteral("Дата=17.03.2023"), QStringLiteral("Сумма=1234.56"),
                   QStringLiteral("ПлательщикСчет=40702810000000000001"), QStringLiteral("Плательщик=ИНН 7712345678 АО \"Север\""),
                   QStringLiteral("ПлательщикИНН= 7712345678 "), QStringLiteral("Плательщик1=АО \"Север\""),
                   QStringLiteral("Получатель=ИНН 7701234567 ООО «Вектор»"), QStringLiteral("ПолучательИНН=7701234567"),
                   QStringLiteral("Получатель1=ООО «Вектор»"), QStringLiteral("НазначениеПлатежа=A"),
                   QStringLiteral("НазначениеПлатежа1=B"), QStringLiteral("НазначениеПлатежа2=C"),
                   QStringLiteral("НовыйКлючБанка=что угодно")})
        + section(QStringLiteral("Мемориальный ордер"),
                  {QStringLiteral("Номер=7"), QStringLiteral("Дата=17.03.2023"), QStringLiteral("ДатаСписано=18.03.2023"),
                   QStringLiteral("Сумма=500"), QStringLiteral("Получатель1=Банк"), QStringLiteral("Получатель=ИНН 7700000001 Банк ПАО")})
        + section(QStringLiteral("Платежное требование"), {QStringLiteral("Номер=9"), QStringLiteral("Сумма=1")})
        + section(QStringLiteral("Платежное поручение"),
                  {QStringLiteral("Номер=102"), QStringLiteral("Дата=18.03.2023"), QStringLiteral("ДатаСписано="),
                   QStringLiteral("Сумма=99,5"), QStringLiteral("Плательщик1=ИП Орлов"),
                   QStringLiteral("Плательщик=ИНН 501 ИП Орлов О.О.")})
        + QStringList{QStringLiteral("КонецФайла")};

    const Statement client = ReadStatement(cp1251(lines), Side::Client);
    ASSERT_TRUE(client.isStatement);
    EXPECT_EQ(client.createdDate, QStringLiteral("18.03.2023"));
    EXPECT_EQ(client.createdTime, QStringLiteral("9:05:00"));
    ASSERT_EQ(client.rows.size(), 2);
    // Where a section has both name keys, the one that stands last gives the name. In section one
    // that is "Плательщик1=", in section four "Плательщик=", whose "ИНН 501" stays part of the
    // name. The numbered purpose lines replace the plain one: "A" is gone, and "B" and "C" are
    // joined by a blank.
    const StatementRow& a = client.rows[0];
    EXPECT_EQ(a.number, QStringLiteral("101"));
    EXPECT_EQ(a.amount, Money::fromKopecks(123456));
    EXPECT_EQ(a.inn, QStringLiteral("7712345678"));
    EXPECT_EQ(a.name, QStringLiteral("АО \"Север\""));  // the name after "Плательщик=" wins
    EXPECT_EQ(a.purpose, QStringLiteral("B C"));
    const StatementRow& b = client.rows[1];
    EXPECT_EQ(b.date, QStringLiteral("18.03.2023"));     // an empty written-off date keeps "Дата="
    EXPECT_EQ(b.amount, Money::fromKopecks(9950));       // a comma reads as a point
    EXPECT_EQ(b.name, QStringLiteral("ИНН 501 ИП Орлов О.О."));
    EXPECT_TRUE(b.inn.isEmpty());                        // never the previous section's INN
    EXPECT_TRUE(b.purpose.isEmpty());                    // nor its purpose

    // The same bytes, now read for the recipient's keys. Row 1 takes the written-off date over a
    // "Дата=" of the 17th, and "Получатель=", standing after "Получатель1=", gives its name.
    const Statement worker = ReadStatement(cp1251(lines), Side::Worker);
    ASSERT_EQ(worker.rows.size(), 3);
    EXPECT_EQ(worker.rows[0].name, QStringLiteral("ООО «Вектор»"));
    EXPECT_EQ(worker.rows[1].number, QStringLiteral("7"));               // the memorial order
    EXPECT_EQ(worker.rows[1].date, QStringLiteral("18.03.2023"));        // written off
    EXPECT_EQ(worker.rows[1].amount, Money::fromKopecks(50000));         // a whole number
    EXPECT_EQ(worker.rows[1].name, QStringLiteral("ИНН 7700000001 Банк ПАО"));
}

// A file that repeats the purpose's second line gives no longer a purpose
// than its two lines can hold.
TEST(BankExchange, ARepeatedSecondPurposeLineStaysWithinTwoLines)
{
    // Each line is as long as a value may be, so the expected purpose is 255 + 1 + 255 = 511
    // characters. Were each repeat appended with a blank, the three second lines would make it 255
    // + 3 * 256 = 1023.
    const QString first(255, QChar(u'а')), second(255, QChar(u'б'));
    const QStringList lines = kHeader
        + section(QStringLiteral("Платежное поручение"),
                  {QStringLiteral("Номер=101"), QStringLiteral("Дата=17.03.2023"), QStringLiteral("Сумма=10"),
                   QStringLiteral("НазначениеПлатежа1=") + first, QStringLiteral("НазначениеПлатежа2=") + second,
                   QStringLiteral("НазначениеПлатежа2=") + second, QStringLiteral("НазначениеПлатежа2=") + second})
        + QStringList{QStringLiteral("КонецФайла")};
    const Statement st = ReadStatement(cp1251(lines), Side::Client);
    ASSERT_EQ(st.rows.size(), 1);
    EXPECT_EQ(st.rows[0].purpose, first + u' ' + second);
}

TEST(BankExchange, EncodingsAndOddFiles)
{
    const QStringList lines = kHeader
        + section(QStringLiteral("Платежное поручение"),
                  {QStringLiteral("Номер=1"), QStringLiteral("Дата=17.03.2023"), QStringLiteral("Сумма=10.00"),
                   QStringLiteral("Плательщик1=ООО Ёлка")})
        + QStringList{QStringLiteral("КонецФайла")};
    const QString text = lines.join(QStringLiteral("\n"));  // bare line feeds are read as well
    // The byte order mark is what lets these two encodings be told from windows-1251; UTF-8
    // without it is refused in the next test. Each encoder is used once, as the mark goes only
    // before the first text it encodes.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    for (const QByteArray& bytes : {QByteArray(utf8.encode(text)), QByteArray(utf16.encode(text)), toWindows1251(text)}) {
        const Statement st = ReadStatement(bytes, Side::Client);
        ASSERT_EQ(st.rows.size(), 1);
        EXPECT_EQ(st.rows[0].name, QStringLiteral("ООО Ёлка"));
    }
    // No statement: no rows, no identity, no error.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello\r\n"), toWindows1251(QStringLiteral("КонецФайла"))}) {
        const Statement st = ReadStatement(bytes, Side::Client);
        EXPECT_FALSE(st.isStatement);
        EXPECT_FALSE(st.hasIdentity());
        EXPECT_TRUE(st.rows.isEmpty());
    }
    // Without a creation time there is no identity.
    const Statement noTime = ReadStatement(cp1251({QStringLiteral("1CClientBankExchange"), QStringLiteral("ДатаСоздания=18.03.2023")}),
                                           Side::Client);
    EXPECT_TRUE(noTime.isStatement);
    EXPECT_FALSE(noTime.hasIdentity());
    // A long value is cut to 255 characters; control characters go.
    const Statement longOne = ReadStatement(
        cp1251(kHeader + section(QStringLiteral("Платежное поручение"),
                                 {QStringLiteral("Дата=17.03.2023"), QStringLiteral("Сумма=1"),
                                  QStringLiteral("НазначениеПлатежа=") + QString(300, u'я'),
                                  QStringLiteral("Плательщик1=А\x01Б")})),
        Side::Client);
    // The section has no number and the file no end marker, and a row still comes out. In the name
    // literal the Cyrillic letter ends the \x01 escape; a Latin B there would be read as one more
    // hex digit.
    ASSERT_EQ(longOne.rows.size(), 1);
    EXPECT_EQ(longOne.rows[0].purpose.size(), 255);
    EXPECT_EQ(longOne.rows[0].name, QStringLiteral("АБ"));
}

TEST(BankExchange, AStatementInUtf8WithoutAByteOrderMarkIsRefusedNotReadAsEmpty)
{
    // Saved by an editor in UTF-8 without a mark: read as windows-1251 none
    // of its keys would be found, and the window would show an empty list.
    const QStringList lines = kHeader
        + section(QStringLiteral("Платежное поручение"),
                  {QStringLiteral("Номер=1"), QStringLiteral("Дата=17.03.2023"), QStringLiteral("Сумма=10.00"),
                   QStringLiteral("Плательщик1=ООО Ёлка")})
        + QStringList{QStringLiteral("КонецФайла")};
    const QByteArray utf8 = QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    try {
        ReadStatement(utf8, Side::Client);
        ADD_FAILURE() << "not refused";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 2);  // the first line that is not plain Latin
        EXPECT_TRUE(e.text().contains(QStringLiteral("UTF-8")));
    }
    // A statement of plain Latin letters alone is the same in either code.
    EXPECT_TRUE(ReadStatement(QByteArray("1CClientBankExchange\r\nVersion=1.03\r\n"), Side::Client).isStatement);
    // A windows-1251 statement is read as before.
    EXPECT_EQ(ReadStatement(cp1251(lines), Side::Client).rows.size(), 1);
}

namespace {

// The DOS code page (CP866) of the format's "Кодировка=DOS": Cyrillic
// letters only, as the statements hold them.
QByteArray cp866(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        // Capitals and "а" to "п" form one run, 0x410-0x43F to 0x80-0xAF; "р" to "я" go on only at
        // 0xE0, since the code page has box-drawing characters in between. So "п" (0x43F) gives
        // 0xAF and "р" (0x440) gives 0xE0. "Ё" and "ё" stand outside both runs.
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x43F)
            out += char(0x80 + (u - 0x410));
        else if (u >= 0x440 && u <= 0x44F)
            out += char(0xE0 + (u - 0x440));
        else if (u == 0x401)
            out += char(0xF0);
        else if (u == 0x451)
            out += char(0xF1);
        else
            out += '?';
    }
    return out;
}

}  // namespace

TEST(BankExchange, AStatementInTheDosCodePageIsRefusedNotReadAsEmpty)
{
    QStringList lines = kHeader;
    // The key alone does not decide: the same lines, still saying DOS, are read without error at
    // the end of the test when their bytes are windows-1251. It is the bytes that the reader must
    // recognise.
    lines[2] = QStringLiteral("Кодировка=DOS");
    lines += section(QStringLiteral("Платежное поручение"),
                     {QStringLiteral("Номер=1"), QStringLiteral("Дата=17.03.2023"), QStringLiteral("Сумма=10.00"),
                      QStringLiteral("Плательщик1=ООО Ёлка")});
    lines << QStringLiteral("КонецФайла");
    const QByteArray dos = cp866(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    for (const Side side : {Side::Client, Side::Worker}) {
        try {
            ReadStatement(dos, side);
            ADD_FAILURE() << "not refused";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.line(), 2);
            EXPECT_TRUE(e.text().contains(QStringLiteral("DOS"))) << e.text().toStdString();
        }
    }
    // The same statement in windows-1251 is read.
    EXPECT_EQ(ReadStatement(cp1251(lines), Side::Client).rows.size(), 1);
}

TEST(BankExchange, ABrokenFileIsRefusedWithItsLine)
{
    struct Case {
        const char* what;
        QStringList body;  // after the 12 header lines
        int line;
    };
    const QString open = QStringLiteral("СекцияДокумент=Платежное поручение");
    const QString close = QStringLiteral("КонецДокумента");
    const QList<Case> cases = {
        {"a section never closed", {open, QStringLiteral("Сумма=1")}, 13},
        {"a section opened inside another", {open, QStringLiteral("Сумма=1"), open}, 15},
        {"an end outside a section", {close}, 13},
        {"a line without =", {open, QStringLiteral("Сумма=1"), QStringLiteral("мусор"), close}, 15},
        {"an amount that is no number", {open, QStringLiteral("Сумма=12р"), close}, 14},
        {"no amount", {open, QStringLiteral("Номер=1"), close}, 13},
        {"the file ends inside a section", {open, QStringLiteral("Сумма=1"), QStringLiteral("КонецФайла")}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadStatement(cp1251(kHeader + c.body), Side::Client);
            ADD_FAILURE() << "not refused";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    // A section of a kind the side does not take is checked all the same.
    EXPECT_THROW(ReadStatement(cp1251(kHeader + QStringList{QStringLiteral("СекцияДокумент=Платежное требование"), QStringLiteral("x")}),
                               Side::Client),
                 StatementError);
}

TEST(BankExchange, AmountsAsWritten)
{
    // A whole sum keeps two zeros, otherwise a last zero goes: 150050 gives "1500.5", while 5
    // keeps the zero in front of it as "0.05".
    const QList<std::pair<std::int64_t, const char*>> cases = {
        {150000, "1500.00"}, {150050, "1500.5"}, {123456, "1234.56"}, {5, "0.05"}, {0, "0.00"}, {-150, "-1.5"}};
    for (const auto& [k, text] : cases)
        EXPECT_EQ(FormatSumPoint(Money::fromKopecks(k)), QString::fromUtf8(text)) << k;
    EXPECT_EQ(FormatSumDash(Money::fromKopecks(120000)), QStringLiteral("1200-00"));
    EXPECT_EQ(FormatSumDash(Money::fromKopecks(20005)), QStringLiteral("200-05"));
}

TEST(BankExchange, PaymentOrdersMatchTheGoldenFile)
{
    const QByteArray bytes = ExchangeFileBytes(PaymentOrderLines(sampleFile()));
    QFile golden(QStringLiteral(KV_BANK_DATA "/payment_orders.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    // The checks after this one restate single rules of the format. When the byte comparison fails
    // they still run and narrow down which rule broke.
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("\r\n\r\n"));
    const QString text = fromWindows1251(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nСумма=1500.00\r\n")));
    // A bank name is cut at its first comma, and the blank after it is dropped. Later commas stay
    // in the second part, as the Rostov bank shows.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nПлательщикБанк1=ПАО «Банк Столица»\r\nПлательщикБанк2=г. Москва\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nПолучательБанк1=Банк Юг\r\nПолучательБанк2=г. Ростов-на-Дону, отделение 5\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nПлательщикКПП=0\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nПлательщикСчет=40702810900000001234\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nРасчСчет=407 028 109 000 000 01234\r\n")));
}

TEST(BankExchange, WhatTheWriterWritesTheReaderReadsBack)
{
    const PaymentOrderFile f = sampleFile();
    const QByteArray bytes = ExchangeFileBytes(PaymentOrderLines(f));
    const Statement payer = ReadStatement(bytes, Side::Client);
    const Statement recipient = ReadStatement(bytes, Side::Worker);
    EXPECT_EQ(payer.createdDate, QStringLiteral("20.03.2023"));
    EXPECT_EQ(payer.createdTime, QStringLiteral("9:05:07"));
    ASSERT_EQ(payer.rows.size(), f.orders.size());
    ASSERT_EQ(recipient.rows.size(), f.orders.size());
    for (int i = 0; i < f.orders.size(); ++i) {
        const PaymentOrderRecord& r = f.orders[i];
        // Number, date, amount and purpose do not depend on the side, so both rows are held
        // against the same order. The writer puts no written-off date into a section, so the row's
        // date comes from "Дата=".
        for (const StatementRow& row : {payer.rows[i], recipient.rows[i]}) {
            EXPECT_EQ(row.number, r.number);
            EXPECT_EQ(row.date, r.date.toString(QStringLiteral("dd.MM.yyyy")));
            EXPECT_EQ(row.amount, r.amount);
            EXPECT_EQ(row.purpose, r.purpose);
        }
        // The payer is read back by the short name and the recipient by the full one, because the
        // writer puts those in the "1" keys, after the combined line of INN and name. The
        // recipients' two names differ in this sample, so a mix-up shows.
        EXPECT_EQ(payer.rows[i].inn, f.payer.inn);
        EXPECT_EQ(payer.rows[i].name, f.payer.shortName);
        EXPECT_EQ(recipient.rows[i].inn, r.recipient.inn);
        EXPECT_EQ(recipient.rows[i].name, r.recipient.fullName);
    }
}

// A name with a letter the code page lacks (a Kazakh "Ә", a zero-width
// space pasted with it): the file carries a question mark in its place and
// no control character that a bank's program could take for the end of the
// file; every payment order after it is read back.
TEST(BankExchange, ACharacterTheCodePageLacksIsWrittenAsAQuestionMark)
{
    PaymentOrderFile f = sampleFile();
    f.orders[0].recipient.fullName = QStringLiteral("ТОО Әлем") + QChar(0x200B);
    bool lossless = true;
    const QByteArray bytes = ExchangeFileBytes(PaymentOrderLines(f), &lossless);
    EXPECT_FALSE(lossless);
    // A char may be signed, and a Cyrillic byte such as 0xC0 would then be negative and fail the
    // comparison without the cast.
    for (const char c : bytes)
        EXPECT_TRUE(quint8(c) >= 0x20 || c == '\r' || c == '\n') << "control byte " << int(quint8(c));
    EXPECT_TRUE(fromWindows1251(bytes).contains(QStringLiteral("\r\nПолучатель1=ТОО ?лем?\r\n")));
    const Statement back = ReadStatement(bytes, Side::Worker);
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[1].number, QStringLiteral("18"));
}
