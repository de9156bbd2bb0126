// The background run of the send queue: a queued request is built, mailed
// to the sink on 127.0.0.1 and marked done only then; a refusal or a silent
// server leaves the row for a later run after a growing pause, then gives it
// up with its reason; two runs at once never send a row twice; rows of an
// unknown or inactive user, without the right, with an address that is not
// the order's counterparty's or of an unknown kind are given up at once.
#include "messaging/MessagingFixture.h"

#include "platform/db/Query.h"
#include "sendqueue/SendQueue.h"
#include "shell/Clock.h"

#include <QTcpServer>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

class SendQueueRun : public test::MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        clock->set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        ctx.setClock(clock);
        profile(50, {"ACCESS_ORDER_SEND", "ACCESS_ORDER_PRINT", "ACCESS_ORDER_PRINT_WRK"});
        profile(51, {"ACCESS_ORDER_PRINT_WRK"});
        user = insert("Пользователи", {{"ФИО", "Петров Петр"}, {"Логин", "petrov"}, {"Status_ID", 50}, {"Active", yes()}});
        storeSettings(QStringLiteral("_%1").arg(user), sink->port());
        firm = insert("Фирмы", {{"Firm", "Логистика"}, {"Active", yes()}});
        client = insert("Клиенты", {{"Организация", "Клиент"}, {"ПолноеНаим", "ООО «Клиент»"}, {"EMAIL", "client@example.test"}});
        worker = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспПолнНаим", "ООО «Перевозчик»"},
                                        {"ИспEMAIL", "worker@example.test"}});
        insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Агент"}, {"ContactMail", "Agent@Example.test"}, {"Активно", yes()}});
        insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Бывший"}, {"ContactMail", "old@example.test"}, {"Активно", no()}});
        order = insert("Заказы", {{"OrderNum", "15/2"}, {"Фирма_ID", firm}, {"ФирмаИсп_ID", firm}, {"Клиент_ID", client},
                                  {"Исполнитель_ID", worker}});
        options.caFile = caFile;
        options.mailTimeoutSeconds = 3;
        options.builders.performer = [this](AppContext&, int orderId) {
            ++builds;
            return file(QStringLiteral("Заявка %1.pdf").arg(orderId), "%PDF-1.4 test");
        };
        options.builders.client = options.builders.performer;
    }

    void profile(int status, const QList<const char*>& keys)
    {
        for (const char* k : keys)
            insert("Полномочия", {{"Status_ID", status}, {"Поле", QString::fromUtf8(k)}, {"Чтение", yes()}, {"Изменение", yes()}});
    }
    // A row as an outside writer puts it: Done left null (or 0/False).
    int task(const QString& email, int docType, int userId, bool doneNull = true)
    {
        QVariantMap v{{"EMail", email}, {"DocType", docType}, {"Order_ID", order}, {"User_ID", userId}};
        if (!doneNull)
            v.insert("Done", no());
        return insert("SendTask", v);
    }
    struct Row {
        bool done = false, failed = false;
        int tries = 0;
        QString error;
        QDateTime next, sent;
    };
    Row row(int id)
    {
        Query q(db(), "select Done, Failed, Tries, Error, NextTry, SentDate from SendTask where ID=:ID");
        q.bind("ID", id).open();
        Row r;
        r.done = !q.isNull("Done") && q.boolean("Done");
        r.failed = !q.isNull("Failed") && q.boolean("Failed");
        r.tries = q.integer("Tries");
        r.error = q.str("Error");
        r.next = q.isNull("NextTry") ? QDateTime() : q.dateTime("NextTry");
        r.sent = q.isNull("SentDate") ? QDateTime() : q.dateTime("SentDate");
        return r;
    }
    void later(int seconds) { clock->set(clock->now().addSecs(seconds)); }

    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime());
    SendRunOptions options;
    int user = 0, firm = 0, client = 0, worker = 0, order = 0, builds = 0;
};
KV_INSTANTIATE_DB_TEST(SendQueueRun);

}  // namespace

TEST_P(SendQueueRun, AQueuedRequestIsMailedAsItsUserAndMarkedDoneOnlyThen)
{
    const int a = task("agent@example.test", 2, user);
    const int b = task("client@example.test", 1, user, false);  // Done 0 is pending too
    const SendRunReport r = RunSendTask(ctx, options);
    EXPECT_EQ(r.sent, 2) << r.errors.join('|').toStdString();
    EXPECT_EQ(r.failed + r.retried + r.skipped, 0);
    const Row ra = row(a), rb = row(b);
    EXPECT_TRUE(ra.done);
    EXPECT_FALSE(ra.failed);
    EXPECT_EQ(ra.sent, clock->now());
    EXPECT_TRUE(rb.done);
    EXPECT_FALSE(rb.failed) << rb.error.toStdString();

    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].to, QStringList({"agent@example.test"}));
    const QStringList m = parsed(got[0].data);
    ASSERT_GE(m.size(), 6) << m.join('|').toStdString();
    EXPECT_EQ(m[0], QStringLiteral("Заявка № %1").arg(order));
    EXPECT_EQ(m[3], QStringLiteral("Здравствуйте.\n\nНаправляю заявку № %1.\n\nС уважением,\nПетров Петр\nЛогистика").arg(order));
    EXPECT_EQ(m[4], QStringLiteral("Заявка %1.pdf").arg(order));
    // Journalled under the row's user.
    Query s(db(), "select User_ID from Отправленные order by ID");
    s.open();
    ASSERT_EQ(s.recordCount(), 2);
    EXPECT_EQ(s.integer("User_ID"), user);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Отправка на agent@example.test (Заявка Исп № %1)").arg(order)));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Отправка на client@example.test (Заявка Клт № %1)").arg(order)));

    // Nothing is sent again.
    EXPECT_EQ(RunSendTask(ctx, options).sent, 0);
    EXPECT_EQ(sink->messages().size(), 2);
    EXPECT_EQ(builds, 2);
}

TEST_P(SendQueueRun, ARefusedMailIsTriedAgainAfterAGrowingPauseThenGivenUp)
{
    storeSettings(QStringLiteral("_%1").arg(user), sink->port(), QStringLiteral("неверный"));
    const int id = task("worker@example.test", 2, user);
    const QDateTime start = clock->now();
    int expectedPause = 60;
    for (int attempt = 1; attempt < kMaxTries; ++attempt) {
        const SendRunReport r = RunSendTask(ctx, options);
        EXPECT_EQ(r.retried, 1) << attempt;
        const Row rr = row(id);
        EXPECT_FALSE(rr.done);
        EXPECT_EQ(rr.tries, attempt);
        EXPECT_FALSE(rr.error.isEmpty());
        EXPECT_EQ(rr.next, clock->now().addSecs(expectedPause)) << attempt;
        // Not before the pause is over.
        later(expectedPause - 1);
        EXPECT_EQ(RunSendTask(ctx, options).retried, 0);
        later(1);
        expectedPause *= 2;
    }
    const SendRunReport last = RunSendTask(ctx, options);
    EXPECT_EQ(last.failed, 1);
    const Row rr = row(id);
    EXPECT_TRUE(rr.done);
    EXPECT_TRUE(rr.failed);
    EXPECT_TRUE(rr.error.contains(QStringLiteral("попыток: %1").arg(kMaxTries))) << rr.error.toStdString();
    EXPECT_TRUE(sink->messages().isEmpty());
    EXPECT_EQ(row(id).sent, QDateTime());
    later(3600);
    EXPECT_EQ(RunSendTask(ctx, options).failed + RunSendTask(ctx, options).retried, 0);
    EXPECT_GT(clock->now(), start);
}

TEST_P(SendQueueRun, ASilentServerLeavesTheRowForTheNextRun)
{
    QTcpServer silent;  // takes the connection and never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    storeSettings(QStringLiteral("_%1").arg(user), silent.serverPort());
    const int id = task("worker@example.test", 2, user);
    const SendRunReport r = RunSendTask(ctx, options);
    EXPECT_EQ(r.retried, 1);
    EXPECT_FALSE(row(id).done);
    EXPECT_EQ(row(id).tries, 1);
    // The server answers again: the row goes once its pause is over.
    storeSettings(QStringLiteral("_%1").arg(user), sink->port());
    later(60);
    EXPECT_EQ(RunSendTask(ctx, options).sent, 1);
    EXPECT_TRUE(row(id).done);
    EXPECT_EQ(sink->messages().size(), 1);
}

TEST_P(SendQueueRun, TwoRunsAtOnceNeverSendARowTwice)
{
    const int a = task("worker@example.test", 2, user);
    const int b = task("agent@example.test", 2, user);
    // A second run, as from another workstation: its own connection.
    AppContext other;
    other.db().open(tdb().params());
    other.setClock(clock);
    other.setMessages(messages);
    other.setSecretStore(std::shared_ptr<SecretStore>(ctx.secretStore(), [](SecretStore*) {}));
    other.env().ProgramDir = ctx.env().ProgramDir;
    SendRunReport second;
    SendRunOptions first = options;
    // The second run starts while the first has seen the rows and taken
    // none yet, and takes them both.
    first.progress = [&](int done, int) {
        if (done == 0)
            second = RunSendTask(other, options);
    };
    const SendRunReport r = RunSendTask(ctx, first);
    EXPECT_EQ(second.sent, 2);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(sink->messages().size(), 2);
    EXPECT_TRUE(row(a).done);
    EXPECT_TRUE(row(b).done);

    // A row held by a live run is not taken; one whose run died long ago is.
    const int c = task("worker@example.test", 2, user);
    SendQueue holder(other);
    ASSERT_TRUE(holder.Claim(c));
    EXPECT_FALSE(SendQueue(ctx).Claim(c));
    EXPECT_EQ(RunSendTask(ctx, options).skipped + RunSendTask(ctx, options).sent, 0);
    later(60 * kClaimLifetimeMinutes + 1);
    EXPECT_EQ(RunSendTask(ctx, options).sent, 1);
    EXPECT_EQ(sink->messages().size(), 3);
    other.db().close();
}

TEST_P(SendQueueRun, RowsThatCanNeverGoAreGivenUpAtOnceWithTheirReason)
{
    const int inactive = insert("Пользователи", {{"ФИО", "Уволен"}, {"Логин", "gone"}, {"Status_ID", 50}, {"Active", no()}});
    const int noRight = insert("Пользователи", {{"ФИО", "Без права"}, {"Логин", "noright"}, {"Status_ID", 51}, {"Active", yes()}});
    storeSettings(QStringLiteral("_%1").arg(inactive), sink->port());
    storeSettings(QStringLiteral("_%1").arg(noRight), sink->port());
    struct Case {
        int id;
        const char* reason;
    };
    const QList<Case> cases = {
        {task("worker@example.test", 2, 9999), "Пользователь 9999 не найден или отключен"},
        {task("worker@example.test", 2, inactive), "не найден или отключен"},
        {task("worker@example.test", 2, noRight), "нет права"},
        {task("client@example.test", 2, user), "Адрес client@example.test не принадлежит исполнителю заказа"},
        {task("old@example.test", 2, user), "не принадлежит"},
        {task("worker@example.test", 3, user), "Неизвестный вид документа: 3"},
        {task("", 2, user), "Не указан адрес"},
    };
    const SendRunReport r = RunSendTask(ctx, options);
    EXPECT_EQ(r.failed, cases.size());
    for (const Case& c : cases) {
        const Row rr = row(c.id);
        EXPECT_TRUE(rr.done && rr.failed) << c.reason;
        EXPECT_TRUE(rr.error.contains(QString::fromUtf8(c.reason))) << rr.error.toStdString();
    }
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(sink->messages().isEmpty());
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_P(SendQueueRun, MissingMailSettingsOrAFailedBuildAreTriedAgain)
{
    const int lazy = insert("Пользователи", {{"ФИО", "Без почты"}, {"Логин", "nomail"}, {"Status_ID", 50}, {"Active", yes()}});
    const int a = task("worker@example.test", 2, lazy);
    EXPECT_EQ(RunSendTask(ctx, options).retried, 1);
    EXPECT_EQ(row(a).error, QStringLiteral("Отсутствуют настройки почты пользователя"));
    EXPECT_EQ(builds, 0);

    // The password only in the database (as an older version kept it) is
    // not taken: the run reads the workstation's secret store alone.
    ctx.settings().SaveConstantValue(QStringLiteral("MAIL_PASS_%1").arg(lazy), QStringLiteral("секрет"));
    storeSettings(QStringLiteral("_%1").arg(lazy), sink->port(), QString());
    later(60);
    EXPECT_EQ(RunSendTask(ctx, options).retried, 1);
    EXPECT_EQ(row(a).tries, 2);

    options.builders.performer = [](AppContext&, int) -> QString { throw std::runtime_error("Не найден бланк <b>Заявка_Исп</b>"); };
    const int b = task("worker@example.test", 2, user);
    EXPECT_EQ(RunSendTask(ctx, options).retried, 1);
    EXPECT_EQ(row(b).error, QStringLiteral("Заявка не сформирована: Не найден бланк Заявка_Исп"));
    EXPECT_TRUE(sink->messages().isEmpty());
}

TEST_P(SendQueueRun, ARequestWhoseFileIsGoneIsNotMailedWithoutIt)
{
    // A user's command saving the same order's request under the same name
    // in the same folder removes the file before it writes it again: the
    // run finds it gone.
    options.builders.performer = [this](AppContext&, int orderId) {
        ++builds;
        const QString path = file(QStringLiteral("Заявка %1.pdf").arg(orderId), "%PDF-1.4 test");
        QFile::remove(path);
        return path;
    };
    const int a = task("worker@example.test", 2, user);
    const SendRunReport r = RunSendTask(ctx, options);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.retried, 1);
    // No letter without its request went, and none is journalled as sent.
    EXPECT_TRUE(sink->messages().isEmpty());
    EXPECT_EQ(sentRows(), 0);
    const Row ra = row(a);
    EXPECT_FALSE(ra.done);
    EXPECT_EQ(ra.tries, 1);
    EXPECT_TRUE(ra.error.startsWith(QStringLiteral("Не найден файл заявки"))) << ra.error.toStdString();

    // The next run, with the file there, sends the request once.
    options.builders.performer = [this](AppContext&, int orderId) {
        ++builds;
        return file(QStringLiteral("Заявка %1.pdf").arg(orderId), "%PDF-1.4 test");
    };
    later(60);
    EXPECT_EQ(RunSendTask(ctx, options).sent, 1);
    ASSERT_EQ(sink->messages().size(), 1);
    const QStringList m = parsed(sink->messages()[0].data);
    ASSERT_GE(m.size(), 5);
    EXPECT_EQ(m[4], QStringLiteral("Заявка %1.pdf").arg(order));
    EXPECT_EQ(sentRows(), 1);
}

TEST_P(SendQueueRun, ARowChangedAfterTheRunStartedGoesAsItIsWhenTaken)
{
    const int a = task("worker@example.test", 2, user);
    const int b = task("worker@example.test", 2, user);
    // The writer corrects the second row from another workstation while
    // the run sends the first: the client's request, to the client.
    const std::unique_ptr<db::Database> writer = tdb().openSecond();
    SendRunOptions o = options;
    o.progress = [&](int done, int) {
        if (done != 1)
            return;
        Query q(*writer, "update SendTask set EMail=:E, DocType=1 where ID=:ID");
        q.bind("E", "client@example.test").bind("ID", b).exec();
    };
    EXPECT_EQ(RunSendTask(ctx, o).sent, 2);
    EXPECT_TRUE(row(a).done);
    EXPECT_TRUE(row(b).done);
    const auto got = sink->messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].to, QStringList({"worker@example.test"}));
    EXPECT_EQ(got[1].to, QStringList({"client@example.test"}));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Отправка на client@example.test (Заявка Клт № %1)").arg(order)));
    // The address it named before got one letter, the first row's.
    EXPECT_EQ(RunSendTask(ctx, options).sent, 0);
    EXPECT_EQ(sink->messages().size(), 2);
}
