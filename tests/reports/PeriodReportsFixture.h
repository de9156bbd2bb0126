// The orders of the period reports' tests, 14–17 March 2023 (a Tuesday to
// a Friday of ISO week 11) and one order on Monday 20 March (week 12), firm
// 1 unless said; every day below is of March 2023:
//   o1  the 14th, client Альфа: paid in full the 17th at 23:59; client part
//       payments the 14th, the 15th, the 17th at 08:00 (the day of the full
//       payment) and the 10th (before the period); the performer paid in part
//       the 15th and in full the 16th; the dispatcher paid the 17th; engaged:
//       one paid the 15th, one not.
//   o2  the 15th, client Бета, number "Б-7": paid in full the 16th; its
//       performer has no driver row; the dispatcher not paid.
//   o3  the 16th, Альфа: paid in full the 20th (after), part payment the
//       15th; dispatcher 999 (no row) paid in part the 15th; an unpaid
//       engaged one.
//   o4  the 15th, firm 2: paid the 15th.   o5  the 15th, in the trash: paid
//       the 15th.
//   o6  the 17th at 23:59, Бета: paid in full the 18th at 00:00 (after).
//   o7  the 18th at 00:00, Альфа (after the period), not paid.
//   o8  the 17th at 12:00, Бета: not paid, overpaid in part.
//   o9  the 20th at 10:00, Альфа, not paid.
#pragma once

#include "documents/DocumentsFixture.h"

namespace kv::test {

class PeriodReportsFixture : public DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        update(QStringLiteral("Фирмы"), 2, {{QStringLiteral("Firm"), QStringLiteral("ООО «Второй»")}, {QStringLiteral("Active"), yes()}});
        manager = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Сидоров С.С.")}, {QStringLiteral("Active"), yes()}});
        alpha = addClient(QStringLiteral("ООО «Альфа»"));
        beta = addClient(QStringLiteral("АО «Бета»"));
        perf = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")}});
        perf2 = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ООО «Грузы»")}});
        driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов К.К.")}});
        driver2 = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Орлов О.О.")}});
        disp = insert(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Анна Д.")}, {QStringLiteral("Нал"), yes()}});

        o1 = order(alpha, at(2023, 3, 14, 9), 500000, 400000, 50000, 150000);
        payClient(o1, at(2023, 3, 17, 23, 59));
        part(QStringLiteral("ЧастОпл"), o1, 100000, at(2023, 3, 14, 10));
        part(QStringLiteral("ЧастОпл"), o1, 50000, at(2023, 3, 15, 11));
        part(QStringLiteral("ЧастОпл"), o1, 30000, at(2023, 3, 17, 8));
        part(QStringLiteral("ЧастОпл"), o1, 20000, at(2023, 3, 10, 12));
        pay(o1, {{QStringLiteral("ОплатаИсполнителю"), yes()}, {QStringLiteral("ОплИспДата"), at(2023, 3, 16, 15)},
                 {QStringLiteral("ОплатаДиспетчеру"), yes()}, {QStringLiteral("ОплДспДата"), at(2023, 3, 17, 9)}});
        part(QStringLiteral("ВодЧастОпл"), o1, 100000, at(2023, 3, 15, 9));
        engaged(o1, 70000, true, at(2023, 3, 15, 14));
        engaged(o1, 30000, false, QVariant());

        o2 = order(beta, at(2023, 3, 15, 8), 300000, 200000, 40000, 60000);
        update(QStringLiteral("Заказы"), o2, {{QStringLiteral("OrderNum"), QStringLiteral("Б-7")}, {QStringLiteral("Исполнитель_ID"), perf2},
                                             {QStringLiteral("Водитель_ID"), 0}});
        payClient(o2, at(2023, 3, 16, 10));

        o3 = order(alpha, at(2023, 3, 16, 10), 200000, 150000, 30000, 20000);
        update(QStringLiteral("Заказы"), o3, {{QStringLiteral("Диспетчер_ID"), 999}});
        payClient(o3, at(2023, 3, 20, 10));
        part(QStringLiteral("ЧастОпл"), o3, 40000, at(2023, 3, 15, 16));
        part(QStringLiteral("ДспЧастОпл"), o3, 10000, at(2023, 3, 15, 16));
        engaged(o3, 25000, false, QVariant());

        o4 = order(alpha, at(2023, 3, 15, 9), 100000, 80000, 0, 20000, 2);
        payClient(o4, at(2023, 3, 15, 12));
        o5 = order(alpha, at(2023, 3, 15, 9), 100000, 80000, 0, 20000);
        update(QStringLiteral("Заказы"), o5, {{QStringLiteral("Клиент_ID"), -alpha}});
        payClient(o5, at(2023, 3, 15, 12));
        o6 = order(beta, at(2023, 3, 17, 23, 59), 120000, 100000, 10000, 10000);
        payClient(o6, at(2023, 3, 18, 0));
        o7 = order(alpha, at(2023, 3, 18, 0), 90000, 70000, 0, 20000);
        o8 = order(beta, at(2023, 3, 17, 12), 100000, 60000, 15000, 25000);
        part(QStringLiteral("ЧастОпл"), o8, 120000, at(2023, 3, 17, 13));
        o9 = order(alpha, at(2023, 3, 20, 10), 80000, 50000, 5000, 25000);
    }

    int order(int client, const QVariant& start, std::int64_t client_, std::int64_t worker, std::int64_t dispatcher, std::int64_t profit,
              int firm = 1)
    {
        OrderPlan s;
        s.client = client;
        s.firm = firm;
        s.begin = start.toDateTime();
        s.kopecks = client_;
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Creator_ID"), manager}, {QStringLiteral("Исполнитель_ID"), perf},
                                             {QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("Диспетчер_ID"), disp},
                                             {QStringLiteral("ФирмаИсп_ID"), firm}});
        pay(id, {{QStringLiteral("Сумма"), money(client_)}, {QStringLiteral("СуммаИсполнителю"), money(worker)},
                 {QStringLiteral("СуммаДиспетчеру"), money(dispatcher)}, {QStringLiteral("СуммаПрибыли"), money(profit)},
                 {QStringLiteral("WrkNal"), 0}, {QStringLiteral("ОплатаИсполнителю"), no()}, {QStringLiteral("ОплатаДиспетчеру"), no()}});
        return id;
    }
    void pay(int order, const QVariantMap& values)
    {
        QStringList sets;
        db::Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            sets << QStringLiteral("%1=:P%2").arg(it.key()).arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("update Оплата set %1 where Заказ_ID=:ID").arg(sets.join(u',')));
        q.bind(QStringLiteral("ID"), order).exec();
    }
    void payClient(int order, const QVariant& at)
    {
        pay(order, {{QStringLiteral("ОплатаКлиента"), yes()}, {QStringLiteral("ОплКлтДата"), at}});
    }
    void part(const QString& table, int order, std::int64_t kopecks, const QVariant& day)
    {
        const QString prefix = table == QStringLiteral("ЧастОпл") ? QString() : table.left(table.size() - 7);
        insert(table, {{QStringLiteral("Заказ_ID"), order},
                       {prefix + QStringLiteral("ЧастОплСум"), money(kopecks)},
                       {prefix + QStringLiteral("ЧастОплДата"), day}});
    }
    void engaged(int order, std::int64_t kopecks, bool paid, const QVariant& day)
    {
        insert(QStringLiteral("Привлечены"), {{QStringLiteral("Заказ_ID"), order},
                                              {QStringLiteral("Исполнитель_ID"), perf2},
                                              {QStringLiteral("Водитель_ID"), driver2},
                                              {QStringLiteral("ИспСум"), money(kopecks)},
                                              {QStringLiteral("ИспОпл"), paid ? yes() : no()},
                                              {QStringLiteral("ИспОплДата"), day},
                                              {QStringLiteral("SubPayType"), 0}});
    }

    int manager = 0, alpha = 0, beta = 0, perf = 0, perf2 = 0, driver = 0, driver2 = 0, disp = 0;
    int o1 = 0, o2 = 0, o3 = 0, o4 = 0, o5 = 0, o6 = 0, o7 = 0, o8 = 0, o9 = 0;
};

}  // namespace kv::test
