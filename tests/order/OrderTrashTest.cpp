// The orders trash: to the trash, back, and for good with every row that
// hangs on the order.
#include "../journal/SampleOrders.h"
#include "finance/PaymentBooking.h"
#include "order/OrderTrash.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"

#include <QSqlRecord>

#include <algorithm>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using db::Query;

class OrderTrashTest : public ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        addSampleOrders(db());
        ctx.rights().ACCESS_ORDER_DEL = true;
        ctx.rights().ACCESS_TRASH_EMPTY = true;
        notices.clear();
    }
    int count(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.integer(q.fieldNames().first());
    }
    // Every column of the database that names an order, as (table, column).
    QList<std::pair<QString, QString>> orderColumns()
    {
        QList<std::pair<QString, QString>> found;
        for (const QString& table : db().qt().tables()) {
            const QSqlRecord rec = db().qt().record(table);
            for (int i = 0; i < rec.count(); ++i) {
                const QString c = rec.fieldName(i);
                if (c.compare(QStringLiteral("Заказ_ID"), Qt::CaseInsensitive) == 0
                    || c.compare(QStringLiteral("Order_ID"), Qt::CaseInsensitive) == 0
                    || c.compare(QStringLiteral("ByOrderID"), Qt::CaseInsensitive) == 0)
                    found.append({table, c});
            }
        }
        return found;
    }
    // A row in every table that names an order, for the order.
    void hangRowsOn(int order)
    {
        for (const auto& [table, column] : orderColumns()) {
            if (table == QStringLiteral("Оплата"))
                continue;  // the sample orders have theirs
            Query q(db(), QStringLiteral("insert into %1 (%2) values (:ID)").arg(table, column));
            q.bind(QStringLiteral("ID"), order).exec();
        }
    }
};

TEST_P(OrderTrashTest, ToTheTrashAndBackKeepsTheRowsAndBooksTheDriverAgain)
{
    db().exec(QStringLiteral("insert into Водители (Водитель) values ('Иванов')"));
    const int driver = count(QStringLiteral("select max(ID) from Водители"));
    db().exec(QStringLiteral("update Заказы set Водитель_ID=%1 where ID=1").arg(driver));
    db().exec(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (1, 1, 'x')"));
    db().exec(QStringLiteral("insert into BusyInfo (Водитель_ID, BusyDate, Order_ID, BusyMark) values (%1, '2024-03-05', 1, 1)")
                  .arg(driver));
    OrderTrash trash(ctx);
    EXPECT_EQ(trash.StateOf(1), OrderTrash::State::Live);
    ASSERT_TRUE(trash.MoveToTrash(1));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Клиент_ID"), 1).toInt(), -1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BusyInfo")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Инфо")), 1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Удаление заказа в корзину № 1"));
    EXPECT_EQ(trash.StateOf(1), OrderTrash::State::Trashed);
    EXPECT_FALSE(trash.MoveToTrash(1)) << "already in the trash";

    ASSERT_TRUE(trash.Restore(1));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Клиент_ID"), 1).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BusyInfo where Order_ID=1 and Водитель_ID=%1").arg(driver)), 1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Восстановление удаленного заказа № 1"));
    EXPECT_FALSE(trash.Restore(1)) << "not in the trash";
    EXPECT_FALSE(notices.isEmpty());
}

TEST_P(OrderTrashTest, PurgeLeavesNoRowThatNamesTheOrderInAnyTable)
{
    hangRowsOn(7);
    hangRowsOn(1);
    db().exec(QStringLiteral("insert into Предзаказы (Заказ_ID) values (7)"));
    const QList<std::pair<QString, QString>> columns = orderColumns();
    ASSERT_GE(columns.size(), 18);
    OrderTrash trash(ctx);
    ASSERT_TRUE(trash.DeleteForGood(7));
    for (const auto& [table, column] : columns) {
        SCOPED_TRACE(QString(table + u'.' + column).toStdString());
        if (table == QStringLiteral("Полисы"))
            continue;  // the claims stay (below)
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2=7").arg(table, column)), 0);
        if (table != QStringLiteral("Предзаказы") && column != QStringLiteral("ByOrderID")) {
            EXPECT_GE(count(QStringLiteral("select count(*) from %1 where %2=1").arg(table, column)), 1);
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ID=7")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Предзаказы")), 3) << "the preorders stay, unlinked";
    EXPECT_EQ(logActions().last(), QStringLiteral("Удаление заказа № 7"));
    EXPECT_FALSE(trash.DeleteForGood(1)) << "a live order is not deleted for good";
}

TEST_P(OrderTrashTest, PurgeRetotalsTheDocumentsOfOtherOrdersAndDeletesTheOnesLeftEmpty)
{
    // Document 1 (invoice) holds orders 7 and 2; document 2 (act) only 7;
    // the performer's invoice 1 holds 7 alone.
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, СуммаДок) values (1, 300)"));
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, СуммаДок) values (3, 100)"));
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, СуммаДок) values (1, 0)"));
    db().exec(QStringLiteral("insert into ИспПлатежи (ПлатДок, СуммаДок) values (1, 80)"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=1, Акт_ID=2, ИспСчет_ID=1 where ID=7"));
    db().exec(QStringLiteral("update Заказы set Счет_ID=1 where ID=2"));
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=100, СуммаИсполнителю=80 where Заказ_ID=7"));
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=200 where Заказ_ID=2"));
    OrderTrash trash(ctx);
    ASSERT_TRUE(trash.DeleteForGood(7));
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаДок"), 1).toDouble(), 200.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи where ID=2")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи where ID=3")), 1) << "other documents stay";
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспПлатежи")), 0);
}

// The payment documents an order deleted for good leaves (re-totalled) or
// takes with it are told to the open journals of payment documents, which
// read them again rather than list a document that is gone or its old sum.
TEST_P(OrderTrashTest, DocumentsRetotalledOrDeletedByAPurgeAreNoticed)
{
    // The act holds orders 7 and 2; the VAT invoice 7 alone; the
    // performer's act 7 alone.
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, СуммаДок) values (3, 300)"));
    db().exec(QStringLiteral("insert into Платежи (ПлатДок, СуммаДок) values (2, 100)"));
    db().exec(QStringLiteral("insert into ИспПлатежи (ПлатДок, СуммаДок) values (3, 80)"));
    db().exec(QStringLiteral("update Заказы set Акт_ID=1, СФ_ID=2, ИспАкт_ID=1 where ID=7"));
    db().exec(QStringLiteral("update Заказы set Акт_ID=1 where ID=2"));
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=100, СуммаИсполнителю=80 where Заказ_ID=7"));
    db().exec(QStringLiteral("update Оплата set СуммаКлиенту=200 where Заказ_ID=2"));
    notices.clear();
    ASSERT_TRUE(OrderTrash(ctx).DeleteForGood(7));
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаДок"), 1).toDouble(), 200.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи where ID=2")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспПлатежи")), 0);
    auto told = [&](const QString& table) {
        return std::any_of(notices.cbegin(), notices.cend(), [&](const Change& c) { return c.table == table; });
    };
    EXPECT_TRUE(told(QStringLiteral("Платежи")));
    EXPECT_TRUE(told(QStringLiteral("ИспПлатежи")));
}

// An invoice of two orders, one paid in full and one paid in part: when the
// paid one goes for good, the invoice keeps only the other's sum and only
// what that one was paid, not the sum of the order gone (it showed paid in
// full, beyond its sum, while its one order still owed). Both sides; the
// invoice keeps its payment date.
TEST_P(OrderTrashTest, PurgeCountsThePaidSumOfTheInvoicesLeftAgain)
{
    auto exec = [&](const QString& sql, const QVariantMap& values) {
        Query q(db(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
    };
    const QDateTime paidOn(QDate(2024, 3, 5), QTime(0, 0));
    const QVariant yes = db().dialect().GetBool(true), no = db().dialect().GetBool(false);
    exec(QStringLiteral("insert into Платежи (ПлатДок, СуммаДок, СуммаОплач, ДатаОплСч) values (1, :S, :P, :D)"),
         {{QStringLiteral("S"), 1300.0}, {QStringLiteral("P"), 1100.0}, {QStringLiteral("D"), paidOn}});
    exec(QStringLiteral("insert into ИспПлатежи (ПлатДок, СуммаДок, СуммаОплач, ДатаОплСч) values (1, :S, :P, :D)"),
         {{QStringLiteral("S"), 1300.0}, {QStringLiteral("P"), 1100.0}, {QStringLiteral("D"), paidOn}});
    db().exec(QStringLiteral("update Заказы set Счет_ID=1, ИспСчет_ID=1 where ID in (7, 2)"));
    for (const auto& [order, sum, paid] : {std::tuple{7, 800.0, true}, std::tuple{2, 500.0, false}})
        exec(QStringLiteral("update Оплата set СуммаКлиенту=:S, СуммаИсполнителю=:S, ОплатаКлиента=:P, ОплатаИсполнителю=:P,"
                            " ОплКлтДата=:D, ОплИспДата=:D where Заказ_ID=:ID"),
             {{QStringLiteral("S"), sum}, {QStringLiteral("P"), paid ? yes : no}, {QStringLiteral("D"), paidOn},
              {QStringLiteral("ID"), order}});
    exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (2, :S, :D)"),
         {{QStringLiteral("S"), 300.0}, {QStringLiteral("D"), paidOn}});
    exec(QStringLiteral("insert into ВодЧастОпл (Заказ_ID, ВодЧастОплСум, ВодЧастОплДата) values (2, :S, :D)"),
         {{QStringLiteral("S"), 300.0}, {QStringLiteral("D"), paidOn}});

    OrderTrash trash(ctx);
    ASSERT_TRUE(trash.DeleteForGood(7));
    // What the orders left on each invoice hold: the sums of those paid,
    // the part payments of the others.
    auto held = [&](const QString& link, const QString& sum, const QString& flag, const QString& parts, const QString& partSum) {
        Query q(db());
        q.add(QStringLiteral("select Заказы.ID, Оплата.%1 as S, Оплата.%2 as P from Заказы, Оплата").arg(sum, flag));
        q.add(QStringLiteral("where Заказы.%1=1 and Оплата.Заказ_ID=Заказы.ID").arg(link));
        double total = 0;
        for (q.open(); !q.eof(); q.next()) {
            if (q.boolean(QStringLiteral("P"))) {
                total += q.number(QStringLiteral("S"));
            } else {
                Query p(db(), QStringLiteral("select sum(%1) as S from %2 where Заказ_ID=:ID").arg(partSum, parts));
                p.bind(QStringLiteral("ID"), q.integer(QStringLiteral("ID"))).open();
                total += p.number(QStringLiteral("S"));
            }
        }
        return total;
    };
    const double client = held(QStringLiteral("Счет_ID"), QStringLiteral("СуммаКлиенту"), QStringLiteral("ОплатаКлиента"),
                               QStringLiteral("ЧастОпл"), QStringLiteral("ЧастОплСум"));
    const double worker = held(QStringLiteral("ИспСчет_ID"), QStringLiteral("СуммаИсполнителю"), QStringLiteral("ОплатаИсполнителю"),
                               QStringLiteral("ВодЧастОпл"), QStringLiteral("ВодЧастОплСум"));
    EXPECT_DOUBLE_EQ(client, 300.0);
    EXPECT_DOUBLE_EQ(worker, 300.0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаДок"), 1).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаДок"), 1).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), client);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), worker);
    for (const QString& table : {QStringLiteral("Платежи"), QStringLiteral("ИспПлатежи")}) {
        Query d(db(), QStringLiteral("select ДатаОплСч from %1 where ID=1").arg(table));
        d.open();
        EXPECT_EQ(d.dateTime(QStringLiteral("ДатаОплСч")).date(), paidOn.date()) << table.toStdString();
    }
}

// A cargo insurance claim is the insurer's business as much as the order's:
// a confirmed policy, one under review and a draft stay in the claims
// journal, with what the insurer answered, when their order goes for good.
// A performer's invoice of two orders is being paid on one workstation
// ("Провести оплату": its orders locked, the invoice next) while the other
// deletes one of them for good: the deletion waits for the payment, in the
// order every booking takes the rows (it took the invoice first and then
// waited for the order, so that the two waited for each other and the
// server failed one of them), and then counts what is left.
TEST_P(OrderTrashTest, AnOrderDeletedWhileItsInvoiceIsPaidWaitsForThePayment)
{
    Query ins(db(), QStringLiteral("insert into ИспПлатежи (ПлатДок, СуммаДок, СуммаОплач) values (1, :S, :P)"));
    ins.bind(QStringLiteral("S"), 1300.0).bind(QStringLiteral("P"), 0.0).exec();
    db().exec(QStringLiteral("update Заказы set ИспСчет_ID=1 where ID in (7, 2)"));
    for (const auto& [order, sum] : {std::pair{7, 800.0}, std::pair{2, 500.0}}) {
        Query o(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S, ОплатаИсполнителю=:N where Заказ_ID=:ID"));
        o.bind(QStringLiteral("S"), sum).bind(QStringLiteral("N"), db().dialect().GetBool(false)).bind(QStringLiteral("ID"), order).exec();
    }
    ctx.rights().ACCESS_PD_WRK_EDIT = true;
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        Query orders(ctx.db(), QStringLiteral("select ID from Заказы where ИспСчет_ID=1 order by ID") + db().dialect().forUpdate());
        orders.open();
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_TRASH_EMPTY = true;
            if (!OrderTrash(c).DeleteForGood(7))
                throw std::runtime_error("not deleted");
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        ASSERT_NO_THROW(PaymentBooking(ctx, BookSide::Worker).PayInvoices({1}, QDate(2024, 3, 5), std::nullopt));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from Заказы where ID=7")), 0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаДок"), 1).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаОплач"), 1).toDouble(), 500.0);
    Query paid(db(), QStringLiteral("select ОплатаИсполнителю from Оплата where Заказ_ID=2"));
    paid.open();
    EXPECT_TRUE(paid.boolean(QStringLiteral("ОплатаИсполнителю")));
}

// One workstation empties the trash while another restores an order of it:
// the restore waits for the deletion and then finds the order gone. It
// books no busy days of the driver for an order that is no more (they would
// keep the driver busy on the board and in every later order's check) and
// says it restored nothing.
TEST_P(OrderTrashTest, AnOrderDeletedForGoodWhileItIsRestoredStaysGoneWithNoBusyDays)
{
    db().exec(QStringLiteral("insert into Водители (Водитель) values ('Иванов')"));
    const int driver = count(QStringLiteral("select max(ID) from Водители"));
    db().exec(QStringLiteral("update Заказы set Водитель_ID=%1 where ID=7").arg(driver));
    const int logBefore = count(QStringLiteral("select count(*) from Протокол"));
    auto observer = tdb().openSecond();
    bool restored = true;
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        OrderTrash(ctx).Purge(7);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            restored = OrderTrash(c).Restore(7);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_FALSE(restored);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ID=7")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BusyInfo where Order_ID=7")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BusyInfo where Водитель_ID=%1").arg(driver)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол")), logBefore);
}

TEST_P(OrderTrashTest, PurgeKeepsTheCargoInsuranceClaimsOfTheOrder)
{
    db().exec(QStringLiteral("insert into Полисы (Order_ID, Firm_ID, ClaimID, ClaimNumber, StatusName, InsurancePremium)"
                             " values (7, 1, 501, 'ГР-0501', 'Подтверждена', '1500.5 RUB')"));
    db().exec(QStringLiteral("insert into Полисы (Order_ID, Firm_ID, ClaimID, ClaimNumber, StatusName)"
                             " values (7, 1, 502, 'ГР-0502', 'На рассмотрении')"));
    db().exec(QStringLiteral("insert into Полисы (Order_ID, Firm_ID, StatusName) values (7, 1, 'Оформление')"));
    OrderTrash trash(ctx);
    ASSERT_TRUE(trash.DeleteForGood(7));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where ID=7")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Полисы where Order_ID=7")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Полисы where ClaimID=501 and ClaimNumber='ГР-0501'"
                                   " and StatusName='Подтверждена' and InsurancePremium='1500.5 RUB'")),
              1);
}

TEST_P(OrderTrashTest, EmptyingTheTrashNeedsItsRightAndKeepsToTheDataScope)
{
    db().exec(QStringLiteral("update Заказы set Клиент_ID=-Клиент_ID where ID in (2, 5)"));
    ctx.rights().ACCESS_TRASH_EMPTY = false;
    OrderTrash trash(ctx);
    EXPECT_EQ(trash.EmptyTrash(), 0);
    EXPECT_FALSE(trash.DeleteForGood(7));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Клиент_ID<0")), 3);

    // Signed in as user 2, who sees only the orders user 2 created (2 and 7).
    ctx.rights().ACCESS_TRASH_EMPTY = true;
    db().exec(QStringLiteral("update Пользователи set OnlyOwnOrders=1 where ID=2"));
    ctx.session().UserID = 2;
    ctx.session().Limits.onlyOwnOrders = true;
    EXPECT_EQ(trash.TrashedOrders(), (QList<int>{2, 7}));
    EXPECT_EQ(trash.EmptyTrash(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Заказы where Клиент_ID<0")), 1);
    EXPECT_EQ(trash.StateOf(5), OrderTrash::State::Missing);
    EXPECT_FALSE(trash.Restore(5));
    const QStringList log = logActions();
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QStringLiteral("Удаление заказа № 2"), QStringLiteral("Удаление заказа № 7")}));
}

TEST_P(OrderTrashTest, DeleteNeedsItsRight)
{
    ctx.rights().ACCESS_ORDER_DEL = false;
    OrderTrash trash(ctx);
    EXPECT_FALSE(trash.MoveToTrash(1));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Клиент_ID"), 1).toInt(), 1);
}

KV_INSTANTIATE_DB_TEST(OrderTrashTest);

}  // namespace
}  // namespace kv::test
