// The rows that hang on an order, written by its save inside the save's
// transaction: information positions, expenses, services and staff, files,
// delivered documents and the driver's busy days. A row that carries its ID
// is updated, one without is inserted and given its ID; the rows of the
// record follow what was stored (deleted rows leave the record).
#pragma once

#include "order/OrderRecord.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

namespace kv {

namespace db {
class Database;
}
class OrderFileStore;

// The share of a day (0 to 100) that an order ending at the time takes: up
// to 7.5 hours 5, then 5 more for every half hour, from 17 hours 100.
int GetBusyPercent(const QTime& end);
// "09:00—18:00 (заказ 12)", or with the end's day "09:00—06.03. 18:00
// (заказ 12)" when the order ends on another day.
QString BusyHint(const QDateTime& start, const QDateTime& end, const QString& number);

// Values of information positions: stored rows are updated (also when
// emptied), new ones inserted when they have a value; none is deleted. An
// order has one row per position (a unique index): a new value of a
// position that has its row already goes into that row.
void StoreInfoRows(db::Database& db, int orderId, QList<OrderInfoRow>& rows);
// Expenses: a new row with both amounts 0 and no comment is left out; the
// invoice mark is stored false while the client amount is 0.
void StoreExpenses(db::Database& db, int orderId, QList<OrderExpenseRow>& rows);
// Services: a stored row with the quantity 0 is deleted; a new row that is 0
// throughout is left out.
void StoreServices(db::Database& db, int orderId, QList<OrderServiceRow>& rows);
// Staff: rows that count are stored, a stored row that stops counting is
// deleted; a new row that does not count is left out. The service is the
// active one of its name, else an archived one.
void StoreStaff(db::Database& db, int orderId, QList<OrderStaffRow>& rows, const QDateTime& orderStart,
                const QDateTime& orderEnd);
// Delivered documents: every row, so that each document kind listed has its
// row.
void StoreDocuments(db::Database& db, int orderId, QList<OrderDocumentRow>& rows);
// The driver's busy days, one row per day from the start's day to the end's:
// this order's rows of another driver or of days outside the period are
// deleted; the placeholder driver (ID 1 or less) is never booked.
void StoreBusyDays(db::Database& db, int orderId, int driverId, const QDateTime& start, const QDateTime& end,
                   const QString& hint);

// The file step of one save: what the store was given, to be finished once
// the rows are committed or undone when the save fails.
struct OrderFileWork {
    int orderId = 0;
    QStringList written;                    // where the new files were put
    QStringList toRemove;                   // where the files of deleted rows lie
    QList<QPair<QString, QString>> failed;  // (name, reason): not stored, no row
};

// Deletes the rows of files no longer listed, renames the rows of stored
// files whose name was changed (the file stays where it lies), and stores
// the added ones: a
// file the store (or the database) does not take is reported in the work
// and leaves no row; a name another file of the order already has is not
// taken either. A new file whose name something lies under in the order's
// folder (the file of a row deleted here, whose removal waits for the
// commit) is put under a name of its own.
void StoreFiles(db::Database& db, OrderFileStore& store, int orderId, QList<OrderFileRow>& rows, OrderFileWork& work);
// After the commit: removes the files of deleted rows. Returns what could not
// be done.
QStringList FinishFiles(OrderFileStore& store, const OrderFileWork& work);
// After a failed save: takes away what the store was given.
void UndoFiles(OrderFileStore& store, const OrderFileWork& work);

}  // namespace kv
