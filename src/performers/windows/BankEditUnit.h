// The card of one bank account: its name, number, bank, correspondent
// account and bank code ("Заполнить" fills the bank by its code). The main
// account keeps the name "Основной", which cannot be changed.
#pragma once

#include "performers/BankAccounts.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TBankEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TBankEditForm(AppContext& ctx);

    // A new account of the owner (id 0), a stored one, or the main account
    // (kMainBankAccount); nullptr when the account is not there.
    static TBankEditForm* Open(TChildWindowHost& host, BankOwner owner, int ownerId, int id,
                               const QString& baseName = QStringLiteral("BankEditForm"));

    QLineEdit* Title = nullptr;
    QLineEdit* BankAccount = nullptr;
    QLineEdit* BankName = nullptr;
    QLineEdit* CorAccount = nullptr;
    QLineEdit* BIK = nullptr;
    ui::TLinkLabel* BIKFillBtn = nullptr;

    void LoadCard(BankOwner owner, int ownerId, const kv::BankAccount& a, bool stored);
    // asked: by "Заполнить" (a failure is told); otherwise by the typing.
    void BIKFillClick(bool asked = true);

protected:
    Refusal Store() override;

private:
    BankOwner m_owner = BankOwner::Worker;
    int m_ownerId = 0;
    // The main account as the card read it; the save writes only the
    // fields changed since.
    std::optional<kv::BankAccount> m_read;
};

}  // namespace kv
