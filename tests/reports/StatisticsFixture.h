// What the statistics and planned-payment reports' tests add to the period
// reports' orders (PeriodReportsFixture.h), every day of 2023:
//   clients: Альфа in category "Постоянные" with manager Сидоров and notes
//     of three lines; Бета with a telephone "+7 (900) 000-01" kept as text
//     and one line of notes; Гамма active without orders; Дельта inactive
//     with an order of 15 March.
//   more orders of Альфа: 10 February (firm 1) and 5 April (after today,
//     20 March).
//   o1: bonus 100,00; expenses 10,00 + 5,00 of a kind taken from the profit
//     and 20,00 of another kind; o5 (in the trash) an expense taken from
//     the profit too.
//   performer terms: o3 due the 15th at 10:00 with a part payment of
//     200,00; o8 due the 15th at 00:00; o6 due the 16th; o2 (no driver) due
//     the 17th; o4 (firm 2) due the 16th; o5 (trash) due the 15th; o1 due
//     the 16th but paid; o9 due the 25th. Engaged: o1's unpaid one due the
//     17th, o3's due the 14th.
//   performer invoices: №12-А of 10 March without VAT (o3, o8, o6 and the
//     trashed o5); "Б/2" (number 0) at 20 % (o2). o8 was created by Орлова of
//     the department "Логистика".
//   client invoice №7к of 12 March on o2; a document for an expense of o7,
//     paid the 16th; comments on part payments.
#pragma once

#include "PeriodReportsFixture.h"

namespace kv::test {

class StatisticsFixture : public PeriodReportsFixture {
protected:
    void statistics()
    {
        scene();
        group = insert(QStringLiteral("Группы"), {{QStringLiteral("Наименование"), QStringLiteral("Постоянные")}});
        update(QStringLiteral("Клиенты"), alpha, {{QStringLiteral("Группа_ID"), group}, {QStringLiteral("Manager_ID"), manager},
                                                 {QStringLiteral("Контакты"), QStringLiteral("Звонить утром\nСклад на Ленина\nПропуск")}});
        update(QStringLiteral("Клиенты"), beta, {{QStringLiteral("Группа_ID"), 0}, {QStringLiteral("Manager_ID"), 0},
                                                {QStringLiteral("КлтТел"), QStringLiteral("+7 (900) 000-01")},
                                                {QStringLiteral("Контакты"), QStringLiteral("Одна строка")}});
        gamma = addClient(QStringLiteral("ЗАО «Гамма»"));
        delta = addClient(QStringLiteral("ООО «Дельта»"));
        update(QStringLiteral("Клиенты"), delta, {{QStringLiteral("Активно"), no()}});
        oDelta = order(delta, at(2023, 3, 15, 9), 70000, 50000, 0, 20000);
        oFeb = order(alpha, at(2023, 2, 10, 9), 60000, 40000, 5000, 15000);
        oApr = order(alpha, at(2023, 4, 5, 9), 55000, 30000, 5000, 20000);

        pay(o1, {{QStringLiteral("BonusSum"), money(10000)}});
        const int fromProfit = insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), QStringLiteral("Стоянка")},
                                                                 {QStringLiteral("Тип"), 1}, {QStringLiteral("ExpenseMode"), 3}});
        const int other = insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), QStringLiteral("Платная дорога")},
                                                            {QStringLiteral("Тип"), 1}, {QStringLiteral("ExpenseMode"), 1}});
        expense(o1, fromProfit, 1000, 500);
        expense(o1, other, 2000, 0);
        expense(o5, fromProfit, 3000, 0);

        const QString requisites[] = {QStringLiteral("ИспПолнНаим"), QStringLiteral("ИспИННКПП"), QStringLiteral("ИспРС"),
                                      QStringLiteral("ИспБанк"), QStringLiteral("ИспБИК"), QStringLiteral("ИспКС")};
        const QStringList petrov = {QStringLiteral("ИП Петров Пётр Петрович"), QStringLiteral("771234567890/771201001"),
                                    QStringLiteral("4080 2810-0000 0000 0001"), QStringLiteral("АО «Банк»"), QStringLiteral("04-45-25-000"),
                                    QStringLiteral("3010 1810 0000 0000 0225")};
        const QStringList cargo = {QStringLiteral("ООО «Грузы»"), QStringLiteral("5001234567"), QStringLiteral("40702810000000000002"),
                                   QString(), QStringLiteral("044525001"), QString()};
        QVariantMap p1, p2;
        for (int i = 0; i < 6; ++i) {
            p1.insert(requisites[i], petrov[i]);
            p2.insert(requisites[i], cargo[i]);
        }
        update(QStringLiteral("Исполнители"), perf, p1);
        update(QStringLiteral("Исполнители"), perf2, p2);

        due(o3, at(2023, 3, 15, 10));
        part(QStringLiteral("ВодЧастОпл"), o3, 20000, at(2023, 3, 1, 12));
        due(o8, at(2023, 3, 15));
        due(o6, at(2023, 3, 16, 18));
        due(o2, at(2023, 3, 17, 9));
        due(o4, at(2023, 3, 16, 9));
        due(o5, at(2023, 3, 15, 9));
        due(o1, at(2023, 3, 16, 9));
        due(o9, at(2023, 3, 25, 9));
        db::Query e(db(), QStringLiteral("update Привлечены set ИспСрок=:Y, ИспСрокДата=:D where Заказ_ID=:O and ИспОпл=:N"));
        e.bind(QStringLiteral("Y"), yes()).bind(QStringLiteral("N"), no());
        e.bind(QStringLiteral("D"), at(2023, 3, 17, 12)).bind(QStringLiteral("O"), o1).exec();
        e.bind(QStringLiteral("D"), at(2023, 3, 14, 12)).bind(QStringLiteral("O"), o3).exec();

        invoice12 = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("Исполнитель_ID"), perf}, {QStringLiteral("НомерДок"), 12},
                                                         {QStringLiteral("Постфикс"), QStringLiteral("-А")}, {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                         {QStringLiteral("Налог"), -1}, {QStringLiteral("Фир_ID"), 1}});
        invoiceB = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("Исполнитель_ID"), perf2}, {QStringLiteral("НомерДок"), 0},
                                                        {QStringLiteral("Постфикс"), QStringLiteral("Б/2")}, {QStringLiteral("ДатаДок"), at(2023, 3, 11)},
                                                        {QStringLiteral("Налог"), 20}, {QStringLiteral("Фир_ID"), 1}});
        for (int o : {o3, o8, o6, o5})
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("ИспСчет_ID"), invoice12}});
        update(QStringLiteral("Заказы"), o2, {{QStringLiteral("ИспСчет_ID"), invoiceB}});
        department = insert(QStringLiteral("Отделы"), {{QStringLiteral("Отдел"), QStringLiteral("Логистика")}, {QStringLiteral("Активно"), yes()}});
        clerk = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Орлова О.О.")}, {QStringLiteral("Active"), yes()},
                                                       {QStringLiteral("Отдел_ID"), department}});
        update(QStringLiteral("Заказы"), o8, {{QStringLiteral("Creator_ID"), clerk}});

        const int inv7 = insert(QStringLiteral("Платежи"), {{QStringLiteral("НомерДок"), 7}, {QStringLiteral("Постфикс"), QStringLiteral("к")},
                                                           {QStringLiteral("ДатаДок"), at(2023, 3, 12)}, {QStringLiteral("Фир_ID"), 1},
                                                           {QStringLiteral("Клиент_ID"), beta}});
        update(QStringLiteral("Заказы"), o2, {{QStringLiteral("Счет_ID"), inv7}});
        insert(QStringLiteral("Платежи"), {{QStringLiteral("НомерДок"), 9}, {QStringLiteral("Постфикс"), QString()},
                                          {QStringLiteral("ДатаДок"), at(2023, 3, 14)}, {QStringLiteral("Фир_ID"), 1},
                                          {QStringLiteral("Клиент_ID"), alpha}, {QStringLiteral("ByExpenID"), 0},
                                          {QStringLiteral("ByOrderID"), o7}, {QStringLiteral("СуммаОплач"), money(12345)},
                                          {QStringLiteral("ДатаОплСч"), at(2023, 3, 16, 11)}});
        db::Query c(db(), QStringLiteral("update ЧастОпл set Comment=:C where Заказ_ID=:O"));
        c.bind(QStringLiteral("C"), QStringLiteral("наличными")).bind(QStringLiteral("O"), o1).exec();
        db::Query w(db(), QStringLiteral("update ВодЧастОпл set Comment=:C where Заказ_ID=:O"));
        w.bind(QStringLiteral("C"), QStringLiteral("аванс")).bind(QStringLiteral("O"), o1).exec();
    }
    void expense(int order, int kind, std::int64_t client, std::int64_t worker)
    {
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Расход_ID"), kind},
                                            {QStringLiteral("Расходные"), money(client)}, {QStringLiteral("Исп_Расходные"), money(worker)}});
    }
    void due(int order, const QVariant& day)
    {
        pay(order, {{QStringLiteral("ИспСрок"), yes()}, {QStringLiteral("ИспСрокДата"), day}});
    }
    // The first column of a statement's single row as a number (null: 0).
    double value(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(db(), sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        return q.eof() ? 0 : q.money(q.fieldNames().value(0)).toDouble();
    }

    int group = 0, gamma = 0, delta = 0, oDelta = 0, oFeb = 0, oApr = 0, invoice12 = 0, invoiceB = 0, department = 0, clerk = 0;
};

}  // namespace kv::test
