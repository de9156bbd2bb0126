/*
 * Builds the pages and buttons the debt report windows share and stores their widgets in the
 * DebtReportControls handed in. The Pager must exist before AddFirmPage, while the tick page and
 * the period page are made without a tab, so the window decides where they go. Row numbers link
 * the tick grid to the caller's list: FillTickGrid writes one row per name in list order, and
 * TickedRows gives those row numbers back. FollowAllPeriod later moves the period page in and out
 * of the pager.
 */
#include "order/windows/DebtReportPages.h"

#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildForm.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

void AddFirmPage(DebtReportControls& c)
{
    c.FirmSheet = new QWidget;
    auto* f = new QFormLayout(c.FirmSheet);
    c.Firm = new QComboBox(c.FirmSheet);
    c.AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), c.FirmSheet);
    f->addRow(QStringLiteral("Организация:"), c.Firm);
    f->addRow(QString(), c.AllFirms);
    c.Pager->addTab(c.FirmSheet, QStringLiteral("Фирма >"));
    // toggled fires for changes made by code as well as by the user, so the list is greyed in both
    // cases. The lambda copies the widget pointer and does not hold on to `c`.
    QObject::connect(c.AllFirms, &QCheckBox::toggled, c.Firm, [firm = c.Firm](bool on) { firm->setEnabled(!on); });
}

TickPage MakeTickPage(DebtReportControls& c, const QString& prompt)
{
    TickPage p;
    p.sheet = new QWidget;
    auto* l = new QVBoxLayout(p.sheet);
    l->addWidget(new QLabel(prompt, p.sheet));
    QTableWidget* grid = p.Grid = new QTableWidget(0, 3, p.sheet);
    // The hidden column keeps the ID as text; the rest of the page works with columns 1 (tick) and
    // 2 (name).
    grid->setColumnHidden(0, true);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    grid->setColumnWidth(1, 40);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    // c.SelectAll holds one box, so a second tick page made with the same controls would replace
    // the pointer, though the first page's box would keep working on its own grid.
    QCheckBox* all = c.SelectAll = new QCheckBox(QStringLiteral("Отметить всех"), p.sheet);
    p.Search = new QLineEdit(p.sheet);
    ui::LimitToFormat(p.Search, 60);
    p.Search->setPlaceholderText(QStringLiteral(" Найти"));
    row->addWidget(all);
    row->addStretch();
    row->addWidget(p.Search);
    l->addLayout(row);

    // clicked, unlike toggled, does not fire on setChecked, so code can set this box without
    // touching the rows. Rows hidden by the search are changed too. Every row needs an item in
    // column 1, which FillTickGrid provides.
    QObject::connect(all, &QCheckBox::clicked, grid, ui::Guard([grid, all] {
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->item(r, 1)->setCheckState(all->isChecked() ? Qt::Checked : Qt::Unchecked);
    }));
    QObject::connect(p.Search, &QLineEdit::textChanged, grid, [grid](const QString& text) {
        // Blanks alone count as no search and show every row. Otherwise both sides are lowercased,
        // so "ИВ" finds "Иванов"; blanks around a real text stay part of it.
        const QString t = text.trimmed().isEmpty() ? QString() : text.toLower();
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setRowHidden(r, !t.isEmpty() && !grid->item(r, 2)->text().toLower().contains(t));
    });
    return p;
}

void FillTickGrid(QTableWidget* grid, const QList<std::pair<int, QString>>& names)
{
    // On a refill setItem replaces the old items and every box is made unchecked, so earlier ticks
    // are lost.
    grid->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(names[r].first)));
        auto* box = new QTableWidgetItem;
        // The box can be ticked but not selected; ticking needs ItemIsUserCheckable and works in
        // spite of NoEditTriggers.
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        grid->setItem(r, 1, box);
        grid->setItem(r, 2, new QTableWidgetItem(names[r].second));
    }
}

QList<int> TickedRows(const QTableWidget* grid)
{
    QList<int> rows;
    // Hidden rows are counted as well, so a name ticked before a search stays in the result.
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 1)->checkState() == Qt::Checked)
            rows << r;
    }
    return rows;
}

void MakeChoosePeriodPage(DebtReportControls& c, TChildForm& owner, const std::function<void(int)>& setPeriod)
{
    const ui::PeriodSheet period = ui::MakePeriodSheet();
    c.PeriodSheet = period.page;
    c.BeginDate = period.BeginDate;
    c.EndDate = period.EndDate;
    c.FastDay = period.FastDay;
    QGridLayout* l = period.grid;
    c.SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), c.PeriodSheet);
    c.SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
    l->addWidget(c.SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
    l->setRowStretch(5, 1);
    QMenu* menu = c.SelectPeriodMenu = MakePeriodMenu(&owner, true, setPeriod);
    menu->setObjectName(QStringLiteral("SelectPeriodMenu"));
    QObject::connect(c.SelectPeriodBtn, &ui::TLinkLabel::clicked, &owner, ui::Guard([menu] { menu->popup(QCursor::pos()); }));
    TChildForm* w = &owner;
    for (int i = 0; i < 4; ++i) {
        // Links 0 and 1 set the start date, 2 and 3 the end date; an even one means yesterday, an
        // odd one today. So i = 2 puts yesterday into EndDate.
        QDateEdit* date = i < 2 ? c.BeginDate : c.EndDate;
        QObject::connect(c.FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, w, ui::Guard([w, date, i] {
            // The clock is read at the click, so a window left open past midnight uses the new
            // day.
            const QDate today = w->ctx().clock().now().date();
            date->setDate(i % 2 == 0 ? today.addDays(-1) : today);
        }));
    }
}

void SetPeriodDates(DebtReportControls& c, int code, AppContext& ctx)
{
    QDate first, last;
    // The year is taken from the start date before that date is overwritten: with a start in 2023,
    // code 2 gives February 2023, whatever the current year.
    if (!FilterPeriodDays(code, c.BeginDate->date().year(), ctx.clock().now().date(), &first, &last))
        return;
    c.BeginDate->setDate(first);
    c.EndDate->setDate(last);
}

void FollowAllPeriod(DebtReportControls& c, QWidget* before)
{
    // indexOf gives -1 while the page is out of the pager. When the page already matches the tick
    // neither branch runs, so repeated calls change nothing.
    const int at = c.Pager->indexOf(c.PeriodSheet);
    if (!c.AllPeriod->isChecked() && at < 0) {
        // With `before` at index 1 the page goes in at 2. If `before` had no tab, -1 + 1 would put
        // it first.
        c.Pager->insertTab(c.Pager->indexOf(before) + 1, c.PeriodSheet, QStringLiteral("Период >"));
        c.Pager->setCurrentWidget(c.PeriodSheet);
    } else if (c.AllPeriod->isChecked() && at >= 0) {
        // removeTab does not delete the page, so its dates are kept and the same widget can be
        // inserted again.
        c.Pager->removeTab(at);
        c.Pager->setCurrentWidget(c.ParamSheet);
    }
}

void AddBuildButtons(DebtReportControls& c, QWidget* owner, QVBoxLayout* root)
{
    auto* buttons = new QHBoxLayout;
    c.OKBtn = new QPushButton(QStringLiteral("Сформировать"), owner);
    QFont bold = c.OKBtn->font();
    bold.setBold(true);
    c.OKBtn->setFont(bold);
    c.OKBtn->setDefault(true);
    c.PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), owner);
    c.CancelBtn = new QPushButton(QStringLiteral("Отмена"), owner);
    buttons->addStretch();
    buttons->addWidget(c.OKBtn);
    buttons->addWidget(c.PrintOutBtn);
    buttons->addWidget(c.CancelBtn);
    root->addLayout(buttons);
}

}  // namespace kv
