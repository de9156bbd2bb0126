#include "SmsOrderFixture.h"

#include "messaging/SmsOrderTexts.h"

#include <gtest/gtest.h>

using namespace kv;

class SmsOrderTextsTest : public test::SmsOrderFixture {};
KV_INSTANTIATE_DB_TEST(SmsOrderTextsTest);

TEST_P(SmsOrderTextsTest, TheClientTextTakesTheDriverVehicleRouteAndInformation)
{
    const SmsOrderText t = SmsOrderTexts(ctx).ClientText(
        order, QStringLiteral("Заказ $ЗАКАЗ$ ($КЛТ_N$) $ДАТА$ $ВРЕМЯ$-$ВРЕМЯ_ОК$: $МАРКА$ $ГОСНОМЕР$, $ПРИЦЕП$, "
                              "$ВОДИТЕЛЬ$ $ТЕЛЕФОН$, $ПАСПОРТ$, ВУ $ВУ$, $СУММА$ руб. Этаж #ЭТАЖ#, лифт #ЛИФТ#. "
                              "$МАРШРУТ$ | $МАРШРУТ$ | $КЛИЕНТ$"));
    EXPECT_TRUE(t.composed);
    EXPECT_EQ(t.phone, "+79161112233");
    EXPECT_EQ(t.text, QStringLiteral("Заказ %1 (К-7) 10.06.25 09:00-18:00: ГАЗель А123ВС77, МЗСА АА1234, "
                                     "Сидоров С.С. +79034445566, 45 06 123456, выдан ОВД Района, 01.02.2003, "
                                     "ВУ 77 11 222333, 15000.5 руб. Этаж 5, лифт . %2 | $МАРШРУТ$ | $КЛИЕНТ$")
                          .arg(order)
                          .arg(route()));
}

TEST_P(SmsOrderTextsTest, TheDriverTextTakesTheClientAndContactPerson)
{
    const SmsOrderText t = SmsOrderTexts(ctx).DriverText(
        order, QStringLiteral("$ЗАКАЗ$ $КЛИЕНТ$ $ЗАКАЗЧИК$ $ТЕЛЕФОН$ $ГРУЗ$ $СУММА$/$СУММАКЛТ$ $МАРКА$ $ДАТА_ОК$ "
                              "$ВОДИТЕЛЬ$ #ЛИФТ#"));
    EXPECT_TRUE(t.composed);
    EXPECT_EQ(t.phone, "+79034445566");
    EXPECT_EQ(t.text, QStringLiteral("%1 ООО \"Ромашка\" o'k Иванова А. +79161112233 Мебель 12000/15000.5 $МАРКА$ "
                                     "10.06.25 Сидоров С.С. ")
                          .arg(order));
}

TEST_P(SmsOrderTextsTest, AnOrderWithoutDriverHasNoDriverTextAndEmptyVehiclePlaceholders)
{
    SmsOrderTexts texts(ctx);
    const SmsOrderText d = texts.DriverText(bare, QStringLiteral("$ЗАКАЗ$"));
    EXPECT_FALSE(d.composed);
    EXPECT_TRUE(d.text.isEmpty());
    const SmsOrderText c = texts.ClientText(bare, QStringLiteral("$ЗАКАЗ$:$МАРКА$:$ВОДИТЕЛЬ$:$ТЕЛЕФОН$:$ВРЕМЯ$:$МАРШРУТ$"));
    EXPECT_TRUE(c.composed);
    EXPECT_EQ(c.text, "Б-2::::00:00:");
    EXPECT_FALSE(texts.ClientText(999999, QStringLiteral("x")).composed);
}

TEST_P(SmsOrderTextsTest, AValueHoldingItsOwnPlaceholderIsNotExpandedAgain)
{
    db::Query(db(), QStringLiteral("update Заказы set CltNum='$КЛТ_N$ $ЗАКАЗ$' where ID=:ID")).bind("ID", order).exec();
    const SmsOrderText t = SmsOrderTexts(ctx).ClientText(order, QStringLiteral("$КЛТ_N$"));
    EXPECT_EQ(t.text, "$КЛТ_N$ $ЗАКАЗ$");
}

// Whatever placeholder or code a value holds, the template is read once: a
// loading address naming the passport, the route or an information code
// stays that address.
TEST_P(SmsOrderTextsTest, APlaceholderOrCodeInsideAnyValueIsNotFilled)
{
    const QString bait = QStringLiteral("$ПАСПОРТ$ $ВУ$ #ЭТАЖ# $МАРШРУТ$");
    db::Query(db(), QStringLiteral("update Заказы set Загрузка=:L, CltNum=:N where ID=:ID"))
        .bind("L", "Склад " + bait)
        .bind("N", "$ЗАГРУЗКА$")
        .bind("ID", order)
        .exec();
    const SmsOrderText t = SmsOrderTexts(ctx).ClientText(order, QStringLiteral("$ЗАГРУЗКА$|$КЛТ_N$|#ЭТАЖ#|#ЛИФТ#|$ВУ$"));
    EXPECT_EQ(t.text, "Склад " + bait + "|$ЗАГРУЗКА$|5||77 11 222333");
    EXPECT_FALSE(t.text.contains("123456"));
}

TEST_P(SmsOrderTextsTest, ThePeopleOfTheOrderWithMobileNumbers)
{
    const SmsOrderPeople p = LoadSmsOrderPeople(ctx, order);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.title, QStringLiteral("По заказу № %1").arg(order));
    EXPECT_EQ(p.clientName, "Иванова А.");
    EXPECT_EQ(p.clientPhone, "79161112233");
    EXPECT_EQ(p.driverName, "Сидоров С.С.");
    EXPECT_EQ(p.driverPhone, "79034445566");
    EXPECT_EQ(p.agentName, "Агентов А.");
    EXPECT_EQ(p.agentPhone, "79265557788");
    const SmsOrderPeople b = LoadSmsOrderPeople(ctx, bare);
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.title, "По заказу № Б-2");
    EXPECT_TRUE(b.driverName.isEmpty());
    EXPECT_TRUE(b.driverPhone.isEmpty());
    EXPECT_TRUE(b.agentPhone.isEmpty());
    EXPECT_FALSE(LoadSmsOrderPeople(ctx, 999999).found);
}

// A landline with its extension is no number to send to: its first eleven
// digits are somebody else's abroad. A mobile number with a country code and
// an extension is that number.
TEST_P(SmsOrderTextsTest, APhoneFollowedByMoreDigitsGivesOnlyAWholeMobileNumber)
{
    db::Query(db(), QStringLiteral("update Заказчики set Телефон=:T where ID=:ID"))
        .bind("T", QStringLiteral("(495) 123-45-67 доб. 12"))
        .bind("ID", contact)
        .exec();
    db::Query(db(), QStringLiteral("update Водители set Телефон=:T where ID=:ID"))
        .bind("T", QStringLiteral("8 (903) 444-55-66 доб. 2"))
        .bind("ID", driver)
        .exec();
    const SmsOrderPeople p = LoadSmsOrderPeople(ctx, order);
    ASSERT_TRUE(p.found);
    EXPECT_TRUE(p.clientPhone.isEmpty()) << p.clientPhone.toStdString();
    EXPECT_EQ(p.driverPhone, "79034445566");
}

// A vehicle row that is no longer there (a database carried over from an
// older program) gives empty vehicle placeholders, as no vehicle does; the
// rest of the text is filled.
TEST_P(SmsOrderTextsTest, AVehicleRowThatIsGoneLeavesItsPlaceholdersEmpty)
{
    db::Query(db(), QStringLiteral("update Заказы set Автомобиль_ID=:A where ID=:ID")).bind("A", car + 1000).bind("ID", order).exec();
    SmsOrderText t;
    ASSERT_NO_THROW(t = SmsOrderTexts(ctx).ClientText(order, QStringLiteral("$ЗАКАЗ$:$МАРКА$:$ГОСНОМЕР$:$ПРИЦЕП$:$ВОДИТЕЛЬ$")));
    EXPECT_TRUE(t.composed);
    EXPECT_EQ(t.text, QStringLiteral("%1:::МЗСА АА1234:Сидоров С.С.").arg(order));
    EXPECT_EQ(t.phone, "+79161112233");
}

// A passport field ends with a line break when Enter was pressed after its
// last line: that break opens no further line, so a number and a date
// alone are no three lines and stay as stored, and three lines so ended
// are read as three.
TEST_P(SmsOrderTextsTest, ALineBreakEndingThePassportOpensNoFurtherLine)
{
    const auto passportOf = [this](const QString& stored) {
        db::Query(db(), QStringLiteral("update Водители set Паспорт=:P where ID=:ID")).bind("P", stored).bind("ID", driver).exec();
        return SmsOrderTexts(ctx).ClientText(order, QStringLiteral("[$ПАСПОРТ$]")).text;
    };
    EXPECT_EQ(passportOf("45 06 123456\n01.02.2003\n"), "[45 06 123456\n01.02.2003\n]");
    EXPECT_EQ(passportOf("45 06 123456\r\n01.02.2003\r\n"), "[45 06 123456\r\n01.02.2003\r\n]");
    EXPECT_EQ(passportOf("45 06 123456\r\n01.02.2003\r\nОВД  Района\r\n"), "[45 06 123456, выдан ОВД Района, 01.02.2003]");
    EXPECT_EQ(passportOf("45 06 123456\n01.02.2003\nОВД Района"), "[45 06 123456, выдан ОВД Района, 01.02.2003]");
}
