/*
 * Converts between what a card's fields hold as text, what the database stores and what is shown
 * again, and holds the shared step that makes a vehicle row inactive. Typed numbers pass through
 * ParseMeasure or ParseCount, which tell an empty field (accepted, no value) from a wrong one
 * (refused); ReadMeasures runs them over a list of fields and collects values by column.
 * MeasureText and VolumeText go the other way and share one number format, so that a shown number
 * can be typed back.
 */
#include "fleet/FleetValues.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// "2,50" -> "2,5": a number in the general format with a decimal comma,
// never with an exponent (a card reads back what it shows: "0,00001", and a
// huge volume is written out in digits).
QString generalText(double v)
{
    QString s = QString::number(v, 'g', 12);
    if (s.contains(u'e')) {
        // The count of digits before the decimal point sets how many decimals keep 12 significant
        // digits. For 0.00001 it is -4, so 16 decimals are printed and the trailing zeros cut,
        // giving "0,00001"; for 1e15 it is 16, which clamps to no decimals.
        const int whole = v == 0 ? 1 : int(std::floor(std::log10(std::fabs(v)))) + 1;
        s = QString::number(v, 'f', std::clamp(12 - whole, 0, 30));
        // Zeros are cut only behind a decimal point; without this check a whole number such as
        // 1000000000000000 would lose its own zeros.
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    return s.replace(u'.', u',');
}

}  // namespace

// An unticked or invalid date becomes an empty QVariant, otherwise the date at midnight.
// ReadTickedDate is the reverse and drops the time again.
QVariant TickedDateValue(const TickedDate& d)
{
    if (!d || !d->isValid())
        return QVariant();
    return QDateTime(*d, QTime(0, 0));
}

TickedDate ReadTickedDate(const db::Query& q, const QString& column)
{
    if (q.isNull(column))
        return std::nullopt;
    const QDate d = q.dateTime(column).date();
    return d.isValid() ? TickedDate(d) : std::nullopt;
}

QString VehicleText(const QString& make, const QString& number)
{
    return make + QStringLiteral(" [") + number + u']';
}

// Table and column names are put into the SQL text as given, so callers must pass plain
// identifiers; the id and the flag are bound. The update, the log entry and the notice all come
// before one commit.
void DeactivateVehicleRow(AppContext& ctx, const QString& table, const QString& makeColumn,
                          const QString& numberColumn, int id, const QString& logPrefix)
{
    // Row 1 is the placeholder and 0 means no row, so neither is ever made inactive.
    if (id <= 1)
        return;
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    db::Transaction tr(db);
    // The make and number are read first because the log entry names the vehicle by them. If the
    // row does not exist, the function leaves without a log entry or a notice.
    db::Query row(db, QStringLiteral("select %1, %2 from %3 where ID=:ID").arg(makeColumn, numberColumn, table));
    row.bind(QStringLiteral("ID"), id).open();
    if (row.isEmpty())
        return;
    db::Query(db, QStringLiteral("update %1 set Активно=:Нет where ID=:ID").arg(table))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    ctx.SaveToLog(logPrefix + VehicleText(row.str(makeColumn), row.str(numberColumn)));
    ctx.notices().post({table, id, Change::Kind::Deleted});
    tr.commit();
}

const QStringList& OwnershipNames()
{
    static const QStringList names = {QStringLiteral("Собственность"), QStringLiteral("Аренда"), QStringLiteral("Лизинг"),
                                      QStringLiteral("Совместная"), QStringLiteral("Безвозмездное")};
    return names;
}

// The result tells whether the text is acceptable, not whether there is a number: an empty field
// returns true with no value. Signs, exponents and inner blanks are refused, so a value is never
// negative.
bool ParseMeasure(const QString& text, std::optional<double>* value)
{
    const QString t = text.trimmed();
    *value = std::nullopt;
    if (t.isEmpty())
        return true;
    // Nine digits at most, the zeros before the whole part not counted: the
    // card shows ",210542121" as "0,210542121" and must take it again.
    int separators = 0;
    int digits = 0;
    bool leading = true;
    bool anyDigit = false;
    for (const QChar c : t) {
        if (c == u',' || c == u'.') {
            ++separators;
            leading = false;
        } else if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Only zeros before the first other digit or the separator are skipped. "0,05" counts
            // two digits, since the separator ends the leading part and the zero after it counts.
            if (leading && c == u'0')
                continue;
            leading = false;
            ++digits;
        } else {
            return false;
        }
    }
    // A lone "," has no digit and is refused here, before the conversion.
    if (separators > 1 || !anyDigit || digits > 9)
        return false;
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool ParseCount(const QString& text, std::optional<int>* value)
{
    const QString t = text.trimmed();
    *value = std::nullopt;
    if (t.isEmpty())
        return true;
    // Nine digits always fit an int. Leading zeros count towards the limit here, unlike in
    // ParseMeasure.
    if (t.size() > 9)
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    *value = t.toInt();
    return true;
}

QString BadNumberText(const QString& caption)
{
    return QStringLiteral("Неверно указано значение поля <b>«%1»</b>.").arg(caption);
}

// Stops at the first field that cannot be read and names it by its caption. Fields before it are
// already in the map by then, so use the values only when the refusal is empty.
Refusal ReadMeasures(const QList<MeasureInput>& fields, QVariantMap* values)
{
    for (const MeasureInput& m : fields) {
        bool ok = false;
        QVariant value;
        if (m.count) {
            std::optional<int> n;
            ok = ParseCount(m.text, &n);
            if (n)
                value = *n;
        } else {
            std::optional<double> x;
            ok = ParseMeasure(m.text, &x);
            if (x)
                value = *x;
        }
        if (!ok)
            return {QStringLiteral("Ошибка заполнения"), BadNumberText(m.caption)};
        // An empty field is inserted as well, with an invalid QVariant, so its column is present
        // in the map as having no value.
        values->insert(m.column, value);
    }
    return {};
}

QString MeasureText(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    bool ok = false;
    // The stored value may be a number or a text with either separator. Text that is no number
    // gives an empty string, while a stored 0 is shown as "0".
    const double v = stored.toString().replace(u',', u'.').toDouble(&ok);
    return ok ? generalText(v) : QString();
}

QString VolumeText(const QString& length, const QString& width, const QString& height)
{
    std::optional<double> l, w, h;
    // The volume appears only when all three fields hold readable numbers. "4,2", "2,1" and "2,2"
    // multiply to 19.404 and show as "19,4".
    if (!ParseMeasure(length, &l) || !ParseMeasure(width, &w) || !ParseMeasure(height, &h) || !l || !w || !h)
        return {};
    return generalText(std::round(*l * *w * *h * 100.0) / 100.0);
}

}  // namespace kv
