/*
 * Lists the payment documents of an order, on the client's side and the performer's, and rebuilds
 * or recounts stored ones. The lists gather rows from several queries, keep each ID once and sort
 * by kind and ID. Rebuilding reads the stored row, sets up a TPDForm with its parties, accounts
 * and VAT, calls LoadData and only then asks for the document or its money. Client documents share
 * prepareStored for that setup, while performer documents have their own, since their table and
 * columns differ. A stored row that cannot be found ends in a DocumentError before the engine
 * loads anything.
 */
#include "documents/OrderPayDocs.h"

#include "documents/PDSettings.h"
#include "documents/PDWorkerDoc.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/VatRates.h"

#include <QSet>

namespace kv {

using db::Query;

namespace {

// A kind outside 1 to 4 shows as its bare number, so a row of kind 7 is still listed, named "7".
QString orderDocKindName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("Счет");
    case 2: return QStringLiteral("Счет-фактура");
    case 3: return QStringLiteral("Акт");
    case 4: return QStringLiteral("УПД");
    default: return QString::number(kind);
    }
}

// Reads document rows, each once, in the order of kind and ID.
class DocRowReader {
public:
    // The column list ends with a space and has no condition; callers append their own "where …"
    // to it. The table name is put into the text directly, so it has to be a fixed name from the
    // code, not input.
    explicit DocRowReader(const QString& table) : m_columns(QStringLiteral("select ID, ПлатДок, НомерДок, Постфикс, ДатаДок, СуммаДок, "
                                                                          "СуммаОплач from %1 ").arg(table)) {}
    const QString& columns() const { return m_columns; }
    // Takes an opened query and runs it to its end. The seen IDs outlive the call, so one reader
    // fed by several queries still gives each document once, and the first query to bring an ID
    // decides its direct flag.
    void read(Query& q, bool direct)
    {
        for (; !q.eof(); q.next()) {
            OrderPayDocRow r;
            r.id = q.integer(QStringLiteral("ID"));
            if (m_seen.contains(r.id))
                continue;
            m_seen.insert(r.id);
            r.kind = q.integer(QStringLiteral("ПлатДок"));
            r.kindName = orderDocKindName(r.kind);
            r.number = q.integer(QStringLiteral("НомерДок"));
            r.postfix = q.str(QStringLiteral("Постфикс"));
            r.date = q.dateTime(QStringLiteral("ДатаДок")).date();
            r.sum = q.money(QStringLiteral("СуммаДок"));
            r.paid = q.money(QStringLiteral("СуммаОплач"));
            r.direct = direct;
            m_rows << r;
        }
    }
    // Sorts the gathered rows in place and returns a copy. Kind comes first: rows (kind 3, ID 12),
    // (1, 40) and (1, 25) come out as 25, 40, 12.
    QList<OrderPayDocRow> rows()
    {
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const OrderPayDocRow& a, const OrderPayDocRow& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
        });
        return m_rows;
    }

private:
    QString m_columns;
    QList<OrderPayDocRow> m_rows;
    QSet<int> m_seen;
};

// The marks of the bound IDs for "in (…)"; "0" for none.
QString bindIds(Query& q, const QList<int>& ids)
{
    // The values are bound to q itself, so the returned marks are good only in that query's text.
    // An empty list would give "in ()", which is not valid SQL, hence the "0".
    const QString marks = q.bindList(QStringLiteral("O"), ids);
    return marks.isEmpty() ? QStringLiteral("0") : marks;
}

}  // namespace

QList<OrderPayDocRow> OrderPaymentDocuments(AppContext& ctx, int orderId)
{
    db::Database& db = ctx.db();
    // Stays empty when the order is not found or has no links; the search by ByOrderID below runs
    // all the same.
    QList<int> linked;
    Query o(db, QStringLiteral("select Счет_ID, СФ_ID, Акт_ID, УПД_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (!o.isEmpty()) {
        for (const char* column : {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"}) {
            // Zero in a link column means that no document of that kind is linked.
            const int id = o.integer(QString::fromUtf8(column));
            if (id != 0)
                linked << id;
        }
    }
    QList<OrderPayDocRow> rows;
    QSet<int> seen;
    // Both the linked and the direct reads go through this one lambda and share its seen set,
    // which keeps a document that is found both ways from being listed twice.
    auto read = [&](Query& q, bool direct) {
        for (; !q.eof(); q.next()) {
            OrderPayDocRow r;
            r.id = q.integer(QStringLiteral("ID"));
            if (seen.contains(r.id))
                continue;
            seen.insert(r.id);
            r.kind = q.integer(QStringLiteral("ПлатДок"));
            r.kindName = orderDocKindName(r.kind);
            r.number = q.integer(QStringLiteral("НомерДок"));
            r.postfix = q.str(QStringLiteral("Постфикс"));
            r.date = q.dateTime(QStringLiteral("ДатаДок")).date();
            r.sum = q.money(QStringLiteral("СуммаДок"));
            r.paid = q.money(QStringLiteral("СуммаОплач"));
            r.direct = direct;
            rows << r;
        }
    };
    const QString columns = QStringLiteral("select ID, ПлатДок, НомерДок, Постфикс, ДатаДок, СуммаДок, СуммаОплач from Платежи ");
    // Linked documents are read before the direct ones, so a document that is both linked and
    // issued for this order keeps direct = false.
    for (int id : linked) {
        Query q(db, columns + QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        read(q, false);
    }
    Query direct(db, columns + QStringLiteral("where ByOrderID=:ID order by ID"));
    direct.bind(QStringLiteral("ID"), orderId).open();
    read(direct, true);
    std::stable_sort(rows.begin(), rows.end(), [](const OrderPayDocRow& a, const OrderPayDocRow& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });
    return rows;
}

QString OrderPayDocsCaption(AppContext& ctx, int orderId)
{
    QString number = QString::number(orderId);
    if (ctx.options().system.ManualOrderNumber) {
        Query q(ctx.db(), QStringLiteral("select OrderNum from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        // Trimmed first, so a number made of spaces counts as none and the ID stays in the
        // caption.
        const QString own = q.str(QStringLiteral("OrderNum")).trimmed();
        if (!own.isEmpty())
            number = own;
    }
    // WorkerOrderPayDocsCaption replaces the words before the dash in this text; rewording them
    // here without changing it there would leave the performer's caption reading like the
    // client's.
    return QStringLiteral("Платежные документы по заказу — ") + number;
}

namespace {

// A stored client document as it was issued.
struct StoredClientDocument {
    int kind = 1, number = 0, byOrder = 0;
    QString postfix;
    QDate date;
};

// The engine set as the document was issued: its firm, client, payer,
// contract, accounts, VAT, detail and tariff mode; the firm loaded.
StoredClientDocument prepareStored(AppContext& ctx, TPDForm& pd, int documentId)
{
    // Only fills pd's fields. LoadData is left to the callers, who first set what differs between
    // them: blank and output for a rebuild, Invisible and the detail override for a count.
    Query q(ctx.db());
    q.add(QStringLiteral("select ПлатДок, Клиент_ID, Плательщик_ID, НомерДок, Постфикс, ДатаДок, ПдрДок, Налог, Фир_ID,"));
    q.add(QStringLiteral("TarifMode, ContractType, Bank_ID, PayerBank_ID, ByOrderID from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), documentId).open();
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Документ <b>не найден</b>: возможно, он удален."));
    // Rebuilt with the program's settings, as it was issued.
    pd.Options = DocumentOptions::Load(ctx);
    pd.NewDoc = false;
    pd.AddCond.DocumentID = documentId;
    pd.Firm_ID = q.integer(QStringLiteral("Фир_ID"));
    pd.Client_ID = q.integer(QStringLiteral("Клиент_ID"));
    pd.PayFace_ID = q.integer(QStringLiteral("Плательщик_ID"));
    // A stored type of 0 or below becomes 1.
    pd.ContractType = std::max(1, q.integer(QStringLiteral("ContractType")));
    pd.Bank_ID = q.integer(QStringLiteral("Bank_ID"));
    pd.PayerBank_ID = q.integer(QStringLiteral("PayerBank_ID"));
    // A document without VAT keeps the standard rate of its day (an
    // expense that bears VAT in it shows that).
    const int rate = q.integer(QStringLiteral("Налог"));
    // Only a negative rate means "without VAT"; 0 is a rate in its own right. So 20 gives NDS 20,
    // 0 gives NDS 0 with VAT still on, and -1 sets WithoutNDS and takes the standard rate for the
    // document's date.
    pd.WithoutNDS = rate < 0;
    pd.NDS = rate < 0 ? StandardVatRate(q.dateTime(QStringLiteral("ДатаДок")).date()) : rate;
    // The rule comes from today's settings, not from the document's row. Text that is no number
    // reads as 0, and a value out of range is pulled in, so 5 becomes 2.
    pd.NDSRule = pd.WithoutNDS ? 0 : std::clamp(ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")).toInt(), 0, 2);
    // The VAT of the total, when so set, as the issue and the journal count it.
    pd.RecountNDS = PDSettingsStore(ctx).LoadVat().RecountNDS;
    pd.UseDetails = q.boolean(QStringLiteral("ПдрДок"));
    pd.TarifMode = q.boolean(QStringLiteral("TarifMode"));
    // What the engine takes as arguments rather than fields is returned here: kind, number,
    // postfix and date. byOrder tells the callers which route to take.
    StoredClientDocument d;
    d.kind = q.integer(QStringLiteral("ПлатДок"));
    d.number = q.integer(QStringLiteral("НомерДок"));
    d.postfix = q.str(QStringLiteral("Постфикс"));
    d.date = q.dateTime(QStringLiteral("ДатаДок")).date();
    d.byOrder = q.integer(QStringLiteral("ByOrderID"));
    return d;
}

}  // namespace

IssuedDocument RebuildClientDocument(AppContext& ctx, int documentId, int printCopies)
{
    // With printCopies at 3 all four kinds get 3 copies, so the count holds whatever kind the
    // document turns out to be. At 0 or below, print stays off and the default copies are not
    // used.
    RebuildOutput out;
    if (printCopies > 0)
        out.copies = {printCopies, printCopies, printCopies, printCopies};
    out.print = printCopies > 0;
    return RebuildClientDocument(ctx, documentId, out);
}

IssuedDocument RebuildClientDocument(AppContext& ctx, int documentId, const RebuildOutput& out)
{
    TPDForm pd(ctx);
    const StoredClientDocument d = prepareStored(ctx, pd, documentId);
    // Blank and output are set before LoadData and on a fresh engine, so nothing carries over from
    // one rebuild to the next.
    pd.Signed = out.signedBlank;
    pd.FileMark = out.signedBlank ? QStringLiteral("_печать") : QString();
    // Printing takes precedence: when print and send are both set, a client document is printed
    // and ToSend is left alone.
    if (out.print) {
        pd.ToPrint = true;
        pd.PDCopy1 = out.copies[0];
        pd.PDCopy2 = out.copies[1];
        pd.PDCopy3 = out.copies[2];
        pd.PDCopy4 = out.copies[3];
    } else {
        pd.ToSend = out.send;
    }
    pd.LoadData();
    // A document of a firm for one order or expense is tied to no order:
    // it is rebuilt from its own row (amount, VAT, subject).
    if (d.byOrder != 0)
        return pd.DIR_DOC(d.kind, d.number, d.postfix, d.date);
    // Number, postfix and date are the stored ones on both routes, so the rebuilt document keeps
    // its identity.
    return pd.CLT_DOC(d.kind, d.number, d.postfix, d.date);
}

std::optional<Money> RecountClientDocument(AppContext& ctx, int documentId)
{
    TPDForm pd(ctx);
    // A missing document throws here, while a document that cannot be counted returns none;
    // callers have to handle the two apart.
    const StoredClientDocument d = prepareStored(ctx, pd, documentId);
    // A document for one amount keeps it.
    if (d.byOrder != 0)
        return std::nullopt;
    pd.Invisible = true;
    pd.LoadData();
    // Runs the same count as ClientDocumentMoney but hands back only the total; storing it is up
    // to the caller.
    const std::optional<PaymentDocument> doc = pd.CLT_MONEY(d.kind);
    if (!doc)
        return std::nullopt;
    return doc->Total;
}

std::optional<PaymentDocument> ClientDocumentMoney(AppContext& ctx, int documentId, std::optional<bool> details)
{
    TPDForm pd(ctx);
    const StoredClientDocument d = prepareStored(ctx, pd, documentId);
    if (d.byOrder != 0)
        return std::nullopt;
    pd.Invisible = true;
    // Kept apart from UseDetails, which prepareStored has set from the row: an empty value means
    // no override, while false is an override that asks for no detail.
    pd.DetailsOverride = details;
    pd.LoadData();
    return pd.CLT_MONEY(d.kind);
}

QList<OrderPayDocRow> WorkerOrderPaymentDocuments(AppContext& ctx, int orderId)
{
    db::Database& db = ctx.db();
    // One reader serves the linked documents and those of the subcontracted vehicles, so an ID
    // found both ways appears once. Both reads pass direct as false; that flag is set only in the
    // client's list.
    DocRowReader reader(QStringLiteral("ИспПлатежи"));
    Query o(db, QStringLiteral("select ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (!o.isEmpty()) {
        for (const char* column : {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"}) {
            const int id = o.integer(QString::fromUtf8(column));
            if (id == 0)
                continue;
            Query q(db, reader.columns() + QStringLiteral("where ID=:ID"));
            q.bind(QStringLiteral("ID"), id).open();
            reader.read(q, false);
        }
    }
    // Takes every kind of document of the order's Привлечены rows, unlike WorkerInvoicesToPay,
    // which keeps to invoices.
    Query sub(db, reader.columns() + QStringLiteral("where Sub_ID in (select ID from Привлечены where Заказ_ID=:ID) order by ID"));
    sub.bind(QStringLiteral("ID"), orderId).open();
    reader.read(sub, false);
    return reader.rows();
}

QList<OrderPayDocRow> StageWorkerPaymentDocuments(AppContext& ctx, int stageId)
{
    DocRowReader reader(QStringLiteral("ИспПлатежи"));
    // The same Sub_ID link as above, for one stage only; the order's own linked documents are not
    // looked at.
    Query q(ctx.db(), reader.columns() + QStringLiteral("where Sub_ID=:ID order by ID"));
    q.bind(QStringLiteral("ID"), stageId).open();
    reader.read(q, false);
    return reader.rows();
}

QList<OrderPayDocRow> WorkerInvoicesToPay(AppContext& ctx, const QList<int>& orders)
{
    db::Database& db = ctx.db();
    DocRowReader reader(QStringLiteral("ИспПлатежи"));
    // In slices, so that no statement gets too many parameters.
    constexpr int kSlice = 500;
    // 1200 orders go in three slices of 500, 500 and 200. The reader is shared by all slices, so
    // an invoice linked to orders in different slices is still listed once, and the final sort
    // runs over them all. An empty list of orders runs no query.
    for (int from = 0; from < orders.size(); from += kSlice) {
        const QList<int> part = orders.mid(from, kSlice);
        Query own(db);
        // No test of kind is needed here, as ИспСчет_ID links only the invoice; the query by
        // Sub_ID below has to ask for ПлатДок=1. bindIds gets the same query that the text is
        // added to.
        own.add(reader.columns() + QStringLiteral("where ID in (select ИспСчет_ID from Заказы where ИспСчет_ID<>0 and ID in (%1))")
                                       .arg(bindIds(own, part)));
        own.add(QStringLiteral("order by ID")).open();
        reader.read(own, false);
        Query sub(db);
        sub.add(reader.columns() + QStringLiteral("where ПлатДок=1 and Sub_ID in (select ID from Привлечены where Заказ_ID in (%1))")
                                       .arg(bindIds(sub, part)));
        sub.add(QStringLiteral("order by ID")).open();
        reader.read(sub, false);
    }
    return reader.rows();
}

QString WorkerOrderPayDocsCaption(AppContext& ctx, int orderId)
{
    QString caption = OrderPayDocsCaption(ctx, orderId);
    return caption.replace(QStringLiteral("Платежные документы по заказу"),
                           QStringLiteral("Платежные документы от исполнителя по заказу"));
}

IssuedDocument RebuildWorkerDocument(AppContext& ctx, int documentId)
{
    // The default output means shown on the plain blank, neither printed nor saved for sending.
    return RebuildWorkerDocument(ctx, documentId, RebuildOutput{});
}

IssuedDocument RebuildWorkerDocument(AppContext& ctx, int documentId, const RebuildOutput& out)
{
    // This query stays open on its row to the end of the function: the fields are read from it
    // before LoadData, and kind, number, postfix and date after.
    Query q(ctx.db());
    q.add(QStringLiteral("select ПлатДок, Исполнитель_ID, Плательщик_ID, НомерДок, Постфикс, ДатаДок, Налог, Фир_ID,"));
    q.add(QStringLiteral("ContractType, Bank_ID, PayerBank_ID, Sub_ID from ИспПлатежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), documentId).open();
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Документ <b>не найден</b>: возможно, он удален."));
    TPDForm pd(ctx);
    pd.Reset();
    pd.Options = DocumentOptions::Load(ctx);
    pd.NewDoc = false;
    pd.AddCond.DocumentID = documentId;
    pd.Firm_ID = q.integer(QStringLiteral("Фир_ID"));
    pd.Worker_ID = q.integer(QStringLiteral("Исполнитель_ID"));
    pd.PayFace_ID = q.integer(QStringLiteral("Плательщик_ID"));
    // Also decides the route at the end: above 0 the document belongs to a subcontracted vehicle,
    // otherwise to the order's performer.
    pd.Sub_ID = q.integer(QStringLiteral("Sub_ID"));
    pd.ContractType = std::max(1, q.integer(QStringLiteral("ContractType")));
    pd.Bank_ID = q.integer(QStringLiteral("Bank_ID"));
    pd.PayerBank_ID = q.integer(QStringLiteral("PayerBank_ID"));
    // Each output decides its own blank: "Отправить @" takes the signed one
    // for this run only.
    pd.Signed = out.signedBlank;
    pd.FileMark = out.signedBlank ? QStringLiteral("_печать") : QString();
    if (out.print) {
        pd.ToPrint = true;
        pd.PDCopy1 = out.copies[0];
        pd.PDCopy2 = out.copies[1];
        pd.PDCopy3 = out.copies[2];
        pd.PDCopy4 = out.copies[3];
    }
    pd.ToSend = out.send;
    // A document without VAT keeps the standard rate of its day (an
    // expense that bears VAT in it shows that).
    const int rate = q.integer(QStringLiteral("Налог"));
    // Read as for client documents: a negative rate is "without VAT" and 0 is a real rate. The
    // rule below again comes from the current settings, held within 0 to 2.
    pd.WithoutNDS = rate < 0;
    pd.NDS = rate < 0 ? StandardVatRate(q.dateTime(QStringLiteral("ДатаДок")).date()) : rate;
    pd.NDSRule = pd.WithoutNDS ? NdsInside : std::clamp(ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")).toInt(), 0, 2);
    pd.RecountNDS = PDSettingsStore(ctx).LoadVat().RecountNDS;
    // Everything the engine is to know has to be set by now; only the document's own kind, number,
    // postfix and date are still passed as arguments.
    pd.LoadData();
    const int kind = q.integer(QStringLiteral("ПлатДок"));
    const int number = q.integer(QStringLiteral("НомерДок"));
    const QString postfix = q.str(QStringLiteral("Постфикс"));
    const QDate date = q.dateTime(QStringLiteral("ДатаДок")).date();
    return pd.Sub_ID > 0 ? SUB_DOC(pd, kind, number, postfix, date) : WRK_DOC(pd, kind, number, postfix, date);
}

}  // namespace kv
