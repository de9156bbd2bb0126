/*
 * Counts one user's waiting mission news with a single select over MISSION. The condition of each
 * journal folder is a piece of SQL text, and each piece becomes one summed column that is read
 * back by its position. The texts share the parameters U, Since and Now, which are bound once for
 * the whole statement, so a new condition can use these without further binding. CountMissionNews
 * only adds the counts up.
 */
#include "order/MissionPoll.h"

#include "platform/db/Query.h"

#include <QStringList>

namespace kv {

using db::Query;

namespace {

// The missions whose work group holds the user with news.
const char* const kGroupNews =
    "ID in (select MISSION_ID from MISSION_WORKGROUP where USER_ID=:U and ACTUAL=1 and UNREAD=1)";

}  // namespace

QList<int> MissionNewsCounts(db::Database& db, int userId, const QDateTime& now)
{
    const QString group = QString::fromLatin1(kGroupNews);
    // The outer brackets are needed: a status test is appended with "and", which would otherwise
    // bind to the work group half alone.
    const QString mine = QStringLiteral("((WORKER_ID=:U and UNREAD_W=1) or (") + group + QStringLiteral("))");
    // Overdue: a due moment set (after 1984) and passed.
    const QString overdue = QStringLiteral(" and FINISH_NEED_DATETIME>=:Since and FINISH_NEED_DATETIME<:Now");
    // The order here is the order of the result: the entry at index 6, the overdue one, becomes
    // column C7. A new entry in the middle would shift the folders after it.
    const QStringList conditions = {
        QStringLiteral("WORKER_ID=:U and STATUS<3 and UNREAD_W=1"),
        group + QStringLiteral(" and STATUS<3"),
        mine + QStringLiteral(" and STATUS=5"),
        QStringLiteral("CREATOR_ID=:U and STATUS=1 and UNREAD_C=1"),
        QStringLiteral("CREATOR_ID=:U and STATUS=2 and UNREAD_C=1"),
        QStringLiteral("CREATOR_ID=:U and STATUS=3 and UNREAD_C=1"),
        QStringLiteral("CREATOR_ID=:U and STATUS<3 and UNREAD_C=1") + overdue,
        QStringLiteral("CREATOR_ID=:U and STATUS=5 and UNREAD_C=1"),
        mine + QStringLiteral(" and STATUS=7"),
        QStringLiteral("CREATOR_ID=:U and STATUS=7 and UNREAD_C=1"),
    };
    // The ten counts in one statement; only the missions that concern the
    // user are read.
    QStringList columns;
    for (int i = 0; i < conditions.size(); ++i)
        columns << QStringLiteral("sum(case when %1 then 1 else 0 end) as C%2").arg(conditions[i]).arg(i + 1);
    Query q(db);
    q.add(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from MISSION"));
    // The three ways a mission can concern the user; a condition that looked beyond them would
    // miss rows.
    q.add(QStringLiteral("where WORKER_ID=:U or CREATOR_ID=:U or ") + group);
    q.bind(QStringLiteral("U"), userId);
    q.bind(QStringLiteral("Since"), QDateTime(QDate(1984, 1, 1), QTime(0, 0)));
    q.bind(QStringLiteral("Now"), now);
    q.open();
    QList<int> counts;
    for (int i = 0; i < conditions.size(); ++i)
        counts << (q.eof() ? 0 : q.integer(QStringLiteral("C%1").arg(i + 1)));
    return counts;
}

int CountMissionNews(db::Database& db, int userId, const QDateTime& now)
{
    int total = 0;
    for (const int n : MissionNewsCounts(db, userId, now))
        total += n;
    return total;
}

}  // namespace kv
