// A cargo posting on the freight exchange: what an order offers (its
// dates, cities, cargo, body type and the performer's sum), the rules the
// exchange sets for a posting, and the offer made of it with the
// dictionaries' IDs.
#pragma once

#include "freight/AtiAnswers.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QString>

namespace kv {

namespace db {
class Database;
}

namespace freight {

class AtiDictionary;

// The posting window's fields.
struct CargoPosting {
    QDate dateFrom;
    QDate dateTo;
    QString load;
    QString unload;
    QString cargo;
    QString mass;
    QString volume;
    QString packing;
    QString loadKind;
    QString unloadKind;
    QString carType;
    Money sum;
    int payType = 0;  // 0 "наличными", 1 "с НДС", 2 "без НДС"
};

// The editors' limits.
inline constexpr int kCityLength = 255;
inline constexpr int kCargoLength = 50;
inline constexpr int kMeasureLength = 4;
inline constexpr int kPackingLength = 100;
inline constexpr int kKindLength = 60;
inline constexpr int kCarTypeLength = 255;

// The posting of an order's values as they stand (the addresses in load
// and unload, whole texts): the dates moved to today and tomorrow when they
// have passed, the cities found in the addresses, the texts cut to the
// fields' room.
CargoPosting PostingOf(CargoPosting order, const QDate& today, AtiDictionary& dictionary);

// The posting of a stored order: its dates (today and tomorrow for those
// that have passed), the cities found in its addresses, the cargo and the
// measures cut to the fields' room, its body type, loading and unloading
// kinds, and the performer's sum and payment.
CargoPosting ReadOrderPosting(db::Database& db, qint64 orderId, const QDate& today, AtiDictionary& dictionary);

// The first rule the posting breaks, as its message ("" when it keeps them
// all), before the dictionaries are asked.
QString CheckPosting(const CargoPosting& p, const QDate& today);

// The offer of a posting that keeps the rules; *error the message of the
// first value the dictionaries do not know ("" when none).
LoadOffer PrepareOffer(const CargoPosting& p, AtiDictionary& dictionary, QString* error);

}  // namespace freight
}  // namespace kv
