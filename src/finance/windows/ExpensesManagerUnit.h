// "Виды расходов": the active expense kinds of one sort at a time, chosen by
// the tabs "По заказам", "Хозяйственные" and "Транспортные"; one window at a
// time. The ribbon shows every tab; the order window only "По заказам".
#pragma once

#include "finance/ExpenseKinds.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QTabBar;

namespace kv {

class TChildWindowHost;

class TExpensesManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TExpensesManagerForm(AppContext& ctx);

    // only: the one sort shown (an opener other than the ribbon); none: all.
    static TExpensesManagerForm* Open(TChildWindowHost& host, std::optional<ExpenseSort> only = {},
                                      QAction* command = nullptr);

    QTabBar* Pager = nullptr;
    ExpenseSort CurrentSort() const;
    // Shows the tabs of the opener and makes its sort current.
    void ShowSorts(std::optional<ExpenseSort> only);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(CurrentSort()); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    ExpenseKindStore m_store;
};

}  // namespace kv
