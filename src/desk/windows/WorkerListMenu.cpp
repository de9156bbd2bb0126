// The occupancy board's grid menu: quick statuses of the current row's driver
// and the day and period dialogs.
#include "desk/windows/WorkerListUnit.h"

#include "fleet/BusyStatus.h"
#include "fleet/windows/BusyStatusUnits.h"
#include "shell/AppContext.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"

#include <QDateEdit>
#include <QMenu>
#include <QTableWidget>

namespace kv {

namespace {

// One line of the menu: which day to write, and the status and percentage that go to
// SetBusyStatus. The day is kept as a code, not a date, so that it is worked out at the click and
// not when the menu is built.
struct QuickStatus {
    int number;          // SetBusyStatusBtnN
    const char* caption;
    int day;             // 0 the board's day, 1 today, 2 tomorrow
    bool busy;
    int percent;
};

// The order of the rows is the order of the menu. The numbers end up in the object names and do
// not follow that order, so a row can be moved without renaming its action, except for 12, which
// also places a separator.
constexpr QuickStatus kQuick[] = {
    {9, "Занят весь день", 0, true, 100},           {10, "Занят полдня", 0, true, 50},
    {11, "Свободен весь день", 0, false, 100},      {12, "Свободен полдня", 0, false, 50},
    {1, "Сегодня занят весь день", 1, true, 100},   {2, "Сегодня занят полдня", 1, true, 50},
    {3, "Сегодня свободен весь день", 1, false, 100}, {4, "Сегодня свободен полдня", 1, false, 50},
    {5, "Завтра занят весь день", 2, true, 100},    {6, "Завтра занят полдня", 2, true, 50},
    {7, "Завтра свободен весь день", 2, false, 100}, {8, "Завтра свободен полдня", 2, false, 50},
};

}  // namespace

// Turns kQuick into a menu in one pass and hooks it to the grid's context menu request. Grid must
// exist already, since it is used here directly.
void TWorkerListForm::buildGridMenu()
{
    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    QMenu* today = nullptr;
    QMenu* tomorrow = nullptr;
    for (const QuickStatus& q : kQuick) {
        QMenu* into = GridMenu;
        // A submenu is created when its first entry comes up, so its place in the menu follows
        // from the table: entries 9 to 12 stand first, then today, then tomorrow.
        if (q.day == 1) {
            if (!today)
                today = GridMenu->addMenu(QStringLiteral("На сегодня"));
            into = today;
        } else if (q.day == 2) {
            if (!tomorrow)
                tomorrow = GridMenu->addMenu(QStringLiteral("На завтра"));
            into = tomorrow;
        }
        QAction* a = into->addAction(QString::fromUtf8(q.caption));
        a->setObjectName(QStringLiteral("SetBusyStatusBtn") + QString::number(q.number));
        // The entry is captured by value, because the action fires long after the loop has ended.
        connect(a, &QAction::triggered, this, [this, q] {
            ui::RunGuarded([this, q] {
                // "Сегодня" and "Завтра" count from the moment of the click.
                const QDate now = ctx().clock().now().date();
                // With the board on 10 March and the clock at 5 May, code 0 writes 10 March, 1
                // writes 5 May and 2 writes 6 May.
                const QDate day = q.day == 0 ? BusyDate->date() : (q.day == 1 ? now : now.addDays(1));
                SetBusyStatus(day, q.busy, q.percent, QString());
            });
        });
        // 12 is the last of the top-level entries, so the line falls between them and the two
        // submenus.
        if (q.number == 12)
            GridMenu->addSeparator();
    }
    GridMenu->addSeparator();
    QAction* onDate = GridMenu->addAction(QStringLiteral("На дату..."));
    onDate->setObjectName(QStringLiteral("SetDayStatusBtn"));
    connect(onDate, &QAction::triggered, this, [this] { ui::RunGuarded([this] { RunWorkerBusyInfo(); }); });
    QAction* onPeriod = GridMenu->addAction(QStringLiteral("На период..."));
    onPeriod->setObjectName(QStringLiteral("SetLongStatusBtn"));
    connect(onPeriod, &QAction::triggered, this, [this] { ui::RunGuarded([this] { RunLongStatus(); }); });

    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = Grid->rowAt(at.y());
        // Below the last row rowAt gives -1, and no menu opens there.
        if (row < 0 || row >= m_rows.size())
            return;
        // The actions read the grid's current row, not the click position, so the row under the
        // pointer is made current before the menu shows. The column is kept, or becomes 0 when no
        // cell was current.
        Grid->setCurrentCell(row, Grid->currentColumn() < 0 ? 0 : Grid->currentColumn());
        GridMenu->popup(Grid->viewport()->mapToGlobal(at));
    });
}

// The parameter BusyDate hides the date field of the same name, so the day written is the
// caller's. Nothing is repainted here: the statuses are read again when a change notice for
// BusyInfo arrives.
void TWorkerListForm::SetBusyStatus(const QDate& BusyDate, bool BusyMark, int BusyPers, const QString& BusyHint)
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const Refusal r = BusyCalendar(ctx()).SetDay(m_rows[row].driverId, BusyDate, BusyMark, BusyPers, BusyHint);
    if (r)
        ShowInformation(r.title, r.html);
}

// The dialog gets the clock's current day, not the day chosen on the board.
void TWorkerListForm::RunLongStatus()
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    TSetLongStatusForm::Open(*host(), m_rows[row].driverId, m_rows[row].driver, ctx().clock().now().date());
}

}  // namespace kv
