// The transport expense card: a new expense ("Создание расхода"), a stored
// one ("Редактирование расхода") or a copy of one to be created. Opened by
// the transport expense journal, which it reloads after every save; files
// are attached through "Документы".
#pragma once

#include "expenses/TransportExpenses.h"
#include "shell/windows/CatalogueForms.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace kv {

namespace ui {
class TMoneyEdit;
}

class TTransportExpensesForm;

class TTransExpenseEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TTransExpenseEditForm(AppContext& ctx);

    // stored: edit e; else a new expense with e's values (a copy, or the
    // defaults with the journal's firm).
    static TTransExpenseEditForm* Open(TChildWindowHost& host, const TransExpense& e, bool stored,
                                       TTransportExpensesForm* owner);

    QPointer<TTransportExpensesForm> OwnerForm;

    QComboBox* CLT_Firm = nullptr;
    QLineEdit* Seller = nullptr;
    QPushButton* SellerBtn = nullptr;
    QLineEdit* SellerContact = nullptr;
    QComboBox* ExpenceType = nullptr;
    QLineEdit* Title = nullptr;
    QPushButton* TitleBtn = nullptr;
    QPlainTextEdit* Comment = nullptr;
    QDateEdit* ExpenseDate = nullptr;
    QLineEdit* Person = nullptr;
    QPushButton* PersonBtn = nullptr;
    QLineEdit* Description = nullptr;
    QCheckBox* Storage = nullptr;
    QCheckBox* Machine = nullptr;
    QComboBox* Transport = nullptr;
    QPushButton* TransportBtn = nullptr;
    QSpinBox* Count = nullptr;
    ui::TMoneyEdit* Price = nullptr;
    ui::TMoneyEdit* Summ = nullptr;
    QComboBox* PayType = nullptr;
    QCheckBox* PaymentLimit = nullptr;
    QDateEdit* PaymentLimitDate = nullptr;
    QCheckBox* Payment = nullptr;
    QDateEdit* PayDate = nullptr;
    ui::TMoneyEdit* Paid = nullptr;
    QPushButton* DocumentBtn = nullptr;

    // The kind and vehicle lists.
    void LoadData();
    void Fill(const TransExpense& e);
    TransExpense Values() const;
    // "Документы": a new expense is stored first, the card stays open.
    void DocumentBtnClick();
    void SetPlace(bool storage);

protected:
    Refusal Store() override;

private:
    void recompute();
    void pick(const QString& caption, const QStringList& values, const std::function<void(const QString&)>& deliver);
    TransExpenseStore m_store;
};

}  // namespace kv
