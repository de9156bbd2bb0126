// The value rules of the report constructor's column codes, and the rows
// they read. A run reads every table a rule needs once, for all its orders
// (by the list of their IDs, bound), and the rules find their rows in
// memory: a report over many orders costs a few statements per table, not
// one per cell.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace kv {

class AppContext;

namespace db {
class Query;
}

namespace office {
class Sheet;
}

namespace constructor {

// The rows of the tables the rules read, loaded on first use.
class RunData {
public:
    RunData(AppContext& ctx, const QList<int>& orders);
    ~RunData();

    // The rows of `table` whose `keyColumn` is `key`, in the order of their
    // IDs; `link`: which rows are read — those that a column of the chosen
    // orders names (the orders' own rows when `link` is "ID"), or the whole
    // table when empty. The query is positioned by at().
    struct Found {
        db::Query* q = nullptr;
        const QList<int>* rows = nullptr;
        int size() const { return rows ? int(rows->size()) : 0; }
        bool empty() const { return size() == 0; }
        db::Query& at(int i) const;
        db::Query& first() const { return at(0); }
    };
    Found rows(const QString& table, const QString& keyColumn, const QString& link, qint64 key, const QString& columns = QStringLiteral("*"));
    // The order's own row of Заказы.
    db::Query& order(int id);
    // A row of a whole catalogue by its ID; nullptr when there is none.
    db::Query* catalogue(const QString& table, qint64 id);
    // The row of a table that a column of the order names (ID=link value);
    // nullptr when there is none.
    db::Query* linked(const QString& table, const QString& linkColumn, int orderId);
    // The rows of a table kept per order (Заказ_ID), in the order of their
    // IDs.
    Found perOrder(const QString& table, int orderId, const QString& columns = QStringLiteral("*"));

    // What a set of rows is read by (see rows()).
    struct Key {
        QString table, keyColumn, link, columns;
        bool operator==(const Key&) const = default;
    };

private:
    struct Table;
    Table& load(const Key& key);
    AppContext& m_ctx;
    QList<int> m_orders;
    QHash<Key, std::shared_ptr<Table>> m_tables;
    Table* m_orderRows = nullptr;  // the orders' own rows, once read
};

size_t qHash(const RunData::Key& key, size_t seed = 0);

// What the run keeps from one order row to the next.
struct RunState {
    int counter = 0;             // order rows written so far
    QHash<int, qint64> profitability;  // per column position: the sum of
                                       // the percentages of code 234
    bool driverNamed = false;    // a driver-name column is in the report
    QHash<int, double> totals;   // per column position (from 1)
    int id = 0;                  // the current order's ID and start, read once
    QDateTime start;             // a row
    bool tall = false;           // a text of the current row breaks its line
    // The rows the unit rates of the current order are read from, found
    // once for the client's side [0] and the performer's [1].
    struct RateRows {
        int order = -1;
        bool intercity = false;
        db::Query* base = nullptr;    // the vehicle type's or the tariff's
        int baseRow = 0;
        db::Query* price = nullptr;   // the counterparty's price
        int priceRow = 0;
        db::Query* driver = nullptr;  // the driver's own rates
        int driverRow = 0;
    };
    RateRows rates[2];
};

// Whether the code has a total under its column.
bool HasTotal(int code);

// Fills the cell (y, col) of the sheet with the value of the code for the
// current record of the row set `row`.
void WriteValue(AppContext& ctx, RunData& data, RunState& state, db::Query& row, office::Sheet& s, int y, int col, int code,
                const QDate& today);

// The rules of the documents, contracts, times, cards and catalogue
// columns (codes from 101), called by WriteValue.
void WriteMoreValues(AppContext& ctx, RunData& data, RunState& state, db::Query& row, office::Sheet& s, int y, int col, int code,
                     const QDate& today);

}  // namespace constructor
}  // namespace kv
