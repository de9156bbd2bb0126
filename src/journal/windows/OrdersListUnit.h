// The orders journal TOrdersListForm: the first child window after the
// sign-in, open until the program ends. It lists the orders of the user's
// data scope in the user's columns, pages them on the server, keeps its rows
// up to date from the notices of changed orders, and carries the notice
// panels over its grid.
//
// What it lists is set through its fields and LoadData (OrdersJournal holds
// them); the selected orders are read from its Grid:
//
//   journal->FilterType = 5;
//   journal->FilterHint = "Сегодня";
//   journal->PeriodFilter = OrdersPeriod::runningOn(today).condition(server);
//   journal->LoadData();
//   const QList<qint64> ids = journal->Grid->SelectedIDs();
#pragma once

#include "journal/OrdersJournal.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/OrdersJournalSurface.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;

namespace kv {

class JournalHints;
class TFlowSearchBar;
class TDesktopForm;
class TJournalGrid;
struct Change;

namespace ui {
class THtmlLabel;
class TLinkLabel;
}  // namespace ui

class TOrdersListForm : public TChildForm, public OrdersJournalSurface {
    Q_OBJECT

public:
    explicit TOrdersListForm(AppContext& ctx);
    ~TOrdersListForm() override;

    // What it lists and what it keeps (FilterType, FilterData, FilterHint,
    // PeriodFilter, FirstLoad, the rows...).
    OrdersJournal& Journal() { return m_journal; }

    // Reads the user's options, columns and data scope (once, when opened).
    void LoadSettings();
    // Rebuilds the list; a failure is reported and leaves the list as it was.
    void LoadData();
    // Reads every row of a list not read whole (for what looks through all
    // of them: a search, a sort); false when that failed (reported).
    bool LoadAllRows();
    // Sorts the grid's rows by a column's cells, the other way on a second
    // click (click-to-sort on the header).
    void SortByColumn(int column);
    // A new page size: page 1, the first row.
    void SetPostCount(int c);
    // Refreshes the row of an order (nothing when it is not listed).
    void UpdateOrder(int id);
    void UpdateRow(int n);
    // Drops every selection and period (and the search bar's chips) and
    // reloads from the first row.
    void DeleteFilter();
    // A click on a column's header in the quick-filter mode: the orders of
    // the current order's value in that column, or all again when every row
    // holds it; the number search on "№", the period menu on "Период заказа".
    void GridClickHeader(int column);
    // The number search: 1 order, 2 client invoice, 3 performer invoice.
    void NumberSearch(const QString& text, int mode);
    // "Выборка": shows the search bar, or closes it when shown.
    void ToggleSelectionTool();
    // The period items: 21..23 days, 1..12 months, 31..34 quarters.
    void M1BtnClick(int tag);
    // The journal's totals window (over the selected rows when there are
    // several, else over all).
    void TotalCalc();
    // "Для всех столбцов по ширине окна": the shown columns share the grid's
    // width in the proportion of their widths.
    void FitColumnsToWidth();

    // Opens an order: mode 1 its window, 2 its payment page, 4 its notes.
    // Set by the order window's subsystem; nothing happens while unset.
    std::function<void(qint64 orderId, int mode)> LoadOrder;
    // Runs at the start of every load of the journal (the automatic
    // tracking of sent documents); set by the order window's subsystem.
    inline static std::function<void(TOrdersListForm&)> BeforeLoad;

    // ---- Widgets ----
    TJournalGrid* Grid = nullptr;
    QWidget* PagesPanel = nullptr;
    ui::THtmlLabel* Page = nullptr;
    ui::TLinkLabel* GoPrevPageBtn = nullptr;
    ui::TLinkLabel* GoNextPageBtn = nullptr;
    QMenu* OrderPopupMenu = nullptr;
    // "Скопировать" of the order menu: filled by the order subsystem (shown
    // once it has items).
    QMenu* CopyDataMenu = nullptr;
    QMenu* AutoSizeColPopupMenu = nullptr;
    QMenu* PeriodPopupMenu = nullptr;
    QMenu* PageOrderCountMenu = nullptr;
    QLineEdit* YYY = nullptr;
    TFlowSearchBar* SelectionToolPanel = nullptr;
    QMenu* NumberSearchMenu = nullptr;
    QLineEdit* SearchNumberEdit = nullptr;

    // Notice panels.
    QWidget* NewsPanel = nullptr;
    ui::THtmlLabel* News = nullptr;
    QTimer* NewsShowTime = nullptr;
    QWidget* UpdatePanel = nullptr;
    QProgressBar* UpdateProgressBar = nullptr;
    QWidget* NewVersionPanel = nullptr;
    QTimer* NewVersionTimer = nullptr;
    QWidget* MissionAlert = nullptr;
    QLabel* MissionNewAction = nullptr;
    QWidget* ProgressBarPanelWidget = nullptr;
    QLabel* PBLabelWidget = nullptr;
    QProgressBar* PBWidget = nullptr;
    QWidget* CallPanelWidget = nullptr;
    QLabel* CallNumberWidget = nullptr;
    QTimer* CallPanelTimerWidget = nullptr;
    // Places the corner notices above the news strip when it is shown.
    void ArrangeNotices();

    // ---- OrdersJournalSurface ----
    QWidget* ProgressBarPanel() override { return ProgressBarPanelWidget; }
    QLabel* PBLabel() override { return PBLabelWidget; }
    QProgressBar* PB() override { return PBWidget; }
    QWidget* CallPanel() override { return CallPanelWidget; }
    QLabel* CallNumber() override { return CallNumberWidget; }
    QTimer* CallPanelTimer() override { return CallPanelTimerWidget; }
    bool ShowNewsNotice(const QString& text) override;
    bool ShowNewVersionNotice(bool shown) override;
    bool ShowUpdateNotice(bool shown) override;
    bool SetUpdateProgress(qint64 received, qint64 total) override;
    bool ShowMissionNotice(int count) override;
    int FilterType() const override { return m_journal.FilterType; }
    void PopupPeriodMenu(const QPoint& globalPos) override;
    void ApplyColorScheme(const CurrentColors& colors, TColor background) override;
    void Reload(bool fromFirstPage) override;
    void ApplyOptions() override;
    // Which orders a period shows: 0 all, 1 active, 2 archive; one state
    // for the period menu, the filter window and the settings page. It does
    // not reload.
    void SetFilterMode(int mode);
    // The column set: the settings page's copy made from it and brought back
    // into it, the standard set, the user's stored set, and the kinds' texts
    // with the current unit names and captions of the settings pages.
    void LoadColumnList(ColumnList& list) override;
    void StoreColumnList(const ColumnList& list) override;
    void SetDefaultColumns() override;
    void SaveColumnSet() override;
    ColumnKindTexts ColumnTexts() const override;

protected:
    bool FormCloseQuery() override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDesktopForm* desktop() const;
    void buildGrid();
    void buildPages();
    void buildNotices();
    void buildMenus();
    void applyLook();
    void showOrderCounts();
    void showFilterStatus();
    void showPages();
    void setCaption(bool loading);
    void changed(const Change& change);
    void GridDblClickCell(int row, int column);
    void GridRightClickCell(int row, int column, const QPoint& globalPos);
    void GridUpdateColumnSize(int column, int width);
    void PageAnchorClick(const QString& anchor);
    void goPage(int page);
    void showProgress(int done, int expected);
    void layOutColumns();
    // The current row after a load: the first or last one of a new list,
    // else where it was, with the scroll position.
    void placeRows(bool first, int oldRow, int oldTop, int oldLeft);

    OrdersJournal m_journal;
    std::unique_ptr<JournalHints> m_hints;
    QWidget* m_corner = nullptr;
    QTimer* m_saveWidths = nullptr;
    QList<int> m_changedWidths;
    bool m_layingOut = false;
};

// Opens the orders journal as the first child window and loads it.
TOrdersListForm* OpenOrdersJournal(TDesktopForm& desktop);
// The journal of the main window; null while it is not open.
TOrdersListForm* OrdersJournalOf(TDesktopForm& desktop);

}  // namespace kv
