// Recipients for a mass SMS on every list: active and inactive clients and
// contact persons, repeated and fixed-line numbers, performers of two
// categories with a contact person, drivers on vehicles of a type.
#pragma once

#include "MessagingFixture.h"

namespace kv::test {

// The rows are chained by the IDs that insert() returns, so each parent is written before the rows
// that point at it: groups, then clients, then contact persons; categories, then performers, then
// vehicles, then drivers. Names and numbers are compared literally by the tests built on this
// class, so a changed value here needs a matching change there.
class SmsMailingFixture : public MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        const int vip = insert("Группы", {{"Наименование", "VIP"}});
        const int plain = insert("Группы", {{"Наименование", "Обычные"}});
        // Written with a leading 8, blanks and hyphens, this number is expected in the lists as
        // 79161000001. That makes it the same number as clientD's 89161000001.
        clientA = insert("Клиенты", {{"Организация", "Альфа"}, {"КлтТел", "8 916 100-00-01"}, {"Группа_ID", vip},
                                     {"Активно", yes()}});
        const int inactive = insert("Клиенты", {{"Организация", "Бета"}, {"КлтТел", "89161000002"},
                                                {"Группа_ID", vip}, {"Активно", no()}});
        insert("Клиенты", {{"Организация", "Гамма"}, {"КлтТел", "+7 495 123-45-67"}, {"Группа_ID", plain},
                           {"Активно", yes()}});
        // The name holds an apostrophe, a percent sign and an underscore, which have a meaning in
        // SQL text or in LIKE patterns, and must come back unchanged.
        clientD = insert("Клиенты", {{"Организация", "Дельта O'Brien 100%_"}, {"КлтТел", "89161000001"},
                                     {"Группа_ID", plain}, {"Активно", yes()}});
        insert("Заказчики", {{"Клиент_ID", clientA}, {"ФИО", "Иван"}, {"Телефон", "89161000003"}, {"Активно", yes()}});
        insert("Заказчики", {{"Клиент_ID", clientA}, {"ФИО", "Петр"}, {"Телефон", "89161000004"}, {"Активно", no()}});
        // An active person of an inactive client: the client's state alone has to keep him off the
        // contact list.
        insert("Заказчики", {{"Клиент_ID", inactive}, {"ФИО", "Сидор"}, {"Телефон", "89161000005"}, {"Активно", yes()}});
        // Анна shares Иван's number, so she is listed only when clientA is filtered out.
        insert("Заказчики", {{"Клиент_ID", clientD}, {"ФИО", "Анна"}, {"Телефон", "89161000003"}, {"Активно", yes()}});
        const int city = insert("Категории", {{"Наименование", "Город-тест"}});
        const int far = insert("Категории", {{"Наименование", "Межгород-тест"}});
        worker1 = insert("Исполнители", {{"Исполнитель", "Перевозчик 1"}, {"ИспТел", "89162000001"}, {"Категория_ID", far},
                                         {"Активно", yes()}});
        worker2 = insert("Исполнители", {{"Исполнитель", "Перевозчик 2"}, {"ИспТел", "89162000003"},
                                         {"Категория_ID", city}, {"Активно", yes()}});
        insert("ИспКонтакты", {{"Исп_ID", worker1}, {"ФИО", "Агент"}, {"Телефон", "89162000002"}, {"Активно", yes()}});
        const int truck = insert("ТС", {{"Наименование", "Фура-тест"}, {"Активно", yes()}});
        car1 = insert("Авто", {{"Исполнитель_ID", worker1}, {"ТипТС_ID", truck}, {"Активно", yes()}});
        // No vehicle type is set here, so a filter by type leaves out this vehicle's driver.
        car2 = insert("Авто", {{"Исполнитель_ID", worker2}, {"Активно", yes()}});
        // The blanks around the name are deliberate: the list is expected to show "Водитель 1"
        // trimmed.
        insert("Водители", {{"Водитель", "  Водитель 1 "}, {"Авто_ID", car1}, {"Телефон", "89163000001"}, {"Активно", yes()}});
        insert("Водители", {{"Водитель", "Водитель 2"}, {"Авто_ID", car2}, {"Телефон", "89163000002"}, {"Активно", yes()}});
        insert("Водители", {{"Водитель", "Водитель 3"}, {"Авто_ID", car2}, {"Телефон", "89163000003"}, {"Активно", no()}});
    }

    int clientA = 0, clientD = 0, worker1 = 0, worker2 = 0, car1 = 0, car2 = 0;
};

}  // namespace kv::test
