// The editor of the calculation formulas "Формулы расчета": the rules of one
// own firm or the common ones, on four pages (performer, dispatcher, client,
// profit), each formula checked as it is typed. One at a time, from the
// ribbon.
#pragma once

#include "order/CalcFormulas.h"
#include "shell/windows/ChildForm.h"

#include <QHash>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;

// A formula field with the result of its check beneath it.
class TFormulaField : public QWidget {
    Q_OBJECT

public:
    TFormulaField(const QStringList& words, QWidget* parent = nullptr);

    QLineEdit* Edit = nullptr;
    QLabel* Check = nullptr;
    QString text() const;
    void setText(const QString& text);
    // What is wrong with the formula; "" when it is correct.
    QString mistake() const;

private:
    void check();
    QStringList m_words;
};

class TFormulaForm : public TChildForm {
    Q_OBJECT

public:
    explicit TFormulaForm(AppContext& ctx);

    static TFormulaForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QComboBox* CLT_Firm = nullptr;
    QComboBox* AllFirms = nullptr;
    QCheckBox* CommonRules = nullptr;
    QTabWidget* Pages = nullptr;
    QCheckBox* UseWorkerSummFormula = nullptr;
    QHash<CalcFormula, TFormulaField*> Fields;
    QComboBox* ClientPayType = nullptr;
    QComboBox* WorkerPayType = nullptr;
    TFormulaField* Profit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The rules of the chosen firm, or the common ones.
    void LoadData();
    // Stores them ("Сохранить" then closes, "Записать" stays); false when
    // refused.
    bool OKBtnClick(bool closeAfter);
    // The firm the rules are edited for; 0 with the common rules.
    int FirmID() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* wordLinks(const QStringList& words, const std::function<QLineEdit*()>& target);
    void ShowProfitFormula();
    void CommonRulesClick();

    CalcFormulaStore m_store;
    CalcFormulaSet m_set;
    bool m_loading = false;
    bool m_showingProfit = false;
    QLineEdit* m_dispTarget = nullptr;
};

}  // namespace kv
