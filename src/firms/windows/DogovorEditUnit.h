// The card of one contract with a client (TDogovorEditForm) or a performer
// (TWorkerDogovorEditForm), opened by the contract journals to create or
// edit the contract of a counterparty, own firm and type.
#pragma once

#include "firms/Contracts.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

namespace ui {
class TNumberEdit;
}

class TChildWindowHost;

class TDogovorEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDogovorEditForm(AppContext& ctx, ContractSide side = ContractSide::Client);

    // A new contract (c.ID 0) or a stored one.
    static TDogovorEditForm* Open(TChildWindowHost& host, ContractSide side, const Contract& c, const QString& counterparty);

    ui::TNumberEdit* Number = nullptr;
    QDateEdit* DogovorDate = nullptr;
    QCheckBox* Expiration = nullptr;
    QDateEdit* ExpirationDate = nullptr;
    QLineEdit* Literal = nullptr;
    QCheckBox* Scan = nullptr;
    QDateEdit* ScanDate = nullptr;
    QCheckBox* Sent = nullptr;
    QDateEdit* SentDate = nullptr;
    QCheckBox* Orig = nullptr;
    QDateEdit* OrigDate = nullptr;
    QLineEdit* Comment = nullptr;
    QLabel* ManagerNameLabel = nullptr;
    QPushButton* DocumentBtn = nullptr;
    QPushButton* ManagerChangeBtn = nullptr;  // "Менеджер", with ACCESS_MANAGER_EDIT
    QCheckBox* OpenOption = nullptr;  // a new contract opens filled from its blank
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Told after a save (the journal reloads).
    std::function<void(const Contract&)> Stored;

    void LoadCard(const Contract& c, const QString& counterparty, const QString& managerName);
    void OKBtnClick();
    ContractSide Side() const { return m_side; }

    void DocumentBtnClick();
    void ManagerChangeBtnClick();
    // The manager the card stores (as the picker gave it).
    int ManagerID() const { return m_contract.UserID; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ContractSide m_side;
    Contract m_contract;
    QString m_counterparty;
};

class TWorkerDogovorEditForm : public TDogovorEditForm {
    Q_OBJECT

public:
    explicit TWorkerDogovorEditForm(AppContext& ctx) : TDogovorEditForm(ctx, ContractSide::Worker) {}
};

}  // namespace kv
