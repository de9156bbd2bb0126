#include "platform/db/Money.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Money;

TEST(Money, ParsesTypedAmounts)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t kopecks;
    };
    const Case cases[] = {
        {"1234.5", true, 123450}, {"1 234,50", true, 123450}, {"-0.01", true, -1}, {"0", true, 0},
        {".5", true, 50},         {"12.345", true, 1235},     {"12.344", true, 1234}, {"", false, 0},
        {"1e5", false, 0},        {"12,3,4", false, 0},       {"abc", false, 0},
    };
    for (const Case& c : cases) {
        Money m;
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text), &m), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(m.kopecks(), c.kopecks) << c.text;
    }
}

TEST(Money, ConvertsFromDatabaseValues)
{
    EXPECT_EQ(Money::fromVariant(QVariant()).kopecks(), 0);
    EXPECT_EQ(Money::fromVariant(QVariant(0.1 + 0.2)).kopecks(), 30);
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(7))).kopecks(), 700);
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("19.99"))).kopecks(), 1999);
    EXPECT_EQ(Money::fromKopecks(-1999).toDecimalString(), "-19.99");
    EXPECT_EQ(Money::fromKopecks(5).toDecimalString(), "0.05");
}
