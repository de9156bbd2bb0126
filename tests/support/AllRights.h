// Every right of a profile granted: each single right, and the read and the
// change of each field group — the user the tests sign in as unless a test
// takes rights away.
#pragma once

#include "shell/Rights.h"

namespace kv::test {

inline void GrantAllRights(Rights& r)
{
#define KV_GRANT_ACCESS(section, key) r.key = true;
#define KV_GRANT_FIELD(section, key) r.key = FieldRight{true, true};
    KV_RIGHTS(KV_GRANT_ACCESS, KV_GRANT_FIELD)
#undef KV_GRANT_ACCESS
#undef KV_GRANT_FIELD
}

inline Rights AllRights()
{
    Rights r;
    GrantAllRights(r);
    return r;
}

}  // namespace kv::test
