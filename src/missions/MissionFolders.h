// The folders of the missions journal: missions set for the user, those of
// his work groups, those he set, the archive; each with the count of the
// missions unread for him, and the rows the journal lists.
#pragma once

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

// A search of missions that concern the user (see MissionSearch).
struct SearchCondition {
    QString sql;               // "and ..." with the markers below
    QList<QPair<QString, QVariant>> values;
};

class FolderReader {
public:
    explicit FolderReader(AppContext& ctx) : m_ctx(ctx) {}
    // The unread missions of the folder.
    int Unread(int code);
    // The folder's missions, newest first.
    QList<ListedMission> List(int code);
    // The missions that concern the user and meet the condition; fromMe
    // chooses the mark that makes a row bold.
    QList<ListedMission> Search(const SearchCondition& condition, bool fromMe);

private:
    QList<ListedMission> read(const QString& where, const SearchCondition* extra, bool fromMe, bool overdueOnly);
    AppContext& m_ctx;
};

}  // namespace mission
}  // namespace kv
