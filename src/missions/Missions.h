// Missions: a task one user (its creator, "От кого") sets another (its
// addressee, "Кому"), with an optional deadline, a work group of users who
// follow it, attached files and a feed of messages and events.
//
// MissionStore is the one writer of the mission tables (MISSION,
// MISSION_WORKGROUP, MISSION_ACTIONS, MISSION_ATTACHMENT,
// MISSION_ACTION_ATTACHMENT): the card's creation, save and status commands,
// the journal's read marks and the feed's messages all go through it.
// Every command reads the mission again and is refused when the user may not
// run it on the mission as it is now, or when the mission does not concern
// the user (creator, addressee or work-group member).
//
// Files lie in one folder per mission (its ID) and one per feed entry, on the
// local disk (Поручения/, Действия/ of the data folder) or on the FTP file
// store of a server installation (/kv-mission/, /kv-actions/). A file is put
// before its row is committed, and the rows of a save are written only when
// every new file was stored; a file taken off a mission leaves the store.
#pragma once

#include "shell/Catalogue.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace kv {

class AppContext;
class CounterpartyFileStore;
struct Rights;

namespace mission {

enum Status { New = 1, Accepted = 2, Discarded = 3, Finished = 5, Archived = 7 };
enum class Command { Accept, Discard, Finish, Shelve, Return };

constexpr int kTitleLength = 255;
constexpr int kFileNameLength = 255;

// "Новое поручение", "Исполняемое поручение" (the creator) or "Текущее
// поручение"...
QString StatusCaption(int status, bool viewerIsCreator);
// The entry of the search's status list: "Новое", "Принятое"...
QString StatusName(int status);
// Whether the user (creator and/or addressee of the mission) may run the
// command on a mission in that status, with his rights.
bool MayRun(Command c, int status, bool creator, bool worker, const Rights& rights);
// Whether the command is offered but disabled (the addressee's "Отклонить"
// without the right to discard).
bool ShownDisabled(Command c, int status, bool creator, bool worker, const Rights& rights);
// The status a command leads to.
int StatusAfter(Command c);
// The event the command writes into the feed (without its leading space).
QString EventText(Command c);
// The question asked before the command; empty title for none ("Принять").
QPair<QString, QString> Question(Command c);

// Overdue: a deadline set and passed.
bool Overdue(const QDateTime& deadline, const QDateTime& now);
// "Осталось: ..." or "Время выполнения истекло." (HTML) of the countdown.
QString Countdown(const QDateTime& deadline, const QDateTime& now);
// The feed's date: "Сегодня 14:05", "Вчера 09:10", or "05 ноября".
QString FeedDate(const QDateTime& at, const QDate& today);

}  // namespace mission

struct MissionFile {
    QString name;
    // A file waiting for the save: where the user picked it; "" when stored.
    QString source;
    bool pending() const { return !source.isEmpty(); }
};

struct MissionUser {
    int id = 0;
    QString name;
    friend bool operator==(const MissionUser&, const MissionUser&) = default;
};

struct Mission {
    int id = 0;
    QString title;
    QString description;
    int workerId = 0;
    int creatorId = 0;
    QString workerName;
    QString creatorName;
    QDateTime deadline;  // invalid: none
    QDateTime created, accepted, discarded, finished, shelved;
    int status = mission::New;
    QList<MissionUser> workGroup;  // the active members, by name
    QList<MissionFile> files;
};

// What the user card shows: the full name, the rights profile and the
// department ("—" when none).
struct UserCardData {
    QString name;
    QString profile;
    QString department;
};

struct FeedEntry {
    int id = 0;
    int userId = 0;
    QString author;
    QDateTime at;
    QString text;   // an event begins with one space
    bool event() const { return text.startsWith(u' '); }
    QStringList files;
};

class MissionStore {
public:
    explicit MissionStore(AppContext& ctx);
    // With the file stores of missions and of feed entries given (tests).
    MissionStore(AppContext& ctx, std::unique_ptr<CounterpartyFileStore> missionFiles,
                 std::unique_ptr<CounterpartyFileStore> actionFiles);
    ~MissionStore();

    int userId() const;

    // The mission as stored; refused when there is none or when it does not
    // concern the signed-in user.
    Refusal Load(int id, Mission* m);
    // The title, the addressee and a changed deadline ("Ошибка заполнения").
    // A deadline is checked only when it is new or changed, so that an
    // overdue mission can still be saved.
    Refusal Validate(const Mission& m, const QDateTime& loadedDeadline) const;
    // A new mission of the signed-in user with its work group and files; one
    // addressed to himself is accepted at once. Sets m->id.
    Refusal Create(Mission* m);
    // Saves what the viewer may change: the creator the title, description,
    // addressee and deadline; creator and addressee the work group (a member
    // added or taken out meanwhile from another card stays so); the
    // creator the files: those attached on the card come, those taken off
    // its list (as loaded) go, and one attached meanwhile from another card
    // stays. The changes go into the feed as events.
    Refusal Save(const Mission& m, const Mission& loaded);
    // A status command; refused when the user may not run it now.
    Refusal Run(int id, mission::Command c);

    // The local path of a stored file of the mission, fetched from the FTP
    // store in server mode; "" after a message when it could not be had.
    QString FetchMissionFile(int id, const QString& name);
    QString FetchActionFile(int actionId, const QString& name);

    // The feed, newest first by key.
    int PostCount(int id);
    QList<FeedEntry> Page(int id, int pageSize, int page);
    // A message of the signed-in user with its files; refused when empty,
    // when the mission takes no messages, or when a file could not be stored
    // (nothing is written then).
    Refusal Post(int id, const QString& text, const QStringList& sources);

    // Read marks of the signed-in user.
    bool IsUnread(int id, bool fromMe);
    void MarkRead(int id);
    void MarkUnread(int id);
    void RemindWorker(int id);
    void RemindCreator(int id);

    UserCardData UserCard(int userId);

    // The active users, by name.
    QList<MissionUser> ActiveUsers(const QList<int>& only = {}, bool restrict = false);

private:
    void addEvent(int id, const QString& text);
    void notify(int id);
    bool concerns(int id);
    QString userName(int id);
    // Puts the files into the store's folder; false after taking back what
    // was put. A file put over a stored one of the same name (replacing) is
    // not taken back: the stored one is gone by then.
    bool putFiles(CounterpartyFileStore& store, const QString& folder, const QList<MissionFile>& files,
                  const QSet<QString>& replacing = {});

    AppContext& m_ctx;
    std::unique_ptr<CounterpartyFileStore> m_missionFiles;
    std::unique_ptr<CounterpartyFileStore> m_actionFiles;
};

}  // namespace kv
