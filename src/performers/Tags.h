// The tags of performers and of vehicles: a catalogue of names per kind
// (Метки, Тип 1 performers, 2 vehicles) shared by every performer or vehicle,
// and the tags hung on one of them (Отметки, Контр 1 or 2). The catalogue
// changes at once; the tags of one performer or vehicle are stored as a set.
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

enum class TagKind { Performer = 1, Vehicle = 2 };

class TagStore {
public:
    TagStore(AppContext& ctx, TagKind kind);

    // Every tag of the kind by name.
    QList<QPair<int, QString>> All();
    // The tags on the performer or vehicle.
    QList<int> Of(int ownerId);

    // The name is required and unique among the tags of the kind.
    Refusal Create(const QString& name, int* id = nullptr);
    Refusal Rename(int id, const QString& name);
    // Removes the tag from every performer or vehicle as well.
    Refusal Delete(int id);
    // Makes the owner's tags those of the list (see SaveTags), with a log
    // row; name is the owner as the log tells it.
    Refusal Save(int ownerId, const QList<int>& tags, const QString& name);

    // The right to change performers, or vehicles.
    bool Editable() const;

private:
    AppContext& m_ctx;
    TagKind m_kind;
};

// Makes the owner's marks those of the list: marks of tags no longer listed
// go, listed tags without a mark get one, the others stay. The caller holds
// the transaction.
void SaveTags(db::Database& db, TagKind kind, int ownerId, const QList<int>& tags);

}  // namespace kv
