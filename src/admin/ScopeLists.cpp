/*
 * Supplies the rows for the check-lists of users and clients and turns the ticked rows back into a
 * comma list of IDs. An empty string can carry a meaning of its own for some kinds, so
 * UserGroupResult settles those cases before joining.
 */
#include "admin/ScopeLists.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QStringList>

namespace kv {

QList<Candidate> UserCandidates(AppContext& ctx, const QList<int>& except)
{
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select ID, ФИО, Отдел_ID from Пользователи where Active=:Active "
                                         "order by ФИО, ID"));
    q.bind(QStringLiteral("Active"), ctx.dialect().GetBool(true));
    QList<Candidate> list;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        // Filtered here rather than in the query, so an empty except list needs no special case.
        if (!except.contains(id))
            list.append({id, q.str(QStringLiteral("ФИО")), q.integer(QStringLiteral("Отдел_ID"))});
    }
    return list;
}

QList<Candidate> ClientCandidates(AppContext& ctx)
{
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select ID, Организация from Клиенты where Активно=:Активно "
                                         "order by Организация, ID"));
    q.bind(QStringLiteral("Активно"), ctx.dialect().GetBool(true));
    QList<Candidate> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Организация")), 0});
    return list;
}

QString UserGroupResult(const QList<TickedRow>& rows, UserGroupKind kind, int fixedId)
{
    const bool fixed = kind == UserGroupKind::OrderManagers || kind == UserGroupKind::ClientManagers;
    QStringList ids;
    bool all = true;
    for (const TickedRow& r : rows) {
        // The edited user counts even when unticked, but only if he has a row; a fixedId of 0
        // names nobody.
        const bool counts = r.ticked || (fixed && r.ID == fixedId && fixedId != 0);
        all = all && counts;
        if (counts)
            ids << QString::number(r.ID);
    }
    // With fixedId 7, rows 7 and 9 counted give "7,9", while 7 alone gives an empty string.
    if (fixed && ids.size() == 1 && ids.first() == QString::number(fixedId))
        return {};
    if (kind == UserGroupKind::BackupUsers && all)
        return {};
    return ids.join(u',');
}

QString TickedList(const QList<TickedRow>& rows)
{
    QStringList ids;
    for (const TickedRow& r : rows)
        if (r.ticked)
            ids << QString::number(r.ID);
    return ids.join(u',');
}

}  // namespace kv
