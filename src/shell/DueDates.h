// Payment due dates of an order: the client's and the performer's.
#pragma once

#include "platform/db/Database.h"
#include "shell/BusinessDays.h"

#include <QDateTime>

namespace kv {

// The date by which the client of an order is to pay: the client's own delay
// in working days (DayForPay), or defaultDays when it has none, counted from
// fromDate, or from the date of the order's client invoice when the client's
// LimitAction is 1 and the invoice exists. A deleted order (its client
// reference negated) finds no client and takes defaultDays. Database errors
// reach the caller.
QDateTime GetClientLimitDate(db::Database& db, const QDateTime& fromDate, int orderId, int defaultDays,
                             const StopDays& stopDays = StopDays::Standard());

// The same for the order's performer and the performer's invoice.
QDateTime GetWorkerLimitDate(db::Database& db, const QDateTime& fromDate, int orderId, int defaultDays,
                             const StopDays& stopDays = StopDays::Standard());

}  // namespace kv
