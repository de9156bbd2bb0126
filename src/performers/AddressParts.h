// An address line cut into the fields of the address dialog (postal code,
// region, district, city, street, building) and composed again from them.
//
//   SplitAddress("Москва, ул. Садовая, д. 7")  → street "Садовая", building "7"
//   ComposeAddress({"101000", "Московская", "", "Химки", "Ленина", "5"}, {})
//       → "101000, Московская обл, Химки г, Ленина ул, д 5"
#pragma once

#include <QString>

namespace kv {

struct ProgramSettings;

struct AddressParts {
    QString zip;
    QString region;
    QString district;
    QString city;
    QString street;
    QString building;

    friend bool operator==(const AddressParts&, const AddressParts&) = default;
};

// The type words written with the parts (lower-cased when composed).
struct AddressLabels {
    QString region = QStringLiteral("обл");
    QString district = QStringLiteral("р-н");
    QString city = QStringLiteral("г");
    QString street = QStringLiteral("ул");
    QString building = QStringLiteral("д");
};

// Cuts the address at its commas; a part of exactly six characters that is
// a positive whole number is the postal code; a part that holds a keyword of
// a field ("обл.", "район", "г.", "ул.", "д." ...) gives that field what is
// left of it once the keyword is taken out (keywords tried in order, a later
// match wins); a last part that matched nothing is the building when no part
// gave one.
AddressParts SplitAddress(const QString& address);

// The line: the postal code, then each part that is given with its type
// word after it ("Химки г"), the building with the word before it ("д 5"),
// joined by ", ".
QString ComposeAddress(const AddressParts& parts, const AddressLabels& labels);

// The address classifier page of the requisites look-up service
// (/kladr/form.html), only over HTTPS; "" when no look-up host is set or
// the host is a plain http address.
QString AddressClassifierUrl(const ProgramSettings& settings);

}  // namespace kv
