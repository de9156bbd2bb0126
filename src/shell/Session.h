// The signed-in user's session: who works and what data they may see.
#pragma once

#include <QString>

namespace kv {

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
    // The workstation the sign-in wrote into the session mark
    // (Пользователи.PC); the mark is this run's only while it still names it.
    QString WorkstationID;
};

}  // namespace kv
