#include "bank/StatementImport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QDateTime>

namespace kv::bank {

using db::LeftText;
using db::WithoutControlCharacters;

using db::Query;

namespace {

const QString kMemorySection = QStringLiteral("1CClientBankExchange");

QString innOf(const QString& innKpp)
{
    const qsizetype slash = innKpp.indexOf(u'/');
    return (slash < 0 ? innKpp : innKpp.left(slash)).trimmed();
}

bool sameText(const QString& a, const QString& b)
{
    return !a.isEmpty() && QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QDate dayOf(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// Whether the purpose names the number as a number of its own: "№ 12 от
// 15.03.2023" names 12, but neither 1 nor 3 nor 15 nor 2023 (the parts of a
// date or of an amount, joined to other digits by a point), and "НДС 20%"
// names no 20. ("№ 12,15" names both.) A designation that begins or ends
// with a letter ("АБ-0012") stands apart from the letters around it too.
bool namesNumber(const QString& purpose, const QString& number)
{
    if (number.isEmpty())
        return false;
    const auto digit = [&purpose](qsizetype i) { return i >= 0 && i < purpose.size() && purpose.at(i).isDigit(); };
    const auto letter = [&purpose](qsizetype i) { return i >= 0 && i < purpose.size() && purpose.at(i).isLetter(); };
    const auto separator = [&purpose](qsizetype i) { return i >= 0 && i < purpose.size() && purpose.at(i) == u'.'; };
    for (qsizetype at = purpose.indexOf(number); at >= 0; at = purpose.indexOf(number, at + 1)) {
        const qsizetype end = at + number.size();
        if (digit(at - 1) || digit(end))
            continue;
        if ((number.front().isLetter() && letter(at - 1)) || (number.back().isLetter() && letter(end)))
            continue;
        if ((separator(at - 1) && digit(at - 2)) || (separator(end) && digit(end + 1)))
            continue;
        if (end < purpose.size() && purpose.at(end) == u'%')
            continue;
        return true;
    }
    return false;
}

}  // namespace

QString RemoveQuotes(QString s)
{
    return s.remove(u'"');
}

StatementImport::StatementImport(AppContext& ctx, Side side, int firmId)
    : m_ctx(ctx), m_side(side), m_firmId(firmId)
{
}

void StatementImport::LoadLists()
{
    m_ownInns.clear();
    m_list.clear();
    m_names.clear();
    m_ctx.CheckConnection();
    Query firms(m_ctx.db(), QStringLiteral("select INNKPP from Фирмы where Active=:Active"));
    firms.bind(QStringLiteral("Active"), true).open();
    for (; !firms.eof(); firms.next())
        if (const QString inn = innOf(firms.str(QStringLiteral("INNKPP"))); !inn.isEmpty())
            m_ownInns << inn;
    Query q(m_ctx.db());
    if (m_side == Side::Client) {
        q.add(QStringLiteral("select ID, Организация as Имя, ПолноеНаим as ПолнИмя, ИННКПП as ИНН from Клиенты where Активно=:Активно"));
        if (!m_ctx.session().UserCond.isEmpty())
            q.add(m_ctx.session().UserCond);
        q.add(QStringLiteral("order by Организация"));
    } else {
        q.add(QStringLiteral("select ID, Исполнитель as Имя, ИспПолнНаим as ПолнИмя, ИспИННКПП as ИНН from Исполнители where Активно=:Активно"));
        q.add(QStringLiteral("order by Исполнитель"));
    }
    q.bind(QStringLiteral("Активно"), true).open();
    for (; !q.eof(); q.next()) {
        Counterparty c;
        c.id = q.integer(QStringLiteral("ID"));
        c.name = RemoveQuotes(q.str(QStringLiteral("Имя")).trimmed());
        c.fullName = RemoveQuotes(q.str(QStringLiteral("ПолнИмя")).trimmed());
        c.inn = innOf(q.str(QStringLiteral("ИНН")));
        m_list << c;
        m_names << c.name;
    }
}

int StatementImport::IdOfName(const QString& name) const
{
    const QString n = RemoveQuotes(name.trimmed());
    for (const Counterparty& c : m_list)
        if (sameText(c.name, n))
            return c.id;
    return 0;
}

QString StatementImport::InnOfName(const QString& name) const
{
    const QString n = RemoveQuotes(name.trimmed());
    for (const Counterparty& c : m_list)
        if (sameText(c.name, n))
            return c.inn;
    return {};
}

QString StatementImport::MemoryFile() const
{
    return m_ctx.env().WorkDir + QStringLiteral("ПД.ini");
}

bool StatementImport::AlreadyImported(const Statement& st) const
{
    if (!st.hasIdentity())
        return false;
    const IniFile ini(MemoryFile());
    const QStringList times = ini.readString(kMemorySection, st.createdDate).split(u';', Qt::SkipEmptyParts);
    return times.contains(st.createdTime);
}

void StatementImport::Remember(const Statement& st) const
{
    if (!st.hasIdentity())
        return;
    IniFile ini(MemoryFile());
    QStringList times = ini.readString(kMemorySection, st.createdDate).split(u';', Qt::SkipEmptyParts);
    if (times.contains(st.createdTime))
        return;
    times << st.createdTime;
    ini.writeString(kMemorySection, st.createdDate, times.join(u';'));
}

int StatementImport::find(const ImportRow& row, bool byName) const
{
    const QString name = RemoveQuotes(row.name.trimmed());
    if (byName) {
        for (const Counterparty& c : m_list)
            if (sameText(c.name, name))
                return c.id;
        return 0;
    }
    const QString inn = row.inn.trimmed();
    for (const Counterparty& c : m_list)
        if (sameText(c.inn, inn))
            return c.id;
    for (const Counterparty& c : m_list)
        if (sameText(c.name, name))
            return c.id;
    for (const Counterparty& c : m_list)
        if (sameText(c.fullName, name))
            return c.id;
    return 0;
}

bool StatementImport::bookedBefore(int counterparty, const ImportRow& row) const
{
    if (counterparty <= 0 || row.paymentOrder.isEmpty())
        return false;
    // A payment order paid when it was written out carries its own date; the
    // statement may show the later day the bank wrote it off.
    QList<QDate> days;
    for (const QString& text : {row.date, row.issued})
        if (const QDate day = dayOf(text); day.isValid() && !days.contains(day))
            days << day;
    const bool client = m_side == Side::Client;
    const QString invoices = client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи");
    const QString owner = client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID");
    const QString parts = client ? QStringLiteral("КлтЧастПлат") : QStringLiteral("ИспЧастПлат");
    const QString partOf = client ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID");
    // An invoice paid by the payment order on the day; or a part of one that
    // a later payment of it paid on: the invoice holds the later payment
    // order, the part its own.
    const QString statements[] = {
        QStringLiteral("select ID from %1 where ПлатДок=1 and %2=:ID and ДатаОплСч>=:С and ДатаОплСч<:По "
                       "and PaymentOrder=:PaymentOrder")
            .arg(invoices, owner),
        QStringLiteral("select %3.ID from %3, %1 where %1.ID=%3.%4 and %1.ПлатДок=1 and %1.%2=:ID "
                       "and ЧастОплДата>=:С and ЧастОплДата<:По and %3.PaymentOrder=:PaymentOrder")
            .arg(invoices, owner, parts, partOf),
    };
    for (const QDate& day : days) {
        for (const QString& sql : statements) {
            // Days, not moments of the machine's zone (whose midnight a
            // change to summer time may skip).
            Query q(m_ctx.db(), sql);
            q.bind(QStringLiteral("ID"), counterparty)
                .bind(QStringLiteral("С"), day)
                .bind(QStringLiteral("По"), day.addDays(1))
                .bind(QStringLiteral("PaymentOrder"), LeftText(row.paymentOrder, 20))
                .open();
            if (!q.eof())
                return true;
        }
    }
    return false;
}

QList<ImportRow> StatementImport::Rows(const Statement& st, bool ownPayments, bool onlyNew, bool match)
{
    QList<ImportRow> rows;
    for (const StatementRow& s : st.rows) {
        if (!dayOf(s.date).isValid())
            throw StatementError(s.line, QStringLiteral("Дата платежа «%1» не является датой.").arg(s.date));
        if (!ownPayments && !s.inn.trimmed().isEmpty() && m_ownInns.contains(s.inn.trimmed()))
            continue;
        ImportRow r;
        r.name = s.name;
        r.inn = s.inn;
        r.amountText = s.amountText;
        r.amount = s.amount;
        r.date = s.date;
        r.issued = s.issued;
        r.paymentOrder = s.number;
        r.purpose = s.purpose;
        if (onlyNew && bookedBefore(find(r, false), r))
            continue;
        rows << r;
    }
    if (match)
        for (ImportRow& r : rows)
            MatchRow(r, false);
    return rows;
}

void StatementImport::MatchRow(ImportRow& row, bool byName)
{
    const int id = find(row, byName);
    row.counterparty = id;
    if (id == 0)
        return;
    for (const Counterparty& c : m_list)
        if (c.id == id) {
            row.name = c.name;
            break;
        }
    const bool client = m_side == Side::Client;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, НомерДок, Постфикс, СуммаДок, СуммаОплач from %1 where %2=:ID")
              .arg(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"),
                   client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID")));
    q.add(QStringLiteral("and ПлатДок=1 and СуммаДок>СуммаОплач order by ID"));
    q.bind(QStringLiteral("ID"), id).open();
    struct Inv {
        int id;
        QString number, full;
        Money sum, paid;
    };
    QList<Inv> list;
    for (; !q.eof(); q.next()) {
        // A document may have no number of its own, only its postfix: the
        // purpose names it by that.
        const int n = q.integer(QStringLiteral("НомерДок"));
        const QString postfix = q.str(QStringLiteral("Постфикс"));
        const bool bare = n == 0;
        list.append({q.integer(QStringLiteral("ID")), bare ? postfix.trimmed() : QString::number(n),
                     DocumentNumberText(n, postfix), q.money(QStringLiteral("СуммаДок")),
                     q.money(QStringLiteral("СуммаОплач"))});
    }
    const Inv* chosen = nullptr;
    for (const Inv& i : list)
        if (i.sum == row.amount && namesNumber(row.purpose, i.number)) {
            chosen = &i;
            break;
        }
    if (!chosen)
        for (const Inv& i : list)
            if (i.sum == row.amount) {
                chosen = &i;
                break;
            }
    // What a pass chooses is what the row books: invoices chosen before
    // (by hand, or of another payer) stay only when a pass chooses them again.
    bool chose = chosen != nullptr;
    if (chosen) {
        row.invoiceNumbers = chosen->full;
        row.invoiceIds = QString::number(chosen->id);
    } else if (row.invoiceNumbers.isEmpty()) {
        // The oldest invoices until what they still lack covers the payment
        // (an invoice paid in part before takes only its rest of it).
        Money total;
        QStringList numbers, ids;
        for (const Inv& i : list) {
            if (total >= row.amount)
                break;
            numbers << i.full;
            ids << QString::number(i.id);
            total += i.sum - i.paid;
        }
        row.invoiceNumbers = numbers.join(QStringLiteral(", "));
        row.invoiceIds = ids.join(u',');
        chose = !ids.isEmpty();
    }
    row.on = chose;
    if (!row.on) {
        row.invoiceNumbers.clear();
        row.invoiceIds.clear();
    }
}

void StatementImport::SetCounterparty(ImportRow& row, const QString& name)
{
    row.name = name;
    row.inn = InnOfName(name);
    MatchRow(row, true);
}

QList<UnpaidInvoice> StatementImport::UnpaidInvoices(int counterparty) const
{
    const bool client = m_side == Side::Client;
    Query q(m_ctx.db());
    if (client) {
        q.add(QStringLiteral("select Платежи.ID, ДатаДок, НомерДок, Постфикс, Организация as Имя,"));
        q.add(QStringLiteral("СуммаДок, СуммаОплач, ДатаОплСч, Sent, Orig, Scan from Платежи, Клиенты"));
        q.add(QStringLiteral("where Клиенты.ID=Платежи.Клиент_ID and Клиент_ID=:ID"));
    } else {
        q.add(QStringLiteral("select ИспПлатежи.ID, ДатаДок, НомерДок, Постфикс, Исполнитель as Имя,"));
        q.add(QStringLiteral("СуммаДок, СуммаОплач, ДатаОплСч, Sent, Orig from ИспПлатежи, Исполнители"));
        q.add(QStringLiteral("where Исполнители.ID=Исполнитель_ID and Исполнитель_ID=:ID"));
    }
    q.add(QStringLiteral("and Фир_ID=:Firm and ПлатДок=1 and СуммаДок>СуммаОплач"));
    q.add(client ? QStringLiteral("order by Платежи.ID") : QStringLiteral("order by ИспПлатежи.ID"));
    q.bind(QStringLiteral("ID"), counterparty).bind(QStringLiteral("Firm"), m_firmId).open();
    QList<UnpaidInvoice> out;
    for (; !q.eof(); q.next()) {
        UnpaidInvoice i;
        i.id = q.integer(QStringLiteral("ID"));
        i.date = q.dateTime(QStringLiteral("ДатаДок")).date();
        const int n = q.integer(QStringLiteral("НомерДок"));
        i.number = DocumentNumberText(n, q.str(QStringLiteral("Постфикс")));
        i.counterparty = q.str(QStringLiteral("Имя"));
        i.sum = q.money(QStringLiteral("СуммаДок"));
        i.paid = q.money(QStringLiteral("СуммаОплач"));
        i.paidOn = q.dateTime(QStringLiteral("ДатаОплСч")).date();
        i.sent = q.boolean(QStringLiteral("Sent"));
        i.orig = q.boolean(QStringLiteral("Orig"));
        i.scan = client && q.boolean(QStringLiteral("Scan"));
        out << i;
    }
    return out;
}

QList<ImportResult> StatementImport::Book(const QList<ImportRow>& rows, const Statement& st, Booking* booking,
                                          const std::function<void(int)>& progress)
{
    m_unbooked.clear();
    if (!m_ctx.rights().ACCESS_1C)
        throw BookingError(QStringLiteral("Ограничение доступа"),
                           QStringLiteral("<b>Недостаточно прав</b> для проведения банковской выписки."));
    m_ctx.CheckConnection();
    const bool client = m_side == Side::Client;
    const QString table = client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи");
    PaymentBooking service(m_ctx, client ? BookSide::Client : BookSide::Worker);
    QList<ImportResult> results;
    QList<UnbookedRest> unbooked;
    Booking all;
    // Each payment reads its invoice as committed once it holds it locked.
    db::Transaction tx(m_ctx.db(), db::Isolation::ReadCommitted);
    for (int i = 0; i < rows.size(); ++i) {
        if (progress)
            progress(i);
        const ImportRow& r = rows[i];
        if (!r.on || r.invoiceIds.isEmpty() || r.counterparty <= 0)
            continue;
        const QStringList ids = r.invoiceIds.split(u',', Qt::SkipEmptyParts);
        // The row's invoices are locked before the payment is looked for as
        // booked: another workstation booking the same statement at this
        // moment is waited for, and its booking of the payment is seen.
        for (const QString& text : ids) {
            bool ok = false;
            if (const int id = text.trimmed().toInt(&ok); ok)
                service.LockInvoice(id);
        }
        // A payment booked before (the same payment order of the day) is not booked again.
        if (bookedBefore(r.counterparty, r))
            continue;
        const QDate day = dayOf(r.date);
        const QStringList numbers = r.invoiceNumbers.split(u',');
        Money left = r.amount;
        for (int k = 0; k < ids.size(); ++k) {
            if (left <= Money())
                break;
            bool ok = false;
            const int id = ids[k].trimmed().toInt(&ok);
            if (!ok)
                continue;
            Money applied;
            const Booking b = service.ReceivePayment(id, left, day, LeftText(r.paymentOrder, 20), &applied);
            if (applied <= Money())
                continue;
            left -= applied;
            all.orders += b.orders;
            all.paid += b.paid;
            all.documents += b.documents;
            all.notices += b.notices;
            Query q(m_ctx.db(), QStringLiteral("select СуммаДок, СуммаОплач from %1 where ID=:ID").arg(table));
            q.bind(QStringLiteral("ID"), id).open();
            ImportResult res;
            res.who = r.name;
            res.number = numbers.value(k).trimmed();
            res.paid = q.money(QStringLiteral("СуммаОплач"));
            res.date = r.date;
            res.part = q.money(QStringLiteral("СуммаДок")) > res.paid;
            results << res;
            m_ctx.SaveToLog((client ? QStringLiteral("Импорт выписки: Оплата по счету № ")
                                    : QStringLiteral("Импорт выписки: Оплата по счету от Исп № "))
                            + res.number);
        }
        // The invoices lacked less than the payment brought (one of the sum
        // paid in part before, or all of them together): the rest is not
        // booked anywhere, and the audit and the user are told so.
        if (left > Money()) {
            UnbookedRest rest;
            rest.who = r.name;
            rest.paymentOrder = r.paymentOrder;
            rest.date = r.date;
            rest.amount = left;
            unbooked << rest;
            m_ctx.SaveToLog(QStringLiteral("Импорт выписки: не проведен остаток платежа %1 п/п № %2 от %3 (%4)")
                                .arg(MoneyToStr(left), r.paymentOrder, r.date, r.name));
        }
    }
    tx.commit();
    m_unbooked = unbooked;
    try {
        Remember(st);
    } catch (const IniError&) {
        // The payments stay booked; a later import of the file finds them
        // booked by their payment orders.
    }
    if (booking)
        *booking = all;
    return results;
}

}  // namespace kv::bank
