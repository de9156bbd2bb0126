// The values the fleet's cards and lists share: a date beside its tick box,
// a vehicle's or a trailer's text, and the sizes, capacity and pallet counts
// as the cards type them.
#pragma once

#include "shell/Catalogue.h"

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kv {

class AppContext;

namespace db {
class Query;
}

// A date of a card beside its tick box: nullopt while the box is not ticked;
// an invalid date when it is ticked and the date field is empty.
using TickedDate = std::optional<QDate>;

// A ticked date as it is bound: the day at midnight, or null.
QVariant TickedDateValue(const TickedDate& d);
// A stored date of the current row: ticked when the column holds one.
TickedDate ReadTickedDate(const db::Query& q, const QString& column);

// "Марка [Номер]": a vehicle or a trailer as the lists show it.
QString VehicleText(const QString& make, const QString& number);

// Takes a vehicle or a trailer (its table with its make and number columns,
// names of the program's own) out of the lists: marks the row inactive, logs
// logPrefix + "Марка [Номер]" and posts the change, in one transaction.
// Nothing for the placeholder row 1 or a row that is not there.
void DeactivateVehicleRow(AppContext& ctx, const QString& table, const QString& makeColumn,
                          const QString& numberColumn, int id, const QString& logPrefix);

// The ownership kinds, in list order (stored as the position + 1, 0 none).
const QStringList& OwnershipNames();

// A size, capacity or pallet count as typed: digits with one decimal comma
// (a point is taken as one); empty is none. False for anything else (two
// commas, letters, a count with a fraction, a number too large).
bool ParseMeasure(const QString& text, std::optional<double>* value);
bool ParseCount(const QString& text, std::optional<int>* value);
// The sizes, capacity and pallets of a card as typed, read into the values
// to bind by column (null for an empty field); a refusal naming the first
// field that holds no number.
struct MeasureInput {
    QString caption;  // "Длина, м"
    QString text;
    QString column;   // "Длина"
    bool count = false;
};
Refusal ReadMeasures(const QList<MeasureInput>& fields, QVariantMap* values);
// "Неверно указано значение поля «Длина, м»."
QString BadNumberText(const QString& caption);

// A stored number as the card shows it: "2,5", "12"; "" for none.
QString MeasureText(const QVariant& stored);
// The volume of the three sizes, rounded to two decimals ("12,5"); "" unless
// all three are numbers.
QString VolumeText(const QString& length, const QString& width, const QString& height);

}  // namespace kv
