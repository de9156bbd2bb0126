// "Платежные документы от исполнителя" of the order window ("Добавить ПД от
// Исп"): the invoice, VAT invoice, act and transfer document the order's
// performer handed over, registered and linked to the order at once. The
// kinds the order has already are unticked and locked.
#pragma once

#include "finance/AddPayDocs.h"
#include "finance/windows/FinanceCard.h"

#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace kv {

class TChildWindowHost;

class TAddPayDocsForm : public TFinanceCard {
    Q_OBJECT

public:
    explicit TAddPayDocsForm(AppContext& ctx);
    ~TAddPayDocsForm() override;
    // For a stored order with a performer ("AddPayDocsForm" and the order
    // window's number); stored runs after the documents are created.
    static TAddPayDocsForm* Open(TChildWindowHost& host, int orderId, int windowNumber, QWidget* owner,
                                 std::function<void()> stored = {});

    int Order_ID = 0;
    Money Summ;
    int Firm_ID = 0;
    int Worker_ID = 0;
    QPointer<QWidget> OwnerForm;
    std::function<void()> Stored;

    QCheckBox* AccountDoc = nullptr;
    QCheckBox* FaktAccountDoc = nullptr;
    QCheckBox* ActDoc = nullptr;
    QCheckBox* UPDDoc = nullptr;
    std::array<QCheckBox*, 4> Kinds{};
    std::array<QLineEdit*, 4> Numbers{};   // AccountNumber, FaktAccountNumber, ActNumber, UPDNumber
    std::array<QLineEdit*, 4> Postfixes{}; // AccPostfix, FakPostfix, ActPostfix, UPDPostfix
    std::array<QDateEdit*, 4> Dates{};     // AccountDate, FaktAccountDate, ActDate, UPDDate
    QLabel* NumberLabel = nullptr;         // "№ счета:" / "№:"
    QWidget* FaktActPanel = nullptr;
    QCheckBox* CommonNumber = nullptr;
    QLineEdit* NDS = nullptr;
    QCheckBox* WithoutNDS = nullptr;
    QCheckBox* Literal = nullptr;
    std::array<QLabel*, 4> PostfixLabels{};
    // "Скопировать": EqualBtn1..3 the numbers, EqualBtn4..6 the dates of the
    // VAT invoice, act and transfer document, while a number (a date) field
    // has the focus.
    std::array<QToolButton*, 6> EqualBtns{};
    // "— ||—" in the rows below the invoice while "Единый номер" is ticked.
    std::array<QLabel*, 3> Dittos{};

    // The next numbers and postfixes of the performer, the kinds ticked as
    // the settings keep them and those the order has locked.
    void LoadData(const AddPayDocsOrder& order);

protected:
    Booking Store() override;

private:
    void showKinds();
    void showLiteral(bool on);
    void updateEqualButtons();
    // The ticked row above k whose number and date the copy buttons take
    // (-1: none).
    int copySource(int k) const;

    struct Row {
        QGridLayout* grid = nullptr;
        int row = 0;
    };
    std::array<Row, 4> m_rows{};
    QMetaObject::Connection m_focusFollow;
};

}  // namespace kv
