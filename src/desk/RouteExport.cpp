/*
 * Turns a typed list of orders into the rows of a route-planning table and writes such rows as
 * semicolon-separated Windows-1251 text. LoadRouteExport resolves the list to order IDs within the
 * user's scope, then one Builder takes the orders in turn and appends their rows to a shared
 * result. For each order it first fills its per-order fields, then merges the order's own data
 * with the stored route points, and last adds the subcontractors' legs if the options ask for
 * them. Cells are placed by RouteColumn index, which the title list, the CSV header and the CSV
 * writer follow too, so these must change together.
 */
#include "desk/RouteExport.h"

#include "order/BulkOrders.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/Windows1251.h"
#include "shell/AppContext.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace kv {

using db::Query;

namespace {

// One side (loading or unloading) of a point of an order.
struct PointSide {
    // Texts as they go into the cells: the date as dd.MM.yyyy, the window ends as HH:mm. An empty
    // text leaves its cell blank.
    QString address, date, organisation, contact, phone, windowStart, windowEnd;
};
struct Point {
    PointSide load, unload;
};

QString hhmm(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QString ddmmyyyy(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString joinLines(QString text)
{
    // CR LF has to go first; replacing the lone CR before it would turn one line break into two
    // separators. "a", CR LF, "b" becomes "a; b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.replace(QStringLiteral("\n"), QStringLiteral("; "));
}

// The address list of one side: "; " separates as a line break does.
QStringList addressLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("; "), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Just one closing empty line is dropped. Empty lines inside the list stay, because a line's
    // position is its point number: "A", "", "B" keeps B as point 3. An empty text splits into one
    // empty line and so ends as no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // a closing line break opens no line
    return lines;
}

// An amount as the stored value reads: no grouping, a decimal comma, no
// trailing zeros of the kopecks.
QString amountText(Money m)
{
    QString t = m.toDecimalString();
    // The test for a decimal point keeps whole amounts intact: "1500" must not lose its zeros.
    // "1500.50" becomes "1500,5" and "1500.00" becomes "1500".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t.replace(u'.', u',');
}

QString infoValue(db::Database& db, int orderId, const QString& code)
{
    Query q(db);
    q.add(QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID"));
    // If several positions carry the same code, the one with the lowest ID is used. An order
    // without such a row gives an empty text, which replaceIfSet then treats as "keep the
    // default".
    q.add(QStringLiteral("and Позиция_ID=(select min(ID) from ИнфоПозиции where ИнфоКод=:Код)"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Код"), code).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ПозИнфо"));
}

void replaceIfSet(QString& target, const QString& value)
{
    if (!value.isEmpty())
        target = value;
}

// The window of a point's date-time text "dd.mm.yyyy  hh:nn — hh:nn".
void windowFromText(const QString& text, PointSide& side)
{
    // The places are fixed: ten characters of date and two blanks put the start at 12, and its
    // five characters plus the three of " — " put the end at 20. A shorter text gives empty parts,
    // since mid past the end returns nothing.
    side.windowStart = text.mid(12, 5);
    const QString end = text.mid(20, 5);
    // An end equal to the start is no window, so just the start is kept: 08:00 — 08:00 leaves
    // windowEnd empty.
    side.windowEnd = end == side.windowStart ? QString() : end;
}

// Builds the rows of several orders into one data. The private texts describe the order in hand
// and are overwritten by the next addOrder, so rows must be made while their order is current. The
// options are held by reference and must outlive the Builder.
class Builder {
public:
    Builder(AppContext& ctx, const RouteExportOptions& options) : m_ctx(ctx), m_options(options) {}

    void addOrder(int orderId);
    RouteExportData data;

private:
    QStringList newRow(int orderId)
    {
        QStringList cells;
        cells.resize(RouteExportColumns);
        // The number after the dash runs through the whole export, not through the order: with
        // three rows already stored, the next row of order 57 is "57-4". It comes from the stored
        // row count, so each new row has to be pushed before the next one is started, or two rows
        // would share a reference.
        cells[RouteColumn::Reference] = QString::number(orderId) + u'-' + QString::number(data.rows.size() + 1);
        cells[RouteColumn::CentreName] = m_options.centreName;
        cells[RouteColumn::CentreAddress] = m_options.centreAddress;
        cells[RouteColumn::Email] = m_mail;
        // A vehicle type set in the options overrides the order's own in the cell, while push
        // still keeps the order's own type beside the cells.
        cells[RouteColumn::Vehicle] = m_options.autoType.isEmpty() ? m_vehicleType : m_options.autoType;
        return cells;
    }
    void push(QStringList cells) { data.rows << RouteExportRow{std::move(cells), m_vehicleType}; }
    void addPointRow(int orderId, const PointSide& side, bool withCargo);
    void addLeg(int orderId, int subId, const QString& address, int type, const PointSide& first);

    AppContext& m_ctx;
    const RouteExportOptions& m_options;
    QString m_mail, m_vehicleType, m_weight, m_volume, m_cost, m_notes;
};

// Writes one side of a point as a row. The address serves as both the location's name and its
// address, and the cargo cells stay blank unless withCargo is set.
void Builder::addPointRow(int orderId, const PointSide& side, bool withCargo)
{
    QStringList c = newRow(orderId);
    c[RouteColumn::Client] = side.organisation;
    c[RouteColumn::Contact] = side.contact;
    c[RouteColumn::Phone] = side.phone;
    c[RouteColumn::LocationName] = side.address;
    c[RouteColumn::LocationAddress] = side.address;
    if (withCargo) {
        c[RouteColumn::Capacity] = m_weight;
        c[RouteColumn::Volume] = m_volume;
        c[RouteColumn::Cost] = m_cost;
        c[RouteColumn::Instructions] = db::LeftText(m_notes, 255);
    }
    c[RouteColumn::DateFrom] = side.date;
    // Midnight stands for a time that was not given, so it leaves the cell blank; the same holds
    // for the end below.
    if (side.windowStart != QStringLiteral("00:00"))
        c[RouteColumn::WindowStart] = side.windowStart;
    if (side.windowEnd != QStringLiteral("00:00"))
        c[RouteColumn::WindowEnd] = side.windowEnd;
    push(c);
}

// Writes one end of a subcontractor's leg, type 1 for loading and 2 for unloading. Client, contact
// and phone start from the order's first loading point and are replaced by what the leg's own
// route row holds. Without such a row the date and window cells stay blank.
void Builder::addLeg(int orderId, int subId, const QString& address, int type, const PointSide& first)
{
    QStringList c = newRow(orderId);
    c[RouteColumn::Client] = first.organisation;
    c[RouteColumn::Contact] = first.contact;
    c[RouteColumn::Phone] = first.phone;
    c[RouteColumn::LocationName] = address;
    c[RouteColumn::LocationAddress] = address;
    Query p(m_ctx.db(), QStringLiteral("select ДатаВремя, Организация, Контакт, Телефон from Маршруты "
                                       "where Суб_ID=:S and Тип=:T order by ID"));
    p.bind(QStringLiteral("S"), subId).bind(QStringLiteral("T"), type).open();
    // The first row by ID is used and later ones are ignored. The date-time text is cut at the
    // same places as in windowFromText.
    if (!p.eof()) {
        replaceIfSet(c[RouteColumn::Client], p.str(QStringLiteral("Организация")));
        replaceIfSet(c[RouteColumn::Contact], p.str(QStringLiteral("Контакт")));
        replaceIfSet(c[RouteColumn::Phone], p.str(QStringLiteral("Телефон")));
        const QString when = p.str(QStringLiteral("ДатаВремя"));
        c[RouteColumn::DateFrom] = when.left(10);
        c[RouteColumn::WindowStart] = when.mid(12, 5);
        c[RouteColumn::WindowEnd] = when.mid(20, 5);
    }
    push(c);
}

void Builder::addOrder(int orderId)
{
    db::Database& db = m_ctx.db();
    // Left joins: an order not yet given a driver, a vehicle or a contact is
    // planned all the same.
    Query o(db);
    o.add(QStringLiteral("select Заказы.НачалоЗаказа as Н, Заказы.ОкончаниеЗаказа as О, Заказы.StartTimeTo as НП,"));
    o.add(QStringLiteral("Заказы.EndTimeTo as ОП, Заказы.Загрузка as Загр, Заказы.Разгрузка as Разгр,"));
    o.add(QStringLiteral("ТС.Наименование as ТипТС, Клиенты.Организация as Клиент, Клиенты.EMAIL as КлиентПочта,"));
    o.add(QStringLiteral("Заказчики.ФИО as Контакт, Заказчики.Телефон as КонтактТел, Заказчики.ContactMail as КонтактПочта,"));
    o.add(QStringLiteral("Заказы.Вес as Вес, Заказы.Объем as Объем, Заказы.Заметки as Заметки,"));
    o.add(QStringLiteral("Оплата.Заказ_ID as ЕстьОплата, Оплата.Сумма as Сумма"));
    o.add(QStringLiteral("from Заказы left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    o.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    o.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    o.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    o.add(QStringLiteral("where Заказы.ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    // An order that no longer exists adds no rows and leaves the fields of the Builder untouched.
    if (o.eof())
        return;
    const QDateTime start = o.dateTime(QStringLiteral("Н"));
    const QDateTime end = o.dateTime(QStringLiteral("О"));
    const QDateTime startTo = o.dateTime(QStringLiteral("НП"));
    const QDateTime endTo = o.dateTime(QStringLiteral("ОП"));
    // Each order with a valid start overwrites this, so after the run it holds the start of the
    // last such order in the list's order, not the latest date.
    if (start.isValid())
        data.lastStart = start.date();
    const QString client = o.str(QStringLiteral("Клиент"));
    // A user who may not see the clients' contacts exports none of them.
    const bool hidden = m_ctx.session().HideContacts;
    const QString contact = hidden ? QString() : o.str(QStringLiteral("Контакт"));
    const QString contactPhone = hidden ? QString() : joinLines(o.str(QStringLiteral("КонтактТел")));
    m_mail = hidden ? QString() : o.str(QStringLiteral("КонтактПочта"));
    // The contact's own address comes first, the client's is the fallback.
    if (m_mail.isEmpty() && !hidden)
        m_mail = o.str(QStringLiteral("КлиентПочта"));
    m_vehicleType = o.str(QStringLiteral("ТипТС"));
    m_weight = o.str(QStringLiteral("Вес"));
    m_volume = o.str(QStringLiteral("Объем"));
    // The joined payment's key is null when the order has no payment row. That tells a missing
    // payment, which leaves the cost blank, from a payment whose sum is zero.
    m_cost = o.isNull(QStringLiteral("ЕстьОплата")) ? QString() : amountText(o.money(QStringLiteral("Сумма")));
    m_notes = o.str(QStringLiteral("Заметки"));

    // The points: line k of each side's address list is point k.
    const QStringList loads = addressLines(o.str(QStringLiteral("Загр")));
    const QStringList unloads = addressLines(o.str(QStringLiteral("Разгр")));
    QMap<int, Point> points;
    // Point 1 always exists, even for an order without addresses, since the legs below take their
    // defaults from it. It is filled from the order first and then overridden by the Инфо values
    // that are set.
    Point& p1 = points[1];
    p1.load.date = ddmmyyyy(start);
    p1.unload.date = ddmmyyyy(end);
    p1.load.organisation = p1.unload.organisation = client;
    p1.load.contact = p1.unload.contact = contact;
    p1.load.phone = p1.unload.phone = contactPhone;
    const auto window = [](PointSide& side, const QDateTime& from, const QDateTime& to) {
        side.windowStart = hhmm(from);
        // The upper time is kept when it is valid and reads differently from the start in hours
        // and minutes; a start of 08:00 with an upper time of 08:00 gives no end.
        if (to.isValid() && hhmm(to) != side.windowStart)
            side.windowEnd = hhmm(to);
    };
    window(p1.load, start, startTo);
    window(p1.unload, end, endTo);
    replaceIfSet(p1.load.organisation, infoValue(db, orderId, QStringLiteral("$ГО$")));
    replaceIfSet(p1.load.contact, infoValue(db, orderId, QStringLiteral("$ПОГРУЗКА_ЛИЦО$")));
    replaceIfSet(p1.load.phone, infoValue(db, orderId, QStringLiteral("$ПОГРУЗКА_ТЕЛ$")));
    replaceIfSet(p1.unload.organisation, infoValue(db, orderId, QStringLiteral("$ГП$")));
    replaceIfSet(p1.unload.contact, infoValue(db, orderId, QStringLiteral("$РАЗГРУЗКА_ЛИЦО$")));
    replaceIfSet(p1.unload.phone, infoValue(db, orderId, QStringLiteral("$РАЗГРУЗКА_ТЕЛ$")));

    // The further points the route editor stored (from point 2 on; point 1
    // is the order's own and is not taken from there).
    Query r(db, QStringLiteral("select Тип, Пункт, ДатаВремя, Организация, Контакт, Телефон from Маршруты "
                               "where Заказ_ID=:ID and (Суб_ID is null or Суб_ID=0) order by ID"));
    for (r.bind(QStringLiteral("ID"), orderId).open(); !r.eof(); r.next()) {
        const int k = r.integer(QStringLiteral("Пункт"));
        const int type = r.integer(QStringLiteral("Тип"));
        // Rows for point 1 and rows of another type are passed over before points[k] is touched,
        // so they create no entry in the map.
        if (k < 2 || (type != 1 && type != 2))
            continue;
        PointSide& side = type == 1 ? points[k].load : points[k].unload;
        const QString when = r.str(QStringLiteral("ДатаВремя"));
        if (!when.isEmpty()) {
            side.date = when.left(10);
            windowFromText(when, side);
        } else {
            // Without a stored date-time the loading side takes the day the order starts and the
            // unloading side the day it ends, with no window.
            side.date = ddmmyyyy(type == 1 ? start : end);
            side.windowStart.clear();
            side.windowEnd.clear();
        }
        side.organisation = r.str(QStringLiteral("Организация"));
        // Organisation, contact and phone each fall back on their own to the order's client data,
        // so a route row may fill just some of them.
        if (side.organisation.isEmpty())
            side.organisation = client;
        side.contact = r.str(QStringLiteral("Контакт"));
        if (side.contact.isEmpty())
            side.contact = contact;
        side.phone = r.str(QStringLiteral("Телефон"));
        if (side.phone.isEmpty())
            side.phone = contactPhone;
    }

    // The longer address list sets the number of points; a route row beyond it gives no row. One
    // loading and three unloading addresses make n 3, with the missing loading addresses left
    // empty.
    const int n = int(std::max(loads.size(), unloads.size()));
    for (int k = 1; k <= n; ++k) {
        Point& p = points[k];
        p.load.address = k <= loads.size() ? loads[k - 1] : QString();
        p.unload.address = k <= unloads.size() ? unloads[k - 1] : QString();
        // Addresses under two characters, such as an empty line or a lone dash, give no row but
        // still hold their place in the numbering. Weight, volume, cost and notes are written just
        // for orders of at most two points.
        if (p.load.address.size() >= 2)
            addPointRow(orderId, p.load, n <= 2);
        if (p.unload.address.size() >= 2)
            addPointRow(orderId, p.unload, n <= 2);
    }

    if (!m_options.subWorkers)
        return;
    // Taken after the Инфо overrides, so the legs inherit the loading contact as the order's own
    // first row shows it.
    const PointSide first = points[1].load;
    Query s(db, QStringLiteral("select ID, Маршрут, Цель from Привлечены where Заказ_ID=:ID order by ID"));
    for (s.bind(QStringLiteral("ID"), orderId).open(); !s.eof(); s.next()) {
        const int subId = s.integer(QStringLiteral("ID"));
        // A leg's start and end are separate rows, and an empty address drops that one alone.
        if (const QString from = s.str(QStringLiteral("Маршрут")); !from.isEmpty())
            addLeg(orderId, subId, from, 1, first);
        if (const QString to = s.str(QStringLiteral("Цель")); !to.isEmpty())
            addLeg(orderId, subId, to, 2, first);
    }
}

}  // namespace

const QStringList& RouteExportScreenTitles()
{
    // The list index is the column number, and columns count from 1, so entry 0 is an unused
    // blank. Each title must stay at the same index as its name in RouteExportCsvHeader.
    static const QStringList titles{
        QString(),         QStringLiteral("№ заказа"),       QStringLiteral("Дата"),
        QStringLiteral("РЦ"), QStringLiteral("Откуда"),       QStringLiteral("Клиент"),
        QStringLiteral("Контакт"), QStringLiteral("Телефон"), QStringLiteral("E-mail"),
        QStringLiteral("Место"), QStringLiteral("Адрес"),     QStringLiteral("task"),
        QStringLiteral("dropDuration"), QStringLiteral("Вес"), QStringLiteral("Объем"),
        QStringLiteral("Сумма"), QStringLiteral("orderItems"), QStringLiteral("additionalInstructions"),
        QStringLiteral("Требования ТС"), QStringLiteral("orderTimeFrom1"), QStringLiteral("orderTimeTo1"),
        QStringLiteral("orderTimeFrom2"), QStringLiteral("orderTimeTo2"), QStringLiteral("Дата"),
        QStringLiteral("orderDateTo"), QStringLiteral("с"), QStringLiteral("до"),
        QStringLiteral("Priority"), QStringLiteral("schedulingZoneName"), QStringLiteral("stopSequence"),
        QStringLiteral("return")};
    return titles;
}

const QStringList& RouteExportCsvHeader()
{
    // Entry 0 is a blank here too and is never written; the CSV line starts at column 1.
    static const QStringList header{
        QString(),
        QStringLiteral("orderReference"),
        QStringLiteral("date"),
        QStringLiteral("distributionCentreName"),
        QStringLiteral("distributionCentreAddress"),
        QStringLiteral("ClientName"),
        QStringLiteral("contactPerson"),
        QStringLiteral("contactNumber"),
        QStringLiteral("contactEmail"),
        QStringLiteral("customerLocationName"),
        QStringLiteral("customerLocationAddress"),
        QStringLiteral("task"),
        QStringLiteral("dropDuration"),
        QStringLiteral("capacity"),
        QStringLiteral("volume"),
        QStringLiteral("cost"),
        QStringLiteral("orderItems"),
        QStringLiteral("additionalInstructions"),
        QStringLiteral("vehicleRequirements"),
        QStringLiteral("orderTimeFrom1"),
        QStringLiteral("orderTimeTo1"),
        QStringLiteral("orderTimeFrom2"),
        QStringLiteral("orderTimeTo2"),
        QStringLiteral("orderDateFrom"),
        QStringLiteral("orderDateTo"),
        QStringLiteral("dropWindowStart"),
        QStringLiteral("dropWindowEnd"),
        QStringLiteral("Priority"),
        QStringLiteral("schedulingZoneName"),
        QStringLiteral("stopSequence"),
        QStringLiteral("return")};
    return header;
}

// Reads each line as one number or as a range "A..B"; other lines are skipped. IDs come out in the
// order typed, each once: "7" and then "5..8" give 7, 5, 6, 8 if orders 5, 6 and 8 exist. The
// user's scope is applied at the end.
QList<int> RouteExportOrderIds(AppContext& ctx, const QStringList& orderList)
{
    // Nine digits at most keep the number within int: 999999999 still fits, while ten digits might
    // not.
    static const QRegularExpression single(QStringLiteral("^\\s*(\\d{1,9})\\s*$"));
    static const QRegularExpression range(QStringLiteral("^\\s*(\\d{1,9})\\s*\\.\\.\\s*(\\d{1,9})\\s*$"));
    QList<int> ids;
    QSet<int> seen;
    const auto take = [&](int id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    };
    for (const QString& line : orderList) {
        if (const auto m = single.match(line); m.hasMatch()) {
            take(m.captured(1).toInt());
        } else if (const auto m = range.match(line); m.hasMatch()) {
            // The range is resolved by the database, so gaps in the numbering add nothing and a
            // reversed range such as "8..5" finds no orders.
            Query q(ctx.db(), QStringLiteral("select ID from Заказы where ID>=:A and ID<=:B order by ID"));
            q.bind(QStringLiteral("A"), m.captured(1).toInt()).bind(QStringLiteral("B"), m.captured(2).toInt());
            for (q.open(); !q.eof(); q.next())
                take(q.integer(QStringLiteral("ID")));
        }
    }
    const QList<int> allowed = OrdersInUserScope(ctx, ids);
    QList<int> result;
    // Walking ids rather than allowed keeps the typed order whatever order the scope check answers
    // in.
    for (const int id : ids)
        if (allowed.contains(id))
            result << id;
    return result;
}

RouteExportData LoadRouteExport(AppContext& ctx, const QStringList& orderList, const RouteExportOptions& options)
{
    Builder b(ctx, options);
    for (const int id : RouteExportOrderIds(ctx, orderList))
        b.addOrder(id);
    return std::move(b.data);
}

// Makes one CSV field. Quotes are added when the value is empty or holds a quote, a semicolon or a
// line break; other values go out bare.
QString RouteCsvField(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("\"\"");
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(u'\r', u'\n');
    if (!v.contains(u'"') && !v.contains(u';') && !v.contains(u'\n'))
        return v;
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single:
    // a;"b" becomes "a;""b""".
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    // A line break inside a value becomes a vertical tab, so that a record always takes one line
    // of the file.
    v.replace(u'\n', QChar(0x0B));
    return u'"' + v + u'"';
}

QByteArray RouteExportCsv(const QList<QStringList>& rows, bool* lossless)
{
    QString text;
    const auto line = [&text](const QStringList& cells) {
        for (int c = 1; c < RouteExportColumns; ++c) {
            if (c > 1)
                text += u';';
            // value() gives an empty text past the end of a short row, so each line has the same
            // number of fields, a missing one written as an empty quoted pair.
            text += RouteCsvField(cells.value(c));
        }
        text += QStringLiteral("\r\n");
    };
    line(RouteExportCsvHeader());
    for (const QStringList& row : rows)
        line(row);
    // The whole text is converted in one call, so lossless speaks for the header and all rows
    // together.
    return toWindows1251(text, lossless);
}

QString RouteExportFileName(const QString& centreName, const QDate& date)
{
    QString name = centreName;
    // Characters that Windows forbids in file names, control characters included, each become an
    // underscore, so a centre "A/B" starts the name with "A_B_". The date is added afterwards and
    // needs no such treatment.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    return name + u'_' + date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".csv");
}

}  // namespace kv
