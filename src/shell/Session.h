// The signed-in user's session: who works and what data they may see.
#pragma once

#include <QString>

namespace kv {

// The data-scope limits as the user's row of Пользователи holds them: lists
// of IDs as text, and flags.
struct UserScopeSource {
    int userId = 0;
    QString userGroup;    // user IDs whose orders the user sees
    bool onlyOwnOrders = false;
    bool ownClientOrders = false;
    QString clientGroup;  // manager IDs whose clients the user sees
    bool onlyOwnClients = false;
    QString firmList;     // own-firm IDs
    QString clientLimit;  // client IDs
};

struct Session {
    int UserID = 0;
    int Status_ID = 0;
    QString UserLogin;
    QString UserFullName;
    double SumMonLimit = 0;    // monthly revenue limit; 0 = none
    QString UserGroup;         // orders condition, begins with "and"
    QString UserCond;          // clients condition, begins with "and"
    QString UserFirmList;      // comma list of own-firm IDs
    bool PreorderLimit = false;
    bool HideContacts = false;
    // The limits the conditions above were made of, as read at sign-in: a
    // limit changed later reaches the user at the next sign-in, in every
    // list and command alike.
    UserScopeSource Limits;
    // The workstation the sign-in wrote into the session mark
    // (Пользователи.PC); the mark is this run's only while it still names it.
    QString WorkstationID;
};

}  // namespace kv
