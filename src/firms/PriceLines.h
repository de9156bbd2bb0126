// The own prices of a client, a performer or a staff member, kept apart
// from the price books: one line per active catalogue entry (vehicle type,
// fixed-rate route, service); a ticked line is a stored row of the owner's
// price table, an unticked one has no row.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

namespace db {
class Database;
}

enum class PriceCatalogue { VehicleTypes, FixedTariffs, Services };
// A value column holds minutes (a time shown as HH:MM) or money (kopecks).
enum class PriceKind { Minutes, Money };

struct PriceTable {
    QString table;
    QString ownerColumn;
    QString keyColumn;
    QStringList valueColumns;
    QList<PriceKind> kinds;
    PriceCatalogue catalogue = PriceCatalogue::Services;
};

struct PriceLine {
    int id = 0;          // the catalogue row
    QString name;
    bool on = false;     // the owner has its own values here
    QList<qint64> values;  // minutes or kopecks, as the table's kinds say
    // The line as read (loaded set by LoadPriceLines): a save writes only
    // what changed since, so that what another window stored meanwhile in
    // the other lines and values stays. A line not read is written whole.
    bool loaded = false;
    bool loadedOn = false;
    QList<qint64> loadedValues;

    // Whether any value is not zero (the two times counted together).
    bool anyValue() const;
};

// The tables of the three owners.
PriceTable ClientVehiclePrices();
PriceTable ClientFixedRates();
PriceTable ClientServicePrices();
PriceTable WorkerVehiclePrices();
PriceTable WorkerFixedRates();
PriceTable WorkerServicePrices();
PriceTable StaffFixedRates();
PriceTable StaffServicePrices();

// One line per active entry of the table's catalogue, by name; the owner's
// rows ticked with their values; rows of inactive entries left out.
QList<PriceLine> LoadPriceLines(db::Database& db, const PriceTable& t, int ownerId);
// Per line: a ticked one updates the owner's row or inserts one, an
// unticked one deletes the owner's rows of that entry. Of a line read by
// LoadPriceLines only what changed since is written: a line left as read is
// not written, a changed value updates its column alone in the row stored
// now, and a line unticked as read deletes nothing. The caller holds the
// transaction, with the owner's row locked.
void SavePriceLines(db::Database& db, const PriceTable& t, int ownerId, const QList<PriceLine>& lines);

// "HH:MM" of minutes, and back: nothing for a text that is not a time of
// 00:00 to 23:59 (an unfilled position counts as 0).
QString MinutesText(qint64 minutes);
bool ParseMinutes(const QString& text, qint64* minutes);

}  // namespace kv
