// The bank accounts of an own firm, a client or a performer: the main
// account in the owner's own row, further accounts in rows of Банки. One of
// them is the owner's default account, the one documents use: the active
// Банки row marked MainBank, else the main account.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

enum class BankOwner { Firm = 1, Client = 2, Worker = 3 };

// The key of the main account in the lists.
inline constexpr int kMainBankAccount = -1;

struct BankAccount {
    int ID = 0;          // the Банки row; kMainBankAccount for the owner's own account
    QString Title;       // "Основной" for the main account
    QString Account;     // BankAccount / РС / ИспРС
    QString BankName;
    QString CorAccount;
    QString BIK;
};

struct BankListRow {
    int id = 0;
    QString name;
    bool isDefault = false;
};

class BankAccountStore {
public:
    BankAccountStore(AppContext& ctx, BankOwner owner, int ownerId);

    BankOwner owner() const { return m_owner; }
    int ownerId() const { return m_ownerId; }
    // The owner's name (Firm, Организация, Исполнитель).
    QString OwnerName();
    // "Банковские счета фирмы:", "... клиента:", "... исполнителя:".
    QString ListLabel() const;

    // The main account first (named by the bank of the owner's row, or
    // "Основной"), then the active accounts by name; the default one marked.
    QList<BankListRow> List();
    std::optional<BankAccount> Load(int id);
    // Whether the signed-in user may change the owner's accounts: the right
    // to edit the owner (ACCESS_CONTROL_FIRM, ACCESS_EDITOR_CLT_EDIT,
    // ACCESS_EDITOR_WRK_EDIT), and for a verified performer the right to
    // edit verified performers while "Предпроверка перевозчиков" is on.
    bool Editable();

    // Stores a new account (ID 0; its key then set), a stored one, or the
    // main account (its name is not stored). The name and the account number
    // are required; the name is unique among the owner's active accounts.
    // With the main account as its card read it, only the fields changed
    // since are written: the others stay as another window stored them.
    Refusal Save(BankAccount& a, const std::optional<BankAccount>& read = std::nullopt);
    // Makes the account the default one; the main account clears the mark.
    Refusal SetDefault(int id);
    // Makes the account inactive; the main account cannot be deleted.
    Refusal Delete(int id);

private:
    QString ownerTable() const;
    QString ownerKey() const;       // Firm_ID, Client_ID, Worker_ID
    QStringList mainColumns() const; // account, bank, correspondent account, BIK
    QString ownerNameColumn() const;
    QString accountName(int id);
    // Refused when the owner, or the owner's account id (an active one; none
    // for the main account), was deleted on another workstation meanwhile;
    // both held until the transaction ends.
    Refusal gone(db::Database& db, int id);

    AppContext& m_ctx;
    BankOwner m_owner;
    int m_ownerId;
};

}  // namespace kv
