/*
 * Reads and edits company groups and the column ComGroup_ID of Клиенты, which ties a client to its
 * group. The writing methods share one path: open a transaction, check that the group or client
 * still is as expected, run the statement, write a log line, post a notice for the open lists and
 * commit. A returned Refusal carries the reason for the user, and an empty one means there is
 * nothing to report. Both client lists go through clientRows, which adds the user's own
 * restriction to the query.
 */
#include "clients/CompanyGroups.h"

#include "clients/Clients.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kCompanyGroupTable = QStringLiteral("CompanyGroup");
const QString kGroupMemberTable = QStringLiteral("Клиенты");
const QString kGroupGone = QStringLiteral("Группа компаний <b>удалена</b> другим пользователем.");

// Serves the log lines of Include and Exclude, which know the client by ID alone. It runs on the
// caller's connection, inside the caller's transaction.
QString clientName(db::Database& db, int id)
{
    db::Query q(db, QStringLiteral("select Организация from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.str(QStringLiteral("Организация"));
}

}  // namespace

QList<catalogue::Row> CompanyGroupStore::Groups()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, GroupName from CompanyGroup order by GroupName"));
    return catalogue::ReadRows(q, QStringLiteral("GroupName"));
}

// An unknown ID gives a group whose ID is still 0, and Delete tells a missing group by that.
CompanyGroup CompanyGroupStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select * from CompanyGroup where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    CompanyGroup g;
    if (q.isEmpty())
        return g;
    g.ID = q.integer(QStringLiteral("ID"));
    g.Name = q.str(QStringLiteral("GroupName"));
    g.MaxDebt = q.money(QStringLiteral("MaxDebt"));
    return g;
}

Refusal CompanyGroupStore::Save(CompanyGroup& g)
{
    // Trimmed and cut before the checks, so that a name of blanks counts as empty and the
    // duplicate check compares the very text that will be stored. The caller's g gets the
    // shortened name as well.
    g.Name = db::LeftText(g.Name.trimmed(), kGroupNameLength);
    if (g.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // Kept in a constant because g.ID is filled in after the insert, while the log line and the
    // notice below still have to tell a new group from a changed one.
    const bool newRow = g.ID == 0;
    db::Transaction tr(db);
    if (!newRow)
        if (const Refusal gone = catalogue::Gone(db, kCompanyGroupTable, g.ID, kGroupGone))
            return gone;
    // Other stores name an active flag and an owner column in the empty places here. Groups have
    // neither, so a name is compared with the whole table.
    if (catalogue::NameTaken(db, {kCompanyGroupTable, QStringLiteral("GroupName"), {}, {}, {}}, g.Name, g.ID))
        return catalogue::Duplicate(newRow, kGroupExistsText);
    // The debt typed by a user without the right is replaced before writing, not refused: with
    // 5000 stored and 9000 in g, the update writes 5000 again and the name change still goes
    // through.
    if (!m_ctx.rights().ACCESS_EDITOR_CLT_DEBT)
        g.MaxDebt = newRow ? Money() : Load(g.ID).MaxDebt;
    db::Query q(db);
    if (newRow) {
        q.add(QStringLiteral("insert into CompanyGroup (GroupName, MaxDebt)"));
        q.add(QStringLiteral("values (:GroupName, :MaxDebt)"));
    } else {
        q.add(QStringLiteral("update CompanyGroup set GroupName=:GroupName, MaxDebt=:MaxDebt"));
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), g.ID);
    }
    q.bind(QStringLiteral("GroupName"), g.Name).bind(QStringLiteral("MaxDebt"), g.MaxDebt.toDouble());
    q.exec();
    // The new ID has to be in g before the notice is posted, and the caller's card goes on with it
    // as an existing group.
    if (newRow)
        g.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((newRow ? QStringLiteral("Создание группы компаний ")
                            : QStringLiteral("Редактирование группы компаний "))
                    + g.Name);
    m_ctx.notices().post({kCompanyGroupTable, g.ID, newRow ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

// A group that is already gone gives the same empty Refusal as a finished deletion, with no log
// line and no notice. The group is loaded first because the log needs its name after the row is
// deleted.
Refusal CompanyGroupStore::Delete(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    const CompanyGroup g = Load(id);
    if (g.ID == 0)
        return {};
    // Members are released before the group's row goes, in the same transaction, so that no client
    // keeps the ID of a missing group.
    db::Query members(db, QStringLiteral("update Клиенты set ComGroup_ID=null where ComGroup_ID=:ID"));
    members.bind(QStringLiteral("ID"), id).exec();
    db::Query d(db, QStringLiteral("delete from CompanyGroup where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление группы компаний ") + g.Name);
    m_ctx.notices().post({kCompanyGroupTable, id, Change::Kind::Deleted});
    // Any number of clients may have lost their group, so one notice with ID 0 asks for a reload
    // in place of one notice per client.
    m_ctx.notices().post({kGroupMemberTable, 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

// The condition is put into the query as SQL text, so callers pass fixed fragments and hand over
// values through parameters. A fragment that names :G needs a groupId other than 0, since only
// then is :G bound; one without :G goes with 0.
QList<catalogue::Row> CompanyGroupStore::clientRows(const QString& condition, int groupId)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Query q(db);
    q.add(QStringLiteral("select ID, Организация from Клиенты where Активно=:Да ") + m_ctx.session().UserCond);
    q.add(condition);
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    if (groupId != 0)
        q.bind(QStringLiteral("G"), groupId);
    return catalogue::ReadRows(q, QStringLiteral("Организация"));
}

QList<catalogue::Row> CompanyGroupStore::Clients(bool withoutGroup)
{
    // Both null and 0 mean no group. With withoutGroup false the condition is empty and clients of
    // all groups are listed too.
    return clientRows(withoutGroup ? QStringLiteral("and (ComGroup_ID is null or ComGroup_ID=0)") : QString(), 0);
}

QList<catalogue::Row> CompanyGroupStore::Members(int groupId)
{
    // With 0, clientRows would leave :G unbound although the condition names it, so a group not
    // yet stored gets its empty list here.
    if (groupId <= 0)
        return {};
    return clientRows(QStringLiteral("and ComGroup_ID=:G"), groupId);
}

Refusal CompanyGroupStore::Include(int clientId, int groupId)
{
    m_ctx.CheckConnection();
    if (!ClientStore(m_ctx).InScope(clientId))
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // A group deleted meanwhile: no client is left pointing at it.
    if (const Refusal gone = catalogue::Gone(db, kCompanyGroupTable, groupId, kGroupGone))
        return gone;
    // Loaded for its name in the log line; that the group exists was settled by the check above.
    const CompanyGroup g = Load(groupId);
    // ComGroup_ID holds a single group, so writing the new ID also takes the client out of its
    // former one.
    db::Query u(db, QStringLiteral("update Клиенты set ComGroup_ID=:G where ID=:ID"));
    u.bind(QStringLiteral("G"), groupId).bind(QStringLiteral("ID"), clientId).exec();
    m_ctx.SaveToLog(QStringLiteral("Клиент ") + clientName(db, clientId) + QStringLiteral(" включен в группу компаний ")
                    + g.Name);
    m_ctx.notices().post({kGroupMemberTable, clientId, Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal CompanyGroupStore::Exclude(int clientId, int groupId)
{
    m_ctx.CheckConnection();
    if (!ClientStore(m_ctx).InScope(clientId))
        return catalogue::AccessDenied();
    const CompanyGroup g = Load(groupId);
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Only out of the group the window showed it in: a client moved to
    // another group meanwhile (at another workstation) stays there.
    db::Query u(db, QStringLiteral("update Клиенты set ComGroup_ID=null where ID=:ID and ComGroup_ID=:G"));
    // The result of exec is the number of rows changed. If the window showed group 3 and the
    // client is now in group 7, the condition matches no row, 7 stays, and no log line is written
    // because nothing changed.
    if (u.bind(QStringLiteral("ID"), clientId).bind(QStringLiteral("G"), groupId).exec() == 0) {
        tr.commit();
        // The lists show where the client is now.
        m_ctx.notices().post({kGroupMemberTable, clientId, Change::Kind::Changed});
        return {};
    }
    m_ctx.SaveToLog(QStringLiteral("Клиент ") + clientName(db, clientId) + QStringLiteral(" убран из группы компаний ")
                    + g.Name);
    m_ctx.notices().post({kGroupMemberTable, clientId, Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv
