#include "journal/OrdersJournal.h"

#include "journal/JournalReading.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace kv {

using db::Cursor;
using db::Query;
using F = OrderField;

namespace {

constexpr int kProgressStep = 5000;

}  // namespace

OrdersJournal::OrdersJournal(AppContext& ctx) : m_ctx(ctx) {}

OrdersJournal::~OrdersJournal() = default;

void OrdersJournal::LoadSettings()
{
    const bool standard = m_columns.Load(m_ctx.settings());
    m_settings.Load(m_ctx.settings(), m_ctx.db(), standard);
    PageSize = m_settings.PageOrderCount;
    // The limits the user signed in with, as every other list keeps to.
    m_scope = SessionDataScope(m_ctx.session());
    if (!m_scope) {
        // Limits that do not read: the user's own orders only.
        m_scope = DataScope{};
        m_scope->userId = m_ctx.session().UserID;
        m_scope->onlyOwnOrders = true;
    }
}

bool OrdersJournal::Paged() const
{
    return m_settings.Paged(m_ctx.env().InternetServer) && FilterData.isEmpty() && PeriodFilter.isEmpty();
}

OrdersColumnGroups OrdersJournal::groups() const
{
    return m_columns.VisibleGroups(m_settings.BandsShow == RowColoring::Firm, m_settings.InsuranceService);
}

SqlCondition OrdersJournal::archiveCondition() const
{
    const SqlCondition active = SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), false);
    if (FilterData.isEmpty() && PeriodFilter.isEmpty())
        return active;
    switch (m_settings.FilterMode) {
    case 1: return active;
    case 2: return SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), true);
    default: return {};
    }
}

SqlCondition OrdersJournal::firmCondition() const
{
    if (Firms.FirmMenuTag == 0)
        return {};
    if (m_settings.MultySelection) {
        if (Firms.CurFirmsID.isEmpty())
            return {};
        return SqlCondition::in(QStringLiteral("Заказы.Фирма_ID"), QStringLiteral("Фирма"), Firms.CurFirmsID);
    }
    return SqlCondition::equals(QStringLiteral("Заказы.Фирма_ID"), QStringLiteral("Фирма"), Firms.FirmMenuTag);
}

OrdersSort OrdersJournal::sort() const
{
    // Without a sort setting the rows still come in one order, the
    // orders' own.
    static const OrdersSort sorts[] = {OrdersSort::Number, OrdersSort::Number, OrdersSort::Start, OrdersSort::End,
                                       OrdersSort::Created, OrdersSort::StartDayByClient};
    return sorts[qBound(0, m_settings.OrderPriority, 5)];
}

OrdersQuery OrdersJournal::listQuery(const Needs& n) const
{
    QStringList names;
    for (OrderField f : n.fields)
        names << OrderFieldName(f);
    OrdersQuery q(m_ctx.db().isServer());
    q.columns(groups()).only(names);
    q.where(FilterData);
    q.trash(FilterType == Trash);
    q.where(PeriodFilter);
    q.where(archiveCondition());
    q.where(firmCondition());
    if (m_scope)
        q.scope(*m_scope);
    q.orderBy(sort(), m_settings.OrderPriorityDesc);
    // The active orders: read in the list's order whatever the firm and the
    // scope leave of them; but a user limited to some clients sees few of
    // them, found by the client.
    const bool fewClients = m_scope && !m_scope->clients.isEmpty();
    q.alongActiveOrder(FilterData.isEmpty() && PeriodFilter.isEmpty() && FilterType != Trash && !fewClients);
    return q;
}

BoundSql OrdersJournal::Statement() const
{
    OrdersQuery q = listQuery(needs());
    if (Paged() && PageSize > 0)
        q.page(PageSize, Page);
    return q.render();
}

BoundSql OrdersJournal::CountStatement() const
{
    const SqlCondition c = SqlCondition::allOf(
        {SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), false),
         SqlCondition::text(QStringLiteral("Заказы.Клиент_ID>0")), firmCondition(),
         m_scope ? m_scope->ordersCondition() : SqlCondition()});
    BoundSql b = c.render();
    b.text = QStringLiteral("select count(*) as X from Заказы where ") + b.text;
    return b;
}

std::array<bool, kJournalKindCount + 1> OrdersJournal::writtenPositions() const
{
    std::array<bool, kJournalKindCount + 1> w{};
    for (int p = 1; p <= kJournalKindCount; ++p)
        w[std::size_t(p)] = m_columns.ColShow[std::size_t(p)] || IsAlwaysFilledKind(m_columns.ColType[std::size_t(p)]);
    return w;
}

OrdersJournal::Needs OrdersJournal::needs() const
{
    Needs n;
    n.written = writtenPositions();
    auto shown = [&](int kind) { return m_columns.IsKindShown(kind); };
    n.invoices = shown(46) || shown(55) || shown(77);
    n.upds = shown(73);
    n.marks = shown(69);
    n.wayLists = shown(47);
    n.files = shown(70);
    n.stages = shown(61);
    n.trailers = shown(25) || shown(26);
    n.source = groups().testFlag(OrdersColumnGroup::Source);
    n.departments = shown(64);
    n.states = m_settings.UseOrderState;
    n.delivered1 = m_settings.ShowDoc1 != 0 && shown(74);
    n.delivered2 = m_settings.ShowDoc2 != 0 && shown(75);
    n.firms = shown(46) || shown(63) || shown(73);

    std::array<bool, kOrderFieldCount> field{};
    auto need = [&](const QList<OrderField>& fs) {
        for (OrderField f : fs)
            field[std::size_t(f)] = true;
    };
    need({F::ID});
    for (int p = 1; p <= kJournalKindCount; ++p) {
        if (n.written[std::size_t(p)])
            need(FieldsOfKind(m_columns.ColType[std::size_t(p)]));
    }
    need(FieldsOfRowColoring(m_settings.BandsShow));
    need({F::Исполнитель});
    const AutoCompleteLists& items = m_ctx.caches().ItemsBase;
    n.feedItems = m_settings.SameMode != 0 && items.count(AutoCompleteLists::LoadAddress) > 0
                  && !(m_settings.SameMode == 2 && !FilterData.isEmpty());
    if (n.feedItems)
        need({F::Загрузка, F::Разгрузка, F::Груз, F::Марка});
    for (int i = 0; i < kOrderFieldCount; ++i) {
        if (field[std::size_t(i)])
            n.fields << OrderField(i);
    }
    return n;
}

std::unique_ptr<OrdersJournal::Reading> OrdersJournal::prepareReading() const
{
    auto r = std::make_unique<Reading>();
    r->needs = needs();
    r->groups = groups();
    r->trash = FilterType == Trash;
    r->dates = m_settings.BandsShow == RowColoring::Dates;
    r->descending = m_settings.OrderPriorityDesc;
    r->activeOnly = FilterData.isEmpty() && PeriodFilter.isEmpty();
    r->firm = firmCondition();
    if (m_scope)
        r->scope = m_scope->ordersCondition();
    r->list = listQuery(r->needs);
    return r;
}

BoundSql OrdersJournal::rowsStatement(const Reading& r, int offset, int count, bool fromEnd) const
{
    OrdersQuery q = r.list;
    q.reversed(fromEnd).rows(offset, count);
    if (sort() != OrdersSort::StartDayByClient)
        return q.render();

    // The order by the start day and the client's name follows no index.
    // The days come in the order of the start, which one does: the rows
    // wanted lie on the days from that of the first to that of the last
    // one in that order, and only those days are read and sorted.
    const bool later = r.descending != fromEnd;  // the days come from the latest
    auto dayAt = [&](int position) -> std::optional<QDate> {
        OrdersQuery d = r.list;
        d.selectItems(QStringLiteral("Заказы.НачалоЗаказа as D")).orderBy(OrdersSort::Start, later).rows(position, 1);
        Query query(m_ctx.db());
        d.render().applyTo(query);
        query.open();
        if (query.eof())
            return QDate();  // past the end: no bound
        const WallTime t = ReadWallTime(query.value(QStringLiteral("D")));
        if (!t.isValid())
            return std::nullopt;  // a row without a start: no window
        return t.date;
    };
    const std::optional<QDate> first = offset > 0 ? dayAt(offset) : QDate();
    const std::optional<QDate> last = dayAt(offset + count - 1);
    if (!first || !last)
        return q.render();
    const QString start = QStringLiteral("Заказы.НачалоЗаказа");
    auto from = [&](const QDate& d) {
        return SqlCondition::compare(start, QStringLiteral(">="), QStringLiteral("ДеньС"), QDateTime(d, QTime(0, 0)));
    };
    auto before = [&](const QDate& d) {
        return SqlCondition::compare(start, QStringLiteral("<"), QStringLiteral("ДеньПо"),
                                     QDateTime(d.addDays(1), QTime(0, 0)));
    };
    int skipped = 0;  // rows of the days before the first row's day
    if (first->isValid()) {
        const SqlCondition earlier = later ? SqlCondition::compare(start, QStringLiteral(">="), QStringLiteral("ДеньС"),
                                                                   QDateTime(first->addDays(1), QTime(0, 0)))
                                           : SqlCondition::compare(start, QStringLiteral("<"), QStringLiteral("ДеньПо"),
                                                                   QDateTime(*first, QTime(0, 0)));
        OrdersQuery c = r.list;
        c.selectItems(QStringLiteral("count(*) as X")).orderBy(OrdersSort::None).where(earlier);
        Query query(m_ctx.db());
        c.render().applyTo(query);
        query.open();
        skipped = query.eof() ? 0 : query.integer(QStringLiteral("X"));
        q.where(later ? before(*first) : from(*first));
    }
    if (last->isValid())
        q.where(later ? from(*last) : before(*last));
    q.rows(offset - skipped, count);
    return q.render();
}

namespace {

// The orders a statement lists, in its order (and their start days).
std::vector<qint64> readIds(db::Database& db, const BoundSql& statement, std::vector<QDate>* starts)
{
    Query q(db);
    statement.applyTo(q);
    Cursor c(q);
    const int id = c.column(QStringLiteral("ID")), start = c.column(QStringLiteral("НачалоЗаказа"));
    std::vector<qint64> ids;
    if (c.size() > 0)
        ids.reserve(std::size_t(c.size()));
    while (c.next()) {
        ids.push_back(c.value(id).toLongLong());
        if (starts)
            starts->push_back(ReadWallTime(c.value(start)).date);
    }
    return ids;
}

}  // namespace

OrdersJournal::Snapshot OrdersJournal::readActiveSnapshot(const Reading& r) const
{
    // The active orders without a selection or a period: those of the
    // orders' own index of the list's order (the start days too, when in
    // it), less those that are no active orders of the list by the columns
    // of the count's index: in the trash (no client), of another firm, out
    // of the user's scope. Neither reads the orders' rows.
    db::Database& db = m_ctx.db();
    const SqlCondition active = SqlCondition::equals(QStringLiteral("Заказы.Done"), QStringLiteral("Done"), false);
    Snapshot s;
    OrdersQuery order(m_ctx.db().isServer());
    order.orderBy(sort(), r.descending);
    BoundSql ordered = active.render();
    ordered.text = QStringLiteral("select Заказы.ID") + (r.dates ? QStringLiteral(", Заказы.НачалоЗаказа") : QString())
                   + QStringLiteral(" from Заказы where ") + ordered.text + u' ' + order.orderLine();
    s.ids = readIds(db, ordered, r.dates ? &s.starts : nullptr);
    const bool limited = !r.firm.isEmpty() || !r.scope.isEmpty();
    SqlCondition members = SqlCondition::allOf(
        {active,
         SqlCondition::text(limited ? QStringLiteral("Заказы.Клиент_ID>0")
                                    : QStringLiteral("(Заказы.Клиент_ID<=0 or Заказы.Клиент_ID is null)")),
         r.firm, r.scope});
    BoundSql b = members.render();
    b.text = QStringLiteral("select Заказы.ID from Заказы where ") + b.text;
    QSet<qint64> set;
    for (qint64 id : readIds(db, b, nullptr))
        set.insert(id);
    // Limited: only the members stay; else the orders out of the list go.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.ids.size(); ++i) {
        if (set.contains(s.ids[i]) != limited)
            continue;
        s.ids[kept] = s.ids[i];
        if (r.dates)
            s.starts[kept] = s.starts[i];
        ++kept;
    }
    s.ids.resize(kept);
    if (r.dates)
        s.starts.resize(kept);
    return s;
}

OrdersJournal::Snapshot OrdersJournal::readSnapshot(const Reading& r) const
{
    // The start days of another order than by the start would be read from
    // the orders' rows: then as the list's statement reads them.
    if (r.activeOnly && !r.trash && sort() != OrdersSort::StartDayByClient
        && (!r.dates || sort() == OrdersSort::Start))
        return readActiveSnapshot(r);
    OrdersQuery q = r.list;
    q.selectItems(r.dates ? QStringLiteral("Заказы.ID, Заказы.НачалоЗаказа") : QStringLiteral("Заказы.ID"));
    Snapshot s;
    s.ids = readIds(m_ctx.db(), q.render(), r.dates ? &s.starts : nullptr);
    return s;
}

void OrdersJournal::applyBands(const Snapshot& s)
{
    QDate lastStart(2005, 1, 1);
    bool second = true;
    for (std::size_t i = 0; i < s.starts.size() && int(i) < rows.rowCount(); ++i) {
        if (s.starts[i] != lastStart) {
            second = !second;
            lastStart = s.starts[i];
        }
        rows.setBackground(int(i), second ? SecondColor : FirstColor);
    }
}

void OrdersJournal::expand(const Snapshot& s, bool fromEnd, const LoadNotice& notice)
{
    const int have = rows.rowCount(), total = int(s.ids.size());
    // The rows read first are the first (or the last) ones of the list, as
    // they should: the rest comes around them. Otherwise the list changed
    // meanwhile and is told anew.
    bool same = total >= have;
    for (int i = 0; same && i < have; ++i)
        same = rows.id(i) == s.ids[std::size_t(fromEnd ? total - have + i : i)];
    if (!same) {
        if (notice.aboutToReset)
            notice.aboutToReset();
        rows.setOrder(s.ids);
        if (notice.reset)
            notice.reset();
        return;
    }
    if (total == have)
        return;
    if (notice.aboutToInsert)
        notice.aboutToInsert(fromEnd ? 0 : have, total - have);
    rows.setOrder(s.ids);
    if (notice.inserted)
        notice.inserted();
}

void OrdersJournal::LoadData(const std::function<void(int, int)>& progress)
{
    LoadNotice notice;
    notice.progress = progress;
    LoadData(notice);
}

void OrdersJournal::LoadData(const LoadNotice& notice)
{
    // The firms chosen in the main window's firm menu, once it has its list.
    if (const OwnFirms& own = m_ctx.caches().Firms; own.loaded) {
        Firms.CurFirmsID.clear();
        for (const int id : own.chosen)
            Firms.CurFirmsID << id;
        Firms.FirmMenuTag = own.chosen.isEmpty() ? own.CurrentFirmID : own.chosen.first();
    }
    const bool paged = Paged();
    const bool onePage = paged && PageSize > 0;
    // The first rows come from the end the journal opens at: a first load
    // opens at the last row unless the order is reversed; a later one where
    // the view shows.
    const bool fromEnd = !onePage && (FirstLoad ? !m_settings.OrderPriorityDesc : ShownAtEnd);
    if (notice.progress && (!m_loaded || rows.rowCount() >= kProgressStep))
        notice.progress(0, onePage ? PageSize : -1);

    std::unique_ptr<Reading> reading = prepareReading();
    JournalTable table;
    table.setLayout(reading->needs.written);
    bool complete = true;
    std::optional<Snapshot> snapshot;
    std::vector<JournalOrderRow> first;
    if (onePage) {
        first = readRecords(rowsStatement(*reading, PageSize * (qMax(1, Page) - 1), PageSize, false), reading->needs,
                            PageSize);
    } else if (fromEnd && reading->dates) {
        // The bands of the last rows depend on every row before them.
        snapshot = readSnapshot(*reading);
    } else {
        first = readRecords(rowsStatement(*reading, 0, kFirstRows + 1, fromEnd), reading->needs, kFirstRows + 1);
        complete = int(first.size()) <= kFirstRows;
        if (!complete)
            first.pop_back();
    }

    // The rows the journal opens at, in their table, told at once.
    if (notice.aboutToReset)
        notice.aboutToReset();
    std::swap(rows, table);
    std::unique_ptr<Reading> oldReading = std::exchange(m_reading, std::move(reading));
    auto restore = [&] {
        if (notice.aboutToReset)
            notice.aboutToReset();
        std::swap(rows, table);
        m_reading = std::move(oldReading);
        if (notice.reset)
            notice.reset();
    };
    try {
        if (snapshot) {
            m_reading->catalogues = readCatalogues(m_reading->needs);
            rows.setOrder(snapshot->ids);
            applyBands(*snapshot);
            std::vector<int> last;
            for (int row = qMax(0, rows.rowCount() - kFirstRows); row < rows.rowCount(); ++row)
                last.push_back(row);
            if (!last.empty())
                readRows(last);
        } else if (!first.empty()) {
            std::vector<int> rowsToFill;
            std::vector<const JournalOrderRow*> records;
            // From the end the rows were read backwards.
            for (std::size_t i = 0; i < first.size(); ++i) {
                const JournalOrderRow& r = first[fromEnd ? first.size() - 1 - i : i];
                rowsToFill.push_back(rows.rowCount());
                rows.insertUnloaded(rows.rowCount(), r.id(F::ID));
                records.push_back(&r);
            }
            // The small tables with the look-ups of the first rows: one
            // statement.
            JournalLookups look;
            readReferenced(*m_reading, &first, look, &m_reading->catalogues);
            fillRows(*m_reading, rowsToFill, records, look, FillMode::Load);
        } else {
            m_reading->catalogues = readCatalogues(m_reading->needs);
        }
    } catch (...) {
        // (The old rows come back told as replaced.)
        std::swap(rows, table);
        m_reading = std::move(oldReading);
        if (notice.reset)
            notice.reset();
        throw;
    }
    first.clear();
    if (notice.reset)
        notice.reset();

    try {
        // The rest of a long list: its orders, their rows read when shown.
        if (!complete && !snapshot) {
            const Snapshot rest = readSnapshot(*m_reading);
            expand(rest, fromEnd, notice);
            if (m_reading->dates)
                applyBands(rest);
        }
        if (paged) {
            Query count(m_ctx.db());
            CountStatement().applyTo(count);
            count.open();
            OrderCount = count.eof() ? 0 : count.integer(QStringLiteral("X"));
            PageCount = JournalPageCount(OrderCount, PageSize);
        }
        // With own numbers the order of the numbers is the grid's own sort.
        if (m_settings.OrderPriority == 1 && m_settings.ManualOrderNumber) {
            const int position = m_columns.GetColumnIndex(1);
            if (position > 0 && rows.isWritten(position)) {
                LoadAllRows(notice.progress);
                if (notice.aboutToReset)
                    notice.aboutToReset();
                rows.sortBy(position, m_settings.OrderPriorityDesc);
                if (notice.reset)
                    notice.reset();
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    m_loaded = true;
}

void OrdersJournal::EnsureRows(int first, int last)
{
    if (!m_reading || rows.unloadedCount() == 0)
        return;
    first = qMax(0, first);
    last = qMin(last, rows.rowCount() - 1);
    std::vector<int> wanted;
    for (int row = first; row <= last; ++row) {
        if (!rows.isLoaded(row))
            wanted.push_back(row);
    }
    for (std::size_t i = 0; i < wanted.size(); i += kAllRowsBlock)
        readRows(std::vector<int>(wanted.begin() + qsizetype(i),
                                  wanted.begin() + qsizetype(std::min(wanted.size(), i + kAllRowsBlock))));
}

void OrdersJournal::LoadAllRows(const std::function<void(int, int)>& progress)
{
    if (!m_reading || rows.unloadedCount() == 0)
        return;
    const int expected = rows.unloadedCount();
    if (m_ctx.db().isServer()) {
        // The server sends a result whole before its first row: the orders
        // block by block, so that no more than a block is held at once, each
        // with the look-ups its rows refer to, read by their keys (those of
        // the whole list would be read from the whole tables they lie in,
        // however short the list: seconds at a million orders). A row whose
        // order is gone meanwhile stays empty.
        std::vector<int> unread;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (!rows.isLoaded(row))
                unread.push_back(row);
        }
        for (std::size_t i = 0; i < unread.size(); i += kAllRowsBlock) {
            const std::size_t end = std::min(unread.size(), i + kAllRowsBlock);
            readRows(std::vector<int>(unread.begin() + qsizetype(i), unread.begin() + qsizetype(end)));
            if (progress)
                progress(int(end), expected);
        }
        return;
    }
    // The file database hands its rows over one by one: the list's statement
    // walked once, with the look-ups of the whole list read once.
    JournalLookups whole = m_reading->catalogues;
    readReferenced(*m_reading, nullptr, whole);
    streamRows(m_reading->list.render(), whole, [&](int done) {
        if (progress)
            progress(done, expected);
    });
    // Orders the statement no longer yields (gone meanwhile): empty rows.
    std::vector<int> gone;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!rows.isLoaded(row))
            gone.push_back(row);
    }
    if (!gone.empty())
        fillRows(*m_reading, gone, std::vector<const JournalOrderRow*>(gone.size(), nullptr), whole, FillMode::Shown);
}

JournalTotals OrdersJournal::TotalsOf(const QList<int>& which)
{
    for (qsizetype i = 0; i < which.size();) {
        qsizetype j = i;
        while (j + 1 < which.size() && which[j + 1] == which[j] + 1)
            ++j;
        EnsureRows(which[i], which[j]);
        i = j + 1;
    }
    return SumJournal(rows, m_columns, which);
}

bool OrdersJournal::listUnchanged() const
{
    const Snapshot now = readSnapshot(*m_reading);
    if (qsizetype(now.ids.size()) != rows.rowCount())
        return false;
    QSet<qint64> listed;
    listed.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row)
        listed.insert(rows.id(row));
    return std::all_of(now.ids.begin(), now.ids.end(), [&](qint64 id) { return listed.contains(id); });
}

JournalTotals OrdersJournal::Totals(const QList<int>& selectedRows)
{
    const QList<int> which = TotalsRows(rows.rowCount(), selectedRows);
    // The database sums the list as it is now: only while that is still the
    // journal's rows. An order that left the selection since the load keeps
    // its row until the next one, an order added meanwhile has none yet;
    // then the rows' own cells are summed.
    if (selectedRows.size() > 1 || AllRowsLoaded() || !m_reading || !listUnchanged()) {
        for (qsizetype i = 0; i < which.size();) {
            // Runs of rows, read together.
            qsizetype j = i;
            while (j + 1 < which.size() && which[j + 1] == which[j] + 1)
                ++j;
            EnsureRows(which[i], which[j]);
            i = j + 1;
        }
        return SumJournal(rows, m_columns, which);
    }

    // The whole list, summed in kopecks by the database: the sums a user may
    // see, as the cells show them.
    const Rights& may = m_ctx.rights();
    auto sum = [](const QString& column, bool shown) {
        return shown ? QStringLiteral("sum(round(Оплата.%1*100))").arg(column) : QStringLiteral("0");
    };
    const QStringList items = {
        QStringLiteral("count(*) as N"),
        sum(QStringLiteral("Сумма"), may.FIELD_CLT_SUMM.View) + QStringLiteral(" as A"),
        sum(QStringLiteral("СуммаКлиенту"), may.FIELD_CLT_SUMM.View) + QStringLiteral(" as B"),
        sum(QStringLiteral("СуммаИсполнителю"), may.FIELD_WRK_SUMM.View) + QStringLiteral(" as C"),
        sum(QStringLiteral("СуммаДиспетчеру"), may.FIELD_DSP_SUMM.View) + QStringLiteral(" as D"),
        sum(QStringLiteral("BonusSum"), may.FIELD_BNS_SUMM.View) + QStringLiteral(" as E"),
        sum(QStringLiteral("Insurance"), m_settings.InsuranceService) + QStringLiteral(" as F"),
        sum(QStringLiteral("СуммаПрибыли"), may.FIELD_PROFIT.View) + QStringLiteral(" as G"),
    };
    OrdersQuery q = m_reading->list;
    q.selectItems(items.join(QStringLiteral(", "))).orderBy(OrdersSort::None);
    Query query(m_ctx.db());
    q.render().applyTo(query);
    query.open();
    auto kopecks = [&](const char* name) { return Money::fromKopecks(qint64(std::llround(query.number(QString::fromLatin1(name))))); };
    JournalTotals t;
    t.OrderCount = query.integer(QStringLiteral("N"));
    t.Summ = kopecks("A");
    t.ClientSumm = kopecks("B");
    t.WorkerMoney = kopecks("C");
    t.DispMoney = kopecks("D");
    t.BonusSum = kopecks("E");
    t.Insurance = kopecks("F");
    t.Profit = kopecks("G");
    return t;
}

bool OrdersJournal::UpdateRow(int row)
{
    if (row < 0 || row >= rows.rowCount())
        return false;
    const qint64 id = rows.id(row);
    if (id == 0)
        return false;
    m_ctx.CheckConnection();
    // With the list's own columns and look-ups; the order by itself, with
    // none of the selection's lines: an order that left the selection
    // stays listed until the next load.
    std::unique_ptr<Reading> fresh;
    const Reading* r = m_reading.get();
    if (!r) {
        fresh = prepareReading();
        r = fresh.get();
    }
    const std::vector<JournalOrderRow> records = readRecords(ordersStatement(*r, {id}), r->needs);
    if (records.empty())
        return false;
    JournalLookups look = r->catalogues;
    // (Without a load the small tables come with the row's look-ups.)
    readReferenced(*r, &records, look, fresh ? &fresh->catalogues : nullptr);
    // The date banding depends on the rows around: the row keeps its band.
    fillRows(*r, {row}, {&records.front()}, look, FillMode::Refresh);
    return true;
}

int OrdersJournal::UpdateOrder(qint64 id)
{
    const int row = rows.findOrder(id);
    if (row < 0)
        return -1;
    UpdateRow(row);
    return row;
}

int OrdersJournal::AddNewOrder(qint64 id, const RowsNotice& notice)
{
    if (rows.rowCount() == 0)
        return -1;
    const int row = m_settings.OrderPriorityDesc ? 0 : rows.rowCount();
    auto tell = [row](const std::function<void(int)>& f) {
        if (f)
            f(row);
    };
    tell(notice.aboutToInsert);
    rows.insertUnloaded(row, id);
    tell(notice.inserted);
    if (UpdateRow(row))
        return row;
    // Not found by the statement: no row without its order.
    tell(notice.aboutToRemove);
    rows.remove(row);
    tell(notice.removed);
    return -1;
}

QString OrdersJournal::FilterStatusText() const
{
    const QString count = QString::number(rows.rowCount());
    switch (FilterType) {
    case FilterWindow:
    case QuickSelection: return QStringLiteral("Отобрано заказов:  ") + count;
    case SearchResult: return QStringLiteral("Результаты поиска:  ") + count;
    case PaymentCalendar: return QStringLiteral("Заказов к оплате:  ") + count;
    case TitledSelection: return FilterHint + QStringLiteral(":  ") + count;
    case Trash: return QStringLiteral("Корзина:  ") + count;
    default: return QStringLiteral("Без фильтра");
    }
}

QString OrdersJournal::OrderCountText() const
{
    return JournalOrderCountText(rows.rowCount(), Paged(), OrderCount);
}

QString OrdersJournal::PageLinks() const
{
    return JournalPageLinks(Page, PageCount);
}

int JournalPageCount(int orderCount, int pageSize)
{
    if (orderCount <= 0)
        return 0;
    if (pageSize <= 0)
        return 1;
    return (orderCount + pageSize - 1) / pageSize;
}

QString JournalOrderCountText(int rows, bool paged, int orderCount)
{
    if (paged && rows != orderCount && rows > 0)
        return QStringLiteral("Заказов:  ") + QString::number(rows) + QStringLiteral(" из ") + QString::number(orderCount);
    return QStringLiteral("Всего заказов:  ") + QString::number(rows);
}

QString JournalSelectedText(int selected)
{
    return QStringLiteral("Выделено:  ") + QString::number(selected);
}

QString JournalPageLinks(int page, int pageCount)
{
    if (pageCount <= 0)
        return QStringLiteral("<B>1</B>");
    QString html;
    for (int i = 1; i <= pageCount; ++i) {
        const QString n = QString::number(i);
        if (i == page)
            html += QStringLiteral("<B>") + n + QStringLiteral("</B> ");
        else
            html += QStringLiteral("<A href=\"") + n + QStringLiteral("\">") + n + QStringLiteral("</A> ");
    }
    return html;
}

}  // namespace kv
