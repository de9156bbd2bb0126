/*
 * Builds the reconciliation act between an own firm and a client or performer. sideOf picks the
 * counterparty's tables and columns, invoiceRecords or orderRecords turn the rows into Records of
 * a sale and its payments, and CollectReconciliation splits these at the period's first day into
 * an opening balance and dated lines. BuildReconciliationAct puts the figures on the blank;
 * ReconciliationAct outputs the workbook and logs it. For both parties a sale is held as a debit
 * and a payment as a credit; the columns they go to are chosen when the sheet is filled.
 */
#include "documents/ReconciliationAct.h"

#include "documents/BlankDrawing.h"
#include "documents/DocRoutines.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "documents/SubWorkerRequest.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

namespace kv {

using db::Query;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kError = QStringLiteral("Ошибка");

// The tables and columns of one side of the books.
struct Side {
    // Besides choosing the names below, this decides whether document numbers get the firm's
    // prefixes, which order number is shown and which columns take debit and credit.
    bool client = true;
    QString parties, partyName, partySigner, partyBalance;  // Клиенты / Исполнители
    QString contracts, contractParty;
    QString documents, documentParty;
    QString invoiceParts, invoicePartKey;
    QString orderParts, orderPartSum, orderPartDate;
    QString orderParty, orderFirm, orderSum, orderPaid, orderPaidDate, orderInvoice, orderAct;
    QString sale;       // "Продажа" / "Поступление"
    QString partyWith;  // "клиентом" / "исполнителем" of the send description
};

// The names are put into the SQL text with arg, because a table or column cannot be bound as a
// parameter; IDs are bound. A member added to Side needs a value in both branches, since an empty
// name would break the statement built from it.
Side sideOf(ActParty party)
{
    Side s;
    if (party == ActParty::Client) {
        s.client = true;
        s.parties = QStringLiteral("Клиенты");
        s.partyName = QStringLiteral("ПолноеНаим");
        s.partySigner = QStringLiteral("Подпись");
        s.partyBalance = QStringLiteral("КлтОстаток");
        s.contracts = QStringLiteral("Договоры");
        s.contractParty = QStringLiteral("Клиент_ID");
        s.documents = QStringLiteral("Платежи");
        s.documentParty = QStringLiteral("Клиент_ID");
        s.invoiceParts = QStringLiteral("КлтЧастПлат");
        s.invoicePartKey = QStringLiteral("Счет_ID");
        s.orderParts = QStringLiteral("ЧастОпл");
        s.orderPartSum = QStringLiteral("ЧастОплСум");
        s.orderPartDate = QStringLiteral("ЧастОплДата");
        s.orderParty = QStringLiteral("Клиент_ID");
        s.orderFirm = QStringLiteral("Фирма_ID");
        s.orderSum = QStringLiteral("СуммаКлиенту");
        s.orderPaid = QStringLiteral("ОплатаКлиента");
        s.orderPaidDate = QStringLiteral("ОплКлтДата");
        s.orderInvoice = QStringLiteral("Счет_ID");
        s.orderAct = QStringLiteral("Акт_ID");
        s.sale = QStringLiteral("Продажа");
        s.partyWith = QStringLiteral("клиентом");
    } else {
        s.client = false;
        s.parties = QStringLiteral("Исполнители");
        s.partyName = QStringLiteral("ИспПолнНаим");
        s.partySigner = QStringLiteral("ИспПодпись");
        s.partyBalance = QStringLiteral("ИспОстаток");
        s.contracts = QStringLiteral("ИспДоговоры");
        s.contractParty = QStringLiteral("Исп_ID");
        s.documents = QStringLiteral("ИспПлатежи");
        s.documentParty = QStringLiteral("Исполнитель_ID");
        s.invoiceParts = QStringLiteral("ИспЧастПлат");
        s.invoicePartKey = QStringLiteral("ИспСчет_ID");
        s.orderParts = QStringLiteral("ВодЧастОпл");
        s.orderPartSum = QStringLiteral("ВодЧастОплСум");
        s.orderPartDate = QStringLiteral("ВодЧастОплДата");
        s.orderParty = QStringLiteral("Исполнитель_ID");
        s.orderFirm = QStringLiteral("ФирмаИсп_ID");
        s.orderSum = QStringLiteral("СуммаИсполнителю");
        s.orderPaid = QStringLiteral("ОплатаИсполнителю");
        s.orderPaidDate = QStringLiteral("ОплИспДата");
        s.orderInvoice = QStringLiteral("ИспСчет_ID");
        s.orderAct = QStringLiteral("ИспАкт_ID");
        s.sale = QStringLiteral("Поступление");
        s.partyWith = QStringLiteral("исполнителем");
    }
    return s;
}

QString dd(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString dd(const QDateTime& d)
{
    return dd(d.date());
}

struct Part {
    QDate date;
    Money sum;
};

// One invoice or order of the ledger: its sale and its payments.
struct Record {
    // An invalid day keeps the sale out of both the opening balance and the lines, while the
    // record's payments still count.
    QDate saleDate;      // when the sale counts (invalid: no sale)
    // Differs from saleDate when orders are taken by their acts: the act's day decides the period,
    // the order's start is printed.
    QDate shownDate;     // the date its sale line shows
    Money sum;
    QString saleText;
    Money paid;          // the paid sum (an order: its sum when paid)
    // Worked out from the sums for an invoice, read from the stored mark for an order.
    bool full = false;   // paid in full
    // The day of the payment in full or, for an invoice paid in part, the day its rest counts on.
    // The parts carry their own days.
    QDate paidDate;
    QString paidText;    // the line of the payment on its day
    QString partText;    // the line of a part payment; "" the part's own day is written
    QList<Part> parts;
    bool invoice = false;  // an invoice (its paid sum stored), not an order

    // What an invoice paid in part holds beyond its part payments (paid
    // through its orders, or marked paid on its card): it counts on the
    // invoice's payment day. Nothing for an order.
    Money rest() const
    {
        // 100 paid with parts of 30 and 20 leaves 50. A payment in full gives nothing here,
        // because creditBefore and paymentLines take it whole from paid.
        if (!invoice || full || paid <= Money() || !paidDate.isValid())
            return {};
        Money m = paid;
        for (const Part& p : parts)
            m -= p.sum;
        return m;
    }

    // What was paid before the day.
    Money creditBefore(const QDate& day) const
    {
        // This test has to come first: a payment in full already contains the parts, and adding
        // them would count them twice. Take 1000 paid in full on the 10th, with a part of 300 on
        // the 5th: before the 15th the credit is 1000, before the 8th it is 300, as the full
        // payment is still to come.
        if (full && paidDate.isValid() && paidDate < day)
            return paid;
        if (!parts.isEmpty()) {
            Money m;
            for (const Part& p : parts)
                if (p.date < day)
                    m += p.sum;
            // The rest belongs to the invoice's payment day, not to the day of a part, so it joins
            // once that day has passed.
            if (paidDate.isValid() && paidDate < day)
                m += rest();
            return m;
        }
        return paid > Money() && paidDate.isValid() && paidDate < day ? paid : Money();
    }

    // The payment lines of the period: a payment in full on a day of the
    // period is one line (less the parts paid before it); otherwise each
    // part of the period; an invoice paid in part with no part payments
    // recorded is one line on its payment day.
    void paymentLines(const QDate& b, const QDate& e, QList<ActLine>& out) const
    {
        // What creditBefore gave to the opening balance is taken off. With the period starting on
        // the 8th, 1000 paid in full on the 10th and a part of 300 on the 5th, the line shows 700.
        // A part of the 9th gets no line of its own, being inside the 700.
        if (full && paidDate.isValid() && paidDate >= b && paidDate <= e) {
            const Money m = paid - creditBefore(b);
            if (m != Money())
                out << ActLine{paidDate, paidText, {}, m};
            return;
        }
        // The opening balance has taken the whole sum. Going on to the parts would credit a second
        // time any part dated after the payment in full.
        if (full && paidDate.isValid() && paidDate < b)
            return;
        // Reached by records not paid in full, and by those paid in full after the period or
        // without a valid day. For the latter two the parts stand alone, as rest() gives nothing
        // for a full payment.
        if (!parts.isEmpty()) {
            for (const Part& p : parts)
                if (p.date >= b && p.date <= e && p.sum != Money())
                    out << ActLine{p.date, partText.isEmpty() ? QStringLiteral("Оплата (") + dd(p.date) + u')' : partText, {}, p.sum};
            if (const Money m = rest(); m != Money() && paidDate >= b && paidDate <= e)
                out << ActLine{paidDate, partText, {}, m};
            return;
        }
        // Here there are no parts. An order not marked as paid has zero in paid and so gives no
        // line.
        if (paid > Money() && paidDate.isValid() && paidDate >= b && paidDate <= e)
            out << ActLine{paidDate, full ? paidText : partText, {}, paid};
    }
};

// Runs a query that is already composed and bound, and groups its rows by key. Parts of one key
// keep the order of the rows, so the caller's "order by" decides it. A key without parts is
// absent, and value() then gives an empty list.
QHash<int, QList<Part>> loadParts(Query& q, const QString& key, const QString& sum, const QString& date)
{
    QHash<int, QList<Part>> out;
    q.open();
    for (; !q.eof(); q.next())
        out[q.integer(key)] << Part{q.dateTime(date).date(), q.money(sum)};
    return out;
}

struct DocRef {
    // ПлатДок, of which the queries here use 1 for an invoice and 3 for an act.
    int kind = 0;
    QString number;   // НомерДок + Постфикс
    QDateTime date;
    QString paymentOrder;
    QDateTime paidDate;
};

// The counterparty's documents of every kind, by ID.
QHash<int, DocRef> loadDocuments(AppContext& ctx, const Side& side, int party)
{
    // Read once per counterparty and then looked up for each order, which spares a query per
    // invoice and act. The firm is not a condition here; the orders that refer to these documents
    // are already limited to it.
    QHash<int, DocRef> out;
    Query q(ctx.db(), QStringLiteral("select ID, ПлатДок, НомерДок, Постфикс, ДатаДок, PaymentOrder, ДатаОплСч from %1 where %2=:C")
                          .arg(side.documents, side.documentParty));
    q.bind(QStringLiteral("C"), party).open();
    for (; !q.eof(); q.next())
        out.insert(q.integer(QStringLiteral("ID")),
                   DocRef{q.integer(QStringLiteral("ПлатДок")),
                          DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс"))),
                          q.dateTime(QStringLiteral("ДатаДок")), q.str(QStringLiteral("PaymentOrder")),
                          q.dateTime(QStringLiteral("ДатаОплСч"))});
    return out;
}

// Gives one record per invoice of the counterparty and firm, for modes 1 and 3. Mode 1 dates the
// sale by the invoice, mode 3 by the earliest act of its orders. The rows are not limited to the
// period, because CollectReconciliation needs the earlier ones for the opening balance.
QList<Record> invoiceRecords(AppContext& ctx, const Side& side, const ActRequest& r)
{
    TPDForm pd(ctx);
    const std::array<QString, 5> prefixes = ctx.caches().Firms.FirmPrefix.value(r.firmId);
    // The firm's prefixes go before numbers of documents issued to a client; a performer's numbers
    // stand as stored. For a firm missing from the cache value() gives five empty strings, so the
    // numbers simply go without a prefix.
    const QString invoicePrefix = side.client ? prefixes[1] : QString();
    const QString actPrefix = side.client ? prefixes[3] : QString();
    const QString transferPrefix = side.client ? prefixes[4] : QString();

    Query pq(ctx.db());
    pq.add(QStringLiteral("select %1 as Док, ЧастОплСум, ЧастОплДата from %2 where %1 in").arg(side.invoicePartKey, side.invoiceParts));
    // The subselect repeats the conditions of the invoice query further down, so that the parts
    // read belong to the invoices listed. The two have to be changed together.
    pq.add(QStringLiteral("(select ID from %1 where ПлатДок=1 and %2=:C and Фир_ID=:F)").arg(side.documents, side.documentParty));
    pq.add(QStringLiteral("order by ЧастОплДата"));
    pq.bind(QStringLiteral("C"), r.counterpartyId).bind(QStringLiteral("F"), r.firmId);
    const QHash<int, QList<Part>> parts = loadParts(pq, QStringLiteral("Док"), QStringLiteral("ЧастОплСум"), QStringLiteral("ЧастОплДата"));

    // By acts: the earliest act of the invoice's orders.
    QHash<int, QPair<QDate, QString>> acts;
    if (r.mode == 3) {
        Query a(ctx.db());
        a.add(QStringLiteral("select Заказы.%1 as Счет, Акты.ДатаДок as ДатаАкта from Заказы, %2 Акты").arg(side.orderInvoice, side.documents));
        a.add(QStringLiteral("where Акты.ID=Заказы.%1 and Акты.ПлатДок=3 and Акты.%2=:C and Заказы.%3>0")
                  .arg(side.orderAct, side.documentParty, side.orderInvoice));
        a.bind(QStringLiteral("C"), r.counterpartyId).open();
        for (; !a.eof(); a.next()) {
            const int invoice = a.integer(QStringLiteral("Счет"));
            const QDate day = a.dateTime(QStringLiteral("ДатаАкта")).date();
            // An invoice whose orders have acts of the 12th and the 5th counts from the 5th, in
            // whatever order the rows arrive. contains() is asked first because operator[] would
            // insert an entry with an invalid day.
            if (!acts.contains(invoice) || day < acts[invoice].first)
                acts[invoice].first = day;
        }
    }

    QList<Record> out;
    Query q(ctx.db());
    q.add(QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач, ДатаОплСч, PaymentOrder from %1")
              .arg(side.documents));
    q.add(QStringLiteral("where ПлатДок=1 and %1=:C and Фир_ID=:F order by ДатаДок, ID").arg(side.documentParty));
    q.bind(QStringLiteral("C"), r.counterpartyId).bind(QStringLiteral("F"), r.firmId).open();
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        Record rec;
        const QDate docDate = q.dateTime(QStringLiteral("ДатаДок")).date();
        const QString ref = invoicePrefix + DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")));
        rec.sum = q.money(QStringLiteral("СуммаДок"));
        rec.paid = q.money(QStringLiteral("СуммаОплач"));
        // An overpaid invoice is full as well: 1200 paid on a sum of 1000 is credited as 1200.
        // With nothing paid it is not full, even at a sum of zero.
        rec.full = rec.paid > Money() && rec.sum <= rec.paid;
        rec.paidDate = q.dateTime(QStringLiteral("ДатаОплСч")).date();
        rec.parts = parts.value(id);
        rec.invoice = true;
        if (r.mode == 3) {
            // Without an act both days stay invalid, and the block that words the sale is passed
            // over.
            if (acts.contains(id))
                rec.saleDate = rec.shownDate = acts[id].first;
        } else {
            rec.saleDate = rec.shownDate = docDate;
        }
        if (rec.saleDate.isValid()) {
            // The act, or the transfer document, named as it is printed.
            int actKind = 0;
            // The call also reports the kind through actKind, and 4 selects the transfer
            // document's prefix instead of the act's. When the text comes back empty the sale
            // names the invoice. Mode 1 leaves out the invoice's date there, because the line
            // itself already shows that day.
            const QString actText = side.client ? pd.GetClientInvoiceActs(id, &actKind) : pd.GetWorkerInvoiceActs(id, &actKind);
            if (!actText.isEmpty())
                rec.saleText = side.sale + QStringLiteral(" (") + (actKind == 4 ? transferPrefix : actPrefix) + actText + u')';
            else if (r.mode == 3)
                rec.saleText = side.sale + QStringLiteral(" (") + ref + QStringLiteral(" от ") + dd(docDate) + u')';
            else
                rec.saleText = side.sale + QStringLiteral(" (") + ref + u')';
        }
        // A payment order, when recorded, is named in place of the invoice, and the payment day
        // stands as its date.
        const QString order = TrimText(q.str(QStringLiteral("PaymentOrder")));
        if (!order.isEmpty())
            rec.paidText = QStringLiteral("Оплата (") + order + QStringLiteral(" от ") + dd(rec.paidDate) + u')';
        else if (!side.client && r.mode == 1)
            rec.paidText = QStringLiteral("Оплата по счету № ") + ref + QStringLiteral(" от ") + dd(docDate);
        else
            rec.paidText = QStringLiteral("Оплата (") + ref + QStringLiteral(" от ") + dd(docDate) + u')';
        // Filled for each invoice, so paymentLines names the invoice in a part's line and does not
        // fall back on the part's own day. The line of rest() uses the same text.
        rec.partText = QStringLiteral("Предоплата по счету № ") + ref + QStringLiteral(" от ") + dd(docDate);
        out << rec;
    }
    return out;
}

// Gives one record per order, for the modes other than 1 and 3. Mode 2 counts the sale on the
// order's start, the remaining case on the day of its act. The payment marks and dates come
// through the join with Оплата, so an order without a row there is not read.
QList<Record> orderRecords(AppContext& ctx, const Side& side, const ActRequest& r)
{
    const std::array<QString, 5> prefixes = ctx.caches().Firms.FirmPrefix.value(r.firmId);
    const QString invoicePrefix = side.client ? prefixes[1] : QString();
    const QString actPrefix = side.client ? prefixes[3] : QString();
    const bool silent = side.client && DocumentOptions::Load(ctx).SilentClientOrderNumber;
    const QHash<int, DocRef> docs = loadDocuments(ctx, side, r.counterpartyId);
    // Orders in the trash (their client reference negated) never count.
    const QString own = QStringLiteral("Заказы.%1=:C and Оплата.Заказ_ID=Заказы.ID and Заказы.%2=:F and Заказы.Клиент_ID>0")
                            .arg(side.orderParty, side.orderFirm);

    // Uses the same condition as the order query below, so parts and orders cover the same rows.
    // Both queries therefore have to bind C and F.
    Query pq(ctx.db());
    pq.add(QStringLiteral("select %1.Заказ_ID as Заказ, %2, %3 from %1, Заказы, Оплата")
               .arg(side.orderParts, side.orderPartSum, side.orderPartDate));
    pq.add(QStringLiteral("where %1.Заказ_ID=Заказы.ID and ").arg(side.orderParts) + own);
    pq.add(QStringLiteral("order by %1").arg(side.orderPartDate));
    pq.bind(QStringLiteral("C"), r.counterpartyId).bind(QStringLiteral("F"), r.firmId);
    const QHash<int, QList<Part>> parts = loadParts(pq, QStringLiteral("Заказ"), side.orderPartSum, side.orderPartDate);

    QList<Record> out;
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, CltNum, НачалоЗаказа, Заказы.%1 as Счет, Заказы.%2 as Акт,")
              .arg(side.orderInvoice, side.orderAct));
    q.add(QStringLiteral("%1 as Сумма, %2 as Оплачен, %3 as ДатаОплаты from Заказы, Оплата where ")
              .arg(side.orderSum, side.orderPaid, side.orderPaidDate)
          + own);
    q.add(QStringLiteral("order by НачалоЗаказа, Заказы.ID"));
    q.bind(QStringLiteral("C"), r.counterpartyId).bind(QStringLiteral("F"), r.firmId).open();
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        const QDate start = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
        QString number = q.str(QStringLiteral("OrderNum"));
        // With OrderNum 125 and CltNum 7-A a client's act shows 7-A, or 125 when
        // SilentClientOrderNumber is set. A performer's act does not look at CltNum. If the chosen
        // number is empty the ID stands in.
        if (side.client && !silent && !q.str(QStringLiteral("CltNum")).isEmpty())
            number = q.str(QStringLiteral("CltNum"));
        if (number.isEmpty())
            number = QString::number(id);
        Record rec;
        rec.sum = q.money(QStringLiteral("Сумма"));
        rec.full = q.boolean(QStringLiteral("Оплачен"));
        // An order not marked as paid holds nothing here, and its part payments alone are
        // credited.
        rec.paid = rec.full ? rec.sum : Money();
        rec.paidDate = q.dateTime(QStringLiteral("ДатаОплаты")).date();
        rec.parts = parts.value(id);
        const int invoice = q.integer(QStringLiteral("Счет"));
        const DocRef inv = docs.value(invoice);
        if (r.mode == 2) {
            rec.saleDate = rec.shownDate = start;
            rec.saleText = side.sale + QStringLiteral(" услуг по заказу № ") + number;
            // docs holds the documents of this counterparty alone. A reference not found among
            // them is treated like no invoice, and the payment names the order instead.
            if (invoice != 0 && docs.contains(invoice)) {
                rec.paidText = QStringLiteral("Оплата по счету № ") + invoicePrefix + inv.number + QStringLiteral(" от ") + dd(inv.date);
                if (!inv.paymentOrder.isEmpty())
                    rec.paidText += QStringLiteral(", ") + TrimText(inv.paymentOrder) + QStringLiteral(" от ") + dd(inv.paidDate);
            } else {
                rec.paidText = QStringLiteral("Оплата по заказу № ") + number + QStringLiteral(" от ") + dd(start);
            }
            rec.partText = QStringLiteral("Предоплата по заказу № ") + number + QStringLiteral(" от ") + dd(start);
        } else {
            const int actId = q.integer(QStringLiteral("Акт"));
            const DocRef act = docs.value(actId);
            // The act's day places the sale inside or outside the period, while the line shows the
            // order's start. An order begun on the 28th with an act on the 3rd of the next month
            // counts in that next month, under the 28th. Without a found act of kind 3 the order
            // has no sale.
            if (actId != 0 && docs.contains(actId) && act.kind == 3) {
                rec.saleDate = act.date.date();
                rec.shownDate = start;
                rec.saleText = side.sale + QStringLiteral(" (") + actPrefix + act.number + QStringLiteral(" от ") + dd(act.date) + u')';
            }
            // For an invoice that was not found inv is a default DocRef, whose empty paymentOrder
            // leads to the text with the payment day alone.
            if (invoice != 0 && !inv.paymentOrder.isEmpty())
                rec.paidText = QStringLiteral("Оплата (") + inv.paymentOrder + QStringLiteral(" от ") + dd(rec.paidDate) + u')';
            else
                rec.paidText = QStringLiteral("Оплата (") + dd(rec.paidDate) + u')';
            // A part payment's line names its own day.
        }
        out << rec;
    }
    return out;
}

}  // namespace

QList<ActCounterparty> ActPerformers(AppContext& ctx)
{
    QList<ActCounterparty> out;
    Query q(ctx.db(), QStringLiteral("select ID, Исполнитель, ИспИННКПП from Исполнители where Активно=:Да order by Исполнитель"));
    // The value for true comes from the database's dialect, because databases differ in how they
    // store a boolean.
    q.bind(QStringLiteral("Да"), ctx.db().dialect().GetBool(true)).open();
    for (; !q.eof(); q.next())
        out << ActCounterparty{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("ИспИННКПП"))};
    return out;
}

QString ActPeriodText(const QDate& b, const QDate& e)
{
    // The first of January to the last of December of one year is written as that year alone. A
    // quarter, or two whole years together, gets the form with both days.
    if (b.month() == 1 && b.day() == 1 && e.month() == 12 && e.day() == 31 && b.year() == e.year())
        return QString::number(b.year()) + QStringLiteral(" г.");
    return QStringLiteral("с ") + dd(b) + QStringLiteral(" по ") + dd(e);
}

// Works out the names, balance and lines without touching a sheet. A counterparty missing from its
// table leaves the names empty and the stored balance at zero.
ActFigures CollectReconciliation(AppContext& ctx, const ActRequest& r)
{
    const Side side = sideOf(r.party);
    ActFigures f;
    Query p(ctx.db(), QStringLiteral("select %1, %2, %3 from %4 where ID=:ID").arg(side.partyName, side.partySigner, side.partyBalance, side.parties));
    p.bind(QStringLiteral("ID"), r.counterpartyId).open();
    Money stored;
    if (!p.eof()) {
        f.name = p.str(side.partyName);
        f.signer = p.str(side.partySigner);
        stored = p.money(side.partyBalance);
    }
    Query c(ctx.db(), QStringLiteral("select Договор, Literal, ДатаДоговора from %1 where %2=:C and Фирма_ID=:F order by ID")
                          .arg(side.contracts, side.contractParty));
    c.bind(QStringLiteral("C"), r.counterpartyId).bind(QStringLiteral("F"), r.firmId).open();
    // Of several contracts between the two the one with the lowest ID is named, with Literal in
    // place of the number when it is filled. Without a contract the text stays empty and the title
    // leaves out its line.
    if (!c.eof()) {
        const QString number = c.str(QStringLiteral("Literal")).isEmpty() ? c.str(QStringLiteral("Договор")) : c.str(QStringLiteral("Literal"));
        f.contract = QStringLiteral("по договору № ") + number + QStringLiteral(" от ") + dd(c.dateTime(QStringLiteral("ДатаДоговора")));
    }

    const QList<Record> records = r.mode == 1 || r.mode == 3 ? invoiceRecords(ctx, side, r) : orderRecords(ctx, side, r);
    // The opening balance is counted as a debt, so the stored balance enters with the opposite
    // sign, earlier sales add to it and earlier payments lower it. A stored 200 with sales of 1000
    // and payments of 700 before the period gives -200 + 1000 - 700 = 100.
    f.opening = -stored;
    for (const Record& rec : records) {
        if (rec.saleDate.isValid() && rec.saleDate < r.begin)
            f.opening += rec.sum;
        // The first day belongs to the period: creditBefore stops short of it and paymentLines
        // starts on it, so a payment falls on one side alone. This does not depend on the sale's
        // day, so an advance for a later sale lowers the opening balance too.
        f.opening -= rec.creditBefore(r.begin);
        if (rec.saleDate.isValid() && rec.saleDate >= r.begin && rec.saleDate <= r.end && rec.sum != Money())
            f.lines << ActLine{rec.shownDate, rec.saleText, rec.sum, {}};
        rec.paymentLines(r.begin, r.end, f.lines);
    }
    // Lines were added record by record and are not yet in order of date. The sort has to be
    // stable to keep a record's sale above its payment when both show the same day.
    std::stable_sort(f.lines.begin(), f.lines.end(), [](const ActLine& a, const ActLine& b) { return a.date < b.date; });
    for (const ActLine& l : f.lines) {
        f.debitTotal += l.debit;
        f.creditTotal += l.credit;
    }
    return f;
}

namespace {

// The act as the company prints it: the title and preamble, the two halves
// of the table (row 10 the template line), the totals and the closing
// balance, the final statement and the signatures.
Workbook actBlank()
{
    using blank::arial;
    using blank::area;
    using blank::box;
    namespace a = reconact;
    // The cells are placed partly by plain numbers and partly by the reconact constants that
    // BuildReconciliationAct writes by. Moving a cell here needs the matching change there.
    Workbook wb = Workbook::create(QStringLiteral("Акт сверки"), arial(8));
    Sheet& s = wb.sheet(1);
    // Two halves of six columns, 2 to 7 and 10 to 15, with narrow columns around them. In each
    // half the date and text come first, then the two wide columns for sums.
    const double widths[a::Columns] = {1, 9.5, 24, 1, 11, 1, 11, 1, 2, 9.5, 24, 1, 11, 1, 11};
    for (int col = 1; col <= a::Columns; ++col)
        s.setColumnWidth(col, widths[col - 1]);
    box(s, area(1, 2, 1, 15), QStringLiteral("АКТ СВЕРКИ"), arial(12, true), HAlign::Center);
    box(s, area(3, 2, 3, 15), {}, arial(9, true), HAlign::Center, VAlign::Top, true);
    box(s, area(5, 2, 5, 15), {}, arial(8), HAlign::Left, VAlign::Top, true);
    box(s, area(7, 2, 7, 8), {}, arial(8, true), HAlign::Left, VAlign::Top, true);
    box(s, area(7, 10, 7, 15), {}, arial(8, true), HAlign::Left, VAlign::Top, true);
    const char* const heads[] = {"Дата", "Документ", "Дебет", "Кредит"};
    const int ours[] = {a::ColDate, a::ColText, a::ColLeft, a::ColRight};
    const int theirs[] = {a::ColTheirDate, a::ColTheirText, a::ColTheirLeft, a::ColTheirRight};
    for (int i = 0; i < 4; ++i) {
        s.set(8, ours[i], QString::fromUtf8(heads[i]));
        s.set(8, theirs[i], QString::fromUtf8(heads[i]));
    }
    // Both halves are laid out from their first column: the text is at first + 1 and the sums run
    // from first + 3 to first + 5, which is 5 to 7 on the left and 13 to 15 on the right.
    for (const int first : {2, 10}) {
        const int last = first + 5;
        s.range(area(8, first, 8, last)).setFont(arial(8, true)).setAlignment(HAlign::Center, VAlign::Center).setBorders(office::AllEdges);
        // The run from OpeningRow to ClosingRow takes in the template line that repeatRow later
        // multiplies, so it is bordered and wrapped here with the rest.
        for (int row = a::OpeningRow; row <= a::ClosingRow; ++row) {
            s.range(area(row, first, row, last)).setBorders(office::AllEdges).setAlignment({}, VAlign::Top);
            s.cell({row, first + 1}).setWrap(true);
        }
        s.range(area(a::OpeningRow, first + 3, a::ClosingRow, first + 5)).setNumberFormat(QStringLiteral("# ##0,00"));
        s.set(a::OpeningRow, first + 1, QStringLiteral("Сальдо начальное"));
        s.set(a::TotalRow, first + 1, QStringLiteral("Обороты за период"));
        s.set(a::ClosingRow, first + 1, QStringLiteral("Сальдо конечное"));
        for (int row : {a::OpeningRow, a::TotalRow, a::ClosingRow})
            s.range(area(row, first, row, last)).setFont(arial(8, true));
    }
    box(s, area(14, 2, 14, 8), {}, arial(8), HAlign::Left, VAlign::Top, true);
    box(s, area(14, 9, 14, 15), {}, arial(8), HAlign::Left, VAlign::Top, true);
    box(s, area(15, 2, 15, 8), {}, arial(8, true), HAlign::Left, VAlign::Top, true);
    box(s, area(15, 10, 15, 15), {}, arial(8, true), HAlign::Left, VAlign::Top, true);
    box(s, area(17, 2, 17, 8), {}, arial(8), HAlign::Left, VAlign::Top, true);
    box(s, area(17, 9, 17, 15), {}, arial(8), HAlign::Left, VAlign::Top, true);
    s.range(area(19, 2, 19, 7)).setBorders(office::EdgeBottom);
    s.range(area(19, 10, 19, 15)).setBorders(office::EdgeBottom);
    s.set(20, 2, QStringLiteral("М.П."));
    s.set(20, 10, QStringLiteral("М.П."));
    box(s, area(21, 4, 21, 8), {}, arial(8), HAlign::Center);
    box(s, area(21, 12, 21, 15), {}, arial(8), HAlign::Center);
    office::PageSetup page;
    page.landscape = true;
    page.fitToPages = std::make_pair(1, 0);
    s.setPageSetup(page);
    return wb;
}

}  // namespace

office::BlankSource ReconciliationActBlankSource()
{
    namespace a = reconact;
    office::BlankSource source;
    source.path = QStringLiteral("АктСверки.xlsx");
    // The function itself is handed over, so no workbook is built at this point.
    source.workbook = actBlank;
    const auto empty = [](Cell c) { return office::BlankCell{1, c, QString()}; };
    // The cells given as empty are those BuildReconciliationAct writes into. The turnover caption
    // is the one fixed text and repeats what actBlank puts in TotalRow, so a change of its wording
    // has to be made in both places.
    source.cells = {empty(a::Title),        empty(a::Preamble),       empty(a::OurSide),   empty(a::TheirSide),
                    empty(a::OurCaption),   empty(a::TheirCaption),   empty(a::Statement), empty(a::TheirStatement),
                    empty(a::OurSign),      empty(a::TheirSign),      empty(a::OurName),   empty(a::TheirName),
                    {1, {a::TotalRow, a::ColText}, QStringLiteral("Обороты за период")}};
    return source;
}

// Throws DocumentError when the period has no lines, even if there is an opening balance, and when
// the blank does not open. The figures are collected first, so no blank is looked for when there
// is nothing to print.
Workbook BuildReconciliationAct(AppContext& ctx, const ActRequest& r, ActFigures* out)
{
    namespace a = reconact;
    const Side side = sideOf(r.party);
    ActFigures f = CollectReconciliation(ctx, r);
    if (f.lines.isEmpty())
        throw DocumentError(kError, r.mode == 1 || r.mode == 3 ? QStringLiteral("<b>Нет счетов</b> за указанный период.")
                                                               : QStringLiteral("<b>Нет заказов</b> за указанный период."));
    ExtractData requisites(ctx);
    requisites.LoadData(r.firmId);
    const QString firm = requisites.FirmFullName;

    // The folder name is appended to ProgramDir directly, so that path has to end with a
    // separator.
    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = QStringLiteral("АктСверки.xls");
    request.firmId = r.firmId;
    request.signedFirst = r.signedBlank;
    // The optional lets the workbook be opened inside the try and still be there for the filling
    // after it.
    std::optional<Workbook> opened;
    try {
        opened.emplace(Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Не открылся бланк <b>АктСверки</b>:<br>%1").arg(e.message()));
    }
    Sheet& s = opened->sheet(1);

    QString title = QStringLiteral("взаимных расчетов за период: ") + ActPeriodText(r.begin, r.end) + QStringLiteral("\nмежду ") + firm
                    + QStringLiteral("\nи ") + f.name;
    if (!f.contract.isEmpty())
        title += u'\n' + f.contract;
    s.set(a::Title, title);
    s.set(a::Preamble, QStringLiteral("Мы, нижеподписавшиеся, ") + firm + QStringLiteral(", с одной стороны, и ") + f.name
                           + QStringLiteral(", с другой стороны, составили настоящий акт сверки в том, что состояние взаимных "
                                            "расчетов по данным учета следующее:"));
    s.set(a::OurSide, QStringLiteral("По данным ") + firm + QStringLiteral(", руб."));
    s.set(a::TheirSide, QStringLiteral("По данным ") + f.name + QStringLiteral(", руб."));
    // The captions and signatures stand below the table and are written at their places in the
    // blank. This has to happen before repeatRow, which moves them down together with their texts.
    s.set(a::OurCaption, QStringLiteral("По данным ") + firm);
    s.set(a::TheirCaption, QStringLiteral("По данным ") + f.name);
    s.set(a::OurSign, QStringLiteral("От ") + firm);
    s.set(a::TheirSign, QStringLiteral("От ") + f.name);
    const QString none = QStringLiteral("(__________________)");
    s.set(a::OurName, requisites.DirMark.isEmpty() ? none : u'(' + requisites.DirMark + u')');
    s.set(a::TheirName, f.signer.isEmpty() ? none : u'(' + GetShortName(f.signer) + u')');

    const int n = int(f.lines.size());
    // The template line becomes n lines. The list is not empty here, so n is at least 1, and a
    // single line uses the template row as it is. Five lines give a shift of 4: whatever stood
    // below the template is from now on addressed by its row in the blank plus 4.
    if (n >= 2)
        s.repeatRow(a::LineRow, n);
    const int shift = n - 1;

    // Where a debit and a credit go: the client's debit on the left of our
    // half, the performer's on the right; the counterparty's half mirrors.
    const int ourDebit = side.client ? a::ColLeft : a::ColRight;
    const int ourCredit = side.client ? a::ColRight : a::ColLeft;
    const int theirDebit = side.client ? a::ColTheirRight : a::ColTheirLeft;
    const int theirCredit = side.client ? a::ColTheirLeft : a::ColTheirRight;
    const QString money = QStringLiteral("# ##0,00");
    // Writes one debit and credit into both halves. A client's sale of 500 goes to ColLeft and
    // ColTheirRight, a performer's to ColRight and ColTheirLeft. A zero is written as an empty
    // string, so the cell shows nothing instead of 0,00. Without contragentData the counterparty's
    // columns are left as they are in the blank.
    const auto put = [&](int row, Money debit, Money credit) {
        for (const auto& [col, m, mirror] : {std::tuple{ourDebit, debit, false}, std::tuple{ourCredit, credit, false},
                                             std::tuple{theirDebit, debit, true}, std::tuple{theirCredit, credit, true}}) {
            if (mirror && !r.contragentData)
                continue;
            s.cell({row, col}).setNumberFormat(money);
            if (m != Money())
                s.set(row, col, m.toDouble());
            else
                s.set(row, col, QString());
        }
    };

    // One signed balance fills one column: 100 is passed as a debit of 100, -100 as a credit of
    // 100, and zero leaves both empty. The closing balance below is split the same way.
    if (r.showInbalance)
        put(a::OpeningRow, f.opening > Money() ? f.opening : Money(), f.opening < Money() ? -f.opening : Money());
    int row = a::LineRow;
    for (const ActLine& l : f.lines) {
        s.set(row, a::ColDate, dd(l.date));
        s.set(row, a::ColText, l.text);
        if (r.contragentData) {
            s.set(row, a::ColTheirDate, dd(l.date));
            // The date and sums are the same in the counterparty's half; the text is reworded, by
            // a different function for each kind of party.
            s.set(row, a::ColTheirText, side.client ? ToBuyerWording(l.text) : ToPerformerWording(l.text));
        }
        put(row, l.debit, l.credit);
        // Called once the row is filled, because it goes by the texts standing in it.
        FitRowToTexts(s, row, a::ColDate, a::Columns);
        ++row;
    }
    put(a::TotalRow + shift, f.debitTotal, f.creditTotal);
    const Money closing = f.closing();
    if (r.showInbalance)
        put(a::ClosingRow + shift, closing > Money() ? closing : Money(), closing < Money() ? -closing : Money());

    // The final statement: the balance at the end of the period (of the
    // period's lines alone without the balances).
    const Money balance = r.showInbalance ? closing : f.debitTotal - f.creditTotal;
    QString statement = QStringLiteral("на ") + dd(r.end);
    if (balance == Money()) {
        statement += QStringLiteral(" задолженность отсутствует.");
    } else {
        // A positive balance means sales not yet paid for. The client then owes the firm, but with
        // a performer the firm is the one that owes, so the test turns round. A performer with 500
        // of sales and 300 paid leaves 200 in his favour. The amount is printed without its sign,
        // as the wording already tells the direction.
        const bool toUs = side.client ? balance > Money() : balance < Money();
        const Money amount = balance < Money() ? -balance : balance;
        statement += QStringLiteral(" задолженность в пользу ") + (toUs ? firm : f.name) + u' ' + MoneyTwoDecimals(amount)
                     + QStringLiteral(" руб. (") + AmountInWords(ctx, amount) + u')';
    }
    // Written after the rows were repeated, hence with the shift, unlike the captions and
    // signatures.
    s.set({a::Statement.row + shift, a::Statement.col}, statement);
    GrowBoxToText(s, {a::Statement.row + shift, a::Statement.col});
    if (r.contragentData) {
        s.set({a::TheirStatement.row + shift, a::TheirStatement.col}, statement);
        GrowBoxToText(s, {a::TheirStatement.row + shift, a::TheirStatement.col});
    }
    for (const Cell c : {a::Title, a::Preamble, a::OurSide, a::TheirSide})
        GrowBoxToText(s, c);
    // These texts were written before the rows were repeated and are now found shift rows lower.
    // The four cells of the loop above stand over the table and have kept their places.
    for (const Cell c : {a::OurCaption, a::TheirCaption, a::OurSign, a::TheirSign, a::OurName, a::TheirName})
        GrowBoxToText(s, {c.row + shift, c.col});
    // The figures are given back when the caller asks for them; a null pointer skips this.
    if (out)
        *out = f;
    // Returning *opened plainly would copy the workbook, because it is an object inside the
    // optional and not a local variable that is moved by itself.
    return std::move(*opened);
}

ActResult ReconciliationAct(AppContext& ctx, const ActRequest& r, ActOutput output)
{
    const Side side = sideOf(r.party);
    ActFigures f;
    // Built outside the try, so a DocumentError about an empty period or the blank reaches the
    // caller with its own message. The try below turns office errors of the output into a
    // DocumentError.
    const Workbook wb = BuildReconciliationAct(ctx, r, &f);
    ActResult result;
    const QString name = QStringLiteral("Акт сверки");
    try {
        switch (output) {
        case ActOutput::Print:
            PrintDocument(ctx, wb, name, 1);
            break;
        case ActOutput::Send:
            // Nothing is mailed here: the caller gets the saved file and the description to send
            // it with. Printing, in contrast, leaves both empty.
            result.file = SaveIssuedDocument(ctx, wb, name, QStringLiteral("ПД"));
            result.sendInfo = QStringLiteral("Акт сверки взаиморасчетов с ") + side.partyWith + u' ' + f.name;
            break;
        case ActOutput::Show:
            result.file = ShowDocument(ctx, wb, name);
            break;
        }
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Акт сверки <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    // A failed output has already thrown, so the log records just the acts that were printed,
    // saved or shown.
    ctx.SaveToLog(QStringLiteral("Формирование акта сверки по ") + (side.client ? QStringLiteral("клиенту ") : QStringLiteral("исполнителю "))
                  + f.name);
    return result;
}

}  // namespace kv
