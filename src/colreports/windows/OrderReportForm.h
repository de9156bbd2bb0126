// The frame of the windows that build a report over the orders chosen in
// the journal: the chosen orders and the journal's sort, "Количество
// заказов", and a run that shows its progress ("Идет формирование:") while
// the rest of the window waits; "Отмена" stops the run, and the window does
// not close while it goes.
#pragma once

#include "journal/OrdersQuery.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace kv {

class TOrderReportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TOrderReportForm(AppContext& ctx);

    // The chosen orders, in the journal's row order, and the journal's sort.
    QList<int> OrderList;
    OrdersSort Sort = OrdersSort::Number;
    bool SortDescending = false;

    QLabel* OrderCountLabel = nullptr;
    // "Идет формирование:" and the orders written while the report is built.
    QLabel* ProgressLabel = nullptr;
    QProgressBar* Progress = nullptr;

protected:
    // Called with the orders written and the whole; false stops the run.
    using RunProgress = std::function<bool(int done, int total)>;

    // The order count and the progress row (hidden until a run), under what
    // `root` holds.
    void AddProgressRows(QVBoxLayout* root);
    void ShowOrderCount();
    // Runs `build` with the progress callback it is to hand to the report:
    // `busy` off and the busy cursor until it returns. `build` returns false
    // when the run was stopped; a document's refusal is shown. True when the
    // report was made.
    bool RunWithProgress(const QList<QWidget*>& busy, const std::function<bool(const RunProgress&)>& build);
    // "Отмена": stops a run, else closes the window.
    void StopOrClose();
    bool running() const { return m_running; }

    bool FormCloseQuery() override { return !m_running; }

private:
    bool m_running = false;
    bool m_stop = false;
};

}  // namespace kv
