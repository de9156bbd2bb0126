// The office expense entry: its date, sum and description, its cost lines
// (whose non-zero total becomes the entry's sum at once) and its documents;
// and the card of one cost line. Opened from the expense book.
#pragma once

#include "expenses/OfficeExpenses.h"
#include "shell/windows/CatalogueForms.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace kv {

namespace ui {
class TMoneyEdit;
}

class TExpenBookForm;

class TExpenEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TExpenEditForm(AppContext& ctx);

    static TExpenEditForm* Open(TChildWindowHost& host, const BookEntry& e, const QString& actionName, TExpenBookForm* owner);

    int M_ID = 0;
    QString ActionName;
    QPointer<TExpenBookForm> OwnerForm;

    QDateEdit* ExpenDate = nullptr;
    ui::TMoneyEdit* ExpenSumm = nullptr;
    QLineEdit* Comment = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* DocumentBtn = nullptr;

    // The cost lines; their non-zero total becomes the entry's sum.
    void LoadData();
    // A store that keeps the card open (Enter in the sum, "Добавить" and
    // "Документы" of a new entry); false when refused.
    bool QuietStore();
    void NewLineClick();
    void EditLineClick();
    void DeleteLineClick();
    void DocumentBtnClick();
    QList<CostLine> Lines() const { return m_lines; }

protected:
    Refusal Store() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Refusal store(bool closing);
    QList<CostLine> m_lines;
};

class TExpenDetailForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TExpenDetailForm(AppContext& ctx);

    static TExpenDetailForm* Open(TChildWindowHost& host, const CostLine& l, TExpenEditForm* owner);

    int Expen_ID = 0;
    QString ExpenName;
    QPointer<TExpenEditForm> OwnerForm;

    QLineEdit* Title = nullptr;
    ui::TMoneyEdit* PaySumm = nullptr;
    QLineEdit* Comment = nullptr;

protected:
    Refusal Store() override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
