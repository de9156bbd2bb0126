// "Платежные документы от исполнителя": the wizard in which the documents a
// performer gives one of the own firms are prepared and issued. Pages: the
// firm, the performer, the payer, the contract and accounts, the period, the
// orders and the parameters; the count line under them. Two modes: the
// performer's orders of a period (from the ribbon or the journal's
// selection), or one subcontracted vehicle row of an order. A thin shell over
// WorkerPayDocs.
#pragma once

#include "documents/WorkerPayDocs.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;
class TPDForm;

namespace ui {
class TLinkLabel;
}

class TWorkerPayDocsForm : public TChildForm {
    Q_OBJECT

public:
    QSize sizeHint() const override;
    explicit TWorkerPayDocsForm(AppContext& ctx);
    ~TWorkerPayDocsForm() override;

    // From the ribbon: the performers, the firm's values, the first
    // performer's period.
    static TWorkerPayDocsForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // For orders chosen in the journal: the performer and the firm of the
    // first order, the orders of the same performer and firm ticked.
    static TWorkerPayDocsForm* OpenForOrders(TChildWindowHost& host, const QList<qint64>& orders,
                                             QAction* command = nullptr);
    // For one subcontracted row of an order (single-row mode); owner is
    // told through its slot ReloadWorkerList when documents were made.
    static TWorkerPayDocsForm* OpenForRow(TChildWindowHost& host, int subId, QWidget* owner = nullptr);

    int Sub_ID = 0;
    QPointer<QWidget> OwnerForm;
    // The orders chosen (their IDs as text).
    QStringList OrderList;

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *WorkerSheet = nullptr, *PayFaceSheet = nullptr, *ContractSheet = nullptr,
            *PeriodSheet = nullptr, *OrderSheet = nullptr, *ParamsSheet = nullptr;
    QComboBox* Firm = nullptr;
    QComboBox* Bank = nullptr;
    QLineEdit* SearchField = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QLineEdit* PayFaceSearchField = nullptr;
    ui::TLinkLabel* PayFaceNextSearch = nullptr;
    QTableWidget* PayFaceGrid = nullptr;
    QComboBox* ContractType = nullptr;
    QLabel* ContractNumber = nullptr;
    ui::TLinkLabel* ContractBtn = nullptr;
    QComboBox* WorkerBank = nullptr;
    QLabel* WorkerBankHint = nullptr;
    ui::TLinkLabel* BankBtn = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    QCheckBox* NeedOrderCheck = nullptr;
    QLabel* GridLabel = nullptr;
    QCheckBox* SelectAll = nullptr;
    QTableWidget* Grid = nullptr;

    // The parameters page: per kind (invoice, VAT invoice, act, transfer
    // document) its box, number, postfix, date and copies.
    std::array<QCheckBox*, 4> KindDoc{};
    std::array<QLineEdit*, 4> Number{};
    std::array<QLineEdit*, 4> Postfix{};
    std::array<QDateEdit*, 4> Date{};
    std::array<QLineEdit*, 4> PDCopy{};
    std::array<QPushButton*, 6> EqualBtn{};
    QWidget* FaktActPanel = nullptr;
    QLabel* AccountNumberLabel = nullptr;
    QCheckBox* CommonNumber = nullptr;
    QCheckBox* Literal = nullptr;
    QLineEdit* NDS = nullptr;
    QComboBox* NDSRule = nullptr;
    QCheckBox* WithoutNDS = nullptr;
    QLabel* WithoutNDSPanel = nullptr;
    QCheckBox* OnlyCashless = nullptr;
    QCheckBox* OnlyUnpaid = nullptr;
    QCheckBox* SetPaymentLimit = nullptr;
    QCheckBox* LimitDateOption = nullptr;
    QDateEdit* LimitDate = nullptr;
    QCheckBox* SetClientPayment = nullptr;
    QCheckBox* PayFaceOption = nullptr;
    QCheckBox* Invisible = nullptr;
    ui::TLinkLabel* SettingsBtn = nullptr;

    QLabel* OrderCountLabel = nullptr;
    QLabel* TotalLabel = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void LoadValues();
    void WorkerGridClick();
    void SetParams(int WRK_ID, const QDate& MinDate, const QDate& MaxDate);
    void SetMultiModal();
    void LoadBanks();
    void ContractTypeChange();
    void WorkerBankChange();
    void LoadOrderList();
    void UpdateInfo();
    void CheckNDSRate();
    // Issues the documents by the button's output; true when the wizard
    // closed.
    bool ReportBtnClick(WorkerDocsChoice::Output output);
    // The choices of the window as the issue takes them.
    WorkerDocsChoice Choice() const;
    // The performer (payer) of the current row; 0 when none.
    int CurrentWorker() const;
    int CurrentPayFace() const;
    bool SingleRowMode() const;
    // F1: the window's help page on the product's site.
    void HelpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void FormActivate() override;

private:
    void build();
    QWidget* buildParams();
    void searchGrid(QTableWidget* grid, QLineEdit* field, const QList<int>& columns, bool next, bool fromTop);
    void kindChanged();
    void withoutNdsChanged();
    void commonNumberChanged();
    void literalChanged();
    void updateEqualButtons();
    void focusReportSoon();


    WorkerPayDocs m_logic;
    std::unique_ptr<TPDForm> m_engine;
    int m_firm = 0;
    bool m_loading = false;        // the loading guard: the count line waits
    bool m_infoUpdate = false;     // the contracts were opened from here
    bool m_lastWithoutNds = false;
    bool m_recountNds = false;
    int m_lastNds = 0;
    QMetaObject::Connection m_focusFollow;
};

}  // namespace kv
