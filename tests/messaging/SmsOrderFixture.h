// An order with everything its SMS texts read: client, contact person,
// driver, vehicle, trailer, sums, route points and information positions.
#pragma once

#include "MessagingFixture.h"

namespace kv::test {

// Builds two orders: "order", with every reference filled, and "bare", which has a client and a
// contact person but no driver, vehicle or performer contact. People and vehicles are inserted
// first because the orders store their IDs. The values are irregular on purpose, and tests compare
// the composed texts with them literally.
class SmsOrderFixture : public MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        // IDs below 2 mean "none" for a vehicle, a trailer and a driver.
        for (const char* t : {"Авто", "Прицепы", "Водители"})
            insert(QString::fromUtf8(t), {{"Активно", yes()}});
        client = insert("Клиенты", {{"Организация", "ООО \"Ромашка\" o'k"}, {"Активно", yes()}});
        // Expected as +79161112233 in the texts and as 79161112233 among the people of the order.
        contact = insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", "Иванова А."}, {"Телефон", "8 (916) 111-22-33"},
                                       {"Активно", yes()}});
        // The extension after the comma must not become part of the number. The passport is stored
        // as number, date and issuer on three lines; the text puts the issuer before the date and
        // reduces its double blank to one.
        driver = insert("Водители", {{"Водитель", "Сидоров С.С."}, {"Телефон", "+7 903 444-55-66, доб. 2"},
                                     {"Паспорт", "45 06 123456\n01.02.2003\nОВД  Района"}, {"DriverDoc", "77 11 222333"},
                                     {"Активно", yes()}});
        car = insert("Авто", {{"Марка", "ГАЗель"}, {"Номер", "А123ВС77"}, {"Активно", yes()}});
        trailer = insert("Прицепы", {{"ПрицепМарка", "МЗСА"}, {"ПрицепНомер", "АА1234"}, {"Активно", yes()}});
        // Ten digits without a leading 8 or 7, expected as 79265557788.
        agent = insert("ИспКонтакты", {{"Исп_ID", 5}, {"ФИО", "Агентов А."}, {"Телефон", "9265557788"}, {"Активно", yes()}});
        // OrderNum is empty, so the texts show the order's ID as its number.
        order = insert("Заказы", {{"OrderNum", ""}, {"CltNum", "К-7"}, {"Клиент_ID", client}, {"Заказчик_ID", contact},
                                  {"Водитель_ID", driver}, {"Автомобиль_ID", car}, {"Прицеп_ID", trailer},
                                  {"ИспКонтакт_ID", agent},
                                  {"НачалоЗаказа", QDateTime(QDate(2025, 6, 10), QTime(9, 0))},
                                  {"ОкончаниеЗаказа", QDateTime(QDate(2025, 6, 10), QTime(18, 0))},
                                  {"Загрузка", "Москва, Ленина 1; X; Химки, Мира 5"}, {"Разгрузка", "Тверь, Советская 2"},
                                  {"Груз", "Мебель"}});
        // The client's text shows 15000.5 as the sum, while the driver's text shows 12000.
        insert("Оплата", {{"Заказ_ID", order}, {"Сумма", 15000.5}, {"СуммаИсполнителю", 12000}, {"КлтСрок", no()}});
        insert("Маршруты", {{"Заказ_ID", order}, {"Тип", 1}, {"Пункт", 1}, {"ДатаВремя", "10.06.2025  09:00"},
                            {"Контакт", "Петр"}, {"Телефон", "89165550000"}});
        // Belongs to the third loading address; the second, "X", has no route row. The fixed-line
        // number is left out of the route text.
        insert("Маршруты", {{"Заказ_ID", order}, {"Тип", 1}, {"Пункт", 3}, {"ДатаВремя", "10.06.2025  09:00"},
                            {"Контакт", "Олег"}, {"Телефон", "84951234567"}});
        // No loading address has this number, so the row must not show up in the route.
        insert("Маршруты", {{"Заказ_ID", order}, {"Тип", 1}, {"Пункт", 101}, {"ДатаВремя", "x"}});
        // Both ends of the interval are equal, so the route shows 18:00 once.
        insert("Маршруты", {{"Заказ_ID", order}, {"Тип", 2}, {"Пункт", 1}, {"ДатаВремя", "10.06.2025  18:00 — 18:00"},
                            {"Контакт", "Анна"}, {"Телефон", ""}});
        const int floor = insert("ИнфоПозиции", {{"Наименование", "Этаж"}, {"ИнфоКод", "#ЭТАЖ#"}});
        // This position gets no value for the order, so its code is replaced by nothing, while
        // #ЭТАЖ# becomes 5.
        insert("ИнфоПозиции", {{"Наименование", "Лифт"}, {"ИнфоКод", "#ЛИФТ#"}});
        insert("Инфо", {{"Заказ_ID", order}, {"Позиция_ID", floor}, {"ПозИнфо", "5"}});
        // An order without a driver, vehicle or performer contact.
        bare = insert("Заказы", {{"OrderNum", "Б-2"}, {"Клиент_ID", client}, {"Заказчик_ID", contact},
                                 {"Водитель_ID", 0}, {"НачалоЗаказа", QDateTime(QDate(2025, 6, 11), QTime(0, 0))}});
        insert("Оплата", {{"Заказ_ID", bare}, {"Сумма", 700}, {"КлтСрок", no()}});
    }

    // The route text expected for "order". Points keep their own numbers, so 1) is followed by 3),
    // and a missing phone leaves two blanks before the contact's name.
    QString route() const
    {
        return QStringLiteral("Загрузка: 1) 10.06.2025  09:00 Москва, Ленина 1 +79165550000 Петр 3) Химки, Мира 5  Олег"
                              " Разгрузка: 1) 10.06.2025  18:00 Тверь, Советская 2  Анна");
    }

    int client = 0, contact = 0, driver = 0, car = 0, trailer = 0, agent = 0, order = 0, bare = 0;
};

}  // namespace kv::test
