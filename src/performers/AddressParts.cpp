/*
 * Turns a typed address line into separate fields and joins such fields into one line again.
 * SplitAddress cuts at the commas and runs each part through an ordered keyword table, where a
 * match writes its field through addressField; ComposeAddress puts the given fields back together
 * with their type words. A part that is neither a postal code nor a keyword match is dropped,
 * unless it comes last and no building was found. The keyword table is the one thing kept between
 * calls.
 */
#include "performers/AddressParts.h"

#include "shell/ProgramSettings.h"

#include <QStringList>

namespace kv {

namespace {

enum class AddressField { Region, District, City, Street, Building };

struct Keywords {
    AddressField field;
    QStringList words;  // blanks belong to the word
};

const QList<Keywords>& addressKeywords()
{
    // The order counts: each match overwrites its field and shortens the text that the later words
    // search. The blanks around a short word keep it from matching inside a name, so " г " is not
    // found in "Волгоград".
    static const QList<Keywords> k = {
        {AddressField::Region, {QStringLiteral("регион"), QStringLiteral("область"), QStringLiteral("обл."), QStringLiteral("обл ")}},
        {AddressField::District, {QStringLiteral("район")}},
        {AddressField::City,
         {QStringLiteral(" город"), QStringLiteral("г."), QStringLiteral(" г "), QStringLiteral("село"), QStringLiteral("с."),
          QStringLiteral("поселок")}},
        {AddressField::Street,
         {QStringLiteral("улица"), QStringLiteral("ул."), QStringLiteral(" ул "), QStringLiteral("проспект"),
          QStringLiteral("проезд"), QStringLiteral("пр-т"), QStringLiteral("шоссе"), QStringLiteral("переулок"),
          QStringLiteral(" пер "), QStringLiteral("ш.")}},
        {AddressField::Building,
         {QStringLiteral("дом"), QStringLiteral("д."), QStringLiteral(" д "), QStringLiteral("здание"),
          QStringLiteral("строение"), QStringLiteral("стр."), QStringLiteral("стр ")}},
    };
    return k;
}

QString& addressField(AddressParts& p, AddressField f)
{
    switch (f) {
    case AddressField::Region:
        return p.region;
    case AddressField::District:
        return p.district;
    case AddressField::City:
        return p.city;
    case AddressField::Street:
        return p.street;
    case AddressField::Building:
        break;
    }
    return p.building;
}

// Six digits that make a positive number ("000000" is none).
bool isPostalCode(const QString& part)
{
    if (part.size() != 6)
        return false;
    bool positive = false;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
        positive = positive || c != u'0';
    }
    return positive;
}

}  // namespace

AddressParts SplitAddress(const QString& address)
{
    AddressParts p;
    if (address.isEmpty())
        return p;
    QStringList parts = address.split(u',');
    for (QString& part : parts)
        part = part.trimmed();
    bool lastUsed = false;
    for (const QString& part : parts) {
        // The working copy loses each matched word, while the part itself stays whole for the
        // building fallback below.
        QString work = part;
        bool used = false;
        if (isPostalCode(part)) {
            p.zip = part;
            used = true;
        }
        for (const Keywords& k : addressKeywords()) {
            for (const QString& word : k.words) {
                // Both sides are lower-cased for the search alone, so "УЛ. Ленина" matches "ул."
                // and still gives "Ленина" in its own letter case.
                const qsizetype at = work.toLower().indexOf(word.toLower());
                if (at < 0)
                    continue;
                work.remove(at, word.size());
                addressField(p, k.field) = work.trimmed();
                used = true;
            }
        }
        lastUsed = used;
    }
    // With "Москва, ул. Садовая, 7" the last part has no keyword and no building was found, so "7"
    // becomes the building.
    if (p.building.isEmpty() && !parts.isEmpty() && !lastUsed)
        p.building = parts.last();
    return p;
}

QString ComposeAddress(const AddressParts& parts, const AddressLabels& labels)
{
    QString result = parts.zip;
    // The separator goes in only after earlier text, so a city alone gives "Химки г" without a
    // leading comma.
    auto append = [&result](const QString& piece) {
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += piece;
    };
    const QPair<QString, QString> named[] = {
        {parts.region, labels.region},
        {parts.district, labels.district},
        {parts.city, labels.city},
        {parts.street, labels.street},
    };
    for (const auto& [value, label] : named) {
        if (!value.isEmpty())
            append(value + u' ' + label.toLower());
    }
    if (!parts.building.isEmpty())
        append(labels.building.toLower() + u' ' + parts.building);
    return result;
}

QString AddressClassifierUrl(const ProgramSettings& settings)
{
    // An empty URL fails the prefix test too, so one test covers both refusals.
    const QString url = ProgramSettings::outsideUrl(settings.lookupHost, QStringLiteral("/kladr/form.html"));
    return url.startsWith(QStringLiteral("https://")) ? url : QString();
}

}  // namespace kv
