// The tags of performers: a catalogue of names (Метки, Тип 1) shared by all
// performers, and the tags put on one performer (Отметки, Контр 1). The
// catalogue changes at once; a performer's own tags are stored with its
// terms.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QPair>

namespace kv {

class AppContext;

namespace db {
class Database;
}

inline constexpr int kTagLength = 255;

class PerformerTagStore {
public:
    explicit PerformerTagStore(AppContext& ctx);

    // Every performer tag by name.
    QList<QPair<int, QString>> All();
    // The tags on the performer.
    QList<int> Of(int workerId);

    // The name is required and unique among the performer tags.
    Refusal Create(const QString& name, int* id = nullptr);
    Refusal Rename(int id, const QString& name);
    // Removes the tag from every performer as well.
    Refusal Delete(int id);

    bool Editable() const;

private:
    AppContext& m_ctx;
};

// Makes the performer's marks those of the list: marks of tags no longer
// listed go, listed tags without a mark get one, the others stay. The
// caller holds the transaction.
void SavePerformerTags(db::Database& db, int workerId, const QList<int>& tags);

}  // namespace kv
