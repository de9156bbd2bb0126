/*
 * Checks the lists the program keeps in memory from the database: own firms, currencies, payment
 * wordings, contract types, request kinds and order states. The fixture clears the rows that would
 * disturb the counts and offers short helpers that insert new ones. The tests store rows, call the
 * matching loader and compare the context's caches. The last test goes the other way: it posts
 * change notices and expects the follower to reload the caches by itself. A cache follows notices
 * only once it has been loaded, so there the order of steps matters.
 */
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

// Each test gets its own AppContext, so the caches start out not loaded; the test of the follower
// depends on that.
class Caches : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx = std::make_unique<AppContext>();
        ctx->db().open(tdb().params());
        ctx->session().UserID = 1;
        db().exec("delete from Фирмы");
        // Only the two groups the tests count are removed from SMS. Other rows, such as PAY_COND,
        // stay, since the payment wordings are expected without being inserted.
        db().exec("delete from SMS where ServiceAddress in ('ORDER_BLANK', 'CONTR_BLANK')");
        db().exec("delete from Состояния");
    }
    // Returns the new row's ID, as IDs are not predictable from test to test. The flags go through
    // the dialect's GetBool so that one insert serves whichever database the test runs on.
    int firm(const QString& name, bool main = false, bool active = true, const QString& prefix = {})
    {
        Query q(db(), "insert into Фирмы (Firm, FirmFullName, MainFirm, Active, Prefix) values (:F, :N, :M, :A, :P)");
        q.bind("F", name).bind("N", "ООО «" + name + "»").bind("M", db().dialect().GetBool(main));
        q.bind("A", db().dialect().GetBool(active)).bind("P", prefix).exec();
        return int(q.lastInsertId());
    }
    int sms(const QString& address, const QString& login, const QString& clt = {}, const QString& wrk = {},
            const QString& event = {})
    {
        Query q(db(), "insert into SMS (ServiceAddress, ServiceLogin, CLT_MSG, WRK_MSG, SendEvent) "
                      "values (:A, :L, :C, :W, :E)");
        q.bind("A", address).bind("L", login).bind("C", clt).bind("W", wrk).bind("E", event).exec();
        return int(q.lastInsertId());
    }
    void state(const QString& name, bool active, bool byDefault)
    {
        Query q(db(), "insert into Состояния (Состояние, Активно, Умолчание) values (:S, :A, :D)");
        q.bind("S", name).bind("A", db().dialect().GetBool(active)).bind("D", db().dialect().GetBool(byDefault));
        q.exec();
    }
    // multi tells whether several firms may be chosen at once. It matters when more than one firm
    // is marked as main.
    void loadFirms(bool multi = false) { LoadFirmList(ctx->db(), ctx->session(), multi, ctx->caches()); }
    OwnFirms& firms() { return ctx->caches().Firms; }

    std::unique_ptr<AppContext> ctx;
};
KV_INSTANTIATE_DB_TEST(Caches);

TEST_P(Caches, TheUsersFirmsInNameOrderAndTheMainOneChosen)
{
    // The firms are stored out of name order, so a list in the order of insertion or of ID would
    // fail. FirmListID has to run parallel to FirmList.
    const int b = firm("Бета");
    const int a = firm("Альфа", true);
    const int c = firm("Гамма");
    // Marked as main but not active: it may neither appear in the list nor become the default.
    firm("Закрытая", true, false);
    loadFirms();
    EXPECT_EQ(firms().FirmList, QStringList({"Альфа", "Бета", "Гамма"}));
    EXPECT_EQ(firms().FirmListID, QStringList({QString::number(a), QString::number(b), QString::number(c)}));
    EXPECT_EQ(firms().DefaultFirm, "Альфа");
    EXPECT_EQ(firms().CurrentFirm, "Альфа");
    EXPECT_EQ(firms().CurrentFirmID, a);
    EXPECT_EQ(firms().StatusText, "Альфа");

    // A user limited to two firms sees those alone; without a main one the
    // choice is every firm.
    ctx->session().UserFirmList = QString("%1,%2").arg(c).arg(b);
    // The IDs were given as Гамма, Бета, yet the list comes back in name order. Альфа, the only
    // active main firm, lies outside the limit, so no main one is left.
    loadFirms();
    EXPECT_EQ(firms().FirmList, QStringList({"Бета", "Гамма"}));
    EXPECT_EQ(firms().DefaultFirm, kAllFirms);
    EXPECT_EQ(firms().CurrentFirmID, 0);
    EXPECT_TRUE(firms().chosen.isEmpty());
}

TEST_P(Caches, SeveralMainFirms)
{
    const int a = firm("Альфа", true);
    const int b = firm("Бета", true);
    loadFirms();
    EXPECT_EQ(firms().CurrentFirm, "Бета");  // the last by name
    EXPECT_EQ(firms().chosen, QList<int>({b}));
    // With several choices allowed both main firms are chosen, and CurFirmsID lists their IDs
    // separated by a comma.
    loadFirms(true);
    EXPECT_EQ(firms().chosen, QList<int>({a, b}));
    EXPECT_EQ(firms().CurFirmsID, QString("%1,%2").arg(a).arg(b));
}

TEST_P(Caches, SeveralFirmsChosenAtOnce)
{
    const int a = firm("Альфа");
    const int b = firm("Бета");
    firm("Гамма");
    // No firm is marked as main, so the choice starts from every firm, and the first click narrows
    // it to one.
    loadFirms(true);
    // Chosen in the other order, shown in the menu's.
    firms().SetActiveFirm(b, true);
    firms().SetActiveFirm(a, true);
    EXPECT_EQ(firms().StatusText, "Альфа | Бета");
    EXPECT_EQ(firms().CurFirmsID, QString("%1,%2").arg(a).arg(b));
    // CurrentFirm is the first of the chosen firms in menu order, not the one clicked last.
    EXPECT_EQ(firms().CurrentFirm, "Альфа");
    // Releasing the clicked firm hands the choice to the first one down.
    firms().SetActiveFirm(a, true);
    EXPECT_EQ(firms().StatusText, "Бета");
    EXPECT_EQ(firms().CurrentFirm, "Бета");
    EXPECT_EQ(firms().CurrentFirmID, b);
    // Releasing the last falls back to every firm.
    firms().SetActiveFirm(b, true);
    EXPECT_EQ(firms().StatusText, kAllFirms);
    EXPECT_EQ(firms().CurFirmsID, "");
    EXPECT_EQ(firms().CurrentFirmID, 0);
    // One choice at a time.
    firms().SetActiveFirm(a, false);
    // With false the new choice replaces the old one instead of joining it. CurFirmsID then stays
    // empty, so the single firm has to be read from CurrentFirmID or chosen.
    firms().SetActiveFirm(b, false);
    EXPECT_EQ(firms().chosen, QList<int>({b}));
    EXPECT_EQ(firms().StatusText, "Бета");
    EXPECT_EQ(firms().CurFirmsID, "");
}

TEST_P(Caches, FirmPrefixesKeepWhatAShorterTextLeavesOut)
{
    // Each line of the text is one prefix: "СЧ-" is number 1, "УПД-" is number 4. Number 0 is the
    // firm's name.
    const int a = firm("Альфа", false, true, "СЧ-\r\nСФ-\r\nАКТ-\r\nУПД-\r\n");
    loadFirms();
    EXPECT_EQ(firms().Prefix(a, 0), "Альфа");
    EXPECT_EQ(firms().Prefix(a, 4), "УПД-");
    db().exec("update Фирмы set Prefix='С-\r\nФ-' where Firm='Альфа'");
    // The new text has two lines, so only numbers 1 and 2 change; 3 and 4 keep what the earlier
    // load gave them.
    loadFirms();
    EXPECT_EQ(firms().Prefix(a, 1), "С-");
    EXPECT_EQ(firms().Prefix(a, 2), "Ф-");
    EXPECT_EQ(firms().Prefix(a, 3), "АКТ-");
    EXPECT_EQ(firms().Prefix(a, 4), "УПД-");
    // An ID that was not loaded gives an empty prefix and no error.
    EXPECT_EQ(firms().Prefix(a + 1000, 1), "");
    // A firm beyond any fixed room keeps its prefixes too.
    db().exec("update Фирмы set ID=250 where Firm='Альфа'");
    loadFirms();
    EXPECT_EQ(firms().Prefix(250, 0), "Альфа");
}

TEST_P(Caches, CurrenciesWordingsContractAndRequestKinds)
{
    LoadFinances(ctx->db(), "  у.е. ", ctx->caches());
    ASSERT_GE(ctx->caches().CurrencyList.size(), 3);
    // The user's own currency is trimmed and put first. Only the first three entries are compared,
    // as more may follow.
    EXPECT_EQ(ctx->caches().CurrencyList.mid(0, 3), QStringList({"у.е.", "$", "€"}));
    EXPECT_EQ(ctx->caches().CLT_PAY_COND, QStringList({"предоплата не менее 50%", "по факту оказания услуги"}));
    EXPECT_EQ(ctx->caches().WRK_PAY_COND, QStringList({"по оригиналам ТТН", "по факту оказания услуги"}));

    sms("CONTR_BLANK", "Разовый");
    sms("CONTR_BLANK", "Рамочный");
    LoadContractTypes(ctx->db(), ctx->caches());
    // "Основной" is not stored by the test: the loader puts it ahead of the rows it reads.
    EXPECT_EQ(ctx->caches().ContractType, QStringList({"Основной", "Разовый", "Рамочный"}));

    BlankKinds& blanks = ctx->caches().Blanks;
    // The arguments map in order: the third text becomes CLT_BLANK, the fourth WRK_BLANK and the
    // fifth DOC_BLANK.
    const int express = sms("ORDER_BLANK", "Экспресс", "Заявка_Экспресс_Клт", "Заявка_Экспресс_Исп", "Акт экспресс");
    // The result says whether the list of kinds changed. It is true on this first load, false when
    // the same rows are read again, and true once the row has been deleted.
    EXPECT_TRUE(LoadBlanks(ctx->db(), blanks));
    ASSERT_EQ(blanks.kinds.size(), 1);
    SetActiveBlank(ctx->db(), express, "Экспресс", blanks);
    EXPECT_EQ(blanks.CLT_BLANK, "Заявка_Экспресс_Клт");
    EXPECT_EQ(blanks.WRK_BLANK, "Заявка_Экспресс_Исп");
    EXPECT_EQ(blanks.DOC_BLANK, "Акт экспресс");
    // The same kinds again: the choice stays.
    EXPECT_FALSE(LoadBlanks(ctx->db(), blanks));
    EXPECT_EQ(blanks.chosenId, express);
    // A kind deleted elsewhere and then chosen gives no blanks.
    db().exec("delete from SMS where ServiceAddress='ORDER_BLANK'");
    // The loaded list still holds the kind here, so the empty blanks show that SetActiveBlank
    // reads the row from the database and not from the list.
    SetActiveBlank(ctx->db(), express, "Экспресс", blanks);
    EXPECT_EQ(blanks.CLT_BLANK, "");
    EXPECT_EQ(blanks.DOC_BLANK, "");
    // The list changed: back to "Основной".
    EXPECT_TRUE(LoadBlanks(ctx->db(), blanks));
    // 0 is the ID of "Основной", which has no row of its own and so brings the standard blank
    // names.
    EXPECT_EQ(blanks.chosenId, 0);
    EXPECT_EQ(blanks.CLT_BLANK, "Заявка_Клт");
    EXPECT_EQ(blanks.WRK_BLANK, "Заявка_Исп");
}

TEST_P(Caches, OrderStates)
{
    // Архивный is a default but inactive, so it is left out altogether. Two active defaults
    // remain, and the last by name wins: Назначен comes after Выполнен.
    state("Новый", true, false);
    state("Архивный", false, true);
    state("Выполнен", true, true);
    state("Назначен", true, true);
    LoadOrderStates(ctx->db(), ctx->caches());
    EXPECT_EQ(ctx->caches().OrderStateList, QStringList({"Выполнен", "Назначен", "Новый"}));
    EXPECT_EQ(ctx->caches().DefaultOrderState, "Назначен");
}

TEST_P(Caches, AStoredChangeRebuildsALoadedCacheOnly)
{
    firm("Альфа");
    state("Новый", true, false);
    CacheFollower& follower = ctx->cacheFollower();
    // The counters tell a reload from a cache that merely happens to hold the right values.
    int firmsReloaded = 0, statesReloaded = 0, blanksReloaded = 0;
    QObject::connect(&follower, &CacheFollower::firmsReloaded, [&] { ++firmsReloaded; });
    QObject::connect(&follower, &CacheFollower::orderStatesReloaded, [&] { ++statesReloaded; });
    QObject::connect(&follower, &CacheFollower::blanksReloaded, [&] { ++blanksReloaded; });

    // Not loaded yet: a notice reads nothing.
    ctx->notices().post({"Фирмы", 0, Change::Kind::Created});
    EXPECT_EQ(firmsReloaded, 0);
    EXPECT_TRUE(firms().FirmList.isEmpty());

    loadFirms();
    LoadOrderStates(ctx->db(), ctx->caches());
    LoadBlanks(ctx->db(), ctx->caches().Blanks);
    // The currency is kept in the caches as well as passed to the loader: after the reload caused
    // by the SMS notice below it must still come first.
    ctx->caches().Currency = "грн";
    LoadFinances(ctx->db(), ctx->caches().Currency, ctx->caches());

    // A card stores a firm, a state and a request kind: each cache follows.
    const int b = firm("Бета", true);
    // The row is written before the notice is posted, because the follower reads the table again
    // when it hears of the change.
    ctx->notices().post({"Фирмы", b, Change::Kind::Created});
    EXPECT_EQ(firmsReloaded, 1);
    EXPECT_EQ(firms().FirmList, QStringList({"Альфа", "Бета"}));
    EXPECT_EQ(firms().CurrentFirm, "Бета");

    state("Закрыт", true, true);
    ctx->notices().post({"Состояния", 0, Change::Kind::Created});
    EXPECT_EQ(statesReloaded, 1);
    EXPECT_EQ(ctx->caches().DefaultOrderState, "Закрыт");

    // A change of SMS rows that leaves the request kinds as they were keeps
    // the menu; a new kind rebuilds it.
    ctx->notices().post({"SMS", 1, Change::Kind::Changed});
    EXPECT_EQ(blanksReloaded, 0);
    sms("ORDER_BLANK", "Срочная");
    sms("CONTR_BLANK", "Разовый");
    db().exec("update SMS set CLT_MSG='аванс' where ServiceLogin='PAY_COND'");
    // One notice covers all three changes to SMS made above: the kinds, the contract types and the
    // payment wordings are all refreshed by it.
    ctx->notices().post({"SMS", 0, Change::Kind::Created});
    EXPECT_EQ(blanksReloaded, 1);
    EXPECT_EQ(ctx->caches().Blanks.kinds.size(), 1);
    EXPECT_EQ(ctx->caches().ContractType.last(), "Разовый");
    EXPECT_EQ(ctx->caches().CLT_PAY_COND, QStringList({"аванс"}));
    EXPECT_EQ(ctx->caches().CurrencyList.value(0), "грн");

    // Inside a transaction the cache waits for the commit.
    {
        // The notice is posted while the rename is still uncommitted. The counter must stay at 1
        // until commit and be 2 after it, so the cache never shows a name that could still be
        // rolled back.
        db::Transaction tx(ctx->db());
        Query q(ctx->db(), "update Фирмы set Firm='Вега' where Firm='Бета'");
        q.exec();
        ctx->notices().post({"Фирмы", b, Change::Kind::Changed});
        EXPECT_EQ(firmsReloaded, 1);
        tx.commit();
    }
    EXPECT_EQ(firmsReloaded, 2);
    EXPECT_EQ(firms().FirmList, QStringList({"Альфа", "Вега"}));
}
