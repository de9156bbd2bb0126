// "Динамика активности клиентов" / "Динамика активности исполнителей": for
// each chosen client (or performer) its contacts, its last order and the
// days since, and for two periods the number of its orders, their client sum
// and their profit, then the difference of period I against period II and
// the change in per cent.
//
// An order counts for a period when it starts on a day of the period (both
// ends whole) and, unless all firms are chosen, belongs to the firm; orders
// in the trash never count. The last order is the latest start of all the
// counterparty's orders, of any firm and any date.
#pragma once

#include "platform/db/Money.h"
#include "platform/office/Spreadsheet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace report {

struct DynamicsRequest {
    int mode = 1;  // 1 clients, 2 performers
    QList<int> ids;  // the ticked ones; empty: every active one the user sees
    int firmId = 0;
    bool allFirms = false;
    QDate aFrom, aTo, bFrom, bTo;  // period I and period II
};

struct DynamicsFigures {
    qint64 count = 0;
    Money sum, profit;
};

struct DynamicsRow {
    int id = 0;
    QString name, category, phone, email, manager, notes;
    QDateTime last;  // invalid: no order at all
    DynamicsFigures a, b;
};

// The counterparties' rows in name order.
QList<DynamicsRow> ReadDynamics(AppContext& ctx, const DynamicsRequest& r);

// The change of a against its base b in per cent (25: a quarter more); 0
// when the base is 0.
double DynamicsPercent(double a, double b);

// The caption of the report of a mode.
QString DynamicsTitle(int mode);

// The workbook; firmLine heads it ("По всем фирмам" or the firm's full
// name).
office::Workbook BuildDynamics(AppContext& ctx, const DynamicsRequest& r, const QString& firmLine);
// Built and shown, with its audit line; the file shown. A firm that is not
// there (any more) throws DocumentError.
QString MakeDynamics(AppContext& ctx, const DynamicsRequest& r);

}  // namespace report
}  // namespace kv
