// "Журнал доверенностей": the orders of an own firm and a period whose
// power of attorney holds a number, within the user's orders; withdrawing
// one clears the number of its order.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

struct ProxyLogRow {
    int orderId = 0;
    QString orderNum;  // the order's own number, else its ID
    QDate date;        // the order's start, the day of issue
    int number = 0;
    QString client, driver, brand, plate;
};

class ProxyListLog {
public:
    explicit ProxyListLog(AppContext& ctx) : m_ctx(ctx) {}

    // By number; an order without client, driver or vehicle row is not
    // listed.
    QList<ProxyLogRow> Load(int firmId, const QDate& from, const QDate& to);
    // The first and last start of the firm's orders with a power of
    // attorney; today for both when there is none.
    QPair<QDate, QDate> AllDates(int firmId);
    // Clears the numbers of the rows' orders in one transaction, with an
    // audit line each and a change notice; needs ACCESS_DOC_PROXY (false
    // without it).
    bool Withdraw(const QList<ProxyLogRow>& rows);

private:
    AppContext& m_ctx;
};

}  // namespace kv
