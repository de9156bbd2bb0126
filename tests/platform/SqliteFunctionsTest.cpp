#include "platform/db/SqliteFunctions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kv::db;

TEST(CaseInsensitiveText, ComparesLikeTheServer)
{
    EXPECT_EQ(compareCaseInsensitive("Иванов", "ИВАНОВ"), 0);
    EXPECT_EQ(compareCaseInsensitive("ёж", "ЕЖ"), 0);
    EXPECT_EQ(compareCaseInsensitive("abc  ", "ABC"), 0);
    EXPECT_NE(compareCaseInsensitive("й", "и"), 0);
    EXPECT_EQ(compareCaseInsensitive("Émile", "emile"), 0);
    EXPECT_LT(compareCaseInsensitive("ёж", "Ель"), 0);
    EXPECT_LT(compareCaseInsensitive("Ель", "яма"), 0);
}

TEST(CaseInsensitiveText, Like)
{
    EXPECT_TRUE(likeCaseInsensitive("%иван%", "Петр ИВАНОВ"));
    EXPECT_TRUE(likeCaseInsensitive("И_ан%", "иван"));
    EXPECT_FALSE(likeCaseInsensitive("%иван", "Иванов"));
    EXPECT_TRUE(likeCaseInsensitive("100!%", "100%", u'!'));
    EXPECT_FALSE(likeCaseInsensitive("100!%", "1000", u'!'));
    EXPECT_TRUE(likeCaseInsensitive("%", ""));
    EXPECT_TRUE(likeCaseInsensitive("%ёлк%", "ЕЛКА"));
}

TEST(JetFormat, DatesAndNumbers)
{
    EXPECT_EQ(jetFormat("2024-03-05 09:07:00", "dd.mm.yyyy  hh:nn"), "05.03.2024  09:07");
    EXPECT_EQ(jetFormat("2024-03-05 09:07:03", "dd.mm.yyyy hh:mm:ss"), "05.03.2024 09:07:03");
    EXPECT_EQ(jetFormat("2024-03-05 00:00:00", "yyyy"), "2024");
    EXPECT_EQ(jetFormat("2024-03-05 00:00:00", "d.m.yy"), "5.3.24");
    EXPECT_EQ(jetFormat("1234.5", "0.00"), "1234,50");
    EXPECT_EQ(jetFormat("1234567.5", "#,##0.00"), "1 234 567,50");
    EXPECT_EQ(jetFormat("7", "00"), "07");
}
