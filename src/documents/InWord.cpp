/*
 * Turns an amount of money into words by cutting it into groups of three digits and picking each
 * word by position from lists of lines "Name=item;item". The list is replaced as a whole, either
 * by the built-in one or by a file that passed the completeness check, so the wording code can
 * rely on its entries. Setters that change the amount, comma, gender or separator end in one
 * rebuild, which stores the text and passes it to the target if one is set. The date methods read
 * the same list but take no part in that rebuild.
 */
#include "documents/InWord.h"

#include "documents/DocRoutines.h"
#include "platform/ini/Windows1251.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace kv {

namespace {

const char* const kClassName = "TInWord";

// The values index the array of unit names in triad, so the order of the two must stay the same.
enum Kind { KindCurrency = 0, KindThousands = 1, KindMillions = 2, KindMilliards = 3 };

// The entries the words of an amount need, with their least count of items.
struct Required {
    const char* name;
    int items;
};
// Cop, Comma, CurrencyMale and the months and weekdays are not required: a file without them still
// loads, and the methods that read them work with an empty item.
constexpr Required kRequired[] = {{"One", 12}, {"Ten", 10},     {"Twen", 8}, {"Hndr", 9},
                                  {"Thou", 3}, {"Mill", 3},     {"Bill", 3}, {"Currency", 3}};

// Accepts CRLF, LF and lone CR line ends. CRLF is replaced first, or each such pair would become
// two line ends. Only one empty line at the end is dropped, the one a final line end leaves.
QStringList splitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The value of the first line of that name; nullopt when there is none.
std::optional<QString> entry(const QStringList& list, const QString& name)
{
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

// Numbers below 1 and past the end give an empty string, which triad relies on: a zero digit asks
// for item 0 and adds nothing. An item that is present but blank gives a single blank, so callers
// testing for emptiness trim the result first.
QString itemOf(const QStringList& list, const QString& name, int n, QChar separator)
{
    if (n < 1)
        return {};
    const std::optional<QString> value = entry(list, name);
    if (!value)
        return {};
    const QStringList items = value->split(separator);
    if (n > items.size())
        return {};
    return items[n - 1].trimmed() + u' ';
}

// Whether the file holds every entry the words need.
bool complete(const QStringList& list, QChar separator)
{
    for (const Required& r : kRequired)
        for (int i = 1; i <= r.items; ++i)
            if (itemOf(list, QString::fromUtf8(r.name), i, separator).trimmed().isEmpty())
                return false;
    return true;
}

// "Одна тысяча ..." from "одна тысяча ...".
QString capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

}  // namespace

QStringList TInWord::DefaultList()
{
    return {
        QStringLiteral("One=один;два;три;четыре;пять;шесть;семь;восемь;девять;одна;две;ноль"),
        QStringLiteral("Ten=десять;одиннадцать;двенадцать;тринадцать;четырнадцать;пятнадцать;шестнадцать;"
                       "семнадцать;восемнадцать;девятнадцать"),
        QStringLiteral("Twen=двадцать;тридцать;сорок;пятьдесят;шестьдесят;семьдесят;восемьдесят;девяносто"),
        QStringLiteral("Hndr=сто;двести;триста;четыреста;пятьсот;шестьсот;семьсот;восемьсот;девятьсот"),
        QStringLiteral("Thou=тысяча;тысячи;тысяч"),
        QStringLiteral("Mill=миллион;миллиона;миллионов"),
        QStringLiteral("Bill=миллиард;миллиарда;миллиардов"),
        QStringLiteral("Currency=рубль;рубля;рублей"),
        QStringLiteral("CurrencyMale=1"),
        QStringLiteral("Cop=копейка;копейки;копеек"),
        QStringLiteral("Comma=,"),
        QStringLiteral("Month1=Января;Февраля;Марта;Апреля;Мая;Июня;Июля;Августа;Сентября;Октября;Ноября;Декабря"),
        QStringLiteral("Month2=Январь;Февраль;Март;Апрель;Май;Июнь;Июль;Август;Сентябрь;Октябрь;Ноябрь;Декабрь"),
        QStringLiteral("DayOfWeek=воскресенье;понедельник;вторник;среда;четверг;пятница;суббота"),
    };
}

TInWord::TInWord()
{
    SetDefList();
}

void TInWord::SetDefList()
{
    m_list = DefaultList();
}

QString TInWord::Item(const QString& name, int n) const
{
    return itemOf(m_list, name, n, m_separator);
}

// The new list is checked before it replaces the old one. Gender and comma are then read from it,
// so a file without CurrencyMale makes the unit feminine and one without Comma leaves no text
// before the fraction's blank.
void TInWord::LoadFromData(const QByteArray& data)
{
    const QStringList list = splitLines(DecodeLegacyText(data));
    if (!complete(list, m_separator)) {
        SetDefList();
        throw InWordError(QStringLiteral("Это не файл поддержки языка!\n") + QString::fromUtf8(kClassName));
    }
    m_list = list;
    // The letter M stands here twice, once Cyrillic and once Latin, because the two look alike in
    // a language file but compare as different.
    static const QStringList yes = {QStringLiteral("YES"), QStringLiteral("Y"),  QStringLiteral("T"),
                                    QStringLiteral("TRUE"), QStringLiteral("ДА"), QStringLiteral("Д"),
                                    QStringLiteral("М"),   QStringLiteral("M"),  QStringLiteral("1")};
    m_male = yes.contains(Item(QStringLiteral("CurrencyMale"), 1).trimmed().toUpper());
    m_comma = Item(QStringLiteral("Comma"), 1).trimmed();
    rebuild();
}

void TInWord::LoadFromFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        SetDefList();
        throw InWordError(QStringLiteral("Файл %1 не найден!\n%2").arg(AFileName, QString::fromUtf8(kClassName)));
    }
    // A language file is a few dozen lines: a larger file is no such file,
    // and is not read whole.
    if (f.size() > kMaxLanguageFileBytes) {
        SetDefList();
        throw InWordError(QStringLiteral("Это не файл поддержки языка!\n") + QString::fromUtf8(kClassName));
    }
    // The read is bounded as well, so a file that grows after the size test still cannot be read
    // whole.
    LoadFromData(f.read(kMaxLanguageFileBytes + 1));
}

void TInWord::SaveToFile(const QString& AFileName) const
{
    QFile f(AFileName);
    const QByteArray data = (m_list.join(u'\n') + u'\n').toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw InWordError(QStringLiteral("%1\nОшибка записи файла %2").arg(QString::fromUtf8(kClassName), AFileName));
}

void TInWord::setFileName(const QString& name)
{
    if (name.compare(m_fileName, Qt::CaseInsensitive) == 0)
        return;
    m_fileName = name;
    // A missing file throws here, before LoadFromFile could put the built-in list in place, so the
    // list in use stays as it was.
    if (!QFileInfo::exists(name))
        throw InWordError(QStringLiteral("Файл %1 не найден!").arg(name));
    LoadFromFile(name);
}

void TInWord::setComma(const QString& comma)
{
    const QString c = comma.trimmed();
    if (c == m_comma)
        return;
    m_comma = c;
    rebuild();
}

QString TInWord::CurrencyName() const
{
    return Item(QStringLiteral("Currency"), 1);
}

void TInWord::setMale(bool male)
{
    if (male == m_male)
        return;
    m_male = male;
    // The gender is written back into the list so that SaveToFile keeps it. The first matching
    // line is the one changed, since lookups take the first line of a name; without such a line
    // one is appended.
    for (QString& line : m_list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(QStringLiteral("CurrencyMale"), Qt::CaseInsensitive) == 0) {
            line = QStringLiteral("CurrencyMale=") + (male ? u'1' : u'0');
            rebuild();
            return;
        }
    }
    m_list << QStringLiteral("CurrencyMale=") + (male ? u'1' : u'0');
    rebuild();
}

void TInWord::setSeparator(QChar separator)
{
    if (separator == m_separator)
        return;
    m_separator = separator;
    rebuild();
}

// The new target gets the current text at once through the rebuild. An empty function is allowed
// and turns the notification off.
void TInWord::setTarget(std::function<void(const QString&)> target)
{
    m_target = std::move(target);
    rebuild();
}

void TInWord::setValue(Money value)
{
    const std::int64_t k = value.kopecks();
    // The smallest 64-bit value has no positive counterpart, so negating it would overflow. It
    // becomes the largest value instead, which is above kMaxKopecks and gives asterisks.
    const Money a = k == std::numeric_limits<std::int64_t>::min() ? Money::fromKopecks(std::numeric_limits<std::int64_t>::max())
                    : k < 0                                         ? -value
                                                                    : value;
    if (a == m_value)
        return;
    m_value = a;
    rebuild();
}

void TInWord::setValue(double value)
{
    setValue(RoundToMoney(value));
}

QString TInWord::GetInWord(Money AValue)
{
    setValue(AValue);
    return m_text;
}

// Words one group of 0 to 999 with its unit. An empty group gives nothing, except for the
// currency, whose unit must still follow: 1000 roubles need "рублей" after "одна тысяча".
// Thousands are feminine whatever the currency is.
QString TInWord::triad(int n, int kind) const
{
    if (n == 0 && kind != KindCurrency)
        return {};
    const bool feminine = kind == KindThousands || (kind == KindCurrency && !m_male);
    QString r = Item(QStringLiteral("Hndr"), n / 100);
    int rest = n % 100;
    if (rest >= 20) {
        // Twen starts at twenty, hence the shift: 34 gives item 2, "тридцать", and leaves 4 for
        // the units.
        r += Item(QStringLiteral("Twen"), rest / 10 - 1);
        rest %= 10;
    }
    if (rest >= 10)
        r += Item(QStringLiteral("Ten"), rest - 9);
    else if ((rest == 1 || rest == 2) && feminine)
        r += Item(QStringLiteral("One"), rest + 9);
    else
        r += Item(QStringLiteral("One"), rest);
    static const char* const names[] = {"Currency", "Thou", "Mill", "Bill"};
    const QString unit = QString::fromUtf8(names[kind]);
    // The teens keep their rest of 10 to 19 and so take the third form: 11 gives "рублей", while
    // 21 was reduced to 1 and gives "рубль".
    r += Item(unit, rest == 1 ? 1 : (rest >= 2 && rest <= 4) ? 2 : 3);
    return r;
}

// For 123450 kopecks the groups are 1 thousand and 234, the fraction is 50, and the text is "Одна
// тысяча двести тридцать четыре рубля, 50 копеек". The limit keeps the milliards at 999 or less,
// so each group fits both an int and the hundreds list.
void TInWord::rebuild()
{
    QString t;
    const std::int64_t kopecks = m_value.kopecks();
    if (kopecks > kMaxKopecks) {
        t = QString(18, u'*');
    } else {
        std::int64_t whole = kopecks / 100;
        const int fraction = int(kopecks % 100);
        if (whole == 0) {
            t = Item(QStringLiteral("One"), 12);
        } else {
            t = triad(int(whole / 1000000000), KindMilliards) + triad(int(whole % 1000000000 / 1000000), KindMillions)
                + triad(int(whole % 1000000 / 1000), KindThousands);
            whole %= 1000;
        }
        t += triad(int(whole), KindCurrency);
        if (!Item(QStringLiteral("Cop"), 1).trimmed().isEmpty()) {
            // Up to 20 the number itself picks the form, so 11 to 14 take the third; above that
            // the last digit decides, 21 giving "копейка" and 50 giving "копеек".
            const int k = fraction <= 20 ? fraction : fraction % 10;
            // Trimming removes the blank after the unit, so that the comma text stands right
            // behind the word.
            t = t.trimmed() + m_comma + u' ' + QStringLiteral("%1 ").arg(fraction, 2, 10, QChar(u'0'))
                + Item(QStringLiteral("Cop"), k == 1 ? 1 : (k >= 2 && k <= 4) ? 2 : 3);
        }
        t = capitalised(t.trimmed());
    }
    m_text = t;
    if (m_target)
        m_target(m_text);
}

QString TInWord::GetMonth(const QDate& D, bool Nominative) const
{
    if (!D.isValid())
        return {};
    return Item(Nominative ? QStringLiteral("Month2") : QStringLiteral("Month1"), D.month()).trimmed();
}

QString TInWord::GetDate(const QDate& D) const
{
    if (!D.isValid())
        return {};
    // The words of a language file go in as they are ("%" included).
    const QString raw = QString::number(D.day()) + u' ' + GetMonth(D, false).toLower() + u' '
                        + QStringLiteral("%1").arg(D.year(), 4, 10, QChar(u'0'));
    // Runs of blanks and control characters become one blank, none before
    // a punctuation mark.
    const QString t = raw.trimmed();
    QString out;
    bool pendingBlank = false;
    for (const QChar c : t) {
        // Only codes up to 32 count as blanks here; a no-break space in a language file's month
        // name stays as it is.
        if (c.unicode() <= 32) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !QStringLiteral("!,.;?").contains(c))
            out += u' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

QString TInWord::GetDayOfWeek(const QDate& D) const
{
    if (!D.isValid())
        return {};
    // Qt numbers the days from Monday as 1 to Sunday as 7, while the list begins with Sunday: 7
    // gives item 1 and Monday gives item 2.
    return Item(QStringLiteral("DayOfWeek"), D.dayOfWeek() % 7 + 1);
}

}  // namespace kv
