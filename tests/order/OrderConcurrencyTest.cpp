// Several workstations at one order: a load while another one saves, two
// saves of one record read at the same version, values of one information
// position stored from two connections, and an invoice issued while one of
// its orders is being saved, one preorder made into an order in two
// windows.
#include "OrderTestSupport.h"

#include "documents/PDUnit.h"
#include "order/OrderChildRows.h"
#include "order/OrderOpening.h"
#include "order/OrderValidation.h"
#include "shell/ProgramSettings.h"
#include "support/Contender.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <latch>
#include <thread>

using namespace kv;
using kv::test::OrderDbTest;

class OrderConcurrency : public OrderDbTest {
public:
    OrderRecord loaded(int id, AppContext& c)
    {
        OrderRecord r;
        r.OrderNumberShown = true;
        r.ServicesShown = true;
        EXPECT_TRUE(LoadOrderRecord(c, id, r, options));
        return r;
    }
    OrderRecord loaded(int id) { return loaded(id, ctx); }
    // Another workstation: a run's context of its own on the database.
    std::unique_ptr<AppContext> workstation()
    {
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        c->session().UserID = 1;
        c->setClock(clock);
        return c;
    }
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_sources.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QString comment(int id)
    {
        db::Query q(ctx.db(), QStringLiteral("select Заметки from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.str(QStringLiteral("Заметки"));
    }
    // A position of information that no order has a value of yet.
    int newPosition()
    {
        db::Query q(ctx.db(), QStringLiteral("insert into ИнфоПозиции (Наименование, ИнфоКод) values ('Пропуск', '')"));
        q.exec();
        return int(q.lastInsertId());
    }
    void setInfo(OrderRecord& r, int position, const QString& value)
    {
        for (OrderInfoRow& i : r.Info)
            if (i.positionId == position)
                i.value = value;
    }
    qlonglong infoRows(int order, int position)
    {
        return scalar(QStringLiteral("select count(*) from Инфо where Заказ_ID=:O and Позиция_ID=:P"),
                      {{QStringLiteral("O"), order}, {QStringLiteral("P"), position}});
    }

    QTemporaryDir m_sources;
};
KV_INSTANTIATE_DB_TEST(OrderConcurrency);

// The order is read while another workstation saves it between two of the
// load's statements: the record holds that save whole or not at all.
TEST_P(OrderConcurrency, ALoadHoldsAnotherWorkstationsSaveWholeOrNotAtAll)
{
    OrderRecord r = sample(1);
    stored(r);
    const QString oldComment = r.Comment;
    const Money oldSum = r.Summ;
    OrderRecord theirs = loaded(r.ID);
    theirs.Comment = QStringLiteral("Их правка");
    theirs.Summ = Money::fromKopecks(1'234'500);
    theirs.Info[0].value = QStringLiteral("их значение");

    auto observer = tdb().openSecond();
    std::unique_ptr<test::Contender> other;
    bool saved = false;
    ctx.db().setStatementHook([&](const QString& sql) {
        // After the order's row, before its money row.
        if (other || !sql.startsWith(QStringLiteral("select * from Оплата")))
            return;
        other = std::make_unique<test::Contender>(tdb(), [&](AppContext& c) {
            c.session().UserID = 2;
            FixedAnswers yes(true);
            DatabaseOrderFileStore rows;
            saved = SaveOrder(c, theirs, options, {yes, rows}).saved();
        });
        // The file database: the save waits for the load to end; the server:
        // it ends, and the load keeps reading what was there when it began.
        other->waitUntilBlocked(*observer);
    });
    OrderRecord mine;
    mine.OrderNumberShown = true;
    mine.ServicesShown = true;
    const bool found = LoadOrderRecord(ctx, r.ID, mine, options);
    ctx.db().setStatementHook({});
    ASSERT_TRUE(other);
    ASSERT_NO_THROW(other->finish());
    ASSERT_TRUE(found);
    EXPECT_TRUE(saved);
    const bool before = mine.Comment == oldComment;
    EXPECT_EQ(mine.Summ, before ? oldSum : theirs.Summ) << mine.Comment.toStdString();
    EXPECT_EQ(mine.Info[0].value, before ? r.Info[0].value : theirs.Info[0].value);
    EXPECT_EQ(mine.Version, before ? r.Version : r.Version + 1);
}

// Two windows read the order at one version; the second save would undo the
// first one's changes (its comment, the file it added): it is refused with
// the message of simultaneous access, and nothing of it is written.
TEST_P(OrderConcurrency, ASaveOverAnotherSaveSinceTheLoadIsRefused)
{
    OrderRecord r = sample(1);
    stored(r);
    OrderRecord first = loaded(r.ID);
    OrderRecord second = loaded(r.ID);

    first.Comment = QStringLiteral("Правка первого");
    first.Files.append({QStringLiteral("акт.pdf"), writeFile(QStringLiteral("акт.pdf"), "first")});
    stored(first);
    EXPECT_EQ(first.Version, r.Version + 1);

    second.Comment = QStringLiteral("Правка второго");
    second.Summ = Money::fromKopecks(999'900);
    second.Files.append({QStringLiteral("счет.pdf"), writeFile(QStringLiteral("счет.pdf"), "second")});
    const OrderRecord before = second;
    const OrderSaveResult res = save(second);
    EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(res.step, 7);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Одновременный доступ"));
    EXPECT_EQ(dialogs.lastText(), ConcurrentChangeMessage().text);
    EXPECT_EQ(second.Comment, before.Comment);
    EXPECT_EQ(second.Version, before.Version);

    EXPECT_EQ(comment(r.ID), QStringLiteral("Правка первого"));
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}}), first.Summ);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Файлы where Заказ_ID=:ID and Описание='акт.pdf'"), {{QStringLiteral("ID"), r.ID}}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Файлы where Описание='счет.pdf'")), 0);
    EXPECT_TRUE(QFile::exists(fileRoot + QString::number(r.ID) + QStringLiteral("/акт.pdf")));
    EXPECT_FALSE(QFile::exists(fileRoot + QString::number(r.ID) + QStringLiteral("/счет.pdf")));
    EXPECT_EQ(scalar(QStringLiteral("select Версия from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), first.Version);

    // Read again, it saves.
    OrderRecord again = loaded(r.ID);
    again.Comment = QStringLiteral("Правка второго");
    stored(again);
    EXPECT_EQ(again.Version, first.Version + 1);
    EXPECT_EQ(comment(r.ID), QStringLiteral("Правка второго"));
}

// The other save ends while the user answers a question of this one (after
// the checks, before the storing): the storing finds the version moved on.
TEST_P(OrderConcurrency, TheVersionIsCheckedAgainUnderTheSavesLock)
{
    OrderRecord r = sample(1);
    stored(r);
    // Paid in part beyond its sum: the save asks whether to move the rest.
    exec(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, 50000, :D)"),
         {{QStringLiteral("ID"), r.ID}, {QStringLiteral("D"), QDateTime(QDate(2024, 5, 1), QTime(0, 0))}});
    OrderRecord mine = loaded(r.ID);
    auto elsewhere = workstation();
    OrderRecord theirs = loaded(r.ID, *elsewhere);

    test::AnsweringLate late;
    late.meanwhile = [&] {
        theirs.Comment = QStringLiteral("Их правка");
        FixedAnswers no(false);
        DatabaseOrderFileStore rows;
        EXPECT_TRUE(SaveOrder(*elsewhere, theirs, options, {no, rows}).saved());
    };
    mine.Comment = QStringLiteral("Моя правка");
    const OrderSaveResult res = SaveOrder(ctx, mine, options, {late, *files});
    EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(res.step, 7);
    ASSERT_FALSE(late.shown.isEmpty());
    EXPECT_EQ(late.shown.first().title, QStringLiteral("Переплата клиента"));
    EXPECT_EQ(late.lastTitle(), QStringLiteral("Одновременный доступ"));
    EXPECT_EQ(comment(r.ID), QStringLiteral("Их правка"));
    // Nothing of this save: no overpayment moved.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ЧастОпл where ЧастОплСум<0")), 0);
}

// Two workstations save one order read at one version at the same moment:
// one is stored, the other refused; the position that both filled in has
// one row.
TEST_P(OrderConcurrency, TwoWorkstationsSavingOneOrderAtOnceStoreOne)
{
    OrderRecord r = sample(1);
    stored(r);
    const int position = newPosition();
    std::latch read(2);
    OrderSaveResult results[2];
    auto save = [&](int w) {
        auto c = workstation();
        OrderRecord mine = loaded(r.ID, *c);
        read.arrive_and_wait();
        mine.Comment = QStringLiteral("Правка %1").arg(w);
        setInfo(mine, position, QStringLiteral("пропуск %1").arg(w));
        FixedAnswers yes(true);
        DatabaseOrderFileStore rows;
        results[w] = SaveOrder(*c, mine, options, {yes, rows});
    };
    std::thread a(save, 0);
    std::thread b(save, 1);
    a.join();
    b.join();
    const int winner = results[0].saved() ? 0 : 1;
    EXPECT_TRUE(results[winner].saved());
    EXPECT_EQ(results[1 - winner].outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(results[1 - winner].step, 7);
    EXPECT_EQ(comment(r.ID), QStringLiteral("Правка %1").arg(winner));
    EXPECT_EQ(infoRows(r.ID, position), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Протокол where Действие like 'Редактирование заказа%'")), 1);
}

// Below the saves: values of one new position stored from two connections at
// once make one row (the database holds no second one).
TEST_P(OrderConcurrency, OnePositionStoredFromTwoConnectionsHasOneRow)
{
    OrderRecord r = sample(1);
    stored(r);
    const int position = newPosition();
    auto observer = tdb().openSecond();
    bool theyStored = false;
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        QList<OrderInfoRow> mine = {{position, {}, QStringLiteral("мой"), 0}};
        StoreInfoRows(ctx.db(), r.ID, mine);
        test::Contender other(tdb(), [&](db::Database& conn) {
            db::Transaction t(conn, db::Isolation::ReadCommitted);
            QList<OrderInfoRow> theirs = {{position, {}, QStringLiteral("их"), 0}};
            StoreInfoRows(conn, r.ID, theirs);
            t.commit();
            theyStored = true;
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        try {
            other.finish();
        } catch (const db::DbError&) {
            // The server refuses the second row.
        }
    }
    EXPECT_EQ(infoRows(r.ID, position), 1);
    db::Query v(ctx.db(), QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:O and Позиция_ID=:P"));
    v.bind(QStringLiteral("O"), r.ID).bind(QStringLiteral("P"), position).open();
    EXPECT_EQ(v.str(QStringLiteral("ПозИнфо")), theyStored ? QStringLiteral("их") : QStringLiteral("мой"));
    // And directly: a second row is refused.
    EXPECT_THROW(exec(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (:O, :P, 'ещё')"),
                      {{QStringLiteral("O"), r.ID}, {QStringLiteral("P"), position}}),
                 db::DbError);
}

// An invoice issued while one of its orders is being saved with a new sum:
// the invoice waits for the save and totals the new sum; a save while an
// invoice takes its order waits for the invoice and re-totals it.
TEST_P(OrderConcurrency, AnInvoiceAndASaveOfItsOrderAtOnceKeepTheTotal)
{
    ctx.env().ProgramDir = withSlash(qEnvironmentVariable("KV_PROGRAM_DIR"));
    ctx.env().WorkDir = tdb().dir().path() + u'/';
    OrderRecord r = sample(1);
    r.WorkerName.clear();
    r.AgentCombo.clear();
    r.AutoCombo.clear();
    r.TrailerLabel.clear();
    r.DriverCombo.clear();
    stored(r);
    const int client = int(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}));
    const int firm = int(scalar(QStringLiteral("select Фирма_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}));
    const DesktopEnvironment env = ctx.env();
    // What the invoice must show of its seller.
    {
        db::Query f(ctx.db(), QStringLiteral("update Фирмы set FirmFullName='Общество «Наша фирма»', INNKPP='7701234567/770101001', "
                                         "BankName='ПАО «Банк»', BIK='044525000', CorAccount='30101810400000000225', "
                                         "BankAccount='40702810900000001234' where ID=:ID"));
        f.bind(QStringLiteral("ID"), firm).exec();
    }
    auto issue = [&](AppContext& c) {
        c.env() = env;
        c.session().UserID = 1;
        TPDForm pd(c);
        pd.NDS = 20;
        pd.UseDetails = true;
        pd.Firm_ID = firm;
        pd.Client_ID = client;
        pd.BeginDate = QDate(2024, 5, 1);
        pd.EndDate = QDate(2024, 5, 31);
        pd.NewDoc = true;
        pd.Invisible = true;
        pd.AddCond.OrderIDs = {r.ID};
        pd.LoadData();
        return pd.CLT_DOC(1, 0, QString(), QDate(2024, 5, 25));
    };
    auto total = [&] {
        return money(QStringLiteral("select СуммаДок from Платежи where ID=(select Счет_ID from Заказы where ID=:ID)"),
                     {{QStringLiteral("ID"), r.ID}});
    };
    auto observer = tdb().openSecond();

    // The save first: it holds the order while the invoice comes.
    IssuedDocument doc;
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        r.Summ = Money::fromKopecks(2'222'200);
        stored(r);
        test::Contender invoice(tdb(), [&](AppContext& c) { doc = issue(c); });
        EXPECT_TRUE(invoice.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(invoice.finish());
    }
    ASSERT_TRUE(doc.issued);
    EXPECT_EQ(total(), Money::fromKopecks(2'222'200));

    // The invoice first (a second one, after the order left the first): the
    // save waits and re-totals the invoice it then finds.
    exec(QStringLiteral("update Заказы set Счет_ID=0 where ID=:ID"), {{QStringLiteral("ID"), r.ID}});
    OrderRecord theirs = loaded(r.ID);
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        doc = issue(ctx);
        ASSERT_TRUE(doc.issued);
        bool saved = false;
        test::Contender save(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            theirs.Summ = Money::fromKopecks(3'333'300);
            FixedAnswers yes(true);
            DatabaseOrderFileStore rows;
            saved = SaveOrder(c, theirs, options, {yes, rows}).saved();
        });
        EXPECT_TRUE(save.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(save.finish());
        EXPECT_TRUE(saved);
    }
    EXPECT_EQ(total(), Money::fromKopecks(3'333'300));
}

// Two windows make an order of the same preorder: the first stores it, the
// second is refused rather than make a second order the preorder loses.
TEST_P(OrderConcurrency, APreorderMadeIntoAnOrderInTwoWindowsMakesOneOrder)
{
    OrderRecord p = sample(2);
    p.DraftMode = true;
    p.OrderSourceCombo.clear();
    ASSERT_TRUE(save(p).saved()) << dialogs.lastText().toStdString();
    const OrderRecord blank = sample(2);
    const auto fromPreorder = [&] {
        OrderRecord r = blank;
        EXPECT_TRUE(LoadPreorderRecord(ctx, p.ID, r));
        r.WorkerName = blank.WorkerName;
        r.OrderSourceCombo = blank.OrderSourceCombo;
        PreorderIntoOrder(r, p.ID, false);
        return r;
    };
    OrderRecord first = fromPreorder();
    OrderRecord second = fromPreorder();
    stored(first);
    const OrderSaveResult res = save(second);
    EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Одновременный доступ"));
    EXPECT_EQ(second.ID, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Заказ_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p.ID}}), first.ID);

    // Opened again from the preorder as it stands now, the order is made.
    OrderRecord again = fromPreorder();
    stored(again);
    EXPECT_EQ(scalar(QStringLiteral("select Заказ_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), p.ID}}), again.ID);
}
