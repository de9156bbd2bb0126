/*
 * Builds a register of the documents delivered with a client's orders and shows or prints it. The
 * orders come from a payment document if one is given, else from a list of chosen orders, else
 * from the period. The builder settles the title and the period, writes a row per document, adds
 * the signatures and only then removes the performer column if it is not wanted. The output
 * function builds the full sheet first, asks about that column and then passes the sheet on. A
 * list chosen in the journal is first turned into a request, with client, firm and dates read from
 * its first order.
 */
#include "reports/DocumentListReport.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/ClientReports.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/UserMessages.h"
#include "shell/ValueHelpers.h"

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

// Names the workbook, the question and the audit line; the heading inside the sheet is a different
// text, put together in the builder.
const QString kTitle = QStringLiteral("Реестр документов для клиента");

}  // namespace

Workbook BuildDocumentListForClient(AppContext& ctx, DocumentListRequest r, bool showPerformer)
{
    db::Database& db = ctx.db();
    const ClientNames client = ReadClientNames(ctx, r.base.clientId);
    // The payment document goes first: when it is given, a list of orders is ignored.
    const bool byList = r.pdId == -1 && !r.orders.isEmpty();

    // The period widened over the starts of the orders chosen.
    QDate begin = r.base.begin, end = r.base.end;
    // This changes only the period printed in the heading, since chosen orders are picked by ID. A
    // period from the 10th to the 20th with orders starting on the 5th and the 25th is printed as
    // the 5th to the 25th.
    if (byList) {
        Query q(db);
        q.add(QStringLiteral("select НачалоЗаказа from Заказы where ID in (%1)").arg(q.bindList(QStringLiteral("З"), r.orders)));
        q.open();
        for (; !q.eof(); q.next()) {
            const QDateTime t = q.dateTime(QStringLiteral("НачалоЗаказа"));
            // The day as stored, also of a time the machine's zone skips.
            if (t.date().isValid() && t.date() < begin)
                begin = t.date();
            if (t.date().isValid() && t.date() > end)
                end = t.date();
        }
    }

    // The document's kind gives its link column and the title's words.
    QString title = QStringLiteral("Реестр передачи документов");
    QString docColumn;
    if (r.pdId != -1) {
        Query d(db, QStringLiteral("select ПлатДок, НомерДок, Постфикс, ДатаДок, Фир_ID from Платежи where ID=:ID"));
        d.bind(QStringLiteral("ID"), r.pdId).open();
        static const char* const columns[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
        static const char* const words[] = {" к счету", " к счету-фактуре", " к акту", " к УПД"};
        // A document not found becomes kind 0, so it fails the same test as an unknown kind.
        const int kind = d.eof() ? 0 : d.integer(QStringLiteral("ПлатДок"));
        // Must stand before the two tables are read, as they hold four entries. Kind 3 takes entry
        // 2 of each, Акт_ID and " к акту", but the firm's prefix at index 3.
        if (kind < 1 || kind > 4)
            throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("<b>Документ не найден</b>: реестр не сформирован."));
        docColumn = QString::fromUtf8(columns[kind - 1]);
        const auto prefixes = ctx.caches().Firms.FirmPrefix.value(d.integer(QStringLiteral("Фир_ID")));
        title += QString::fromUtf8(words[kind - 1]) + QStringLiteral(" № ") + prefixes[std::size_t(kind)]
                 + DocumentNumberText(d.integer(QStringLiteral("НомерДок")), d.str(QStringLiteral("Постфикс"))) + QStringLiteral(" от ")
                 + DayText(d.dateTime(QStringLiteral("ДатаДок")).date());
    }

    Workbook wb = NewReport(ctx, kTitle);
    Sheet& s = wb.sheet(1);
    const QString period = PeriodText(begin, end);
    s.set(1, 1, title + QChar(10) + QStringLiteral("Заказчик: ") + client.fullName + QChar(10) + period);
    office::Font bold;
    bold.bold = true;
    // Characters count from 1, so the bold covers just the title and leaves the customer and
    // period lines plain.
    s.setCharactersFont({1, 1}, 1, int(title.size()), bold);
    s.cell({1, 1}).setWrap(true);
    s.setRowHeight(1, 45);
    s.range({{1, 1}, {1, 7}}).setAlignment({}, office::VAlign::Top).merge();
    HeaderRow(s, {QStringLiteral("№ счета"), QStringLiteral("№ заказа / дата"), QStringLiteral("Исполнитель"), QStringLiteral("Водитель"),
                  QStringLiteral("Вид документа"), QStringLiteral("№ документа"), QStringLiteral("Примечание")});

    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, ОкончаниеЗаказа, Исполнитель, Водитель,"));
    q.add(QStringLiteral("ВидДока, НомерДокумента, Комментарий, Счет_ID"));
    q.add(QStringLiteral("from Заказы, Водители, Исполнители, ВидыДокументов, Доставлены"));
    if (r.pdId != -1) {
        // A column name cannot be a bound value, so it is put into the text; it comes from the
        // fixed table above.
        q.add(QStringLiteral("where Заказы.%1=:Документ").arg(docColumn));
        q.bind(QStringLiteral("Документ"), r.pdId);
    } else {
        q.add(QStringLiteral("where Клиент_ID=:Клиент"));
        q.bind(QStringLiteral("Клиент"), r.base.clientId);
        // Without a list the period is matched against the day the order ends. With one, the
        // period is not a condition, but the client and the firm still are.
        if (byList)
            q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), r.orders)));
        else
            AddPeriod(q, QStringLiteral("ОкончаниеЗаказа"), r.base.begin, r.base.end);
        q.add(ctx.session().UserGroup);
        q.add(QStringLiteral("and Фирма_ID=:Фирма"));
        q.bind(QStringLiteral("Фирма"), r.base.firmId);
    }
    q.add(QStringLiteral("and Водители.ID=Заказы.Водитель_ID and Исполнители.ID=Исполнитель_ID"));
    // One row per delivered document: an order with none delivered does not appear, one with three
    // takes three rows.
    q.add(QStringLiteral("and Доставлены.Заказ_ID=Заказы.ID and ВидыДокументов.ID=ВидДок_ID and Доставлен=:Да"));
    q.add(QStringLiteral("order by ОкончаниеЗаказа, Заказы.ID, ВидДока"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    int y = 2;
    for (; !q.eof(); q.next()) {
        ++y;
        // Without an invoice number the cell is left empty.
        if (const QString invoice = InvoiceNumber(ctx, q.integer(QStringLiteral("Счет_ID"))); !invoice.isEmpty()) {
            s.set(y, 1, invoice);
            s.cell({y, 1}).setAlignment(HAlign::Right);
        }
        const QString number = q.str(QStringLiteral("OrderNum"));
        // An order without its own number shows its ID: ID 57 reads "№ 57 от" and the day it
        // ended.
        s.set(y, 2, QStringLiteral("№ ") + (number.isEmpty() ? QString::number(q.integer(QStringLiteral("ID"))) : number) + QStringLiteral(" от ")
                        + DayText(q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date()));
        s.set(y, 3, q.str(QStringLiteral("Исполнитель")));
        s.set(y, 4, GetShortName(q.str(QStringLiteral("Водитель"))));
        s.set(y, 5, q.str(QStringLiteral("ВидДока")));
        s.set(y, 6, q.str(QStringLiteral("НомерДокумента")));  // text as it stands
        s.set(y, 7, q.str(QStringLiteral("Комментарий")));
        s.autoFitRow(y);
    }
    s.autoFitColumns(1, 7);
    // Fixed widths for the first two columns, set after the automatic fit because that would
    // overwrite them.
    s.setColumnWidth(1, 12);
    s.setColumnWidth(2, 20);
    // Drawn before the signatures, while y is still the last document row, so they stay outside
    // the grid. With no documents y is 2, the header row.
    Grid(s, y, 7);

    // The signatures of the firm and of the client.
    ExtractData firm(ctx);
    firm.LoadData(r.base.firmId);
    // With the last document in row 10 the names of the parties go to row 13 and the signature
    // lines to row 15.
    y += 3;
    s.set(y, 1, firm.FirmFullName);
    s.set(y, 4, client.fullName);
    BoldRow(s, y, 7);
    y += 2;
    s.set(y, 1, QStringLiteral("_____________ (") + GetShortName(firm.BossMark) + QStringLiteral(")"));
    // Without a known signer a run of underscores takes the place of the name.
    const QString signer = client.signer.isEmpty() ? QStringLiteral("_________________") : client.signer;
    s.set(y, 4, QStringLiteral("_____________ (") + GetShortName(signer) + QStringLiteral(")"));

    s.select({2, 1});
    SetupPage(ctx, s, true);
    // Left to the end because everything above writes by column numbers that count the performer
    // in. The deletion moves the client's signature from column 4 to 3, and the title is fitted
    // after it, to the width that remains.
    if (!showPerformer)
        s.deleteColumns(3, 1);
    FitTitle(s);
    return wb;
}

QString DocumentListForClient(AppContext& ctx, const DocumentListRequest& r)
{
    // The question comes after the sheet is made, as the user sees it.
    Workbook wb = BuildDocumentListForClient(ctx, r, true);
    // On "no" the column is taken out of the finished sheet, just as the builder would have done,
    // so no data is read again.
    if (!ctx.messages().AskQuestion(kTitle, QStringLiteral("Отображать <b>исполнителя</b> в реестре?"))) {
        wb.sheet(1).deleteColumns(3, 1);
        FitTitle(wb.sheet(1));
    }
    return OutputReport(ctx, wb, kTitle, r.base.toPrint, kTitle + QStringLiteral(" ") + ReadClientNames(ctx, r.base.clientId).name);
}

}  // namespace kv::report

namespace kv::report {

DocumentListRequest OrderListRequest(AppContext& ctx, const QList<qint64>& orders)
{
    DocumentListRequest r;
    // The IDs are narrowed to int here, so they must fit its range.
    for (const qint64 id : orders)
        r.orders << int(id);
    // With no orders the request stays at its defaults, and there is no first order to read.
    if (r.orders.isEmpty())
        return r;
    db::Query q(ctx.db(), QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, Фирма_ID, Клиент_ID from Заказы where ID=:ID"));
    // Only the first order is read. Chosen orders of another client or firm are later left out by
    // the builder's conditions on both.
    q.bind(QStringLiteral("ID"), r.orders.first()).open();
    // If the first order is gone, the list is kept but client, firm and dates stay at their
    // defaults.
    if (!q.eof()) {
        r.base.firmId = q.integer(QStringLiteral("Фирма_ID"));
        r.base.clientId = q.integer(QStringLiteral("Клиент_ID"));
        r.base.begin = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
        r.base.end = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
    }
    return r;
}

}  // namespace kv::report
