// The request between the company's own firms: the order's firm orders the
// carriage from the firm that carries it out, for the sum between them
// (Оплата.SubSum). Filled from the performer request blank of the chosen
// kind (the firm's folder first) and shown; nothing is numbered or stored.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class WordDocument;
}

// The placeholders and their values in the order they are replaced.
// Leaves the performing firm loaded in the requisites service.
QList<QPair<QString, QString>> SubFirmPlaceholders(AppContext& ctx, int orderId);

// The filled request and the number it is named by (the order's own number,
// else its ID). Throws office::OfficeError when the blank cannot be opened,
// DocumentError when the order is gone.
office::WordDocument FilledSubFirmOrder(AppContext& ctx, int orderId, QString* number = nullptr);

// "Печатная заявка": the request shown, the audit line written. Failures
// are told in a message.
void SubFirmOrder(AppContext& ctx, int orderId);

}  // namespace kv
