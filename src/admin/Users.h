// The user accounts (Пользователи): who signs in, with which rights profile,
// in which department, with which colour of orders, which limits on the
// orders, clients and firms seen, contacts and the address for
// notifications. Accounts are never deleted, only deactivated.
//
// Passwords are kept only as the sign-in's slow salted hashes: a card never
// reads one back, and a new password is typed twice. Every command needs the
// right ACCESS_CONTROL_USER and is refused without it; no change may leave
// the database without an active user who may keep the accounts, and no one
// deactivates himself.
#pragma once

#include "platform/db/Money.h"
#include "shell/Catalogue.h"
#include "shell/ColorScheme.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// The longest password the card takes (a format: the column keeps its hash).
inline constexpr int kUserPasswordLength = 12;

struct UserCard {
    int ID = 0;  // 0 for a new user
    QString FullName;
    QString Login;
    int Status_ID = 0;      // the rights profile; 0 when none is chosen
    QString StatusName;     // its name ("" when the profile is gone)
    TColor Color = clWhite;
    int DepartmentID = 0;   // 0 for none, or a department no longer active
    bool OnlyOwnOrders = false;
    bool OwnClientOrders = false;
    bool OnlyOwnClients = false;
    bool PreorderLimit = false;
    bool HideContacts = false;
    // The comma lists (IDs joined by "," without spaces); "" for no limit.
    QString UserGroup;
    QString ClientGroup;
    QString UserFirmList;
    QString ClientLimit;
    Money SumMonLimit;
    QString UserContact;
    QString UserMail;
    bool StopMail = false;
    bool HasPassword = false;  // read only: a password is stored
};

// One row of the user list.
struct UserRow {
    int ID = 0;
    QString FullName;
    QString StatusName;
    bool SignedIn = false;  // ST is 1
};

// Which field a refusal of the card is about, so that the card shows it.
enum class UserField { None, FullName, Login, Password, Status, Mail };

struct UserSaveResult {
    Refusal refusal;
    UserField field = UserField::None;
};

struct NamedId {
    int ID = 0;
    QString Name;
};

class UserStore {
public:
    explicit UserStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active users by name, each with its profile's name.
    QList<UserRow> List();
    // The user's card (also when its profile is gone); nothing when there
    // is no such user.
    std::optional<UserCard> Load(int id);
    // The rights profiles and the active departments by name.
    QList<NamedId> Profiles();
    QList<NamedId> Departments();

    // Checks and stores the card: a new user is inserted (active), a stored
    // one updated. password and confirmation: typed in the card; for a
    // stored user an empty password keeps the one stored. mailRequired: the
    // option that makes the e-mail address a required field. The card's ID
    // is set for a new user.
    UserSaveResult Save(UserCard& card, const QString& password, const QString& confirmation, bool mailRequired);
    // Deactivates the user (after the question of the list).
    Refusal Deactivate(int id);

    // "Ошибка сохранения" when the user is deactivated or gone: another
    // workstation deleted it while its card or its salary settings were
    // open here. Locks the row until the transaction ends.
    static Refusal GoneOrInactive(db::Database& db, int id);

    // The text the list shows for a user and writes to the log on
    // deactivation: "<name> — <profile>".
    static QString RowText(const UserRow& row);

private:
    AppContext& m_ctx;
};

}  // namespace kv
