// A bank statement booked on both databases: payers matched by INN and
// names (an empty value matches nothing, own firms' payments left out),
// invoices chosen by the three passes, the payments booked as full and part
// payments through the one booking service, a statement booked once only
// and remembered only once stored, and the performer side.
#include "documents/DocumentsFixture.h"

#include "bank/StatementImport.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Windows1251.h"
#include "support/Contender.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::bank;
using db::Query;

namespace {

struct Pay {
    QString inn, name, number, date, amount, purpose;
    QString kind = QStringLiteral("Платежное поручение");
};

QByteArray statementOf(const QList<Pay>& pays, bool toPerformers = false, const QString& time = QStringLiteral("9:05:00"))
{
    QStringList l = {QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.03"),
                     QStringLiteral("ДатаСоздания=18.03.2023"), QStringLiteral("ВремяСоздания=") + time};
    for (const Pay& p : pays) {
        const QString who = toPerformers ? QStringLiteral("Получатель") : QStringLiteral("Плательщик");
        l << QStringLiteral("СекцияДокумент=") + p.kind << QStringLiteral("Номер=") + p.number
          << QStringLiteral("Дата=") + p.date << QStringLiteral("Сумма=") + p.amount << who + QStringLiteral("ИНН=") + p.inn
          << who + QStringLiteral("1=") + p.name << QStringLiteral("НазначениеПлатежа=") + p.purpose
          << QStringLiteral("КонецДокумента");
    }
    l << QStringLiteral("КонецФайла");
    return toWindows1251(QString(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

}  // namespace

class StatementImportTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        north = addClient(QStringLiteral("АО \"Север\""));
        update(QStringLiteral("Клиенты"), north, {{QStringLiteral("ИННКПП"), QStringLiteral("7712345678/771201001")}});
        south = addClient(QStringLiteral("ООО Юг"));
        update(QStringLiteral("Клиенты"), south, {{QStringLiteral("ИННКПП"), QStringLiteral("5001000001")}});
        blank = addClient(QStringLiteral("ИП Без ИНН"));
        update(QStringLiteral("Клиенты"), blank, {{QStringLiteral("ИННКПП"), QString()}});
        Rights& r = ctx.rights();
        r.ACCESS_1C = r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_WRK_EDIT = true;
    }
    // An unpaid invoice of the client over orders of the sums given (kopecks).
    int invoice(int who, int number, const QList<std::int64_t>& orders, std::int64_t paid = 0, QList<int>* made = nullptr)
    {
        std::int64_t total = 0;
        for (auto s : orders)
            total += s;
        const int doc = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1},
                                                          {QStringLiteral("Клиент_ID"), who},
                                                          {QStringLiteral("Фир_ID"), 1},
                                                          {QStringLiteral("НомерДок"), number},
                                                          {QStringLiteral("Постфикс"), QString()},
                                                          {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                          {QStringLiteral("СуммаДок"), money(total)},
                                                          {QStringLiteral("СуммаОплач"), money(paid)},
                                                          {QStringLiteral("Налог"), 20}});
        int day = 1;
        for (auto s : orders) {
            OrderPlan plan;
            plan.client = who;
            plan.kopecks = s;
            plan.begin = QDateTime(QDate(2023, 3, day++), QTime(9, 0));
            const int o = addOrder(plan);
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("Счет_ID"), doc}});
            if (made)
                *made << o;
        }
        return doc;
    }
    Money paidOf(int doc, const char* table = "Платежи")
    {
        Query q(db(), QStringLiteral("select СуммаОплач from %1 where ID=:ID").arg(QString::fromUtf8(table)));
        q.bind(QStringLiteral("ID"), doc).open();
        return q.money(QStringLiteral("СуммаОплач"));
    }
    QList<std::int64_t> invoiceParts(int doc, const char* table = "КлтЧастПлат", const char* key = "Счет_ID")
    {
        Query q(db(), QStringLiteral("select ЧастОплСум from %1 where %2=:ID order by ID").arg(QString::fromUtf8(table), QString::fromUtf8(key)));
        q.bind(QStringLiteral("ID"), doc).open();
        QList<std::int64_t> out;
        for (; !q.eof(); q.next())
            out << q.money(QStringLiteral("ЧастОплСум")).kopecks();
        return out;
    }
    bool orderPaid(int order, const char* column = "ОплатаКлиента")
    {
        Query q(db(), QStringLiteral("select %1 from Оплата where Заказ_ID=:ID").arg(QString::fromUtf8(column)));
        q.bind(QStringLiteral("ID"), order).open();
        return q.boolean(QString::fromUtf8(column));
    }

    int north = 0, south = 0, blank = 0;
};

TEST_P(StatementImportTest, PayersAreMatchedByInnThenNamesAndEmptyValuesMatchNothing)
{
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    struct Case {
        const char* what;
        QString inn, name;
        int client;
    };
    const QList<Case> cases = {
        {"by INN", QStringLiteral("7712345678"), QStringLiteral("Кто-то"), north},
        {"by short name, quotes and case aside", QString(), QStringLiteral("ао север"), north},
        {"by full name", QStringLiteral("0000"), QStringLiteral("Акционерное общество ООО Юг"), south},
        {"empty INN and name", QString(), QString(), 0},
        {"unknown", QStringLiteral("123"), QStringLiteral("Неизвестный"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRow r;
        r.inn = c.inn;
        r.name = c.name;
        r.amount = Money::fromKopecks(100);
        imp.MatchRow(r, false);
        EXPECT_EQ(r.counterparty, c.client);
    }
}

TEST_P(StatementImportTest, InvoicesAreChosenByTheThreePasses)
{
    const int i100 = invoice(north, 11, {10000});
    const int i200 = invoice(north, 12, {20000});
    const int i300 = invoice(north, 13, {30000});
    const int i200b = invoice(north, 14, {20000});
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    struct Case {
        const char* what;
        std::int64_t amount;
        QString purpose;
        QString ids;
    };
    const QList<Case> cases = {
        {"the sum and the number named in the purpose", 20000, QStringLiteral("оплата по счету 14"), QString::number(i200b)},
        {"the sum alone: the oldest", 20000, QStringLiteral("оплата"), QString::number(i200)},
        {"oldest ones until covered", 25000, QString(), QStringLiteral("%1,%2").arg(i100).arg(i200)},
        {"more than all", 100000, QString(), QStringLiteral("%1,%2,%3,%4").arg(i100).arg(i200).arg(i300).arg(i200b)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRow r;
        r.inn = QStringLiteral("7712345678");
        r.amount = Money::fromKopecks(c.amount);
        r.purpose = c.purpose;
        imp.MatchRow(r, false);
        EXPECT_EQ(r.invoiceIds, c.ids);
        EXPECT_TRUE(r.on);
    }
    // A client without unpaid invoices: the row is off and empty.
    ImportRow none;
    none.inn = QStringLiteral("5001000001");
    none.amount = Money::fromKopecks(100);
    imp.MatchRow(none, false);
    EXPECT_EQ(none.counterparty, south);
    EXPECT_FALSE(none.on);
    EXPECT_TRUE(none.invoiceNumbers.isEmpty());

    // Another payer picked for a matched row: the first payer's invoices
    // go; the new payer's are chosen only by an exact sum.
    const int south300 = invoice(south, 21, {30000});
    invoice(south, 22, {40000});
    for (const std::int64_t amount : {25000, 30000}) {
        SCOPED_TRACE(amount);
        ImportRow moved;
        moved.inn = QStringLiteral("7712345678");
        moved.amount = Money::fromKopecks(amount);
        imp.MatchRow(moved, false);
        ASSERT_TRUE(moved.on);
        imp.SetCounterparty(moved, QStringLiteral("ООО Юг"));
        EXPECT_EQ(moved.counterparty, south);
        if (amount == 30000) {
            EXPECT_TRUE(moved.on);
            EXPECT_EQ(moved.invoiceIds, QString::number(south300));
            EXPECT_EQ(moved.invoiceNumbers, QStringLiteral("21"));
        } else {
            EXPECT_FALSE(moved.on);
            EXPECT_TRUE(moved.invoiceIds.isEmpty());
            EXPECT_TRUE(moved.invoiceNumbers.isEmpty());
        }
    }
}

// The invoice the purpose names is the one whose number stands there as a
// number of its own, not a digit of another number or of a date: "№ 12 от
// 15.03.2023" names invoice 12, not the older invoice 3 of the same sum.
TEST_P(StatementImportTest, ThePurposeNamesAnInvoiceByItsWholeNumber)
{
    invoice(north, 3, {20000});
    const int i12 = invoice(north, 12, {20000});
    const int i5 = invoice(north, 5, {30000});
    const int i55 = invoice(north, 55, {30000});
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    struct Case {
        std::int64_t amount;
        QString purpose;
        int chosen;
    };
    const QList<Case> cases = {
        {20000, QStringLiteral("Оплата по счету № 12 от 15.03.2023"), i12},
        {20000, QStringLiteral("Оплата по счету №12."), i12},
        {30000, QStringLiteral("Оплата по сч.55 от 01.02.2023"), i55},
        {30000, QStringLiteral("Оплата по счету 5а"), i5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose.toStdString());
        ImportRow r;
        r.inn = QStringLiteral("7712345678");
        r.amount = Money::fromKopecks(c.amount);
        r.purpose = c.purpose;
        imp.MatchRow(r, false);
        EXPECT_EQ(r.invoiceIds, QString::number(c.chosen));
    }
}

// Numbers of a date, of an amount or of a rate are no invoice numbers: an
// older invoice of the same sum numbered as the day or the year of the
// date the purpose writes, or as its VAT rate, is not taken for the one the
// purpose names.
TEST_P(StatementImportTest, TheDayYearOrRateOfAPurposeNamesNoInvoice)
{
    const int i15 = invoice(north, 15, {20000});
    const int i12 = invoice(north, 12, {20000});
    const int i2023 = invoice(north, 2023, {30000});
    const int i7 = invoice(north, 7, {30000});
    const int i20 = invoice(north, 20, {40000});
    const int i8 = invoice(north, 8, {40000});
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    struct Case {
        std::int64_t amount;
        QString purpose;
        int chosen;
    };
    const QList<Case> cases = {
        {20000, QStringLiteral("Оплата по счету № 12 от 15.03.2023"), i12},
        {20000, QStringLiteral("Оплата по счету № 15 от 12.03.2023"), i15},
        {30000, QStringLiteral("Оплата по счету 7 от 01.02.2023"), i7},
        {30000, QStringLiteral("Оплата по счету 2023 от 07.02.2023"), i2023},
        {40000, QStringLiteral("Оплата по счету № 8, в т.ч. НДС 20% 66.67"), i8},
        {40000, QStringLiteral("Оплата по счету № 20, сумма 400,00, без НДС"), i20},
        {40000, QStringLiteral("Оплата по счетам №8,9"), i8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose.toStdString());
        ImportRow r;
        r.inn = QStringLiteral("7712345678");
        r.amount = Money::fromKopecks(c.amount);
        r.purpose = c.purpose;
        imp.MatchRow(r, false);
        EXPECT_EQ(r.invoiceIds, QString::number(c.chosen));
    }
}

// The oldest invoices taken for a payment that names none cover it by what
// they still lack: an invoice paid in part before covers only its rest, and
// the next one takes what is left (it went unbooked without a word).
TEST_P(StatementImportTest, TheOldestInvoicesCoverAPaymentByWhatTheyStillLack)
{
    const int older = invoice(north, 41, {100000}, 90000);
    const int next = invoice(north, 42, {50000});
    const Pay pay{QStringLiteral("7712345678"), QStringLiteral("Север"), QStringLiteral("77"), QStringLiteral("17.03.2023"),
                  QStringLiteral("600.00"), QStringLiteral("Оплата за услуги")};
    const Statement st = ReadStatement(statementOf({pay}), Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].invoiceIds, QStringLiteral("%1,%2").arg(older).arg(next));
    imp.Book(rows, st, nullptr);
    EXPECT_EQ(paidOf(older), Money::fromKopecks(100000));
    EXPECT_EQ(paidOf(next), Money::fromKopecks(50000));
}

// A payment of an invoice's whole sum that was paid in part before (or more
// than all the chosen invoices lack) books what they lack; the rest is named
// in the audit and handed back as unbooked, never dropped without a word.
TEST_P(StatementImportTest, TheRestOfAPaymentNoInvoiceTookIsReportedUnbooked)
{
    const int part = invoice(south, 21, {100000}, 40000);
    const int other = invoice(north, 31, {20000});
    const Statement st = ReadStatement(statementOf({
                                           {QStringLiteral("5001000001"), QStringLiteral("ООО Юг"), QStringLiteral("77"),
                                            QStringLiteral("17.03.2023"), QStringLiteral("1000.00"), QString()},
                                           {QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("78"),
                                            QStringLiteral("17.03.2023"), QStringLiteral("250.00"), QString()},
                                       }),
                                       Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].invoiceIds, QString::number(part));  // the whole sum is the payment's
    EXPECT_EQ(rows[1].invoiceIds, QString::number(other));
    imp.Book(rows, st, nullptr);
    EXPECT_EQ(paidOf(part), Money::fromKopecks(100000));
    EXPECT_EQ(paidOf(other), Money::fromKopecks(20000));
    QStringList rests;
    for (const UnbookedRest& u : imp.Unbooked())
        rests << QStringLiteral("%1 %2 %3 %4").arg(u.who, u.paymentOrder, u.date).arg(u.amount.kopecks());
    EXPECT_EQ(rests, (QStringList{QStringLiteral("ООО Юг 77 17.03.2023 40000"), QStringLiteral("АО Север 78 17.03.2023 5000")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие like 'Импорт выписки: не проведен остаток платежа 400 п/п № 77 от 17.03.2023%'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие like 'Импорт выписки: не проведен остаток платежа 50 п/п № 78 %'")), 1);

    // Booked again, nothing is booked, and nothing is left over either.
    imp.Book(imp.Rows(st, false, false, true), st, nullptr);
    EXPECT_TRUE(imp.Unbooked().isEmpty());
}

TEST_P(StatementImportTest, AStatementBooksFullAndPartPaymentsOnce)
{
    QList<int> o100, o200, oPart;
    const int i100 = invoice(north, 11, {10000}, 0, &o100);
    const int i200 = invoice(north, 12, {12000, 8000}, 0, &o200);
    const int part = invoice(south, 21, {100000}, 40000, &oPart);
    const QByteArray file = statementOf({
        {QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("501"), QStringLiteral("17.03.2023"),
         QStringLiteral("250.00"), QString()},
        {QStringLiteral("5001000001"), QStringLiteral("ООО Юг"), QStringLiteral("77"), QStringLiteral("17.03.2023"),
         QStringLiteral("700"), QString()},
        {QStringLiteral("7701234567"), QStringLiteral("ООО Вектор"), QStringLiteral("1"), QStringLiteral("17.03.2023"),
         QStringLiteral("5.00"), QString()},
        {QStringLiteral("999"), QStringLiteral("Никто"), QStringLiteral("2"), QStringLiteral("17.03.2023"), QStringLiteral("5.00"), QString()},
    });
    const Statement st = ReadStatement(file, Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    EXPECT_FALSE(imp.AlreadyImported(st));
    QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 3);  // the payment between own accounts is left out
    EXPECT_EQ(imp.Rows(st, true, true, true).size(), 4);
    EXPECT_EQ(rows[2].counterparty, 0);

    Booking b;
    const QList<ImportResult> res = imp.Book(rows, st, &b);
    // The booked invoices as a table: number, paid sum, part.
    QStringList table;
    for (const ImportResult& r : res)
        table << QStringLiteral("%1 %2 %3 %4").arg(r.who, r.number).arg(r.paid.kopecks()).arg(r.part);
    EXPECT_EQ(table, (QStringList{QStringLiteral("АО Север 11 10000 0"), QStringLiteral("АО Север 12 15000 1"),
                                  QStringLiteral("ООО Юг 21 100000 0")}));
    EXPECT_EQ(paidOf(i100), Money::fromKopecks(10000));
    EXPECT_EQ(paidOf(i200), Money::fromKopecks(15000));
    EXPECT_EQ(paidOf(part), Money::fromKopecks(100000));
    EXPECT_EQ(invoiceParts(i100), QList<std::int64_t>{});        // paid in one piece
    EXPECT_EQ(invoiceParts(i200), QList<std::int64_t>{15000});   // a part
    EXPECT_EQ(invoiceParts(part), QList<std::int64_t>{60000});   // what it lacked
    EXPECT_TRUE(orderPaid(o100[0]));
    EXPECT_TRUE(orderPaid(o200[0]));
    EXPECT_FALSE(orderPaid(o200[1]));
    EXPECT_TRUE(orderPaid(oPart[0]));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи where PaymentOrder='501'")), 2);
    EXPECT_FALSE(b.notices.isEmpty());

    // Remembered once stored; booked again, nothing moves.
    EXPECT_TRUE(imp.AlreadyImported(st));
    EXPECT_TRUE(imp.Rows(st, false, true, true).size() == 1);  // only the unmatched payer is left
    rows = imp.Rows(st, false, false, true);
    EXPECT_TRUE(imp.Book(rows, st, nullptr).isEmpty());
    EXPECT_EQ(paidOf(i200), Money::fromKopecks(15000));
    EXPECT_EQ(invoiceParts(i200), QList<std::int64_t>{15000});

    // Another statement of the same day is a statement of its own.
    const Statement later = ReadStatement(statementOf({}, false, QStringLiteral("17:00:00")), Side::Client);
    EXPECT_FALSE(imp.AlreadyImported(later));
    imp.Book({}, later, nullptr);
    EXPECT_TRUE(imp.AlreadyImported(later));
    EXPECT_TRUE(imp.AlreadyImported(st));
}

// Two payment orders each paying a part of one invoice (300 and then 200 of
// 1000): the invoice carries the number of the later one, yet the earlier
// one is known as booked as well, whether it comes again in the same file,
// in a second import of the file, or in another statement of those days.
TEST_P(StatementImportTest, APartPaymentIsKnownAsBookedAfterALaterPaymentOfItsInvoice)
{
    QList<int> orders;
    const int doc = invoice(north, 11, {100000}, 0, &orders);
    const Pay first{QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("7"), QStringLiteral("17.03.2023"),
                    QStringLiteral("300.00"), QStringLiteral("Оплата по счету № 11")};
    const Pay second{QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("8"), QStringLiteral("17.03.2023"),
                     QStringLiteral("200.00"), QStringLiteral("Оплата по счету № 11")};
    const Statement st = ReadStatement(statementOf({first, second, first}), Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 3);
    for (const ImportRow& r : rows)
        ASSERT_EQ(r.invoiceIds, QString::number(doc));
    const QList<ImportResult> res = imp.Book(rows, st, nullptr);
    EXPECT_EQ(res.size(), 2);
    EXPECT_TRUE(imp.Unbooked().isEmpty());
    EXPECT_EQ(paidOf(doc), Money::fromKopecks(50000));
    EXPECT_EQ(invoiceParts(doc), (QList<std::int64_t>{30000, 20000}));

    // The same file again, with "Только новые" and without.
    EXPECT_TRUE(imp.Rows(st, false, true, true).isEmpty());
    EXPECT_TRUE(imp.Book(imp.Rows(st, false, false, true), st, nullptr).isEmpty());
    // Another statement of those days that holds the first payment.
    const Statement other = ReadStatement(statementOf({first}, false, QStringLiteral("18:00:00")), Side::Client);
    EXPECT_TRUE(imp.Rows(other, false, true, true).isEmpty());
    EXPECT_TRUE(imp.Book(imp.Rows(other, false, false, true), other, nullptr).isEmpty());
    EXPECT_EQ(paidOf(doc), Money::fromKopecks(50000));
    EXPECT_EQ(invoiceParts(doc), (QList<std::int64_t>{30000, 20000}));
    EXPECT_FALSE(orderPaid(orders[0]));
}

// The same on the performers' side: two payments to a performer of parts of
// one invoice.
TEST_P(StatementImportTest, APartPaymentToAPerformerIsKnownAsBookedAfterALaterPaymentOfItsInvoice)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                              {QStringLiteral("ИспПолнНаим"), QStringLiteral("Сидоров Сергей")},
                                                              {QStringLiteral("ИспИННКПП"), QStringLiteral("772812345678")},
                                                              {QStringLiteral("Активно"), yes()}});
    const int doc = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                         {QStringLiteral("Исполнитель_ID"), worker},
                                                         {QStringLiteral("Фир_ID"), 1},
                                                         {QStringLiteral("НомерДок"), 31},
                                                         {QStringLiteral("Постфикс"), QString()},
                                                         {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                         {QStringLiteral("СуммаДок"), money(100000)},
                                                         {QStringLiteral("СуммаОплач"), money(0)},
                                                         {QStringLiteral("Налог"), -1}});
    const Pay first{QStringLiteral("772812345678"), QStringLiteral("Сидоров Сергей"), QStringLiteral("7"),
                    QStringLiteral("17.03.2023"), QStringLiteral("300.00"), QStringLiteral("Оплата по счету № 31")};
    const Pay second{QStringLiteral("772812345678"), QStringLiteral("Сидоров Сергей"), QStringLiteral("8"),
                     QStringLiteral("17.03.2023"), QStringLiteral("200.00"), QStringLiteral("Оплата по счету № 31")};
    const Statement st = ReadStatement(statementOf({first, second, first}, true), Side::Worker);
    StatementImport imp(ctx, Side::Worker, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(imp.Book(rows, st, nullptr).size(), 2);
    EXPECT_TRUE(imp.Unbooked().isEmpty());
    const Statement other = ReadStatement(statementOf({first}, true, QStringLiteral("18:00:00")), Side::Worker);
    EXPECT_TRUE(imp.Rows(other, false, true, true).isEmpty());
    EXPECT_TRUE(imp.Book(imp.Rows(other, false, false, true), other, nullptr).isEmpty());
    EXPECT_EQ(paidOf(doc, "ИспПлатежи"), Money::fromKopecks(50000));
    EXPECT_EQ(invoiceParts(doc, "ИспЧастПлат", "ИспСчет_ID"), (QList<std::int64_t>{30000, 20000}));
}

TEST_P(StatementImportTest, AFailedBookingIsNotRememberedAndChangesNothing)
{
    const int i100 = invoice(north, 11, {10000});
    const Statement st = ReadStatement(statementOf({{QStringLiteral("7712345678"), QString(), QStringLiteral("5"),
                                                     QStringLiteral("17.03.2023"), QStringLiteral("100"), QString()}}),
                                       Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ctx.rights().ACCESS_1C = false;
    EXPECT_THROW(imp.Book(rows, st, nullptr), BookingError);
    EXPECT_FALSE(imp.AlreadyImported(st));
    EXPECT_EQ(paidOf(i100), Money());
    // A payment date that is no date refuses the statement with its line.
    const Statement bad = ReadStatement(statementOf({{QStringLiteral("7712345678"), QString(), QStringLiteral("5"),
                                                      QStringLiteral("32.03.2023"), QStringLiteral("100"), QString()}}),
                                        Side::Client);
    try {
        imp.Rows(bad, false, true, true);
        ADD_FAILURE() << "not refused";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.line(), 12);
    }
}

TEST_P(StatementImportTest, PaymentsToPerformersBookTheirInvoices)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                              {QStringLiteral("ИспПолнНаим"), QStringLiteral("Сидоров Сергей")},
                                                              {QStringLiteral("ИспИННКПП"), QStringLiteral("772812345678")},
                                                              {QStringLiteral("Активно"), yes()}});
    OrderPlan plan;
    plan.client = north;
    const int order = addOrder(plan);
    Query(db(), QStringLiteral("update Оплата set СуммаИсполнителю=300, ОплатаИсполнителю=:N where Заказ_ID=:ID"))
        .bind(QStringLiteral("N"), no())
        .bind(QStringLiteral("ID"), order)
        .exec();
    const int doc = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                         {QStringLiteral("Исполнитель_ID"), worker},
                                                         {QStringLiteral("Фир_ID"), 1},
                                                         {QStringLiteral("НомерДок"), 0},
                                                         {QStringLiteral("Постфикс"), QStringLiteral("С-5")},
                                                         {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                         {QStringLiteral("СуммаДок"), money(30000)},
                                                         {QStringLiteral("СуммаОплач"), money(0)},
                                                         {QStringLiteral("Налог"), -1}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("ИспСчет_ID"), doc}});
    Pay memorial{QStringLiteral("772812345678"), QStringLiteral("Сидоров"), QStringLiteral("9"), QStringLiteral("17.03.2023"),
                 QStringLiteral("300.00"), QStringLiteral("по счету С-5")};
    memorial.kind = QStringLiteral("Мемориальный ордер");
    const Statement st = ReadStatement(statementOf({memorial}, true), Side::Worker);
    StatementImport imp(ctx, Side::Worker, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].counterparty, worker);
    EXPECT_EQ(rows[0].invoiceNumbers, QStringLiteral("С-5"));
    ASSERT_EQ(imp.UnpaidInvoices(worker).size(), 1);
    EXPECT_EQ(imp.UnpaidInvoices(worker)[0].number, QStringLiteral("С-5"));
    const QList<ImportResult> res = imp.Book(rows, st, nullptr);
    ASSERT_EQ(res.size(), 1);
    EXPECT_EQ(paidOf(doc, "ИспПлатежи"), Money::fromKopecks(30000));
    EXPECT_TRUE(orderPaid(order, "ОплатаИсполнителю"));
    // The client side does not take a memorial order.
    EXPECT_TRUE(ReadStatement(statementOf({memorial}, true), Side::Client).rows.isEmpty());
}

// A client invoice kept without a number of its own (its designation in the
// postfix, as the accounting exchange enters it) is named by the postfix
// alone in the grid, the invoice picker, the result and the audit.
TEST_P(StatementImportTest, AClientInvoiceWithoutANumberIsNamedByItsPostfix)
{
    const int doc = invoice(north, 0, {20000});
    update(QStringLiteral("Платежи"), doc, {{QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    const Statement st = ReadStatement(statementOf({{QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("55"),
                                                     QStringLiteral("17.03.2023"), QStringLiteral("200.00"), QStringLiteral("Оплата")}}),
                                       Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].invoiceIds, QString::number(doc));
    EXPECT_EQ(rows[0].invoiceNumbers, QStringLiteral("АБ-0012"));
    ASSERT_EQ(imp.UnpaidInvoices(north).size(), 1);
    EXPECT_EQ(imp.UnpaidInvoices(north)[0].number, QStringLiteral("АБ-0012"));
    const QList<ImportResult> res = imp.Book(rows, st, nullptr);
    ASSERT_EQ(res.size(), 1);
    EXPECT_EQ(res[0].number, QStringLiteral("АБ-0012"));
    EXPECT_EQ(paidOf(doc), Money::fromKopecks(20000));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Импорт выписки: Оплата по счету № АБ-0012'")), 1);
}

// Client invoices kept without a number of their own (the designation in
// the postfix): the purpose names one by its postfix standing apart (not
// inside a word), and a bare "0" in a purpose names none of them.
TEST_P(StatementImportTest, APurposeNamesAClientInvoiceWithoutANumberByItsPostfixAlone)
{
    const int older = invoice(north, 0, {20000});
    update(QStringLiteral("Платежи"), older, {{QStringLiteral("Постфикс"), QStringLiteral("АБ-0011")}});
    const int named = invoice(north, 0, {20000});
    update(QStringLiteral("Платежи"), named, {{QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    const int letters = invoice(north, 0, {20000});
    update(QStringLiteral("Платежи"), letters, {{QStringLiteral("Постфикс"), QStringLiteral("АТ")}});
    const int seven = invoice(north, 7, {20000});
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    struct Case {
        QString purpose;
        int chosen;
    };
    const QList<Case> cases = {
        {QStringLiteral("Оплата по счету № АБ-0012 от 10.03.2023"), named},
        {QStringLiteral("Оплата по счету № 7, в т.ч. НДС 0 руб."), seven},
        {QStringLiteral("ОПЛАТА ПО СЧЕТУ № 7"), seven},
        {QStringLiteral("по счету АТ от 10.03.2023"), letters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose.toStdString());
        ImportRow r;
        r.inn = QStringLiteral("7712345678");
        r.amount = Money::fromKopecks(20000);
        r.purpose = c.purpose;
        imp.MatchRow(r, false);
        EXPECT_EQ(r.invoiceIds, QString::number(c.chosen));
    }
}

// A performer's invoice without a number of its own, paid in part by a
// statement: its part payments and the audit name it by its postfix alone.
TEST_P(StatementImportTest, APartPaymentOfAPerformersInvoiceWithoutANumberNamesItByItsPostfix)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                              {QStringLiteral("ИспПолнНаим"), QStringLiteral("Сидоров Сергей")},
                                                              {QStringLiteral("ИспИННКПП"), QStringLiteral("772812345678")},
                                                              {QStringLiteral("Активно"), yes()}});
    OrderPlan plan;
    plan.client = north;
    const int order = addOrder(plan);
    Query(db(), QStringLiteral("update Оплата set СуммаИсполнителю=300, ОплатаИсполнителю=:N where Заказ_ID=:ID"))
        .bind(QStringLiteral("N"), no())
        .bind(QStringLiteral("ID"), order)
        .exec();
    const int doc = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                         {QStringLiteral("Исполнитель_ID"), worker},
                                                         {QStringLiteral("Фир_ID"), 1},
                                                         {QStringLiteral("НомерДок"), 0},
                                                         {QStringLiteral("Постфикс"), QStringLiteral("С-5")},
                                                         {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                         {QStringLiteral("СуммаДок"), money(30000)},
                                                         {QStringLiteral("СуммаОплач"), money(0)},
                                                         {QStringLiteral("Налог"), -1}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("ИспСчет_ID"), doc}});
    const Pay part{QStringLiteral("772812345678"), QStringLiteral("Сидоров"), QStringLiteral("9"), QStringLiteral("17.03.2023"),
                   QStringLiteral("100.00"), QStringLiteral("по счету С-5")};
    const Statement st = ReadStatement(statementOf({part}, true), Side::Worker);
    StatementImport imp(ctx, Side::Worker, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(imp.Book(rows, st, nullptr).size(), 1);
    EXPECT_EQ(paidOf(doc, "ИспПлатежи"), Money::fromKopecks(10000));
    Query byInvoice(db(), QStringLiteral("select Comment from ИспЧастПлат where ИспСчет_ID=:ID"));
    byInvoice.bind(QStringLiteral("ID"), doc).open();
    EXPECT_EQ(byInvoice.str(QStringLiteral("Comment")), QStringLiteral("Предоплата по счету № С-5"));
    Query byOrder(db(), QStringLiteral("select Comment from ВодЧастОпл where Заказ_ID=:ID"));
    byOrder.bind(QStringLiteral("ID"), order).open();
    EXPECT_EQ(byOrder.str(QStringLiteral("Comment")), QStringLiteral("Предоплата по счету № С-5"));
    Query log(db(), QStringLiteral("select Действие from Протокол where Действие like :Что"));
    log.bind(QStringLiteral("Что"), QStringLiteral("%частичного платежа%")).open();
    EXPECT_EQ(log.str(QStringLiteral("Действие")), QStringLiteral("Добавление частичного платежа исполнителю по счету № С-5"));
}

// A payment order paid when it was written out (its own date) and written
// off by the bank a day later: the statement's row of it is booked before,
// and does not pay the performer's next invoice a second time.
TEST_P(StatementImportTest, APaymentBookedOnItsOwnDateIsNotBookedAgainOnTheDayItWasWrittenOff)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                              {QStringLiteral("ИспПолнНаим"), QStringLiteral("Сидоров Сергей")},
                                                              {QStringLiteral("ИспИННКПП"), QStringLiteral("772812345678")},
                                                              {QStringLiteral("Активно"), yes()}});
    QList<int> docs;
    for (int number : {31, 32})
        docs << insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                     {QStringLiteral("Исполнитель_ID"), worker},
                                                     {QStringLiteral("Фир_ID"), 1},
                                                     {QStringLiteral("НомерДок"), number},
                                                     {QStringLiteral("Постфикс"), QString()},
                                                     {QStringLiteral("ДатаДок"), at(2023, 3, 10)},
                                                     {QStringLiteral("СуммаДок"), money(30000)},
                                                     {QStringLiteral("СуммаОплач"), money(0)},
                                                     {QStringLiteral("Налог"), -1}});
    // Paid with its payment order 15 on the order's date, 21.03.
    PaymentBooking(ctx, BookSide::Worker).PayInvoices({docs[0]}, QDate(2023, 3, 21), QStringLiteral("15"));
    const QStringList lines = {QStringLiteral("1CClientBankExchange"), QStringLiteral("ДатаСоздания=23.03.2023"),
                               QStringLiteral("ВремяСоздания=9:00:00"), QStringLiteral("СекцияДокумент=Платежное поручение"),
                               QStringLiteral("Номер=15"), QStringLiteral("Дата=21.03.2023"), QStringLiteral("ДатаСписано=22.03.2023"),
                               QStringLiteral("Сумма=300.00"), QStringLiteral("ПолучательИНН=772812345678"),
                               QStringLiteral("Получатель1=Сидоров Сергей"), QStringLiteral("НазначениеПлатежа=Оплата"),
                               QStringLiteral("КонецДокумента"), QStringLiteral("КонецФайла")};
    const Statement st = ReadStatement(toWindows1251(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))), Side::Worker);
    ASSERT_EQ(st.rows.size(), 1);
    EXPECT_EQ(st.rows[0].date, QStringLiteral("22.03.2023"));
    StatementImport imp(ctx, Side::Worker, 1);
    imp.LoadLists();
    EXPECT_TRUE(imp.Rows(st, false, true, true).isEmpty());  // "Только новые"
    const QList<ImportRow> all = imp.Rows(st, false, false, true);
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(imp.Book(all, st, nullptr).isEmpty());
    EXPECT_EQ(paidOf(docs[0], "ИспПлатежи"), Money::fromKopecks(30000));
    EXPECT_EQ(paidOf(docs[1], "ИспПлатежи"), Money());
}

// The statement is booked while a part payment paying the invoice's first
// order (100 of 100 + 50) is being typed on another workstation: the
// statement's 50 waits for it and counts it, so the invoice is paid in full
// (it read the invoice as it was when the booking began, unpaid, and wrote
// 50 as its whole paid sum, unpaying the first order).
TEST_P(StatementImportTest, AStatementBookedWhileAnOrderIsPaidInPartCountsBoth)
{
    QList<int> orders;
    const int i150 = invoice(north, 11, {10000, 5000}, 0, &orders);
    Statement st = ReadStatement(statementOf({{QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("501"),
                                               QStringLiteral("17.03.2023"), QStringLiteral("50.00"),
                                               QStringLiteral("Оплата по счету № 11")}}),
                                 Side::Client);
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].invoiceIds, QString::number(i150));
    // Not remembered by the other workstation's run (its files are not set).
    st.createdTime.clear();
    ctx.rights().FIELD_PEACE = FieldRight{true, true};
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        PaymentBooking(ctx, BookSide::Client).AddInstalment({false, orders[0]}, QDate(2023, 3, 16), Money::fromKopecks(10000), {}, QStringLiteral("15"));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_1C = true;
            StatementImport(c, Side::Client, 1).Book(rows, st, nullptr);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(paidOf(i150), Money::fromKopecks(15000));
    EXPECT_TRUE(orderPaid(orders[0]));
    EXPECT_TRUE(orderPaid(orders[1]));
    EXPECT_EQ(invoiceParts(i150), QList<std::int64_t>{5000});
}

// One statement booked on two workstations at the same moment (neither
// remembers it yet): the second waits for the first and finds the payment
// booked, so an invoice paid in part by it is not paid that part twice.
TEST_P(StatementImportTest, AStatementBookedOnTwoWorkstationsAtOnceBooksItsPaymentOnce)
{
    QList<int> orders;
    const int doc = invoice(north, 11, {100000}, 0, &orders);
    Statement st = ReadStatement(statementOf({{QStringLiteral("7712345678"), QStringLiteral("АО Север"), QStringLiteral("501"),
                                               QStringLiteral("17.03.2023"), QStringLiteral("400.00"),
                                               QStringLiteral("Оплата по счету № 11")}}),
                                 Side::Client);
    // Not remembered by either run (the other workstation's files are not set).
    st.createdTime.clear();
    StatementImport imp(ctx, Side::Client, 1);
    imp.LoadLists();
    const QList<ImportRow> rows = imp.Rows(st, false, true, true);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].invoiceIds, QString::number(doc));
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        ASSERT_EQ(imp.Book(rows, st, nullptr).size(), 1);
        QList<ImportResult> second;
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_1C = true;
            second = StatementImport(c, Side::Client, 1).Book(rows, st, nullptr);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
        EXPECT_TRUE(second.isEmpty());
    }
    EXPECT_EQ(paidOf(doc), Money::fromKopecks(40000));
    EXPECT_EQ(invoiceParts(doc), QList<std::int64_t>{40000});
    EXPECT_FALSE(orderPaid(orders[0]));
}

KV_INSTANTIATE_DB_TEST(StatementImportTest);
