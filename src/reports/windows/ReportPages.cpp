/*
 * Builds the parts that report dialogs put together (a firm page, a period page, a searchable
 * choice list and a row of buttons) and runs the report itself. The Add functions create the
 * widgets, hang them under the pager or the owner and hand back structs of plain pointers, which
 * own nothing. AddReportFoot has to come before WireReportFoot, which connects the struct it
 * returned to the dialog's make callback. RunReport then carries one request through its steps in
 * a fixed order and tells the caller whether a report came out.
 */
#include "reports/windows/ReportPages.h"

#include "documents/PDUnit.h"
#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/windows/ChildForm.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableWidget>
#include <QLineEdit>
#include <QLabel>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

ReportFirmPage AddFirmPage(QTabWidget* pager, bool allFirms)
{
    ReportFirmPage p;
    p.page = new QWidget;
    auto* l = new QVBoxLayout(p.page);
    auto* f = new QFormLayout;
    p.Firm = new QComboBox(p.page);
    p.Firm->setObjectName(QStringLiteral("Firm"));
    f->addRow(QStringLiteral("Организация:"), p.Firm);
    l->addLayout(f);
    if (allFirms) {
        p.AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), p.page);
        p.AllFirms->setObjectName(QStringLiteral("AllFirms"));
        l->addWidget(p.AllFirms);
        // toggled fires only on a change of state. The box starts unticked and the firm list
        // enabled, so the two agree from the start, and a tick set by code from saved settings
        // disables the list in the same way.
        QObject::connect(p.AllFirms, &QCheckBox::toggled, p.Firm, &QWidget::setDisabled);
    }
    l->addStretch(1);
    pager->addTab(p.page, QStringLiteral("Фирма >"));
    return p;
}

// The click handler keeps a reference to the caller's own pointer, not its present value. The
// caller must therefore pass a variable that lives as long as the window, such as a member, and
// may fill it later; while it is null a click does nothing.
ReportPeriodPage AddPeriodPage(QTabWidget* pager, TChildForm& owner, QMenu* const& menu)
{
    const ui::PeriodSheet sheet = ui::MakePeriodSheet();
    ReportPeriodPage p;
    p.page = sheet.page;
    p.BeginDate = sheet.BeginDate;
    p.EndDate = sheet.EndDate;
    p.FastDay = sheet.FastDay;
    p.SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), p.page);
    p.SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
    sheet.grid->addWidget(p.SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
    TChildForm* w = &owner;
    // The links go in pairs: 0 and 1 set the begin date, 2 and 3 the end date; an even index means
    // yesterday and an odd one today. So i = 2 puts yesterday into EndDate. The clock is read at
    // the click, so a window left open past midnight uses the new day.
    for (int i = 0; i < 4; ++i) {
        QDateEdit* date = i < 2 ? p.BeginDate : p.EndDate;
        QObject::connect(p.FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, w, ui::Guard([w, date, i] {
            const QDate day = w->ctx().clock().now().date();
            date->setDate(i % 2 == 0 ? day.addDays(-1) : day);
        }));
    }
    // The menu may be made after the page: it is looked up at the click.
    QObject::connect(p.SelectPeriodBtn, &ui::TLinkLabel::clicked, w, ui::Guard([&menu] {
        if (menu)
            menu->popup(QCursor::pos());
    }));
    pager->addTab(p.page, QStringLiteral("Период >"));
    return p;
}

ReportChoicePage::ReportChoicePage(QTabWidget* pager, const QString& tab, const QString& prompt, const QString& column,
                                   const QString& searchName, const QString& gridName)
{
    page = new QWidget;
    // The page becomes the parent of this object and deletes it along with itself, so the object
    // has to be made with new and not deleted after the page.
    setParent(page);
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(prompt, page));
    auto* row = new QHBoxLayout;
    SearchField = new QLineEdit(page);
    SearchField->setObjectName(searchName);
    SearchField->setPlaceholderText(QStringLiteral(" Найти"));
    ui::LimitToFormat(SearchField, 60);
    NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), page);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    row->addWidget(SearchField, 1);
    row->addWidget(NextSearch);
    v->addLayout(row);
    Grid = new QTableWidget(page);
    Grid->setObjectName(gridName);
    Grid->setColumnCount(1);
    Grid->setHorizontalHeaderLabels({column});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(Grid, 1);
    connect(SearchField, &QLineEdit::textChanged, this, [this] { search(false); });
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { search(true); }));
    // As the other search lists: "далее" only while the field is in use,
    // Ctrl+Backspace empties it; F3, Down and Page Down find the next row,
    // Home goes to the first one.
    ui::FollowSearchFocus(SearchField, NextSearch);
    NextSearch->hide();
    // The widget scope limits these keys to the time the search field itself has the focus; in the
    // grid Down and Page Down keep their usual meaning.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_PageDown)})
        connect(new QShortcut(key, SearchField, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this,
                ui::Guard([this] { search(true); }));
    connect(new QShortcut(QKeySequence(Qt::Key_Home), SearchField, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, ui::Guard([this] {
                if (!m_rows.isEmpty())
                    Grid->setCurrentCell(0, 0);
            }));
    pager->addTab(page, tab);
}

// Row r of the grid stands for m_rows[r], which search and currentId rely on, so the grid must not
// be sorted or filled from elsewhere. An empty list leaves no current row.
void ReportChoicePage::setRows(QList<std::pair<int, QString>> rows)
{
    m_rows = std::move(rows);
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        Grid->setItem(r, 0, new QTableWidgetItem(m_rows[r].second));
    if (!m_rows.isEmpty())
        Grid->setCurrentCell(0, 0);
}

void ReportChoicePage::search(bool next)
{
    const QString text = SearchField->text().trimmed().toLower();
    if (text.isEmpty())
        return;
    // A new search starts at row 0, a repeated one just below the current row: from row 4 it goes
    // on at 5. Without a current row currentRow is -1, so that starts at 0 too. The search does
    // not wrap to the top, and without a match the selection stays.
    for (int r = next ? Grid->currentRow() + 1 : 0; r < m_rows.size(); ++r)
        if (m_rows[r].second.toLower().contains(text)) {
            Grid->setCurrentCell(r, 0);
            Grid->scrollToItem(Grid->item(r, 0), QAbstractItemView::PositionAtCenter);
            return;
        }
}

// Callers read 0 as "nothing chosen", so no listed row may have 0 as its ID.
int ReportChoicePage::currentId() const
{
    const int r = Grid->currentRow();
    return r < 0 || r >= m_rows.size() ? 0 : m_rows[r].first;
}

ReportFoot AddReportFoot(QWidget* owner, QVBoxLayout* root, QHBoxLayout* row, bool print, bool bold)
{
    ReportFoot f;
    f.OKBtn = new QPushButton(QStringLiteral("Сформировать"), owner);
    f.OKBtn->setObjectName(QStringLiteral("OKBtn"));
    f.OKBtn->setDefault(true);
    if (bold) {
        QFont font = f.OKBtn->font();
        font.setBold(true);
        f.OKBtn->setFont(font);
    }
    if (print) {
        f.PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), owner);
        f.PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    }
    f.CancelBtn = new QPushButton(QStringLiteral("Отмена"), owner);
    f.CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(f.OKBtn);
    if (f.PrintOutBtn)
        row->addWidget(f.PrintOutBtn);
    row->addWidget(f.CancelBtn);
    root->addLayout(row);
    f.Timer = new QTimer(owner);
    f.Timer->setInterval(1);
    f.Timer->setSingleShot(true);
    return f;
}

void WireReportFoot(TChildForm& owner, const ReportFoot& foot, QComboBox* firm, QTabWidget* pager, QWidget* firmSheet,
                    const std::function<void(bool print)>& make)
{
    QTimer* timer = foot.Timer;
    QPushButton* ok = foot.OKBtn;
    TChildForm* w = &owner;
    // activated comes from the user's pick only, so filling the box by code moves no focus. The
    // timeout arrives through the event loop, after the box or the pager is done with the current
    // event; starting a running timer again still gives one timeout.
    QObject::connect(firm, &QComboBox::activated, w, ui::Guard([timer] { timer->start(); }));
    QObject::connect(pager, &QTabWidget::currentChanged, w, [pager, firmSheet, timer] {
        if (pager->currentWidget() == firmSheet)
            timer->start();
    });
    QObject::connect(timer, &QTimer::timeout, w, ui::Guard([ok] { ok->setFocus(); }));
    // Each handler holds its own copy of make, so the caller may pass a temporary, but what make
    // captures must live as long as the dialog.
    QObject::connect(ok, &QPushButton::clicked, w, ui::Guard([make] { make(false); }));
    if (foot.PrintOutBtn)
        QObject::connect(foot.PrintOutBtn, &QPushButton::clicked, w, ui::Guard([make] { make(true); }));
    QObject::connect(foot.CancelBtn, &QPushButton::clicked, w, ui::Guard([w] { w->CloseWindow(); }));
}

bool RunReport(AppContext& ctx, const ReportRun& run)
{
    bool made = false;
    // A return inside this lambda leaves only the guarded block; made is then still false, which
    // is what the caller gets.
    ui::RunGuarded([&] {
        ctx.CheckConnection();
        if (!ctx.rights().granted(run.right)) {
            ctx.messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        if (run.check && !run.check())
            return;
        try {
            if (run.busy)
                QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            // Lives inside the try block, so when make throws, the cursor is restored before the
            // catch shows its message.
            const auto restore = qScopeGuard([&run] {
                if (run.busy)
                    QGuiApplication::restoreOverrideCursor();
            });
            run.make();
            // Set before done runs: the report exists by now, and a failure in done does not turn
            // the result back to false.
            made = true;
        } catch (const DocumentError& e) {
            ctx.messages().ShowInformation(e.title(), e.html());
            return;
        }
        if (run.done)
            run.done();
    });
    return made;
}

void TellNoFirm(AppContext& ctx, QTabWidget* pager, QWidget* firmSheet)
{
    pager->setCurrentWidget(firmSheet);
    ctx.messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
}

}  // namespace kv
