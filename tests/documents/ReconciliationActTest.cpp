// The act of reconciliation: its balances against the test's own sums over
// the fixture, in every mode and period, the opening balance of a month as
// the closing balance of the month before, its lines and the filled sheet.
#include "DocumentsFixture.h"

#include "documents/ReconciliationAct.h"
#include "platform/office/Spreadsheet.h"
#include "support/PaperCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace kv;
using kv::db::Query;

class ReconciliationActTest : public test::DocumentsTest {
protected:
    // A client of firm 1 with five invoices from January to March 2023,
    // their orders and acts, part payments, a stored advance of 300; a
    // second firm's invoice, another client's and an order in the trash
    // that no act may count.
    void scene()
    {
        fillFirm();
        client = addClient();
        other = addClient(QStringLiteral("ООО «Другой»"));
        update(QStringLiteral("Клиенты"), client, {{QStringLiteral("КлтОстаток"), money(30000)},
                                                   {QStringLiteral("Подпись"), QStringLiteral("Сидоров Петр Павлович")}});
        insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("Фирма_ID"), 1},
                                            {QStringLiteral("Договор"), 7}, {QStringLiteral("ДатаДоговора"), at(2022, 12, 1)}});
        i1 = invoice(11, at(2023, 1, 15), 1000000, 1000000, at(2023, 2, 10), QStringLiteral(" ПП 17 "));
        i2 = invoice(12, at(2023, 2, 5), 600050, 300000, at(2023, 3, 5));
        i3 = invoice(13, at(2023, 2, 25), 400000, 400000, at(2023, 3, 10));
        i4 = invoice(14, at(2023, 3, 10), 250000, 0, QVariant());
        i5 = invoice(15, at(2023, 3, 12), 100000, 120000, at(2023, 3, 15));
        invoicePart(i2, at(2023, 2, 20), 200000);
        invoicePart(i2, at(2023, 3, 5), 100000);
        invoicePart(i3, at(2023, 2, 26), 150000);
        invoice(16, at(2023, 2, 7), 990000, 0, QVariant(), {}, 2);
        invoice(17, at(2023, 2, 7), 880000, 0, QVariant(), {}, 1, other);

        const int a1 = act(21, at(2023, 1, 31)), a2 = act(22, at(2023, 2, 28)), a3 = act(23, at(2023, 3, 2));
        o1 = order(at(2023, 1, 14), 1000000, i1, a1, at(2023, 2, 10));
        o2 = order(at(2023, 2, 3), 600050, i2, a2, QVariant());
        o3 = order(at(2023, 2, 24), 400000, i3, a3, at(2023, 3, 10));
        o4 = order(at(2023, 3, 9), 250000, i4, 0, QVariant());
        orderPart(o2, at(2023, 2, 20), 200000);
        orderPart(o2, at(2023, 3, 5), 100000);
        orderPart(o3, at(2023, 2, 26), 150000);
        const int trashed = order(at(2023, 2, 15), 770000, 0, a2, QVariant());
        update(QStringLiteral("Заказы"), trashed, {{QStringLiteral("Клиент_ID"), -client}});
    }

    int invoice(int number, const QVariant& day, std::int64_t sum, std::int64_t paid, const QVariant& paidDay,
                const QString& paymentOrder = {}, int firm = 1, int who = 0)
    {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), who ? who : client},
                                                 {QStringLiteral("НомерДок"), number}, {QStringLiteral("Постфикс"), QString()},
                                                 {QStringLiteral("ДатаДок"), day}, {QStringLiteral("Фир_ID"), firm},
                                                 {QStringLiteral("СуммаДок"), money(sum)}, {QStringLiteral("СуммаОплач"), money(paid)},
                                                 {QStringLiteral("ДатаОплСч"), paidDay}, {QStringLiteral("PaymentOrder"), paymentOrder}});
    }
    int act(int number, const QVariant& day)
    {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 3}, {QStringLiteral("Клиент_ID"), client},
                                                 {QStringLiteral("НомерДок"), number}, {QStringLiteral("Постфикс"), QString()},
                                                 {QStringLiteral("ДатаДок"), day}, {QStringLiteral("Фир_ID"), 1}});
    }
    void invoicePart(int id, const QVariant& day, std::int64_t sum)
    {
        insert(QStringLiteral("КлтЧастПлат"), {{QStringLiteral("Счет_ID"), id}, {QStringLiteral("ЧастОплДата"), day},
                                               {QStringLiteral("ЧастОплСум"), money(sum)}});
    }
    void orderPart(int id, const QVariant& day, std::int64_t sum)
    {
        insert(QStringLiteral("ЧастОпл"), {{QStringLiteral("Заказ_ID"), id}, {QStringLiteral("ЧастОплДата"), day},
                                           {QStringLiteral("ЧастОплСум"), money(sum)}});
    }
    int order(const QVariant& start, std::int64_t sum, int inv, int actId, const QVariant& paidDay)
    {
        OrderPlan p;
        p.client = client;
        p.begin = start.toDateTime();
        p.kopecks = sum;
        const int id = addOrder(p);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Счет_ID"), inv}, {QStringLiteral("Акт_ID"), actId}});
        Query u(db(), QStringLiteral("update Оплата set ОплатаКлиента=:P, ОплКлтДата=:D where Заказ_ID=:ID"));
        u.bind(QStringLiteral("P"), paidDay.isValid() ? yes() : no()).bind(QStringLiteral("D"), paidDay).bind(QStringLiteral("ID"), id).exec();
        return id;
    }

    // What the client owes before the day, by the test's own sums: the sales
    // counted by the mode less the payments (an invoice or order paid in
    // full on a day before: all of it; else its part payments before the
    // day; an invoice paid in part without part payments: its paid sum on
    // its day) less the stored advance.
    Money owedBefore(int mode, const QDate& day)
    {
        const QDateTime n(day, QTime(0, 0));
        Money sales, paid;
        Query s(db());
        if (mode == 1) {
            s.sql(QStringLiteral("select sum(СуммаДок) as S from Платежи where ПлатДок=1 and Клиент_ID=:C and Фир_ID=1 and ДатаДок<:N"));
        } else if (mode == 3) {
            s.sql(QStringLiteral("select sum(СуммаДок) as S from Платежи i where ПлатДок=1 and Клиент_ID=:C and Фир_ID=1 and exists "
                                 "(select 1 from Заказы z, Платежи a where z.Счет_ID=i.ID and a.ID=z.Акт_ID and a.ПлатДок=3 and a.ДатаДок<:N)"));
        } else if (mode == 2) {
            s.sql(QStringLiteral("select sum(СуммаКлиенту) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Клиент_ID=:C "
                                 "and Фирма_ID=1 and НачалоЗаказа<:N"));
        } else {
            s.sql(QStringLiteral("select sum(СуммаКлиенту) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Клиент_ID=:C "
                                 "and Фирма_ID=1 and exists (select 1 from Платежи a where a.ID=Заказы.Акт_ID and a.ПлатДок=3 and a.ДатаДок<:N)"));
        }
        s.bind(QStringLiteral("C"), client).bind(QStringLiteral("N"), n).open();
        sales = s.money(QStringLiteral("S"));
        Query p(db());
        if (mode == 1 || mode == 3) {
            p.sql(QStringLiteral("select sum(case when СуммаОплач>0 and СуммаОплач>=СуммаДок and ДатаОплСч<:N then СуммаОплач "
                                 "when exists (select 1 from КлтЧастПлат x where x.Счет_ID=i.ID) then "
                                 "(select coalesce(sum(x.ЧастОплСум), 0) from КлтЧастПлат x where x.Счет_ID=i.ID and x.ЧастОплДата<:N) "
                                 "when СуммаОплач>0 and ДатаОплСч<:N then СуммаОплач else 0 end) as P "
                                 "from Платежи i where ПлатДок=1 and Клиент_ID=:C and Фир_ID=1"));
        } else {
            p.sql(QStringLiteral("select sum(case when ОплатаКлиента=:Да and ОплКлтДата<:N then СуммаКлиенту "
                                 "else (select coalesce(sum(x.ЧастОплСум), 0) from ЧастОпл x where x.Заказ_ID=Заказы.ID and x.ЧастОплДата<:N) end) as P "
                                 "from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Клиент_ID=:C and Фирма_ID=1"));
            p.bind(QStringLiteral("Да"), yes());
        }
        p.bind(QStringLiteral("C"), client).bind(QStringLiteral("N"), n).open();
        paid = p.money(QStringLiteral("P"));
        return sales - paid - Money::fromKopecks(30000);
    }

    ActRequest request(int mode, const QDate& b, const QDate& e)
    {
        ActRequest r;
        r.firmId = 1;
        r.counterpartyId = client;
        r.begin = b;
        r.end = e;
        r.mode = mode;
        r.showInbalance = true;
        return r;
    }

    int client = 0, other = 0;
    int i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0;
    int o1 = 0, o2 = 0, o3 = 0, o4 = 0;
};
KV_INSTANTIATE_DB_TEST(ReconciliationActTest);

TEST(ReconciliationActTexts, PeriodText)
{
    EXPECT_EQ(ActPeriodText(QDate(2023, 1, 1), QDate(2023, 12, 31)), "2023 г.");
    EXPECT_EQ(ActPeriodText(QDate(2022, 1, 1), QDate(2023, 12, 31)), "с 01.01.2022 по 31.12.2023");
    EXPECT_EQ(ActPeriodText(QDate(2023, 1, 1), QDate(2023, 12, 30)), "с 01.01.2023 по 30.12.2023");
}

// Every mode over every period: the opening and closing balances equal the
// test's own sums, the lines add up to the movement, and a month opens with
// what the month before closed.
TEST_P(ReconciliationActTest, BalancesEqualTheLedgerInEveryModeAndPeriod)
{
    scene();
    const QList<QPair<QDate, QDate>> periods = {{QDate(2023, 1, 1), QDate(2023, 1, 31)}, {QDate(2023, 2, 1), QDate(2023, 2, 28)},
                                                {QDate(2023, 3, 1), QDate(2023, 3, 31)}, {QDate(2023, 2, 10), QDate(2023, 3, 5)},
                                                {QDate(2023, 1, 1), QDate(2023, 12, 31)}};
    for (int mode = 1; mode <= 4; ++mode) {
        Money lastClosing;
        for (int i = 0; i < periods.size(); ++i) {
            const auto& [b, e] = periods[i];
            const ActFigures f = CollectReconciliation(ctx, request(mode, b, e));
            SCOPED_TRACE(QStringLiteral("mode %1, %2").arg(mode).arg(ActPeriodText(b, e)).toStdString());
            EXPECT_EQ(f.opening, owedBefore(mode, b));
            EXPECT_EQ(f.closing(), owedBefore(mode, e.addDays(1)));
            Money debit, credit;
            for (const ActLine& l : f.lines) {
                debit += l.debit;
                credit += l.credit;
                EXPECT_TRUE(l.date.isValid());
            }
            EXPECT_EQ(debit, f.debitTotal);
            EXPECT_EQ(credit, f.creditTotal);
            if (i == 1 || i == 2) {
                EXPECT_EQ(f.opening, lastClosing);
            }
            lastClosing = f.closing();
        }
    }
}

// Invoices in February: the sale by its act, the payment in full of an
// invoice of January, the part payments of the period, by day.
TEST_P(ReconciliationActTest, InvoiceLinesOfAMonth)
{
    scene();
    const ActFigures f = CollectReconciliation(ctx, request(1, QDate(2023, 2, 1), QDate(2023, 2, 28)));
    struct Expected {
        QDate day;
        const char* text;
        std::int64_t debit, credit;
    };
    const Expected expected[] = {{QDate(2023, 2, 5), "Продажа (22 от 28.02.2023)", 600050, 0},
                                 {QDate(2023, 2, 10), "Оплата (ПП 17 от 10.02.2023)", 0, 1000000},
                                 {QDate(2023, 2, 20), "Предоплата по счету № 12 от 05.02.2023", 0, 200000},
                                 {QDate(2023, 2, 25), "Продажа (23 от 02.03.2023)", 400000, 0},
                                 {QDate(2023, 2, 26), "Предоплата по счету № 13 от 25.02.2023", 0, 150000}};
    ASSERT_EQ(f.lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(f.lines[i].date, expected[i].day) << i;
        EXPECT_EQ(f.lines[i].text, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(f.lines[i].debit, Money::fromKopecks(expected[i].debit)) << i;
        EXPECT_EQ(f.lines[i].credit, Money::fromKopecks(expected[i].credit)) << i;
    }
    EXPECT_EQ(f.opening, Money::fromKopecks(970000));
    EXPECT_EQ(f.closing(), Money::fromKopecks(620050));
    EXPECT_EQ(f.name, "Акционерное общество АО «Клиент»");
    EXPECT_EQ(f.contract, "по договору № 7 от 01.12.2022");

    // March: the rest of an invoice paid in full in the month after a part
    // payment of February, an overpaid invoice.
    const ActFigures m = CollectReconciliation(ctx, request(1, QDate(2023, 3, 1), QDate(2023, 3, 31)));
    QStringList texts;
    for (const ActLine& l : m.lines)
        texts << l.text + u' ' + QString::number(l.debit.toDouble() - l.credit.toDouble(), 'f', 2);
    EXPECT_EQ(texts, QStringList({"Предоплата по счету № 12 от 05.02.2023 -1000.00", "Оплата (13 от 25.02.2023) -2500.00",
                                  "Продажа (14) 2500.00", "Продажа (15) 1000.00", "Оплата (15 от 12.03.2023) -1200.00"}));
    EXPECT_EQ(m.closing(), Money::fromKopecks(500050));
}

// Orders: an order paid in the month after a part payment of the month
// before pays the rest; the trash counts in no mode.
TEST_P(ReconciliationActTest, OrderLinesAndTheTrash)
{
    scene();
    const ActFigures f = CollectReconciliation(ctx, request(2, QDate(2023, 3, 1), QDate(2023, 3, 31)));
    QStringList texts;
    for (const ActLine& l : f.lines)
        texts << l.date.toString(QStringLiteral("dd.MM ")) + l.text + u' ' + QString::number(l.debit.toDouble() - l.credit.toDouble(), 'f', 2);
    const QString o2n = QString::number(o2), o3n = QString::number(o3), o4n = QString::number(o4);
    EXPECT_EQ(texts, QStringList({"05.03 Предоплата по заказу № " + o2n + " от 03.02.2023 -1000.00",
                                  "09.03 Продажа услуг по заказу № " + o4n + " 2500.00",
                                  "10.03 Оплата по счету № 13 от 25.02.2023 -2500.00"}));
    // By acts: the order of the act of 2 March is sold in March, dated by
    // its start in February.
    const ActFigures a = CollectReconciliation(ctx, request(4, QDate(2023, 3, 1), QDate(2023, 3, 31)));
    ASSERT_FALSE(a.lines.isEmpty());
    EXPECT_EQ(a.lines[0].date, QDate(2023, 2, 24));
    EXPECT_EQ(a.lines[0].text, "Продажа (23 от 02.03.2023)");
    for (int mode = 1; mode <= 4; ++mode)
        for (const ActLine& l : CollectReconciliation(ctx, request(mode, QDate(2023, 1, 1), QDate(2023, 12, 31))).lines)
            EXPECT_NE(l.debit, Money::fromKopecks(770000)) << mode;
}

// The sheet: the header, the lines on both halves, the totals, the closing
// balance and the statement in words, read back cell by cell; nothing for a
// period without documents.
TEST_P(ReconciliationActTest, TheFilledSheet)
{
    scene();
    ActRequest r = request(1, QDate(2023, 3, 1), QDate(2023, 3, 31));
    ActFigures f;
    office::Workbook wb = BuildReconciliationAct(ctx, r, &f);
    office::Sheet& s = wb.sheet(1);
    namespace a = reconact;
    EXPECT_EQ(s.text(a::Title), "взаимных расчетов за период: с 01.03.2023 по 31.03.2023\nмежду Общество с ограниченной ответственностью "
                                "«Вектор»\nи Акционерное общество АО «Клиент»\nпо договору № 7 от 01.12.2022");
    EXPECT_EQ(s.text(a::TheirSide), "По данным Акционерное общество АО «Клиент», руб.");
    // Five lines: the blank's rows from 11 on move four rows down.
    EXPECT_EQ(s.text({a::OurName.row + 4, a::OurName.col}), "(Иванов И.И.)");
    EXPECT_EQ(s.text({a::TheirName.row + 4, a::TheirName.col}), "(Сидоров П.П.)");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({9, 5})), 6200.50);
    EXPECT_EQ(s.text({9, 7}), "");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({9, 15})), 6200.50);
    // Five lines: rows 10 to 14.
    EXPECT_EQ(s.text({10, 2}), "05.03.2023");
    EXPECT_EQ(s.text({10, 3}), "Предоплата по счету № 12 от 05.02.2023");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({10, 7})), 1000.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({10, 13})), 1000.0);
    EXPECT_EQ(s.text({11, 11}), "Приход (13 от 25.02.2023)");
    EXPECT_EQ(s.text({12, 3}), "Продажа (14)");
    EXPECT_EQ(s.text({12, 11}), "Покупка (14)");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({12, 5})), 2500.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({12, 15})), 2500.0);
    // Totals in row 15, closing balance in row 16, the statement in row 19.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({15, 5})), 3500.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({15, 7})), 4700.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({16, 5})), 5000.50);
    EXPECT_EQ(s.text({16, 7}), "");
    const QString statement = s.text({19, 2});
    EXPECT_TRUE(statement.startsWith("на 31.03.2023 задолженность в пользу Общество с ограниченной ответственностью «Вектор» 5000,50 руб. ("))
        << statement.toStdString();
    EXPECT_TRUE(statement.contains("(Пять тысяч рублей, 50 копеек)")) << statement.toStdString();
    EXPECT_EQ(s.text({19, 10}), statement);

    // Without the counterparty's data its half stays empty; without the
    // balances the statement counts the period alone.
    r.contragentData = false;
    r.showInbalance = false;
    office::Workbook plain = BuildReconciliationAct(ctx, r);
    office::Sheet& p = plain.sheet(1);
    EXPECT_EQ(p.text({10, 11}), "");
    EXPECT_EQ(p.text({9, 5}), "");
    EXPECT_EQ(p.text({19, 10}), "");
    EXPECT_TRUE(p.text({19, 2}).contains("в пользу Акционерное общество АО «Клиент» 1200,00 руб.")) << p.text({19, 2}).toStdString();

    // A year with nothing: the message, no workbook.
    try {
        BuildReconciliationAct(ctx, request(2, QDate(2020, 1, 1), QDate(2020, 12, 31)));
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.html(), "<b>Нет заказов</b> за указанный период.");
    }
}

// The performer's side: the debit on the right, "Оказание" on its half, the
// statement naming the performer while the firm owes it.
TEST_P(ReconciliationActTest, ThePerformersAct)
{
    fillFirm();
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                             {QStringLiteral("ИспПолнНаим"), QStringLiteral("Индивидуальный предприниматель Сидоров")},
                                                             {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Исполнитель_ID"), worker},
                                         {QStringLiteral("НомерДок"), 15}, {QStringLiteral("Постфикс"), QStringLiteral("/А")},
                                         {QStringLiteral("ДатаДок"), at(2023, 2, 10)}, {QStringLiteral("Фир_ID"), 1},
                                         {QStringLiteral("СуммаДок"), money(300000)}, {QStringLiteral("СуммаОплач"), money(100000)},
                                         {QStringLiteral("ДатаОплСч"), at(2023, 2, 20)}});
    ActRequest r;
    r.party = ActParty::Worker;
    r.firmId = 1;
    r.counterpartyId = worker;
    r.begin = QDate(2023, 2, 1);
    r.end = QDate(2023, 2, 28);
    ActFigures f;
    office::Workbook wb = BuildReconciliationAct(ctx, r, &f);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({10, 3}), "Поступление (15/А)");
    EXPECT_EQ(s.text({10, 11}), "Оказание (15/А)");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({10, 7})), 3000.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({10, 13})), 3000.0);
    EXPECT_EQ(s.text({11, 3}), "Предоплата по счету № 15/А от 10.02.2023");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({11, 5})), 1000.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({11, 15})), 1000.0);
    EXPECT_TRUE(s.text({16, 2}).contains("в пользу Индивидуальный предприниматель Сидоров 2000,00 руб.")) << s.text({16, 2}).toStdString();
}

// Put out as the dialog's buttons ask: shown, saved for sending in the
// folder of issued documents (not the program folder), with the audit
// line; a long name stays whole on paper.
TEST_P(ReconciliationActTest, SavedForSendingWholeOnPaper)
{
    scene();
    update(QStringLiteral("Клиенты"), client,
           {{QStringLiteral("ПолноеНаим"), QStringLiteral("Акционерное общество «Межрегиональная транспортно-экспедиционная компания "
                                                          "по перевозке крупногабаритных и тяжеловесных грузов Северо-Запад»")}});
    const ActResult sent = ReconciliationAct(ctx, request(1, QDate(2023, 2, 1), QDate(2023, 2, 28)), ActOutput::Send);
    ASSERT_TRUE(QFileInfo::exists(sent.file));
    EXPECT_FALSE(sent.file.startsWith(ctx.env().ProgramDir));
    EXPECT_TRUE(sent.sendInfo.startsWith("Акт сверки взаиморасчетов с клиентом Акционерное общество «Межрегиональная"));
    ASSERT_FALSE(logActions().isEmpty());
    EXPECT_TRUE(logActions().last().startsWith("Формирование акта сверки по клиенту Акционерное общество «Межрегиональная"));
    ASSERT_TRUE(sent.file.endsWith(QStringLiteral(".pdf"))) << sent.file.toStdString();
    const QList<test::PaperFault> faults = test::WholeOnPaperFaults(
        sent.file, {QStringLiteral("по перевозке крупногабаритных и тяжеловесных грузов Северо-Запад»"), QStringLiteral("Предоплата по счету № 13 от 25.02.2023")});
    EXPECT_TRUE(faults.isEmpty()) << test::DescribePaperFaults(faults).toStdString();
}

// The performer's ledger by hand, in every mode: invoices paid in full, in
// part and with a part given back, acts before and in the period, an order
// in the trash and a second firm's documents that count nowhere, the
// advance stored on the card. January closes with what February opens.
TEST_P(ReconciliationActTest, ThePerformersLedgerInEveryMode)
{
    fillFirm();
    const int cl = addClient();
    const int w = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                         {QStringLiteral("ИспПолнНаим"), QStringLiteral("ИП Сидоров")},
                                                         {QStringLiteral("ИспОстаток"), money(5000)},
                                                         {QStringLiteral("Активно"), yes()}});
    const auto doc = [&](int kind, int number, const QVariant& day, std::int64_t sum, std::int64_t paid, const QVariant& paidDay,
                         int firm = 1) {
        return insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), kind}, {QStringLiteral("Исполнитель_ID"), w},
                                                    {QStringLiteral("НомерДок"), number}, {QStringLiteral("Постфикс"), QString()},
                                                    {QStringLiteral("ДатаДок"), day}, {QStringLiteral("Фир_ID"), firm},
                                                    {QStringLiteral("СуммаДок"), money(sum)}, {QStringLiteral("СуммаОплач"), money(paid)},
                                                    {QStringLiteral("ДатаОплСч"), paidDay}});
    };
    const auto paidOnInvoice = [&](int id, const QVariant& day, std::int64_t sum) {
        insert(QStringLiteral("ИспЧастПлат"), {{QStringLiteral("ИспСчет_ID"), id}, {QStringLiteral("ЧастОплДата"), day},
                                               {QStringLiteral("ЧастОплСум"), money(sum)}});
    };
    const auto paidOnOrder = [&](int id, const QVariant& day, std::int64_t sum) {
        insert(QStringLiteral("ВодЧастОпл"), {{QStringLiteral("Заказ_ID"), id}, {QStringLiteral("ВодЧастОплДата"), day},
                                              {QStringLiteral("ВодЧастОплСум"), money(sum)}});
    };
    const auto workerOrder = [&](const QVariant& start, std::int64_t sum, int inv, int act, const QVariant& paidDay, int firm = 1) {
        OrderPlan p;
        p.client = cl;
        p.begin = start.toDateTime();
        const int id = addOrder(p);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), w}, {QStringLiteral("ФирмаИсп_ID"), firm},
                                             {QStringLiteral("ИспСчет_ID"), inv}, {QStringLiteral("ИспАкт_ID"), act}});
        Query u(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S, ОплатаИсполнителю=:P, ОплИспДата=:D where Заказ_ID=:ID"));
        u.bind(QStringLiteral("S"), money(sum)).bind(QStringLiteral("P"), paidDay.isValid() ? yes() : no());
        u.bind(QStringLiteral("D"), paidDay).bind(QStringLiteral("ID"), id).exec();
        return id;
    };
    const int j1 = doc(1, 1, at(2023, 1, 10), 100000, 100000, at(2023, 2, 5));
    const int j2 = doc(1, 2, at(2023, 1, 20), 60000, 30000, at(2023, 2, 10));
    const int j3 = doc(1, 3, at(2023, 2, 15), 40000, 20000, at(2023, 2, 27));
    doc(1, 4, at(2023, 2, 15), 99900, 0, QVariant(), 2);
    const int a1 = doc(3, 11, at(2023, 1, 31), 0, 0, QVariant());
    const int a2 = doc(3, 12, at(2023, 2, 14), 0, 0, QVariant());
    paidOnInvoice(j2, at(2023, 1, 25), 20000);
    paidOnInvoice(j2, at(2023, 2, 10), 10000);
    paidOnInvoice(j3, at(2023, 2, 20), 30000);
    paidOnInvoice(j3, at(2023, 2, 27), -10000);  // given back
    workerOrder(at(2023, 1, 12), 100000, j1, a1, at(2023, 2, 5));
    const int w2 = workerOrder(at(2023, 1, 22), 60000, j2, a2, QVariant());
    const int w3 = workerOrder(at(2023, 2, 16), 40000, j3, 0, QVariant());
    const int trashed = workerOrder(at(2023, 2, 10), 77700, 0, a2, at(2023, 2, 20));
    update(QStringLiteral("Заказы"), trashed, {{QStringLiteral("Клиент_ID"), -cl}});
    workerOrder(at(2023, 2, 10), 88800, 0, 0, at(2023, 2, 11), 2);
    paidOnOrder(w2, at(2023, 1, 25), 20000);
    paidOnOrder(w2, at(2023, 2, 10), 10000);
    paidOnOrder(w3, at(2023, 2, 20), 30000);
    paidOnOrder(w3, at(2023, 2, 27), -10000);

    const auto figures = [&](int mode, const QDate& b, const QDate& e) {
        ActRequest r;
        r.party = ActParty::Worker;
        r.firmId = 1;
        r.counterpartyId = w;
        r.begin = b;
        r.end = e;
        r.mode = mode;
        r.showInbalance = true;
        return CollectReconciliation(ctx, r);
    };
    const auto lines = [](const ActFigures& f) {
        QStringList out;
        for (const ActLine& l : f.lines)
            out << l.date.toString(QStringLiteral("dd.MM ")) + l.text + u' ' + QString::number(l.debit.toDouble() - l.credit.toDouble(), 'f', 2);
        return out;
    };
    const QDate b(2023, 2, 1), e(2023, 2, 28);
    // Invoices: 1600 charged in January less 200 paid and the advance of
    // 50; February pays 1000, 100, 300 less 100 given back, and charges 400.
    const ActFigures m1 = figures(1, b, e);
    EXPECT_EQ(lines(m1), QStringList({"05.02 Оплата по счету № 1 от 10.01.2023 -1000.00", "10.02 Предоплата по счету № 2 от 20.01.2023 -100.00",
                                      "15.02 Поступление (3) 400.00", "20.02 Предоплата по счету № 3 от 15.02.2023 -300.00",
                                      "27.02 Предоплата по счету № 3 от 15.02.2023 100.00"}));
    EXPECT_EQ(m1.opening, Money::fromKopecks(135000));
    EXPECT_EQ(m1.debitTotal, Money::fromKopecks(40000));
    EXPECT_EQ(m1.creditTotal, Money::fromKopecks(130000));
    EXPECT_EQ(m1.closing(), Money::fromKopecks(45000));  // 300 of invoice 2, 200 of invoice 3, less 50
    EXPECT_EQ(figures(1, QDate(2023, 1, 1), QDate(2023, 1, 31)).closing(), m1.opening);
    // Orders: the same money by order, the trash and the second firm left out.
    const ActFigures m2 = figures(2, b, e);
    EXPECT_EQ(m2.opening, Money::fromKopecks(135000));
    EXPECT_EQ(m2.closing(), Money::fromKopecks(45000));
    EXPECT_EQ(lines(m2).size(), 5);
    // By acts: invoice 1 sold in January by its act, invoice 2 in February,
    // invoice 3 (no act) not at all while its payments count.
    const ActFigures m3 = figures(3, b, e);
    EXPECT_EQ(m3.opening, Money::fromKopecks(75000));
    EXPECT_EQ(m3.debitTotal, Money::fromKopecks(60000));
    EXPECT_EQ(m3.closing(), Money::fromKopecks(5000));
    const ActFigures m4 = figures(4, b, e);
    EXPECT_EQ(lines(m4), QStringList({"22.01 Поступление (12 от 14.02.2023) 600.00", "05.02 Оплата (05.02.2023) -1000.00",
                                      "10.02 Оплата (10.02.2023) -100.00", "20.02 Оплата (20.02.2023) -300.00",
                                      "27.02 Оплата (27.02.2023) 100.00"}));
    EXPECT_EQ(m4.opening, Money::fromKopecks(75000));
    EXPECT_EQ(m4.closing(), Money::fromKopecks(5000));
    for (int mode = 1; mode <= 4; ++mode)
        EXPECT_EQ(figures(mode, QDate(2023, 3, 1), QDate(2023, 3, 31)).opening, figures(mode, b, e).closing()) << mode;
}

// Payments on the first and the last second of the period count in it, on
// the second after it in the next; an invoice of the last second is sold in
// the period; another firm's invoice counts in neither.
TEST_P(ReconciliationActTest, PaymentsOnThePeriodsEdges)
{
    fillFirm();
    client = addClient();
    const auto t = [](int m, int d, int h, int mi, int s) { return QVariant(QDateTime(QDate(2023, m, d), QTime(h, mi, s))); };
    invoice(1, t(1, 31, 23, 59, 59), 100000, 100000, t(2, 1, 0, 0, 0));
    const int i2 = invoice(2, t(2, 28, 23, 59, 59), 70000, 70000, t(3, 1, 0, 0, 0));
    invoice(3, t(3, 1, 0, 0, 0), 30000, 0, QVariant());
    invoice(4, t(2, 10, 12, 0, 0), 55500, 55500, t(2, 11, 0, 0, 0), {}, 2);
    invoicePart(i2, t(2, 1, 0, 0, 0), 10000);
    invoicePart(i2, t(2, 28, 23, 59, 59), 20000);
    invoicePart(i2, t(3, 1, 0, 0, 0), 40000);
    ActRequest r = request(1, QDate(2023, 2, 1), QDate(2023, 2, 28));
    const ActFigures f = CollectReconciliation(ctx, r);
    QStringList texts;
    for (const ActLine& l : f.lines)
        texts << l.date.toString(QStringLiteral("dd.MM ")) + l.text + u' ' + QString::number(l.debit.toDouble() - l.credit.toDouble(), 'f', 2);
    EXPECT_EQ(texts, QStringList({"01.02 Оплата (1 от 31.01.2023) -1000.00", "01.02 Предоплата по счету № 2 от 28.02.2023 -100.00",
                                  "28.02 Продажа (2) 700.00", "28.02 Предоплата по счету № 2 от 28.02.2023 -200.00"}));
    EXPECT_EQ(f.opening, Money::fromKopecks(100000));
    EXPECT_EQ(f.closing(), Money::fromKopecks(40000));
    const ActFigures march = CollectReconciliation(ctx, request(1, QDate(2023, 3, 1), QDate(2023, 3, 31)));
    EXPECT_EQ(march.opening, f.closing());
    ASSERT_EQ(march.lines.size(), 2);
    EXPECT_EQ(march.lines[0].credit, Money::fromKopecks(40000));  // the rest of invoice 2 paid in full
    EXPECT_EQ(march.closing(), Money::fromKopecks(30000));
}

// An invoice paid in part through its orders (the client's part payments by
// order keep its paid sum and day, with no part payment of its own), then
// by a bank statement (which records a part payment of the invoice for the
// new money only): the act credits the whole paid sum, and its balance
// after the last payment is what the invoice still lacks.
TEST_P(ReconciliationActTest, InvoicePaidThroughItsOrdersThenByStatement)
{
    fillFirm();
    client = addClient();
    // 1000 invoiced on 10 January; 600 paid through an order on 20 January;
    // 100 by the statement of 5 February: 700 paid on the 5th, 300 owed.
    const int inv = invoice(31, at(2023, 1, 10), 100000, 70000, at(2023, 2, 5));
    invoicePart(inv, at(2023, 2, 5), 10000);
    // What the client owes by the invoices' own paid sums, day by day.
    const auto owed = [&](const QDate& day) {
        Query q(db());
        q.sql(QStringLiteral("select sum(СуммаДок) as Д, sum(case when ДатаОплСч<:N then СуммаОплач else 0 end) as К from Платежи "
                             "where ПлатДок=1 and Клиент_ID=:C and Фир_ID=1 and ДатаДок<:N"));
        q.bind(QStringLiteral("C"), client).bind(QStringLiteral("N"), QDateTime(day, QTime(0, 0))).open();
        return q.money(QStringLiteral("Д")) - q.money(QStringLiteral("К"));
    };
    EXPECT_EQ(owed(QDate(2023, 3, 1)), Money::fromKopecks(30000));
    ActRequest r = request(1, QDate(2023, 2, 1), QDate(2023, 2, 28));
    r.showInbalance = false;
    const ActFigures feb = CollectReconciliation(ctx, r);
    EXPECT_EQ(feb.closing(), owed(QDate(2023, 3, 1)));
    EXPECT_EQ(feb.opening, owed(QDate(2023, 2, 1)));
    EXPECT_EQ(feb.creditTotal, Money::fromKopecks(70000));
    const ActFigures march = CollectReconciliation(ctx, request(1, QDate(2023, 3, 1), QDate(2023, 3, 31)));
    EXPECT_EQ(march.opening, feb.closing());
    // The year: the sale and the payments, nothing owed beyond the 300.
    const ActFigures year = CollectReconciliation(ctx, request(1, QDate(2023, 1, 1), QDate(2023, 12, 31)));
    EXPECT_EQ(year.debitTotal, Money::fromKopecks(100000));
    EXPECT_EQ(year.creditTotal, Money::fromKopecks(70000));
    EXPECT_EQ(year.closing(), Money::fromKopecks(30000));
}

// Documents kept without a number of their own (the accounting exchange
// enters "АБ-0012" as the postfix alone) are named by the postfix, as on
// their papers, not as "0АБ-0012".
TEST_P(ReconciliationActTest, DocumentsWithoutANumberOfTheirOwn)
{
    fillFirm();
    client = addClient();
    const int inv = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), client},
                                                      {QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")},
                                                      {QStringLiteral("ДатаДок"), at(2023, 2, 3)}, {QStringLiteral("Фир_ID"), 1},
                                                      {QStringLiteral("СуммаДок"), money(50000)}, {QStringLiteral("СуммаОплач"), money(20000)},
                                                      {QStringLiteral("ДатаОплСч"), at(2023, 2, 9)}});
    const int actId = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 3}, {QStringLiteral("Клиент_ID"), client},
                                                        {QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АК-5")},
                                                        {QStringLiteral("ДатаДок"), at(2023, 2, 4)}, {QStringLiteral("Фир_ID"), 1}});
    order(at(2023, 2, 2), 50000, inv, actId, QVariant());
    const auto texts = [&](int mode) {
        QStringList out;
        for (const ActLine& l : CollectReconciliation(ctx, request(mode, QDate(2023, 2, 1), QDate(2023, 2, 28))).lines)
            out << l.text;
        return out;
    };
    EXPECT_EQ(texts(1), QStringList({"Продажа (АК-5 от 04.02.2023)", "Предоплата по счету № АБ-0012 от 03.02.2023"}));
    EXPECT_EQ(texts(4).first(), "Продажа (АК-5 от 04.02.2023)");
    // An invoice without an act is named by its own postfix.
    Query u(db(), QStringLiteral("update Заказы set Акт_ID=0 where Счет_ID=:ID"));
    u.bind(QStringLiteral("ID"), inv).exec();
    EXPECT_EQ(texts(1).first(), "Продажа (АБ-0012)");

    // The performer's invoice of no number with its postfix.
    const int w = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                         {QStringLiteral("ИспПолнНаим"), QStringLiteral("ИП Сидоров")},
                                                         {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Исполнитель_ID"), w},
                                         {QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("В-77")},
                                         {QStringLiteral("ДатаДок"), at(2023, 2, 10)}, {QStringLiteral("Фир_ID"), 1},
                                         {QStringLiteral("СуммаДок"), money(30000)}, {QStringLiteral("СуммаОплач"), money(30000)},
                                         {QStringLiteral("ДатаОплСч"), at(2023, 2, 20)}});
    ActRequest r = request(1, QDate(2023, 2, 1), QDate(2023, 2, 28));
    r.party = ActParty::Worker;
    r.counterpartyId = w;
    QStringList worker;
    for (const ActLine& l : CollectReconciliation(ctx, r).lines)
        worker << l.text;
    EXPECT_EQ(worker, QStringList({"Поступление (В-77)", "Оплата по счету № В-77 от 10.02.2023"}));
}

// An invoice whose orders went out with a transfer document (УПД) and no
// act is sold by that document, named as it is printed: with the firm's
// prefix of transfer documents, not of acts.
TEST_P(ReconciliationActTest, ATransferDocumentIsNamedWithItsOwnPrefix)
{
    fillFirm();
    client = addClient();
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("С-"), QStringLiteral("СФ-"), QStringLiteral("А-"),
                                        QStringLiteral("У-")};
    const int byTransfer = invoice(5, at(2023, 2, 3), 50000, 0, QVariant());
    const int transfer = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 4}, {QStringLiteral("Клиент_ID"), client},
                                                           {QStringLiteral("НомерДок"), 7}, {QStringLiteral("Постфикс"), QString()},
                                                           {QStringLiteral("ДатаДок"), at(2023, 2, 4)}, {QStringLiteral("Фир_ID"), 1}});
    const int o = order(at(2023, 2, 2), 50000, byTransfer, 0, QVariant());
    update(QStringLiteral("Заказы"), o, {{QStringLiteral("УПД_ID"), transfer}});
    const int byAct = invoice(6, at(2023, 2, 10), 30000, 0, QVariant());
    order(at(2023, 2, 9), 30000, byAct, act(8, at(2023, 2, 11)), QVariant());
    QStringList texts;
    for (const ActLine& l : CollectReconciliation(ctx, request(1, QDate(2023, 2, 1), QDate(2023, 2, 28))).lines)
        texts << l.text;
    EXPECT_EQ(texts, QStringList({"Продажа (У-7 от 04.02.2023)", "Продажа (А-8 от 11.02.2023)"}));
}
