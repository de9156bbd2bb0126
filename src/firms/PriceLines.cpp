/*
 * Reads and writes the price lines of any owner with one pair of functions, steered by a
 * PriceTable that names the table, its columns and their kinds. LoadPriceLines makes a line per
 * active catalogue entry, fills in the owner's rows and then takes a snapshot in the loaded
 * fields. SavePriceLines compares each line with that snapshot to choose between skipping,
 * deleting, updating and inserting. In memory a value is a whole number of minutes or kopecks;
 * stored() and read() convert it at the database's edge.
 */
#include "firms/PriceLines.h"

#include "platform/db/Money.h"
#include "platform/db/Query.h"

namespace kv {

namespace {

using db::Query;

// Matched by position with kVehicleColumns: a column added to one list needs its kind at the same
// place in the other.
const QList<PriceKind> kVehicleKinds = {PriceKind::Minutes, PriceKind::Minutes, PriceKind::Money,
                                        PriceKind::Money,   PriceKind::Money,   PriceKind::Money};
const QStringList kVehicleColumns = {QStringLiteral("ВремяПодачи"), QStringLiteral("Минимал"), QStringLiteral("Аренда"),
                                     QStringLiteral("Пробег"),      QStringLiteral("Тонна"),   QStringLiteral("Куб")};

PriceTable vehicle(const QString& table, const QString& owner)
{
    return {table, owner, QStringLiteral("ТипТС_ID"), kVehicleColumns, kVehicleKinds, PriceCatalogue::VehicleTypes};
}
PriceTable fixed(const QString& table, const QString& owner)
{
    return {table, owner, QStringLiteral("T_ID"), {QStringLiteral("Rate")}, {PriceKind::Money}, PriceCatalogue::FixedTariffs};
}
// One table serves all three kinds of owner; the owner column passed in tells whose row it is. An
// insert fills that column and names no other owner's.
PriceTable services(const QString& owner)
{
    return {QStringLiteral("УслугиПрайс"), owner, QStringLiteral("Услуга_ID"), {QStringLiteral("ЦенаЧас"), QStringLiteral("Ставка")},
            {PriceKind::Money, PriceKind::Money}, PriceCatalogue::Services};
}

// The alias Имя lets LoadPriceLines read the name in the same way from any catalogue.
QString catalogueSql(PriceCatalogue c)
{
    switch (c) {
    case PriceCatalogue::VehicleTypes:
        return QStringLiteral("select ID, Наименование as Имя from ТС where Активно=:A order by Наименование");
    case PriceCatalogue::FixedTariffs:
        return QStringLiteral("select ID, ФиксТариф as Имя from ФиксТарифы where Активно=:A order by ФиксТариф");
    case PriceCatalogue::Services:
        break;
    }
    return QStringLiteral("select ID, Услуга as Имя from Услуги where Активно=:A order by Услуга");
}

// Money is built from whole kopecks, without passing through a floating-point number: 12345
// becomes 123.45.
QVariant stored(PriceKind k, qint64 v)
{
    if (k == PriceKind::Minutes)
        return QVariant(int(v));
    return QVariant::fromValue(Money::fromKopecks(v));
}

qint64 read(PriceKind k, const Query& q, const QString& column)
{
    if (k == PriceKind::Minutes)
        return q.integer(column);
    return q.money(column).kopecks();
}

}  // namespace

bool PriceLine::anyValue() const
{
    for (qint64 v : values)
        if (v != 0)
            return true;
    return false;
}

PriceTable ClientVehiclePrices() { return vehicle(QStringLiteral("Прайс"), QStringLiteral("Клиент_ID")); }
PriceTable ClientFixedRates() { return fixed(QStringLiteral("ФиксКлт"), QStringLiteral("C_ID")); }
PriceTable ClientServicePrices() { return services(QStringLiteral("Клт_ID")); }
PriceTable WorkerVehiclePrices() { return vehicle(QStringLiteral("ИспПрайс"), QStringLiteral("Исполнитель_ID")); }
PriceTable WorkerFixedRates() { return fixed(QStringLiteral("ФиксИсп"), QStringLiteral("W_ID")); }
PriceTable WorkerServicePrices() { return services(QStringLiteral("Исп_ID")); }
PriceTable StaffFixedRates() { return fixed(QStringLiteral("ФиксПерс"), QStringLiteral("P_ID")); }
PriceTable StaffServicePrices() { return services(QStringLiteral("Пер_ID")); }

QList<PriceLine> LoadPriceLines(db::Database& db, const PriceTable& t, int ownerId)
{
    QList<PriceLine> lines;
    Query c(db, catalogueSql(t.catalogue));
    c.bind(QStringLiteral("A"), db.dialect().GetBool(true));
    // A line starts unticked with one zero per value column, so the filling loop below can index
    // values without a check.
    for (c.open(); !c.eof(); c.next())
        lines.append({c.integer(QStringLiteral("ID")), c.str(QStringLiteral("Имя")), false, QList<qint64>(t.valueColumns.size(), 0)});
    if (lines.isEmpty())
        return lines;
    Query q(db, QStringLiteral("select %1, %2 from %3 where %4=:Owner")
                    .arg(t.keyColumn, t.valueColumns.join(QStringLiteral(", ")), t.table, t.ownerColumn));
    q.bind(QStringLiteral("Owner"), ownerId);
    for (q.open(); !q.eof(); q.next()) {
        const int key = q.integer(t.keyColumn);
        // A stored row without a line here, such as one of an inactive entry, is passed over; as
        // it gets no line, a later save of these lines leaves it alone.
        for (PriceLine& l : lines) {
            if (l.id != key)
                continue;
            l.on = true;
            for (int i = 0; i < t.valueColumns.size(); ++i)
                l.values[i] = read(t.kinds[i], q, t.valueColumns[i]);
            break;
        }
    }
    // Taken after the filling and for unticked lines too, whose snapshot is then all zeros;
    // SavePriceLines relies on that for a line ticked later.
    for (PriceLine& l : lines) {
        l.loaded = true;
        l.loadedOn = l.on;
        l.loadedValues = l.values;
    }
    return lines;
}

void SavePriceLines(db::Database& db, const PriceTable& t, int ownerId, const QList<PriceLine>& lines)
{
    const QString where = QStringLiteral("%1=:Owner and %2=:Key").arg(t.ownerColumn, t.keyColumn);
    for (const PriceLine& l : lines) {
        // Key 0 names no catalogue entry, so there is nothing to store the line under.
        if (l.id == 0)
            continue;
        // A line left as it was read is not written: another window may
        // have stored its own values since.
        if (l.loaded && l.on == l.loadedOn && l.values == l.loadedValues)
            continue;
        // Values typed into an unticked line are not stored. If the line was also read as
        // unticked, a row that exists now came from another window and stays.
        if (!l.on) {
            if (l.loaded && !l.loadedOn)
                continue;
            Query d(db, QStringLiteral("delete from %1 where %2").arg(t.table, where));
            d.bind(QStringLiteral("Owner"), ownerId).bind(QStringLiteral("Key"), l.id).exec();
            continue;
        }
        // A line may carry fewer values than the table has columns; the rest count as 0.
        const auto value = [&](int i) { return i < l.values.size() ? l.values[i] : 0; };
        // The table is asked again instead of trusting loadedOn: another window may have added the
        // row since, and an insert would then double it, or deleted it, and an update would then
        // change nothing.
        Query has(db, QStringLiteral("select %1 from %2 where %3").arg(t.keyColumn, t.table, where));
        has.bind(QStringLiteral("Owner"), ownerId).bind(QStringLiteral("Key"), l.id).open();
        if (!has.isEmpty()) {
            // The row stored now keeps the values the line left as read.
            QList<int> changed;
            // If only Аренда went from 50000 to 60000, changed is {2} and the update sets that
            // column alone. For a line read as unticked the snapshot is zeros, so its non-zero
            // values are written over a row stored meanwhile.
            for (int i = 0; i < t.valueColumns.size(); ++i)
                if (!l.loaded || i >= l.loadedValues.size() || value(i) != l.loadedValues[i])
                    changed << i;
            // An update with an empty set list would not be valid SQL.
            if (changed.isEmpty())
                continue;
            QStringList sets;
            // A parameter bears its column's name, so the bind loop can use the same string.
            for (int i : changed)
                sets << t.valueColumns[i] + QStringLiteral("=:") + t.valueColumns[i];
            Query u(db, QStringLiteral("update %1 set %2 where %3").arg(t.table, sets.join(QStringLiteral(", ")), where));
            u.bind(QStringLiteral("Owner"), ownerId).bind(QStringLiteral("Key"), l.id);
            for (int i : changed)
                u.bind(t.valueColumns[i], stored(t.kinds[i], value(i)));
            u.exec();
            continue;
        }
        // A new row gets all its values, the unchanged ones and zeros included, also when another
        // window deleted the row after this line was read.
        QStringList params;
        for (const QString& c : t.valueColumns)
            params << QStringLiteral(":") + c;
        Query q(db, QStringLiteral("insert into %1 (%2, %3, %4) values (:Owner, :Key, %5)")
                        .arg(t.table, t.ownerColumn, t.keyColumn, t.valueColumns.join(QStringLiteral(", ")),
                             params.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("Owner"), ownerId).bind(QStringLiteral("Key"), l.id);
        for (int i = 0; i < t.valueColumns.size(); ++i)
            q.bind(t.valueColumns[i], stored(t.kinds[i], value(i)));
        q.exec();
    }
}

QString MinutesText(qint64 minutes)
{
    // 95 gives "01:35". Hours do not wrap at a day, so 1500 gives "25:00", which ParseMinutes
    // turns down.
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool ParseMinutes(const QString& text, qint64* minutes)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return false;
    bool okH = true, okM = true;
    // An underscore is an unfilled position: "_7:3_" is read as 07:30, that is 450. An empty half
    // is 0 without a conversion, so ":15" gives 15.
    const QString h = parts[0].trimmed().replace(u'_', u'0');
    const QString m = parts[1].trimmed().replace(u'_', u'0');
    const int hours = h.isEmpty() ? 0 : h.toInt(&okH);
    const int mins = m.isEmpty() ? 0 : m.toInt(&okM);
    // minutes is written only after this check, so a refused text leaves the caller's value as it
    // was.
    if (!okH || !okM || hours < 0 || hours > 23 || mins < 0 || mins > 59)
        return false;
    *minutes = hours * 60 + mins;
    return true;
}

}  // namespace kv
