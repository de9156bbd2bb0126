/*
 * Turns the rows of Полномочия for one status into the members of Rights. Two tables expanded from
 * the KV_RIGHTS list map a member's name to a pointer to that member, one for plain flags, one for
 * read/change pairs. Loading and the look-ups by key share them, so a key must match the member's
 * spelling, letter case included.
 */
#include "shell/Rights.h"

#include "platform/db/Query.h"

#include <QHash>

namespace kv {

namespace {

using AccessMember = bool Rights::*;
using FieldMember = FieldRight Rights::*;

const QHash<QString, AccessMember>& accessMembers()
{
    static const QHash<QString, AccessMember> map = [] {
        QHash<QString, AccessMember> m;
#define KV_ACCESS_ENTRY(section, key) m.insert(QStringLiteral(#key), &Rights::key);
#define KV_NOTHING(section, key)
        // KV_NOTHING drops the field entries here and stays defined for the second table, which
        // drops the access entries with it.
        KV_RIGHTS(KV_ACCESS_ENTRY, KV_NOTHING)
#undef KV_ACCESS_ENTRY
        return m;
    }();
    return map;
}

const QHash<QString, FieldMember>& fieldMembers()
{
    static const QHash<QString, FieldMember> map = [] {
        QHash<QString, FieldMember> m;
#define KV_FIELD_ENTRY(section, key) m.insert(QStringLiteral(#key), &Rights::key);
        KV_RIGHTS(KV_NOTHING, KV_FIELD_ENTRY)
#undef KV_FIELD_ENTRY
#undef KV_NOTHING
        return m;
    }();
    return map;
}

}  // namespace

bool* Rights::accessFlag(const QString& key)
{
    const auto it = accessMembers().constFind(key);
    return it == accessMembers().constEnd() ? nullptr : &(this->*(*it));
}

FieldRight* Rights::fieldPair(const QString& key)
{
    const auto it = fieldMembers().constFind(key);
    return it == fieldMembers().constEnd() ? nullptr : &(this->*(*it));
}

const FieldRight* Rights::fieldPair(const QString& key) const
{
    const auto it = fieldMembers().constFind(key);
    return it == fieldMembers().constEnd() ? nullptr : &(this->*(*it));
}

bool Rights::granted(const QString& key) const
{
    const auto it = accessMembers().constFind(key);
    // An unknown key counts as not granted.
    return it != accessMembers().constEnd() && this->*(*it);
}

void Rights::LoadRights(db::Database& db, int statusId)
{
    *this = Rights();
    db::Query q(db);
    q.add(QStringLiteral("select ID, Поле, Чтение, Изменение from Полномочия"));
    // In ID order, the later of two rows with the same key wins.
    q.add(QStringLiteral("where Status_ID=:Status_ID order by ID"));
    q.bind(QStringLiteral("Status_ID"), statusId);
    q.open();
    for (; !q.eof(); q.next()) {
        const QString key = q.str(QStringLiteral("Поле"));
        const bool read = q.boolean(QStringLiteral("Чтение"));
        const bool change = q.boolean(QStringLiteral("Изменение"));
        // A plain flag takes Изменение alone: Чтение true with Изменение false leaves it false. A
        // key in neither table is skipped.
        if (bool* flag = accessFlag(key)) {
            *flag = change;
        } else if (FieldRight* pair = fieldPair(key)) {
            // A menu is used or not; computed values are only ever seen.
            if (key == u"FIELD_CALC") {
                // View keeps its default from the reset above, whatever Чтение says.
                pair->Change = change;
            } else if (key == u"FIELD_PROFIT" || key == u"FIELD_PROFITABILITY") {
                pair->View = read;
            } else {
                pair->View = read;
                pair->Change = change;
            }
        }
    }
}

}  // namespace kv
