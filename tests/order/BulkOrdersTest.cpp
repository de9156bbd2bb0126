// Changes to many orders at once: status, archive and lock, the marks, the
// delivered-document marks, the properties.
#include "../journal/SampleOrders.h"
#include "order/BulkOrders.h"
#include "order/OrderProperties.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kv::test {
namespace {

using db::Query;

// Runs bulk changes against a database holding the sample orders, then reads the tables back to
// see what was written. Each test turns on the rights it needs, calls ApplyBulkStatus,
// ApplyBulkMarks, ApplyDocumentMarks or the property functions, and checks four traces: the stored
// columns, the log rows, the change notices and the returned outcome. Refusals get the same care
// as successes: a refused call has to leave the data as it was. The small readers below go
// straight to the database, so that a check does not depend on the code under test.
class BulkOrdersTest : public ContextDbTest {
protected:
    // The base setup must come first, since the inserts need its database. The status and the
    // performer go in after the sample rows, and tests find them later as max(ID).
    void SetUp() override
    {
        ContextDbTest::SetUp();
        addSampleOrders(db());
        // The doubled apostrophe is SQL escaping: the stored name is В пути O'Neil. A status name
        // with an apostrophe shows that ApplyBulkStatus copes with one in its lookup.
        db().exec(QStringLiteral("insert into Состояния (Состояние) values ('В пути O''Neil')"));
        db().exec(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('Перевозчик', 1)"));
        // Notices left over from the setup would spoil the tests that expect an exact number of
        // them, or none.
        notices.clear();
    }
    // Returns the first column of the first row as an integer, whatever the query selects. Tests
    // use it for count(*), but also for max(ID) and for a plain ID or firm column.
    int count(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.integer(q.fieldNames().first());
    }
    // Reads one column of an order's payment row, which is keyed by Заказ_ID and not by its own
    // ID. The raw variant is returned so that a caller can tell a null date from a set one.
    QVariant money(const QString& column, int order)
    {
        Query q(db(), QStringLiteral("select %1 from Оплата where Заказ_ID=:ID").arg(column));
        q.bind(QStringLiteral("ID"), order).open();
        return q.value(column);
    }
    // Table and column names cannot be bound as parameters, so they are put into the text and only
    // the id is bound. The key defaults to ID; for the payment and delivery tables pass Заказ_ID.
    bool flag(const QString& table, const QString& column, int id, const QString& key = QStringLiteral("ID"))
    {
        Query q(db(), QStringLiteral("select %1 from %2 where %3=:ID").arg(column, table, key));
        q.bind(QStringLiteral("ID"), id).open();
        return q.boolean(column);
    }
};

TEST_P(BulkOrdersTest, StatusArchiveAndLockAreWrittenToEveryOrderLoggedAndNoticed)
{
    ctx.rights().FIELD_STATE.Change = true;
    ctx.rights().ACCESS_ORDER_HIDE = true;
    ctx.rights().ACCESS_ORDER_CLOSE = true;
    // The status inserted last in SetUp has the highest ID, so this is the ID of В пути O'Neil.
    const int state = count(QStringLiteral("select max(ID) from Состояния"));
    struct Case {
        BulkStatus change;
        QString column;
        QVariant expected;
        QString log;
    };
    // The order of the cases matters, as they all change the same two orders. Each clearing case
    // follows the one that set the value: the empty status has to bring the column from the new ID
    // back to 0, and false has to replace a stored true.
    const Case cases[] = {
        {{BulkStatus::Page::Status, QStringLiteral("В пути O'Neil"), true}, QStringLiteral("Состояние_ID"), state,
         QStringLiteral("Статус заказа № 1 - В пути O'Neil")},
        {{BulkStatus::Page::Status, QString(), true}, QStringLiteral("Состояние_ID"), 0,
         QStringLiteral("Статус заказа № 1 - ")},
        {{BulkStatus::Page::Archive, {}, true}, QStringLiteral("Done"), true, QStringLiteral("Заказ № 1 - Скрыт в архив")},
        {{BulkStatus::Page::Archive, {}, false}, QStringLiteral("Done"), false,
         QStringLiteral("Заказ № 1 - Восстановлен из архива")},
        {{BulkStatus::Page::Lock, {}, true}, QStringLiteral("CloseOrder"), true,
         QStringLiteral("Заказ № 1 - Запрещено редактирование")},
        {{BulkStatus::Page::Lock, {}, false}, QStringLiteral("CloseOrder"), false,
         QStringLiteral("Заказ № 1 - Разрешено редактирование")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.toStdString());
        notices.clear();
        // The log keeps growing over the cases, so its size is taken before the call and only the
        // rows after it are looked at.
        const int logBefore = int(logActions().size());
        const BulkOutcome out = ApplyBulkStatus(ctx, {1, 3}, c.change);
        ASSERT_TRUE(out.ok());
        for (const int id : {1, 3}) {
            // The type of the expected value picks the reader: a bool goes through flag(), a
            // status ID is compared as an integer.
            if (c.expected.typeId() == QMetaType::Bool)
                EXPECT_EQ(flag(QStringLiteral("Заказы"), c.column, id), c.expected.toBool());
            else
                EXPECT_EQ(cell(QStringLiteral("Заказы"), c.column, id).toInt(), c.expected.toInt());
        }
        EXPECT_EQ(logActions().mid(logBefore).value(0), c.log);
        // One log row for each of the two orders; the line above checks that the first of them is
        // for order 1.
        EXPECT_EQ(logActions().size(), logBefore + 2);
        // Each order changed, then the journal read again as a whole.
        ASSERT_EQ(notices.size(), 3);
        EXPECT_EQ(notices.value(1).id, 3);
        EXPECT_EQ(notices.value(2).kind, Change::Kind::Reloaded);
        EXPECT_EQ(notices.value(2).table, QStringLiteral("Заказы"));
        // A status sends its event for each order; no status sends none.
        const bool status = c.change.page == BulkStatus::Page::Status && !c.change.statusName.isEmpty();
        EXPECT_EQ(out.events.size(), status ? 2 : 0);
    }
}

// Goes through five refusals on one database: no orders, an inactive status, a missing right and
// an unreachable order among them. The log count and the notices are checked once at the end, so a
// trace left by any of the calls fails the test.
TEST_P(BulkOrdersTest, StatusRefusesAnEmptySelectionAVanishedNameAndAMissingRight)
{
    ctx.rights().FIELD_STATE.Change = true;
    const int before = count(QStringLiteral("select count(*) from Протокол"));
    BulkOutcome out = ApplyBulkStatus(ctx, {}, {BulkStatus::Page::Status, QStringLiteral("Новый"), true});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->text, QStringLiteral("Не выбраны заказы."));
    // The row stays in the table and only its Активно is cleared: an inactive status has to be
    // refused like one that no longer exists.
    db().exec(QStringLiteral("update Состояния set Активно=0 where Состояние='Новый'"));
    out = ApplyBulkStatus(ctx, {1, 2}, {BulkStatus::Page::Status, QStringLiteral("Новый"), true});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->title, QStringLiteral("Ошибка данных"));
    // Counts over all orders, which works because the sample orders start without a status.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Состояние_ID<>0")), 0);
    out = ApplyBulkStatus(ctx, {1}, {BulkStatus::Page::Archive, {}, true});
    EXPECT_FALSE(out.ok()) << "no ACCESS_ORDER_HIDE";
    // An order in the trash is not within reach.
    out = ApplyBulkStatus(ctx, {1, 7}, {BulkStatus::Page::Status, {}, true});
    // Order 1 can take an empty status by itself, as the test above shows. One order out of reach
    // therefore refuses the whole selection, with no partial write.
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол")), before);
    EXPECT_TRUE(notices.isEmpty());
}

// Table-driven: each case sets a single mark, applies it to orders 2 and 4 and reads the flag
// column and its date column from the payment rows. A mark that is on stores the day, one that is
// off leaves the date null.
TEST_P(BulkOrdersTest, EachMarkIsWrittenToEveryOrder)
{
    Rights& r = ctx.rights();
    // Each kind of mark has its own field right, so all eight are granted here. A missing one
    // would make its case fail at the ok() check.
    r.FIELD_CLT_PAY.Change = r.FIELD_WRK_PAY.Change = r.FIELD_DSP_PAY.Change = r.FIELD_BNS_PAY.Change = true;
    r.FIELD_CLT_LIMIT.Change = r.FIELD_WRK_LIMIT.Change = r.FIELD_CLT_DOC.Change = r.FIELD_WRK_DOC.Change = true;
    const QDate day(2024, 3, 7);
    struct Case {
        const char* name;
        BulkMarks marks;
        QString flag, date;
        bool on;
    };
    auto pay = [&](bool paid) { return PaymentMark{paid, day, QString(), true}; };
    std::vector<Case> cases;
    // Every case starts from an empty BulkMarks and the setter fills one member, so a case cannot
    // pass thanks to a mark set by another.
    auto add = [&](const char* name, auto setter, const char* flagCol, const char* dateCol, bool on) {
        Case c{name, {}, QString::fromUtf8(flagCol), QString::fromUtf8(dateCol), on};
        setter(c.marks);
        cases.push_back(c);
    };
    add("client paid", [&](BulkMarks& m) { m.clientPayment = pay(true); }, "ОплатаКлиента", "ОплКлтДата", true);
    // Runs right after the paid case on the same orders, so the null date proves that the stored
    // day was removed and not merely never written.
    add("client unpaid", [&](BulkMarks& m) { m.clientPayment = pay(false); }, "ОплатаКлиента", "ОплКлтДата", false);
    add("worker paid", [&](BulkMarks& m) { m.workerPayment = pay(true); }, "ОплатаИсполнителю", "ОплИспДата", true);
    add("disp paid", [&](BulkMarks& m) { m.dispPayment = pay(true); }, "ОплатаДиспетчеру", "ОплДспДата", true);
    add("bonus paid", [&](BulkMarks& m) { m.bonusPayment = pay(true); }, "BonusPayment", "BonusPayDate", true);
    add("client term", [&](BulkMarks& m) { m.clientLimit = FlagMark{true, day}; }, "КлтСрок", "КлтСрокДата", true);
    // A day is given although the mark is off. The date column still has to be null, so the day of
    // an off mark is ignored.
    add("worker term off", [&](BulkMarks& m) { m.workerLimit = FlagMark{false, day}; }, "ИспСрок", "ИспСрокДата", false);
    add("client docs", [&](BulkMarks& m) { m.clientDocs = DocsMark{true, day, QStringLiteral("курьером")}; }, "КлтДокПол",
        "КлтДокДата", true);
    add("worker docs", [&](BulkMarks& m) { m.workerDocs = DocsMark{true, day, {}}; }, "ИспДокПол", "ИспДокДата", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ApplyBulkMarks(ctx, {2, 4}, c.marks).ok());
        for (const int id : {2, 4}) {
            EXPECT_EQ(flag(QStringLiteral("Оплата"), c.flag, id, QStringLiteral("Заказ_ID")), c.on);
            const QVariant d = money(c.date, id);
            if (c.on)
                EXPECT_EQ(d.toDateTime().date(), day);
            else
                EXPECT_TRUE(d.isNull());
        }
    }
    // Written by the client docs case. The worker docs case that ran after it must not have
    // touched the client's text.
    EXPECT_EQ(money(QStringLiteral("КлтДокИнфо"), 2).toString(), QStringLiteral("курьером"));
}

TEST_P(BulkOrdersTest, PaperCopyMarksTouchEveryPaymentDocumentOfTheOrderAndNeedTheirRight)
{
    // Order 2 has an invoice, a VAT invoice, an act and a transfer document;
    // a fifth document belongs to another order.
    for (int i = 0; i < 5; ++i)
        db().exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID) values (1, 1)"));
    // Relies on the five inserts above getting the IDs 1 to 5. Each of the four documents hangs on
    // a different column of the order, so a column left out of the update shows as one unmarked
    // document.
    db().exec(QStringLiteral("update Заказы set Счет_ID=1, СФ_ID=2, Акт_ID=3, УПД_ID=4 where ID=2"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=5 where ID=3"));
    const QDate day(2024, 4, 2);
    struct Case {
        const char* name;
        // A pointer to member lets one loop body set scan, sent or orig through m.*c.mark.
        std::optional<FlagMark> BulkMarks::*mark;
        const char* flag;
        const char* log;
    };
    const Case cases[] = {
        {"scan", &BulkMarks::scan, "Scan", "Изменение отметок о наличии скан-копий ПД по заказу № 2"},
        {"sent", &BulkMarks::sent, "Sent", "Изменение отметок об отправке оригиналов ПД по заказу № 2"},
        {"orig", &BulkMarks::orig, "Orig", "Изменение отметок о наличии оригиналов ПД по заказу № 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString flagColumn = QString::fromLatin1(c.flag);
        BulkMarks m;
        m.*c.mark = FlagMark{true, day};
        // Has to be reset in every round, since the round before left the right switched on.
        ctx.rights().ACCESS_PD_CLT_DOC = false;
        EXPECT_FALSE(ApplyBulkMarks(ctx, {2}, m).ok());
        // The refused call must not have marked even the first document.
        EXPECT_FALSE(flag(QStringLiteral("Платежи"), flagColumn, 1));
        ctx.rights().ACCESS_PD_CLT_DOC = true;
        ASSERT_TRUE(ApplyBulkMarks(ctx, {2}, m).ok());
        for (const int doc : {1, 2, 3, 4}) {
            EXPECT_TRUE(flag(QStringLiteral("Платежи"), flagColumn, doc)) << doc;
            // The date column is named after the flag column: Scan goes with ScanDate, Sent with
            // SentDate.
            EXPECT_EQ(cell(QStringLiteral("Платежи"), flagColumn + QStringLiteral("Date"), doc).toDateTime().date(), day);
        }
        // Document 5 is the invoice of order 3, which was not selected, so it has to stay
        // unmarked.
        EXPECT_FALSE(flag(QStringLiteral("Платежи"), flagColumn, 5));
        EXPECT_TRUE(logActions().contains(QString::fromUtf8(c.log)));
        // The same day is passed with the flag off; the checks below expect the date to be cleared
        // all the same.
        m.*c.mark = FlagMark{false, day};
        ASSERT_TRUE(ApplyBulkMarks(ctx, {2}, m).ok());
        EXPECT_FALSE(flag(QStringLiteral("Платежи"), flagColumn, 3));
        EXPECT_TRUE(cell(QStringLiteral("Платежи"), flagColumn + QStringLiteral("Date"), 3).isNull());
    }
}

// Recalculates one order's profit three times from the same stored sums, changing only the formula
// and whether formulas are used. The expected results all differ, so a profit left over from the
// round before cannot pass.
TEST_P(BulkOrdersTest, ProfitIsRecomputedFromTheStoredSumsWithOrWithoutTheCorrection)
{
    // Order 1: 1000 from the client, 600 to the performer, 50 to the
    // dispatcher, 20 of bonus, 30 to a subcontractor, an expense of 10 + 5
    // taken from the profit; paid with VAT on both sides.
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=1000, СуммаИсполнителю=600, СуммаДиспетчеру=50, "
                             "BonusSum=20, Нал=1, WrkNal=1, СуммаПрибыли=0 where Заказ_ID=1"));
    db().exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, ИспСум) values (1, 1, 30)"));
    db().exec(QStringLiteral("insert into Расходы (Расход, ExpenseMode) values ('Платная дорога', 3)"));
    const int kind = count(QStringLiteral("select max(ID) from Расходы"));
    Query e(db(), QStringLiteral("insert into Расходные (Заказ_ID, Расход_ID, Расходные, Исп_Расходные) values (1, :K, 10, 5)"));
    e.bind(QStringLiteral("K"), kind).exec();
    // Removes any row the database may already hold under this ID, so that the insert leaves
    // exactly one formula and the update in the loop reaches it.
    db().exec(QStringLiteral("delete from Формулы where ID='Profit_00'"));
    db().exec(QStringLiteral("insert into Формулы (ID, Formula) values ('Profit_00', 'Сумма/10')"));
    struct Case {
        const char* name;
        bool withFormulas;
        const char* formula;
        double profit;
        bool fault;
    };
    // The sums give 1000 - 600 - 50 - 20 - 30 = 300. With formulas the correction takes 1000 / 10
    // = 100 and the expense 10 + 5 = 15, leaving 185. With the broken formula only the expense
    // comes off: 300 - 15 = 285.
    const Case cases[] = {
        {"without formulas", false, "Сумма/10", 300, false},
        {"with the correction and the expense", true, "Сумма/10", 185, false},
        {"a broken formula counts as no correction", true, "Сумма*(", 285, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query f(db(), QStringLiteral("update Формулы set Formula=:F where ID='Profit_00'"));
        f.bind(QStringLiteral("F"), QString::fromUtf8(c.formula)).exec();
        notices.clear();
        BulkMarks m;
        // False is still a request to recalculate: the first case brings the profit from 0 to 300.
        // It only leaves out the correction and the expense.
        m.recalculateProfit = c.withFormulas;
        const BulkOutcome out = ApplyBulkMarks(ctx, {1}, m);
        ASSERT_TRUE(out.ok());
        EXPECT_DOUBLE_EQ(money(QStringLiteral("СуммаПрибыли"), 1).toDouble(), c.profit);
        // A broken formula does not refuse the change. The profit is written and the fault is
        // handed back in the outcome, for the caller to show.
        EXPECT_EQ(out.formulaFaults.size(), c.fault ? 1 : 0);
        EXPECT_TRUE(logActions().contains(QStringLiteral("Перерасчет прибыли по заказу № 1")));
        EXPECT_FALSE(notices.isEmpty());
    }
    // Nothing selected: refused, nothing written.
    BulkMarks m;
    m.recalculateProfit = false;
    EXPECT_FALSE(ApplyBulkMarks(ctx, {}, m).ok());
}

// Follows one client invoice shared by orders 1 and 4 through paid and unpaid. Its paid total is
// made of the sums of the paid orders plus the partial payments of the others, and is worked out
// again after each change.
TEST_P(BulkOrdersTest, UnpaidWithClearPrepayDeletesThePartialPaymentsAndRetotalsTheInvoice)
{
    ctx.rights().FIELD_CLT_PAY.Change = true;
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, СуммаДок, СуммаОплач) values (1, 1, 300, 0)"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=1 where ID in (1, 4)"));
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=100 where Заказ_ID=1"));
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=200 where Заказ_ID=4"));
    db().exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум) values (4, 50)"));
    // Only order 1 is marked paid; order 4 shares the invoice but keeps just its partial payment
    // of 50.
    BulkMarks paid;
    paid.clientPayment = PaymentMark{true, QDate(2024, 3, 7), QStringLiteral("п/п 12"), true};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {1}, paid).ok());
    // 100 for the paid order 1 plus the partial 50 of order 4. The 200 of order 4 do not count
    // while it is unpaid.
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), 150.0);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), 1).toString(), QStringLiteral("п/п 12"));
    BulkMarks unpaid;
    // The last member asks for the partial payments to be deleted as well. If they stayed, the
    // invoice would still show 50 as paid.
    unpaid.clientPayment = PaymentMark{false, {}, {}, true};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 4}, unpaid).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from ЧастОпл")), 0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), 0.0);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), 1).toString(), QString())
        << "an unpaid invoice names no payment order";
}

// The performer side alike: "Не оплачено" takes the payment order off the invoice.
TEST_P(BulkOrdersTest, UnpaidTakesThePaymentOrderOffThePerformersInvoice)
{
    ctx.rights().FIELD_WRK_PAY.Change = true;
    db().exec(QStringLiteral("insert into ИспПлатежи (ПлатДок, Исполнитель_ID, СуммаДок, СуммаОплач) values (1, 1, 300, 0)"));
    db().exec(QStringLiteral("update Заказы set ИспСчет_ID=1 where ID in (1, 4)"));
    db().exec(QStringLiteral("update Оплата set СуммаИсполнителю=100 where Заказ_ID=1"));
    db().exec(QStringLiteral("update Оплата set СуммаИсполнителю=200 where Заказ_ID=4"));
    BulkMarks paid;
    paid.workerPayment = PaymentMark{true, QDate(2024, 3, 7), QStringLiteral("п/п 40"), false};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 4}, paid).ok());
    EXPECT_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("PaymentOrder"), 1).toString(), QStringLiteral("п/п 40"));
    // Both orders are paid, so the total is 100 + 200 = 300, the full sum of the invoice.
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), 300.0);
    BulkMarks unpaid;
    unpaid.workerPayment = PaymentMark{false, {}, {}, false};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 4}, unpaid).ok());
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), 0.0);
    // Qt compares a null and an empty string as equal, so the column may hold either.
    EXPECT_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("PaymentOrder"), 1).toString(), QString());
}

// Each case joins a name that cannot be resolved with a valid payment mark. The whole set has to
// be refused: if names were checked only after the payment was written, the count of paid orders
// would not be 0.
TEST_P(BulkOrdersTest, AVanishedOrEmptyNameIsRefusedAndNothingIsWritten)
{
    ctx.rights().FIELD_CLT_PAY.Change = true;
    struct Case {
        const char* name;
        BulkMarks marks;
    };
    std::vector<Case> cases(4);
    cases[0].name = "vanished performer";
    // The apostrophe would end an SQL literal if the name were pasted into a statement. The count
    // of 7 orders after the loop shows that it was handled as plain text.
    cases[0].marks.performer = QStringLiteral("Ушедший'; delete from Заказы; --");
    cases[1].name = "empty firm";
    // An empty name that was assigned counts as a request and is refused, unlike a member that was
    // never set.
    cases[1].marks.clientFirm = QString();
    cases[2].name = "vanished firm";
    cases[2].marks.workerFirm = QStringLiteral("Нет такой");
    cases[3].name = "inactive performer";
    // The performer added in SetUp still exists but is inactive, which has to give the same
    // refusal as a missing one.
    db().exec(QStringLiteral("update Исполнители set Активно=0 where Исполнитель='Перевозчик'"));
    cases[3].marks.performer = QStringLiteral("Перевозчик");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.marks.clientPayment = PaymentMark{true, {}, {}, true};
        const BulkOutcome out = ApplyBulkMarks(ctx, {1, 2}, c.marks);
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.refusal->title, QStringLiteral("Ошибка данных"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from Оплата where ОплатаКлиента<>0")), 0);
        // No order may have lost its performer, as would happen if an unknown name were written as
        // ID 0.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Исполнитель_ID=0")), 0);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы")), 7);
    BulkMarks none;
    none.clientPayment = PaymentMark{};
    EXPECT_EQ(ApplyBulkMarks(ctx, {}, none).refusal->text, QStringLiteral("Не выбраны заказы."));
}

// The marks written to the orders' payment documents (the paper copies, the
// firm) are told to the open journals of payment documents, as the marks
// set there are, so that they show them.
TEST_P(BulkOrdersTest, DocumentsMarkedOrMovedToAFirmAreNoticed)
{
    ctx.rights().ACCESS_PD_CLT_DOC = true;
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID) values (1, 1, 1)"));
    db().exec(QStringLiteral("insert into ИспПлатежи (ПлатДок, Фир_ID) values (1, 1)"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=1, ИспСчет_ID=1 where ID=1"));
    // Looks for any notice of the table and ignores how many there are and in what order, since
    // the orders themselves are noticed too.
    auto told = [&](const QString& table) {
        return std::any_of(notices.cbegin(), notices.cend(), [&](const Change& c) { return c.table == table; });
    };
    struct Case {
        const char* name;
        // A function instead of a pointer to member, because the cases set members of different
        // types: flag marks and firm names.
        std::function<void(BulkMarks&)> set;
        const char* table;
    };
    // The orig case switches its mark off, so clearing a mark has to be told as well. The
    // performer's firm concerns the performers' invoices, hence the other table.
    const Case cases[] = {
        {"scan", [](BulkMarks& m) { m.scan = FlagMark{true, QDate(2024, 4, 2)}; }, "Платежи"},
        {"sent", [](BulkMarks& m) { m.sent = FlagMark{true, QDate(2024, 4, 2)}; }, "Платежи"},
        {"orig", [](BulkMarks& m) { m.orig = FlagMark{false, QDate(2024, 4, 2)}; }, "Платежи"},
        {"client firm", [](BulkMarks& m) { m.clientFirm = QStringLiteral("Вторая"); }, "Платежи"},
        {"performer firm", [](BulkMarks& m) { m.workerFirm = QStringLiteral("Вторая"); }, "ИспПлатежи"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        BulkMarks m;
        c.set(m);
        // Order 4 has no document here and order 1 has, so a mixed selection still has to send the
        // notice.
        ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 4}, m).ok());
        EXPECT_TRUE(told(QString::fromUtf8(c.table)));
    }
    // Orders without documents touch none and tell none.
    notices.clear();
    BulkMarks m;
    m.scan = FlagMark{true, QDate(2024, 4, 2)};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {4}, m).ok());
    EXPECT_FALSE(told(QStringLiteral("Платежи")));
}

// Sets the performer and the client firm in one call. The client invoice of order 1 starts at firm
// 1 and has to move with the order, so that the two never name different firms.
TEST_P(BulkOrdersTest, PerformerAndFirmsAreSetAndTheDocumentsFollowTheFirm)
{
    // The performer added last in SetUp, Перевозчик, has the highest ID.
    const int performer = count(QStringLiteral("select max(ID) from Исполнители"));
    const int firm = count(QStringLiteral("select ID from Фирмы where Firm='Вторая'"));
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID) values (1, 1, 1)"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=1 where ID=1"));
    BulkMarks m;
    m.performer = QStringLiteral("Перевозчик");
    m.clientFirm = QStringLiteral("Вторая");
    ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 2}, m).ok());
    for (const int id : {1, 2}) {
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Исполнитель_ID"), id).toInt(), performer);
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Фирма_ID"), id).toInt(), firm);
    }
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Фир_ID"), 1).toInt(), firm);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Изменение исполнителя в заказе № 2: Перевозчик")));
}

// A user limited to some own firms cannot move orders to another firm: the
// orders would leave the user's reach, their documents with them.
TEST_P(BulkOrdersTest, AFirmOutsideTheUsersFirmsIsRefused)
{
    // The limit goes both into the user's row and into the session fields, so that they agree
    // wherever the firm check reads it.
    db().exec(QStringLiteral("update Пользователи set UserFirmList='1' where ID=1"));
    ctx.session().UserFirmList = QStringLiteral("1");
    ctx.session().Limits.firmList = QStringLiteral("1");
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Фир_ID) values (1, 1, 1)"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=1, ИспСчет_ID=0 where ID=1"));
    const int before = count(QStringLiteral("select count(*) from Протокол"));
    for (const bool client : {true, false}) {
        SCOPED_TRACE(client ? "client firm" : "performer firm");
        // The conditional below yields the member itself and not a copy, so the assignment sets
        // the client firm in the first round and the performer firm in the second.
        BulkMarks m;
        (client ? m.clientFirm : m.workerFirm) = QStringLiteral("Вторая");
        const BulkOutcome out = ApplyBulkMarks(ctx, {1, 4}, m);
        ASSERT_FALSE(out.ok());
        // The client firm has to stay 1, while the performer firm may also be 0, for an order that
        // has none; only a firm above 1 means a move.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ID in (1, 4) and (Фирма_ID<>1 or ФирмаИсп_ID>1)")), 0);
        // Here count() returns the firm ID of the document and not a number of rows: 1 is the
        // user's own firm.
        EXPECT_EQ(count(QStringLiteral("select Фир_ID from Платежи where ID=1")), 1);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол")), before);
    // The user's own firm is taken.
    BulkMarks own;
    // The name is read from the table because the marks take firms by name, not by ID.
    Query f(db(), QStringLiteral("select Firm from Фирмы where ID=1"));
    f.open();
    own.clientFirm = f.str(QStringLiteral("Firm"));
    // Same user and same orders, so the refusals above came from the firm and not from a ban on
    // changing firms.
    EXPECT_TRUE(ApplyBulkMarks(ctx, {1, 4}, own).ok());
}

TEST_P(BulkOrdersTest, PaymentEventsOfOneClientGoOutOnceForAllItsOrders)
{
    ctx.rights().FIELD_CLT_PAY.Change = true;
    BulkMarks m;
    m.clientPayment = PaymentMark{};
    // Orders 1 and 4 have the same client; 1 and 2 do not.
    BulkOutcome same = ApplyBulkMarks(ctx, {1, 4}, m);
    ASSERT_EQ(same.events.size(), 1);
    // The event carries its code, the first order of the client and the list of all that client's
    // orders, so one message can cover them.
    EXPECT_EQ(same.events[0], (BulkMailEvent{QStringLiteral("CLT_PAY"), 1, QStringLiteral("1,4")}));
    BulkOutcome other = ApplyBulkMarks(ctx, {1, 2}, m);
    ASSERT_EQ(other.events.size(), 2);
    // Order 2 belongs to another client, so it gets an event of its own that names only itself.
    EXPECT_EQ(other.events[1], (BulkMailEvent{QStringLiteral("CLT_PAY"), 2, QStringLiteral("2")}));
}

TEST_P(BulkOrdersTest, DocumentMarksGoToEveryOrderCutToTheColumnsAndRunTheKindsActions)
{
    ctx.rights().FIELD_CONTROL.Change = true;
    db().exec(QStringLiteral("insert into ВидыДокументов (ВидДока, Активно, DocAction) values ('ТТН', 1, 10010)"));
    const int kind = count(QStringLiteral("select max(ID) from ВидыДокументов"));
    // Order 1 already has a row for this kind and order 2 has none. Two rows after the call mean
    // that the first was updated and the second inserted.
    db().exec(QStringLiteral("insert into Доставлены (Заказ_ID, ВидДок_ID, Доставлен) values (1, %1, 0)").arg(kind));
    // The number is 40 characters long on purpose; only the first 30 of them are expected in the
    // column.
    DocumentMark mk{kind, QString(40, u'7'), QStringLiteral("с подписью"), true, QDate(2024, 3, 9), 10010};
    ASSERT_TRUE(ApplyDocumentMarks(ctx, {1, 2}, {mk}, 3).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Доставлены")), 2);
    Query q(db(), QStringLiteral("select НомерДокумента, ДатаДоставки from Доставлены where Заказ_ID=2"));
    q.open();
    EXPECT_EQ(q.str(QStringLiteral("НомерДокумента")), QString(30, u'7'));
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаДоставки")).date(), QDate(2024, 3, 9));
    // The kind's action sets the client documents flag on the payment row. The client term flag,
    // checked next, must stay off, so only the action of this kind has run.
    EXPECT_TRUE(flag(QStringLiteral("Оплата"), QStringLiteral("КлтДокПол"), 2, QStringLiteral("Заказ_ID")));
    EXPECT_FALSE(flag(QStringLiteral("Оплата"), QStringLiteral("КлтСрок"), 2, QStringLiteral("Заказ_ID")));
    // Taking the mark back has to undo the action too, and order 2 already has a delivery row by
    // now.
    mk.done = false;
    ASSERT_TRUE(ApplyDocumentMarks(ctx, {2}, {mk}, 3).ok());
    EXPECT_FALSE(flag(QStringLiteral("Оплата"), QStringLiteral("КлтДокПол"), 2, QStringLiteral("Заказ_ID")));
    EXPECT_EQ(ApplyDocumentMarks(ctx, {}, {mk}, 3).refusal->text, QStringLiteral("Не выбраны заказы."));
}

TEST_P(BulkOrdersTest, PropertiesShowTheOrderAndChangeItsCreationAndManagerWithTheRight)
{
    db().exec(QStringLiteral("update Заказы set OrderNum='A-7' where ID=2"));
    const OrderProperties p = LoadOrderProperties(ctx, 2);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.number, QStringLiteral("A-7"));
    EXPECT_EQ(p.manager, QStringLiteral("Менеджер 2"));
    EXPECT_EQ(CreatedText(p.created), QStringLiteral("01.02.2024  12:00:00"));
    // Loading the properties writes a log row by itself, under the order's own number and not its
    // ID.
    EXPECT_EQ(logActions().last(), QStringLiteral("Просмотр свойств заказа № A-7"));

    // The change functions return a message on refusal and nothing on success, so has_value() here
    // means that the change was refused.
    EXPECT_TRUE(ChangeOrderManager(ctx, 2, QStringLiteral("Менеджер 3")).has_value()) << "without the right";
    ctx.rights().ACCESS_MANAGER_EDIT = true;
    EXPECT_FALSE(ChangeOrderManager(ctx, 2, QStringLiteral("Менеджер 3")).has_value());
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Creator_ID"), 2).toInt(), 3);
    // Once inactive, the user can no longer be chosen as manager: the order keeps manager 3, and
    // the name drops out of ActiveUserNames below.
    db().exec(QStringLiteral("update Пользователи set Active=0 where ID=4"));
    EXPECT_TRUE(ChangeOrderManager(ctx, 2, QStringLiteral("Менеджер 4")).has_value());
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Creator_ID"), 2).toInt(), 3);

    // A day that does not exist, a text that is no date, and a date without its time.
    for (const char* bad : {"31.02.2024  10:00:00", "завтра", "01.02.2024"})
        EXPECT_TRUE(ChangeOrderCreated(ctx, 2, QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_FALSE(ChangeOrderCreated(ctx, 2, QStringLiteral("05.02.2024  08:30:15")).has_value());
    EXPECT_EQ(CreatedText(LoadOrderProperties(ctx, 2).created), QStringLiteral("05.02.2024  08:30:15"));
    EXPECT_FALSE(ActiveUserNames(ctx).contains(QStringLiteral("Менеджер 4")));

    // An order deleted on another workstation while its properties are open.
    db().exec(QStringLiteral("delete from Заказы where ID=2"));
    // Taken after the delete, so that the check at the end sees only what the two refused changes
    // might log.
    const qsizetype logged = logActions().size();
    // Both calls are made while the list is built, before the first pass of the loop. The manager
    // right is still on, so the refusal is about the deleted order and not about a right.
    for (const std::optional<OrderMessage>& m : {ChangeOrderCreated(ctx, 2, QStringLiteral("06.02.2024  08:30:15")),
                                                 ChangeOrderManager(ctx, 2, QStringLiteral("Менеджер 2"))}) {
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->title, QStringLiteral("Ошибка сохранения"));
        EXPECT_EQ(m->text, QStringLiteral("Заказ <b>удален</b> другим пользователем."));
    }
    EXPECT_EQ(logActions().size(), logged);
}

// Bodies declared with TEST_P run only once their suite is instantiated with parameters; without
// this line none of the tests above would run.
KV_INSTANTIATE_DB_TEST(BulkOrdersTest);

}  // namespace
}  // namespace kv::test
