// Random schedules of the send queue: rows written by two workstations,
// changed or deleted while they wait (also between a run's start and the
// moment it takes them), two runs at once, runs that end midway or die
// holding a row, the mail server dropping the connection or refusing it at
// random. At the end every row left in the table went exactly once to the
// address it names (or was given up after its last try and went nowhere),
// and a deleted row went nowhere. KV_SQ_SEED and KV_SQ_STEPS set the
// schedule.
#include "messaging/MessagingFixture.h"

#include "platform/db/Query.h"
#include "sendqueue/SendQueue.h"
#include "shell/Clock.h"

#include <QMap>
#include <QTcpServer>

#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Gives 0 when the variable is unset or not a number, so a plain run repeats the same schedule
// each time.
unsigned seedBase()
{
    return unsigned(qEnvironmentVariableIntValue("KV_SQ_SEED"));
}
int steps(int dflt)
{
    // Asks first whether the variable is set, because an unset one reads as 0 and would mean a run
    // without steps.
    return qEnvironmentVariableIsSet("KV_SQ_STEPS") ? qEnvironmentVariableIntValue("KV_SQ_STEPS") : dflt;
}

// Thrown out of the progress hook to break a run off midway. It has its own type so that run()
// swallows only this and any other exception still fails the test.
struct RunEnded : std::runtime_error {
    RunEnded() : std::runtime_error("run ended") {}
};

// ctx and other are two workstations: separate connections to one database, with a shared clock
// and secret store. Each change to a row is also made in model, and the test finally compares the
// table, the mail received and the journals with it. Everything runs in one thread; a run "at
// once" is one started inside another's progress hook.
class SendQueueRandom : public test::MessagingFixture {
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        // Time moves only when the test sets this clock, so pauses and the age of a claim do not
        // depend on how fast the test runs.
        clock->set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        ctx.setClock(clock);
        // Both users have Status_ID 50 and so hold these rights; without them their rows would be
        // given up at once, which the final check does not accept as a reason.
        for (const char* k : {"ACCESS_ORDER_SEND", "ACCESS_ORDER_PRINT", "ACCESS_ORDER_PRINT_WRK"})
            insert("Полномочия", {{"Status_ID", 50}, {"Поле", QString::fromUtf8(k)}, {"Чтение", yes()}, {"Изменение", yes()}});
        user = insert("Пользователи", {{"ФИО", "Петров Петр"}, {"Логин", "petrov"}, {"Status_ID", 50}, {"Active", yes()}});
        storeSettings(QStringLiteral("_%1").arg(user), sink->port());
        user2 = insert("Пользователи", {{"ФИО", "Сидоров Сидор"}, {"Логин", "sidorov"}, {"Status_ID", 50}, {"Active", yes()}});
        storeSettings(QStringLiteral("_%1").arg(user2), sink->port());
        firm = insert("Фирмы", {{"Firm", "Логистика"}, {"Active", yes()}});
        client = insert("Клиенты", {{"Организация", "Клиент"}, {"EMAIL", "client@example.test"}});
        insert("Заказчики", {{"Клиент_ID", client}, {"ContactMail", "buyer@example.test"}, {"Активно", yes()}});
        worker = insert("Исполнители", {{"Исполнитель", "Перевозчик"}, {"ИспEMAIL", "worker@example.test"}});
        insert("ИспКонтакты", {{"Исп_ID", worker}, {"ФИО", "Агент"}, {"ContactMail", "agent@example.test"}, {"Активно", yes()}});
        options.caFile = caFile;
        options.mailTimeoutSeconds = 3;
        options.builders.client = [this](AppContext&, int orderId) {
            return file(QStringLiteral("Заявка %1.pdf").arg(orderId), "%PDF-1.4 test");
        };
        options.builders.performer = options.builders.client;

        other.db().open(tdb().params());
        other.setClock(clock);
        other.setMessages(messages);
        // The empty deleter leaves the store with ctx; other only borrows it and must not delete
        // it.
        other.setSecretStore(std::shared_ptr<SecretStore>(ctx.secretStore(), [](SecretStore*) {}));
        other.env().ProgramDir = ctx.env().ProgramDir;
    }
    void TearDown() override
    {
        other.db().close();
        MessagingFixture::TearDown();
    }

    // Draws one of the two addresses that belong to the order's client (kind 1) or its performer
    // (kind 2), so no row is refused for a foreign address.
    QString address(int kind)
    {
        static const QStringList c{"client@example.test", "buyer@example.test"};
        static const QStringList w{"worker@example.test", "agent@example.test"};
        const QStringList& l = kind == 1 ? c : w;
        return l[int(rng() % l.size())];
    }

    // A row as the outside writer puts it, from either workstation.
    void addTask()
    {
        db::Database& d = rng() % 2 ? ctx.db() : other.db();
        const int kind = 1 + int(rng() % 2);
        // Every row gets an order of its own, so the order number in a mail's subject is enough to
        // tell which row it came from.
        const int order = insert("Заказы", {{"OrderNum", "1"}, {"Фирма_ID", firm}, {"ФирмаИсп_ID", firm},
                                            {"Клиент_ID", client}, {"Исполнитель_ID", worker}});
        Query q(d, "insert into SendTask (EMail, DocType, Order_ID, User_ID) values (:E, :K, :O, :U)");
        const QString email = address(kind);
        const int who = rng() % 2 ? user : user2;
        q.bind("E", email).bind("K", kind).bind("O", order).bind("U", who).exec();
        const int id = int(q.lastInsertId());
        model[id] = Task{order, kind, email, false, who};
        byOrder[order] = id;
    }

    // Rows waiting for a run, held by none.
    QList<int> waiting()
    {
        Query q(db(), "select ID from SendTask where (Done is null or Done=:No) and (Claim is null or Claim='') order by ID");
        q.bind("No", no()).open();
        QList<int> ids;
        for (; !q.eof(); q.next())
            ids << q.integer("ID");
        return ids;
    }

    void changeOrDelete()
    {
        const QList<int> ids = waiting();
        // Also keeps the remainder below from dividing by zero.
        if (ids.isEmpty())
            return;
        const int id = ids[int(rng() % ids.size())];
        db::Database& d = rng() % 2 ? ctx.db() : other.db();
        if (rng() % 3 == 0) {
            Query q(d, "delete from SendTask where ID=:ID");
            q.bind("ID", id).exec();
            // The entry stays in model, marked, so that the end of the test can check that nothing
            // was mailed for it.
            model[id].deleted = true;
            return;
        }
        Task& t = model[id];
        // Swaps the kinds: 1 becomes 2 and 2 becomes 1.
        if (rng() % 3 == 0)
            t.kind = 3 - t.kind;
        // Drawn after the kind, since the address must belong to the counterparty of the new kind.
        t.email = address(t.kind);
        if (rng() % 3 == 0)
            t.user = t.user == user ? user2 : user;
        // No run can have taken the row since waiting() listed it, as nothing else executes in
        // between. The change is therefore one the next run has to honour.
        Query q(d, "update SendTask set EMail=:E, DocType=:K, User_ID=:U where ID=:ID");
        q.bind("E", t.email).bind("K", t.kind).bind("U", t.user).bind("ID", id).exec();
    }

    // The mail server drops the connection at some of the next MAIL commands.
    void drops()
    {
        // Numbers of the MAIL commands, counted from 1, at which the connection drops: about 80 of
        // the first 400.
        QList<int> at;
        for (int i = 1; i <= 400; ++i)
            if (rng() % 5 == 0)
                at << i;
        sink->dropAtMail(at);
    }

    // depth 0 may start one run inside itself and depth 1 may not, so at most two runs overlap.
    void run(AppContext& on, int depth)
    {
        // A copy, so that the hook stays out of options, which the final runs use as they are.
        SendRunOptions o = options;
        // One run in four is to break off when 0 to 3 rows are done; -1 matches no count, and a
        // run with fewer rows than stopAt simply finishes.
        const int stopAt = rng() % 4 == 0 ? int(rng() % 4) : -1;
        o.progress = [&, depth](int done, int) {
            if (done == stopAt)
                throw RunEnded();
            // Of ten draws, three change or delete a row, one adds a row, one starts a run on the
            // other workstation, and five do nothing.
            const unsigned r = rng() % 10;
            if (r < 3)
                changeOrDelete();
            else if (r < 4)
                addTask();
            else if (r < 5 && depth == 0)
                run(&on == &ctx ? other : ctx, 1);
        };
        // A nested run's exception is caught in its own call, so the outer run goes on.
        try {
            RunSendTask(on, o);
        } catch (const RunEnded&) {
        }
    }

    void step()
    {
        // Of twelve draws, four add a row, two change or delete one, one leaves a claim behind,
        // one refuses mail, and four start a run that may nest.
        const unsigned r = rng() % 12;
        if (r < 4) {
            addTask();
        } else if (r < 6) {
            changeOrDelete();
        } else if (r < 7) {
            // A run dies holding a row.
            const QList<int> ids = waiting();
            // The claim is never given back, so the row stays held until the claim is too old to
            // count.
            if (!ids.isEmpty())
                SendQueue(other).Claim(ids[int(rng() % ids.size())]);
        } else if (r < 8) {
            // The server refuses the connection for a run.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            const int port = closed.serverPort();
            closed.close();
            // Only one user's settings point at the dead port; rows of the other can still go out
            // in the same run. The real port is put back straight after.
            const int who = rng() % 2 ? user : user2;
            storeSettings(QStringLiteral("_%1").arg(who), port);
            run(rng() % 2 ? ctx : other, 1);
            storeSettings(QStringLiteral("_%1").arg(who), sink->port());
        } else {
            run(rng() % 2 ? ctx : other, 0);
        }
        // Moves on by 0 to 299 seconds, so some rows waiting for another try come due and others
        // are still in their pause.
        clock->set(clock->now().addSecs(int(rng() % 300)));
    }

    // What a row should hold now, after all changes made to it; kept by the row's ID.
    struct Task {
        int order = 0;
        int kind = 0;
        QString email;
        bool deleted = false;
        int user = 0;
    };

    // All draws come from this one generator, so a seed replays the whole schedule. Adding or
    // removing a draw anywhere changes everything after it.
    std::mt19937 rng;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime());
    SendRunOptions options;
    AppContext other;
    int user = 0, user2 = 0, firm = 0, client = 0, worker = 0;
    QMap<int, Task> model;
    QMap<int, int> byOrder;
};
KV_INSTANTIATE_DB_TEST(SendQueueRandom);

}  // namespace

TEST_P(SendQueueRandom, EveryRowGoesOnceToTheAddressItNames)
{
    // The two kinds of database walk different schedules. To repeat a failure reported with
    // server() true, take 1000 off: seed 1007 is KV_SQ_SEED=7.
    const unsigned seed = seedBase() + (server() ? 1000u : 0u);
    rng.seed(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    drops();
    const int n = steps(25);
    for (int i = 0; i < n; ++i)
        step();
    // Drain: the server answers, every pause and every dead run's mark is over.
    sink->dropAtMail({});
    // The workstations take turns, an hour apart, and without a progress hook no row changes any
    // more.
    for (int i = 0; i < 8; ++i) {
        clock->set(clock->now().addSecs(3600));
        RunSendTask(i % 2 ? ctx : other, options);
    }

    // What each order's mail went to.
    QMap<int, QStringList> got;
    for (const test::ReceivedMail& m : sink->messages()) {
        const QStringList p = parsed(m.data);
        ASSERT_FALSE(p.isEmpty());
        const QString subject = p[0];
        ASSERT_TRUE(subject.startsWith(QStringLiteral("Заявка № "))) << subject.toStdString();
        // The prefix is 9 characters long, so "Заявка № 17" gives order 17. Each mail adds one
        // entry with its recipients joined, so a second mail or a second recipient both differ
        // from the single address expected below.
        got[subject.mid(9).toInt()] << m.to.join(';');
    }
    const QStringList actions = logActions();
    int sent = 0;
    for (auto it = model.begin(); it != model.end(); ++it) {
        const Task& t = it.value();
        const QStringList to = got.value(t.order);
        if (t.deleted) {
            EXPECT_TRUE(to.isEmpty()) << "deleted row " << it.key() << " went to " << to.join(',').toStdString();
            continue;
        }
        Query q(db(), "select Done, Failed, Error, DocType, EMail from SendTask where ID=:ID");
        q.bind("ID", it.key()).open();
        ASSERT_FALSE(q.eof()) << it.key();
        EXPECT_TRUE(!q.isNull("Done") && q.boolean("Done")) << "row " << it.key() << " left pending";
        const bool failed = !q.isNull("Failed") && q.boolean("Failed");
        if (failed) {
            // Running out of tries is the only accepted reason: the schedule writes no row that
            // could rightly be refused for its address, kind or user.
            EXPECT_TRUE(q.str("Error").contains(QStringLiteral("попыток"))) << q.str("Error").toStdString();
            EXPECT_TRUE(to.isEmpty()) << "given-up row " << it.key() << " went to " << to.join(',').toStdString();
            continue;
        }
        ++sent;
        // Compares the whole list, so a missing mail, a repeated one and one sent to an earlier
        // address all fail here.
        EXPECT_EQ(to, QStringList{t.email}) << "row " << it.key() << " kind " << t.kind;
        EXPECT_EQ(q.integer("DocType"), t.kind);
        // Its journal row and its audit line, once each, as the row's user.
        Query j(db(), "select EMail, User_ID from Отправленные where Subject=:S");
        // The subject holds the order number, and each order has one row, so a second journal
        // entry would mean the row was recorded twice.
        j.bind("S", QStringLiteral("Заявка № %1").arg(t.order)).open();
        ASSERT_EQ(j.recordCount(), 1) << "row " << it.key();
        EXPECT_EQ(j.str("EMail"), t.email);
        // The user is the one the row named when it was taken, not the one it was first written
        // with.
        EXPECT_EQ(j.integer("User_ID"), t.user);
        const QString line = QStringLiteral("Отправка на %1 (Заявка %2 № %3)")
                                 .arg(t.email, t.kind == 1 ? QStringLiteral("Клт") : QStringLiteral("Исп"))
                                 .arg(t.order);
        EXPECT_EQ(actions.count(line), 1) << line.toStdString();
    }
    // The loop looks only at rows in model; the totals also catch a mail or a journal entry that
    // belongs to none of them.
    EXPECT_EQ(sink->messages().size(), sent);
    EXPECT_EQ(sentRows(), sent);
}
