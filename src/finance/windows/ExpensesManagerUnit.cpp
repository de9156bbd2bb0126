/*
 * Lists the expense kinds of one sort and opens their cards. The current tab alone picks the sort:
 * reading the rows, adding and editing all go through CurrentSort, and a change of tab reloads the
 * list. Open narrows the tabs after the window exists, so a window already open is switched to
 * what the new opener asks for.
 */
#include "finance/windows/ExpensesManagerUnit.h"

#include "finance/windows/ExpenseEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TExpensesManagerForm::TExpensesManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("Расходы")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Виды расходов"));
    Pager = new QTabBar(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    // The order of the tabs is fixed by CurrentSort and ShowSorts, which take the tab index plus
    // one as the ExpenseSort value.
    Pager->addTab(QStringLiteral("По заказам"));
    Pager->addTab(QStringLiteral("Хозяйственные"));
    Pager->addTab(QStringLiteral("Транспортные"));
    if (auto* col = qobject_cast<QVBoxLayout*>(layout()))
        col->insertWidget(0, Pager);
    connect(Pager, &QTabBar::currentChanged, this, [this] { LoadData(); });
    Body->setDeleteAllowed(ctx.rights().ACCESS_EDITOR_EXPEN_DEL);
    // Must equal the window name that TExpenseEditForm::Open uses.
    DependentWindows = {QStringLiteral("ExpenseEditForm")};
    HelpPage = QStringLiteral("vidy_raskhodov.html");
    ui::SetDesignedSize(this, {460, 420});
}

ExpenseSort TExpensesManagerForm::CurrentSort() const
{
    // The second tab, index 1, gives ExpenseSort(2). The clamp turns the -1 of a tab bar without a
    // current tab into the first sort.
    return ExpenseSort(std::clamp(Pager->currentIndex(), 0, 2) + 1);
}

void TExpensesManagerForm::ShowSorts(std::optional<ExpenseSort> only)
{
    for (int i = 0; i < Pager->count(); ++i)
        Pager->setTabVisible(i, !only || int(*only) == i + 1);
    // A sort of 3 selects index 2. The list reloads through currentChanged, which stays silent if
    // that tab is current already.
    Pager->setCurrentIndex(only ? int(*only) - 1 : 0);
}

TExpensesManagerForm* TExpensesManagerForm::Open(TChildWindowHost& host, std::optional<ExpenseSort> only, QAction* command)
{
    TExpensesManagerForm* w = OpenChildWindow<TExpensesManagerForm>(
        host, {.name = QStringLiteral("ExpensesManagerForm"), .single = true, .command = command},
        {.load = [](TExpensesManagerForm& w) {
            w.LoadData();
            w.Body->CloseBtn->setFocus();
        }});
    // Open already or just made: the opener's tabs.
    if (w)
        w->ShowSorts(only);
    return w;
}

void TExpensesManagerForm::NewBtnClick()
{
    TExpenseEditForm::Open(*host(), 0, CurrentSort());
}

void TExpensesManagerForm::EditBtnClick(int id)
{
    TExpenseEditForm::Open(*host(), id, CurrentSort());
}

void TExpensesManagerForm::DeleteBtnClick(int id)
{
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить вид расхода?</b>")))
        return;
    Refused(m_store.Delete(id));
}

}  // namespace kv
