/*
 * Checks three reports on one client, the settlement, the part payments and the expenses, along
 * with the period text and the order count they go with. scene() stores orders that sit just
 * inside or just outside the period, firm and client asked for, and request() describes that
 * selection, so it needs the client's ID from scene() first. The tests compare the sheets cell by
 * cell with sums done by hand, then call the function that writes the file and look at the last
 * log line. Changing an amount or a date in scene() moves rows and totals in several tests at
 * once.
 */
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "ReportCells.h"
#include "reports/ClientReports.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::office::Cell;

using kv::test::num;

// One client of an awkward name with an advance of 4 000: in 14–17 March
// an order paid in full (with a part payment that no longer counts), one
// unpaid with two part payments, one unpaid starting at 23:59 of the last
// day; left out: one at 00:00 of the next day, one of another firm, one of
// another client.
class ClientReportsTest : public test::DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        // A quote, the LIKE wildcards and the SQL comment mark: the title and the log line must
        // give the name back unchanged, and no statement may break on it.
        client = addClient(QStringLiteral("ООО 'Кавычки' %_ --"));
        other = addClient(QStringLiteral("АО «Другой»"));
        update(QStringLiteral("Клиенты"), client, {{QStringLiteral("КлтОстаток"), money(400000)}});
        // The number and its postfix lie in separate columns; the settlement joins them into 15/М.
        invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 15},
                                                    {QStringLiteral("Постфикс"), QStringLiteral("/М")}, {QStringLiteral("Фир_ID"), 1}});
        OrderPlan s;
        s.client = client;
        s.kopecks = 500000;
        paid = addOrder(s);
        update(QStringLiteral("Заказы"), paid, {{QStringLiteral("OrderNum"), QStringLiteral("A-1")}, {QStringLiteral("Счет_ID"), invoice}});
        payOrder(paid, at(2023, 3, 16));
        // These 100,00 must show up nowhere: the order is marked as paid in full, so its whole 5
        // 000 counts and a part on top would be counted twice.
        part(paid, 10000, at(2023, 3, 15), QString());
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(10, 0));
        s.kopecks = 300000;
        partly = addOrder(s);
        // Both parts were paid after 17 March and still count. The period selects orders by their
        // start, not payments by their day.
        part(partly, 100000, at(2023, 3, 20), QStringLiteral("аванс"));
        part(partly, 50000, at(2023, 3, 21), QString());
        // The last minute of the period, paired with the order at 00:00 below. Together they pin
        // the upper bound: the end day whole, the next midnight out.
        s.begin = QDateTime(QDate(2023, 3, 17), QTime(23, 59));
        s.kopecks = 200000;
        unpaid = addOrder(s);
        s.begin = QDateTime(QDate(2023, 3, 18), QTime(0, 0));
        addOrder(s);
        // Firm and client are changed one at a time, and the firm is set back before the client
        // changes, so each of the two filters is tested by an order that fails it alone.
        OrderPlan f = s;
        f.begin = QDateTime(QDate(2023, 3, 15), QTime(9, 0));
        f.firm = 2;
        addOrder(f);
        f.firm = 1;
        f.client = other;
        addOrder(f);
    }
    void payOrder(int order, const QVariant& day)
    {
        // An update keyed by the order and not by the row's own ID. It changes nothing if the
        // order has no row in Оплата yet, so the order must be added first.
        db::Query q(db(), QStringLiteral("update Оплата set ОплатаКлиента=:Y, ОплКлтДата=:D where Заказ_ID=:ID"));
        q.bind(QStringLiteral("Y"), yes()).bind(QStringLiteral("D"), day).bind(QStringLiteral("ID"), order).exec();
    }
    void part(int order, std::int64_t kopecks, const QVariant& day, const QString& comment)
    {
        // An empty comment is allowed; the settlement shows it as a dash.
        insert(QStringLiteral("ЧастОпл"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ЧастОплСум"), money(kopecks)},
                                          {QStringLiteral("ЧастОплДата"), day}, {QStringLiteral("Comment"), comment}});
    }
    report::ReportRequest request() const
    {
        report::ReportRequest r;
        r.firmId = 1;
        r.clientId = client;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 17);
        return r;
    }
    int client = 0, other = 0, invoice = 0, paid = 0, partly = 0, unpaid = 0;
};
KV_INSTANTIATE_DB_TEST(ClientReportsTest);

// A plain TEST, since the text depends on the arguments alone and needs no database.
TEST(ReportFrameTexts, PeriodText)
{
    EXPECT_EQ(report::PeriodText(QDate(2023, 3, 14), QDate(2023, 3, 14)), "за 14.03.2023");
    EXPECT_EQ(report::PeriodText(QDate(2023, 3, 14), QDate(2023, 3, 17)), "с 14.03.2023 по 17.03.2023");
    EXPECT_EQ(report::PeriodText(QDate(2023, 3, 14), QDate(2023, 3, 17), true), "за период с 14.03.2023 по 17.03.2023");
    // Dates in the wrong order are printed as given, neither swapped nor refused.
    EXPECT_EQ(report::PeriodText(QDate(2023, 3, 17), QDate(2023, 3, 14)), "с 17.03.2023 по 14.03.2023");
}

// Rows → cells, and the totals computed by hand: paid 5 000 + 1 000 + 500,
// debt 3 000 − 1 500 + 2 000, the advance of 4 000 taken off the debt.
TEST_P(ClientReportsTest, CashReportRowsAndTotals)
{
    scene();
    office::Workbook wb = report::BuildClientCashReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Расчет по клиенту");
    EXPECT_EQ(s.text({1, 1}), "Акционерное общество ООО 'Кавычки' %_ --\nРасчет по клиенту\nс 14.03.2023 по 17.03.2023");
    // The title covers all six columns of the table.
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 6);
    EXPECT_EQ(s.text({2, 6}), "№ счета");
    EXPECT_TRUE(s.fill({2, 1}).has_value());

    EXPECT_EQ(s.text({3, 1}), "A-1");
    EXPECT_EQ(s.text({3, 2}), "14.03.2023");
    EXPECT_EQ(num(s, {3, 3}), 5000.0);
    EXPECT_EQ(num(s, {3, 4}), 5000.0);
    EXPECT_EQ(s.text({3, 5}), "16.03.2023");
    EXPECT_TRUE(s.text({3, 6}).endsWith("15/М")) << s.text({3, 6}).toStdString();
    EXPECT_EQ(num(s, {4, 1}), double(partly));
    EXPECT_EQ(num(s, {4, 3}), 3000.0);
    // The order's own row says zero paid although parts exist. Each part has a row of its own
    // below, with its sum in the same column, so nothing is shown twice.
    EXPECT_EQ(num(s, {4, 4}), 0.0);
    EXPECT_EQ(s.text({4, 5}), "—");
    EXPECT_EQ(s.text({5, 1}), "аванс");
    ASSERT_TRUE(s.mergedArea({5, 1}));
    // The comment of a part takes the place of number, date and sum, hence the merge over columns
    // 1 to 3.
    EXPECT_EQ(s.mergedArea({5, 1})->last.col, 3);
    EXPECT_EQ(num(s, {5, 4}), 1000.0);
    EXPECT_EQ(s.text({5, 5}), "20.03.2023");
    EXPECT_EQ(s.text({6, 1}), "—");
    EXPECT_EQ(num(s, {6, 4}), 500.0);
    EXPECT_EQ(num(s, {7, 1}), double(unpaid));
    EXPECT_EQ(s.text({7, 2}), "17.03.2023");
    EXPECT_EQ(num(s, {7, 3}), 2000.0);
    // Three orders and two parts fill rows 3 to 7; this empty row parts them from the totals.
    EXPECT_EQ(s.text({8, 1}), "");
    EXPECT_EQ(s.numberFormat({7, 3}), s.numberFormat({3, 4}));

    EXPECT_EQ(s.text({9, 1}), "Итого к оплате:");
    EXPECT_EQ(num(s, {9, 3}), 10000.0);
    EXPECT_EQ(s.text({11, 1}), "Оплачено:");
    EXPECT_EQ(num(s, {11, 4}), 6500.0);
    EXPECT_EQ(s.text({12, 1}), "Задолженность:");
    // 10 000 to pay less 6 500 paid. The advance is not in this line yet.
    EXPECT_EQ(num(s, {12, 4}), 3500.0);
    EXPECT_EQ(s.text({13, 1}), "Остаток на счету:");
    EXPECT_EQ(num(s, {13, 4}), 4000.0);
    EXPECT_EQ(s.text({14, 1}), "Остаток долга:");
    // 3 500 − 4 000: the balance may go below zero, which means that the advance more than covers
    // the debt.
    EXPECT_EQ(num(s, {14, 4}), -500.0);
    EXPECT_TRUE(s.font({14, 1}).bold.value_or(false));
    EXPECT_EQ(s.text({17, 1}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_TRUE(s.text({19, 1}).endsWith("______________ (Иванов И.И.)")) << s.text({19, 1}).toStdString();
    EXPECT_FALSE(s.pageSetup().landscape.value_or(false));

    // Shown, and the audit line.
    const QString file = report::ClientCashReport(ctx, request());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(logActions().last(), "Формирование расчета за период по клиенту ООО 'Кавычки' %_ --");
}

// A period without orders: the header, the totals and the advance as a
// negative debt.
TEST_P(ClientReportsTest, CashReportOfAnEmptyPeriod)
{
    scene();
    report::ReportRequest r = request();
    // Later than every order of the scene, and a single day, so the title takes the short form.
    r.begin = r.end = QDate(2023, 5, 1);
    office::Workbook wb = report::BuildClientCashReport(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nза 01.05.2023"));
    EXPECT_EQ(s.text({3, 1}), "");
    // Without orders the totals move up from row 9 to row 4 but keep their spacing: the balance is
    // again five rows below, in row 9.
    EXPECT_EQ(s.text({4, 1}), "Итого к оплате:");
    EXPECT_EQ(num(s, {4, 3}), 0.0);
    EXPECT_EQ(num(s, {9, 4}), -4000.0);
}

// Only the unpaid orders, the part payments summed, the totals below an
// empty bordered row.
TEST_P(ClientReportsTest, PiecePaymentReport)
{
    scene();
    office::Workbook wb = report::BuildClientPiecePaymentReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Частичная оплата от клиента");
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nЧастичная оплата от клиента\nза период с 14.03.2023 по 17.03.2023"));
    EXPECT_EQ(s.text({2, 3}), "Сумма к оплате");
    // The order paid in full is left out, so the first row belongs to the second order.
    EXPECT_EQ(num(s, {3, 1}), double(partly));
    EXPECT_EQ(num(s, {3, 3}), 3000.0);
    // One row for each order here: 1 000 + 500 in one cell, where the settlement gives each part a
    // row.
    EXPECT_EQ(num(s, {3, 4}), 1500.0);
    EXPECT_EQ(num(s, {3, 5}), 1500.0);
    EXPECT_EQ(num(s, {4, 1}), double(unpaid));
    EXPECT_EQ(num(s, {4, 4}), 0.0);
    EXPECT_EQ(num(s, {4, 5}), 2000.0);
    EXPECT_EQ(s.text({5, 3}), "");
    EXPECT_EQ(num(s, {6, 3}), 5000.0);
    EXPECT_EQ(num(s, {6, 4}), 1500.0);
    EXPECT_EQ(num(s, {6, 5}), 3500.0);
    EXPECT_TRUE(s.font({6, 3}).bold.value_or(false));
    EXPECT_EQ(s.text({7, 3}), "");

    // The last argument narrows the count to unpaid orders: three in the period, two of them
    // unpaid. The order at midnight of the 18th is found once its own day is asked for.
    EXPECT_EQ(report::ClientOrderCount(ctx, client, 1, QDate(2023, 3, 14), QDate(2023, 3, 17), false), 3);
    EXPECT_EQ(report::ClientOrderCount(ctx, client, 1, QDate(2023, 3, 14), QDate(2023, 3, 17), true), 2);
    EXPECT_EQ(report::ClientOrderCount(ctx, client, 1, QDate(2023, 3, 18), QDate(2023, 3, 18), false), 1);

    report::ReportRequest r = request();
    // The file must be there even when it is not meant for printing.
    r.toPrint = false;
    EXPECT_TRUE(QFileInfo::exists(report::ClientPiecePaymentReport(ctx, r)));
    EXPECT_EQ(logActions().last(), "Отчет по частичной оплате клиента ООО 'Кавычки' %_ --");
}

// One column per active kind of order expense, by name; other kinds and
// zero amounts count nowhere; the totals by column.
TEST_P(ClientReportsTest, ExpencesReport)
{
    scene();
    // Returns the ID of the new kind, which the expenses below refer to.
    const auto kind = [this](const QString& name, int type, bool active) {
        return insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), name}, {QStringLiteral("Тип"), type},
                                                 {QStringLiteral("Активно"), active ? yes() : no()}});
    };
    const int fuel = kind(QStringLiteral("Топливо"), 1, true);
    const int road = kind(QStringLiteral("Платная дорога"), 1, true);
    // This variable does not hide the namespace in office::Workbook further down: the lookup of a
    // name in front of :: passes over variables.
    const int office = kind(QStringLiteral("Аренда офиса"), 2, true);
    const int old = kind(QStringLiteral("Старый"), 1, false);
    const auto expense = [this](int order, int k, std::int64_t kopecks) {
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Расход_ID"), k},
                                             {QStringLiteral("Расходные"), money(kopecks)}});
    };
    // The first order has an expense of each kind. Only 300 + 200 may reach its total of 500; the
    // 999,00 of another type and the 50,00 of an inactive kind fall out.
    expense(paid, fuel, 30000);
    expense(paid, road, 20000);
    expense(paid, office, 99900);
    expense(paid, old, 5000);
    expense(partly, fuel, 0);
    expense(unpaid, fuel, 12345);
    // The third order gets no profit, so the column adds up to 1 000 + 500.
    for (const auto& [order, kopecks] : {std::pair{paid, 100000}, std::pair{partly, 50000}}) {
        db::Query q(db(), QStringLiteral("update Оплата set СуммаПрибыли=:S where Заказ_ID=:ID"));
        q.bind(QStringLiteral("S"), money(kopecks)).bind(QStringLiteral("ID"), order).exec();
    }

    office::Workbook wb = report::BuildClientExpencesReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Расходы клиента");
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nОтчет по расходам клиента\nс 14.03.2023 по 17.03.2023"));
    ASSERT_TRUE(s.mergedArea({1, 1}));
    // Number, two kinds, total and profit make five columns; the width of the title follows the
    // number of kinds.
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 5);
    EXPECT_EQ(s.text({2, 1}), "№\nзаказа");
    // Stored after Топливо but shown before it: the columns go by name, not by ID.
    EXPECT_EQ(s.text({2, 2}), "Платная дорога");
    EXPECT_EQ(s.text({2, 3}), "Топливо");
    EXPECT_EQ(s.text({2, 4}), "Итого\nрасходов");
    EXPECT_EQ(s.text({2, 5}), "Прибыль\nпо заказу");
    EXPECT_EQ(s.text({2, 6}), "");

    EXPECT_EQ(num(s, {3, 1}), double(paid));
    EXPECT_EQ(num(s, {3, 2}), 200.0);
    EXPECT_EQ(num(s, {3, 3}), 300.0);
    EXPECT_EQ(num(s, {3, 4}), 500.0);
    EXPECT_EQ(num(s, {3, 5}), 1000.0);
    EXPECT_EQ(num(s, {4, 3}), 0.0);
    EXPECT_EQ(s.numberFormat({4, 3}), s.numberFormat({4, 1}));  // a zero amount keeps no format
    EXPECT_EQ(num(s, {4, 4}), 0.0);
    EXPECT_EQ(num(s, {4, 5}), 500.0);
    EXPECT_EQ(num(s, {5, 3}), 123.45);
    EXPECT_EQ(s.text({7, 1}), "Итого:");
    EXPECT_EQ(num(s, {7, 2}), 200.0);
    // 300 + 123,45, with the zero of the second order in between; the total column adds the 200 of
    // the road to make 623,45.
    EXPECT_EQ(num(s, {7, 3}), 423.45);
    EXPECT_EQ(num(s, {7, 4}), 623.45);
    EXPECT_EQ(num(s, {7, 5}), 1500.0);
    EXPECT_EQ(s.columnWidth(2), s.columnWidth(5));
    EXPECT_TRUE(s.pageSetup().landscape.value_or(false));

    EXPECT_TRUE(QFileInfo::exists(report::ClientExpencesReport(ctx, request())));
    EXPECT_EQ(logActions().last(), "Отчет по расходам клиента ООО 'Кавычки' %_ --");
}

// Without kinds of expense the table is narrow: the title row grows so
// that its three lines are not cut.
TEST_P(ClientReportsTest, ANarrowExpencesTableKeepsItsTitleWhole)
{
    scene();
    office::Workbook wb = report::BuildClientExpencesReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    // With no kind to show, the total comes right after the order number.
    EXPECT_EQ(s.text({2, 2}), "Итого\nрасходов");
    EXPECT_GT(s.rowHeight(1), 45.0);
    office::Workbook cash = report::BuildClientCashReport(ctx, request());
    // The settlement is wide enough for the same three lines, so its title row stays at the usual
    // 45.
    EXPECT_EQ(cash.sheet(1).rowHeight(1), 45.0);
}

// The orders of the user's data scope only.
TEST_P(ClientReportsTest, ReportsKeepToTheDataScope)
{
    scene();
    // The scope is a piece of SQL that goes on from an existing condition, so it has to begin with
    // "and". It is set after scene(), whose ID it needs.
    ctx.session().UserGroup = QStringLiteral("and Заказы.ID<>%1").arg(partly);
    office::Workbook cash = report::BuildClientCashReport(ctx, request());
    // The hidden order takes its two part payment rows along: the third order moves from row 7 to
    // row 4, right below the paid one.
    EXPECT_EQ(num(cash.sheet(1), {4, 1}), double(unpaid));
    office::Workbook pieces = report::BuildClientPiecePaymentReport(ctx, request());
    EXPECT_EQ(num(pieces.sheet(1), {3, 1}), double(unpaid));
    EXPECT_EQ(pieces.sheet(1).text({4, 1}), "");
}
