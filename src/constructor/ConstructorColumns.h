// The column codes of the report constructor's definitions and their titles.
//
// A code is either fixed (1..95, 101..131, 201..236, 301..314, 401..414: a
// field of the order, its money, documents, other data and the client's or
// performer's card) or made of a family base and the ID (1..1000) of a
// catalogue row: information positions (1000), expenses (2000 client, 3000
// performer, 8000 comment), document kinds (4000 number, 5000 note, 6000
// date of the event) and services (9000 quantity, 10000/11000 client and
// performer price, 12000/13000 client and performer total). Every other
// integer is no code: its title is empty and its column stays empty.
//
// A title may hold a line feed where the report's heading row breaks it;
// the lists show it on one line.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kv {

class AppContext;

namespace db {
class Database;
}

namespace constructor {

// The names of the settings a few titles carry: the two extra tariff units
// ("т", "м3") and the two setting boxes of their quantities.
struct TitleSettings {
    QString curFirstTarif, curSecondTarif;
    QString firstTarif, secondTarif;
};
TitleSettings TitleSettingsOf(AppContext& ctx);

// A family of codes made of a base and a catalogue row's ID.
struct CodeFamily {
    int base;
    const char* table;   // the catalogue
    const char* column;  // its name column
    const char* suffix;  // after the line feed; nullptr: none, no line feed
};
// The family of a code; nullptr for a fixed code or no code.
const CodeFamily* FamilyOf(int code);

// Whether the code names a fixed column.
bool IsFixedCode(int code);
// The title of a fixed code as stored (with its line feeds); empty for any
// other code.
QString FixedTitle(int code, const TitleSettings& settings);
// The title of any code: looked up for a catalogue code (empty when its
// row does not exist). singleRow: every line feed a space (the lists);
// else line feeds kept and every parenthesis removed (the report's
// heading row).
QString ColumnTitle(db::Database& db, const TitleSettings& settings, int code, bool singleRow);
QString ColumnTitle(AppContext& ctx, int code, bool singleRow);
// The form of a title.
QString TitleForm(QString title, bool singleRow);

// The category the definition editor shows for a code; empty when none.
QString CodeCategory(int code);

// The pages of the column picker.
struct PickerOption {
    const char* caption;
    int base;  // added to the row's value
};
struct PickerPage {
    const char* caption;
    // Fixed pages: the codes first..last; catalogue pages: 0.
    int first = 0, last = 0;
    QList<PickerOption> options;
    // Catalogue pages: the catalogue, its name column and whether only
    // its active rows (and, for expenses, those of kind 1) are offered.
    const char* table = nullptr;
    const char* column = nullptr;
    bool activeOnly = false;
    bool expenseKind = false;
    // Shown only with the extra services switched on.
    bool services = false;
};
const QList<PickerPage>& PickerPages();
// The rows a page lists: (value, title), the title in one line; the
// client's requisites without their last four characters (" Клт"). Rows
// whose ID a code cannot carry (above 1000) are not offered.
QList<std::pair<int, QString>> PickerRows(AppContext& ctx, const PickerPage& page);

}  // namespace constructor
}  // namespace kv
