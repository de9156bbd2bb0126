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
//   j.EnsureRows(500, 540);        // the rows about to be shown
//   j.UpdateOrder(id);             // after one order changed
//
// A long list is not read whole: a load reads the rows the journal opens at
// (the first or the last ones) and the orders of the rest, whose rows are
// read when they are shown (EnsureRows), or all at once when every row is
// needed (LoadAllRows: a sort, a search through the cells).
#pragma once

#include "journal/DataScope.h"
#include "journal/JournalColumns.h"
#include "journal/JournalSettings.h"
#include "journal/JournalTable.h"
#include "journal/OrdersQuery.h"
#include "platform/db/SqlCondition.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    ~OrdersJournal();

    // The rows a load reads at once: more than a screen shows.
    static constexpr int kFirstRows = 100;
    // The rows read together when rows are shown, and when every row is read.
    static constexpr int kShownRows = 200;
    // A block's orders are listed by their keys: the server turns a list of
    // a thousand values or more into a table of its own and then reads every
    // order to match it, so a block stays below that.
    static constexpr int kAllRowsBlock = 900;

    AppContext& ctx() const { return m_ctx; }

    // ---- What the journal lists (set by the windows that choose it) ----
    int FilterType = NoFilter;
    SqlCondition FilterData;     // the selection's condition
    QString FilterHint;          // the title of a titled selection
    SqlCondition PeriodFilter;   // the period's condition
    bool FirstLoad = false;
    // A load after the first while the view shows the list's last rows:
    // those are read first (as the first load reads the rows it opens at),
    // not the first ones, which the view would only read again.
    bool ShownAtEnd = false;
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
    // The journal statement of the whole list (of its page on the server).
    BoundSql Statement() const;
    // The count of the active orders that paging divides.
    BoundSql CountStatement() const;

    // What a load tells the views over its rows while it runs: the rows
    // replaced whole (at once with the rows the journal opens at, so that
    // they are drawn before the rest of the list is read), rows coming
    // around them, and the progress of a long read (rows done, rows
    // expected or -1).
    struct LoadNotice {
        std::function<void(int done, int expected)> progress;
        std::function<void()> aboutToReset, reset;
        std::function<void(int first, int count)> aboutToInsert;
        std::function<void()> inserted;
    };
    // Rebuilds the rows. A load that may be long (the first one, one after a
    // long list, a page of many orders) is reported with 0 rows done before
    // its statements run. Throws db::DbError and leaves the rows as they
    // were (told again as replaced when they had been).
    void LoadData(const LoadNotice& notice);
    void LoadData(const std::function<void(int done, int expected)>& progress = {});

    // Whether every row's cells are read.
    bool AllRowsLoaded() const { return rows.unloadedCount() == 0; }
    // Reads the rows first..last that are not read yet (a row whose order is
    // gone by now stays empty). Throws db::DbError.
    void EnsureRows(int first, int last);
    // Reads every row not read yet, reporting the rows done. Throws
    // db::DbError; the rows read so far stay.
    void LoadAllRows(const std::function<void(int done, int expected)>& progress = {});
    // The totals of the selected rows when more than one is selected, else
    // of the whole list: summed from the database when not every row is
    // read and the list still holds the orders of the rows. Throws
    // db::DbError.
    JournalTotals Totals(const QList<int>& selectedRows);
    // The totals of exactly these rows (the rows a search leaves shown).
    JournalTotals TotalsOf(const QList<int>& which);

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
    struct Reading;
    struct Snapshot;
    Needs needs() const;
    std::array<bool, kJournalKindCount + 1> writtenPositions() const;
    OrdersColumnGroups groups() const;
    SqlCondition archiveCondition() const;
    SqlCondition firmCondition() const;
    OrdersSort sort() const;
    // The list: its columns, tables, selection and order.
    OrdersQuery listQuery(const Needs& n) const;
    std::unique_ptr<Reading> prepareReading() const;
    // The rows offset.. of the list (read from its other end with fromEnd);
    // in the order by the start day and client only the days of those rows
    // are read.
    BoundSql rowsStatement(const Reading& r, int offset, int count, bool fromEnd) const;
    // The list's orders, in its order (and their start days for the date
    // banding).
    Snapshot readSnapshot(const Reading& r) const;
    Snapshot readActiveSnapshot(const Reading& r) const;
    // Whether the list, read again, holds the orders of the rows.
    bool listUnchanged() const;
    void applyBands(const Snapshot& s);
    // The rows of the list after its first rows: the same rows in their place.
    void expand(const Snapshot& s, bool fromEnd, const LoadNotice& notice);

    // Reading rows (JournalReading.cpp).
    // The records of a statement (of about `expected` rows).
    std::vector<JournalOrderRow> readRecords(const BoundSql& statement, const Needs& n, int expected = 0) const;
    BoundSql ordersStatement(const Reading& r, const QList<qlonglong>& ids) const;
    JournalLookups readCatalogues(const Needs& n) const;
    // The look-ups the records refer to, or (no records) those of every
    // listed order, into `look`; with `catalogues` the small tables too, in
    // the same statement (into both).
    void readReferenced(const Reading& r, const std::vector<JournalOrderRow>* records, JournalLookups& look,
                        JournalLookups* catalogues = nullptr) const;
    // Writes the records into the rows (a row without its record: empty).
    // Load: rows of a list in its order, banded as they come; Shown: rows
    // read later, which keep their bands; Refresh: a row read again, which
    // offers nothing to the auto-complete lists either.
    enum class FillMode { Load, Shown, Refresh };
    void fillRows(const Reading& r, const std::vector<int>& rowsToFill, const std::vector<const JournalOrderRow*>& records,
                  const JournalLookups& look, FillMode mode);
    // Reads the rows, with the look-ups they refer to.
    void readRows(const std::vector<int>& rowsToRead);
    // Writes the rows not read yet that a statement yields, as it yields
    // them, with the look-ups given; reports the rows done.
    void streamRows(const BoundSql& statement, const JournalLookups& look, const std::function<void(int done)>& progress);
    void fillRow(JournalTable::RowBuilder& b, const JournalOrderRow& r, const JournalCellRules& rules) const;
    void feedItems(const JournalOrderRow& r) const;

    AppContext& m_ctx;
    JournalSettings m_settings;
    JournalColumnSet m_columns;
    std::optional<DataScope> m_scope;
    std::unique_ptr<Reading> m_reading;  // what the last load needs for the rows it reads later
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
