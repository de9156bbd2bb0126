// The transport expenses on both databases: the journal's default condition
// and the filter that replaces it, the firm and the data scope, the card's
// checks and what it stores, the colour of the cost, the rights.
#include "ExpensesFixture.h"

#include "expenses/TransportExpenses.h"

#include <gtest/gtest.h>

using namespace kv;
using test::rub;

// Tests the store of transport expenses: rows go in through Save, come back through List, Load or
// a raw cell, and a Refusal converts to true when Save or Delete turned the request down. The
// fixture supplies two firms, kinds and one vehicle, and its helpers add and ids do the writing
// and listing for most tests. The expected lists hold for a current month of June 2026, so the
// dates are chosen around it. Session and rights are changed inside a test only after the rows it
// needs have been written.
class TransportExpensesTest : public test::ExpensesDbTest {
protected:
    void SetUp() override
    {
        ExpensesDbTest::SetUp();
        firm = addFirm(QStringLiteral("Альфа"));
        other = addFirm(QStringLiteral("Бета"));
        fuel = addKind(QStringLiteral("Топливо"), 3);
        repair = addKind(QStringLiteral("Ремонт"), 3);
        addKind(QStringLiteral("Канцтовары"), 2);
        truck = addVehicle(QStringLiteral("ГАЗель"), QStringLiteral("А123ВС"));
    }
    // Writes an expense costing 1500 through the real Save and returns the ID that Save put into
    // the record. A firmId of 0 means the fixture's first firm. The paid mark and the paid amount
    // are separate arguments because the filter and the colour look at different ones.
    int add(const QDate& date, bool paidMark, int firmId = 0, const QString& title = QStringLiteral("Дизель"),
            int vehicle = kStorageVehicle, Money paid = {})
    {
        TransExpense e;
        e.FirmID = firmId ? firmId : firm;
        e.Supplier = QStringLiteral("Лукойл");
        e.KindID = fuel;
        e.Title = title;
        e.Date = date;
        e.Cost = rub(1500);
        e.Paid = paid;
        e.PaidMark = paidMark;
        e.VehicleID = vehicle;
        EXPECT_FALSE(TransExpenseStore(ctx).Save(e));
        return e.ID;
    }
    // Lists by ID in the order List gives them, so comparisons check sorting as well as content.
    // Without a filter the optional stays empty, which asks for the journal's default condition; a
    // firmId of 0 asks for all firms in the user's scope.
    QList<int> ids(int firmId, const std::optional<TransExpenseFilter>& f = {})
    {
        QList<int> l;
        for (const TransExpenseRow& r : TransExpenseStore(ctx).List(firmId, f))
            l << r.ID;
        return l;
    }
    int firm = 0, other = 0, fuel = 0, repair = 0, truck = 0;
};
KV_INSTANTIATE_DB_TEST(TransportExpensesTest);

TEST_P(TransportExpensesTest, TheJournalListsThisMonthOnwardAndEveryUnpaidExpense)
{
    const int earlierPaid = add(QDate(2026, 3, 10), true);
    const int oldUnpaid = add(QDate(2024, 11, 2), false);
    const int later = add(QDate(2026, 9, 1), true);
    const int thisMonth = add(QDate(2026, 6, 1), true);
    // Paid and later than this month, yet not expected below: for paid rows the default condition
    // does not reach into the next year.
    const int nextYearPaid = add(QDate(2027, 1, 5), true);
    const int otherFirm = add(QDate(2026, 6, 20), false, other);
    // Sorted by date, not by ID: the expense of 1 June was added after the one of 1 September but
    // comes before it.
    EXPECT_EQ(ids(firm), (QList<int>{oldUnpaid, thisMonth, later}));
    EXPECT_EQ(ids(0), (QList<int>{oldUnpaid, thisMonth, otherFirm, later}));
    EXPECT_FALSE(ids(0).contains(earlierPaid));
    EXPECT_FALSE(ids(0).contains(nextYearPaid));

    // A filter replaces the default condition: March, paid or not.
    TransExpenseFilter f;
    f.dateOn = true;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    // The unpaid expense of 2024 is missing here, which shows that the filter is not merely added
    // to the default condition.
    EXPECT_EQ(ids(firm, f), QList<int>{earlierPaid});

    // The user's firms only, for "(Все)".
    ctx.session().UserFirmList = QString::number(other);
    EXPECT_EQ(ids(0), QList<int>{otherFirm});
}

TEST_P(TransportExpensesTest, EachCriterionOfTheFilterNarrowsTheList)
{
    const int storage = add(QDate(2026, 6, 2), true);
    // The apostrophe and the percent sign have a meaning of their own in SQL text and in LIKE
    // patterns, so this title must be matched as plain text.
    const int vehicle = add(QDate(2026, 6, 3), false, 0, QStringLiteral("O'Brien 100%"), truck);
    TransExpense e = *TransExpenseStore(ctx).Load(storage);
    // The helper gives every row the fuel kind; changing one of them lets the kind criterion tell
    // the two apart.
    e.KindID = repair;
    ASSERT_FALSE(TransExpenseStore(ctx).Save(e));

    struct Case {
        const char* name;
        TransExpenseFilter f;
        QList<int> expected;
    };
    TransExpenseFilter kind;
    kind.kindOn = true;
    kind.kindId = repair;
    TransExpenseFilter title;
    title.titleOn = true;
    title.title = QStringLiteral("O'Brien 100%");
    TransExpenseFilter atStorage;
    atStorage.placeOn = true;
    TransExpenseFilter onTruck;
    onTruck.placeOn = true;
    onTruck.storage = false;
    onTruck.vehicleId = truck;
    // Both rows have a paid amount of zero and differ in the paid mark, so this criterion has to
    // go by the mark.
    TransExpenseFilter unpaid;
    unpaid.paymentOn = true;
    unpaid.paid = false;
    TransExpenseFilter none;
    const QList<Case> cases = {{"kind", kind, {storage}},        {"title", title, {vehicle}},   {"storage", atStorage, {storage}},
                               {"vehicle", onTruck, {vehicle}}, {"unpaid", unpaid, {vehicle}}, {"nothing ticked", none, {storage, vehicle}}};
    for (const Case& c : cases)
        EXPECT_EQ(ids(firm, c.f), c.expected) << c.name;
    // A vehicle place without a vehicle is no criterion.
    TransExpenseFilter noVehicle;
    noVehicle.placeOn = true;
    noVehicle.storage = false;
    EXPECT_FALSE(noVehicle.active());
}

TEST_P(TransportExpensesTest, TheCardChecksStoresAndCopies)
{
    TransExpenseStore store(ctx);
    TransExpense e;
    e.FirmID = firm;
    struct Check {
        std::function<void(TransExpense&)> fill;
        QString message;
    };
    // The fills pile up on one record: each supplies what the previous refusal asked for, and Save
    // then stops at the next gap. The order of the list is therefore the order of the checks:
    // supplier, kind, title, vehicle, cost.
    const QList<Check> checks = {
        {[](TransExpense&) {}, trans_expense_texts::NoSupplier},
        {[](TransExpense& x) { x.Supplier = QStringLiteral("  Шиномонтаж  "); }, trans_expense_texts::NoKind},
        {[this](TransExpense& x) { x.KindID = repair; }, trans_expense_texts::NoTitle},
        {[](TransExpense& x) {
             // Zero is neither a vehicle nor the storage, which has the value kStorageVehicle and
             // would pass.
             x.Title = QStringLiteral("Шины");
             x.VehicleID = 0;
         },
         trans_expense_texts::NoVehicle},
        {[this](TransExpense& x) { x.VehicleID = truck; }, trans_expense_texts::NoCost},
    };
    for (const Check& c : checks) {
        c.fill(e);
        const Refusal r = store.Save(e);
        EXPECT_EQ(r.title, QStringLiteral("Ошибка заполнения"));
        EXPECT_EQ(r.html, c.message);
        // A refused save must leave the ID at 0, or the next attempt would count as a change of a
        // row that does not exist.
        EXPECT_EQ(e.ID, 0);
    }
    e.Cost = rub(-250.55);  // a negative cost is taken
    e.Quantity = 0;
    e.Price = Money();
    e.HasDeadline = true;
    e.Deadline = QDate(2026, 7, 1);
    e.PaidMark = true;
    e.PaidDate = QDate(2026, 6, 14);
    e.Paid = rub(100.10);
    ASSERT_FALSE(store.Save(e));
    // Read straight from the column: the supplier was entered with two spaces on either side and
    // is stored without them.
    EXPECT_EQ(cell(QStringLiteral("ТрансРасход"), QStringLiteral("Поставщик"), e.ID).toString(), QStringLiteral("Шиномонтаж"));
    std::optional<TransExpense> back = store.Load(e.ID);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Cost, rub(-250.55));
    EXPECT_EQ(back->Paid, rub(100.10));
    // Without a quantity and a price: one unit at the cost.
    EXPECT_EQ(back->Quantity, 1);
    EXPECT_EQ(back->Price, rub(-250.55));
    EXPECT_EQ(back->Deadline, QDate(2026, 7, 1));
    EXPECT_EQ(back->PaidDate, QDate(2026, 6, 14));
    EXPECT_EQ(back->VehicleID, truck);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Создание транспортного расхода Шины")));

    // A copy is a second row with the same values; the source stays.
    TransExpense copy = *back;
    // An ID of 0 makes Save insert a new row; with the old ID it would overwrite the source.
    copy.ID = 0;
    ASSERT_FALSE(store.Save(copy));
    EXPECT_NE(copy.ID, e.ID);
    std::optional<TransExpense> copied = store.Load(copy.ID);
    EXPECT_EQ(copied->Paid, back->Paid);
    EXPECT_EQ(copied->PaidMark, true);
    EXPECT_TRUE(store.Load(e.ID).has_value());

    // A vehicle made inactive since: stored as the storage.
    db::Query(db(), QStringLiteral("update Авто set Активно=:N where ID=:ID")).bind("N", no()).bind("ID", truck).exec();
    // The record loaded earlier still names the truck. Save does not refuse it but replaces the
    // vehicle.
    ASSERT_FALSE(store.Save(*back));
    EXPECT_EQ(store.Load(e.ID)->VehicleID, kStorageVehicle);

    // Deleting removes the row for real.
    ASSERT_FALSE(store.Delete(copy.ID, copy.Title));
    EXPECT_FALSE(store.Load(copy.ID).has_value());
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление транспортного расхода Шины")));
}

TEST_P(TransportExpensesTest, TheCostIsColouredByThePaidAmount)
{
    struct Case {
        double paid;
        bool mark;
        TransExpenseRow::Payment expected;
    };
    // Against the cost of 1500, exactly 0 is unpaid, 0.01 to 1499.99 is partly paid, and the rest
    // is normal, including the overpaid 1600 and the negative -5. The mark has no say: the first
    // case is marked paid and still unpaid, the fourth is unmarked and normal.
    const QList<Case> cases = {{0, true, TransExpenseRow::Payment::Unpaid},
                               {0.01, false, TransExpenseRow::Payment::Partly},
                               {1499.99, false, TransExpenseRow::Payment::Partly},
                               {1500, false, TransExpenseRow::Payment::Normal},
                               {1600, false, TransExpenseRow::Payment::Normal},
                               {-5, false, TransExpenseRow::Payment::Normal}};
    QList<int> made;
    for (const Case& c : cases)
        made << add(QDate(2026, 6, 10), c.mark, 0, QStringLiteral("Дизель"), kStorageVehicle, rub(c.paid));
    const QList<TransExpenseRow> rows = TransExpenseStore(ctx).List(firm, {});
    // Stops the test on a wrong count, since the loop below indexes the rows by the position of
    // the case.
    ASSERT_EQ(rows.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        // All rows share one date, so the list must return them in the order they were made for
        // case and row to match.
        EXPECT_EQ(rows[i].ID, made[i]);
        EXPECT_EQ(rows[i].payment(), cases[i].expected) << cases[i].paid;
        EXPECT_TRUE(rows[i].storage());
        EXPECT_EQ(rows[i].Kind, QStringLiteral("Топливо"));
    }
    // An archived kind stays on its rows.
    db::Query(db(), QStringLiteral("update Расходы set Активно=:N where ID=:ID")).bind("N", no()).bind("ID", fuel).exec();
    EXPECT_EQ(TransExpenseStore(ctx).List(firm, {}).first().Kind, QStringLiteral("Топливо"));
    // Only the repair kind is left: fuel is now inactive, and the kind added with 2 in place of 3
    // is not offered for transport.
    EXPECT_EQ(TransExpenseStore(ctx).Kinds().size(), 1);
}

TEST_P(TransportExpensesTest, TheRightsRefuseWhatTheyDoNotGrant)
{
    // Added while the edit right is still there, because the helper itself goes through Save.
    const int id = add(QDate(2026, 6, 2), false);
    ctx.rights().ACCESS_OPERATION_TRANSEXPEN_EDIT = false;
    ctx.rights().ACCESS_OPERATION_TRANSEXPEN_DEL = false;
    TransExpense e = *TransExpenseStore(ctx).Load(id);
    e.Title = QStringLiteral("Другое");
    EXPECT_TRUE(TransExpenseStore(ctx).Save(e));
    EXPECT_TRUE(TransExpenseStore(ctx).Delete(id, e.Title));
    EXPECT_EQ(cell(QStringLiteral("ТрансРасход"), QStringLiteral("Наименование"), id).toString(), QStringLiteral("Дизель"));
    // A firm outside the user's scope is refused.
    ctx.rights().ACCESS_OPERATION_TRANSEXPEN_EDIT = true;
    // The edit right is back, so a refusal can now come only from the firm, which is not in this
    // list.
    ctx.session().UserFirmList = QString::number(other);
    EXPECT_TRUE(TransExpenseStore(ctx).Save(e));
}

TEST_P(TransportExpensesTest, AnExpenseDeletedOnAnotherWorkstationIsNotSavedIntoNothing)
{
    const int id = add(QDate(2026, 6, 2), false);
    TransExpense e = *TransExpenseStore(ctx).Load(id);
    // A title of its own makes a wrongly written audit entry recognisable in the last check.
    e.Title = QStringLiteral("Дизель летний");
    // Another workstation deletes the expense while its card is open.
    ASSERT_FALSE(TransExpenseStore(ctx).Delete(id, QStringLiteral("Дизель")));
    const Refusal r = TransExpenseStore(ctx).Save(e);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Транспортный расход <b>удален</b> другим пользователем.");
    // The ID is kept and the list stays empty: a save with a known ID does not turn into an insert
    // when its row is gone.
    EXPECT_EQ(e.ID, id);
    EXPECT_TRUE(ids(firm).isEmpty());
    EXPECT_FALSE(logActions().contains("Редактирование транспортного расхода Дизель летний"));
}
