// What the terms windows of a client and of a performer share: the pages of
// own prices (vehicle types, fixed-rate routes, services), the payment
// terms, the document template preset, the debt limit, the black list and
// the notification ban, saved together in one go.
#pragma once

#include "firms/Terms.h"
#include "shell/windows/ChildForm.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class TPriceGrid;

namespace ui {
class TLinkLabel;
class TMoneyEdit;
class TNumberEdit;
}

class TTermsFormBase : public TChildForm {
    Q_OBJECT

public:
    TTermsFormBase(AppContext& ctx, TermsOwner owner);

    // The counterparty (CLT_ID / WRK_ID) and its name for the log.
    int OwnerID = 0;
    QString CurName;

    QTabWidget* Pages = nullptr;
    TPriceGrid* Grid = nullptr;
    TPriceGrid* FixGrid = nullptr;
    TPriceGrid* ServiceGrid = nullptr;
    QComboBox* PayCond = nullptr;
    ui::TLinkLabel* EditBtn = nullptr;
    ui::TNumberEdit* DayForPay = nullptr;
    QCheckBox* SetPaymentLimit = nullptr;
    ui::TNumberEdit* DayForDoc = nullptr;
    QComboBox* PDPreset = nullptr;
    ui::TLinkLabel* OpenBlankBtn = nullptr;
    ui::TMoneyEdit* MaxDebt = nullptr;
    QCheckBox* Block = nullptr;
    QLabel* BlockReasonLabel = nullptr;
    QLineEdit* BlockReason = nullptr;
    QCheckBox* StopMail = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Fills the whole window from the database.
    void LoadData();
    void OKBtnClick();
    // "Редактировать": the list of payment-term wordings.
    void EditBtnClick();
    // The counterparty's own request blanks.
    void OpenBlankBtnClick();
    // The wordings list changed: the box takes the new list, its text stays.
    void ReloadPayCondList();

protected:
    // The page "Условия" and "Прочее" of a subclass add their own rows.
    QWidget* TermsPage = nullptr;
    QWidget* OtherPage = nullptr;
    QFormLayout* TermsForm = nullptr;
    QFormLayout* OtherForm = nullptr;

    virtual void loadOwn(const CounterpartyTerms&) {}
    virtual void collectOwn(CounterpartyTerms&) const {}
    void keyPressEvent(QKeyEvent* e) override;

    TermsOwner m_owner;

private:
    TermsStore store() const { return TermsStore(ctx(), m_owner, OwnerID); }
    QList<QPair<int, QString>> m_presets;
    // The terms as the window read them.
    std::optional<CounterpartyTerms> m_read;
};

}  // namespace kv
