// Payment orders for performer invoices on both databases: one per invoice
// or joined per performer, account and VAT rate, the amounts still unpaid,
// the purposes, each invoice's own VAT rate, the numbers given out only on
// Commit (an invoice's own number kept), the next number kept for the firm,
// the refusals and the right.
#include "documents/DocumentsFixture.h"

#include "bank/PaymentOrders.h"
#include "finance/PaymentBooking.h"
#include "platform/db/Query.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::bank;
using db::Query;

// Fixture for the payment order tests. SetUp stores two performers and one extra bank account,
// invoice() adds the invoices a test needs, row() turns them into the journal rows that Plan
// takes, and orderOf() reads back the number Commit stored. The tests are parameterised, so each
// body runs against the database it is given.
class PaymentOrdersTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        // Called by hand because this override replaces it, and called first because the inserts
        // below work on what it prepares.
        DocumentsTest::SetUp();
        fillFirm();
        // Plan refuses without this right, so it is granted for every test; the refusal test takes
        // it away again as its last step.
        ctx.rights().ACCESS_PD_WRK_EDIT = true;
        w1 = performer(QStringLiteral("ИП Сидоров"), QStringLiteral("772812345678"));
        // INN and KPP share one column, parted by a slash. The first performer has an INN alone,
        // this one has both, and the grouping test expects 772901001 back as the KPP.
        w2 = performer(QStringLiteral("ООО Груз"), QStringLiteral("7729000001/772901001"));
        // An account other than the performer's own columns, for an invoice that names it by ID.
        // The space inside the account number is kept, as the plan is expected to hand the number
        // over exactly as stored.
        bank2 = insert(QStringLiteral("Банки"), {{QStringLiteral("BankAccount"), QStringLiteral("40802 81010 0000000077")},
                                                 {QStringLiteral("BankName"), QStringLiteral("Банк Юг, Ростов")},
                                                 {QStringLiteral("BIK"), QStringLiteral("046015999")},
                                                 {QStringLiteral("CorAccount"), QStringLiteral("30101810000000000777")}});
    }
    // Both performers get the same account and bank, so only the name and INN tell their orders
    // apart.
    int performer(const QString& name, const QString& innKpp)
    {
        return insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), name},
                                                      {QStringLiteral("ИспПолнНаим"), QString(name + QStringLiteral(" полностью"))},
                                                      {QStringLiteral("ИспИННКПП"), innKpp},
                                                      {QStringLiteral("ИспРС"), QStringLiteral("40802810100000000001")},
                                                      {QStringLiteral("ИспБанк"), QStringLiteral("АО Народный, Москва")},
                                                      {QStringLiteral("ИспБИК"), QStringLiteral("044525999")},
                                                      {QStringLiteral("ИспКС"), QStringLiteral("30101810000000000999")},
                                                      {QStringLiteral("Активно"), yes()}});
    }
    // Stores a performer's invoice of firm 1; sum and paid are in kopecks, so 120000 is 1200.00. A
    // rate of -1 means no VAT, bank 0 leaves the performer's own account in force, and order is a
    // payment order number the invoice already has. Kind 1 is an invoice; 3 is used for an act.
    int invoice(int who, int number, std::int64_t sum, std::int64_t paid, int rate, int bank = 0, const QString& order = {},
                int kind = 1)
    {
        return insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), kind},
                                                     {QStringLiteral("Исполнитель_ID"), who},
                                                     {QStringLiteral("Фир_ID"), 1},
                                                     {QStringLiteral("НомерДок"), number},
                                                     {QStringLiteral("Постфикс"), QString()},
                                                     {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                     {QStringLiteral("СуммаДок"), money(sum)},
                                                     {QStringLiteral("СуммаОплач"), money(paid)},
                                                     {QStringLiteral("Налог"), rate},
                                                     {QStringLiteral("PayerBank_ID"), bank},
                                                     {QStringLiteral("PaymentOrder"), order}});
    }
    // Reads the stored number from the database and not from a plan, so it shows what Commit
    // really wrote. An invoice without a number compares equal to QString().
    QString orderOf(int id)
    {
        Query q(db(), QStringLiteral("select PaymentOrder from ИспПлатежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.str(QStringLiteral("PaymentOrder"));
    }
    // The date text is the same day invoice() stores, 10.03.2023, which the expected purposes
    // print.
    static JournalInvoice row(int id, int number) { return {id, QStringLiteral("10.03.2023"), QString::number(number)}; }
    // Options that Plan accepts as they are. The current date and time are fixed, so no result
    // hangs on the clock, and the period covers the date of the invoices. Fields not set here keep
    // their defaults; the refusal test relies on paid invoices being left out by default.
    PaymentOrderOptions options(bool join = true)
    {
        PaymentOrderOptions o;
        o.firmId = 1;
        o.payDate = QDate(2023, 3, 21);
        o.startNumber = QStringLiteral("40");
        o.join = join;
        o.periodFrom = QDate(2023, 3, 1);
        o.periodTo = QDate(2023, 3, 31);
        o.today = QDate(2023, 3, 20);
        o.now = QTime(10, 30);
        return o;
    }

    int w1 = 0, w2 = 0, bank2 = 0;
};

// Seven rows give four joined orders: only the first two share performer, account and rate. The
// same rows are then planned with a large start number and without joining, and the joined plan is
// committed last.
TEST_P(PaymentOrdersTest, InvoicesAreGroupedByPerformerAccountAndRate)
{
    const int a = invoice(w1, 1, 120000, 0, 20);
    const int b = invoice(w1, 2, 100000, 40000, 20);
    const int c = invoice(w1, 3, 50000, 0, 10);                   // another rate
    const int d = invoice(w1, 4, 30000, 0, 20, bank2);             // another account
    const int e = invoice(w2, 5, 70000, 0, -1, 0, QStringLiteral("777"));  // its own number
    const int paid = invoice(w2, 6, 10000, 10000, -1);             // paid: left out
    const int act = invoice(w2, 7, 10000, 0, -1, 0, {}, 3);        // an act: left out
    PaymentOrders po(ctx);
    const QList<JournalInvoice> rows = {row(a, 1), row(b, 2), row(c, 3), row(d, 4), row(e, 5), row(paid, 6), row(act, 7)};

    const PaymentOrderPlan joined = po.Plan(rows, options(true));
    // Each order becomes one line, so a mismatch shows the whole plan. The arg() call with several
    // strings fills all places in one pass, so a percent sign inside a purpose cannot be taken for
    // a placeholder.
    QStringList table;
    for (const PaymentOrderRecord& r : joined.file.orders)
        table << QStringLiteral("%1 %2 %3 | %4").arg(r.number, r.recipient.inn, FormatSumPoint(r.amount), r.purpose);
    // Amounts are what is still unpaid: 1200 + (1000 - 400) = 1800. VAT is contained in the sum:
    // 1800 * 20 / 120 = 300, and 500 * 10 / 110 = 45.45.
    EXPECT_EQ(table, (QStringList{
                         QStringLiteral("40 772812345678 1800.00 | Оплата по счетам № 1 от 10.03.2023, № 2 от 10.03.2023 за "
                                        "транспортные услуги, сумма 1800-00, в т.ч. НДС (20%) 300-00"),
                         QStringLiteral("41 772812345678 500.00 | Оплата по счету № 3 от 10.03.2023 за транспортные услуги, "
                                        "сумма 500-00, в т.ч. НДС (10%) 45-45"),
                         QStringLiteral("42 772812345678 300.00 | Оплата по счету № 4 от 10.03.2023 за транспортные услуги, "
                                        "сумма 300-00, в т.ч. НДС (20%) 50-00"),
                         QStringLiteral("777 7729000001 700.00 | Оплата по счету № 5 от 10.03.2023 за транспортные услуги, "
                                        "сумма 700-00, без налога (НДС)."),
                     }));
    EXPECT_EQ(joined.file.orders[2].recipient.account, QStringLiteral("40802 81010 0000000077"));  // the invoice's account
    EXPECT_EQ(joined.file.orders[3].recipient.kpp, QStringLiteral("772901001"));
    // 1800 + 500 + 300 + 700 = 3300.00.
    EXPECT_EQ(joined.total, Money::fromKopecks(330000));
    // Three numbers were given out, 40 to 42. The invoice with its own 777 uses none, so the count
    // goes on at 43.
    EXPECT_EQ(joined.nextNumber, 43);
    // Nothing is numbered before the file is saved.
    EXPECT_EQ(orderOf(a), QString());
    EXPECT_EQ(orderOf(b), QString());

    // A start number beyond what a 32-bit number holds goes on as it is.
    PaymentOrderOptions large = options(true);
    // One below the largest 32-bit signed number, so the third order, 2147483648, is the first
    // that would overflow an int.
    large.startNumber = QStringLiteral("2147483646");
    const PaymentOrderPlan far = po.Plan(rows, large);
    EXPECT_EQ(far.file.orders[2].number, QStringLiteral("2147483648"));
    EXPECT_EQ(far.nextNumber, 2147483649LL);

    // Unjoined, each of the five payable invoices has an order of its own; the paid one and the
    // act still drop out.
    const PaymentOrderPlan single = po.Plan(rows, options(false));
    EXPECT_EQ(single.file.orders.size(), 5);
    EXPECT_EQ(single.file.orders[0].number, QStringLiteral("40"));
    EXPECT_EQ(single.file.orders[1].number, QStringLiteral("41"));
    EXPECT_EQ(single.file.orders[1].amount, Money::fromKopecks(60000));  // 1000 with 400 paid

    // Commit writes the plan it is handed, here the joined one, although two other plans were made
    // after it.
    po.Commit(joined, options(true), false);
    EXPECT_EQ(orderOf(a), QStringLiteral("40"));
    // Both invoices of a joined order carry its one number.
    EXPECT_EQ(orderOf(b), QStringLiteral("40"));
    EXPECT_EQ(orderOf(c), QStringLiteral("41"));
    EXPECT_EQ(orderOf(d), QStringLiteral("42"));
    EXPECT_EQ(orderOf(e), QStringLiteral("777"));
    const PaymentOrders::Kept kept = po.KeptFor(1);
    EXPECT_EQ(kept.number, QStringLiteral("43"));
    EXPECT_TRUE(kept.join);
    // The false handed to Commit comes back here.
    EXPECT_FALSE(kept.makePayment);
    // A later run keeps the numbers given.
    EXPECT_EQ(po.Plan({row(c, 3)}, options(true)).file.orders[0].number, QStringLiteral("41"));
}

// properties.ini there but not readable: the number kept in it is not
// known, so none is offered (the numbers given before would be given out
// again from "1"); without the file the first run starts at "1".
TEST_P(PaymentOrdersTest, AKeptNumberThatCannotBeReadIsNotOfferedAsTheFirst)
{
    PaymentOrders po(ctx);
    EXPECT_EQ(po.KeptFor(1).number, QStringLiteral("1"));
    // A directory of that name makes the path exist while it cannot be read as a file. Should
    // mkdir fail, the checks below would test the missing file instead, hence the ASSERT.
    ASSERT_TRUE(QDir(ctx.env().WorkDir).mkdir(QStringLiteral("properties.ini")));
    const PaymentOrders::Kept kept = po.KeptFor(1);
    EXPECT_EQ(kept.number, QString());
    // The flags still come with their defaults, all on; only the number is withheld.
    EXPECT_TRUE(kept.unpaid);
    EXPECT_TRUE(kept.join);
    EXPECT_TRUE(kept.makePayment);
}

TEST_P(PaymentOrdersTest, RefusalsComeBeforeAnythingIsWritten)
{
    // The only row planned in the loop is paid in full and would be refused by itself. The option
    // cases must still show their own title and text, which proves that the options are checked
    // before the invoices are chosen.
    const int paid = invoice(w1, 6, 10000, 10000, -1);
    PaymentOrders po(ctx);
    struct Case {
        const char* what;
        std::function<void(PaymentOrderOptions&)> change;
        QString title, text;
    };
    // Each case changes one thing in otherwise good options; the last changes nothing and leaves
    // the paid invoice as the sole reason.
    const QList<Case> cases = {
        {"no firm", [](PaymentOrderOptions& o) { o.firmId = 0; }, QStringLiteral("Ошибка данных"), QStringLiteral("Выберите фирму")},
        {"a leading zero", [](PaymentOrderOptions& o) { o.startNumber = QStringLiteral("040"); }, QStringLiteral("Ошибка данных"),
         QStringLiteral("Некорректное значение")},
        {"not a number", [](PaymentOrderOptions& o) { o.startNumber = QStringLiteral("4a"); }, QStringLiteral("Ошибка данных"),
         QStringLiteral("Некорректное значение")},
        {"only paid invoices", [](PaymentOrderOptions&) {}, QStringLiteral("Ошибка"), QStringLiteral("Нет счетов")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaymentOrderOptions o = options();
        c.change(o);
        // Caught by hand and not with EXPECT_THROW, because the title and the text are compared
        // too. A Plan that returns is reported as a failure.
        try {
            po.Plan({row(paid, 6)}, o);
            ADD_FAILURE() << "not refused";
        } catch (const BookingError& e) {
            EXPECT_EQ(e.title(), c.title);
            EXPECT_TRUE(e.html().contains(c.text)) << e.html().toStdString();
        }
    }
    PaymentOrderOptions zero = options();
    // A lone zero is a valid start number, unlike 040 with its leading zero.
    zero.startNumber = QStringLiteral("0");
    // Lets the paid invoice through, so the plan has an order to number.
    zero.unpaidOnly = false;
    const PaymentOrderPlan withPaid = po.Plan({row(paid, 6)}, zero);
    EXPECT_EQ(withPaid.file.orders[0].number, QStringLiteral("0"));
    // Taken while paid in full already: told, so that paying it again is asked.
    ASSERT_EQ(withPaid.paidBefore.size(), 1);
    EXPECT_EQ(withPaid.paidBefore[0].id, paid);
    // Paid in part, 40.00 of 100.00, is not paid before: only a full payment calls for the
    // question.
    EXPECT_TRUE(po.Plan({row(invoice(w1, 8, 10000, 4000, -1), 8)}, zero).paidBefore.isEmpty());
    // Comes last, since the plans above need the right. The call below repeats one that has just
    // succeeded, so nothing but the right can refuse it.
    ctx.rights().ACCESS_PD_WRK_EDIT = false;
    EXPECT_THROW(po.Plan({row(paid, 6)}, zero), BookingError);
}

// The account the orders are paid from is the one of the journal's current
// document: an account of the firm, the bank columns of the firm's own row
// ("Основной", stored as 0), or the firm's main account when the document
// names none.
TEST_P(PaymentOrdersTest, TheOrdersArePaidFromTheCurrentDocumentsAccount)
{
    // Unpaid, so that no case is refused for want of invoices.
    const int due = invoice(w1, 1, 120000, 0, 20);
    // Adds an active account of firm 1. BIK and correspondent account are the same for both, so
    // the checks go by account number and bank name.
    const auto account = [this](const QString& number, const QString& bank, bool main) {
        return insert(QStringLiteral("Банки"), {{QStringLiteral("Firm_ID"), 1},
                                                {QStringLiteral("Title"), bank},
                                                {QStringLiteral("BankAccount"), number},
                                                {QStringLiteral("BankName"), bank},
                                                {QStringLiteral("BIK"), QStringLiteral("044525111")},
                                                {QStringLiteral("CorAccount"), QStringLiteral("30101810000000000111")},
                                                {QStringLiteral("MainBank"), main ? yes() : no()},
                                                {QStringLiteral("Active"), yes()}});
    };
    // Its ID is not kept: the case that names no account has to find it by the main mark.
    account(QStringLiteral("40702810000000000555"), QStringLiteral("Банк Главный"), true);
    // Not the main account, so it can be reached only by its ID.
    const int second = account(QStringLiteral("40702810000000000666"), QStringLiteral("Банк Второй"), false);
    PaymentOrders po(ctx);
    struct Case {
        const char* what;
        int firmBank;
        QString account, bank;
    };
    // 0 and -1 are different answers: 0 picks the firm's own row even though a main account
    // exists, -1 falls back to that main account.
    const QList<Case> cases = {
        {"the firm's own row", 0, QStringLiteral("40702810900000001234"), QStringLiteral("ПАО «Банк Столица»")},
        {"none named: the main account", -1, QStringLiteral("40702810000000000555"), QStringLiteral("Банк Главный")},
        {"an account of the firm", second, QStringLiteral("40702810000000000666"), QStringLiteral("Банк Второй")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaymentOrderOptions o = options();
        o.firmBankId = c.firmBank;
        const PaymentOrderPlan plan = po.Plan({row(due, 1)}, o);
        EXPECT_EQ(plan.file.payer.account, c.account);
        EXPECT_EQ(plan.file.payer.bankName, c.bank);
    }
}

// Gives the TEST_P bodies above their parameters; without it none of them would run.
KV_INSTANTIATE_DB_TEST(PaymentOrdersTest);
