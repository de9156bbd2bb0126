/*
 * Totals the invoices of the payment-document journal, deletes client or performer documents, and
 * writes the journal's rows into a workbook. Both deletions check the right, read the documents
 * that still exist, collect the orders linked to them, set those links to 0, remove the rows, pass
 * the orders to OrdersChanged and commit. The client deletion runs its statements by group, the
 * performer one goes document by document, since an invoice has to give its payment back first.
 * The export only reads: it takes the shown rows and adds delivery dates and VAT from the
 * database.
 */
#include "finance/PDJournal.h"

#include "documents/DocRoutines.h"
#include "documents/PDSettings.h"
#include "documents/PDUnit.h"
#include "finance/PaymentBooking.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/OrderVersions.h"
#include "shell/SpreadsheetHelpers.h"
#include "shell/ValueHelpers.h"

#include <QHash>

namespace kv {

using db::Query;

PDTotals TotalOfInvoices(const QList<PDLogRow>& rows, const QSet<int>& selected)
{
    PDTotals t;
    // Zero or one selected row totals the whole list. With an invoice of 100 and an act of 50
    // selected, the result is a total of 100 and a count of 1.
    const bool all = selected.size() <= 1;
    for (const PDLogRow& r : rows) {
        if (r.kind != 1 || (!all && !selected.contains(r.id)))
            continue;
        t.total += r.sum;
        t.paid += r.paid;
        ++t.count;
    }
    return t;
}

int DeleteClientDocuments(AppContext& ctx, const QList<int>& ids)
{
    if (!ctx.rights().ACCESS_PD_CLT_DEL)
        throw BookingError(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    db::Transaction tx(db);
    Query q(db);
    q.add(QStringLiteral("select Платежи.ID, ПлатДок, НомерДок, Постфикс, Фир_ID from Платежи, Клиенты where Клиенты.ID=Платежи.Клиент_ID"));
    // Documents outside the user's clients, or already deleted, drop out here without an error;
    // the returned number counts only the rows found.
    q.add(ctx.session().UserCond);
    // bindList binds the IDs and returns the placeholder text, so it has to be called on the same
    // query that runs the statement.
    q.add(QStringLiteral("and Платежи.ID in (") + q.bindList(QStringLiteral("Док"), ids) + QStringLiteral(") order by Платежи.ID"));
    q.open();
    // The documents first, then each kind's orders let go of them, the
    // invoices' part payments and the documents, a statement each whatever
    // their number.
    static const char* const links[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
    // found holds what will be deleted, byKind the same IDs split by ПлатДок at index kind - 1. A
    // document of another kind is deleted too, but no order links are looked up for it.
    QList<int> found, byKind[4];
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        const int kind = q.integer(QStringLiteral("ПлатДок"));
        found << id;
        if (kind >= 1 && kind <= 4)
            byKind[kind - 1] << id;
        ctx.SaveToLog(QStringLiteral("Удаление ") + PDLog::KindName(kind) + QStringLiteral(" № ")
                      + ctx.caches().Firms.Prefix(q.integer(QStringLiteral("Фир_ID")), kind)
                      + DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс"))));
    }
    if (found.isEmpty()) {
        tx.commit();
        return 0;
    }
    QList<int> orders;
    for (int k = 0; k < 4; ++k) {
        if (byKind[k].isEmpty())
            continue;
        const QString link = QString::fromUtf8(links[k]);
        // The orders are read before their links are zeroed; afterwards the same condition would
        // find none of them and OrdersChanged would miss them.
        Query o(db);
        o.sql(QStringLiteral("select ID from Заказы where %1 in (").arg(link) + o.bindList(QStringLiteral("Док"), byKind[k]) + u')');
        for (o.open(); !o.eof(); o.next())
            orders << o.integer(QStringLiteral("ID"));
        Query u(db);
        u.sql(QStringLiteral("update Заказы set %1=0 where %1 in (").arg(link) + u.bindList(QStringLiteral("Док"), byKind[k]) + u')');
        u.exec();
    }
    if (!byKind[0].isEmpty()) {
        // The invoices' own part payments have nothing left to belong to.
        Query p(db);
        p.sql(QStringLiteral("delete from КлтЧастПлат where Счет_ID in (") + p.bindList(QStringLiteral("Док"), byKind[0]) + u')');
        p.exec();
    }
    Query d(db);
    d.sql(QStringLiteral("delete from Платежи where ID in (") + d.bindList(QStringLiteral("Док"), found) + u')');
    d.exec();
    for (const int id : found)
        ctx.notices().post({QStringLiteral("Платежи"), id, Change::Kind::Deleted});
    const int deleted = int(found.size());
    // Runs after the links are gone and before the commit, so its work belongs to the same
    // transaction as the deletion.
    OrdersChanged(ctx, orders);
    tx.commit();
    return deleted;
}

Booking DeleteWorkerDocuments(AppContext& ctx, const QList<int>& ids)
{
    if (!ctx.rights().ACCESS_PD_WRK_DEL)
        throw BookingError(QStringLiteral("Ограничение доступа"), QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    // Each statement reads what is committed when it runs: an invoice given
    // back waits for a payment of its orders booked elsewhere at the same
    // time (its locks) and then counts it, rather than what was read before.
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    Query q(db);
    q.add(QStringLiteral("select ID, ПлатДок, НомерДок, Постфикс from ИспПлатежи"));
    q.add(QStringLiteral("where ID in (") + q.bindList(QStringLiteral("Док"), ids) + QStringLiteral(") order by ID"));
    q.open();
    // The documents are copied out before the loop that deletes them, so the number for the audit
    // row is still at hand after the delete.
    struct Doc {
        int id, kind;
        QString number;
    };
    QList<Doc> docs;
    for (; !q.eof(); q.next()) {
        const int number = q.integer(QStringLiteral("НомерДок"));
        const QString postfix = q.str(QStringLiteral("Постфикс"));
        docs.append({q.integer(QStringLiteral("ID")), q.integer(QStringLiteral("ПлатДок")),
                     DocumentNumberText(number, postfix)});
    }
    static const char* const links[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
    PaymentBooking booking(ctx, BookSide::Worker);
    Booking b;
    QList<int> orders;
    for (const Doc& d : docs) {
        // The invoice is given back while its orders still point to it and its row still exists;
        // the zeroing and the delete below take both away. The orders DropInvoice reports go to
        // the caller in the result.
        if (d.kind == 1) {
            const Booking dropped = booking.DropInvoice(d.id);
            b.orders << dropped.orders;
        }
        if (d.kind >= 1 && d.kind <= 4) {
            const QString link = QString::fromUtf8(links[d.kind - 1]);
            // These orders are meant for OrdersChanged and are kept apart from those in b;
            // documents of all four kinds contribute, not just invoices.
            Query o(db, QStringLiteral("select ID from Заказы where %1=:ID").arg(link));
            for (o.bind(QStringLiteral("ID"), d.id).open(); !o.eof(); o.next())
                orders << o.integer(QStringLiteral("ID"));
            // Привлечены holds a link column of the same name, so one statement text serves both
            // tables.
            for (const QString& table : {QStringLiteral("Заказы"), QStringLiteral("Привлечены")}) {
                Query u(db, QStringLiteral("update %1 set %2=0 where %2=:ID").arg(table, link));
                u.bind(QStringLiteral("ID"), d.id).exec();
            }
        }
        Query del(db, QStringLiteral("delete from ИспПлатежи where ID=:ID"));
        del.bind(QStringLiteral("ID"), d.id).exec();
        ctx.SaveToLog(QStringLiteral("Удаление ") + PDLog::KindName(d.kind) + QStringLiteral(" исполнителя № ") + d.number);
        ctx.notices().post({QStringLiteral("ИспПлатежи"), d.id, Change::Kind::Deleted});
        b.documents << d.id;
    }
    OrdersChanged(ctx, orders);
    tx.commit();
    return b;
}

namespace {

QString dayText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The default value, no marks and invalid dates, is also what the lookup gives for a row that has
// been deleted since the journal was read; such a row prints dashes.
struct Delivery {
    bool sent = false, orig = false;
    QDate sentDate, origDate;
};

}  // namespace

// Row 1 is the title, row 2 the headers, the data starts at row 3, and the totals stand after one
// empty row. Columns 5 to 8 hold the amounts and the tax, 9 to 11 the dates.
office::Workbook BuildPDLogWorkbook(AppContext& ctx, const PDLogExport& e)
{
    using namespace office;
    db::Database& db = ctx.db();
    Font standard;
    standard.name = QStringLiteral("Arial");
    standard.size = 10;
    Workbook book = Workbook::create(QStringLiteral("Журнал ПД"), standard);
    Sheet& s = book.sheet(1);

    // The firm's full name, the title, the period.
    QString firm = QStringLiteral("Все фирмы");
    if (!e.firm.isEmpty()) {
        // The title prefers the full name of the active firm with this name, the lowest ID first;
        // without a match the filter's own text is used.
        Query f(db, QStringLiteral("select FirmFullName from Фирмы where Firm=:Firm and Active=:Да order by ID"));
        f.bind(QStringLiteral("Firm"), e.firm).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
        firm = f.eof() ? e.firm : f.str(QStringLiteral("FirmFullName"));
    }
    const QString period = e.from == e.to ? QString(QStringLiteral("от ") + dayText(e.from))
                                          : QString(QStringLiteral("с ") + dayText(e.from) + QStringLiteral(" по ") + dayText(e.to));
    s.set(1, 1, firm + (e.workers ? QStringLiteral("\nЖурнал платежных документов от исполнителей\n")
                                   : QStringLiteral("\nЖурнал платежных документов\n"))
                    + period);
    // Only the firm's name, the first size() characters of the cell, is made bold; an empty full
    // name leaves nothing to format.
    if (!firm.isEmpty()) {
        Font bold;
        bold.bold = true;
        s.setCharactersFont({1, 1}, 1, int(firm.size()), bold);
    }
    s.range({{1, 1}, {1, 11}}).merge().setAlignment(std::nullopt, VAlign::Top).setWrap(true);
    s.setRowHeight(1, 45);

    const QStringList headers = {QStringLiteral("Дата"), QStringLiteral("№ документа"), QStringLiteral("Документ"),
                                 e.workers ? QStringLiteral("Исполнитель") : QStringLiteral("Клиент"), QStringLiteral("Сумма"),
                                 QStringLiteral("Оплачено"),
                                 QStringLiteral("Сумма НДС"), QStringLiteral("НДС"), QStringLiteral("Дата оплаты"),
                                 QStringLiteral("Оригинал\nотправлен"), QStringLiteral("Оригинал\nполучен")};
    SetListHeaders(s, headers, 26, true);
    SetInteriorColor(s, 2, 11);

    // The delivery dates of every row at once.
    QList<int> ids;
    for (const PDLogRow& r : e.rows)
        ids << r.id;
    QHash<int, Delivery> delivery;
    if (!ids.isEmpty()) {
        Query d(db);
        d.sql(QStringLiteral("select ID, Sent, SentDate, Orig, OrigDate from %1 where ID in (")
                  .arg(e.workers ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи"))
              + d.bindList(QStringLiteral("Док"), ids) + u')');
        for (d.open(); !d.eof(); d.next())
            delivery.insert(d.integer(QStringLiteral("ID")),
                            {d.boolean(QStringLiteral("Sent")), d.boolean(QStringLiteral("Orig")),
                             d.dateTime(QStringLiteral("SentDate")).date(), d.dateTime(QStringLiteral("OrigDate")).date()});
    }

    // The VAT of every row at once, as the documents' totals count it
    // (with the recount of the whole when the settings ask for it).
    TPDForm pd(ctx);
    // Options and RecountNDS are set before GetNDSSumms is called, so that the sums follow the
    // settings.
    pd.Options = DocumentOptions::Load(ctx);
    pd.RecountNDS = PDSettingsStore(ctx).LoadVat().RecountNDS;
    // A tax of -1 marks a row without VAT figures: it is not asked for here and prints dashes in
    // columns 7 and 8. For performer documents the list stays empty, as their VAT is computed row
    // by row.
    QList<int> taxed;
    if (!e.workers)
        for (const PDLogRow& r : e.rows)
            if (r.tax != -1)
                taxed << r.id;
    const QHash<int, Money> vats = pd.GetNDSSumms(taxed);
    // A performer document's VAT comes from its sum and rate under the
    // program's rule (on top of the sum, or inside it).
    const int vatRule = ctx.settings().LoadConstantValue(QStringLiteral("НДС_Правило")).toInt();
    const QString money = QStringLiteral("0,00");
    Money sumTotal, paidTotal, vatTotal;
    int row = 3;
    for (const PDLogRow& r : e.rows) {
        const bool invoice = r.kind == 1;
        s.set(row, 1, dayText(r.date));
        s.set(row, 2, r.numberText);
        s.set(row, 3, PDLog::KindName(r.kind));
        s.cell({row, 3}).setAlignment(HAlign::General);
        s.set(row, 4, r.client);
        s.cell({row, 5}).setNumberFormat(money);
        s.set(row, 5, r.sum.toDouble());
        if (invoice) {
            if (r.paid != Money())
                s.cell({row, 6}).setNumberFormat(money);
            s.set(row, 6, r.paid.toDouble());
        } else {
            s.set(row, 6, QStringLiteral("—"));
            s.cell({row, 6}).setAlignment(HAlign::Center);
        }
        if (r.tax == -1) {
            s.set(row, 7, QStringLiteral("—"));
            s.set(row, 8, QStringLiteral("—"));
            s.range({{row, 7}, {row, 8}}).setAlignment(HAlign::Right);
        } else {
            // A client row takes the VAT computed above, or the default Money for an ID the result
            // lacks; a performer row applies VatOnTop or VatInside by the rule read from the
            // settings.
            const Money vat = !e.workers            ? vats.value(r.id)
                              : vatRule == NdsOnTop ? VatOnTop(r.sum, r.tax)
                                                    : VatInside(r.sum, r.tax);
            if (vat != Money())
                s.cell({row, 7}).setNumberFormat(money);
            s.set(row, 7, vat.toDouble());
            s.set(row, 8, PDLog::TaxText(r.tax));
            vatTotal += vat;
        }
        if (invoice && r.payDate.isValid())
            s.set(row, 9, dayText(r.payDate));
        s.cell({row, 9}).setAlignment(HAlign::Right);
        const Delivery dl = delivery.value(r.id);
        // A date shows only when the flag is set and the date is valid; a flag without a date
        // prints a dash.
        s.set(row, 10, dl.sent && dl.sentDate.isValid() ? dayText(dl.sentDate) : QStringLiteral("—"));
        s.set(row, 11, dl.orig && dl.origDate.isValid() ? dayText(dl.origDate) : QStringLiteral("—"));
        s.range({{row, 10}, {row, 11}}).setAlignment(HAlign::Right);
        if (invoice) {
            sumTotal += r.sum;
            paidTotal += r.paid;
        }
        s.range({{row, 1}, {row, 11}}).setAlignment(std::nullopt, VAlign::Center);
        s.setRowHeight(row, 13);
        ++row;
    }
    // After two data rows, in 3 and 4, row is 5: last is 4 and the totals go to row 6. With no
    // rows last is 2, so the border below frames the headers alone.
    const int last = row - 1;
    // One empty row, then the totals of the invoices and of the VAT.
    const int totals = row + 1;
    s.set(totals, 1, QStringLiteral("Итого:"));
    s.set(totals, 5, sumTotal.toDouble());
    s.set(totals, 6, paidTotal.toDouble());
    s.set(totals, 7, vatTotal.toDouble());
    s.range({{totals, 5}, {totals, 7}}).setNumberFormat(money);
    Font bold;
    bold.name = QStringLiteral("Arial");
    bold.size = 10;
    bold.bold = true;
    s.range({{totals, 1}, {totals, 11}}).setFont(bold).setAlignment(std::nullopt, VAlign::Center);
    s.setRowHeight(totals, 13);
    s.range({{2, 1}, {std::max(2, last), 11}}).setBorders(AllEdges, LineStyle::Thin);

    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = 20;
    s.setPageSetup(page);
    // The fitted widths survive for columns 1 to 4 only; the loop then fixes 5 to 11 at 13, so it
    // has to come after the fit.
    s.autoFitColumns(1, 11);
    for (int c = 5; c <= 11; ++c)
        s.setColumnWidth(c, 13);
    s.select({2, 1});
    return book;
}

}  // namespace kv
