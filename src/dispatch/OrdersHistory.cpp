/*
 * Searches past orders by performer and route, supplies the lists that search is set up with, and
 * lays its rows out as a workbook. SearchOrdersHistory first turns the typed bounds into numbers,
 * then puts the other criteria into one statement, and applies the volume and weight bounds itself
 * while walking the result. The workbook function knows nothing of the orders: it takes ready
 * titles and cell texts.
 */
#include "dispatch/OrdersHistory.h"

#include <cmath>
#include <utility>

#include "platform/db/DateText.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "shell/AppContext.h"
#include "shell/Session.h"

namespace kv {

namespace {

using db::Query;

// One range typed by the user. The set flag tells "no bound typed" from a range open at one end,
// where just one of the two numbers is filled.
struct Bound {
    std::optional<double> from, to;
    bool set = false;
};

// Without a bound every order passes, even one with no volume or weight. Once either end is given,
// an empty, unreadable or zero value is left out, even for a range that starts at 0. Both ends are
// inclusive: from "5,5" with no upper end admits a stored "5.9" and "5,5", but not "5,4".
bool within(const Bound& b, const QString& stored)
{
    if (!b.set)
        return true;
    const std::optional<double> v = HistoryNumber(stored);
    if (!v || *v == 0)
        return false;
    return (!b.from || *v >= *b.from) && (!b.to || *v <= *b.to);
}

}  // namespace

std::optional<double> HistoryNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "nan" and "inf" are read by toDouble but are no volume or weight: a
    // bound of them would find nothing or everything without a word.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

OrdersHistoryResult SearchOrdersHistory(AppContext& ctx, const OrdersHistoryRequest& r)
{
    ctx.CheckConnection();
    OrdersHistoryResult out;
    // The bounds first: a text that is no number searches nothing.
    Bound volume, weight;
    // Parses one end of a range and returns false only for a text that is no number. A blank text
    // must not reset the flag, because both ends share it: after a lower end of "2", an empty
    // upper end has to leave the range set.
    const auto bound = [&](const QString& text, std::optional<double>& into, bool& set, const QString& what) {
        if (text.trimmed().isEmpty())
            return true;
        set = true;
        into = HistoryNumber(text);
        if (!into) {
            out.error = QStringLiteral("<b>%1</b> должен быть числом.").arg(what);
            return false;
        }
        return true;
    };
    // The chain stops at the first bad text, so the error names that one and the result goes back
    // without rows.
    if (!bound(r.volumeFrom, volume.from, volume.set, QStringLiteral("Объем")) ||
        !bound(r.volumeTo, volume.to, volume.set, QStringLiteral("Объем")) ||
        !bound(r.weightFrom, weight.from, weight.set, QStringLiteral("Вес")) ||
        !bound(r.weightTo, weight.to, weight.set, QStringLiteral("Вес")))
        return out;

    db::Database& db = ctx.db();
    // The period is half-open, from midnight of the first day to midnight after the last. With 31
    // December as the last day, an order starting that day at 23:30 is still found, which a
    // comparison with the date itself would lose.
    QList<SqlCondition> where = {
        SqlCondition::text(QStringLiteral("Заказы.Клиент_ID>0")),
        SqlCondition::compare(QStringLiteral("Заказы.НачалоЗаказа"), QStringLiteral(">="), QStringLiteral("С"),
                              QDateTime(r.from, QTime(0, 0))),
        SqlCondition::compare(QStringLiteral("Заказы.НачалоЗаказа"), QStringLiteral("<"), QStringLiteral("По"),
                              QDateTime(r.to.addDays(1), QTime(0, 0))),
    };
    if (!r.load.isEmpty())
        where << SqlCondition::containsText(QStringLiteral("Заказы.Загрузка"), QStringLiteral("Загрузка"), r.load);
    if (!r.unload.isEmpty())
        where << SqlCondition::containsText(QStringLiteral("Заказы.Разгрузка"), QStringLiteral("Разгрузка"), r.unload);
    if (!r.worker.isEmpty())
        where << SqlCondition::equals(QStringLiteral("Исполнители.Исполнитель"), QStringLiteral("Исполнитель"), r.worker);
    // The vehicle type and the make come from left joins. An order without them has null there,
    // which equals nothing, so giving either criterion leaves such orders out.
    if (!r.vehicleType.isEmpty())
        where << SqlCondition::equals(QStringLiteral("ТС.Наименование"), QStringLiteral("ТипТС"), r.vehicleType);
    if (!r.make.isEmpty())
        where << SqlCondition::equals(QStringLiteral("Авто.Марка"), QStringLiteral("Марка"), r.make);
    // Tests whether a type was chosen, not its value, so a stored type of 0 can be searched for
    // too.
    if (r.payType)
        where << SqlCondition::equals(QStringLiteral("Оплата.WrkNal"), QStringLiteral("WrkNal"), *r.payType);

    QVariantMap values;
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, OrderNum, Заказы.НачалоЗаказа, Заказы.Загрузка, Заказы.Разгрузка, "
                         "ТС.Наименование as ТипТС,"));
    q.add(QStringLiteral("Заказы.Объем, Заказы.Вес, Исполнители.Исполнитель, ИспТел, Исполнители.Примечание, "
                         "СуммаИсполнителю, WrkNal,"));
    q.add(QStringLiteral("Авто.Марка, Авто.Номер, Водители.Водитель, Водители.Телефон, Водители.Паспорт, "
                         "Заказы.Исполнитель_ID"));
    // The inner joins drop an order without a payment row or a performer; the left joins keep one
    // without a vehicle type, vehicle or driver. The four parentheses opened here close one after
    // each of the first four joins, so adding or removing a join changes their number.
    q.add(QStringLiteral("from ((((Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID)"));
    q.add(QStringLiteral("inner join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID)"));
    q.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID)"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID)"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    // Rendering also fills values, so it has to come before the binding loop below.
    q.add(QStringLiteral("where ") + SqlCondition::allOf(where).render(values));
    // The user's order scope (whole numbers only).
    QString scope = ctx.session().UserGroup;
    scope.replace(QStringLiteral("Creator_ID"), QStringLiteral("Заказы.Creator_ID"));
    scope.replace(QStringLiteral(" Фирма_ID"), QStringLiteral(" Заказы.Фирма_ID"));
    scope.replace(QStringLiteral("(Фирма_ID"), QStringLiteral("(Заказы.Фирма_ID"));
    // Follows the finished conditions directly, so the text has to begin with its own "and".
    if (!scope.isEmpty())
        q.add(scope);
    q.add(QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());

    // A year of orders is tens of thousands of rows: walked as the database
    // gives them, each value read once, rather than held whole first.
    const bool manual = ctx.options().system.ManualOrderNumber;
    db::Cursor c(q);
    // The column positions are looked up once, ahead of the loop, instead of by name for each row.
    const auto col = [&c](const char* name) { return c.column(QString::fromUtf8(name)); };
    const int cVolume = col("Объем"), cWeight = col("Вес"), cId = col("ID"), cNum = col("OrderNum"),
              cStart = col("НачалоЗаказа"), cLoad = col("Загрузка"), cUnload = col("Разгрузка"), cType = col("ТипТС"),
              cWorkerId = col("Исполнитель_ID"), cWorker = col("Исполнитель"), cWorkerPhone = col("ИспТел"),
              cNote = col("Примечание"), cSum = col("СуммаИсполнителю"), cPay = col("WrkNal"), cDriver = col("Водитель"),
              cPhone = col("Телефон"), cPassport = col("Паспорт"), cMake = col("Марка"), cPlate = col("Номер");
    const auto text = [&c](int column) {
        const QVariant v = c.value(column);
        return v.isNull() ? QString() : v.toString();
    };
    // A null counts as 0, as with an order that has no stored payment type.
    const auto whole = [&c](int column) { return int(c.value(column).toLongLong()); };
    while (c.next()) {
        OrdersHistoryRow row;
        row.volume = text(cVolume);
        row.weight = text(cWeight);
        // Compared here because the values are texts with either a comma or a dot. Doing it first
        // spares a rejected row the reading of its other columns.
        if (!within(volume, row.volume) || !within(weight, row.weight))
            continue;
        row.orderId = whole(cId);
        const QString own = text(cNum);
        row.number = manual && !own.isEmpty() ? own : QString::number(row.orderId);
        row.start = db::parseDateTime(c.value(cStart));
        row.load = text(cLoad);
        row.unload = text(cUnload);
        row.vehicleType = text(cType);
        row.workerId = whole(cWorkerId);
        row.worker = text(cWorker);
        row.workerPhone = text(cWorkerPhone);
        row.workerNote = text(cNote);
        row.workerSum = c.value(cSum).toDouble();
        row.payType = whole(cPay);
        row.driver = text(cDriver);
        row.driverPhone = text(cPhone);
        row.passport = text(cPassport);
        row.make = text(cMake);
        row.plate = text(cPlate);
        out.rows << std::move(row);
    }
    return out;
}

OrdersHistoryLists LoadOrdersHistoryLists(AppContext& ctx)
{
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    OrdersHistoryLists l;
    // Reads one column into one list, skipping empty names, since an empty criterion means "any"
    // in the search. The statement must contain :Да.
    const auto read = [&](const QString& sql, const QString& column, QStringList& into) {
        Query q(db, sql);
        q.bind(QStringLiteral("Да"), yes);
        for (q.open(); !q.eof(); q.next())
            if (const QString v = q.str(column); !v.isEmpty())
                into << v;
    };
    read(QStringLiteral("select distinct Исполнитель from Исполнители where Активно=:Да order by Исполнитель"),
         QStringLiteral("Исполнитель"), l.workers);
    read(QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"),
         QStringLiteral("Наименование"), l.vehicleTypes);
    read(QStringLiteral("select distinct Марка from Авто where Активно=:Да order by Марка"), QStringLiteral("Марка"),
         l.makes);
    return l;
}

QDate EarliestOrderDate(AppContext& ctx)
{
    ctx.CheckConnection();
    Query q(ctx.db(), QStringLiteral("select min(НачалоЗаказа) as НачалоЗаказа from Заказы where Клиент_ID>0"));
    q.open();
    const QDate d = q.isEmpty() ? QDate() : q.dateTime(QStringLiteral("НачалоЗаказа")).date();
    // min over no orders still returns one row, holding null, so the fallback to today rests on
    // the validity of the date and not on isEmpty alone.
    return d.isValid() ? d : ctx.clock().now().date();
}

}  // namespace kv

#include "platform/office/Spreadsheet.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv {

office::Workbook OrdersHistoryWorkbook(const QString& caption, const QDate& from, const QDate& to,
                                       const QStringList& titles, const QList<QStringList>& rows,
                                       int rightAlignedColumn)
{
    using namespace office;
    Font standard;
    standard.name = QStringLiteral("Arial");
    standard.size = 10;
    Workbook book = Workbook::create(caption, standard);
    Sheet& s = book.sheet(1);
    // The titles set the width of the sheet: cells beyond them are not written, and a shorter row
    // leaves its last cells empty.
    const int last = int(titles.size());
    Font bold;
    bold.bold = true;
    s.setRich({1, 1}, {{caption, bold},
                       {QStringLiteral("\nс ") + from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ")
                            + to.toString(QStringLiteral("dd.MM.yyyy")),
                        {}}});
    // Leaves room for the two lines of A1, the bold caption and the period under it.
    s.setRowHeight(1, 45);
    s.range({{1, 1}, {1, last}}).merge().setAlignment(std::nullopt, VAlign::Top).setWrap(true);
    SetListHeaders(s, titles, 26);
    SetInteriorColor(s, 2, last);
    // Holds the last row filled. It starts at the titles, so three rows of data occupy 3 to 5 and
    // the borders below run from 2 to 5; without data they frame the titles alone.
    int row = 2;
    for (const QStringList& cells : rows) {
        ++row;
        for (int c = 0; c < last; ++c)
            if (const QString t = cells.value(c); !t.isEmpty())
                s.set(row, c + 1, t);
        // The column counts from 1, as the sheet does; 0 or less aligns none.
        if (rightAlignedColumn > 0)
            s.cell({row, rightAlignedColumn}).setAlignment(HAlign::Right);
    }
    s.range({{2, 1}, {row, last}}).setBorders(AllEdges, LineStyle::Thin);
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = 20;
    s.setPageSetup(page);
    // Comes after the cells are filled, as the widths follow their contents.
    s.autoFitColumns(1, last);
    s.select({2, 1});
    return book;
}

QList<HistoryPerformerRow> LoadHistoryPerformerRows(AppContext& ctx)
{
    ctx.CheckConnection();
    Query q(ctx.db(), QStringLiteral("select Исполнитель, ИспТел, ИспИННКПП from Исполнители where Активно=:Да "
                                     "order by Исполнитель"));
    q.bind(QStringLiteral("Да"), ctx.db().dialect().GetBool(true));
    const bool phones = !ctx.session().HideContacts;
    QList<HistoryPerformerRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        // With the phones withheld the text would begin with the separating blank, which the
        // trimming below removes: "" and "12/34" give "12/34".
        const QString hidden = (phones ? q.str(QStringLiteral("ИспТел")) : QString()) + u' ' + q.str(QStringLiteral("ИспИННКПП"));
        rows.append({q.str(QStringLiteral("Исполнитель")), hidden.trimmed()});
    }
    return rows;
}

}  // namespace kv
