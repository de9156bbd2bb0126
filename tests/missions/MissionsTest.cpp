// Missions in the database: the life cycle by status, command and user, the
// work group's marks, the folders' counts and the poll, the feed paged by
// its key, and the files on a local folder and on the FTP store over TLS.
#include "missions/MissionFolders.h"
#include "missions/Missions.h"
#include "order/MissionPoll.h"
#include "performers/CounterpartyFiles.h"
#include "shell/Clock.h"
#include "shell/ExtractData.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"
#include "support/FakeMailAndFileServers.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv;
using namespace kv::mission;
using kv::db::Query;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A fixed moment, Tuesday noon, so that stored times can be compared exactly and deadlines are
// counted from a known point.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

}  // namespace

// Runs MissionStore and FolderReader on a test database with four users. Tests act through one
// shared ctx and change the acting user with as(); they write through the store and read the
// tables back with cell() and scalar(). Time stands still at kNow until a test sets a later clock.
// Files to attach lie in sources, and the local store keeps them under store.
class MissionsTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        messages = std::make_shared<test::RecordingMessages>();
        ctx.setMessages(messages);
        ctx.setClock(std::make_shared<FixedClock>(kNow));
        // The users of these tests may create missions.
        ctx.rights().ACCESS_MISSON_CREATE = true;
        // Both paths end in a slash, because the number of the mission is appended straight to the
        // folder's name.
        ctx.env().MisDocDir = store.path() + "Поручения/";
        ctx.env().ActDocDir = store.path() + "Действия/";
        // The folders used on the FTP server in place of the two local ones;
        // MissionFilesOnTheFtpStoreOverTls looks for its files below them.
        ctx.env().WebMisDocDir = QStringLiteral("/kv-mission/");
        ctx.env().WebActDocDir = QStringLiteral("/kv-actions/");
        ctx.env().AppDataDir = work.path();
        boss = addUser("Начальников Борис");
        worker = addUser("Работников Виктор");
        member = addUser("Участников Глеб");
        other = addUser("Посторонний Дмитрий");
        as(boss);
        sources.write("План.pdf", "план");
        sources.write("Отчет.docx", "отчет");
    }
    // Adds an active user and returns his ID. The counter makes the logins differ: SetUp() takes
    // u1 to u4, and a user added by a test would get u5.
    int addUser(const char* name)
    {
        Query q(db(), QStringLiteral("insert into Пользователи (ФИО, Логин, Active) values (:Ф, :Л, :A)"));
        q.bind("Ф", QString::fromUtf8(name)).bind("Л", QStringLiteral("u%1").arg(++m_logins)).bind("A", ctx.dialect().GetBool(true)).exec();
        return int(q.lastInsertId());
    }
    // Changes the acting user and sets the three command rights anew. A right left out becomes
    // false, so what one user was granted does not pass to the next. The right to create missions
    // is not touched.
    void as(int user, bool discard = false, bool finish = false, bool shelve = false)
    {
        ctx.session().UserID = user;
        ctx.rights().ACCESS_MISSON_DISCARD = discard;
        ctx.rights().ACCESS_MISSON_FINISH = finish;
        ctx.rights().ACCESS_MISSON_SHELVE = shelve;
    }
    // Creates a mission as the current user and returns the ID that Create() wrote into m. A
    // refusal is recorded and the helper goes on, since an ASSERT cannot be used in a function
    // that returns a value.
    int create(int to, QList<MissionUser> group = {}, const QDateTime& deadline = {})
    {
        Mission m;
        m.title = QStringLiteral("Подготовить <b>отчет</b>");
        m.workerId = to;
        m.workGroup = group;
        m.deadline = deadline;
        MissionStore s(ctx);
        EXPECT_FALSE(s.Create(&m));
        return m.id;
    }
    int status(int id) { return cell("MISSION", "STATUS", id).toInt(); }
    // Returns the first column of the first row. The column is looked up by the name the database
    // reports, because count(*) has no name of its own in the query.
    int scalar(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.integer(q.fieldNames().value(0));
    }
    // Writes the status past the store, without its checks and without an event, so that a case
    // can start from a status no command has led to.
    void setStatus(int id, int s)
    {
        Query q(db(), QStringLiteral("update MISSION set STATUS=:S where ID=:ID"));
        q.bind("S", s).bind("ID", id).exec();
    }

    std::shared_ptr<test::RecordingMessages> messages;
    test::TempDir store, work, sources;
    int boss = 0, worker = 0, member = 0, other = 0;
    int m_logins = 0;
};

TEST_P(MissionsTest, TheLifeCycleByStatusCommandAndUser)
{
    // Member gets all three rights, so his refusals come from who he is, not from a missing right.
    // Creator acts with none of them.
    enum Who { Creator, Addressee, AddresseeWithRight, Member };
    struct Case {
        int from;
        Command command;
        Who who;
        int to;  // 0: refused
    };
    // Neighbouring rows show what decides. From status 2 the addressee's Finish is refused, but
    // with the right it leads to 5; from 5 the creator may shelve to 7 or return to 1, and from 7
    // both of these are refused to him.
    const Case cases[] = {
        {1, Command::Accept, Addressee, 2},         {1, Command::Accept, Creator, 0},
        {1, Command::Discard, Addressee, 0},        {1, Command::Discard, AddresseeWithRight, 3},
        {1, Command::Finish, Creator, 5},           {1, Command::Finish, AddresseeWithRight, 0},
        {3, Command::Finish, Creator, 5},           {2, Command::Finish, Addressee, 0},
        {2, Command::Finish, AddresseeWithRight, 5}, {2, Command::Shelve, Addressee, 0},
        {2, Command::Shelve, AddresseeWithRight, 7}, {5, Command::Shelve, Creator, 7},
        {5, Command::Return, Creator, 1},           {5, Command::Return, Addressee, 0},
        {7, Command::Return, Creator, 0},           {7, Command::Shelve, Creator, 0},
        {2, Command::Accept, Addressee, 0},         {1, Command::Accept, Member, 0},
        {2, Command::Finish, Member, 0},            {3, Command::Shelve, Creator, 7},
    };
    for (const Case& c : cases) {
        // The previous case may have left another user acting, and the mission must be created by
        // boss for the Creator rows to hold.
        as(boss);
        const int id = create(worker, {{member, QStringLiteral("Участников Глеб")}});
        setStatus(id, c.from);
        switch (c.who) {
        case Creator:
            as(boss);
            break;
        case Addressee:
            as(worker);
            break;
        case AddresseeWithRight:
            as(worker, true, true, true);
            break;
        case Member:
            as(member, true, true, true);
            break;
        }
        // Counted after the status is set and before the command runs: an accepted command must
        // add exactly one event, while a refused one adds none and leaves the status as it was.
        const int events = scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1").arg(id));
        const Refusal r = MissionStore(ctx).Run(id, c.command);
        const std::string what = QStringLiteral("from %1 command %2 by %3").arg(c.from).arg(int(c.command)).arg(c.who).toStdString();
        EXPECT_EQ(r.refused(), c.to == 0) << what;
        EXPECT_EQ(status(id), c.to == 0 ? c.from : c.to) << what;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1").arg(id)),
                  events + (c.to == 0 ? 0 : 1))
            << what;
    }
}

TEST_P(MissionsTest, MarksDatesAndEventsOfTheCommands)
{
    const int id = create(worker, {{member, QStringLiteral("Участников Глеб")}});
    // New: unread for the addressee only.
    EXPECT_EQ(cell("MISSION", "UNREAD_W", id).toInt(), 1);
    EXPECT_EQ(cell("MISSION", "UNREAD_C", id).toInt(), 0);
    // Creation does not mark the mission for the work group; the member's mark appears with the
    // first command, as the count after Accept shows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where UNREAD=1")), 0);
    EXPECT_EQ(logActions().last(), "Создание поручения: Подготовить <b>отчет</b>");

    as(worker);
    ASSERT_FALSE(MissionStore(ctx).Run(id, Command::Accept));
    // The time comes from the context's clock, which is why it can be compared with kNow exactly.
    EXPECT_EQ(cell("MISSION", "ACCEPT_DATETIME", id).toDateTime(), kNow);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where UNREAD=1")), 1);
    Query e(db(), QStringLiteral("select MESSAGE_TEXT, USER_ID from MISSION_ACTIONS where MISSION_ID=:ID"));
    e.bind("ID", id).open();
    // The leading blank belongs to the stored text of this event; messages typed by users are
    // trimmed instead, as the feed test shows.
    EXPECT_EQ(e.str("MESSAGE_TEXT"), " Поручение принято к исполнению.");
    EXPECT_EQ(e.integer("USER_ID"), worker);

    // A mission addressed to oneself is accepted at once and stays unread.
    as(boss);
    const int own = create(boss);
    EXPECT_EQ(status(own), 2);
    EXPECT_EQ(cell("MISSION", "UNREAD_W", own).toInt(), 1);
    // This acceptance is part of the creation and leaves no event, unlike one made with the Accept
    // command.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1").arg(own)), 0);
}

TEST_P(MissionsTest, AnOverdueMissionIsSavedWhileOnlyAChangedDeadlineIsChecked)
{
    const int id = create(worker, {}, kNow.addDays(1));
    // The deadline passes.
    ctx.setClock(std::make_shared<FixedClock>(kNow.addDays(2)));
    MissionStore s(ctx);
    Mission loaded;
    ASSERT_FALSE(s.Load(id, &loaded));
    // Save() takes the edited mission and the state the card was loaded with. What differs between
    // the two counts as changed by this card, and the checks, the events and the written fields
    // follow from that.
    Mission m = loaded;
    m.description = QStringLiteral("Подробнее");
    EXPECT_FALSE(s.Save(m, loaded)) << messages->last().toStdString();
    // The clock stands at 17 December 12:00 and this deadline is 16 December 12:10: an earlier
    // day, so the message speaks of the date.
    m.deadline = kNow.addDays(1).addSecs(600);
    EXPECT_EQ(s.Save(m, loaded).html, "<b>Дата окончания</b> неактуальна.");
    // Now the day is today's but 11:00 has passed at noon, so the message speaks of the time.
    m.deadline = QDateTime(kNow.addDays(2).date(), QTime(11, 0));
    EXPECT_EQ(s.Save(m, loaded).html, "<b>Время окончания</b> неактуально.");
    // Taking the deadline away is allowed although the old one has expired: no deadline is left to
    // be checked.
    m.deadline = {};
    EXPECT_FALSE(s.Save(m, loaded));
    Query e(db(), QStringLiteral("select MESSAGE_TEXT from MISSION_ACTIONS where MISSION_ID=:ID order by ID"));
    e.bind("ID", id).open();
    // This is the first event by ID, so neither the saved description nor the two refused saves
    // wrote one.
    EXPECT_EQ(e.str("MESSAGE_TEXT"), " Отменено окончание выполнения поручения.");

    // Titles and addressees are required; a title is never longer than the column.
    m.title = QString(256, u'з');
    EXPECT_TRUE(s.Validate(m, {}).refused());
    m.title = {};
    EXPECT_EQ(s.Validate(m, {}).html, "Не заполнен <b>заголовок поручения</b>.");
    m.title = QStringLiteral("Т");
    m.workerId = 0;
    EXPECT_EQ(s.Validate(m, {}).html, "Не выбран <b>адресат поручения</b>.");
}

TEST_P(MissionsTest, ALongTitleIsLoggedCutTo200Characters)
{
    // 250 characters: the log keeps the first 200 of them, on creation and
    // on every save.
    const QString title = QString(200, u'д') + QString(50, u'х');
    Mission m;
    m.title = title;
    m.workerId = worker;
    MissionStore s(ctx);
    ASSERT_FALSE(s.Create(&m));
    // The words before the title do not count towards the 200, and none of the 50 trailing letters
    // may appear.
    EXPECT_EQ(logActions().last(), QStringLiteral("Создание поручения: ") + QString(200, u'д'));
    Mission loaded;
    ASSERT_FALSE(s.Load(m.id, &loaded));
    // Nothing differs between the two copies, and the save is still logged.
    ASSERT_FALSE(s.Save(loaded, loaded));
    EXPECT_EQ(logActions().last(), QStringLiteral("Изменение поручения: ") + QString(200, u'д'));
    EXPECT_EQ(cell("MISSION", "TITLE", m.id).toString(), title) << "the title itself is kept whole";
}

TEST_P(MissionsTest, TheWorkGroupChangesAreEvents)
{
    const int id = create(worker, {{member, QStringLiteral("Участников Глеб")}});
    MissionStore s(ctx);
    Mission loaded;
    ASSERT_FALSE(s.Load(id, &loaded));
    Mission m = loaded;
    m.workGroup = {{other, QStringLiteral("Посторонний Дмитрий")}};
    // The member becomes the addressee and leaves the work group in the same save, so he appears
    // in two of the events below.
    m.workerId = member;
    m.workerName = QStringLiteral("Участников Глеб");
    ASSERT_FALSE(s.Save(m, loaded));
    QStringList events;
    Query e(db(), QStringLiteral("select MESSAGE_TEXT from MISSION_ACTIONS where MISSION_ID=:ID order by ID"));
    e.bind("ID", id);
    for (e.open(); !e.eof(); e.next())
        events << e.str("MESSAGE_TEXT");
    // One save writes its events in a fixed order: the addressee, then those removed, then those
    // added.
    EXPECT_EQ(events, QStringList({" Ответственный исполнитель <b>Работников Виктор</b> изменен на <b>Участников Глеб</b>.",
                                   " Из рабочей группы удален: <b>Участников Глеб</b>.",
                                   " В рабочую группу добавлен: <b>Посторонний Дмитрий</b>."}));
    // A removed member's row stays in the table with ACTUAL=0, so queries for the present group
    // have to ask for ACTUAL=1.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where ACTUAL=0")), 1);
    // Someone the mission does not concern reads nothing of it.
    as(worker);
    Mission none;
    // The former addressee is now neither creator, addressee nor member, so the handover above has
    // cost him the mission.
    EXPECT_TRUE(s.Load(id, &none).refused());
}

TEST_P(MissionsTest, ASaveKeepsTheMembersAnotherCardAddedMeanwhile)
{
    const int id = create(worker, {{member, QStringLiteral("Участников Глеб")}});
    MissionStore s(ctx);
    Mission creators;
    ASSERT_FALSE(s.Load(id, &creators));
    // The addressee, on his workstation, adds someone to the work group.
    as(worker);
    Mission workers;
    ASSERT_FALSE(s.Load(id, &workers));
    Mission added = workers;
    added.workGroup.append({other, QStringLiteral("Посторонний Дмитрий")});
    ASSERT_FALSE(s.Save(added, workers)) << messages->last().toStdString();
    // The creator's card, opened before, saves a new description: the new
    // member stays, and nobody is said to be removed.
    as(boss);
    Mission described = creators;
    described.description = QStringLiteral("Подробнее");
    // Both copies passed here list the old member alone, so the work group counts as unchanged.
    // Comparing the card's list with the table instead would remove the user added in between.
    ASSERT_FALSE(s.Save(described, creators)) << messages->last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where MISSION_ID=%1 and USER_ID=%2 "
                                    "and ACTUAL=1").arg(id).arg(other)),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where ACTUAL=0")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1 "
                                    "and MESSAGE_TEXT like ' Из рабочей группы%'").arg(id)),
              0);

    // A member the card took off goes; so does one whose account was
    // deactivated (the card no longer lists him).
    Query off(db(), QStringLiteral("update Пользователи set Active=:A where ID=:ID"));
    off.bind("A", ctx.dialect().GetBool(false)).bind("ID", member).exec();
    Mission again;
    ASSERT_FALSE(s.Load(id, &again));
    // Loading leaves out the deactivated member, although his row in the work group is still
    // current.
    ASSERT_EQ(again.workGroup, QList<MissionUser>({{other, QStringLiteral("Посторонний Дмитрий")}}));
    Mission emptied = again;
    emptied.workGroup.clear();
    ASSERT_FALSE(s.Save(emptied, again)) << messages->last().toStdString();
    // Emptying the list must also clear the row of the deactivated member, whom the card could not
    // show and so could not take off.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where MISSION_ID=%1 and ACTUAL=1").arg(id)), 0);
    Query e(db(), QStringLiteral("select MESSAGE_TEXT from MISSION_ACTIONS where MISSION_ID=:ID order by ID desc"));
    e.bind("ID", id).open();
    // Newest event first. Two names take the plural "удалены", and the deactivated member is named
    // along with the one the card removed.
    EXPECT_EQ(e.str("MESSAGE_TEXT"), " Из рабочей группы удалены: <b>Участников Глеб, Посторонний Дмитрий</b>.");
}

// The creator and the addressee, each on his workstation, add the same user
// to the work group at the same moment: the later save waits for the earlier
// and finds him a member already, so he is a member once and added once.
TEST_P(MissionsTest, TwoCardsAddingOneMemberAtOnceMakeHimAMemberOnce)
{
    const int id = create(worker);
    MissionStore s(ctx);
    Mission loaded;
    ASSERT_FALSE(s.Load(id, &loaded));
    Mission added = loaded;
    added.workGroup.append({member, QStringLiteral("Участников Глеб")});
    // A separate connection that watches whether the contender is blocked; the other two are busy
    // inside their own transactions.
    auto observer = tdb().openSecond();
    {
        // This outer transaction keeps the locks taken by Save() until hold.commit(). Without it
        // the first save would be over before the contender began, and nothing would compete.
        db::Transaction hold(ctx.db());
        ASSERT_FALSE(s.Save(added, loaded)) << messages->last().toStdString();
        const int workerId = worker;
        // The contender works with a context of its own, so the acting user is set there again and
        // the data is captured by value. A refusal is thrown so that it comes out of finish() and
        // fails the test.
        test::Contender other(tdb(), [workerId, added, loaded](AppContext& c) {
            c.session().UserID = workerId;
            if (const Refusal r = MissionStore(c).Save(added, loaded))
                throw std::runtime_error(r.html.toStdString());
        });
        // The commit must wait for this: made earlier, it could let the contender run with no
        // conflict, and the test would pass without proving anything.
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        // The second save must succeed although its card still believes the member is new; finding
        // him present is not a reason to refuse.
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where MISSION_ID=%1 and USER_ID=%2 "
                                    "and ACTUAL=1").arg(id).arg(member)),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1 "
                                    "and MESSAGE_TEXT like ' В рабочую группу%'").arg(id)),
              1);
    // The next save lists him as he is: nobody is said to be removed.
    Mission again;
    ASSERT_FALSE(s.Load(id, &again));
    again.description = QStringLiteral("Подробнее");
    Mission before;
    ASSERT_FALSE(s.Load(id, &before));
    // The two loads gave equal copies and one got a description, so the save has no change of the
    // group to write.
    ASSERT_FALSE(s.Save(again, before)) << messages->last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1 "
                                    "and MESSAGE_TEXT like ' Из рабочей группы%'").arg(id)),
              0);
}

TEST_P(MissionsTest, ASaveDoesNotBringBackAMemberAnotherCardRemovedMeanwhile)
{
    const int id = create(worker, {{member, QStringLiteral("Участников Глеб")}});
    MissionStore s(ctx);
    Mission creators;
    ASSERT_FALSE(s.Load(id, &creators));
    // The addressee, on his workstation, takes the member out.
    as(worker);
    Mission workers;
    ASSERT_FALSE(s.Load(id, &workers));
    Mission emptied = workers;
    emptied.workGroup.clear();
    ASSERT_FALSE(s.Save(emptied, workers)) << messages->last().toStdString();
    // The creator's card, opened before, saves a new description: the
    // member stays out, and nobody is said to be added.
    as(boss);
    Mission described = creators;
    described.description = QStringLiteral("Подробнее");
    // The creator's two copies both still list the member, so he does not count as added. Writing
    // the card's whole list would bring him back.
    ASSERT_FALSE(s.Save(described, creators)) << messages->last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where MISSION_ID=%1 and ACTUAL=1").arg(id)), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1 "
                                    "and MESSAGE_TEXT like ' В рабочую группу%'").arg(id)),
              0);

    // Someone the card adds comes, the member taken out earlier too.
    Mission again;
    ASSERT_FALSE(s.Load(id, &again));
    Mission added = again;
    // Compared with the empty group just loaded, both users are new. The earlier removal does not
    // bar the member from being added again.
    added.workGroup = {{member, QStringLiteral("Участников Глеб")}, {other, QStringLiteral("Посторонний Дмитрий")}};
    ASSERT_FALSE(s.Save(added, again)) << messages->last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_WORKGROUP where MISSION_ID=%1 and ACTUAL=1").arg(id)), 2);
}

TEST_P(MissionsTest, AMissionIsNotAddressedToAUserDeletedMeanwhile)
{
    // The addressee was picked (or taken from an order's creator) and then
    // deleted at the administrator's workstation.
    Query off(db(), QStringLiteral("update Пользователи set Active=:A where ID=:ID"));
    // A deleted user is one with Active set to false; his row remains, so the addressee's ID alone
    // would not reveal it.
    off.bind("A", ctx.dialect().GetBool(false)).bind("ID", other).exec();
    Mission m;
    m.title = QStringLiteral("Сверить акты");
    m.workerId = other;
    MissionStore s(ctx);
    const Refusal r = s.Create(&m);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.html, "Адресат поручения <b>удален</b> другим пользователем.");
    // The refusal must leave nothing behind, not even a mission without an addressee.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION")), 0);

    // A stored mission is not handed over to him either; its addressee stays.
    const int id = create(worker);
    Mission loaded;
    ASSERT_FALSE(s.Load(id, &loaded));
    Mission handed = loaded;
    handed.workerId = other;
    handed.workerName = QStringLiteral("Посторонний Дмитрий");
    EXPECT_TRUE(s.Save(handed, loaded).refused());
    EXPECT_EQ(cell("MISSION", "WORKER_ID", id).toInt(), worker);
    // The refused handover writes no event, so the feed does not tell of a change that never took
    // place.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1").arg(id)), 0);

    // A mission whose addressee left since is still saved as it stands.
    off.bind("A", ctx.dialect().GetBool(false)).bind("ID", worker).exec();
    Mission again;
    ASSERT_FALSE(s.Load(id, &again));
    Mission described = again;
    described.description = QStringLiteral("Подробнее");
    // The addressee is the same in both copies, so his account is not checked. Checking it on each
    // save would lock the mission against edits once he is gone.
    EXPECT_FALSE(s.Save(described, again)) << messages->last().toStdString();
    EXPECT_EQ(cell("MISSION", "DESCRIPTION", id).toString(), "Подробнее");
}

TEST_P(MissionsTest, ASaveKeepsWhatAnotherCardChangedMeanwhile)
{
    const int id = create(worker, {}, kNow.addDays(1));
    MissionStore s(ctx);
    Mission first;
    ASSERT_FALSE(s.Load(id, &first));
    // The creator, on another workstation, hands the mission to someone
    // else with a new title and deadline.
    Mission second;
    ASSERT_FALSE(s.Load(id, &second));
    Mission handed = second;
    handed.title = QStringLiteral("Сверить акты за год");
    handed.workerId = member;
    handed.workerName = QStringLiteral("Участников Глеб");
    handed.deadline = kNow.addDays(3);
    ASSERT_FALSE(s.Save(handed, second)) << messages->last().toStdString();
    // The card opened before saves a new description only: the addressee,
    // the title and the deadline stay as the other card left them.
    Mission described = first;
    described.description = QStringLiteral("Подробнее");
    // Against its own starting copy this card changed the description alone, so the old title,
    // addressee and deadline it still holds are not written back.
    ASSERT_FALSE(s.Save(described, first)) << messages->last().toStdString();
    EXPECT_EQ(cell("MISSION", "WORKER_ID", id).toInt(), member);
    EXPECT_EQ(cell("MISSION", "TITLE", id).toString(), "Сверить акты за год");
    Mission now;
    ASSERT_FALSE(s.Load(id, &now));
    EXPECT_EQ(now.deadline, kNow.addDays(3));
    EXPECT_EQ(now.description, "Подробнее");
    // Three fields were changed by the other card, but two events result: the addressee and the
    // deadline write one, the title does not.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=%1").arg(id)), 2)
        << "the other card's two events, none of this one";

    // What this card changes is written, a cleared deadline too.
    Mission cleared = now;
    // An invalid QDateTime means no deadline. As the loaded copy had one, this is a change to
    // write, unlike a field the card left alone.
    cleared.deadline = {};
    cleared.title = QStringLiteral("Сверить акты");
    ASSERT_FALSE(s.Save(cleared, now)) << messages->last().toStdString();
    // The object is loaded again while it still holds the old deadline, so Load() has to reset the
    // field when the database has none.
    ASSERT_FALSE(s.Load(id, &now));
    EXPECT_FALSE(now.deadline.isValid());
    EXPECT_EQ(now.title, "Сверить акты");
    EXPECT_EQ(now.workerId, member);
}

TEST_P(MissionsTest, FoldersPollAndOverdueAreTheSameOnBothDatabases)
{
    const int due = create(worker, {}, kNow.addSecs(3600));
    create(worker);
    // Due in an hour: not yet overdue, on either database.
    FolderReader boss1(ctx);
    EXPECT_EQ(boss1.List(7).size(), 0);
    // The clock moves to an hour past the deadline and the folder fills without waiting, so the
    // time compared is the context's.
    ctx.setClock(std::make_shared<FixedClock>(kNow.addSecs(7200)));
    ASSERT_EQ(boss1.List(7).size(), 1);
    // The second mission has no deadline and therefore does not become overdue.
    EXPECT_EQ(boss1.List(7)[0].id, due);
    EXPECT_TRUE(boss1.List(7)[0].overdue);
    // The addressee: two unread missions to carry out.
    as(worker);
    FolderReader w(ctx);
    // Unread() gives one number per folder, and position 0 belongs to the folder with code 1. The
    // poll below must arrive at the same number by its own query.
    EXPECT_EQ(w.Unread().value(0), 2);
    EXPECT_EQ(CountMissionNews(db(), worker, ctx.clock().now()), 2);
    MissionStore s(ctx);
    // Reading one of the two missions lowers the count by one and leaves the other unread.
    s.MarkRead(due);
    EXPECT_EQ(w.Unread().value(0), 1);
    // A reminder to the creator: unread for him, and counted overdue too.
    s.RemindCreator(due);
    as(boss);
    EXPECT_EQ(FolderReader(ctx).Unread().value(3), 1);
    EXPECT_EQ(CountMissionNews(db(), boss, ctx.clock().now()), 2);
    // Each folder's count is the number of its rows shown unread.
    for (const auto* u : {&boss, &worker}) {
        as(*u);
        const QList<int> counts = FolderReader(ctx).Unread();
        ASSERT_EQ(counts.size(), Folders().size());
        for (const Folder& f : Folders()) {
            int bold = 0;
            for (const ListedMission& m : FolderReader(ctx).List(f.code))
                bold += m.unread;
            // Folder codes start at 1 and positions at 0, hence code - 1; a folder added out of
            // this order would be compared with a neighbour's count.
            EXPECT_EQ(counts.value(f.code - 1), bold) << f.code;
        }
    }
    as(boss);
    // Someone else's marks are not touched by a user it does not concern.
    as(other);
    MissionStore(ctx).MarkRead(due);
    // The mark set by the reminder is still there for the creator; reading by an outsider has no
    // effect and raises no error here.
    EXPECT_EQ(cell("MISSION", "UNREAD_C", due).toInt(), 1);
}

TEST_P(MissionsTest, TheFeedPagesByItsKeyWithFiles)
{
    const int id = create(worker);
    as(worker);
    MissionStore s(ctx);
    ASSERT_FALSE(s.Run(id, Command::Accept));
    // Blanks, tabs and line ends are trimmed first, so a text made of them counts as empty.
    EXPECT_EQ(s.Post(id, QStringLiteral(" \n\t "), {}).html, "Нельзя сохранить <b>пустое сообщение</b>.");
    // 25 entries written at one moment: paging by the key neither repeats
    // nor skips one.
    for (int i = 1; i <= 24; ++i)
        ASSERT_FALSE(s.Post(id, QStringLiteral("  Сообщение %1\n").arg(i), {}));
    // 24 messages and the event of the acceptance: events and messages share one feed.
    EXPECT_EQ(s.PostCount(id), 25);
    QStringList seen;
    for (int page = 1; page <= 3; ++page)
        for (const FeedEntry& e : s.Page(id, 10, page))
            seen << e.text;
    EXPECT_EQ(seen.size(), 25);
    EXPECT_EQ(seen.first(), "Сообщение 24");
    EXPECT_EQ(seen.last(), " Поручение принято к исполнению.");
    // The newest entries come first, so 25 entries give pages of 10, 10 and 5, and the acceptance
    // closes the last one.
    EXPECT_EQ(s.Page(id, 10, 3).size(), 5);

    ASSERT_FALSE(s.Post(id, QStringLiteral("Отчет во вложении"), {sources.file("Отчет.docx")}));
    const FeedEntry last = s.Page(id, 10, 1).first();
    EXPECT_EQ(last.files, QStringList{"Отчет.docx"});
    EXPECT_EQ(cell("MISSION_ACTIONS", "ATTACH_FLAG", last.id).toInt(), 1);
    // FetchActionFile() returns the path of a readable file, not its contents; an empty path means
    // that it could not be given.
    EXPECT_EQ(readFile(s.FetchActionFile(last.id, "Отчет.docx")), "отчет");
    // A name that steps out of the store is never read.
    EXPECT_EQ(s.FetchActionFile(last.id, "../../x"), "");

    // Finished: no more messages.
    as(boss);
    ASSERT_FALSE(s.Run(id, Command::Finish));
    EXPECT_TRUE(s.Post(id, QStringLiteral("Еще"), {}).refused());
}

TEST_P(MissionsTest, MissionFilesInALocalFolder)
{
    Mission m;
    m.title = QStringLiteral("С файлами");
    m.workerId = worker;
    // An attachment is a pair: the name it is stored under and the path of the source it is read
    // from.
    m.files = {{QStringLiteral("План.pdf"), sources.file("План.pdf")}};
    MissionStore s(ctx);
    ASSERT_FALSE(s.Create(&m));
    EXPECT_EQ(readFile(ctx.env().MisDocDir + QString::number(m.id) + "/План.pdf"), "план");
    Mission loaded;
    ASSERT_FALSE(s.Load(m.id, &loaded));
    ASSERT_EQ(loaded.files.size(), 1);
    Mission changed = loaded;
    // The new list lacks the plan and has the report, so one save both removes a file and stores
    // another.
    changed.files = {{QStringLiteral("Отчет.docx"), sources.file("Отчет.docx")}};
    ASSERT_FALSE(s.Save(changed, loaded));
    EXPECT_FALSE(QFileInfo::exists(ctx.env().MisDocDir + QString::number(m.id) + "/План.pdf"));
    // The row of the plan is not deleted but loses its ACTUAL mark, whereas its file is really
    // gone from the folder.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT where ACTUAL=1")), 1);

    // A file that cannot be stored leaves no row and no mission.
    Mission broken;
    broken.title = QStringLiteral("Без файла");
    broken.workerId = worker;
    // No such file exists in sources, so storing it fails after the other checks of the mission
    // have been met.
    broken.files = {{QStringLiteral("Нет.pdf"), sources.path() + "Нет.pdf"}};
    const int before = scalar(QStringLiteral("select count(*) from MISSION"));
    EXPECT_TRUE(s.Create(&broken).refused());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION")), before);
    // The two rows are the plan, no longer current, and the report; the failed creation has added
    // none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT")), 2);

    // A user who may not create missions creates none, from any window.
    ctx.rights().ACCESS_MISSON_CREATE = false;
    Mission denied;
    denied.title = QStringLiteral("Без права");
    denied.workerId = worker;
    EXPECT_TRUE(s.Create(&denied).refused());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION")), before);
}

TEST_P(MissionsTest, AFileReplacedByOneThatCannotBeStoredKeepsTheOldOne)
{
    Mission m;
    m.title = QStringLiteral("С планом");
    m.workerId = worker;
    m.files = {{QStringLiteral("План.pdf"), sources.file("План.pdf")}};
    MissionStore s(ctx);
    ASSERT_FALSE(s.Create(&m));
    const QString stored = ctx.env().MisDocDir + QString::number(m.id) + "/План.pdf";
    Mission loaded;
    ASSERT_FALSE(s.Load(m.id, &loaded));

    // The stored plan taken off and a new "План.pdf" attached in its place,
    // whose source is gone by the time of the save: nothing is saved, and
    // the mission keeps its plan, in the database and in the store.
    test::TempDir elsewhere;
    Mission changed = loaded;
    // The old and the new attachment have the same name and so the same place in the store. The
    // old file must not be lost before the new one is known to be readable.
    changed.files = {{QStringLiteral("План.pdf"), elsewhere.path() + "План.pdf"}};
    EXPECT_TRUE(s.Save(changed, loaded).refused());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT where ACTUAL=1 and MISSION_ID=%1").arg(m.id)), 1);
    EXPECT_EQ(readFile(stored), "план");

    // With a source that is there the new plan replaces the old one.
    elsewhere.write("План.pdf", "новый план");
    // The same two copies are saved again: the refused attempt left nothing behind that would
    // stand in the way.
    ASSERT_FALSE(s.Save(changed, loaded)) << messages->last().toStdString();
    EXPECT_EQ(readFile(stored), "новый план");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT where ACTUAL=1 and MISSION_ID=%1").arg(m.id)), 1);
    // Replacing under the same name adds a row as well: the old plan without the ACTUAL mark and
    // the new plan with it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT where MISSION_ID=%1").arg(m.id)), 2);
}

TEST_P(MissionsTest, ASaveKeepsTheFilesAnotherCardAttachedMeanwhile)
{
    Mission m;
    m.title = QStringLiteral("С планом");
    m.workerId = worker;
    m.files = {{QStringLiteral("План.pdf"), sources.file("План.pdf")}};
    MissionStore s(ctx);
    ASSERT_FALSE(s.Create(&m));
    const QString folder = ctx.env().MisDocDir + QString::number(m.id) + "/";
    // Two cards of the mission are open.
    Mission first, second;
    ASSERT_FALSE(s.Load(m.id, &first));
    ASSERT_FALSE(s.Load(m.id, &second));

    // The second attaches the report and is saved.
    Mission withReport = second;
    withReport.files.append({QStringLiteral("Отчет.docx"), sources.file("Отчет.docx")});
    ASSERT_FALSE(s.Save(withReport, second)) << messages->last().toStdString();
    ASSERT_EQ(readFile(folder + "Отчет.docx"), "отчет");

    // The first, which never listed the report, changes the description
    // only: the report stays with the mission, row and file.
    Mission described = first;
    described.description = QStringLiteral("Подробнее");
    // The report is in neither of the first card's copies, so its absence from the list is not a
    // removal.
    ASSERT_FALSE(s.Save(described, first)) << messages->last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT where ACTUAL=1 and MISSION_ID=%1 "
                                    "and FILENAME='Отчет.docx'").arg(m.id)),
              1);
    EXPECT_EQ(readFile(folder + "Отчет.docx"), "отчет");

    // What the user took off the list goes, row and file.
    Mission again;
    ASSERT_FALSE(s.Load(m.id, &again));
    Mission withoutPlan = again;
    // This card was loaded after the report came, so its starting copy lists both files, and
    // dropping the plan is a change made by this card.
    withoutPlan.files.removeIf([](const MissionFile& f) { return f.name == u"План.pdf"; });
    ASSERT_FALSE(s.Save(withoutPlan, again)) << messages->last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ATTACHMENT where ACTUAL=1 and MISSION_ID=%1").arg(m.id)),
              1);
    EXPECT_FALSE(QFileInfo::exists(folder + "План.pdf"));
    EXPECT_EQ(readFile(folder + "Отчет.docx"), "отчет");
}

TEST_P(MissionsTest, MissionFilesOnTheFtpStoreOverTls)
{
    test::TestCertificateAuthority ca;
    const test::ServerCertificate cert = ca.issueServer();
    test::FakeFtpServer server(&cert);
    // Switches the store from the local folders to the server; the local path must then stay
    // unused, as checked below.
    ctx.env().InternetServer = true;
    // Entries 5, 6 and 7 hold the server's address with its port, the user and the password. The
    // port is read from the running server.
    ctx.env().Config[5] = QStringLiteral("127.0.0.1:%1").arg(server.port());
    ctx.env().Config[6] = server.user();
    ctx.env().Config[7] = server.password();
    ctx.extractData().httpOptions.connectTimeoutSeconds = 5;
    // The server's certificate comes from the test's own authority, so without this file the TLS
    // connection would be refused.
    ctx.extractData().httpOptions.caFile = ca.writeCertificate(work.path());

    Mission m;
    m.title = QStringLiteral("На сервере");
    m.workerId = worker;
    m.files = {{QStringLiteral("План.pdf"), sources.file("План.pdf")}};
    MissionStore s(ctx);
    ASSERT_FALSE(s.Create(&m)) << messages->last().toStdString();
    const QString onServer = server.root() + "kv-mission/" + QString::number(m.id) + "/План.pdf";
    EXPECT_EQ(readFile(onServer), "план");
    EXPECT_FALSE(QFileInfo::exists(ctx.env().MisDocDir + QString::number(m.id) + "/План.pdf"));
    // Fetching brings the file down and returns a local path, so the contents can be read as with
    // the local store.
    EXPECT_EQ(readFile(s.FetchMissionFile(m.id, "План.pdf")), "план");

    as(worker);
    ASSERT_FALSE(s.Run(m.id, Command::Accept));
    ASSERT_FALSE(s.Post(m.id, QStringLiteral("Готово"), {sources.file("Отчет.docx")}));
    // A message's files are stored under the ID of the message, not of the mission, so the newest
    // entry's ID names the folder on the server.
    const int action = s.Page(m.id, 10, 1).first().id;
    EXPECT_EQ(readFile(server.root() + "kv-actions/" + QString::number(action) + "/Отчет.docx"), "отчет");

    // Removed from the mission: gone from the store.
    as(boss);
    Mission loaded;
    ASSERT_FALSE(s.Load(m.id, &loaded));
    Mission changed = loaded;
    changed.files.clear();
    ASSERT_FALSE(s.Save(changed, loaded));
    EXPECT_EQ(readFile(onServer), "<none>");

    // A store that refuses: no message row is written.
    ctx.extractData().FTPPass = QStringLiteral("неверный");
    as(worker);
    const int count = s.PostCount(m.id);
    EXPECT_TRUE(s.Post(m.id, QStringLiteral("Еще файл"), {sources.file("План.pdf")}).refused());
    // The upload failed, so the message itself must be missing too; a message without its file
    // would mislead the readers.
    EXPECT_EQ(s.PostCount(m.id), count);
    // The one row belongs to the message that was posted with the report before the password was
    // changed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MISSION_ACTION_ATTACHMENT")), 1);
}

TEST_P(MissionsTest, TheSearchFindsOnlyMissionsThatConcernTheUser)
{
    const int first = create(worker);
    Mission m;
    // The percent sign and the quote mean something in SQL, the first in like patterns; the search
    // has to take them as plain characters.
    m.title = QStringLiteral("Скидка 100% для О'Нил");
    m.description = QStringLiteral("срочно");
    m.workerId = member;
    ASSERT_FALSE(MissionStore(ctx).Create(&m));
    as(other);
    Mission foreign;
    foreign.title = QStringLiteral("Чужое 100% О'Нил");
    foreign.workerId = other;
    ASSERT_FALSE(MissionStore(ctx).Create(&foreign));
    as(boss);

    // Follows the way of a real search: BuildSearch() turns the criteria into a condition with
    // bound values, and FolderReader adds the limit to the current user's missions.
    const auto found = [&](const SearchCriteria& c) {
        BoundSql condition;
        const Refusal r = BuildSearch(c, &condition);
        EXPECT_FALSE(r) << r.html.toStdString();
        QList<int> ids;
        for (const ListedMission& l : FolderReader(ctx).Search(condition, true))
            ids << l.id;
        return ids;
    };
    SearchCriteria c;
    c.phrase = QStringLiteral("100% для О'Нил");
    EXPECT_EQ(found(c), QList<int>{m.id});
    // This word stands in the description and in small letters, so the phrase is looked for there
    // too and without regard to case, Cyrillic included.
    c.phrase = QStringLiteral("СРОЧНО");
    EXPECT_EQ(found(c), QList<int>{m.id});
    // The criteria narrow each other, so the phrase has to be cleared before the addressee is
    // tried alone.
    c = {};
    c.useWorker = true;
    c.workerId = worker;
    EXPECT_EQ(found(c), QList<int>{first});
    c = {};
    c.created = kNow.date();
    // Three missions were created on this day, but the one that other addressed to himself is
    // missing. The later of the two found comes first.
    EXPECT_EQ(found(c), (QList<int>{m.id, first}));
    c.created = kNow.date().addDays(1);
    EXPECT_EQ(found(c), QList<int>{});

    BoundSql none;
    // Empty criteria are refused instead of listing all missions.
    EXPECT_EQ(BuildSearch({}, &none).html, "Не заданы <b>условия поиска</b>.");
    c = {};
    c.phrase = QStringLiteral("x");
    // The addressee is asked for but not chosen, so the search is refused even though the phrase
    // alone would do.
    c.useWorker = true;
    EXPECT_EQ(BuildSearch(c, &none).html, "Не задан <b>ответственный исполнитель</b>.");
}

TEST(MissionTexts, CountdownAndFeedDates)
{
    const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
    // 26 hours and 5 minutes are 93900 seconds: one day of 86400 leaves 7500, which is 2 hours and
    // 5 minutes.
    EXPECT_EQ(Countdown(now.addSecs(26 * 3600 + 5 * 60), now), "<b>Осталось:</b>  1 дн. 2 ч. 5 мин.");
    // The odd 30 seconds are dropped, not rounded up, and the days are left out when there are
    // none.
    EXPECT_EQ(Countdown(now.addSecs(3 * 3600 + 30), now), "<b>Осталось:</b>  3 ч. 0 мин.");
    EXPECT_EQ(Countdown(now.addSecs(600), now), "<b>Осталось:</b>  10 мин.");
    // A deadline equal to the present moment already counts as expired.
    EXPECT_TRUE(Countdown(now, now).contains("Время выполнения истекло"));
    // Days are compared by date, so 14:05 is today although the clock shows 10:00. Today and
    // yesterday carry the time; the older date shows day and month instead.
    EXPECT_EQ(FeedDate(QDateTime(QDate(2026, 12, 15), QTime(14, 5)), now.date()), "Сегодня 14:05");
    EXPECT_EQ(FeedDate(QDateTime(QDate(2026, 12, 14), QTime(9, 10)), now.date()), "Вчера 09:10");
    EXPECT_EQ(FeedDate(QDateTime(QDate(2026, 11, 5), QTime(9, 10)), now.date()), "05 ноября");
    EXPECT_EQ(StatusCaption(2, true), "Исполняемое поручение");
    EXPECT_EQ(StatusCaption(2, false), "Текущее поручение");
}

KV_INSTANTIATE_DB_TEST(MissionsTest);
