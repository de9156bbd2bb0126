// Groups of companies (CompanyGroup): several clients under one name and one
// debt limit, which the order check reads. A client belongs to at most one
// group (Клиенты.ComGroup_ID; null or 0 for none). Groups are deleted
// outright; their members then have none.
#pragma once

#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

inline constexpr int kGroupNameLength = 50;

struct CompanyGroup {
    int ID = 0;
    QString Name;   // GroupName, unique
    Money MaxDebt;  // the group's largest debt
};

class CompanyGroupStore {
public:
    explicit CompanyGroupStore(AppContext& ctx) : m_ctx(ctx) {}

    // Every group by name.
    QList<catalogue::Row> Groups();
    CompanyGroup Load(int id);
    // Stores the group unless its name is empty or another group has it.
    // Without ACCESS_EDITOR_CLT_DEBT the debt stays as stored (0 for a new
    // group).
    Refusal Save(CompanyGroup& g);
    // Deletes the group; its members, active or not, are left without one.
    Refusal Delete(int id);

    // The active clients in the user's scope, without a group when
    // withoutGroup is set.
    QList<catalogue::Row> Clients(bool withoutGroup);
    // The active members of the group that the user may see.
    QList<catalogue::Row> Members(int groupId);
    // Puts the client (of the user's scope) into the group, out of any other.
    Refusal Include(int clientId, int groupId);
    // Takes the client out of the group; nothing when it is in another one
    // by now.
    Refusal Exclude(int clientId, int groupId);

private:
    QList<catalogue::Row> clientRows(const QString& condition, int groupId);
    AppContext& m_ctx;
};

inline const QString kGroupExistsText =
    QStringLiteral("Группа компаний с данным наименованием <b>уже существует</b> в системе.");

}  // namespace kv
