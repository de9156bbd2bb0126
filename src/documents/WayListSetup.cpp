/*
 * Answers the way list dialog's questions with one short query after another and keeps no state
 * between calls except the application context. Lookups by name accept only active rows, and a
 * vehicle travels as one text that VehicleText builds and SplitVehicle takes apart. PerformerId
 * and DriverId both go through FirstOfName, which prefers the row tied to the chosen vehicle.
 * Orders and Count find the driver with DriverId and share the same join and period condition, so
 * the number shown agrees with the list offered.
 */
#include "documents/WayListSetup.h"

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// The name of the :Да parameter, not a value. It is bound to the dialect's own form of true.
const QString kYes = QStringLiteral("Да");

// The driver's orders as the way list takes them: with their client, so
// that an order in the trash (its client reference negated) is neither
// offered nor counted.
const QString kWayListOrders = QStringLiteral(
    "from Заказы inner join Клиенты on Клиенты.ID=Заказы.Клиент_ID where Заказы.Водитель_ID=:В");

// Whole days on both databases: the first second of the first day to the
// last second of the last.
void addPeriod(Query& q, const QString& column, const QDate& from, const QDate& to)
{
    // The text starts with "and", so the query must already have its where clause. Both %1 marks
    // take the same column, and the names С and По are used up for the rest of the query.
    q.add(QStringLiteral("and %1>=:С and %1<=:По").arg(column))
        .bind(QStringLiteral("С"), QDateTime(from, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(to, QTime(23, 59, 59)));
}

// Opens the query itself, so the caller binds every parameter first and does not call open().
QStringList column(Query& q, const QString& field)
{
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.str(field);
    return out;
}

}  // namespace

// The last list is the one with the highest ID among the firm's lists dated in that year, not the
// one with the latest date. Without any, Max gives null, the outer select finds no row and the
// answer is 0.
int WayListSetup::LastForm(int firmId, int year)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ФормаДок from Путевые where ID="));
    q.add(QStringLiteral("(select Max(ID) as ID from Путевые where ДатаДок>=:С and ДатаДок<=:По"));
    q.add(QStringLiteral("and Фир_ID=:Фирма)"));
    q.bind(QStringLiteral("С"), QDateTime(QDate(year, 1, 1), QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(QDate(year, 12, 31), QTime(23, 59, 59)))
        .bind(QStringLiteral("Фирма"), firmId)
        .open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ФормаДок"));
}

QStringList WayListSetup::Performers()
{
    Query q(m_ctx.db(), QStringLiteral("select Исполнитель from Исполнители where Активно=:Да order by Исполнитель"));
    q.bind(kYes, m_ctx.dialect().GetBool(true));
    QStringList out = column(q, QStringLiteral("Исполнитель"));
    // A null QString equals an empty one, so this drops every blank name and the dialog is not
    // offered an empty entry.
    out.removeAll(QString());
    return out;
}

QString WayListSetup::PerformerNote(const QString& performer)
{
    Query q(m_ctx.db(), QStringLiteral("select Примечание from Исполнители where Исполнитель=:И and Активно=:Да"));
    q.bind(QStringLiteral("И"), performer).bind(kYes, m_ctx.dialect().GetBool(true)).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Примечание"));
}

// The performer is matched by name through a subquery, so vehicles of all active performers
// sharing that name are listed together. The :Да parameter stands twice in the text and is bound
// once.
QStringList WayListSetup::Vehicles(const QString& performer)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Марка, Номер from Авто where Исполнитель_ID in"));
    q.add(QStringLiteral("(select ID from Исполнители where Исполнитель=:И and Активно=:Да) and Активно=:Да"));
    q.add(QStringLiteral("order by Марка, Номер"));
    q.bind(QStringLiteral("И"), performer).bind(kYes, m_ctx.dialect().GetBool(true));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << VehicleText(q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер")));
    return out;
}

QStringList WayListSetup::Drivers(const QString& vehicle)
{
    QString brand, number;
    // Text that is not in the vehicle form, such as an empty choice, gives an empty list without
    // asking the database.
    if (!SplitVehicle(vehicle, &brand, &number))
        return {};
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Водитель from Водители where Авто_ID in"));
    q.add(QStringLiteral("(select ID from Авто where Марка=:М and Номер=:Н and Активно=:Да) and Активно=:Да"));
    q.add(QStringLiteral("order by Водитель"));
    q.bind(QStringLiteral("М"), brand).bind(QStringLiteral("Н"), number).bind(kYes, m_ctx.dialect().GetBool(true));
    return column(q, QStringLiteral("Водитель"));
}

// Goes through DriverId, so with drivers of one name the telephone belongs to the same person
// whose orders Orders lists.
QString WayListSetup::DriverPhone(const QString& driver, const QString& vehicle)
{
    const int id = DriverId(driver, vehicle);
    if (id == 0)
        return {};
    Query q(m_ctx.db(), QStringLiteral("select Телефон from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Телефон"));
}

QString WayListSetup::VehicleText(const QString& brand, const QString& number)
{
    return brand + QStringLiteral(" [") + number + u']';
}

// Splits at the first " [": "Вагон [А 12]" has it at 5, so the make is "Вагон", the rest "А 12]",
// and the number "А 12" once the bracket is cut. A missing closing bracket is tolerated and the
// number is held to 255 characters. On false neither output is touched.
bool WayListSetup::SplitVehicle(const QString& text, QString* brand, QString* number)
{
    const qsizetype open = text.indexOf(QStringLiteral(" ["));
    if (open < 0)
        return false;
    *brand = text.left(open);
    QString rest = text.mid(open + 2);
    if (rest.endsWith(u']'))
        rest.chop(1);
    *number = rest.left(255);
    return true;
}

// The table and column names are put into the SQL text, so callers pass only literals from the
// code; the name and the vehicle are bound. For a driver the link reads Авто_ID in (select ID from
// Авто), for a performer ID in (select Исполнитель_ID from Авто).
int WayListSetup::FirstOfName(const QString& table, const QString& nameColumn, const QString& name,
                              const QString& linkColumn, const QString& vehicleColumn, const QString& vehicle)
{
    if (name.isEmpty())
        return 0;
    // Rows of one name: the one linked to the chosen vehicle, not whichever
    // the database names first; else the first of the name.
    const auto yes = m_ctx.dialect().GetBool(true);
    QString brand, number;
    // An empty vehicle, the default of both callers, fails to split and goes straight to the
    // search by name alone.
    if (SplitVehicle(vehicle, &brand, &number)) {
        Query q(m_ctx.db());
        q.add(QStringLiteral("select ID from %1 where %2=:Имя and Активно=:Да and %3 in").arg(table, nameColumn, linkColumn));
        q.add(QStringLiteral("(select %1 from Авто where Марка=:М and Номер=:Н and Активно=:Да) order by ID").arg(vehicleColumn));
        q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("М"), brand).bind(QStringLiteral("Н"), number).bind(kYes, yes).open();
        // The vehicle is a preference, not a filter: when no active row of the name is linked to
        // it, the search falls through to the query below.
        if (!q.eof())
            return q.integer(QStringLiteral("ID"));
    }
    Query q(m_ctx.db(), QStringLiteral("select ID from %1 where %2=:Имя and Активно=:Да order by ID").arg(table, nameColumn));
    q.bind(QStringLiteral("Имя"), name).bind(kYes, yes).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

int WayListSetup::PerformerId(const QString& performer, const QString& vehicle)
{
    // Performers of one name: the owner of the chosen vehicle.
    return FirstOfName(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), performer, QStringLiteral("ID"),
                       QStringLiteral("Исполнитель_ID"), vehicle);
}

// Make and number must both match an active vehicle. Text without " [" gives 0 and no query is
// run.
int WayListSetup::VehicleId(const QString& vehicle)
{
    QString brand, number;
    if (!SplitVehicle(vehicle, &brand, &number))
        return 0;
    Query q(m_ctx.db(), QStringLiteral("select ID from Авто where Марка=:М and Номер=:Н and Активно=:Да"));
    q.bind(QStringLiteral("М"), brand).bind(QStringLiteral("Н"), number).bind(kYes, m_ctx.dialect().GetBool(true)).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

int WayListSetup::DriverId(const QString& driver, const QString& vehicle)
{
    // Drivers of one name at several performers: the one of the chosen vehicle.
    return FirstOfName(QStringLiteral("Водители"), QStringLiteral("Водитель"), driver, QStringLiteral("Авто_ID"),
                       QStringLiteral("ID"), vehicle);
}

std::optional<WayListPrefill> WayListSetup::Prefill(int orderId)
{
    // Left joins: an order without a vehicle or driver still gives its firm,
    // performer and day.
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Фирма_ID, Исполнитель, Марка, Номер, Водитель, НачалоЗаказа from Заказы"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // No such order is told apart from an order with empty fields: only the former gives nullopt.
    if (q.eof())
        return std::nullopt;
    WayListPrefill p;
    p.firmId = q.integer(QStringLiteral("Фирма_ID"));
    p.performer = q.str(QStringLiteral("Исполнитель"));
    const QString brand = q.str(QStringLiteral("Марка")), number = q.str(QStringLiteral("Номер"));
    // Without this test an order that has no vehicle would prefill the text " []". A number alone
    // is kept, since SplitVehicle accepts an empty make.
    if (!brand.isEmpty() || !number.isEmpty())
        p.vehicle = VehicleText(brand, number);
    p.driver = q.str(QStringLiteral("Водитель"));
    p.start = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
    return p;
}

QList<WayListOrderLine> WayListSetup::Orders(int firmId, const QString& driver, const QDate& from, const QDate& to,
                                             const QString& vehicle)
{
    QList<WayListOrderLine> out;
    // The driver the way list records: the active one of that name, of the
    // vehicle when it has him.
    const int driverId = DriverId(driver, vehicle);
    // Zero means not found or not chosen, so the list stays empty instead of matching orders whose
    // reference is 0.
    if (driverId == 0 || firmId == 0)
        return out;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, Заказы.OrderNum, Заказы.НачалоЗаказа, Заказы.Загрузка, Заказы.Разгрузка"));
    q.add(kWayListOrders);
    addPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), from, to);
    // The order of adding matters: kWayListOrders brings the where clause, and the period and the
    // firm are joined to it with "and".
    q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма order by Заказы.ID"));
    q.bind(QStringLiteral("В"), driverId).bind(QStringLiteral("Фирма"), firmId);
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        // An order without its own number is shown by its ID, so the line is never left with a
        // bare № sign.
        const QString number = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(id) : q.str(QStringLiteral("OrderNum"));
        // The line is rich text, so what comes from the database is escaped; otherwise a "<" in a
        // place name would be read as markup.
        const QString html = QStringLiteral("<b>№ ") + number.toHtmlEscaped() + QStringLiteral("</b> — ")
                             + q.dateTime(QStringLiteral("НачалоЗаказа")).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  (")
                             + q.str(QStringLiteral("Загрузка")).toHtmlEscaped() + QStringLiteral("—")
                             + q.str(QStringLiteral("Разгрузка")).toHtmlEscaped() + u')';
        out.append({id, html});
    }
    return out;
}

// Applies the conditions of Orders again and adds the ticked IDs when orders are chosen one by
// one.
int WayListSetup::Count(const WayListChoice& c)
{
    const int driverId = DriverId(c.driver, c.vehicle);
    if (driverId == 0 || c.firmId == 0)
        return 0;
    // Choosing orders with none ticked means zero orders, and returning here also keeps an empty
    // "in ()" out of the SQL.
    if (c.chooseOrders && c.marked.isEmpty())
        return 0;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select count(*) as N"));
    q.add(kWayListOrders);
    addPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), c.from, c.to);
    if (c.chooseOrders)
        q.add(QStringLiteral("and Заказы.ID in (") + q.bindList(QStringLiteral("З"), c.marked) + u')');
    q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма"));
    q.bind(QStringLiteral("В"), driverId).bind(QStringLiteral("Фирма"), c.firmId).open();
    // A count(*) without grouping yields one row even when nothing matches, so no end test is
    // needed.
    return q.integer(QStringLiteral("N"));
}

QString WayListSetup::CountText(int n)
{
    if (n <= 0)
        return {};
    // The last two digits are tested before the last one, because 11 to 14 take the plural form:
    // 21 gives "21 заказ", while 111 has last2 = 11 and gives "111 заказов".
    const int last2 = n % 100, last = n % 10;
    QString word;
    if (last2 >= 11 && last2 <= 14)
        word = QStringLiteral("заказов");
    else if (last == 1)
        word = QStringLiteral("заказ");
    else if (last >= 2 && last <= 4)
        word = QStringLiteral("заказа");
    else
        word = QStringLiteral("заказов");
    return QString::number(n) + u' ' + word;
}

}  // namespace kv
