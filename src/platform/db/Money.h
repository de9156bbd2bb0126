// An amount of money held exactly in kopecks.
//
// The server keeps money as decimal(19,2). The file database (SQLite) keeps it
// as REAL: every stored amount is the double nearest to its kopeck value, and
// sum()/total() on that connection add two-decimal amounts exactly in
// kopecks, so a money sum is the double nearest to the exact kopeck sum.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>

namespace kv {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromKopecks(std::int64_t k) { Money m; m.m_kopecks = k; return m; }
    // The nearest kopeck, halves away from zero (a half that binary holds a
    // hair below or above it included); beyond the int64 range the nearest
    // end of it, and nothing for not a number.
    static Money fromDouble(double rubles);
    // Accepts "1234.5", "1 234,50", "-0.01", "+5", ".5": a sign, ASCII
    // digits, one point or comma, blanks and no-break spaces anywhere; more
    // than two decimals round half away from zero on the third. Returns false
    // on anything else and on an amount that does not fit in 64-bit kopecks.
    static bool parse(const QString& text, Money* out);
    // Reads a database value (number, decimal text or null = 0).
    static Money fromVariant(const QVariant& v);

    constexpr std::int64_t kopecks() const { return m_kopecks; }
    double toDouble() const { return double(m_kopecks) / 100.0; }
    // "1234.50": the form the server's decimal column takes.
    QString toDecimalString() const;

    constexpr Money operator+(Money o) const { return fromKopecks(m_kopecks + o.m_kopecks); }
    constexpr Money operator-(Money o) const { return fromKopecks(m_kopecks - o.m_kopecks); }
    constexpr Money operator-() const { return fromKopecks(-m_kopecks); }
    Money& operator+=(Money o) { m_kopecks += o.m_kopecks; return *this; }
    Money& operator-=(Money o) { m_kopecks -= o.m_kopecks; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_kopecks = 0;
};

// An amount as the program writes it: whole amounts without decimals,
// others with two after a comma ("1200", "12,50", "-0,05").
QString MoneyToStr(Money m);

}  // namespace kv

Q_DECLARE_METATYPE(kv::Money)
