// The client filter "Фильтр клиентов": conditions on the clients by
// category, reputation (blocked or not), manager and pay type, for the
// client list (mode 1), the 1C exchange (mode 2) and the CRM window (mode
// 3). The owner keeps the state and the captions chosen and hands them back
// when the dialog opens again; the condition is bound, never text.
#pragma once

#include "platform/db/SqlCondition.h"

#include <QString>

namespace kv {

namespace db {
class Dialect;
}

struct ClientFilterState {
    bool groupOn = false;
    QString group;            // a category's name
    bool reputationOn = false;
    int reputation = -1;      // 0 "Белый список", 1 "Черный список", -1 none chosen
    bool managerOn = false;
    int managerId = 0;        // -1 "(всем)", else the user's ID; 0 none chosen
    QString managerName;      // the caption chosen
    bool payTypeOn = false;
    int payTypeIndex = -1;    // index in the pay-type list
    QString payTypeName;

    // The captions the owner remembers (ClientGroupName, ClientListName,
    // ClientManagerName, ClientPayTypeItem): "" for a condition not applied.
    QString groupCaption() const;
    QString reputationCaption() const;
    QString managerCaption() const { return managerOn ? managerName : QString(); }
    QString payTypeCaption() const { return payTypeOn ? payTypeName : QString(); }

    // Each ticked condition whose list shows a choice (the reputation box
    // needs only its tick); empty when none applies.
    SqlCondition condition(const db::Dialect& dialect) const;
    bool empty() const;
};

inline const QString kWhiteList = QStringLiteral("Белый список");
inline const QString kBlackList = QStringLiteral("Черный список");

}  // namespace kv
