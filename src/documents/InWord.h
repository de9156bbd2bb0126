// Amounts of money in Russian words with their currency and a two-digit
// fraction: «Одна тысяча двести тридцать четыре рубля, 50 копеек».
//
// The words come from a word list: a built-in Russian list (roubles), or a
// language file (Ruble.lng beside the program, or the file a currency names
// in Валюты.Язык) of lines "Name=item;item;...":
//
//   One       one..nine (masculine); "one" and "two" feminine; zero   (12)
//   Ten       ten..nineteen                                            (10)
//   Twen      twenty..ninety                                           (8)
//   Hndr      one hundred..nine hundred                                (9)
//   Thou, Mill, Bill, Currency   the forms after one, after two to four,
//             and after zero and five to twenty                         (3)
//   CurrencyMale  1 (or Y, ДА, М...): the currency unit is masculine
//   Cop       the fraction's three forms; none: no fraction is written
//   Comma     the text between the whole units and the fraction
//   Month1, Month2  months in the genitive and in the nominative
//   DayOfWeek weekdays, Sunday first
//
// Names match without regard to case; the first line of a name wins; other
// lines are ignored. A file with a byte-order mark is UTF-8 or UTF-16;
// without one, UTF-8 when its bytes are valid UTF-8, else windows-1251.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace kv {

class InWordError : public std::runtime_error {
public:
    explicit InWordError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TInWord {
public:
    // The largest amount that has words; above it the text is 18 asterisks.
    static constexpr std::int64_t kMaxKopecks = 99999999999999LL;

    // The built-in list; the unit masculine as the list says, Comma ",",
    // Separator ';', Value 0, Text empty.
    TInWord();

    // The built-in list (roubles), one entry a line.
    static QStringList DefaultList();
    // Puts the built-in list in place; Text is not rebuilt.
    void SetDefList();
    // Reads a language file and rebuilds Text. A file that lacks an entry the
    // words need, is larger than kMaxLanguageFileBytes, or cannot be read,
    // throws InWordError ("Это не файл поддержки языка!" or the reason, a
    // line feed, "TInWord"); the built-in list is then in place and Male and
    // Comma keep what they held.
    static constexpr qint64 kMaxLanguageFileBytes = 256 * 1024;
    void LoadFromFile(const QString& AFileName);
    // The same from the file's bytes.
    void LoadFromData(const QByteArray& data);
    // Writes the word list (UTF-8); throws InWordError.
    void SaveToFile(const QString& AFileName) const;

    // Sets Value (when it differs) and gives Text.
    QString GetInWord(Money AValue);
    // The month's name: nominative ("Март") or genitive ("Марта"), trimmed.
    QString GetMonth(const QDate& D, bool Nominative) const;
    // "5 марта 2023": the day, the month in the genitive (lower case), the
    // year.
    QString GetDate(const QDate& D) const;
    // The weekday's name with its trailing blank.
    QString GetDayOfWeek(const QDate& D) const;

    // The language file last named; a name other than the held one (letter
    // case aside) is stored and loaded: a missing file throws "Файл %1 не
    // найден!".
    const QString& FileName() const { return m_fileName; }
    void setFileName(const QString& name);
    const QString& Comma() const { return m_comma; }
    void setComma(const QString& comma);
    // The currency unit after one, with its trailing blank ("рубль ").
    QString CurrencyName() const;
    bool Male() const { return m_male; }
    void setMale(bool male);
    const QString& Text() const { return m_text; }
    QChar Separator() const { return m_separator; }
    void setSeparator(QChar separator);
    // Receives Text after every rebuild (the label of a window).
    void setTarget(std::function<void(const QString&)> target);
    // The amount worded, always its absolute value; the text is rebuilt when
    // it changes. A double goes to the kopeck first, halves to even.
    Money Value() const { return m_value; }
    void setValue(Money value);
    void setValue(double value);
    const QStringList& List() const { return m_list; }

    // Item n (from 1) of an entry, trimmed, with one blank after it; "" when
    // the entry or the item is missing.
    QString Item(const QString& name, int n) const;

private:
    QString triad(int n, int kind) const;
    void rebuild();

    QStringList m_list;
    QString m_text;
    Money m_value;
    bool m_male = true;
    QString m_comma = QStringLiteral(",");
    QString m_fileName;
    QChar m_separator = u';';
    std::function<void(const QString&)> m_target;
};

}  // namespace kv
