// The cargo insurance claim ("анкета"): filled in by hand or from an order,
// checked, stored, and sent to the insurer, who may confirm it at once; a
// claim the insurer holds is shown read-only, a confirmed one with its
// policy page and "PDF полис". Opened by the claim journal ("Добавить", a
// double click), by "Страхование груза  →  Совкомбанк" of the orders journal
// and the order window, and by the claim link of the order's insurance page.
#pragma once

#include "insurance/InsurerWire.h"
#include "insurance/Policies.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kv {

namespace ui {
class TLinkLabel;
class TMoneyEdit;
}

class TInsuranceEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TInsuranceEditForm(AppContext& ctx);
    ~TInsuranceEditForm() override;

    // A new claim without an order, of the firm.
    static TInsuranceEditForm* OpenNew(TChildWindowHost& host, const QString& firm, QWidget* owner);
    // A stored claim; orderNumber "" for a claim without an order.
    static TInsuranceEditForm* OpenStored(TChildWindowHost& host, int id, const QString& orderNumber, QWidget* owner,
                                          const QString& baseName = QStringLiteral("InsuranceEditForm"));
    // A new claim of the order.
    static TInsuranceEditForm* OpenForOrder(TChildWindowHost& host, int orderId, const QString& firm,
                                            const QString& orderNumber);

    QPointer<QWidget> OwnerForm;
    int Order_ID = 0;
    int ID = 0;
    int Client_ID = 0;
    int OkTag = 0;  // 1 once stored

    QTabWidget* Pages = nullptr;
    // Условия
    QComboBox* Firm = nullptr;
    QComboBox* Contract = nullptr;
    QComboBox* Product = nullptr;
    QComboBox* Currency = nullptr;
    ui::TMoneyEdit* CargoCost = nullptr;
    QLineEdit* CargoName = nullptr;
    QCheckBox* OneHundredTen = nullptr;
    QLineEdit* Status = nullptr;
    QPlainTextEdit* AddInfo = nullptr;
    QTableWidget* Risks = nullptr;
    // Перевозка
    QLineEdit* CargoSender = nullptr;
    QLineEdit* CargoReceiver = nullptr;
    QLineEdit* DeparturePoint = nullptr;
    QLineEdit* ArrivalPoint = nullptr;
    QDateEdit* StartDate = nullptr;
    QDateEdit* EndDate = nullptr;
    QTableWidget* Transport = nullptr;
    QTableWidget* Drivers = nullptr;
    ui::TLinkLabel* TransportMoreBtn = nullptr;
    ui::TLinkLabel* DriversMoreBtn = nullptr;
    // Прочее
    QLineEdit* ContainerNumber = nullptr;
    QCheckBox* KindAuto = nullptr;
    QCheckBox* KindAir = nullptr;
    QCheckBox* KindTrain = nullptr;
    QCheckBox* KindSea = nullptr;
    QCheckBox* KindCourier = nullptr;
    QLineEdit* ShipName = nullptr;
    QLineEdit* ShipYear = nullptr;
    QLineEdit* OperatorName = nullptr;
    QLineEdit* TransDocNumber = nullptr;
    QDateEdit* TransDocDate = nullptr;
    QLineEdit* WaybillNumber = nullptr;
    QDateEdit* WaybillDate = nullptr;
    QCheckBox* NoWaybillDate = nullptr;
    QLineEdit* Forwarder = nullptr;
    QTableWidget* Recipients = nullptr;
    QPushButton* AddRecipientBtn = nullptr;
    QPushButton* EditRecipientBtn = nullptr;
    QPushButton* DelRecipientBtn = nullptr;
    ui::TLinkLabel* ClientMailBtn = nullptr;
    QCheckBox* SendCopy = nullptr;
    // Полис
    QWidget* PolicyPage = nullptr;
    QLineEdit* PolicyNumber = nullptr;
    QLineEdit* PolicyDate = nullptr;
    QPlainTextEdit* PolicyConditions = nullptr;
    QPlainTextEdit* PolicyRisks = nullptr;
    QLineEdit* PolicySum = nullptr;
    QLineEdit* PolicyPremium = nullptr;
    QLineEdit* PolicyRate = nullptr;
    QLineEdit* PolicyFranchise = nullptr;
    // Buttons
    QPushButton* SendBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* PdfBtn = nullptr;
    ui::TLinkLabel* ManualBtn = nullptr;
    ui::TLinkLabel* SettingsBtn = nullptr;

    // The recipient's address asked for (title, current); nothing when
    // cancelled. The program's input box unless replaced (tests).
    std::function<std::optional<QString>(const QString& title, const QString& current)> AskEmail;

    // The firm's contracts (and its access code).
    void LoadData();
    void LoadOrder(int orderId);
    void LoadPolicy();
    void ContractChange();
    void InsertTransport(const insurance::Vehicle& v);
    void InsertDriver(const insurance::Driver& d);
    // The fleet's vehicle (with its trailer) and driver of the keys; the
    // row that stands for none adds nothing.
    void InsertTransport(int autoId, int trailerId);
    void InsertDriver(int driverId);
    // "Добавить" of the two lists: the vehicle picker and the driver picker
    // ("SelectClaimTransportForm", "SelectClaimDriverForm" and the window's
    // number), which hand the choice back; they close with this window.
    void AddTransport();
    void AddDriver();
    void RemoveTransport();
    void RemoveDriver();
    void AddRecipient();
    void EditRecipient();
    void DeleteRecipient();
    void AddClientMail();
    // "Записать" (send false) and "Отправить" (send true).
    void OKBtnClick(bool send);
    void PdfBtnClick();
    void OpenSettings();
    bool ReadOnly() const { return m_readOnly; }
    QString CurPin() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildTermsPage(QWidget* page);
    void buildCarriagePage(QWidget* page);
    void buildOtherPage(QWidget* page);
    void buildPolicyPage(QWidget* page);
    void applyKinds();
    void applyColors();
    void setReadOnly();
    bool check();
    insurance::Claim claim() const;
    insurance::Policy policy() const;
    void addRecipient(const QString& email);
    void refreshOthers(const QString& status);

    // What the insurer listed for the firm and its contract.
    struct Lists {
        QList<insurance::Contract> contracts;
        QString pin;
        bool autoAccept = false;
        bool oneHundredTenEnabled = false;
    };
    std::unique_ptr<Lists> m_lists;
    bool m_readOnly = false;
    bool m_opening = true;
    insurance::OrderWriteBack m_back;
    QString m_rememberedWaybill;
};

}  // namespace kv
