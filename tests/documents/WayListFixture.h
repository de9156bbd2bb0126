// Way lists on either backend: two own firms, performers with vehicles and
// drivers (names with apostrophes, % and _ and an SQL fragment), orders of
// one driver in March 2023 and stored way lists; today is 20.03.2023.
#pragma once

#include "DocumentsFixture.h"

namespace kv::test {

// Builds linked rows from the top down: firms, performers, vehicles, drivers, a client, orders and
// way lists. Each helper returns the id of its new row, SetUp keeps it in a member, and later rows
// refer to it. The order of calls therefore matters: wayOrder reads client, p1, v1 and d1 from the
// members, and an order can point to a way list only once that list has an id.
class WayListDataTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        // Firm 1 is updated, not inserted, so the rows below name it by the literal 1, while the
        // second firm is known only by the id kept in firm2.
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}});
        firm2 = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("ООО «Второй»")}, {QStringLiteral("Active"), yes()}});
        // The apostrophe would end a quoted SQL literal early, and % and _ are LIKE wildcards, so
        // this name matches itself exactly only when it is bound and escaped.
        p1 = performer(QStringLiteral("ИП O'Neil 100%_"), true, QStringLiteral("Работает по вторникам"));
        p2 = performer(QStringLiteral("Перевозчик' or '1'='1"), true);
        // The only inactive performer; it gets no vehicle, driver, order or way list.
        p3 = performer(QStringLiteral("Архивный"), false);
        v1 = vehicle(p1, QStringLiteral("ГАЗель"), QStringLiteral("А123ВС77"));
        v2 = vehicle(p2, QStringLiteral("Volvo"), QStringLiteral("В001ОР"));
        // No driver is added for v3, while v2 gets two, so p2 covers both an empty and a multiple
        // choice of driver.
        v3 = vehicle(p2, QStringLiteral("MAN"), QStringLiteral("Е777КХ"));
        d1 = driver(v1, QStringLiteral("Петров П.П."), QStringLiteral("+7 900 000-00-01"));
        d2 = driver(v2, QStringLiteral("O'Hara; drop table Заказы"), {});
        d3 = driver(v2, QStringLiteral("Сидоров"), {});
        // Must come before the first wayOrder call, which would otherwise store client 0.
        client = addClient();
        o1 = wayOrder(1, at(2023, 3, 14, 9, 0));
        // Half an hour before midnight: a period ending on 15 March finds this order only if its
        // upper bound covers the whole day.
        o2 = wayOrder(1, at(2023, 3, 15, 23, 30));
        o3 = wayOrder(firm2, at(2023, 3, 15, 10, 0));
        // Starts five days after the fixture's today, and stays without a way list.
        o4 = wayOrder(1, at(2023, 3, 25, 8, 0));
        update(QStringLiteral("Заказы"), o1, {{QStringLiteral("OrderNum"), QStringLiteral("A-1")}});
        w1 = wayList(1, p1, v1, d1, at(2023, 3, 10), QStringLiteral("11"), 1);
        // Carries a time of day, noon, so comparing it with a bare date is not the same as
        // comparing days.
        w2 = wayList(1, p2, v2, d2, at(2023, 3, 15, 12, 0), QStringLiteral("12"), 8);
        w3 = wayList(firm2, p1, v1, d1, at(2023, 3, 16), QStringLiteral("13"), 2);
        // Same performer, vehicle and driver as w1 but the other firm, so only the firm tells such
        // lists apart.
        w4 = wayList(1, p1, v1, d1, at(2022, 12, 30), QStringLiteral("14"), 3);
        w5 = wayList(1, p1, v1, 999, at(2023, 3, 12), QStringLiteral("15"), 1);  // its driver is gone
        // Links are set last because they need the ids of the lists. w1 gets two orders, o1 and
        // o2, and w3 gets o3 of the same firm; w2, w4 and w5 have none.
        update(QStringLiteral("Заказы"), o1, {{QStringLiteral("ПутЛист"), w1}});
        update(QStringLiteral("Заказы"), o2, {{QStringLiteral("ПутЛист"), w1}});
        update(QStringLiteral("Заказы"), o3, {{QStringLiteral("ПутЛист"), w3}});
        // Both rights are granted by default; a test of a refusal has to clear the flag after
        // SetUp.
        ctx.rights().ACCESS_DOC_WAYLIST = true;
        ctx.rights().ACCESS_DOC_WAYLIST_DEL = true;
    }
    int performer(const QString& name, bool active, const QString& note = {})
    {
        return insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), name},
                                                      {QStringLiteral("Примечание"), note},
                                                      {QStringLiteral("Активно"), active ? yes() : no()}});
    }
    int vehicle(int owner, const QString& brand, const QString& number)
    {
        return insert(QStringLiteral("Авто"), {{QStringLiteral("Исполнитель_ID"), owner},
                                               {QStringLiteral("Марка"), brand},
                                               {QStringLiteral("Номер"), number},
                                               {QStringLiteral("Активно"), yes()}});
    }
    // A driver row holds a vehicle, not a performer, so the performer is reached through the
    // vehicle: d1 leads to v1, and v1 to p1.
    int driver(int vehicleId, const QString& name, const QString& phone)
    {
        return insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), name},
                                                   {QStringLiteral("Телефон"), phone},
                                                   {QStringLiteral("Авто_ID"), vehicleId},
                                                   {QStringLiteral("Активно"), yes()}});
    }
    // The order is created from client, firm and start, then a second step writes its transport.
    // Every order gets p1, v1 and d1, whatever its firm, and 0 as its way list, meaning not linked
    // yet.
    int wayOrder(int firm, const QVariant& start)
    {
        OrderPlan s;
        s.client = client;
        s.firm = firm;
        // The start must convert to a date and time; any other variant gives an invalid QDateTime
        // here.
        s.begin = start.toDateTime();
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), p1},
                                              {QStringLiteral("Автомобиль_ID"), v1},
                                              {QStringLiteral("Водитель_ID"), d1},
                                              {QStringLiteral("ПутЛист"), 0}});
        return id;
    }
    // One date fills the start, the end and the document date, so w2 begins and ends at noon on 15
    // March. The ids are written as given, without a lookup, which lets w5 name a driver that does
    // not exist.
    int wayList(int firm, int performerId, int vehicleId, int driverId, const QVariant& date, const QString& number, int form)
    {
        return insert(QStringLiteral("Путевые"), {{QStringLiteral("Фир_ID"), firm},
                                                  {QStringLiteral("Исп_ID"), performerId},
                                                  {QStringLiteral("Авто_ID"), vehicleId},
                                                  {QStringLiteral("Водитель_ID"), driverId},
                                                  {QStringLiteral("ДатаС"), date},
                                                  {QStringLiteral("ДатаПо"), date},
                                                  {QStringLiteral("ДопУсл"), QString()},
                                                  {QStringLiteral("НомерДок"), number},
                                                  {QStringLiteral("ДатаДок"), date},
                                                  {QStringLiteral("ФормаДок"), form}});
    }

    // Zero until SetUp assigns the ids.
    int firm2 = 0, p1 = 0, p2 = 0, p3 = 0, v1 = 0, v2 = 0, v3 = 0, d1 = 0, d2 = 0, d3 = 0, client = 0;
    int o1 = 0, o2 = 0, o3 = 0, o4 = 0, w1 = 0, w2 = 0, w3 = 0, w4 = 0, w5 = 0;
};

}  // namespace kv::test
