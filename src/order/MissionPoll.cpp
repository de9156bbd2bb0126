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

int CountMissionNews(db::Database& db, int userId, const QDateTime& now)
{
    const QString group = QString::fromLatin1(kGroupNews);
    const QString mine = QStringLiteral("((WORKER_ID=:U and UNREAD_W=1) or (") + group + QStringLiteral("))");
    // Overdue: a due moment set (after 1984) and passed.
    const QString overdue = QStringLiteral(" and FINISH_NEED_DATETIME>=:Since and FINISH_NEED_DATETIME<:Now");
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
    int total = 0;
    for (const QString& condition : conditions) {
        Query q(db);
        q.add(QStringLiteral("select count(*) as X from MISSION where ") + condition);
        q.bind(QStringLiteral("U"), userId);
        if (condition.contains(QStringLiteral(":Now"))) {
            q.bind(QStringLiteral("Since"), QDateTime(QDate(1984, 1, 1), QTime(0, 0)));
            q.bind(QStringLiteral("Now"), now);
        }
        q.open();
        total += q.integer(QStringLiteral("X"));
    }
    return total;
}

}  // namespace kv
