// Named presets of the orders filter window, shared by every user of the
// database (table Фильтр, one row a preset). A preset holds the tick and the
// values of each condition; it does not hold the "=" / "~" modes, the
// performer-contact mode, the side of the payment documents and the invoice
// postfix, which keep their state when a preset is loaded.
//
//   if (!CreateFilterPreset(db, name, filter)) ... // "уже существует"
//   SaveFilterPreset(db, name, filter);            // false: the preset is gone
//   LoadFilterPreset(db, name, filter);            // false: the preset is gone
//
// Names are bound, never written into a statement: a name is any text.
// Database errors reach the caller as db::DbError.
#pragma once

#include "journal/OrdersFilter.h"

#include <QStringList>

namespace kv {

namespace db {
class Database;
}

// The names of the presets in name order.
QStringList FilterPresetNames(db::Database& db);
bool FilterPresetExists(db::Database& db, const QString& name);
// A new preset holding the filter; false (nothing written) when a preset of
// that name exists.
bool CreateFilterPreset(db::Database& db, const QString& name, const OrdersFilter& f);
// Writes the filter into the preset; false (nothing written) when no preset
// has the name any more.
bool SaveFilterPreset(db::Database& db, const QString& name, const OrdersFilter& f);
// Sets the filter's ticks and values from the preset; false (the filter
// untouched) when no preset has the name.
bool LoadFilterPreset(db::Database& db, const QString& name, OrdersFilter& f);
void RemoveFilterPreset(db::Database& db, const QString& name);

}  // namespace kv
