/*
 * Checks that CountWithWord writes the number and then the Russian word form its ending calls for:
 * the last digit decides, except after 11, 12 or 14, and zero and a negative count are covered
 * too.
 */
#include "platform/sys/Plural.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(Plural, OrdersTakeTheirRussianForm)
{
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{1, "1 заказ"},     {2, "2 заказа"},     {4, "4 заказа"},     {5, "5 заказов"},
                 {11, "11 заказов"}, {12, "12 заказов"},  {14, "14 заказов"},  {20, "20 заказов"},
                 {21, "21 заказ"},   {22, "22 заказа"},   {24, "24 заказа"},   {25, "25 заказов"},
                 {100, "100 заказов"}, {101, "101 заказ"}, {111, "111 заказов"}, {0, "0 заказов"},
                 {-3, "-3 заказа"}};
    for (const auto& c : cases)
        EXPECT_EQ(CountWithWord(c.n, "заказ", "заказа", "заказов"), QString::fromUtf8(c.text)) << c.n;
}
