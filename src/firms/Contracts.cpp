/*
 * Reads, numbers, stores and deletes contracts with one code path for clients and performers: the
 * ContractSide picks the table, the owner column and the access rights. A save passes the rights
 * check in ContractStore, then SaveContract() locks the firm's row, looks for a clash of numbers,
 * writes the row and a log entry, and commits. Refusals are returned as values, and Save() posts
 * its change notice only when there was none.
 */
#include "firms/Contracts.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"

namespace kv {

namespace {

using db::Query;

QString table(ContractSide s)
{
    return s == ContractSide::Client ? QStringLiteral("Договоры") : QStringLiteral("ИспДоговоры");
}

QString ownerColumn(ContractSide s)
{
    return s == ContractSide::Client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исп_ID");
}

// An invalid date becomes a null QVariant, and dateOf() turns NULL back into a null QDate. A valid
// date is stored at midnight, so a contract of 1 January still meets the lower bound of
// bindYear().
QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QDate dateOf(const Query& q, const QString& column)
{
    return q.isNull(column) ? QDate() : q.dateTime(column).date();
}

// Columns are fetched by name, so their order in kColumns is free, but each name read here has to
// be listed there.
Contract read(const Query& q, ContractSide side)
{
    Contract c;
    c.ID = q.integer(QStringLiteral("ID"));
    c.CounterpartyID = q.integer(ownerColumn(side));
    c.FirmID = q.integer(QStringLiteral("Фирма_ID"));
    c.Type = q.integer(QStringLiteral("Тип"));
    c.Number = q.integer(QStringLiteral("Договор"));
    c.Literal = q.str(QStringLiteral("Literal"));
    c.Date = dateOf(q, QStringLiteral("ДатаДоговора"));
    c.Expiration = dateOf(q, QStringLiteral("Expiration"));
    c.Scan = q.boolean(QStringLiteral("Scan"));
    c.ScanDate = dateOf(q, QStringLiteral("ScanDate"));
    c.Sent = q.boolean(QStringLiteral("Sent"));
    c.SentDate = dateOf(q, QStringLiteral("SentDate"));
    c.Orig = q.boolean(QStringLiteral("Orig"));
    c.OrigDate = dateOf(q, QStringLiteral("OrigDate"));
    c.UserID = q.integer(QStringLiteral("User_ID"));
    c.Comment = q.str(QStringLiteral("Comment"));
    return c;
}

const QString kColumns = QStringLiteral(
    "ID, %1, Фирма_ID, Тип, Договор, Literal, ДатаДоговора, Expiration, Scan, ScanDate, Sent, SentDate, Orig, OrigDate, User_ID, Comment");

// The condition of one year of contract dates, bound as :From and :To.
void bindYear(Query& q, const QDate& date)
{
    // A half-open range: any date in 2024 gives 1 January 2024 up to, but without, 1 January 2025.
    // The date has to be valid, since a null QDate has year 0, which makes no valid lower bound.
    q.bind(QStringLiteral("From"), QDateTime(QDate(date.year(), 1, 1), QTime(0, 0)));
    q.bind(QStringLiteral("To"), QDateTime(QDate(date.year() + 1, 1, 1), QTime(0, 0)));
}

}  // namespace

// Number 15 with Literal "15/A" prints 15/A. SaveContract() compares this text, so a change here
// also changes which numbers count as taken.
QString Contract::NumberText() const
{
    return Literal.isEmpty() ? QString::number(Number) : Literal;
}

// The main kind takes the first place without a row in SMS, so rows with ID 40 and 57 get the
// codes 2 and 3. Ordering by ID keeps those codes unchanged when a row with a higher ID is added.
QList<ContractKind> ContractKinds(db::Database& db, ContractSide side)
{
    QList<ContractKind> kinds = {{kMainContractType, QStringLiteral("Основной"),
                                  side == ContractSide::Client ? QStringLiteral("Договор_Клт") : QStringLiteral("Договор_Исп")}};
    const QString column = side == ContractSide::Client ? QStringLiteral("CLT_MSG") : QStringLiteral("WRK_MSG");
    Query q(db, QStringLiteral("select ID, ServiceLogin, %1 from SMS where ServiceAddress=:A order by ID").arg(column));
    q.bind(QStringLiteral("A"), QStringLiteral("CONTR_BLANK"));
    for (q.open(); !q.eof(); q.next())
        kinds.append({int(kinds.size()) + 1, q.str(QStringLiteral("ServiceLogin")), q.str(column).trimmed()});
    return kinds;
}

// Works on c in place: a missing date becomes today, the literal is tidied and a new contract gets
// its key. Nothing is written until all checks have passed. Access rights aren't checked here;
// ContractStore::Save() does that before the call.
Refusal SaveContract(db::Database& db, const Session& session, ContractSide side, Contract& c, bool yearBasis,
                     const QString& counterpartyName)
{
    if (c.Number <= 0)
        return {QStringLiteral("Ошибка"), QStringLiteral("Не указан <b>номер договора</b>.")};
    if (!c.Date.isValid())
        c.Date = QDate::currentDate();
    // Texts longer than their columns are refused by the statement, never cut.
    c.Literal = c.Literal.trimmed();
    // A literal that only repeats the number is dropped: Number 15 with "15" is stored with an
    // empty literal, while "015" differs as text and stays.
    if (c.Literal == QString::number(c.Number))
        c.Literal.clear();
    const QString t = table(side);
    const bool isNew = c.ID == 0;
    // The firm's row is held until the end, so that the check and the
    // store of two workstations follow one another; each statement sees
    // what the other has committed.
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    // forUpdate() adds the dialect's locking clause. This select has to come before the search for
    // a taken number, or another save for the same firm could store that number in between.
    Query lock(db, QStringLiteral("select ID from Фирмы where ID=:F") + db.dialect().forUpdate());
    lock.bind(QStringLiteral("F"), c.FirmID).open();
    if (c.FirmID > 0 && lock.isEmpty())
        return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Фирма <b>удалена</b> другим пользователем.")};
    // An update of a row that is gone would change nothing and still look like a success, so the
    // row is looked up first.
    if (!isNew) {
        Query own(db, QStringLiteral("select ID from %1 where ID=:ID").arg(t));
        own.bind(QStringLiteral("ID"), c.ID).open();
        if (own.isEmpty())
            return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Договор <b>удален</b> с другого рабочего места.")};
    }
    Query taken(db);
    taken.add(QStringLiteral("select Договор, Literal, ДатаДоговора from %1").arg(t));
    // The number printed (the literal, else the number) is taken by a row
    // printing the same, whichever of the two either row holds it in.
    const QString printed = c.NumberText();
    // The printed text counts as a number only when it converts to an int and back unchanged: "15"
    // gives 15, but "015" and "15/A" give -1, which no number stored here can equal, as they are
    // all above 0.
    bool plain = false;
    int printedNumber = printed.toInt(&plain);
    if (!plain || QString::number(printedNumber) != printed)
        printedNumber = -1;
    // A row clashes by its number, whatever its literal, by its literal, or by its printed text.
    // With Number 7 and Literal "15", a row numbered 15 without a literal is found through :PN,
    // because both would print 15.
    taken.add(QStringLiteral("where (Договор=:N or (Literal<>'' and Literal=:L) or (Literal<>'' and Literal=:P)"));
    taken.add(QStringLiteral("or ((Literal is null or Literal='') and Договор=:PN))"));
    // A new contract has ID 0 and leaves no row out; a stored one must not clash with itself.
    taken.add(QStringLiteral("and Фирма_ID=:F and Тип=:T and ID<>:ID"));
    taken.bind(QStringLiteral("P"), printed).bind(QStringLiteral("PN"), printedNumber);
    if (yearBasis) {
        taken.add(QStringLiteral("and ДатаДоговора>=:From and ДатаДоговора<:To"));
        bindYear(taken, c.Date);
    }
    taken.bind(QStringLiteral("N"), c.Number).bind(QStringLiteral("L"), c.Literal).bind(QStringLiteral("F"), c.FirmID);
    taken.bind(QStringLiteral("T"), c.Type).bind(QStringLiteral("ID"), c.ID).open();
    if (!taken.isEmpty()) {
        const QString literal = taken.str(QStringLiteral("Literal"));
        const QString number = literal.isEmpty() ? QString::number(taken.integer(QStringLiteral("Договор"))) : literal;
        // Both values go into one arg() call, so a literal containing "%2" isn't taken for a
        // placeholder. The literal is escaped because the message is HTML.
        return {QStringLiteral("Неверный номер договора"),
                QStringLiteral("Данный <b>номер договора уже существует</b> в системе:<br><br>№ %1 от %2")
                    .arg(number.toHtmlEscaped(), taken.dateTime(QStringLiteral("ДатаДоговора")).date().toString(QStringLiteral("dd.MM.yyyy")))};
    }
    // Owner, firm and type are not in this list, so an update never moves a contract to others.
    // Each paper flag rules its date: set without a date it gets today, cleared it stores NULL
    // even when c still carries a date.
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Договор"), c.Number},
        {QStringLiteral("ДатаДоговора"), dateValue(c.Date)},
        {QStringLiteral("Sent"), db.dialect().GetBool(c.Sent)},
        {QStringLiteral("SentDate"), c.Sent ? dateValue(c.SentDate.isValid() ? c.SentDate : QDate::currentDate()) : QVariant()},
        {QStringLiteral("Orig"), db.dialect().GetBool(c.Orig)},
        {QStringLiteral("OrigDate"), c.Orig ? dateValue(c.OrigDate.isValid() ? c.OrigDate : QDate::currentDate()) : QVariant()},
        {QStringLiteral("Literal"), c.Literal},
        {QStringLiteral("User_ID"), c.UserID},
        {QStringLiteral("Expiration"), dateValue(c.Expiration)},
        {QStringLiteral("Scan"), db.dialect().GetBool(c.Scan)},
        {QStringLiteral("ScanDate"), c.Scan ? dateValue(c.ScanDate.isValid() ? c.ScanDate : QDate::currentDate()) : QVariant()},
        {QStringLiteral("Comment"), c.Comment},
    };
    Query q(db);
    if (isNew) {
        QStringList columns = {ownerColumn(side), QStringLiteral("Фирма_ID"), QStringLiteral("Тип")};
        QStringList params = {QStringLiteral(":Owner"), QStringLiteral(":Firm"), QStringLiteral(":Type")};
        for (const auto& [col, v] : values) {
            columns << col;
            params << QStringLiteral(":") + col;
        }
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(t, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("Owner"), c.CounterpartyID).bind(QStringLiteral("Firm"), c.FirmID).bind(QStringLiteral("Type"), c.Type);
    } else {
        QStringList sets;
        for (const auto& [col, v] : values)
            sets << col + QStringLiteral("=:") + col;
        q.sql(QStringLiteral("update %1 set %2 where ID=:ID").arg(t, sets.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("ID"), c.ID);
    }
    for (const auto& [col, v] : values)
        q.bind(col, v);
    q.exec();
    if (isNew)
        c.ID = int(q.lastInsertId());
    const QString who = side == ContractSide::Client ? QStringLiteral("с клиентом ") : QStringLiteral("с исполнителем ");
    SaveToLog(db, session, (isNew ? QStringLiteral("Создание договора ") : QStringLiteral("Редактирование договора ")) + who + counterpartyName);
    tr.commit();
    return {};
}

ContractStore::ContractStore(AppContext& ctx, ContractSide side) : m_ctx(ctx), m_side(side) {}

bool ContractStore::MayCreate() const
{
    return m_side == ContractSide::Client ? m_ctx.rights().ACCESS_CONTRACT_CLT_NEW : m_ctx.rights().ACCESS_CONTRACT_WRK_NEW;
}

bool ContractStore::MayEdit() const
{
    return m_side == ContractSide::Client ? m_ctx.rights().ACCESS_CONTRACT_CLT_EDIT : m_ctx.rights().ACCESS_CONTRACT_WRK_EDIT;
}

bool ContractStore::MayDelete() const
{
    return m_side == ContractSide::Client ? m_ctx.rights().ACCESS_CONTRACT_CLT_DEL : m_ctx.rights().ACCESS_CONTRACT_WRK_DEL;
}

bool ContractStore::MayMarkPaper() const
{
    return m_side == ContractSide::Client ? m_ctx.rights().ACCESS_CONTRACT_CLT_DOC : m_ctx.rights().ACCESS_CONTRACT_WRK_DOC;
}

// Takes the maximum, so gaps aren't filled: with 12 and 15 stored the proposal is 16. Literals
// don't count. Nothing is reserved, so two workstations can be offered the same number, and
// SaveContract() refuses the later one. With ContractYearNum on, the date has to be valid.
int ContractStore::ProposeNumber(int firmId, int type, const QDate& date)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select max(Договор) as z from %1 where Фирма_ID=:F and Тип=:T").arg(table(m_side)));
    if (m_ctx.options().system.ContractYearNum) {
        q.add(QStringLiteral("and ДатаДоговора>=:From and ДатаДоговора<:To"));
        bindYear(q, date);
    }
    q.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("T"), type).open();
    return (q.isEmpty() ? 0 : q.integer(QStringLiteral("z"))) + 1;
}

// If several rows match, the one with the lowest ID is returned.
std::optional<Contract> ContractStore::Find(int counterpartyId, int firmId, int type)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select %1 from %2 where %3=:O and Фирма_ID=:F and Тип=:T order by ID")
                            .arg(kColumns.arg(ownerColumn(m_side)), table(m_side), ownerColumn(m_side)));
    q.bind(QStringLiteral("O"), counterpartyId).bind(QStringLiteral("F"), firmId).bind(QStringLiteral("T"), type).open();
    if (q.isEmpty())
        return std::nullopt;
    return read(q, m_side);
}

QList<Contract> ContractStore::List(int firmId, int type)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select %1 from %2 where Фирма_ID=:F and Тип=:T order by ID")
                            .arg(kColumns.arg(ownerColumn(m_side)), table(m_side)));
    q.bind(QStringLiteral("F"), firmId).bind(QStringLiteral("T"), type);
    QList<Contract> list;
    for (q.open(); !q.eof(); q.next())
        list << read(q, m_side);
    return list;
}

QList<QPair<int, QString>> ContractStore::Counterparties(int onlyId)
{
    m_ctx.CheckConnection();
    const bool client = m_side == ContractSide::Client;
    const QString name = client ? QStringLiteral("Организация") : QStringLiteral("Исполнитель");
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, %1 from %2 where Активно=:A").arg(name, client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители")));
    // UserCond joins the SQL text as it stands after a complete condition, so any text in it has
    // to begin with "and". Performers aren't narrowed this way.
    if (client)
        q.add(m_ctx.session().UserCond);
    if (onlyId != 0) {
        q.add(QStringLiteral("and ID=:Only"));
        q.bind(QStringLiteral("Only"), onlyId);
    }
    q.add(QStringLiteral("order by %1").arg(name));
    q.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true));
    QList<QPair<int, QString>> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(name)});
    return list;
}

QHash<int, QString> ContractStore::UserNames()
{
    Query q(m_ctx.db(), QStringLiteral("select ID, ФИО from Пользователи"));
    QHash<int, QString> names;
    for (q.open(); !q.eof(); q.next())
        names.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО")));
    return names;
}

Refusal ContractStore::Save(Contract& c, const QString& counterpartyName)
{
    m_ctx.CheckConnection();
    if (c.ID == 0 ? !MayCreate() : !MayEdit())
        return catalogue::AccessDenied();
    // Without this right the caller's marks are dropped with no refusal: a new contract gets none,
    // a stored one takes those of the row that Find() returns.
    if (!MayMarkPaper()) {
        // The paper-copy marks stay as they are stored.
        const std::optional<Contract> old = c.ID != 0 ? Find(c.CounterpartyID, c.FirmID, c.Type) : std::nullopt;
        c.Sent = old && old->Sent;
        c.SentDate = old ? old->SentDate : QDate();
        c.Orig = old && old->Orig;
        c.OrigDate = old ? old->OrigDate : QDate();
    }
    const Refusal r = catalogue::StoreText([&] {
        return SaveContract(m_ctx.db(), m_ctx.session(), m_side, c, m_ctx.options().system.ContractYearNum,
                            counterpartyName);
    });
    // A Refusal converts to true when something was refused, so this is the success branch; c.ID
    // already holds a new contract's key.
    if (!r)
        m_ctx.notices().post({table(m_side), c.ID, Change::Kind::Changed});
    return r;
}

// Deletes by counterparty, firm and type, so every matching row goes. No single key is known,
// hence the notice with ID 0 and kind Reloaded.
Refusal ContractStore::Delete(int counterpartyId, int firmId, int type, const QString& counterpartyName)
{
    m_ctx.CheckConnection();
    if (!MayDelete())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    Query q(m_ctx.db(), QStringLiteral("delete from %1 where %2=:O and Фирма_ID=:F and Тип=:T").arg(table(m_side), ownerColumn(m_side)));
    q.bind(QStringLiteral("O"), counterpartyId).bind(QStringLiteral("F"), firmId).bind(QStringLiteral("T"), type).exec();
    m_ctx.SaveToLog((m_side == ContractSide::Client ? QStringLiteral("Удаление договора с клиентом ")
                                                    : QStringLiteral("Удаление договора с исполнителем ")) + counterpartyName);
    m_ctx.notices().post({table(m_side), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

}  // namespace kv
