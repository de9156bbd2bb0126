/*
 * Reads bank statements into rows and builds the text of payment orders in the same key=value line
 * format. For reading, the bytes are decoded, the first line is checked for the exchange mark,
 * foreign encodings are refused, and then one pass over the lines collects each payment section
 * into a Section and turns it into a StatementRow at its end line. A fault inside the sections
 * throws StatementError, so the caller gets either the whole statement or none of it. For writing,
 * PaymentOrderLines makes the lines and ExchangeFileBytes joins and encodes them; the two
 * directions share the section marks and the cleaning of values.
 */
#include "bank/BankExchange.h"

#include "documents/DocRoutines.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/Windows1251.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace kv::bank {

using db::LeftText;
using db::WithoutControlCharacters;

namespace {

// The "=" belongs to the mark: what follows it on the line is the kind of document, which
// accepted() compares.
const QString kSection = QStringLiteral("СекцияДокумент=");
const QString kSectionEnd = QStringLiteral("КонецДокумента");
const QString kAccountSection = QStringLiteral("СекцияРасчСчет");
const QString kAccountSectionEnd = QStringLiteral("КонецРасчСчет");
const QString kFileEnd = QStringLiteral("КонецФайла");
const QString kPaymentOrder = QStringLiteral("Платежное поручение");
const QString kMemorialOrder = QStringLiteral("Мемориальный ордер");

// A value as the program keeps it: one line, at most 255 characters.
QString valueOf(const QString& line, qsizetype keyLength)
{
    // keyLength counts the "=" too, so the value starts right after it. The cut to 255 comes
    // before the callers trim, so leading blanks use up part of that room.
    return LeftText(WithoutControlCharacters(line.mid(keyLength), false), 255);
}

// A payment order counts for both sides, a memorial order only for the outgoing payments to
// performers. The comparison is exact, so a section of another kind is read through but yields no
// row.
bool accepted(const QString& kind, Side side)
{
    return kind == kPaymentOrder || (side == Side::Worker && kind == kMemorialOrder);
}

// The keys of one payment section; every section starts empty.
struct Section {
    // Kept so that an amount that is no number is reported at its own line and not at the
    // section's end.
    int amountLine = 0;
    QString number, date, writtenOff, amount, inn, name, purpose;
    // Tells a section without a "Сумма=" line from one whose line is there with a bad value; the
    // two give different messages and line numbers.
    bool seenAmount = false;
};

// Text in the DOS code page (CP866), the format's other "Кодировка":
// Cyrillic letters only, as the keys hold them.
QByteArray dosBytes(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The code page holds these letters in two runs: А to п lie at 0x80 to 0xAF, р to я at
        // 0xE0 to 0xEF. "К" (U+041A) becomes 0x8A and "р" (U+0440) becomes 0xE0. Other characters
        // pass as one byte, which is right only for ASCII such as the "=" of the keys.
        if (u >= 0x410 && u <= 0x43F)
            out += char(0x80 + (u - 0x410));
        else if (u >= 0x440 && u <= 0x44F)
            out += char(0xE0 + (u - 0x440));
        else
            out += char(u);
    }
    return out;
}

// A statement is windows-1251 unless a byte-order mark says otherwise. A
// file in UTF-8 without the mark, or in the DOS code page, would read as
// windows-1251 with none of its keys found, an empty statement; such a
// file is refused instead, naming its first line that is not plain Latin.
// (Russian text in windows-1251 is never valid UTF-8: its letters are lead
// bytes followed by letters, not by continuation bytes; and the keys in the
// DOS code page read in windows-1251 are no Russian words.)
void refuseOtherEncodings(const QByteArray& bytes)
{
    // A byte-order mark settles the encoding, and DecodeExchangeText follows it, so there is
    // nothing to refuse.
    if (QStringConverter::encodingForData(bytes))
        return;
    // Pure ASCII bytes read the same in all three encodings, so without a byte over 0x7F there is
    // nothing to tell apart.
    const auto nonAscii = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) != 0; });
    if (nonAscii == bytes.cend())
        return;
    const int line = int(std::count(bytes.cbegin(), nonAscii, '\n')) + 1;
    const QString expected = QStringLiteral(", а файл обмена с банком должен быть в кодировке Windows-1251 («Кодировка=Windows»). "
                                            "Выгрузите выписку из банка заново в кодировке Windows");
    // Invalid sequences decode to replacement characters, which encode
    // back to other bytes.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        throw StatementError(line, QStringLiteral("Файл записан в кодировке UTF-8") + expected
                                       + QStringLiteral(" или сохраните файл в кодировке Windows-1251."));
    // Keys that begin a line: a value never holds a line break.
    static const QList<QByteArray> dosKeys = {'\n' + dosBytes(QStringLiteral("Кодировка=")), '\n' + dosBytes(kSection),
                                              '\n' + dosBytes(kFileEnd)};
    for (const QByteArray& key : dosKeys)
        if (bytes.contains(key))
            throw StatementError(line, QStringLiteral("Файл записан в кодировке DOS") + expected + u'.');
}

}  // namespace

QString DecodeExchangeText(const QByteArray& bytes)
{
    // The same detection as in refuseOtherEncodings; the two must agree, or a marked file could be
    // refused or an unmarked one misread.
    if (auto enc = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*enc, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        // The byte-order mark is no part of the text: left in, it would keep the first line from
        // being equal to the exchange mark.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return fromWindows1251(bytes);
}

// Walks the lines with two flags, inDocument and inAccount, which say what section is open. Lines
// are trimmed before they are compared, so indented keys are found too. Line numbers in rows and
// errors count from 1.
Statement ReadStatement(const QByteArray& bytes, Side side)
{
    Statement st;
    QStringList lines = DecodeExchangeText(bytes).split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // This comes before the encoding check, so that any other file is answered with isStatement
    // false and not with an error. The mark is plain ASCII and is found even when the rest is in
    // UTF-8 or the DOS code page.
    if (lines.isEmpty() || lines.first().trimmed() != kExchangeMark)
        return st;
    st.isStatement = true;
    refuseOtherEncodings(bytes);

    const QString dateKey = QStringLiteral("ДатаСоздания="), timeKey = QStringLiteral("ВремяСоздания=");
    // A pass of its own for the identity, which ends as soon as both values are there. The first
    // non-empty value of each key wins; a key with an empty value leaves the place open for a
    // later line.
    for (qsizetype i = 1; i < lines.size() && !st.hasIdentity(); ++i) {
        const QString l = lines[i].trimmed();
        if (l.startsWith(dateKey) && st.createdDate.isEmpty())
            st.createdDate = LeftText(WithoutControlCharacters(l.mid(dateKey.size()), false), 12).trimmed();
        else if (l.startsWith(timeKey) && st.createdTime.isEmpty())
            st.createdTime = LeftText(WithoutControlCharacters(l.mid(timeKey.size()), false), 8).trimmed();
    }

    const bool client = side == Side::Client;
    // The counterparty is the payer of an incoming payment and the recipient of an outgoing one,
    // so the side decides which set of keys fills inn and name.
    const QString innKey = client ? QStringLiteral("ПлательщикИНН=") : QStringLiteral("ПолучательИНН=");
    const QString nameKey = client ? QStringLiteral("Плательщик=") : QStringLiteral("Получатель=");
    const QString name1Key = client ? QStringLiteral("Плательщик1=") : QStringLiteral("Получатель1=");

    bool inDocument = false, inAccount = false, take = false;
    int sectionLine = 0;
    Section s;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const QString l = lines[i].trimmed();
        if (l.isEmpty())
            continue;
        if (l.startsWith(kSection)) {
            if (inDocument)
                throw StatementError(lineNo, QStringLiteral("Новый документ начинается, а документ строки %1 не закончен строкой «КонецДокумента».").arg(sectionLine));
            if (inAccount)
                throw StatementError(lineNo, QStringLiteral("Документ начинается внутри раздела расчетного счета (нет строки «КонецРасчСчет»)."));
            inDocument = true;
            sectionLine = lineNo;
            // Sections of other kinds are still followed to their end line, so their structure is
            // checked as well; take only decides whether a row comes out of them.
            take = accepted(l.mid(kSection.size()).trimmed(), side);
            // Without this reset a key the new section lacks would keep the value of the section
            // before.
            s = Section();
            continue;
        }
        if (l == kSectionEnd) {
            if (!inDocument)
                throw StatementError(lineNo, QStringLiteral("Строка «КонецДокумента» стоит вне документа."));
            inDocument = false;
            if (!take)
                continue;
            StatementRow row;
            row.number = s.number;
            // The day the money was written off goes before the order's own date: with "Дата="
            // 01.02 and "ДатаСписано=" 03.02 the row has date 03.02 and issued 01.02.
            row.date = s.writtenOff.isEmpty() ? s.date : s.writtenOff;
            row.issued = s.date;
            row.amountText = s.amount;
            row.inn = s.inn;
            row.name = s.name;
            row.purpose = s.purpose;
            row.line = lineNo;
            if (!s.seenAmount)
                throw StatementError(sectionLine, QStringLiteral("В документе нет суммы (строки «Сумма=»)."));
            row.amountIsNumber = Money::parse(s.amount, &row.amount);
            // One unreadable amount refuses the whole file; a row is appended only after this
            // check, so every row returned has amountIsNumber true.
            if (!row.amountIsNumber)
                throw StatementError(s.amountLine, QStringLiteral("Сумма «%1» не является числом.").arg(s.amount));
            st.rows.append(row);
            continue;
        }
        if (l == kFileEnd) {
            // The end mark inside an open section leads to the checks after the loop, which name
            // the section that was not closed. Otherwise reading stops here and later lines are
            // not looked at.
            if (inDocument || inAccount)
                break;  // told below
            return st;
        }
        // The mark counts alone or followed by "="; a longer word that merely begins with it does
        // not open an account section.
        if (l == kAccountSection || l.startsWith(kAccountSection + u'=')) {
            if (inDocument)
                throw StatementError(lineNo, QStringLiteral("Раздел расчетного счета начинается внутри документа строки %1.").arg(sectionLine));
            inAccount = true;
            continue;
        }
        if (l == kAccountSectionEnd) {
            inAccount = false;
            continue;
        }
        const qsizetype eq = l.indexOf(u'=');
        // This must come before the check for "=", since lines outside a payment section may be
        // bare words such as the exchange's markers.
        if (!inDocument)
            continue;  // header keys, account sections and markers of no interest
        // A line that begins with "=" has no key and is refused too. This holds for every payment
        // section, also those of kinds the side does not take.
        if (eq <= 0)
            throw StatementError(lineNo, QStringLiteral("Строка документа без знака «=»: «%1».").arg(LeftText(l, 60)));
        // The key keeps its "=", so whole keys are compared: "Плательщик1=" is not taken for
        // "Плательщик=", nor "ДатаСписано=" for "Дата=".
        const QString key = l.left(eq + 1);
        if (key == QStringLiteral("Номер="))
            s.number = valueOf(l, eq + 1).trimmed();
        else if (key == QStringLiteral("Дата="))
            s.date = valueOf(l, eq + 1).trimmed();
        else if (key == QStringLiteral("ДатаСписано="))
            s.writtenOff = valueOf(l, eq + 1).trimmed();
        else if (key == QStringLiteral("Сумма=")) {
            s.amount = valueOf(l, eq + 1).trimmed();
            s.amountLine = lineNo;
            s.seenAmount = true;
        } else if (key == innKey)
            s.inn = valueOf(l, eq + 1).trimmed();
        else if (key == nameKey || key == name1Key)
            s.name = valueOf(l, eq + 1).trimmed();
        else if (key == QStringLiteral("НазначениеПлатежа="))
            s.purpose = valueOf(l, eq + 1).trimmed();
        else if (key == QStringLiteral("НазначениеПлатежа1="))
            s.purpose = valueOf(l, eq + 1).trimmed();
        else if (key == QStringLiteral("НазначениеПлатежа2=")) {
            const QString more = valueOf(l, eq + 1).trimmed();
            // The purpose is its first line and the second: a second line
            // repeated adds on only while the two lines' room lasts.
            if (!more.isEmpty())
                s.purpose = LeftText(s.purpose.isEmpty() ? more : s.purpose + u' ' + more, 2 * 255 + 1);
        }
    }
    // Reached when the lines run out or the end mark came inside a section. A file without
    // "КонецФайла" is accepted as long as its sections are closed.
    if (inDocument)
        throw StatementError(sectionLine, QStringLiteral("Документ не закончен строкой «КонецДокумента»."));
    if (inAccount)
        throw StatementError(int(lines.size()), QStringLiteral("Раздел расчетного счета не закончен строкой «КонецРасчСчет»."));
    return st;
}

Statement ReadStatementFile(const QString& path, Side side)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StatementError(0, QStringLiteral("Файл не открывается: %1").arg(f.errorString()));
    // The file is read whole, since the encoding check needs all bytes before the first row can be
    // taken.
    return ReadStatement(f.readAll(), side);
}

QString FormatSumPoint(Money m)
{
    const std::int64_t k = m.kopecks();
    // The magnitude is taken as unsigned through k + 1, because negating the lowest 64-bit value
    // would overflow.
    const std::uint64_t a = k < 0 ? std::uint64_t(-(k + 1)) + 1 : std::uint64_t(k);
    QString s = (k < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100);
    const int frac = int(a % 100);
    if (frac == 0)
        return s + QStringLiteral(".00");
    // Tens of kopecks are written with one digit and the rest with two: 150050 kopecks give
    // "1500.5", 123405 give "1234.05" and 150000 give "1500.00".
    if (frac % 10 == 0)
        return s + u'.' + QString::number(frac / 10);
    return s + u'.' + QStringLiteral("%1").arg(frac, 2, 10, QChar(u'0'));
}

namespace {

// "Банк, город": the bank and the rest after the first comma.
std::pair<QString, QString> splitBank(const QString& name)
{
    const qsizetype comma = name.indexOf(u',');
    if (comma < 0)
        return {name.trimmed(), QString()};
    // Later commas stay in the second part: "Банк, город, район" gives "Банк" and "город, район".
    // Only this part is cut to 255.
    return {name.left(comma).trimmed(), LeftText(name.mid(comma + 1).trimmed(), 255)};
}

QString clean(const QString& v)
{
    return WithoutControlCharacters(v, false);
}

}  // namespace

// Each list entry becomes one line of the file, so stored texts pass through clean() and account
// numbers and bank codes are reduced to their digits. With no orders the result is the header and
// the end mark alone.
QStringList PaymentOrderLines(const PaymentOrderFile& file)
{
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    QStringList out;
    out << kExchangeMark << QStringLiteral("ВерсияФормата=1.03") << QStringLiteral("Кодировка=Windows")
        << QStringLiteral("Отправитель=Kalvaro") << QStringLiteral("Получатель=Банк Клиент Онлайн")
        << QStringLiteral("ДатаСоздания=") + file.created.toString(dateFormat)
        << QStringLiteral("ВремяСоздания=") + file.createdTime.toString(QStringLiteral("H:mm:ss"))
        << QStringLiteral("ДатаНачала=") + file.periodFrom.toString(dateFormat)
        << QStringLiteral("ДатаКонца=") + file.periodTo.toString(dateFormat)
        << QStringLiteral("РасчСчет=") + clean(file.payer.account) << QStringLiteral("Документ=Платежное поручение");
    const PaymentParty& p = file.payer;
    // The payer is the same for all orders, so its bank is split once before the loop.
    const auto [payerBank1, payerBank2] = splitBank(clean(p.bankName));
    for (const PaymentOrderRecord& r : file.orders) {
        const PaymentParty& to = r.recipient;
        const auto [bank1, bank2] = splitBank(clean(to.bankName));
        const QString purpose = clean(r.purpose);
        out << kSection + kPaymentOrder << QStringLiteral("Номер=") + clean(r.number)
            << QStringLiteral("Дата=") + r.date.toString(dateFormat) << QStringLiteral("Сумма=") + FormatSumPoint(r.amount)
            << QStringLiteral("ПлательщикСчет=") + DigitsOnly(p.account)
            << QStringLiteral("Плательщик=ИНН ") + clean(p.inn) + u' ' + clean(p.shortName)
            << QStringLiteral("ПлательщикИНН=") + clean(p.inn) << QStringLiteral("Плательщик1=") + clean(p.shortName)
            << QStringLiteral("ПлательщикРасчСчет=") + DigitsOnly(p.account) << QStringLiteral("ПлательщикБанк1=") + payerBank1
            << QStringLiteral("ПлательщикБанк2=") + payerBank2 << QStringLiteral("ПлательщикБИК=") + DigitsOnly(p.bik)
            << QStringLiteral("ПлательщикКорсчет=") + DigitsOnly(p.corrAccount)
            << QStringLiteral("ПолучательСчет=") + DigitsOnly(to.account)
            << QStringLiteral("Получатель=ИНН ") + clean(to.inn) + u' ' + clean(to.shortName)
            << QStringLiteral("ПолучательИНН=") + clean(to.inn) << QStringLiteral("ПолучательКПП=") + clean(to.kpp)
            << QStringLiteral("Получатель1=") + clean(to.fullName)
            << QStringLiteral("ПолучательРасчСчет=") + DigitsOnly(to.account) << QStringLiteral("ПолучательБанк1=") + bank1
            << QStringLiteral("ПолучательБанк2=") + bank2 << QStringLiteral("ПолучательБИК=") + DigitsOnly(to.bik)
            << QStringLiteral("ПолучательКорсчет=") + DigitsOnly(to.corrAccount) << QStringLiteral("ВидПлатежа=Электронно")
            << QStringLiteral("ВидОплаты=01")
            << QStringLiteral("ПлательщикКПП=") + (p.kpp.trimmed().isEmpty() ? QStringLiteral("0") : clean(p.kpp))
            << QStringLiteral("Очередность=5") << QStringLiteral("НазначениеПлатежа=") + purpose
            << QStringLiteral("НазначениеПлатежа1=") + purpose << kSectionEnd;
    }
    out << kFileEnd;
    return out;
}

// The last line gets its CR LF as well. The conversion runs over the joined text in one go, so
// lossless speaks for the whole file and not for one line.
QByteArray ExchangeFileBytes(const QStringList& lines, bool* lossless)
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return toWindows1251(text, lossless);
}

}  // namespace kv::bank
