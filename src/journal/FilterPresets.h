// Named presets of the orders filter window, shared by every user of the
// database (table Фильтр, one row a preset). A preset holds the tick and the
// values of each condition; it does not hold the "=" / "~" modes, the
// performer-contact mode, the side of the payment documents and the invoice
// postfix, which keep their state when a preset is loaded.
//
//   if (FilterProblem p = FilterPresetProblem(name, filter)) ... // too long a text: p.html
//   CreateFilterPreset(db, name, filter);          // NameTaken: "уже существует"
//   SaveFilterPreset(db, name, filter);            // Gone: the preset is gone
//   LoadFilterPreset(db, name, filter);            // false: the preset is gone
//
// Names are bound, never written into a statement: a name is any text that
// its column holds. A text longer than its column is refused on either
// database, before anything is written. Database errors reach the caller as
// db::DbError.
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

// The characters that a preset keeps of a condition's text (its list's or
// its field's); 0 for a condition without a text.
int FilterPresetTextWidth(FilterField f);
// What keeps the filter from being stored under the name: the name or a
// text (ticked or not) longer than its column; nothing when nothing does.
FilterProblem FilterPresetProblem(const QString& name, const OrdersFilter& f);

enum class PresetWrite {
    Done,
    NameTaken,  // a new preset's name is another preset's
    Gone,       // no preset has the name any more
    TooLong,    // FilterPresetProblem: a text longer than its column
};
// A new preset holding the filter; nothing is written unless Done.
PresetWrite CreateFilterPreset(db::Database& db, const QString& name, const OrdersFilter& f);
// Writes the filter into the preset; nothing is written unless Done.
PresetWrite SaveFilterPreset(db::Database& db, const QString& name, const OrdersFilter& f);
// Sets the filter's ticks and values from the preset; false (the filter
// untouched) when no preset has the name.
bool LoadFilterPreset(db::Database& db, const QString& name, OrdersFilter& f);
void RemoveFilterPreset(db::Database& db, const QString& name);

}  // namespace kv
