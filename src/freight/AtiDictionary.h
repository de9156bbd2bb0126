// The freight exchange's dictionaries beside the program (the file
// "ati.api": a SQLite file with the tables cities, cargotypes, packtypes,
// loading and cartypes, each ID and ShortName, as the exchange gives them).
// Opened read-only for the time of one use; a file that cannot be opened or
// read raises db::DbError. Names compare without regard to case (Cyrillic
// included), as the program's own database compares them.
#pragma once

#include <QString>
#include <QStringList>

namespace kv::freight {

inline const QString kDictionaryFile = QStringLiteral("ati.api");

// The dictionary of each field of a posting: loading city 1, unloading city
// 2, cargo 3, packing 4, loading kind 5, unloading kind 6, body type 7.
enum DictionaryKind {
    kLoadCity = 1,
    kUnloadCity = 2,
    kCargo = 3,
    kPacking = 4,
    kLoadKind = 5,
    kUnloadKind = 6,
    kCarType = 7,
};

// The city row the pickers never offer.
inline constexpr int kHiddenCity = 10887;

class AtiDictionary {
public:
    // The file in the program folder (with its trailing '/').
    explicit AtiDictionary(const QString& programDir);
    ~AtiDictionary();
    AtiDictionary(const AtiDictionary&) = delete;
    AtiDictionary& operator=(const AtiDictionary&) = delete;

    // The ID of the entry so named in the kind's table: written as given
    // first, then the same letters in another case, then a name the
    // database's comparison takes for it (Е for Ё, blanks at its end); ""
    // when none.
    QString ValueId(int kind, const QString& name);
    // The names of the kind's table by name; for the city kinds only those
    // that contain `search` (never the hidden row).
    QStringList Names(int kind, const QString& search = {});
    // The first city name, in table order, that occurs in the text (case
    // counts); the text itself when none does; "" for "".
    QString GetCity(const QString& text);

    // The table of a kind; "" for another number.
    static QString Table(int kind);

private:
    QString m_connection;
};

}  // namespace kv::freight
