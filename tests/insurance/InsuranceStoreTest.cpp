// The stored claims on both databases and their exchange with a fake
// insurer on 127.0.0.1: a claim is stored before it is sent; acceptance,
// confirmation and status are written only after the insurer answered; a
// refused, malformed, huge or slow answer stores nothing more and says so.
#include "insurance/ClaimFlow.h"
#include "insurance/InsurerService.h"
#include "insurance/Policies.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Clock.h"
#include "shell/ExtractData.h"
#include "shell/ProgramSettings.h"
#include "shell/ServiceSecrets.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"
#include "support/FakeHttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using namespace kv::insurance;
using kv::db::Query;
using kv::test::FakeAnswer;
using kv::test::FakeHttpServer;

// Fixture for the tests below. Its helpers write rows with plain SQL, so a test can start from any
// claim state without passing through the functions it checks, and read single values back the
// same way. Tests that talk to the fake insurer start a server and then call insurer(); the others
// work on the database alone.
class InsuranceStore : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the lines after it work on its ctx, and firm() inserts into
        // its database.
        ContextDbTest::SetUp();
        ctx.setMessages(messages);
        ctx.setSecretStore(store);
        // A clock stopped at 2024-03-10 makes the creation date of a stored claim predictable
        // whatever day the tests run.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        // The fake insurer presents a certificate issued by this test authority. Without the
        // authority in caFile the https client would have no reason to accept it and the exchanges
        // would fail at the handshake.
        ctx.extractData().httpOptions.caFile = ca.writeCertificate(dir.path());
        ctx.extractData().httpOptions.connectTimeoutSeconds = 2;
        // This limit ends the "slow" case of FailedSendsStoreNothingAndSaySo, where the server
        // stays silent. A larger value lengthens that case on every database.
        ctx.extractData().httpOptions.timeoutSeconds = 2;
        // The apostrophe in the name is there on purpose: a name pasted unescaped into SQL text
        // would break the statement. LoadPolicy and LoadPin both meet this name later.
        firmId = firm(QStringLiteral("ООО Д'Артаньян"));
    }
    // Inserts an active firm and returns its generated key. The value for true comes from the
    // dialect, because the same statement runs on databases that may store booleans differently.
    int firm(const QString& name)
    {
        Query q(db(), QStringLiteral("insert into Фирмы (Firm, Active) values (:F, :A)"));
        q.bind(QStringLiteral("F"), name).bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Makes an order together with its payment row, since the insurance amount is kept in Оплата
    // and not in the order. The loading place starts empty, so a test can see whether StorePolicy
    // fills it; the unloading place is already taken.
    int order(const QString& number, Money insurance = {})
    {
        Query q(db(), QStringLiteral("insert into Заказы (OrderNum, Клиент_ID, Фирма_ID, Загрузка, Разгрузка, Версия) "
                                     "values (:N, 0, :F, '', 'Тверь', 0)"));
        q.bind(QStringLiteral("N"), number).bind(QStringLiteral("F"), firmId).exec();
        // The key is read before the payment row is inserted, because that insert can change what
        // the database reports as the last key.
        const int id = int(q.lastInsertId());
        Query p(db(), QStringLiteral("insert into Оплата (Заказ_ID, Insurance) values (:ID, :I)"));
        p.bind(QStringLiteral("ID"), id).bind(QStringLiteral("I"), insurance).exec();
        return id;
    }
    // Puts a claim straight into the table in any status, so a test can have a confirmed or
    // reviewed claim without an exchange with the insurer. An orderId of 0 stands for a claim of
    // no order, and a claimId of 0 for one not yet sent.
    int claim(const QString& status, const QDate& day, const QString& number = {}, const QString& premium = {},
              int orderId = 0, int claimId = 0)
    {
        Query q(db(), QStringLiteral("insert into Полисы (CreationDate, StatusName, ClaimNumber, InsurancePremium, "
                                     "Firm_ID, Order_ID, Client_ID, ClaimID, CargoName, CargoCost) values (:D, :S, :N, "
                                     ":P, :F, :O, 0, :C, 'Груз', 100)"));
        // The row is dated at midnight, so a claim of the last day of a period lies at the very
        // start of that day.
        q.bind(QStringLiteral("D"), QDateTime(day, QTime(0, 0)))
            .bind(QStringLiteral("S"), status)
            .bind(QStringLiteral("N"), number)
            .bind(QStringLiteral("P"), premium)
            .bind(QStringLiteral("F"), firmId)
            .bind(QStringLiteral("O"), orderId)
            .bind(QStringLiteral("C"), claimId)
            .exec();
        return int(q.lastInsertId());
    }
    // Reads the amount from the payment row that order() made, so it is meant for orders created
    // by that helper.
    Money insuranceOf(int orderId)
    {
        Query q(db(), QStringLiteral("select Insurance from Оплата where Заказ_ID=:ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        return q.money(QStringLiteral("Insurance"));
    }
    // The claim as it goes to the insurer, passed to SendStoredClaim beside the key of the stored
    // row. Its contract 101 reappears in the registered auto-accept paths and in the expected
    // request body, so the three have to change together. The cost of 100000 kopecks is 1000.00.
    Claim roadClaim()
    {
        Claim c;
        c.contractId = "101";
        c.contractText = "Г-7 — Генеральный, Автомобильный";
        c.currencyId = "643";
        c.cargoName = "Станки";
        c.cargoCost = Money::fromKopecks(100000);
        return c;
    }
    // A fake insurer at the address; the service asks it with the PIN.
    void insurer(FakeHttpServer& api)
    {
        // Call this after the server is built, as the address comes from it. The /cargo-service
        // prefix and the PIN set below are part of the paths the tests register; changing either
        // here leaves those answers unmatched.
        ctx.env().Settings.insurerApi = api.url(QStringLiteral("/cargo-service"));
        service.Pin = QStringLiteral("PIN-777");
    }

    // The fixture keeps its own pointer beside the one given to ctx, so a test can read or clear
    // the shown messages while the code under test adds to them.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    test::TempDir dir;
    // One authority serves both sides: SetUp writes its certificate for the client, and each test
    // has it issue the server's certificate.
    test::TestCertificateAuthority ca{"Insurer CA"};
    InsurerService service{ctx};
    int firmId = 0;
};
// A TEST_P body runs only through an instantiation. This one supplies the databases, so each test
// below runs once per database.
KV_INSTANTIATE_DB_TEST(InsuranceStore);

// The first store gives p its ID; then the row vanishes. The second store has an ID but finds no
// row, and must refuse instead of inserting the claim again, without leaving its write into the
// order behind.
TEST_P(InsuranceStore, AClaimDeletedElsewhereIsNotSavedNorWrittenIntoItsOrder)
{
    const int o = order(QStringLiteral("16"));
    Policy p;
    p.Firm_ID = firmId;
    p.Order_ID = o;
    p.CargoDeparturePoint = QStringLiteral("Москва");
    // A Refusal tests true when the claim was not stored, so false here means success. It is an
    // ASSERT because the rest of the test needs the ID this call writes into p.
    ASSERT_FALSE(StorePolicy(ctx, p, {}));
    // Another workstation deletes the draft while its window is open.
    Query(db(), QStringLiteral("delete from Полисы where ID=:ID")).bind(QStringLiteral("ID"), p.ID).exec();
    // Read after the first store and compared after the refused one, so the check holds whatever
    // the first store left in the order.
    const QString loading = cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString();
    p.CargoDeparturePoint = QStringLiteral("Тверь");
    const Refusal r = StorePolicy(ctx, p, {.loading = true});
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Полис <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString(), loading);
    // A count of 0 shows that the refused store did not bring the deleted claim back as a new row.
    Query n(db(), QStringLiteral("select count(*) as N from Полисы"));
    n.open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 0);
}

// A draft open in a window while another workstation sends it: the insurer
// now holds the claim, so the stale window neither turns it back into a
// draft (which would let it be sent a second time or deleted) nor changes
// what was sent.
TEST_P(InsuranceStore, AClaimSentElsewhereIsNotStoredBackAsADraft)
{
    const int o = order(QStringLiteral("17"));
    Policy p;
    p.Firm_ID = firmId;
    p.Order_ID = o;
    p.CargoName = QStringLiteral("Станки");
    p.CargoDeparturePoint = QStringLiteral("Москва");
    ASSERT_FALSE(StorePolicy(ctx, p, {}));
    // Plays the other workstation: the row gets claim id 901, its number and the review status.
    // Only the key is passed, so p in memory still believes it is a draft, just like a stale
    // window.
    MarkAccepted(ctx, p.ID, QStringLiteral("901"), QStringLiteral("CL-901"));
    const QString loading = cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString();
    p.CargoName = QStringLiteral("Кирпич");
    p.CargoDeparturePoint = QStringLiteral("Тверь");
    const Refusal r = StorePolicy(ctx, p, {.loading = true});
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.html, "<b>Невозможно изменить</b> анкету со статусом <b>На рассмотрении</b>.");
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("StatusName"), p.ID).toString(), "На рассмотрении");
    // The name that was sent has to survive: p already carries the new one, and writing it would
    // make the stored claim differ from what the insurer holds.
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("CargoName"), p.ID).toString(), "Станки");
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("ClaimNumber"), p.ID).toString(), "CL-901");
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString(), loading);
    // Deletion also goes by the stored status. The stale copy is not consulted, since only the key
    // is passed.
    EXPECT_FALSE(DeletePolicy(ctx, p.ID));
    // A claim the insurer sent back for changes is stored as before.
    Query(db(), QStringLiteral("update Полисы set StatusName=:S where ID=:ID"))
        .bind(QStringLiteral("S"), kNeedsChanges)
        .bind(QStringLiteral("ID"), p.ID)
        .exec();
    // The window's copy gets the same status as the row, as if it had been reopened. The store
    // refused above now succeeds, and the changed cargo name reaches the table.
    p.StatusName = kNeedsChanges;
    EXPECT_FALSE(StorePolicy(ctx, p, {}));
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("CargoName"), p.ID).toString(), "Кирпич");
}

// Two claim forms opened for one order before either was stored (or on two
// workstations): the second new claim is refused while the order's claim is
// in force, so the order is not insured twice; after that claim was
// annulled a new one is stored.
TEST_P(InsuranceStore, ASecondNewClaimOfAnOrderIsRefusedWhileTheFirstIsInForce)
{
    const int o = order(QStringLiteral("18"));
    Policy first;
    first.Firm_ID = firmId;
    first.Order_ID = o;
    first.CargoName = QStringLiteral("Станки");
    ASSERT_FALSE(StorePolicy(ctx, first, {}));
    Policy second;
    second.Firm_ID = firmId;
    second.Order_ID = o;
    second.CargoName = QStringLiteral("Кирпич");
    second.CargoDeparturePoint = QStringLiteral("Тверь");
    const QString loading = cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString();
    const Refusal r = StorePolicy(ctx, second, {.loading = true});
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.title, "Страхование груза по заказу — 18");
    EXPECT_EQ(r.html, "По данному заказу <b>уже существует</b> анкета на страхование груза.<br>Текущий статус анкеты — "
                      "<b>Оформление</b>.<br>Для оформления нового полиса необходимо <b>аннулировать</b> существующую анкету.");
    // A refused new claim must keep ID 0. Given an ID, its next store would be taken for a change
    // of an existing row and would be refused as deleted, while below it has to be inserted.
    EXPECT_EQ(second.ID, 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString(), loading);
    Query n(db(), QStringLiteral("select count(*) as N from Полисы where Order_ID=:O"));
    n.bind(QStringLiteral("O"), o).open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 1);
    // A claim of no order and the first claim itself are stored as before.
    Policy loose;
    // This claim has no Order_ID, so the rule of one claim in force per order does not apply to
    // it, although another claim is in force in the same firm.
    loose.Firm_ID = firmId;
    EXPECT_FALSE(StorePolicy(ctx, loose, {}));
    // Storing the first claim again must not count the claim itself as the one standing in its
    // way.
    EXPECT_FALSE(StorePolicy(ctx, first, {}));
    Query(db(), QStringLiteral("update Полисы set StatusName=:S where ID=:ID"))
        .bind(QStringLiteral("S"), kAnnulled)
        .bind(QStringLiteral("ID"), first.ID)
        .exec();
    // The same object that was refused is accepted once the first claim is annulled. It gets a
    // higher key and becomes the order's latest claim.
    EXPECT_FALSE(StorePolicy(ctx, second, {}));
    EXPECT_GT(second.ID, first.ID);
    EXPECT_EQ(LatestClaimOfOrder(ctx, o)->ID, second.ID);
}

// Two workstations store a new claim of one order at the same moment: the
// second waits for the first and is refused as after it, so the order is
// not insured twice (each saw no claim of the order and both were stored).
TEST_P(InsuranceStore, NewClaimsOfAnOrderStoredAtOnceOnTwoWorkstationsAreOne)
{
    const int o = order(QStringLiteral("21"));
    // A separate connection for watching the contender, since the test's own connection is inside
    // the open transaction at that moment.
    auto observer = tdb().openSecond();
    Refusal theirs;
    {
        // The outer transaction keeps the claim uncommitted after StorePolicy returns. The other
        // workstation therefore meets a store still in progress and not a finished row.
        db::Transaction hold(ctx.db());
        Policy mine;
        mine.Firm_ID = firmId;
        mine.Order_ID = o;
        mine.CargoName = QStringLiteral("Станки");
        ASSERT_FALSE(StorePolicy(ctx, mine, {}));
        // The body stores a rival claim in a context of its own while this thread holds the
        // transaction. It writes its result to theirs, which is declared outside the block and
        // must not be read before finish() has returned.
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            Policy p;
            p.Firm_ID = firmId;
            p.Order_ID = o;
            p.CargoName = QStringLiteral("Кирпич");
            theirs = StorePolicy(c, p, {});
        });
        // Without this wait the commit could come before the other store had even begun, and the
        // test would pass without the two ever having met.
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        // The commit has to precede finish(): the contender waits for this transaction, so waiting
        // for the contender first would leave each side waiting for the other.
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_TRUE(theirs.refused());
    EXPECT_EQ(theirs.title, "Страхование груза по заказу — 21");
    Query n(db(), QStringLiteral("select count(*) as N from Полисы where Order_ID=:O"));
    n.bind(QStringLiteral("O"), o).open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 1);
}

// A round trip through StorePolicy and LoadPolicy, with values picked for being easily damaged: an
// overlong name, kopecks, leading zeros, a separator inside a cell and a date left unset.
TEST_P(InsuranceStore, StoringTwiceInsertsOnceAndKeepsEveryColumn)
{
    const int o = order(QStringLiteral("15"));
    Policy p;
    p.Firm_ID = firmId;
    p.Order_ID = o;
    p.Contract = QStringLiteral("Г-7 от 01.01.2024 — Генеральный, Автомобильный");
    p.CargoName = QString(300, u'Г');  // longer than the column: cut on both databases
    // 150050 kopecks is 1500.50, so a column or conversion that drops the fraction would show.
    p.CargoCost = Money::fromKopecks(150050);
    p.StartDate = QDate(2024, 3, 5);
    p.CargoDeparturePoint = QStringLiteral("Москва");
    p.CargoSender = QStringLiteral("ООО Отправитель");
    p.Transport = {{"ГАЗель", "А123АА77", ""}};
    p.Drivers = {{"Иванов", "Иван", "-", "01.01.1980", "4500", "123456", "01.02.2010", "ОВД | Тверской"}};
    // The leading zeros carry meaning: treated as a number, this would come back as 10.
    p.Mixed_Auto = QStringLiteral("00010");
    p.RiskNames = {QStringLiteral("Кража"), QStringLiteral("Пожар")};
    // The flags choose which of the claim's values are offered to the order's empty fields, here
    // the loading place and the sender. The second store passes none, so it concerns the claim
    // alone.
    StorePolicy(ctx, p, {.loading = true, .sender = true});
    const int id = p.ID;
    // The first call writes the new key into p. That key makes the second call an update; with 0
    // there it would insert a second row.
    ASSERT_NE(id, 0);
    p.AddInfo = QStringLiteral("второй раз");
    StorePolicy(ctx, p, {});
    EXPECT_EQ(p.ID, id);
    Query n(db(), QStringLiteral("select count(*) as N from Полисы"));
    n.open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 1);

    QString firmName;
    const std::optional<Policy> back = LoadPolicy(ctx, id, &firmName);
    ASSERT_TRUE(back);
    EXPECT_EQ(firmName, "ООО Д'Артаньян");
    EXPECT_EQ(back->StatusName, kDrafting);
    // The test sets no creation date, so this one comes from the fixed clock.
    EXPECT_EQ(back->CreationDate.date(), QDate(2024, 3, 10));
    // 300 letters go in and 255 come out. The cut counts characters and not bytes: in UTF-8 this
    // letter takes two, so a cut at 255 bytes would leave 127 of them.
    EXPECT_EQ(back->CargoName, QString(255, u'Г'));
    EXPECT_EQ(back->CargoCost, Money::fromKopecks(150050));
    EXPECT_EQ(back->AddInfo, "второй раз");
    EXPECT_EQ(back->RiskNames, p.RiskNames);
    EXPECT_EQ(back->Mixed_Auto, "00010");
    ASSERT_EQ(back->Drivers.size(), 1);
    EXPECT_EQ(back->Drivers[0].giveoutWho, "ОВД / Тверской");  // the bar separates the cells
    // A date that was not entered must come back invalid, not as some default day that would then
    // be shown as real.
    EXPECT_FALSE(back->WaybillDate.isValid());
    // What the order left empty went back into it.
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Загрузка"), o).toString(), "Москва");
    // The sender is not a column of the order. It is kept as an info entry, found by the order's
    // key and the code of its position.
    Query info(db(), QStringLiteral("select ПозИнфо from Инфо, ИнфоПозиции where Заказ_ID=:O and ИнфоПозиции.ID=Позиция_ID "
                                    "and ИнфоКод='$ГО$'"));
    info.bind(QStringLiteral("O"), o).open();
    EXPECT_EQ(info.str(QStringLiteral("ПозИнфо")), "ООО Отправитель");
}

// A claim outlives its order deleted for good: stored again, it is kept,
// and nothing is written back for the order that is not there any more.
TEST_P(InsuranceStore, AClaimOfAnOrderDeletedForGoodWritesNothingBackForIt)
{
    const int o = order(QStringLiteral("17"));
    Policy p;
    p.Firm_ID = firmId;
    p.Order_ID = o;
    p.CargoSender = QStringLiteral("ООО Отправитель");
    p.CargoReceiver = QStringLiteral("ООО Получатель");
    ASSERT_FALSE(StorePolicy(ctx, p, {}));
    // The payment row refers to the order, so it is removed before the order itself.
    Query(db(), QStringLiteral("delete from Оплата where Заказ_ID=:ID")).bind(QStringLiteral("ID"), o).exec();
    Query(db(), QStringLiteral("delete from Заказы where ID=:ID")).bind(QStringLiteral("ID"), o).exec();

    p.AddInfo = QStringLiteral("после удаления заказа");
    // All four flags are on, so each way of writing back is tried against an order that no longer
    // exists. The claim must still be stored without a refusal.
    EXPECT_FALSE(StorePolicy(ctx, p, {.loading = true, .unloading = true, .sender = true, .receiver = true}));
    EXPECT_EQ(LoadPolicy(ctx, p.ID)->AddInfo, "после удаления заказа");
    EXPECT_EQ(LoadPolicy(ctx, p.ID)->Order_ID, o);
    // Rows found here would be info entries pointing at an order that nobody can open.
    Query n(db(), QStringLiteral("select count(*) as N from Инфо where Заказ_ID=:O"));
    n.bind(QStringLiteral("O"), o).open();
    EXPECT_EQ(n.integer(QStringLiteral("N")), 0);
}

// Six claims surround the period 1 to 7 March: two on its first day, two on its last, one a day
// before and one a day after. One claim of the last day is then moved to another firm, which
// leaves a, b and c.
TEST_P(InsuranceStore, JournalPeriodOrderAndTotals)
{
    const int a = claim(kConfirmed, QDate(2024, 3, 1), QStringLiteral("П-1"), QStringLiteral("1500.5 RUB"));
    const int b = claim(kUnderReview, QDate(2024, 3, 1), QStringLiteral("П-2"), QStringLiteral("1000 RUB"));
    const int c = claim(kConfirmed, QDate(2024, 3, 7), QStringLiteral("П-3"), QStringLiteral("20 USD"));
    // This draft must directly follow c: the update below finds it as c + 1. A claim inserted
    // between the two would be moved to the other firm in its place.
    claim(kDrafting, QDate(2024, 3, 7));
    claim(kDrafting, QDate(2024, 2, 29));
    claim(kDrafting, QDate(2024, 3, 8));
    const int other = firm(QStringLiteral("ООО Другая"));
    Query(db(), QStringLiteral("update Полисы set Firm_ID=:F where ID=:ID")).bind(QStringLiteral("F"), other).bind(QStringLiteral("ID"), c + 1).exec();

    // Both ends of the period are included. The expected order is by date and, within 1 March, by
    // key: a before b.
    const QList<JournalRow> rows = LoadJournal(ctx, firmId, QDate(2024, 3, 1), QDate(2024, 3, 7));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].ID, a);
    EXPECT_EQ(rows[1].ID, b);
    EXPECT_EQ(rows[2].ID, c);
    // Counted independently of the journal's routine.
    Query q(db(), QStringLiteral("select count(*) as N from Полисы where Firm_ID=:F and ClaimNumber<>'' "
                                 "and CreationDate>=:A and CreationDate<=:B"));
    q.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("A"), QDateTime(QDate(2024, 3, 1), QTime(0, 0)))
        .bind(QStringLiteral("B"), QDateTime(QDate(2024, 3, 7), QTime(23, 59))).open();
    // All three rows are counted, but only the rouble premiums are summed: 1500.50 + 1000.00 =
    // 2500.50, or 250050 kopecks. The 20 USD stay out of the sum, while the claim still under
    // review is part of it.
    const JournalTotals t = Totals(rows);
    EXPECT_EQ(t.count, q.integer(QStringLiteral("N")));
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.sum, Money::fromKopecks(250050));
}

// Only claims under review or confirmed are protected. Any other status in the table can be
// deleted, even one the program does not know, so the rule names what must stay and not what may
// go.
TEST_P(InsuranceStore, DeletionByStatus)
{
    const int o = order(QStringLiteral("15"));
    struct Case { QString status; int order; int claimId; bool deleted; QString log; };
    // The log text depends on what the claim has: a draft with neither order nor claim id gets its
    // own wording, a claim without an order is named by its claim id, and an order takes
    // precedence, so the annulled case logs the order's key and not 43.
    const QList<Case> cases = {
        {kUnderReview, 0, 5, false, {}},
        {kConfirmed, 0, 5, false, {}},
        {kDrafting, 0, 0, true, QStringLiteral("Удаление черновика полиса")},
        {kRejected, 0, 42, true, QStringLiteral("Удаление полиса № 42")},
        {kAnnulled, o, 43, true, QStringLiteral("Удаление полиса по заказу № ") + QString::number(o)},
        {QStringLiteral("Что-то иное"), 0, 44, true, QStringLiteral("Удаление полиса № 44")},
    };
    for (const Case& k : cases) {
        const int id = claim(k.status, QDate(2024, 3, 1), {}, {}, k.order, k.claimId);
        EXPECT_EQ(DeletePolicy(ctx, id), k.deleted) << k.status.toStdString();
        // An invalid value from cell() means the row is gone, so validity has to be the opposite
        // of deleted.
        EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("ID"), id).isValid(), !k.deleted) << k.status.toStdString();
        if (k.deleted) {
            EXPECT_EQ(logActions().last(), k.log);
        }
    }
}

TEST_P(InsuranceStore, StatusRulesAndTheOrdersLatestClaim)
{
    const int o = order(QStringLiteral(""));
    // With no claims yet the result is empty. Code that dereferences it, as the lines below do,
    // must first know that the order has a claim.
    EXPECT_FALSE(LatestClaimOfOrder(ctx, o));
    claim(kDrafting, QDate(2024, 3, 1), {}, {}, o);
    const int last = claim(kRejected, QDate(2024, 3, 2), {}, {}, o);
    ASSERT_TRUE(LatestClaimOfOrder(ctx, o));
    EXPECT_EQ(LatestClaimOfOrder(ctx, o)->ID, last);
    // For this order the text is its key, so messages and titles still have something to call it
    // by.
    EXPECT_EQ(OrderNumberText(ctx, o), QString::number(o));
    // A new claim may be made only where the earlier one no longer insures the order or has to be
    // redone. An unknown, empty status does not count as permission.
    for (const QString& s : {kAnnulled, kNeedsChanges, kRejected})
        EXPECT_TRUE(NewClaimAllowed(s));
    for (const QString& s : {kDrafting, kUnderReview, kConfirmed, QString()})
        EXPECT_FALSE(NewClaimAllowed(s));
    // A claim returned for changes waits for the user, so asking the insurer about it is
    // pointless; one under review, or with no status known, is worth asking about.
    EXPECT_FALSE(Refreshed(kNeedsChanges));
    EXPECT_TRUE(Refreshed(QString()));
    EXPECT_TRUE(Refreshed(kUnderReview));
}

// ---- With the fake insurer ----------------------------------------------------------------

namespace {

// A complete status answer with one risk. Its number differs from the one given at creation, which
// lets the confirmation test see which of the two is kept. The amounts are strings, with 150.5 as
// the premium.
const QByteArray kStatus = R"({"statusName":"Подтверждена","addInfo":"Оговорки","claimNumber":"ПОЛ-9",
  "riskResponseList":[{"insuranceSum":"100000","insuranceSumCurrency":"RUB","insurancePremium":"150.5",
  "riskRate":"0.15","riskCurrencyType":"RUB","deductibleTypeId":"1","deductibleKindType":"руб",
  "deductibleType":"Безусловная","deductibleSum":"1000","deductibleCurrency":"RUB"}]})";

}  // namespace

// The full path of one call: create the claim, ask for the contract's accept type, confirm with
// PUT, then read the status. The row and its order take their final values from the last answer.
TEST_P(InsuranceStore, SentClaimIsAcceptedAndConfirmedAtOnce)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    // The claim id is a JSON number here and a string in the next two tests; both forms have to be
    // understood.
    api.answer("POST", "/cargo-service/cargo-claim/PIN-777/createClaim/", {200, R"({"claimId":555,"claimNumber":"CL-1"})"});
    api.serve("/cargo-service/cargo-claim/auto-accept?pin=PIN-777&contractId=101", R"({"acceptType":"Автоматический"})");
    api.answer("PUT", "/cargo-service/cargo-claim/PIN-777/insureClaim?claim_id=555", {200, R"({"result":true})"});
    api.serve("/cargo-service/cargo-claim/PIN-777/status?claim_id=555", kStatus);
    service.AutoAccept = true;
    // The order starts with 7.00 as its insurance, so the later 150.50 can only have been written
    // by the confirmation.
    const int o = order(QStringLiteral("15"), Money::fromKopecks(700));
    const int id = claim(kDrafting, QDate(2024, 3, 10), {}, {}, o);

    const SendOutcome out = SendStoredClaim(ctx, service, id, roadClaim());
    EXPECT_TRUE(out.accepted);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.status, kConfirmed);
    const Policy p = *LoadPolicy(ctx, id);
    EXPECT_EQ(p.ClaimID, "555");
    EXPECT_EQ(p.ClaimNumber, "CL-1");  // a confirmation keeps the number
    EXPECT_EQ(p.StatusName, kConfirmed);
    EXPECT_EQ(p.InsurancePremium, "150.5 RUB");
    // The franchise text is joined from the deductible's type, sum and currency in the answer.
    EXPECT_EQ(p.Franchise, "Безусловная, 1000 RUB");
    EXPECT_EQ(p.ClaimAddInfo, "Оговорки");
    // The premium 150.5 becomes 15050 kopecks and replaces the 700 in the order. A plain status
    // refresh, tested further down, leaves that amount alone.
    EXPECT_EQ(insuranceOf(o), Money::fromKopecks(15050));
    EXPECT_TRUE(messages->shown.isEmpty());
    const QStringList log = logActions();
    EXPECT_TRUE(log.contains("Совкомбанк Страхование: отправка анкеты CL-1"));
    EXPECT_TRUE(log.contains("Совкомбанк Страхование: подтверждение анкеты CL-1"));
    // The body went as JSON of the claim.
    const auto sent = api.received();
    // The server received several requests, so the one that created the claim is picked by its
    // method. The list is held in a local variable so that both iterators belong to the same list.
    const auto post = std::find_if(sent.begin(), sent.end(), [](const test::FakeRequest& r) { return r.method == "POST"; });
    ASSERT_NE(post, sent.end());
    // The contract id is held as text in the claim but goes out as a JSON number, without quotes.
    EXPECT_TRUE(post->body.startsWith("{\"contractId\":101,"));
    EXPECT_EQ(post->headers.value("content-type"), "application/json; charset=utf-8");
}

TEST_P(InsuranceStore, AcceptTypeWithoutAutoLeavesTheClaimUnderReview)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    api.answer("POST", "/cargo-service/cargo-claim/PIN-777/createClaim/", {200, R"({"claimId":"556","claimNumber":"CL-2"})"});
    // The switch is on, but this contract is accepted by hand. Automatic confirmation needs both,
    // so the claim stops at the review status.
    api.serve("/cargo-service/cargo-claim/auto-accept?pin=PIN-777&contractId=101", R"({"acceptType":"Ручной"})");
    service.AutoAccept = true;
    const int id = claim(kDrafting, QDate(2024, 3, 10));
    const SendOutcome out = SendStoredClaim(ctx, service, id, roadClaim());
    EXPECT_EQ(out.status, kUnderReview);
    EXPECT_EQ(LoadPolicy(ctx, id)->StatusName, kUnderReview);
    // PUT is the request that insures the claim, so its absence shows that nothing was confirmed
    // on the way.
    for (const test::FakeRequest& r : api.received())
        EXPECT_NE(r.method, "PUT");
}

// With the firm's auto-accept switch off the contract's accept type is
// never asked: the sent claim stays under review, and an insurer that
// cannot tell the accept type brings no error after a claim it took.
TEST_P(InsuranceStore, SwitchOffAsksNoAcceptTypeAfterTheSend)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    api.answer("POST", "/cargo-service/cargo-claim/PIN-777/createClaim/", {200, R"({"claimId":"557","claimNumber":"CL-3"})"});
    // This answer is a trap: had the accept type been asked for, the error 500 would have led to a
    // message and the path would appear among the received requests.
    api.serve("/cargo-service/cargo-claim/auto-accept?pin=PIN-777&contractId=101", "Сервис недоступен", 500);
    service.AutoAccept = false;
    const int id = claim(kDrafting, QDate(2024, 3, 10));
    messages->shown.clear();
    const SendOutcome out = SendStoredClaim(ctx, service, id, roadClaim());
    EXPECT_TRUE(out.accepted);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.status, kUnderReview);
    EXPECT_EQ(LoadPolicy(ctx, id)->StatusName, kUnderReview);
    EXPECT_TRUE(messages->shown.isEmpty()) << messages->titles().join(", ").toStdString();
    for (const test::FakeRequest& r : api.received()) {
        EXPECT_NE(r.method, "PUT");
        EXPECT_FALSE(r.path.contains("auto-accept")) << r.path.toStdString();
    }
}

// Each case replaces the answer at the same path and sends a fresh draft, so one case cannot hide
// the outcome of another. The cases run from a refusal with status 200 and an empty claim id to a
// body of 2 MiB and a connection cut in mid-answer.
TEST_P(InsuranceStore, FailedSendsStoreNothingAndSaySo)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    struct Case { const char* name; FakeAnswer answer; QString title; };
    const QList<Case> cases = {
        {"refused", {200, R"({"claimId":"","comments":"Неверно","errorMessage":"Нет договора"})"}, "Ошибка заполнения"},
        {"error status", {400, "Bad PIN-777"}, "Ошибка заполнения"},
        {"malformed", {200, "<html>oops"}, "Ошибка заполнения"},
        {"huge", {200, QByteArray(2 * 1024 * 1024, 'x')}, "Ошибка заполнения"},
        {"slow", {200, {}, {}, FakeAnswer::Mode::Silent}, "Ошибка заполнения"},
        {"cut short", {200, "{\"claimId\":", {}, FakeAnswer::Mode::CutShort}, "Ошибка заполнения"},
    };
    for (const Case& k : cases) {
        api.answer("POST", "/cargo-service/cargo-claim/PIN-777/createClaim/", k.answer);
        messages->shown.clear();
        const int id = claim(kDrafting, QDate(2024, 3, 10));
        const SendOutcome out = SendStoredClaim(ctx, service, id, roadClaim());
        EXPECT_FALSE(out.accepted) << k.name;
        const Policy p = *LoadPolicy(ctx, id);
        // The draft status and the empty claim id together mean that the claim can be corrected
        // and sent again.
        EXPECT_EQ(p.StatusName, kDrafting) << k.name;
        EXPECT_TRUE(p.ClaimID.isEmpty()) << k.name;
        // Comparing the whole list also checks that a failure is reported exactly once.
        EXPECT_EQ(messages->titles(), QStringList{k.title}) << k.name;
        // The "error status" answer repeats the PIN in its body. Whatever part of an answer is
        // shown to the user, the access code must not be in it.
        EXPECT_FALSE(messages->last().contains("PIN-777")) << k.name;
    }
}

TEST_P(InsuranceStore, StatusRefreshAndPolicy)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    api.serve("/cargo-service/cargo-claim/PIN-777/status?claim_id=600",
              R"({"statusName":"Аннулирована","claimNumber":"ПОЛ-10","riskResponseList":[]})");
    api.serve("/cargo-service/cargo-claim/PIN-777/status?claim_id=601", "");
    api.serve("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=602", "%PDF-1.4 policy");
    const int o = order(QStringLiteral("15/А"), Money::fromKopecks(700));
    const int a = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("CL"), {}, o, 600);
    const int b = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("CL"), {}, 0, 601);
    const int none = claim(kDrafting, QDate(2024, 3, 10));
    EXPECT_TRUE(RefreshStatus(ctx, service, a, QStringLiteral("600")));
    EXPECT_EQ(LoadPolicy(ctx, a)->StatusName, kAnnulled);
    EXPECT_EQ(LoadPolicy(ctx, a)->ClaimNumber, "ПОЛ-10");
    EXPECT_EQ(insuranceOf(o), Money::fromKopecks(700));  // a refresh leaves the order
    EXPECT_FALSE(RefreshStatus(ctx, service, b, QStringLiteral("601")));
    EXPECT_EQ(LoadPolicy(ctx, b)->StatusName, kUnderReview);
    // The requests so far are dropped, so the emptiness check below speaks only of the next call.
    api.clearRequests();
    // A draft that was not sent has no claim id, so there is nothing to ask and no request may
    // leave.
    EXPECT_FALSE(RefreshStatus(ctx, service, none, QString()));
    EXPECT_TRUE(api.requests().isEmpty());

    // The policy of a claim not confirmed is refused without asking.
    EXPECT_FALSE(FetchPolicy(ctx, service, b));
    EXPECT_EQ(messages->shown.last().title, "Ошибка запроса");
    const int confirmed = claim(kConfirmed, QDate(2024, 3, 10), QStringLiteral("ПОЛ/1/24"), {}, 0, 602);
    const std::optional<PolicyFile> f = FetchPolicy(ctx, service, confirmed);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pdf, "%PDF-1.4 policy");
    // Slashes cannot stand in a file name, so ПОЛ/1/24 becomes ПОЛ-1-24. The claim number is used
    // because this claim has no order yet.
    EXPECT_EQ(f->fileName, "Полис - ПОЛ-1-24.pdf");
    Query(db(), QStringLiteral("update Полисы set Order_ID=:O where ID=:ID")).bind(QStringLiteral("O"), o).bind(QStringLiteral("ID"), confirmed).exec();
    // Once the claim belongs to an order, the file is named after the order's number instead, with
    // the same replacement: 15/А becomes 15-А.
    EXPECT_EQ(FetchPolicy(ctx, service, confirmed)->fileName, "Полис - 15-А.pdf");
}

// An answer that names no status (the service's error written as an
// answer) tells nothing of the claim; an answer without a number keeps the
// number the claim was given.
TEST_P(InsuranceStore, AStatusAnswerWithoutStatusOrNumberKeepsTheClaim)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    api.serve("/cargo-service/cargo-claim/PIN-777/status?claim_id=700", R"({"errorMessage":"Сервис недоступен"})");
    api.serve("/cargo-service/cargo-claim/PIN-777/status?claim_id=701",
              R"({"statusName":"Отклонена","addInfo":"","riskResponseList":[]})");
    // The row has a number and a premium from before, so the checks would notice if the useless
    // answer blanked either of them.
    const int a = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("CL-7"), QStringLiteral("100 RUB"), 0, 700);
    const int b = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("CL-8"), {}, 0, 701);

    EXPECT_FALSE(RefreshStatus(ctx, service, a, QStringLiteral("700")));
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("StatusName"), a).toString(), kUnderReview);
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("ClaimNumber"), a).toString(), "CL-7");
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("InsurancePremium"), a).toString(), "100 RUB");
    EXPECT_FALSE(DeletePolicy(ctx, a)) << "still under review at the insurer";

    // This answer does name a status, so the refresh counts and the rejection is stored, while
    // CL-8 stays because no number came with it.
    EXPECT_TRUE(RefreshStatus(ctx, service, b, QStringLiteral("701")));
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("StatusName"), b).toString(), kRejected);
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("ClaimNumber"), b).toString(), "CL-8");
}

// A journal that read a claim before it was sent again elsewhere (a claim
// the insurer wanted changed gets a new claim id) asks after the old claim:
// that answer is not the claim's any more and is not written over the new
// one's status and number.
TEST_P(InsuranceStore, AStatusOfAClaimSentAgainElsewhereIsNotWrittenOverTheNewOne)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    api.serve("/cargo-service/cargo-claim/PIN-777/status?claim_id=710",
              R"({"statusName":"Требует изменений","claimNumber":"CL-10","riskResponseList":[]})");
    const int a = claim(kUnderReview, QDate(2024, 3, 10), QStringLiteral("CL-10"), {}, 0, 710);
    // Another workstation changed it and sent it again.
    MarkAccepted(ctx, a, QStringLiteral("711"), QStringLiteral("CL-11"));

    // The answer itself is well formed, so the result is false only because the row now holds
    // claim 711 and not the 710 that was asked about. A caller must pass the claim id it read, not
    // just the row's key.
    EXPECT_FALSE(RefreshStatus(ctx, service, a, QStringLiteral("710")));
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("StatusName"), a).toString(), kUnderReview);
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("ClaimNumber"), a).toString(), "CL-11");
    EXPECT_EQ(cell(QStringLiteral("Полисы"), QStringLiteral("ClaimID"), a).toInt(), 711);
}

// A policy answer that is no PDF document (the service's error written as
// an answer, or nothing) is no policy: nothing to save, and the user is
// told why.
TEST_P(InsuranceStore, APolicyAnswerThatIsNoPdfIsNoPolicy)
{
    FakeHttpServer api(ca.issueServer());
    insurer(api);
    api.serve("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=610", R"({"errorMessage":"Полис не найден"})");
    api.serve("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=611", "");
    // A line break before the PDF header is tolerated, so the check looks for the header near the
    // start and not strictly at the first byte.
    api.serve("/cargo-service/cargo-claim/PIN-777/printClaim?claim_id=612", "\r\n%PDF-1.7\n...");
    const int a = claim(kConfirmed, QDate(2024, 3, 10), QStringLiteral("П-10"), {}, 0, 610);
    const int b = claim(kConfirmed, QDate(2024, 3, 10), QStringLiteral("П-11"), {}, 0, 611);
    const int c = claim(kConfirmed, QDate(2024, 3, 10), QStringLiteral("П-12"), {}, 0, 612);

    messages->shown.clear();
    EXPECT_FALSE(FetchPolicy(ctx, service, a));
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка запроса"});
    // The insurer's own explanation is taken out of the answer and shown, so the user learns more
    // than that the request failed.
    EXPECT_TRUE(messages->last().contains("Полис не найден"));
    messages->shown.clear();
    EXPECT_FALSE(FetchPolicy(ctx, service, b));
    EXPECT_EQ(messages->titles(), QStringList{"Ошибка запроса"});
    messages->shown.clear();
    const std::optional<PolicyFile> f = FetchPolicy(ctx, service, c);
    ASSERT_TRUE(f);
    // The bytes are handed on unchanged, leading line break included.
    EXPECT_EQ(f->pdf, "\r\n%PDF-1.7\n...");
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(InsuranceStore, TheAccessCodeComesFromTheSecretStore)
{
    store->secrets.clear();
    // The code is filed under the firm's key, while LoadPin below is given the firm's name. It
    // therefore has to find the firm first, apostrophe and all.
    ctx.secrets().Write(QStringLiteral("SovcomInsurancePin_") + QString::number(firmId), QStringLiteral("PIN-1"));
    // Unlike the access code, the auto-accept switch is no secret and is saved among the ordinary
    // settings, again by firm key.
    ctx.settings().SaveConstantValue(QStringLiteral("SovcomInsuranceAutoAccept_") + QString::number(firmId), QString());
    EXPECT_TRUE(service.LoadPin(QStringLiteral("ООО Д'Артаньян")));
    EXPECT_EQ(service.Pin, "PIN-1");
    EXPECT_FALSE(service.AutoAccept);
    // The code is nowhere in the database.
    Query q(db(), QStringLiteral("select count(*) as N from Константы where Значение=:V"));
    q.bind(QStringLiteral("V"), QStringLiteral("PIN-1")).open();
    EXPECT_EQ(q.integer(QStringLiteral("N")), 0);
}

// The insurer's address is the installation's setting: the insurer's own by
// default, https where no scheme is written, never plain http (the access
// code would travel in the clear: nothing is sent, the user is told).
TEST_P(InsuranceStore, TheInsurersAddressIsASetting)
{
    EXPECT_EQ(ProgramSettings().insurerApi, kDefaultInsurerApi);
    EXPECT_TRUE(kDefaultInsurerApi.startsWith("https://"));
    EXPECT_TRUE(kDefaultInsurerApi.endsWith("/cargo-service"));
    // The scheme is added and the closing slash dropped, so a request path starting with a slash
    // can be appended without doubling it.
    ctx.env().Settings.insurerApi = "insurer.test/cargo-service/";
    EXPECT_EQ(InsurerApiAddress(ctx), "https://insurer.test/cargo-service");
    ctx.env().Settings.insurerApi = "";
    EXPECT_EQ(InsurerApiAddress(ctx), kDefaultInsurerApi);

    FakeHttpServer api(ca.issueServer());
    insurer(api);
    // Only the scheme changes; host and port remain those of the running server. What stops the
    // calls below is the rule about http and not an unreachable address.
    ctx.env().Settings.insurerApi.replace("https://", "http://");
    api.clearRequests();
    messages->shown.clear();
    EXPECT_TRUE(service.Contracts().isEmpty());
    const int id = claim(kDrafting, QDate(2024, 3, 10));
    EXPECT_FALSE(SendStoredClaim(ctx, service, id, roadClaim()).accepted);
    EXPECT_TRUE(api.requests().isEmpty());
    // Two calls were refused, the contract list and the send, and each told the user once. The
    // extra parentheses are needed because the macro would otherwise split its arguments at the
    // comma inside the braces.
    EXPECT_EQ(messages->titles(), (QStringList{"Ошибка запроса", "Ошибка запроса"}));
    EXPECT_TRUE(messages->last().contains("<b>http://</b>"));
    EXPECT_EQ(LoadPolicy(ctx, id)->StatusName, kDrafting);
}
