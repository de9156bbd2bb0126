// A Word blank a client keeps for his own documents of an order (so far
// his power of attorney), filled with the data of one order: the
// placeholders between dollar signs — the order, the client, the own firm,
// the contact, the manager, the route, the dates, the money, the cargo, the
// vehicle, the driver, the trailer, the performer, the requisites blocks
// and the order's information positions. The blank itself is never
// changed.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

struct OrderBlankRequest {
    QString blankFile;   // the blank's full path
    int orderId = 0;
    QString docNum;      // the document's own number (not the order's)
    QDate docDate;
    QDate bestBefore;    // valid until
};

// The placeholders and their values in the order they are replaced: one
// placeholder may come more than once, a later value filling only what
// the earlier ones did not find. Throws DocumentError for a missing order.
QList<QPair<QString, QString>> OrderBlankPlaceholders(AppContext& ctx, const OrderBlankRequest& r);

// The order's number as the blank prints it (the client's with
// "Номер заказа клиента" on and not silenced; the ID when there is none).
QString OrderBlankNumber(AppContext& ctx, int orderId);

// The filled copy of the blank. Throws DocumentError (a missing order, a
// blank that cannot be opened).
office::WordDocument FilledOrderBlank(AppContext& ctx, const OrderBlankRequest& r);

}  // namespace kv
