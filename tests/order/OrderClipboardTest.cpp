// The order's text for the clipboard.
#include "../journal/SampleOrders.h"
#include "order/OrderClipboard.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using db::Query;

// The fixture loads the sample orders and then overwrites client 1 and contact person 1 with known
// values, so each test can compare the clipboard text line by line. The phones 111 and 222 differ
// on purpose: an expected line shows whether it came from the client or from the contact person.
// The client's empty EMAIL means that the one e-mail line expected is the contact's.
class OrderClipboardTest : public ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        addSampleOrders(db());
        db().exec(QStringLiteral("update Клиенты set ПолноеНаим='ООО Вега', КлтТел='111', EMAIL='' where ID=1"));
        db().exec(QStringLiteral("update Заказчики set ФИО='Петров', Телефон='222', ContactMail='p@x.ru' where ID=1"));
    }
    // Empty parts are kept by the split, so blank separators and a final line break count as
    // elements. An empty text gives a list with one empty string, not an empty list.
    QStringList lines(const ClipboardSections& s, bool hide = false, int order = 1)
    {
        return OrderClipboardText(db(), order, s, hide).split(QStringLiteral("\r\n"));
    }
};

TEST_P(OrderClipboardTest, ClientSectionAloneHasNoLeadingEmptyLineAndHidesContactsWhenAsked)
{
    // Default sections yield the client block; the later tests switch it off with the first of
    // their four flags.
    EXPECT_EQ(lines({}), (QStringList{QStringLiteral("ООО Вега"), QStringLiteral("Тел. 111"),
                                      QStringLiteral("Контактное лицо: Петров"), QStringLiteral("Тел. 222"),
                                      QStringLiteral("E-mail: p@x.ru")}));
    EXPECT_EQ(lines({}, true), QStringList{QStringLiteral("ООО Вега")});
    EXPECT_TRUE(OrderClipboardText(db(), 999, {}, false).isEmpty());
}

TEST_P(OrderClipboardTest, RouteGivesAPointPerAddressWithoutALimitOnTheirNumber)
{
    QStringList loads;
    for (int i = 1; i <= 130; ++i)
        loads << QStringLiteral("Адрес %1").arg(i);
    // Joined with "; ", the 130 addresses must come out as 130 separate loading points, against a
    // single unloading one.
    Query q(db(), QStringLiteral("update Заказы set Загрузка=:L, Разгрузка='Склад' where ID=1"));
    q.bind(QStringLiteral("L"), loads.join(QStringLiteral("; "))).exec();
    // The row's Пункт 125 counts addresses from one: its date and contact are expected under
    // "Адрес 125".
    db().exec(QStringLiteral("insert into Маршруты (Заказ_ID, Тип, Пункт, ДатаВремя, Организация, Контакт, Телефон) "
                             "values (1, 1, 125, '06.03.2024  10:00', 'Склад 125', 'Сидоров', '')"));
    const QStringList t = lines({false, false, true, false});
    EXPECT_EQ(t.value(0), QString()) << "the route alone starts with an empty line";
    EXPECT_EQ(t.value(1), QStringLiteral("Место загрузки: Адрес 1"));
    EXPECT_EQ(t.value(2), QStringLiteral("Дата и время: 05.03.2024  09:00"));
    // Point 1 shows the contact person from SetUp.
    EXPECT_EQ(t.value(3), QStringLiteral("Контактное лицо: Петров, тел. 222"));
    // The unloading point follows the first loading point directly, ahead of the other 129
    // addresses.
    EXPECT_EQ(t.value(5), QStringLiteral("Место разгрузки: Склад"));
    EXPECT_TRUE(t.contains(QStringLiteral("Место загрузки: Адрес 130")));
    const int p125 = int(t.indexOf(QStringLiteral("Место загрузки: Адрес 125")));
    // A missing line gives -1, and the reads at p125 + 1 would then silently look at the start of
    // the text.
    ASSERT_GT(p125, 0);
    EXPECT_EQ(t.value(p125 + 1), QStringLiteral("Дата и время: 06.03.2024  10:00"));
    EXPECT_EQ(t.value(p125 + 2), QStringLiteral("Контактное лицо: Склад 125, Сидоров")) << "a contact without a phone keeps it empty";
    // Hidden contacts do not stand in for a point's contact.
    EXPECT_EQ(lines({false, false, true, false}, true).value(3), QStringLiteral("Контактное лицо: "));
}

TEST_P(OrderClipboardTest, PerformerAndCargoSections)
{
    // The filler performer and driver go in first, so text taken from the wrong row would show "a"
    // or "x".
    db().exec(QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, ИспТел, ИспEMAIL) values ('a', 'a', 'b', 'c')"));
    db().exec(QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, ИспТел, ИспEMAIL) values ('ИП Орлов', 'ИП Орлов А.А.', '333', '')"));
    db().exec(QStringLiteral("insert into Водители (Водитель, Телефон, Паспорт) values ('x', '', '')"));
    Query d(db(), QStringLiteral("insert into Водители (Водитель, Телефон, Паспорт) values ('Орлов', '444', :P)"));
    // The passport is stored as four lines: number, date, issuer, code. The text puts the issuer
    // before the date and reduces the double space in the number to one.
    d.bind(QStringLiteral("P"), QStringLiteral("45  06 123456\r\n01.02.2010\r\nОВД Тверской\r\n770-001")).exec();
    // The aggregates turn the cross join into one row holding the newest ID of each table.
    Query ids(db(), QStringLiteral("select max(Исполнители.ID) as W, max(Водители.ID) as D from Исполнители, Водители"));
    ids.open();
    Query o(db(), QStringLiteral("update Заказы set Исполнитель_ID=:W, Водитель_ID=:D, Мест='3', Вес='1 т' where ID=1"));
    o.bind(QStringLiteral("W"), ids.integer(QStringLiteral("W"))).bind(QStringLiteral("D"), ids.integer(QStringLiteral("D"))).exec();
    const QStringList t = lines({false, true, false, true});
    EXPECT_EQ(t.mid(0, 5), (QStringList{QStringLiteral("ИП Орлов А.А."), QStringLiteral("Тел. 333"),
                                        QStringLiteral("Водитель: Орлов"),
                                        QStringLiteral("Паспортные данные: 45 06 123456, выдан ОВД Тверской, 01.02.2010, "
                                                       "код подразделения 770-001"),
                                        QStringLiteral("Тел. 444")}));
    // The performer's five lines start at index 0, so this blank line separates them from the
    // cargo.
    EXPECT_EQ(t.value(5), QString());
    EXPECT_EQ(t.value(6), QStringLiteral("Наименование груза: Мебель"));
    EXPECT_EQ(t.value(7), QStringLiteral("Количество мест: 3"));
    EXPECT_EQ(t.last(), QString()) << "the notes come last";
}

// TEST_P bodies run only for a suite that is instantiated with parameters.
KV_INSTANTIATE_DB_TEST(OrderClipboardTest);

}  // namespace
}  // namespace kv::test
