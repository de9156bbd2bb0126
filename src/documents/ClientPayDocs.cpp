/*
 * Finds the orders of one client and one firm that can be documented, offers the values the dialog
 * starts with, and issues the chosen kinds of documents. The row list, the count and the final
 * choice of orders share one condition builder, so what the user sees is what gets issued. Issuing
 * runs in a fixed order: the choice is checked and adjusted, the orders are picked once, one
 * TPDForm is set up, and each ticked kind is made in turn with its result reported. The choices
 * travel in the argument structures, and issuing works on its own copy of them. Checking, output
 * setup and reporting also serve the direct mode.
 */
#include "documents/ClientPayDocs.h"

#include "documents/OwnerBanks.h"

#include "platform/db/Query.h"
#include "platform/sys/Plural.h"
#include "shell/AppContext.h"

#include <QDateTime>
#include <QSet>

namespace kv {

using db::Query;

namespace {

const QString kPayDocsError = QStringLiteral("Ошибка");
// Used as the name of the first contract type.
const QString kPayDocsMainBank = QStringLiteral("Основной");

// Column of an order that holds the id of its document of the given kind; 0 there means that no
// such document exists. The kinds are numbered from 1, and every number other than 1 to 3 falls to
// the УПД column.
QString payDocsLink(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет_ID");
    case 2: return QStringLiteral("СФ_ID");
    case 3: return QStringLiteral("Акт_ID");
    default: return QStringLiteral("УПД_ID");
    }
}

// Builds a piece of SQL through the dialect, so the money comparison is not spelled out by hand.
// The column is pasted into the text and must be a name from the code, not input.
QString payDocsNotZero(const QString& column)
{
    return db::Dialect::compareMoney(column, QStringLiteral("<>"), QStringLiteral("0"));
}

}  // namespace

ClientPayDocs::ClientPayDocs(AppContext& ctx) : m_ctx(ctx) {}

QString ClientPayDocs::CountText(int n)
{
    return CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов"));
}

// Ends with a space so that the number can be appended directly when the list of issued documents
// is put together.
QString ClientPayDocs::KindLabel(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет № ");
    case 2: return QStringLiteral("Сч-ф № ");
    case 3: return QStringLiteral("Акт № ");
    default: return QStringLiteral("УПД № ");
    }
}

// Lists active clients within the user's own restriction. UserCond is ready SQL pasted after a
// condition, so it has to bring its own connective or be empty.
QList<PayDocsClient> ClientPayDocs::Clients()
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Организация, ИННКПП, Детально, LimitAction from Клиенты"));
    q.add(QStringLiteral("where Активно=:Да ") + m_ctx.session().UserCond);
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QList<PayDocsClient> list;
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Организация")), q.str(QStringLiteral("ИННКПП")),
                     q.boolean(QStringLiteral("Детально")), q.integer(QStringLiteral("LimitAction")) == 1});
    return list;
}

// Applies the user's restriction but not the activity flag, so an order of a client who is no
// longer active can still be documented. An unknown id gives false.
bool ClientPayDocs::clientVisible(int clientId)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID from Клиенты where ID=:ID ") + m_ctx.session().UserCond);
    q.bind(QStringLiteral("ID"), clientId).open();
    return !q.isEmpty();
}

// Returns a copy of the cached firms. The loaded flag separates "not read yet" from "read and
// empty", so a user without firms does not cause a reload at each call.
QList<std::pair<int, QString>> ClientPayDocs::Firms()
{
    QList<std::pair<int, QString>> list;
    for (const OwnFirms::Firm& f : m_ctx.caches().Firms.firms)
        list.append({f.id, f.name});
    if (list.isEmpty() && !m_ctx.caches().Firms.loaded) {
        // Before the main window has loaded the list: the firms of the
        // user's list, or every active firm.
        LoadFirmList(m_ctx.db(), m_ctx.session(), false, m_ctx.caches());
        for (const OwnFirms::Firm& f : m_ctx.caches().Firms.firms)
            list.append({f.id, f.name});
    }
    return list;
}

// Exact, case-sensitive match with the first firm of that name; 0 when there is none, which the
// other methods treat as no firm.
int ClientPayDocs::FirmId(const QString& name)
{
    for (const auto& [id, firm] : Firms()) {
        if (firm == name)
            return id;
    }
    return 0;
}

// Collects what the dialog shows after a firm is chosen: its banks, the VAT settings, the next
// numbers with their postfixes and the tariff mode. Firm 0 returns the plain defaults without
// touching the database.
PayDocsFirmValues ClientPayDocs::FirmValues(int firmId)
{
    PayDocsFirmValues v;
    v.firmId = firmId;
    if (firmId == 0)
        return v;
    db::Database& db = m_ctx.db();
    Query f(db, QStringLiteral("select WithoutNDS from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), firmId).open();
    v.withoutNds = f.boolean(QStringLiteral("WithoutNDS"));
    const OwnerBanks banks = ReadOwnerBanks(db, BankListOwner::Firm, firmId);
    v.banks = banks.titles;
    v.bankIds = banks.ids;
    v.bankIndex = banks.current;

    SettingsStore& settings = m_ctx.settings();
    v.nds = settings.LoadConstantValue(QStringLiteral("НДС")).trimmed();
    // A firm without VAT gets rule 0 whatever the setting says. Otherwise the setting is held
    // within 0 to 2: a stored 7 becomes 2, and text that is not a number becomes 0.
    v.ndsRule = v.withoutNds ? 0 : std::clamp(settings.LoadConstantValue(QStringLiteral("НДС_Правило")).toInt(), 0, 2);
    // Queried directly to tell a missing key from a stored value: without a row the field keeps
    // the default of its structure.
    Query recount(db, QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
    recount.bind(QStringLiteral("Ключ"), QStringLiteral("НДС_Пересчет")).open();
    if (!recount.isEmpty())
        v.recountNds = recount.str(QStringLiteral("Значение")).trimmed() == QStringLiteral("1");
    v.commonNumber = settings.LoadConstantValue(QStringLiteral("ОбщийНомер")).trimmed() == QStringLiteral("1");

    // The numbers follow the year of today, not of any document date.
    const int year = m_ctx.clock().now().date().year();
    // Firms that share their numbering with this one; the postfix below is looked for among the
    // documents of the whole group.
    const QList<int> group = NumberingFirms(db, firmId);
    for (int kind = 1; kind <= kPayDocKinds; ++kind) {
        v.next[std::size_t(kind - 1)] = NextDocNumber(db, kind, firmId, year);
        // The postfix is that of the group's newest document of this kind in the current year. The
        // period is half-open, up to but excluding 1 January of the next year, so the last moments
        // of December count. Rows come newest first and the first one from the group ends the
        // search.
        Query p(db);
        p.add(QStringLiteral("select ID, Постфикс, ДатаДок, Фир_ID from Платежи where ПлатДок=:Вид"));
        p.add(QStringLiteral("and ДатаДок>=:С and ДатаДок<:По order by ID desc"));
        p.bind(QStringLiteral("Вид"), kind)
            .bind(QStringLiteral("С"), QDateTime(QDate(year, 1, 1), QTime(0, 0)))
            .bind(QStringLiteral("По"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)))
            .open();
        for (; !p.eof(); p.next()) {
            if (group.contains(p.integer(QStringLiteral("Фир_ID")))) {
                v.postfix[std::size_t(kind - 1)] = p.str(QStringLiteral("Постфикс"));
                break;
            }
        }
    }
    // Under common numbering all kinds start from the invoice's next number: 15, 12, 14 and 9
    // become 15 four times. Whether that number is free for each kind is checked only when the
    // documents are issued.
    if (v.commonNumber)
        v.next.fill(v.next[0]);
    // Takes the mode of the firm's newest document of any kind and year; a firm without documents
    // starts with it off.
    Query t(db, QStringLiteral("select TarifMode from Платежи where Фир_ID=:Firm order by ID desc"));
    t.bind(QStringLiteral("Firm"), firmId).open();
    v.tarifMode = !t.isEmpty() && t.boolean(QStringLiteral("TarifMode"));
    return v;
}

PayDocsClientBanks ClientPayDocs::ClientBanks(int clientId)
{
    const OwnerBanks b = ReadOwnerBanks(m_ctx.db(), BankListOwner::Client, clientId);
    return {b.titles, b.ids, b.current};
}

// Bank 0 means the account kept on the client's own record, any other id a row of the bank table.
// The client is part of that condition, so a bank belonging to somebody else finds no row. An
// empty account is shown as a dash.
QString ClientPayDocs::ClientAccount(int clientId, int bankId)
{
    QString account;
    if (bankId != 0) {
        Query q(m_ctx.db(), QStringLiteral("select BankAccount from Банки where ID=:ID and Client_ID=:Клиент"));
        q.bind(QStringLiteral("ID"), bankId).bind(QStringLiteral("Клиент"), clientId).open();
        account = q.str(QStringLiteral("BankAccount"));
    } else {
        Query q(m_ctx.db(), QStringLiteral("select РС from Клиенты where ID=:ID"));
        q.bind(QStringLiteral("ID"), clientId).open();
        account = q.str(QStringLiteral("РС"));
    }
    account = account.trimmed();
    return account.isEmpty() ? QStringLiteral("—") : account;
}

// Takes the contract with the lowest id for this client, firm and type. The literal number is
// preferred and the plain number is used only when the literal one is blank; no client or no
// contract gives a dash.
QString ClientPayDocs::ContractLabel(int clientId, int firmId, int contractType)
{
    if (clientId == 0)
        return QStringLiteral("—");
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры"));
    q.add(QStringLiteral("where Клиент_ID=:Клиент and Тип=:Тип and Фирма_ID=:Фирма order by ID"));
    q.bind(QStringLiteral("Клиент"), clientId).bind(QStringLiteral("Тип"), contractType).bind(QStringLiteral("Фирма"), firmId).open();
    if (q.isEmpty())
        return QStringLiteral("—");
    QString number = q.str(QStringLiteral("Literal")).trimmed();
    if (number.isEmpty())
        number = q.str(QStringLiteral("Договор"));
    return QStringLiteral("Договор № ") + number + QStringLiteral(" от ")
           + q.dateTime(QStringLiteral("ДатаДоговора")).date().toString(QStringLiteral("dd.MM.yyyy"));
}

// The main type comes first, then the extra ones in the order of their ids. They are kept in the
// SMS table under the CONTR_BLANK mark.
QStringList ClientPayDocs::ContractTypes()
{
    QStringList list{kPayDocsMainBank};
    Query q(m_ctx.db(), QStringLiteral("select ServiceLogin from SMS where ServiceAddress=:Вид order by ID"));
    q.bind(QStringLiteral("Вид"), QStringLiteral("CONTR_BLANK")).open();
    for (; !q.eof(); q.next())
        list << q.str(QStringLiteral("ServiceLogin"));
    return list;
}

// Suggests the span from the earliest to the latest start among the client's orders that have no
// invoice yet. It looks at the invoice link alone, not at the other kinds or the firm, so the span
// can be wider than the orders finally selected.
std::pair<QDate, QDate> ClientPayDocs::PresetPeriod(int clientId, bool onlyCashless, bool onlyUnpaid)
{
    const QDate today = m_ctx.clock().now().date();
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select min(НачалоЗаказа) as С, max(НачалоЗаказа) as По from Заказы, Оплата"));
    q.add(QStringLiteral("where Клиент_ID=:Клиент and Заказ_ID=Заказы.ID and Заказы.Счет_ID=0"));
    // Orders with an amount at all: in roubles the currency amount is 0.
    q.add(QStringLiteral("and (%1 or %2)")
              .arg(payDocsNotZero(QStringLiteral("Оплата.ВалютаКлт")), payDocsNotZero(QStringLiteral("Оплата.СуммаКлиенту"))));
    // Types 1 and 2 are the cashless ones; 0 is cash and 3 is a card, as the explanation of an
    // empty selection words them.
    if (onlyCashless)
        q.add(QStringLiteral("and (Оплата.Нал=1 or Оплата.Нал=2)"));
    // A payment flag that was never set counts as unpaid, so the null has to be tested separately:
    // a comparison with null is never true.
    if (onlyUnpaid)
        q.add(QStringLiteral("and (Оплата.ОплатаКлиента=:Нет or Оплата.ОплатаКлиента is null)"))
            .bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    q.bind(QStringLiteral("Клиент"), clientId).open();
    const QDateTime from = q.dateTime(QStringLiteral("С"));
    const QDateTime to = q.dateTime(QStringLiteral("По"));
    // The aggregate returns a row even when no order fits, with nulls in it, so each end is
    // checked and replaced by today.
    return {from.isValid() ? from.date() : today, to.isValid() ? to.date() : today};
}

// Appends the whole where clause shared by the list, the count and the choice of orders. The
// caller's query must already name both Заказы and Оплата, and may add only its ordering
// afterwards. The kinds flag leaves out orders that already have a ticked document, and
// orderCondition limits the result to the ticked orders.
void ClientPayDocs::addSelection(Query& q, const PayDocsSelection& s, bool kinds, bool orderCondition) const
{
    db::Database& db = m_ctx.db();
    q.add(QStringLiteral("where Заказы.Клиент_ID=:Клиент")).bind(QStringLiteral("Клиент"), s.clientId);
    q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:Начало and Заказы.НачалоЗаказа<=:Конец"));
    q.bind(QStringLiteral("Начало"), QDateTime(s.begin, QTime(0, 0)));
    // The end day is included up to its last second; with midnight instead, orders starting later
    // on that day would be missed.
    q.bind(QStringLiteral("Конец"), QDateTime(s.end, QTime(23, 59, 59)));
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("and (%1 or %2)")
              .arg(payDocsNotZero(QStringLiteral("Оплата.ВалютаКлт")), payDocsNotZero(QStringLiteral("Оплата.СуммаКлиенту"))));
    if (s.onlyCashless)
        q.add(QStringLiteral("and (Оплата.Нал=1 or Оплата.Нал=2)"));
    if (s.onlyUnpaid)
        q.add(QStringLiteral("and (Оплата.ОплатаКлиента=:Нет or Оплата.ОплатаКлиента is null)"))
            .bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    // The conditions add up: with the invoice and the act both ticked, an order that already has
    // an invoice is left out even if it has no act. A null link counts as 0.
    if (kinds) {
        for (int kind = 1; kind <= kPayDocKinds; ++kind) {
            if (s.kinds[std::size_t(kind - 1)])
                q.add(QStringLiteral("and coalesce(Заказы.%1, 0)=0").arg(payDocsLink(kind)));
        }
    }
    if (orderCondition && s.needOrderCheck) {
        QList<qlonglong> ids;
        for (int id : s.ticked)
            ids << id;
        if (ids.isEmpty()) {
            // Nothing ticked while ticking is required must select nothing, not everything. The
            // impossible id does that, where an empty "in ()" would not be valid SQL in general.
            q.add(QStringLiteral("and Заказы.ID=0"));
        } else {
            q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), ids)));
        }
    }
    q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), s.firmId);
}

// Lists the orders the user can tick, so it passes false for the order condition: filtering by the
// ticks would make each unticked order vanish from the list. Ticks made earlier are restored from
// remembered.
QList<PayDocsOrderRow> ClientPayDocs::OrderRows(const PayDocsSelection& s, const QList<int>& remembered)
{
    QList<PayDocsOrderRow> rows;
    if (s.clientId == 0 || s.firmId == 0)
        return rows;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, Заказы.OrderNum, Заказы.НачалоЗаказа, Заказы.Загрузка, Заказы.Разгрузка,"));
    q.add(QStringLiteral("Водители.Водитель, Оплата.ВалютаКлт, Оплата.СуммаКлиенту"));
    // An order without a driver is listed too: the documents take it, and
    // an order that cannot be ticked could never be chosen by hand.
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    addSelection(q, s, true, false);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    for (; !q.eof(); q.next()) {
        PayDocsOrderRow r;
        r.id = q.integer(QStringLiteral("ID"));
        r.ticked = remembered.contains(r.id);
        QString number = q.str(QStringLiteral("OrderNum")).trimmed();
        if (number.isEmpty())
            number = QString::number(r.id);
        // An amount in the client's currency is shown in place of the rouble amount whenever it is
        // not zero.
        const Money foreign = q.money(QStringLiteral("ВалютаКлт"));
        const Money amount = foreign != Money() ? foreign : q.money(QStringLiteral("СуммаКлиенту"));
        // The row is shown as markup, so every text from the database is escaped; an address with
        // "&" or "<" would otherwise spoil the line.
        r.html = QStringLiteral("<b>№ ") + number.toHtmlEscaped() + QStringLiteral("</b> — ")
                 + q.dateTime(QStringLiteral("НачалоЗаказа")).date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  (")
                 + TrimAddressList(q.str(QStringLiteral("Загрузка"))).toHtmlEscaped() + QStringLiteral("—")
                 + TrimAddressList(q.str(QStringLiteral("Разгрузка"))).toHtmlEscaped() + QStringLiteral(") — ")
                 + q.str(QStringLiteral("Водитель")).toHtmlEscaped() + QStringLiteral(" — <b>") + MoneyToStr(amount)
                 + QStringLiteral("</b>");
        rows << r;
    }
    return rows;
}

// Counts under the same conditions that pick the orders for issuing. The payment type and contract
// come from the order with the lowest id, and the total adds the rouble amounts only, even where
// the list shows a currency amount.
PayDocsCount ClientPayDocs::Count(const PayDocsSelection& s)
{
    PayDocsCount c;
    if (s.clientId == 0 || s.firmId == 0)
        return c;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, Оплата.СуммаКлиенту, Оплата.Нал, Заказы.CltContract from Заказы, Оплата"));
    addSelection(q, s, true, true);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    for (; !q.eof(); q.next()) {
        // The counter is still zero only on the first row, so later orders cannot replace these
        // two values.
        if (c.orders == 0) {
            c.firstPayType = q.integer(QStringLiteral("Нал"));
            c.firstContract = q.integer(QStringLiteral("CltContract"));
        }
        ++c.orders;
        c.total += q.money(QStringLiteral("СуммаКлиенту"));
    }
    return c;
}

// Returns the ids in ascending order, or nothing without a client or a firm. Issue calls it once
// and passes the ids on, so the set stays fixed while the documents are made.
QList<int> ClientPayDocs::SelectOrders(const PayDocsSelection& s)
{
    QList<int> ids;
    if (s.clientId == 0 || s.firmId == 0)
        return ids;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID from Заказы, Оплата"));
    addSelection(q, s, true, true);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    for (; !q.eof(); q.next())
        ids << q.integer(QStringLiteral("ID"));
    return ids;
}

// Makes a ready selection from orders marked elsewhere. Ids that no longer exist are skipped, and
// if none is left the result is empty without a message. Mixed parties, or a client or firm closed
// to the user, are reported before the empty result is returned.
std::optional<PayDocsPackage> ClientPayDocs::PackageForOrders(const QList<qint64>& orders)
{
    if (orders.isEmpty())
        return std::nullopt;
    m_ctx.CheckConnection();
    PayDocsPackage p;
    // Client and firm are kept as a pair, so two orders of one client from different firms already
    // count as two parties.
    QSet<std::pair<int, int>> parties;
    QDateTime first, last;
    for (qint64 id : orders) {
        Query q(m_ctx.db(), QStringLiteral("select Клиент_ID, Фирма_ID, НачалоЗаказа from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        if (q.isEmpty())
            continue;
        const int client = q.integer(QStringLiteral("Клиент_ID"));
        const int firm = q.integer(QStringLiteral("Фирма_ID"));
        if (p.orders.isEmpty()) {
            p.clientId = client;
            p.firmId = firm;
        }
        parties.insert({client, firm});
        p.orders << int(id);
        const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        // An order without a start date stays in the package but does not affect the period.
        if (start.isValid()) {
            if (!first.isValid() || start < first)
                first = start;
            if (!last.isValid() || start > last)
                last = start;
        }
    }
    if (p.orders.isEmpty())
        return std::nullopt;
    if (parties.size() > 1) {
        m_ctx.messages().ShowInformation(
            kPayDocsError, QStringLiteral("Выбраны заказы <b>разных клиентов или фирм</b>.<br><br>"
                                   "Платежные документы формируются для одного клиента от одной фирмы:<br>"
                                   "выберите заказы только одного клиента и одной фирмы."));
        return std::nullopt;
    }
    // The name is taken from the user's own firm list; if it stays empty, the firm is not open to
    // this user.
    for (const auto& [id, name] : Firms()) {
        if (id == p.firmId)
            p.firmName = name;
    }
    if (p.firmName.isEmpty() || !clientVisible(p.clientId)) {
        m_ctx.messages().ShowInformation(kPayDocsError, QStringLiteral("Клиент или фирма выбранных заказов <b>недоступны</b> пользователю."));
        return std::nullopt;
    }
    // The period covers every order of the package: from the earliest start
    // (today at the latest) to the latest start.
    const QDate today = m_ctx.clock().now().date();
    // With today on 15 March, starts on the 10th and 20th give 10 to 20, and starts on the 20th
    // and 25th give 15 to 25. The end is never earlier than the beginning, and without any start
    // date both are today.
    p.begin = first.isValid() ? std::min(first.date(), today) : today;
    p.end = last.isValid() ? std::max(last.date(), p.begin) : today;
    return p;
}

// Tells the user why nothing was selected. It repeats the search without the conditions on amount,
// payment and existing documents, then examines only the first order found. The reasons are tried
// in turn: a document already exists, the payment type is excluded, the amount is zero; otherwise
// a general text is shown. The result is true in all cases.
bool ClientPayDocs::explainEmpty(const PayDocsIssue& issue, const std::function<void(int)>& openOrderDocuments)
{
    const PayDocsSelection& s = issue.selection;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, Заказы.Счет_ID, Заказы.СФ_ID, Заказы.Акт_ID, Заказы.УПД_ID, Оплата.Нал, Оплата.СуммаКлиенту"));
    q.add(QStringLiteral("from Заказы, Оплата"));
    q.add(QStringLiteral("where Заказы.Клиент_ID=:Клиент and Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:Начало and Заказы.НачалоЗаказа<=:Конец"));
    q.bind(QStringLiteral("Клиент"), s.clientId)
        .bind(QStringLiteral("Начало"), QDateTime(s.begin, QTime(0, 0)))
        .bind(QStringLiteral("Конец"), QDateTime(s.end, QTime(23, 59, 59)));
    // With nothing ticked this condition is left out, so the explanation is looked for among all
    // orders of the period.
    if (s.needOrderCheck && !s.ticked.isEmpty()) {
        q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), s.ticked)));
    }
    q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма order by Заказы.ID")).bind(QStringLiteral("Фирма"), s.firmId);
    q.open();
    UserMessages& msgs = m_ctx.messages();
    if (!q.isEmpty()) {
        static const char* const titles[] = {"Счет", "Счет-фактура", "Акт", "УПД"};
        // Stops at the first ticked kind that the order already has. The journal opens only if the
        // user agrees and the caller supplied a function for it.
        for (int kind = 1; kind <= kPayDocKinds; ++kind) {
            if (!s.kinds[std::size_t(kind - 1)] || q.integer(payDocsLink(kind)) == 0)
                continue;
            const QString title = QString::fromUtf8(titles[kind - 1]);
            if (msgs.AskQuestion(title, QStringLiteral("<b>%1 уже существует</b> и доступен в журнале платежных документов.<br><br>"
                                                       "Показать документ?")
                                            .arg(title))
                && openOrderDocuments)
                openOrderDocuments(q.integer(QStringLiteral("ID")));
            return true;
        }
        const int payType = q.integer(QStringLiteral("Нал"));
        // The reverse of the cashless condition used in the selection: the types other than 1 and
        // 2 that it would drop.
        if (s.onlyCashless && (payType == 0 || payType == 3)) {
            msgs.ShowLongInformation(kPayDocsError, QStringLiteral("В заказе указан <b>способ оплаты — %1.</b><br><br>"
                                                            "Так как установлен параметр <b>Только безналичные заказы</b>,<br>"
                                                            "платежные документы по этому заказу — не могут быть сформированы.")
                                                 .arg(payType == 0 ? QStringLiteral("наличными") : QStringLiteral("карта")));
            return true;
        }
        // The division cuts off the kopecks, so an amount of 0,50, that is 50 kopecks, also counts
        // as zero here.
        if (q.money(QStringLiteral("СуммаКлиенту")).kopecks() / 100 == 0) {
            msgs.ShowLongInformation(kPayDocsError, QStringLiteral("<b>Сумма заказа — равна нулю</b>.<br><br>"
                                                            "Платежные документы по этому заказу — не могут быть сформированы."));
            return true;
        }
    }
    QString text = QStringLiteral("<b>Нет заказов</b> для формирования платежных документов,<br>согласно заданным условиям.<br><br>"
                                  "Возможно, <b>неверно указан клиент</b> или <b>период оказания услуг</b>.");
    // The parameters are mentioned only when one of them is on and could therefore have hidden
    // orders.
    if (s.onlyCashless || s.onlyUnpaid)
        text += QStringLiteral("<br><br>А также, могут влиять включенные на вкладке <b>Параметры</b> условия:<br>"
                               "<b>Только безналичные заказы</b> или <b>Только неоплаченные заказы</b>.");
    msgs.ShowLongInformation(kPayDocsError, text);
    return true;
}

// Issues each ticked kind for the selected orders and reports what was made. An empty result means
// that nothing was ticked, a check failed, no order fitted, or the first kind failed; apart from
// the first case the user has seen a message.
PayDocsIssueResult ClientPayDocs::Issue(const PayDocsIssue& issueIn, const std::function<void(int)>& openOrderDocuments)
{
    PayDocsIssueResult result;
    PayDocsIssue issue = issueIn;
    PayDocsSelection& s = issue.selection;
    bool any = false;
    for (const PayDocsKindChoice& k : issue.kinds)
        any = any || k.on;
    // The ticks of the kinds replace whatever the selection carried, so orders are filtered by
    // exactly the documents about to be made. This must precede the selection of orders.
    for (int i = 0; i < kPayDocKinds; ++i)
        s.kinds[std::size_t(i)] = issue.kinds[std::size_t(i)].on;
    if (!any)
        return result;
    if (!checkChoice(issue, true))
        return result;
    UserMessages& msgs = m_ctx.messages();

    // Picked once, before the first document. Issuing changes what the conditions look at, so a
    // second selection could give the later kinds a different set.
    const QList<int> orders = SelectOrders(s);
    if (orders.isEmpty()) {
        explainEmpty(issue, openOrderDocuments);
        return result;
    }
    result.orders = orders;
    // Remembered only after the checks have passed and orders were found, so an abandoned attempt
    // leaves the setting as it was.
    m_ctx.settings().SaveConstantValue(QStringLiteral("ОбщийНомер"), issue.commonNumber ? QStringLiteral("1") : QStringLiteral("0"));

    TPDForm pd(m_ctx);
    // The order of the lines, the services, the contract's label and the
    // days to pay, as the program is set.
    pd.Options = DocumentOptions::Load(m_ctx);
    pd.NewDoc = true;
    pd.NDS = issue.nds;
    pd.WithoutNDS = issue.withoutNds;
    pd.NDSRule = issue.withoutNds ? 0 : issue.ndsRule;
    pd.RecountNDS = issue.recountNds;
    pd.TarifMode = issue.tarifMode;
    pd.OnlyCashless = s.onlyCashless;
    // The wish to mark the orders as paid counts only together with the user's right; without the
    // right it is dropped silently and the documents are still issued.
    pd.SetClientPayment = issue.setClientPayment && m_ctx.rights().granted(QStringLiteral("ACCESS_PD_CLT_EDIT"));
    // An invoice that pays its orders comes first: the other kinds take the
    // orders that were unpaid when the package began (selected above).
    pd.OnlyUnpaid = s.onlyUnpaid && !(pd.SetClientPayment && issue.kinds[0].on);
    pd.SetPaymentLimit = issue.setPaymentLimit;
    pd.SetPaymentLimitUserDate = issue.setPaymentLimit && issue.limitDateOption;
    if (pd.SetPaymentLimitUserDate)
        pd.PaymentLimitUserDate = issue.limitDate;
    pd.Firm_ID = s.firmId;
    // Contract types start at 1, so an unset 0 becomes the first type.
    pd.ContractType = std::max(1, issue.contractType);
    pd.Client_ID = s.clientId;
    pd.PayFace_ID = issue.payFace ? issue.payerId : 0;
    pd.BeginDate = s.begin;
    pd.EndDate = s.end;
    pd.Bank_ID = issue.bankId;
    pd.PayerBank_ID = issue.payerBankId;
    // Exactly the orders counted: the engine takes them with its own kind
    // condition inside its transaction.
    pd.AddCond.OrderIDs = orders;
    setOutput(pd, issue);
    // Called after the firm, client, period and orders are set and before the first document is
    // made.
    pd.LoadData();
    QStringList list;
    // The act goes before the invoice-facture, and the list of issued documents follows this same
    // order. One pd serves all kinds, so the detail setting has to be renewed for each.
    for (int kind : {1, 3, 2, 4}) {
        const PayDocsKindChoice& k = issue.kinds[std::size_t(kind - 1)];
        if (!k.on)
            continue;
        pd.UseDetails = k.detail;
        IssuedDocument doc;
        try {
            doc = pd.CLT_DOC(kind, k.number.trimmed().toInt(), k.postfix, k.date);
        } catch (const DocumentError& e) {
            // The kinds issued before stay issued, each in its own
            // transaction; this one stored nothing.
            msgs.ShowInformation(e.title(), e.html());
            result.missing = e.card();
            // Later kinds are not tried after a failure, while the ones already made remain in the
            // result.
            break;
        }
        if (!noteIssued(doc))
            continue;
        list << KindLabel(kind) + k.number.trimmed() + k.postfix;
        result.documents << doc;
    }
    result.documentList = list.join(QStringLiteral("; "));
    result.issued = !result.documents.isEmpty();
    return result;
}

// Checks the choice and also completes it: the bank account may change and common numbering is
// spread over the kinds, so callers must go on with the same issue object. The first failed check
// shows a message and returns false. The direct mode passes withPeriod as false, since it has no
// period.
bool ClientPayDocs::checkChoice(PayDocsIssue& issue, bool withPeriod)
{
    m_ctx.CheckConnection();
    PayDocsSelection& s = issue.selection;
    UserMessages& msgs = m_ctx.messages();
    bool firmAllowed = false;
    // The firm must be in the user's own list, not merely be filled in.
    for (const auto& [id, name] : Firms())
        firmAllowed = firmAllowed || (id == s.firmId && s.firmId != 0);
    if (!firmAllowed) {
        msgs.ShowInformation(kPayDocsError, QStringLiteral("Не указана <b>фирма</b>."));
        return false;
    }
    if (s.clientId == 0 || !clientVisible(s.clientId)) {
        msgs.ShowInformation(kPayDocsError, QStringLiteral("Не указан <b>клиент</b>."));
        return false;
    }
    if (issue.payFace && (issue.payerId == 0 || !clientVisible(issue.payerId))) {
        msgs.ShowInformation(kPayDocsError, QStringLiteral("Не указан <b>плательщик</b>."));
        return false;
    }
    // A period of a single day is valid; only an end before the beginning is refused.
    if (withPeriod && (!s.begin.isValid() || !s.end.isValid() || s.end < s.begin)) {
        msgs.ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Неверно указан <b>период оказания услуг</b>."));
        return false;
    }

    // The account of the client's newest document from this firm.
    db::Database& db = m_ctx.db();
    {
        Query q(db);
        q.add(QStringLiteral("select Bank_ID from Платежи where Клиент_ID=:Клиент and Фир_ID=:Фирма order by ID desc"));
        q.bind(QStringLiteral("Клиент"), s.clientId).bind(QStringLiteral("Фирма"), s.firmId).open();
        if (!q.isEmpty()) {
            const int earlier = q.integer(QStringLiteral("Bank_ID"));
            // The question is asked only when the accounts differ. An earlier value of 0 is a real
            // answer too, meaning no separate bank row, so it is compared like the others.
            if (earlier != issue.bankId) {
                QString name;
                if (earlier != 0) {
                    Query t(db, QStringLiteral("select Title from Банки where ID=:ID"));
                    t.bind(QStringLiteral("ID"), earlier).open();
                    name = t.str(QStringLiteral("Title"));
                }
                // Without a stored title the firm's first bank title is shown; an empty bank list
                // yields an empty name rather than an error.
                if (name.isEmpty())
                    name = FirmValues(s.firmId).banks.value(0);
                // Agreement switches these documents to the earlier account, refusal keeps the one
                // chosen in the dialog. Neither stops the issuing.
                if (msgs.AskQuestion(QStringLiteral("Банковский счет"),
                                     QStringLiteral("Ранее в платежных документах для данного клиента использовался другой банк:<br><b>")
                                         + name.toHtmlEscaped()
                                         + QStringLiteral("</b><br>— <b>Изменить банковский счет</b> для этих платежных документов?")))
                    issue.bankId = earlier;
            }
        }
    }

    // Under one number every kind takes the invoice's number, postfix and date.
    if (issue.commonNumber) {
        // The invoice's fields are the source even when the invoice itself is not ticked. This has
        // to come before the number check, which must see the numbers that will really be used.
        for (int i = 1; i < kPayDocKinds; ++i) {
            issue.kinds[std::size_t(i)].number = issue.kinds[0].number;
            issue.kinds[std::size_t(i)].postfix = issue.kinds[0].postfix;
            issue.kinds[std::size_t(i)].date = issue.kinds[0].date;
        }
    }
    static const char* const taken[] = {"<b>Счет</b>", "<b>Счет-фактура</b>", "<b>Акт</b>", "<b>УПД</b>"};
    // All ticked kinds are checked before any is made, so a number taken for the last kind stops
    // the package while nothing has been stored.
    for (int kind = 1; kind <= kPayDocKinds; ++kind) {
        const PayDocsKindChoice& k = issue.kinds[std::size_t(kind - 1)];
        if (!k.on)
            continue;
        bool ok = false;
        // Spaces around the number are allowed, but "12a", "0" and an empty field are refused.
        const int number = k.number.trimmed().toInt(&ok);
        if (!ok || number <= 0 || !k.date.isValid()) {
            msgs.ShowInformation(QStringLiteral("Ошибка заполнения"),
                                 QStringLiteral("Укажите <b>номер и дату</b> документа: %1.").arg(QString::fromUtf8(taken[kind - 1])));
            return false;
        }
        // The number is looked up with the year of the document's own date, not today's, and
        // together with its postfix.
        if (DocNumberTaken(db, kind, s.firmId, k.date.year(), number, k.postfix)) {
            msgs.ShowInformation(kPayDocsError, QString::fromUtf8(taken[kind - 1]) + QStringLiteral(" с данным номером <b>уже существует</b>."));
            return false;
        }
    }

    return true;
}

// Translates the chosen output into the fields of pd. Only the fields of that mode are set and the
// rest keep their initial values, so it expects a freshly made pd.
void ClientPayDocs::setOutput(TPDForm& pd, const PayDocsIssue& issue) const
{
    switch (issue.output) {
    case PayDocsIssue::Output::Show:
        pd.Invisible = issue.invisible;
        break;
    // Sending is a signed output with one more flag, so both modes share the signature and the
    // file mark.
    case PayDocsIssue::Output::Signed:
    case PayDocsIssue::Output::Send:
        pd.Signed = true;
        pd.FileMark = QStringLiteral("_печать");
        pd.ToSend = issue.output == PayDocsIssue::Output::Send;
        break;
    case PayDocsIssue::Output::Print:
        pd.ToPrint = true;
        // Copies are matched by the position of the kind: invoice, invoice-facture, act, УПД.
        pd.PDCopy1 = issue.kinds[0].copies;
        pd.PDCopy2 = issue.kinds[1].copies;
        pd.PDCopy3 = issue.kinds[2].copies;
        pd.PDCopy4 = issue.kinds[3].copies;
        break;
    }
}

// Reports one document and tells whether it counts as issued. An output error is shown but still
// gives true, because the document exists even if it could not be shown, printed or sent.
bool ClientPayDocs::noteIssued(const IssuedDocument& doc)
{
    if (!doc.issued)
        return false;
    if (!doc.notice.isEmpty())
        m_ctx.messages().ShowInformation(QStringLiteral("Информация"), doc.notice);
    if (!doc.outputError.isEmpty())
        m_ctx.messages().ShowInformation(kPayDocsError, doc.outputError);
    return true;
}

}  // namespace kv
