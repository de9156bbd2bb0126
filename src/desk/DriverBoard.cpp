/*
 * Supplies the data of a board of drivers by day. Rows turns a filter into one select, adding a
 * condition and its bound values for each field that is filled in, and returns driver and vehicle
 * pairs. Statuses gathers the busy entries of a period into one cell per driver and day, including
 * order IDs, and OrderPlaces looks up such IDs to tell where the orders load and unload on a given
 * day. The remaining functions parse typed filter values and make the short texts and hints from
 * the rows' fields.
 */
#include "desk/DriverBoard.h"

#include "desk/WorkerSearch.h"

#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QStringList>

#include <algorithm>

namespace kv {

using db::Query;

std::optional<double> BoardNumber(const QString& typed)
{
    QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

// Text that begins with a bracket counts as no choice, just like blank text. A real value that
// starts with "(" can therefore not be filtered by in the fields tested here.
bool chosen(const QString& text)
{
    return !text.trimmed().isEmpty() && !text.startsWith(u'(');
}

// The two bounds are independent and inclusive, so either may be given alone. The parameter names
// grow from the given name, "ГП" making ГПОт and ГПДо, so each call within a query needs a name of
// its own. The expression goes into the SQL as it stands and must be fixed text from the code,
// never something typed. Rows where it is null drop out as soon as a bound is set.
void range(Query& q, const QString& expr, const QString& name, const QString& from, const QString& to)
{
    if (const auto v = BoardNumber(from))
        q.add(QStringLiteral("and %1>=:%2От").arg(expr, name)).bind(name + QStringLiteral("От"), *v);
    if (const auto v = BoardNumber(to))
        q.add(QStringLiteral("and %1<=:%2До").arg(expr, name)).bind(name + QStringLiteral("До"), *v);
}

// Blank text adds no condition. The character in the escape clause has to agree with the one
// LikeContainsLiteral uses, so the two must change together. The column name is inserted as text;
// only the value searched for is bound.
void contains(Query& q, const QString& column, const QString& name, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    q.add(QStringLiteral("and %1 like :%2 escape '!'").arg(column, name)).bind(name, LikeContainsLiteral(text.trimmed()));
}

// The rows whose key (the performer's or the vehicle's) carries a tag of
// the kind (1 performers, 2 vehicles): any of them, or every one.
void tagged(Query& q, const QString& key, int kind, const QList<int>& ids, bool every, const QString& name)
{
    // Without this, no tags chosen would produce an empty "in ()" list, which is not valid SQL in
    // general; no tags means no restriction.
    if (ids.isEmpty())
        return;
    // The text stops in the middle of the subquery, and each branch below completes it and closes
    // the bracket. For tags 3 and 8 under the name МеткаТС, "any" makes one subquery ending in
    // "Метка_ID in (:МеткаТС0,:МеткаТС1))". "Every" makes two, ending in "=:МеткаТС0)" and
    // "=:МеткаТС1)" and joined by "and", since a single row of Отметки holds one tag and can never
    // equal both.
    const QString sub = QStringLiteral("%1 in (select Контр_ID from Отметки where Контр=%2 and Метка_ID").arg(key).arg(kind);
    QStringList terms;
    for (int i = 0; i < ids.size(); ++i) {
        const QString param = name + QString::number(i);
        terms << (every ? QString(sub + QStringLiteral("=:") + param + u')') : QString(u':' + param));
        q.bind(param, ids[i]);
    }
    if (every)
        q.add(QStringLiteral("and (") + terms.join(QStringLiteral(" and ")) + u')');
    else
        q.add(QStringLiteral("and ") + sub + QStringLiteral(" in (") + terms.join(u',') + QStringLiteral("))"));
}

}  // namespace

// Keeps the order of first appearance and drops empty parts, repeats and whatever is not a whole
// number: "5, 7,5,x" gives 5 and 7.
QList<int> BoardTagIds(const QString& joined)
{
    QList<int> ids;
    for (const QString& part : joined.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Each result is a pair, so a driver with two matching vehicles appears twice. The where clause
// opens with the joins, which is why every later piece can simply begin with "and"; new conditions
// have to be added before the order by. Values from the filter are bound, not written into the
// text.
QList<BoardRow> DriverBoard::Rows(const BoardFilter& f)
{
    m_ctx.CheckConnection();
    const QVariant yes = m_ctx.dialect().GetBool(true);
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Наименование, Исполнитель, Исполнители.ID as W_ID, ИспТел, Авто.ID as A_ID, Марка, Номер,"));
    q.add(QStringLiteral("Длина, Ширина, Высота, ГП, КЕ, Стоянка, Водитель, Телефон, Водители.ID as D_ID,"));
    q.add(QStringLiteral("Примечание, Паспорт, Прописка, ПМЖ"));
    q.add(QStringLiteral("from Исполнители, Авто, ТС, Водители"));
    q.add(QStringLiteral("where Авто.Исполнитель_ID=Исполнители.ID and ТС.ID=Авто.ТипТС_ID"));
    // Adds the vehicles linked through Привязки to the driver's own one. The brackets keep the
    // "or" from swallowing the conditions that follow, and because the links are tested with "in"
    // and not joined, several link rows for one pair do not multiply it.
    if (f.moreJoin)
        q.add(QStringLiteral("and (Водители.Авто_ID=Авто.ID or Водители.ID in (select Driver_ID from Привязки where Auto_ID=Авто.ID))"));
    else
        q.add(QStringLiteral("and Водители.Авто_ID=Авто.ID"));
    // One inactive record among the four hides the pair. A mark that was never set (null) does not
    // equal true and hides it too.
    q.add(QStringLiteral("and Исполнители.Активно=:Да and Водители.Активно=:Да and Авто.Активно=:Да and ТС.Активно=:Да"));
    q.bind(QStringLiteral("Да"), yes);
    // Placeholder rows (ID 1) stand for "none" and are no vehicle or driver.
    q.add(QStringLiteral("and Авто.ID>1 and Водители.ID>1"));
    // The types whose name holds the one chosen.
    if (chosen(f.vehicleType))
        contains(q, QStringLiteral("ТС.Наименование"), QStringLiteral("Тип"), f.vehicleType);
    if (chosen(f.category))
        q.add(QStringLiteral("and Категория_ID in (select ID from Категории where Наименование=:Категория)"))
            .bind(QStringLiteral("Категория"), f.category);
    // A performer whose own mark was never set (an import, a short card
    // save) is an engaged one, as in the orders journal's filter.
    if (f.ownership == 1 || f.ownership == 2)
        q.add(QStringLiteral("and coalesce(Исполнители.Наш, :НашНет)=:Наш"))
            .bind(QStringLiteral("НашНет"), m_ctx.dialect().GetBool(false))
            .bind(QStringLiteral("Наш"), m_ctx.dialect().GetBool(f.ownership == 1));
    if (chosen(f.parking))
        contains(q, QStringLiteral("Стоянка"), QStringLiteral("Стоянка"), f.parking);
    range(q, QStringLiteral("ГП"), QStringLiteral("ГП"), f.tonnageFrom, f.tonnageTo);
    range(q, QStringLiteral("КЕ"), QStringLiteral("КЕ"), f.palletsFrom, f.palletsTo);
    range(q, QStringLiteral("Длина"), QStringLiteral("Длина"), f.lengthFrom, f.lengthTo);
    range(q, QStringLiteral("Ширина"), QStringLiteral("Ширина"), f.widthFrom, f.widthTo);
    range(q, QStringLiteral("Высота"), QStringLiteral("Высота"), f.heightFrom, f.heightTo);
    // The volume is computed from the three sizes in the query. If one of them is null the product
    // is null, and the vehicle drops out once either bound is given.
    range(q, QStringLiteral("Длина*Ширина*Высота"), QStringLiteral("Объем"), f.volumeFrom, f.volumeTo);
    // The driver, like the performer below, must match the whole name, whereas parking and make
    // are found by a part of their text.
    if (chosen(f.driver))
        q.add(QStringLiteral("and Водитель=:Водитель")).bind(QStringLiteral("Водитель"), f.driver);
    // 1 keeps the drivers who are not blocked, and the null test is needed because a mark never
    // set equals neither true nor false. 2 keeps only the blocked ones; other values add no
    // condition.
    if (f.reputation == 1)
        q.add(QStringLiteral("and (Водители.Block is null or Водители.Block=:Нет)")).bind(QStringLiteral("Нет"), m_ctx.dialect().GetBool(false));
    else if (f.reputation == 2)
        q.add(QStringLiteral("and Водители.Block=:Черный")).bind(QStringLiteral("Черный"), yes);
    // These three are passed on without the test for a chosen value: contains skips blank text
    // itself, and a leading bracket is searched for as typed.
    contains(q, QStringLiteral("ИспФактАдрес"), QStringLiteral("ФактАдрес"), f.performerPlace);
    contains(q, QStringLiteral("Прописка"), QStringLiteral("Прописка"), f.registration);
    contains(q, QStringLiteral("ПМЖ"), QStringLiteral("ПМЖ"), f.residence);
    if (chosen(f.make))
        contains(q, QStringLiteral("Марка"), QStringLiteral("Марка"), f.make);
    if (chosen(f.performer))
        q.add(QStringLiteral("and Исполнитель=:Исполнитель")).bind(QStringLiteral("Исполнитель"), f.performer);
    // The two calls use different name prefixes, so the first performer tag (МеткаИсп0) and the
    // first vehicle tag (МеткаТС0) do not collide in the one query.
    tagged(q, QStringLiteral("Исполнители.ID"), 1, f.workerTags, f.everyWorkerTag, QStringLiteral("МеткаИсп"));
    tagged(q, QStringLiteral("Авто.ID"), 2, f.autoTags, f.everyAutoTag, QStringLiteral("МеткаТС"));
    // The driver's ID keeps the rows of namesakes apart, and the vehicle's ID gives one driver's
    // vehicles a fixed order, so the sequence stays the same between loads.
    q.add(QStringLiteral("order by Водитель, Водители.ID, Авто.ID"));

    QList<BoardRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        BoardRow r;
        r.driverId = q.integer(QStringLiteral("D_ID"));
        r.vehicleId = q.integer(QStringLiteral("A_ID"));
        r.performerId = q.integer(QStringLiteral("W_ID"));
        r.vehicleType = q.str(QStringLiteral("Наименование"));
        r.vehicle = q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']';
        r.tonnage = q.number(QStringLiteral("ГП"));
        r.length = q.number(QStringLiteral("Длина"));
        r.width = q.number(QStringLiteral("Ширина"));
        r.height = q.number(QStringLiteral("Высота"));
        r.pallets = q.integer(QStringLiteral("КЕ"));
        r.performer = q.str(QStringLiteral("Исполнитель"));
        r.driver = q.str(QStringLiteral("Водитель"));
        r.phone = q.str(QStringLiteral("Телефон"));
        r.parking = q.str(QStringLiteral("Стоянка"));
        r.performerPhone = q.str(QStringLiteral("ИспТел"));
        r.performerNote = q.str(QStringLiteral("Примечание"));
        r.passport = q.str(QStringLiteral("Паспорт"));
        r.registration = q.str(QStringLiteral("Прописка"));
        r.residence = q.str(QStringLiteral("ПМЖ"));
        rows.append(r);
    }
    return rows;
}

// Both dates are included. Invalid or reversed dates give an empty result without a query. Days
// without entries get no cell, so a reader of the result has to treat a missing key as a day with
// nothing recorded.
BoardCells DriverBoard::Statuses(const QDate& first, const QDate& last)
{
    BoardCells cells;
    if (!first.isValid() || !last.isValid() || last < first)
        return cells;
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Водитель_ID, BusyDate, BusyMark, BusyPers, BusyHint, Order_ID from BusyInfo"));
    q.add(QStringLiteral("where BusyDate>=:С and BusyDate<:По order by Водитель_ID, BusyDate, ID"));
    // The upper bound is the midnight after the last day and is itself excluded, so an entry
    // stamped 15:30 on the last day still counts.
    q.bind(QStringLiteral("С"), QDateTime(first, QTime(0, 0))).bind(QStringLiteral("По"), QDateTime(last.addDays(1), QTime(0, 0)));
    for (q.open(); !q.eof(); q.next()) {
        const QDate day = q.dateTime(QStringLiteral("BusyDate")).date();
        BoardCell& c = cells[BoardKey(q.integer(QStringLiteral("Водитель_ID")), day)];
        const QString hint = q.str(QStringLiteral("BusyHint"));
        // The lowest ID of the day comes first and alone sets the busy mark; later entries only
        // add to the hint, the percentage and the orders. Hints "Ремонт", "" and "Рейс" become
        // "Ремонт; Рейс", with no stray separator for the empty one.
        if (c.rows == 0) {
            c.busy = q.boolean(QStringLiteral("BusyMark"));
            c.hint = hint;
        } else if (!hint.isEmpty()) {
            c.hint = c.hint.isEmpty() ? hint : c.hint + QStringLiteral("; ") + hint;
        }
        // A plain sum without a ceiling: entries of 60 and 50 give 110.
        c.percent += q.integer(QStringLiteral("BusyPers"));
        ++c.rows;
        if (const int order = q.integer(QStringLiteral("Order_ID")); order > 0)
            c.orders << order;
    }
    return cells;
}

// The result is rich text, so the titles carry markup while the stored values are escaped;
// otherwise a "<" in an address would be read as a tag. A blank value is left out along with its
// title, and three blank ones give an empty string.
QString BoardDriverHint(const BoardRow& r)
{
    QStringList parts;
    const QPair<const char*, QString> docs[] = {{"Паспортные данные:", r.passport.trimmed()},
                                                {"Адрес прописки:", r.registration.trimmed()},
                                                {"Адрес проживания:", r.residence.trimmed()}};
    for (const auto& [title, text] : docs)
        if (!text.isEmpty())
            parts << QStringLiteral("<b>") + QString::fromUtf8(title) + QStringLiteral("</b><br>") + text.toHtmlEscaped();
    return parts.join(QStringLiteral("<br><br>"));
}

QString BoardPhonesHint(const BoardRow& r)
{
    return PhonesHint(r.performerPhone, r.phone);
}

// Takes what stands before the first comma: "Москва, склад 2" gives "Москва". Text without a comma
// is returned whole, trimmed.
QString BoardPlaceText(const QString& points)
{
    return points.section(u',', 0, 0).trimmed();
}

QString BoardPlaceHint(const QString& points)
{
    QString t = points;
    // Trailing separators must go before the replacement below, or they would turn into an empty
    // last line: "Москва; Тула; " is cut to "Москва; Тула" and then shown on two lines.
    while (!t.isEmpty() && (t.back() == u';' || t.back().isSpace()))
        t.chop(1);
    t.remove(QStringLiteral(" ; "));
    t.replace(QStringLiteral("; "), QStringLiteral("\n"));
    return t;
}

// Orders that were not found are absent from the result. An empty list leaves the loop unentered
// and returns nothing.
QHash<int, BoardOrderPlace> DriverBoard::OrderPlaces(const QDate& day, const QList<int>& orders)
{
    QHash<int, BoardOrderPlace> places;
    QList<int> ids = orders;
    // Sorting brings equal IDs side by side, which unique needs to remove them. The same order may
    // be asked for several times, and a repeat could otherwise fall into two portions and be read
    // twice.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    m_ctx.CheckConnection();
    // A few hundred keys a statement.
    for (qsizetype from = 0; from < ids.size(); from += 300) {
        // The last portion may be shorter: 650 IDs are read as 300, 300 and 50.
        const QList<int> part = ids.mid(from, 300);
        Query q(m_ctx.db());
        q.add(QStringLiteral("select ID, НачалоЗаказа, ОкончаниеЗаказа, Загрузка, Разгрузка from Заказы"));
        q.add(QStringLiteral("where ID in (") + q.bindList(QStringLiteral("З"), part) + u')');
        for (q.open(); !q.eof(); q.next()) {
            BoardOrderPlace p;
            // The loading place is filled only on the day the order starts and the unloading place
            // only on the day it ends. An order that does both on this day gets both; one merely
            // under way is still inserted, with empty texts.
            if (q.dateTime(QStringLiteral("НачалоЗаказа")).date() == day) {
                p.load = BoardPlaceText(q.str(QStringLiteral("Загрузка")));
                p.loadHint = BoardPlaceHint(q.str(QStringLiteral("Загрузка")));
            }
            if (q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date() == day) {
                p.unload = BoardPlaceText(q.str(QStringLiteral("Разгрузка")));
                p.unloadHint = BoardPlaceHint(q.str(QStringLiteral("Разгрузка")));
            }
            places.insert(q.integer(QStringLiteral("ID")), p);
        }
    }
    return places;
}

}  // namespace kv
