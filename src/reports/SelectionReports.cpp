/*
 * Turns a list of chosen order IDs into one of three workbooks, each made by a Build function and
 * shown by a thin partner that passes it to OutputReport. A builder writes title and captions,
 * opens its statement, writes one row per record from row 3 down and then draws the grid. The
 * existence report and the handover register take their rows through SelectionRowOrder, while the
 * attachment report follows its statement. SelectionStep runs after each row, and a stop leaves
 * the builder by exception, so nothing is shown or logged.
 */
#include "reports/SelectionReports.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/ReferenceCaches.h"
#include "shell/Session.h"
#include "shell/ValueHelpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

// The list is taken by value because it is sorted here, while callers still need the order of
// choice. An empty list has 0 runs. A repeated ID starts a new run: 5, 5, 6 counts as two, since
// the second 5 is not 5 + 1.
int OrderListRuns(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    int runs = 0;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (i == 0 || ids[i] != ids[i - 1] + 1)
            ++runs;
    return runs;
}

void OneLineTitle(Sheet& s, const QString& title, int lastCol)
{
    s.set(1, 1, title);
    office::Font f;
    f.bold = true;
    f.size = 11;
    s.range({{1, 1}, {1, lastCol}}).setFont(f).setAlignment({}, VAlign::Top).merge();
    s.setRowHeight(1, 24);
}

// The statement must be open, as its record count sizes the result. Record numbers count from 0.
// The scattered case moves the statement's current record, so callers have to position it
// themselves afterwards.
std::vector<int> SelectionRowOrder(Query& q, const QList<int>& orders)
{
    std::vector<int> rows(std::size_t(q.recordCount()));
    for (int i = 0; i < q.recordCount(); ++i)
        rows[std::size_t(i)] = i;
    // Exactly 90 runs still keep the statement's own sequence; the order of choice begins at 91.
    if (OrderListRuns(orders) > 90) {
        QHash<int, int> place;
        // Walking backwards lets the first place of a repeated ID win, because a later insert
        // replaces the earlier one: for 7, 5, 7 the ID 7 is stored with 2 and then with 0.
        for (int i = int(orders.size()) - 1; i >= 0; --i)
            place.insert(orders[i], i);
        // The places are read once before sorting, so that the comparison works on plain numbers
        // and does not move the statement's record each time.
        std::vector<int> placeOf(rows.size());
        for (int i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            placeOf[std::size_t(i)] = place.value(q.integer(QStringLiteral("ID")));
        }
        // A stable sort keeps records with the same place in the sequence the statement gave them.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return placeOf[std::size_t(a)] < placeOf[std::size_t(b)]; });
    }
    return rows;
}

void SelectionStep(const ReportProgress& progress, int done, int total)
{
    // Without a progress function the report simply runs to its end. The exception unwinds the
    // builder, and its half-filled workbook is dropped with it.
    if (progress && !progress(done, total))
        throw ReportStopped{};
}

namespace {

QString OrderTimeText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

// "14.03.2023  09:00 — 13:00", or both dates when the order ends on a later
// day.
QString OrderPeriod(const QDateTime& begin, const QDateTime& end)
{
    // An order without an end shows its start alone, with no dash.
    if (!end.isValid())
        return OrderTimeText(begin);
    if (begin.isValid() && begin.date() == end.date())
        return OrderTimeText(begin) + QStringLiteral(" — ") + end.toString(QStringLiteral("hh:mm"));
    // A missing start also comes here when there is an end; its part is empty and the text then
    // begins with the dash.
    return OrderTimeText(begin) + QStringLiteral(" — ") + OrderTimeText(end);
}

// The flag decides, not the date: a set flag without a date gives an empty cell, and the dash is
// kept for a flag that is off.
void SetDayOrDash(Sheet& s, int row, int col, bool on, const QDateTime& day)
{
    if (on)
        SetDay(s, row, col, day);
    else
        SetDash(s, row, col);
}

const QString kExistTitle = QStringLiteral("Отчет по наличию документов");
// Serves both as the sheet name and as the name under which the report is output; the heading in
// the sheet is the longer text above.
const QString kExistSheet = QStringLiteral("Наличие документов");
const QString kPassTitle = QStringLiteral("Реестр сдачи документов");

}  // namespace

Workbook BuildDocumentsExistReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Workbook wb = NewReport(ctx, kExistSheet);
    Sheet& s = wb.sheet(1);
    OneLineTitle(s, kExistTitle, 14);
    HeaderRow(s, {QStringLiteral("№ заказа"), QStringLiteral("Период"), QStringLiteral("Клиент"), QStringLiteral("Сумма Клт"),
                  QStringLiteral("Оплата Клт"), QStringLiteral("Документы"), QStringLiteral("Комментарий"), QStringLiteral("Исполнитель"),
                  QStringLiteral("Транспорт"), QStringLiteral("Водитель"), QStringLiteral("Сумма Исп"), QStringLiteral("Оплата Исп"),
                  QStringLiteral("Документы"), QStringLiteral("Комментарий")});

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, НачалоЗаказа, ОкончаниеЗаказа,"));
    q.add(QStringLiteral("OrderNum, Организация, Исполнитель, Марка, Номер, Водитель, ОплКлтДата,"));
    q.add(QStringLiteral("КлтДокПол, КлтДокДата, КлтДокИнфо, ОплИспДата, ИспДокПол, ИспДокДата, ИспДокИнфо,"));
    q.add(QStringLiteral("СуммаКлиенту, СуммаИсполнителю, ОплатаКлиента, ОплатаИсполнителю"));
    q.add(QStringLiteral("from Заказы, Клиенты, Исполнители, Авто, Водители, Оплата"));
    // The tables are joined by plain equality, so an order lacking its row in one of them, for
    // example in Оплата, does not appear in the report.
    q.add(QStringLiteral("where Клиенты.ID=Заказы.Клиент_ID and Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("and Авто.ID=Заказы.Автомобиль_ID and Водители.ID=Заказы.Водитель_ID and Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    // The session's UserGroup is added as statement text after the conditions and before the sort,
    // so it has to continue the "where" part or be empty. Moving it behind OrderSequence would
    // break the statement.
    q.add(ctx.session().UserGroup);
    q.add(OrderSequence(ctx));
    q.open();

    const std::vector<int> rows = SelectionRowOrder(q, orders);
    Money client, worker;
    // y is the last row written. Row 2 holds the captions, so the first order lands in row 3 and y
    // - 2 is the number of rows done.
    int y = 2;
    for (const int i : rows) {
        q.setRecNo(i);
        ++y;
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), q.integer(QStringLiteral("ID")));
        s.set(y, 2, OrderPeriod(q.dateTime(QStringLiteral("НачалоЗаказа")), q.dateTime(QStringLiteral("ОкончаниеЗаказа"))));
        s.set(y, 3, q.str(QStringLiteral("Организация")));
        const Money c = q.money(QStringLiteral("СуммаКлиенту"));
        SetMoney(s, y, 4, c, true);
        client += c;
        SetDayOrDash(s, y, 5, q.boolean(QStringLiteral("ОплатаКлиента")), q.dateTime(QStringLiteral("ОплКлтДата")));
        // One flag governs both cells: without received documents the comment is dashed too, even
        // if a text is stored. The performer's pair in columns 13 and 14 works the same way.
        if (q.boolean(QStringLiteral("КлтДокПол"))) {
            SetDay(s, y, 6, q.dateTime(QStringLiteral("КлтДокДата")));
            s.set(y, 7, q.str(QStringLiteral("КлтДокИнфо")));
        } else {
            SetDash(s, y, 6);
            SetDash(s, y, 7);
        }
        s.set(y, 8, q.str(QStringLiteral("Исполнитель")));
        s.set(y, 9, q.str(QStringLiteral("Марка")) + QStringLiteral(" ") + q.str(QStringLiteral("Номер")));
        s.set(y, 10, q.str(QStringLiteral("Водитель")));
        const Money w = q.money(QStringLiteral("СуммаИсполнителю"));
        SetMoney(s, y, 11, w, true);
        worker += w;
        SetDayOrDash(s, y, 12, q.boolean(QStringLiteral("ОплатаИсполнителю")), q.dateTime(QStringLiteral("ОплИспДата")));
        if (q.boolean(QStringLiteral("ИспДокПол"))) {
            SetDay(s, y, 13, q.dateTime(QStringLiteral("ИспДокДата")));
            s.set(y, 14, q.str(QStringLiteral("ИспДокИнфо")));
        } else {
            SetDash(s, y, 13);
            SetDash(s, y, 14);
        }
        SelectionStep(progress, y - 2, int(rows.size()));
    }
    // Drawn while y is still the last order's row; after the step of two below, the blank row and
    // the totals would be framed as well. With no orders only the caption row gets borders.
    Grid(s, y, 14);
    s.autoFitColumns(1, 14);

    // One row is left blank between the table and the totals, which stand under the client's sums
    // in column 4 and the performer's in column 11.
    y += 2;
    SetMoney(s, y, 4, client);
    SetMoney(s, y, 11, worker);
    BoldRow(s, y, 14);

    SetupPage(ctx, s, true);
    s.select({2, 1});
    return wb;
}

QString DocumentsExistReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const Workbook wb = BuildDocumentsExistReport(ctx, orders, progress);
    return OutputReport(ctx, wb, kExistSheet, false, QStringLiteral("Формирование отчета по наличию документов"));
}

Workbook BuildAttachmentReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const QString title = QStringLiteral("Прикрепленные документы");
    Workbook wb = NewReport(ctx, title);
    Sheet& s = wb.sheet(1);
    s.set(1, 1, title + QChar(10) + QStringLiteral("по состоянию на ") + DayText(ctx.clock().now().date()));
    office::Font bold;
    bold.bold = true;
    // Only the first line is bold; the line with the date keeps the report font.
    s.setCharactersFont({1, 1}, 1, int(title.size()), bold);
    s.cell({1, 1}).setWrap(true);
    s.setRowHeight(1, 36);
    s.range({{1, 1}, {1, 6}}).setAlignment({}, VAlign::Top).merge();
    HeaderRow(s, {QStringLiteral("№ заказа"), QStringLiteral("Клиент"), QStringLiteral("Исполнитель"), QStringLiteral("Водитель"),
                  QStringLiteral("Менеджер"), QStringLiteral("Документы")});

    // The descriptions of every file of the chosen orders, read once.
    QHash<int, QStringList> files;
    {
        Query f(ctx.db());
        // Sorting by the file's ID fixes the sequence of the descriptions within each order, since
        // they are appended as they are read.
        f.add(QStringLiteral("select Заказ_ID, Описание from Файлы where Заказ_ID in (%1) order by ID").arg(f.bindList(QStringLiteral("З"), orders)));
        f.open();
        for (; !f.eof(); f.next())
            files[f.integer(QStringLiteral("Заказ_ID"))] << f.str(QStringLiteral("Описание"));
    }

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Организация, Исполнитель, Водитель, ФИО"));
    q.add(QStringLiteral("from Заказы, Клиенты, Исполнители, Водители, Пользователи where"));
    q.add(QStringLiteral("Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    q.add(QStringLiteral("and Клиенты.ID=Клиент_ID and Исполнители.ID=Исполнитель_ID"));
    // The creator is joined like the other tables, so an order whose Creator_ID matches no user is
    // left out.
    q.add(QStringLiteral("and Водители.ID=Водитель_ID and Пользователи.ID=Creator_ID"));
    q.add(ctx.session().UserGroup);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    int y = 2;
    for (; !q.eof(); q.next()) {
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        s.range({{y, 1}, {y, 6}}).setAlignment({}, VAlign::Top);
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        s.set(y, 2, q.str(QStringLiteral("Организация")));
        s.set(y, 3, q.str(QStringLiteral("Исполнитель")));
        s.set(y, 4, q.str(QStringLiteral("Водитель")));
        s.set(y, 5, q.str(QStringLiteral("ФИО")));
        // An order without files keeps an empty cell. Three files give three lines in one cell,
        // which need wrapping to show as lines.
        if (files.contains(id)) {
            s.set(y, 6, files.value(id).join(QChar(10)));
            s.cell({y, 6}).setWrap(true);
        }
        // Fitted row by row, after the descriptions are in, because their number differs from
        // order to order.
        s.autoFitRow(y);
        SelectionStep(progress, y - 2, q.recordCount());
    }
    Grid(s, y, 6);
    SetupPage(ctx, s, true);
    s.autoFitColumns(1, 6);
    s.select({2, 1});
    return wb;
}

QString AttachmentReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const Workbook wb = BuildAttachmentReport(ctx, orders, progress);
    return OutputReport(ctx, wb, QStringLiteral("Прикрепленные документы"), false, QStringLiteral("Прикрепленные документы"));
}

Workbook BuildDocsPassReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    Workbook wb = NewReport(ctx, kPassTitle);
    Sheet& s = wb.sheet(1);
    OneLineTitle(s, kPassTitle, 8);
    HeaderRow(s, {QStringLiteral("п\\п"), QStringLiteral("Водитель"), QStringLiteral("Направление"), QStringLiteral("Счет"),
                  QStringLiteral("Сч-ф"), QStringLiteral("Акт"), QStringLiteral("УПД"), QStringLiteral("Сумма")});

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, СуммаКлиенту, ПолноеНаим, Водитель,"));
    q.add(QStringLiteral("Загрузка, Разгрузка, Счет_ID, СФ_ID, Акт_ID, УПД_ID, Фирма_ID"));
    q.add(QStringLiteral("from Заказы, Клиенты, Оплата, Водители"));
    q.add(QStringLiteral("where Клиенты.ID=Клиент_ID and Заказ_ID=Заказы.ID and Водители.ID=Водитель_ID"));
    q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    q.add(ctx.session().UserGroup);
    q.add(OrderSequence(ctx));
    q.open();

    // The documents the rows name, read in one statement (on the server a
    // statement per document was most of the report's time).
    static const QString links[] = {QStringLiteral("Счет_ID"), QStringLiteral("СФ_ID"), QStringLiteral("Акт_ID"),
                                    QStringLiteral("УПД_ID")};
    // What a row of the register needs of one document. The firm is the document's own, as the
    // prefix is looked up by it and not by the order's Фирма_ID.
    struct Document {
        int firm = 0;
        int number = 0;
        QString postfix;
        Money sum;
    };
    QHash<int, Document> documents;
    {
        QList<int> ids;
        // Several orders may name the same document; the set lets its ID into the list once, so it
        // is bound and read once.
        QSet<int> named;
        // This first pass leaves the statement at its end. The writing loop is not affected, since
        // it sets the record number for each row.
        for (q.first(); !q.eof(); q.next())
            for (const QString& link : links)
                if (const int id = q.integer(link); id != 0 && !named.contains(id)) {
                    named.insert(id);
                    ids << id;
                }
        // With no document named there is nothing to ask for, and an empty "in ()" is avoided.
        if (!ids.isEmpty()) {
            Query d(ctx.db());
            d.add(QStringLiteral("select ID, НомерДок, Постфикс, СуммаДок, Фир_ID from Платежи where ID in (%1)")
                      .arg(d.bindList(QStringLiteral("Док"), ids)));
            d.open();
            for (; !d.eof(); d.next())
                documents.insert(d.integer(QStringLiteral("ID")),
                                 {d.integer(QStringLiteral("Фир_ID")), d.integer(QStringLiteral("НомерДок")),
                                  d.str(QStringLiteral("Постфикс")), d.money(QStringLiteral("СуммаДок"))});
        }
    }
    // A document's number with its firm's prefix of the kind.
    const auto number = [&](const Document& doc, int kind) -> QString {
        const auto prefixes = ctx.caches().Firms.FirmPrefix.value(doc.firm);
        return prefixes[std::size_t(kind)] + DocumentNumberText(doc.number, doc.postfix);
    };

    const std::vector<int> rows = SelectionRowOrder(q, orders);
    int firm = 0;
    int y = 2;
    for (const int i : rows) {
        q.setRecNo(i);
        // y is 2 only before the first row is written, so the firm is that of the first order as
        // listed, which in a scattered choice is the first chosen and not the first of the
        // statement.
        if (y == 2)
            firm = q.integer(QStringLiteral("Фирма_ID"));
        ++y;
        s.set(y, 1, double(y - 2));
        s.set(y, 2, q.str(QStringLiteral("Водитель")));
        s.set(y, 3, q.str(QStringLiteral("Загрузка")) + QStringLiteral("—") + q.str(QStringLiteral("Разгрузка")));
        // The kind ties three things together: the link at kind - 1, the column at 3 + kind and
        // the prefix at kind. Kind 3 reads Акт_ID, writes column 6 under "Акт" and takes prefix 3,
        // so the links and the captions must keep the same sequence.
        for (int kind = 1; kind <= 4; ++kind) {
            const int id = q.integer(links[kind - 1]);
            if (id == 0)
                continue;
            // A document that is gone shows an empty number and no sum.
            const auto doc = documents.constFind(id);
            const bool found = doc != documents.constEnd();
            s.set(y, 3 + kind, found ? number(*doc, kind) : QString());
            s.cell({y, 3 + kind}).setAlignment(HAlign::Right);
            // Column 8 holds the sum of the document in Счет_ID, not the order's own sum. An order
            // without one leaves the cell empty, and orders sharing one repeat its sum.
            if (kind == 1)
                SetMoney(s, y, 8, found ? doc->sum : Money());
        }
        SelectionStep(progress, y - 2, int(rows.size()));
    }
    Grid(s, y, 8);
    s.autoFitColumns(1, 8);
    // The fixed width replaces the fitted one for the number and sum columns, so it has to come
    // after the fit.
    for (int c = 4; c <= 8; ++c)
        s.setColumnWidth(c, 12);
    // The firm of the first order listed signs; a register with no order
    // listed has no one to sign it.
    if (firm != 0)
        SignatureBlock(ctx, s, y, firm);

    SetupPage(ctx, s, true);
    s.select({2, 1});
    return wb;
}

QString DocsPassReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress)
{
    const Workbook wb = BuildDocsPassReport(ctx, orders, progress);
    // The false asks for showing and not printing; the result is the file that was shown. The same
    // text names the report and its audit line.
    return OutputReport(ctx, wb, kPassTitle, false, kPassTitle);
}

}  // namespace kv::report
