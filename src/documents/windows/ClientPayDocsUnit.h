// "Платежные документы": the client's invoices, VAT invoices, acts and
// transfer documents of a firm over a period or over orders ticked by hand,
// with the running count of the orders the choice covers. A thin shell over
// ClientPayDocs. Opened from the ribbon (the whole package or one kind) and
// from the orders journal's selected orders.
#pragma once

#include "documents/ClientPayDocs.h"
#include "documents/FirmDocuments.h"
#include "shell/windows/ChildForm.h"

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TSearchGrid;
}  // namespace ui

class TClientPayDocsForm : public TChildForm {
    Q_OBJECT

public:
    explicit TClientPayDocsForm(AppContext& ctx);

    // The whole package ("Платежные документы").
    static TClientPayDocsForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // One kind (1 invoice ... 4 transfer document) without the remembered
    // kind boxes.
    static TClientPayDocsForm* OpenKind(TChildWindowHost& host, int kind, QAction* command = nullptr);
    // The orders of a package chosen in the journal.
    static TClientPayDocsForm* OpenForOrders(TChildWindowHost& host, const PayDocsPackage& package,
                                             QAction* command = nullptr);

    // The direct mode: one amount of an order between own firms, of the
    // journal's orders between them, or of an expense of an order, from the
    // firm to the client the opener found (the user may change both).
    static TClientPayDocsForm* OpenDirect(TChildWindowHost& host, const DirectDocuments& direct,
                                          QAction* command = nullptr);

    // Opens an order's documents when the user asks to see them.
    std::function<void(int)> OpenOrderDocuments;

    bool NeedSaveLastSelection = true;
    // The orders ticked by hand (the opener's choice, then the user's).
    QList<int> OrderList;

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;
    QWidget* ClientSheet = nullptr;
    QWidget* PayFaceSheet = nullptr;
    QWidget* ContractSheet = nullptr;
    QWidget* PeriodSheet = nullptr;
    QWidget* OrderSheet = nullptr;
    QWidget* ParamsSheet = nullptr;
    QComboBox* Firm = nullptr;
    QComboBox* Bank = nullptr;
    ui::TSearchGrid* ClientGrid = nullptr;
    ui::TSearchGrid* PayFaceGrid = nullptr;
    QComboBox* ContractType = nullptr;
    QLabel* ContractNumber = nullptr;
    ui::TLinkLabel* ContractBtn = nullptr;
    QComboBox* ClientBank = nullptr;
    ui::TLinkLabel* ClientBankHint = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    QCheckBox* NeedOrderCheck = nullptr;
    QTableWidget* Grid = nullptr;
    QCheckBox* SelectAll = nullptr;

    // Per kind: 0 invoice, 1 VAT invoice, 2 act, 3 transfer document.
    std::array<QCheckBox*, 4> KindDoc{};
    std::array<QLineEdit*, 4> Number{};
    std::array<QLineEdit*, 4> Postfix{};
    std::array<QDateEdit*, 4> Date{};
    std::array<QCheckBox*, 4> DetailDoc{};
    std::array<QLineEdit*, 4> PDCopy{};
    std::array<QToolButton*, 6> EqualBtn{};
    QLabel* AccountNumberLabel = nullptr;
    QWidget* FaktActPanel = nullptr;
    QCheckBox* CommonNumber = nullptr;
    QLineEdit* NDS = nullptr;
    QComboBox* NDSRule = nullptr;
    QCheckBox* WithoutNDS = nullptr;
    QLabel* WithoutNDSPanel = nullptr;
    QCheckBox* SetClientPayment = nullptr;
    QCheckBox* UseDetails = nullptr;
    QCheckBox* TarifMode = nullptr;
    QCheckBox* PayFaceOption = nullptr;
    QCheckBox* Invisible = nullptr;
    QCheckBox* OnlyCashless = nullptr;
    QCheckBox* OnlyUnpaid = nullptr;
    QCheckBox* SetPaymentLimit = nullptr;
    QCheckBox* LimitDateOption = nullptr;
    QDateEdit* LimitDate = nullptr;
    ui::TLinkLabel* SettingsBtn = nullptr;

    QLabel* OrderCountLabel = nullptr;
    QLabel* TotalLabel = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* SignedReportBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QWidget* CopyPanel = nullptr;
    // Moves the focus to "Сформировать" once a firm, account, VAT rule or
    // contract was chosen.
    QTimer* Timer = nullptr;

    void LoadData();
    // Into the direct mode: no period, no order page, no order options.
    void GetDirectMode();
    bool DirectMode = false;
    // The amount and its order or expense in the direct mode.
    DirectDocuments Direct;
    void LoadValues();
    void LoadOrderList();
    // Selects the client and, with the opener's orders, the period.
    void SetParams(int clientId, const QDate& minDate, const QDate& maxDate);
    // The reaction to a client choice; byUser presets the period.
    void ClientGridClick(bool byUser);
    // The running count under the pages.
    void UpdateInfo();
    // The client's contracts, in their window; the count runs again when
    // this window is active again.
    void ContractBtnClick();
    // The four issue commands.
    bool ReportBtnClick(PayDocsIssue::Output output);

    int FirmID() const { return m_firmId; }
    int ClientID() const;
    PayDocsSelection Selection() const;

protected:
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    QWidget* buildParams();
    void kindClicked(int kind);
    void commonNumberClicked();
    void contractChanged();
    void clientBankChanged();
    void checkNdsRate();
    void readRemembered();
    void writeRemembered();
    void setKindVisible(int kind, bool on);
    void periodChanged();
    void orderTicked(int row);
    // "Отправить @", F1 and the focus timer.
    void buildSending();
    void sendIssued(const PayDocsIssueResult& result);

    ClientPayDocs m_docs;
    int m_firmId = 0;
    QList<int> m_clientBankIds;
    QList<int> m_bankIds;
    bool m_infoUpdate = false;  // the contracts window was opened from here
    std::optional<bool> m_recount;  // "НДС_Пересчет" when the setting exists
    bool m_loading = false;  // the loading gate: no count meanwhile
    int m_countRun = 0;      // counts the counts: one run within another
    int m_chosenBySelection = 0;  // the client the last selection change chose
};

}  // namespace kv
