/*
 * Checks the rounding, VAT and wording helpers behind the printed documents against fixed tables
 * of inputs and results. Amounts are given in whole kopecks, so the expected figures are exact and
 * ties can be placed on purpose. The tests share no state and can run in any order; kop() is their
 * one common helper.
 */
#include "documents/DocRoutines.h"
#include "documents/InvoiceSheet.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

Money kop(std::int64_t k)
{
    return Money::fromKopecks(k);
}

}  // namespace

TEST(DocRoutines, MoneyRoundingAndVat)
{
    // 0.125 and 0.375 have exact binary forms, so these are true ties: 12.5 kopecks goes to the
    // even 12 and 37.5 to the even 38. Rounding halves up would give 13 for the first.
    EXPECT_DOUBLE_EQ(RoundMoney(0.125), 0.12);
    EXPECT_DOUBLE_EQ(RoundMoney(0.375), 0.38);
    EXPECT_DOUBLE_EQ(RoundMoney(2.5), 2.5);
    EXPECT_DOUBLE_EQ(RoundMoney(-0.125), -0.12);
    EXPECT_EQ(RoundToMoney(0.125), kop(12));

    // VAT inside is amount * rate / (100 + rate), VAT on top is amount * rate / 100. For 11800 at
    // 18 that makes 212400 / 118 = 1800 and 212400 / 100 = 2124. A negative amount mirrors the
    // positive one, and a zero rate gives zero both ways.
    const struct {
        std::int64_t amount;
        int rate;
        std::int64_t inside, onTop;
    } vat[] = {
        {12000, 20, 2000, 2400},
        {123457, 20, 20576, 24691},  // 205,7616 and 246,914
        {600, 20, 100, 120},
        {3, 20, 0, 1},               // 0,5 kopeck inside: halves to even
        {9, 20, 2, 2},               // 1,5 inside gives 2; 1,8 on top
        {-12000, 20, -2000, -2400},
        {12000, 0, 0, 0},
        {11800, 18, 1800, 2124},
    };
    for (const auto& c : vat) {
        EXPECT_EQ(VatInside(kop(c.amount), c.rate), kop(c.inside)) << c.amount << " at " << c.rate;
        EXPECT_EQ(VatOnTop(kop(c.amount), c.rate), kop(c.onTop)) << c.amount << " at " << c.rate;
    }
    // Only NdsApart takes the tax out: 12000 less the 2000 inside it leaves 10000. The other two
    // modes return the amount unchanged.
    EXPECT_EQ(NetOfNDS(NdsApart, 20, kop(12000)), kop(10000));
    EXPECT_EQ(NetOfNDS(NdsInside, 20, kop(12000)), kop(12000));
    EXPECT_EQ(NetOfNDS(NdsOnTop, 20, kop(12000)), kop(12000));

    // Shares of two amounts, worked out exactly: halves to even.
    const struct {
        std::int64_t part, whole;
        int scale;
        std::int64_t share;
    } shares[] = {
        {100, 80000, 10000, 12},     // 0,125 %
        {300, 80000, 10000, 38},     // 0,375 %
        {54500, 100000, 100, 54},    // 54,5 %
        {55500, 100000, 100, 56},    // 55,5 %
        {-100, 80000, 10000, -12},
        {100, -80000, 10000, -12},
        {-100, -80000, 10000, 12},
        {100, 0, 10000, 0},
        {1, 3, 100, 33},
        {2, 3, 100, 67},
    };
    for (const auto& c : shares)
        EXPECT_EQ(ShareHalfEven(kop(c.part), kop(c.whole), c.scale), c.share) << c.part << " of " << c.whole;
}

TEST(DocRoutines, TextsOfTheDocuments)
{
    // All the calls run while the table is being built, so an exception from one of them ends the
    // test before any row is compared. Among the edge cases, an em dash wins over an earlier
    // hyphen when the validity date is sought, and -5 kopecks keeps its minus although the rouble
    // part is zero. Column names have no zero digit: 52 is 26 + 26, hence AZ, and 703 is 676 + 26
    // + 1, hence AAA.
    const struct {
        QString got, want;
    } cases[] = {
        {GetTaxIdLabel(0), QStringLiteral("ИНН")},
        {GetTaxIdLabel(1), QStringLiteral("УНП")},
        {GetTaxIdLabel(2), QStringLiteral("БИН")},
        {GetTaxIdLabel(3), QString()},
        {TrimAddressList(QStringLiteral("Москва, Тверская 1; ")), QStringLiteral("Москва, Тверская 1")},
        {TrimAddressList(QStringLiteral("Москва; ; ")), QStringLiteral("Москва")},
        {TrimAddressList(QStringLiteral("Москва; ; Тверь")), QStringLiteral("Москва;Тверь")},
        {DigitsOnly(QStringLiteral("+7 (495) 123-45-67")), QStringLiteral("74951234567")},
        {GetValidUntilText(QStringLiteral("Паспорт—01.02.2025 выдан")), QStringLiteral(" до 01.02.2025")},
        {GetValidUntilText(QStringLiteral("серия-12 №—05.06.2030")), QStringLiteral(" до 05.06.2030")},
        {GetValidUntilText(QStringLiteral("до-31.12.2024")), QStringLiteral(" до 31.12.2024")},
        {GetValidUntilText(QStringLiteral("ВУ 01.01.2030")), QStringLiteral(" до 01.01.2030")},
        {GetValidUntilText(QStringLiteral("ВУ")), QString()},
        {GetValidUntilText(QString()), QString()},
        {ToBuyerWording(QStringLiteral("Продажа; Оплата")), QStringLiteral("Покупка; Приход")},
        {ToPerformerWording(QStringLiteral("Поступление услуг")), QStringLiteral("Оказание услуг")},
        {DateInWords(QDate(2023, 3, 5)), QStringLiteral("05 марта 2023 г.")},
        {DateInWords(QDate(2024, 12, 31)), QStringLiteral("31 декабря 2024 г.")},
        {GetCellName(1, 1), QStringLiteral("A1")},
        {GetCellName(52, 2), QStringLiteral("AZ2")},
        {GetCellName(703, 1), QStringLiteral("AAA1")},
        {GetCellName(16384, 1048576), QStringLiteral("XFD1048576")},
        {MoneyToRubText(kop(150000)), QStringLiteral("1500,00 руб.")},
        {MoneyToRubText(kop(150050)), QStringLiteral("1500,50 руб.")},
        {MoneyToRubText(kop(-5)), QStringLiteral("-0,05 руб.")},
        {MoneyToCurrencyText(QStringLiteral("$"), kop(1230)), QStringLiteral("12,30 $")},
        {TrimText(QStringLiteral("\t Счет \r\n")), QStringLiteral("Счет")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    // The exception is caught by hand because its text is checked too; 16385 is the first column
    // past the limit, XFD. Without the ADD_FAILURE() a call that didn't throw would pass
    // unnoticed.
    try {
        GetCellName(16385, 1);
        ADD_FAILURE() << "column 16385 named";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Column index out of range 1..16384");
    }
    try {
        GetCellName(1, 0);
        ADD_FAILURE() << "row 0 named";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Row index out of range 1..1048576");
    }
}

TEST(DocRoutines, PartiesOfTheInvoice)
{
    EXPECT_TRUE(IsSoleTrader(QStringLiteral("ИП Петров А.А.")));
    EXPECT_TRUE(IsSoleTrader(QStringLiteral("Индивидуальный предприниматель Петров")));
    EXPECT_FALSE(IsSoleTrader(QStringLiteral("ООО \"Типография\"")));
    // The letters ИП at the start aren't enough: here they only begin a longer word.
    EXPECT_FALSE(IsSoleTrader(QStringLiteral("ИПОТЕКА ООО")));

    EXPECT_EQ(SellerLine(QStringLiteral("ООО «Вектор»"), 0, QStringLiteral("7701234567"), QStringLiteral("770101001"),
                         QStringLiteral("Москва"), QStringLiteral("+7 495 000"), true),
              "ООО «Вектор», ИНН 7701234567, КПП 770101001, Москва, тел.: +7 495 000");
    // An empty КПП and address vanish together with their commas, and the phone is left out
    // because the last argument is false, although a number is given.
    EXPECT_EQ(SellerLine(QStringLiteral("ОДО «Бел»"), 1, QStringLiteral("190000001"), QString(), QString(),
                         QStringLiteral("+375"), false),
              "ОДО «Бел», УНП 190000001");
    // The buyer's tax number and КПП come in one string, split at the slash.
    EXPECT_EQ(BuyerLine(QStringLiteral("АО «Клиент»"), 0, QStringLiteral("7712345678/771201001"), QStringLiteral("Тверь"),
                        QStringLiteral("8 800"), true),
              "АО «Клиент», ИНН 7712345678, КПП 771201001, Тверь, тел.: 8 800");
    // An empty tax number still leaves its label, with the trailing space.
    EXPECT_EQ(BuyerLine(QStringLiteral("Петров"), 0, QString(), QString(), QStringLiteral("8 800"), false),
              "Петров, ИНН ");
}
