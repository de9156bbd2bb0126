/*
 * Turns the ticked fields of an OrdersFilter into one SQL condition on the journal's orders.
 * group() walks the fields by index, has condition() translate each ticked one and joins the
 * results; condition() picks the columns and leaves the SQL to small helpers that nest, from a
 * text match to a subselect by name to the search through additional performers. What the user
 * typed travels as named values beside the SQL, not inside it. OrdersFilterProblem has to pass
 * first, because condition() takes ranges and the client's invoice number as given. Building can
 * itself query the database, for the Info field.
 */
#include "journal/OrdersFilter.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/PayTypes.h"

#include <algorithm>

namespace kv {

namespace {

using FF = FilterField;

// The journal's statement carries Заказы, Оплата, Клиенты and Исполнители
// in every column set (the author's row, Пользователи, only with the author's
// columns, so the author is reached through the order); the conditions
// name their columns through these tables only, qualified, so that a column
// of the same name in an optional table never makes them ambiguous.

SqlCondition text(const QString& sql)
{
    // The string goes into the statement as it stands, so a typed value belongs in addValue or
    // textMatch instead.
    return SqlCondition::text(sql);
}

// An editor's text as a value: an editor never written to reads as empty
// text, not as null (which would equal nothing).
QVariant typed(const QString& t)
{
    return t.isNull() ? QVariant(QStringLiteral("")) : QVariant(t);
}

// "column=:name" or "column like :name escape '!'" for the "~" mode.
SqlCondition textMatch(const QString& column, const QString& name, const QString& value, bool contains)
{
    // An empty text differs by mode: equality finds empty values, while the pattern becomes "%%"
    // and finds every value that is not null.
    return contains ? ContainsText(column, name, value) : SqlCondition::equals(column, name, typed(value));
}

// "<ref> in (select ID from <table> where <column> matches the text [and <extra>])"
SqlCondition referenceByName(const QString& ref, const QString& op, const QString& table, const QString& column,
                             const QString& name, const QString& value, bool contains, const QString& extra)
{
    // The name is resolved in the database, so all rows that carry it count, and a name no row
    // carries matches no order. For Реклама this gives "Заказы.Реклама_ID in (select ID from
    // Реклама where Наименование=:Реклама)". The caller's op must bring its own blanks.
    SqlCondition c = text(ref + op + QStringLiteral("(select ID from ") + table + QStringLiteral(" where "));
    c.add(textMatch(column, name, value, contains));
    if (!extra.isEmpty())
        c.add(QStringLiteral(" and ") + extra);
    return c.add(QStringLiteral(")"));
}

SqlCondition inActive(const QString& ref, const QString& table, const QString& column, const QString& name,
                      const QString& value, bool contains = false)
{
    // A row whose Активно is not 1 is passed over even when its name matches, and so are the
    // orders that refer to it.
    return referenceByName(ref, QStringLiteral(" in "), table, column, name, value, contains,
                           QStringLiteral("Активно=1"));
}

// The order's own performer, driver or vehicle, or one of its additional
// performers' (Привлечены).
SqlCondition ownOrAttracted(const QString& ownRef, const QString& attractedRef, const QString& table,
                            const QString& column, const QString& name, const QString& value, bool contains)
{
    // The outer brackets hold the "or" together; without them a condition joined by "and" would
    // bind to one half only.
    SqlCondition c = text(QStringLiteral("("));
    c.add(inActive(ownRef, table, column, name, value, contains));
    c.add(QStringLiteral(" or Заказы.ID in (select Заказ_ID from Привлечены where "));
    // attractedRef comes unqualified, such as Авто_ID, and resolves to Привлечены as the nearest
    // table. Both halves use one parameter name, which works because they bind the same value.
    c.add(inActive(attractedRef, table, column, name, value, contains));
    return c.add(QStringLiteral("))"));
}

// column between the two moments, both included.
SqlCondition between(const QString& column, const QString& name, const QDateTime& from, const QDateTime& to)
{
    return text(column + QStringLiteral(">="))
        .addValue(name + QStringLiteral("С"), from)
        .add(QStringLiteral(" and ") + column + QStringLiteral("<="))
        .addValue(name + QStringLiteral("По"), to);
}

// Whole days: from the first moment of the first day to the last second of
// the last.
SqlCondition betweenDays(const QString& column, const QString& name, const FilterCondition& c)
{
    // The times of c.from and c.to are dropped, so the same day given twice covers all of that
    // day.
    return between(column, name, QDateTime(c.from.date(), QTime(0, 0)), QDateTime(c.to.date(), QTime(23, 59, 59)));
}

SqlCondition moneyRange(const QString& column, const QString& name, const FilterCondition& c)
{
    return text(column + QStringLiteral(">="))
        .addValue(name + QStringLiteral("От"), QVariant::fromValue(c.sumFrom))
        .add(QStringLiteral(" and ") + column + QStringLiteral("<="))
        .addValue(name + QStringLiteral("До"), QVariant::fromValue(c.sumTo));
}

// A mark that is not set: false, or never written.
SqlCondition notSet(const QString& column)
{
    // A plain "=0" is unknown for null in SQL and would lose the orders whose mark was never
    // written.
    return text(QStringLiteral("coalesce(") + column + QStringLiteral(",0)=0"));
}

// A mark that is set, or not set: entry 0 or 1; nothing for no entry.
SqlCondition flagByEntry(const QString& column, int entry)
{
    if (entry == 0)
        return text(column + QStringLiteral("=1"));
    if (entry == 1)
        return notSet(column);
    return {};
}

// A mark that is set with its date within the days.
SqlCondition flagWithin(const QString& flag, const QString& date, const QString& name, const FilterCondition& c)
{
    // A bare chain of "and": whoever joins it by "or" has to bracket it, as WorkerPaymentLimit
    // does.
    return text(flag + QStringLiteral("=1 and ")).add(betweenDays(date, name, c));
}

// A payment document of the client (Платежи) or of the performer
// (ИспПлатежи) that the order refers to, of a kind (1 invoice, 3 act).
SqlCondition paymentDocument(bool worker, const QString& clientRef, int kind, const SqlCondition& more)
{
    // Счет_ID becomes Заказы.ИспСчет_ID for the performer and Заказы.Счет_ID for the client. The
    // unqualified columns in more are looked up in the chosen payment table.
    const QString ref = worker ? QStringLiteral("Заказы.Исп") + clientRef : QStringLiteral("Заказы.") + clientRef;
    const QString table = worker ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
    SqlCondition c = text(ref + QStringLiteral(" in (select ID from ") + table + QStringLiteral(" where ПлатДок=")
                          + QString::number(kind));
    if (!more.isEmpty())
        c.add(QStringLiteral(" and ")).add(more);
    return c.add(QStringLiteral(")"));
}

// The invoice's postfix is the typed one; an invoice without a postfix holds
// empty text or nothing (null), and both match an empty postfix. The column
// is compared as it is, so that letter case and trailing blanks count alike
// on both databases (an expression around it would compare byte by byte in
// the file database); a postfix of blanks alone is an empty one.
SqlCondition postfixIs(const QString& typedPostfix)
{
    SqlCondition c = text(QStringLiteral("(Постфикс="));
    c.addValue(QStringLiteral("Постфикс"), typed(typedPostfix));
    const bool blank = std::all_of(typedPostfix.cbegin(), typedPostfix.cend(), [](QChar ch) { return ch == u' '; });
    if (blank)
        c.add(QStringLiteral(" or Постфикс is null"));
    return c.add(QStringLiteral(")"));
}

// Blanks around the number are allowed, as in " 15 "; empty text, "15a" and a number too large for
// qlonglong fail. On failure value is set to 0 and not left as it was, so a caller that skips the
// result gets 0.
bool wholeNumber(const QString& s, qlonglong* value = nullptr)
{
    bool ok = false;
    const qlonglong v = s.trimmed().toLongLong(&ok);
    if (value)
        *value = ok ? v : 0;
    return ok;
}

}  // namespace

// The codes: 1 to 12 a month, 31 to 34 a quarter, 41 from the start of the year to today. For
// another code the result is false, and first and last keep what they held.
bool FilterPeriodDays(int code, int year, const QDate& today, QDate* first, QDate* last)
{
    // Going to the next month and one day back takes care of the month lengths: code 2 in 2024
    // goes 1 February, 1 March, 29 February.
    if (code >= 1 && code <= 12) {
        *first = QDate(year, code, 1);
        *last = first->addMonths(1).addDays(-1);
        return true;
    }
    // Code 33 gives month (33 - 31) * 3 + 1 = 7, so 1 July to 30 September.
    if (code >= 31 && code <= 34) {
        *first = QDate(year, (code - 31) * 3 + 1, 1);
        *last = first->addMonths(3).addDays(-1);
        return true;
    }
    if (code == 41) {
        *first = QDate(year, 1, 1);
        *last = today;
        return true;
    }
    return false;
}

QString LikeContainsPattern(const QString& value)
{
    QString p;
    p.reserve(value.size() + 2);
    p += u'%';
    for (const QChar ch : value) {
        // The escape character has to be escaped as well, or a typed "!" would change the meaning
        // of the character after it. "5%!" becomes "%5!%!!%".
        if (ch == u'%' || ch == u'_' || ch == u'!')
            p += u'!';
        p += ch;
    }
    p += u'%';
    return p;
}

// The escape named in the SQL must be the character LikeContainsPattern puts in; changed in one
// place only, typed percent signs and underscores turn into wildcards again.
SqlCondition ContainsText(const QString& column, const QString& name, const QString& value)
{
    // "!" escapes on both databases; the server's default escape, the
    // backslash, is then an ordinary character as well.
    return text(column + QStringLiteral(" like "))
        .addValue(name, LikeContainsPattern(value))
        .add(QStringLiteral(" escape '!'"));
}

// Reports the first problem only, with the field it belongs to; an empty result means none was
// found. Fields that are not ticked are passed over, whatever they hold.
FilterProblem OrdersFilterProblem(const OrdersFilter& f)
{
    const FilterCondition& number = f[FF::OrderNumber];
    if (number.on && number.numFrom > number.numTo)
        return {FF::OrderNumber, QStringLiteral("<b>Номер заказа «с»</b> больше номера «по».")};
    // The periods: a moment range compares its moments, a range of days its
    // days; the documents' days count only for "Получены".
    struct Period {
        FilterField field;
        bool moments;
    };
    const Period periods[] = {
        {FF::OrderCreate, true},         {FF::OrderStart, true},          {FF::OrderEnd, true},
        {FF::ClientDocuments, false},    {FF::WorkerDocuments, false},    {FF::ClientPaymentLimit, false},
        {FF::WorkerPaymentLimit, false}, {FF::ClientPaymentDate, false},  {FF::WorkerPaymentDate, false},
        {FF::DispPaymentDate, false},    {FF::BonusPaymentDate, false},   {FF::InvoiceCreate, false},
        {FF::ActCreate, false},          {FF::ActOrig, false},
    };
    for (const Period& p : periods) {
        const FilterCondition& c = f[p.field];
        if (!c.on || !c.from.isValid() || !c.to.isValid())
            continue;
        // Entry 0 alone uses the dates in condition(); the other entries build their condition
        // without them, so leftover dates must not block the filter.
        if ((p.field == FF::ClientDocuments || p.field == FF::WorkerDocuments) && c.entry != 0)
            continue;
        // Matches how the ranges are built: 5 March 18:00 to 5 March 09:00 is refused for
        // OrderStart, which compares moments, but passes for InvoiceCreate, which betweenDays
        // widens to the whole day.
        if (p.moments ? c.from > c.to : c.from.date() > c.to.date())
            return {p.field, QStringLiteral("Условие <b>«%1»</b>: дата «с» позже даты «по».")};
    }
    const FilterCondition& pd = f[FF::PD];
    // condition() relies on this for the client's side: it does not ask again whether the number
    // was readable and would search for 0. On the performer's side an unreadable number only fails
    // to narrow, so it is let through; empty text asks for any issued invoice.
    if (pd.on && pd.entry == 0 && !f.PDWorkerSide && !pd.text2.trimmed().isEmpty() && !wholeNumber(pd.text2))
        return {FF::PD, QStringLiteral("Номер счета должен быть <b>целым числом</b>.")};
    return {};
}

OrdersFilterBuilder::OrdersFilterBuilder(db::Database& db, const QDateTime& now, bool manualOrderNumber)
    : m_db(db), m_now(now), m_manual(manualOrderNumber)
{
}

SqlCondition OrdersFilterBuilder::group(const OrdersFilter& f) const
{
    QList<SqlCondition> parts;
    // The index is cast to FilterField, so the enum has to run from 0 without gaps and in the
    // order of conditions.
    for (int i = 0; i < kFilterFieldCount; ++i) {
        if (f.conditions[std::size_t(i)].on)
            parts << condition(f, FilterField(i));
    }
    SqlCondition g = SqlCondition::allOf(parts);
    // A group with nothing ticked matches every order.
    return g.isEmpty() ? text(QStringLiteral("Заказы.ID is not null")) : g;
}

// Translates one field without looking at its tick, which group() has tested. Several fields give
// an empty condition for an entry they do not know. The parameter names differ from field to
// field, because the conditions end up in one statement; where one condition uses a name twice,
// both uses carry the same value. Keep both rules when adding a field.
SqlCondition OrdersFilterBuilder::condition(const OrdersFilter& f, FilterField field) const
{
    const FilterCondition& c = f[field];
    const QString& t = c.text;
    switch (field) {
    case FF::OrderNumber: {
        SqlCondition ids = text(QStringLiteral("Заказы.ID>="))
                               .addValue(QStringLiteral("НомерС"), c.numFrom)
                               .add(QStringLiteral(" and Заказы.ID<="))
                               .addValue(QStringLiteral("НомерПо"), c.numTo);
        if (!m_manual)
            return ids;
        // An own number counts when it is a whole number within the range.
        const bool server = m_db.dialect().isServer();
        // The digit test goes before the cast because a cast alone reads "12a" as 12. The file
        // database's form needs the extra test for empty text, which holds no non-digit and would
        // pass as 0; the server's "+" already asks for one digit. The text ends with the cast so
        // that "between" can follow it.
        SqlCondition own = text(server ? QStringLiteral("Заказы.OrderNum REGEXP '^[0-9]+$' and CAST(Заказы.OrderNum AS UNSIGNED)")
                                       : QStringLiteral("Заказы.OrderNum<>'' and Заказы.OrderNum NOT GLOB '*[^0-9]*' "
                                                        "and CAST(Заказы.OrderNum AS INTEGER)"));
        own.add(QStringLiteral(" between "))
            .addValue(QStringLiteral("НомерС"), c.numFrom)
            .add(QStringLiteral(" and "))
            .addValue(QStringLiteral("НомерПо"), c.numTo);
        // Either number will do. For 100 to 200 an order with ID 150 and own number 7 is found,
        // and so is one with ID 7 and own number 150.
        return SqlCondition::anyOf({own, ids});
    }
    case FF::OrderCreate:
        return between(QStringLiteral("Заказы.Создано"), QStringLiteral("Создано"), c.from, c.to);
    case FF::OrderStart:
        return between(QStringLiteral("Заказы.НачалоЗаказа"), QStringLiteral("Начало"), c.from, c.to);
    case FF::OrderEnd:
        return between(QStringLiteral("Заказы.ОкончаниеЗаказа"), QStringLiteral("Окончание"), c.from, c.to);
    case FF::OrderState:
        switch (c.entry) {
        case 0:  // no driver: 0 and 1 both mean none
            return text(QStringLiteral("(Заказы.Водитель_ID in (0,1) or Заказы.Водитель_ID is null)"));
        case 1:
            // Entries 1 to 3 go by the dates alone and ask nothing about a driver, so an order can
            // match entry 0 and one of these.
            return text(QStringLiteral("Заказы.НачалоЗаказа>")).addValue(QStringLiteral("Сейчас"), m_now);
        case 2:
            return text(QStringLiteral("Заказы.НачалоЗаказа<"))
                .addValue(QStringLiteral("Сейчас"), m_now)
                .add(QStringLiteral(" and Заказы.ОкончаниеЗаказа>"))
                .addValue(QStringLiteral("Сейчас"), m_now);
        case 3:
            return text(QStringLiteral("Заказы.ОкончаниеЗаказа<")).addValue(QStringLiteral("Сейчас"), m_now);
        default:
            return {};
        }
    case FF::OrderUserState:
        // No entry and entry 0 both mean no state. A later entry is found by its text, not by its
        // position in the list.
        if (c.entry <= 0)
            return text(QStringLiteral("(Заказы.Состояние_ID=0 or Заказы.Состояние_ID is null)"));
        return inActive(QStringLiteral("Заказы.Состояние_ID"), QStringLiteral("Состояния"), QStringLiteral("Состояние"),
                        QStringLiteral("Статус"), t);
    case FF::Gruz:
        return textMatch(QStringLiteral("Заказы.Груз"), QStringLiteral("Груз"), t, c.contains);
    case FF::Complect:
        return ContainsText(QStringLiteral("Заказы.Комплектация"), QStringLiteral("Комплектация"), t);
    case FF::Load:
        return textMatch(QStringLiteral("Заказы.Загрузка"), QStringLiteral("Загрузка"), t, c.contains);
    case FF::Unload:
        return textMatch(QStringLiteral("Заказы.Разгрузка"), QStringLiteral("Разгрузка"), t, c.contains);
    case FF::GruzMass:
        return SqlCondition::equals(QStringLiteral("Заказы.Вес"), QStringLiteral("Вес"), typed(t));
    case FF::GruzVol:
        return SqlCondition::equals(QStringLiteral("Заказы.Объем"), QStringLiteral("Объем"), typed(t));
    case FF::GruzLoad:
        return SqlCondition::equals(QStringLiteral("Заказы.ТипЗагр"), QStringLiteral("ТипЗагр"), typed(t));
    case FF::GruzUnload:
        return SqlCondition::equals(QStringLiteral("Заказы.ТипВыгр"), QStringLiteral("ТипВыгр"), typed(t));
    case FF::Source:
        // Goes to referenceByName directly because this table's mark is named Active, while
        // inActive tests Активно. The same holds for Пользователи and Фирмы.
        return referenceByName(QStringLiteral("Заказы.Источник_ID"), QStringLiteral(" in "), QStringLiteral("Источники"),
                               QStringLiteral("Наименование"), QStringLiteral("Источник"), t, false,
                               QStringLiteral("Active=1"));
    case FF::Advert:
        return referenceByName(QStringLiteral("Заказы.Реклама_ID"), QStringLiteral(" in "), QStringLiteral("Реклама"),
                               QStringLiteral("Наименование"), QStringLiteral("Реклама"), t, false, {});
    case FF::Disp:
        return referenceByName(QStringLiteral("Заказы.Диспетчер_ID"), QStringLiteral(" in "), QStringLiteral("Диспетчеры"),
                               QStringLiteral("ФИО"), QStringLiteral("Диспетчер"), t, false, {});
    case FF::Manager:
        return referenceByName(QStringLiteral("Заказы.Creator_ID"), QStringLiteral(" in "), QStringLiteral("Пользователи"),
                               QStringLiteral("ФИО"), QStringLiteral("Менеджер"), t, false, QStringLiteral("Active=1"));
    case FF::Department:
        // The department of the order's author, found from the order: the
        // statement joins the author's row only for the author's columns.
        return text(QStringLiteral("Заказы.Creator_ID in (select ID from Пользователи where "))
            .add(inActive(QStringLiteral("Пользователи.Отдел_ID"), QStringLiteral("Отделы"), QStringLiteral("Отдел"),
                          QStringLiteral("Отдел"), t))
            .add(QStringLiteral(")"));
    case FF::FirmWorker:
        return referenceByName(QStringLiteral("Заказы.ФирмаИсп_ID"), QStringLiteral(" in "), QStringLiteral("Фирмы"),
                               QStringLiteral("Firm"), QStringLiteral("ФирмаИсп"), t, false, QStringLiteral("Active=1"));
    case FF::AutoType:
        return inActive(QStringLiteral("Заказы.ТипТС_ID"), QStringLiteral("ТС"), QStringLiteral("Наименование"),
                        QStringLiteral("ТипТС"), t, c.contains);
    case FF::AutoName:
        // A vehicle counts whether it is the order's own or stands in one of its Привлечены rows;
        // the trailers below are searched on the order alone.
        return ownOrAttracted(QStringLiteral("Заказы.Автомобиль_ID"), QStringLiteral("Авто_ID"), QStringLiteral("Авто"),
                              QStringLiteral("Марка"), QStringLiteral("Марка"), t, false);
    case FF::AutoNumber:
        return ownOrAttracted(QStringLiteral("Заказы.Автомобиль_ID"), QStringLiteral("Авто_ID"), QStringLiteral("Авто"),
                              QStringLiteral("Номер"), QStringLiteral("НомерАвто"), t, false);
    case FF::TrailerName:
        return inActive(QStringLiteral("Заказы.Прицеп_ID"), QStringLiteral("Прицепы"), QStringLiteral("ПрицепМарка"),
                        QStringLiteral("ПрицепМарка"), t);
    case FF::TrailerNumber:
        return inActive(QStringLiteral("Заказы.Прицеп_ID"), QStringLiteral("Прицепы"), QStringLiteral("ПрицепНомер"),
                        QStringLiteral("ПрицепНомер"), t);
    case FF::ClientGroup:
        // Tests a column of the joined client's row, so it depends on the statement carrying
        // Клиенты; CompanyGroup and ClientManager do too.
        return referenceByName(QStringLiteral("Клиенты.Группа_ID"), QStringLiteral(" in "), QStringLiteral("Группы"),
                               QStringLiteral("Наименование"), QStringLiteral("Категория"), t, false, {});
    case FF::Client:
        return inActive(QStringLiteral("Заказы.Клиент_ID"), QStringLiteral("Клиенты"), QStringLiteral("Организация"),
                        QStringLiteral("Клиент"), t, c.contains);
    case FF::CompanyGroup:
        return referenceByName(QStringLiteral("Клиенты.ComGroup_ID"), QStringLiteral(" in "), QStringLiteral("CompanyGroup"),
                               QStringLiteral("GroupName"), QStringLiteral("ГруппаКомпаний"), t, false, {});
    case FF::Customer:
        return inActive(QStringLiteral("Заказы.Заказчик_ID"), QStringLiteral("Заказчики"), QStringLiteral("ФИО"),
                        QStringLiteral("Заказчик"), t);
    case FF::ClientManager:
        if (c.entry == 0)
            return text(QStringLiteral("Клиенты.Manager_ID=-1"));
        return referenceByName(QStringLiteral("Клиенты.Manager_ID"), QStringLiteral(" in "), QStringLiteral("Пользователи"),
                               QStringLiteral("ФИО"), QStringLiteral("МенеджерКлиента"), t, false,
                               QStringLiteral("Active=1"));
    case FF::ClientDocuments:
        // Entry 0 asks for papers received within the days, entry 1 for papers not received, where
        // the dates play no part. WorkerDocuments works the same way on the performer's columns.
        if (c.entry == 0)
            return flagWithin(QStringLiteral("Оплата.КлтДокПол"), QStringLiteral("Оплата.КлтДокДата"),
                              QStringLiteral("КлтДок"), c);
        return c.entry == 1 ? notSet(QStringLiteral("Оплата.КлтДокПол")) : SqlCondition();
    case FF::WorkerGroup:
        return referenceByName(QStringLiteral("Исполнители.Категория_ID"), QStringLiteral(" in "),
                               QStringLiteral("Категории"), QStringLiteral("Наименование"),
                               QStringLiteral("КатегорияИсп"), t, false, {});
    case FF::WorkerType:
        // Entry 1 covers performers whose Наш is 0 or null. An order whose Исполнитель_ID is null
        // matches neither entry, since null is in no subselect.
        if (c.entry == 0)
            return text(QStringLiteral("Заказы.Исполнитель_ID in (select ID from Исполнители where Наш=1)"));
        if (c.entry == 1)
            return text(QStringLiteral("Заказы.Исполнитель_ID in (select ID from Исполнители where coalesce(Наш,0)=0)"));
        return {};
    case FF::Worker:
        return ownOrAttracted(QStringLiteral("Заказы.Исполнитель_ID"), QStringLiteral("Исполнитель_ID"),
                              QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), QStringLiteral("Исполнитель"),
                              t, c.contains);
    case FF::Agent:
        // The switch changes the source, not just the name: staff are linked through rows of
        // Грузчики, while a contact is referred to by the order itself.
        if (f.AgentIsStaff) {
            return text(QStringLiteral("Заказы.ID in (select Заказ_ID from Грузчики where "))
                .add(inActive(QStringLiteral("Персонал_ID"), QStringLiteral("Персонал"), QStringLiteral("ФИО"),
                              QStringLiteral("Персонал"), t))
                .add(QStringLiteral(")"));
        }
        return inActive(QStringLiteral("Заказы.ИспКонтакт_ID"), QStringLiteral("ИспКонтакты"), QStringLiteral("ФИО"),
                        QStringLiteral("ИспКонтакт"), t);
    case FF::Driver:
        return ownOrAttracted(QStringLiteral("Заказы.Водитель_ID"), QStringLiteral("Водитель_ID"), QStringLiteral("Водители"),
                              QStringLiteral("Водитель"), QStringLiteral("Водитель"), t, c.contains);
    case FF::WorkerDocuments:
        if (c.entry == 0)
            return flagWithin(QStringLiteral("Оплата.ИспДокПол"), QStringLiteral("Оплата.ИспДокДата"),
                              QStringLiteral("ИспДок"), c);
        return c.entry == 1 ? notSet(QStringLiteral("Оплата.ИспДокПол")) : SqlCondition();
    case FF::Summ:
        return moneyRange(QStringLiteral("Оплата.Сумма"), QStringLiteral("Сумма"), c);
    case FF::ClientSumm:
        return moneyRange(QStringLiteral("Оплата.BonusSum"), QStringLiteral("Бонус"), c);
    case FF::WorkerSumm:
        return moneyRange(QStringLiteral("Оплата.СуммаИсполнителю"), QStringLiteral("Исполнителю"), c);
    case FF::DispSumm:
        return moneyRange(QStringLiteral("Оплата.СуммаДиспетчеру"), QStringLiteral("Диспетчеру"), c);
    case FF::Profit:
        return moneyRange(QStringLiteral("Оплата.СуммаПрибыли"), QStringLiteral("Прибыль"), c);
    case FF::TarifType: {
        if (c.entry != 0 && c.entry != 1)
            return {};
        // Межгород decides which table Тариф_ID is looked up in, ФиксТарифы or Тарифы. The mark
        // has to stay beside the name test, since the same ID may stand for different tariffs in
        // the two.
        const bool fixed = c.entry == 0;
        SqlCondition k = fixed ? text(QStringLiteral("Заказы.Межгород=1")) : notSet(QStringLiteral("Заказы.Межгород"));
        if (c.entry2 > 0) {
            k.add(QStringLiteral(" and "));
            k.add(fixed ? referenceByName(QStringLiteral("Заказы.Тариф_ID"), QStringLiteral(" in "), QStringLiteral("ФиксТарифы"),
                                          QStringLiteral("ФиксТариф"), QStringLiteral("Тариф"), c.text2, false,
                                          QStringLiteral("ФиксТарифы.Активно=1"))
                        : referenceByName(QStringLiteral("Заказы.Тариф_ID"), QStringLiteral(" in "), QStringLiteral("Тарифы"),
                                          QStringLiteral("Тариф"), QStringLiteral("Тариф"), c.text2, false,
                                          QStringLiteral("Тарифы.Активно=1")));
        }
        return k;
    }
    case FF::PaymentType:
        return SqlCondition::equals(QStringLiteral("Оплата.Нал"), QStringLiteral("Нал"), GetPayTypeForBase(c.entry));
    case FF::WorkerPaymentType:
        return SqlCondition::equals(QStringLiteral("Оплата.WrkNal"), QStringLiteral("WrkNal"), GetPayTypeForBase(c.entry));
    case FF::ClientPayment:
        return flagByEntry(QStringLiteral("Оплата.ОплатаКлиента"), c.entry);
    case FF::WorkerPayment:
        return flagByEntry(QStringLiteral("Оплата.ОплатаИсполнителю"), c.entry);
    case FF::DispPayment:
        return flagByEntry(QStringLiteral("Оплата.ОплатаДиспетчеру"), c.entry);
    case FF::BonusPayment:
        return flagByEntry(QStringLiteral("Оплата.BonusPayment"), c.entry);
    case FF::ClientPaymentLimit:
        // Both the mark and the date must fit, here and in the date fields below: a date left in a
        // row whose mark is off does not count.
        return flagWithin(QStringLiteral("Оплата.КлтСрок"), QStringLiteral("Оплата.КлтСрокДата"), QStringLiteral("КлтСрок"), c);
    // Inside the subselect ИспСрок and ИспСрокДата are unqualified and so belong to Привлечены;
    // the two uses share the parameters ИспСрокС and ИспСрокПо.
    case FF::WorkerPaymentLimit:
        // The order's own term or the term of one of its additional performers.
        return text(QStringLiteral("(("))
            .add(flagWithin(QStringLiteral("Оплата.ИспСрок"), QStringLiteral("Оплата.ИспСрокДата"), QStringLiteral("ИспСрок"), c))
            .add(QStringLiteral(") or Заказы.ID in (select Заказ_ID from Привлечены where "))
            .add(flagWithin(QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"), QStringLiteral("ИспСрок"), c))
            .add(QStringLiteral("))"));
    case FF::ClientPaymentDate:
        return flagWithin(QStringLiteral("Оплата.ОплатаКлиента"), QStringLiteral("Оплата.ОплКлтДата"), QStringLiteral("ОплКлт"), c);
    case FF::WorkerPaymentDate:
        return flagWithin(QStringLiteral("Оплата.ОплатаИсполнителю"), QStringLiteral("Оплата.ОплИспДата"), QStringLiteral("ОплИсп"), c);
    case FF::DispPaymentDate:
        return flagWithin(QStringLiteral("Оплата.ОплатаДиспетчеру"), QStringLiteral("Оплата.ОплДспДата"), QStringLiteral("ОплДсп"), c);
    case FF::BonusPaymentDate:
        return flagWithin(QStringLiteral("Оплата.BonusPayment"), QStringLiteral("Оплата.BonusPayDate"), QStringLiteral("ОплБонус"), c);
    case FF::PD: {
        const bool worker = f.PDWorkerSide;
        if (c.entry == 1)
            return notSet(worker ? QStringLiteral("Заказы.ИспСчет_ID") : QStringLiteral("Заказы.Счет_ID"));
        if (c.entry != 0)
            return {};
        SqlCondition more;
        qlonglong number = 0;
        const bool hasNumber = wholeNumber(c.text2, &number);
        if (worker) {
            // A number other than 0 narrows to it; the postfix always holds.
            if (hasNumber && number != 0)
                more.add(SqlCondition::equals(QStringLiteral("НомерДок"), QStringLiteral("НомерСчета"), number)).add(QStringLiteral(" and "));
            // With no number and no postfix typed this still asks for an invoice without a
            // postfix, not for any invoice. With 15 and "А" more reads НомерДок=:НомерСчета and
            // (Постфикс=:Постфикс).
            more.add(postfixIs(c.text3));
            return paymentDocument(true, QStringLiteral("Счет_ID"), 1, more);
        }
        // The comparison also drops orders whose Счет_ID is null. Without a number this is the
        // whole condition, and a postfix typed alone is not looked at.
        SqlCondition issued = text(QStringLiteral("Заказы.Счет_ID<>0"));
        if (c.text2.trimmed().isEmpty())
            return issued;
        // Number and postfix go together: 15 with no postfix does not find an invoice 15 whose
        // postfix is "А".
        more.add(SqlCondition::equals(QStringLiteral("НомерДок"), QStringLiteral("НомерСчета"), number))
            .add(QStringLiteral(" and "))
            .add(postfixIs(c.text3));
        return issued.add(QStringLiteral(" and ")).add(paymentDocument(false, QStringLiteral("Счет_ID"), 1, more));
    }
    case FF::InvoiceCreate:
        // The document's day is tested in the payment's row, so an order without an invoice never
        // matches. PDWorkerSide is shared with PD and moves this field and the two act fields to
        // the performer's side as well.
        return paymentDocument(f.PDWorkerSide, QStringLiteral("Счет_ID"), 1, betweenDays(QStringLiteral("ДатаДок"), QStringLiteral("ДатаСчета"), c));
    case FF::ActCreate:
        return paymentDocument(f.PDWorkerSide, QStringLiteral("Акт_ID"), 3, betweenDays(QStringLiteral("ДатаДок"), QStringLiteral("ДатаАкта"), c));
    case FF::ActOrig:
        return paymentDocument(f.PDWorkerSide, QStringLiteral("Акт_ID"), 3,
                               text(QStringLiteral("Orig=1 and ")).add(betweenDays(QStringLiteral("OrigDate"), QStringLiteral("ДатаОригинала"), c)));
    // The one field that queries the database while the filter is built, so the connection must be
    // open by then.
    case FF::Info: {
        // A position that is not found adds nothing.
        db::Query q(m_db, QStringLiteral("select ID from ИнфоПозиции where Наименование=:Наименование"));
        // t names the position and text2 its value. Should several positions share the name, the
        // ID of the first row alone is used.
        q.bind(QStringLiteral("Наименование"), typed(t)).open();
        if (q.eof())
            return {};
        // Both tests sit in one subselect, so the value and the position must meet in the same row
        // of Инфо.
        return text(QStringLiteral("Заказы.ID in (select Заказ_ID from Инфо where "))
            .add(textMatch(QStringLiteral("ПозИнфо"), QStringLiteral("ПозИнфо"), c.text2, c.contains))
            .add(QStringLiteral(" and Позиция_ID="))
            .addValue(QStringLiteral("Позиция"), q.int64(QStringLiteral("ID")))
            .add(QStringLiteral(")"));
    }
    // Not a field to filter by. With no default label in the outer switch, a compiler can point
    // out a new field that has no case.
    case FF::Count:
        break;
    }
    return {};
}

}  // namespace kv
