// The missions poll: how many mission events wait for a user — news on the
// missions the user carries out, shares in a work group or gave, by their
// state. The main window shows the number on the orders journal.
#pragma once

#include <QDateTime>
#include <QList>

namespace kv {

namespace db {
class Database;
}

// The sum of the ten counts of waiting news (a mission may count more than
// once: an overdue one the user gave counts as new or accepted and as
// overdue). `now` decides which open missions are overdue.
int CountMissionNews(db::Database& db, int userId, const QDateTime& now);

// The ten counts, of the missions journal's folders 1..10 in their order
// (the unread missions of each), read in one statement.
QList<int> MissionNewsCounts(db::Database& db, int userId, const QDateTime& now);

}  // namespace kv
