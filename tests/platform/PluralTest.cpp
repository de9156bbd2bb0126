#include "platform/sys/Plural.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Plural, FollowsTheLastTwoDigits)
{
    const struct {
        long long n;
        const char* form;
    } cases[] = {
        {0, "дней"},   {1, "день"},   {2, "дня"},    {3, "дня"},    {4, "дня"},    {5, "дней"},
        {10, "дней"},  {11, "дней"},  {12, "дней"},  {14, "дней"},  {15, "дней"},  {20, "дней"},
        {21, "день"},  {22, "дня"},   {24, "дня"},   {25, "дней"},  {100, "дней"}, {101, "день"},
        {111, "дней"}, {112, "дней"}, {121, "день"}, {1004, "дня"}, {-1, "день"},  {-12, "дней"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plural(c.n, QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней")), QString::fromUtf8(c.form))
            << c.n;
}

TEST(Plural, CountPutsTheNumberBeforeTheWord)
{
    EXPECT_EQ(PluralCount(3, QStringLiteral("водитель"), QStringLiteral("водителя"), QStringLiteral("водителей")),
              QStringLiteral("3 водителя"));
    EXPECT_EQ(PluralCount(11, QStringLiteral("водитель"), QStringLiteral("водителя"), QStringLiteral("водителей")),
              QStringLiteral("11 водителей"));
}

}  // namespace
}  // namespace kv
