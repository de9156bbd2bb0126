/*
 * Lists, loads, stores and deletes transport expenses and supplies the choices offered when one is
 * filled in. List builds its conditions from the firm and the filter, Rows builds one from keys,
 * and both pass them to rows, which binds the values and runs the shared joined select. Save and
 * Delete check the user's rights, write inside a transaction, log the action and post a notice.
 * The user's own firms narrow the list when no firm is chosen, and Save accepts no firm outside
 * them.
 */
#include "expenses/TransportExpenses.h"

#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/Rights.h"
#include "shell/Session.h"

#include <QSet>

namespace kv {

namespace {

// Used for the existence check in Save and as the table name in the notices.
const QString kTable = QStringLiteral("ТрансРасход");

// Expense days are stored and compared as midnight, without a time of day.
QDateTime expenseDay(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// Passes a null on as an invalid QDate, so a missing deadline or payment date stays recognisable
// as missing.
QDate dateOf(const db::Query& q, const QString& column)
{
    return q.isNull(column) ? QDate() : q.dateTime(column).date();
}

// The user's own firms; empty when the user may see every firm.
QList<qlonglong> scopeFirms(AppContext& ctx)
{
    QList<qlonglong> ids;
    // Spaces around a number are trimmed and empty pieces skipped: "3, 7," gives 3 and 7.
    for (const QString& id : ctx.session().UserFirmList.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong v = id.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(v);
    }
    return ids;
}

// One title for the refusals of incomplete input; the text says which field is missing.
Refusal fillingRefusal(const QString& html)
{
    return {QStringLiteral("Ошибка заполнения"), html};
}

}  // namespace

// Judged by the amounts alone; PaidMark plays no part. With a cost of 1000, nothing paid is
// Unpaid, 400 is Partly, and both 1000 and 1200 are Normal. A negative amount paid falls through
// to Normal too.
TransExpenseRow::Payment TransExpenseRow::payment() const
{
    if (Paid == Money())
        return Payment::Unpaid;
    if (Paid > Money() && Paid < Cost)
        return Payment::Partly;
    return Payment::Normal;
}

// A place that is switched on without the storage or a vehicle chosen sets no condition. If
// nothing else is on, the filter counts as inactive and List shows its default selection.
bool TransExpenseFilter::active() const
{
    return dateOn || kindOn || titleOn || paymentOn || (placeOn && (storage || vehicleId > 0));
}

// Collects conditions that must all hold: one for the firm, then either those of the filter or the
// default selection.
QList<TransExpenseRow> TransExpenseStore::List(int firmId, const std::optional<TransExpenseFilter>& filter)
{
    const db::Dialect& d = m_ctx.db().dialect();
    QList<SqlCondition> parts;
    // Zero stands for no particular firm. The list is then narrowed to the user's own firms, or
    // left open when the user has no such limit.
    if (firmId != 0) {
        parts << SqlCondition::equals(QStringLiteral("Фирма_ID"), QStringLiteral("Фирма"), firmId);
    } else {
        const QList<qlonglong> scope = scopeFirms(m_ctx);
        if (!scope.isEmpty())
            parts << SqlCondition::in(QStringLiteral("Фирма_ID"), QStringLiteral("Фирмы"), scope);
    }
    // A filter that is given but sets no condition is treated like none at all, so it leads to the
    // default selection and not to the whole table.
    if (filter && filter->active()) {
        const TransExpenseFilter& f = *filter;
        if (f.dateOn) {
            // The last day is included by comparing with the midnight after it: up to 31 March
            // becomes before 1 April, which also covers a value with a time on the 31st.
            parts << SqlCondition::compare(QStringLiteral("ДатаРасхода"), QStringLiteral(">="), QStringLiteral("С"), expenseDay(f.from));
            parts << SqlCondition::compare(QStringLiteral("ДатаРасхода"), QStringLiteral("<"), QStringLiteral("По"),
                                           expenseDay(f.to.addDays(1)));
        }
        if (f.kindOn)
            parts << SqlCondition::equals(QStringLiteral("ТипЗатрат_ID"), QStringLiteral("Тип"), f.kindId);
        if (f.titleOn)
            parts << SqlCondition::equals(QStringLiteral("Наименование"), QStringLiteral("Наименование"), f.title);
        // Tested again because active() may be true on account of another condition while no place
        // is chosen.
        if (f.placeOn && (f.storage || f.vehicleId > 0))
            parts << SqlCondition::equals(QStringLiteral("Авто_ID"), QStringLiteral("Авто"),
                                          f.storage ? kStorageVehicle : f.vehicleId);
        // Compares the stored paid mark, not the state that payment() works out from the amounts.
        if (f.paymentOn)
            parts << SqlCondition::equals(QStringLiteral("Опл"), QStringLiteral("Опл"), d.GetBool(f.paid));
    } else {
        // The current month onward in the current year, and every expense
        // not marked paid.
        const QDate today = m_ctx.clock().now().date();
        // On 15 May 2024 this covers 1 May 2024 to before 1 January 2025, so expenses dated ahead
        // within the year are listed.
        SqlCondition current = SqlCondition::allOf(
            {SqlCondition::compare(QStringLiteral("ДатаРасхода"), QStringLiteral(">="), QStringLiteral("С"),
                                   expenseDay(QDate(today.year(), today.month(), 1))),
             SqlCondition::compare(QStringLiteral("ДатаРасхода"), QStringLiteral("<"), QStringLiteral("До"),
                                   expenseDay(QDate(today.year() + 1, 1, 1)))});
        // The alternatives are joined into a single part, so the firm condition above applies to
        // both. An unpaid expense from an earlier year thus appears, but only for the firms
        // allowed.
        parts << SqlCondition::anyOf({current, SqlCondition::equals(QStringLiteral("Опл"), QStringLiteral("Нет"), d.GetBool(false))});
    }
    return rows(SqlCondition::allOf(parts));
}

// Reads the given expenses again through the same select as List, so the rows have the same
// fields. Keys that no longer exist are simply absent, and the order is by date, not that of the
// keys.
QList<TransExpenseRow> TransExpenseStore::Rows(const QList<int>& ids)
{
    // Without keys there is nothing to look for, so neither a query nor an empty key list is made.
    if (ids.isEmpty())
        return {};
    m_ctx.CheckConnection();
    QList<qlonglong> keys;
    for (const int id : ids)
        keys << id;
    // The table name is needed because the joined tables have an ID column as well.
    return rows(SqlCondition::in(QStringLiteral("ТрансРасход.ID"), QStringLiteral("ID"), keys));
}

QList<TransExpenseRow> TransExpenseStore::rows(const SqlCondition& where)
{
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select ТрансРасход.ID, ДатаРасхода, Поставщик, Контакт, Расход, Наименование, Стоимость,"));
    q.add(QStringLiteral("Расчет, СрокОпл, СрокОплДата, Оплачено, Опл, ОплДата, Марка, Номер, Авто_ID, Ответственный,"));
    // Left joins keep an expense whose kind or vehicle has no matching row; inner joins would drop
    // it from the list.
    q.add(QStringLiteral("Комментарий from (ТрансРасход left join Расходы on Расходы.ID=ТипЗатрат_ID)"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Авто_ID"));
    if (!where.isEmpty()) {
        // Rendering returns the text with named placeholders and puts their values into the map,
        // from which they are bound. Values thus stay out of the SQL text.
        QVariantMap values;
        q.add(QStringLiteral("where ") + where.render(values));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bind(it.key(), it.value());
    }
    // The key decides between expenses of the same day, so the order does not change from one
    // reading to the next.
    q.add(QStringLiteral("order by ДатаРасхода, ТрансРасход.ID"));
    q.open();
    QList<TransExpenseRow> list;
    for (; !q.eof(); q.next()) {
        TransExpenseRow r;
        r.ID = q.integer(QStringLiteral("ID"));
        r.Date = dateOf(q, QStringLiteral("ДатаРасхода"));
        r.Supplier = q.str(QStringLiteral("Поставщик"));
        r.Contact = q.str(QStringLiteral("Контакт"));
        r.Kind = q.str(QStringLiteral("Расход"));
        r.Title = q.str(QStringLiteral("Наименование"));
        r.Comment = q.str(QStringLiteral("Комментарий"));
        r.Person = q.str(QStringLiteral("Ответственный"));
        r.Cost = q.money(QStringLiteral("Стоимость"));
        r.Paid = q.money(QStringLiteral("Оплачено"));
        r.PayType = q.integer(QStringLiteral("Расчет"));
        r.HasDeadline = q.boolean(QStringLiteral("СрокОпл"));
        r.Deadline = dateOf(q, QStringLiteral("СрокОплДата"));
        r.PaidMark = q.boolean(QStringLiteral("Опл"));
        r.PaidDate = dateOf(q, QStringLiteral("ОплДата"));
        r.VehicleID = q.integer(QStringLiteral("Авто_ID"));
        r.Make = q.str(QStringLiteral("Марка"));
        r.Number = q.str(QStringLiteral("Номер"));
        list.append(r);
    }
    return list;
}

// Reads one expense with its keys for editing, where rows gives names for display. An expense that
// is gone gives an empty optional.
std::optional<TransExpense> TransExpenseStore::Load(int id)
{
    db::Query q(m_ctx.db(), QStringLiteral("select * from ТрансРасход where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    TransExpense e;
    e.ID = q.integer(QStringLiteral("ID"));
    e.FirmID = q.integer(QStringLiteral("Фирма_ID"));
    e.Supplier = q.str(QStringLiteral("Поставщик"));
    e.Contact = q.str(QStringLiteral("Контакт"));
    e.KindID = q.integer(QStringLiteral("ТипЗатрат_ID"));
    // A vehicle key that is zero or otherwise below the storage's is read as the storage, since
    // Save refuses a key of zero or less.
    e.VehicleID = std::max(q.integer(QStringLiteral("Авто_ID")), kStorageVehicle);
    e.Title = q.str(QStringLiteral("Наименование"));
    e.Date = dateOf(q, QStringLiteral("ДатаРасхода"));
    e.Cost = q.money(QStringLiteral("Стоимость"));
    e.PayType = q.integer(QStringLiteral("Расчет"));
    e.HasDeadline = q.boolean(QStringLiteral("СрокОпл"));
    e.Deadline = dateOf(q, QStringLiteral("СрокОплДата"));
    e.Paid = q.money(QStringLiteral("Оплачено"));
    e.PaidMark = q.boolean(QStringLiteral("Опл"));
    e.PaidDate = dateOf(q, QStringLiteral("ОплДата"));
    e.Comment = q.str(QStringLiteral("Комментарий"));
    e.Person = q.str(QStringLiteral("Ответственный"));
    e.Note = q.str(QStringLiteral("Примечание"));
    // Without a quantity and a price the card shows one unit at the cost.
    const int count = q.integer(QStringLiteral("Количество"));
    const Money price = q.money(QStringLiteral("Цена"));
    // Both values must be there to be used. A cost of 900 with a quantity of 3 but no price is
    // shown as 1 at 900.
    if (count != 0 && price != Money()) {
        e.Quantity = count;
        e.Price = price;
    } else {
        e.Quantity = 1;
        e.Price = e.Cost;
    }
    return e;
}

// Checks rights, input and firm before the transaction is opened, so a refusal on these grounds
// touches no expense row. The record is changed along the way: trimmed texts, possibly the
// vehicle, and the key of a new expense.
Refusal TransExpenseStore::Save(TransExpense& e)
{
    const Rights& r = m_ctx.rights();
    // Kept in a variable because the insert fills e.ID, while the log and the notice still need to
    // know which case it was.
    const bool isNew = e.ID == 0;
    // Either right allows a new expense, but changing a stored one takes the right to edit.
    if (isNew ? !(r.ACCESS_OPERATION_TRANSEXPEN_NEW || r.ACCESS_OPERATION_TRANSEXPEN_EDIT)
              : !r.ACCESS_OPERATION_TRANSEXPEN_EDIT)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    // Trimmed before the checks, so a supplier or title of spaces alone counts as missing. The
    // checks stop at the first missing field, and one message is returned at a time.
    e.Supplier = e.Supplier.trimmed();
    e.Title = e.Title.trimmed();
    if (e.Supplier.isEmpty())
        return fillingRefusal(trans_expense_texts::NoSupplier);
    if (e.KindID <= 0)
        return fillingRefusal(trans_expense_texts::NoKind);
    if (e.Title.isEmpty())
        return fillingRefusal(trans_expense_texts::NoTitle);
    if (e.VehicleID <= 0)
        return fillingRefusal(trans_expense_texts::NoVehicle);
    // Only zero counts as missing. The cost is stored as given and not worked out here from
    // quantity and price.
    if (e.Cost == Money())
        return fillingRefusal(trans_expense_texts::NoCost);
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    const QList<qlonglong> scope = scopeFirms(m_ctx);
    // An empty scope means the user is not limited to certain firms; otherwise the expense's firm
    // must be among them.
    if (!scope.isEmpty() && !scope.contains(e.FirmID))
        return catalogue::AccessDenied();
    return catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db);
        // An update would match no row and pass unnoticed if the expense had been deleted
        // meanwhile.
        if (!isNew)
            if (const Refusal gone = catalogue::Gone(db, kTable, e.ID,
                                                     QStringLiteral("Транспортный расход <b>удален</b> другим пользователем.")))
                return gone;
        // A vehicle made inactive since the card was filled: the storage.
        if (e.VehicleID != kStorageVehicle) {
            // A deleted vehicle gives no row either and is replaced in the same way. The record
            // itself is changed, so the caller sees the storage afterwards. The storage skips this
            // query and need not be marked active.
            db::Query v(db, QStringLiteral("select ID from Авто where ID=:ID and Активно=:Да"));
            v.bind(QStringLiteral("ID"), e.VehicleID).bind(QStringLiteral("Да"), d.GetBool(true)).open();
            if (v.isEmpty())
                e.VehicleID = kStorageVehicle;
        }
        db::Query q(db);
        if (isNew) {
            q.add(QStringLiteral("insert into ТрансРасход (Фирма_ID, Поставщик, Контакт, ТипЗатрат_ID, Авто_ID, Наименование,"));
            q.add(QStringLiteral("ДатаРасхода, Стоимость, Расчет, СрокОпл, СрокОплДата, Оплачено, Опл, ОплДата, Комментарий,"));
            q.add(QStringLiteral("Ответственный, Примечание, Количество, Цена) values (:Фирма_ID, :Поставщик, :Контакт,"));
            q.add(QStringLiteral(":ТипЗатрат_ID, :Авто_ID, :Наименование, :ДатаРасхода, :Стоимость, :Расчет, :СрокОпл,"));
            q.add(QStringLiteral(":СрокОплДата, :Оплачено, :Опл, :ОплДата, :Комментарий, :Ответственный, :Примечание,"));
            q.add(QStringLiteral(":Количество, :Цена)"));
        } else {
            // Uses the same placeholder names as the insert, so one chain of binds serves both and
            // only the key is extra. A new column has to be added to the insert's two lists, to
            // this update and to the binds.
            q.add(QStringLiteral("update ТрансРасход set Фирма_ID=:Фирма_ID, Поставщик=:Поставщик, Контакт=:Контакт,"));
            q.add(QStringLiteral("ТипЗатрат_ID=:ТипЗатрат_ID, Авто_ID=:Авто_ID, Наименование=:Наименование,"));
            q.add(QStringLiteral("ДатаРасхода=:ДатаРасхода, Стоимость=:Стоимость, Расчет=:Расчет, СрокОпл=:СрокОпл,"));
            q.add(QStringLiteral("СрокОплДата=:СрокОплДата, Оплачено=:Оплачено, Опл=:Опл, ОплДата=:ОплДата,"));
            q.add(QStringLiteral("Комментарий=:Комментарий, Ответственный=:Ответственный, Примечание=:Примечание,"));
            q.add(QStringLiteral("Количество=:Количество, Цена=:Цена where ID=:ID"));
            q.bind(QStringLiteral("ID"), e.ID);
        }
        const QDate today = m_ctx.clock().now().date();
        // With the flag off a null is written even if the record still holds a date, so an old
        // deadline does not linger. With the flag on and no valid date, today is used.
        auto dateOrNull = [&](bool on, const QDate& day) {
            return on ? QVariant(expenseDay(day.isValid() ? day : today)) : QVariant();
        };
        q.bind(QStringLiteral("Фирма_ID"), e.FirmID)
            .bind(QStringLiteral("Поставщик"), e.Supplier)
            .bind(QStringLiteral("Контакт"), e.Contact)
            .bind(QStringLiteral("ТипЗатрат_ID"), e.KindID)
            .bind(QStringLiteral("Авто_ID"), e.VehicleID)
            .bind(QStringLiteral("Наименование"), e.Title)
            .bind(QStringLiteral("ДатаРасхода"), expenseDay(e.Date.isValid() ? e.Date : today))
            .bind(QStringLiteral("Стоимость"), e.Cost)
            .bind(QStringLiteral("Расчет"), e.PayType)
            .bind(QStringLiteral("СрокОпл"), d.GetBool(e.HasDeadline))
            .bind(QStringLiteral("СрокОплДата"), dateOrNull(e.HasDeadline, e.Deadline))
            .bind(QStringLiteral("Оплачено"), e.Paid)
            .bind(QStringLiteral("Опл"), d.GetBool(e.PaidMark))
            .bind(QStringLiteral("ОплДата"), dateOrNull(e.PaidMark, e.PaidDate))
            .bind(QStringLiteral("Комментарий"), e.Comment)
            .bind(QStringLiteral("Ответственный"), e.Person)
            .bind(QStringLiteral("Примечание"), e.Note)
            .bind(QStringLiteral("Количество"), e.Quantity)
            .bind(QStringLiteral("Цена"), e.Price);
        q.exec();
        if (isNew)
            e.ID = int(q.lastInsertId());
        m_ctx.SaveToLog((isNew ? QStringLiteral("Создание транспортного расхода ")
                               : QStringLiteral("Редактирование транспортного расхода ")) + e.Title);
        // Posted after the insert has filled e.ID, so the notice for a new expense carries its
        // real key.
        m_ctx.notices().post({kTable, e.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
        tr.commit();
        return {};
    });
}

// The title serves only the log text; the row is found by its key. A key that no longer exists
// deletes nothing and is not refused.
Refusal TransExpenseStore::Delete(int id, const QString& title)
{
    if (!m_ctx.rights().ACCESS_OPERATION_TRANSEXPEN_DEL)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    db::Query q(db, QStringLiteral("delete from ТрансРасход where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление транспортного расхода ") + title);
    m_ctx.notices().post({kTable, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

// Type 3 marks the transport kinds in the table shared with the office items. Archived kinds are
// not offered, yet rows still shows their names on older expenses, as its join does not test the
// mark.
QList<IdName> TransExpenseStore::Kinds()
{
    db::Database& db = m_ctx.db();
    db::Query q(db, QStringLiteral("select ID, Расход from Расходы where Активно=:Да and Тип=3 order by Расход"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    QList<IdName> l;
    for (; !q.eof(); q.next())
        l.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Расход"))});
    return l;
}

// The number follows the make in square brackets, so vehicles of the same make can be told apart.
QList<IdName> TransExpenseStore::Vehicles()
{
    db::Database& db = m_ctx.db();
    db::Query q(db, QStringLiteral("select ID, Марка, Номер from Авто where Активно=:Да and ID>1 order by Марка, Номер"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    QList<IdName> l;
    for (; !q.eof(); q.next())
        l.append({q.integer(QStringLiteral("ID")),
                  q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']'});
    return l;
}

// Distinct applies to the pair, so a supplier used with two contacts appears twice, once with
// each. Without a contact the supplier stands alone, and rows without a supplier are skipped.
QStringList TransExpenseStore::Suppliers()
{
    db::Query q(m_ctx.db(), QStringLiteral("select distinct Поставщик, Контакт from ТрансРасход order by Поставщик, Контакт"));
    q.open();
    QStringList l;
    for (; !q.eof(); q.next()) {
        const QString supplier = q.str(QStringLiteral("Поставщик"));
        const QString contact = q.str(QStringLiteral("Контакт"));
        if (!supplier.isEmpty())
            l << (contact.isEmpty() ? supplier : supplier + QStringLiteral(" — ") + contact);
    }
    return l;
}

// A column name cannot be bound as a value, so it is put into the text, at both places marked %1.
// Empty values are dropped while reading.
QStringList TransExpenseStore::distinct(const QString& column)
{
    // The column is one of the fixed names below, never outside text.
    db::Query q(m_ctx.db(), QStringLiteral("select distinct %1 from ТрансРасход order by %1").arg(column));
    q.open();
    QStringList l;
    for (; !q.eof(); q.next())
        if (const QString v = q.str(column); !v.isEmpty())
            l << v;
    return l;
}

// List compares titles for equality, so a text taken from here matches the expenses it came from
// when used in the filter.
QStringList TransExpenseStore::Titles()
{
    return distinct(QStringLiteral("Наименование"));
}

// The persons are plain texts gathered from stored expenses, so a name appears here once an
// expense with it is saved.
QStringList TransExpenseStore::Persons()
{
    return distinct(QStringLiteral("Ответственный"));
}

}  // namespace kv
