/*
 * Pins the Russian wording of sums, dates and numbers. Money goes through TInWord, which takes its
 * words from a language file or from its built-in list; plain numbers go through NumberInWords,
 * TriadInWords, DecimalToText, IntToText and TNumberAnalyser. Shipped currencies are read from the
 * folder named by KV_PROGRAM_DIR, while lists made up for a case are written to a temporary folder
 * or loaded from memory. Expected strings are compared whole, so a changed blank, letter case or
 * word ending fails a test.
 */
#include "documents/DocRoutines.h"
#include "documents/InWord.h"
#include "documents/Num2Text.h"
#include "platform/ini/Windows1251.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace kv;

namespace {

// Takes the whole sum in kopecks, so rub(2100) is 21 roubles; integers keep floating-point
// rounding out of the expected texts.
Money rub(std::int64_t kopecks)
{
    return Money::fromKopecks(kopecks);
}

// The program folder of the build (the language files lie there).
QString programDir()
{
    // The variable must be set for the rows that name a language file: when it is unset the string
    // is empty and the step below makes it "/", the root of the disk.
    QString dir = qEnvironmentVariable("KV_PROGRAM_DIR");
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// Builds a new TInWord for each call, so that no row inherits the words or the gender loaded by
// the row before it. An empty file name skips the load and leaves the built-in list in force.
QString words(const QString& file, Money amount)
{
    TInWord w;
    if (!file.isEmpty())
        w.LoadFromFile(programDir() + file);
    w.setTarget([](const QString&) {});
    return w.GetInWord(amount);
}

}  // namespace

// Every class of amount in the shipped currencies and in the built-in list.
TEST(AmountInWords, TableOfAmounts)
{
    struct Case {
        const char* file;  // "" the built-in list
        std::int64_t kopecks;
        const char* text;
    };
    // Rows sit where Russian endings change: 1 and 21 take the first form, 2 to 4 the second, 5
    // and the teens the third. Thousands are feminine and milliards masculine whatever the
    // currency: 2100000 kopecks are 21000 roubles, "Двадцать одна тысяча", but 21 milliard is
    // "Двадцать один миллиард". The largest sum in words is 99999999999999 kopecks; one kopeck
    // more gives asterisks. A negative sum reads as its absolute value.
    const Case cases[] = {
        {"", 0, "Ноль рублей, 00 копеек"},
        {"Ruble.lng", 0, "Ноль рублей, 00 копеек"},
        {"Ruble.lng", 1, "Ноль рублей, 01 копейка"},
        {"Ruble.lng", 2, "Ноль рублей, 02 копейки"},
        {"Ruble.lng", 5, "Ноль рублей, 05 копеек"},
        {"Ruble.lng", 11, "Ноль рублей, 11 копеек"},
        {"Ruble.lng", 14, "Ноль рублей, 14 копеек"},
        {"Ruble.lng", 21, "Ноль рублей, 21 копейка"},
        {"Ruble.lng", 99, "Ноль рублей, 99 копеек"},
        {"Ruble.lng", 100, "Один рубль, 00 копеек"},
        {"Ruble.lng", 200, "Два рубля, 00 копеек"},
        {"Ruble.lng", 500, "Пять рублей, 00 копеек"},
        {"Ruble.lng", 1100, "Одиннадцать рублей, 00 копеек"},
        {"Ruble.lng", 1200, "Двенадцать рублей, 00 копеек"},
        {"Ruble.lng", 1500, "Пятнадцать рублей, 00 копеек"},
        {"Ruble.lng", 1900, "Девятнадцать рублей, 00 копеек"},
        {"Ruble.lng", 2100, "Двадцать один рубль, 00 копеек"},
        {"Ruble.lng", 2200, "Двадцать два рубля, 00 копеек"},
        {"Ruble.lng", 5000, "Пятьдесят рублей, 00 копеек"},
        {"Ruble.lng", 6000, "Шестьдесят рублей, 00 копеек"},
        {"Ruble.lng", 7000, "Семьдесят рублей, 00 копеек"},
        {"Ruble.lng", 8000, "Восемьдесят рублей, 00 копеек"},
        {"Ruble.lng", 10100, "Сто один рубль, 00 копеек"},
        {"Ruble.lng", 57800, "Пятьсот семьдесят восемь рублей, 00 копеек"},
        {"Ruble.lng", 60000, "Шестьсот рублей, 00 копеек"},
        {"Ruble.lng", 70000, "Семьсот рублей, 00 копеек"},
        {"Ruble.lng", 80000, "Восемьсот рублей, 00 копеек"},
        {"Ruble.lng", 100000, "Одна тысяча рублей, 00 копеек"},
        {"Ruble.lng", 200000, "Две тысячи рублей, 00 копеек"},
        {"Ruble.lng", 500000, "Пять тысяч рублей, 00 копеек"},
        {"Ruble.lng", 1100000, "Одиннадцать тысяч рублей, 00 копеек"},
        {"Ruble.lng", 2100000, "Двадцать одна тысяча рублей, 00 копеек"},
        {"Ruble.lng", 123450, "Одна тысяча двести тридцать четыре рубля, 50 копеек"},
        {"Ruble.lng", 1121, "Одиннадцать рублей, 21 копейка"},
        {"Ruble.lng", 1215, "Двенадцать рублей, 15 копеек"},
        {"Ruble.lng", 100000000, "Один миллион рублей, 00 копеек"},
        {"Ruble.lng", 200000000, "Два миллиона рублей, 00 копеек"},
        {"Ruble.lng", 500000000, "Пять миллионов рублей, 00 копеек"},
        {"Ruble.lng", 200000000000, "Два миллиарда рублей, 00 копеек"},
        {"Ruble.lng", 2100000000000, "Двадцать один миллиард рублей, 00 копеек"},
        {"Ruble.lng", 99999999999999,
         "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто "
         "девять тысяч девятьсот девяносто девять рублей, 99 копеек"},
        {"Ruble.lng", 100000000000000, "******************"},
        {"Ruble.lng", -500, "Пять рублей, 00 копеек"},
        {"", 200000000, "Два миллиона рублей, 00 копеек"},
        {"", 2100, "Двадцать один рубль, 00 копеек"},
        {"Dollar.lng", 100, "Один доллар США, 00 центов"},
        {"Dollar.lng", 200, "Два доллара США, 00 центов"},
        {"Dollar.lng", 2101, "Двадцать один доллар США, 01 цент"},
        {"Dollar.lng", 500003, "Пять тысяч долларов США, 03 цента"},
        {"Euro.lng", 100, "Один евро, 00 евроцентов"},
        {"Euro.lng", 200, "Два евро, 00 евроцентов"},
        {"Euro.lng", 2102, "Двадцать один евро, 02 евроцента"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(words(QString::fromUtf8(c.file), rub(c.kopecks)), QString::fromUtf8(c.text))
            << c.file << " " << c.kopecks;
}

// The gender of the currency reaches just the numeral that stands before its name. In 100100
// kopecks, 1001 units, the final "одна" follows CurrencyMale=0, while "Одна тысяча" is feminine
// for any currency.
TEST(AmountInWords, FeminineUnitsAndTheListsEntries)
{
    test::TempDir dir;
    QStringList list = TInWord::DefaultList();
    // replaceInStrings changes nothing when the text is not found, so the built-in list has to
    // spell these entries exactly so; otherwise the file would still hold the rouble.
    list.replaceInStrings(QStringLiteral("Currency=рубль;рубля;рублей"), QStringLiteral("Currency=гривна;гривны;гривен"));
    list.replaceInStrings(QStringLiteral("CurrencyMale=1"), QStringLiteral("CurrencyMale=0"));
    dir.write(QStringLiteral("Hryvnia.lng"), list.join(u'\n').toUtf8());
    const struct {
        std::int64_t kopecks;
        const char* text;
    } cases[] = {
        {100, "Одна гривна, 00 копеек"},
        {200, "Две гривны, 00 копеек"},
        {2100, "Двадцать одна гривна, 00 копеек"},
        {2200, "Двадцать две гривны, 00 копеек"},
        {500, "Пять гривен, 00 копеек"},
        {100100, "Одна тысяча одна гривна, 00 копеек"},
    };
    TInWord w;
    w.LoadFromFile(dir.file(QStringLiteral("Hryvnia.lng")));
    EXPECT_FALSE(w.Male());
    for (const auto& c : cases)
        EXPECT_EQ(w.GetInWord(rub(c.kopecks)), QString::fromUtf8(c.text)) << c.kopecks;
    // Masculine when told so.
    w.setMale(true);
    // The noun still comes from the list, so the mismatched "один гривна" is expected: setMale
    // changes the numeral and leaves the currency's three forms alone.
    EXPECT_EQ(w.GetInWord(rub(2100)), "Двадцать один гривна, 00 копеек");

    // The built-in list is the rouble, masculine, and spelt right.
    TInWord builtIn;
    EXPECT_TRUE(builtIn.Male());
    // Words of the list come back with a blank after them, ready to be joined to the next word.
    EXPECT_EQ(builtIn.CurrencyName(), "рубль ");
    // Positions count from one: in the tens that start at twenty, the fourth is fifty.
    EXPECT_EQ(builtIn.Item(QStringLiteral("Twen"), 4), "пятьдесят ");
    EXPECT_EQ(builtIn.Item(QStringLiteral("Hndr"), 8), "восемьсот ");
    EXPECT_EQ(builtIn.Item(QStringLiteral("Mill"), 2), "миллиона ");
    EXPECT_EQ(builtIn.Item(QStringLiteral("Bill"), 2), "миллиарда ");
    EXPECT_EQ(builtIn.GetDayOfWeek(QDate(2023, 3, 10)), "пятница ");
    EXPECT_EQ(builtIn.GetDayOfWeek(QDate(2023, 3, 12)), "воскресенье ");
    // The flag picks the form of the month: true gives the nominative, false the genitive. GetDate
    // prints the genitive in lower case, "5 марта 2023".
    EXPECT_EQ(builtIn.GetMonth(QDate(2023, 3, 5), true), "Март");
    EXPECT_EQ(builtIn.GetMonth(QDate(2023, 3, 5), false), "Марта");
    EXPECT_EQ(builtIn.GetDate(QDate(2023, 3, 5)), "5 марта 2023");
    // Asking for position 13 of One, or for a key the list does not have, gives an empty string
    // and no exception.
    EXPECT_EQ(builtIn.Item(QStringLiteral("One"), 13), "");
    EXPECT_EQ(builtIn.Item(QStringLiteral("Нет"), 1), "");

    // Without the fraction's words no fraction is written; an empty comma
    // leaves a blank alone.
    TInWord noCop;
    // The Cop entry is optional: a list without it loads, unlike the short file in
    // LanguageFilesThatFail, and the 50 kopecks are left out of the text together with the comma.
    QStringList without = TInWord::DefaultList();
    without.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Cop=")); });
    noCop.LoadFromData(without.join(u'\n').toUtf8());
    EXPECT_EQ(noCop.GetInWord(rub(123450)), "Одна тысяча двести тридцать четыре рубля");
    TInWord noComma;
    noComma.setComma(QString());
    EXPECT_EQ(noComma.GetInWord(rub(123450)), "Одна тысяча двести тридцать четыре рубля 50 копеек");

    // The words of a language file go into the date as they are: a "%3"
    // in a month's name took the year in place.
    QStringList percentList = TInWord::DefaultList();
    // Month1 holds the genitive forms that GetDate prints. With chained QString::arg calls a "%3"
    // brought in by the month would count as a placeholder for the next argument, so the text must
    // come through unchanged.
    for (QString& l : percentList)
        if (l.startsWith(QStringLiteral("Month1=")))
            l.replace(QStringLiteral("Марта"), QStringLiteral("Ма%3рта"));
    TInWord percent;
    percent.LoadFromData(percentList.join(u'\n').toUtf8());
    EXPECT_EQ(percent.GetDate(QDate(2023, 3, 5)), "5 ма%3рта 2023");
}

TEST(AmountInWords, ValuesAndTheirText)
{
    TInWord w;
    EXPECT_EQ(w.Text(), "");
    QStringList seen;
    // Setting the target is what builds the first text: Text() is empty before it and reads as
    // zero right after. The list gathers one entry per call of the target, which makes rebuilds
    // countable.
    w.setTarget([&seen](const QString& t) { seen << t; });
    EXPECT_EQ(w.Text(), "Ноль рублей, 00 копеек");
    w.setValue(-5.0);
    // The sign is dropped on storing, so -5 is held as 5 roubles. That is why the later
    // setValue(-5.0) counts as the value already held and calls no target.
    EXPECT_EQ(w.Value(), rub(500));
    EXPECT_EQ(w.Text(), "Пять рублей, 00 копеек");
    const qsizetype rebuilt = seen.size();
    w.setValue(5.0);  // the value held: nothing is rebuilt
    w.setValue(-5.0);
    EXPECT_EQ(seen.size(), rebuilt);
    // Doubles go to the kopeck with halves to even.
    w.setValue(0.125);
    // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 kopecks go down to 12 and
    // 37.5 go up to 38, the even neighbour both times.
    EXPECT_EQ(w.Text(), "Ноль рублей, 12 копеек");
    w.setValue(0.375);
    EXPECT_EQ(w.Text(), "Ноль рублей, 38 копеек");
    w.setValue(1.999);  // no "100 копеек": the kopecks carry
    EXPECT_EQ(w.Text(), "Два рубля, 00 копеек");
    // The smallest 64-bit number has no positive counterpart, so its sign cannot be dropped by
    // negation; the text expected is the one for a sum too large for words.
    w.setValue(Money::fromKopecks(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(w.Text(), "******************");
}

TEST(AmountInWords, LanguageFilesThatFail)
{
    test::TempDir dir;
    TInWord w;
    // Both values differ from the defaults, a comma and masculine, so that a reset by the failed
    // load would show.
    w.setComma(QStringLiteral(";"));
    w.setMale(false);
    // A file that lacks words is refused; the built-in list comes back and
    // the unit's gender and the comma stay.
    dir.write(QStringLiteral("short.lng"), "One=a;b;c;d;e;f;g;h;i\nCurrency=x;y;z\n");
    try {
        w.LoadFromFile(dir.file(QStringLiteral("short.lng")));
        // Reached when nothing is thrown; without it a load that succeeds would pass unnoticed.
        FAIL() << "a file without the words loaded";
    } catch (const InWordError& e) {
        EXPECT_EQ(e.message(), "Это не файл поддержки языка!\nTInWord");
    }
    EXPECT_EQ(w.List(), TInWord::DefaultList());
    EXPECT_FALSE(w.Male());
    EXPECT_EQ(w.Comma(), ";");
    EXPECT_THROW(w.LoadFromFile(dir.file(QStringLiteral("нет.lng"))), InWordError);
    EXPECT_THROW(w.setFileName(dir.file(QStringLiteral("нет.lng"))), InWordError);
    // A file far larger than a language file is refused unread (a huge one
    // took the program down): sparse, so that it costs no disk.
    {
        // The inner block closes the file before LoadFromFile opens it. It begins with a complete
        // list, so the refusal cannot come from missing words.
        QFile huge(dir.file(QStringLiteral("huge.lng")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(TInWord::DefaultList().join(u'\n').toUtf8());
        ASSERT_TRUE(huge.resize(qint64(200) * 1024 * 1024));
    }
    EXPECT_THROW(w.LoadFromFile(dir.file(QStringLiteral("huge.lng"))), InWordError);
    EXPECT_EQ(w.List(), TInWord::DefaultList());

    // The encodings a language file may come in.
    const QString text = TInWord::DefaultList().join(QStringLiteral("\r\n")).replace(QStringLiteral("рубль;рубля;рублей"),
                                                                                     QStringLiteral("лев;лева;левов"));
    // Plain UTF-8 and Windows-1251 carry no mark and must be told apart by their bytes.
    // QStringEncoder writes no byte order mark by default, so the UTF-16 one is put in front by
    // hand. The changed currency shows that the file's own words were read and not the built-in
    // ones.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("utf8.lng"), text.toUtf8()},
        {QStringLiteral("bom.lng"), QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {QStringLiteral("utf16.lng"), QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(text))},
        {QStringLiteral("cp1251.lng"), toWindows1251(text)},
    };
    for (const auto& [name, bytes] : files) {
        dir.write(name, bytes);
        TInWord l;
        l.LoadFromFile(dir.file(name));
        EXPECT_EQ(l.GetInWord(rub(200)), "Два лева, 00 копеек") << name.toStdString();
    }
    // Saved and read back, the list is the same.
    TInWord saved;
    saved.SaveToFile(dir.file(QStringLiteral("saved.lng")));
    TInWord back;
    back.setFileName(dir.file(QStringLiteral("saved.lng")));
    EXPECT_EQ(back.List(), TInWord::DefaultList());
    // The folder does not exist, and a failed save has to throw just as a failed load does.
    EXPECT_THROW(saved.SaveToFile(dir.file(QStringLiteral("нет/saved.lng"))), InWordError);
}

TEST(NumberInWordsTest, NumbersDecimalsAndRefusals)
{
    // Text that is no number comes back unchanged, as do "-5" and a decimal whose whole part is
    // 2000000000000; a string of 22 digits gives the message instead. Zeros after the separator
    // set the place: "2.05" is five hundredths. A separator with nothing after it is ignored.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"21000", "двадцать одна тысяча"},
        {"2000000", "два миллиона"},
        {"5000000", "пять миллионов"},
        {"11000", "одиннадцать тысяч"},
        {"101", "сто один"},
        {"1000000000000000000", "один квинтиллион"},
        {"0", "ноль"},
        {"", "ноль"},
        {"000", "ноль"},
        {"1234567890123456789012", "Value is too large"},
        {"12а", "12а"},
        {"-5", "-5"},
        {"12.5", "двенадцать целых пять десятых"},
        {"0,25", "ноль целых двадцать пять сотых"},
        {"2.05", "две целых пять сотых"},
        {"-1.5", "минус одна целая пять десятых"},
        {"3,", "три"},
        {"1.2.3", "1.2.3"},
        {"2000000000000.5", "2000000000000.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberInWords(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // The second argument is the place of the group of three digits: 0 units, 1 thousands, 2
    // millions, 3 milliards. The blank in front lets groups be joined, and a zero group adds
    // nothing, not even its place name.
    EXPECT_EQ(TriadInWords(1, 1), " одна тысяча");
    EXPECT_EQ(TriadInWords(2, 1), " две тысячи");
    EXPECT_EQ(TriadInWords(11, 1), " одиннадцать тысяч");
    EXPECT_EQ(TriadInWords(5, 2), " пять миллионов");
    EXPECT_EQ(TriadInWords(3, 3), " три миллиарда");
    EXPECT_EQ(TriadInWords(1, 2), " один миллион");
    EXPECT_EQ(TriadInWords(900, 0), " девятьсот");
    EXPECT_EQ(TriadInWords(0, 3), "");
}

TEST(NumberInWordsTest, DecimalsWithUnitWords)
{
    // The first argument is the number of decimals kept. Zeros at the end are dropped before the
    // place is named: 12.5 with two decimals is five tenths, not fifty hundredths.
    EXPECT_EQ(DecimalToText(2, 12.5), "двенадцать целых пять десятых ");
    EXPECT_EQ(DecimalToText(2, 0.25), "ноль целых двадцать пять сотых ");
    EXPECT_EQ(DecimalToText(2, 21000), "двадцать одна тысяча ");
    // A whole number may end in two blanks, as 3 does, while 21000 ends in one; several checks
    // below therefore trim the result.
    EXPECT_EQ(DecimalToText(2, 3), "три  ");
    EXPECT_EQ(DecimalToText(2, 3).trimmed(), "три");
    EXPECT_EQ(DecimalToText(2, 0).trimmed(), "ноль");
    EXPECT_EQ(DecimalToText(2, 2.999).trimmed(), "три");  // the fraction carries
    EXPECT_EQ(DecimalToText(4, 0.0001).trimmed(), "ноль целых одна десятитысячная");
    // Out of range and not-a-number both give an empty string; IntToText does the same for
    // 1000000000000.
    EXPECT_EQ(DecimalToText(2, 1e12), "");
    EXPECT_EQ(DecimalToText(2, std::nan("")), "");
    // NtDigits keeps the number in digits, yet the unit word still agrees with it: 21 takes
    // "миллион" and -3 takes "миллиона". Zero is written when NtZero is given and is empty without
    // flags.
    EXPECT_EQ(IntToText(MillionWord(), NtDigits, 21), "21 миллион");
    EXPECT_EQ(IntToText(MillionWord(), NtDigits | NtMinus, -3), "-3 миллиона");
    EXPECT_EQ(IntToText(ThousandWord(), NtZero, 0), "ноль тысяч");
    EXPECT_EQ(IntToText(ThousandWord(), 0, 0), "");
    EXPECT_EQ(IntToText(NoUnitWord(), NtPlus, 1000000).trimmed(), "плюс один миллион");
    EXPECT_EQ(IntToText(NoUnitWord(), 0, 1000000000000LL), "");
    TNumberAnalyser a;
    EXPECT_EQ(a.ConvertToText(ThousandWord(), 112), "сто двенадцать тысяч ");
    // Levels reads what the last ConvertToText left behind, so the conversion must come first. 112
    // splits into 12, 0 and 1: a teen is one word, so it stays whole in the first level and the
    // tens are zero.
    EXPECT_EQ(a.Levels(1), 12);
    EXPECT_EQ(a.Levels(2), 0);
    EXPECT_EQ(a.Levels(3), 1);
}
