// The candidates of the check-lists that pick a set of users, own firms or
// clients (a user's limits, a mission's work group, the users whose exit
// makes the scheduled backup, the firms of one document numbering), and the
// comma list each hands back.
#pragma once

#include <QList>
#include <QString>

namespace kv {

class AppContext;

// What a user check-list picks.
enum class UserGroupKind {
    OrderManagers = 1,   // the users whose orders a user sees (UserGroup)
    ClientManagers = 2,  // the users whose clients a user sees (ClientGroup)
    WorkGroup = 3,       // a mission's work group
    BackupUsers = 4,     // the users whose exit makes the scheduled backup
};

struct Candidate {
    int ID = 0;
    QString Name;
    int DepartmentID = 0;  // users only
};

// The active users by name (without the IDs of `except`).
QList<Candidate> UserCandidates(AppContext& ctx, const QList<int>& except = {});
// Every active client by name: the limit given to another user may name
// clients outside the signed-in user's own scope, and a client left out of
// the list would be lost from it on "Готово".
QList<Candidate> ClientCandidates(AppContext& ctx);

// One row of a check-list as it stands when "Готово" is pressed.
struct TickedRow {
    int ID = 0;
    bool ticked = false;
};

// The comma list of the ticked rows, in the list's order (hidden rows
// counted). For the user lists of kinds 1 and 2 the edited user (fixedId)
// always counts, and a list of that user alone is empty; for kind 4 a list
// of every row is empty (everyone makes the backup).
QString UserGroupResult(const QList<TickedRow>& rows, UserGroupKind kind, int fixedId);
// The comma list of the ticked rows (firms, clients), in the list's order.
QString TickedList(const QList<TickedRow>& rows);

}  // namespace kv
