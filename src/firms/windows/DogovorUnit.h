// The contract journals: "Договоры с клиентами" (TDogovorForm) and
// "Договоры с исполнителями" (TWorkerDogovorForm). For one own firm and one
// contract type they list every counterparty with its contract, if any,
// and create, edit and delete contracts.
#pragma once

#include "firms/Contracts.h"
#include "shell/windows/ChildForm.h"

#include <QHash>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kv {

class TChildWindowHost;

// A filled contract handed to the program's e-mail composer ("Отправить @").
struct ContractMail {
    ContractSide side = ContractSide::Client;
    int counterpartyId = 0;
    int firmId = 0;
    QString file;          // the contract as a PDF, ready to attach
    QString numberText;
};
using ContractMailer = std::function<void(const ContractMail&)>;

// The program's way of sending a contract, kept by the window host; while
// none is set the journals hide "Отправить @".
void SetContractMailer(TChildWindowHost& host, ContractMailer mailer);
ContractMailer FindContractMailer(TChildWindowHost* host);

class TDogovorForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDogovorForm(AppContext& ctx, ContractSide side = ContractSide::Client);

    static TDogovorForm* Open(TChildWindowHost& host, ContractSide side, int counterpartyId = 0, const QString& name = {},
                              QAction* command = nullptr);

    // Only this counterparty when not 0 (Client_ID / Worker_ID).
    int Counterparty_ID = 0;

    QComboBox* CLT_Firm = nullptr;
    QComboBox* ContractType = nullptr;
    QLabel* GridLabel = nullptr;
    QTableWidget* Grid = nullptr;
    // "Найти" (ClientSearch / WorkerSearch) with "далее", shown while it
    // has the focus.
    QLineEdit* Search = nullptr;
    QToolButton* NextSearch = nullptr;
    QPushButton* ActionBtn = nullptr;
    QPushButton* SignedOpenBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    // "Выбрать": shown only when an order window opened the journal.
    QPushButton* SelectBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    // The order window's taking of the chosen contract type (its code);
    // set by the order window that opens the journal.
    std::function<void(int typeCode)> Selected;
    // Shows "Выбрать" for that taker and chooses the type by its code.
    void SelectFor(int typeCode, std::function<void(int typeCode)> taker);
    void SelectBtnClick();
    // Shown in the export button's place while the export runs.
    QProgressBar* PB = nullptr;

    void LoadData();
    void GridClick();
    void ActionBtnClick();
    void EditBtnClick();
    // Fills the contract of the selected line from its blank and shows it
    // (the signed blank first when signedBlank).
    void OpenContract(bool signedBlank);
    void ExportBtnClick();
    // "Отправить @": the selected line's contract as a PDF to the composer.
    void SendBtnClick();
    void DeleteBtnClick();
    // Selects the first line from the top (from below the selected line when
    // next) whose name or number text holds the search text, whatever the
    // case; false when none does.
    bool FindLine(bool next);

    int FirmID() const;
    int TypeCode() const;
    // The key of the selected line's counterparty; 0 when none.
    int CurrentCounterparty() const;
    bool CurrentHasContract() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ContractStore store() const { return ContractStore(ctx(), m_side); }
    bool mayPrint() const;
    // Fills the contract from its blank and shows it.
    void showContract(const Contract& c, bool signedBlank);
    void fillLists();

    ContractSide m_side;
    QList<ContractKind> m_kinds;
    QHash<int, QString> m_users;
};

class TWorkerDogovorForm : public TDogovorForm {
    Q_OBJECT

public:
    explicit TWorkerDogovorForm(AppContext& ctx) : TDogovorForm(ctx, ContractSide::Worker) {}
};

}  // namespace kv
