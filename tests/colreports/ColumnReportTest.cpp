// The summary and financial reports over chosen orders against the test's
// own statements over the fixture: the titles and values of the column
// codes, the totals, the rights that empty a column, the columns left out,
// the rate descriptions and expenses of the financial report.
#include "ColumnReportFixture.h"
#include "reports/ReportCells.h"

#include "colreports/ColumnReport.h"
#include "platform/office/Spreadsheet.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/RightsKeys.h"
#include "shell/UserSettings.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::colreport;
using kv::test::num;

class ColumnReportTest : public test::ColumnReportFixture {
protected:
    void SetUp() override
    {
        ColumnReportFixture::SetUp();
        wholeScene();
        chosen = {o8, o1, o2, o3, o7, o6};
    }
    ColumnReportRequest request(int kind, const ColumnSet& set = {})
    {
        ColumnReportRequest r;
        r.kind = kind;
        r.set = set.size() ? set : DefaultColumnSet(ReportKindOf(kind).columns);
        r.orders = chosen;
        return r;
    }
    // One text per chosen order, by ID, from the test's own statement.
    QStringList texts(const QString& expr)
    {
        db::Query q(db());
        q.sql(QStringLiteral("select %1 as V from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.ID in (%2) order by z.ID")
                  .arg(expr, q.bindList("Z", chosen)));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.str("V");
        return out;
    }
    QList<double> amounts(const QString& expr)
    {
        db::Query q(db());
        q.sql(QStringLiteral("select %1 as V from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.ID in (%2) order by z.ID")
                  .arg(expr, q.bindList("Z", chosen)));
        q.open();
        QList<double> out;
        for (; !q.eof(); q.next())
            out << q.money("V").toDouble();
        return out;
    }
    double total(const QString& expr)
    {
        double t = 0;
        for (double v : amounts(expr))
            t += v;
        return t;
    }
    static QStringList column(office::Sheet& s, int col, int rows)
    {
        QStringList out;
        for (int r = 3; r < 3 + rows; ++r)
            out << s.text({r, col});
        return out;
    }

    QList<int> chosen;
};
KV_INSTANTIATE_DB_TEST(ColumnReportTest);

TEST(ColumnReportRanges, ConsecutiveIdsFoldIntoRuns)
{
    EXPECT_EQ(IdRanges({13, 5, 6, 7, 10, 12}), QStringList({"5..7", "10", "12..13"}));
    EXPECT_EQ(IdRanges({4}), QStringList({"4"}));
    EXPECT_EQ(IdRanges({}), QStringList());
    QList<int> spread;
    for (int i = 0; i < 91; ++i)
        spread << i * 2;
    EXPECT_EQ(IdRanges(spread).size(), kMaxRanges + 1);
}

// Codes as a table: the heading of each code and its cells, one row per
// chosen order in the journal's sort (by number here), against the test's
// own statement.
TEST_P(ColumnReportTest, SummaryCodesShowTheirTitlesAndValues)
{
    ctx.options().system.FirstTarif = "Тонн";
    update("Заказы", o1, {{"ОбщееВремя", 125}, {"Экспедирование", yes()}, {"ДопПодача", 0}});
    update("Заказы", o2, {{"ОбщееВремя", 45}, {"Экспедирование", no()}, {"ДопПодача", 30}});
    const int invoice = insert("Платежи", {{"ПлатДок", 1}, {"НомерДок", 15}, {"Постфикс", "/А"}, {"ДатаДок", QDateTime(QDate(2023, 3, 16), QTime(0, 0))}, {"Фир_ID", 1}});
    update("Заказы", o1, {{"Счет_ID", invoice}});
    office::Workbook wb = BuildColumnReport(ctx, request(SummarySet));
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Сводный отчет");
    EXPECT_TRUE(s.text({1, 1}).startsWith("Сводный отчет\nпо выбранным заказам\nпо состоянию на 20.03.2023"));
    const int n = int(chosen.size());
    const struct {
        int code;
        const char* title;
        QString expr;
    } cases[] = {
        {6, "Клиент", "(select Организация from Клиенты where ID=z.Клиент_ID)"},
        {20, "Исполнитель", "(select Исполнитель from Исполнители where ID=z.Исполнитель_ID)"},
        {27, "Водитель", "coalesce((select Водитель from Водители where ID=z.Водитель_ID), '')"},
        {44, "Диспетчер", "coalesce((select ФИО from Диспетчеры where ID=z.Диспетчер_ID), '')"},
        {48, "Менеджер", "(select ФИО from Пользователи where ID=z.Creator_ID)"},
        {51, "Фирма", "(select Firm from Фирмы where ID=z.Фирма_ID)"},
        {52, "Фирма Исп", "coalesce((select Firm from Фирмы where ID=z.ФирмаИсп_ID), '')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(s.text({2, c.code}), QString::fromUtf8(c.title));
        QStringList got = column(s, c.code, n);
        EXPECT_EQ(got, texts(c.expr));
    }
    EXPECT_EQ(s.text({2, 30}), "Тонн");
    // Kilometres and tariff units typed with a fraction read with the
    // decimal comma, as the workbook's other numbers.
    {
        kv::db::Query(db(), QStringLiteral("update Оплата set Пробег=:K, Тоннаж=:T where Заказ_ID=:ID"))
            .bind(QStringLiteral("K"), 12.5)
            .bind(QStringLiteral("T"), 1.25)
            .bind(QStringLiteral("ID"), o1)
            .exec();
        office::Workbook again = BuildColumnReport(ctx, request(SummarySet));
        office::Sheet& t = again.sheet(1);
        const int row = 3 + int(texts("z.ID").indexOf(QString::number(o1)));
        EXPECT_EQ(t.text({row, 29}), "12,5");
        EXPECT_EQ(t.text({row, 30}), "1,25");
        // The calculations' right is the "Расчет" menu's: the sign-in never
        // sets a view flag of it, and the kilometres show all the same.
        ctx.rights().fieldPair(QStringLiteral("FIELD_CALC"))->View = false;
        office::Workbook signedIn = BuildColumnReport(ctx, request(SummarySet));
        EXPECT_EQ(signedIn.sheet(1).text({row, 29}), "12,5");
        EXPECT_EQ(signedIn.sheet(1).text({row, 30}), "1,25");
    }
    // "№": the number when the order has one, else the ID.
    const QStringList numbers = texts("z.OrderNum"), keys = texts("z.ID");
    for (int i = 0; i < n; ++i) {
        if (numbers[i].isEmpty())
            EXPECT_DOUBLE_EQ(num(s, {3 + i, 1}), keys[i].toDouble());
        else
            EXPECT_EQ(s.text({3 + i, 1}), numbers[i]);
    }
    EXPECT_EQ(s.text({3 + n, 1}), QString());
    // The money codes: each amount and its total two rows below the last.
    const struct {
        int code;
        const char* field;
    } money[] = {{33, "o.Сумма"}, {37, "o.СуммаИсполнителю"}, {40, "o.СуммаДиспетчеру"}, {41, "o.СуммаПрибыли"}, {53, "o.СуммаКлиенту"}, {54, "o.BonusSum"}};
    for (const auto& m : money) {
        SCOPED_TRACE(m.code);
        const QList<double> want = amounts(QString::fromUtf8(m.field));
        for (int i = 0; i < n; ++i)
            EXPECT_DOUBLE_EQ(num(s, {3 + i, m.code}), want[i]);
        EXPECT_NEAR(num(s, {3 + n + 1, m.code}), total(QString::fromUtf8(m.field)), 0.001);
        EXPECT_EQ(s.font({3 + n + 1, m.code}).bold.value_or(false), true);
    }
    EXPECT_EQ(s.text({3 + n + 1, 1}), QString());
    // Total time with an hour of forwarding, the forwarding mark, the extra
    // supply time only when there is any (rows by ID: o1, o2).
    EXPECT_EQ(s.text({3, 3}), "3:05");
    EXPECT_EQ(s.text({4, 3}), "0:45");
    EXPECT_EQ(s.text({3, 4}), "1:00");
    EXPECT_EQ(s.text({4, 4}), QString());
    EXPECT_EQ(s.text({3, 5}), QString());
    EXPECT_EQ(s.text({4, 5}), "0:30");
    // The invoice: "№ ", the number as the firm writes it (bold), its day.
    const QString number = "№ " + ctx.caches().Firms.FirmPrefix.value(1)[1] + "15/А";
    EXPECT_EQ(s.text({3, 46}), number + " от 16.03.2023");
    EXPECT_EQ(s.text({4, 46}), QString());
    const QList<office::Run> runs = s.runs({3, 46});
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first().text, number);
    EXPECT_EQ(runs.first().font.bold.value_or(false), true);
    // Same day: the start and the end's time; o1 started at 9:00.
    EXPECT_TRUE(s.text({3, 2}).startsWith("14.03.2023  09:00 — ")) << s.text({3, 2}).toStdString();
}

// An invoice without a number of its own (kept as the postfix): the
// column shows the prefix and the postfix, as the invoice bears them.
TEST_P(ColumnReportTest, AnInvoiceWithoutANumberShowsItsPostfix)
{
    const int invoice = insert("Платежи", {{"ПлатДок", 1}, {"НомерДок", 0}, {"Постфикс", "АБ-0012"}, {"ДатаДок", QDateTime(QDate(2023, 3, 16), QTime(0, 0))}, {"Фир_ID", 1}});
    update("Заказы", o1, {{"Счет_ID", invoice}});
    office::Workbook wb = BuildColumnReport(ctx, request(SummarySet));
    EXPECT_EQ(wb.sheet(1).text({3, 46}), "№ " + ctx.caches().Firms.FirmPrefix.value(1)[1] + "АБ-0012 от 16.03.2023");
}

// Rights as a table: without a read right the code's cells are empty and
// its total is 0; hidden contacts empty the phones only.
TEST_P(ColumnReportTest, RightsEmptyTheColumnsAUserMayNotSee)
{
    const int n = int(chosen.size());
    const struct {
        int kind;
        const char* right;  // nullptr: the contacts hidden
        QList<int> empty;
        QList<int> kept;
    } cases[] = {
        {SummarySet, "FIELD_CLT_SUMM", {33, 53}, {37, 41}},
        {SummarySet, "FIELD_CLT", {6, 7, 8, 9}, {20}},
        {SummarySet, "FIELD_WRK", {20, 27}, {6}},
        {SummarySet, "FIELD_PROFIT", {41}, {33}},
        {SummarySet, nullptr, {7, 9}, {6, 8}},
        {FinancialSet, "FIELD_CLT_PAY", {14}, {12}},
        {FinancialSet, "FIELD_CLT_SUMM", {12, 37}, {22, 30}},
        {FinancialSet, nullptr, {8, 10}, {7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(QString::number(c.kind) + " " + (c.right ? c.right : "HideContacts")).toStdString());
        if (c.right)
            ctx.rights().fieldPair(QString::fromUtf8(c.right))->View = false;
        else
            ctx.session().HideContacts = true;
        office::Workbook wb = BuildColumnReport(ctx, request(c.kind));
        office::Sheet& s = wb.sheet(1);
        for (int code : c.empty) {
            EXPECT_EQ(column(s, code, n), QStringList(n, QString())) << code;
            if (ReportKindOf(c.kind).totalCodes.contains(code)) {
                EXPECT_DOUBLE_EQ(num(s, {3 + n + 1, code}), 0) << code;
            }
        }
        for (int code : c.kept)
            EXPECT_NE(column(s, code, n), QStringList(n, QString())) << code;
        if (c.right)
            ctx.rights().fieldPair(QString::fromUtf8(c.right))->View = true;
        ctx.session().HideContacts = false;
    }
}

// With only "Прибыль" shown the sheet has one column: its heading, one
// amount per order, an empty row, the total in bold, 14 wide.
TEST_P(ColumnReportTest, ColumnsLeftOutAreRemoved)
{
    ColumnSet set = DefaultColumnSet(54);
    for (int p = 0; p < 54; ++p)
        set.shown[p] = set.codes[p] == 41;
    std::swap(set.codes[0], set.codes[40]);
    std::swap(set.shown[0], set.shown[40]);
    office::Workbook wb = BuildColumnReport(ctx, request(SummarySet, set));
    office::Sheet& s = wb.sheet(1);
    const int n = int(chosen.size());
    EXPECT_EQ(s.text({2, 1}), "Прибыль");
    EXPECT_EQ(s.text({2, 2}), QString());
    const QList<double> want = amounts("o.СуммаПрибыли");
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ(num(s, {3 + i, 1}), want[i]);
    EXPECT_EQ(s.text({3 + n, 1}), QString());
    EXPECT_NEAR(num(s, {4 + n, 1}), total("o.СуммаПрибыли"), 0.001);
    EXPECT_EQ(s.font({4 + n, 1}).bold.value_or(false), true);
    EXPECT_DOUBLE_EQ(s.columnWidth(1), 14);
}

// The financial report's own cells: the rates from the vehicle type, the
// tariff, the counterparty's price and the driver; an intercity order's
// "Ставка"; the expenses with their total; the payment marks.
TEST_P(ColumnReportTest, FinancialRatesExpensesAndMarks)
{
    ctx.caches().Currency = " руб. ";
    const int type = insert("ТС", {{"Наименование", "Газель"}, {"Аренда", money(150000)}, {"Пробег", money(3500)},
                                   {"СтавкаИсполнителя", money(120000)}, {"ПробегИсполнителя", money(2750)}});
    const int tariff = insert("Тарифы", {{"ТипТС_ID", type}, {"Тариф", "Город"}, {"Аренда", money(160000)}, {"СтавкаИсполнителя", money(130000)}});
    for (int o : chosen)
        update("Заказы", o, {{"ТипТС_ID", type}, {"Тариф_ID", 0}, {"Межгород", no()}});
    update("Заказы", o2, {{"Тариф_ID", tariff}});
    update("Заказы", o3, {{"Межгород", yes()}});
    insert("Прайс", {{"Клиент_ID", beta}, {"ТипТС_ID", type}, {"Аренда", money(170000)}, {"Пробег", money(1250)}});
    db::Query(db(), "update Водители set ЧасТариф=:H, КмТариф=:K, ТнТариф=:T, КубТариф=:C, Активно=:A where ID=:ID")
        .bind("H", money(0)).bind("K", money(2000)).bind("T", money(0)).bind("C", money(0)).bind("A", yes()).bind("ID", driver).exec();
    insert("Расходные", {{"Заказ_ID", o1}, {"Расходные", money(12345)}, {"Исп_Расходные", money(100)}});
    insert("Расходные", {{"Заказ_ID", o1}, {"Расходные", money(655)}});
    insert("Расходные", {{"Заказ_ID", o7}, {"Расходные", money(5000)}});
    update("Заказы", o7, {{"Водитель_ID", driver2}});

    office::Workbook wb = BuildColumnReport(ctx, request(FinancialSet));
    office::Sheet& s = wb.sheet(1);
    const int n = int(chosen.size());
    // Rows by ID: o1 o2 o3 o4 o6 o8.
    QList<int> byId = chosen;
    std::sort(byId.begin(), byId.end());
    auto row = [&](int order) { return 3 + int(byId.indexOf(order)); };
    EXPECT_EQ(s.text({row(o1), 11}), "1 ч = 1500 руб. / 1 км = 35 руб.\n1 тн = 0 руб. / 1 м3 = 0 руб.");
    EXPECT_EQ(s.text({row(o2), 11}), "1 ч = 1700 руб. / 1 км = 12,5 руб.\n1 тн = 0 руб. / 1 м3 = 0 руб.");
    EXPECT_EQ(s.text({row(o3), 11}), "Ставка");
    EXPECT_EQ(s.text({row(o3), 21}), "Ставка");
    // The driver's own rates replace all four, his hourly 0 too.
    EXPECT_EQ(s.text({row(o1), 21}), "1 ч = 0 руб. / 1 км = 20 руб.\n1 тн = 0 руб. / 1 м3 = 0 руб.");
    EXPECT_EQ(s.text({row(o7), 21}), "1 ч = 1200 руб. / 1 км = 27,5 руб.\n1 тн = 0 руб. / 1 м3 = 0 руб.");
    // Expenses: the client side summed, 0 without rows, the total.
    for (int o : byId) {
        db::Query q(db(), "select sum(Расходные) as S from Расходные where Заказ_ID=:ID");
        q.bind("ID", o).open();
        EXPECT_DOUBLE_EQ(num(s, {row(o), 30}), q.money("S").toDouble()) << o;
    }
    db::Query all(db());
    all.sql(QStringLiteral("select sum(Расходные) as S from Расходные where Заказ_ID in (%1)").arg(all.bindList("Z", chosen)));
    all.open();
    EXPECT_NEAR(num(s, {3 + n + 1, 30}), all.money("S").toDouble(), 0.001);
    // The client's payment mark: the day, or a dash.
    EXPECT_EQ(s.text({row(o1), 14}), "17.03.2023");
    EXPECT_EQ(s.text({row(o8), 14}), "—");
    EXPECT_EQ(s.text({2, 11}), "Тарифы Клт");
}

// A run stores the columns as the user's last-run set.
TEST_P(ColumnReportTest, ARunKeepsTheColumnsForTheNextWindow)
{
    ColumnSet set = DefaultColumnSet(40);
    std::swap(set.codes[0], set.codes[5]);
    set.shown[3] = false;
    MakeColumnReport(ctx, request(FinancialSet, set));
    ASSERT_EQ(opener->opened.size(), 1);
    ColumnSet last = DefaultColumnSet(40);
    EXPECT_TRUE(ColumnSets(db(), FinancialSet, ctx.session().UserID).LoadLast(last));
    EXPECT_EQ(last, set);
    EXPECT_TRUE(logActions().contains("Формирование финансового отчета"));
    office::Workbook wb = office::Workbook::open(opener->opened.last());
    EXPECT_EQ(wb.sheet(1).text({2, 1}), "Расчет Клт");
}
