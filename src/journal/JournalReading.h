// Inside the orders journal: what a load reads and keeps for the rows it
// reads later. Only OrdersJournal's own sources include this.
#pragma once

#include "journal/OrdersJournal.h"

#include <QDate>

#include <vector>

namespace kv {

// What the cells of a load read: the positions written, the result
// columns, and the look-ups the shown kinds need.
struct OrdersJournal::Needs {
    std::array<bool, kJournalKindCount + 1> written{};
    QList<OrderField> fields;
    bool invoices = false, upds = false, marks = false, wayLists = false, files = false, stages = false,
         trailers = false, source = false, departments = false, states = false, delivered1 = false,
         delivered2 = false, firms = false, feedItems = false;
};

// A load's list and what its rows need, kept until the next load for the
// rows read after it.
struct OrdersJournal::Reading {
    Needs needs;
    OrdersColumnGroups groups;
    bool trash = false;
    bool dates = false;       // rows banded by their start days
    bool descending = false;
    // Without a selection and a period only active orders are listed: the
    // look-ups of every row then read only what the active orders refer to.
    bool activeOnly = false;
    SqlCondition firm;        // the firm line of the list
    SqlCondition scope;       // the user's data scope
    OrdersQuery list;         // the list: its tables, selection and order
    JournalLookups catalogues;  // the small tables, read once a load

    Reading() : list(false) {}
};

// The orders of a list, in its order.
struct OrdersJournal::Snapshot {
    std::vector<qint64> ids;
    std::vector<QDate> starts;  // their start days, for the date banding
};

}  // namespace kv
