/*
 * Runs the stores behind counterparty terms, payment wordings, staff, performer tags and request
 * blanks against a test database. A test usually inserts catalogue rows by SQL, loads a copy
 * through a store, changes the copy, saves it and reads the result back through the store or by a
 * direct query. Saves, creations, renames and deletions answer a Refusal that converts to true
 * when refused, so EXPECT_FALSE around such a call means that it went through. Where two
 * workstations are imitated, both copies are loaded before either is saved, and that order is what
 * the test depends on.
 */
#include "firms/PayConditions.h"
#include "firms/PerformerTags.h"
#include "firms/PriceLines.h"
#include "firms/Staff.h"
#include "firms/Terms.h"
#include "platform/db/Query.h"
#include "shell/ReferenceCaches.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv;
using kv::db::Query;

// The helpers insert a row and return its generated ID, which the tests then use both as the owner
// given to a store and as the identity of a price line. Rights start switched on, and a test that
// needs a missing right turns it off itself.
class TermsTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that the flags written below are the last word on
        // the rights a test starts with.
        ContextDbTest::SetUp();
        Rights& r = ctx.rights();
        // The list holds pointers into the context's own rights, so the loop changes what the
        // stores read. Tests later clear single flags on a live context and expect a store made
        // earlier to follow.
        for (bool* flag : {&r.ACCESS_EDITOR_TTT, &r.ACCESS_EDITOR_WRK_EDIT, &r.ACCESS_EDITOR_CLT_LIM, &r.ACCESS_EDITOR_CLT_DEBT,
                           &r.ACCESS_EDITOR_WRK_LIM, &r.ACCESS_EDITOR_WRK_DEBT, &r.ACCESS_WORKER_CHECK,
                           &r.ACCESS_EDITOR_ADV_DEL, &r.ACCESS_EDITOR_TRP, &r.ACCESS_EDITOR_DRV_EDIT})
            *flag = true;
    }
    QVariant yes() { return db().dialect().GetBool(true); }
    // The statement must have the placeholders :N and :A. The truth value goes through the
    // dialect, because the databases do not share one form of boolean, and the generated ID is
    // what the caller gets.
    int insert(const QString& sql, const QVariant& name, bool active = true)
    {
        Query q(db(), sql);
        q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), db().dialect().GetBool(active)).exec();
        return int(q.lastInsertId());
    }
    // Passing false makes an inactive type, which the price lists must leave out even when a price
    // row for it exists.
    int vehicleType(const QString& name, bool active = true)
    {
        return insert(QStringLiteral("insert into ТС (Наименование, Активно) values (:N, :A)"), name, active);
    }
    int fixedTariff(const QString& name) { return insert(QStringLiteral("insert into ФиксТарифы (ФиксТариф, Активно) values (:N, :A)"), name); }
    int service(const QString& name) { return insert(QStringLiteral("insert into Услуги (Услуга, Активно) values (:N, :A)"), name); }
    int client(const QString& name) { return insert(QStringLiteral("insert into Клиенты (Организация, Активно) values (:N, :A)"), name); }
    int worker(const QString& name) { return insert(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values (:N, :A)"), name); }
    // Gives the first column of the first row as a number, so it serves for a count as well as for
    // an ID. It does not test for an empty result: the statement needs the placeholder :O and has
    // to yield a row.
    int rows(const QString& sql, int owner)
    {
        Query q(db(), sql);
        q.bind(QStringLiteral("O"), owner).open();
        return q.value(0).toInt();
    }
    // The pointer leads into the caller's list, so an assignment through it changes exactly the
    // copy that is saved later. It holds while the list is neither resized nor replaced. An ID
    // that is not listed gives nullptr, and callers that dereference at once rely on the line
    // being there.
    static PriceLine* line(QList<PriceLine>& lines, int id)
    {
        for (PriceLine& l : lines)
            if (l.id == id)
                return &l;
        return nullptr;
    }
};
KV_INSTANTIATE_DB_TEST(TermsTest);

TEST_P(TermsTest, WordingsAreUniqueWithoutRegardToCaseAndKeepWhatAnotherWorkstationAdded)
{
    LoadFinances(db(), QStringLiteral("руб"), ctx.caches());
    PayCondStore s(ctx, PayCondKind::Client);
    // Written past the store, with an empty line before the wordings and another after them. The
    // list must give two entries and no empty ones.
    Query blank(db(), QStringLiteral("update SMS set CLT_MSG=:T where ServiceLogin='PAY_COND'"));
    blank.bind(QStringLiteral("T"), QStringLiteral("\r\nпо факту оказания услуги\r\nпредоплата не менее 50%\r\n\r\n")).exec();
    EXPECT_EQ(s.List(), QStringList({"по факту оказания услуги", "предоплата не менее 50%"}));

    // The apostrophes have to arrive in the table as plain text. The next call repeats the wording
    // with its letters in upper case, Cyrillic ones included, and is refused as a duplicate.
    // Spaces alone count as an unfilled wording.
    EXPECT_FALSE(s.Create(QStringLiteral("Аванс 100%' or '1'='1")));
    EXPECT_EQ(s.Create(QStringLiteral("АВАНС 100%' OR '1'='1")).title, "Ошибка создания");
    EXPECT_EQ(s.Create(QStringLiteral("  ")).title, "Ошибка заполнения");
    // A change of case of the same wording is allowed; another's name is not.
    EXPECT_FALSE(s.Rename(QStringLiteral("по факту оказания услуги"), QStringLiteral("По факту оказания услуги")));
    // The new text matches the second stored wording once case is ignored, so it belongs to
    // another entry and is refused. The rename before it matched just the entry being renamed.
    EXPECT_EQ(s.Rename(QStringLiteral("По факту оказания услуги"), QStringLiteral("ПРЕДОПЛАТА не менее 50%")).title,
              "Ошибка редактирования");
    // Another workstation adds a wording meanwhile: it stays.
    Query other(db(), QStringLiteral("update SMS set CLT_MSG=:T where ServiceLogin='PAY_COND'"));
    // The row is changed behind the back of the store. The deletion that follows must therefore
    // start from the text now in the table: writing back a list remembered from before would lose
    // "чужая".
    other.bind(QStringLiteral("T"), s.List().join(QStringLiteral("\r\n")) + QStringLiteral("\r\nчужая")).exec();
    ASSERT_FALSE(s.Delete(QStringLiteral("предоплата не менее 50%")));
    EXPECT_EQ(s.List(), QStringList({"Аванс 100%' or '1'='1", "По факту оказания услуги", "чужая"}));
    // Stored one a line, CR LF; the performers' list untouched.
    Query q(db(), QStringLiteral("select CLT_MSG, WRK_MSG from SMS where ServiceLogin='PAY_COND'"));
    q.open();
    // The text has no line break after its last wording. Clients and performers share one row of
    // SMS in two columns, so a save for one side must write its own column and leave the other as
    // it was.
    EXPECT_EQ(q.str("CLT_MSG"), "Аванс 100%' or '1'='1\r\nПо факту оказания услуги\r\nчужая");
    EXPECT_EQ(PayCondStore(ctx, PayCondKind::Worker).List(), QStringList({"по оригиналам ТТН", "по факту оказания услуги"}));
    // The lists the payment-term boxes offer follow.
    EXPECT_EQ(ctx.caches().CLT_PAY_COND, s.List());
    // The same store object is used after the right is taken away, so the right has to be looked
    // up at the moment of deletion. The log is then searched for the earlier deletion, which did
    // go through.
    ctx.rights().ACCESS_EDITOR_ADV_DEL = false;
    EXPECT_TRUE(s.Delete(QStringLiteral("чужая")));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление условий оплаты предоплата не менее 50%")));
}

// Two workstations add a wording each at the same moment: the later one
// waits for the earlier and adds its wording to the list the earlier stored,
// so both wordings are kept.
TEST_P(TermsTest, TwoWorkstationsAddingWordingsAtOnceKeepBoth)
{
    PayCondStore s(ctx, PayCondKind::Client);
    // A connection apart from the two that compete, handed to the wait below so that the blocking
    // can be seen from outside.
    auto observer = tdb().openSecond();
    {
        // Create runs inside this outer transaction, so its change stays uncommitted and the row
        // stays locked until hold.commit(). Without it the first creation would be finished before
        // the second began, and nothing would compete.
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(s.Create(QStringLiteral("аванс 30%")));
        // The contender works with a context of its own. A refusal there is turned into an
        // exception, which finish() brings back to this test; otherwise a refused wording would
        // show just as a missing entry.
        test::Contender other(tdb(), [](AppContext& c) {
            if (const Refusal r = PayCondStore(c, PayCondKind::Client).Create(QStringLiteral("по счету")))
                throw std::runtime_error(r.html.toStdString());
        });
        // The wait has to be seen before the commit. If the commit came earlier, the two creations
        // could run one after the other and the test would pass without having tried the lock.
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    Query q(db(), QStringLiteral("select CLT_MSG from SMS where ServiceLogin='PAY_COND'"));
    q.open();
    // The expected order is alphabetical: "по счету" comes before "по факту оказания услуги"
    // although it was stored last.
    EXPECT_EQ(q.str("CLT_MSG").split(QStringLiteral("\r\n")),
              QStringList({"аванс 30%", "по счету", "по факту оказания услуги", "предоплата не менее 50%"}));
}

TEST_P(TermsTest, AWordingPastedOverSeveralLinesStaysOneWording)
{
    LoadFinances(db(), QStringLiteral("руб"), ctx.caches());
    PayCondStore s(ctx, PayCondKind::Worker);
    // The wordings are stored one a line: a text pasted with its line breaks
    // is one wording all the same.
    ASSERT_FALSE(s.Create(QStringLiteral("оплата\r\nв течение 5 дней\nпо оригиналам")));
    // The pasted text holds one CR LF pair and one lone LF. Each break becomes a single space, so
    // the pair must not leave two spaces between "оплата" and "в течение".
    EXPECT_EQ(s.List(), QStringList({"оплата в течение 5 дней по оригиналам", "по оригиналам ТТН", "по факту оказания услуги"}));
    // The same cleaning called by itself, which also trims the outer spaces.
    EXPECT_EQ(PayCondWording(QStringLiteral(" оплата\r\nв течение 5 дней\nпо оригиналам ")),
              "оплата в течение 5 дней по оригиналам");
    // A lone CR counts as a line break too, and renaming cleans its text just as creation does.
    ASSERT_FALSE(s.Rename(QStringLiteral("по оригиналам ТТН"), QStringLiteral("по оригиналам\rТТН и актов")));
    EXPECT_EQ(s.List(), QStringList({"оплата в течение 5 дней по оригиналам", "по оригиналам ТТН и актов", "по факту оказания услуги"}));
    // Line breaks with nothing between them clean down to an empty wording, which is refused. The
    // last log entry is still the rename with its new text, so the refused creation logged
    // nothing.
    EXPECT_EQ(s.Create(QStringLiteral("\r\n\n")).title, "Ошибка заполнения");
    EXPECT_EQ(logActions().last(), "Редактирование условий оплаты по оригиналам ТТН и актов");
}

TEST_P(TermsTest, ClientTermsAndPricesRoundTrip)
{
    const int truck = vehicleType(QStringLiteral("Газель"));
    const int gone = vehicleType(QStringLiteral("Старый"), false);
    const int route = fixedTariff(QStringLiteral("Москва — Тверь"));
    const int loading = service(QStringLiteral("Погрузка"));
    const int id = client(QStringLiteral("ООО Клиент"));
    const int other = client(QStringLiteral("ООО Другой"));
    // A row of an inactive type stays as it is.
    Query keep(db(), QStringLiteral("insert into Прайс (Клиент_ID, ТипТС_ID, Аренда) values (:O, :T, 5)"));
    keep.bind(QStringLiteral("O"), id).bind(QStringLiteral("T"), gone).exec();

    TermsStore s(ctx, TermsOwner::Client, id);
    TermsPrices p = s.LoadPrices();
    // An active type is listed even when the client has no price for it, with its tick off. The
    // inactive type is left out although its row exists, so a save must not treat a row missing
    // from the list as one to delete.
    ASSERT_NE(line(p.Vehicles, truck), nullptr);
    EXPECT_EQ(line(p.Vehicles, gone), nullptr);
    EXPECT_FALSE(line(p.Vehicles, truck)->on);
    line(p.Vehicles, truck)->on = true;
    // Two times in minutes come first, then prices in kopecks: 90 is 1:30, 605 is 10:05 and 150000
    // is 1500,00. A fixed tariff has one value and a service has two, so the length of the list
    // depends on the kind of line.
    line(p.Vehicles, truck)->values = {90, 605, 150000, 3550, 0, 0};
    line(p.Fixed, route)->on = true;
    line(p.Fixed, route)->values = {1234567};
    line(p.Services, loading)->on = true;
    line(p.Services, loading)->values = {50000, 0};
    // Load is dereferenced without a check because the client was inserted a few lines above. The
    // terms are changed on the loaded copy, so fields not named here keep what was stored.
    CounterpartyTerms t = *s.Load();
    // 300 characters against a limit of 255. This letter takes two bytes in UTF-8, so accepting
    // 255 of them further down shows that characters are counted and not bytes.
    t.PayCond = QString(300, u'ж');
    t.DayForPay = 5;
    t.LimitAction = true;
    t.DayForDoc = 10;
    t.MaxDebt = 100000.5;
    t.Block = true;
    t.BlockReason = QStringLiteral("Долг");
    t.StopMail = true;
    t.Insure = 0.3;
    t.Bonus = 2.5;
    t.DocExchange = QStringLiteral("2BM-1");
    t.Conditions = QStringLiteral("Звонить заранее");
    // Terms longer than their column are refused, not cut, and nothing is stored.
    const Refusal refused = s.Save(t, p);
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.html.contains("<b>255 знаков</b>")) << refused.html.toStdString();
    // The refusal must come before anything is written. The same prices are then saved again with
    // the shortened text, so the refused attempt must not have used them up either.
    EXPECT_EQ(s.Load()->PayCond, "");
    t.PayCond = QString(255, u'ж');
    ASSERT_FALSE(s.Save(t, p));

    const CounterpartyTerms back = *s.Load();
    EXPECT_EQ(back.PayCond, QString(255, u'ж'));
    EXPECT_EQ(back.DayForPay, 5);
    EXPECT_TRUE(back.LimitAction);
    EXPECT_EQ(back.DayForDoc, 10);
    EXPECT_DOUBLE_EQ(back.MaxDebt, 100000.5);
    EXPECT_TRUE(back.Block);
    EXPECT_EQ(back.BlockReason, "Долг");
    EXPECT_TRUE(back.StopMail);
    EXPECT_DOUBLE_EQ(back.Insure, 0.3);
    EXPECT_DOUBLE_EQ(back.Bonus, 2.5);
    EXPECT_EQ(back.DocExchange, "2BM-1");
    EXPECT_EQ(back.Conditions, "Звонить заранее");
    TermsPrices again = s.LoadPrices();
    EXPECT_TRUE(line(again.Vehicles, truck)->on);
    EXPECT_EQ(line(again.Vehicles, truck)->values, QList<qint64>({90, 605, 150000, 3550, 0, 0}));
    EXPECT_EQ(line(again.Fixed, route)->values, QList<qint64>({1234567}));
    EXPECT_EQ(line(again.Services, loading)->values, QList<qint64>({50000, 0}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Клт_ID=:O"), id), 1);
    // Saving again keeps one row per line; unticking deletes it.
    ASSERT_FALSE(s.Save(back, again));
    // The two rows are the truck's and the one of the inactive type, inserted by hand above. Once
    // the truck is unticked one row is left, and that is the inactive type's, which the list did
    // not show.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Прайс where Клиент_ID=:O"), id), 2);
    line(again.Vehicles, truck)->on = false;
    ASSERT_FALSE(s.Save(back, again));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Прайс where Клиент_ID=:O"), id), 1);
    // A second client without prices shows that the statements are limited to the owner: a row
    // stored under the wrong ID would be counted here.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Прайс where Клиент_ID=:O"), other), 0);

    // Without the rights of the delay and the debt they keep their values.
    ctx.rights().ACCESS_EDITOR_CLT_LIM = false;
    ctx.rights().ACCESS_EDITOR_CLT_DEBT = false;
    CounterpartyTerms changed = back;
    changed.DayForPay = 30;
    changed.MaxDebt = 1;
    // The save is accepted, but the two fields without a right are passed over: 30 days and a debt
    // of 1 are dropped, and 5 and 100000.5 stay stored. Losing the general right to terms, tried
    // next, refuses the whole save.
    ASSERT_FALSE(s.Save(changed, again));
    EXPECT_EQ(s.Load()->DayForPay, 5);
    EXPECT_DOUBLE_EQ(s.Load()->MaxDebt, 100000.5);
    ctx.rights().ACCESS_EDITOR_TTT = false;
    EXPECT_TRUE(s.Save(changed, again));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Редактирование тарифов и условий Клиента ООО Клиент")));
}

TEST_P(TermsTest, PerformerTermsKeepTheirSecurityCheckByRight)
{
    const int id = worker(QStringLiteral("ИП Перевозчик"));
    const int loading = service(QStringLiteral("Погрузка"));
    TermsStore s(ctx, TermsOwner::Worker, id);
    TermsPrices p = s.LoadPrices();
    line(p.Services, loading)->on = true;
    // The second of the two service prices, the first left at zero. One value that is not zero is
    // enough for a line worth storing.
    line(p.Services, loading)->values = {0, 70000};
    CounterpartyTerms t = *s.Load();
    t.Verified = true;
    t.VerifiedComment = QStringLiteral("Иванов И.И.");
    t.DayForDoc = 7;
    ASSERT_FALSE(s.Save(t, p));
    EXPECT_TRUE(s.Load()->Verified);
    EXPECT_EQ(s.Load()->DayForDoc, 7);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Исп_ID=:O"), id), 1);
    // Without this right the check mark cannot be taken off, yet the save is not refused: the
    // stored mark stays and the save goes through.
    ctx.rights().ACCESS_WORKER_CHECK = false;
    t.Verified = false;
    ASSERT_FALSE(s.Save(t, p));
    EXPECT_TRUE(s.Load()->Verified);
}

TEST_P(TermsTest, TermsOfACounterpartyDeletedElsewhereAreNotSavedForNoRow)
{
    const int loading = service(QStringLiteral("Погрузка"));
    for (const TermsOwner owner : {TermsOwner::Worker, TermsOwner::Client}) {
        const bool client = owner == TermsOwner::Client;
        // The local flag hides the helper of the same name, so the helper has to be called through
        // this.
        const int id = client ? this->client(QStringLiteral("ООО Заказчик")) : worker(QStringLiteral("ИП Перевозчик"));
        TermsStore s(ctx, owner, id);
        TermsPrices p = s.LoadPrices();
        // A price is ticked along with the terms so that the count below can tell whether the
        // refused save left a price row behind with no counterparty to own it.
        line(p.Services, loading)->on = true;
        line(p.Services, loading)->values = {0, 70000};
        CounterpartyTerms t = *s.Load();
        t.PayCond = QStringLiteral("10 дней");
        // Another workstation deletes the row while the terms are open.
        Query(db(), QStringLiteral("delete from %1 where ID=:ID").arg(client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители")))
            .bind(QStringLiteral("ID"), id)
            .exec();
        // In SQL an update that matches no row is not an error, so the store has to find out for
        // itself that the counterparty is gone, and must do so before prices or a log entry are
        // written.
        const Refusal r = s.Save(t, p);
        EXPECT_EQ(r.title, "Ошибка сохранения");
        EXPECT_EQ(r.html, client ? "Клиент <b>удален</b> другим пользователем." : "Исполнитель <b>удален</b> другим пользователем.");
        EXPECT_EQ(rows(client ? QStringLiteral("select count(*) from УслугиПрайс where Клт_ID=:O")
                              : QStringLiteral("select count(*) from УслугиПрайс where Исп_ID=:O"),
                       id),
                  0);
    }
    EXPECT_TRUE(logActions().filter(QStringLiteral("Редактирование тарифов и условий")).isEmpty());
}

TEST_P(TermsTest, TermsOfACounterpartyMarkedDeletedElsewhereAreNotSaved)
{
    const int loading = service(QStringLiteral("Погрузка"));
    for (const TermsOwner owner : {TermsOwner::Worker, TermsOwner::Client}) {
        const bool client = owner == TermsOwner::Client;
        const QString table = client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители");
        const int id = client ? this->client(QStringLiteral("ООО Удаленный")) : worker(QStringLiteral("ИП Удаленный"));
        TermsStore s(ctx, owner, id);
        TermsPrices p = s.LoadPrices();
        line(p.Services, loading)->on = true;
        line(p.Services, loading)->values = {0, 70000};
        CounterpartyTerms t = *s.Load();
        t.PayCond = QStringLiteral("10 дней");
        // Another workstation deletes the counterparty (marks it inactive)
        // while its terms are open here.
        Query(db(), QStringLiteral("update %1 set Активно=:A where ID=:ID").arg(table))
            .bind(QStringLiteral("A"), db().dialect().GetBool(false))
            .bind(QStringLiteral("ID"), id)
            .exec();
        // Here the row still exists, so an update by its ID would succeed. The refusal has to come
        // from the activity mark, and neither the wording, the price nor the log may show a trace
        // of the save.
        const Refusal r = s.Save(t, p);
        EXPECT_EQ(r.title, "Ошибка сохранения");
        EXPECT_EQ(r.html, client ? "Клиент <b>удален</b> другим пользователем." : "Исполнитель <b>удален</b> другим пользователем.");
        EXPECT_EQ(cell(table, QStringLiteral("PayCond"), id).toString(), QString());
        EXPECT_EQ(rows(client ? QStringLiteral("select count(*) from УслугиПрайс where Клт_ID=:O")
                              : QStringLiteral("select count(*) from УслугиПрайс where Исп_ID=:O"),
                       id),
                  0);
    }
    EXPECT_TRUE(logActions().filter(QStringLiteral("Редактирование тарифов и условий")).isEmpty());
}

// The request documents look for a counterparty's own blanks in the folder
// of its name, and the common request blanks are in the new format.
TEST_P(TermsTest, RequestBlanksGoIntoAFolderNamedByTheCounterpartysName)
{
    test::TempDir dir;
    const QString program = dir.path();
    // The parent folder is made first, since QFile does not create one. The assertion inside
    // returns from the lambda alone, so after a failed open the test goes on to its later checks.
    const auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    };
    // Two common blanks for clients, one in each format, and one for performers. Preparing a
    // client's folder must take the first two and leave the third.
    write(program + QStringLiteral("Бланки/Заявка_Клт.docx"), "общий");
    write(program + QStringLiteral("Бланки/Заявка_Клт_печать.doc"), "общий старый");
    write(program + QStringLiteral("Бланки/Заявка_Исп.docx"), "общий");

    const int id = client(QStringLiteral("ООО «Ромашка»"));
    TermsStore s(ctx, TermsOwner::Client, id);
    const QString folder = program + QStringLiteral("Бланки/Клиенты/ООО «Ромашка»/");
    // Both paths are normalised before comparing, so a trailing slash does not matter. Asking for
    // the folder does not prepare it: HasBlank still answers false until PrepareBlanks has copied
    // the files.
    EXPECT_EQ(QDir::cleanPath(s.BlankFolder(program)), QDir::cleanPath(folder));
    EXPECT_FALSE(s.HasBlank(program));
    ASSERT_TRUE(s.PrepareBlanks(program));
    EXPECT_TRUE(s.HasBlank(program));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"Заявка_Клт.docx", "Заявка_Клт_печать.doc"}))
        << "each under the name it has among the common blanks";
    EXPECT_EQ(read(folder + QStringLiteral("Заявка_Клт.docx")), "общий");
    // A blank already there is never overwritten.
    write(folder + QStringLiteral("Заявка_Клт.docx"), "свой");
    // Preparing again succeeds although there is nothing left to copy, and the counterparty's own
    // text survives.
    ASSERT_TRUE(s.PrepareBlanks(program));
    EXPECT_EQ(read(folder + QStringLiteral("Заявка_Клт.docx")), "свой");

    // A performer's own blank in the old format gets no common one of the
    // new format beside it, which would be taken first.
    TermsStore w(ctx, TermsOwner::Worker, worker(QStringLiteral("ИП Петров")));
    const QString own = program + QStringLiteral("Бланки/Исполнители/ИП Петров/");
    write(own + QStringLiteral("Заявка_Исп.doc"), "свой");
    EXPECT_TRUE(w.HasBlank(program));
    // Success here means that the performer has a blank to use, not that something was copied. The
    // folder still holds the one old file.
    ASSERT_TRUE(w.PrepareBlanks(program));
    EXPECT_EQ(QDir(own).entryList(QDir::Files), QStringList{"Заявка_Исп.doc"});

    // A name that cannot be a folder's is refused, and nothing is made.
    for (const QString& name : {QStringLiteral("..\\..\\Клиент/с/косыми"), QStringLiteral(".."), QStringLiteral("")}) {
        TermsStore bad(ctx, TermsOwner::Client, client(name));
        Refusal refused;
        // The reason comes back through the optional second argument while the path is empty. The
        // other two calls answer false for the same name, so a caller that skips the reason still
        // gets no folder.
        EXPECT_EQ(bad.BlankFolder(program, &refused), "") << name.toStdString();
        EXPECT_EQ(refused.title, "Ошибка");
        EXPECT_TRUE(refused.html.contains(QStringLiteral("не может быть именем папки бланков"))) << refused.html.toStdString();
        EXPECT_FALSE(bad.HasBlank(program));
        EXPECT_FALSE(bad.PrepareBlanks(program));
    }
    EXPECT_EQ(QDir(program + QStringLiteral("Бланки/Клиенты")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"ООО «Ромашка»"});
}

TEST_P(TermsTest, StaffNamesAreUniqueAcrossPerformersAndPassportAndRatesRoundTrip)
{
    const int a = worker(QStringLiteral("Грузчики А"));
    const int b = worker(QStringLiteral("Грузчики Б"));
    const int loading = service(QStringLiteral("Погрузка"));
    const int route = fixedTariff(QStringLiteral("Город"));
    StaffStore s(ctx);
    StaffMember m;
    m.WorkerID = a;
    m.Name = QStringLiteral("Петров\\Пётр");
    // The phone is required, so a name alone is refused. The same object is filled in further and
    // saved again below.
    EXPECT_EQ(s.Save(m).title, "Ошибка заполнения");
    m.Phone = QStringLiteral("+7 900 000");
    m.PassportData = {QStringLiteral(" 45   07 "), QStringLiteral("123456"), QStringLiteral("01.02.2010"), QStringLiteral("ОВД"),
                      QStringLiteral("770-001")};
    m.Birth = QDate(1990, 5, 6);
    m.ServiceID = loading;
    m.HourPrice = Money::fromKopecks(50000);
    ASSERT_FALSE(s.Save(m));
    // Save writes into the object it is given: the backslash in the name has become a slash, and
    // m.ID is set for the loads that follow. The caller therefore goes on with the stored form of
    // the name.
    EXPECT_EQ(m.Name, "Петров/Пётр");
    const StaffMember back = *s.Load(m.ID);
    // " 45   07 " is trimmed and its inner run of spaces shrinks to one.
    EXPECT_EQ(back.PassportData.Series, "45 07");
    EXPECT_EQ(back.PassportData.Number, "123456");
    EXPECT_EQ(back.PassportData.Code, "770-001");
    EXPECT_EQ(back.Birth, QDate(1990, 5, 6));
    // A date that was not filled in comes back as an invalid QDate rather than as some default
    // day.
    EXPECT_FALSE(back.Med.isValid());
    EXPECT_EQ(back.HourPrice, Money::fromKopecks(50000));
    EXPECT_EQ(back.ServiceID, loading);
    // Another performer's staff member of the same name is refused.
    StaffMember twin;
    twin.WorkerID = b;
    twin.Name = QStringLiteral("Петров/Пётр");
    twin.Phone = QStringLiteral("1");
    EXPECT_EQ(s.Save(twin).title, "Ошибка создания");
    // A stored one keeps its performer.
    StaffMember edit = back;
    edit.WorkerID = b;
    edit.PassportData = {};
    ASSERT_FALSE(s.Save(edit));
    // The performer given in the edit is passed over without a refusal, while the emptied passport
    // of the same save is stored.
    EXPECT_EQ(s.Load(m.ID)->WorkerID, a);
    EXPECT_EQ(cell("Персонал", "Паспорт", m.ID).toString(), "");
    ctx.rights().ACCESS_EDITOR_DRV_EDIT = false;
    EXPECT_TRUE(s.Save(edit));
    ctx.rights().ACCESS_EDITOR_DRV_EDIT = true;

    // Rates: a performer with the staff member's ID keeps its own rows.
    Query w(db(), QStringLiteral("insert into УслугиПрайс (Услуга_ID, Исп_ID, ЦенаЧас) values (:S, :O, 1)"));
    // Rates of performers and of staff share this table and differ in the owner column. The number
    // of the staff member is used here as a performer's ID, so a query on the wrong column would
    // find this row and tick the line.
    w.bind(QStringLiteral("S"), loading).bind(QStringLiteral("O"), m.ID).exec();
    StaffRates r = s.LoadRates(m.ID);
    EXPECT_FALSE(line(r.Services, loading)->on);
    line(r.Services, loading)->on = true;
    line(r.Services, loading)->values = {60000, 100000};
    line(r.Fixed, route)->on = true;
    line(r.Fixed, route)->values = {250000};
    // The same copy is saved twice, and in it both lines were read as not stored. The second save
    // must find the rows written by the first instead of inserting others, which the counts of 1
    // confirm.
    ASSERT_FALSE(s.SaveRates(m.ID, back.Name, r.Fixed, r.Services));
    ASSERT_FALSE(s.SaveRates(m.ID, back.Name, r.Fixed, r.Services));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ФиксПерс where P_ID=:O"), m.ID), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Пер_ID=:O"), m.ID), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Исп_ID=:O"), m.ID), 1);
    StaffRates stored = s.LoadRates(m.ID);
    EXPECT_EQ(line(stored.Fixed, route)->values, QList<qint64>({250000}));
}

// Two terms windows of one client open at once (two workstations): each
// stores the prices changed in it, and what the other stored meanwhile in
// the other lines and values stays; a line ticked in both is one row.
TEST_P(TermsTest, TwoTermsWindowsKeepEachOthersPrices)
{
    const int truck = vehicleType(QStringLiteral("Газель"));
    const int van = vehicleType(QStringLiteral("Фургон"));
    const int route = fixedTariff(QStringLiteral("Москва — Тверь"));
    const int loading = service(QStringLiteral("Погрузка"));
    const int packing = service(QStringLiteral("Упаковка"));
    const int id = client(QStringLiteral("ООО Клиент"));
    TermsStore s(ctx, TermsOwner::Client, id);
    TermsPrices first = s.LoadPrices();
    line(first.Vehicles, truck)->on = true;
    line(first.Vehicles, truck)->values = {60, 120, 100000, 3000, 0, 0};
    line(first.Services, loading)->on = true;
    line(first.Services, loading)->values = {50000, 20000};
    ASSERT_FALSE(s.Save(*s.Load(), first));

    // Both copies hold the same state as read. One store object serves the two, so what a window
    // read has to be told from its own copy and not from the latest load.
    TermsPrices a = s.LoadPrices();
    TermsPrices b = s.LoadPrices();
    const CounterpartyTerms read = *s.Load();
    line(a.Vehicles, truck)->values[2] = 120000;  // the hour of "Газель"
    line(a.Services, packing)->on = true;          // a service without a price yet
    line(a.Services, packing)->values = {0, 7000};
    line(a.Fixed, route)->on = true;
    line(a.Fixed, route)->values = {500000};
    // The same terms are given as the ones to store and as the ones read, so the save counts as a
    // change of prices alone.
    ASSERT_FALSE(s.Save(read, a, read));
    line(b.Vehicles, truck)->values[3] = 3500;    // the kilometre of "Газель"
    line(b.Vehicles, van)->on = true;
    line(b.Vehicles, van)->values = {0, 0, 90000, 0, 0, 0};
    line(b.Services, loading)->values[0] = 55000;
    line(b.Services, packing)->on = true;          // the same service, the other price
    line(b.Services, packing)->values = {9000, 0};
    // This copy still holds 100000 for the truck's hour, the value it read. As it was not changed
    // here, it must not go over the 120000 stored a moment ago.
    ASSERT_FALSE(s.Save(read, b, read));

    TermsPrices stored = s.LoadPrices();
    EXPECT_EQ(line(stored.Vehicles, truck)->values, QList<qint64>({60, 120, 120000, 3500, 0, 0}));
    EXPECT_EQ(line(stored.Vehicles, van)->values, QList<qint64>({0, 0, 90000, 0, 0, 0}));
    EXPECT_TRUE(line(stored.Fixed, route)->on);
    EXPECT_EQ(line(stored.Fixed, route)->values, QList<qint64>({500000}));
    EXPECT_EQ(line(stored.Services, loading)->values, QList<qint64>({55000, 20000}));
    // One copy stored {0, 7000} and the other {9000, 0} for a service that neither had read as
    // priced. A zero left as it was read is no change, so the single row ends as {9000, 7000}.
    EXPECT_EQ(line(stored.Services, packing)->values, QList<qint64>({9000, 7000}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Клт_ID=:O"), id), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Прайс where Клиент_ID=:O"), id), 2);

    // A line unticked in one window is deleted; a line the other left
    // unticked as it read it does not delete a row stored meanwhile.
    TermsPrices c = s.LoadPrices();
    TermsPrices d = s.LoadPrices();
    line(c.Fixed, route)->on = false;
    line(c.Fixed, route)->values = {0};
    ASSERT_FALSE(s.Save(read, c, read));
    // Loaded after the deletion, so this copy sees the tariff unticked and its save at 400000
    // makes a new row.
    TermsPrices e = s.LoadPrices();
    line(e.Fixed, route)->on = true;
    line(e.Fixed, route)->values = {400000};
    ASSERT_FALSE(s.Save(read, e, read));
    line(d.Services, loading)->values[1] = 25000;
    // This copy still carries the tariff at 500000, as read before the deletion. It did not touch
    // that line, so its save must leave the new 400000 alone and change nothing but the second
    // price of the service.
    ASSERT_FALSE(s.Save(read, d, read));
    stored = s.LoadPrices();
    EXPECT_EQ(line(stored.Fixed, route)->values, QList<qint64>({400000}));
    EXPECT_EQ(line(stored.Services, loading)->values, QList<qint64>({55000, 25000}));
}

// The same for two rates windows of one staff member.
TEST_P(TermsTest, TwoStaffRatesWindowsKeepEachOthersRates)
{
    const int a = worker(QStringLiteral("Грузчики"));
    const int route = fixedTariff(QStringLiteral("Москва — Тверь"));
    const int other = fixedTariff(QStringLiteral("Москва — Клин"));
    const int loading = service(QStringLiteral("Погрузка"));
    StaffStore s(ctx);
    StaffMember m;
    m.WorkerID = a;
    m.Name = QStringLiteral("Иванов Иван");
    m.Phone = QStringLiteral("555");
    ASSERT_FALSE(s.Save(m));
    StaffRates first = s.LoadRates(m.ID);
    line(first.Fixed, route)->on = true;
    line(first.Fixed, route)->values = {100000};
    line(first.Services, loading)->on = true;
    line(first.Services, loading)->values = {30000, 40000};
    ASSERT_FALSE(s.SaveRates(m.ID, m.Name, first.Fixed, first.Services));

    // Two copies of one state: the tariff at 100000 and the service at {30000, 40000}. The first
    // save changes the tariff and the first price, the second adds another tariff and changes the
    // second price, and the result must hold the four changes together.
    StaffRates x = s.LoadRates(m.ID);
    StaffRates y = s.LoadRates(m.ID);
    line(x.Fixed, route)->values = {150000};
    line(x.Services, loading)->values[0] = 35000;
    ASSERT_FALSE(s.SaveRates(m.ID, m.Name, x.Fixed, x.Services));
    line(y.Fixed, other)->on = true;
    line(y.Fixed, other)->values = {80000};
    line(y.Services, loading)->values[1] = 45000;
    ASSERT_FALSE(s.SaveRates(m.ID, m.Name, y.Fixed, y.Services));

    StaffRates stored = s.LoadRates(m.ID);
    // The second copy still had 100000 here. Reading 150000 shows that its save did not write back
    // a rate it had merely read.
    EXPECT_EQ(line(stored.Fixed, route)->values, QList<qint64>({150000}));
    EXPECT_EQ(line(stored.Fixed, other)->values, QList<qint64>({80000}));
    EXPECT_EQ(line(stored.Services, loading)->values, QList<qint64>({35000, 45000}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Пер_ID=:O"), m.ID), 1);
}

// Two cards of one staff member open at once: a rate one card left as it
// read it keeps what the other stored meanwhile.
TEST_P(TermsTest, TwoStaffCardsKeepEachOthersRates)
{
    const int a = worker(QStringLiteral("Грузчики"));
    StaffStore s(ctx);
    StaffMember m;
    m.WorkerID = a;
    m.Name = QStringLiteral("Петров Петр");
    m.Phone = QStringLiteral("555");
    m.HourPrice = Money::fromKopecks(50000);
    m.FixPrice = Money::fromKopecks(200000);
    ASSERT_FALSE(s.Save(m));

    const StaffMember read = *s.Load(m.ID);
    StaffMember x = read, y = read;
    x.HourPrice = Money::fromKopecks(60000);
    // The second argument is the card as read, against which the changed rates are found. Both
    // cards start from it, so the later one still holds an hour price of 50000.
    ASSERT_FALSE(s.Save(x, read));
    y.FixPrice = Money::fromKopecks(250000);
    y.Phone = QStringLiteral("777");
    ASSERT_FALSE(s.Save(y, read));
    const StaffMember stored = *s.Load(m.ID);
    EXPECT_EQ(stored.HourPrice, Money::fromKopecks(60000));
    EXPECT_EQ(stored.FixPrice, Money::fromKopecks(250000));
    EXPECT_EQ(stored.Phone, "777");
    // The save also puts the kept rate back into the caller's object: it went in with 50000 and
    // comes out with the stored 60000, so an open card does not go on with the old rate.
    EXPECT_EQ(y.HourPrice, Money::fromKopecks(60000));
}

TEST(PriceTimes, HoursAndMinutesBothWays)
{
    qint64 v = -1;
    EXPECT_TRUE(ParseMinutes(QStringLiteral("01:30"), &v));
    EXPECT_EQ(v, 90);
    // The underscore is the blank of the input mask and counts as 0 in its place: "1_" is 10 hours
    // and "_5" is 5 minutes, which makes 10 * 60 + 5 = 605.
    EXPECT_TRUE(ParseMinutes(QStringLiteral("1_:_5"), &v));
    EXPECT_EQ(v, 605);
    EXPECT_EQ(MinutesText(605), "10:05");
    // In turn: an hour past 23, a minute past 59, letters, a missing colon and an empty text.
    for (const char* bad : {"24:00", "10:60", "ab:cd", "1030", ""})
        EXPECT_FALSE(ParseMinutes(QString::fromLatin1(bad), &v)) << bad;
}

TEST_P(TermsTest, PerformerTagsAreSharedAndTheirMarksMergedOnSave)
{
    const int a = worker(QStringLiteral("А"));
    const int b = worker(QStringLiteral("Б"));
    PerformerTagStore tags(ctx);
    int heavy = 0, fast = 0;
    // The apostrophe and the two dashes would end a text and start a comment in SQL, so the name
    // must be stored as plain text.
    ASSERT_FALSE(tags.Create(QStringLiteral("Тяжелые' --"), &heavy));
    ASSERT_FALSE(tags.Create(QStringLiteral("Быстрые"), &fast));
    EXPECT_EQ(tags.Create(QStringLiteral("Быстрые")).title, "Ошибка создания");
    EXPECT_EQ(tags.Rename(heavy, QStringLiteral("Быстрые")).title, "Ошибка переименования");
    EXPECT_EQ(tags.Create(QStringLiteral(" ")).title, "Ошибка заполнения");

    TermsStore s(ctx, TermsOwner::Worker, a);
    CounterpartyTerms t = *s.Load();
    t.Tags = QList<int>{heavy, fast};
    ASSERT_FALSE(s.Save(t, s.LoadPrices()));
    // The ID of the mark itself, read through the counting helper. Comparing it later tells a row
    // that was kept from one deleted and inserted again.
    const int markOfHeavy = rows(QStringLiteral("select ID from Отметки where Контр=1 and Метка_ID=") + QString::number(heavy) +
                                     QStringLiteral(" and Контр_ID=:O"),
                                 a);
    // Saving again keeps the mark of a tag still listed.
    t.Tags = QList<int>{heavy};
    ASSERT_FALSE(s.Save(t, s.LoadPrices()));
    EXPECT_EQ(tags.Of(a), QList<int>{heavy});
    EXPECT_EQ(rows(QStringLiteral("select ID from Отметки where Контр=1 and Контр_ID=:O"), a), markOfHeavy);
    // Deleting a tag takes it off every performer.
    TermsStore sb(ctx, TermsOwner::Worker, b);
    CounterpartyTerms tb = *sb.Load();
    tb.Tags = QList<int>{heavy};
    ASSERT_FALSE(sb.Save(tb, sb.LoadPrices()));
    // The tag is worn by both performers at this point, so its marks have to go from both. The
    // other tag remains, which makes one in the list.
    ASSERT_FALSE(tags.Delete(heavy));
    EXPECT_TRUE(tags.Of(a).isEmpty());
    EXPECT_TRUE(tags.Of(b).isEmpty());
    EXPECT_EQ(tags.All().size(), 1);
}

TEST_P(TermsTest, AStaffMemberDeletedElsewhereIsNotTakenAsStored)
{
    const int a = worker(QStringLiteral("Грузчики В"));
    const int loading = service(QStringLiteral("Погрузка"));
    StaffStore s(ctx);
    StaffMember m;
    m.WorkerID = a;
    m.Name = QStringLiteral("Сидоров Сидор");
    m.Phone = QStringLiteral("555");
    ASSERT_FALSE(s.Save(m));
    StaffRates r = s.LoadRates(m.ID);
    // The rates above and this copy of the log are taken before the deletion. The log is compared
    // as a whole at the end, so that neither refused save can have added an entry.
    const QStringList logged = logActions();
    // Another workstation deletes the staff member from the performer card's
    // list while his card and his rates are open here.
    Query(db(), QStringLiteral("update Персонал set Активно=:A where ID=:ID"))
        .bind(QStringLiteral("A"), db().dialect().GetBool(false))
        .bind(QStringLiteral("ID"), m.ID)
        .exec();

    m.INN = QStringLiteral("770000000000");
    // The row is still in the table, marked inactive, so the store has to check the mark. The card
    // and the rates are separate saves and each must refuse by itself.
    Refusal refused = s.Save(m);
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, "Персонал <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell("Персонал", "ИНН", m.ID).toString(), QString());

    line(r.Services, loading)->on = true;
    line(r.Services, loading)->values = {60000, 0};
    refused = s.SaveRates(m.ID, m.Name, r.Fixed, r.Services);
    EXPECT_EQ(refused.title, "Ошибка сохранения");
    EXPECT_EQ(refused.html, "Персонал <b>удален</b> другим пользователем.");
    EXPECT_EQ(rows(QStringLiteral("select count(*) from УслугиПрайс where Пер_ID=:O"), m.ID), 0);
    EXPECT_EQ(logActions(), logged);
}
