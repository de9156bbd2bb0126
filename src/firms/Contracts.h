// Service contracts with clients (Договоры) and performers (ИспДоговоры):
// one per counterparty, own firm and contract type, numbered per firm and
// type (from the start of each year while ContractYearNum is on).
//
// The type is stored by its place in the list of kinds plus one: 1 for the
// main contract ("Основной"), 2 and on for the kinds the users define (SMS
// rows with ServiceAddress "CONTR_BLANK", in ID order). Stored contracts and
// the orders' contract types hold these codes.
//
// A number is checked and stored in one transaction that holds the firm's
// row, so that two workstations never store the same number.
#pragma once

#include "shell/Catalogue.h"
#include "shell/Session.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace db {
class Database;
}

enum class ContractSide { Client = 1, Worker = 2 };

inline constexpr int kMainContractType = 1;

struct ContractKind {
    int code = kMainContractType;
    QString name;
    QString blank;        // the blank's base name ("Договор_Клт")
};

struct Contract {
    int ID = 0;
    int CounterpartyID = 0;  // Клиент_ID / Исп_ID
    int FirmID = 0;
    int Type = kMainContractType;
    int Number = 0;
    QString Literal;
    QDate Date;
    QDate Expiration;        // null: no end
    bool Scan = false;
    QDate ScanDate;
    bool Sent = false;
    QDate SentDate;
    bool Orig = false;
    QDate OrigDate;
    int UserID = 0;          // the manager, as the picker gave it
    QString Comment;

    // The literal when there is one, else the number.
    QString NumberText() const;
};

// "Основной", then the users' kinds by their row's ID; each kind's code
// is its place in the list plus one.
QList<ContractKind> ContractKinds(db::Database& db, ContractSide side);

// Stores a new contract (ID 0; its key then set) or a stored one. An empty
// number, or a number or literal another contract of the firm and type
// holds (in the year of the contract's date when yearBasis), is refused
// and nothing is stored. Logged as the session's user.
Refusal SaveContract(db::Database& db, const Session& session, ContractSide side, Contract& c, bool yearBasis,
                     const QString& counterpartyName);

class ContractStore {
public:
    ContractStore(AppContext& ctx, ContractSide side);

    // The largest number of the firm and type (in the date's year while
    // ContractYearNum is on) plus 1.
    int ProposeNumber(int firmId, int type, const QDate& date);
    std::optional<Contract> Find(int counterpartyId, int firmId, int type);
    QList<Contract> List(int firmId, int type);
    Refusal Save(Contract& c, const QString& counterpartyName);
    Refusal Delete(int counterpartyId, int firmId, int type, const QString& counterpartyName);

    // The active counterparties by name (the clients within the user's
    // scope); only onlyId when it is given.
    QList<QPair<int, QString>> Counterparties(int onlyId = 0);
    // The full names of the users by ID, active or not.
    QHash<int, QString> UserNames();

    bool MayCreate() const;
    bool MayEdit() const;
    bool MayDelete() const;
    bool MayMarkPaper() const;

private:
    AppContext& m_ctx;
    ContractSide m_side;
};

}  // namespace kv
