// The small reference lists of where orders and counterparties come from:
// the order sources (Источники), the client categories (Группы), the
// performer categories (Категории) and the advertising kinds (Реклама).
// Each is a list of unique names; the sources and the categories may mark
// one entry as the default.
//
// Entries that orders or counterparties use are never removed from under
// them: a source is only made inactive (orders keep naming it), and a
// category or an advertising kind still in use is refused.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

enum class ReferenceList { Sources, ClientCategories, WorkerCategories, Adverts };

// What one list is: its table, its texts and its rules.
struct ReferenceListKind {
    ReferenceList list;
    QString table;
    int maxLength = 0;
    bool hasDefault = false;
    bool softDelete = false;  // Active := False instead of removing
    QString newCaption;       // the input box of a new entry
    QString renameCaption;
    QString duplicateText;
    QString deleteQuestion;
    QString logCreate, logRename, logDelete;
    // Names that mean something to the program and keep their name.
    QStringList serviceNames;
    // The exchange slot of an opener that creation and deletion report to.
    int slot = 0;
};

const ReferenceListKind& ReferenceListOf(ReferenceList l);

class ReferenceListStore {
public:
    ReferenceListStore(AppContext& ctx, ReferenceList l);

    const ReferenceListKind& kind() const { return m_kind; }

    // The entries by name (the sources: the active ones); the default entry
    // bold.
    QList<catalogue::Row> List();
    // A new entry; its ID in newId.
    Refusal Create(const QString& name, int* newId = nullptr);
    // A new name; an unchanged name writes nothing.
    Refusal Rename(int id, const QString& name);
    // Whether the entry may go (rights, service names, uses), before the
    // user is asked.
    Refusal CheckDelete(int id);
    Refusal Delete(int id);
    // Marks the entry as the default, or none when id is 0; an entry deleted
    // on another workstation meanwhile is refused and the default stays.
    Refusal SetDefault(int id);
    // Whether the user may delete entries of the list.
    bool DeleteAllowed() const;

private:
    Refusal create(const QString& name, int* newId);
    Refusal rename(int id, const QString& name);
    QString nameOf(int id);
    // Refused when the entry (an active one, where entries are marked
    // deleted) is no longer there; held until the transaction ends.
    Refusal gone(int id);
    Refusal checkName(const QString& name, int exceptId, bool newRow);

    AppContext& m_ctx;
    const ReferenceListKind& m_kind;
};

}  // namespace kv
