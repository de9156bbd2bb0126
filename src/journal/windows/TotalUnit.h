// The journal's totals window "Итого по журналу": the sums of the orders
// counted (all rows, or the selected ones), as they stood when it opened.
#pragma once

#include "journal/JournalSettings.h"
#include "journal/JournalTable.h"
#include "shell/windows/ChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TDesktopForm;

class TTotalForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTotalForm(AppContext& ctx);

    QLineEdit* Summ = nullptr;
    QLineEdit* ClientSumm = nullptr;
    QLineEdit* WorkerMoney = nullptr;
    QLineEdit* DispMoney = nullptr;
    QLineEdit* BonusSum = nullptr;
    QLineEdit* Insurance = nullptr;
    QLineEdit* Profit = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The formatting of the options: without the insurance service its field
    // is hidden; without kopecks no decimals; with the currency its unit.
    void ApplySettings(const JournalSettings& s);
    void SetTotals(const JournalTotals& t);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* m_insuranceCaption = nullptr;
    bool m_noKopecks = false;
    QString m_unit;
};

// The money text of the totals: grouped thousands, two decimals or none, the
// unit after it.
QString TotalMoneyText(const Money& m, bool noKopecks, const QString& unit);

// Opens the totals window with the totals.
TTotalForm* ShowTotals(TDesktopForm& desktop, const JournalTotals& totals, const JournalSettings& settings);

}  // namespace kv
