/*
 * Runs the window of the orders journal: it loads orders into the grid, keeps the place and the
 * selection across loads, and passes filters, sorting, paging and column widths between the
 * widgets and m_journal. The state is shared: m_journal holds the rows, the filter, the page and
 * the column set, and the grid's model shows those rows, so a change of rows has to be announced
 * to the model before and after. Filter, page and period handlers set fields of m_journal and then
 * call LoadData, which reads them. FirstLoad, raised around such a call, asks for the opening
 * position instead of the old one. Widths the user changes go to memory at once and to the
 * settings a second later.
 */
#include "journal/windows/OrdersListUnit.h"

#include "journal/JournalHints.h"
#include "journal/JournalPeriods.h"
#include "journal/windows/FlowSearch.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/JournalLook.h"
#include "journal/windows/TotalUnit.h"
#include "platform/db/DbError.h"
#include "shell/ChangeNotifier.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

namespace kv {

namespace {

const QString kOrdersTable = QStringLiteral("Заказы");

QColor paletteColor(TColor c)
{
    return QColor(TColorRed(c), TColorGreen(c), TColorBlue(c));
}

}  // namespace

// m_hints is built from m_journal's settings, so m_journal has to be declared before it in the
// class: members are initialised in the order of declaration. The build methods come before the
// layout because it places the widgets they make.
TOrdersListForm::TOrdersListForm(AppContext& ctx)
    : TChildForm(ctx), m_journal(ctx), m_hints(std::make_unique<JournalHints>(ctx.db(), m_journal.settings()))
{
    setWindowTitle(QStringLiteral("Журнал заказов"));
    buildGrid();
    buildPages();
    buildNotices();
    buildMenus();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SelectionToolPanel = new TFlowSearchBar(ctx, this);
    SelectionToolPanel->Apply = [this](const SqlCondition& any) {
        // An empty condition means the search asks for nothing, so the filter is taken off instead
        // of being set to match no particular rows.
        if (any.isEmpty()) {
            DeleteFilter();
            return;
        }
        m_journal.FilterType = QuickSelection;
        m_journal.FilterData = any;
        LoadData();
        Grid->setFocus();
    };
    layout->addWidget(SelectionToolPanel, 0, 0);
    layout->addWidget(Grid, 1, 0);
    // The strip and the corner share the grid's cell, so they float over its lower edge and take
    // no height from it. The pages bar has a row of its own and does.
    layout->addWidget(NewsPanel, 1, 0, Qt::AlignBottom);
    layout->addWidget(m_corner, 1, 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addWidget(PagesPanel, 2, 0);

    m_saveWidths = new QTimer(this);
    // Each start() pushes the save back to one second after the latest change, so dragging a
    // column edge ends in one write instead of dozens.
    m_saveWidths->setSingleShot(true);
    m_saveWidths->setInterval(1000);
    connect(m_saveWidths, &QTimer::timeout, this, [this] {
        // The list is emptied before the saving starts, so widths changed from then on are
        // gathered for the next round.
        const QList<int> positions = std::exchange(m_changedWidths, {});
        ui::RunGuarded([&] {
            for (int p : positions)
                m_journal.columns().SaveWidth(this->ctx().settings(), p);
        });
    });
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) { changed(c); });
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (TDesktopForm* desk = desktop(); desk && desk->StatusBar)
            desk->StatusBar->setPanelText(1, JournalSelectedText(int(Grid->SelectedRows().size())));
    });
    // The layout exists only now, so the margins are right before the first notice comes up.
    ArrangeNotices();
}

// A width changed within the last second still waits for m_saveWidths, whose timeout will not come
// any more, so it is written here. The handler stands inside because an exception must not leave a
// destructor.
TOrdersListForm::~TOrdersListForm()
{
    if (!m_changedWidths.isEmpty()) {
        try {
            for (int p : m_changedWidths)
                m_journal.columns().SaveWidth(ctx().settings(), p);
        } catch (const db::DbError&) {
            // The widths are only a convenience; the exit goes on.
        }
    }
}

// Null while the form has no host, or when the host's frame is not the desktop window. The callers
// test the result, so the journal can be built and filled without a desktop around it.
TDesktopForm* TOrdersListForm::desktop() const
{
    return host() ? qobject_cast<TDesktopForm*>(host()->frame()) : nullptr;
}

// ---- Building -----------------------------------------------------------------

void TOrdersListForm::buildGrid()
{
    Grid = new TJournalGrid(m_journal, this);
    // The model borrows the hints; m_hints keeps the ownership.
    Grid->Model()->hints = m_hints.get();
    Grid->installEventFilter(this);
    Grid->DblClickCell = [this](int row, int column) { GridDblClickCell(row, column); };
    Grid->RightClickCell = [this](int row, int column, const QPoint& pos) { GridRightClickCell(row, column, pos); };
    Grid->RightClickHeader = [this](int column, const QPoint& pos) {
        // popup() returns at once, before anything is chosen, so the column is left on the menu as
        // its "Tag" property for the action picked later.
        AutoSizeColPopupMenu->setProperty("Tag", column);
        AutoSizeColPopupMenu->popup(pos);
    };
    Grid->ClickHeader = [this](int column) {
        // Click-to-sort is offered with the sort mode "алфавит", the quick
        // filter with "быстрый фильтр".
        if (m_journal.settings().SortType == 2) {
            ui::RunGuarded([&] { GridClickHeader(column); });
            return;
        }
        if (m_journal.settings().SortType != 1)
            return;
        SortByColumn(column);
    };
    // This signal also comes when the code sets a width, not just the user; GridUpdateColumnSize
    // tells them apart by m_layingOut.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { GridUpdateColumnSize(column, width); });
}

// Makes the bar hidden; showPages brings it up after a load when the journal is paged. The page
// numbers are links inside one label, and the anchor of the clicked link reaches PageAnchorClick
// as text.
void TOrdersListForm::buildPages()
{
    PagesPanel = new QWidget(this);
    PagesPanel->setObjectName(QStringLiteral("PagesPanel"));
    auto* row = new QHBoxLayout(PagesPanel);
    row->setContentsMargins(8, 3, 8, 3);
    auto* title = new QLabel(QStringLiteral("Страницы:"), PagesPanel);
    title->setObjectName(QStringLiteral("PageLabel"));
    Page = new ui::THtmlLabel(PagesPanel);
    Page->setObjectName(QStringLiteral("Page"));
    Page->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    GoPrevPageBtn = new ui::TLinkLabel(QStringLiteral("Назад"), PagesPanel);
    GoPrevPageBtn->setObjectName(QStringLiteral("GoPrevPageBtn"));
    GoPrevPageBtn->setToolTip(QStringLiteral("Перейти к предыдущей странице журнала заказов"));
    GoNextPageBtn = new ui::TLinkLabel(QStringLiteral("Далее"), PagesPanel);
    GoNextPageBtn->setObjectName(QStringLiteral("GoNextPageBtn"));
    GoNextPageBtn->setToolTip(QStringLiteral("Перейти к следующей странице журнала заказов"));
    row->addWidget(title);
    row->addWidget(Page, 1);
    row->addWidget(GoPrevPageBtn);
    row->addSpacing(12);
    row->addWidget(GoNextPageBtn);
    connect(Page, &QLabel::linkActivated, this, ui::Guard([this](const QString& a) { PageAnchorClick(a); }));
    connect(GoPrevPageBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // The enabled state doubles as the bounds check. showPages sets it from Page and
        // PageCount, while goPage itself holds just the lower bound.
        if (GoPrevPageBtn->isEnabled())
            goPage(m_journal.Page - 1);
    }));
    connect(GoNextPageBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        if (GoNextPageBtn->isEnabled())
            goPage(m_journal.Page + 1);
    }));
    // A right click anywhere on the bar offers the page sizes.
    for (QWidget* w : {PagesPanel, static_cast<QWidget*>(title), static_cast<QWidget*>(Page),
                       static_cast<QWidget*>(GoPrevPageBtn), static_cast<QWidget*>(GoNextPageBtn)}) {
        // The request is signalled by the widget under the pointer, in that widget's own
        // coordinates. Hence the policy on every one of them, and the mapping through w.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                ui::Guard([this, w](const QPoint& pos) { PageOrderCountMenu->popup(w->mapToGlobal(pos)); }));
    }
    PagesPanel->hide();
}

// ---- Settings and look ----------------------------------------------------------

void TOrdersListForm::LoadSettings()
{
    // The settings are read first: applyLook takes the font and headers from them, and
    // SetFilterMode brings the stored mode into range and ticks its menu item. The menus must
    // exist by now.
    m_journal.LoadSettings();
    applyLook();
    SetFilterMode(m_journal.settings().FilterMode);
}

void TOrdersListForm::applyLook()
{
    const JournalSettings& s = m_journal.settings();
    // The fonts the standard widths were made for (where the desktop lacks
    // them, the nearest it has).
    int rowHeight = 22;
    Grid->setFont(JournalGridFont(s.GridFontSize, &rowHeight));
    Grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    Grid->horizontalHeader()->setVisible(!s.HideHeaders);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicatorShown(s.SortType == 1);
}

void TOrdersListForm::ApplyColorScheme(const CurrentColors& colors, TColor background)
{
    QPalette p = Grid->palette();
    p.setColor(QPalette::Base, paletteColor(background));
    p.setColor(QPalette::Highlight, paletteColor(colors.Hot));
    Grid->setPalette(p);
    // The two band colours are kept twice, in the model and in m_journal; they have to be changed
    // together or the two would disagree.
    Grid->Model()->FirstColor = m_journal.FirstColor = colors.FirstBand;
    Grid->Model()->SecondColor = m_journal.SecondColor = colors.SecondBand;
    for (QWidget* w : {NewsPanel, ProgressBarPanelWidget, UpdatePanel, NewVersionPanel, MissionAlert, CallPanelWidget}) {
        // The panels fill their own background, and that fill uses the Window role. The progress
        // bars below take their colour from Highlight instead.
        QPalette wp = w->palette();
        wp.setColor(QPalette::Window, paletteColor(colors.Lite));
        w->setPalette(wp);
    }
    if (auto* accent = MissionAlert->findChild<QWidget*>(QStringLiteral("MissionAlertAccent"))) {
        QPalette ap = accent->palette();
        ap.setColor(QPalette::Window, paletteColor(colors.Super));
        accent->setPalette(ap);
    }
    for (QProgressBar* bar : {PBWidget, UpdateProgressBar}) {
        QPalette bp = bar->palette();
        bp.setColor(QPalette::Highlight, paletteColor(colors.Down));
        bar->setPalette(bp);
    }
    // The band colours are plain fields of the model and announce nothing, so the rows are
    // repainted by hand.
    Grid->viewport()->update();
}

// ---- Loading ----------------------------------------------------------------------

void TOrdersListForm::setCaption(bool loading)
{
    TDesktopForm* desk = desktop();
    if (!desk)
        return;
    // The firm's name is read back from panel 5 of the status bar, so the caption carries it once
    // that panel has been filled. With the firm "Север" the title ends in " — Север — Загрузка"
    // during a load and in " — Север" after it.
    const QString firm = desk->StatusBar ? desk->StatusBar->panelText(5) : QString();
    QString caption = QStringLiteral("Kalvaro");
    if (!firm.isEmpty())
        caption += QStringLiteral(" — ") + firm;
    if (loading)
        caption += QStringLiteral(" — Загрузка");
    desk->setWindowTitle(caption);
}

// Expects the caller to have set the range to 0..0. While the expected count is zero or negative
// the bar stays busy; once it is known, 300 of 1200 gives the maximum 1200 and the value 300. The
// caller also restores the label and the range afterwards.
void TOrdersListForm::showProgress(int done, int expected)
{
    PBLabelWidget->setText(done > 0 ? QStringLiteral("Загрузка журнала: %1").arg(done)
                                    : QStringLiteral("Загрузка журнала..."));
    if (expected > 0) {
        PBWidget->setMaximum(expected);
        PBWidget->setValue(qMin(done, expected));
    }
    // show() leads through eventFilter to ArrangeNotices, which places the notice straight away;
    // without that the repaint below would find no valid position.
    if (!ProgressBarPanelWidget->isVisible()) {
        ProgressBarPanelWidget->show();
        ProgressBarPanelWidget->raise();
    }
    // Painted now: the load keeps the interface thread busy, and no other
    // events may run in between.
    m_corner->repaint();
}

void TOrdersListForm::layOutColumns()
{
    // Each position its width and visibility.
    m_layingOut = true;
    // Column 0 of the grid is not part of the set, so positions run from 1 and serve as indexes
    // into ColShow, ColType and ColSize unshifted. m_layingOut is up during the loop: otherwise
    // each width set here would come back through sectionResized and be saved as one the user
    // chose.
    const JournalColumnSet& cols = m_journal.columns();
    for (int p = 1; p <= kJournalKindCount; ++p) {
        const bool shown = cols.ColShow[std::size_t(p)];
        Grid->setColumnHidden(p, !shown);
        if (!shown)
            continue;
        const QFont header = Grid->horizontalHeader()->font();
        const int width = JournalColumnWidth(cols.ColType[std::size_t(p)], cols.ColSize[std::size_t(p)], Grid->font(),
                                             m_journal.settings(), &header);
        // A width of zero or less means none could be worked out, and the column is fitted to its
        // contents.
        if (width > 0)
            Grid->setColumnWidth(p, width);
        else
            Grid->resizeColumnToContents(p);
    }
    m_layingOut = false;
}

// LoadData calls this twice, when the opening rows are in and when the whole load is over, with
// the same old values, since rows that come in between may shift the view. The old values must be
// read before the load.
void TOrdersListForm::placeRows(bool first, int oldRow, int oldTop, int oldLeft)
{
    const int rows = Grid->RowCount();
    if (m_journal.FilterType == QuickSelection || m_journal.FilterType == TitledSelection)
        Grid->ClearSelection();
    if (rows == 0)
        return;
    // (The scroll bars follow the rows as they are now.)
    Grid->LayOutRows();
    if (first) {
        Grid->ClearSelection();
        // The opening row is the top one with descending order and the bottom one otherwise: for
        // 200 rows, row 0 or row 199.
        const int row = m_journal.settings().OrderPriorityDesc ? 0 : rows - 1;
        Grid->SelectRow(row);
        Grid->scrollTo(Grid->Model()->index(row, 1), QAbstractItemView::PositionAtCenter);
    } else {
        // A row beyond the new list falls back to 0: old row 80 in a list of 50 gives 0. NoUpdate
        // moves the current cell without touching the selection. The scroll bars cut a value to
        // their range, which is why LayOutRows has run before this.
        const int row = oldRow >= 0 && oldRow < rows ? oldRow : 0;
        Grid->selectionModel()->setCurrentIndex(Grid->Model()->index(row, 1), QItemSelectionModel::NoUpdate);
        Grid->verticalScrollBar()->setValue(oldTop);
        Grid->horizontalScrollBar()->setValue(oldLeft);
    }
}

void TOrdersListForm::LoadData()
{
    if (BeforeLoad)
        ui::RunGuarded([this] { BeforeLoad(*this); });
    setCaption(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Everything about the old view is copied now, because the reset in the middle of the load
    // changes it. The reset callback below captures these copies by value.
    const bool first = m_journal.FirstLoad;
    const int oldRow = Grid->CurrentRow();
    const int oldTop = Grid->verticalScrollBar()->value();
    const int oldLeft = Grid->horizontalScrollBar()->value();
    // The rows the view shows again are read first: the last ones when the
    // view shows the last row.
    const int lastShown = Grid->rowAt(Grid->viewport()->height() - 1);
    // rowAt gives -1 when the bottom of the view lies below the last row, so a list shorter than
    // the view counts as shown to its end. With 50 rows, 49 or -1 gives true and 30 gives false;
    // an empty grid gives false.
    m_journal.ShownAtEnd = Grid->RowCount() > 0 && (lastShown < 0 || lastShown >= Grid->RowCount() - 1);

    // The progress notice, shown once the load runs long enough to count.
    const QString oldLabel = PBLabelWidget->text();
    // The progress notice is shared with the making of documents. Its label, range and visibility
    // are put back after the load, so a notice already up for other work goes on as it was.
    const int oldMax = PBWidget->maximum(), oldValue = PBWidget->value();
    const bool progressShown = ProgressBarPanelWidget->isVisible();
    PBWidget->setRange(0, 0);

    // The rows the journal opens at are drawn as soon as they are read; the
    // rest of a long list comes around them.
    OrdersJournal::LoadNotice notice;
    notice.progress = [this](int done, int expected) { showProgress(done, expected); };
    notice.aboutToReset = [this] { Grid->Model()->beginReload(); };
    // Runs between two parts of the load. The columns and the place are set at once, and at the
    // first load the view is painted directly, since the interface thread returns to its event
    // loop only when the whole load is done.
    notice.reset = [=, this] {
        Grid->Model()->endReload();
        layOutColumns();
        placeRows(first, oldRow, oldTop, oldLeft);
        if (first && Grid->isVisible())
            Grid->viewport()->repaint();
    };
    // Each insertion is bracketed by the two calls, as a Qt model requires: the views must hear of
    // it before the row count changes and again after.
    notice.aboutToInsert = [this](int at, int count) { Grid->Model()->aboutToInsert(at, count); };
    notice.inserted = [this] { Grid->Model()->inserted(); };
    QString failure;
    // A database error is kept as text and reported at the very end, so the notice, the caption
    // and the cursor are restored on this path too.
    try {
        m_journal.LoadData(notice);
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!progressShown)
        ProgressBarPanelWidget->hide();
    PBLabelWidget->setText(oldLabel);
    PBWidget->setRange(0, oldMax);
    PBWidget->setValue(oldValue);

    // Done again for the complete list. It also covers a load that failed before its reset
    // callback ran.
    layOutColumns();
    placeRows(first, oldRow, oldTop, oldLeft);
    showOrderCounts();
    showFilterStatus();
    showPages();
    setCaption(false);
    // Override cursors form a stack, so this answers the one set above. It comes before the
    // message, which would otherwise stand under an hourglass. The message is shown as HTML, hence
    // the escaping of the error text.
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка"),
                        QStringLiteral("<b>Журнал заказов не загружен</b>:<br>") + failure.toHtmlEscaped());
    }
}

// Returns true when the list is complete, at once if nothing was left to read. False means the
// user has already been told of the error, and the caller should just stop, as SortByColumn does.
bool TOrdersListForm::LoadAllRows()
{
    if (m_journal.AllRowsLoaded())
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString oldLabel = PBLabelWidget->text();
    const int oldMax = PBWidget->maximum(), oldValue = PBWidget->value();
    const bool progressShown = ProgressBarPanelWidget->isVisible();
    PBWidget->setRange(0, 0);
    // Brings up the busy notice before the first row arrives; LoadData, in contrast, waits for the
    // journal's first report of progress.
    showProgress(0, -1);
    QString failure;
    try {
        m_journal.LoadAllRows([this](int done, int expected) { showProgress(done, expected); });
    } catch (const db::DbError& e) {
        failure = e.message();
    }
    if (!progressShown)
        ProgressBarPanelWidget->hide();
    PBLabelWidget->setText(oldLabel);
    PBWidget->setRange(0, oldMax);
    PBWidget->setValue(oldValue);
    Grid->viewport()->update();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка"),
                        QStringLiteral("<b>Журнал заказов не загружен</b>:<br>") + failure.toHtmlEscaped());
        return false;
    }
    return true;
}

void TOrdersListForm::SetPostCount(int c)
{
    m_journal.PageSize = c;
    // A page number from the old size would stand for other rows, so the count starts again.
    // FirstLoad is raised for this one load to open at the starting row, as the old scroll
    // position means nothing here, and is lowered so that later loads keep their place.
    m_journal.Page = 1;
    m_journal.FirstLoad = true;
    LoadData();
    m_journal.FirstLoad = false;
}

// Clears all parts of the filter together: the type, the condition, the hint and the period. The
// search bar is closed first, so it does not stay open over an unfiltered list. It reloads even if
// no filter was set, and the old place in the list is given up.
void TOrdersListForm::DeleteFilter()
{
    if (SelectionToolPanel->isVisible())
        SelectionToolPanel->CloseFlowSearch();
    m_journal.FilterType = NoFilter;
    m_journal.FilterData = {};
    m_journal.FilterHint.clear();
    m_journal.PeriodFilter = {};
    m_journal.FirstLoad = true;
    LoadData();
    m_journal.FirstLoad = false;
}

void TOrdersListForm::M1BtnClick(int tag)
{
    ctx().CheckConnection();
    const QDate today = ctx().clock().today();
    // The tag picks the period and the year field its year. A tag with no period leaves the filter
    // and the list untouched, since nothing is assigned before the check.
    const std::optional<OrdersPeriod> period = JournalPeriodOf(tag, JournalPeriodYear(YYY->text(), today), today);
    if (!period)
        return;
    m_journal.FilterType = TitledSelection;
    m_journal.FilterHint = JournalPeriodCaption(tag);
    m_journal.PeriodFilter = period->condition(ctx().env().InternetServer);
    LoadData();
}

void TOrdersListForm::TotalCalc()
{
    TDesktopForm* desk = desktop();
    if (!desk)
        return;
    ui::RunGuarded([&] {
        // Fewer than two selected rows do not count as a choice once a search has thinned the
        // list. With 12 rows shown and one selected the totals cover the 12; with three selected
        // they cover those three.
        const QList<int> selected = Grid->SelectedRows();
        // While a search hides rows, the rows shown count, not the whole list.
        const JournalTotals t = selected.size() < 2 && Grid->Thinned() ? m_journal.TotalsOf(Grid->ShownRows())
                                                                       : m_journal.Totals(selected);
        ShowTotals(*desk, t, m_journal.settings());
    });
}

// Scales the shown columns in proportion so that together they fill the view beside column 0.
// Without shown columns or free width nothing changes.
void TOrdersListForm::FitColumnsToWidth()
{
    QList<int> shown;
    int total = 0;
    for (int p = 1; p <= kJournalKindCount; ++p) {
        if (!m_journal.columns().ColShow[std::size_t(p)] || Grid->isColumnHidden(p))
            continue;
        shown << p;
        total += Grid->columnWidth(p);
    }
    const int width = Grid->viewport()->width() - (Grid->isColumnHidden(0) ? 0 : Grid->columnWidth(0));
    if (shown.isEmpty() || total <= 0 || width <= 0)
        return;
    int left = width;
    for (int i = 0; i < shown.size(); ++i) {
        const int p = shown[i];
        // The last column takes what is left, so rounding leaves no gap: three columns of 100 in a
        // view of 400 become 133, 133 and 134. The product is taken in 64 bits so that it cannot
        // overflow. The floor of 20 pixels may make the sum wider than the view.
        const int w = i + 1 == shown.size() ? left : int(qint64(Grid->columnWidth(p)) * width / total);
        Grid->setColumnWidth(p, std::max(20, w));
        // The width is read back from the grid, which may not have accepted exactly the one asked
        // for. GridUpdateColumnSize is called outright because a column whose width did not change
        // sends no signal.
        left -= Grid->columnWidth(p);
        GridUpdateColumnSize(p, Grid->columnWidth(p));
    }
}

void TOrdersListForm::SortByColumn(int column)
{
    // The sort is the grid's own, over every row of the list.
    if (!LoadAllRows())
        return;
    // Descending is chosen when the indicator stands on this very column in ascending order; any
    // other state sorts ascending. The indicator is thus the memory of the last sort and is set
    // after the rows are in order.
    const bool desc = Grid->horizontalHeader()->sortIndicatorSection() == column
                      && Grid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
    Grid->Model()->beginReload();
    m_journal.rows.sortBy(column, desc);
    Grid->Model()->endReload();
    Grid->horizontalHeader()->setSortIndicator(column, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TOrdersListForm::UpdateRow(int n)
{
    // The model is told when the journal reports a change, while the counts are refreshed either
    // way.
    if (m_journal.UpdateRow(n))
        Grid->Model()->rowChanged(n);
    showOrderCounts();
}

void TOrdersListForm::UpdateOrder(int id)
{
    // A negative row means there is no row to repaint. Deleted orders come this way as well, sent
    // by changed().
    const int row = m_journal.UpdateOrder(id);
    if (row >= 0)
        Grid->Model()->rowChanged(row);
    showOrderCounts();
}

void TOrdersListForm::changed(const Change& change)
{
    if (change.table != kOrdersTable)
        return;
    ui::RunGuarded([&] {
        switch (change.kind) {
        case Change::Kind::Created: {
            // With an empty list there is nothing to insert beside, so the whole journal is
            // loaded, including its layout, counts and pages.
            if (m_journal.rows.rowCount() == 0) {
                LoadData();
                return;
            }
            TJournalModel* model = Grid->Model();
            OrdersJournal::RowsNotice notice;
            // The journal may both insert and remove rows while adding an order, so it gets
            // callbacks for either and calls them around each step, keeping the model and its rows
            // in agreement.
            notice.aboutToInsert = [model](int r) { model->aboutToInsert(r); };
            notice.inserted = [model](int) { model->inserted(); };
            notice.aboutToRemove = [model](int r) { model->aboutToRemove(r); };
            notice.removed = [model](int) { model->removed(); };
            const int row = m_journal.AddNewOrder(change.id, notice);
            // A negative row leaves the user's selection and position alone; otherwise the new
            // order becomes the one selected row and is scrolled into view.
            if (row >= 0) {
                Grid->ClearSelection();
                Grid->SelectRow(row);
                Grid->scrollTo(Grid->Model()->index(row, 1));
            }
            showOrderCounts();
            return;
        }
        case Change::Kind::Changed:
        case Change::Kind::Deleted:
            UpdateOrder(change.id);
            return;
        case Change::Kind::Reloaded:
            LoadData();
            return;
        }
    });
}

// ---- Status bar and pages -----------------------------------------------------------

void TOrdersListForm::showOrderCounts()
{
    TDesktopForm* desk = desktop();
    if (!desk || !desk->StatusBar)
        return;
    desk->StatusBar->setPanelText(0, m_journal.OrderCountText());
    desk->StatusBar->setPanelText(1, JournalSelectedText(int(Grid->SelectedRows().size())));
}

void TOrdersListForm::showFilterStatus()
{
    TDesktopForm* desk = desktop();
    if (!desk || !desk->StatusBar)
        return;
    desk->StatusBar->setPanelText(2, m_journal.FilterStatusText());
    // Bold marks that the list is not the whole journal, and goes off with the filter.
    desk->StatusBar->setPanelBold(2, m_journal.FilterType != NoFilter);
}

void TOrdersListForm::showPages()
{
    const bool paged = m_journal.Paged();
    PagesPanel->setVisible(paged);
    if (!paged)
        return;
    Page->setHTMLText(m_journal.PageLinks());
    // On page 1 of 3 just "Далее" works, on page 3 just "Назад"; with no pages counted both are
    // off.
    GoPrevPageBtn->setEnabled(m_journal.PageCount > 0 && m_journal.Page > 1);
    GoNextPageBtn->setEnabled(m_journal.PageCount > 0 && m_journal.Page < m_journal.PageCount);
}

void TOrdersListForm::goPage(int page)
{
    // FirstLoad stays down here, so placeRows keeps the row number and scroll position from the
    // page being left.
    m_journal.Page = qMax(1, page);
    ui::RunGuarded([this] { LoadData(); });
}

void TOrdersListForm::PageAnchorClick(const QString& anchor)
{
    bool ok = false;
    // An anchor that is not a whole number is ignored, and the page stays.
    const int page = anchor.toInt(&ok);
    if (ok)
        goPage(page);
}

// ---- Grid events -----------------------------------------------------------------------

void TOrdersListForm::GridDblClickCell(int row, int column)
{
    TDesktopForm* desk = desktop();
    // The column is a position, and ColType turns it into the kind of data shown there, which
    // decides how the order opens. Column 0 or one outside the set gives kind 0; the check also
    // keeps the index within the array.
    const int kind = column >= 1 && column <= kJournalKindCount ? m_journal.columns().ColType[std::size_t(column)] : 0;
    const int mode = DoubleClickMode(kind, m_journal.settings().CleverMode);
    if (!desk || !desk->MainMenu->isEnabled() || !ctx().rights().ACCESS_ORDER_EDIT || !LoadOrder)
        return;
    // The click may come with a row outside the list, and 0 stands for "no order", so nothing
    // opens.
    const qint64 id = row >= 0 && row < m_journal.rows.rowCount() ? m_journal.rows.id(row) : 0;
    if (id != 0)
        ui::RunGuarded([&] { LoadOrder(id, mode); });
}

void TOrdersListForm::GridRightClickCell(int row, int column, const QPoint& globalPos)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    // The menu is filled at the first right click and then kept, since the desktop's commands are
    // needed for it. If there is no desktop yet it stays empty and is tried again next time.
    // Commands the desktop does not have are left out, and QMenu by default hides the leading
    // separator.
    if (OrderPopupMenu->isEmpty()) {
        if (TDesktopForm* desk = desktop()) {
            const QList<QList<CommandId>> groups = {
                {cmd::OrderEditBtn, cmd::OrderPaymentBtn, cmd::OrderDublicateBtn, cmd::PreorderCopyBtn},
                {cmd::ATIOrderGruzBtn, cmd::SovcombankBtn, cmd::SendXMLDocBtn, cmd::RouteOnMapBtn, cmd::UnloadsToMapBtn, cmd::TOrdersListForm::MissionByOrderBtn},
                {cmd::PDBySelOrdersBtn, cmd::PDManagerByOrderBtn, cmd::TOrdersListForm::InvoiceRegisterBySelOrdersBtn,
                 cmd::WorkerPDBySelOrdersBtn, cmd::WorkerPDLogByOrderBtn, cmd::SubFirmPDBySelOrdersBtn, cmd::TOrdersListForm::WayListByOrderBtn},
                {cmd::FindBtn, cmd::RefreshBtn, cmd::TotalCalcBtn, cmd::SetPaymentBtn, cmd::SetStatusBtn,
                 cmd::DocumentsApplyBtn, cmd::OrderPropertiesBtn, cmd::OrderDeleteBtn},
            };
            for (const QList<CommandId>& group : groups) {
                OrderPopupMenu->addSeparator();
                for (CommandId id : group) {
                    if (QAction* a = desk->Command(id))
                        OrderPopupMenu->addAction(a);
                }
            }
            if (!CopyDataMenu->isEmpty()) {
                OrderPopupMenu->addSeparator();
                OrderPopupMenu->addMenu(CopyDataMenu);
            }
        }
    }
    if (!OrderPopupMenu->isEmpty())
        OrderPopupMenu->popup(globalPos);
}

void TOrdersListForm::GridUpdateColumnSize(int column, int width)
{
    if (m_layingOut || column < 1 || column > kJournalKindCount)
        return;
    // The width goes into the column set at once, so a reload within the next second already lays
    // the column out with it; just the write to the settings waits.
    m_journal.columns().ColSize[std::size_t(column)] = width;
    if (!m_changedWidths.contains(column))
        m_changedWidths << column;
    m_saveWidths->start();
}

void TOrdersListForm::PopupPeriodMenu(const QPoint& globalPos)
{
    PeriodPopupMenu->popup(globalPos);
}

void TOrdersListForm::ApplyOptions()
{
    // The same path as LoadSettings, but from the options held in memory. Apply has to come first,
    // as applyLook reads what it sets. The rows are not loaded again here.
    m_journal.settings().Apply(ctx().options().personal, ctx().options().system);
    SetFilterMode(ctx().options().system.FilterMode);
    applyLook();
}

void TOrdersListForm::SetFilterMode(int mode)
{
    // Anything but 1 and 2 becomes 0, so 7 gives 0, and the index into ids below stays within its
    // three entries. The mode is written to both the journal's settings and the shared options to
    // keep them equal. The list itself changes at the next load.
    mode = mode == 1 || mode == 2 ? mode : 0;
    m_journal.settings().FilterMode = mode;
    ctx().options().system.FilterMode = mode;
    const CommandId ids[] = {cmd::TOrdersListForm::PeriodOrderStatus0, cmd::TOrdersListForm::PeriodOrderStatus1,
                             cmd::TOrdersListForm::PeriodOrderStatus2};
    if (QAction* a = PeriodPopupMenu->findChild<QAction*>(CommandName(ids[mode])))
        a->setChecked(true);
}

void TOrdersListForm::Reload(bool fromFirstPage)
{
    // Without the flag the current page is loaded again and the view returns to its old place.
    if (fromFirstPage)
        m_journal.Page = 1;
    LoadData();
}

// ---- Column set ------------------------------------------------------------------------

void TOrdersListForm::LoadColumnList(ColumnList& list)
{
    list.LoadColumnList(m_journal.columns());
}

void TOrdersListForm::StoreColumnList(const ColumnList& list)
{
    list.StoreColumnList(m_journal.columns());
}

void TOrdersListForm::SetDefaultColumns()
{
    // The columns on screen follow at the next LoadData, through layOutColumns.
    m_journal.columns().SetDefaultUserSettings();
}

void TOrdersListForm::SaveColumnSet()
{
    m_journal.columns().Save(ctx().settings());
}

ColumnKindTexts TOrdersListForm::ColumnTexts() const
{
    // The unit names and captions as the settings pages hold them now.
    const SystemOptions& o = ctx().options().system;
    ColumnTitleTexts texts;
    texts.FirstTarif = o.FirstTarif;
    texts.SecondTarif = o.SecondTarif;
    texts.ShowDocTitle1 = o.ShowDoc[0].chosen() ? o.ShowDoc[0].title : QString();
    texts.ShowDocTitle2 = o.ShowDoc[1].chosen() ? o.ShowDoc[1].title : QString();
    // The lambdas hold their own copy of the texts, so they stay valid after this method returns.
    // They also keep the captions of this moment: after the options change, ask for a new set. A
    // document that is not chosen gives an empty title.
    return {[texts](int kind) { return GetColumnTitle(kind, texts); }, [](int kind) { return GetColumnHint(kind); },
            [texts](int kind) { return GetColumnNote(kind, texts); }};
}

// ---- Opening -----------------------------------------------------------------------------

TOrdersListForm* OrdersJournalOf(TDesktopForm& desktop)
{
    // Null when the journal is not open, as qobject_cast passes a null pointer through.
    return qobject_cast<TOrdersListForm*>(desktop.MDI_OrdersListForm.data());
}

TOrdersListForm* OpenOrdersJournal(TDesktopForm& desktop)
{
    return OpenChildWindow<TOrdersListForm>(
        desktop, {.name = QStringLiteral("OrdersListForm"), .single = true},
        {.prepare =
             [&desktop](TOrdersListForm& w) {
                 // Set while the window is being prepared, so that OrdersJournalOf can find it
                 // from then on. The settings are read in the same step, ahead of the first
                 // LoadData, which needs the column set and the sort order from them.
                 desktop.MDI_OrdersListForm = &w;
                 if (QMdiSubWindow* sub = w.SubWindow())
                     sub->setWindowFlags(Qt::FramelessWindowHint);
                 w.LoadSettings();
             },
         .load = [&desktop](TOrdersListForm&) { desktop.ApplyColorScheme(); },
         .after =
             [](TOrdersListForm& w) {
                 // The one load at opening places the view at the starting row. With the flag down
                 // again, later refreshes keep the user's row and scroll position.
                 w.Journal().FirstLoad = true;
                 w.LoadData();
                 w.Journal().FirstLoad = false;
             }});
}

}  // namespace kv
