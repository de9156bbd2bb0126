/*
 * Checks the statement of invoices grouped by client against a small set of rows written to a test
 * database. The fixture fills the firm, users, clients, invoices and linked orders, and each test
 * calls scene() first, because the ids and the cached firm prefix come from it. A test then
 * adjusts a request, builds the workbook and reads its first sheet by {row, column}, both counted
 * from 1. Row 1 is the title, row 2 the captions, and groups start at row 3. Grand totals are
 * compared with sums that the test's own SQL takes from the same table.
 */
#include "ReportCells.h"
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "reports/InvoiceStatement.h"
#include "shell/ReferenceCaches.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Invoices of March 2023 (today is the 20th), firm 1:
//   i1  "АО Альфа" (a1, common client): №5 of the 15th, 1 000,00 paid in
//       full, due the 10th
//   i2  a1: №6 of the 16th, 500,00 not paid, due the 19th (overdue)
//   i4  "АО Альфа" (a2, another client of the same name, no manager): №8
//       of the 18th, 200,00 paid 50,00, due today (not overdue)
//   i3  "Бета" (5 days, its manager): №7 of the 17th, 300,00 overpaid 400,00
//   an invoice of April and a VAT invoice are not listed
class InvoiceStatementTest : public test::DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        // Runs after fillFirm() so that the firm is there to be loaded; prefix() later reads these
        // same caches.
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        manager = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Сидоров С.С.")}});
        creator = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Орлова О.О.")}});
        a1 = addClient(QStringLiteral("АО Альфа"));
        a2 = addClient(QStringLiteral("АО Альфа"));
        beta = addClient(QStringLiteral("Бета"));
        // Manager_ID covers three cases in the client's heading row: -1 reads "(общий)", 0 reads
        // "—", and a real user id reads as that user's name. A DayForPay of 0 is expected as "3
        // дн.", while Бета's 5 is expected as "5 дн.".
        update(QStringLiteral("Клиенты"), a1, {{QStringLiteral("Manager_ID"), -1}, {QStringLiteral("DayForPay"), 0}});
        update(QStringLiteral("Клиенты"), a2, {{QStringLiteral("Manager_ID"), 0}, {QStringLiteral("DayForPay"), 0}});
        update(QStringLiteral("Клиенты"), beta, {{QStringLiteral("Manager_ID"), manager}, {QStringLiteral("DayForPay"), 5}});
        invoice(a1, 5, 15, 100000, 100000, at(2023, 3, 10));
        invoice(a1, 6, 16, 50000, 0, at(2023, 3, 19));
        invoice(a2, 8, 18, 20000, 5000, at(2023, 3, 20));
        invoice(beta, 7, 17, 30000, 40000, QVariant());
        // Dated the first day after the requested period, so it guards the upper bound: counted by
        // mistake, its 999,00 would change Бета's group and the totals.
        const int april = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 9}, {QStringLiteral("Фир_ID"), 1},
                                                            {QStringLiteral("Клиент_ID"), beta}, {QStringLiteral("ДатаДок"), at(2023, 4, 1)},
                                                            {QStringLiteral("СуммаДок"), money(99900)}, {QStringLiteral("СуммаОплач"), money(0)}});
        // Same firm, client and day as №7, with only ПлатДок differing in kind (2 instead of 1),
        // so it shows that the statement selects by that column and not by date alone.
        const int vat = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 2}, {QStringLiteral("НомерДок"), 10}, {QStringLiteral("Фир_ID"), 1},
                                                          {QStringLiteral("Клиент_ID"), beta}, {QStringLiteral("ДатаДок"), at(2023, 3, 17)},
                                                          {QStringLiteral("СуммаДок"), money(88800)}, {QStringLiteral("СуммаОплач"), money(0)}});
        Q_UNUSED(april);
        Q_UNUSED(vat);
    }
    // Adds one March 2023 invoice of firm 1 together with an order that points to it. Sums are in
    // hundredths, so 100000 is 1 000,00. The order supplies what the invoice row itself lacks: its
    // creator is the name expected in the manager column, and its payment row holds the due date.
    // An invalid due stores the flag as no and a null date, which the sheet shows as an empty
    // cell.
    void invoice(int client, int number, int day, std::int64_t sum, std::int64_t paid, const QVariant& due)
    {
        const int id = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), number},
                                                         {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("Клиент_ID"), client},
                                                         {QStringLiteral("ДатаДок"), at(2023, 3, day)}, {QStringLiteral("СуммаДок"), money(sum)},
                                                         {QStringLiteral("СуммаОплач"), money(paid)}, {QStringLiteral("ByOrderID"), 0}});
        OrderPlan p;
        p.client = client;
        const int order = addOrder(p);
        update(QStringLiteral("Заказы"), order, {{QStringLiteral("Счет_ID"), id}, {QStringLiteral("Creator_ID"), creator}});
        // An update changes only rows that exist, so this has to follow addOrder(), whose id
        // selects the payment row.
        db::Query q(db(), QStringLiteral("update Оплата set КлтСрок=:S, КлтСрокДата=:D where Заказ_ID=:Z"));
        q.bind(QStringLiteral("S"), due.isValid() ? yes() : no()).bind(QStringLiteral("D"), due).bind(QStringLiteral("Z"), order).exec();
    }
    // Covers March with both end days included. The client and the payment flags keep their
    // defaults, under which the first test expects paid, part-paid and unpaid invoices of all
    // three clients.
    report::InvoiceStatementRequest request() const
    {
        report::InvoiceStatementRequest r;
        r.firmId = 1;
        r.begin = QDate(2023, 3, 1);
        r.end = QDate(2023, 3, 31);
        return r;
    }
    // Evaluates an SQL aggregate over the invoices the statement should cover, without using the
    // report code. The half-open range up to 1 April keeps an invoice of 31 March at any time of
    // day.
    double oracle(const QString& what)
    {
        db::Query q(db(), QStringLiteral("select %1 as S from Платежи where ПлатДок=1 and Фир_ID=1 and ДатаДок>=:B and ДатаДок<:E").arg(what));
        q.bind(QStringLiteral("B"), at(2023, 3, 1)).bind(QStringLiteral("E"), at(2023, 4, 1)).open();
        return q.money(QStringLiteral("S")).toDouble();
    }
    // Invoice numbers on the sheet begin with this firm's prefix, so expected texts are built from
    // the cache instead of a fixed string. Call it after scene().
    QString prefix() { return ctx.caches().Firms.FirmPrefix.value(1)[1]; }
    // Zero until scene() stores the inserted ids. The manager belongs to a client and appears in
    // its heading row, whereas the creator belongs to the orders and appears in invoice rows.
    int manager = 0, creator = 0, a1 = 0, a2 = 0, beta = 0;
};
KV_INSTANTIATE_DB_TEST(InvoiceStatementTest);

TEST_P(InvoiceStatementTest, GroupsByClientCellByCell)
{
    scene();
    office::Workbook wb = report::BuildInvoiceStatement(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Ведомость по счетам");
    EXPECT_EQ(s.text({1, 1}), "Общество с ограниченной ответственностью «Вектор»\nВедомость по счетам\nс 01.03.2023 по 31.03.2023");
    const QStringList captions = {"№ счета", "Сумма", "Состояние", "Менеджер", "Срок оплаты"};
    for (int col = 1; col <= 5; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    // Expected rows from the first group to the blank row before the totals. The two clients named
    // "АО Альфа" must stay separate groups, so grouping by name would fail here. A "Просрочено"
    // row appears only for the group with an overdue debt, and overpaying gives a negative debt:
    // 300 - 400 = -100.
    const struct {
        int row;
        const char* a;
        double b;  // -1: empty
        const char *c, *d, *e;
    } rows[] = {
        {3, "АО Альфа", -1, "", "(общий)", "3 дн."},
        {4, "5 от 15.03.2023", 1000.00, "Полностью оплачен", "Орлова О.О.", "10.03.2023"},
        {5, "6 от 16.03.2023", 500.00, "Не оплачен", "Орлова О.О.", "19.03.2023"},
        {6, "", 500.00, "Долг", "", ""},
        {7, "", 500.00, "Просрочено", "", ""},
        {8, "АО Альфа", -1, "", "—", "3 дн."},
        {9, "8 от 18.03.2023", 200.00, "Частично оплачен", "Орлова О.О.", "20.03.2023"},
        {10, "", 150.00, "Долг", "", ""},
        {11, "Бета", -1, "", "Сидоров С.С.", "5 дн."},
        {12, "7 от 17.03.2023", 300.00, "Полностью оплачен", "Орлова О.О.", ""},
        {13, "", -100.00, "Долг", "", ""},
        {14, "", -1, "", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const QString a = QString::fromUtf8(r.a);
        // Only invoice rows contain " от ", so the firm prefix is added to those and not to client
        // names or empty cells.
        EXPECT_EQ(s.text({r.row, 1}), a.contains(" от ") ? prefix() + a : a);
        // The marker -1 is tested exactly, and no expected amount equals it; Бета's debt of -100
        // still goes to the numeric check.
        if (r.b == -1)
            EXPECT_EQ(s.text({r.row, 2}), "");
        else
            EXPECT_DOUBLE_EQ(num(s, {r.row, 2}), r.b);
        EXPECT_EQ(s.text({r.row, 3}), QString::fromUtf8(r.c));
        EXPECT_EQ(s.text({r.row, 4}), QString::fromUtf8(r.d));
        EXPECT_EQ(s.text({r.row, 5}), QString::fromUtf8(r.e));
    }
    // Invoiced is 1000 + 500 + 200 + 300 = 2000 and paid is 1000 + 0 + 50 + 400 = 1450. The debt
    // of 550 therefore also equals the group debts, 500 + 150 - 100.
    const double invoiced = oracle(QStringLiteral("sum(СуммаДок)"));
    const double paid = oracle(QStringLiteral("sum(СуммаОплач)"));
    EXPECT_EQ(s.text({15, 1}), "Итого счетов на сумму:");
    EXPECT_DOUBLE_EQ(num(s, {15, 2}), invoiced);
    EXPECT_EQ(s.text({16, 1}), "Итого оплачено:");
    EXPECT_DOUBLE_EQ(num(s, {16, 2}), paid);
    EXPECT_EQ(s.text({17, 1}), "Итого долг:");
    EXPECT_DOUBLE_EQ(num(s, {17, 2}), invoiced - paid);
    EXPECT_EQ(s.text({18, 1}), "Итого просрочено:");
    // Only №6, due on the 19th, counts as overdue; the 150 still owed on №8 is due today and stays
    // out.
    EXPECT_DOUBLE_EQ(num(s, {18, 2}), 500.00);

    // This call is made for its log entry, which must be the latest action and carry the sheet's
    // name.
    report::InvoiceStatement(ctx, request());
    EXPECT_EQ(logActions().last(), "Ведомость по счетам");
}

TEST_P(InvoiceStatementTest, PaymentStatesAndOneClient)
{
    scene();
    report::InvoiceStatementRequest r = request();
    // Leaves only the unpaid state on, so №6 alone remains. Clients without a matching invoice get
    // no heading, which puts the blank row at 7 and the first total at 8.
    r.paidInFull = r.paidInPart = false;
    office::Workbook unpaid = report::BuildInvoiceStatement(ctx, r);
    EXPECT_EQ(unpaid.sheet(1).text({3, 1}), "АО Альфа");
    EXPECT_EQ(unpaid.sheet(1).text({4, 1}), prefix() + "6 от 16.03.2023");
    EXPECT_EQ(unpaid.sheet(1).text({5, 3}), "Долг");
    EXPECT_EQ(unpaid.sheet(1).text({6, 3}), "Просрочено");
    EXPECT_EQ(unpaid.sheet(1).text({7, 1}), "");
    EXPECT_DOUBLE_EQ(num(unpaid.sheet(1), {8, 2}), 500.00);

    // Paid in full takes the overpaid one too.
    r.paidInFull = true;
    r.unpaid = false;
    // The request is reused, so the client filter set here also applies to the empty period below.
    r.clientId = beta;
    office::Workbook one = report::BuildInvoiceStatement(ctx, r);
    EXPECT_EQ(one.sheet(1).text({3, 1}), "Бета");
    EXPECT_EQ(one.sheet(1).text({4, 3}), "Полностью оплачен");
    EXPECT_EQ(one.sheet(1).text({6, 1}), "");

    // No invoice: the empty group's closing row and the totals at zero.
    r.begin = r.end = QDate(2023, 2, 1);
    office::Workbook none = report::BuildInvoiceStatement(ctx, r);
    EXPECT_TRUE(none.sheet(1).text({1, 1}).endsWith("\nза 01.02.2023"));
    EXPECT_DOUBLE_EQ(num(none.sheet(1), {3, 2}), 0.0);
    EXPECT_EQ(none.sheet(1).text({3, 3}), "");
    EXPECT_EQ(none.sheet(1).text({5, 1}), "Итого счетов на сумму:");
    EXPECT_DOUBLE_EQ(num(none.sheet(1), {8, 2}), 0.0);
}

// An invoice kept without a number of its own (its whole designation in the
// postfix, as the accounting exchange enters it) is named by its postfix,
// not by a "0" before it.
TEST_P(InvoiceStatementTest, AnInvoiceWithoutANumberIsItsPostfix)
{
    scene();
    // Inserted directly, without invoice(), because that helper sets no postfix and also creates
    // an order. This invoice has no order and must still be listed.
    insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")},
                                      {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("Клиент_ID"), beta}, {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                      {QStringLiteral("СуммаДок"), money(10000)}, {QStringLiteral("СуммаОплач"), money(0)}, {QStringLiteral("ByOrderID"), 0}});
    report::InvoiceStatementRequest r = request();
    r.clientId = beta;
    office::Workbook wb = report::BuildInvoiceStatement(ctx, r);
    EXPECT_EQ(wb.sheet(1).text({3, 1}), "Бета");
    // Dated the 15th, it comes before №7 of the 17th in Бета's group.
    EXPECT_EQ(wb.sheet(1).text({4, 1}), prefix() + "АБ-0012 от 15.03.2023");
    EXPECT_DOUBLE_EQ(num(wb.sheet(1), {4, 2}), 100.00);
    EXPECT_EQ(wb.sheet(1).text({5, 1}), prefix() + "7 от 17.03.2023");
}

// An invoice of 0 with nothing paid is not paid at all: "Неоплаченные"
// lists it (it reads "Полностью оплачен", owing nothing), as "Оплаченные
// полностью" does; "Оплаченные частично" does not.
TEST_P(InvoiceStatementTest, AnInvoiceOfZeroWithNothingPaidIsListedAsUnpaid)
{
    scene();
    insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 11}, {QStringLiteral("Фир_ID"), 1},
                                      {QStringLiteral("Клиент_ID"), beta}, {QStringLiteral("ДатаДок"), at(2023, 3, 18)},
                                      {QStringLiteral("СуммаДок"), money(0)}, {QStringLiteral("СуммаОплач"), money(0)}, {QStringLiteral("ByOrderID"), 0}});
    // Builds Бета's statement for one combination of payment flags and returns each invoice as
    // "number|state".
    const auto listed = [&](bool full, bool part, bool none) {
        report::InvoiceStatementRequest r = request();
        r.clientId = beta;
        r.paidInFull = full;
        r.paidInPart = part;
        r.unpaid = none;
        office::Workbook wb = report::BuildInvoiceStatement(ctx, r);
        QStringList numbers;
        // Reading starts below the client's heading and stops at the first empty cell in column 1.
        // That is the group's debt row, or, when nothing matches, the blank row 4 after the empty
        // group's closing row, which gives an empty list.
        for (int y = 4; !wb.sheet(1).text({y, 1}).isEmpty(); ++y)
            numbers << wb.sheet(1).text({y, 1}) + u'|' + wb.sheet(1).text({y, 3});
        return numbers;
    };
    // Beta's invoices of March with nothing paid, counted apart.
    db::Query n(db(), QStringLiteral("select count(*) as N from Платежи where ПлатДок=1 and Клиент_ID=:C and СуммаОплач=0 and ДатаДок>=:B and ДатаДок<:E"));
    n.bind(QStringLiteral("C"), beta).bind(QStringLiteral("B"), at(2023, 3, 1)).bind(QStringLiteral("E"), at(2023, 4, 1)).open();
    // Guards the premise: were another March invoice of Бета unpaid, the single-entry list
    // expected next would be wrong. The ПлатДок condition leaves out the unpaid VAT invoice of the
    // 17th.
    ASSERT_EQ(n.integer(QStringLiteral("N")), 1);
    EXPECT_EQ(listed(false, false, true), QStringList{prefix() + "11 от 18.03.2023|Полностью оплачен"});
    // Two different cases meet the paid-in-full flag: №7 with 400 paid against 300, and №11 with 0
    // against 0.
    EXPECT_EQ(listed(true, false, false),
              (QStringList{prefix() + "7 от 17.03.2023|Полностью оплачен", prefix() + "11 от 18.03.2023|Полностью оплачен"}));
    EXPECT_EQ(listed(false, true, false), QStringList());
}
