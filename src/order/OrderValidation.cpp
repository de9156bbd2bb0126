/*
 * Decides whether an edited order or preorder may be saved, and resolves the names typed in it to
 * database IDs on the way. CheckOrder walks through numbered steps and returns at the first one
 * that fails, with the step number and the IDs found so far; a full pass sets the passed flag.
 * Questions and refusals go through UserMessages, and a "no" often empties the offending fields in
 * the caller's record, so the record can change even when nothing is saved. The steps depend on
 * their order: the firm and the client come before contracts, the vehicle type before the tariff,
 * the performer before its contact. The checks of contracts, documents, debts and the order number
 * can also be called on their own, with the same helpers behind them.
 */
#include "order/OrderValidation.h"

#include "order/OrderLookups.h"
#include "order/OrderOwnRate.h"
#include "order/OrderPayments.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <cstdlib>
#include <optional>

namespace kv {

using db::Query;
using orderdb::FindByName;
using orderdb::NameOf;
using orderdb::FindID;

namespace {

// Shared title of the refusals in steps 1 to 6, which concern what was typed and need no query.
const QString kFillError = QStringLiteral("Ошибка заполнения");

QString dayText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("dd.MM.yyyy"));
}

// An amount in a debt message, as a number is written to text: no decimals
// for whole amounts, otherwise as many as it has.
QString debtText(Money m)
{
    // One trailing zero at most is dropped, and only when there is a decimal comma: 1500,50
    // becomes 1500,5, while 1500 has no comma and keeps its zeros.
    QString t = MoneyToStr(m);
    if (t.contains(u',') && t.endsWith(u'0'))
        t.chop(1);
    return t;
}

QString withCurrency(Money m, const OrderOptions& o)
{
    // With no currency set, the amount stands alone rather than with a trailing space.
    const QString c = o.Currency.trimmed();
    return c.isEmpty() ? debtText(m) : debtText(m) + u' ' + c;
}

// "Марка [Номер]": the make and the plate; false when there is no bracket.
bool splitVehicle(QString text, QString* make, QString* plate)
{
    // A trailer label may carry a leading slash, which is not part of the make. For "/ Schmitz [AB
    // 12]" the slash and space go first, then the make is "Schmitz" and the plate "AB 12".
    text = text.trimmed();
    if (text.startsWith(QStringLiteral("/ ")))
        text = text.mid(2);
    else if (text.startsWith(u'/'))
        text = text.mid(1);
    // The first opening bracket and the last closing one delimit the plate, so brackets inside the
    // plate survive. When the closing bracket is missing, everything after the opening one is the
    // plate.
    const qsizetype open = text.indexOf(u'[');
    if (open < 0) {
        *make = text.trimmed();
        // The whole text becomes the make and the plate is emptied. findVehicle ignores the false
        // result and searches with that empty plate.
        plate->clear();
        return false;
    }
    *make = text.left(open).trimmed();
    QString p = text.mid(open + 1);
    const qsizetype close = p.lastIndexOf(u']');
    if (close >= 0)
        p = p.left(close);
    *plate = p.trimmed();
    return true;
}

// Used when a client is refused. It empties the caller's record, so the contact and the payment
// condition, which belong to the client, go together with the name.
void clearClient(OrderRecord& r)
{
    r.ClientName.clear();
    r.ClientCardPayCond.clear();
    r.ClientFaceCombo.clear();
}

// The agent, vehicle and driver were chosen for this performer, so they are emptied with the name
// and cannot stay behind for the next one.
void clearWorker(OrderRecord& r)
{
    r.WorkerName.clear();
    r.WorkerCardPayCond.clear();
    r.AgentCombo.clear();
    r.AutoCombo.clear();
    r.DriverCombo.clear();
}

// The overlap of a stored period [begin, end] with [S, E], in the four
// comparisons the journal's users know from the busy table.
QString overlapLines(const QString& begin, const QString& end)
{
    // The terms cover, in turn, a stored period that contains S, one that contains E, one that
    // starts inside [S, E] and one that encloses it. Both ends are inclusive: a stored 10:00 to
    // 12:00 overlaps a new 12:00 to 14:00 through the first term. The caller has to bind :S and
    // :E.
    return QStringLiteral("((%1<=:S and %2>=:S) or (%1<=:E and %2>=:E) or (%1>=:S and %2<=:E) or (%1<=:S and %2>=:E))")
        .arg(begin, end);
}

// The contract of a counterparty with the own firm, of the kind (1 when 0).
// Asks when it ended before today; false on "Нет".
bool checkContract(AppContext& ctx, const QString& table, const QString& partyColumn, int partyId, int firmId,
                   int kind, const QString& who, UserMessages& d)
{
    // Of several matching contracts the one with the lowest ID is judged. No contract at all, or
    // one without an expiry date, passes without a question, so this check does not require a
    // contract to exist.
    Query q(ctx.db());
    q.add(QStringLiteral("select Договор, ДатаДоговора, Expiration from %1 where %2=:P").arg(table, partyColumn));
    q.add(QStringLiteral("and Фирма_ID=:F and Тип=:T order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("P"), partyId).bind(QStringLiteral("F"), firmId).bind(QStringLiteral("T"), kind > 0 ? kind : 1);
    q.open();
    if (q.eof() || q.isNull(QStringLiteral("Expiration")))
        return true;
    // The expiry day itself still counts as valid: a contract that expires on 10 May passes on 10
    // May and raises the question from 11 May.
    const QDateTime expiration = q.dateTime(QStringLiteral("Expiration"));
    if (!expiration.isValid() || ctx.clock().today() <= expiration.date())
        return true;
    const QString text = QStringLiteral("Договор с %1 <b>№ ").arg(who) + q.str(QStringLiteral("Договор")) + QStringLiteral("</b>")
        + QStringLiteral(" от <b>") + dayText(q.dateTime(QStringLiteral("ДатаДоговора"))) + QStringLiteral("</b><br>")
        + QStringLiteral("<b>окончил свое действие ") + dayText(expiration) + QStringLiteral("</b>.<br>")
        + QStringLiteral("— Продолжить сохранение заказа?");
    // The user's answer is the result, so an expired contract is a warning that can be overridden.
    // Emptying the refused party's fields is left to the caller.
    return d.AskQuestion(QStringLiteral("Истек договор"), text);
}

// One dated document to test: the column that holds its date, the title of the question and the
// first line of its text. The titles and lines are UTF-8 and need fromUtf8; the column names are
// plain Latin.
struct DocKindCheck {
    const char* column;
    const char* title;
    const char* line1;
};

// The expiry questions of one vehicle, trailer or driver by its ID.
bool checkDocExpiryOf(AppContext& ctx, OrderRecord& r, int kind, int id, UserMessages& d)
{
    // An ID of zero (nothing found) or the placeholder has no papers to check. Callers rely on
    // this and pass the ID on without testing it first.
    if (id <= kPlaceholderID)
        return true;
    static const DocKindCheck san = {"San", "Санитарная обработка",
                                     "<b>Истек срок действия</b> санитарной обработки транспортного средства:<br>"};
    static const DocKindCheck sanTrailer = {"San", "Санитарная обработка",
                                            "<b>Истек срок действия</b> санитарной обработки прицепа:<br>"};
    static const DocKindCheck med = {"Med", "Медицинская книжка",
                                     "<b>Истек срок действия</b> медицинской книжки водителя:<br>"};
    static const DocKindCheck dopog = {"DOPOGDate", "ДОПОГ",
                                       "<b>Истек срок действия</b> дорожной перевозки опасных грузов:<br>"};
    QString table;
    QString entry;
    QString question;
    const DocKindCheck* first = nullptr;
    // Kind 1 is a vehicle, 2 a trailer, and every other value is taken as a driver. The choice
    // sets the table, the text shown and the first document tested; the DOPOG date is read for all
    // three.
    switch (kind) {
    case 1:
        table = QStringLiteral("Авто");
        entry = r.AutoCombo;
        question = QStringLiteral("<b>Разрешить</b> выбор данного автомобиля?");
        first = &san;
        break;
    case 2:
        table = QStringLiteral("Прицепы");
        entry = r.TrailerLabel;
        // The slash that leads a trailer label is dropped only from the text shown; the record
        // keeps it.
        if (entry.startsWith(QStringLiteral("/ ")))
            entry = entry.mid(2);
        question = QStringLiteral("<b>Разрешить</b> выбор данного прицепа?");
        first = &sanTrailer;
        break;
    default:
        table = QStringLiteral("Водители");
        entry = r.DriverCombo;
        question = QStringLiteral("<b>Разрешить</b> выбор данного водителя?");
        first = &med;
        break;
    }
    Query q(ctx.db(), QStringLiteral("select %1, DOPOGDate from %2 where ID=:ID").arg(QLatin1String(first->column), table));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return true;
    // Papers are measured against the last day of the order, not against today, so a document that
    // is valid now can still raise the question for a later trip.
    const QDate lastDay = r.End.date();
    // Up to two questions can follow each other, the document of this kind first and DOPOG second;
    // one "no" ends the check.
    for (const DocKindCheck* c : {first, &dopog}) {
        const QDateTime until = q.dateTime(QLatin1String(c->column));
        // A missing date is not treated as expired. A present one must lie after the last day: for
        // an order that ends on 10 May, a document valid until 10 May is asked about and one valid
        // until 11 May is not.
        if (!until.isValid() || until.date() > lastDay)
            continue;
        const QString text = QString::fromUtf8(c->line1) + QStringLiteral("<b>") + entry.toHtmlEscaped()
            + QStringLiteral("</b><br>") + question;
        if (!d.AskQuestion(QString::fromUtf8(c->title), text)) {
            // Refusing a vehicle takes the driver out with it, while refusing a trailer or a
            // driver empties that field alone. The false result then stops the save in CheckOrder.
            if (kind == 1) {
                r.AutoCombo.clear();
                r.DriverCombo.clear();
            } else if (kind == 2) {
                r.TrailerLabel.clear();
            } else {
                r.DriverCombo.clear();
            }
            return false;
        }
    }
    return true;
}

// Turns the text of a vehicle or trailer field back into an ID. Make and plate must both match, so
// the text has to keep the "make [plate]" form that splitVehicle takes apart.
int findVehicle(db::Database& db, int kind, const QString& entry)
{
    QString make;
    QString plate;
    splitVehicle(entry, &make, &plate);
    if (kind == 1)
        return FindID(db, QStringLiteral("Авто"), QStringLiteral("Марка=:M and Номер=:N"),
                      {{QStringLiteral("M"), make}, {QStringLiteral("N"), plate}}, QStringLiteral("Активно"), false);
    return FindID(db, QStringLiteral("Прицепы"), QStringLiteral("ПрицепМарка=:M and ПрицепНомер=:N"),
                  {{QStringLiteral("M"), make}, {QStringLiteral("N"), plate}}, QStringLiteral("Активно"), false);
}

// What the unpaid orders of a query add up to: all that is left to pay, and
// the part of it whose due date has passed.
struct Debt {
    // Set by the first unpaid order found, even if what is left to pay adds up to zero; the
    // callers test this flag, not the total, before they call judgeDebt.
    bool any = false;
    Money total;
    Money overdue;
};

// The unpaid orders whose condition is given (binding :ID, and :Да for
// the active flag), on the client's side or the performer's.
Debt readDebt(AppContext& ctx, bool client, const QString& whose, int id)
{
    // Both sides share one query and differ only in columns: the sum, the paid flag, whether a due
    // date applies, that date, and the table of part payments.
    const QString sum = client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
    const QString paid = client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю");
    const QString due = client ? QStringLiteral("КлтСрок") : QStringLiteral("ИспСрок");
    const QString dueDate = client ? QStringLiteral("КлтСрокДата") : QStringLiteral("ИспСрокДата");
    const QString parts = client ? QStringLiteral("(select sum(ЧастОплСум) from ЧастОпл where ЧастОпл.Заказ_ID=Заказы.ID)")
                                 : QStringLiteral("(select sum(ВодЧастОплСум) from ВодЧастОпл where ВодЧастОпл.Заказ_ID=Заказы.ID)");
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID, %1 as Срок, %2 as СрокДата, %3 as Сумма, %4 as Оплачено")
              .arg(due, dueDate, sum, parts));
    // The condition is pasted into the SQL text, so it must be a fixed string from the code, with
    // its values bound. Because of the join, an order without a row in the payment table is not
    // counted.
    q.add(QStringLiteral("from Заказы, Оплата where %1").arg(whose));
    q.add(QStringLiteral("and coalesce(%1, 0)=0 and Оплата.Заказ_ID=Заказы.ID").arg(paid));
    // Archived orders and those with a zero sum are left out. An empty flag in the database counts
    // as "not set", which is what the coalesce calls are for.
    q.add(QStringLiteral("and coalesce(Done, 0)=0 and ") + db::Dialect::compareMoney(sum, QStringLiteral("<>"), QStringLiteral("0")));
    q.bind(QStringLiteral("ID"), id);
    // The group condition of CheckClientDebt names this parameter and the others do not, so it is
    // bound only when the text contains it.
    if (whose.contains(QStringLiteral(":Да")))
        q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    q.open();
    Debt debt;
    const QDate today = ctx.clock().today();
    for (; !q.eof(); q.next()) {
        debt.any = true;
        // Part payments reduce the debt: an order of 1000 with parts of 300 and 200 leaves 500.
        const Money left = q.money(QStringLiteral("Сумма")) - q.money(QStringLiteral("Оплачено"));
        debt.total += left;
        const QDateTime dueAt = q.dateTime(QStringLiteral("СрокДата"));
        // Only an order with its due-date flag set and a valid date can be overdue, and not before
        // the day after that date. An order due today adds to the total but not to the overdue
        // part.
        if (q.boolean(QStringLiteral("Срок")) && dueAt.isValid() && today > dueAt.date())
            debt.overdue += left;
    }
    return debt;
}

// Asks (no limit, or within it) or refuses (beyond the limit) over a debt;
// false when the order is not to be taken.
bool judgeDebt(const Debt& debt, Money maxDebt, const QString& title, const QString& line1, const QString& question,
               const QString& refusal, const OrderOptions& o, UserMessages& d)
{
    // Both outcomes begin with the same figures; only the last line differs, a question or a
    // refusal. The overdue amount is shown but does not affect the decision.
    const QString lines = line1 + QStringLiteral("на общую сумму заказов — <b>") + withCurrency(debt.total, o)
        + QStringLiteral("</b> / ") + QStringLiteral("из них просрочено — <b>") + withCurrency(debt.overdue, o)
        + QStringLiteral("</b><br>");
    // A limit of zero or less means no limit, so the user decides. With a limit of 50000, a debt
    // of exactly 50000 still asks, and 50000,01 is refused without a choice.
    if (maxDebt <= Money() || debt.total <= maxDebt)
        return d.AskQuestion(title, lines + question);
    d.ShowInformation(title, lines + refusal);
    return false;
}

}  // namespace

// Shown by step 21 of CheckOrder when the client has changed but a payment document of the order
// also covers other orders.
OrderMessage ClientDocumentsHeldMessage()
{
    return {QStringLiteral("Смена клиента"),
            QStringLiteral("<b>Платежные документы</b> заказа включают и другие заказы прежнего клиента.<br>"
                           "Чтобы сменить клиента, исключите заказ из этих документов.")};
}

// The performer's counterpart of the message above, used by the same step.
OrderMessage WorkerDocumentsHeldMessage()
{
    return {QStringLiteral("Смена исполнителя"),
            QStringLiteral("<b>Платежные документы</b> от исполнителя включают и другие заказы прежнего исполнителя.<br>"
                           "Чтобы сменить исполнителя, исключите заказ из этих документов.")};
}

bool CheckDocExpiry(AppContext& ctx, OrderRecord& r, int kind, UserMessages& d)
{
    // Checks one field outside the full run of CheckOrder. The ID is found from the text alone,
    // without the links a stored order keeps, and an empty field passes. On "no" the field is
    // emptied in the record passed in.
    int id = 0;
    if (kind == 1) {
        if (r.AutoCombo.trimmed().isEmpty())
            return true;
        id = findVehicle(ctx.db(), 1, r.AutoCombo);
    } else if (kind == 2) {
        if (r.TrailerLabel.trimmed().isEmpty())
            return true;
        id = findVehicle(ctx.db(), 2, r.TrailerLabel);
    } else {
        if (r.DriverCombo.trimmed().isEmpty())
            return true;
        id = FindByName(ctx.db(), QStringLiteral("Водители"), QStringLiteral("Водитель"), r.DriverCombo,
                        QStringLiteral("Активно"), false);
    }
    return checkDocExpiryOf(ctx, r, kind, id, d);
}

bool CheckContractExpiry(AppContext& ctx, bool worker, int partyId, int firmId, int kind, UserMessages& d)
{
    // The flag picks the table, the column of the party and the word used in the question; the
    // rule for expiry is the same for both sides.
    if (worker)
        return checkContract(ctx, QStringLiteral("ИспДоговоры"), QStringLiteral("Исп_ID"), partyId, firmId, kind,
                             QStringLiteral("исполнителем"), d);
    return checkContract(ctx, QStringLiteral("Договоры"), QStringLiteral("Клиент_ID"), partyId, firmId, kind,
                         QStringLiteral("клиентом"), d);
}

// True means that the number is taken. Trashed orders are not filtered out, so their numbers count
// as taken too.
bool CheckOrderNumber(AppContext& ctx, const OrderRecord& r, int firmId, const OrderOptions& o)
{
    const QString number = r.OrderNumber.trimmed();
    // Without a number or a start date there is nothing to compare, and the number is reported as
    // free.
    if (number.isEmpty() || !r.Start.isValid())
        return false;
    // Numbers are unique within the calendar year in which the order starts. The range is half
    // open: for 2024 it runs from 1 January 2024 up to, but not including, 1 January 2025, so an
    // order that starts on 31 December at 23:59 still belongs to 2024.
    const int year = r.Start.date().year();
    Query q(ctx.db());
    q.add(QStringLiteral("select ID from Заказы where OrderNum=:N"));
    q.add(QStringLiteral("and НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1"));
    // With separate numbering each own firm has its own sequence, and the same number under
    // another firm is no clash.
    if (o.SeparateNumber) {
        q.add(QStringLiteral("and Фирма_ID=:F"));
        q.bind(QStringLiteral("F"), firmId);
    }
    // A stored order would otherwise find itself and report its own number as taken.
    if (r.stored()) {
        q.add(QStringLiteral("and ID<>:ID"));
        q.bind(QStringLiteral("ID"), r.ID);
    }
    q.add(db::Dialect::limit(1));
    q.bind(QStringLiteral("N"), number)
        .bind(QStringLiteral("Y0"), QDateTime(QDate(year, 1, 1), QTime(0, 0)))
        .bind(QStringLiteral("Y1"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
    q.open();
    return !q.eof();
}

bool CheckClientDebt(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d)
{
    // A switched-off check and an empty client both pass. A name with no active client behind it
    // passes as well, a little further down.
    if (!o.EnableCheckDebt || r.ClientName.trimmed().isEmpty())
        return true;
    Query c(ctx.db());
    c.add(QStringLiteral("select ID, MaxDebt, ComGroup_ID from Клиенты where Организация=:Имя and Активно=:Да"));
    c.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    c.bind(QStringLiteral("Имя"), r.ClientName).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    c.open();
    if (c.eof())
        return true;
    const int clientId = c.integer(QStringLiteral("ID"));
    const int group = c.integer(QStringLiteral("ComGroup_ID"));

    // Trashed orders drop out by themselves here, because their client reference is negative and
    // does not equal this ID.
    const Debt own = readDebt(ctx, true, QStringLiteral("Клиент_ID=:ID"), clientId);
    // The client's own debt is judged before that of its group, so the user may have to answer two
    // questions. A refusal at either stage empties the client fields and ends the check.
    if (own.any
        && !judgeDebt(own, c.money(QStringLiteral("MaxDebt")), QStringLiteral("Задолжник"),
                      QStringLiteral("Данный клиент <b>имеет задолженность</b><br>"),
                      QStringLiteral("<b>Разрешить </b>принять заказ от клиента?"),
                      QStringLiteral("<b>Заказ НЕ может быть оформлен</b>: превышен максимальный допустимый долг."), o, d)) {
        clearClient(r);
        return false;
    }
    // A client outside a group of companies is finished once its own debt has been accepted.
    if (group <= 0)
        return true;
    Query g(ctx.db(), QStringLiteral("select MaxDebt from CompanyGroup where ID=:ID"));
    g.bind(QStringLiteral("ID"), group).open();
    // If the group has no row, its limit becomes zero, which judgeDebt reads as "no limit": the
    // group's debt then leads to a question and not to a refusal.
    const Money groupMax = g.eof() ? Money() : g.money(QStringLiteral("MaxDebt"));
    // The group's orders are those of its active clients, counted as the
    // client's own are: unpaid, not archived, with a sum.
    const Debt groupDebt = readDebt(
        ctx, true, QStringLiteral("Клиент_ID in (select ID from Клиенты where ComGroup_ID=:ID and Активно=:Да)"), group);
    if (groupDebt.any
        && !judgeDebt(groupDebt, groupMax, QStringLiteral("Задолжник"),
                      QStringLiteral("Группа компаний клиента <b>имеет задолженность</b><br>"),
                      QStringLiteral("<b>Разрешить </b>принять заказ от клиента?"),
                      QStringLiteral("<b>Заказ НЕ может быть оформлен</b>: превышен максимально допустимый долг."), o, d)) {
        clearClient(r);
        return false;
    }
    return true;
}

bool CheckWorkerDebt(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d)
{
    // Mirrors CheckClientDebt for what is owed to the performer, without the stage for a group of
    // companies.
    if (!o.EnableCheckDebt || r.WorkerName.trimmed().isEmpty())
        return true;
    Query w(ctx.db());
    w.add(QStringLiteral("select ID, MaxDebt from Исполнители where Исполнитель=:Имя and Активно=:Да"));
    w.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    w.bind(QStringLiteral("Имя"), r.WorkerName).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    w.open();
    if (w.eof())
        return true;
    // An order in the trash (its client reference negated) is owed nothing:
    // the client's orders leave it out by their reference.
    const Debt debt = readDebt(ctx, false, QStringLiteral("Исполнитель_ID=:ID and Заказы.Клиент_ID>=0"),
                               w.integer(QStringLiteral("ID")));
    if (debt.any
        && !judgeDebt(debt, w.money(QStringLiteral("MaxDebt")), QStringLiteral("Задолженность"),
                      QStringLiteral("Перед данным исполнителем <b>имеется задолженность</b><br>"),
                      QStringLiteral("<b>Разрешить </b>выбор данного исполнителя?"),
                      QStringLiteral("<b>Заказ НЕ может быть оформлен</b>: превышен максимальный допустимый долг."), o, d)) {
        // More than the name goes: the agent, the vehicle and the driver are emptied with it.
        clearWorker(r);
        return false;
    }
    return true;
}

OrderMessage ConcurrentChangeMessage(bool preorder)
{
    // CheckOrder shows this at step 7 when the version in the database differs from the one read
    // into the record.
    if (preorder)
        return {QStringLiteral("Одновременный доступ"),
                QStringLiteral("Предзаказ <b>изменен другим пользователем</b> после того, как был открыт здесь. "
                               "Одновременное изменение может привести к потере актуальных данных, поэтому "
                               "<b>предзаказ не сохранен</b>.<br>Откройте предзаказ заново и повторите изменения.")};
    return {QStringLiteral("Одновременный доступ"),
            QStringLiteral("Заказ <b>изменен другим пользователем</b> после того, как был открыт здесь. "
                           "Одновременное изменение может привести к потере актуальных данных, поэтому "
                           "<b>заказ не сохранен</b>.<br>Откройте заказ заново и повторите изменения.")};
}

OrderMessage PreorderTakenMessage()
{
    return {QStringLiteral("Одновременный доступ"),
            QStringLiteral("Из предзаказа <b>уже оформлен заказ</b> другим пользователем после того, как предзаказ был "
                           "открыт здесь. Чтобы не оформить один предзаказ дважды, <b>заказ не сохранен</b>.")};
}

// Returns -1 when the order's row does not exist. Step 7 of CheckOrder compares only versions from
// zero up, so a vanished row is not reported there as a concurrent change.
int StoredOrderVersion(db::Database& db, int orderId)
{
    Query q(db, QStringLiteral("select Версия from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    return q.eof() ? -1 : q.integer(QStringLiteral("Версия"));
}

// Same contract as StoredOrderVersion, for the separate table of preorders.
int StoredPreorderVersion(db::Database& db, int preorderId)
{
    Query q(db, QStringLiteral("select Версия from Предзаказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), preorderId).open();
    return q.eof() ? -1 : q.integer(QStringLiteral("Версия"));
}

// The record is not const because refusals empty fields in it. The caller should read it again
// after a failed check and not rely on what it held before.
OrderCheckResult CheckOrder(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d)
{
    db::Database& db = ctx.db();
    OrderCheckResult res;
    // An alias into the result: IDs resolved before a failure are returned with it, since both
    // lambdas below return a copy of the whole result.
    OrderRefs& refs = res.refs;
    const bool order = !r.DraftMode;
    // For refusals that the user has not heard of yet: it records the step and shows the text.
    auto refuse = [&](int step, const QString& title, const QString& text) {
        res.step = step;
        if (!title.isEmpty())
            d.ShowInformation(title, text);
        return res;
    };
    // Ends silently, because the user has just answered a question or has been given the reason by
    // the check that failed.
    auto stop = [&](int step) {
        res.step = step;
        return res;
    };

    // 1. Required fields.
    if (r.ClientName.trimmed().isEmpty() || r.ClientFaceCombo.trimmed().isEmpty() || r.AutoType.trimmed().isEmpty())
        return refuse(1, kFillError,
                      QStringLiteral("Не заполнены <b>обязательные поля</b>, отмеченные звездочкой <FONT color=\"#FF0000\">*</FONT>."));
    // 2. Order source.
    if (order && r.OrderSourceCombo.trimmed().isEmpty())
        return refuse(2, kFillError, QStringLiteral("Не заполнен <b>Источник заказа</b>."));
    // 3. The source's detail.
    if (order && r.SpecOffered && r.SpecCombo.trimmed().isEmpty())
        return refuse(3, kFillError,
                      r.OrderSourceCombo.trimmed() == u"Реклама" ? QStringLiteral("Не указан <b>Вид рекламы</b>.")
                                                                  : QStringLiteral("Не указано <b>имя диспетчера</b>."));
    // 4. Period.
    if (!r.Start.isValid() || !r.End.isValid() || r.Start > r.End)
        return refuse(4, kFillError, QStringLiteral("Неправильно заданы <b>начало и окончание заказа</b>."));
    // 5. Time windows.
    if (r.TimeWindows) {
        // With time windows on, Start and End hold the beginning of each window, and the "to"
        // times close it on the same day. A missing "to" time counts as midnight, so a start at
        // 08:00 without one is refused.
        const QDateTime startTo(r.Start.date(), r.StartTimeTo.isValid() ? r.StartTimeTo : QTime(0, 0));
        const QDateTime endTo(r.End.date(), r.EndTimeTo.isValid() ? r.EndTimeTo : QTime(0, 0));
        // A window may not end before it begins, and the two may not both be empty. Start 09:00 to
        // 09:00 with end 18:00 to 18:00 is refused, but one exact time beside one real window
        // passes.
        if (r.Start > startTo || r.End > endTo || (r.Start == startTo && r.End == endTo))
            return refuse(5, kFillError, QStringLiteral("Неправильно задан <b>диапазон времени</b>."));
    }
    // 6. Order time.
    if (o.RequiredOrderTime && r.Start.time().hour() == 0 && r.Start.time().minute() == 0
        && r.End.time().hour() == 0 && r.End.time().minute() == 0)
        return refuse(6, kFillError, QStringLiteral("Не задано <b>время заказа</b>."));
    // 7. Another user has the stored order open, or has saved it since it
    // was read here: a save over another's change is refused (the save
    // checks it again under its lock).
    if (r.stored()) {
        // Orders and preorders keep their versions in different tables, so the mode of the record
        // decides which one is read.
        const int version = order ? StoredOrderVersion(db, r.ID) : StoredPreorderVersion(db, r.ID);
        if (version >= 0 && version != r.Version) {
            const OrderMessage m = ConcurrentChangeMessage(!order);
            return refuse(7, m.title, m.text);
        }
    }
    // A different signal from the version: here nothing has been saved yet, but another user has
    // the order open. That is a question, not a refusal, and it is asked for orders only.
    if (order && r.stored()) {
        Query q(db);
        q.add(QStringLiteral("select ФИО, Opened from UseNow, Пользователи where Order_ID=:ID and User_ID<>:User_ID"));
        q.add(QStringLiteral("and Пользователи.ID=User_ID order by UseNow.ID"));
        q.bind(QStringLiteral("ID"), r.ID).bind(QStringLiteral("User_ID"), ctx.session().UserID);
        q.open();
        // Entries of half an hour or older are ignored, so one left behind does not block the
        // order for long. At 14:00 an order opened at 13:30 raises no question, while one opened
        // at 13:31 does.
        const QDateTime since = ctx.clock().now().addSecs(-30 * 60);
        for (; !q.eof(); q.next()) {
            const QDateTime opened = q.dateTime(QStringLiteral("Opened"));
            if (!opened.isValid() || opened <= since)
                continue;
            const QString text = QStringLiteral("Пользователь <b>") + q.str(QStringLiteral("ФИО")).toHtmlEscaped()
                + QStringLiteral("</b> в <b>") + opened.toString(QStringLiteral("HH:mm")) + QStringLiteral("</b> ")
                + QStringLiteral("открыл данный заказ для просмотра и возможного редактирования. ")
                + QStringLiteral("Одновременное изменение может привести к потере актуальных данных. <b>Продолжить сохранение</b>?");
            // Each recent user gets a separate question; the first "no" stops the save.
            if (!d.AskQuestion(QStringLiteral("Одновременный доступ"), text))
                return stop(7);
        }
    }
    // 8. Addresses, own firms, currency.
    refs.load = r.Load.join(QStringLiteral("; "));
    refs.unload = r.Unload.join(QStringLiteral("; "));
    refs.firm = FindByName(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), r.Firm, QStringLiteral("Active"), false);
    // The performer's side may use another own firm, but only if that field is shown and filled
    // in; otherwise it takes the firm of the order.
    if (order && r.WRK_FirmShown && !r.WRK_Firm.trimmed().isEmpty())
        refs.workerFirm = FindByName(db, QStringLiteral("Фирмы"), QStringLiteral("Firm"), r.WRK_Firm, QStringLiteral("Active"), false);
    else
        refs.workerFirm = refs.firm;
    // A record without a currency falls back to the one with ID 1, so this reference is not left
    // empty.
    refs.currency = r.Currency_ID > 0 ? r.Currency_ID : 1;
    // 9. Client: block and debt limit of a new order.
    {
        // Looks the client up by exact name and returns the opened query, so that one read
        // supplies the ID, the block and the limit.
        auto client = [&](bool active) {
            Query q(db);
            q.add(QStringLiteral("select ID, Block, BlockReason, MaxDebt from Клиенты where Организация=:Имя"));
            if (active) {
                q.add(QStringLiteral("and Активно=:Да"));
                q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
            }
            q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("Имя"), r.ClientName);
            q.open();
            return q;
        };
        // A stored order keeps the client it points at while the name is
        // the one read (the block and the limit are a new order's).
        refs.client = r.kept(r.Links.client, r.ClientName);
        // Stays empty when the stored link is kept, and the block and limit tests below are then
        // passed over. Otherwise an active client of that name is preferred, and an inactive one
        // is taken only if there is none.
        std::optional<Query> found;
        if (refs.client == 0) {
            found.emplace(client(true));
            if (found->eof())
                found.emplace(client(false));
        }
        if (found && !found->eof()) {
            Query& q = *found;
            refs.client = q.integer(QStringLiteral("ID"));
            // Saving an existing order again is not stopped by a block or a limit that was set
            // after it was taken.
            if (!r.stored()) {
                if (q.boolean(QStringLiteral("Block"))) {
                    const QString reason = q.str(QStringLiteral("BlockReason"));
                    clearClient(r);
                    return refuse(9, QStringLiteral("Заблокирован"),
                                  QStringLiteral("К сожалению, данный <b>клиент</b> находится <b>в черном списке</b>.<br>")
                                      + QStringLiteral("Обоснование: ") + reason.toHtmlEscaped());
                }
                const Money maxDebt = q.money(QStringLiteral("MaxDebt"));
                const Money sum = order ? r.Summ : Money::fromDouble(r.DraftSumm);
                // Compares the sum of this order alone with the limit; debts from other orders
                // come in step 19. With a limit of 100000, an order of 100000 passes and a larger
                // one is refused. Zero means no limit. The client stays in the record here, as the
                // sum may be what needs changing.
                if (maxDebt > Money() && sum > maxDebt)
                    return refuse(9, QStringLiteral("Превышение лимита"),
                                  QStringLiteral("<b>Сумма заказа</b> превышает сумму допустимого <b>максимального долга</b> клиента.<br>")
                                      + QStringLiteral("Оформление нового заказа с данной суммой невозможно."));
            }
        }
    }
    // 10. Client contract.
    if (refs.client != 0
        && !checkContract(ctx, QStringLiteral("Договоры"), QStringLiteral("Клиент_ID"), refs.client, refs.firm,
                          r.CltContractType, QStringLiteral("клиентом"), d)) {
        // The user chose not to go on under the expired contract, so another client has to be
        // picked.
        clearClient(r);
        return stop(10);
    }
    // 11. Look-ups.
    if (refs.client != 0 && refs.client == r.kept(r.Links.client, r.ClientName))
        refs.contact = r.kept(r.Links.contact, r.ClientFaceCombo);
    // A contact is searched for among this client's people, because the same name may occur under
    // another client. The stored link is used first, but only while the client itself is still the
    // linked one.
    if (refs.client != 0 && refs.contact == 0)
        refs.contact = FindID(db, QStringLiteral("Заказчики"), QStringLiteral("Клиент_ID=:К and ФИО=:Имя"),
                              {{QStringLiteral("К"), refs.client}, {QStringLiteral("Имя"), r.ClientFaceCombo}},
                              QStringLiteral("Активно"), true);
    // Has to be resolved before the tariff: an ordinary tariff is found by its name together with
    // this vehicle type.
    refs.autoType = FindByName(db, QStringLiteral("ТС"), QStringLiteral("Наименование"), r.AutoType, QStringLiteral("Активно"), true);
    if (order)
        refs.source = FindByName(db, QStringLiteral("Источники"), QStringLiteral("Наименование"), r.OrderSourceCombo,
                                 QStringLiteral("Active"), true);
    if (!r.TarifName.trimmed().isEmpty()) {
        // This phrase in the name marks a rate that belongs to a single order. It is resolved
        // through OrderOwnRateId, with the stored link as a hint, and not through the two general
        // tariff lists, where fixed rates go by name alone.
        const bool own = r.TarifName.contains(QStringLiteral("Тариф по заказу № "));
        if (own)
            refs.tariff = OrderOwnRateId(db, r.FixTarif, r.TarifName, r.kept(r.Links.tariff, r.TarifName), true);
        else if (r.FixTarif)
            refs.tariff = FindByName(db, QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"), r.TarifName,
                                     QStringLiteral("Активно"), false);
        else
            refs.tariff = FindID(db, QStringLiteral("Тарифы"), QStringLiteral("Тариф=:Имя and ТипТС_ID=:Т"),
                                 {{QStringLiteral("Имя"), r.TarifName}, {QStringLiteral("Т"), refs.autoType}},
                                 QStringLiteral("Активно"), false);
    }
    if (order && r.SpecOffered && !r.SpecCombo.trimmed().isEmpty()) {
        // The text of the source decides what the detail field means: a kind of advertising or a
        // dispatcher. For other sources neither reference is set here.
        const QString source = r.OrderSourceCombo.trimmed();
        if (source == u"Реклама")
            refs.advert = FindByName(db, QStringLiteral("Реклама"), QStringLiteral("Наименование"), r.SpecCombo, {}, false);
        else if (source == u"Диспетчер")
            refs.dispatcher = FindByName(db, QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"), r.SpecCombo, {}, false);
    }
    // A status that cannot be resolved does not stop the save; it is not among the references step
    // 12 insists on.
    if (order && r.OrderStateShown && !r.OrderState.trimmed().isEmpty()) {
        refs.state = FindByName(db, QStringLiteral("Состояния"), QStringLiteral("Состояние"), r.OrderState,
                                QStringLiteral("Активно"), false);
        // A status deleted from the list since the order was given it stays
        // with the order (deleted statuses keep their rows for that) while
        // the field still shows its name.
        if (refs.state == 0 && r.stored() && r.memory.status > 0 &&
            NameOf(db, QStringLiteral("Состояния"), QStringLiteral("Состояние"), r.memory.status) == r.OrderState)
            refs.state = r.memory.status;
    }
    // 12. The references an order cannot do without.
    {
        // Names the first missing reference in this fixed order, one at a time. A filled field can
        // still fail here if its name no longer leads to a row. The source is demanded of orders
        // only.
        const QString field = refs.firm == 0          ? QStringLiteral("Фирма")
                              : refs.client == 0      ? QStringLiteral("Клиент")
                              : refs.contact == 0     ? QStringLiteral("Контактное лицо")
                              : refs.autoType == 0    ? QStringLiteral("Тип транспорта")
                              : order && refs.source == 0 ? QStringLiteral("Источник заказа")
                                                      : QString();
        if (!field.isEmpty())
            return refuse(12, QStringLiteral("Ошибка данных"),
                          QStringLiteral("Не определено значение в поле <b>%1</b>.<br>").arg(field)
                              + QStringLiteral("Скорее всего, данное значение было удалено и сейчас не может быть использовано.<br>")
                              + QStringLiteral("Укажите другое значение."));
    }
    // A preorder has no performer, vehicle, debt or number checks, so it has passed at this point
    // and the remaining fields of the result keep their defaults.
    if (!order) {
        res.passed = true;
        return res;
    }
    // 13. Performer: block of a new order. A stored order keeps the
    // performer it points at while the name is the one read, active or not.
    refs.worker = std::max(kPlaceholderID, r.kept(r.Links.worker, r.WorkerName));
    // The placeholder stands for "no performer", and the name is looked up only when no stored
    // link was kept. Unlike the client, a name without an active match is not refused: the
    // reference stays at the placeholder and the performer steps below are skipped.
    if (refs.worker == kPlaceholderID && !r.WorkerName.trimmed().isEmpty()) {
        Query q(db);
        q.add(QStringLiteral("select ID, Block, BlockReason from Исполнители where Исполнитель=:Имя and Активно=:Да"));
        q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
        q.bind(QStringLiteral("Имя"), r.WorkerName).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
        q.open();
        if (!q.eof()) {
            refs.worker = q.integer(QStringLiteral("ID"));
            // As with the client, the blacklist stops new orders only.
            if (!r.stored() && q.boolean(QStringLiteral("Block"))) {
                const QString reason = q.str(QStringLiteral("BlockReason"));
                clearWorker(r);
                return refuse(13, QStringLiteral("Заблокирован"),
                              QStringLiteral("К сожалению, данный <b>исполнитель</b> находится <b>в черном списке</b>.<br>")
                                  + QStringLiteral("Обоснование: ") + reason.toHtmlEscaped());
            }
        }
    }
    // 14. Performer contract.
    if (refs.worker > kPlaceholderID
        && !checkContract(ctx, QStringLiteral("ИспДоговоры"), QStringLiteral("Исп_ID"), refs.worker, refs.firm,
                          r.WrkContractType, QStringLiteral("исполнителем"), d)) {
        // The performer's fields are emptied so that the expired contract does not come back with
        // the next attempt.
        clearWorker(r);
        return stop(14);
    }
    // 15. Performer contact.
    if (refs.worker > kPlaceholderID && !r.AgentCombo.trimmed().isEmpty()) {
        // A kept contact is valid only under the performer it was stored with. Once the performer
        // changes, the name is searched for among the new one's contacts.
        const bool keptWorker = refs.worker == r.kept(r.Links.worker, r.WorkerName);
        const int kept = keptWorker ? r.kept(r.Links.workerContact, r.AgentCombo) : 0;
        const int id = kept != 0 ? kept : FindID(db, QStringLiteral("ИспКонтакты"), QStringLiteral("Исп_ID=:И and ФИО=:Имя"),
                              {{QStringLiteral("И"), refs.worker}, {QStringLiteral("Имя"), r.AgentCombo}},
                              QStringLiteral("Активно"), false);
        // An unknown name leaves the reference at its default and does not stop the save.
        if (id != 0)
            refs.workerContact = id;
    }
    // 16-18. Vehicle, trailer, driver and their documents.
    if (!r.AutoCombo.trimmed().isEmpty()) {
        // The stored vehicle comes first and the search by text is the fallback. The expiry
        // questions below are put to stored orders too, since new dates may outlast the papers.
        const int kept = r.keptOfWorker(r.Links.vehicle, r.AutoCombo);
        const int id = kept != 0 ? kept : findVehicle(db, 1, r.AutoCombo);
        if (id != 0)
            refs.vehicle = id;
        if (!checkDocExpiryOf(ctx, r, 1, id, d))
            return stop(16);
    }
    if (!r.TrailerLabel.trimmed().isEmpty()) {
        // Same pattern as for the vehicle. This runs after it, so a refused vehicle ends the check
        // before its trailer is asked about.
        const int kept = r.keptOfWorker(r.Links.trailer, r.TrailerLabel);
        const int id = kept != 0 ? kept : findVehicle(db, 2, r.TrailerLabel);
        if (id != 0)
            refs.trailer = id;
        if (!checkDocExpiryOf(ctx, r, 2, id, d))
            return stop(17);
    }
    if (!r.DriverCombo.trimmed().isEmpty()) {
        // The driver comes last of the three; refusing a vehicle in step 16 empties this field as
        // well, but returns before reaching it.
        const int kept = r.keptOfWorker(r.Links.driver, r.DriverCombo);
        const int id = kept != 0 ? kept
                                 : FindByName(db, QStringLiteral("Водители"), QStringLiteral("Водитель"), r.DriverCombo,
                                              QStringLiteral("Активно"), false);
        if (id != 0)
            refs.driver = id;
        if (!checkDocExpiryOf(ctx, r, 3, id, d))
            return stop(18);
    }
    // 19. Debts of a new order.
    if (!r.stored() && (!CheckClientDebt(ctx, r, o, d) || !CheckWorkerDebt(ctx, r, o, d)))
        return stop(19);
    // 20. Overlaps of the vehicle and the driver.
    if (o.CheckDriverBusy) {
        // The placeholder vehicle can stand on many orders at once and would overlap without
        // meaning anything, so only a real one is tested.
        if (refs.vehicle > kPlaceholderID) {
            Query q(db);
            // An order in the trash holds no vehicle, as it holds no driver.
            q.add(QStringLiteral("select ID, OrderNum, НачалоЗаказа, ОкончаниеЗаказа from Заказы where Автомобиль_ID=:A"));
            q.add(QStringLiteral("and Клиент_ID>=0 and"));
            q.add(overlapLines(QStringLiteral("НачалоЗаказа"), QStringLiteral("ОкончаниеЗаказа")));
            // The order's own stored period would otherwise count as a clash with itself.
            if (r.stored()) {
                q.add(QStringLiteral("and ID<>:ID"));
                q.bind(QStringLiteral("ID"), r.ID);
            }
            // One overlap is enough to ask about, and the one with the lowest ID is named even if
            // there are more.
            q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
            q.bind(QStringLiteral("A"), refs.vehicle).bind(QStringLiteral("S"), r.Start).bind(QStringLiteral("E"), r.End);
            q.open();
            if (!q.eof()) {
                // An order without a number is shown by its ID, so the user can still find it.
                QString number = q.str(QStringLiteral("OrderNum")).trimmed();
                if (number.isEmpty())
                    number = q.str(QStringLiteral("ID"));
                const QString format = QStringLiteral("dd.MM.yyyy  HH:mm");
                const QString text = QStringLiteral("Период выполнения заказа пересекается с заказом <b>№ ") + number.toHtmlEscaped()
                    + QStringLiteral("</b>, <br>время которого: <b>") + q.dateTime(QStringLiteral("НачалоЗаказа")).toString(format)
                    + QStringLiteral(" — ") + q.dateTime(QStringLiteral("ОкончаниеЗаказа")).toString(format)
                    + QStringLiteral("</b>.<br>Продолжить сохранение заказа?");
                if (!d.AskQuestion(QStringLiteral("Транспорт занят"), text))
                    return stop(20);
            }
        }
        // Asked separately from the vehicle: the user may accept one overlap and refuse the other.
        if (refs.driver > kPlaceholderID) {
            // Periods entered by hand carry their end; the days that orders
            // book carry none and count for their whole day. An order that
            // ends at midnight after the day it started takes nothing of its
            // last day (booked with 0 %): that day is free, on either side.
            const bool midnight = r.End.time() == QTime(0, 0) && r.End.date() > r.Start.date();
            // For an order from 1 May 08:00 to 3 May 00:00 the last day becomes 2 May, so a
            // booking of the driver on 3 May is no clash.
            const QDate lastDay = midnight ? r.End.date().addDays(-1) : r.End.date();
            Query q(db);
            q.add(QStringLiteral("select ID from BusyInfo where Водитель_ID=:D and BusyMark=:Да and"));
            // The outer bracket opened here holds both kinds of entry together; without it the
            // "or" would escape the conditions on the driver and the busy mark.
            q.add(QStringLiteral("((BusyEndDate is not null and ") + overlapLines(QStringLiteral("BusyDate"), QStringLiteral("BusyEndDate"))
                  + QStringLiteral(")"));
            // Days booked by this same order are left out. A day at 0 % is free only if its order
            // began before that day: an order from 1 May 10:00 to 2 May 00:00 does not hold 2 May.
            // A 0 % day whose order started on that very day, or no longer exists, still counts as
            // busy.
            q.add(QStringLiteral("or (BusyEndDate is null and BusyDate>=:D0 and BusyDate<=:D1 and Order_ID<>:ID and (BusyPers<>0"));
            q.add(QStringLiteral("or not exists (select ID from Заказы where Заказы.ID=BusyInfo.Order_ID"));
            q.add(QStringLiteral("and Заказы.НачалоЗаказа<BusyInfo.BusyDate))))"));
            q.add(db::Dialect::limit(1));
            // Entries with an end are compared with the exact times S and E, whole-day entries
            // with the midnights D0 and D1. Mixing them up would miss a day booked at midnight for
            // an order that starts later that day.
            q.bind(QStringLiteral("D"), refs.driver)
                .bind(QStringLiteral("Да"), ctx.dialect().GetBool(true))
                .bind(QStringLiteral("S"), r.Start)
                .bind(QStringLiteral("E"), r.End)
                .bind(QStringLiteral("D0"), QDateTime(r.Start.date(), QTime(0, 0)))
                .bind(QStringLiteral("D1"), QDateTime(lastDay, QTime(0, 0)))
                .bind(QStringLiteral("ID"), r.ID);
            q.open();
            if (!q.eof()
                && !d.AskQuestion(QStringLiteral("Водитель занят"),
                                  QStringLiteral("Указанный <b>водитель занят</b> в период выполнения заказа, согласно данным в таблице занятости. <br>Продолжить сохранение заказа?")))
                return stop(20);
        }
    }
    // 21. A stored order's payment documents follow a new client or
    // performer only when they hold no other order.
    if (r.stored()) {
        const StoredOrderLinks stored = ReadOrderLinks(db, r.ID, false);
        if (stored.found) {
            // The sign is dropped because an order in the trash has its client reference negated;
            // without that, an unchanged client would look like a new one. The documents are
            // examined only when the client really differs.
            if (std::abs(stored.client) != refs.client && DocumentsHoldOthers(db, r.ID, stored, true)) {
                const OrderMessage m = ClientDocumentsHeldMessage();
                return refuse(21, m.title, m.text);
            }
            // Applies only to a change to a real performer; the placeholder does not trigger this
            // refusal.
            if (stored.worker != refs.worker && refs.worker > kPlaceholderID && DocumentsHoldOthers(db, r.ID, stored, false)) {
                const OrderMessage m = WorkerDocumentsHeldMessage();
                return refuse(21, m.title, m.text);
            }
        }
    }
    // 22. A new order's number is taken when it is stored.
    const QString number = r.OrderNumber.trimmed();
    // A hidden number field, a typed number or a stored order means that no number is requested.
    res.takeNumber = !r.stored() && r.OrderNumberShown && number.isEmpty();
    // 23. A number another order of the year already has.
    if (r.OrderNumberShown && !number.isEmpty() && CheckOrderNumber(ctx, r, refs.firm, o)) {
        if (!d.AskQuestion(QStringLiteral("Неверный номер заказа"),
                           QStringLiteral("Данный <b>номер заказа уже существует</b> в системе.<br><br>")
                               + QStringLiteral("— Продолжить сохранение заказа?"))) {
            // Emptying the number lets the next attempt on a new order take a fresh one: the blank
            // field then sets takeNumber above.
            r.OrderNumber.clear();
            return stop(23);
        }
        // Tells the caller that the user knowingly kept a duplicate number, as opposed to one
        // found free.
        res.numberTakenKept = true;
    }
    res.passed = true;
    return res;
}

}  // namespace kv
