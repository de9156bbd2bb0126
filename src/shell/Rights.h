// The signed-in user's rights: one flag per ACCESS_ key (and ATI_GRUZ_ADD),
// one View/Change pair per FIELD_ key, named as the keys.
#pragma once

#include "platform/db/Database.h"
#include "shell/RightsList.h"

#include <QString>

namespace kv {

struct FieldRight {
    bool View = false;
    bool Change = false;
};

struct Rights {
#define KV_ACCESS_MEMBER(section, key) bool key = false;
#define KV_FIELD_MEMBER(section, key) FieldRight key;
    KV_RIGHTS(KV_ACCESS_MEMBER, KV_FIELD_MEMBER)
#undef KV_ACCESS_MEMBER
#undef KV_FIELD_MEMBER

    // The flag of a key given as text; nullptr for an unknown key.
    bool* accessFlag(const QString& key);
    FieldRight* fieldPair(const QString& key);
    const FieldRight* fieldPair(const QString& key) const;
    // Whether a single right is granted; an unknown key is refused.
    bool granted(const QString& key) const;

    // Reads the profile's rows into the flags (all refused first). When a
    // profile holds several rows for one key, the row with the largest ID
    // decides. Keys compare exactly. Database errors reach the caller.
    void LoadRights(db::Database& db, int statusId);
};

}  // namespace kv
