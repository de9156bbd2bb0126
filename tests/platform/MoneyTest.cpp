/*
 * Checks an amount type that holds whole kopecks in a signed 64-bit integer, through its ways in
 * (typed text, database values, doubles) and its ways out as text. Typed text that does not fit is
 * refused, while database values beyond the range stop at its nearest end. The extreme 64-bit
 * values come back in several tests because negating, scaling or rounding can overflow there.
 */
#include "platform/db/Money.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>

using kv::Money;

TEST(Money, ParsesTypedAmounts)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t kopecks;
    };
    // Rounding counts toward the limit: 92233720368547758.075 is half a kopeck above INT64_MAX and
    // would round up past it, so it is refused. Leading zeros do not count, however many there
    // are.
    const Case cases[] = {
        {"1234.5", true, 123450}, {"1 234,50", true, 123450}, {"-0.01", true, -1}, {"0", true, 0},
        {".5", true, 50},         {"12.345", true, 1235},     {"12.344", true, 1234}, {"", false, 0},
        {"1e5", false, 0},        {"12,3,4", false, 0},       {"abc", false, 0},
        // Signs, blanks and separators.
        {"+5", true, 500}, {" - 1 234,5 ", true, -123450}, {"1\u00a0234", true, 123400}, {"1.", true, 100},
        {"-", false, 0}, {"+", false, 0}, {".", false, 0}, {"-.", false, 0}, {"--5", false, 0},
        {"+-5", false, 0}, {"5-", false, 0}, {"1.2.3", false, 0}, {"1,234.50", false, 0},
        {"1\t234", false, 0}, {"\xd9\xa3", false, 0}, {"\xef\xbc\x95", false, 0},
        // More than two decimals round half away from zero on the third.
        {"-12.345", true, -1235}, {"0.995", true, 100}, {"0.00499", true, 0}, {"0.005", true, 1},
        {"1.23x", false, 0}, {"1.234x", false, 0},
        // What does not fit in kopecks is refused, never wrapped.
        {"92233720368547758.07", true, INT64_MAX}, {"-92233720368547758.08", true, INT64_MIN},
        {"92233720368547758.08", false, 0}, {"-92233720368547758.09", false, 0},
        {"92233720368547758.075", false, 0}, {"99999999999999999999", false, 0},
        {"92233720368547759", false, 0}, {"000000000000000000000012.5", true, 1250},
    };
    for (const Case& c : cases) {
        Money m;
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text), &m), c.ok) << c.text;
        // The amount is compared only after a successful parse, so the zero in the refused rows is
        // a filler and says nothing about what the target then holds.
        if (c.ok) {
            EXPECT_EQ(m.kopecks(), c.kopecks) << c.text;
        }
    }
}

TEST(Money, ConvertsFromDatabaseValues)
{
    EXPECT_EQ(Money::fromVariant(QVariant()).kopecks(), 0);
    // The sum is slightly more than 0.3 in binary, so it has to be rounded to 30 kopecks.
    EXPECT_EQ(Money::fromVariant(QVariant(0.1 + 0.2)).kopecks(), 30);
    // An integer counts whole units, not kopecks, so 7 becomes 700.
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(7))).kopecks(), 700);
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("19.99"))).kopecks(), 1999);
    EXPECT_EQ(Money::fromKopecks(-1999).toDecimalString(), "-19.99");
    EXPECT_EQ(Money::fromKopecks(5).toDecimalString(), "0.05");
    // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot be had by simply
    // negating it.
    EXPECT_EQ(Money::fromKopecks(INT64_MIN).toDecimalString(), "-92233720368547758.08");
    EXPECT_EQ(Money::fromKopecks(INT64_MAX).toDecimalString(), "92233720368547758.07");
    // Values no amount reaches (damaged data) convert without undefined
    // behaviour: the nearest end of the range, nothing for not a number.
    EXPECT_EQ(Money::fromVariant(QVariant(1e300)).kopecks(), INT64_MAX);
    EXPECT_EQ(Money::fromVariant(QVariant(-1e300)).kopecks(), INT64_MIN);
    EXPECT_EQ(Money::fromVariant(QVariant(std::nan(""))).kopecks(), 0);
    // Times 100 this would overflow, so the result stays at the upper end.
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(INT64_MAX))).kopecks(), INT64_MAX);
}

TEST(Money, AHalfKopeckGoesAwayFromZeroThoughBinaryHoldsItBelow)
{
    // 100,25 × 1,18 = 118,295 and 2,15 × 1,5 = 3,225 by hand; the doubles
    // fall a hair short of the half.
    EXPECT_EQ(Money::fromDouble(100.25 * 1.18).kopecks(), 11830);
    EXPECT_EQ(Money::fromDouble(2.15 * 1.5).kopecks(), 323);
    EXPECT_EQ(Money::fromDouble(-(2.15 * 1.5)).kopecks(), -323);
    // 0.125 is exact in binary, so this is a true half: 12.5 kopecks become 13.
    EXPECT_EQ(Money::fromDouble(0.125).kopecks(), 13);
    // Not a half: the nearest kopeck.
    EXPECT_EQ(Money::fromDouble(0.12499).kopecks(), 12);
    // Neighbouring doubles near 1e12 are about 0.0001 apart, so the extra 0.4 kopeck is really
    // present and must be rounded off, not lifted to a whole one.
    EXPECT_EQ(Money::fromDouble(1e12 + 0.004).kopecks(), 100000000000000);
}

TEST(Money, WritesAmountsAsTheProgramShowsThem)
{
    struct Case {
        std::int64_t kopecks;
        const char* text;
    };
    // Whole amounts drop the decimals, others keep both digits, so 1250 gives 12,50 and not 12,5.
    // The sign must survive when the whole part is zero, as in -0,05.
    const Case cases[] = {
        {0, "0"},         {1200, "12"},       {1250, "12,50"},     {1225, "12,25"},
        {-5, "-0,05"},    {-123450, "-1234,50"}, {123456789012345, "1234567890123,45"},
        {INT64_MAX, "92233720368547758,07"}, {INT64_MIN, "-92233720368547758,08"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::MoneyToStr(Money::fromKopecks(c.kopecks)), QString::fromUtf8(c.text)) << c.kopecks;
}
