// "Экспорт в Excel" of the transport-expense journal: the listed expenses by
// day, each with its debt and place, the totals right under them.
#include "ExpensesFixture.h"

#include "expenses/ExpenseReports.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds the transport-expense workbook in memory from hand-made rows and reads its cells back,
// without saving a file or storing any expense. The single case runs for each database the fixture
// supplies, since the export also takes the application context, whose cached list of pay types it
// consults.
class TransportExpenseListTest : public test::ExpensesDbTest {};
KV_INSTANTIATE_DB_TEST(TransportExpenseListTest);

// Amounts are in kopecks, so 100000 is 1 000.00. The id goes into the supplier, contact and title,
// which makes a row written in the wrong place fail on its texts. Pay type, deadline, payment mark
// and vehicle keep their defaults until the test sets them.
TransExpenseRow ListedExpense(int id, const QDate& day, std::int64_t cost, std::int64_t paid)
{
    TransExpenseRow r;
    r.ID = id;
    r.Date = day;
    r.Supplier = QStringLiteral("Поставщик %1").arg(id);
    r.Contact = QStringLiteral("Контакт %1").arg(id);
    r.Kind = QStringLiteral("Ремонт");
    r.Title = QStringLiteral("Запчасти %1").arg(id);
    r.Cost = Money::fromKopecks(cost);
    r.Paid = Money::fromKopecks(paid);
    return r;
}

}  // namespace

TEST_P(TransportExpenseListTest, ByDayWithDebtsAndTotals)
{
    TransExpenseRow a = ListedExpense(5, QDate(2026, 6, 3), 100000, 40000);  // 1 000 with 400 paid
    a.PayType = 0;
    a.HasDeadline = false;
    a.Deadline = QDate(2026, 6, 30);  // kept, not shown
    a.VehicleID = 2;
    a.Make = QStringLiteral("ГАЗель");
    a.Number = QStringLiteral("А001АА");
    TransExpenseRow b = ListedExpense(9, QDate(2026, 6, 1), 20000, 25000);  // overpaid
    b.PayType = 1;
    b.HasDeadline = true;
    b.Deadline = QDate(2026, 6, 10);
    b.PaidMark = true;
    b.PaidDate = QDate(2026, 6, 2);
    b.VehicleID = 1;
    TransExpenseRow c = ListedExpense(2, QDate(2026, 6, 3), 5000, 0);  // the same day as a, entered earlier
    c.VehicleID = 0;

    // The rows go in as a, b, c and must come out as b, c, a: by day first, then by ID within 3
    // June (2 before 5).
    office::Workbook wb = TransExpensesListWorkbook(ctx, {a, b, c}, QStringLiteral("Альфа"));
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Транспортные расходы");
    EXPECT_EQ(s.text({1, 1}), "Альфа\nЖурнал транспортных расходов");
    // The firm's name bold, every letter of it; the title not.
    const QList<office::Run> title = s.runs({1, 1});
    // Stops the test here on a mismatch, because the next lines index both runs.
    ASSERT_EQ(title.size(), 2);
    EXPECT_EQ(title[0].text, "Альфа");
    EXPECT_TRUE(title[0].font.bold.value_or(false));
    EXPECT_EQ(title[1].text, "\nЖурнал транспортных расходов");
    EXPECT_FALSE(title[1].font.bold.value_or(false));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 12);
    const QStringList captions = {"Дата расхода", "Поставщик", "Контакт", "Тип", "Наименование", "Стоимость",
                                  "Расчет", "Срок Опл", "Оплачено", "Дата Опл", "Долг", "Место"};
    for (int col = 1; col <= 12; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    // The column after the last caption stays empty, so the table ends at twelve columns.
    EXPECT_EQ(s.text({2, 13}), "");

    // Data starts at row 3, below the title and the captions. The pointers refer to the local
    // rows, so a must not be changed until the loop has run.
    const struct {
        int row;
        const TransExpenseRow* r;
        QString pay, deadline, paidDay, place;
    } rows[] = {
        {3, &b, "с НДС", "10.06.2026", "02.06.2026", "(Склад)"},
        {4, &c, "с НДС", "", "", "(Склад)"},
        {5, &a, "наличными", "", "", "ГАЗель [А001АА]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.text({r.row, 1}), r.r->Date.toString("dd.MM.yyyy"));
        EXPECT_EQ(s.text({r.row, 2}), r.r->Supplier);
        EXPECT_EQ(s.text({r.row, 3}), r.r->Contact);
        EXPECT_EQ(s.text({r.row, 5}), r.r->Title);
        EXPECT_DOUBLE_EQ(std::get<double>(s.value({r.row, 6})), r.r->Cost.toDouble());
        EXPECT_EQ(s.text({r.row, 7}), r.pay);
        EXPECT_EQ(s.text({r.row, 8}), r.deadline);
        EXPECT_DOUBLE_EQ(std::get<double>(s.value({r.row, 9})), r.r->Paid.toDouble());
        EXPECT_EQ(s.text({r.row, 10}), r.paidDay);
        EXPECT_DOUBLE_EQ(std::get<double>(s.value({r.row, 11})), (r.r->Cost - r.r->Paid).toDouble());
        EXPECT_EQ(s.text({r.row, 12}), r.place);
        EXPECT_TRUE(s.font({r.row, 6}).bold.value_or(false));
    }
    // Fixed figures beside the computed ones: 1000 - 400 = 600, and 200 - 250 = -50, so an
    // overpayment shows as a negative debt and is not cut to zero.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 11})), 600.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({3, 11})), -50.0);
    // Totals on the row right under, without a caption.
    EXPECT_EQ(s.text({6, 1}), "");
    // Cost is 1000 + 200 + 50 = 1250 and paid is 400 + 250 + 0 = 650. The debt is 600 - 50 + 50 =
    // 600, so the overpaid row lowers the total.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({6, 6})), 1250.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({6, 9})), 650.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({6, 11})), 600.0);
    EXPECT_TRUE(s.font({6, 11}).bold.value_or(false));
    EXPECT_DOUBLE_EQ(s.columnWidth(6), 12.0);

    // A pay type the users added, by its own name; one stored beyond the
    // list as the list's last.
    ctx.caches().PAY_TYPE << QStringLiteral("взаимозачет");
    // Both values must give the entry just appended, so the cached list may hold at most four
    // types before it. With a fifth one there, 4 would name that type instead.
    for (const int stored : {4, 5}) {
        a.PayType = stored;
        EXPECT_EQ(TransExpensesListWorkbook(ctx, {a}, QString()).sheet(1).text({3, 7}), "взаимозачет") << stored;
    }

    // Nothing listed: the header and a row of zero totals.
    office::Workbook none = TransExpensesListWorkbook(ctx, {}, QString());
    // An empty firm name still leaves its line break, so the title stays on the second line of the
    // cell.
    EXPECT_EQ(none.sheet(1).text({1, 1}), "\nЖурнал транспортных расходов");
    // With no data rows the totals move up to row 3, right under the captions.
    EXPECT_DOUBLE_EQ(std::get<double>(none.sheet(1).value({3, 6})), 0.0);
}
