/*
 * Turns what a user picks or types into conditions on the orders list, and searches the texts of
 * rows already loaded. The quick filter, the number search and the keyword suggestions return
 * conditions on Заказы or Оплата for a caller to put into a query of its own; the document search
 * runs its queries here and returns order ids. The second half needs no database: a cell is read
 * as text, stripped of markup and compared, and the searches for rows, column values and the next
 * match share those steps. Nothing is kept between calls except compiled regular expressions.
 */
#include "journal/JournalSearches.h"

#include "journal/JournalCells.h"
#include "journal/JournalTable.h"
#include "journal/OrdersFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/HiddenContacts.h"
#include "shell/Session.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace kv {

namespace {

// The text enters the statement as it stands, so only fixed names and operators are passed here;
// values are attached apart from it.
SqlCondition sql(const QString& text)
{
    return SqlCondition::text(text);
}

// A null QString becomes an empty one that is not null: sent as NULL it would match nothing, since
// a comparison with NULL is never true in SQL.
QVariant textValue(const QString& t)
{
    return t.isNull() ? QVariant(QStringLiteral("")) : QVariant(t);
}

// "<ref> in (select ID from <table> where <column>=:v[ and <extra>])"
SqlCondition byName(const QString& ref, const QString& table, const QString& column, const QString& value,
                    const QString& extra = QStringLiteral("Активно=1"))
{
    // A cell gives only a name, so the rows of every matching ID count: two clients of the same
    // name are both selected. For kind 6 the result reads: Заказы.Клиент_ID in (select ID from
    // Клиенты where Организация=value and Активно=1).
    SqlCondition c = sql(ref + QStringLiteral(" in (select ID from ") + table + QStringLiteral(" where "));
    c.add(SqlCondition::equals(column, QStringLiteral("Значение"), textValue(value)));
    // An empty extra must add nothing, or the statement would end in a bare "and". Callers pass {}
    // to match entries whatever their state, and Active=1 for tables where the flag has that name.
    if (!extra.isEmpty())
        c.add(QStringLiteral(" and ") + extra);
    return c.add(QStringLiteral(")"));
}

// A missing reference may be stored as 0 or as null, and null=0 is not true in SQL, so both are
// tested. The outer brackets hold the "or" together when the condition is joined to others by
// "and".
SqlCondition noneOf(const QString& ref)
{
    return sql(QStringLiteral("(") + ref + QStringLiteral("=0 or ") + ref + QStringLiteral(" is null)"));
}

// The day of a cell's text "dd.mm.yyyy...".
std::optional<QDate> cellDay(const QString& value)
{
    // A time written after the day is cut off by taking ten characters. A shorter text or an
    // impossible day such as 31.02 gives nullopt.
    const QDate d = QDate::fromString(value.left(10), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The column may hold a time of day, so the day is a range with both ends included; an equality
// would find only values at midnight.
SqlCondition onDay(const QString& column, const QDate& d)
{
    return sql(column + QStringLiteral(">="))
        .addValue(QStringLiteral("ДеньС"), QDateTime(d, QTime(0, 0)))
        .add(QStringLiteral(" and ") + column + QStringLiteral("<="))
        .addValue(QStringLiteral("ДеньПо"), QDateTime(d, QTime(23, 59, 59)));
}

// A mark with its date on the cell's day, or the mark not set.
SqlCondition markOnDay(const QString& flag, const QString& date, const std::optional<QDate>& d)
{
    // No day means the mark is not set. The coalesce makes a null flag count as 0, so orders whose
    // flag was never written are found too.
    if (!d)
        return sql(QStringLiteral("coalesce(") + flag + QStringLiteral(",0)=0"));
    // The flag is tested along with the date, so a date left behind on a mark that is no longer
    // set does not match.
    return sql(flag + QStringLiteral("=1 and ")).add(onDay(date, *d));
}

// Selects the orders that share a reference with the given order, going by the stored value and
// not by the cell's text. If that order's reference is null the condition matches no row, so the
// callers send an empty cell to noneOf first. The column is qualified outside and bare inside,
// where it belongs to the inner Заказы.
SqlCondition sameAsOrder(const QString& column, qint64 orderId)
{
    return sql(QStringLiteral("Заказы.") + column + QStringLiteral(" in (select ") + column
               + QStringLiteral(" from Заказы where ID="))
        .addValue(QStringLiteral("Заказ"), orderId)
        .add(QStringLiteral(")"));
}

// Opens the query itself, so all values must be bound before the call, and the result must have a
// column named ID.
QList<qint64> ids(db::Query& q)
{
    QList<qint64> out;
    for (q.open(); !q.eof(); q.next())
        out << q.int64(QStringLiteral("ID"));
    return out;
}

}  // namespace

// Gives the condition that keeps the orders whose cell in column kind equals that of the current
// row. v is the cell's text, and orderId stands in where the text alone does not tell the stored
// value; docKind matters only to kinds 74 and 75. A nullopt means the column has no such filter,
// which differs from a condition that no row meets.
std::optional<SqlCondition> QuickFilterCondition(int kind, const QString& v, qint64 orderId, int docKind)
{
    // Indexed by kind - 10, so the order must follow the column numbers: kind 10 reads Загрузка,
    // kind 15 Вес, kind 19 ТипВыгр. The entries are also the names of the database columns.
    static const char* const kOrderTexts[] = {"Загрузка", "Разгрузка", "Груз", "Мест", "Объем",
                                              "Вес", "Комплектация", "Условия", "ТипЗагр", "ТипВыгр"};
    const bool empty = v.isEmpty();
    // Worked out once for all date kinds. A text that holds no day leaves it unset, just as an
    // empty cell does, and each kind below decides what that means: a mark not set, no delivery,
    // or no rows at all.
    const std::optional<QDate> day = empty ? std::nullopt : cellDay(v);
    switch (kind) {
    case 6: return byName(QStringLiteral("Заказы.Клиент_ID"), QStringLiteral("Клиенты"), QStringLiteral("Организация"), v);
    case 8: return byName(QStringLiteral("Заказы.Заказчик_ID"), QStringLiteral("Заказчики"), QStringLiteral("ФИО"), v);
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: {
        const QString name = QString::fromUtf8(kOrderTexts[kind - 10]);
        const QString column = QStringLiteral("Заказы.") + name;
        // Kinds 12 to 19 end here with a plain comparison; only the two route columns, 10 and 11,
        // go on to the wider condition.
        if (kind > 11)
            return SqlCondition::equals(column, QStringLiteral("Значение"), textValue(v));
        // A route cell shows its text cleaned of empty entries and trailing
        // separators: the current order's stored text counts as well.
        return sql(QStringLiteral("("))
            .add(SqlCondition::equals(column, QStringLiteral("Значение"), textValue(v)))
            .add(QStringLiteral(" or ") + column + QStringLiteral("=(select ") + name + QStringLiteral(" from Заказы where ID="))
            .addValue(QStringLiteral("Заказ"), orderId)
            .add(QStringLiteral("))"));
    }
    case 20: return byName(QStringLiteral("Заказы.Исполнитель_ID"), QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), v);
    case 22: return byName(QStringLiteral("Заказы.ТипТС_ID"), QStringLiteral("ТС"), QStringLiteral("Наименование"), v);
    case 23: return byName(QStringLiteral("Заказы.Автомобиль_ID"), QStringLiteral("Авто"), QStringLiteral("Марка"), v);
    case 24: return byName(QStringLiteral("Заказы.Автомобиль_ID"), QStringLiteral("Авто"), QStringLiteral("Номер"), v);
    case 25:
        // An empty cell stands for an order without a trailer. Its reference leads to no row of
        // Прицепы, so a look-up by name could not find it and the reference itself is tested.
        return empty ? noneOf(QStringLiteral("Заказы.Прицеп_ID"))
                     : byName(QStringLiteral("Заказы.Прицеп_ID"), QStringLiteral("Прицепы"), QStringLiteral("ПрицепМарка"), v);
    case 26:
        return empty ? noneOf(QStringLiteral("Заказы.Прицеп_ID"))
                     : byName(QStringLiteral("Заказы.Прицеп_ID"), QStringLiteral("Прицепы"), QStringLiteral("ПрицепНомер"), v);
    case 27: return byName(QStringLiteral("Заказы.Водитель_ID"), QStringLiteral("Водители"), QStringLiteral("Водитель"), v);
    case 32:
        // The cell's text is not used: the orders wanted are those whose stored Нал equals that of
        // the current order. The list must have Оплата among its tables for this, as for the marks
        // below.
        return sql(QStringLiteral("Оплата.Нал=(select Нал from Оплата where Заказ_ID="))
            .addValue(QStringLiteral("Заказ"), orderId)
            .add(QStringLiteral(")"));
    case 34:
        return sql(QStringLiteral("Оплата.WrkNal=(select WrkNal from Оплата where Заказ_ID="))
            .addValue(QStringLiteral("Заказ"), orderId)
            .add(QStringLiteral(")"));
    case 35: return markOnDay(QStringLiteral("Оплата.КлтСрок"), QStringLiteral("Оплата.КлтСрокДата"), day);
    case 36:
        // Only a text of exactly ten characters, a bare date, counts as a day here. Any other
        // length is passed on as no day and so selects the orders whose mark is not set, whereas
        // kind 35 reads the first ten characters of a longer text.
        return markOnDay(QStringLiteral("Оплата.КлтДокПол"), QStringLiteral("Оплата.КлтДокДата"),
                         v.size() == 10 ? day : std::nullopt);
    case 38: return markOnDay(QStringLiteral("Оплата.ИспСрок"), QStringLiteral("Оплата.ИспСрокДата"), day);
    case 39:
        return markOnDay(QStringLiteral("Оплата.ИспДокПол"), QStringLiteral("Оплата.ИспДокДата"),
                         v.size() == 10 ? day : std::nullopt);
    case 42:
        return byName(QStringLiteral("Заказы.Источник_ID"), QStringLiteral("Источники"), QStringLiteral("Наименование"), v,
                      QStringLiteral("Active=1"));
    case 43:
        // The empty extra lets entries match in whatever state they are, so orders that refer to a
        // retired one can still be selected by its name.
        return empty ? noneOf(QStringLiteral("Заказы.Реклама_ID"))
                     : byName(QStringLiteral("Заказы.Реклама_ID"), QStringLiteral("Реклама"), QStringLiteral("Наименование"), v, {});
    case 44:
        return empty ? noneOf(QStringLiteral("Заказы.Диспетчер_ID"))
                     : byName(QStringLiteral("Заказы.Диспетчер_ID"), QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"), v, {});
    // The empty cell is split off first because sameAsOrder finds nothing for a null reference.
    case 46: return empty ? noneOf(QStringLiteral("Заказы.Счет_ID")) : sameAsOrder(QStringLiteral("Счет_ID"), orderId);
    case 47: {
        if (empty)
            return noneOf(QStringLiteral("Заказы.ПутЛист"));
        // The number as the cell shows it, a text ("0042", "А-1"): compared
        // as text, alike on both databases.
        return sql(QStringLiteral("Заказы.ПутЛист in (select ID from Путевые where НомерДок="))
            .addValue(QStringLiteral("Номер"), v.trimmed())
            .add(QStringLiteral(")"));
    }
    case 48:
        return byName(QStringLiteral("Заказы.Creator_ID"), QStringLiteral("Пользователи"), QStringLiteral("ФИО"), v, {});
    case 49:
        // A text without a day, an empty one included, gives a condition that is never true: the
        // filter is applied and the list comes out empty, where nullopt would mean that there is
        // no filter.
        return day ? onDay(QStringLiteral("Заказы.Создано"), *day) : sql(QStringLiteral("1=0"));
    case 51:
        return byName(QStringLiteral("Заказы.Фирма_ID"), QStringLiteral("Фирмы"), QStringLiteral("Firm"), v, QStringLiteral("Active=1"));
    case 55: return empty ? noneOf(QStringLiteral("Заказы.ИспСчет_ID")) : sameAsOrder(QStringLiteral("ИспСчет_ID"), orderId);
    case 58: return markOnDay(QStringLiteral("Оплата.ОплатаКлиента"), QStringLiteral("Оплата.ОплКлтДата"), day);
    case 59: return markOnDay(QStringLiteral("Оплата.ОплатаИсполнителю"), QStringLiteral("Оплата.ОплИспДата"), day);
    case 60:
        // A narrow cell shows a coloured status or a closed order without
        // its name: the status is the current order's own, none or some.
        return sql(QStringLiteral("coalesce(Заказы.Состояние_ID,0)=coalesce((select Состояние_ID from Заказы where ID="))
            .addValue(QStringLiteral("Заказ"), orderId)
            .add(QStringLiteral("),0)"));
    case 63:
        return byName(QStringLiteral("Заказы.ФирмаИсп_ID"), QStringLiteral("Фирмы"), QStringLiteral("Firm"), v, QStringLiteral("Active=1"));
    case 64:
        // The author's department through the order: the author's row is
        // not joined once the column is hidden and the selection stays.
        return sql(QStringLiteral("Заказы.Creator_ID in (select ID from Пользователи where "))
            .add(byName(QStringLiteral("Пользователи.Отдел_ID"), QStringLiteral("Отделы"), QStringLiteral("Отдел"), v))
            .add(QStringLiteral(")"));
    case 65: return day ? onDay(QStringLiteral("Заказы.НачалоЗаказа"), *day) : sql(QStringLiteral("1=0"));
    case 66: return day ? onDay(QStringLiteral("Заказы.ОкончаниеЗаказа"), *day) : sql(QStringLiteral("1=0"));
    case 73: return empty ? noneOf(QStringLiteral("Заказы.УПД_ID")) : sameAsOrder(QStringLiteral("УПД_ID"), orderId);
    case 74:
    case 75: {
        // Without a document kind there is nothing to look for in Доставлены, so no filter is
        // offered.
        if (docKind == 0)
            return std::nullopt;
        // "Not in" covers both the orders with no row for this document and those whose row is not
        // marked as delivered.
        if (!day) {
            return sql(QStringLiteral("Заказы.ID not in (select Заказ_ID from Доставлены where ВидДок_ID="))
                .addValue(QStringLiteral("ВидДок"), docKind)
                .add(QStringLiteral(" and Доставлен=1)"));
        }
        // Kind, mark and date are tested inside one subselect, so they must all hold for the same
        // row; the date of one document cannot be combined with the mark of another.
        return sql(QStringLiteral("Заказы.ID in (select Заказ_ID from Доставлены where ВидДок_ID="))
            .addValue(QStringLiteral("ВидДок"), docKind)
            .add(QStringLiteral(" and Доставлен=1 and "))
            .add(onDay(QStringLiteral("ДатаДоставки"), *day))
            .add(QStringLiteral(")"));
    }
    default:
        return std::nullopt;
    }
}

std::optional<SqlCondition> NumberSearchCondition(NumberSearchMode mode, const QString& text)
{
    // The whole text must be a number that fits 64 bits: "120" is searched, while "120/2" gives
    // nullopt and not a search for 120, unlike LeadingNumber below.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    switch (mode) {
    // An order with ID 57 and OrderNum "120" is found by 120 and not by 57. The number is compared
    // with the ID but the typed text with OrderNum, so "007" finds ID 7 without a number of its
    // own, or an order numbered "007".
    case NumberSearchMode::Order:
        // By the ID only when the order has no number of its own.
        return sql(QStringLiteral("((Заказы.ID="))
            .addValue(QStringLiteral("Номер"), n)
            .add(QStringLiteral(" and coalesce(Заказы.OrderNum,'')='') or Заказы.OrderNum="))
            .addValue(QStringLiteral("НомерЗаказа"), text)
            .add(QStringLiteral(")"));
    // ПлатДок=1 keeps to the kind that Счет_ID refers to, numbered as in SearchOrdersByDocument,
    // since Платежи holds other kinds as well.
    case NumberSearchMode::ClientInvoice:
        return sql(QStringLiteral("Заказы.Счет_ID in (select ID from Платежи where НомерДок="))
            .addValue(QStringLiteral("Номер"), n)
            .add(QStringLiteral(" and ПлатДок=1)"));
    case NumberSearchMode::WorkerInvoice:
        return sql(QStringLiteral("Заказы.ИспСчет_ID in (select ID from ИспПлатежи where НомерДок="))
            .addValue(QStringLiteral("Номер"), n)
            .add(QStringLiteral(" and ПлатДок=1)"));
    }
    return std::nullopt;
}

// Reads the number a text begins with and ignores the rest: "12/3" gives 12, " -7a" gives -7, "A5"
// gives 0. As 0 is also the answer for no number, a caller that must tell the two apart has to
// look at the text itself.
qlonglong LeadingNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    // The digits are converted without their sign, which is put back at the end; a number too long
    // for 64 bits gives 0.
    const qlonglong n = m.captured(2).toLongLong(&ok);
    if (!ok)
        return 0;
    return m.captured(1) == u"-" ? -n : n;
}

QList<qint64> SearchOrdersByDocument(db::Database& db, DocumentArea area, const QString& text)
{
    const qlonglong n = LeadingNumber(text);
    QList<qint64> found;
    // An order can be reached through several of its documents, so an id already found is skipped.
    // The result keeps the order of finding: sorted by ID within a query, but not across the four
    // queries of a side.
    auto collect = [&](db::Query& q) {
        for (qint64 id : ids(q)) {
            if (!found.contains(id))
                found << id;
        }
    };
    // The four payment documents of a side, each of its own kind. A text
    // that begins with no number names no document (those kept without a
    // number hold 0).
    static const QRegularExpression numbered(QStringLiteral("^\\s*[+-]?\\d"));
    // The prefix turns the client's column names into the worker's: "Исп" with Счет_ID gives
    // ИспСчет_ID. It has to go with the matching table, Платежи or ИспПлатежи.
    auto documents = [&](const QString& prefix, const QString& table) {
        if (!numbered.match(text).hasMatch())
            return;
        // The place in this array plus one is the value of ПлатДок: Акт_ID, the third, is searched
        // with kind 3. Reordering the names would pair references with documents of another kind.
        const char* const refs[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
        for (int kind = 1; kind <= 4; ++kind) {
            db::Query q(db, QStringLiteral("select ID from Заказы where ") + prefix + QString::fromUtf8(refs[kind - 1])
                                + QStringLiteral(" in (select ID from ") + table
                                + QStringLiteral(" where НомерДок=:Номер and ПлатДок=:Вид) order by ID"));
            q.bind(QStringLiteral("Номер"), n).bind(QStringLiteral("Вид"), kind);
            collect(q);
        }
    };
    switch (area) {
    case DocumentArea::Delivered: {
        // Searches for the text anywhere in the number, not for the leading number. The "as ID" is
        // what lets the shared reading find the column, and the escape character must agree with
        // the one LikeContainsPattern writes.
        db::Query q(db, QStringLiteral("select distinct Заказ_ID as ID from Доставлены where НомерДокумента like :Номер "
                                       "escape '!' order by Заказ_ID"));
        q.bind(QStringLiteral("Номер"), LikeContainsPattern(text));
        collect(q);
        break;
    }
    case DocumentArea::ClientDocuments:
        documents(QString(), QStringLiteral("Платежи"));
        break;
    case DocumentArea::WorkerDocuments:
        documents(QStringLiteral("Исп"), QStringLiteral("ИспПлатежи"));
        break;
    case DocumentArea::OrderNumber: {
        // At most one order is returned, the one with the lowest ID. Here n is only the leading
        // number, so "57/2" can find order 57 if it has no number of its own, or an order whose
        // OrderNum is "57/2".
        db::Query q(db, QStringLiteral("select ID from Заказы where (ID=:Номер and coalesce(OrderNum,'')='') "
                                       "or OrderNum=:Текст order by ID") + db::Dialect::limit(1));
        q.bind(QStringLiteral("Номер"), n).bind(QStringLiteral("Текст"), textValue(text));
        collect(q);
        break;
    }
    case DocumentArea::ClientNumber: {
        db::Query q(db, QStringLiteral("select ID from Заказы where CltNum=:Текст order by ID") + db::Dialect::limit(1));
        q.bind(QStringLiteral("Текст"), textValue(text));
        collect(q);
        break;
    }
    case DocumentArea::ClientPayment:
    case DocumentArea::WorkerPayment: {
        // The two sides differ only in the reference and its table. PaymentOrder is compared as
        // text, so leading zeros and letters count.
        const bool worker = area == DocumentArea::WorkerPayment;
        db::Query q(db, QStringLiteral("select ID from Заказы where ")
                            + (worker ? QStringLiteral("ИспСчет_ID in (select ID from ИспПлатежи")
                                      : QStringLiteral("Счет_ID in (select ID from Платежи"))
                            + QStringLiteral(" where PaymentOrder=:Текст and ПлатДок=1) order by ID"));
        q.bind(QStringLiteral("Текст"), textValue(text));
        collect(q);
        break;
    }
    }
    return found;
}

// Runs one search after another and turns each row found into a title and a condition on Заказы
// that selects the orders of that client, driver, vehicle and so on. clientsScope narrows only the
// two client searches; the towns come ready from the caller and are searched in memory.
QList<KeywordSuggestion> KeywordSuggestions(db::Database& db, const Session& session, const QString& keyword,
                                            const SqlCondition& clientsScope, const QStringList& towns)
{
    QList<KeywordSuggestion> out;
    // A single character would match far too much, so nothing is searched below two.
    if (keyword.size() < 2)
        return out;
    const QString pattern = LikeContainsPattern(keyword);
    // All columns share the one placeholder :К, which run binds once: Марка and Номер give "(Марка
    // like :К escape '!' or Номер like :К escape '!')".
    auto anyLike = [](const QStringList& columns) -> QString {
        QStringList parts;
        for (const QString& c : columns)
            parts << c + QStringLiteral(" like :К escape '!'");
        return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
    };
    // The limit is applied to the whole list and not per search, so searches that run earlier take
    // the places first and later rows are dropped.
    auto add = [&](const QString& title, const SqlCondition& c) {
        if (out.size() < kKeywordSuggestionLimit)
            out.append({title, c});
    };
    auto idIs = [](const QString& column, qint64 id) {
        return SqlCondition::text(column + QStringLiteral("=")).addValue(QStringLiteral("ID"), id);
    };
    // Contacts the user may not see are not searched (the one rule of
    // hidden contacts).
    auto clientContacts = [&](const QStringList& columns, const QString& manager) {
        return VisibleClientContacts(session, SqlCondition::text(anyLike(columns)), manager);
    };
    // The select must end in "where" or "and", because the bracketed match is appended straight
    // after it. The brackets keep the "or"s of match and extra from escaping the tests that stand
    // before them. The callback is called for each row while the query is still open, so it should
    // only read the current row.
    auto run = [&](const QString& select, const SqlCondition& match, const SqlCondition& extra, const QString& order,
                   const std::function<void(const db::Query&)>& row) {
        SqlCondition c = SqlCondition::text(select).add(QStringLiteral("(")).add(match).add(QStringLiteral(")"));
        // An empty extra must be left out, as "and ()" is not valid SQL.
        if (!extra.isEmpty())
            c.add(QStringLiteral(" and (")).add(extra).add(QStringLiteral(")"));
        c.add(QStringLiteral(" order by ") + order);
        BoundSql b = c.render();
        db::Query q(db);
        q.sql(b.text);
        for (auto it = b.values.cbegin(); it != b.values.cend(); ++it)
            q.bind(it.key(), it.value());
        // The pattern is bound apart from the rendered values: anyLike writes :К as plain text, so
        // the condition holds no value for it.
        q.bind(QStringLiteral("К"), pattern);
        for (q.open(); !q.eof(); q.next())
            row(q);
    };
    // The order of the suggestions is the order of the searches; each search
    // sorts its own rows.
    run(QStringLiteral("select ID, Организация from Клиенты where Активно=1 and "),
        SqlCondition::anyOf({SqlCondition::text(anyLike({QStringLiteral("Организация"), QStringLiteral("ИННКПП"),
                                                         QStringLiteral("ОГРН"), QStringLiteral("РС")})),
                             clientContacts({QStringLiteral("КлтТел"), QStringLiteral("EMAIL")}, QStringLiteral("Manager_ID"))}),
        clientsScope, QStringLiteral("Организация"), [&](const db::Query& q) {
            add(QStringLiteral("Клиент — ") + q.str(QStringLiteral("Организация")),
                idIs(QStringLiteral("Заказы.Клиент_ID"), q.int64(QStringLiteral("ID"))));
        });
    // ID and Активно exist in both tables, so they are qualified, and so is Manager_ID in the
    // contacts rule; otherwise the join would leave the names ambiguous.
    run(QStringLiteral("select Заказчики.ID, Организация, ФИО from Клиенты, Заказчики where Клиенты.ID=Клиент_ID "
                       "and Клиенты.Активно=1 and Заказчики.Активно=1 and "),
        SqlCondition::anyOf({SqlCondition::text(anyLike({QStringLiteral("ФИО")})),
                             clientContacts({QStringLiteral("Телефон"), QStringLiteral("ContactMail")},
                                            QStringLiteral("Клиенты.Manager_ID"))}),
        clientsScope, QStringLiteral("ФИО"), [&](const db::Query& q) {
            add(QStringLiteral("Контакт клиента — %1 (%2)").arg(q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Организация"))),
                idIs(QStringLiteral("Заказы.Заказчик_ID"), q.int64(QStringLiteral("ID"))));
        });
    run(QStringLiteral("select ID, Исполнитель from Исполнители where Активно=1 and "),
        SqlCondition::text(anyLike({QStringLiteral("Исполнитель"), QStringLiteral("ИспТел"), QStringLiteral("ИспИННКПП"),
                       QStringLiteral("ИспОГРН"), QStringLiteral("ИспРС"), QStringLiteral("ИспEMAIL")})),
        {}, QStringLiteral("Исполнитель"), [&](const db::Query& q) {
            add(QStringLiteral("Исполнитель — ") + q.str(QStringLiteral("Исполнитель")),
                idIs(QStringLiteral("Заказы.Исполнитель_ID"), q.int64(QStringLiteral("ID"))));
        });
    run(QStringLiteral("select ИспКонтакты.ID, Исполнитель, ФИО from Исполнители, ИспКонтакты where Исполнители.ID=Исп_ID "
                       "and Исполнители.Активно=1 and ИспКонтакты.Активно=1 and "),
        SqlCondition::text(anyLike({QStringLiteral("ФИО"), QStringLiteral("Телефон"), QStringLiteral("ContactMail")})),
        {}, QStringLiteral("ФИО"), [&](const db::Query& q) {
            add(QStringLiteral("Контакт исполнителя — %1 (%2)").arg(q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Исполнитель"))),
                idIs(QStringLiteral("Заказы.ИспКонтакт_ID"), q.int64(QStringLiteral("ID"))));
        });
    run(QStringLiteral("select Персонал.ID, Исполнитель, ФИО from Исполнители, Персонал where Исполнители.ID=Исп_ID "
                       "and Исполнители.Активно=1 and Персонал.Активно=1 and "),
        SqlCondition::text(anyLike({QStringLiteral("ФИО"), QStringLiteral("Телефон")})),
        {}, QStringLiteral("ФИО"), [&](const db::Query& q) {
            // Staff are tied to orders through Грузчики and not by a column of Заказы, hence a
            // subselect in place of idIs.
            add(QStringLiteral("Персонал исполнителя — %1 (%2)").arg(q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Исполнитель"))),
                SqlCondition::text(QStringLiteral("Заказы.ID in (select Заказ_ID from Грузчики where Персонал_ID="))
                    .addValue(QStringLiteral("ID"), q.int64(QStringLiteral("ID")))
                    .add(QStringLiteral(")")));
        });
    run(QStringLiteral("select ID, Марка, Номер from Авто where Активно=1 and "),
        SqlCondition::text(anyLike({QStringLiteral("Марка"), QStringLiteral("Номер")})),
        {}, QStringLiteral("Марка, Номер"), [&](const db::Query& q) {
            add(QStringLiteral("Транспорт — %1 [%2]").arg(q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер"))),
                idIs(QStringLiteral("Заказы.Автомобиль_ID"), q.int64(QStringLiteral("ID"))));
        });
    // Name and phone are separate alternatives, because only the phone goes through the rule of
    // visible contacts. A user kept from a driver's phone can still find the driver by name.
    run(QStringLiteral("select ID, Водитель from Водители where Активно=1 and "),
        SqlCondition::anyOf({SqlCondition::text(anyLike({QStringLiteral("Водитель")})),
                             VisibleDriverContacts(session, SqlCondition::text(anyLike({QStringLiteral("Телефон")})))}),
        {}, QStringLiteral("Водитель"), [&](const db::Query& q) {
            add(QStringLiteral("Водитель — ") + q.str(QStringLiteral("Водитель")),
                idIs(QStringLiteral("Заказы.Водитель_ID"), q.int64(QStringLiteral("ID"))));
        });
    // No state flag is tested on this table, so the select ends in "where" and the match follows
    // directly.
    run(QStringLiteral("select ID, ФИО from Диспетчеры where "),
        SqlCondition::text(anyLike({QStringLiteral("ФИО"), QStringLiteral("Контакты")})), {}, QStringLiteral("ФИО"), [&](const db::Query& q) {
            add(QStringLiteral("Диспетчер — ") + q.str(QStringLiteral("ФИО")),
                idIs(QStringLiteral("Заказы.Диспетчер_ID"), q.int64(QStringLiteral("ID"))));
        });
    run(QStringLiteral("select ID, Состояние from Состояния where Активно=1 and "),
        SqlCondition::text(anyLike({QStringLiteral("Состояние")})), {}, QStringLiteral("Состояние"), [&](const db::Query& q) {
            add(QStringLiteral("Статус — ") + q.str(QStringLiteral("Состояние")),
                idIs(QStringLiteral("Заказы.Состояние_ID"), q.int64(QStringLiteral("ID"))));
        });
    run(QStringLiteral("select ID, ФИО from Пользователи where Active=1 and "),
        SqlCondition::text(anyLike({QStringLiteral("ФИО")})), {}, QStringLiteral("ФИО"), [&](const db::Query& q) {
            add(QStringLiteral("Пользователь — ") + q.str(QStringLiteral("ФИО")),
                idIs(QStringLiteral("Заказы.Creator_ID"), q.int64(QStringLiteral("ID"))));
        });
    // The towns come last and so only fill the places the database searches left. Both sides are
    // lowered, which makes the comparison blind to case.
    const QString lower = keyword.toLower();
    for (const QString& town : towns) {
        if (!town.toLower().contains(lower))
            continue;
        // Each matching town gives two suggestions, as a loading and as an unloading place; with
        // one place left only the first is added.
        add(QStringLiteral("Загрузка — ") + town, ContainsText(QStringLiteral("Заказы.Загрузка"), QStringLiteral("Город"), town));
        add(QStringLiteral("Разгрузка — ") + town, ContainsText(QStringLiteral("Заказы.Разгрузка"), QStringLiteral("Город"), town));
    }
    return out;
}

// Chips are alternatives: an order that meets one of them stays in the list. Each is bracketed so
// that its own "and"s and "or"s do not mix with its neighbours'.
SqlCondition ChipsCondition(const QList<SqlCondition>& chips)
{
    QList<SqlCondition> present;
    for (const SqlCondition& c : chips) {
        // An empty chip is skipped, since it would leave a pair of empty brackets in the
        // statement.
        if (!c.isEmpty())
            present << SqlCondition::text(QStringLiteral("(")).add(c).add(QStringLiteral(")"));
    }
    // With no chips left the result is an empty condition, which callers can test with isEmpty,
    // and not one that matches nothing.
    if (present.isEmpty())
        return {};
    return SqlCondition::anyOf(present);
}

QString PlainCellText(const QString& html)
{
    // Most of the work is saved for plain texts: without "<" or "&" there is neither a tag nor an
    // entity to handle.
    if (!html.contains(u'<') && !html.contains(u'&'))
        return html;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString t = html;
    // Tags go before the entities are decoded. The other way round, "&lt;b&gt;", which the cell
    // shows as "<b>", would become a tag and be lost.
    t.remove(tag);
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // The ampersand must be decoded last: "&amp;lt;" stands for the visible text "&lt;", and
    // decoding it earlier would let the step for "&lt;" turn it into "<".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

// With whole set the entire cell must equal the word: "Тула" matches the cell "Тула" but not
// "Тула, Орел", which only the contains search finds. An empty word is contained in any cell, so
// callers that do not want every row have to check for it.
bool CellMatches(const QString& cellHtml, const QString& word, bool whole, bool matchCase)
{
    const QString text = PlainCellText(cellHtml);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (whole)
        return text.compare(word, cs) == 0;
    return text.contains(word, cs);
}

QString JournalSearchText(const JournalTable& rows, int row, int position, const JournalNumberLook& look)
{
    QString text = rows.text(row, position);
    if (!text.isEmpty())
        return text;
    // A number cell keeps no text: the grid writes its number.
    const JournalCell c = rows.cell(row, position);
    switch (c.type) {
    case JournalCell::Type::Integer: return QString::number(qint64(c.number));
    case JournalCell::Type::Number:
        // The no-break space is replaced by an ordinary one, so a number typed with plain spaces
        // between its groups can be found.
        return FormatJournalNumber(c.number, look.thousands, look.noKopecks).replace(QChar(0x00A0), u' ');
    default: return text;
    }
}

// Returns row indexes in ascending order. The inner loop stops at the first matching cell, so a
// row with several matches is listed once.
QList<int> JournalRowsMatching(const JournalTable& rows, const QList<int>& positions, const QString& word, bool whole,
                               bool matchCase, const JournalNumberLook& look)
{
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int p : positions) {
            if (CellMatches(JournalSearchText(rows, r, p, look), word, whole, matchCase)) {
                out << r;
                break;
            }
        }
    }
    return out;
}

// Lists each value once, in the order it first appears in the rows. Trimming comes before the test
// for repeats, so texts that differ only in outer spaces count as one; those that differ in case
// stay apart.
QStringList JournalColumnValues(const JournalTable& rows, int position, const JournalNumberLook& look)
{
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString v = PlainCellText(JournalSearchText(rows, r, position, look)).trimmed();
        if (!v.isEmpty() && !values.contains(v))
            values << v;
    }
    return values;
}

QStringList ValueSuggestions(const QStringList& values, const QString& word, int limit)
{
    QStringList out;
    for (const QString& v : values) {
        // Tested before a value is added, so a limit of 0 gives an empty list. An empty word is
        // contained in every value and yields the first values up to the limit.
        if (out.size() >= limit)
            break;
        if (v.contains(word, Qt::CaseInsensitive) && !out.contains(v))
            out << v;
    }
    return out;
}

// Looks for the next match after the given cell, row by row, and goes round from the last row to
// the first. With two rows, positions 3 and 5 and a start at row 0, position 5, the cells tried
// are (1,3), (1,5), (0,3) and then (0,5), so the starting cell is found again if it is the only
// match. The order of positions sets the order within a row.
std::optional<std::pair<int, int>> NextMatchingCell(const JournalTable& rows, const QList<int>& positions, int row,
                                                    int position, const QString& word, bool whole, bool matchCase,
                                                    const JournalNumberLook& look)
{
    // Must come before the clamp: with no rows its upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (positions.isEmpty() || rows.rowCount() == 0)
        return std::nullopt;
    // A row of -1, when nothing is selected, starts at the first row, and one past the end starts
    // at the last.
    int r = std::clamp(row, 0, rows.rowCount() - 1);
    qsizetype i = positions.indexOf(position);  // -1: start at the row's first position
    // Bounds the walk, so a word that occurs nowhere ends in nullopt and does not circle for ever.
    const qsizetype cells = qsizetype(rows.rowCount()) * positions.size();
    for (qsizetype step = 0; step <= cells; ++step) {
        // Stepping before comparing is what leaves out the starting cell at first; it also turns
        // -1 into the first position of the row.
        if (++i >= positions.size()) {
            i = 0;
            if (++r >= rows.rowCount())
                r = 0;
        }
        if (CellMatches(JournalSearchText(rows, r, positions[i], look), word, whole, matchCase))
            return std::make_pair(r, positions[i]);
    }
    return std::nullopt;
}

}  // namespace kv
