// The payment purpose of a payment order to a performer: the firm's
// template for one order or for several (or the 4th and 5th lines of the
// performer's preset texts) with the placeholders of the order, the
// documents paid and the performer's contract filled in one pass; and the
// amounts as the purpose and the bank file write them.
#pragma once

#include "platform/db/Money.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

// The purpose text of a payment order that pays the performer documents:
// single when they cover exactly one order, else common. Empty when the
// template chosen is empty (the caller writes its own text then).
QString GetPaymentPurpose(AppContext& ctx, const QList<int>& documents, const QString& single, const QString& common);

// "$ОТКУДА$", "$КУДА$": each point of an address up to its first comma.
QString ShortAddress(const QString& address);

// 1500 → "1500-00", 1234.56 → "1234-56".
QString FormatSumDash(Money amount);
// "1234,5" → "1234.5", "1500" → "1500.00".
QString FormatSumPoint(const QString& amountText);

}  // namespace kv
