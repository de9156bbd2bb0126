/*
 * Checks how calculation formulas and dispatchers' percents are keyed, parsed, stored and used in
 * an order's price. A formula row is found by its rule name or pay type pair plus a firm suffix,
 * and a firm without a usable row falls back to the common one. The store tests load a set or a
 * card, change it and save it, then read the tables directly to see what was written. Two copies
 * loaded before either is saved play two workstations, and a save must carry over just what its
 * own copy changed. The TEST cases work in memory; the TEST_P cases use the fixture's database.
 */
#include "order/CalcFormulas.h"
#include "order/Dispatchers.h"
#include "order/OrderLists.h"
#include "order/OrderPricing.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Reads the table past the store, so a test sees the rows themselves and not the fallbacks. A
// missing key gives an empty string from value(), which is why absence is checked with contains().
QHash<QString, QString> formulaRows(db::Database& db)
{
    QHash<QString, QString> rows;
    Query q(db, QStringLiteral("select ID, Formula from Формулы"));
    for (q.open(); !q.eof(); q.next())
        rows.insert(q.str("ID"), q.str("Formula"));
    return rows;
}

// Returns the new firm's ID, from which the tests build its key suffix. The name is bound, not
// pasted into the SQL, so a name with quotes goes in unchanged.
int addFirm(db::Database& db, const QString& name, bool active = true)
{
    Query q(db, QStringLiteral("insert into Фирмы (Firm, Active) values (:Firm, :Active)"));
    q.bind("Firm", name).bind("Active", db.dialect().GetBool(active)).exec();
    return int(q.lastInsertId());
}

// Upserts by ID, so it works whether or not the database already has a row for that key.
void putFormula(db::Database& db, const QString& key, const QString& formula)
{
    Query q(db, db.dialect().upsert(QStringLiteral("Формулы"), {QStringLiteral("ID")}, {QStringLiteral("Formula")}));
    q.bind("ID", key).bind("Formula", formula).exec();
}

}  // namespace

// Two single digits are simply joined, while a two-digit pay type brings in a dash: (1, 11) gives
// 1-11 and (11, 1) gives 11-1. Joined without the dash both would be 111 and the two pairs would
// share one rule.
TEST(CalcFormulaKeys, ProfitKeysNeverCollide)
{
    EXPECT_EQ(ProfitKey(0, 0), "Profit_00");
    EXPECT_EQ(ProfitKey(1, 2), "Profit_12");
    EXPECT_EQ(ProfitKey(1, 11), "Profit_1-11");
    EXPECT_EQ(ProfitKey(11, 1), "Profit_11-1");
    // The legacy keys do collide, and the lookup of old rows has to allow for that.
    EXPECT_EQ(LegacyProfitKey(1, 11), LegacyProfitKey(11, 1));
    EXPECT_EQ(ProfitKey(1, 2) + FirmSuffix(3), "Profit_12_3");
    EXPECT_EQ(FirmSuffix(0), "");
    QSet<QString> keys;
    // The firms 1, 12 and 112 repeat digits that also occur in the pairs, so a suffix that ran
    // into the pair number would produce a duplicate. Firm 0 stands for the common rules and adds
    // no suffix.
    for (int c = 0; c < kMaxPayTypes; ++c)
        for (int w = 0; w < kMaxPayTypes; ++w)
            for (int firm : {0, 1, 12, 112})
                keys.insert(ProfitKey(c, w) + FirmSuffix(firm));
    // The set drops duplicates, so its size equals the number of combinations only if no two keys
    // are the same.
    EXPECT_EQ(keys.size(), kMaxPayTypes * kMaxPayTypes * 4);
}

TEST(CalcFormulaKeys, RulesFallBackToTheCommonOnes)
{
    // Firm 2 has rows of its own, some of them blank; firms 3 and 5 have none. The last Profit
    // rows pair an old shared key with a new dashed one.
    const CalcFormulaTable table({
        {"Our_Worker_Cash", "0,3 * Сумма"},
        {"Our_Worker_Cash_2", "0,5 * Сумма"},
        {"Our_Worker_Cashless_2", "  "},
        {"Our_Worker_Cashless", "0,2 * Сумма"},
        {"Client_Cash_2", ""},
        {"UseWorkerSummFormula", "1"},
        {"UseWorkerSummFormula_2", "0"},
        {"Profit_12", "Сумма * 20 / 120"},
        {"Profit_12_2", "Исп * 20 / 120"},
        {"Profit_111", "old"},
        {"Profit_11-1", "new"},
        {"CommonRules", "0"},
    });
    struct Case {
        QString key;
        int firm;
        QString formula;
    };
    // A firm's row wins if it has text. One that is empty or just spaces, as for
    // Our_Worker_Cashless_2, gives way to the common row. With neither, the client's rules yield
    // the plain sum and the others an empty formula.
    const QList<Case> cases = {
        {"Our_Worker_Cash", 0, "0,3 * Сумма"},
        {"Our_Worker_Cash", 2, "0,5 * Сумма"},
        {"Our_Worker_Cash", 3, "0,3 * Сумма"},
        // An empty rule of the firm shows the common one, as the editor does.
        {"Our_Worker_Cashless", 2, "0,2 * Сумма"},
        // A missing client's rule leaves the sum as it is.
        {"Client_Cash", 2, "Сумма"},
        {"Client_Cashless", 0, "Сумма"},
        {"Disp_Cash", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Formula(c.key, c.firm), c.formula) << c.key.toStdString() << " " << c.firm;
    // The firm's "0" is a value of its own and overrides the common "1", unlike a blank formula,
    // which falls back.
    EXPECT_TRUE(table.UseWorkerSummFormula(0));
    EXPECT_FALSE(table.UseWorkerSummFormula(2));
    EXPECT_TRUE(table.UseWorkerSummFormula(3));
    EXPECT_FALSE(table.CommonRules());
    // Without a CommonRules row the common rules are in force.
    EXPECT_TRUE(CalcFormulaTable().CommonRules());

    EXPECT_EQ(table.Profit(1, 2, 0), "Сумма * 20 / 120");
    EXPECT_EQ(table.Profit(1, 2, 2), "Исп * 20 / 120");
    EXPECT_EQ(table.Profit(1, 2, 5), "Сумма * 20 / 120");
    // A pair with no row under any key means no profit correction, written as the formula "0".
    EXPECT_EQ(table.Profit(0, 0, 0), "0");
    // The old shared key is read for both pairs until each has its own.
    EXPECT_EQ(table.Profit(1, 11, 0), "old");
    // The pair's own dashed key comes before the shared one. The pair (1, 11) has no dashed row
    // here and so still gets the old text.
    EXPECT_EQ(table.Profit(11, 1, 0), "new");
}

class CalcFormulaStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(CalcFormulaStoreTest);

// Follows one store from a new database through the common rules to a firm's own, and checks after
// each save which rows were written and which were left alone.
TEST_P(CalcFormulaStoreTest, CommonAndFirmRulesAreStoredUnderTheirKeys)
{
    const int firm = addFirm(db(), QStringLiteral("ООО 'Вектор'"));
    // An inactive firm must not be offered in the list of firms.
    addFirm(db(), QStringLiteral("Старая фирма"), false);
    CalcFormulaStore store(ctx);
    QStringList firms;
    for (const OwnFirm& f : store.Firms())
        firms << f.Name;
    EXPECT_TRUE(firms.contains("ООО 'Вектор'"));
    EXPECT_FALSE(firms.contains("Старая фирма"));

    // A new database: the client's sum unchanged, no profit correction.
    CalcFormulaSet common = store.Load(true, 0, 12);
    EXPECT_EQ(common.Formulas.value(CalcFormula::ClientCash), "Сумма");
    // Twelve pay types are loaded so that index 11 exists and the two-digit keys are exercised.
    ASSERT_EQ(common.Profit.size(), 12);
    EXPECT_EQ(common.Profit[11][1], "0");
    common.Formulas[CalcFormula::DispCash] = QStringLiteral("Прибыль * 0,05");
    common.Profit[1][11] = QStringLiteral("Сумма * 0,01");
    common.Profit[11][1] = QStringLiteral("Исп * 0,02");
    // A Refusal is true when the save was turned down, so ASSERT_FALSE means that it went through.
    ASSERT_FALSE(store.Store(common));
    QHash<QString, QString> rows = formulaRows(db());
    EXPECT_EQ(rows.value("CommonRules"), "1");
    EXPECT_EQ(rows.value("Disp_Cash"), "Прибыль * 0,05");
    EXPECT_EQ(rows.value("Profit_1-11"), "Сумма * 0,01");
    EXPECT_EQ(rows.value("Profit_11-1"), "Исп * 0,02");
    // The pairs (1, 11) and (11, 1) are written under their dashed keys, and the old shared key is
    // not created.
    EXPECT_FALSE(rows.contains("Profit_111"));

    // A firm without rules of its own is shown the common ones; storing
    // writes its own rows and leaves the common ones.
    CalcFormulaSet own = store.Load(false, firm, 12);
    EXPECT_EQ(own.FirmID, firm);
    EXPECT_EQ(own.Formulas.value(CalcFormula::DispCash), "Прибыль * 0,05");
    EXPECT_EQ(own.Profit[11][1], "Исп * 0,02");
    own.Formulas[CalcFormula::DispCash] = QStringLiteral("50");
    // Saving a firm's set also switches CommonRules to "0", so the mode is changed by the save
    // itself.
    ASSERT_FALSE(store.Store(own));
    rows = formulaRows(db());
    const QString suffix = FirmSuffix(firm);
    EXPECT_EQ(rows.value("CommonRules"), "0");
    EXPECT_EQ(rows.value("Disp_Cash" + suffix), "50");
    EXPECT_EQ(rows.value("Disp_Cash"), "Прибыль * 0,05");
    // This formula was not edited: it was shown from the common rules and is now written as the
    // firm's own row.
    EXPECT_EQ(rows.value("Profit_11-1" + suffix), "Исп * 0,02");
    EXPECT_EQ(store.Load(false, firm, 12).Formulas.value(CalcFormula::DispCash), "50");
    EXPECT_EQ(store.Load(true, 0, 12).Formulas.value(CalcFormula::DispCash), "Прибыль * 0,05");

    // A firm's rules need a firm; a formula longer than a row holds is refused.
    CalcFormulaSet nobody = own;
    // A copy of a set that was just stored without trouble, so the missing firm is the one reason
    // for the refusal.
    nobody.FirmID = 0;
    const Refusal r = store.Store(nobody);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Не выбрана <b>фирма</b>, для которой записываются формулы.");
    CalcFormulaSet tooLong = common;
    // One character over the limit, the shortest text that must be refused.
    tooLong.Formulas[CalcFormula::ClientCash] = QString(kFormulaLength + 1, u'1');
    EXPECT_TRUE(store.Store(tooLong).refused());
    // The refused saves left the mode as the firm's save had set it.
    EXPECT_EQ(formulaRows(db()).value("CommonRules"), "0");
    // One log entry for the common set and one for the firm's; the two refused saves add none.
    EXPECT_EQ(logActions().count("Редактирование формул расчета"), 2);
    EXPECT_TRUE(notices.contains(Change{QStringLiteral("Формулы"), 0, Change::Kind::Reloaded}));
}

// Two editors of the rules open at once (two workstations): each stores what
// was changed in it, and what the other stored meanwhile stays.
TEST_P(CalcFormulaStoreTest, TwoEditorsKeepEachOthersRules)
{
    const int firm = addFirm(db(), QStringLiteral("ООО 'Вектор'"));
    CalcFormulaStore store(ctx);
    // Stores the set as loaded, before the two editors open, so both start from the same stored
    // rules.
    ASSERT_FALSE(store.Store(store.Load(true, 0, 4)));

    CalcFormulaSet a = store.Load(true, 0, 4);
    CalcFormulaSet b = store.Load(true, 0, 4);
    // Loaded before the first editor saves, so it still shows the common rules as they were then.
    CalcFormulaSet perFirm = store.Load(false, firm, 4);
    a.Formulas[CalcFormula::DispCash] = QStringLiteral("50");
    a.Profit[0][1] = QStringLiteral("Сумма * 0,2");
    a.UseWorkerSummFormula = true;
    ASSERT_FALSE(store.Store(a));
    perFirm.Formulas[CalcFormula::DispCash] = QStringLiteral("70");
    ASSERT_FALSE(store.Store(perFirm));  // the firms' own rules from now on
    b.Formulas[CalcFormula::ClientCash] = QStringLiteral("Сумма + 20");
    b.Profit[2][3] = QStringLiteral("Исп * 0,1");
    // This copy is stale: it holds the old Disp_Cash, the old profit pair and the common mode.
    // None of these was changed in it, so saving must not put them back over the newer rows.
    ASSERT_FALSE(store.Store(b));

    const QHash<QString, QString> rows = formulaRows(db());
    EXPECT_EQ(rows.value("Disp_Cash"), "50");
    EXPECT_EQ(rows.value("Profit_01"), "Сумма * 0,2");
    EXPECT_EQ(rows.value("UseWorkerSummFormula"), "1");
    EXPECT_EQ(rows.value("Client_Cash"), "Сумма + 20");
    EXPECT_EQ(rows.value("Profit_23"), "Исп * 0,1");
    // The second editor was opened while the common rules were in force, but its later save leaves
    // the firms' mode on.
    EXPECT_EQ(rows.value("CommonRules"), "0");
    EXPECT_EQ(rows.value("Disp_Cash" + FirmSuffix(firm)), "70");
    // The firm was shown the common rules: it has its own rows of them.
    EXPECT_EQ(rows.value("Client_Cash" + FirmSuffix(firm)), "Сумма");
}

TEST_P(CalcFormulaStoreTest, ProfitRulesAreLoadedForTheRun)
{
    const int firm = addFirm(db(), QStringLiteral("Вторая"));
    // The names of the pay types are kept as one text in the PAY_TYPE row of SMS, a name to a
    // line. The line break at the end must not count as a sixth, empty name.
    Query pt(db(), QStringLiteral("insert into SMS (ServiceLogin, CLT_MSG) values (:L, :M)"));
    pt.bind("L", QStringLiteral("PAY_TYPE"))
        .bind("M", QStringLiteral("с НДС\r\nбез НДС\r\nкарта\r\nналичными\r\nвзаимозачет\r\n"))
        .exec();
    // Pay types are numbered from 0, so 04 is the pair of the first and the fifth name in the text
    // above.
    putFormula(db(), QStringLiteral("Profit_04"), QStringLiteral("Сумма * 0,06"));
    putFormula(db(), QStringLiteral("Profit_04_%1").arg(firm), QStringLiteral("Исп * 0,06"));
    putFormula(db(), QStringLiteral("CommonRules"), QStringLiteral("0"));

    // A separate cache object, filled straight from the database, shows what LoadProfitRules
    // itself brings in.
    ReferenceCaches caches;
    LoadProfitRules(db(), caches);
    EXPECT_EQ(caches.PAY_TYPE.size(), 5);
    EXPECT_EQ(caches.PAY_TYPE.last(), "взаимозачет");
    EXPECT_FALSE(caches.ProfitRule.CommonRules);
    EXPECT_EQ(caches.ProfitRule.Rule(0, 4, 0), "Сумма * 0,06");
    EXPECT_EQ(caches.ProfitRule.Rule(0, 4, firm), "Исп * 0,06");
    // No firm has this ID, so there is no row for it and the common rule applies.
    EXPECT_EQ(caches.ProfitRule.Rule(0, 4, firm + 100), "Сумма * 0,06");
    // The seeded pairs are "0".
    EXPECT_EQ(caches.ProfitRule.Rule(3, 3, 0), "0");
}

TEST(DispatcherPercents, OneLineServesEveryPayType)
{
    struct Case {
        QString text;
        int payTypes;
        QStringList entries;
    };
    // A text of one line is repeated for each pay type, with or without a line break at its end. A
    // text of several lines goes by position: missing entries are blank and surplus ones are cut.
    // So "10, 0" for four types leaves the last two blank and does not spread.
    const QList<Case> cases = {
        {"7", 4, {"7", "7", "7", "7"}},
        {"7\r\n", 3, {"7", "7", "7"}},
        {"10\r\n0\r\n5\r\n12\r\n", 4, {"10", "0", "5", "12"}},
        {"10\r\n0\r\n", 4, {"10", "0", "", ""}},
        {"1\r\n2\r\n3\r\n", 2, {"1", "2"}},
        {"", 2, {"", ""}},
        {"2,5\n3", 2, {"2,5", "3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandPercentText(c.text, c.payTypes), c.entries) << c.text.toStdString();
    // Each entry ends with a line break, the last one too. Blank entries therefore still take up
    // lines, which keeps a percent for the first pay type alone apart from one meant for them all.
    EXPECT_EQ(JoinPercentText({"10", "0", "5", "12"}), "10\r\n0\r\n5\r\n12\r\n");
    // The number of entries is capped, even when more pay types are asked for.
    EXPECT_EQ(ExpandPercentText(QString(), 200).size(), kMaxPayTypes);
}

class DispatcherStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(DispatcherStoreTest);

// Walks one dispatcher through creation, name clashes, an edit and deletion, including the
// refusals on the way and the log entries left behind.
TEST_P(DispatcherStoreTest, CreateEditAndDeleteOnlyWhileNoOrderNamesThem)
{
    DispatcherStore store(ctx);
    Dispatcher d;
    // The apostrophe has to survive the insert, the name lookup and the refusal text further down.
    d.Name = QStringLiteral("Д'Артаньян");
    d.Cash = true;
    d.CashMode = 2;
    d.Contacts = QStringLiteral("тел. 1\r\nтел. 2");
    d.SumPercents = {"10", "0", "5", "12"};
    d.WorkerPercents = {"", "", "", ""};
    d.ProfitPercents = {"2,5", "2,5", "2,5", "2,5"};
    // Save sets the new ID in the object passed to it, and the checks below rely on that.
    ASSERT_FALSE(store.Save(d));
    EXPECT_EQ(cell(QStringLiteral("Диспетчеры"), QStringLiteral("SumPercent"), d.ID).toString(), "10\r\n0\r\n5\r\n12\r\n");
    const Dispatcher back = store.Load(d.ID, 4);
    EXPECT_EQ(back.Name, "Д'Артаньян");
    EXPECT_TRUE(back.Cash);
    EXPECT_EQ(back.CashMode, 2);
    EXPECT_EQ(back.Contacts, d.Contacts);
    EXPECT_EQ(back.SumPercents, d.SumPercents);
    EXPECT_EQ(back.ProfitPercents, d.ProfitPercents);
    // A pay type added later shows nothing until a value is typed for it.
    EXPECT_EQ(store.Load(d.ID, 5).SumPercents.last(), "");

    Dispatcher twin;
    // The same name in lower case: names are compared without regard to case, Cyrillic letters
    // included.
    twin.Name = QStringLiteral("д'артаньян");
    const Refusal r = store.Save(twin);
    EXPECT_EQ(r.title, "Ошибка создания");
    EXPECT_EQ(r.html, "Диспетчер с данным именем <b>уже существует</b> в системе.");
    Dispatcher other;
    other.Name = QStringLiteral("Портос");
    ASSERT_FALSE(store.Save(other));
    other.Name = d.Name;
    // The dispatcher exists by now, so the same clash is reported as a failed save and not as a
    // failed creation.
    EXPECT_EQ(store.Save(other).title, "Ошибка сохранения");
    Dispatcher same = store.Load(d.ID, 4);
    same.Cash = false;
    // A dispatcher's own name does not count as a duplicate when he is saved again.
    EXPECT_FALSE(store.Save(same));
    EXPECT_FALSE(store.Load(d.ID, 4).Cash);

    // Refused for want of the right, which is granted on the next line; from there on just the
    // orders can stand in the way.
    EXPECT_EQ(store.Delete(other.ID).title, "Ограничение доступа");
    ctx.rights().ACCESS_EDITOR_DSP_DEL = true;
    // One order that names the dispatcher is enough to block his deletion.
    Query order(db(), QStringLiteral("insert into Заказы (Клиент_ID, Диспетчер_ID) values (1, :D)"));
    order.bind("D", d.ID).exec();
    const Refusal used = store.Delete(d.ID);
    EXPECT_EQ(used.title, "Ошибка удаления");
    EXPECT_EQ(used.html, "<b>Невозможно удалить</b> диспетчера <b>«Д'Артаньян»</b>, так как он указан в "
                         "заказах.");
    EXPECT_EQ(store.Load(d.ID, 4).ID, d.ID);
    EXPECT_FALSE(store.Delete(other.ID));
    // Load reports a dispatcher that is not there with an ID of 0.
    EXPECT_EQ(store.Load(other.ID, 4).ID, 0);
    EXPECT_EQ(store.List().size(), 1);
    const QStringList log = logActions();
    EXPECT_TRUE(log.contains("Создание диспетчера Д'Артаньян"));
    EXPECT_TRUE(log.contains("Редактирование диспетчера Д'Артаньян"));
    EXPECT_TRUE(log.contains("Удаление диспетчера Портос"));
}

TEST_P(DispatcherStoreTest, ACardOfADispatcherDeletedElsewhereIsNotSavedIntoNothing)
{
    DispatcherStore store(ctx);
    Dispatcher d;
    d.Name = QStringLiteral("Атос");
    ASSERT_FALSE(store.Save(d));
    Dispatcher card = store.Load(d.ID, 4);
    card.Contacts = QStringLiteral("тел. 3");
    // Another workstation deletes the dispatcher while the card is open.
    Query(db(), QStringLiteral("delete from Диспетчеры where ID=:ID")).bind("ID", d.ID).exec();
    // The card still carries the old ID, but its row is gone. The save must say so: an update that
    // matches no row would otherwise pass for a success.
    const Refusal r = store.Save(card);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Диспетчер <b>удален</b> другим пользователем.");
    // The refusal leaves the typed text in the card, and the count below shows that the row was
    // not created again.
    EXPECT_EQ(card.Contacts, "тел. 3");
    Query n(db(), QStringLiteral("select count(*) as N from Диспетчеры"));
    n.open();
    EXPECT_EQ(n.integer("N"), 0);
    EXPECT_FALSE(logActions().contains("Редактирование диспетчера Атос"));
}

TEST_P(DispatcherStoreTest, AnOrderTakesThePercentTheCardShowsForItsPayType)
{
    // Texts as the card writes them: a percent typed for the first pay type
    // only, and one line for every pay type (with a decimal comma, which no
    // backend reads as a number).
    const QList<QPair<QString, QString>> stored = {{"Первый", "2,5\r\n\r\n\r\n\r\n"}, {"Всем", "2,5\r\n"}};
    DispatcherStore store(ctx);
    for (const auto& [name, text] : stored) {
        Query q(db(), QStringLiteral("insert into Диспетчеры (ФИО, SumPercent, CashMode) values (:N, :T, 1)"));
        // Written directly and not through Save, so that the text is stored exactly as listed,
        // line breaks included.
        q.bind("N", name).bind("T", text).exec();
        // The order reads its terms by the dispatcher's name, apart from the card's Load; the test
        // holds the two readings against each other.
        const std::optional<OrderDispatcherTerms> terms = OrderDispatcherByName(db(), name);
        ASSERT_TRUE(terms) << name.toStdString();
        const QStringList card = store.Load(int(q.lastInsertId()), 4).SumPercents;
        EXPECT_EQ(card, name == u"Всем" ? QStringList({"2,5", "2,5", "2,5", "2,5"}) : QStringList({"2,5", "", "", ""}));
        // The first pay type has a percent in both texts. The cash one has it just where a single
        // line serves for all, so the two texts must give different results there.
        for (int payType : {0, kCashPayType}) {
            test::RecordingMessages messages;
            OrderPricing p(db(), {.PayTypes = PayTypeNames()}, CalcFormulaTable(), messages);
            p.in.OrderSource = kDispatcherSourceName;
            p.in.ClientPayType = payType;
            p.disp.DispCashMode = terms->cashMode;
            p.disp.SumPercents = terms->sumPercents;
            p.Mileage = Money::fromDouble(1000);
            p.CalcSumm();
            // The base is 1000, so a percent is worth ten times its number: 2,5 gives 25. The
            // expected value comes from the card, which ties the price to what the user sees
            // there.
            EXPECT_EQ(p.DispMoney(), Money::fromDouble(ParseQuantity(card[payType]) * 10))
                << name.toStdString() << ", pay type " << payType;
        }
    }
}

// Save with a second argument compares the card with its state when opened and merges entry by
// entry: an entry that differs from that state is written, the others keep what the database holds
// now.
TEST_P(DispatcherStoreTest, ACardKeepsThePercentsAnotherWorkstationStoredSinceItWasOpened)
{
    DispatcherStore store(ctx);
    Dispatcher d;
    d.Name = QStringLiteral("Арамис");
    d.SumPercents = {"10", "0", "5", "12"};
    d.WorkerPercents = {"", "", "", ""};
    d.ProfitPercents = {"1", "1", "1", "1"};
    ASSERT_FALSE(store.Save(d));
    // Kept unchanged as the state at opening, while the copy below is edited.
    const Dispatcher loaded = store.Load(d.ID, 4);
    Dispatcher card = loaded;
    // Another workstation sets the sum percent of the second pay type and the
    // profit percent of the fourth.
    Dispatcher other = store.Load(d.ID, 4);
    other.SumPercents[1] = QStringLiteral("7");
    other.ProfitPercents[3] = QStringLiteral("3");
    ASSERT_FALSE(store.Save(other, store.Load(d.ID, 4)));
    // This card changes the sum percent of the first pay type and the name.
    card.Name = QStringLiteral("Арамис Д.");
    card.SumPercents[0] = QStringLiteral("11");
    // Opened with 10, 0, 5, 12 and stored meanwhile as 10, 7, 5, 12, the card holds 11, 0, 5, 12.
    // Just the first entry differs from the opening state, so the result is 11, 7, 5, 12.
    ASSERT_FALSE(store.Save(card, loaded));
    EXPECT_EQ(cell(QStringLiteral("Диспетчеры"), QStringLiteral("SumPercent"), d.ID).toString(), "11\r\n7\r\n5\r\n12\r\n");
    EXPECT_EQ(cell(QStringLiteral("Диспетчеры"), QStringLiteral("ProfitPercent"), d.ID).toString(), "1\r\n1\r\n1\r\n3\r\n");
    const Dispatcher back = store.Load(d.ID, 4);
    EXPECT_EQ(back.Name, "Арамис Д.");
    // Save also puts the merged percents into the card, so it shows the other workstation's 7.
    EXPECT_EQ(card.SumPercents, back.SumPercents);
    // A percent the card changes is written, back to 0 too.
    Dispatcher again = back;
    again.SumPercents[1] = QStringLiteral("0");
    // Here the opening state has 7, so the 0 is a change and is written. In the earlier save the
    // same 0 was the opening value and gave way.
    ASSERT_FALSE(store.Save(again, back));
    EXPECT_EQ(store.Load(d.ID, 4).SumPercents, QStringList({"11", "0", "5", "12"}));
}

// The same merge for the single fields: name, cash flag, cash mode and contacts are each compared
// with the state at opening.
TEST_P(DispatcherStoreTest, ACardKeepsTheNameCashAndContactsAnotherWorkstationStoredSinceItWasOpened)
{
    DispatcherStore store(ctx);
    Dispatcher d;
    d.Name = QStringLiteral("Атос");
    d.Cash = false;
    d.CashMode = 1;
    d.Contacts = QStringLiteral("тел. 1");
    d.SumPercents = {"10", "", "", ""};
    d.WorkerPercents = {"", "", "", ""};
    d.ProfitPercents = {"", "", "", ""};
    ASSERT_FALSE(store.Save(d));
    const Dispatcher loaded = store.Load(d.ID, 4);
    // Another workstation renames the dispatcher, pays him in cash by the
    // performer's payment type and writes new contacts.
    Dispatcher other = store.Load(d.ID, 4);
    other.Name = QStringLiteral("Атос Д.");
    other.Cash = true;
    other.CashMode = 2;
    other.Contacts = QStringLiteral("тел. 2");
    ASSERT_FALSE(store.Save(other, store.Load(d.ID, 4)));
    // This card changes only a percent.
    Dispatcher card = loaded;
    card.SumPercents[0] = QStringLiteral("11");
    // The card still holds the old name, cash settings and contacts, but they equal the opening
    // state and so do not overwrite the newer ones.
    ASSERT_FALSE(store.Save(card, loaded));
    Dispatcher back = store.Load(d.ID, 4);
    EXPECT_EQ(back.Name, "Атос Д.");
    EXPECT_TRUE(back.Cash);
    EXPECT_EQ(back.CashMode, 2);
    EXPECT_EQ(back.Contacts, "тел. 2");
    EXPECT_EQ(back.SumPercents, QStringList({"11", "", "", ""}));
    // The card takes over the new name on saving, so a later save from it starts from current
    // values.
    EXPECT_EQ(card.Name, "Атос Д.");
    // What a card changes is written as typed, back to the first values too.
    Dispatcher again = back;
    again.Name = QStringLiteral("Атос");
    again.Cash = false;
    again.CashMode = 1;
    // Clearing the contacts is a change like any other: the empty text replaces the stored one and
    // is not taken for a missing value.
    again.Contacts = QString();
    ASSERT_FALSE(store.Save(again, back));
    back = store.Load(d.ID, 4);
    EXPECT_EQ(back.Name, "Атос");
    EXPECT_FALSE(back.Cash);
    EXPECT_EQ(back.CashMode, 1);
    EXPECT_EQ(back.Contacts, "");
    // A name typed on the card that another dispatcher has is still refused.
    Dispatcher third;
    third.Name = QStringLiteral("Портос");
    third.SumPercents = third.WorkerPercents = third.ProfitPercents = {"", "", "", ""};
    ASSERT_FALSE(store.Save(third));
    Dispatcher clash = store.Load(d.ID, 4);
    const Dispatcher clashLoaded = clash;
    clash.Name = QStringLiteral("Портос");
    // Merging does not bypass the check for duplicates: the changed name is compared with the
    // other dispatchers, and the refusal leaves the stored name as it was.
    EXPECT_TRUE(store.Save(clash, clashLoaded));
    EXPECT_EQ(store.Load(d.ID, 4).Name, "Атос");
}
