// The history of dealings with one counterparty (Взаимоотношения): dated
// short notes written under the signed-in user's name, newest first. A note
// belongs to a CRM contact, a client or a performer; notes are deleted for
// real.
#pragma once

#include "shell/Catalogue.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// Whose history: 1 a potential client of the CRM, 2 a client, 3 another CRM
// contact, 4 a performer.
enum class RelationKind { Potential = 1, Client = 2, Other = 3, Worker = 4 };

// Whether a number is one of the four kinds.
bool IsRelationKind(int contactType);

struct RelationEntry {
    int ID = 0;
    QDateTime when;   // ДатаИнфо
    QString info;     // Инфо
    QString user;     // the author's ФИО
};

// "dd.MM.yyyy  hh:mm" (two blanks), as the history shows the time.
QString RelationTimeText(const QDateTime& when);

class RelationHistoryStore {
public:
    RelationHistoryStore(AppContext& ctx, RelationKind kind, int id) : m_ctx(ctx), m_kind(kind), m_id(id) {}

    // The notes, newest first; notes whose author is no user are not listed.
    QList<RelationEntry> List();
    // A note with the database's current time under the signed-in user;
    // name goes into the log. A note of blanks only is not stored (false);
    // nor one of a CRM contact deleted on another workstation meanwhile
    // (false, and refused says so).
    bool Add(const QString& info, const QString& name, Refusal* refused = nullptr);
    void Delete(int entryId, const QString& name);

private:
    // Контакт_ID, Клиент_ID or Исполнитель_ID.
    QString referenceColumn() const;

    AppContext& m_ctx;
    RelationKind m_kind;
    int m_id;
};

// The history as a sheet: the name, the title and the date in A1, the
// headers in row 2, one row per note; today is the date of the title.
office::Workbook RelationHistoryWorkbook(const QString& name, const QList<RelationEntry>& entries, const QDate& today);

}  // namespace kv
