// The folders of the missions journal: missions set for the user, those of
// his work groups, those he set, the archive; each with the count of the
// missions unread for him, and the rows the journal lists.
#pragma once

#include "platform/db/SqlCondition.h"
#include "shell/Catalogue.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace mission {

struct Folder {
    int code = 0;         // 1..10; 0 the search's results
    const char* anchor;   // "ControlToMe"
    const char* link;     // "Для исполнения"
    const char* header;   // "<b>Поручения мне</b> — Для исполнения"
    bool fromMe = false;  // which mark makes a row bold
    const char* empty;    // "Нет поручений для исполнения"
};

// The ten folders, in the order of their links.
const QList<Folder>& Folders();
const Folder* FolderByCode(int code);

struct ListedMission {
    int id = 0;
    QString title;
    QString creator;   // short names
    QString worker;
    QDateTime created;
    QDateTime deadline;
    bool unread = false;
    bool overdue = false;
};

// The criteria of the mission search; each used when set.
struct SearchCriteria {
    QString phrase;  // in the title or the description
    bool useCreator = false;
    int creatorId = 0;
    bool useWorker = false;
    int workerId = 0;
    bool useStatus = false;
    int status = 1;
    // The days of the moments (invalid: not used).
    QDate created, finishNeed, accepted, discarded, finished, shelved;
};

// The condition of the criteria, its values bound; refused ("Ошибка") for a
// creator or addressee ticked and not chosen, and for no criterion at all.
Refusal BuildSearch(const SearchCriteria& c, BoundSql* condition);

class FolderReader {
public:
    explicit FolderReader(AppContext& ctx) : m_ctx(ctx) {}
    // The unread missions of each folder, 1..10 at 0..9, in one statement.
    QList<int> Unread();
    // The folder's missions, newest first.
    QList<ListedMission> List(int code);
    // The missions that concern the user and meet the condition; fromMe
    // chooses the mark that makes a row bold.
    QList<ListedMission> Search(const BoundSql& condition, bool fromMe);

private:
    QList<ListedMission> read(const QString& where, const BoundSql* extra, bool fromMe);
    AppContext& m_ctx;
};

}  // namespace mission
}  // namespace kv
