// "Сведения по заказу": a one-page sheet of an order for reference or for
// printing — client, contact, times, distance, route, performer, vehicle,
// trailer, driver, price and manager — typed into a new Word document and
// shown; nothing is stored but the audit line.
#pragma once

#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

// A line of the sheet: a bold label and its value ("" and "" for an empty
// line); the manager's line stands on the right.
struct OrderInfoLine {
    QString label;
    QString value;
    bool right = false;
    bool operator==(const OrderInfoLine&) const = default;
};

struct OrderInfo {
    QString title;  // "Заказ № …"
    QList<OrderInfoLine> lines;
};

// "h:mm" of the whole minutes, " + 1:00" added with forwarding.
QString OrderInfoTime(int minutes, bool forwarding);

// Throws DocumentError for an order that is not there. A row the order does
// not point at (performer, vehicle, driver, vehicle type) leaves its values
// empty.
OrderInfo ReadOrderInfo(AppContext& ctx, int orderId);

office::WordDocument OrderInfoDocument(const OrderInfo& info);

// Reads, types and shows the sheet and writes the audit line; the file.
QString OrderInfoReport(AppContext& ctx, int orderId);

}  // namespace kv
