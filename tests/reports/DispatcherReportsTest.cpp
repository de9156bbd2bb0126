/*
 * Checks the settlement with a dispatcher and the report on part payments still owed to her.
 * scene() stores five orders of which two belong in the reports, and request() asks for firm 1 on
 * 14 and 15 March, using the dispatcher's ID that scene() has set. Single cells are compared with
 * fixed amounts, while totals are compared with sums that oracle() and a query of the test read
 * from the same tables, so a report that picks the wrong orders disagrees with them.
 */
#include "ReportCells.h"
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "reports/DispatcherReports.h"
#include "shell/ReferenceCaches.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <optional>

using namespace kv;
using kv::test::num;

// The dispatcher "Анна Д." (advance 100,00) and her orders, firm 1 unless
// said:
//   o1  14.03, 500,00, paid the 16th
//   o2  15.03, 300,50, not paid; part payments 100,25 the 15th ("аванс")
//       and 50,00 the 16th
//   o3  15.03, firm 2        o4  15.03, in the trash       o5  20.03
class DispatcherReportsTest : public test::DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        disp = insert(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Анна Д.")}, {QStringLiteral("ДспОстаток"), money(10000)}});
        const int client = addClient(QStringLiteral("ООО «Альфа»"));
        OrderPlan p;
        p.client = client;
        o1 = order(p, 50000);
        pay(o1, {{QStringLiteral("ОплатаДиспетчеру"), yes()}, {QStringLiteral("ОплДспДата"), at(2023, 3, 16, 12)}});
        p.begin = QDateTime(QDate(2023, 3, 15), QTime(8, 0));
        o2 = order(p, 30050);
        // The mark is written out as "no" and not left to a default: a null would match neither
        // value of the mark in oracle().
        pay(o2, {{QStringLiteral("ОплатаДиспетчеру"), no()}});
        piece(o2, 10025, at(2023, 3, 15, 9), QStringLiteral("аванс"));
        // Paid a day after the period ends, yet it counts, because the order it belongs to starts
        // within the period.
        piece(o2, 5000, at(2023, 3, 16, 9), QString());
        p.firm = 2;
        o3 = order(p, 7000);
        // Back to firm 1, so that the order in the trash is left out for that reason alone.
        p.firm = 1;
        o4 = order(p, 9000);
        // An order goes to the trash by turning its client's ID negative, which is what
        // Клиент_ID>0 in oracle() tests.
        update(QStringLiteral("Заказы"), o4, {{QStringLiteral("Клиент_ID"), -client}});
        p.begin = QDateTime(QDate(2023, 3, 20), QTime(8, 0));
        o5 = order(p, 11000);
    }
    int order(const OrderPlan& p, std::int64_t kopecks)
    {
        // The sum owed to the dispatcher is stored apart from the plan's own price, so it is
        // written afterwards, into the order's row in Оплата.
        const int id = addOrder(p);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Диспетчер_ID"), disp}});
        pay(id, {{QStringLiteral("СуммаДиспетчеру"), money(kopecks)}});
        return id;
    }
    void pay(int order, const QVariantMap& values)
    {
        // update() takes the ID of a row, so the ID of the payment row is looked up by its order
        // first.
        db::Query q(db(), QStringLiteral("select ID from Оплата where Заказ_ID=:Z"));
        q.bind(QStringLiteral("Z"), order).open();
        update(QStringLiteral("Оплата"), q.integer(QStringLiteral("ID")), values);
    }
    void piece(int order, std::int64_t kopecks, const QVariant& day, const QString& comment)
    {
        insert(QStringLiteral("ДспЧастОпл"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ДспЧастОплСум"), money(kopecks)},
                                             {QStringLiteral("ДспЧастОплДата"), day}, {QStringLiteral("Comment"), comment}});
    }
    report::DispReportRequest request() const
    {
        report::DispReportRequest r;
        r.firmId = 1;
        r.dispId = disp;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 15);
        return r;
    }
    // The oracle: a sum over the dispatcher's orders of firm 1 that start
    // in the period and are not in the trash.
    // With a paid mark: only the orders whose mark is that.
    double oracle(const QString& what, std::optional<bool> paid = std::nullopt)
    {
        db::Query q(db());
        // The expression becomes part of the statement text and cannot be bound, so pass it as a
        // fixed string of the test.
        q.add(QStringLiteral("select %1 as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Диспетчер_ID=:D").arg(what));
        q.add(QStringLiteral("and Фирма_ID=1 and Клиент_ID>0 and НачалоЗаказа>=:B and НачалоЗаказа<:E"));
        if (paid)
            q.add(QStringLiteral("and ОплатаДиспетчеру=:P")).bind(QStringLiteral("P"), db().dialect().GetBool(*paid));
        // The upper bound is midnight after the last day and is itself excluded, so orders of any
        // hour of the 15th are in.
        q.bind(QStringLiteral("D"), disp).bind(QStringLiteral("B"), at(2023, 3, 14)).bind(QStringLiteral("E"), at(2023, 3, 16)).open();
        return q.money(QStringLiteral("S")).toDouble();
    }
    int disp = 0, o1 = 0, o2 = 0, o3 = 0, o4 = 0, o5 = 0;
};
KV_INSTANTIATE_DB_TEST(DispatcherReportsTest);

TEST_P(DispatcherReportsTest, SettlementCellByCell)
{
    scene();
    office::Workbook wb = report::BuildDispCashReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Расчет по диспетчеру");
    EXPECT_EQ(s.text({1, 1}), "Анна Д.\nРасчет по диспетчеру\nс 14.03.2023 по 15.03.2023");
    const QStringList captions = {"№ заказа", "Дата заказа", "Сумма", "Оплачено", "Дата оплаты"};
    // Columns count from 1, the list from 0.
    for (int col = 1; col <= 5; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    EXPECT_EQ(s.text({2, 6}), "");  // no invoice column
    EXPECT_DOUBLE_EQ(num(s, {3, 1}), double(o1));
    EXPECT_EQ(s.text({3, 2}), "14.03.2023");
    EXPECT_DOUBLE_EQ(num(s, {3, 3}), 500.00);
    EXPECT_DOUBLE_EQ(num(s, {3, 4}), 500.00);
    EXPECT_EQ(s.text({3, 5}), "16.03.2023");
    EXPECT_DOUBLE_EQ(num(s, {4, 1}), double(o2));
    EXPECT_DOUBLE_EQ(num(s, {4, 3}), 300.50);
    EXPECT_DOUBLE_EQ(num(s, {4, 4}), 0.0);
    EXPECT_EQ(s.text({4, 5}), "—");
    EXPECT_EQ(s.text({5, 1}), "аванс");
    EXPECT_DOUBLE_EQ(num(s, {5, 4}), 100.25);
    EXPECT_EQ(s.text({5, 5}), "15.03.2023");
    EXPECT_EQ(s.text({6, 1}), "—");
    EXPECT_DOUBLE_EQ(num(s, {6, 4}), 50.00);
    EXPECT_EQ(s.text({7, 1}), "");

    // The totals against their own statements.
    const double total = oracle(QStringLiteral("sum(СуммаДиспетчеру)"));
    const double paidOrders = oracle(QStringLiteral("sum(СуммаДиспетчеру)"), true);
    // The second order is the one unpaid order in the selection. If the scene gets another with
    // part payments, this query must cover it too.
    db::Query pieces(db(), QStringLiteral("select sum(ДспЧастОплСум) as S from ДспЧастОпл where Заказ_ID=:O"));
    pieces.bind(QStringLiteral("O"), o2).open();
    const double piecesOfUnpaid = pieces.money(QStringLiteral("S")).toDouble();
    EXPECT_EQ(s.text({8, 1}), "Итого к оплате:");
    EXPECT_DOUBLE_EQ(num(s, {8, 3}), total);
    EXPECT_EQ(s.text({10, 1}), "Оплачено:");
    // 500,00 paid in full and 100,25 + 50,00 in parts give 650,25. Out of 800,50 that leaves a
    // debt of 150,25.
    EXPECT_DOUBLE_EQ(num(s, {10, 4}), paidOrders + piecesOfUnpaid);
    EXPECT_EQ(s.text({11, 1}), "Задолженность:");
    EXPECT_DOUBLE_EQ(num(s, {11, 4}), total - paidOrders - piecesOfUnpaid);
    EXPECT_EQ(s.text({12, 1}), "Остаток на счету:");
    EXPECT_DOUBLE_EQ(num(s, {12, 4}), 100.00);
    EXPECT_EQ(s.text({13, 1}), "Остаток долга:");
    // 150,25 less the advance of 100,00.
    EXPECT_DOUBLE_EQ(num(s, {13, 4}), 50.25);
    EXPECT_EQ(s.text({16, 1}), "Общество с ограниченной ответственностью «Вектор»");

    const QString file = report::DispCashReport(ctx, request());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(logActions().last(), "Формирование расчета за период по диспетчеру Анна Д.");
}

TEST_P(DispatcherReportsTest, PartPaymentsStillOwed)
{
    scene();
    office::Workbook wb = report::BuildDispPiecePaymentReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Частичная оплата диспетчеру");
    EXPECT_EQ(s.text({1, 1}), "Анна Д.\nЧастичная оплата диспетчеру\nза период с 14.03.2023 по 15.03.2023");
    // The paid first order is missing here, and the parts of the second are summed into one cell.
    EXPECT_DOUBLE_EQ(num(s, {3, 1}), double(o2));
    EXPECT_DOUBLE_EQ(num(s, {3, 3}), 300.50);
    EXPECT_DOUBLE_EQ(num(s, {3, 4}), 150.25);
    EXPECT_DOUBLE_EQ(num(s, {3, 5}), 150.25);
    EXPECT_EQ(s.text({4, 1}), "");
    // The sum of unpaid orders only, 300,50; less the parts of 150,25 it gives what is still owed.
    const double due = oracle(QStringLiteral("sum(СуммаДиспетчеру)"), false);
    EXPECT_DOUBLE_EQ(num(s, {5, 3}), due);
    EXPECT_DOUBLE_EQ(num(s, {5, 5}), due - 150.25);
    // True counts the unpaid orders, here one; false counts the paid one as well.
    EXPECT_EQ(report::DispOrderCount(ctx, request(), true), 1);
    EXPECT_EQ(report::DispOrderCount(ctx, request(), false), 2);

    report::DispPiecePaymentReport(ctx, request());
    EXPECT_EQ(logActions().last(), "Отчет по частичной оплате диспетчеру Анна Д.");
}
