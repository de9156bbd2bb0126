// The managers' salary report and the pay slip against the test's own
// statements over the period reports' orders (the day of a date-time taken
// by the database's DATE()), with three managers: Сидоров created every
// order; Петров co-manages o2 (created by Сидоров) and created o8 with
// Сидоров as its co-manager, and manages the client Бета; Андреев is
// Сидоров's head. o3 has no co-manager value at all.
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "reports/ManagerPaySlip.h"
#include "reports/ManagerSalary.h"
#include "reports/PeriodReports.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

class ManagerSalaryReportTest : public test::PeriodReportsFixture {
protected:
    void managers()
    {
        scene();
        co = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Петров П.П.")}, {QStringLiteral("Active"), yes()}});
        head = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Андреев А.А.")}, {QStringLiteral("Active"), yes()}});
        insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Уволен У.У.")}, {QStringLiteral("Active"), no()}});
        update(QStringLiteral("Пользователи"), manager, {{QStringLiteral("Director_ID"), head}});
        db::Query(db(), QStringLiteral("update Заказы set CoManager_ID=0")).exec();
        update(QStringLiteral("Заказы"), o2, {{QStringLiteral("CoManager_ID"), co}});
        update(QStringLiteral("Заказы"), o8, {{QStringLiteral("Creator_ID"), co}, {QStringLiteral("CoManager_ID"), manager}});
        update(QStringLiteral("Заказы"), o3, {{QStringLiteral("CoManager_ID"), QVariant()}});
        update(QStringLiteral("Клиенты"), beta, {{QStringLiteral("Manager_ID"), co}});
        update(QStringLiteral("Исполнители"), perf, {{QStringLiteral("Наш"), yes()}});
        update(QStringLiteral("Исполнители"), perf2, {{QStringLiteral("Наш"), no()}});
        settings(manager, 30000, 1000, false, {1, 10, 0.5, 5, 0.3, 4, 0.2, 3, 2, 1.5});
        settings(co, 25000, 0, false, {2, 0, 1, 0, 0.5, 6, 0.7, 8, 2.5, 0});
        settings(head, 50000, 0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 10});
    }
    void settings(int user, double salary, double plan, bool overPlan, const QList<double>& p)
    {
        update(QStringLiteral("Пользователи"), user,
               {{QStringLiteral("SalarySum"), salary}, {QStringLiteral("Plan"), plan}, {QStringLiteral("OverPlan"), overPlan ? yes() : no()},
                {QStringLiteral("Percentage"), p[0]}, {QStringLiteral("ProfitPercent"), p[1]},
                {QStringLiteral("NoPlanPercentage"), p[2]}, {QStringLiteral("NoPlanProfitPercent"), p[3]},
                {QStringLiteral("M1_Percentage"), p[4]}, {QStringLiteral("M1_ProfitPercent"), p[5]},
                {QStringLiteral("M2_Percentage"), p[6]}, {QStringLiteral("M2_ProfitPercent"), p[7]},
                {QStringLiteral("ManagerProfitPercent"), p[8]}, {QStringLiteral("DirectorProfitPercent"), p[9]}});
    }
    report::PeriodRequest request(bool allFirms, const QStringList& options = {}) const
    {
        report::PeriodRequest r;
        r.kind = 8;
        r.firmId = 1;
        r.allFirms = allFirms;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 17);
        for (const QString& o : options)
            r.options.insert(o, true);
        return r;
    }
    // The orders a selection admits, as the test states it.
    QString where(const report::PeriodRequest& r) const
    {
        QString w = QStringLiteral("o.Заказ_ID=z.ID and z.Клиент_ID>0");
        if (r.option("OnlyPeriodPaid"))
            w += QStringLiteral(" and o.ОплатаКлиента=:Y and DATE(o.ОплКлтДата) between '2023-03-14' and '2023-03-17'");
        else
            w += QStringLiteral(" and DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
        if (r.option("OnlyPaid") && !r.option("OnlyPeriodPaid"))
            w += QStringLiteral(" and o.ОплатаКлиента=:Y");
        if (r.option("OnlyOutsiders"))
            w += QStringLiteral(" and z.Исполнитель_ID in (select ID from Исполнители where Наш=:N)");
        if (!r.allFirms)
            w += QStringLiteral(" and z.Фирма_ID=1");
        return w;
    }
    struct Sums {
        int n = 0;
        double sum = 0, profit = 0;
    };
    Sums sums(const report::PeriodRequest& r, const QString& role, int user)
    {
        db::Query q(db());
        q.sql(QStringLiteral("select count(*) as N, sum(o.Сумма) as S, sum(o.СуммаПрибыли) as P from Заказы z, Оплата o where %1 and %2")
                  .arg(where(r), role.arg(user)));
        if (q.text().contains(QStringLiteral(":Y")))
            q.bind(QStringLiteral("Y"), yes());
        if (q.text().contains(QStringLiteral(":N")))
            q.bind(QStringLiteral("N"), no());
        q.open();
        return {q.integer(QStringLiteral("N")), q.money(QStringLiteral("S")).toDouble(), q.money(QStringLiteral("P")).toDouble()};
    }
    // The pay of a user as the test works it out.
    struct Pay {
        int count = 0;
        double sum = 0, profit = 0, orderBonus = 0, client = 0, head = 0, total = 0, salary = 0, plan = 0, sumPct = 0, profitPct = 0;
    };
    Pay expected(const report::PeriodRequest& r, int user)
    {
        db::Query u(db(), QStringLiteral("select * from Пользователи where ID=:ID"));
        u.bind(QStringLiteral("ID"), user).open();
        const auto n = [&](const char* c) { return u.number(QString::fromUtf8(c)); };
        const Sums sole = sums(r, QStringLiteral("z.Creator_ID=%1 and coalesce(z.CoManager_ID,0)=0"), user);
        const Sums main = sums(r, QStringLiteral("z.Creator_ID=%1 and z.CoManager_ID>0"), user);
        const Sums cos = sums(r, QStringLiteral("z.Creator_ID<>%1 and z.CoManager_ID=%1"), user);
        const Sums client = sums(r, QStringLiteral("z.Клиент_ID in (select ID from Клиенты where Manager_ID=%1)"), user);
        const Sums sub = sums(r, QStringLiteral("z.Creator_ID in (select ID from Пользователи where Director_ID=%1)"), user);
        Pay p;
        p.salary = n("SalarySum");
        p.plan = n("Plan");
        p.count = sole.n + cos.n;
        p.sum = sole.sum;
        p.profit = sole.profit;
        const bool met = !(p.plan != 0 && p.plan > sole.profit);
        p.sumPct = met ? n("Percentage") : n("NoPlanPercentage");
        p.profitPct = met ? n("ProfitPercent") : n("NoPlanProfitPercent");
        double base = sole.profit;
        if (met && p.plan != 0 && u.boolean(QStringLiteral("OverPlan")))
            base -= p.plan;
        if (met && base < 0)
            base = 0;
        p.orderBonus = p.sumPct * sole.sum / 100 + p.profitPct * base / 100 + n("M1_Percentage") * main.sum / 100 +
                       n("M1_ProfitPercent") * main.profit / 100 + n("M2_Percentage") * cos.sum / 100 + n("M2_ProfitPercent") * cos.profit / 100;
        p.client = n("ManagerProfitPercent") * client.profit / 100;
        p.head = n("DirectorProfitPercent") * sub.profit / 100;
        p.total = p.salary + p.orderBonus + p.client + p.head;
        return p;
    }
    static int rowOf(office::Sheet& s, const QString& name)
    {
        for (int y = 3; y < 40; ++y)
            if (s.text({y, 1}) == name)
                return y;
        return 0;
    }
    int co = 0, head = 0;
};
KV_INSTANTIATE_DB_TEST(ManagerSalaryReportTest);

// Every active user in a row, by name; each figure and the totals as the
// test computes them, for the firm and all firms and each option.
TEST_P(ManagerSalaryReportTest, SalaryReportEqualsItsComputation)
{
    managers();
    const QList<QStringList> optionSets = {{}, {"OnlyPaid"}, {"OnlyPeriodPaid"}, {"OnlyOutsiders"}};
    for (const bool all : {false, true}) {
        for (const QStringList& options : optionSets) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(all).arg(options.join(u',')).toStdString());
            const report::PeriodRequest r = request(all, options);
            office::Workbook wb = report::BuildManagerSalary(ctx, r);
            office::Sheet& s = wb.sheet(1);
            EXPECT_EQ(s.name(), "Период 14.03.2023—17.03.2023");
            EXPECT_TRUE(s.text({1, 1}).contains("Заработная плата менеджеров\nза период с 14.03.2023 по 17.03.2023"));
            EXPECT_EQ(s.text({2, 1}), "ФИО сотрудника");
            EXPECT_EQ(s.text({2, 12}), "Зарплата");
            EXPECT_EQ(rowOf(s, "Уволен У.У."), 0);
            double salaries = 0, sums = 0, profits = 0, totals = 0;
            int last = 0;
            db::Query users(db(), QStringLiteral("select ID, ФИО from Пользователи where Active=:Y"));
            users.bind(QStringLiteral("Y"), yes()).open();
            for (; !users.eof(); users.next()) {
                const QString name = users.str(QStringLiteral("ФИО"));
                const int y = rowOf(s, name);
                ASSERT_GT(y, 0) << name.toStdString();
                last = std::max(last, y);
                const Pay p = expected(r, users.integer(QStringLiteral("ID")));
                SCOPED_TRACE(name.toStdString());
                EXPECT_NEAR(num(s, {y, 2}), p.salary, 0.005);
                EXPECT_NEAR(num(s, {y, 3}), p.sum, 0.005);
                EXPECT_NEAR(num(s, {y, 5}), p.profit, 0.005);
                EXPECT_EQ(int(num(s, {y, 7})), p.count);
                EXPECT_NEAR(num(s, {y, 8}), p.plan, 0.005);
                EXPECT_NEAR(num(s, {y, 9}), p.orderBonus, 0.005);
                EXPECT_NEAR(num(s, {y, 10}), p.client, 0.005);
                EXPECT_NEAR(num(s, {y, 11}), p.head, 0.005);
                EXPECT_NEAR(num(s, {y, 12}), p.total, 0.005);
                // A percentage of 0 leaves its cell blank.
                if (p.sumPct == 0)
                    EXPECT_EQ(s.text({y, 4}), QString());
                else
                    EXPECT_EQ(num(s, {y, 4}), p.sumPct);
                if (p.profitPct == 0)
                    EXPECT_EQ(s.text({y, 6}), QString());
                else
                    EXPECT_EQ(num(s, {y, 6}), p.profitPct);
                salaries += p.salary;
                sums += p.sum;
                profits += p.profit;
                totals += std::round(p.total * 100) / 100;
            }
            // One empty row, then the totals.
            const int t = last + 2;
            EXPECT_EQ(s.text({last + 1, 2}), QString());
            EXPECT_NEAR(num(s, {t, 2}), salaries, 0.005);
            EXPECT_NEAR(num(s, {t, 3}), sums, 0.005);
            EXPECT_NEAR(num(s, {t, 5}), profits, 0.005);
            EXPECT_NEAR(num(s, {t, 12}), totals, 0.005);
            EXPECT_EQ(s.text({t, 9}), QString());
        }
    }
}

// The note of the order bonus: Сидоров has sole, main-manager and
// co-manager orders, each part a line; the report opens without repair.
TEST_P(ManagerSalaryReportTest, OrderBonusNote)
{
    managers();
    ctx.caches().Currency = QStringLiteral("руб.");
    office::Workbook wb = report::BuildManagerSalary(ctx, request(true));
    office::Sheet& s = wb.sheet(1);
    const int y = rowOf(s, "Сидоров С.С.");
    const QString note = s.comment({y, 9});
    EXPECT_TRUE(note.startsWith("От суммы заказов = ")) << note.toStdString();
    EXPECT_TRUE(note.contains("\nОт прибыли (основной менеджер) = ")) << note.toStdString();
    EXPECT_TRUE(note.contains("\nОт прибыли (со-менеджер) = ")) << note.toStdString();
    EXPECT_TRUE(note.contains(" руб.")) << note.toStdString();
    // Андреев has only the head's bonus: no note.
    EXPECT_EQ(s.comment({rowOf(s, "Андреев А.А."), 9}), QString());
    const office::Workbook back = office::Workbook::fromData(wb.toData());
    EXPECT_EQ(const_cast<office::Workbook&>(back).sheet(1).comment({y, 9}), note);
}

// The pay slip lists each order of Сидоров with its role and bonus, adds
// the client manager's and head's bonuses, and comes to the same pay as
// his row of the salary report.
TEST_P(ManagerSalaryReportTest, PaySlipEqualsTheSalaryReport)
{
    managers();
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        report::PaySlipRequest r;
        r.managerId = manager;
        r.managerName = QStringLiteral("Сидоров С.С.");
        r.userRole = true;
        r.selection.begin = QDate(2023, 3, 14);
        r.selection.end = QDate(2023, 3, 17);
        r.selection.allFirms = all;
        r.selection.firmId = 1;
        office::Workbook wb = report::BuildPaySlip(ctx, r);
        office::Sheet& s = wb.sheet(1);
        EXPECT_TRUE(s.text({1, 1}).contains("Расчетный лист по менеджеру — Сидоров С.С."));
        // A, C, D, E..I: no delivery column.
        EXPECT_EQ(s.text({2, 1}), "№\nзаказа");
        EXPECT_EQ(s.text({2, 2}), "Дата оплаты");
        EXPECT_EQ(s.text({2, 3}), "Роль");
        EXPECT_TRUE(s.text({2, 8}).startsWith("Сумма бонуса"));
        const report::PeriodRequest pr = request(all);
        db::Query q(db());
        q.sql(QStringLiteral("select z.ID as ID, z.Creator_ID as C, coalesce(z.CoManager_ID,0) as M, o.Сумма as S, o.СуммаПрибыли as P "
                             "from Заказы z, Оплата o where %1 and (z.Creator_ID=%2 or z.CoManager_ID=%2) order by z.НачалоЗаказа, z.ID")
                  .arg(where(pr))
                  .arg(manager));
        q.open();
        int y = 2;
        for (; !q.eof(); q.next()) {
            ++y;
            const int id = q.integer(QStringLiteral("ID"));
            SCOPED_TRACE(id);
            EXPECT_EQ(s.text({y, 1}), id == o2 ? QStringLiteral("Б-7") : QString::number(id));
            const int m = q.integer(QStringLiteral("M"));
            const QString role = m == 0 ? "Менеджер" : q.integer(QStringLiteral("C")) == manager ? "Менеджер I" : "Со-менеджер";
            EXPECT_EQ(s.text({y, 3}), role);
            const double sum = q.money(QStringLiteral("S")).toDouble(), profit = q.money(QStringLiteral("P")).toDouble();
            // Сидоров's sole profit is above his plan of 1 000, no bonus above it.
            const double pct = role == "Менеджер" ? 1 : role == "Менеджер I" ? 0.3 : 0.2;
            const double ppct = role == "Менеджер" ? 10 : role == "Менеджер I" ? 4 : 3;
            EXPECT_NEAR(num(s, {y, 4}), sum, 0.005);
            EXPECT_EQ(num(s, {y, 5}), pct);
            EXPECT_NEAR(num(s, {y, 6}), profit, 0.005);
            EXPECT_EQ(num(s, {y, 7}), ppct);
            EXPECT_NEAR(num(s, {y, 8}), sum * pct / 100 + profit * ppct / 100, 0.005);
        }
        const Pay p = expected(pr, manager);
        EXPECT_EQ(s.text({y + 1, 1}), "Бонусы по заказам:");
        EXPECT_NEAR(num(s, {y + 1, 8}), p.orderBonus, 0.01);
        EXPECT_EQ(s.text({y + 2, 1}), "ИТОГО БОНУСОВ:");
        EXPECT_EQ(s.text({y + 3, 1}), "ОКЛАД:");
        EXPECT_EQ(s.text({y + 4, 1}), "К ОПЛАТЕ:");
        EXPECT_NEAR(num(s, {y + 4, 8}), p.total, 0.01);
        // His head's bonus goes to Андреев: no line of Сидоров's own.
        EXPECT_EQ(s.text({y + 4 + (all ? 2 : 7), 1}), "Менеджер ______________ (Сидоров С.С.)");
        if (!all) {
            EXPECT_EQ(s.text({y + 7, 1}), "Общество с ограниченной ответственностью «Вектор»");
        }
    }
}

// Columns left out: every sum percentage 0 drops the order sums; no role
// and no document event keep seven columns; a document event lists the
// orders whose document was delivered in its range, with the day.
TEST_P(ManagerSalaryReportTest, PaySlipColumnsAndDocumentEvent)
{
    managers();
    report::PaySlipRequest r;
    r.managerId = manager;
    r.managerName = QStringLiteral("Сидоров С.С.");
    r.selection.begin = QDate(2023, 3, 14);
    r.selection.end = QDate(2023, 3, 17);
    r.selection.firmId = 1;
    r.selection.allFirms = false;
    {
        office::Workbook wb = report::BuildPaySlip(ctx, r);
        office::Sheet& s = wb.sheet(1);
        EXPECT_TRUE(s.text({2, 7}).startsWith("Сумма бонуса"));
        EXPECT_EQ(s.text({2, 8}), QString());
    }
    const int kind = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Акт")}, {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), o1}, {QStringLiteral("ВидДок_ID"), kind},
                                          {QStringLiteral("Доставлен"), yes()}, {QStringLiteral("ДатаДоставки"), at(2023, 3, 20, 18)}});
    insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), o3}, {QStringLiteral("ВидДок_ID"), kind},
                                          {QStringLiteral("Доставлен"), yes()}, {QStringLiteral("ДатаДоставки"), at(2023, 3, 22, 10)}});
    settings(manager, 30000, 0, false, {0, 10, 0, 5, 0, 4, 0, 3, 0, 0});
    r.selection.docEvent = true;
    r.selection.docKindId = kind;
    r.selection.docFrom = QDate(2023, 3, 20);
    r.selection.docTo = QDate(2023, 3, 20);
    r.docKindName = QStringLiteral("Акт");
    office::Workbook wb = report::BuildPaySlip(ctx, r);
    office::Sheet& s = wb.sheet(1);
    // A, B (the document), C (paid), then the profit, its percentage and the bonus.
    EXPECT_EQ(s.text({2, 2}), "Акт");
    EXPECT_EQ(s.text({2, 3}), "Дата оплаты");
    EXPECT_TRUE(s.text({2, 4}).startsWith("Сумма прибыли"));
    EXPECT_TRUE(s.text({2, 6}).startsWith("Сумма бонуса"));
    EXPECT_EQ(s.text({3, 1}), QString::number(o1));
    EXPECT_EQ(s.text({3, 2}), "20.03.2023");
    EXPECT_EQ(s.text({3, 3}), "17.03.2023");
    EXPECT_NEAR(num(s, {3, 6}), 150, 0.005);
    EXPECT_EQ(s.text({4, 1}), "Бонусы по заказам:");
}

// "Только привлеченные исполнители": a performer whose own mark was never
// set (a row put in by the order import or the CRM card) is not one of the
// company's own and its orders count. Only o2 has such a performer (the
// others are ours): Сидоров its main manager (0.3 % of 3 000, 4 % of 600),
// Петров its co-manager (0.7 % and 8 %) and the manager of its client Бета
// (2.5 % of 600), Андреев the head of its creator (10 % of 600).
TEST_P(ManagerSalaryReportTest, OnlyOutsidersTakesPerformersWithoutTheOwnMark)
{
    managers();
    update(QStringLiteral("Исполнители"), perf2, {{QStringLiteral("Наш"), QVariant()}});
    office::Workbook wb = report::BuildManagerSalary(ctx, request(true, {"OnlyOutsiders"}));
    office::Sheet& s = wb.sheet(1);
    const int sidorov = rowOf(s, "Сидоров С.С."), petrov = rowOf(s, "Петров П.П."), andreev = rowOf(s, "Андреев А.А.");
    ASSERT_GT(sidorov, 0);
    ASSERT_GT(petrov, 0);
    ASSERT_GT(andreev, 0);
    EXPECT_EQ(int(num(s, {sidorov, 7})), 0);
    EXPECT_NEAR(num(s, {sidorov, 9}), 9 + 24, 0.005);
    EXPECT_NEAR(num(s, {sidorov, 12}), 30000 + 33, 0.005);
    EXPECT_EQ(int(num(s, {petrov, 7})), 1);
    EXPECT_NEAR(num(s, {petrov, 9}), 21 + 48, 0.005);
    EXPECT_NEAR(num(s, {petrov, 10}), 15, 0.005);
    EXPECT_NEAR(num(s, {petrov, 12}), 25000 + 69 + 15, 0.005);
    EXPECT_NEAR(num(s, {andreev, 11}), 60, 0.005);
    EXPECT_NEAR(num(s, {andreev, 12}), 50000 + 60, 0.005);
}
