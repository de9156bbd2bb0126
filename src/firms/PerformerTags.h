// The tags of performers (see performers/Tags.h).
#pragma once

#include "performers/Tags.h"

namespace kv {

class PerformerTagStore : public TagStore {
public:
    explicit PerformerTagStore(AppContext& ctx) : TagStore(ctx, TagKind::Performer) {}
};

inline void SavePerformerTags(db::Database& db, int workerId, const QList<int>& tags)
{
    SaveTags(db, TagKind::Performer, workerId, tags);
}

}  // namespace kv
