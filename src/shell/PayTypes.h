// Payment types: how an order is paid, as stored and as the lists show it.
#pragma once

#include <QStringList>

namespace kv {

// Stored as 0 cash, 1 with VAT, 2 without VAT, 3 card; shown in the lists in
// the order "с НДС", "без НДС", "карта", "наличными".
const QStringList& PayTypeNames();
inline constexpr int kPayTypeLastIndex = 3;

// Stored payment type -> index in the list. A result beyond lastIndex
// becomes lastIndex; -1 becomes 0.
int GetPayTypeForField(int z, int lastIndex = kPayTypeLastIndex);
// The name a list of payment types (the built-in four, then the users' own)
// gives a stored type: a kind beyond the list names its last entry; none
// when the list is empty.
QString PayTypeName(const QStringList& names, int stored, const QString& none = {});
// Index in the list -> stored payment type; -1 (nothing chosen) is "с НДС".
int GetPayTypeForBase(int z);

}  // namespace kv
