// The expense kind card: the short and the full name and, for the kinds of
// orders, the accounting mode and the tax choice.
#pragma once

#include "finance/ExpenseKinds.h"
#include "shell/windows/CatalogueForms.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv {

class TChildWindowHost;

class TExpenseEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TExpenseEditForm(AppContext& ctx);

    // id 0: a new kind of the sort.
    static TExpenseEditForm* Open(TChildWindowHost& host, int id, ExpenseSort sort);

    QLineEdit* ExpenseName = nullptr;
    QLineEdit* FullExpenseName = nullptr;
    QComboBox* ExpenseMode = nullptr;
    QComboBox* NDS = nullptr;
    ExpenseSort Sort = ExpenseSort::Order;

    void LoadCard(const ExpenseKind& k);

protected:
    Refusal Store() override;

private:
    QLabel* m_modeLabel = nullptr;
    QLabel* m_taxLabel = nullptr;
    ExpenseKindStore m_store;
};

}  // namespace kv
