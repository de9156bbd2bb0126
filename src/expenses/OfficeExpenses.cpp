/*
 * Keeps office expense amounts at three levels: cost lines add up into a book entry, entries into
 * a month row, and the item queries read the month rows. The period queries first turn a year and
 * a period index into a half-open date range, and return zeros or an empty result when that fails.
 * Order and transport figures are counted from their own tables over the same range. The writes
 * check the user's rights, change a row inside a read-committed transaction, recount the sums
 * upward through ApplyLines and updateMonth, write the log and commit last. Entries refer to a
 * month row by its key, so MonthRow has to supply that key before an entry can be stored.
 */
#include "expenses/OfficeExpenses.h"

#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/Rights.h"

namespace kv {

namespace {

// Midnight of the day, the form in which days are written here and range bounds are built, so a
// stored day equals the lower bound of its own range.
QDateTime dayStart(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// The first and the day after the last day of a period, as [from, to).
bool periodRange(int year, int index, QDateTime* from, QDateTime* to)
{
    // The months of a period are consecutive, so the first one and their count are enough. Index
    // 14 in 2024 gives months 4, 5, 6, and so the range from 1 April to before 1 July 2024.
    const QList<int> months = OfficePeriodMonths(index);
    // On a refusal the two output values stay unset, so a caller has to return before it uses
    // them.
    if (months.isEmpty() || year < 1 || year > 9999)
        return false;
    // addMonths carries into the next year: December 2024 ends before 1 January 2025, with no
    // special case for the last month or quarter.
    const QDate first(year, months.first(), 1);
    *from = dayStart(first);
    *to = dayStart(first.addMonths(int(months.size())));
    return true;
}

// Either right is enough to change a stored entry or to work on cost lines. A new entry is
// stricter: SaveEntry asks for the right to add by itself.
bool mayWrite(AppContext& ctx)
{
    const Rights& r = ctx.rights();
    return r.ACCESS_OPERATION_EXPEN_NEW || r.ACCESS_OPERATION_EXPEN_EDIT;
}

// The table and the message are shared by SaveEntry and SaveLine, which both have to stop when the
// entry no longer exists.
const QString kBook = QStringLiteral("РасходКнига");
const QString kEntryGone = QStringLiteral("Расход <b>удален</b> другим пользователем.");

// A refusal for missing input under one common title; the text is HTML.
Refusal filling(const QString& html)
{
    return {QStringLiteral("Ошибка заполнения"), html};
}

}  // namespace

// The position of a name is its period index, so the order here must match OfficePeriodMonths:
// twelve months, the year, then the quarters. The list is built on the first call and lives as
// long as the program, which makes the returned reference safe to keep.
const QStringList& OfficePeriodNames()
{
    static const QStringList names = {
        QStringLiteral("Январь"),   QStringLiteral("Февраль"),   QStringLiteral("Март"),      QStringLiteral("Апрель"),
        QStringLiteral("Май"),      QStringLiteral("Июнь"),      QStringLiteral("Июль"),      QStringLiteral("Август"),
        QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"),   QStringLiteral("Ноябрь"),    QStringLiteral("Декабрь"),
        QStringLiteral("— ГОД —"),  QStringLiteral("1 квартал"), QStringLiteral("2 квартал"), QStringLiteral("3 квартал"),
        QStringLiteral("4 квартал")};
    return names;
}

// Splits the index into months, the year and quarters. periodRange takes the first value and the
// count of the result, so the months must stay ascending and without gaps.
QList<int> OfficePeriodMonths(int index)
{
    if (index >= 0 && index < 12)
        return {index + 1};
    if (index == kPeriodYear)
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    if (index > kPeriodYear && index <= kPeriodYear + 4) {
        // Index 13 gives (13 - 12 - 1) * 3 + 1 = 1, January to March; index 16 gives 10, October
        // to December.
        const int first = (index - kPeriodYear - 1) * 3 + 1;
        return {first, first + 1, first + 2};
    }
    // Negative indexes and those above 16 end here; periodRange treats the empty list as a
    // refusal.
    return {};
}

// Type 2 picks the office items; the same table also holds the kinds of transport expenses, which
// have type 3.
QList<OfficeItem> OfficeExpenseStore::Items(bool archived)
{
    db::Database& db = m_ctx.db();
    db::Query q(db);
    q.add(QStringLiteral("select ID, Расход from Расходы where Тип=2"));
    // With archived set the condition is left out altogether, so active and archived items come
    // mixed in one list by name.
    if (!archived) {
        q.add(QStringLiteral("and Активно=:Да"));
        q.bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    }
    q.add(QStringLiteral("order by Расход"));
    q.open();
    QList<OfficeItem> l;
    for (; !q.eof(); q.next())
        l.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Расход"))});
    return l;
}

// Lets the database add up the month rows in the range, so a month, a quarter and a year take the
// same single query.
Money OfficeExpenseStore::ItemAmount(int itemId, int firmId, int year, int index)
{
    QDateTime from, to;
    if (!periodRange(year, index, &from, &to))
        return {};
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select sum(Расходные) as Расходные from Расходные_М"));
    // MonthRow dates its rows on the first day of the month. The lower bound therefore includes
    // the first month's row, and the strict upper bound keeps out the row of the month after the
    // period.
    q.add(QStringLiteral("where Расход_ID=:Расход and МесГод>=:С and МесГод<:До and Фир_ID=:Фирма"));
    q.bind(QStringLiteral("Расход"), itemId).bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to);
    q.bind(QStringLiteral("Фирма"), firmId).open();
    // A sum without grouping gives one row even when nothing matched; the test covers a result
    // with no row at all.
    return q.isEmpty() ? Money() : q.money(QStringLiteral("Расходные"));
}

// Starts from twelve zero amounts and adds the rows into them, so the caller gets twelve values
// even for an item without rows or a year out of range.
QList<Money> OfficeExpenseStore::ItemMonths(int itemId, int firmId, int year)
{
    QList<Money> months(12);
    QDateTime from, to;
    if (!periodRange(year, kPeriodYear, &from, &to))
        return months;
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select МесГод, Расходные from Расходные_М"));
    q.add(QStringLiteral("where Расход_ID=:Расход and МесГод>=:С and МесГод<:До and Фир_ID=:Фирма"));
    q.bind(QStringLiteral("Расход"), itemId).bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to);
    q.bind(QStringLiteral("Фирма"), firmId).open();
    for (; !q.eof(); q.next()) {
        // The month number is the place in the list plus one: a March row goes to index 2. Two
        // rows of the same month are added together rather than one replacing the other.
        const int m = q.dateTime(QStringLiteral("МесГод")).date().month();
        // An invalid date has month 0, which would index before the start of the list.
        if (m >= 1 && m <= 12)
            months[m - 1] += q.money(QStringLiteral("Расходные"));
    }
    return months;
}

// One grouped query replaces a call of ItemAmount for each item. A missing key means no rows in
// the period, so a caller should read it as zero.
QHash<int, Money> OfficeExpenseStore::ItemAmounts(int firmId, int year, int index)
{
    QHash<int, Money> amounts;
    QDateTime from, to;
    if (!periodRange(year, index, &from, &to))
        return amounts;
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select Расход_ID, sum(Расходные) as Расходные from Расходные_М"));
    q.add(QStringLiteral("where МесГод>=:С and МесГод<:До and Фир_ID=:Фирма group by Расход_ID"));
    q.bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to).bind(QStringLiteral("Фирма"), firmId);
    for (q.open(); !q.eof(); q.next())
        amounts.insert(q.integer(QStringLiteral("Расход_ID")), q.money(QStringLiteral("Расходные")));
    return amounts;
}

// Works as ItemMonths does, but in one pass over the rows of the firm's year, sorting them by item
// into separate lists of twelve.
QHash<int, QList<Money>> OfficeExpenseStore::ItemsMonths(int firmId, int year)
{
    QHash<int, QList<Money>> items;
    QDateTime from, to;
    if (!periodRange(year, kPeriodYear, &from, &to))
        return items;
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select Расход_ID, МесГод, Расходные from Расходные_М"));
    q.add(QStringLiteral("where МесГод>=:С and МесГод<:До and Фир_ID=:Фирма"));
    q.bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to).bind(QStringLiteral("Фирма"), firmId);
    for (q.open(); !q.eof(); q.next()) {
        const int m = q.dateTime(QStringLiteral("МесГод")).date().month();
        // Skipped before the hash is touched, so a row without a usable month does not create an
        // item.
        if (m < 1 || m > 12)
            continue;
        // The subscript creates an empty list at the first row of an item; it must be widened to
        // twelve before a month is addressed. The reference is used only within this pass of the
        // loop, since a later insertion into the hash may move the lists.
        QList<Money>& months = items[q.integer(QStringLiteral("Расход_ID"))];
        if (months.isEmpty())
            months = QList<Money>(12);
        months[m - 1] += q.money(QStringLiteral("Расходные"));
    }
    return items;
}

// Transport expenses have no month rows, so the single expenses are read and added by the month of
// their date. The cost is counted, not the amount paid so far.
QList<Money> OfficeExpenseStore::TransportMonths(int firmId, int year)
{
    QList<Money> months(12);
    QDateTime from, to;
    if (!periodRange(year, kPeriodYear, &from, &to))
        return months;
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select ДатаРасхода, Стоимость from ТрансРасход"));
    q.add(QStringLiteral("where ДатаРасхода>=:С and ДатаРасхода<:До and Фирма_ID=:Фирма"));
    q.bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to).bind(QStringLiteral("Фирма"), firmId);
    for (q.open(); !q.eof(); q.next()) {
        const int m = q.dateTime(QStringLiteral("ДатаРасхода")).date().month();
        if (m >= 1 && m <= 12)
            months[m - 1] += q.money(QStringLiteral("Стоимость"));
    }
    return months;
}

// Gathers the figures with separate queries because each sum can have its own paid mark and its
// own firm column. The two options decide which of these conditions apply.
OrderFigures OfficeExpenseStore::Orders(int firmId, int year, int index, const OfficeOptions& o)
{
    OrderFigures f;
    QDateTime from, to;
    if (!periodRange(year, index, &from, &to))
        return f;
    db::Database& db = m_ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    // Builds and opens one query over orders joined to their payments. An empty paidColumn means
    // no paid condition, and workerFirm chooses which of the two firm columns is compared.
    auto run = [&](const QString& what, const QString& paidColumn, bool workerFirm) {
        db::Query q(db);
        q.add(QStringLiteral("select ") + what + QStringLiteral(" as V from Заказы, Оплата"));
        // The join leaves out orders without a payment row, and the first condition those without
        // a client.
        q.add(QStringLiteral("where Клиент_ID>0 and Оплата.Заказ_ID=Заказы.ID"));
        q.add(QStringLiteral("and НачалоЗаказа>=:С and НачалоЗаказа<:До"));
        // Each sum is tested by its own mark. An order paid by the client but not yet to the
        // worker adds to the total and not to the worker's sum.
        if (o.orderPay && !paidColumn.isEmpty()) {
            q.add(QStringLiteral("and ") + paidColumn + QStringLiteral("=:Да"));
            q.bind(QStringLiteral("Да"), yes);
        }
        q.add(workerFirm ? QStringLiteral("and ФирмаИсп_ID=:Фирма") : QStringLiteral("and Фирма_ID=:Фирма"));
        q.bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to).bind(QStringLiteral("Фирма"), firmId).open();
        return q;
    };
    {
        // The count passes no paid column, so it covers unpaid orders even when the sums are
        // limited to paid ones.
        db::Query q = run(QStringLiteral("Count(*)"), {}, false);
        f.orders = q.isEmpty() ? 0 : q.integer(QStringLiteral("V"));
    }
    auto money = [&](const QString& what, const QString& paidColumn, bool workerFirm) {
        db::Query q = run(what, paidColumn, workerFirm);
        return q.isEmpty() ? Money() : q.money(QStringLiteral("V"));
    };
    f.total = money(QStringLiteral("sum(Сумма)"), QStringLiteral("ОплатаКлиента"), false);
    // With the option on, the worker's sum is taken over orders whose worker firm is this one,
    // which can be a different set of orders from the one behind the total.
    f.worker = money(QStringLiteral("sum(СуммаИсполнителю)"), QStringLiteral("ОплатаИсполнителю"), o.useWorkerFirm);
    f.disp = money(QStringLiteral("sum(СуммаДиспетчеру)"), QStringLiteral("ОплатаДиспетчеру"), false);
    f.bonus = money(QStringLiteral("sum(BonusSum)"), QStringLiteral("BonusPayment"), false);
    // When the worker's sum follows another firm column, the profit stored with the orders no
    // longer fits it, so the profit is derived from the figures above: 1000 - 600 - 50 - 20 gives
    // 330. Otherwise the stored profits are added up, limited by the client's paid mark.
    if (o.useWorkerFirm)
        f.profit = f.total - f.worker - f.disp - f.bonus;
    else
        f.profit = money(QStringLiteral("sum(СуммаПрибыли)"), QStringLiteral("ОплатаКлиента"), false);
    return f;
}

// The total of a period from the same rows and conditions as TransportMonths, added by the
// database instead of month by month.
Money OfficeExpenseStore::Transport(int firmId, int year, int index)
{
    QDateTime from, to;
    if (!periodRange(year, index, &from, &to))
        return {};
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select sum(Стоимость) as TotalR from ТрансРасход"));
    q.add(QStringLiteral("where ДатаРасхода>=:С and ДатаРасхода<:До and Фирма_ID=:Фирма"));
    q.bind(QStringLiteral("С"), from).bind(QStringLiteral("До"), to).bind(QStringLiteral("Фирма"), firmId).open();
    return q.isEmpty() ? Money() : q.money(QStringLiteral("TotalR"));
}

// Finds or creates the row inside one transaction, so the key it returns belongs to a committed
// row.
int OfficeExpenseStore::MonthRow(int itemId, int firmId, int year, int month)
{
    // Zero stands for no row here, and a caller must not store entries under it.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return 0;
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QDate first(year, month, 1);
    // Should several rows match, the lowest key wins, so repeated calls settle on the same row.
    auto find = [&] {
        db::Query q(db);
        q.add(QStringLiteral("select ID from Расходные_М where Расход_ID=:Расход"));
        q.add(QStringLiteral("and МесГод>=:С and МесГод<:До and Фир_ID=:Фирма order by ID"));
        q.bind(QStringLiteral("Расход"), itemId).bind(QStringLiteral("С"), dayStart(first));
        q.bind(QStringLiteral("До"), dayStart(first.addMonths(1))).bind(QStringLiteral("Фирма"), firmId).open();
        return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
    };
    // Looked up with the item locked and read as committed: a book of the
    // month opened on another workstation at the same time is waited for,
    // and its row is found rather than made a second time (the entries of
    // a second row would never show in the book).
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    // The item is locked because the month row may not exist yet and so could not be locked
    // itself. Two calls for the same item then pass one after the other, even for different months
    // or firms.
    db::Query lock(db, QStringLiteral("select ID from Расходы where ID=:ID") + db.dialect().forUpdate());
    lock.bind(QStringLiteral("ID"), itemId).open();
    int id = find();
    if (id == 0) {
        // The amount is left out of the insert; updateMonth writes it once an entry is stored.
        db::Query ins(db, QStringLiteral("insert into Расходные_М (МесГод, Расход_ID, Фир_ID) values (:МесГод, :Расход_ID, :Фир_ID)"));
        ins.bind(QStringLiteral("МесГод"), dayStart(first)).bind(QStringLiteral("Расход_ID"), itemId);
        ins.bind(QStringLiteral("Фир_ID"), firmId).exec();
        id = int(ins.lastInsertId());
    }
    // Committed when the row was merely found too, which ends the lock on the item.
    tr.commit();
    return id;
}

// Reads the amount as last written by updateMonth, without recounting the entries; an unknown key
// gives zero.
Money OfficeExpenseStore::MonthAmount(int monthId)
{
    db::Query q(m_ctx.db(), QStringLiteral("select Расходные from Расходные_М where ID=:ID"));
    q.bind(QStringLiteral("ID"), monthId).open();
    return q.isEmpty() ? Money() : q.money(QStringLiteral("Расходные"));
}

// Sorted by day and then by key, so entries of the same day keep a stable order.
QList<BookEntry> OfficeExpenseStore::Entries(int monthId)
{
    db::Query q(m_ctx.db(), QStringLiteral("select * from РасходКнига where М_ID=:М order by ДатаРасхода, ID"));
    q.bind(QStringLiteral("М"), monthId).open();
    QList<BookEntry> l;
    for (; !q.eof(); q.next()) {
        BookEntry e;
        e.ID = q.integer(QStringLiteral("ID"));
        e.MonthID = monthId;
        e.Date = q.dateTime(QStringLiteral("ДатаРасхода")).date();
        e.Sum = q.money(QStringLiteral("СуммаРасхода"));
        e.Description = q.str(QStringLiteral("ОписаниеРасхода"));
        l.append(e);
    }
    return l;
}

// Selects the row for the sake of the lock, so the result is not read. The locking words come from
// the dialect, since databases differ in them.
void OfficeExpenseStore::lockEntry(int entryId)
{
    db::Database& db = m_ctx.db();
    db::Query lock(db, QStringLiteral("select ID from РасходКнига where ID=:ID") + db.dialect().forUpdate());
    lock.bind(QStringLiteral("ID"), entryId).open();
}

void OfficeExpenseStore::updateMonth(int monthId)
{
    db::Database& db = m_ctx.db();
    // Counted with the month row locked: an entry stored in the month on
    // another workstation at the same time is waited for and counted (each
    // would count only its own, and the later sum would stand).
    db::Query lock(db, QStringLiteral("select ID from Расходные_М where ID=:ID") + db.dialect().forUpdate());
    lock.bind(QStringLiteral("ID"), monthId).open();
    // Recounted from the entries instead of adding a difference, so an amount that had drifted is
    // put right as well: entries of 100, 250 and 50 give 400 whatever stood before.
    db::Query s(db, QStringLiteral("select sum(СуммаРасхода) as СуммаРасхода from РасходКнига where М_ID=:М"));
    s.bind(QStringLiteral("М"), monthId).open();
    const Money sum = s.isEmpty() ? Money() : s.money(QStringLiteral("СуммаРасхода"));
    db::Query u(db, QStringLiteral("update Расходные_М set Расходные=:Расходные where ID=:ID"));
    u.bind(QStringLiteral("Расходные"), sum).bind(QStringLiteral("ID"), monthId).exec();
    // The notice carries the month row's key, also when the change began at a cost line.
    m_ctx.notices().post({QStringLiteral("Расходные_М"), monthId, Change::Kind::Changed});
}

// Stores the entry, lets its cost lines override the sum, and then recounts the month, in that
// order, because the month adds up the sums as they stand in the table.
Refusal OfficeExpenseStore::SaveEntry(BookEntry& e, bool closing, const QString& actionName)
{
    const Rights& r = m_ctx.rights();
    // Remembered here because the insert fills e.ID, after which the log text could no longer tell
    // a new entry from a changed one.
    const bool isNew = e.ID == 0;
    if (isNew ? !r.ACCESS_OPERATION_EXPEN_NEW : !mayWrite(m_ctx))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    // A store that is not closing accepts a zero sum, so an entry can get the key that its cost
    // lines need before its amount is known.
    if (closing && e.Sum == Money())
        return filling(QStringLiteral("Отсутствует <b>сумма расхода</b>."));
    db::Database& db = m_ctx.db();
    return catalogue::StoreText([&]() -> Refusal {
        // Read as committed: the month amount is counted with its row locked.
        db::Transaction tr(db, db::Isolation::ReadCommitted);
        // An update of a row that is gone would change nothing and report no error, so its
        // existence is checked first.
        if (!isNew)
            if (const Refusal gone = catalogue::Gone(db, kBook, e.ID, kEntryGone))
                return gone;
        db::Query q(db);
        if (isNew) {
            q.add(QStringLiteral("insert into РасходКнига (М_ID, ДатаРасхода, СуммаРасхода, ОписаниеРасхода)"));
            q.add(QStringLiteral("values (:М_ID, :ДатаРасхода, :СуммаРасхода, :ОписаниеРасхода)"));
            // The month is bound only for an insert; changing e.MonthID does not move a stored
            // entry to another month.
            q.bind(QStringLiteral("М_ID"), e.MonthID);
        } else {
            q.add(QStringLiteral("update РасходКнига set ДатаРасхода=:ДатаРасхода, СуммаРасхода=:СуммаРасхода,"));
            q.add(QStringLiteral("ОписаниеРасхода=:ОписаниеРасхода where ID=:ID"));
            q.bind(QStringLiteral("ID"), e.ID);
        }
        // An entry without a valid date gets today's, and e.Date takes it over below.
        const QDate day = e.Date.isValid() ? e.Date : m_ctx.clock().now().date();
        q.bind(QStringLiteral("ДатаРасхода"), dayStart(day))
            .bind(QStringLiteral("СуммаРасхода"), e.Sum)
            .bind(QStringLiteral("ОписаниеРасхода"), e.Description);
        q.exec();
        if (isNew) {
            // A new entry cannot have lines yet, as they refer to its key; so only a stored one
            // goes on to ApplyLines. An entry typed as 500 with lines of 120 and 300 ends up as
            // 420.
            e.ID = int(q.lastInsertId());
        } else if (const Money lines = ApplyLines(e.ID); lines != Money()) {
            // Cost lines summing to other than zero make the sum, as they
            // stand now: the card shows them as it read them, and a line
            // changed elsewhere since is not undone.
            e.Sum = lines;
        }
        e.Date = day;
        // Needed even after ApplyLines, which leaves the month alone when the lines sum to zero.
        // When it did recount the month, this gives the same amount again.
        updateMonth(e.MonthID);
        m_ctx.SaveToLog((isNew ? QStringLiteral("Добавление расхода ") : QStringLiteral("Редактирование расхода ")) + actionName);
        tr.commit();
        return {};
    });
}

// Deleting has its own right, apart from those for adding and editing. An entry already deleted
// elsewhere is no refusal: the delete finds nothing and the month is still recounted.
Refusal OfficeExpenseStore::DeleteEntry(const BookEntry& e, const QString& actionName)
{
    if (!m_ctx.rights().ACCESS_OPERATION_EXPEN_DEL)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    db::Query q(db, QStringLiteral("delete from РасходКнига where ID=:ID"));
    q.bind(QStringLiteral("ID"), e.ID).exec();
    // The month comes from the caller's entry, because the deleted row can no longer be asked for
    // it.
    updateMonth(e.MonthID);
    m_ctx.SaveToLog(QStringLiteral("Удаление расхода ") + actionName);
    tr.commit();
    return {};
}

// The lines in key order; EntryID is filled from the argument.
QList<CostLine> OfficeExpenseStore::Lines(int entryId)
{
    db::Query q(m_ctx.db(), QStringLiteral("select * from Затраты where Расход_ID=:Р order by ID"));
    q.bind(QStringLiteral("Р"), entryId).open();
    QList<CostLine> l;
    for (; !q.eof(); q.next()) {
        CostLine c;
        c.ID = q.integer(QStringLiteral("ID"));
        c.EntryID = entryId;
        c.Name = q.str(QStringLiteral("Название"));
        c.Price = q.money(QStringLiteral("Цена"));
        c.Comment = q.str(QStringLiteral("Описание"));
        l.append(c);
    }
    return l;
}

// Carries the sum of the lines to the entry and on to its month. SaveEntry, SaveLine and
// DeleteLine call it while a transaction of their own is open, so it locks and writes along with
// their change.
Money OfficeExpenseStore::ApplyLines(int entryId)
{
    db::Database& db = m_ctx.db();
    // Run twice: first without a lock to see whether there is anything to write, then again under
    // the lock for the value that is stored.
    auto lines = [&] {
        db::Query s(db, QStringLiteral("select sum(Цена) as Цена from Затраты where Расход_ID=:Р"));
        s.bind(QStringLiteral("Р"), entryId).open();
        return s.isEmpty() ? Money() : s.money(QStringLiteral("Цена"));
    };
    // An entry whose lines make no sum is only read.
    if (lines() == Money())
        return Money();
    // Counted again with the entry locked: a line stored or deleted on
    // another workstation at the same time is waited for and counted (each
    // counted without the other's, and the later sum stood).
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    lockEntry(entryId);
    const Money total = lines();
    // The lines may have changed between the two counts. A zero now leaves the entry's sum as it
    // is, as it does for an entry without lines or with lines of 100 and -100.
    if (total == Money()) {
        tr.commit();
        return total;
    }
    db::Query u(db, QStringLiteral("update РасходКнига set СуммаРасхода=:СуммаРасхода where ID=:ID"));
    u.bind(QStringLiteral("СуммаРасхода"), total).bind(QStringLiteral("ID"), entryId).exec();
    // Callers pass only the entry's key, so the month to recount is read from the entry itself.
    db::Query m(db, QStringLiteral("select М_ID from РасходКнига where ID=:ID"));
    m.bind(QStringLiteral("ID"), entryId).open();
    if (!m.isEmpty())
        updateMonth(m.integer(QStringLiteral("М_ID")));
    tr.commit();
    return total;
}

// Stores one cost line and passes the new sum upward within the same transaction, so line, entry
// and month change together.
Refusal OfficeExpenseStore::SaveLine(CostLine& l, const QString& expenName)
{
    if (!mayWrite(m_ctx))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    // Trimmed in the caller's line too; a name made of spaces then counts as missing.
    l.Name = l.Name.trimmed();
    if (l.Name.isEmpty())
        return filling(QStringLiteral("Отсутствует <b>наименование</b>."));
    // Only zero is refused; a negative price passes and lowers the sum.
    if (l.Price == Money())
        return filling(QStringLiteral("Отсутствует <b>цена</b>."));
    db::Database& db = m_ctx.db();
    return catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db, db::Isolation::ReadCommitted);
        const bool isNew = l.ID == 0;
        // Neither a line of an entry deleted elsewhere nor one deleted itself.
        if (const Refusal gone = catalogue::Gone(db, kBook, l.EntryID, kEntryGone))
            return gone;
        // The line is checked apart from its entry, since it can be deleted while the entry
        // remains.
        if (!isNew)
            if (const Refusal gone = catalogue::Gone(db, QStringLiteral("Затраты"), l.ID,
                                                     QStringLiteral("Затрата <b>удалена</b> другим пользователем.")))
                return gone;
        db::Query q(db);
        if (isNew) {
            q.add(QStringLiteral("insert into Затраты (Расход_ID, Название, Цена, Описание)"));
            q.add(QStringLiteral("values (:Расход_ID, :Название, :Цена, :Описание)"));
            // Bound only for an insert, so an update does not move a line to another entry.
            q.bind(QStringLiteral("Расход_ID"), l.EntryID);
        } else {
            q.add(QStringLiteral("update Затраты set Название=:Название, Цена=:Цена, Описание=:Описание where ID=:ID"));
            q.bind(QStringLiteral("ID"), l.ID);
        }
        q.bind(QStringLiteral("Название"), l.Name).bind(QStringLiteral("Цена"), l.Price).bind(QStringLiteral("Описание"), l.Comment);
        q.exec();
        if (isNew)
            l.ID = int(q.lastInsertId());
        // Must follow the write, because it counts the lines from the table.
        ApplyLines(l.EntryID);
        m_ctx.SaveToLog((isNew ? QStringLiteral("Добавление затраты по расходу ")
                               : QStringLiteral("Редактирование затраты по расходу ")) + expenName);
        tr.commit();
        return {};
    });
}

Refusal OfficeExpenseStore::DeleteLine(const CostLine& l, const QString& expenName)
{
    if (!mayWrite(m_ctx))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    // The entry first, as a line stored takes it: the two wait for each
    // other in one order.
    lockEntry(l.EntryID);
    db::Query q(db, QStringLiteral("delete from Затраты where ID=:ID"));
    q.bind(QStringLiteral("ID"), l.ID).exec();
    // With lines of 120 and 300, deleting the second leaves the entry at 120. Deleting the last
    // line makes the sum zero, and the entry then keeps the 120 it had.
    ApplyLines(l.EntryID);
    m_ctx.SaveToLog(QStringLiteral("Удаление детализации затрат ") + expenName);
    tr.commit();
    return {};
}

}  // namespace kv
