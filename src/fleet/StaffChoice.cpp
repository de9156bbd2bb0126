/*
 * Reads the active staff ordered by name and drops the ids in leaveOut while walking the rows, so
 * the query text stays the same whatever the caller leaves out.
 */
#include "fleet/StaffChoice.h"

#include "platform/db/Query.h"

namespace kv {

QList<StaffChoice> PickableStaff(db::Database& db, const QList<int>& leaveOut)
{
    QList<StaffChoice> staff;
    db::Query q(db);
    q.add(QStringLiteral("select Персонал.ID as PID, ФИО, ИНН, Услуга from Персонал"));
    // The left join keeps staff who have no service.
    q.add(QStringLiteral("left join Услуги on Услуги.ID=Персонал.Услуга_ID where Персонал.Активно=:Да order by ФИО"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("PID"));
        if (!leaveOut.contains(id))
            staff.append({id, q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("ИНН")), q.str(QStringLiteral("Услуга"))});
    }
    return staff;
}

}  // namespace kv
