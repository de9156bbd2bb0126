#include "firms/EdoData.h"
#include "firms/Firms.h"
#include "performers/BankAccounts.h"
#include "platform/db/Query.h"
#include "shell/ReferenceCaches.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class FirmStoreTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.rights().ACCESS_CONTROL_FIRM = true;
    }
    QVariant yes() { return db().dialect().GetBool(true); }
    int count(const QString& sql, int firm)
    {
        Query q(db(), sql);
        q.bind(QStringLiteral("F"), firm).open();
        return q.isEmpty() ? 0 : q.value(0).toInt();
    }
    int addFirm(const QString& name)
    {
        Firm f;
        f.Name = name;
        EXPECT_FALSE(FirmStore(ctx).Save(f).refusal);
        return f.ID;
    }
    // An order of the firm with one row in each table that an order holds.
    int addOrder(int firm)
    {
        Query o(db(), QStringLiteral("insert into Заказы (Фирма_ID) values (:F)"));
        o.bind(QStringLiteral("F"), firm).exec();
        const int order = int(o.lastInsertId());
        for (const auto& [table, key] : FirmStore::OrderChildTables()) {
            Query c(db(), QStringLiteral("insert into %1 (%2) values (:O)").arg(table, key));
            c.bind(QStringLiteral("O"), order).exec();
        }
        for (const char* table : {"Платежи", "ИспПлатежи"}) {
            Query p(db(), QStringLiteral("insert into %1 (Фир_ID) values (:F)").arg(QString::fromUtf8(table)));
            p.bind(QStringLiteral("F"), firm).exec();
        }
        return order;
    }
    // The rows of the firm's orders and documents, table by table.
    QList<int> rowsOf(int firm)
    {
        QList<int> n;
        for (const auto& [table, key] : FirmStore::OrderChildTables())
            n << count(QStringLiteral("select count(*) from %1 where %2 in (select ID from Заказы where Фирма_ID=:F)").arg(table, key), firm);
        n << count(QStringLiteral("select count(*) from Платежи where Фир_ID=:F"), firm);
        n << count(QStringLiteral("select count(*) from ИспПлатежи where Фир_ID=:F"), firm);
        n << count(QStringLiteral("select count(*) from Заказы where Фирма_ID=:F"), firm);
        n << count(QStringLiteral("select count(*) from Фирмы where ID=:F"), firm);
        return n;
    }
};
KV_INSTANTIATE_DB_TEST(FirmStoreTest);

TEST_P(FirmStoreTest, AFirmIsStoredAndReadBackWithItsComposedValues)
{
    struct Case {
        QString inn, kpp, storedInnKpp, readInn, readKpp;
        TColor color;
        QString storedColor;
    };
    const Case cases[] = {
        {"7701000001", "770101001", "7701000001/770101001", "7701000001", "770101001", RgbToTColor(255, 0, 0), "clRed"},
        {"7701000001", "", "7701000001", "7701000001", "", clWhite, ""},
        {"", "770101001", "", "", "", RgbToTColor(0, 0, 0x80), "clNavy"},
        {"", "", "", "", "", RgbToTColor(0x12, 0x34, 0x56), "$00563412"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Firm f;
        f.Name = QStringLiteral("ООО 'Кавычка' %1").arg(++n);
        f.INN = c.inn;
        f.KPP = c.kpp;
        f.Code = 2;
        f.Color = c.color;
        f.WithoutNDS = true;
        ASSERT_FALSE(FirmStore(ctx).Save(f).refusal);
        EXPECT_EQ(cell("Фирмы", "INNKPP", f.ID).toString(), c.storedInnKpp);
        EXPECT_EQ(cell("Фирмы", "ЦветФирмы", f.ID).toString(), c.storedColor);
        // An empty full name takes the name; the wordings are written once.
        EXPECT_EQ(cell("Фирмы", "FirmFullName", f.ID).toString(), f.Name);
        EXPECT_EQ(cell("Фирмы", "CLT_PD_2", f.ID).toString(), kFirmClientWording);
        EXPECT_EQ(cell("Фирмы", "WRK_PD_3", f.ID).toString(), kFirmWorkerWording);
        const std::optional<Firm> back = FirmStore(ctx).Load(f.ID);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->INN, c.readInn);
        EXPECT_EQ(back->KPP, c.readKpp);
        EXPECT_EQ(back->Color, c.color);
        EXPECT_EQ(back->Code, 2);
        EXPECT_TRUE(back->WithoutNDS);
    }
    EXPECT_EQ(FirmColorFromText(QString()), clWhite);
    EXPECT_EQ(FirmColorFromText(QStringLiteral("не цвет")), clWhite);
}

TEST_P(FirmStoreTest, NamesAreUniqueAmongActiveFirmsAndEditingKeepsTheWordings)
{
    const int a = addFirm(QStringLiteral("Альфа' or '1'='1"));
    const int b = addFirm(QStringLiteral("Бета"));
    Firm dup;
    dup.Name = QStringLiteral("Альфа' or '1'='1");
    FirmSaveResult r = FirmStore(ctx).Save(dup);
    EXPECT_EQ(r.refusal.title, "Ошибка создания");
    Firm f = *FirmStore(ctx).Load(b);
    f.Name = QStringLiteral("Альфа' or '1'='1");
    r = FirmStore(ctx).Save(f);
    EXPECT_EQ(r.refusal.title, "Ошибка сохранения");
    EXPECT_EQ(cell("Фирмы", "Firm", b).toString(), "Бета");
    // A deleted firm's name may be taken again.
    ASSERT_FALSE(FirmStore(ctx).Delete(a));
    r = FirmStore(ctx).Save(f);
    EXPECT_FALSE(r.refusal);
    EXPECT_TRUE(r.renamed);
    // Editing leaves wordings changed elsewhere alone.
    Query w(db(), QStringLiteral("update Фирмы set CLT_PD_1='Своя' where ID=:ID"));
    w.bind(QStringLiteral("ID"), b).exec();
    f.City = QStringLiteral("Москва");
    r = FirmStore(ctx).Save(f);
    EXPECT_FALSE(r.renamed);
    EXPECT_EQ(cell("Фирмы", "CLT_PD_1", b).toString(), "Своя");
    Firm empty;
    EXPECT_EQ(FirmStore(ctx).Save(empty).refusal.title, "Ошибка заполнения");
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление организации Альфа' or '1'='1")));
}

TEST_P(FirmStoreTest, OneDefaultFirmAndTheListsOfActiveAndDeletedFirms)
{
    const int a = addFirm(QStringLiteral("А"));
    const int b = addFirm(QStringLiteral("Б"));
    ASSERT_FALSE(FirmStore(ctx).SetDefault(b));
    int defaults = 0;
    for (const FirmRow& r : FirmStore(ctx).List()) {
        defaults += r.main ? 1 : 0;
        if (r.main) {
            EXPECT_EQ(r.id, b);
        }
    }
    EXPECT_EQ(defaults, 1);
    ASSERT_FALSE(FirmStore(ctx).SetDefault(0));
    for (const FirmRow& r : FirmStore(ctx).List())
        EXPECT_FALSE(r.main);
    ASSERT_FALSE(FirmStore(ctx).Delete(a));
    ASSERT_EQ(FirmStore(ctx).List(false).size(), 1);
    EXPECT_EQ(FirmStore(ctx).List(false)[0].id, a);
    // Without the right nothing changes.
    ctx.rights().ACCESS_CONTROL_FIRM = false;
    EXPECT_TRUE(FirmStore(ctx).Delete(b));
    EXPECT_TRUE(FirmStore(ctx).Wipe(a));
    EXPECT_EQ(FirmStore(ctx).List(false).size(), 1);
}

// The firm the user works in (chosen in the firm menu; new orders take it)
// stays chosen when a firm's details, the default firm or a firm's main bank
// account change; a renamed firm rebuilds the firm menu from the default firm.
TEST_P(FirmStoreTest, TheWorkingFirmStaysChosenWhileTheFirmsStayAsListed)
{
    const int a = addFirm(QStringLiteral("Альфа"));
    const int b = addFirm(QStringLiteral("Бета"));
    LoadFirmList(db(), ctx.session(), false, ctx.caches());
    const OwnFirms& firms = ctx.caches().Firms;
    ctx.caches().Firms.SetActiveFirm(b, false);
    ASSERT_EQ(firms.CurrentFirmID, b);
    auto worksIn = [&](int id, const QString& name) {
        EXPECT_EQ(firms.CurrentFirmID, id);
        EXPECT_EQ(firms.CurrentFirm, name);
        EXPECT_EQ(firms.StatusText, name);
        EXPECT_EQ(firms.chosen, QList<int>{id});
    };

    // "Вкл." on another firm: that one is the default now.
    ASSERT_FALSE(FirmStore(ctx).SetDefault(a));
    EXPECT_EQ(firms.DefaultFirm, QStringLiteral("Альфа"));
    worksIn(b, QStringLiteral("Бета"));

    // The working firm's card saved with a new phone.
    std::optional<Firm> f = FirmStore(ctx).Load(b);
    ASSERT_TRUE(f);
    f->Phone = QStringLiteral("+7 900 000-00-00");
    ASSERT_FALSE(FirmStore(ctx).Save(*f).refusal);
    worksIn(b, QStringLiteral("Бета"));

    // Its main bank account changed in the list of its accounts.
    BankAccountStore banks(ctx, BankOwner::Firm, b);
    std::optional<BankAccount> account = banks.Load(kMainBankAccount);
    ASSERT_TRUE(account);
    account->Account = QStringLiteral("40702810000000000001");
    ASSERT_FALSE(banks.Save(*account));
    worksIn(b, QStringLiteral("Бета"));

    // A firm renamed: the menu is built anew, from the default firm.
    f->Name = QStringLiteral("Вега");
    ASSERT_FALSE(FirmStore(ctx).Save(*f).refusal);
    EXPECT_TRUE(firms.FirmList.contains(QStringLiteral("Вега")));
    worksIn(a, QStringLiteral("Альфа"));
}

TEST_P(FirmStoreTest, AWipeRemovesTheDeletedFirmWithEverythingItsOrdersHoldAndNothingElse)
{
    const int gone = addFirm(QStringLiteral("Уходит"));
    const int stays = addFirm(QStringLiteral("Остается"));
    addOrder(gone);
    addOrder(gone);
    addOrder(stays);
    const QList<int> before = rowsOf(stays);
    // An active firm is not wiped.
    EXPECT_EQ(FirmStore(ctx).Wipe(gone).title, "Ошибка удаления");
    ASSERT_FALSE(FirmStore(ctx).Delete(gone));
    ASSERT_FALSE(FirmStore(ctx).Wipe(gone));
    for (int n : rowsOf(gone))
        EXPECT_EQ(n, 0);
    EXPECT_EQ(rowsOf(stays), before);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление данных организации Уходит")));
}

// The points of a subcontracted stage name the stage only: they go with the
// wiped firm's orders, those of another firm's stages stay.
TEST_P(FirmStoreTest, AWipeTakesThePointsOfItsOrdersStages)
{
    const int gone = addFirm(QStringLiteral("Уходит"));
    const int stays = addFirm(QStringLiteral("Остается"));
    auto stageWithPoint = [&](int firm) {
        const int order = addOrder(firm);
        Query s(db(), QStringLiteral("insert into Привлечены (Заказ_ID) values (:O)"));
        s.bind(QStringLiteral("O"), order).exec();
        Query p(db(), QStringLiteral("insert into Маршруты (Суб_ID) values (:S)"));
        p.bind(QStringLiteral("S"), int(s.lastInsertId())).exec();
    };
    stageWithPoint(gone);
    stageWithPoint(stays);
    auto stagePoints = [&] {
        Query q(db(), QStringLiteral("select count(*) from Маршруты where Суб_ID<>0"));
        q.open();
        return q.value(0).toInt();
    };
    const QString pointsOfFirm = QStringLiteral(
        "select count(*) from Маршруты where Суб_ID in (select ID from Привлечены where Заказ_ID in "
        "(select ID from Заказы where Фирма_ID=:F))");
    ASSERT_EQ(stagePoints(), 2);
    ASSERT_FALSE(FirmStore(ctx).Delete(gone));
    ASSERT_FALSE(FirmStore(ctx).Wipe(gone));
    EXPECT_EQ(stagePoints(), 1) << "only the other firm's stage point is left";
    EXPECT_EQ(count(pointsOfFirm, stays), 1);
}

// The performer documents of a firm cover the orders whose performer side
// it is, whichever firm serves their client: a wipe takes those documents,
// and the orders and stages of the other firm that stay let go of them, as
// when the documents are deleted in their journal; the invoices' own part
// payments go with them.
TEST_P(FirmStoreTest, AWipeLeavesNoOrderOfAnotherFirmHoldingItsDocuments)
{
    const int gone = addFirm(QStringLiteral("Уходит"));
    const int stays = addFirm(QStringLiteral("Остается"));
    auto document = [&](const char* table, int firm, int kind) {
        Query d(db(), QStringLiteral("insert into %1 (Фир_ID, ПлатДок) values (:F, :K)").arg(QString::fromUtf8(table)));
        d.bind(QStringLiteral("F"), firm).bind(QStringLiteral("K"), kind).exec();
        return int(d.lastInsertId());
    };
    const int invoice = document("ИспПлатежи", gone, 1);
    const int act = document("ИспПлатежи", gone, 3);
    const int stageInvoice = document("ИспПлатежи", gone, 1);
    const int ownInvoice = document("ИспПлатежи", stays, 1);
    const int clientInvoice = document("Платежи", gone, 1);
    const int ownClientInvoice = document("Платежи", stays, 1);
    // An order of the staying firm whose performer side is the wiped one.
    Query o(db(), QStringLiteral("insert into Заказы (Фирма_ID, ФирмаИсп_ID, ИспСчет_ID, ИспАкт_ID, Счет_ID) values (:F, :W, :I, :A, :C)"));
    o.bind(QStringLiteral("F"), stays).bind(QStringLiteral("W"), gone).bind(QStringLiteral("I"), invoice).bind(QStringLiteral("A"), act);
    o.bind(QStringLiteral("C"), ownClientInvoice).exec();
    const int order = int(o.lastInsertId());
    Query s(db(), QStringLiteral("insert into Привлечены (Заказ_ID, ИспСчет_ID) values (:O, :I)"));
    s.bind(QStringLiteral("O"), order).bind(QStringLiteral("I"), stageInvoice).exec();
    const int stage = int(s.lastInsertId());
    Query o2(db(), QStringLiteral("insert into Заказы (Фирма_ID, ФирмаИсп_ID, ИспСчет_ID) values (:F, :F, :I)"));
    o2.bind(QStringLiteral("F"), stays).bind(QStringLiteral("I"), ownInvoice).exec();
    const int ownOrder = int(o2.lastInsertId());
    for (const int doc : {invoice, ownInvoice}) {
        Query p(db(), QStringLiteral("insert into ИспЧастПлат (ИспСчет_ID, ЧастОплСум) values (:D, 100)"));
        p.bind(QStringLiteral("D"), doc).exec();
    }
    for (const int doc : {clientInvoice, ownClientInvoice}) {
        Query p(db(), QStringLiteral("insert into КлтЧастПлат (Счет_ID, ЧастОплСум) values (:D, 100)"));
        p.bind(QStringLiteral("D"), doc).exec();
    }
    ASSERT_FALSE(FirmStore(ctx).Delete(gone));
    ASSERT_FALSE(FirmStore(ctx).Wipe(gone));

    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ИспСчет_ID"), order).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ИспАкт_ID"), order).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), order).toInt(), ownClientInvoice);
    EXPECT_EQ(cell(QStringLiteral("Привлечены"), QStringLiteral("ИспСчет_ID"), stage).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("ИспСчет_ID"), ownOrder).toInt(), ownInvoice);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспЧастПлат where ИспСчет_ID not in (select ID from ИспПлатежи)"), 0), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from КлтЧастПлат where Счет_ID not in (select ID from Платежи)"), 0), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспЧастПлат where ИспСчет_ID=:F"), ownInvoice), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from КлтЧастПлат where Счет_ID=:F"), ownClientInvoice), 1);
}

TEST_P(FirmStoreTest, AFirmWipedElsewhereIsNotSavedIntoNothingNorMadeTheDefault)
{
    const int firm = addFirm(QStringLiteral("Уходит"));
    const int other = addFirm(QStringLiteral("Остается"));
    ASSERT_FALSE(FirmStore(ctx).SetDefault(other));
    ASSERT_FALSE(FirmStore(ctx).Delete(firm));
    Firm card = *FirmStore(ctx).Load(firm);
    card.Phone = QStringLiteral("+7 900 000-00-00");
    // Another workstation wipes the firm while its card and the list are open.
    ASSERT_FALSE(FirmStore(ctx).Wipe(firm));
    const qsizetype logged = logActions().size();
    const FirmSaveResult saved = FirmStore(ctx).Save(card);
    EXPECT_EQ(saved.refusal.title, "Ошибка сохранения");
    EXPECT_EQ(saved.refusal.html, "Фирма <b>удалена</b> другим пользователем.");
    EXPECT_EQ(card.ID, firm);
    const Refusal r = FirmStore(ctx).SetDefault(firm);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Фирма <b>удалена</b> другим пользователем.");
    // The default stays where it was.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Фирмы where MainFirm=:F"), yes().toInt()), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Фирмы where ID=:F"), firm), 0);
    EXPECT_EQ(logActions().size(), logged);
}

TEST_P(FirmStoreTest, AWipeThatFailsHalfwayLeavesEverything)
{
    const int firm = addFirm(QStringLiteral("Уходит"));
    addOrder(firm);
    ASSERT_FALSE(FirmStore(ctx).Delete(firm));
    const QList<int> before = rowsOf(firm);
    // A table late in the wipe is gone, so its statement fails.
    Query drop(db(), QStringLiteral("drop table Комментарии"));
    drop.exec();
    EXPECT_ANY_THROW(FirmStore(ctx).Wipe(firm));
    // Made again (empty) so that the rows can be counted.
    Query make(db(), QStringLiteral("create table Комментарии (ID integer, Заказ_ID integer)"));
    make.exec();
    QList<int> expected = before;
    for (int i = 0; i < FirmStore::OrderChildTables().size(); ++i)
        if (FirmStore::OrderChildTables()[i].first == QStringLiteral("Комментарии"))
            expected[i] = 0;
    EXPECT_EQ(rowsOf(firm), expected);
    EXPECT_EQ(expected.count(1), expected.size() - 1);
}

TEST_P(FirmStoreTest, EdoDataFallsBackToTheSharedKeysAndIsStoredUnderTheFirmsOwn)
{
    SettingsStore& s = ctx.settings();
    // Defaults where nothing is stored.
    EdoData d = LoadEdoData(s, 7);
    EXPECT_EQ(d.SenderID, "");
    EXPECT_EQ(d.Name, "АО \"ПФ \"СКБ Контур\"");
    EXPECT_EQ(d.INN, "6663003127");
    EXPECT_EQ(d.Code, "2BM");
    // The keys of earlier databases are read when the firm has no identifier.
    s.SaveConstantValue(QStringLiteral("DocExchange"), QStringLiteral("2BM-общий"));
    s.SaveConstantValue(QStringLiteral("DocExchangeName"), QStringLiteral("Оператор"));
    d = LoadEdoData(s, 7);
    EXPECT_EQ(d.SenderID, "2BM-общий");
    EXPECT_EQ(d.Name, "Оператор");
    SaveEdoData(s, 7, d);
    EXPECT_EQ(s.LoadConstantValue(QStringLiteral("DocExchange_7")), "2BM-общий");
    EXPECT_EQ(s.LoadConstantValue(QStringLiteral("DocExchangeINN_7")), "6663003127");
    // A firm with its own identifier never reads the shared keys.
    SaveEdoData(s, 8, {QStringLiteral("своя"), {}, {}, {}});
    d = LoadEdoData(s, 8);
    EXPECT_EQ(d.SenderID, "своя");
    EXPECT_EQ(d.Name, "АО \"ПФ \"СКБ Контур\"");
}
