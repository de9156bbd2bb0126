// The orders journal without its window: what it lists (the selection, the
// period, the firms, the page), the statement it sends, the look-ups it
// reads, the rows it keeps, the refresh of one order and the texts of its
// status bar. The window TOrdersListForm draws it.
//
//   OrdersJournal j(ctx);
//   j.LoadSettings();
//   j.FilterType = 5;
//   j.FilterHint = "Март";
//   j.PeriodFilter = OrdersPeriod::startsWithin(first, last).condition(server);
//   j.LoadData();                  // throws db::DbError; the rows stay as they were
//   j.UpdateOrder(id);             // after one order changed
#pragma once

#include "journal/DataScope.h"
#include "journal/JournalColumns.h"
#include "journal/JournalSettings.h"
#include "journal/JournalTable.h"
#include "journal/OrdersQuery.h"
#include "platform/db/SqlCondition.h"

#include <functional>
#include <optional>

namespace kv {

class AppContext;

// What kind of selection the journal shows.
enum JournalFilterType {
    NoFilter = 0,
    FilterWindow = 1,
    QuickSelection = 2,
    SearchResult = 3,
    PaymentCalendar = 4,
    TitledSelection = 5,
    Trash = 6,
};

// The own firms chosen for the journal (the main window's firm menu): all
// firms until the firm list offers a choice.
struct FirmChoice {
    int FirmMenuTag = 0;              // the chosen firm; 0 all
    QList<qlonglong> CurFirmsID;      // the firms chosen when several may be
};

class OrdersJournal {
public:
    explicit OrdersJournal(AppContext& ctx);

    AppContext& ctx() const { return m_ctx; }

    // ---- What the journal lists (set by the windows that choose it) ----
    int FilterType = NoFilter;
    SqlCondition FilterData;     // the selection's condition
    QString FilterHint;          // the title of a titled selection
    SqlCondition PeriodFilter;   // the period's condition
    bool FirstLoad = false;
    FirmChoice Firms;
    int PageSize = 1000;         // orders a page; 0 = every order on one page
    int Page = 1;                // the page shown, from 1

    // ---- What the load leaves ----
    int OrderCount = 0;          // active orders counted for paging
    int PageCount = 0;
    JournalTable rows;

    // The two colours of the date banding.
    TColor FirstColor = clWhite, SecondColor = clWhite;

    // The user's options and column set, and the user's data scope; the
    // page size from the remembered one. Database errors reach the caller.
    void LoadSettings();
    JournalSettings& settings() { return m_settings; }
    const JournalSettings& settings() const { return m_settings; }
    JournalColumnSet& columns() { return m_columns; }
    const JournalColumnSet& columns() const { return m_columns; }
    void setScope(std::optional<DataScope> scope) { m_scope = std::move(scope); }

    // Whether the paging bar is in use now: the server, paging on, and no
    // selection or period.
    bool Paged() const;
    // The journal statement as the load sends it.
    BoundSql Statement() const;
    // The count of the active orders that paging divides.
    BoundSql CountStatement() const;

    // Rebuilds the rows. Reports the walk every few thousand rows (rows done,
    // rows expected or -1); a load that may be long (the first one, one
    // after a long list, a page of many orders) is reported once more, with
    // 0 rows done, before its statements run: the server sends the whole
    // result before the first row. Throws db::DbError and leaves the rows as
    // they were.
    void LoadData(const std::function<void(int done, int expected)>& progress = {});

    // Refills row n from the database with the same rules as a load; false
    // when the order is no longer found (the row then keeps its content).
    bool UpdateRow(int row);
    // Refreshes the first row of the order; the row, or -1 when the order is
    // not listed.
    int UpdateOrder(qint64 id);
    // A newly stored order: its row at the top (reverse order) or at the end,
    // filled by UpdateRow; the row, or -1 when it was not found. Nothing when
    // the journal shows no order: the caller loads it whole instead. A view
    // over the rows is told before and after the row comes and, when the
    // order is not found, goes.
    struct RowsNotice {
        std::function<void(int row)> aboutToInsert, inserted, aboutToRemove, removed;
    };
    int AddNewOrder(qint64 id, const RowsNotice& notice = {});

    // The status-bar texts.
    QString FilterStatusText() const;
    QString OrderCountText() const;
    // The page links of the paging bar.
    QString PageLinks() const;

    // The cell rules' context of now (the look-ups of the last load or
    // refresh).
    JournalCellContext CellContext(const JournalLookups& lookups) const;

private:
    struct Needs;
    Needs needs() const;
    std::array<bool, kJournalKindCount + 1> writtenPositions() const;
    OrdersColumnGroups groups() const;
    SqlCondition archiveCondition() const;
    SqlCondition firmCondition() const;
    JournalLookups loadLookups(const Needs& n, const OrderRecord* one) const;
    // "column in (the references of the active orders)", or nothing while a
    // selection or a period applies.
    SqlCondition activeReferences(const QString& column, const QString& reference) const;
    void fillRow(JournalTable::RowBuilder& b, const OrderRecord& r, const JournalCellRules& rules) const;

    AppContext& m_ctx;
    JournalSettings m_settings;
    JournalColumnSet m_columns;
    std::optional<DataScope> m_scope;
    bool m_loaded = false;  // a load has succeeded
};

// Pages of the paging bar: the active orders divided by the page size,
// rounded up; every order on one page when the size is 0.
int JournalPageCount(int orderCount, int pageSize);
// "Всего заказов:  N" or, paged with fewer rows than orders, "Заказов:  N из M".
QString JournalOrderCountText(int rows, bool paged, int orderCount);
QString JournalSelectedText(int selected);
// The page entries: the current one in bold, the others as links named by
// their numbers; "<B>1</B>" when there is none.
QString JournalPageLinks(int page, int pageCount);

}  // namespace kv
