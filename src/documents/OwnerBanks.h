// The bank accounts a document may name for an own firm, a client or a
// performer: the owner's own account first (titled by the bank of its row,
// or "Основной"), then its active accounts in Банки by name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

namespace db {
class Database;
}

struct OwnerBanks {
    QStringList titles;
    QList<int> ids;    // 0 for the owner's own account
    int current = 0;   // the account marked MainBank, else 0
};

enum class BankListOwner { Firm, Client, Worker };

// No owner (ID 0) has only its own account.
OwnerBanks ReadOwnerBanks(db::Database& db, BankListOwner owner, int ownerId);

}  // namespace kv
