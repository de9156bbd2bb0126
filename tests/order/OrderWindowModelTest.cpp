// The order window's model on both databases: a stored order shown exactly
// as stored and saved back unchanged without a write, a change stored alone,
// duplicates and preorders that never hold another order's ID, the open-order
// marks of each window, the revenue limit, the notes edited without the
// window, two workstations at one order, the user's scope.
#include "OrderTestSupport.h"
#include "order/OpenOrderMarks.h"
#include "order/OrderOwnRate.h"
#include "order/OrderPages.h"
#include "order/OrderWindowModel.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"

using namespace kv;
using kv::test::OrderDbTest;

// Exercises the model behind the order window against real databases: it is filled from a stored
// order or preorder, changed through its fields and handlers, stored, and then compared with the
// rows in the tables. The usual path is fill, settle, change a field of the record, call the
// matching handler so that the sums follow, and store; the model's baseline decides whether there
// is anything to write. Tests that change reference tables reload the caches where the model reads
// names from them, and they set rights and options before filling the model. Row snapshots and the
// count of log entries show what a save touched, and UseNow shows which windows are still open.
class OrderWindowModelTest : public OrderDbTest {
public:
    // The base class has to set up the context first; the session then becomes user 1, whose
    // orders and marks the tests treat as their own.
    void SetUp() override
    {
        OrderDbTest::SetUp();
        prepare(ctx, 1);
    }
    // Brings any context into a usable state, the fixture's own as well as a second workstation's.
    // Each has its own session, rights and caches, so all of them must be filled per context,
    // after its database is open.
    void prepare(AppContext& c, int user)
    {
        c.session().UserID = user;
        test::GrantAllRights(c.rights());
        // The deleter does nothing because the dialogs are a member of the fixture. An ordinary
        // shared_ptr would delete them when the context goes.
        c.setMessages(std::shared_ptr<UserMessages>(&dialogs, [](UserMessages*) {}));
        LoadFirmList(c.db(), c.session(), false, c.caches());
        LoadFinances(c.db(), QStringLiteral("руб."), c.caches());
    }
    // A stored sample order (its number typed, as the samples are).
    int storedOrder(int n = 1, const QDateTime& start = QDateTime(QDate(2024, 5, 20), QTime(9, 0)))
    {
        OrderRecord r = samples->order(n, start);
        // The number field counts as not shown, so the order is known by its ID; the test of the
        // notes expects that ID in the caption.
        r.OrderNumberShown = false;
        stored(r);
        return r.ID;
    }
    // Only creates the model. The caller chooses between FillStored and FillPreorder and has to
    // call Settle afterwards.
    std::unique_ptr<OrderWindowModel> model(OrderWindowMode mode, AppContext& c)
    {
        return std::make_unique<OrderWindowModel>(c, mode, dialogs);
    }
    // Fills and settles in one go, after which the record and its baseline hold the same content.
    // Tests that count changes rely on that starting point.
    std::unique_ptr<OrderWindowModel> opened(int id, OrderWindowMode mode = OrderWindowMode::StoredOrder,
                                             DuplicateKeys keys = {})
    {
        auto m = model(mode, ctx);
        // EXPECT and not ASSERT, since GoogleTest allows ASSERT only in functions that return
        // nothing.
        EXPECT_TRUE(m->FillStored(id, keys));
        m->Settle();
        return m;
    }
    // Every column of the order's rows as text.
    QStringList rowsOf(const QString& table, const QString& key, int id, const QStringList& except = {})
    {
        // Table and key are put into the text because SQL cannot bind names; only the ID is a
        // parameter. Sorting by ID keeps two snapshots comparable.
        db::Query q(ctx.db(), QStringLiteral("select * from %1 where %2=:ID order by ID").arg(table, key));
        q.bind(QStringLiteral("ID"), id).open();
        QStringList l;
        for (; !q.eof(); q.next())
            for (const QString& f : q.fieldNames())
                if (!except.contains(f))
                    l << f + u'=' + (q.isNull(f) ? QStringLiteral("(null)") : q.value(f).toString());
        return l;
    }
    // Covers the order's own row and its rows in seven dependent tables. The exceptions apply to
    // the own row only.
    QStringList orderRows(int id, const QStringList& except = {})
    {
        return rowsOf(QStringLiteral("Заказы"), QStringLiteral("ID"), id, except) +
               rowsOf(QStringLiteral("Оплата"), QStringLiteral("Заказ_ID"), id) +
               rowsOf(QStringLiteral("Инфо"), QStringLiteral("Заказ_ID"), id) +
               rowsOf(QStringLiteral("Расходные"), QStringLiteral("Заказ_ID"), id) +
               rowsOf(QStringLiteral("УчетУслуг"), QStringLiteral("Заказ_ID"), id) +
               rowsOf(QStringLiteral("Грузчики"), QStringLiteral("Заказ_ID"), id) +
               rowsOf(QStringLiteral("Доставлены"), QStringLiteral("Заказ_ID"), id) +
               rowsOf(QStringLiteral("BusyInfo"), QStringLiteral("Order_ID"), id);
    }
    // A save that has nothing to write must not leave a log entry either, so tests take this count
    // before and after.
    qlonglong audit() { return scalar(QStringLiteral("select count(*) from Протокол")); }
    // A second context with its own connection to the same database stands for another computer.
    // The caller owns it, and models built on it must not outlive it.
    std::unique_ptr<AppContext> workstation(int user)
    {
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        // The clock is shared, so both workstations agree on today and on the age of a mark.
        c->setClock(clock);
        prepare(*c, user);
        return c;
    }
    DiskOrderFileStore& store() { return *files; }
};

TEST_P(OrderWindowModelTest, AStoredOrderIsShownAsStoredAndSavedBackUnchangedWithoutAWrite)
{
    const int id = storedOrder();
    // Seconds in the period, a typed sum that holds its expenses.
    exec(QStringLiteral("update Заказы set НачалоЗаказа=:Н where ID=:ID"),
         {{QStringLiteral("Н"), QDateTime(QDate(2024, 5, 20), QTime(9, 0, 37))}, {QStringLiteral("ID"), id}});
    OrderRecord direct;
    // Loaded without the window, this record gives the values the window has to show.
    ASSERT_TRUE(LoadOrderRecord(ctx, id, direct, options));
    // Taken after the seconds were written, so the snapshot holds 09:00:37.
    const QStringList before = orderRows(id);

    auto m = opened(id);
    EXPECT_TRUE(SameOrderContent(m->record, m->baseline));
    // The 37 seconds have to survive opening. Rounding to minutes would make the untouched order
    // look changed.
    EXPECT_EQ(m->record.Start, direct.Start);
    EXPECT_EQ(m->record.Summ, direct.Summ);
    EXPECT_EQ(m->record.WorkerMoney, direct.WorkerMoney);
    EXPECT_EQ(m->record.Profit, direct.Profit);
    EXPECT_EQ(m->record.KM, direct.KM);
    EXPECT_FALSE(m->viewOnly());
    // Counted once the window is open, so that only the save itself is measured.
    const qlonglong logged = audit();

    const OrderWindowModel::StoreOutcome out = m->Store(false, store());
    // Unchanged is reported as its own outcome: nothing was stored, yet nothing was refused.
    EXPECT_TRUE(out.unchanged);
    EXPECT_FALSE(out.stored);
    EXPECT_EQ(orderRows(id), before);
    EXPECT_EQ(audit(), logged);
}

TEST_P(OrderWindowModelTest, AChangeIsStoredAndNothingElseMoves)
{
    const int id = storedOrder(3);
    // These two columns are expected to move and are checked on their own further down.
    const QStringList before = orderRows(id, {QStringLiteral("Заметки"), QStringLiteral("Версия")});
    auto m = opened(id);
    // Line breaks and "; " as typed.
    m->record.Comment = QStringLiteral("первая; строка\nвторая строка");
    const OrderWindowModel::StoreOutcome out = m->Store(true, store());
    ASSERT_TRUE(out.stored) << dialogs.lastText().toStdString();
    db::Query q(ctx.db(), QStringLiteral("select Заметки from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    EXPECT_EQ(q.str(QStringLiteral("Заметки")), QStringLiteral("первая; строка\nвторая строка"));
    // The document kinds the order had no row of get theirs; the rest is as it was.
    QStringList after = orderRows(id, {QStringLiteral("Заметки"), QStringLiteral("Версия")});
    QStringList earlier = before;
    // The snapshot is a flat list that no longer tells which table a line came from, so the
    // document rows are filtered out by the names of their columns.
    auto withoutDocuments = [](QStringList l) {
        l.erase(std::remove_if(l.begin(), l.end(), [](const QString& s) { return s.startsWith(u"ВидДок_ID") || s.startsWith(u"НомерДокумента") || s.startsWith(u"Комментарий") || s.startsWith(u"Доставлен") || s.startsWith(u"ДатаДоставки"); }), l.end());
        return l;
    };
    // Both sides go through the filter, since the order may have had some document rows before.
    EXPECT_EQ(withoutDocuments(after), withoutDocuments(earlier));
    // The save moved the stored version on by one.
    EXPECT_EQ(scalar(QStringLiteral("select Версия from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    // Stored again: unchanged now.
    EXPECT_TRUE(m->Store(true, store()).unchanged);
    // A further change in the same window is its own save, not another's.
    m->record.Comment = QStringLiteral("третья строка");
    // The window has to take over the version it wrote itself. If it kept the one it had read, its
    // second save would look like a conflict with another user.
    ASSERT_TRUE(m->Store(true, store()).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select Версия from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 2);
}

TEST_P(OrderWindowModelTest, RecalculatingALoadedOrderTwiceKeepsItsSums)
{
    const int id = storedOrder(4);
    auto m = opened(id);
    // The first recalculation sets the figures to compare with. The point is that repeating it
    // adds nothing, not that it equals the stored sums.
    m->PeriodChanged();
    const Money summ = m->record.Summ, worker = m->record.WorkerMoney;
    m->PeriodChanged();
    // Pricing from the tariff is mixed in, as it must not count expenses or services a second time
    // either.
    m->CalcByTariffs();
    m->PeriodChanged();
    EXPECT_EQ(m->record.Summ, summ);
    EXPECT_EQ(m->record.WorkerMoney, worker);
}

TEST_P(OrderWindowModelTest, TheOrdersFirmBringsItsClientFormulasAndThePerformersFirm)
{
    exec(QStringLiteral("insert into Фирмы (Firm, Active) values ('Вторая фирма', :A)"), {{QStringLiteral("A"), yes()}});
    // The keys of the formulas end with the firm's ID, so it is needed as text.
    const QString second = QString::number(idOf(QStringLiteral("Фирмы"), QStringLiteral("Firm"), QStringLiteral("Вторая фирма")));
    // Each firm its own rules: the second one doubles the client's sum.
    const QList<QPair<QString, QString>> formulas = {{QStringLiteral("CommonRules"), QStringLiteral("0")},
                                                     {QStringLiteral("Client_Cash_") + second, QStringLiteral("Сумма*2")},
                                                     {QStringLiteral("Client_Cashless_") + second, QStringLiteral("Сумма*2")}};
    // The rules shared by all firms are switched off with CommonRules set to 0; after that each
    // firm is priced by the formula under its own key.
    for (const auto& [key, formula] : formulas) {
        // A key may exist already, and a second row with the same one must not come about.
        exec(QStringLiteral("delete from Формулы where ID=:K"), {{QStringLiteral("K"), key}});
        exec(QStringLiteral("insert into Формулы (ID, Formula) values (:K, :F)"),
             {{QStringLiteral("K"), key}, {QStringLiteral("F"), formula}});
    }
    // The list was read in SetUp, before the second firm existed.
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    // The sum counted from the tariff's rent, not typed.
    exec(QStringLiteral("update Тарифы set Аренда=500"));
    // Opened after the rent of the tariffs was set, so the model starts with the new figure.
    auto m = opened(storedOrder(4));
    m->CalcByTariffs();
    const Money own = m->record.Summ;
    // Twice nothing is nothing; a sum of 0 would let the comparison below pass without proving
    // anything.
    ASSERT_NE(own, Money());

    m->record.Firm = QStringLiteral("Вторая фирма");
    // Setting the field alone is not enough. The handler takes the performer's firm along and
    // selects the formulas.
    m->FirmChanged();
    EXPECT_EQ(m->record.WRK_Firm, QStringLiteral("Вторая фирма"));
    m->CalcByTariffs();
    // The formula "Сумма*2" is applied to the freshly counted sum, not to the one shown before.
    EXPECT_EQ(m->record.Summ, own + own);

    m->record.Firm = QStringLiteral("Наша фирма");
    m->FirmChanged();
    EXPECT_EQ(m->record.WRK_Firm, QStringLiteral("Наша фирма"));
    m->CalcByTariffs();
    // Going back gives the first sum again, so the doubling did not stay behind in any field.
    EXPECT_EQ(m->record.Summ, own);
}

// A copy must never write to its source. The test therefore follows the IDs, the number, the
// dates, the payment and the open mark through filling, saving and closing.
TEST_P(OrderWindowModelTest, ADuplicateHoldsNoIdOfTheOrderItCopies)
{
    const int id = storedOrder(5, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    exec(QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:Д where Заказ_ID=:ID"),
         {{QStringLiteral("Да"), yes()}, {QStringLiteral("Д"), QDateTime(QDate(2024, 5, 11), QTime())}, {QStringLiteral("ID"), id}});
    // A number typed while typed numbers were on.
    exec(QStringLiteral("update Заказы set OrderNum='77', CltNum='К-5' where ID=:ID"), {{QStringLiteral("ID"), id}});
    const QStringList source = orderRows(id);
    // Marks the source as open, as if a window of it were on the screen.
    UseNow(ctx, id);

    auto m = opened(id, OrderWindowMode::Duplicate);
    EXPECT_EQ(m->record.ID, 0);
    // The source is remembered apart from the record's own ID, which is 0 until the first save.
    EXPECT_EQ(m->sourceOrderId, id);
    // The number fields are as the settings have them: off, so the copy
    // takes no number of the series.
    EXPECT_TRUE(m->record.OrderNumber.isEmpty());
    EXPECT_TRUE(m->record.ClientOrder.isEmpty());
    EXPECT_FALSE(m->record.OrderNumberShown);
    EXPECT_FALSE(m->record.ClientOrderShown);
    // The source is paid, but a payment belongs to that one order.
    EXPECT_FALSE(m->record.ClientPayment.on);
    // The start moves from 10.05 to today, 15.05, and keeps its time of day.
    EXPECT_EQ(m->record.Start.date(), QDate(2024, 5, 15));
    EXPECT_EQ(m->record.Start.time(), QTime(9, 0));
    EXPECT_TRUE(m->record.Files.isEmpty());
    for (const OrderInfoRow& row : m->record.Info)
        EXPECT_EQ(row.rowId, 0);
    EXPECT_TRUE(m->record.Expenses.isEmpty());  // "Копирование расходов" is off, Shift not held

    // Ctrl keeps the dates; Shift copies the expenses. With typed numbers
    // on, the copy's empty number field takes the next number at its save.
    ctx.options().system.ManualOrderNumber = true;
    // The option is only on while this model is filled. The choice stays in the record as
    // OrderNumberShown and still takes effect at the save, after the option was switched off
    // again.
    auto kept = opened(id, OrderWindowMode::Duplicate, {true, true});
    ctx.options().system.ManualOrderNumber = false;
    EXPECT_EQ(kept->record.Start.date(), QDate(2024, 5, 10));
    EXPECT_FALSE(kept->record.Expenses.isEmpty());
    EXPECT_TRUE(kept->record.OrderNumber.isEmpty());
    EXPECT_TRUE(kept->record.OrderNumberShown);

    const OrderWindowModel::StoreOutcome out = m->Store(true, store());
    ASSERT_TRUE(out.stored) << dialogs.lastText().toStdString();
    EXPECT_NE(m->record.ID, id);
    // From the first save on the window is that of a stored order, so a second save changes the
    // row and does not add another.
    EXPECT_EQ(m->mode, OrderWindowMode::StoredOrder);
    // Gives both numbers separated by a slash; an empty one leaves nothing on its side.
    auto numbers = [&](int order) -> QString {
        db::Query q(ctx.db(), QStringLiteral("select OrderNum, CltNum from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), order).open();
        return q.str(QStringLiteral("OrderNum")) + u'/' + q.str(QStringLiteral("CltNum"));
    };
    EXPECT_EQ(numbers(m->record.ID), QStringLiteral("/"));
    ASSERT_TRUE(kept->Store(true, store()).stored) << dialogs.lastText().toStdString();
    // The number typed with the source was 77, so the next one is 78. The client's number is not
    // continued.
    EXPECT_EQ(numbers(kept->record.ID), QStringLiteral("78/"));
    // The source is untouched, its open mark too, even when the copy closes.
    m->Closed();
    // The copies leave only with marks of their own. The source's mark was made outside them and
    // has to stay.
    kept->Closed();
    EXPECT_EQ(orderRows(id), source);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
}

// Information positions with known codes and the contact fields of a preorder stand for the same
// thing, and the contacts have to survive the way there and back.
TEST_P(OrderWindowModelTest, PreordersAndOrdersTurnIntoEachOtherWithTheirContacts)
{
    OrderRecord r = samples->order(6, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    stored(r);
    const int id = r.ID;
    // The position is looked up by its code because its ID depends on the content of the reference
    // table.
    auto setInfo = [&](const QString& code, const QString& value) {
        exec(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:З, (select ID from ИнфоПозиции where ИнфоКод=:К), :В)"),
             {{QStringLiteral("З"), id}, {QStringLiteral("К"), code}, {QStringLiteral("В"), value}});
    };
    // Clears the values the sample brought along, so that the three set next are the only ones.
    exec(QStringLiteral("delete from Инфо where Заказ_ID=:З"), {{QStringLiteral("З"), id}});
    setInfo(QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), QStringLiteral("Иванов"));
    setInfo(QStringLiteral("$ПОГРУЗКА_ТЕЛ$"), QStringLiteral("+7 900 000-00-01"));
    setInfo(QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), QStringLiteral("Петров"));
    UseNow(ctx, id);

    // A preorder made from the order.
    auto p = opened(id, OrderWindowMode::PreorderFromOrder);
    EXPECT_EQ(p->record.ID, 0);
    // Draft mode is what makes the save go to the preorders instead of the orders.
    EXPECT_TRUE(p->record.DraftMode);
    // The contact came from an information position and now stands in a field of its own.
    EXPECT_EQ(p->record.LoadFace, QStringLiteral("Иванов"));
    EXPECT_EQ(p->record.LoadFacePhone, QStringLiteral("+7 900 000-00-01"));
    EXPECT_EQ(p->record.UnloadFace, QStringLiteral("Петров"));
    EXPECT_EQ(p->record.DraftSumm, p->record.Summ.toDouble());
    ASSERT_TRUE(p->Store(true, store()).stored) << dialogs.lastText().toStdString();
    // From here on this is a key of Предзаказы, not of Заказы. The two must not be mixed, even if
    // the numbers happen to be equal.
    const int preorder = p->record.ID;
    EXPECT_GT(preorder, 0);
    p->Closed();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    // Changed directly in the table, so the next model proves that it reads the notes of the
    // preorder and not those of the first order.
    exec(QStringLiteral("update Предзаказы set Заметки='свои заметки' where ID=:ID"), {{QStringLiteral("ID"), preorder}});

    // An order made from it: the contacts into the positions of their codes.
    auto o = model(OrderWindowMode::NewFromPreorder, ctx);
    ASSERT_TRUE(o->FillPreorder(preorder));
    o->Settle();
    EXPECT_EQ(o->record.ID, 0);
    // The new order keeps the link to its preorder; the save uses it to enter the order there.
    EXPECT_EQ(o->record.Preorder_ID, preorder);
    // Collected by code, because the order of the rows says nothing about their meaning.
    QHash<QString, QString> values;
    for (const OrderInfoRow& row : o->record.Info)
        values.insert(row.code, row.value);
    EXPECT_EQ(values.value(QStringLiteral("$ПОГРУЗКА_ЛИЦО$")), QStringLiteral("Иванов"));
    EXPECT_EQ(values.value(QStringLiteral("$РАЗГРУЗКА_ЛИЦО$")), QStringLiteral("Петров"));
    EXPECT_EQ(o->record.Comment, QStringLiteral("свои заметки"));

    // Without the information positions the contacts follow the preorder's notes.
    ctx.rights().FIELD_INFO.View = false;
    auto hidden = model(OrderWindowMode::NewFromPreorder, ctx);
    ASSERT_TRUE(hidden->FillPreorder(preorder));
    // Without the right to see the positions the contacts would be lost, so they are written out
    // as text, name first and phone after the dash. No phone was given for unloading, and its line
    // ends after the dash.
    EXPECT_EQ(hidden->record.Comment,
              QStringLiteral("свои заметки\nЗагрузка: Иванов — +7 900 000-00-01\nРазгрузка: Петров — "));
    // Put back before the save below, which should again work with visible positions.
    ctx.rights().FIELD_INFO.View = true;

    // Taken over from the first order so that the required fields of the checks are filled.
    o->record.WorkerName = r.WorkerName;
    o->record.OrderSourceCombo = r.OrderSourceCombo;
    const OrderWindowModel::StoreOutcome out = o->Store(false, store());
    ASSERT_TRUE(out.stored) << dialogs.lastText().toStdString();
    // The save writes back to the preorder, which now names the order made from it.
    EXPECT_EQ(scalar(QStringLiteral("select Заказ_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), preorder}}),
              o->record.ID);
}

TEST_P(OrderWindowModelTest, AnOrderMadeFromAPreorderStartsWithTheDefaultStatus)
{
    ctx.options().system.UseOrderState = true;
    // Every default is removed first, so exactly one status can be chosen afterwards.
    exec(QStringLiteral("update Состояния set Умолчание=:Нет"), {{QStringLiteral("Нет"), no()}});
    exec(QStringLiteral("update Состояния set Умолчание=:Да where Состояние='Назначен'"), {{QStringLiteral("Да"), yes()}});
    // The states are read through the caches, which still hold the old default.
    LoadOrderStates(ctx.db(), ctx.caches());
    const int assigned = idOf(QStringLiteral("Состояния"), QStringLiteral("Состояние"), QStringLiteral("Назначен"));
    // A status that is not found would make the last comparison meaningless.
    ASSERT_GT(assigned, 0);

    OrderRecord r = samples->order(8, QDateTime(QDate(2024, 5, 21), QTime(10, 0)));
    r.OrderNumberShown = false;
    stored(r);
    auto p = opened(r.ID, OrderWindowMode::PreorderFromOrder);
    ASSERT_TRUE(p->Store(false, store()).stored) << dialogs.lastText().toStdString();
    const int preorder = p->record.ID;

    // A new order, as one made without a preorder: the default status chosen.
    auto o = model(OrderWindowMode::NewFromPreorder, ctx);
    ASSERT_TRUE(o->FillPreorder(preorder));
    o->Settle();
    // The status comes from the reference table, as a preorder brings none of its own into the
    // order.
    EXPECT_EQ(o->record.OrderState, QStringLiteral("Назначен"));
    o->record.WorkerName = r.WorkerName;
    o->record.OrderSourceCombo = r.OrderSourceCombo;
    ASSERT_TRUE(o->Store(false, store()).stored) << dialogs.lastText().toStdString();
    // The row holds the status by ID, not by the name shown in the window.
    EXPECT_EQ(scalar(QStringLiteral("select Состояние_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), o->record.ID}}),
              assigned);
}

// A mark stands for a window, not for a user. Both windows here belong to the same user and order,
// so removing by those two alone would take both marks away.
TEST_P(OrderWindowModelTest, EachWindowRemovesOnlyItsOwnOpenMark)
{
    const int id = storedOrder(7);
    auto first = opened(id);
    auto second = opened(id);
    first->MarkOpen();
    second->MarkOpen();
    // Counts again at each call, so the same check can follow every step.
    auto count = [&] { return scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), id}}); };
    EXPECT_EQ(count(), 2);
    first->Closed();
    EXPECT_EQ(count(), 1);
    second->Closed();
    EXPECT_EQ(count(), 0);
    // A new order stored with "Записать" is marked once, however often it is written.
    auto fresh = model(OrderWindowMode::Duplicate, ctx);
    // The copy is filled from the first order, whose windows are closed by now. Any mark found
    // later is the copy's own.
    ASSERT_TRUE(fresh->FillStored(id));
    fresh->Settle();
    // No mark was requested for this window. The first save sets it, because only then is there an
    // ID to mark.
    ASSERT_TRUE(fresh->Store(true, store()).stored);
    fresh->record.Comment = QStringLiteral("еще");
    // The second save finds the window marked and adds nothing.
    ASSERT_TRUE(fresh->Store(true, store()).stored);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow where Order_ID=:ID"), {{QStringLiteral("ID"), fresh->record.ID}}), 1);
    fresh->Closed();
    // Counted over all orders, so a mark left under the wrong ID would be noticed as well.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow")), 0);
}

// Each sample is worth about 10000, so with a limit of 15000 one order that counts stays below it
// and two reach it.
TEST_P(OrderWindowModelTest, TheRevenueLimitCountsTheUsersOwnOrdersOfTheMonth)
{
    ctx.session().SumMonLimit = 15000;
    const int mine = storedOrder(8, QDateTime(QDate(2024, 5, 3), QTime(9, 0)));
    EXPECT_FALSE(MonthlyRevenueReached(ctx));  // about 10 000
    // Another user's orders and last month's do not count.
    const int other = storedOrder(9, QDateTime(QDate(2024, 5, 4), QTime(9, 0)));
    // Creator_ID decides whose order it is. Before this update both orders were the user's own.
    exec(QStringLiteral("update Заказы set Creator_ID=2 where ID=:ID"), {{QStringLiteral("ID"), other}});
    // The last day of April is the nearest day outside the month.
    storedOrder(10, QDateTime(QDate(2024, 4, 30), QTime(9, 0)));
    EXPECT_FALSE(MonthlyRevenueReached(ctx));
    // The last day of May still counts although today is the 15th, so the whole month is taken and
    // not only the days up to now.
    storedOrder(11, QDateTime(QDate(2024, 5, 31), QTime(9, 0)));
    EXPECT_TRUE(MonthlyRevenueReached(ctx));
    // Nothing in the trash counts.
    exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID=:ID"), {{QStringLiteral("ID"), mine}});
    // One of the two counted orders went into the trash, and the sum falls back below the limit.
    EXPECT_FALSE(MonthlyRevenueReached(ctx));
    ctx.session().SumMonLimit = 0;
    // A limit of 0 means that there is none, not that nothing may be earned.
    EXPECT_FALSE(MonthlyRevenueReached(ctx));
}

// The notes can be changed from a list without opening the window. The same rights and locks have
// to hold there, and the text must come back exactly as typed.
TEST_P(OrderWindowModelTest, NotesWithoutTheWindowKeepTheirTextAndTheOrdersLocks)
{
    const int id = storedOrder(12);
    const std::optional<OrderNotes> notes = ReadOrderNotes(ctx.db(), id);
    // The result is optional and empty when there is no such order, so it has to be tested before
    // use.
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->caption, QStringLiteral("Заказ № %1").arg(id));
    // An empty text means that nothing stands in the way.
    EXPECT_EQ(OrderNotesRefusal(ctx, id), QString());
    const QString text = QStringLiteral("звонить; после обеда\nвторой этаж");
    const qlonglong logged = audit();
    // Old and new text are the same, so nothing is written and no entry is logged.
    EXPECT_FALSE(StoreOrderNotes(ctx, id, notes->text, notes->text));
    EXPECT_EQ(audit(), logged);
    EXPECT_TRUE(StoreOrderNotes(ctx, id, notes->text, text));
    EXPECT_EQ(ReadOrderNotes(ctx.db(), id)->text, text);
    // The change of the notes is logged with exactly one entry.
    EXPECT_EQ(audit(), logged + 1);

    ctx.rights().FIELD_MEMO.Change = false;
    // Refused for want of the right to change the notes.
    EXPECT_FALSE(OrderNotesRefusal(ctx, id).isEmpty());
    ctx.rights().FIELD_MEMO.Change = true;
    exec(QStringLiteral("update Заказы set CloseOrder=:Да where ID=:ID"), {{QStringLiteral("Да"), yes()}, {QStringLiteral("ID"), id}});
    // The right is back, so this refusal comes from the closed order alone.
    EXPECT_FALSE(OrderNotesRefusal(ctx, id).isEmpty());

    // An order deleted on another workstation meanwhile takes nothing.
    exec(QStringLiteral("delete from Заказы where ID=:ID"), {{QStringLiteral("ID"), id}});
    // Filled only when the save fails and the caller passed a place for it.
    Refusal gone;
    // The old text is handed in as well. Here there is no row left to change, and the call reports
    // that instead of quietly doing nothing.
    EXPECT_FALSE(StoreOrderNotes(ctx, id, text, QStringLiteral("поздно"), &gone));
    EXPECT_EQ(gone.title, "Ошибка сохранения");
    EXPECT_EQ(gone.html, "Заказ <b>удален</b> другим пользователем.");
    // The failed attempt leaves no trace in the log.
    EXPECT_EQ(audit(), logged + 1);
}

// Goes through three stages: both have the order open, one archives it, and the other tries to
// save what it read before. Marks, the version and the rights each stop it in turn.
TEST_P(OrderWindowModelTest, TwoWorkstationsAtOneOrderKeepTheLockRules)
{
    const int id = storedOrder(13);
    db::Query u(ctx.db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values ('Петров П.П.', 'petrov', :Да)"));
    u.bind(QStringLiteral("Да"), yes()).exec();
    auto b = workstation(int(u.lastInsertId()));
    // Set before the window is filled. An order not yet archived can still be edited without this
    // right.
    b->rights().ACCESS_ORDER_CHANGE = false;

    auto mineWindow = opened(id);
    mineWindow->MarkOpen();
    // Works on the context of the second workstation but reports to the same dialogs, so these
    // have to be cleared between the steps.
    auto theirs = std::make_unique<OrderWindowModel>(*b, OrderWindowMode::StoredOrder, dialogs);
    ASSERT_TRUE(theirs->FillStored(id));
    theirs->Settle();
    // Both windows are marked now, each by a different user.
    theirs->MarkOpen();
    EXPECT_FALSE(theirs->viewOnly());

    // This workstation archives the order.
    mineWindow->record.GoToDone = true;
    // The window here stays open after the save, so its mark is still there for the other one to
    // find.
    ASSERT_TRUE(mineWindow->Store(true, store()).stored) << dialogs.lastText().toStdString();

    // The other one, opened before, is asked about the order open here and
    // stores nothing when it answers "Нет".
    dialogs.clear();
    dialogs.defaultAnswer = false;
    // Without a change the save would end as unchanged and never reach the question.
    theirs->record.Comment = QStringLiteral("с другого места");
    EXPECT_FALSE(theirs->Store(false, store()).stored);
    EXPECT_TRUE(dialogs.titles().contains(QStringLiteral("Одновременный доступ"))) << dialogs.titles().join(u',').toStdString();
    dialogs.clear();
    // Answering "Да" does not store it either: it was read before this
    // workstation's save, and storing it would undo that save.
    dialogs.defaultAnswer = true;
    // Taken after the archiving; these are the rows the late save must not touch.
    const QStringList archived = orderRows(id);
    // Yes passes the question about the open window, but the stored version has moved on since the
    // other window read it. That comparison does not depend on any answer.
    EXPECT_FALSE(theirs->Store(false, store()).stored);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("изменен другим пользователем"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(orderRows(id), archived);
    dialogs.clear();

    // Opened again there, without ACCESS_ORDER_CHANGE, the archived order is view only.
    auto again = std::make_unique<OrderWindowModel>(*b, OrderWindowMode::StoredOrder, dialogs);
    ASSERT_TRUE(again->FillStored(id));
    again->Settle();
    // Now the archived state is read together with the missing right, and the two make the window
    // view only.
    EXPECT_TRUE(again->viewOnly());
    const QStringList before = orderRows(id);
    again->record.Comment = QStringLiteral("никак");
    // The model itself refuses to store, so the lock does not rest on disabled fields alone.
    EXPECT_FALSE(again->Store(false, store()).stored);
    EXPECT_EQ(orderRows(id), before);
    theirs->Closed();
    again->Closed();
    mineWindow->Closed();
    // Three windows were closed, and none of them left a mark behind.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseNow")), 0);
}

TEST_P(OrderWindowModelTest, OnlyOrdersOfTheUsersScopeOpen)
{
    const int id = storedOrder(14);
    EXPECT_TRUE(OrderInUserScope(ctx, id));
    // The scope is a piece of SQL added to the condition. It allows only the orders created by
    // user 2, while this one belongs to user 1.
    ctx.session().UserGroup = QStringLiteral("and (Creator_ID in (2))");
    EXPECT_FALSE(OrderInUserScope(ctx, id));
    ctx.session().UserGroup.clear();
    // With the scope empty again every existing order is allowed, but an ID without a row is still
    // refused.
    EXPECT_FALSE(OrderInUserScope(ctx, id + 1000));
}

// The panel works from the date of the context's clock, so all expected days can be written down
// beforehand.
TEST_P(OrderWindowModelTest, TheDueDateAndTheDebtsOfThePaymentPanel)
{
    const int id = storedOrder(15);
    // A part payment leaves the order in debt, which the label has to say.
    exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум) values (:ID, 1000)"), {{QStringLiteral("ID"), id}});
    auto m = opened(id);
    const OrderPricing::DebtLabels debts = m->DebtLabels();
    EXPECT_TRUE(debts.client.contains(QStringLiteral("долг"))) << debts.client.toStdString();
    // Paid: no debt; the day is today.
    m->PaymentClicked(PaySide::Client, true, {});
    // The click enters the day itself. No rate function is passed, as the order is not in a
    // foreign currency.
    EXPECT_EQ(m->record.ClientPayment.date, QDate(2024, 5, 15));
    EXPECT_TRUE(m->DebtLabels().client.isEmpty());
    // "Срок": the default term in working days from today (Wednesday + 3).
    m->DueClicked(PaySide::Client, true);
    EXPECT_TRUE(m->record.ClientPaymentLimit.on);
    // From Wednesday 15.05 the three working days are Thursday, Friday and Monday, because the
    // weekend of 18 and 19 May is left out.
    EXPECT_EQ(m->record.ClientPaymentLimit.date, QDate(2024, 5, 20));
}

// The rate is asked for by a function handed to the model, which here takes the place of the
// dialog and counts its calls.
TEST_P(OrderWindowModelTest, AForeignSumPaidIsConvertedAtTheDaysRateOnce)
{
    exec(QStringLiteral("insert into Валюты (Валюта, Код) values ('Евро', 'EUR')"));
    // Makes the new currency known to the list from which its number is worked out.
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    const int id = storedOrder(16);
    auto m = opened(id);
    // Currencies are numbered from 1 in the order of the list, so the position gets one added.
    m->record.Currency_ID = int(ctx.caches().CurrencyList.indexOf(QStringLiteral("Евро"))) + 1;
    // A currency not found would give 0 (position -1 plus one), and the first in the list would
    // give 1. Neither would be the one just added.
    ASSERT_GT(m->record.Currency_ID, 1);
    m->record.CurrencyType = QStringLiteral("Евро");
    m->record.ClientCurrency = 100;
    // The fields are set first; the handler then brings the rest of the record in line with them.
    m->CurrencyChanged();
    int asked = 0;
    const OrderWindowModel::RateOfDay rate = [&](const QString& currency, const QDate& day) -> std::optional<double> {
        // Counted at the very start, so a rate already known would count as a call too.
        ++asked;
        QString code;
        if (auto known = KnownCurrencyRate(ctx.db(), currency, day, &code))
            return known;
        EXPECT_EQ(code, QStringLiteral("EUR"));
        // Stored for its day, so that a later request for the same day could be answered from the
        // table.
        StoreCurrencyRate(ctx.db(), currency, day, 98.5);
        return 98.5;
    };
    m->PaymentClicked(PaySide::Client, true, rate);
    // 100 at a rate of 98.5 makes 9850.
    EXPECT_EQ(m->record.Summ, Money::fromDouble(9850));
    m->record.FixClientMoney = true;
    m->record.ClientCurrency = 200;
    // 200 would make 19700, but the fixed sum is left alone and no rate is asked for.
    m->PaymentClicked(PaySide::Client, true, rate);
    EXPECT_EQ(m->record.Summ, Money::fromDouble(9850));  // frozen
    EXPECT_EQ(asked, 1);
}

// The grid shows more rows than the order has: every active service and those the order took
// before. Only rows with something in them may reach the table, and the others must not count as a
// change.
TEST_P(OrderWindowModelTest, TheServicesGridListsEveryActiveServiceAndStoresOnlyTheTakenOnes)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    // Removed so that services are the only work priced in this order.
    r.Staff.clear();
    // One stored service that is then made inactive: shown last, kept.
    r.Services = {r.Services.last()};
    ASSERT_EQ(r.Services[0].serviceName, QStringLiteral("Услуга 5"));
    stored(r);
    // Kept for later, when the total has to consist of this one row only.
    const Money inactive = r.Services[0].client;
    ASSERT_NE(inactive, Money());
    exec(QStringLiteral("update Услуги set Активно=:A where Услуга='Услуга 5'"), {{QStringLiteral("A"), no()}});
    // A name that sorts before the others shows that the list follows the names and not the IDs.
    exec(QStringLiteral("insert into Услуги (Услуга, Активно) values ('А-услуга', :A)"), {{QStringLiteral("A"), yes()}});
    const int service2 = idOf(QStringLiteral("Услуги"), QStringLiteral("Услуга"), QStringLiteral("Услуга 2"));
    exec(QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, 150, 100)"),
         {{QStringLiteral("S"), service2},
          {QStringLiteral("T"), idOf(QStringLiteral("ТС"), QStringLiteral("Наименование"), r.AutoType)},
          {QStringLiteral("R"), idOf(QStringLiteral("Тарифы"), QStringLiteral("Тариф"), r.TarifName)}});
    // Counts the rows in the table, in contrast to the rows of the grid.
    const auto rows = [&] {
        return scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}});
    };

    auto m = opened(r.ID);
    QStringList names;
    for (const OrderServiceRow& s : m->record.Services)
        names << s.serviceName;
    // The active services stand in order of their names and the inactive one follows at the end.
    // "Услуга 2" is therefore row 2, counted from 0, which the calls below use.
    ASSERT_EQ(names, QStringList({"А-услуга", "Услуга 1", "Услуга 2", "Услуга 3", "Услуга 4", "Услуга 5"}));
    // The rows added for display belong to both record and baseline.
    EXPECT_FALSE(m->Changed());
    EXPECT_EQ(m->pricing.ServiceClientTotal(), inactive);
    // Not taken yet: the price of the rates, no cost.
    EXPECT_EQ(m->record.Services[2].clientPrice, Money::fromDouble(150));
    // The price is known beforehand, but with a quantity of 0 there is no cost.
    EXPECT_EQ(m->record.Services[2].client, Money());

    // A tick on a quantity of 0 makes it 1; a typed quantity keeps the prices.
    m->ServiceTicked(2, true);
    // Kept so that the next step can be judged by its difference alone.
    const Money once = m->record.Summ;
    EXPECT_EQ(m->record.Services[2].count, 1);
    EXPECT_EQ(m->record.Services[2].client, Money::fromDouble(150));
    EXPECT_EQ(m->record.Services[2].worker, Money::fromDouble(100));
    // Priced anew at the rates, where the inactive one has no price.
    EXPECT_EQ(m->pricing.ServiceClientTotal(), Money::fromDouble(150));
    m->ServiceCountTyped(2, 2.5);
    // 2.5 times the price of 150 is 375.
    EXPECT_EQ(m->record.Services[2].client, Money::fromDouble(375));
    // Up from 150 to 375, so the order's sum grows by 225 and by nothing else.
    EXPECT_EQ(m->record.Summ - once, Money::fromDouble(225));
    // A tick on a quantity already set keeps it.
    m->ServiceTicked(2, false);
    m->ServiceTicked(2, true);
    // Taking the tick away does not clear the quantity, so setting it again has nothing to replace
    // with 1.
    EXPECT_EQ(m->record.Services[2].count, 2.5);
    ASSERT_TRUE(m->Store(false, store()).stored);
    // The grid keeps its six rows after the save, while the table gets two: "Услуга 2" and the
    // inactive service.
    EXPECT_EQ(m->record.Services.size(), 6);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(money(QStringLiteral("select СуммаКлт from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"),
                    {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), service2}}),
              Money::fromDouble(375));

    // Opened again: the same rows; set back to 0, the row goes with the save.
    auto again = opened(r.ID);
    ASSERT_EQ(again->record.Services.size(), 6);
    EXPECT_EQ(again->record.Services[2].count, 2.5);
    // A stored row keeps its price. This protects it from being priced anew when the rates change.
    EXPECT_TRUE(again->record.Services[2].fixPrice);
    EXPECT_EQ(again->record.Services[2].client, Money::fromDouble(375));
    EXPECT_EQ(again->record.Services[2].clientPrice, Money());  // follows from the stored cost
    // The row's key decides between changing and adding at the next save.
    EXPECT_GT(again->record.Services[2].rowId, 0);
    EXPECT_FALSE(again->Changed());
    again->CleanService(QStringLiteral("Услуга 2"));
    EXPECT_EQ(again->record.Services[2].count, 0);
    // The cleaning priced the grid anew, and at the rates the inactive service has no price.
    EXPECT_EQ(again->pricing.ServiceClientTotal(), Money());
    ASSERT_TRUE(again->Store(false, store()).stored);
    EXPECT_EQ(rows(), 1);  // the inactive service's row stays
    // The key is reset with the deleted row, so taking the service again would add a new one and
    // not look for the old.
    EXPECT_EQ(again->record.Services[2].rowId, 0);
}

// Each case changes one thing on which the price of a service depends. The new price has to arrive
// in the grid, in the total and in the table alike.
TEST_P(OrderWindowModelTest, AChangeThatPricesTheServicesAnewShowsAndStoresTheNewPrices)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    // "Услуга 2" taken twice at 100 (80 to the performer), as the order's tariff prices it.
    ASSERT_EQ(r.Services[1].serviceName, QStringLiteral("Услуга 2"));
    ASSERT_EQ(r.Services[1].count, 2);
    // Twice 100; the rate entered below repeats this price, so the cases start from the same
    // figure.
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    const int service = r.Services[1].serviceId;
    const OrderRecord other = samples->order(4, r.Start);
    const QString otherClient = other.ClientName;
    const QString otherPerformer = other.WorkerName;
    // With the same client or performer the change would be none, and the case would pass or fail
    // for the wrong reason.
    ASSERT_NE(otherClient, r.ClientName);
    ASSERT_NE(otherPerformer, r.WorkerName);
    const int type = idOf(QStringLiteral("ТС"), QStringLiteral("Наименование"), r.AutoType);
    // Returns the new row's key, since vehicle types and tariffs are referred to by their IDs in
    // the rows that follow.
    auto insert = [&](const QString& sql, const QList<QPair<QString, QVariant>>& binds) {
        db::Query q(ctx.db(), sql);
        for (const auto& [n, v] : binds)
            q.bind(n, v);
        q.exec();
        return int(q.lastInsertId());
    };
    const int van = insert(QStringLiteral("insert into ТС (Наименование, Аренда, Активно) values ('Фургон', 1000, :A)"),
                           {{QStringLiteral("A"), yes()}});
    const int vanTariff = insert(QStringLiteral("insert into Тарифы (ТипТС_ID, Тариф, Аренда, Активно) values (:T, 'Тариф Ф', 1000, :A)"),
                                 {{QStringLiteral("T"), van}, {QStringLiteral("A"), yes()}});
    const int secondTariff = insert(QStringLiteral("insert into Тарифы (ТипТС_ID, Тариф, Активно) values (:T, 'Тариф 2', :A)"),
                                    {{QStringLiteral("T"), type}, {QStringLiteral("A"), yes()}});
    insert(QStringLiteral("insert into ФиксТарифы (ФиксТариф, КлнФиксЦена, ИспФиксЦена, Активно) values ('Москва—Тверь', 5000, 4000, :A)"),
           {{QStringLiteral("A"), yes()}});
    const QString rate = QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, :C, :W)");
    // A 0 for the type or the tariff leaves that side open, so a rate can be tied to a tariff
    // alone or to a type alone.
    auto tarification = [&](int typeId, int tariffId, double client, double worker) {
        insert(rate, {{QStringLiteral("S"), service}, {QStringLiteral("T"), typeId}, {QStringLiteral("R"), tariffId},
                      {QStringLiteral("C"), client}, {QStringLiteral("W"), worker}});
    };
    // The order's present tariff gives 100 and 80. The others give 150 and 120, so a change is
    // seen on both sides.
    tarification(0, idOf(QStringLiteral("Тарифы"), QStringLiteral("Тариф"), r.TarifName), 100, 80);
    tarification(0, vanTariff, 150, 120);
    tarification(0, secondTariff, 150, 120);
    tarification(type, 0, 150, 120);  // the type's own, for a fixed rate
    // The column says whose price it is, the client's or the performer's. It is a name and goes
    // into the text, while the values are bound.
    auto ownPrice = [&](const QString& column, int whoId, double price) {
        insert(QStringLiteral("insert into УслугиПрайс (Услуга_ID, %1, ЦенаЧас, Ставка) values (:S, :K, :P, 0)").arg(column),
               {{QStringLiteral("S"), service}, {QStringLiteral("K"), whoId}, {QStringLiteral("P"), price}});
    };
    ownPrice(QStringLiteral("Клт_ID"), idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), otherClient), 150);
    ownPrice(QStringLiteral("Исп_ID"), idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), otherPerformer), 120);

    // The change is a function on the model, so a case can set several fields and then call the
    // one handler that belongs to them.
    struct Case {
        const char* what;
        std::function<void(OrderWindowModel&)> change;
        double client, worker;  // the service's new prices
    };
    const QList<Case> cases = {
        {"another vehicle type", [](OrderWindowModel& m) {
             // Type and tariff are both set before the handler runs, because it prices the order
             // from the record as it then stands.
             m.record.AutoType = QStringLiteral("Фургон");
             m.record.TarifName = QStringLiteral("Тариф Ф");
             m.VehicleTypeChanged();
         }, 150, 120},
        {"another tariff", [](OrderWindowModel& m) {
             m.record.TarifName = QStringLiteral("Тариф 2");
             m.TariffChanged();
         }, 150, 120},
        {"a fixed rate", [](OrderWindowModel& m) {
             m.record.FixTarif = true;
             m.record.TarifName = QStringLiteral("Москва—Тверь");
             m.FixTarifChanged();
         }, 150, 120},
        {"a client with his own price", [&](OrderWindowModel& m) {
             // Only the client has his own price, so his side goes to 150 while the performer's
             // stays at 80 from the tariff.
             m.record.ClientName = otherClient;
             m.record.ClientFaceCombo = other.ClientFaceCombo;
             m.ClientChanged();
         }, 150, 80},
        {"a performer with his own price", [&](OrderWindowModel& m) {
             // The reverse: 120 for the performer, and the client's side stays at 100.
             m.record.WorkerName = otherPerformer;
             m.PerformerChanged();
         }, 100, 120},
    };
    for (const Case& c : cases) {
        OrderRecord o = r;
        // With the ID at 0 each case stores an order of its own and does not inherit the changes
        // of the case before.
        o.ID = 0;
        stored(o);
        auto m = opened(o.ID);
        // The rows are addressed by position, so it has to be certain that this is the right one.
        ASSERT_EQ(m->record.Services[1].serviceId, service) << c.what;
        c.change(*m);
        const OrderServiceRow& s = m->record.Services[1];
        EXPECT_EQ(s.clientPrice, Money::fromDouble(c.client)) << c.what;
        EXPECT_EQ(s.workerPrice, Money::fromDouble(c.worker)) << c.what;
        // The quantity is 2: a client price of 150 makes 300, a performer price of 120 makes 240.
        EXPECT_EQ(s.client, Money::fromDouble(2 * c.client)) << c.what;
        EXPECT_EQ(s.worker, Money::fromDouble(2 * c.worker)) << c.what;
        // The sums count what the rows show.
        Money shown;
        // Added up from the grid by hand, so a total still holding old prices would not agree.
        for (const OrderServiceRow& row : m->record.Services)
            shown += row.client;
        EXPECT_EQ(m->pricing.ServiceClientTotal(), shown) << c.what;
        const OrderWindowModel::StoreOutcome out = m->Store(false, store());
        ASSERT_TRUE(out.stored) << c.what << ": " << dialogs.lastText().toStdString();
        db::Query q(ctx.db(), QStringLiteral("select СуммаКлт, СуммаИсп from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"));
        q.bind(QStringLiteral("O"), o.ID).bind(QStringLiteral("S"), service).open();
        // A missing row would otherwise show up only as a confusing comparison with 0.
        ASSERT_FALSE(q.eof()) << c.what;
        EXPECT_EQ(q.money(QStringLiteral("СуммаКлт")), Money::fromDouble(2 * c.client)) << c.what;
        EXPECT_EQ(q.money(QStringLiteral("СуммаИсп")), Money::fromDouble(2 * c.worker)) << c.what;
        // Each case judges its own dialogs only.
        dialogs.clear();
    }
}

// Two things around an order priced by hand: the sums of further performers, which reduce the
// profit, and the fixed rate that is made for the order once an amount is typed.
TEST_P(OrderWindowModelTest, TheStagesSumsLeaveTheProfitAndAnAmountTypedByHandMakesTheOrdersOwnRate)
{
    OrderRecord r = samples->order(4, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.FixTarif = true;
    // A fixed rate is chosen but none is named, which is the state of an order priced by hand.
    r.TarifName = kNoFixedRateItem;
    stored(r);
    const int performer = idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), r.WorkerName);
    exec(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, ИспСум, ИспОпл) values (:O, :W, 700, :N)"),
         {{QStringLiteral("O"), r.ID}, {QStringLiteral("W"), performer}, {QStringLiteral("N"), no()}});

    // Shown as stored; the stages' total counts from the next recalculation.
    auto m = opened(r.ID);
    // Opening must not recalculate, so the stored profit stays although the stage of 700 is known
    // already.
    EXPECT_EQ(m->record.Profit, r.Profit);
    EXPECT_EQ(m->pricing.CurSubWorkerSumm, Money::fromDouble(700));
    EXPECT_FALSE(m->Changed());
    // Two recalculations that differ only in the stages, so their difference shows what the stages
    // cost. The stored profit would not do as a starting point.
    m->StagesChanged(Money());
    const Money without = m->record.Profit;
    m->StagesChanged(Money::fromDouble(700));
    EXPECT_EQ(without - m->record.Profit, Money::fromDouble(700));
    // A duplicate lists no stages and leaves nothing to them.
    auto d = opened(r.ID, OrderWindowMode::Duplicate);
    // The stages belong to the source, and the copy starts without their sum.
    EXPECT_EQ(d->pricing.CurSubWorkerSumm, Money());

    // Priced by hand, an amount typed makes the order's own fixed rate.
    const auto rates = [&] { return scalar(QStringLiteral("select count(*) from ФиксТарифы")); };
    const qlonglong before = rates();
    ASSERT_FALSE(m->record.Expenses.isEmpty());
    // Written straight into the grid row; the handler then notices that the order has no rate of
    // its own yet.
    m->record.Expenses[0].client = Money::fromDouble(300);
    m->ExpensesChanged();
    EXPECT_EQ(rates(), before + 1);
    EXPECT_TRUE(m->record.FixTarif);
    // The new rate is named after the order's number, and the order now points to it.
    EXPECT_EQ(m->record.TarifName, OrderTariffName(m->numberText()));
    // Only once.
    m->record.Expenses[0].client = Money::fromDouble(400);
    m->ExpensesChanged();
    // By now the order has its own rate, so a further amount does not make another.
    EXPECT_EQ(rates(), before + 1);
}

// The tests defined after this line belong to the suite as well; GoogleTest brings the two
// together when the program runs.
KV_INSTANTIATE_DB_TEST(OrderWindowModelTest);

TEST_P(OrderWindowModelTest, AnotherVehicleTypePricesTheTypedKilometresAtItsOwnRates)
{
    // The sample order runs 120 km on a type without a kilometre rate.
    db::Query q(ctx.db(), QStringLiteral("insert into ТС (Наименование, Аренда, Пробег, ПробегИсполнителя, Активно) "
                                         "values ('Фургон', 100, 30, 25, :A)"));
    // Only kilometre rates and the rent are given, so the type's effect on the sums is easy to
    // work out.
    q.bind(QStringLiteral("A"), yes()).exec();
    // Builds the same order twice, once with its 120 km and once with 0. Any value other than 120
    // makes it type the zero.
    auto changed = [&](double km) {
        const int id = storedOrder(3);
        auto m = opened(id);
        EXPECT_EQ(m->record.KM, 120);
        if (km != 120) {
            // Entered as text and reported as a typed quantity, the way it happens in the window,
            // and before the type is changed.
            m->KMText = QStringLiteral("0");
            m->QuantityChanged('K');
        }
        m->record.AutoType = QStringLiteral("Фургон");
        m->record.TarifName = QStringLiteral("(по умолчанию)");
        m->VehicleTypeChanged();
        // The model is returned still open and unsaved; only its figures are of interest.
        return m;
    };
    auto m = changed(120);
    // 120 km at the new type's 30 and 25 a kilometre.
    EXPECT_EQ(m->record.Mileage, Money::fromDouble(3600));
    // 120 times 25 for the performer; the client's 120 times 30 makes 3600.
    EXPECT_EQ(m->record.WRK_Mileage, Money::fromDouble(3000));
    // The client's sum counts them: 3600 more than the same order without kilometres.
    auto none = changed(0);
    EXPECT_EQ(none->record.Mileage, Money());
    // Everything else is equal in the two orders, so the difference is exactly what the kilometres
    // cost the client.
    EXPECT_EQ(m->record.Summ - none->record.Summ, Money::fromDouble(3600));
}

// Order numbers repeat from year to year and the rate's name is built from the number alone. The
// name therefore does not identify a rate, and the link by ID has to.
TEST_P(OrderWindowModelTest, AnOrdersOwnRateIsItsOwnWhenAnOrderOfAnotherYearBearsTheSameNumber)
{
    // Order "125" of last year, priced by hand: its own fixed rate at 5000.
    exec(QStringLiteral("insert into ФиксТарифы (ФиксТариф, КлнФиксЦена, ИспФиксЦена, НормВремя, Активно) "
                        "values ('Тариф по заказу № 125', 5000, 4000, 0, :N)"),
         {{QStringLiteral("N"), no()}});
    // Remembered so that it can be told apart from the second rate of the same name.
    const int lastYears = int(scalar(QStringLiteral("select max(ID) from ФиксТарифы")));
    OrderRecord old = samples->order(4, QDateTime(QDate(2023, 5, 20), QTime(9, 0)));
    old.OrderNumber = QStringLiteral("125");
    old.FixTarif = true;
    old.TarifName = QStringLiteral("Тариф по заказу № 125");
    stored(old);
    const QString rateOf = QStringLiteral("select Тариф_ID from Заказы where ID=:ID");
    // The old order found its rate by name while there was only one, even though the rate is not
    // active.
    ASSERT_EQ(scalar(rateOf, {{QStringLiteral("ID"), old.ID}}), lastYears);

    // This year's "125", priced by hand at its sample sum of 10004.
    OrderRecord r = samples->order(4, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumber = QStringLiteral("125");
    r.FixTarif = true;
    // The new order has the same number but no rate of its own at first.
    r.TarifName = kNoFixedRateItem;
    stored(r);
    auto m = opened(r.ID);
    // The rate editor of the order ("Изменить") finds no rate of it yet.
    const QString name = QStringLiteral("Тариф по заказу № 125");
    // 0 stands for none. A search by name only would find last year's rate and open it for
    // editing.
    EXPECT_EQ(OrderOwnRateId(ctx.db(), true, name, m->record.kept(m->record.Links.tariff, name), false), 0);
    ASSERT_FALSE(m->record.Expenses.isEmpty());
    m->record.Expenses[0].client = Money::fromDouble(300);
    m->ExpensesChanged();
    // The name is the same as last year's, which is exactly the situation being tested.
    ASSERT_EQ(m->record.TarifName, name);
    const int ours = int(scalar(QStringLiteral("select max(ID) from ФиксТарифы")));
    // A new row was added instead of taking over the one with that name.
    ASSERT_NE(ours, lastYears);
    // The order's sum before the typed expense becomes the client's price of the rate.
    EXPECT_EQ(money(QStringLiteral("select КлнФиксЦена from ФиксТарифы where ID=:ID"), {{QStringLiteral("ID"), ours}}),
              Money::fromDouble(10004));
    // The window prices the order at its own rate, not last year's.
    EXPECT_EQ(m->pricing.rates.Client_FixPrice, Money::fromDouble(10004));
    // The expenses are added up here because they come on top of the fixed price and must not be
    // part of it.
    Money expenses;
    for (const OrderExpenseRow& e : m->record.Expenses)
        expenses += e.client;
    EXPECT_EQ(m->record.Summ, Money::fromDouble(10004) + expenses);
    ASSERT_TRUE(m->Store(true, store()).stored) << dialogs.lastText().toStdString();
    // The save has to write the ID of the new rate and not look the name up again.
    EXPECT_EQ(scalar(rateOf, {{QStringLiteral("ID"), r.ID}}), ours);
    // Recalculated after the save, and opened again, it keeps it.
    m->record.Expenses[0].client = Money::fromDouble(200);
    // After a save the link must still be in the record; if it were lost, the next calculation
    // would fall back on the name.
    m->ExpensesChanged();
    EXPECT_EQ(m->pricing.rates.Client_FixPrice, Money::fromDouble(10004));
    // A new window has only what was stored, so this shows that the link was written and read
    // back.
    EXPECT_EQ(opened(r.ID)->pricing.rates.Client_FixPrice, Money::fromDouble(10004));
    // Last year's order and its rate are as they were.
    EXPECT_EQ(scalar(rateOf, {{QStringLiteral("ID"), old.ID}}), lastYears);
    // Last year's order still counts with 5000 when it is opened, not with this year's price.
    EXPECT_EQ(opened(old.ID)->pricing.rates.Client_FixPrice, Money::fromDouble(5000));
    EXPECT_EQ(money(QStringLiteral("select КлнФиксЦена from ФиксТарифы where ID=:ID"), {{QStringLiteral("ID"), lastYears}}),
              Money::fromDouble(5000));
}

// The log entry is worked out from the difference between baseline and record. Rows that the grid
// lists only for display must not turn up in it.
TEST_P(OrderWindowModelTest, TheEditLineNamesOnlyWhatChangedInTheServicesGrid)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    r.Services = {r.Services.last()};
    ASSERT_EQ(r.Services[0].serviceName, QStringLiteral("Услуга 5"));
    stored(r);
    // Takes the newest entry by ID. A missing entry gives a visible placeholder, so the comparison
    // fails with a clear text.
    const auto lastEdit = [&] {
        db::Query q(ctx.db(), QStringLiteral("select Описание from Протокол where Действие like :A order by ID desc"));
        q.bind(QStringLiteral("A"), QStringLiteral("Редактирование заказа%")).open();
        return q.eof() ? QStringLiteral("<none>") : q.str(QStringLiteral("Описание"));
    };

    // The grid lists the services not taken; a comment changed alone is
    // the edit line's only line.
    auto m = opened(r.ID);
    // Without additional rows in the grid there would be nothing that could be logged by mistake.
    ASSERT_GT(m->record.Services.size(), 1);
    const QString before = m->record.Comment;
    m->record.Comment = QStringLiteral("новая заметка");
    ASSERT_TRUE(m->Store(true, store()).stored);
    // The whole entry is compared, so a single further line would fail the test.
    EXPECT_EQ(lastEdit(), QStringLiteral("Изменение заметок по заказу: ") + before + QStringLiteral("  >>  новая заметка"));

    // Kept open and saved again: a service taken from the grid fills its
    // quantity; nothing else is named.
    int row = -1;
    // Searched by name, because the position depends on which services are active.
    for (int i = 0; i < m->record.Services.size(); ++i)
        if (m->record.Services[i].serviceName == u"Услуга 2")
            row = i;
    // Still -1 if the service is not listed; the call below needs a valid row.
    ASSERT_GE(row, 0);
    m->ServiceCountTyped(row, 2);
    ASSERT_TRUE(m->Store(true, store()).stored);
    // An entry has one line per change, and from the second save on the sums may have lines of
    // their own.
    const QStringList lines = lastEdit().split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Заполнение количества по услуге — Услуга 2: 2"))) << lastEdit().toStdString();
    // The service was in the grid already with a quantity of 0, so taking it fills a field and
    // adds no row.
    for (const QString& l : lines)
        EXPECT_FALSE(l.startsWith(QStringLiteral("Добавление"))) << l.toStdString();
}

// A stored service keeps the cost it was stored with. Later changes to its rates must not reach
// the order through a recalculation.
TEST_P(OrderWindowModelTest, AStoredServiceCountsAtItsStoredCostAfterItsRatesChanged)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    ctx.options().system.TarificationService = true;
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    const int service2 = idOf(QStringLiteral("Услуги"), QStringLiteral("Услуга"), QStringLiteral("Услуга 2"));
    // At the time of storing the rates are 150 and 100, from which the figures of the order below
    // are made.
    exec(QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, 150, 100)"),
         {{QStringLiteral("S"), service2},
          {QStringLiteral("T"), idOf(QStringLiteral("ТС"), QStringLiteral("Наименование"), r.AutoType)},
          {QStringLiteral("R"), idOf(QStringLiteral("Тарифы"), QStringLiteral("Тариф"), r.TarifName)}});
    // "Услуга 2" taken twice at 150 (100 to the performer); the performer's
    // sum typed: 5000, the expenses' 2 x 400 and the service's 200.
    r.Services = {{service2, QStringLiteral("Услуга 2"), false, 2, Money::fromDouble(300), Money::fromDouble(200), 0}};
    // 5000 typed for the performer, 800 for the expenses and 200 for the service.
    r.WorkerMoney = Money::fromDouble(6000);
    // 3000 for the kilometres, 1000 for the expenses and 300 for the service make 4300.
    r.Summ = Money::fromDouble(3000 + 1000 + 300);
    stored(r);
    // The rates of the service rise after the order was stored.
    exec(QStringLiteral("update Тарификация set ЦенаКлт=200, ЦенаИсп=120"));

    auto m = opened(r.ID);
    // Opening alone must not change the sum either, or the next comparison would start from a
    // wrong figure.
    ASSERT_EQ(m->record.WorkerMoney, Money::fromDouble(6000));
    // Priced again from the rates: the kilometres, the expenses and the
    // service as stored.
    m->PeriodChanged();
    // At the new rate of 200 the service would cost 400 and the order 4400.
    EXPECT_EQ(m->record.Summ, Money::fromDouble(4300));
    EXPECT_EQ(m->record.WorkerMoney, Money::fromDouble(6000));
    int row = -1;
    for (int i = 0; i < m->record.Services.size(); ++i)
        if (m->record.Services[i].serviceName == u"Услуга 1")
            row = i;
    ASSERT_GE(row, 0);
    // Another service taken at no cost: the sums stay as they are.
    m->ServiceCountTyped(row, 1);
    // At the new rate of 120 the performer's service would be 240 and his sum 6040.
    EXPECT_EQ(m->record.WorkerMoney, Money::fromDouble(6000));
    EXPECT_EQ(m->record.Summ, Money::fromDouble(4300));
}

// The insurance sum has a field of its own, and a separate command puts it into the expenses. Only
// then does it become a row of the order.
TEST_P(OrderWindowModelTest, InsuranceIsEnteredIntoTheInsuranceExpenseOfTheGrid)
{
    exec(QStringLiteral("insert into Расходы (Расход, Тип, Активно) values ('Страхование груза', 1, :A)"), {{QStringLiteral("A"), yes()}});
    const int kind = idOf(QStringLiteral("Расходы"), QStringLiteral("Расход"), QStringLiteral("Страхование груза"));
    const int id = storedOrder(3);
    auto m = opened(id);
    // The order has no such expense at first, so the amount found later can only come from the
    // command.
    for (const OrderExpenseRow& e : m->record.Expenses)
        ASSERT_NE(e.kindId, kind);
    m->InsuranceTyped(Money::fromDouble(750));
    // Typing fills the insurance field; the expenses are not looked at yet.
    ASSERT_EQ(m->record.Insurance, Money::fromDouble(750));

    // The grid lists the kind; "Внести в расходы" puts the sum into it.
    m->CopyInsuranceSum();
    // Stays at 0 if the kind is not in the grid, and then the comparison fails.
    Money entered;
    for (const OrderExpenseRow& e : m->record.Expenses)
        if (e.kindId == kind)
            entered = e.client;
    EXPECT_EQ(entered, Money::fromDouble(750));
    ASSERT_TRUE(m->Store(false, store()).stored);
    // Read back by order and kind, so an amount stored under another expense would not pass.
    EXPECT_EQ(money(QStringLiteral("select Расходные from Расходные where Заказ_ID=:O and Расход_ID=:K"),
                    {{QStringLiteral("O"), id}, {QStringLiteral("K"), kind}}),
              Money::fromDouble(750));
}

// Orders and preorders have separate rights for archiving. Each half of the test grants just one
// of them, so a mix-up shows in either direction.
TEST_P(OrderWindowModelTest, AStoredPreorderIsArchivedInItsWindowByThePreordersOwnRight)
{
    auto n = opened(storedOrder(6), OrderWindowMode::PreorderFromOrder);
    ASSERT_TRUE(n->Store(false, store()).stored) << dialogs.lastText().toStdString();
    // The save has put the preorder's own ID into the record.
    const int preorder = n->record.ID;

    // The preorders' archive right without the orders' one.
    ctx.rights().ACCESS_ORDER_HIDE = false;
    ctx.rights().ACCESS_ORDER_PREORDER_HIDE = true;
    // Created after the rights were set, because the rules of the fields depend on them.
    auto p = model(OrderWindowMode::StoredPreorder, ctx);
    ASSERT_TRUE(p->FillPreorder(preorder));
    p->Settle();
    // The field can be edited although the orders' right is missing.
    EXPECT_TRUE(p->rules.editable(QStringLiteral("GoToDone")));
    p->record.GoToDone = true;
    ASSERT_TRUE(p->Store(false, store()).stored) << dialogs.lastText().toStdString();
    // The condition is part of the query, so the count is 1 only if the preorder is really
    // archived.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Предзаказы where ID=:ID and Архив=:Да"),
                     {{QStringLiteral("ID"), preorder}, {QStringLiteral("Да"), yes()}}),
              1);

    // Without it the box is not there, whatever the orders' right.
    ctx.rights().ACCESS_ORDER_HIDE = true;
    ctx.rights().ACCESS_ORDER_PREORDER_HIDE = false;
    auto q = model(OrderWindowMode::StoredPreorder, ctx);
    ASSERT_TRUE(q->FillPreorder(preorder));
    q->Settle();
    // Not merely locked but absent, even with the orders' right given.
    EXPECT_FALSE(q->rules.visible(QStringLiteral("GoToDone")));
}

// The grid offers every kind of expense with 0. Typing an amount is therefore a change of that 0
// and not an added row, and the log has to say so.
TEST_P(OrderWindowModelTest, AnExpenseTypedIntoAKindTheOrderHadNotIsLoggedAsAChange)
{
    exec(QStringLiteral("insert into Расходы (Расход, Тип, Активно) values ('Упаковка', 1, :A)"), {{QStringLiteral("A"), yes()}});
    ExpenseKindRow packing;
    // The helper that finds a grid row needs the kind's key and name, and the key is known only
    // after the insert.
    packing.kindId = idOf(QStringLiteral("Расходы"), QStringLiteral("Расход"), QStringLiteral("Упаковка"));
    packing.name = QStringLiteral("Упаковка");
    const int id = storedOrder(3);
    const auto lastEdit = [&] {
        db::Query q(ctx.db(), QStringLiteral("select Описание from Протокол where Действие like :A order by ID desc"));
        q.bind(QStringLiteral("A"), QStringLiteral("Редактирование заказа%")).open();
        return q.eof() ? QStringLiteral("<none>") : q.str(QStringLiteral("Описание"));
    };
    // Keeps only the lines about the new kind, since the sums of the order change with the expense
    // and have lines as well.
    const auto packingLines = [&] {
        QStringList l;
        for (const QString& line : lastEdit().split(u'\n'))
            if (line.contains(QStringLiteral("Упаковка")))
                l << line;
        return l;
    };

    // The grid shows the kind with its 0; the amount typed changes it.
    auto m = opened(id);
    // The helper returns a reference into the list, so the assignment changes the row of the grid
    // itself.
    ExpenseRowOf(m->record.Expenses, packing).client = Money::fromDouble(500);
    m->ExpensesChanged();
    ASSERT_TRUE(m->Store(true, store()).stored) << dialogs.lastText().toStdString();
    // Old and new value stand in one line, and it has to be the only one about this kind.
    EXPECT_EQ(packingLines(), QStringList{QStringLiteral("Изменение суммы расхода клиента — Упаковка: 0  >>  500")})
        << lastEdit().toStdString();

    // Typed into another kind and taken back: nothing of it is named.
    exec(QStringLiteral("insert into Расходы (Расход, Тип, Активно) values ('Погрузка', 1, :A)"), {{QStringLiteral("A"), yes()}});
    auto again = opened(id);
    ExpenseKindRow loading;
    loading.kindId = idOf(QStringLiteral("Расходы"), QStringLiteral("Расход"), QStringLiteral("Погрузка"));
    loading.name = QStringLiteral("Погрузка");
    // The performer's side this time; the first half used the client's.
    ExpenseRowOf(again->record.Expenses, loading).worker = Money::fromDouble(300);
    again->ExpensesChanged();
    // The row may still be in the list after this, but its amounts are 0 again as in the baseline.
    ExpenseRowOf(again->record.Expenses, loading).worker = Money();
    again->ExpensesChanged();
    // Gives the save something to write. Without a change there would be no new entry, and the
    // check would read the one from the first half.
    again->record.Comment = QStringLiteral("только заметка");
    ASSERT_TRUE(again->Store(false, store()).stored) << dialogs.lastText().toStdString();
    for (const QString& line : lastEdit().split(u'\n'))
        EXPECT_FALSE(line.contains(QStringLiteral("Погрузка"))) << line.toStdString();
}
