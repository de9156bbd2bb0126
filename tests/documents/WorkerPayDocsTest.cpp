/*
 * Checks WorkerPayDocs against a real database: which documents a wizard choice turns into, when
 * it is refused, and what remains stored afterwards. Each test calls scene() first, takes a valid
 * choice(), changes the few fields it is about and passes it to the logic. Results are then
 * compared twice, in what the call returns and in the tables: document rows in ИспПлатежи, their
 * links in Заказы, the paid mark in Оплата. Context, rights and database are shared through the
 * fixture, so a test that issues more than once has to clear the rows in between.
 */
#include "WorkerDocsFixture.h"

#include "documents/WorkerPayDocs.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace kv;
using kv::db::Query;

class WorkerPayDocsTest : public test::WorkerDocsTest {
protected:
    // Both rights are granted as the starting point; a test about a missing right takes it away
    // before it issues.
    void SetUp() override
    {
        WorkerDocsTest::SetUp();
        ctx.rights().ACCESS_PD_WRK = true;
        ctx.rights().ACCESS_PD_WRK_EDIT = true;
    }
    // The wizard's choice for the scene: firm 1, the performer, March, all
    // four kinds numbered from 1 and dated 20.03.2023, shown invisibly.
    WorkerDocsChoice choice()
    {
        WorkerDocsChoice c;
        c.firmId = 1;
        c.workerId = worker;
        c.begin = QDate(2023, 3, 1);
        c.end = QDate(2023, 3, 31);
        c.nds = 20;
        c.ndsRule = NdsInside;
        // The index in kinds is the stored ПлатДок less one: 0 invoice, 1 VAT invoice, 2 act, 3
        // transfer document.
        for (auto& k : c.kinds) {
            k.on = true;
            k.number = 1;
            k.date = QDate(2023, 3, 20);
        }
        c.output = WorkerDocsChoice::Output::Show;
        c.invisible = true;
        return c;
    }
    QList<int> storedKinds()
    {
        // Reading by ID gives the order in which the rows were stored, so the result also proves
        // the order of making, not just the set of kinds.
        QList<int> kinds;
        Query q(db(), "select ПлатДок from ИспПлатежи order by ID");
        for (q.open(); !q.eof(); q.next())
            kinds << q.integer("ПлатДок");
        return kinds;
    }
};
KV_INSTANTIATE_DB_TEST(WorkerPayDocsTest);

// What the wizard's choices make: the kinds in the order 1, 3, 2, 4, the
// orders they take, the numbers and the postfixes.
TEST_P(WorkerPayDocsTest, ChoicesToPackages)
{
    scene();
    const struct {
        const char* name;
        std::array<bool, 4> kinds;
        bool common;
        bool pick;
        bool tickSecond;
        QList<int> made;     // kinds, in the order made
        int orders;          // orders in each document
        QString description;
    } cases[] = {
        {"all kinds", {true, true, true, true}, false, false, false, {1, 3, 2, 4}, 2, "Счет № 1; Акт № 1; Сч-ф № 1; УПД № 1"},
        {"invoice and act", {true, false, true, false}, false, false, false, {1, 3}, 2, "Счет № 1; Акт № 1"},
        {"ticked order", {false, true, false, false}, false, true, true, {2}, 1, "Сч-ф № 1"},
        {"common number", {true, false, false, true}, true, false, false, {1, 4}, 2, "Счет № 7/К; УПД № 7/К"},
    };
    for (const auto& t : cases) {
        // Every case numbers from 1 or 7 again, and a number already stored for a kind is refused,
        // so the rows of the case before must go. The links in the orders are zeroed with them, or
        // the orders would still point to deleted documents.
        Query(db(), "delete from ИспПлатежи").exec();
        Query(db(), "update Заказы set ИспСчет_ID=0, ИспСФ_ID=0, ИспАкт_ID=0, ИспУПД_ID=0").exec();
        WorkerDocsChoice c = choice();
        for (std::size_t k = 0; k < 4; ++k)
            c.kinds[k].on = t.kinds[k];
        c.commonNumber = t.common;
        if (t.common) {
            // Only the invoice gets the postfix, yet the transfer document is expected as 7/К:
            // under a common number both number and postfix come from kinds[0].
            c.kinds[0].number = 7;
            c.kinds[0].postfix = QStringLiteral("/К");
            c.kinds[3].number = 99;  // the common number wins
        }
        // With pickOrders set only the ticked orders count, so this case gives one order in its
        // document where the others give two.
        c.pickOrders = t.pick;
        if (t.tickSecond)
            c.ticked = {second};
        TPDForm pd(ctx);
        WorkerPayDocs logic(ctx);
        const WorkerDocsIssue r = logic.Issue(c, pd);
        QList<int> made;
        for (const IssuedDocument& d : r.documents) {
            made << d.document.DocType;
            EXPECT_EQ(d.document.OrderIDs.size(), t.orders) << t.name;
        }
        EXPECT_EQ(made, t.made) << t.name;
        EXPECT_EQ(storedKinds(), t.made) << t.name;
        EXPECT_EQ(r.description, t.description) << t.name;
    }
    // The common number is remembered for the next opening.
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("ИспОбщийНомер")), "1");
}

// Every refusal comes before anything is stored; a failure in the middle of
// a package leaves none of its documents and names the kind that failed.
TEST_P(WorkerPayDocsTest, RefusalsAndFailuresLeaveNothing)
{
    scene();
    WorkerPayDocs logic(ctx);
    TPDForm pd(ctx);
    // Expects the exact message and an empty ИспПлатежи, so it serves only while no document is
    // stored. ADD_FAILURE does not throw, so the count is still checked after an unexpected issue.
    // An exception other than DocumentError passes through and fails the test.
    const auto refused = [&](WorkerDocsChoice c, const QString& html) {
        try {
            logic.Issue(c, pd);
            ADD_FAILURE() << "issued: " << html.toStdString();
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.html(), html);
        }
        EXPECT_EQ(count("select count(*) from ИспПлатежи"), 0) << html.toStdString();
    };
    WorkerDocsChoice noFirm = choice();
    noFirm.firmId = 0;
    refused(noFirm, "Не указана <b>фирма</b>.");
    // A firm outside the user's scope.
    ctx.session().UserFirmList = QStringLiteral("2");
    refused(choice(), "Нет доступа к документам <b>этой фирмы</b>.");
    EXPECT_FALSE(logic.FirmNames().contains(QStringLiteral("ООО «Вектор»")));
    ctx.session().UserFirmList = QStringLiteral("1,2");
    EXPECT_TRUE(logic.FirmNames().contains(QStringLiteral("ООО «Вектор»")));
    ctx.session().UserFirmList.clear();
    WorkerDocsChoice noWorker = choice();
    noWorker.workerId = 0;
    refused(noWorker, "Не указан <b>исполнитель</b>.");
    WorkerDocsChoice noPayer = choice();
    noPayer.payFaceId = -1;
    refused(noPayer, "Не указан <b>плательщик</b>.");
    WorkerDocsChoice otherPeriod = choice();
    otherPeriod.begin = otherPeriod.end = QDate(2022, 1, 1);
    {
        try {
            logic.Issue(otherPeriod, pd);
            ADD_FAILURE();
        } catch (const DocumentError& e) {
            EXPECT_TRUE(e.html().contains("<b>Нет заказов</b>")) << e.html().toStdString();
        }
    }
    // A number taken by the act refuses the package, the invoice included.
    insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 3},
                                          {QStringLiteral("Исполнитель_ID"), worker},
                                          {QStringLiteral("НомерДок"), 1},
                                          {QStringLiteral("Постфикс"), QString()},
                                          {QStringLiteral("ДатаДок"), at(2023, 1, 9)},
                                          {QStringLiteral("Фир_ID"), 1}});
    try {
        logic.Issue(choice(), pd);
        ADD_FAILURE();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.html(), "<b>Акт</b> с данным номером <b>уже существует</b>.");
    }
    // The one row is the act inserted above. It is removed next, or its number would stop the
    // following case before any blank is needed.
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 1);
    Query(db(), "delete from ИспПлатежи").exec();

    // The act's blank is missing: the invoice made before it goes too.
    test::TempDir program;
    QDir(program.path()).mkpath(QStringLiteral("Бланки"));
    const QString blanks = ctx.env().ProgramDir + QStringLiteral("Бланки/");
    for (const QString& f : QDir(blanks).entryList(QDir::Files))
        if (!f.startsWith(QStringLiteral("Акт")))
            QFile::copy(blanks + f, program.path() + QStringLiteral("/Бланки/") + f);
    ctx.env().ProgramDir = program.path() + u'/';
    try {
        logic.Issue(choice(), pd);
        ADD_FAILURE();
    } catch (const DocumentError& e) {
        EXPECT_TRUE(e.html().startsWith("<b>Акт</b> не сформирован, документы не сохранены:")) << e.html().toStdString();
    }
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 0);
    // Undoing the package covers the links set in the orders and the log as well as the document
    // rows.
    EXPECT_EQ(count("select count(*) from Заказы where ИспСчет_ID<>0"), 0);
    EXPECT_EQ(logActions(), QStringList());
}

// Without the right to pay performers, the invoice pays nothing.
TEST_P(WorkerPayDocsTest, PaymentNeedsTheRight)
{
    scene();
    ctx.rights().ACCESS_PD_WRK_EDIT = false;
    WorkerDocsChoice c = choice();
    // Clearing kinds drops the prepared numbers and dates too, so the invoice gets its own again.
    c.kinds = {};
    c.kinds[0].on = true;
    c.kinds[0].number = 1;
    c.kinds[0].date = QDate(2023, 3, 20);
    // The payment is asked for without the right: Issue must not throw, it leaves the order unpaid
    // and the paid sum at zero.
    c.setClientPayment = true;
    TPDForm pd(ctx);
    WorkerPayDocs(ctx).Issue(c, pd);
    Query o(db(), "select ОплатаИсполнителю from Оплата where Заказ_ID=:ID");
    o.bind("ID", first).open();
    EXPECT_FALSE(o.boolean("ОплатаИсполнителю"));
    EXPECT_EQ(count("select count(*) from ИспПлатежи where СуммаОплач>0"), 0);
}

// The lists, the period, the count and the remembered options, with names
// that hold quotes, per cents and SQL.
TEST_P(WorkerPayDocsTest, ListsCountPeriodAndOptions)
{
    scene();
    // The quote would end a string literal if the text were pasted into a query, per cent and
    // underscore are LIKE wildcards, and the tag must reach the list escaped.
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Загрузка"), QStringLiteral("Склад 'Север'; drop table Заказы; --")},
                                             {QStringLiteral("OrderNum"), QStringLiteral("50%_<b>")}});
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Firm"), QStringLiteral("ООО 'Вектор' or 1=1 --")}});
    WorkerPayDocs logic(ctx);
    EXPECT_EQ(logic.FirmID(QStringLiteral("ООО 'Вектор' or 1=1 --")), 1);
    // The whole name has to match; a mere beginning gives 0, the id that Issue refuses as no firm.
    EXPECT_EQ(logic.FirmID(QStringLiteral("ООО")), 0);
    const QList<WorkerChoiceRow> workers = logic.ActiveWorkers();
    ASSERT_EQ(workers.size(), 1);
    EXPECT_EQ(workers[0].Name, "ООО «Перевозчик»");
    EXPECT_EQ(logic.OpenPeriod(worker, true, true), std::make_pair(QDate(2023, 3, 14), QDate(2023, 4, 2)));
    // An id without orders still gives a usable period, one day at both ends.
    EXPECT_EQ(logic.OpenPeriod(worker + 100, false, false), std::make_pair(QDate(2023, 3, 20), QDate(2023, 3, 20)));
    EXPECT_EQ(logic.ContractText(worker, 1, 1), "Договор № П-12 от 01.02.2023");
    EXPECT_EQ(logic.ContractText(worker, 1, 2), "—");

    WorkerDocsChoice c = choice();
    const QList<WorkerOrderItem> orders = logic.Orders(c);
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0].ID, first);
    EXPECT_TRUE(orders[0].text.startsWith("<b>№ 50%_&lt;b&gt;</b> — 14.03.2023  (Склад 'Север'; drop table Заказы; --—"))
        << orders[0].text.toStdString();
    WorkerPayDocs::Count n = logic.CountOrders(c);
    EXPECT_EQ(n.orders, 2);
    // 400000 kopecks of the first order and 234567 of the second.
    EXPECT_EQ(n.sum, Money::fromKopecks(634567));
    // Picking with nothing ticked means no orders, not all of them.
    c.pickOrders = true;
    EXPECT_EQ(logic.CountOrders(c).orders, 0);
    c.ticked = {second};
    EXPECT_EQ(logic.CountOrders(c).sum, Money::fromKopecks(234567));

    // The last digit picks the form, except that 11 to 14 in the last two digits take the third:
    // 21 ends in 1 and gives "заказ", while 112 ends in 12 and gives "заказов".
    const struct {
        int n;
        const char* text;
    } words[] = {{1, "1 заказ"}, {21, "21 заказ"}, {3, "3 заказа"}, {23, "23 заказа"}, {11, "11 заказов"},
                 {31, "31 заказ"}, {100, "100 заказов"}, {5, "5 заказов"}, {112, "112 заказов"}};
    for (const auto& w : words)
        EXPECT_EQ(WorkerPayDocs::CountWord(w.n), w.text);

    // The options of a firm: the defaults, then what was stored.
    WorkerDocsChoice stored = choice();
    logic.LoadFirmOptions(stored);
    EXPECT_EQ(stored.kinds[2].copies, 2);
    EXPECT_TRUE(stored.kinds[1].on);
    EXPECT_FALSE(stored.onlyCashless);
    stored.kinds[1].on = false;
    stored.kinds[0].copies = 3;
    stored.onlyUnpaid = true;
    logic.SaveFirmOptions(stored);
    // A fresh choice() has the VAT invoice ticked, so finding it off after loading proves that the
    // value came from the store.
    WorkerDocsChoice again = choice();
    logic.LoadFirmOptions(again);
    EXPECT_FALSE(again.kinds[1].on);
    EXPECT_EQ(again.kinds[0].copies, 3);
    EXPECT_TRUE(again.onlyUnpaid);

    // The journal's selection: the performer and the firm of the first order.
    const WorkerPayDocs::Selection s = logic.SelectionOf({second, otherFirm, first});
    EXPECT_EQ(s.worker, worker);
    EXPECT_EQ(s.firm, 1);
    EXPECT_EQ(s.orders, (QList<int>{second, first}));
    EXPECT_EQ(s.begin, QDate(2023, 3, 14));
    EXPECT_EQ(s.end, QDate(2023, 3, 16));
    EXPECT_TRUE(s.mixed);
    EXPECT_FALSE(logic.SelectionOf({second, first}).mixed);
}

// An invoice that pays the performer, made with the act and the other kinds
// over the unpaid orders only: every kind takes the orders that were unpaid
// when the package began.
TEST_P(WorkerPayDocsTest, PayingInvoiceAndTheOtherKindsOfUnpaidOrders)
{
    scene();
    // An order of March already paid stays out of every kind.
    const int paid = workerOrder(QDate(2023, 3, 18), 50000);
    Query(db(), "update Оплата set ОплатаИсполнителю=:Y where Заказ_ID=:ID").bind("Y", yes()).bind("ID", paid).exec();
    WorkerDocsChoice c = choice();
    // The invoice is made first and marks its orders paid. If each later kind looked for unpaid
    // orders anew, it would find none, so the list has to be fixed before the first document.
    c.onlyUnpaid = true;
    c.setClientPayment = true;
    TPDForm pd(ctx);
    const WorkerDocsIssue r = WorkerPayDocs(ctx).Issue(c, pd);
    ASSERT_EQ(r.documents.size(), 4);
    for (const IssuedDocument& d : r.documents) {
        EXPECT_EQ(d.document.OrderIDs, (QList<int>{first, second})) << d.document.DocType;
        // The total is 634567 kopecks; with the paid order's 50000 it would be 684567.
        EXPECT_EQ(d.document.Total, Money::fromKopecks(400000 + 234567)) << d.document.DocType;
    }
    // Two linked orders in each column show that the paid one was not linked by any kind.
    for (const char* column : {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where %1<>0").arg(QString::fromUtf8(column))), 2) << column;
    for (const int order : {first, second}) {
        Query o(db(), "select ОплатаИсполнителю from Оплата where Заказ_ID=:ID");
        o.bind("ID", order).open();
        EXPECT_TRUE(o.boolean("ОплатаИсполнителю")) << order;
    }
}
