/*
 * Presets, checks and stores the payer, accounts, VAT rate, flags and orders of client or
 * performer payment documents. The side fixed at construction picks the table, the link column in
 * Заказы and the sum column in Оплата, so the same methods serve both sides. Load presets the
 * values from one document, and the party, account and order readers supply the choices. Save
 * takes the edited values back and does not rely on those earlier reads: it reads the documents
 * again, checks accounts and orders against the database, and writes in one transaction. A refusal
 * leaves Save by exception before the commit is reached.
 */
#include "finance/PDRequisites.h"

#include "finance/PaymentBooking.h"

#include "documents/OrderPayDocs.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/OrderVersions.h"
#include "shell/ValueHelpers.h"

#include <algorithm>

namespace kv {

using db::Query;

namespace {

// Indexed by document kind minus one, so kind 1 (the invoice) is the first entry and kind 4 the
// last. Both arrays must keep the same order, because link() uses one index for either side.
const char* const kClientLinks[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
const char* const kWorkerLinks[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};

// Being noreturn, it lets Save treat every check as final: the code after a refusal may assume
// that the condition held.
[[noreturn]] void refuseRequisites(const QString& title, const QString& html)
{
    throw BookingError(title, html);
}

}  // namespace

// Any side but Worker is taken as Client. The methods here tell only these two apart, so m_side
// never holds the dispatcher value.
PDRequisites::PDRequisites(AppContext& ctx, BookSide side)
    : m_ctx(ctx), m_side(side == BookSide::Worker ? side : BookSide::Client)
{
}

QString PDRequisites::table() const
{
    return m_side == BookSide::Worker ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи");
}

// The kind is clamped before it becomes an index, so a value outside 1..4 cannot read past the
// arrays: kind 0 gives the first column and kind 7 the fourth.
QString PDRequisites::link(int kind) const
{
    const int k = std::clamp(kind, 1, 4) - 1;
    return QString::fromUtf8(m_side == BookSide::Worker ? kWorkerLinks[k] : kClientLinks[k]);
}

// Both selects name the counterparty column Кто, so the reading below is shared. A document not
// found returns the default structure, which the caller can tell by its id of 0.
PDRequisitesData PDRequisites::Load(int firstId)
{
    const bool client = m_side == BookSide::Client;
    Query q(m_ctx.db());
    q.add(client ? QStringLiteral("select Фир_ID, Клиент_ID as Кто, Плательщик_ID, ПдрДок, ПлатДок, TarifMode, Налог, Bank_ID, PayerBank_ID, ByOrderID")
                 : QStringLiteral("select Фир_ID, Исполнитель_ID as Кто, Плательщик_ID, ПлатДок, Налог, PayerBank_ID, Bank_ID, Sub_ID"));
    q.add(QStringLiteral("from %1 where ID=:ID").arg(table()));
    q.bind(QStringLiteral("ID"), firstId).open();
    PDRequisitesData d;
    if (q.eof())
        return d;
    d.id = firstId;
    d.kind = q.integer(QStringLiteral("ПлатДок"));
    d.firmId = q.integer(QStringLiteral("Фир_ID"));
    d.counterparty = q.integer(QStringLiteral("Кто"));
    d.payer = q.integer(QStringLiteral("Плательщик_ID"));
    // A null rate becomes -1, which keeps "without VAT" apart from a stored rate of 0.
    d.tax = q.isNull(QStringLiteral("Налог")) ? -1 : q.integer(QStringLiteral("Налог"));
    d.bankId = q.integer(QStringLiteral("Bank_ID"));
    d.payerBankId = q.integer(QStringLiteral("PayerBank_ID"));
    // These columns are selected for one side only, so each is read in its own branch. On the
    // performer side details and tarif keep their default of false.
    if (client) {
        d.details = q.boolean(QStringLiteral("ПдрДок"));
        d.tarif = q.boolean(QStringLiteral("TarifMode"));
        d.direct = q.integer(QStringLiteral("ByOrderID")) != 0;
    } else {
        d.direct = q.integer(QStringLiteral("Sub_ID")) != 0;
    }
    return d;
}

// UserCond is placed straight after the where condition and before order by, so it has to be a
// fragment that continues that clause. It narrows the clients only; performers are filtered just
// by being active.
QList<PDRequisitesParty> PDRequisites::Parties()
{
    Query q(m_ctx.db());
    if (m_side == BookSide::Client) {
        q.add(QStringLiteral("select ID, Организация as Имя from Клиенты where Активно=:Да"));
        q.add(m_ctx.session().UserCond);
        q.add(QStringLiteral("order by Организация"));
    } else {
        q.add(QStringLiteral("select ID, Исполнитель as Имя from Исполнители where Активно=:Да order by Исполнитель"));
    }
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QList<PDRequisitesParty> list;
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Имя"))});
    return list;
}

// The owner kind follows the side. Save uses the ids of this list to decide whether the chosen
// account belongs to the payer.
OwnerBanks PDRequisites::PartyBanks(int party)
{
    return ReadOwnerBanks(m_ctx.db(), m_side == BookSide::Client ? BankListOwner::Client : BankListOwner::Worker, party);
}

OwnerBanks PDRequisites::FirmBanks(int firmId)
{
    return ReadOwnerBanks(m_ctx.db(), BankListOwner::Firm, firmId);
}

// Account 0 reads the number from the party's own card, any other from Банки by the account's ID,
// where the party plays no part. Both queries name the column Счет, so one reading serves them.
QString PDRequisites::AccountNumber(int party, int bankId)
{
    Query q(m_ctx.db());
    if (bankId == 0)
        q.sql(m_side == BookSide::Client ? QStringLiteral("select РС as Счет from Клиенты where ID=:ID")
                                         : QStringLiteral("select ИспРС as Счет from Исполнители where ID=:ID"));
    else
        q.sql(QStringLiteral("select BankAccount as Счет from Банки where ID=:ID"));
    // The single parameter ID carries the party for account 0 and the account otherwise, matching
    // the query chosen above.
    q.bind(QStringLiteral("ID"), bankId == 0 ? party : bankId).open();
    const QString number = q.eof() ? QString() : q.str(QStringLiteral("Счет")).trimmed();
    return number.isEmpty() ? QStringLiteral("—") : number;
}

// Shared by the three order readers. The query must already be open and must return ID, OrderNum,
// НачалоЗаказа and an amount named Сумма, whichever side's column it comes from.
QList<PDOrderRow> PDRequisites::readOrders(Query& q)
{
    QList<PDOrderRow> rows;
    for (; !q.eof(); q.next()) {
        PDOrderRow r;
        r.id = q.integer(QStringLiteral("ID"));
        r.number = q.str(QStringLiteral("OrderNum")).trimmed();
        if (r.number.isEmpty())
            r.number = QString::number(r.id);
        r.date = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
        r.sum = q.money(QStringLiteral("Сумма"));
        rows << r;
    }
    return rows;
}

// The join with Оплата is an inner one, so an order without a row there is not listed.
QList<PDOrderRow> PDRequisites::Orders(const PDRequisitesData& d)
{
    const QString sum = m_side == BookSide::Client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, OrderNum, НачалоЗаказа, Оплата.%1 as Сумма from Заказы, Оплата").arg(sum));
    q.add(QStringLiteral("where Заказы.%1=:Док and Оплата.Заказ_ID=Заказы.ID order by Заказы.ID").arg(link(d.kind)));
    q.bind(QStringLiteral("Док"), d.id).open();
    return readOrders(q);
}

QList<PDOrderRow> PDRequisites::FreeOrders(const PDRequisitesData& d)
{
    const bool client = m_side == BookSide::Client;
    const QString sum = client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, OrderNum, НачалоЗаказа, Оплата.%1 as Сумма from Заказы, Оплата").arg(sum));
    // A link that is null and one set to 0 both count as free; Save writes 0 when it takes an
    // order out, so such an order is offered again.
    q.add(QStringLiteral("where coalesce(Заказы.%1, 0)=0 and Заказы.%2=:Кто and Оплата.Заказ_ID=Заказы.ID")
              .arg(link(d.kind), client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID")));
    q.add(QStringLiteral("and Оплата.%1<>0 and Заказы.%2=:Фирма order by Заказы.ID").arg(sum, client ? QStringLiteral("Фирма_ID") : QStringLiteral("ФирмаИсп_ID")));
    q.bind(QStringLiteral("Кто"), d.counterparty).bind(QStringLiteral("Фирма"), d.firmId).open();
    return readOrders(q);
}

PDOrderRow PDRequisites::OrderRow(int orderId)
{
    const QString sum = m_side == BookSide::Client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
    Query q(m_ctx.db(), QStringLiteral("select Заказы.ID, OrderNum, НачалоЗаказа, Оплата.%1 as Сумма from Заказы, Оплата "
                                       "where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID").arg(sum));
    q.bind(QStringLiteral("ID"), orderId).open();
    const QList<PDOrderRow> rows = readOrders(q);
    // value(0) on an empty list gives a default row, so an order not found comes back with id 0.
    return rows.value(0);
}

// The order of work matters: documents are read, accounts checked, orders moved, then each
// document is updated and its sum recounted. The recount has to see both the new composition and
// the new rate.
void PDRequisites::Save(const PDRequisitesChange& c)
{
    const bool client = m_side == BookSide::Client;
    if (!(client ? m_ctx.rights().ACCESS_PD_CLT_EDIT : m_ctx.rights().ACCESS_PD_WRK_EDIT))
        refuseRequisites(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    if (c.tax != -1 && (c.tax < 0 || c.tax > 99))
        refuseRequisites(QStringLiteral("Ошибка заполнения"), QStringLiteral("Ставка <b>НДС</b> — целое число процентов от 0 до 99."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const db::Dialect& dl = db.dialect();
    // Read as committed: an invoice's paid sum is counted again with it
    // locked, a payment booked elsewhere meanwhile with it.
    db::Transaction tx(db, db::Isolation::ReadCommitted);

    // A document as stored before the change. The old rate and flags are compared with the new
    // ones to decide on a recount, and the old account is kept in one case of the payer.
    struct Doc {
        int id = 0, kind = 1, firm = 0, counterparty = 0, tax = -1, payerBank = 0;
        bool details = false, tarif = false;
        QString number;
    };
    QList<Doc> docs;
    Query q(db);
    if (client) {
        // Клиенты is joined for the sake of UserCond. A chosen document outside the user's clients
        // drops out here without a message, unless none is left.
        q.add(QStringLiteral("select Платежи.ID, ПлатДок, Фир_ID, Клиент_ID as Кто, Налог, ПдрДок, TarifMode, НомерДок, Постфикс, PayerBank_ID from Платежи, Клиенты"));
        q.add(QStringLiteral("where Клиенты.ID=Платежи.Клиент_ID"));
        q.add(m_ctx.session().UserCond);
        q.add(QStringLiteral("and Платежи.ID in (") + q.bindList(QStringLiteral("Док"), c.ids) + QStringLiteral(") order by Платежи.ID"));
    } else {
        q.add(QStringLiteral("select ID, ПлатДок, Фир_ID, Исполнитель_ID as Кто, Налог, НомерДок, Постфикс, PayerBank_ID from ИспПлатежи"));
        q.add(QStringLiteral("where ID in (") + q.bindList(QStringLiteral("Док"), c.ids) + QStringLiteral(") order by ID"));
    }
    q.open();
    for (; !q.eof(); q.next()) {
        Doc d;
        d.id = q.integer(QStringLiteral("ID"));
        d.kind = q.integer(QStringLiteral("ПлатДок"));
        d.firm = q.integer(QStringLiteral("Фир_ID"));
        d.counterparty = q.integer(QStringLiteral("Кто"));
        // Null is read as -1 so that a document without VAT, saved again without VAT, does not
        // count as a changed rate. A stored 20 against a new -1 does.
        d.tax = q.isNull(QStringLiteral("Налог")) ? -1 : q.integer(QStringLiteral("Налог"));
        if (client) {
            d.details = q.boolean(QStringLiteral("ПдрДок"));
            d.tarif = q.boolean(QStringLiteral("TarifMode"));
        }
        d.number = DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")));
        d.payerBank = q.integer(QStringLiteral("PayerBank_ID"));
        docs << d;
    }
    // Deleted since the window was read (on another workstation): nothing
    // to store the change in.
    if (docs.isEmpty())
        refuseRequisites(QStringLiteral("Ошибка сохранения"), QStringLiteral("Документ <b>удален</b> другим пользователем."));

    // Our account belongs to the documents' firm, the counterparty's to the
    // party chosen: checked by their IDs.
    if (c.bankId != 0)
        for (const Doc& d : docs)
            if (!FirmBanks(d.firm).ids.contains(c.bankId))
                refuseRequisites(QStringLiteral("Ошибка"), QStringLiteral("Наш счет <b>не принадлежит фирме</b> документа № %1.").arg(d.number.toHtmlEscaped()));
    // With payer 0 each document is checked against its own counterparty. Documents of two clients
    // then pass with a non-zero account only if it is in the lists of both.
    if (c.payerBankId != 0)
        for (const Doc& d : docs)
            if (!PartyBanks(c.payer != 0 ? c.payer : d.counterparty).ids.contains(c.payerBankId))
                refuseRequisites(QStringLiteral("Ошибка"), QStringLiteral("Счет контрагента <b>не принадлежит</b> выбранному плательщику."));

    QList<int> ordersChanged;
    // Order changes apply when exactly one document was found; with several, both lists are
    // ignored.
    const bool orders = docs.size() == 1 && (!c.addOrders.isEmpty() || !c.removeOrders.isEmpty());
    if (orders) {
        const Doc& d = docs.first();
        const QString k = link(d.kind);
        // The orders taken out and put in are held first, by ID, as a
        // booking of the invoice takes its orders: taken in the order they
        // were ticked, the two could each hold one the other waits for.
        QList<int> touched = c.removeOrders + c.addOrders;
        std::sort(touched.begin(), touched.end());
        // An order present in both lists is locked once: taking out 7 and 3 and adding 3 gives 3,
        // 7.
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        Query lock(db);
        lock.add(QStringLiteral("select ID from Заказы where ID in (") + lock.bindList(QStringLiteral("З"), touched) + QStringLiteral(") order by ID")
                 + dl.forUpdate());
        lock.open();
        // Taken out before anything is added, so an order in both lists is freed and then linked
        // again. The condition on the current link leaves alone an order that has moved to another
        // document meanwhile; it is not reported as changed.
        for (int o : c.removeOrders) {
            Query u(db, QStringLiteral("update Заказы set %1=0 where ID=:ID and %1=:Док").arg(k));
            if (u.bind(QStringLiteral("ID"), o).bind(QStringLiteral("Док"), d.id).exec() > 0)
                ordersChanged << o;
        }
        for (int o : c.addOrders) {
            Query u(db);
            // The update itself tests again that the order is free and of the document's
            // counterparty and firm, since the picker's list may be out of date. No row updated
            // means that one of these failed, and the refusal abandons the earlier moves too.
            u.add(QStringLiteral("update Заказы set %1=:Док where ID=:ID and coalesce(%1, 0)=0").arg(k));
            u.add(QStringLiteral("and %1=:Кто and %2=:Фирма")
                      .arg(client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"),
                           client ? QStringLiteral("Фирма_ID") : QStringLiteral("ФирмаИсп_ID")));
            u.bind(QStringLiteral("Док"), d.id).bind(QStringLiteral("ID"), o).bind(QStringLiteral("Кто"), d.counterparty).bind(QStringLiteral("Фирма"), d.firm);
            if (u.exec() == 0)
                refuseRequisites(QStringLiteral("Ошибка сохранения"),
                                 QStringLiteral("Заказ <b>%1</b> уже вошел в другой документ или не подходит к нему. Изменения не сохранены.").arg(o));
            ordersChanged << o;
        }
        // Counted after both steps, so the whole set may be replaced: of two orders, taking out
        // both and adding one leaves 1 and passes, while adding none leaves 0 and is refused.
        Query left(db, QStringLiteral("select count(*) as N from Заказы where %1=:Док").arg(k));
        left.bind(QStringLiteral("Док"), d.id).open();
        if (left.integer(QStringLiteral("N")) == 0)
            refuseRequisites(QStringLiteral("Ошибка удаления"),
                             QStringLiteral("<b>Невозможно удалить</b> единственный заказ в документе.<br>Вы можете удалить документ полностью, если он неактуален."));
    }

    // The window is preset from the first chosen document: its own client
    // (performer) as payer means each document's own, also for documents
    // of other clients chosen with it.
    int firstOwn = 0;
    // docs is sorted by ID, so its first element need not be the first chosen document. If that
    // one was not read, firstOwn stays 0, and the test for 0 below keeps a payer of 0 from
    // matching it.
    for (const Doc& d : docs)
        if (d.id == c.ids.value(0))
            firstOwn = d.counterparty;
    // The tariff mode implies the detail: with tarif set, both flags are stored as true. The
    // recount test below compares with this combined value.
    const bool details = c.details || c.tarif;
    for (const Doc& d : docs) {
        Query u(db);
        if (client)
            u.sql(QStringLiteral("update Платежи set Плательщик_ID=:Плательщик_ID, ПдрДок=:ПдрДок, TarifMode=:TarifMode, Налог=:Налог, "
                                 "Bank_ID=:Bank_ID, PayerBank_ID=:PayerBank_ID where ID=:ID"))
                .bind(QStringLiteral("ПдрДок"), dl.GetBool(details))
                .bind(QStringLiteral("TarifMode"), dl.GetBool(c.tarif));
        else
            u.sql(QStringLiteral("update ИспПлатежи set Плательщик_ID=:Плательщик_ID, Налог=:Налог, PayerBank_ID=:PayerBank_ID, "
                                 "Bank_ID=:Bank_ID where ID=:ID"));
        // The document's own client (performer) as payer is none.
        const bool own = c.payer == d.counterparty || (firstOwn != 0 && c.payer == firstOwn);
        // The account listed is the first one's client's: a document of
        // another client left to its own keeps its own account.
        const bool othersOwn = own && c.payer != d.counterparty;
        // Take documents of clients 5 and 8, the one of 5 chosen first. Payer 5 stores 0 in both;
        // the first gets the chosen account and the second keeps its own. Payer 9 stores 9 and the
        // chosen account in both.
        u.bind(QStringLiteral("Плательщик_ID"), own ? 0 : c.payer)
            .bind(QStringLiteral("Налог"), c.tax)
            .bind(QStringLiteral("Bank_ID"), c.bankId)
            .bind(QStringLiteral("PayerBank_ID"), othersOwn ? d.payerBank : c.payerBankId)
            .bind(QStringLiteral("ID"), d.id)
            .exec();
        m_ctx.SaveToLog((client ? QStringLiteral("Изменение данных в ПД № ") : QStringLiteral("Изменение данных в ПД от Исп № ")) + d.number);

        // The sum follows a new rate, detail or composition.
        const bool recount = orders || d.tax != c.tax || (client && (d.details != details || d.tarif != c.tarif));
        if (recount) {
            // Empty means that the stored sum is left alone, as when only the rate of a performer
            // document changed. A sum of zero is still a value and is written.
            std::optional<Money> sum;
            if (client) {
                // The recount gets only the document's ID, so the rate and flags must already be
                // in the row. Its DocumentError is turned into a BookingError, the one kind of
                // refusal callers of Save are promised.
                try {
                    sum = RecountClientDocument(m_ctx, d.id);
                } catch (const DocumentError& e) {
                    refuseRequisites(e.title(), e.html());
                }
            } else if (orders) {
                Query s(db);
                // A performer document's sum is the plain total of its orders, so it is added up
                // again only when the orders changed.
                s.add(QStringLiteral("select sum(Оплата.СуммаИсполнителю) as Сумма from Заказы, Оплата"));
                s.add(QStringLiteral("where Заказы.%1=:Док and Оплата.Заказ_ID=Заказы.ID").arg(link(d.kind)));
                s.bind(QStringLiteral("Док"), d.id).open();
                sum = s.money(QStringLiteral("Сумма"));
            }
            if (sum) {
                Query w(db, QStringLiteral("update %1 set СуммаДок=:СуммаДок where ID=:ID").arg(table()));
                w.bind(QStringLiteral("СуммаДок"), *sum).bind(QStringLiteral("ID"), d.id).exec();
            }
            // An invoice is paid what its orders hold, as every booking
            // counts it: a paid order taken out no longer pays it, one put
            // in does. Its payment date stays.
            if (orders && d.kind == 1)
                PaymentBooking(m_ctx, m_side).RecountInvoices({d.id}, std::nullopt, std::nullopt);
        }
        m_ctx.notices().post({table(), d.id, Change::Kind::Changed});
    }
    // Done before the commit, so an exception here also leaves the change uncommitted. The list
    // holds only orders whose link was really updated.
    OrdersChanged(m_ctx, ordersChanged);
    tx.commit();
}

}  // namespace kv
