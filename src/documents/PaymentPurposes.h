// The payment purposes of many orders for their performers, read in a few
// statements whatever their number (TPDForm::GetPaymentPurpose gives one).
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

// By order; an order not found has none.
QHash<int, QString> GetPaymentPurposes(AppContext& ctx, const QList<int>& OrderIDs);

}  // namespace kv
