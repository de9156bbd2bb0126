// "Итого по журналу ПД": the total of a payment-document journal's invoices,
// the part paid and what remains to be paid, with the number of invoices.
// The window only shows what the journal summed.
#pragma once

#include "finance/PDJournal.h"
#include "shell/windows/ChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TPDTotalForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPDTotalForm(AppContext& ctx);

    // A new window each call ("PDTotalForm").
    static TPDTotalForm* Open(TChildWindowHost& host, const PDTotals& totals);

    QLabel* TotalLabel = nullptr;
    QLineEdit* Total = nullptr;
    QLabel* PaidLabel = nullptr;
    QLineEdit* Paid = nullptr;
    QLabel* MustLabel = nullptr;
    QLineEdit* Must = nullptr;
    QLabel* PDCountLabel = nullptr;
    QPushButton* CancelBtn = nullptr;

    void SetTotals(const PDTotals& totals);
    // The amount as the fields show it: grouped thousands, the kopecks unless
    // the program hides them, the money unit unless it is hidden.
    QString MoneyText(Money m) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
