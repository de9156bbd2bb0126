/*
 * Fills a database with a small fixed set of rows that tests can refer to by id. Managers, a
 * second firm, and clients with their contacts go in before the orders that refer to them, and a
 * payment row follows each order. The ids come from the database and are checked against running
 * counters, so the tables must be at their expected starting ids. A failed check leaves the
 * function at once with the later rows missing.
 */
#include "SampleOrders.h"

#include "platform/db/Query.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace kv::test {

using db::Query;

namespace {

// "05.03.2024 09:00" reads as 5 March, day first. A text that does not fit the pattern gives an
// invalid QDateTime, not an error.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace

void addSampleOrders(db::Database& db)
{
    // Starts at 2 because the first user inserted here must get id 2; clients and orders below
    // name users 2 to 4.
    for (int u = 2; u <= 4; ++u) {
        Query q(db, QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values (:Ф, :Л, :A)"));
        q.bind(QStringLiteral("Ф"), QStringLiteral("Менеджер %1").arg(u))
            .bind(QStringLiteral("Л"), QStringLiteral("m%1").arg(u))
            .bind(QStringLiteral("A"), true)
            .exec();
        ASSERT_EQ(q.lastInsertId(), u);
    }
    // The orders with firm 2 count on this row getting that id, which is not checked here.
    db.exec(QStringLiteral("insert into Фирмы (Firm) values ('Вторая')"));
    struct Client {
        const char* name;
        int manager;
    };
    const Client clients[] = {{"Вега", 3}, {"Альфа", -1}, {"Бета", 4}};
    int n = 0;
    for (const Client& c : clients) {
        Query q(db, QStringLiteral("insert into Клиенты (Организация, Manager_ID) values (:О, :M)"));
        q.bind(QStringLiteral("О"), QString::fromUtf8(c.name)).bind(QStringLiteral("M"), c.manager).exec();
        ASSERT_EQ(q.lastInsertId(), ++n);
        // The contact's id is held equal to its client's, so order rows repeat one number for
        // both.
        Query f(db, QStringLiteral("insert into Заказчики (Клиент_ID, ФИО) values (:K, 'Контакт')"));
        f.bind(QStringLiteral("K"), n).exec();
        ASSERT_EQ(f.lastInsertId(), n);
    }
    struct Order {
        int creator, client, contact, firm;
        const char *start, *end;
        bool done;
        const char *cargo, *created;
    };
    const Order orders[] = {
        {2, 1, 1, 1, "05.03.2024 09:00", "05.03.2024 18:00", false, "Мебель", "10.02.2024 12:00"},
        {2, 2, 2, 2, "28.02.2024 10:00", "02.03.2024 12:00", false, "Пианино O'Neil", "01.02.2024 12:00"},
        {3, 3, 3, 1, "01.04.2024 08:00", "01.04.2024 17:00", true, "Коробки", "20.03.2024 12:00"},
        {3, 1, 1, 1, "31.03.2024 23:30", "01.04.2024 01:00", false, "Мебель", "25.03.2024 12:00"},
        {4, 3, 3, 2, "15.01.2024 10:00", "15.01.2024 12:00", false, "Кирпич", "05.01.2024 12:00"},
        {4, 2, 2, 1, "05.03.2024 19:00", "05.03.2024 21:00", true, "Мебель", "01.03.2024 12:00"},
        {2, -1, 1, 1, "10.03.2024 10:00", "10.03.2024 12:00", false, "Мебель", "11.03.2024 12:00"},
    };
    int id = 0;
    for (const Order& o : orders) {
        Query q(db);
        q.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа,"));
        q.add(QStringLiteral("Исполнитель_ID, Автомобиль_ID, Водитель_ID, Источник_ID, Creator_ID, Фирма_ID,"));
        q.add(QStringLiteral("ИспКонтакт_ID, Done, Груз, Создано)"));
        q.add(QStringLiteral("values (:C, :K, 1, :S, :E, 1, 1, 1, 1, :U, :F, 1, :D, :G, :T)"));
        q.bind(QStringLiteral("C"), o.client)
            .bind(QStringLiteral("K"), o.contact)
            .bind(QStringLiteral("S"), at(o.start))
            .bind(QStringLiteral("E"), at(o.end))
            .bind(QStringLiteral("U"), o.creator)
            .bind(QStringLiteral("F"), o.firm)
            .bind(QStringLiteral("D"), o.done)
            .bind(QStringLiteral("G"), QString::fromUtf8(o.cargo))
            .bind(QStringLiteral("T"), at(o.created))
            .exec();
        ASSERT_EQ(q.lastInsertId(), ++id);
        Query m(db, QStringLiteral("insert into Оплата (Заказ_ID) values (:Z)"));
        m.bind(QStringLiteral("Z"), id).exec();
    }
}

}  // namespace kv::test
