// "Банковские счета": the accounts of an own firm, a client or a
// performer, the main account first; the default one in bold. Creates and
// edits accounts through their card, makes one the default and deletes
// further accounts.
#pragma once

#include "performers/BankAccounts.h"
#include "shell/windows/CatalogueForms.h"

class QPushButton;

namespace kv {

class TChildWindowHost;

class TBankManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TBankManagerForm(AppContext& ctx);

    // Opens the list of the owner's accounts, captioned "Банковские счета — "
    // and the owner's name.
    static TBankManagerForm* Open(TChildWindowHost& host, BankOwner owner, int ownerId, const QString& ownerName,
                                  const QString& baseName = QStringLiteral("BankManagerForm"));

    QPushButton* DefaultBtn = nullptr;
    void SetOwner(BankOwner owner, int ownerId);
    void DefaultBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    BankOwner m_owner = BankOwner::Worker;
    int m_ownerId = 0;
};

}  // namespace kv
