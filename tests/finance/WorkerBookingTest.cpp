// The performer's side of the one booking on both databases: an invoice's
// paid sum spread over its orders, part payments by order and by invoice,
// deleting an invoice (its part payments go, its orders become unpaid, all
// at once), the performer journal's rows and filters; and the payment
// purpose of a payment order as a table of templates and orders.
#include "documents/DocumentsFixture.h"

#include "documents/PDLog.h"
#include "finance/AddPayDocs.h"
#include "finance/PDCard.h"
#include "finance/PDJournal.h"
#include "finance/PaymentBooking.h"
#include "finance/PaymentPurpose.h"
#include "support/Contender.h"

#include <gtest/gtest.h>

using namespace kv;
using db::Query;

class WorkerBookingTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        client = addClient();
        worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ООО «Перевозчик»")},
                                                        {QStringLiteral("ИспИННКПП"), QStringLiteral("5012345678/501201001")},
                                                        {QStringLiteral("Активно"), yes()}});
        Rights& r = ctx.rights();
        r.ACCESS_PD_WRK_EDIT = r.ACCESS_PD_WRK_DEL = r.ACCESS_PD_WRK_DOC = true;
        r.FIELD_PEACE = FieldRight{true, true};
    }
    // A performer document over orders owing the performer the sums given
    // (kopecks), started a day apart.
    int documentOf(const QList<std::int64_t>& sums, QList<int>* orders, int kind = 1, int number = 15,
                   const QString& postfix = QStringLiteral("А"))
    {
        std::int64_t total = 0;
        for (auto s : sums)
            total += s;
        const int doc = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), kind},
                                                              {QStringLiteral("Исполнитель_ID"), worker},
                                                              {QStringLiteral("Фир_ID"), 1},
                                                              {QStringLiteral("НомерДок"), number},
                                                              {QStringLiteral("Постфикс"), postfix},
                                                              {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                                              {QStringLiteral("СуммаДок"), money(total)},
                                                              {QStringLiteral("СуммаОплач"), money(0)},
                                                              {QStringLiteral("Налог"), 20}});
        static const char* const links[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
        int day = 1;
        for (auto s : sums) {
            OrderPlan plan;
            plan.client = client;
            plan.begin = QDateTime(QDate(2023, 3, day++), QTime(9, 0));
            const int o = addOrder(plan);
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("Исполнитель_ID"), worker}, {QString::fromUtf8(links[kind - 1]), doc}});
            Query m(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S, ОплатаИсполнителю=:N where Заказ_ID=:ID"));
            m.bind(QStringLiteral("S"), money(s)).bind(QStringLiteral("N"), no()).bind(QStringLiteral("ID"), o).exec();
            *orders << o;
        }
        return doc;
    }
    bool paid(int order)
    {
        Query q(db(), QStringLiteral("select ОплатаИсполнителю from Оплата where Заказ_ID=:ID"));
        q.bind(QStringLiteral("ID"), order).open();
        return q.boolean(QStringLiteral("ОплатаИсполнителю"));
    }
    QList<bool> flags(const QList<int>& orders)
    {
        QList<bool> out;
        for (int o : orders)
            out << paid(o);
        return out;
    }
    // The order's part payments to the performer: (sum, comment) in ID order.
    QList<std::pair<std::int64_t, QString>> parts(int order)
    {
        Query q(db(), QStringLiteral("select ВодЧастОплСум, Comment from ВодЧастОпл where Заказ_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), order).open();
        QList<std::pair<std::int64_t, QString>> out;
        for (; !q.eof(); q.next())
            out.append({q.money(QStringLiteral("ВодЧастОплСум")).kopecks(), q.str(QStringLiteral("Comment"))});
        return out;
    }
    // The invoice's paid sum as stored, and as its orders and their part
    // payments give it (counted here on its own).
    std::int64_t storedPaid(int doc)
    {
        Query q(db(), QStringLiteral("select СуммаОплач from ИспПлатежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), doc).open();
        return q.money(QStringLiteral("СуммаОплач")).kopecks();
    }
    std::int64_t ordersPaid(int doc)
    {
        Query q(db(), QStringLiteral("select Заказы.ID, СуммаИсполнителю, ОплатаИсполнителю from Заказы, Оплата "
                                     "where ИспСчет_ID=:ID and Оплата.Заказ_ID=Заказы.ID"));
        q.bind(QStringLiteral("ID"), doc).open();
        std::int64_t total = 0;
        for (; !q.eof(); q.next()) {
            if (q.boolean(QStringLiteral("ОплатаИсполнителю"))) {
                total += q.money(QStringLiteral("СуммаИсполнителю")).kopecks();
            } else {
                for (const auto& p : parts(q.integer(QStringLiteral("ID"))))
                    total += p.first;
            }
        }
        return total;
    }
    int client = 0, worker = 0;
    const QDate day = QDate(2023, 3, 18);
};

// Orders owing 100, 200 and 300 and a paid sum of 250: the oldest is paid
// (and its notice goes), the second gets 150 as the invoice's part, the
// third stays unpaid; then the whole invoice (one notice of all three), then
// nothing.
TEST_P(WorkerBookingTest, AnInvoicesPaymentSpreadsOverItsOrders)
{
    QList<int> orders;
    const int doc = documentOf({10000, 20000, 30000}, &orders);
    // A part typed by hand on the last order stays whatever the card does.
    insert(QStringLiteral("ВодЧастОпл"), {{QStringLiteral("Заказ_ID"), orders[2]},
                                          {QStringLiteral("ВодЧастОплСум"), money(1000)},
                                          {QStringLiteral("ВодЧастОплДата"), at(2023, 3, 2)},
                                          {QStringLiteral("Comment"), QStringLiteral("наличными")}});
    struct Step {
        std::int64_t paid;
        QList<bool> flags;
        QList<std::int64_t> secondParts;
        int notices;
    };
    const Step steps[] = {
        {25000, {true, false, false}, {15000}, 1},
        {60000, {true, true, true}, {}, 1},
        {0, {false, false, false}, {}, 0},
    };
    PDCard card(ctx, BookSide::Worker);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.paid);
        std::optional<PDCardData> d = card.Load(doc);
        ASSERT_TRUE(d);
        d->paid = Money::fromKopecks(s.paid);
        d->payDate = day;
        const Booking b = card.Save(*d);
        EXPECT_EQ(flags(orders), s.flags);
        QList<std::int64_t> second;
        for (const auto& p : parts(orders[1])) {
            second << p.first;
            EXPECT_EQ(p.second, QStringLiteral("Предоплата по счету № 15А"));
        }
        EXPECT_EQ(second, s.secondParts);
        ASSERT_EQ(parts(orders[2]).size(), 1);
        EXPECT_EQ(storedPaid(doc), s.paid);
        EXPECT_EQ(b.notices.size(), s.notices);
        if (s.paid == 60000) {
            ASSERT_EQ(b.notices.size(), 1);
            EXPECT_EQ(b.notices[0].event, QStringLiteral("WRK_PAY"));
            EXPECT_EQ(b.notices[0].byOrders, QStringLiteral("%1,%2,%3").arg(orders[0]).arg(orders[1]).arg(orders[2]));
        }
    }
}

// Part payments: by order the flag follows and the invoice's sum is counted
// again (a part never deletes earlier ones); by invoice the invoice's sum is
// the sum of its parts, spread over its orders at once.
TEST_P(WorkerBookingTest, PartPaymentsByOrderAndByInvoice)
{
    QList<int> orders;
    const int doc = documentOf({500000, 400000}, &orders);
    PaymentBooking booking(ctx, BookSide::Worker);
    const InstalmentOwner first{false, orders[0]};
    booking.AddInstalment(first, QDate(2023, 3, 5), Money::fromKopecks(400000), QStringLiteral("аванс"), QStringLiteral("1"));
    EXPECT_FALSE(paid(orders[0]));
    booking.AddInstalment(first, QDate(2023, 3, 7), Money::fromKopecks(100000), {}, QStringLiteral("1"));
    EXPECT_TRUE(paid(orders[0]));
    EXPECT_EQ(parts(orders[0]).size(), 2);
    booking.AddInstalment({false, orders[1]}, QDate(2023, 3, 8), Money::fromKopecks(200000), {}, QStringLiteral("2"));
    // 5 000 paid in full and 2 000 of 4 000 in parts: 7 000.
    EXPECT_EQ(storedPaid(doc), 700000);
    EXPECT_EQ(storedPaid(doc), ordersPaid(doc));
    // Editing the second part of the first order down clears its flag.
    const QList<Instalment> list = booking.Instalments(first);
    ASSERT_EQ(list.size(), 2);
    booking.EditInstalment(first, list[1].id, QDate(2023, 3, 7), Money::fromKopecks(50000), {}, QStringLiteral("1"));
    EXPECT_FALSE(paid(orders[0]));
    EXPECT_EQ(storedPaid(doc), ordersPaid(doc));

    // By invoice: the parts of the invoice make its paid sum.
    QList<int> others;
    const int second = documentOf({300000, 300000}, &others, 1, 16, {});
    booking.AddInstalment({true, second}, QDate(2023, 3, 9), Money::fromKopecks(300000), {}, QStringLiteral("16"));
    EXPECT_EQ(storedPaid(second), 300000);
    EXPECT_EQ(flags(others), (QList<bool>{true, false}));
    booking.AddInstalment({true, second}, QDate(2023, 3, 10), Money::fromKopecks(300000), {}, QStringLiteral("16"));
    EXPECT_EQ(flags(others), (QList<bool>{true, true}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспЧастПлат where ИспСчет_ID=%1").arg(second)), 2);
}

// Deleting a performer invoice: its part payments by invoice and the parts
// it made on its orders go, its orders become unpaid and let go of it, in
// one transaction; a hand-typed part stays; an act only lets go.
TEST_P(WorkerBookingTest, DeletingAnInvoiceGivesItsPaymentBack)
{
    QList<int> orders;
    const int doc = documentOf({100000, 200000}, &orders);
    PaymentBooking booking(ctx, BookSide::Worker);
    booking.AddInstalment({true, doc}, QDate(2023, 3, 9), Money::fromKopecks(150000), {}, QStringLiteral("15А"));
    ASSERT_EQ(flags(orders), (QList<bool>{true, false}));
    ASSERT_EQ(parts(orders[1]).size(), 1);
    insert(QStringLiteral("ВодЧастОпл"), {{QStringLiteral("Заказ_ID"), orders[1]},
                                          {QStringLiteral("ВодЧастОплСум"), money(1000)},
                                          {QStringLiteral("ВодЧастОплДата"), at(2023, 3, 2)}});
    QList<int> actOrders;
    const int act = documentOf({50000}, &actOrders, 3, 20, {});

    DeleteWorkerDocuments(ctx, {doc, act});
    EXPECT_EQ(flags(orders), (QList<bool>{false, false}));
    EXPECT_EQ(parts(orders[1]).size(), 1);  // the hand-typed one
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспЧастПлат where ИспСчет_ID=%1").arg(doc)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспПлатежи where ID in (%1, %2)").arg(doc).arg(act)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ИспСчет_ID=%1 or ИспАкт_ID=%2").arg(doc).arg(act)), 0);

    // Without the right nothing goes.
    QList<int> more;
    const int kept = documentOf({100000}, &more);
    ctx.rights().ACCESS_PD_WRK_DEL = false;
    EXPECT_THROW(DeleteWorkerDocuments(ctx, {kept}), BookingError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспПлатежи where ID=%1").arg(kept)), 1);
}

// An order its own payments pay in full (money spread over orders, not the
// invoice's) stays paid when the invoice is deleted: only what the invoice
// paid goes back.
TEST_P(WorkerBookingTest, DeletingAnInvoiceKeepsWhatTheOrdersWerePaidOnTheirOwn)
{
    QList<int> orders;
    const int doc = documentOf({100000, 200000}, &orders);
    ctx.rights().ACCESS_OPERATION_WRK = true;
    PaymentBooking booking(ctx, BookSide::Worker);
    booking.PayOrders({orders[0]}, Money::fromKopecks(100000), QDate(2023, 3, 6), {}, nullptr, nullptr);
    ASSERT_EQ(flags(orders), (QList<bool>{true, false}));
    ASSERT_EQ(storedPaid(doc), 100000);

    DeleteWorkerDocuments(ctx, {doc});
    EXPECT_EQ(flags(orders), (QList<bool>{true, false}));
    EXPECT_EQ(parts(orders[0]).size(), 1);
    Query q(db(), QStringLiteral("select ОплИспДата from Оплата where Заказ_ID=:ID"));
    q.bind(QStringLiteral("ID"), orders[0]).open();
    EXPECT_EQ(q.dateTime(QStringLiteral("ОплИспДата")).date(), QDate(2023, 3, 6));
}

// The journal of performer documents: the performer's name, the number
// without our prefix (the postfix alone without a number), invoices to pay
// only, a search by number.
TEST_P(WorkerBookingTest, TheJournalListsPerformerDocuments)
{
    QList<int> orders;
    const int paidDoc = documentOf({100000}, &orders, 1, 15, QStringLiteral("/А"));
    const int openDoc = documentOf({200000}, &orders, 1, 0, QStringLiteral("Б-7"));
    const int act = documentOf({300000}, &orders, 3, 16, {});
    update(QStringLiteral("ИспПлатежи"), paidDoc, {{QStringLiteral("СуммаОплач"), money(100000)}});
    PDLog log(ctx, true);
    PDLogFilter f;
    f.from = QDate(2023, 3, 1);
    f.to = QDate(2023, 3, 31);
    QList<PDLogRow> rows = log.Load(f);
    ASSERT_EQ(rows.size(), 3);
    QStringList numbers;
    for (const PDLogRow& r : rows) {
        numbers << r.numberText;
        EXPECT_EQ(r.client, QStringLiteral("ООО «Перевозчик»"));
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("Б-7"), QStringLiteral("15/А"), QStringLiteral("16")}));
    f.orderMode = true;
    f.ids = {paidDoc, openDoc, act};
    f.toPay = true;
    f.kind = 1;
    rows = log.Load(f);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, openDoc);
    PDLogFilter find;
    find.findNumber = QStringLiteral("Б-7");
    rows = log.Load(find);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, openDoc);
    EXPECT_EQ(log.Clients().size(), 1);
}

// The purpose of a payment order as a table of templates and orders: one
// order fills the order's placeholders (also without a vehicle, trailer or
// driver), several orders take the common template; the documents and the
// contract in both.
TEST_P(WorkerBookingTest, ThePaymentPurposeFillsTheFirmsTemplate)
{
    insert(QStringLiteral("ИспДоговоры"), {{QStringLiteral("Исп_ID"), worker},
                                           {QStringLiteral("Фирма_ID"), 1},
                                           {QStringLiteral("Тип"), 1},
                                           {QStringLiteral("Договор"), 12},
                                           {QStringLiteral("Literal"), QStringLiteral("П-12")},
                                           {QStringLiteral("ДатаДоговора"), at(2023, 2, 1)}});
    QList<int> one, two;
    const int single = documentOf({150000}, &one, 1, 12, {});
    const int pair = documentOf({100000, 200000}, &two, 1, 13, QStringLiteral("А"));
    update(QStringLiteral("ИспПлатежи"), pair, {{QStringLiteral("ДатаДок"), at(2023, 2, 3)}});
    update(QStringLiteral("ИспПлатежи"), single, {{QStringLiteral("ДатаДок"), at(2023, 2, 1)}});
    update(QStringLiteral("Заказы"), one[0], {{QStringLiteral("OrderNum"), QStringLiteral("77-А")},
                                              {QStringLiteral("Загрузка"), QStringLiteral("г. Москва, ул. Ленина, 1; г. Тверь, ул. Мира, 2")},
                                              {QStringLiteral("Разгрузка"), QStringLiteral("Тверь")},
                                              {QStringLiteral("ОбщееВремя"), 150},
                                              {QStringLiteral("Экспедирование"), yes()}});
    const QString singleTemplate = QStringLiteral("Оплата по заказу $ЗАКАЗ$ от $ДАТА$ ($ОТКУДА$ — $КУДА$, $ЧАС$ ч, $МАРКА$$ПРИЦЕП$) "
                                                  "по счету $СЧЕТ$,$АБЗАЦ$договор $ДОГОВОР$");
    const QString commonTemplate = QStringLiteral("Оплата по счетам $СЧЕТ$ ($ЗАКАЗ$)");
    const QString hours = QLocale::system().toString(3.5, 'g', 15);
    struct Case {
        const char* what;
        QList<int> docs;
        QString single, common, expected;
    };
    const Case cases[] = {
        {"one order", {single}, singleTemplate, commonTemplate,
         QStringLiteral("Оплата по заказу 77-А от 01.03.2023 (г. Москва; г. Тверь — Тверь, %1 ч, ) по счету № 12 от 01.02.2023,\n"
                        "договор П-12 от 01.02.2023")
             .arg(hours)},
        {"several orders", {pair}, singleTemplate, commonTemplate,
         QStringLiteral("Оплата по счетам № 13А от 03.02.2023 ($ЗАКАЗ$)")},
        {"two documents", {single, pair}, singleTemplate, commonTemplate,
         QStringLiteral("Оплата по счетам № 12 от 01.02.2023, № 13А от 03.02.2023 ($ЗАКАЗ$)")},
        {"an empty template", {pair}, singleTemplate, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetPaymentPurpose(ctx, c.docs, c.single, c.common), c.expected);
    }
    EXPECT_EQ(ShortAddress(QStringLiteral("г. Москва, ул. Ленина, 1")), QStringLiteral("г. Москва"));
    EXPECT_EQ(ShortAddress(QStringLiteral("Тверь")), QStringLiteral("Тверь"));
    EXPECT_EQ(FormatSumDash(Money::fromKopecks(150000)), QStringLiteral("1500-00"));
    EXPECT_EQ(FormatSumDash(Money::fromKopecks(123450)), QStringLiteral("1234-50"));
    EXPECT_EQ(FormatSumPoint(QStringLiteral("1234,5")), QStringLiteral("1234.5"));
    EXPECT_EQ(FormatSumPoint(QStringLiteral("1500")), QStringLiteral("1500.00"));
}

// A performer's document that has no number of its own (only the text
// written after it) is named in the purpose by that text, as the journal
// shows it: "№ УТ-15", not "№ 0УТ-15".
TEST_P(WorkerBookingTest, ThePaymentPurposeNamesADocumentWithoutANumberByItsPostfix)
{
    QList<int> orders;
    const int bare = documentOf({150000}, &orders, 1, 0, QStringLiteral("УТ-15"));
    const int numbered = documentOf({100000}, &orders, 1, 16, QStringLiteral("/А"));
    update(QStringLiteral("ИспПлатежи"), bare, {{QStringLiteral("ДатаДок"), at(2023, 2, 1)}});
    update(QStringLiteral("ИспПлатежи"), numbered, {{QStringLiteral("ДатаДок"), at(2023, 2, 3)}});
    EXPECT_EQ(GetPaymentPurpose(ctx, {bare, numbered}, QString(), QStringLiteral("Оплата по счетам $СЧЕТ$")),
              QStringLiteral("Оплата по счетам № УТ-15 от 01.02.2023, № 16/А от 03.02.2023"));
    EXPECT_EQ(GetPaymentPurpose(ctx, {bare}, QStringLiteral("Оплата по счету $СЧЕТ$"), QString()),
              QStringLiteral("Оплата по счету № УТ-15 от 01.02.2023"));
}

KV_INSTANTIATE_DB_TEST(WorkerBookingTest);

// The documents a performer hands over for an order: a number without a
// postfix that the performer already used with the firm in the year is
// refused with nothing written, whether the postfix field was left untouched
// or emptied; another firm may use it.
TEST_P(WorkerBookingTest, HandedOverDocumentsRefuseANumberUsedWithoutAPostfix)
{
    ctx.rights().ACCESS_PD_WRK = true;
    const auto orderOfWorker = [&](int firm) {
        OrderPlan plan;
        plan.client = client;
        const int o = addOrder(plan);
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("ФирмаИсп_ID"), firm}});
        return o;
    };
    const auto input = [&](int order, int firm, const QString& postfix) {
        AddPayDocsInput in;
        in.orderId = order;
        in.firmId = firm;
        in.workerId = worker;
        in.sum = Money::fromKopecks(700000);
        for (AddPayDocsKind& k : in.kinds) {
            k.on = false;
            k.number = QStringLiteral("5");
            k.postfix = postfix;
            k.date = QDate(2023, 3, 20);
        }
        in.kinds[0].on = true;
        return in;
    };
    const auto documents = [&] {
        Query q(db(), QStringLiteral("select count(*) as N from ИспПлатежи"));
        q.open();
        return q.integer(QStringLiteral("N"));
    };
    AddPayDocs docs(ctx);
    ASSERT_EQ(docs.Create(input(orderOfWorker(1), 1, QString())).size(), 1);
    ASSERT_EQ(documents(), 1);
    for (const QString& postfix : {QString(), QStringLiteral("")}) {
        const int again = orderOfWorker(1);
        try {
            docs.Create(input(again, 1, postfix));
            ADD_FAILURE() << "a number used already was accepted";
        } catch (const BookingError& e) {
            EXPECT_EQ(e.html(), "<b>Счет</b> с данным номером <b>уже существует</b>.");
        }
        EXPECT_EQ(documents(), 1);
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ИспСчет_ID"), again).toInt(), 0);
    }
    const int other = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("Вторая")}, {QStringLiteral("Active"), yes()}});
    EXPECT_EQ(docs.Create(input(orderOfWorker(other), other, QStringLiteral(""))).size(), 1);
    EXPECT_EQ(documents(), 2);
}

// Two workstations register the performer's invoice number 5 for two orders
// at the same time: the second waits for the first and is refused, so the
// number is registered once.
TEST_P(WorkerBookingTest, HandedOverDocumentsOfOneNumberAtOnceOnTwoWorkstationsAreRegisteredOnce)
{
    ctx.rights().ACCESS_PD_WRK = true;
    QList<int> orders;
    for (int i = 0; i < 2; ++i) {
        OrderPlan plan;
        plan.client = client;
        orders << addOrder(plan);
        update(QStringLiteral("Заказы"), orders.last(), {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("ФирмаИсп_ID"), 1}});
    }
    const auto input = [&](int order) {
        AddPayDocsInput in;
        in.orderId = order;
        in.firmId = 1;
        in.workerId = worker;
        in.sum = Money::fromKopecks(700000);
        for (AddPayDocsKind& k : in.kinds) {
            k.on = false;
            k.number = QStringLiteral("5");
            k.postfix = QStringLiteral("А");
            k.date = QDate(2023, 3, 20);
        }
        in.kinds[0].on = true;
        return in;
    };
    auto observer = tdb().openSecond();
    std::atomic<bool> refused = false;
    {
        db::Transaction hold(ctx.db());
        ASSERT_EQ(AddPayDocs(ctx).Create(input(orders[0])).size(), 1);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_PD_WRK = true;
            try {
                AddPayDocs(c).Create(input(orders[1]));
            } catch (const BookingError&) {
                refused = true;
            }
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_TRUE(refused);
    Query q(db(), QStringLiteral("select count(*) as N from ИспПлатежи where ПлатДок=1 and НомерДок=5"));
    q.open();
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ИспСчет_ID"), orders[1]).toInt(), 0);
}

// The card of an unpaid invoice of two orders is open on one workstation
// while another pays the whole invoice ("Провести оплату"); the card is then
// saved with a part typed as its paid sum. The whole payment booked
// meanwhile stays (the card's save undid it: the invoice went back to the
// part and its orders to unpaid); the card is refused and writes nothing.
// A card opened after the payment books what is typed as before.
TEST_P(WorkerBookingTest, ACardDoesNotUndoAPaymentBookedElsewhereMeanwhile)
{
    QList<int> orders;
    const int doc = documentOf({100000, 50000}, &orders);
    PDCard card(ctx, BookSide::Worker);
    std::optional<PDCardData> d = card.Load(doc);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->paid, Money());

    test::Contender other(tdb(), [&](AppContext& c) {
        c.session().UserID = 1;
        c.rights().ACCESS_PD_WRK_EDIT = true;
        PaymentBooking(c, BookSide::Worker).PayInvoices({doc}, QDate(2023, 3, 17), QStringLiteral("ПП 7"));
    });
    ASSERT_NO_THROW(other.finish());
    ASSERT_EQ(storedPaid(doc), 150000);

    d->paid = Money::fromKopecks(60000);
    d->payDate = day;
    d->sent = true;
    d->sentDate = day;
    EXPECT_THROW(card.Save(*d), BookingError);
    // The invoice as the whole payment left it, its orders paid, no part.
    EXPECT_EQ(storedPaid(doc), 150000);
    EXPECT_EQ(storedPaid(doc), ordersPaid(doc));
    EXPECT_EQ(flags(orders), (QList<bool>{true, true}));
    EXPECT_TRUE(parts(orders[0]).isEmpty());
    EXPECT_FALSE(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("Sent"), doc).toBool());

    d = card.Load(doc);
    ASSERT_TRUE(d);
    d->paid = Money::fromKopecks(60000);
    d->payDate = day;
    card.Save(*d);
    EXPECT_EQ(storedPaid(doc), 60000);
    EXPECT_EQ(storedPaid(doc), ordersPaid(doc));
    EXPECT_EQ(flags(orders), (QList<bool>{false, false}));
}

// One workstation books a part payment that pays the first order of an
// invoice in full while another deletes the invoice: the deletion waits for
// the payment and keeps the order paid by it (it went by what it had read
// before waiting, took the order for unpaid and set it unpaid, its part
// payment of the whole sum left behind).
TEST_P(WorkerBookingTest, AnInvoiceDeletedWhileAnOrderIsPaidInPartKeepsThatPayment)
{
    QList<int> orders;
    const int doc = documentOf({100000, 50000}, &orders);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        PaymentBooking(ctx, BookSide::Worker)
            .AddInstalment({false, orders[0]}, QDate(2023, 3, 9), Money::fromKopecks(100000), {}, QString::number(orders[0]));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_PD_WRK_DEL = true;
            DeleteWorkerDocuments(c, {doc});
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспПлатежи where ID=%1").arg(doc)), 0);
    EXPECT_EQ(flags(orders), (QList<bool>{true, false}));
    ASSERT_EQ(parts(orders[0]).size(), 1);
    EXPECT_EQ(parts(orders[0])[0].first, 100000);
    Query q(db(), QStringLiteral("select ОплИспДата from Оплата where Заказ_ID=:ID"));
    q.bind(QStringLiteral("ID"), orders[0]).open();
    EXPECT_EQ(q.dateTime(QStringLiteral("ОплИспДата")).date(), QDate(2023, 3, 9));
}
