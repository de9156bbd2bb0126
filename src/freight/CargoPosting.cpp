/*
 * Turns an order's values into an offer the exchange can take, in three steps. PostingOf fits raw
 * values to the posting's fields, and ReadOrderPosting does the same for an order read from the
 * database. CheckPosting then tests the rules that need no dictionary, and PrepareOffer replaces
 * names by dictionary IDs. PrepareOffer formats dates and measures without testing them, so
 * CheckPosting has to pass first.
 */
#include "freight/CargoPosting.h"

#include "freight/AtiDictionary.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv::freight {

namespace {

QString missing(const QString& field)
{
    return QStringLiteral("Не заполнено поле: <b>%1</b>.").arg(field);
}

QString unknown(const QString& field)
{
    return QStringLiteral("Не соответствует справочнику значение поля: <b>%1</b>.").arg(field);
}

QString isoDay(const QDate& d)
{
    // Midnight is appended as text with no time zone: 5 March 2024 becomes "2024-03-05T00:00:00".
    // An invalid date would give only the time part.
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

// A weight or a volume as the exchange takes it: a full stop for a comma.
QString measure(const QString& s)
{
    return s.trimmed().replace(u',', u'.');
}

bool isMeasure(const QString& s)
{
    // Accepts "20", "1.5", "1." and ".5"; refuses "", ".", "-1" and "1,5". The text must therefore
    // go through measure() first, which turns the comma into a full stop.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]*)?$|^\\.[0-9]+$"));
    return number.match(s).hasMatch();
}

}  // namespace

CargoPosting PostingOf(CargoPosting p, const QDate& today, AtiDictionary& dictionary)
{
    p.dateFrom = p.dateFrom.isValid() && p.dateFrom >= today ? p.dateFrom : today;
    // The end is compared with today and not with dateFrom; a pair that comes out in the wrong
    // order is left for CheckPosting to refuse.
    p.dateTo = p.dateTo.isValid() && p.dateTo >= today ? p.dateTo : today.addDays(1);
    // The city is looked for in the whole address before the cut, since cutting first could lose a
    // name that stands late in a long address. If none is found, the address itself stays and
    // PrepareOffer looks it up as a city name.
    p.load = dictionary.GetCity(p.load).left(kCityLength);
    p.unload = dictionary.GetCity(p.unload).left(kCityLength);
    p.cargo = p.cargo.left(kCargoLength);
    // Four characters, the separator included: "12,55" becomes "12,5".
    p.mass = p.mass.left(kMeasureLength);
    p.volume = p.volume.left(kMeasureLength);
    p.packing = p.packing.left(kPackingLength);
    p.carType = p.carType.left(kCarTypeLength);
    p.loadKind = p.loadKind.left(kKindLength);
    p.unloadKind = p.unloadKind.left(kKindLength);
    p.payType = std::clamp(p.payType, 0, 2);
    return p;
}

CargoPosting ReadOrderPosting(db::Database& db, qint64 orderId, const QDate& today, AtiDictionary& dictionary)
{
    // The tables are joined by equality only, so an order without a payment row or without a body
    // type gives no record at all.
    db::Query q(db, QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка, Груз, Вес, Объем, "
                                   "ТипЗагр, ТипВыгр, ТС.Наименование as Тип, WrkNal, СуммаИсполнителю "
                                   "from Заказы, Оплата, ТС where Заказы.ID=:ID "
                                   "and Оплата.Заказ_ID=Заказы.ID and ТС.ID=Заказы.ТипТС_ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    CargoPosting p;
    // Without a record the posting stays blank, and PostingOf still gives it today and tomorrow as
    // dates. Only the first record is read.
    if (!q.eof()) {
        p.dateFrom = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
        p.dateTo = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
        p.load = q.str(QStringLiteral("Загрузка"));
        p.unload = q.str(QStringLiteral("Разгрузка"));
        p.cargo = q.str(QStringLiteral("Груз"));
        p.mass = q.str(QStringLiteral("Вес"));
        p.volume = q.str(QStringLiteral("Объем"));
        p.carType = q.str(QStringLiteral("Тип"));
        p.loadKind = q.str(QStringLiteral("ТипЗагр"));
        p.unloadKind = q.str(QStringLiteral("ТипВыгр"));
        p.sum = q.money(QStringLiteral("СуммаИсполнителю"));
        const int nal = q.integer(QStringLiteral("WrkNal"));
        // A code other than 1 or 2 means 0 here; left to the clamp in PostingOf, a 3 would become
        // 2.
        p.payType = nal == 1 ? 1 : nal == 2 ? 2 : 0;
    }
    return PostingOf(p, today, dictionary);
}

QString CheckPosting(const CargoPosting& p, const QDate& today)
{
    if (!p.dateFrom.isValid() || p.dateFrom < today)
        return QStringLiteral("Дата начала должна быть не меньше текущей даты.");
    // The 60th day itself is allowed: with today 1 March, a start on 30 April passes and 1 May
    // does not.
    if (p.dateFrom > today.addDays(60))
        return QStringLiteral("Дата начала не должна быть больше 60 дней от текущей даты.");
    if (!p.dateTo.isValid() || p.dateTo < p.dateFrom)
        return QStringLiteral("Неверно задан период актуальности груза.");
    // A start on 1 March allows an end up to 10 March, ten calendar days counting both ends.
    if (p.dateTo > p.dateFrom.addDays(9))
        return QStringLiteral("Дата окончания не должна быть больше 9 дней от даты начала.");
    if (p.load.trimmed().isEmpty())
        return missing(QStringLiteral("Загрузка, город"));
    if (p.unload.trimmed().isEmpty())
        return missing(QStringLiteral("Выгрузка, город"));
    if (p.cargo.trimmed().isEmpty())
        return missing(QStringLiteral("Груз"));
    // One of the two is enough; the tests below look only at those that are filled.
    if (p.mass.trimmed().isEmpty() && p.volume.trimmed().isEmpty())
        return QStringLiteral("Необходимо заполнить хотя бы одно из полей: <b>Вес</b> или <b>Объем</b>.");
    // The exchange takes numbers only: a word in these fields would make
    // the request unreadable.
    if (!p.mass.trimmed().isEmpty() && !isMeasure(measure(p.mass)))
        return QStringLiteral("Неверно задано значение поля: <b>Вес</b>.");
    if (!p.volume.trimmed().isEmpty() && !isMeasure(measure(p.volume)))
        return QStringLiteral("Неверно задано значение поля: <b>Объем</b>.");
    if (p.carType.trimmed().isEmpty())
        return missing(QStringLiteral("Тип кузова"));
    if (p.sum.kopecks() == 0)
        return missing(QStringLiteral("Сумма"));
    return QString();
}

LoadOffer PrepareOffer(const CargoPosting& p, AtiDictionary& dictionary, QString* error)
{
    LoadOffer o;
    o.dateFrom = isoDay(p.dateFrom);
    o.dateTo = isoDay(p.dateTo);
    o.load = dictionary.ValueId(kLoadCity, p.load);
    o.unload = dictionary.ValueId(kUnloadCity, p.unload);
    o.cargo = dictionary.ValueId(kCargo, p.cargo);
    // Cargo is the one name that may be missing from its dictionary: it then goes as free text
    // under kFreeCargo, and no error is raised.
    if (o.cargo.isEmpty()) {
        o.cargo = kFreeCargo;
        o.cargoText = p.cargo;
    }
    o.mass = measure(p.mass);
    o.volume = measure(p.volume);
    // An empty optional field is not looked up, so below an empty ID beside a filled field can
    // only mean a name the dictionary lacks.
    const auto optional = [&](int kind, const QString& v) { return v.isEmpty() ? QString() : dictionary.ValueId(kind, v); };
    o.pack = optional(kPacking, p.packing);
    o.loadKind = optional(kLoadKind, p.loadKind);
    o.unloadKind = optional(kUnloadKind, p.unloadKind);
    o.carType = dictionary.ValueId(kCarType, p.carType);
    // The whole roubles of the sum, the kopecks cut off.
    o.sum = QString::number(p.sum.kopecks() / 100);
    o.payType = p.payType;

    // The chain stops at the first unknown value, so the user is told of one field at a time,
    // cities first.
    QString e;
    if (o.load.isEmpty())
        e = unknown(QStringLiteral("Загрузка, город"));
    else if (o.unload.isEmpty())
        e = unknown(QStringLiteral("Выгрузка, город"));
    else if (o.carType.isEmpty())
        e = unknown(QStringLiteral("Тип кузова"));
    else if (!p.packing.isEmpty() && o.pack.isEmpty())
        e = unknown(QStringLiteral("Комплектация"));
    else if (!p.loadKind.isEmpty() && o.loadKind.isEmpty())
        e = unknown(QStringLiteral("Тип загрузки"));
    else if (!p.unloadKind.isEmpty() && o.unloadKind.isEmpty())
        e = unknown(QStringLiteral("Тип выгрузки"));
    if (error)
        *error = e;
    // The offer is returned even when a value was unknown, with that ID empty; the caller must
    // look at *error before sending it.
    return o;
}

}  // namespace kv::freight
