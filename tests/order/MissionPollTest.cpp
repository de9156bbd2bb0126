// The missions poll's count of waiting news, case by case, on both databases.
#include "order/MissionPoll.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using db::Query;

// Inserts mission and work-group rows by hand and compares what CountMissionNews returns for a
// user with a number worked out in advance. A mission has to be stored first, because its key is
// what the work-group row is hung on. The count always gets the fixed moment held by the fixture
// instead of the clock, so the overdue cases give the same result on whatever day they run.
class MissionPollTest : public ContextDbTest {
protected:
    static constexpr int kMe = 7;
    static constexpr int kOther = 8;
    const QDateTime now{QDate(2024, 5, 15), QTime(10, 0)};

    // The defaults describe a mission that is wholly the other user's, read on both sides and
    // without a due date. A case therefore names just the fields that should make it count for
    // kMe, and an empty {} expects 0.
    struct Mission {
        int worker = kOther;
        int creator = kOther;
        int status = 1;
        int unreadW = 0;
        int unreadC = 0;
        QDateTime due;
    };
    int add(const Mission& m)
    {
        Query q(db());
        q.add(QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, UNREAD_W, UNREAD_C, FINISH_NEED_DATETIME)"));
        q.add(QStringLiteral("values ('Поручение', :W, :C, :S, :UW, :UC, :D)"));
        q.bind(QStringLiteral("W"), m.worker).bind(QStringLiteral("C"), m.creator).bind(QStringLiteral("S"), m.status);
        q.bind(QStringLiteral("UW"), m.unreadW).bind(QStringLiteral("UC"), m.unreadC);
        // D stands in the statement either way, so both branches must bind it; an invalid
        // QDateTime means no due date and is stored as NULL.
        if (m.due.isValid())
            q.bind(QStringLiteral("D"), m.due);
        else
            q.bindNull(QStringLiteral("D"));
        q.exec();
        // The highest ID is the new row's as long as keys ascend and nothing else inserts a
        // mission between the two statements.
        Query id(db(), QStringLiteral("select max(ID) as ID from MISSION"));
        id.open();
        return id.integer(QStringLiteral("ID"));
    }
    void share(int mission, int user, int actual, int unread)
    {
        Query q(db(), QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL, UNREAD) values (:M, :U, :A, :R)"));
        q.bind(QStringLiteral("M"), mission).bind(QStringLiteral("U"), user).bind(QStringLiteral("A"), actual);
        q.bind(QStringLiteral("R"), unread).exec();
    }
};

TEST_P(MissionPollTest, EachKindOfNewsCounts)
{
    const QDateTime yesterday = now.addDays(-1);
    const QDateTime tomorrow = now.addDays(1);
    struct Case {
        const char* what;
        Mission mission;
        int shared;  // -1 none; else UNREAD of my current work-group row
        int expected;
    };
    // Status 3 silences the worker's news but not the creator's. Being overdue adds a second item
    // on top of an unread one (1 + 1 = 2), yet adds nothing once the creator has read it: the last
    // case expects 0.
    const Case cases[] = {
        {"nothing waits for me", {}, -1, 0},
        {"a new mission given to me with news", {.worker = kMe, .status = 1, .unreadW = 1}, -1, 1},
        {"read already", {.worker = kMe, .status = 1, .unreadW = 0}, -1, 0},
        {"accepted, with news", {.worker = kMe, .status = 2, .unreadW = 1}, -1, 1},
        {"discarded: not mine to hear", {.worker = kMe, .status = 3, .unreadW = 1}, -1, 0},
        {"finished, with news", {.worker = kMe, .status = 5, .unreadW = 1}, -1, 1},
        {"shelved, with news", {.worker = kMe, .status = 7, .unreadW = 1}, -1, 1},
        {"another's mission", {.worker = kOther, .status = 1, .unreadW = 1}, -1, 0},
        {"my work group's open mission", {.status = 1}, 1, 1},
        {"my work group's, read", {.status = 1}, 0, 0},
        {"my work group's finished one", {.status = 5}, 1, 1},
        {"my work group's shelved one", {.status = 7}, 1, 1},
        {"I gave it: new", {.creator = kMe, .status = 1, .unreadC = 1}, -1, 1},
        {"I gave it: accepted", {.creator = kMe, .status = 2, .unreadC = 1}, -1, 1},
        {"I gave it: discarded", {.creator = kMe, .status = 3, .unreadC = 1}, -1, 1},
        {"I gave it: finished", {.creator = kMe, .status = 5, .unreadC = 1}, -1, 1},
        {"I gave it: shelved", {.creator = kMe, .status = 7, .unreadC = 1}, -1, 1},
        {"I gave it, new and overdue", {.creator = kMe, .status = 1, .unreadC = 1, .due = yesterday}, -1, 2},
        {"I gave it, accepted and overdue", {.creator = kMe, .status = 2, .unreadC = 1, .due = yesterday}, -1, 2},
        {"I gave it, due tomorrow", {.creator = kMe, .status = 1, .unreadC = 1, .due = tomorrow}, -1, 1},
        {"I gave it, read", {.creator = kMe, .status = 1, .unreadC = 0, .due = yesterday}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows left from the previous case would be counted too. The work-group rows go first,
        // since they point to missions by MISSION_ID.
        Query(db(), QStringLiteral("delete from MISSION_WORKGROUP")).exec();
        Query(db(), QStringLiteral("delete from MISSION")).exec();
        const int id = add(c.mission);
        if (c.shared >= 0)
            share(id, kMe, 1, c.shared);
        EXPECT_EQ(CountMissionNews(db(), kMe, now), c.expected);
    }
}

TEST_P(MissionPollTest, AFormerWorkGroupMemberHearsNothing)
{
    const int id = add({.status = 1});
    // The row is still unread, so ACTUAL = 0 alone must keep the count at 0. The other user is the
    // mission's worker as well, but with unreadW 0, so his 1 comes from the work-group row.
    share(id, kMe, 0, 1);
    share(id, kOther, 1, 1);
    EXPECT_EQ(CountMissionNews(db(), kMe, now), 0);
    EXPECT_EQ(CountMissionNews(db(), kOther, now), 1);
}

TEST_P(MissionPollTest, TheCountsAddUp)
{
    add({.worker = kMe, .status = 1, .unreadW = 1});
    // Due a minute before now on the same day: if whole days were compared, the total would be 3.
    add({.worker = kMe, .creator = kMe, .status = 2, .unreadW = 1, .unreadC = 1, .due = now.addSecs(-60)});
    // 1 + (1 as worker + 1 as creator + 1 overdue)
    EXPECT_EQ(CountMissionNews(db(), kMe, now), 4);
}

KV_INSTANTIATE_DB_TEST(MissionPollTest);

}  // namespace
}  // namespace kv::test
