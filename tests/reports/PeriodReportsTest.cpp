// The period reports against their own computation over the fixture: each
// figure of a sheet is compared with what a statement of the test's own
// finds (the day of a date-time taken by the database's DATE()).
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "documents/PDUnit.h"
#include "order/DispCreditReport.h"
#include "platform/office/Converter.h"
#include "support/OfficeTools.h"
#include "support/ZoneForTest.h"
#include "reports/DriverWorkTime.h"
#include "reports/ManagerSalary.h"
#include "reports/MonthBook.h"
#include "reports/PeriodReport.h"
#include "reports/PeriodReports.h"

#include <QFileInfo>

#include <ctime>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

namespace {

struct Expected {
    int order = 0;
    QString day;
    double amount = 0;
};

class RecordingPrinter : public office::Printer {
public:
    void print(const QString& pdf, int copies, const QString& title) override { jobs << QStringLiteral("%1|%2|%3").arg(QFileInfo(pdf).suffix()).arg(copies).arg(title); }
    QStringList jobs;
};

// Which side a payment kind reads.
struct SideNames {
    QString paid, paidDate, amount, parts, partSum, partDate, firm, joins;
};

SideNames Names(int kind)
{
    switch (kind) {
    case 1:
        return {"ОплатаКлиента", "ОплКлтДата", "СуммаКлиенту", "ЧастОпл", "ЧастОплСум", "ЧастОплДата", "Фирма_ID",
                "and z.Клиент_ID in (select ID from Клиенты)"};
    case 2:
        return {"ОплатаИсполнителю", "ОплИспДата", "СуммаИсполнителю", "ВодЧастОпл", "ВодЧастОплСум", "ВодЧастОплДата", "ФирмаИсп_ID",
                "and z.Клиент_ID>0 and z.Исполнитель_ID in (select ID from Исполнители)"};
    default:
        return {"ОплатаДиспетчеру", "ОплДспДата", "СуммаДиспетчеру", "ДспЧастОпл", "ДспЧастОплСум", "ДспЧастОплДата", "Фирма_ID",
                "and z.Клиент_ID>0"};
    }
}

}  // namespace

class PeriodReportsTest : public test::PeriodReportsFixture {
protected:
    report::PeriodRequest request(int kind, bool allFirms = false) const
    {
        report::PeriodRequest r;
        r.kind = kind;
        r.firmId = 1;
        r.allFirms = allFirms;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 17);
        return r;
    }
    // The payments of a kind 1..3 as the test computes them: every part
    // payment of the period not made on the day of the full payment, then
    // the full payment of the period less the part payments of other days.
    QList<Expected> payments(int kind, bool allFirms, const QString& from = "2023-03-14", const QString& to = "2023-03-17")
    {
        const SideNames n = Names(kind);
        const QString firm = allFirms ? QString() : QStringLiteral("and z.%1=1").arg(n.firm);
        db::Query q(db());
        q.sql(QStringLiteral(
                  "select z.ID as ID, 0 as K, DATE(p.%5) as D, p.%4 as S, p.ID as P from %3 p, Оплата o, Заказы z "
                  "where p.Заказ_ID=z.ID and o.Заказ_ID=z.ID and DATE(p.%5) between '%8' and '%9' "
                  "and not (o.%1=:Y and DATE(p.%5)=DATE(o.%2)) %6 %7 "
                  "union all "
                  "select z.ID, 1, DATE(o.%2), o.%10 - coalesce((select sum(p.%4) from %3 p where p.Заказ_ID=z.ID and DATE(p.%5)<>DATE(o.%2)), 0), 0 "
                  "from Оплата o, Заказы z where o.Заказ_ID=z.ID and o.%1=:Y and DATE(o.%2) between '%8' and '%9' %6 %7 "
                  "order by 1, 2, 3, 5")
                  .arg(n.paid, n.paidDate, n.parts, n.partSum, n.partDate, n.joins, firm, from, to)
                  .arg(n.amount));
        q.bind(QStringLiteral("Y"), yes()).open();
        QList<Expected> out;
        for (; !q.eof(); q.next())
            out << Expected{q.integer(QStringLiteral("ID")), QDate::fromString(q.str(QStringLiteral("D")).left(10), Qt::ISODate).toString("dd.MM.yyyy"),
                            q.money(QStringLiteral("S")).toDouble()};
        return out;
    }
    double sum(const QString& sql)
    {
        db::Query q(db(), sql);
        q.open();
        return q.money(q.fieldNames().value(0)).toDouble();
    }
    static QString label(int order, int o2)
    {
        return order == o2 ? QStringLiteral("Б-7") : QString::number(order);
    }
    static QString cellLabel(office::Sheet& s, int row)
    {
        const office::Value v = s.value({row, 1});
        return std::holds_alternative<double>(v) ? QString::number(int(std::get<double>(v))) : s.text({row, 1});
    }
};
KV_INSTANTIATE_DB_TEST(PeriodReportsTest);

// Each of the three kinds, for the firm and for all firms: the rows, their
// days and amounts, the order shown once per order, the totals.
TEST_P(PeriodReportsTest, PaymentsOfThePeriodEqualTheirComputation)
{
    scene();
    struct Layout {
        int kind, dateCol, amountCol, lastCol;
    };
    for (const Layout l : {Layout{1, 4, 5, 7}, Layout{2, 5, 6, 6}, Layout{3, 4, 5, 5}}) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(QStringLiteral("kind %1%2").arg(l.kind).arg(all ? " all firms" : "").toStdString());
            const QList<Expected> want = payments(l.kind, all);
            ASSERT_FALSE(want.isEmpty());
            office::Workbook wb = report::BuildPeriodPayments(ctx, request(l.kind, all));
            office::Sheet& s = wb.sheet(1);
            EXPECT_EQ(s.name(), "Оплата за период");
            EXPECT_EQ(s.mergedArea({1, 1})->last.col, l.lastCol);
            EXPECT_TRUE(s.text({1, 1}).startsWith(all ? "По всем фирмам\n" : "Общество с ограниченной ответственностью «Вектор»\n"));
            EXPECT_TRUE(s.text({1, 1}).endsWith("\nс 14.03.2023 по 17.03.2023"));
            double total = 0;
            int y = 3;
            for (qsizetype i = 0; i < want.size(); ++i, ++y) {
                const Expected& e = want[i];
                EXPECT_EQ(s.text({y, l.dateCol}), e.day) << y;
                EXPECT_DOUBLE_EQ(num(s, {y, l.amountCol}), e.amount) << y;
                if (i == 0 || want[i - 1].order != e.order)
                    EXPECT_EQ(cellLabel(s, y), label(e.order, o2)) << y;
                else
                    EXPECT_EQ(s.mergedArea({y, 1})->first.row, y - 1 - [&] {
                        int k = 0;
                        for (qsizetype j = i - 1; j > 0 && want[j - 1].order == e.order; --j)
                            ++k;
                        return k;
                    }()) << y;
                total += e.amount;
            }
            // Performers: the engaged ones paid in the period follow.
            if (l.kind == 2) {
                db::Query g(db(), QStringLiteral("select g.Заказ_ID as ID, g.ИспСум as S, DATE(g.ИспОплДата) as D from Привлечены g, Заказы z "
                                                 "where z.ID=g.Заказ_ID and g.ИспОпл=:Y and DATE(g.ИспОплДата) between '2023-03-14' and '2023-03-17' "
                                                 "and z.Клиент_ID>0 %1 order by z.ID, g.ID")
                                      .arg(all ? QString() : QStringLiteral("and z.ФирмаИсп_ID=1")));
                g.bind(QStringLiteral("Y"), yes()).open();
                ASSERT_FALSE(g.eof());
                for (; !g.eof(); g.next(), ++y) {
                    EXPECT_EQ(cellLabel(s, y), label(g.integer("ID"), o2));
                    EXPECT_EQ(s.text({y, 2}), "ООО «Грузы»");
                    EXPECT_EQ(s.text({y, 3}), "Орлов О.О.");
                    EXPECT_DOUBLE_EQ(num(s, {y, 6}), g.money("S").toDouble());
                    total += g.money("S").toDouble();
                }
            }
            EXPECT_EQ(s.text({y, 1}), "");
            EXPECT_DOUBLE_EQ(num(s, {y + 1, l.amountCol}), total);
            EXPECT_TRUE(s.font({y + 1, l.amountCol}).bold.value_or(false));
            if (l.kind == 1) {
                QStringList ids;
                for (const Expected& e : want)
                    ids << QString::number(e.order);
                EXPECT_DOUBLE_EQ(num(s, {y + 1, 6}), sum(QStringLiteral("select sum(СуммаПрибыли) as S from Оплата where Заказ_ID in (%1)").arg(ids.join(','))));
            }
            EXPECT_TRUE(s.pageSetup().landscape.value_or(false));
        }
    }
}

// The rows that tell the rules apart, by name: a part payment of the day of
// the full payment is in the final row; one of an earlier period is taken
// off it; a payment at 23:59 of the last day counts; a dispatcher without a
// row is "(Не задан)" with the payment kind empty.
TEST_P(PeriodReportsTest, PaymentRowsOfTheEdgeCases)
{
    scene();
    office::Workbook wb = report::BuildPeriodPayments(ctx, request(1));
    office::Sheet& s = wb.sheet(1);
    // o1: 14.03 1 000, 15.03 500, final 17.03 5 000 − 1 000 − 500 − 200.
    EXPECT_EQ(cellLabel(s, 3), QString::number(o1));
    EXPECT_EQ(s.text({5, 4}), "17.03.2023");
    EXPECT_DOUBLE_EQ(num(s, {5, 5}), 3300.0);
    EXPECT_EQ(s.mergedArea({3, 7})->last.row, 5);
    EXPECT_EQ(s.text({3, 7}), "Сидоров С.С.");
    EXPECT_EQ(s.text({3, 2}), "ООО «Альфа»");
    // o2's creator is no longer a user: its payment stays, the manager blank.
    update(QStringLiteral("Заказы"), o2, {{QStringLiteral("Creator_ID"), 9999}});
    office::Workbook again = report::BuildPeriodPayments(ctx, request(1));
    EXPECT_EQ(again.sheet(1).text({6, 1}), "Б-7");
    EXPECT_EQ(again.sheet(1).text({6, 7}), "");

    office::Workbook wd = report::BuildPeriodPayments(ctx, request(3));
    office::Sheet& d = wd.sheet(1);
    bool unknown = false;
    for (int y = 3; y < 10; ++y) {
        if (cellLabel(d, y) == QString::number(o3)) {
            unknown = true;
            EXPECT_EQ(d.text({y, 2}), "(Не задан)");
            EXPECT_EQ(d.text({y, 3}), "");
        } else if (cellLabel(d, y) == QString::number(o1)) {
            EXPECT_EQ(d.text({y, 3}), "Наличный");
        }
    }
    EXPECT_TRUE(unknown);
}

// A period without payments: the headings, the rule and a totals row of 0.
TEST_P(PeriodReportsTest, PaymentsOfAnEmptyPeriod)
{
    scene();
    report::PeriodRequest r = request(1);
    r.begin = r.end = QDate(2023, 5, 1);
    office::Workbook wb = report::BuildPeriodPayments(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nза 01.05.2023"));
    EXPECT_EQ(s.text({2, 7}), "Менеджер");
    EXPECT_EQ(s.text({3, 1}), "");
    EXPECT_DOUBLE_EQ(num(s, {4, 5}), 0.0);
    EXPECT_DOUBLE_EQ(num(s, {4, 6}), 0.0);
}

// Kinds 4, 5 and 10: the orders of the period not paid, due, paid in part
// and the rest, against the test's statement; the engaged performers not
// paid under their order (kind 5).
TEST_P(PeriodReportsTest, PiecePaymentsEqualTheirComputation)
{
    scene();
    struct Side {
        int kind;
        QString amount, paid, parts, partSum, from, order, firm;
    };
    for (const Side& side : {Side{4, "СуммаКлиенту", "ОплатаКлиента", "ЧастОпл", "ЧастОплСум", ", Клиенты c where c.ID=z.Клиент_ID and",
                                  "c.Организация, z.ID", "Фирма_ID"},
                             Side{5, "СуммаИсполнителю", "ОплатаИсполнителю", "ВодЧастОпл", "ВодЧастОплСум",
                                  " where z.Клиент_ID>0 and z.Исполнитель_ID in (select ID from Исполнители) and",
                                  "z.ID", "ФирмаИсп_ID"},
                             Side{10, "СуммаДиспетчеру", "ОплатаДиспетчеру", "ДспЧастОпл", "ДспЧастОплСум",
                                  " where z.Клиент_ID>0 and z.Диспетчер_ID in (select ID from Диспетчеры) and", "z.ID", "Фирма_ID"}}) {
        SCOPED_TRACE(side.kind);
        // Performers: also the orders paid to the performer whose engaged
        // performers are not, for those alone.
        const QString engaged = side.kind == 5 ? QStringLiteral(" or z.ID in (select Заказ_ID from Привлечены where ИспОпл=:N)") : QString();
        db::Query q(db(), QStringLiteral("select z.ID as ID, o.%1 as Due, o.%2 as Done, coalesce((select sum(p.%4) from %3 p where p.Заказ_ID=z.ID), 0) as Paid "
                                         "from Заказы z, Оплата o%5 o.Заказ_ID=z.ID and (o.%2=:N or o.%2 is null%8) "
                                         "and DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17' and z.%7=1 order by %6")
                              .arg(side.amount, side.paid, side.parts, side.partSum, side.from, side.order, side.firm, engaged));
        q.bind(QStringLiteral("N"), no()).open();
        ASSERT_FALSE(q.eof());
        office::Workbook wb = report::BuildAllPiecePayments(ctx, request(side.kind));
        office::Sheet& s = wb.sheet(1);
        const int due = side.kind == 5 ? 5 : 4, last = due + 2;
        EXPECT_EQ(s.mergedArea({1, 1})->last.col, last);
        EXPECT_TRUE(s.text({1, 1}).endsWith("\nза период с 14.03.2023 по 17.03.2023"));
        EXPECT_EQ(s.text({2, last}), "Остаток долга");
        double dueTotal = 0, paidTotal = 0;
        int y = 3;
        for (; !q.eof(); q.next(), ++y) {
            const int id = q.integer("ID");
            if (q.boolean("Done")) {
                --y;
            } else {
            EXPECT_EQ(cellLabel(s, y), label(id, o2)) << y;
            const double d = q.money("Due").toDouble(), p = q.money("Paid").toDouble();
            EXPECT_DOUBLE_EQ(num(s, {y, due}), d) << y;
            EXPECT_DOUBLE_EQ(num(s, {y, due + 1}), p) << y;
            EXPECT_DOUBLE_EQ(num(s, {y, due + 2}), d - p) << y;
            dueTotal += d;
            paidTotal += p;
            }
            if (side.kind == 5) {
                db::Query g(db(), QStringLiteral("select ИспСум as S from Привлечены where Заказ_ID=:ID and ИспОпл=:N order by ID"));
                g.bind("ID", id).bind("N", no()).open();
                for (; !g.eof(); g.next()) {
                    ++y;
                    EXPECT_EQ(cellLabel(s, y), QString::number(id));
                    EXPECT_EQ(s.text({y, 3}), "ООО «Грузы»");
                    EXPECT_DOUBLE_EQ(num(s, {y, 5}), g.money("S").toDouble());
                    EXPECT_DOUBLE_EQ(num(s, {y, 6}), 0.0);
                    EXPECT_DOUBLE_EQ(num(s, {y, 7}), g.money("S").toDouble());
                    dueTotal += g.money("S").toDouble();
                }
            }
        }
        EXPECT_EQ(s.text({y, 1}), "");
        EXPECT_DOUBLE_EQ(num(s, {y + 1, due}), dueTotal);
        EXPECT_DOUBLE_EQ(num(s, {y + 1, due + 1}), paidTotal);
        EXPECT_DOUBLE_EQ(num(s, {y + 1, due + 2}), dueTotal - paidTotal);
        EXPECT_FALSE(s.pageSetup().landscape.value_or(true));
    }
}

// Kind 6: a block per ISO week (14–19 March week 11, 20 March week 12) with
// the sums of its days, and the grand total, against the test's sums.
TEST_P(PeriodReportsTest, WeekJournalEqualsItsComputation)
{
    scene();
    report::PeriodRequest r = request(6);
    r.end = QDate(2023, 3, 20);
    office::Workbook wb = report::BuildWeekJournal(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Период 14.03.2023—20.03.2023");
    EXPECT_EQ(s.text({1, 1}), "Общество с ограниченной ответственностью «Вектор»\nЖурнал учета доходов и расходов по неделям\n"
                              "Период 14.03.2023—20.03.2023");
    const auto orders = [&](const QString& from, const QString& to) {
        db::Query q(db(), QStringLiteral("select z.ID as ID, o.Сумма as A, o.СуммаИсполнителю + o.СуммаДиспетчеру as E, o.СуммаПрибыли as P "
                                         "from Заказы z, Оплата o, Клиенты c where o.Заказ_ID=z.ID and c.ID=z.Клиент_ID and z.Фирма_ID=1 "
                                         "and DATE(z.НачалоЗаказа) between '%1' and '%2' order by z.НачалоЗаказа, z.ID")
                              .arg(from, to));
        q.open();
        return q;
    };
    int y = 2;
    double grand[3] = {0, 0, 0};
    for (const auto& [week, from, to] : {std::tuple{11, "2023-03-14", "2023-03-19"}, std::tuple{12, "2023-03-20", "2023-03-20"}}) {
        SCOPED_TRACE(week);
        EXPECT_EQ(s.text({y, 1}), QStringLiteral("Неделя %1").arg(week));
        EXPECT_EQ(s.text({y, 5}), "Прибыль");
        EXPECT_TRUE(s.fill({y, 1}).has_value());
        double sums[3] = {0, 0, 0};
        db::Query q = orders(from, to);
        ASSERT_FALSE(q.eof());
        for (; !q.eof(); q.next()) {
            ++y;
            EXPECT_DOUBLE_EQ(num(s, {y, 1}), double(q.integer("ID")));
            const double v[3] = {q.money("A").toDouble(), q.money("E").toDouble(), q.money("P").toDouble()};
            for (int c = 0; c < 3; ++c) {
                EXPECT_DOUBLE_EQ(num(s, {y, c + 3}), v[c]) << y;
                sums[c] += v[c];
            }
        }
        ++y;
        for (int c = 0; c < 3; ++c) {
            EXPECT_DOUBLE_EQ(num(s, {y, c + 3}), sums[c]) << y;
            grand[c] += sums[c];
        }
        EXPECT_TRUE(s.font({y, 3}).bold.value_or(false));
        y += 2;
    }
    ++y;
    EXPECT_EQ(s.text({y, 1}), "ИТОГО:");
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(num(s, {y, c + 3}), grand[c]);
    EXPECT_EQ(s.columnWidth(2), 40);
    EXPECT_TRUE(s.pageSetup().landscape.value_or(false));
}

// No order in the period: the message, nothing made.
TEST_P(PeriodReportsTest, WeekJournalWithoutOrdersIsRefused)
{
    scene();
    report::PeriodRequest r = request(6);
    r.begin = r.end = QDate(2023, 5, 1);
    try {
        report::MakePeriodReport(ctx, r);
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.html(), "<b>Нет заказов</b>, согласно заданным условиям формирования отчета.");
    }
    EXPECT_TRUE(opener->opened.isEmpty());
}

// Shown: the file opened and the audit line; printed: one job through the
// converter, no file shown, the audit line.
TEST_P(PeriodReportsTest, ShownOrPrintedWithTheAuditLine)
{
    scene();
    const QString file = report::MakePeriodReport(ctx, request(4));
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(logActions().last(), "Отчет по частичной оплате от клиентов");
    const office::Workbook back = office::Workbook::open(file);
    EXPECT_EQ(const_cast<office::Workbook&>(back).sheet(1).name(), "Частичная оплата от клиентов");

}

// "Сразу печатать": through LibreOffice to the printer queue (recorded),
// nothing shown, the audit line. The conversion is the same on both
// databases: run on the file database.
TEST_P(PeriodReportsTest, PrintedAtOnce)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    scene();
    auto printer = std::make_shared<RecordingPrinter>();
    ctx.setPrinter(printer);
    report::PeriodRequest r = request(2);
    r.toPrint = true;
    EXPECT_TRUE(report::MakePeriodReport(ctx, r).isEmpty());
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs[0], "pdf|1|Оплата за период по исполнителям");
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_EQ(logActions().last(), "Формирование оплаты за период по исполнителям");
}

// The number of orders a kind 6 or 7 report covers.
TEST_P(PeriodReportsTest, OrderCount)
{
    scene();
    report::PeriodRequest r = request(6);
    const int firm = count("select count(*) from Заказы where Клиент_ID>0 and Фирма_ID=1 and DATE(НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
    const int all = count("select count(*) from Заказы where Клиент_ID>0 and DATE(НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
    EXPECT_EQ(report::PeriodOrderCount(ctx, r), firm);
    r.allFirms = true;
    EXPECT_EQ(report::PeriodOrderCount(ctx, r), all);
    r.orders = {o1, o4, o7};
    EXPECT_EQ(report::PeriodOrderCount(ctx, r), 3);
}

// Kind 7: one row per order with a driver, a vehicle, a client, a performer
// and a creator; per active kind (by name) the day of the last mark handed
// over, or a dash; the number and comment as the note; the chosen orders
// instead of the period.
TEST_P(PeriodReportsTest, DocumentMovementEqualsItsComputation)
{
    scene();
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС")},
                                                   {QStringLiteral("Активно"), yes()}});
    for (const int o : {o1, o2, o3, o6, o8})
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("Автомобиль_ID"), car}});
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 15},
                                                          {QStringLiteral("Постфикс"), QStringLiteral("/М")}, {QStringLiteral("Фир_ID"), 1},
                                                          {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
    update(QStringLiteral("Заказы"), o3, {{QStringLiteral("Счет_ID"), invoice}});
    const int act = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Акт")}, {QStringLiteral("Активно"), yes()}});
    const int ttn = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("ТТН")}, {QStringLiteral("Активно"), yes()}});
    const int old = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Б старый")}, {QStringLiteral("Активно"), no()}});
    const auto mark = [&](int order, int kind, bool handed, const QVariant& day, const QString& number, const QString& comment) {
        insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ВидДок_ID"), kind},
                                              {QStringLiteral("Доставлен"), handed ? yes() : no()}, {QStringLiteral("ДатаДоставки"), day},
                                              {QStringLiteral("НомерДокумента"), number}, {QStringLiteral("Комментарий"), comment}});
    };
    mark(o1, act, true, at(2023, 3, 16, 11), QStringLiteral(" А-15 "), QStringLiteral("оригинал\n"));
    mark(o1, ttn, false, at(2023, 3, 16, 11), QStringLiteral(""), QStringLiteral("без номера"));
    mark(o1, old, true, at(2023, 3, 16, 11), QStringLiteral("X"), QString());
    mark(o3, ttn, true, at(2023, 3, 17), QStringLiteral("Т-1"), QString());
    mark(o3, ttn, true, at(2023, 3, 19), QStringLiteral("Т-2"), QString());

    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen orders" : "period");
        report::PeriodRequest r = request(7);
        if (chosen)
            r.orders = {o3, o6, o7};
        office::Workbook wb = report::BuildDocumentMovement(ctx, r);
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Период 14.03.2023—17.03.2023");
        EXPECT_EQ(s.text({2, 9}), "Акт");
        EXPECT_EQ(s.text({2, 10}), "ТТН");
        EXPECT_EQ(s.text({2, 11}), "");
        EXPECT_EQ(s.mergedArea({1, 1})->last.col, 10);
        db::Query q(db(), QStringLiteral("select z.ID as ID from Заказы z, Клиенты c, Исполнители i, Пользователи u "
                                         "where c.ID=z.Клиент_ID and i.ID=z.Исполнитель_ID "
                                         "and u.ID=z.Creator_ID and z.Фирма_ID=1 and %1 order by z.ID")
                              .arg(chosen ? QStringLiteral("z.ID in (%1, %2, %3)").arg(o3).arg(o6).arg(o7)
                                          : QStringLiteral("DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17'")));
        q.open();
        int y = 3;
        for (; !q.eof(); q.next(), ++y) {
            const int id = q.integer("ID");
            EXPECT_EQ(cellLabel(s, y), label(id, o2));
            for (const auto& [kind, col] : {std::pair{act, 9}, std::pair{ttn, 10}}) {
                db::Query m(db(), "select Доставлен, DATE(ДатаДоставки) as D from Доставлены where Заказ_ID=:O and ВидДок_ID=:K "
                                  "and ID=(select max(ID) from Доставлены where Заказ_ID=:O and ВидДок_ID=:K)");
                m.bind("O", id).bind("K", kind).open();
                const QString want = m.eof() || !m.boolean("Доставлен")
                                         ? QStringLiteral("—")
                                         : QDate::fromString(m.str("D").left(10), Qt::ISODate).toString("dd.MM.yyyy");
                EXPECT_EQ(s.text({y, col}), want) << id << " " << col;
            }
        }
        EXPECT_EQ(s.text({y, 1}), "");
    }
    office::Workbook wb = report::BuildDocumentMovement(ctx, request(7));
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.comment({3, 9}), "А-15\nоригинал");
    EXPECT_EQ(s.comment({3, 10}), "");
    EXPECT_EQ(s.text({3, 7}), "");
    // o2 has no driver: listed, the driver blank. o3: the later mark decides
    // the day and the note; its invoice.
    EXPECT_EQ(s.text({4, 1}), "Б-7");
    EXPECT_EQ(s.text({4, 5}), "");
    EXPECT_EQ(s.text({4, 6}), "А123ВС");
    EXPECT_EQ(s.text({5, 10}), "19.03.2023");
    EXPECT_EQ(s.comment({5, 10}), "Т-2");
    EXPECT_TRUE(s.text({5, 7}).startsWith("№ ")) << s.text({5, 7}).toStdString();
    EXPECT_TRUE(s.text({5, 7}).endsWith("15/М от 16.03.2023")) << s.text({5, 7}).toStdString();
}

// An order's invoice kept without a number of its own (its whole
// designation in the postfix) is named by the prefix and the postfix.
TEST_P(PeriodReportsTest, DocumentMovementNamesAnInvoiceWithoutANumberByItsPostfix)
{
    scene();
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("В-"), QString(), QString(), QString()};
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 0},
                                                          {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}, {QStringLiteral("Фир_ID"), 1},
                                                          {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
    update(QStringLiteral("Заказы"), o3, {{QStringLiteral("Счет_ID"), invoice}});
    report::PeriodRequest r = request(7);
    r.orders = {o3};
    office::Workbook wb = report::BuildDocumentMovement(ctx, r);
    EXPECT_EQ(wb.sheet(1).text({3, 7}), "№ В-АБ-0012 от 16.03.2023");
}

// Kind 13: a block per vehicle ticked with its clients and their revenue,
// every active vehicle expense kind with what was spent, the totals and the
// profit, against the test's sums; no vehicle ticked is refused.
TEST_P(PeriodReportsTest, TransportSummaryEqualsItsComputation)
{
    scene();
    const int car1 = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС")},
                                                    {QStringLiteral("Активно"), yes()}});
    const int car2 = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("Валдай")}, {QStringLiteral("Номер"), QStringLiteral("В777ОР")},
                                                    {QStringLiteral("Активно"), yes()}});
    for (const int o : {o1, o2, o3, o4, o5})
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("Автомобиль_ID"), car1}});
    update(QStringLiteral("Заказы"), o6, {{QStringLiteral("Автомобиль_ID"), car2}});
    const auto kind = [&](const QString& name, int type, bool active) {
        return insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), name}, {QStringLiteral("Тип"), type}, {QStringLiteral("Активно"), active ? yes() : no()}});
    };
    const int fuel = kind(QStringLiteral("Топливо"), 3, true);
    const int wash = kind(QStringLiteral("Мойка"), 3, true);
    const int old = kind(QStringLiteral("Старое"), 3, false);
    const int office = kind(QStringLiteral("Аренда офиса"), 2, true);
    const auto spend = [&](int car, int k, const QVariant& day, std::int64_t kopecks, int firm) {
        insert(QStringLiteral("ТрансРасход"), {{QStringLiteral("Авто_ID"), car}, {QStringLiteral("ТипЗатрат_ID"), k}, {QStringLiteral("ДатаРасхода"), day},
                                               {QStringLiteral("Стоимость"), money(kopecks)}, {QStringLiteral("Фирма_ID"), firm}});
    };
    spend(car1, fuel, at(2023, 3, 15), 100000, 1);
    spend(car1, fuel, at(2023, 3, 17), 50000, 1);
    spend(car1, wash, at(2023, 3, 20), 30000, 1);
    spend(car1, old, at(2023, 3, 15), 20000, 1);
    spend(car1, office, at(2023, 3, 15), 40000, 1);
    spend(car1, fuel, at(2023, 3, 15), 70000, 2);
    spend(car2, wash, at(2023, 3, 16), 25000, 1);

    report::PeriodRequest r = request(13);
    EXPECT_THROW(report::BuildTransportSummary(ctx, r), DocumentError);
    r.vehicles = {car1, car2};
    office::Workbook wb = report::BuildTransportSummary(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Сводка по транспорту");
    EXPECT_EQ(s.text({1, 1}), "Сводка по транспорту\nза период с 14.03.2023 по 17.03.2023\nОбщество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(s.text({2, 2}), "Выручка за единицу транспорта");
    EXPECT_EQ(s.text({3, 5}), "Статья затрат");

    db::Query kinds(db(), "select ID, Расход from Расходы where Тип=3 and Активно=:Y order by Расход");
    kinds.bind("Y", yes()).open();
    int y = 4;
    for (const int car : {car1, car2}) {
        SCOPED_TRACE(car);
        const int first = y;
        EXPECT_EQ(s.text({first, 1}), car == car1 ? "ГАЗель [А123ВС]" : "Валдай [В777ОР]");
        db::Query c(db(), QStringLiteral("select c.Организация as N, sum(o.СуммаКлиенту) as S from Заказы z, Клиенты c, Оплата o "
                                         "where c.ID=z.Клиент_ID and o.Заказ_ID=z.ID and z.Автомобиль_ID=%1 and z.Фирма_ID=1 "
                                         "and DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17' group by c.Организация order by c.Организация")
                              .arg(car));
        c.open();
        double revenue = 0, spent = 0;
        int rows = 0;
        for (; !c.eof(); c.next(), ++rows) {
            EXPECT_EQ(s.text({first + rows, 2}), c.str("N"));
            EXPECT_DOUBLE_EQ(num(s, {first + rows, 4}), c.money("S").toDouble());
            revenue += c.money("S").toDouble();
        }
        int k = 0;
        for (kinds.first(); !kinds.eof(); kinds.next(), ++k) {
            db::Query e(db(), QStringLiteral("select coalesce(sum(Стоимость), 0) as S from ТрансРасход where Авто_ID=%1 and ТипЗатрат_ID=%2 "
                                             "and Фирма_ID=1 and DATE(ДатаРасхода) between '2023-03-14' and '2023-03-17'")
                                  .arg(car)
                                  .arg(kinds.integer("ID")));
            e.open();
            EXPECT_EQ(s.text({first + k, 5}), kinds.str("Расход"));
            EXPECT_DOUBLE_EQ(num(s, {first + k, 6}), e.money("S").toDouble());
            spent += e.money("S").toDouble();
        }
        y = first + std::max({1, rows, k});
        EXPECT_EQ(s.text({y, 1}), "ИТОГО");
        EXPECT_DOUBLE_EQ(num(s, {y, 4}), revenue);
        EXPECT_DOUBLE_EQ(num(s, {y, 5}), spent);
        EXPECT_DOUBLE_EQ(num(s, {first, 7}), revenue - spent);
        EXPECT_EQ(s.mergedArea({first, 7})->last.row, y);
        ++y;
    }
    EXPECT_EQ(s.text({y, 1}), "");
}

// The reports read what they show in a few statements: with ten times the
// orders (their part payments, engaged performers, vehicle) they send as
// many statements as before.
TEST_P(PeriodReportsTest, TheReportsReadAFewStatementsWhateverTheirRows)
{
    scene();
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")},
                                                   {QStringLiteral("Номер"), QStringLiteral("А123ВС")},
                                                   {QStringLiteral("Активно"), yes()}});
    const auto addOrders = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const int o = order(i % 2 ? alpha : beta, at(2023, 3, 15, 9), 100000, 60000, 10000, 30000);
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("Автомобиль_ID"), car}});
            payClient(o, at(2023, 3, 16, 10));
            part(QStringLiteral("ЧастОпл"), o, 10000, at(2023, 3, 15, 11));
            part(QStringLiteral("ВодЧастОпл"), o, 10000, at(2023, 3, 15, 11));
            part(QStringLiteral("ДспЧастОпл"), o, 5000, at(2023, 3, 15, 11));
            engaged(o, 5000, false, QVariant());
        }
    };
    const auto statements = [&] {
        QList<int> counts;
        for (const int kind : {1, 2, 3, 4, 5, 10, 7, 13}) {
            report::PeriodRequest r = request(kind, true);
            r.vehicles = {car};
            int n = 0;
            ctx.db().setStatementHook([&n](const QString&) { ++n; });
            report::FindPeriodKind(kind)->build(ctx, r);
            ctx.db().setStatementHook({});
            counts << n;
        }
        return counts;
    };
    addOrders(2);
    const QList<int> few = statements();
    addOrders(20);
    EXPECT_EQ(statements(), few);
}

using kv::test::ZoneForTest;

// The day of a stored time in the hour a change to summer time skips, as
// every report writes it (the planned payments, the empty runs, the
// performers' reports, the payments by days, the summary notes).
TEST(ReportDays, ATimeTheZoneSkipsKeepsItsDayInEveryReport)
{
    const ZoneForTest zone("Europe/Berlin");
    EXPECT_EQ(report::DayOf(QDateTime(QDate(2024, 3, 31), QTime(2, 30))), "31.03.2024");
    EXPECT_EQ(report::DayOf(QDateTime(QDate(2024, 3, 31), QTime(3, 30))), "31.03.2024");
    EXPECT_EQ(report::DayOf(QDateTime()), "");
}

// On a machine whose zone changes to summer time, the hour the change skips
// (02:00 to 03:00 on 31 March 2024 in Berlin) is no moment of that zone; an
// order started, a part payment made, a document handed over and a
// performer paid in it keep their day in every report all the same.
TEST_P(PeriodReportsTest, ATimeTheZoneSkipsKeepsItsDay)
{
    const ZoneForTest zone("Europe/Berlin");
    scene();
    const int o = order(alpha, at(2024, 3, 31, 9), 100000, 50000, 10000, 40000);
    const int kind = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Акт")}, {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), o}, {QStringLiteral("ВидДок_ID"), kind}, {QStringLiteral("Доставлен"), yes()},
                                          {QStringLiteral("ДатаДоставки"), QStringLiteral("2024-03-31 02:20:00")}});
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС")},
                                                   {QStringLiteral("Активно"), yes()}});
    // The times as text: a date-time of the zone would be no time at all.
    db::Query(db(), QStringLiteral("update Заказы set НачалоЗаказа=:S, ОкончаниеЗаказа=:E, Автомобиль_ID=:A where ID=:ID"))
        .bind(QStringLiteral("S"), QStringLiteral("2024-03-31 02:30:00"))
        .bind(QStringLiteral("E"), QStringLiteral("2024-03-31 03:30:00"))
        .bind(QStringLiteral("A"), car)
        .bind(QStringLiteral("ID"), o)
        .exec();
    payClient(o, at(2024, 4, 1, 10));
    pay(o, {{QStringLiteral("ОплатаИсполнителю"), yes()}, {QStringLiteral("ОплИспДата"), QStringLiteral("2024-03-31 02:45:00")}});
    part(QStringLiteral("ЧастОпл"), o, 30000, QStringLiteral("2024-03-31 02:10:00"));

    report::PeriodRequest r = request(1, true);
    r.begin = QDate(2024, 3, 30);
    r.end = QDate(2024, 4, 2);
    {
        // The part payment of the 31st, then the rest paid on the 1st.
        office::Workbook wb = report::BuildPeriodPayments(ctx, r);
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.text({3, 4}), "31.03.2024");
        EXPECT_DOUBLE_EQ(num(s, {3, 5}), 300.0);
        EXPECT_EQ(s.text({4, 4}), "01.04.2024");
        EXPECT_DOUBLE_EQ(num(s, {4, 5}), 700.0);
        EXPECT_DOUBLE_EQ(num(s, {6, 5}), 1000.0);
    }
    r.kind = 10;
    EXPECT_EQ(report::BuildAllPiecePayments(ctx, r).sheet(1).text({3, 2}), "31.03.2024");
    r.kind = 6;
    EXPECT_EQ(report::BuildWeekJournal(ctx, r).sheet(1).text({2, 1}), "Неделя 13");
    r.kind = 7;
    {
        office::Workbook wb = report::BuildDocumentMovement(ctx, r);
        EXPECT_EQ(wb.sheet(1).text({3, 2}), "31.03.2024");
        EXPECT_EQ(wb.sheet(1).text({3, 9}), "31.03.2024");
    }
    report::MonthBookRequest book;
    book.allFirms = true;
    book.year = 2024;
    book.months = {3};
    EXPECT_EQ(report::BuildMonthBook(ctx, book).sheet(1).text({2, 8}), "31.03.2024");
    // 02:30 to 03:30 as the clock on the wall counts them: 61 minute marks.
    report::DriverWorkRequest work;
    work.allFirms = true;
    work.begin = r.begin;
    work.end = r.end;
    work.drivers = {{driver, QStringLiteral("Кузнецов К.К.")}};
    work.from = QTime(0, 0);
    work.to = QTime(23, 59, 59);
    EXPECT_DOUBLE_EQ(num(report::BuildDriverWorkTime(ctx, work).sheet(1), {4, 2}), 1.0);
}

// On a machine whose zone changes to summer time at midnight (Santiago de
// Chile: 8 September 2024 begins at 01:00), the first moment of that day is
// no moment of the zone; a period that begins on it or ends the day before
// still takes its whole days.
TEST_P(PeriodReportsTest, APeriodBoundAtAMidnightTheZoneSkips)
{
    const ZoneForTest zone("America/Santiago");
    scene();
    const int before = order(alpha, at(2024, 9, 7, 9), 100000, 50000, 10000, 40000);
    const int on = order(beta, at(2024, 9, 8, 9), 200000, 80000, 20000, 60000);
    pay(before, {{QStringLiteral("ОплатаДиспетчеру"), yes()}, {QStringLiteral("ОплДспДата"), at(2024, 9, 8, 10)}});
    const int kind = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Акт")}, {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), on}, {QStringLiteral("ВидДок_ID"), kind}, {QStringLiteral("Доставлен"), yes()},
                                          {QStringLiteral("ДатаДоставки"), at(2024, 9, 8, 10)}});

    report::PeriodRequest r = request(4, true);
    r.begin = QDate(2024, 9, 1);
    r.end = QDate(2024, 9, 7);
    {
        office::Workbook wb = report::BuildAllPiecePayments(ctx, r);
        EXPECT_EQ(cellLabel(wb.sheet(1), 3), QString::number(before));
        EXPECT_EQ(wb.sheet(1).text({4, 1}), "");
    }
    r.begin = r.end = QDate(2024, 9, 8);
    EXPECT_EQ(cellLabel(report::BuildAllPiecePayments(ctx, r).sheet(1), 3), QString::number(on));

    report::MonthBookRequest book;
    book.allFirms = true;
    book.year = 2024;
    book.months = {9};
    {
        office::Workbook wb = report::BuildMonthBook(ctx, book);
        EXPECT_EQ(wb.sheet(1).text({2, 1}), "08.09.2024");
        EXPECT_EQ(wb.sheet(1).text({3, 1}), "07.09.2024");
    }

    // The dispatcher's pay of the first week, paid on the 8th: still owed
    // at its end.
    DispCreditOptions credit;
    credit.allPeriod = false;
    credit.allFirms = true;
    credit.begin = QDate(2024, 9, 1);
    credit.end = QDate(2024, 9, 7);
    EXPECT_EQ(DispCreditReport(ctx).Debt(disp, credit), Money::fromKopecks(10000));

    // The manager's orders of the 8th whose act was handed over that day.
    report::SalarySelection sel;
    sel.begin = sel.end = QDate(2024, 9, 8);
    sel.docEvent = true;
    sel.docKindId = kind;
    sel.docFrom = sel.docTo = QDate(2024, 9, 8);
    EXPECT_EQ(report::ReadManagerOrders(ctx, manager, sel).sole.count, 1);
}

// The order book of a month that ends at a midnight the zone skips
// (Asunción: 1 October 2023 begins at 01:00) still takes its last day.
TEST_P(PeriodReportsTest, AMonthEndingAtAMidnightTheZoneSkips)
{
    const ZoneForTest zone("America/Asuncion");
    scene();
    order(alpha, at(2023, 9, 30, 9), 100000, 50000, 10000, 40000);
    report::MonthBookRequest book;
    book.allFirms = true;
    book.year = 2023;
    book.months = {9};
    EXPECT_EQ(report::BuildMonthBook(ctx, book).sheet(1).text({2, 1}), "30.09.2023");
}
