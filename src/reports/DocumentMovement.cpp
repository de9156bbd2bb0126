// "Контроль движения документов": per order, the day each document of an
// active kind was handed over, or a dash; the document's number and comment
// as the cell's note.
#include "platform/db/Query.h"
#include "reports/PeriodReports.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"
#include "shell/ValueHelpers.h"

#include <QHash>
#include <QMap>

#include <cmath>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

// The columns that describe the order itself. The document kinds follow from column 9, and the
// header, the dashes and the widths all count from here.
constexpr int kFixedCols = 8;

// The category test adds control characters that do not count as spaces, such as a null character.
bool Blank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Without leading and trailing blanks and control characters.
QString Stripped(const QString& text)
{
    // The two ends close in on each other; a text of nothing but blanks ends with b equal to e and
    // gives an empty string. Blanks inside the text stay.
    qsizetype b = 0, e = text.size();
    while (b < e && Blank(text[b]))
        ++b;
    while (e > b && Blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// "№ " and the firm's invoice number with its date, by invoice ID, of
// all the invoices at once.
QHash<int, QString> InvoiceTexts(AppContext& ctx, const QList<int>& invoices)
{
    QHash<int, QString> texts;
    // An empty list would leave nothing between the brackets of "in ()", so no query is made.
    if (invoices.isEmpty())
        return texts;
    Query q(ctx.db());
    q.sql(QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, Фир_ID from Платежи where ID in (")
          + q.bindList(QStringLiteral("Счет"), invoices) + u')');
    for (q.open(); !q.eof(); q.next()) {
        // Index 1 is the prefix for invoices, matching kind 1 in the register of documents.
        const auto prefixes = ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("Фир_ID")));
        const QDateTime day = q.dateTime(QStringLiteral("ДатаДок"));
        texts.insert(q.integer(QStringLiteral("ID")),
                     QStringLiteral("№ ") + prefixes[1] + DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")))
                         + QStringLiteral(" от ") + DayOf(day));
    }
    return texts;
}

}  // namespace

// The kinds are read first, because the width of the title and the header depends on their number.
// Orders, invoices and delivery marks are then collected in memory, and only after that are the
// rows written, with no query per order.
Workbook BuildDocumentMovement(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Период ") + DayText(r.begin) + QStringLiteral("—") + DayText(r.end));
    Sheet& s = f.sheet();
    // One column per active kind, by name; the column of a kind by its ID.
    QHash<int, int> columnOf;
    QStringList kinds;
    {
        Query k(ctx.db(), QStringLiteral("select ID, ВидДока from ВидыДокументов where Активно=:Да order by ВидДока, ID"));
        k.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
        for (; !k.eof(); k.next()) {
            kinds << k.str(QStringLiteral("ВидДока"));
            // The name is already in the list, so its size is the kind's place: the first kind
            // gets column 9, the third 11.
            columnOf.insert(k.integer(QStringLiteral("ID")), kFixedCols + int(kinds.size()));
        }
    }
    // With no active kind this is 8, and the loops over document columns do nothing.
    const int lastCol = kFixedCols + int(kinds.size());
    f.Title(QStringLiteral("Контроль движения документов"), f.Period(true), lastCol);
    const QStringList fixed{QStringLiteral("№\nзаказа"), QStringLiteral("Дата заказа"), QStringLiteral("Клиент"), QStringLiteral("Исполнитель"),
                            QStringLiteral("Водитель"),  QStringLiteral("Номер а/м"),   QStringLiteral("№ счета"), QStringLiteral("Менеджер")};
    for (int c = 1; c <= kFixedCols; ++c)
        s.set(2, c, fixed[c - 1]);
    for (int i = 0; i < kinds.size(); ++i) {
        s.set(2, kFixedCols + 1 + i, kinds[i]);
        s.cell({2, kFixedCols + 1 + i}).setWrap(true);
    }
    HeaderLook(s, lastCol);

    Query q(ctx.db());
    // An order without a driver or a vehicle is listed with the name blank.
    q.add(QStringLiteral("select Заказы.ID as ID, Заказы.НачалоЗаказа as НачалоЗаказа, Заказы.OrderNum as OrderNum,"
                         " (select Водитель from Водители where Водители.ID=Заказы.Водитель_ID) as Водитель,"
                         " Исполнители.Исполнитель as Исполнитель, Клиенты.Организация as Организация,"
                         " (select Номер from Авто where Авто.ID=Заказы.Автомобиль_ID) as Номер,"
                         " Заказы.Счет_ID as Счет_ID, Пользователи.ФИО as ФИО"));
    q.add(QStringLiteral("from Заказы, Клиенты, Исполнители, Пользователи where"));
    // Chosen orders replace the period. The period condition is told to come without its "and", as
    // it directly follows "where".
    if (!r.orders.isEmpty())
        q.add(QStringLiteral("Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), r.orders)));
    else
        f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"), false);
    // Client, manager and performer are joined, so an order lacking one of them is not listed,
    // unlike one lacking a driver or a vehicle.
    q.add(QStringLiteral("and Клиенты.ID=Заказы.Клиент_ID and Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("and Исполнители.ID=Заказы.Исполнитель_ID and Заказы.Клиент_ID>0"));
    f.OrderScope(q);
    f.FirmCondition(q);
    f.ClientScope(q);
    q.add(QStringLiteral("order by Заказы.ID"));
    // The orders first; their invoices and document marks then in a
    // statement each, whatever the number of orders.
    struct Row {
        int id, invoice;
        QString number, client, worker, driver, vehicle, manager;
        QDateTime start;
    };
    QList<Row> rows;
    QList<int> ids, invoices;
    for (q.open(); !q.eof(); q.next()) {
        // The values are matched to the fields of Row by position, so a change in the order of one
        // needs the same change in the other.
        rows.append({q.integer(QStringLiteral("ID")), q.integer(QStringLiteral("Счет_ID")), q.str(QStringLiteral("OrderNum")),
                     q.str(QStringLiteral("Организация")), q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("Водитель")),
                     q.str(QStringLiteral("Номер")), q.str(QStringLiteral("ФИО")), q.dateTime(QStringLiteral("НачалоЗаказа"))});
        ids << rows.last().id;
        // Zero means no invoice. An invoice shared by several orders is asked for once.
        if (rows.last().invoice != 0 && !invoices.contains(rows.last().invoice))
            invoices << rows.last().invoice;
    }
    const QHash<int, QString> invoiceTexts = InvoiceTexts(ctx, invoices);
    // The last mark of a kind decides its day and its note.
    struct Mark {
        bool handed = false;
        QDateTime day;
        QString number, comment;
    };
    QHash<int, QMap<int, Mark>> marks;
    // Skipped when there are no orders, again to avoid an empty list in the statement.
    if (!ids.isEmpty()) {
        Query m(ctx.db());
        // The order by ID is what lets the last mark win: each row read overwrites the earlier one
        // for the same order and column.
        m.sql(QStringLiteral("select Заказ_ID, ВидДок_ID, НомерДокумента, Доставлен, Комментарий, ДатаДоставки from Доставлены"
                             " where Заказ_ID in (")
              + m.bindList(QStringLiteral("Заказ"), ids) + QStringLiteral(") order by ID"));
        for (m.open(); !m.eof(); m.next()) {
            // Kinds that are not active have no column and come back as 0, which no document
            // column can be, so their marks are passed over.
            const int col = columnOf.value(m.integer(QStringLiteral("ВидДок_ID")), 0);
            if (col != 0)
                marks[m.integer(QStringLiteral("Заказ_ID"))][col] = {m.boolean(QStringLiteral("Доставлен")), m.dateTime(QStringLiteral("ДатаДоставки")),
                                                                    m.str(QStringLiteral("НомерДокумента")), m.str(QStringLiteral("Комментарий"))};
        }
    }
    for (const Row& o : rows) {
        const int y = f.NextRow();
        SetOrder(s, y, 1, o.number, o.id);
        s.set(y, 2, DayOf(o.start));
        s.set(y, 3, o.client);
        s.set(y, 4, o.worker);
        s.set(y, 5, o.driver);
        s.set(y, 6, o.vehicle);
        // An order without an invoice, or whose invoice was not found, gets an empty text.
        s.set(y, 7, invoiceTexts.value(o.invoice));
        s.set(y, 8, o.manager);
        // Every document cell gets its dash first; the marks below then overwrite theirs. The
        // other way round the dates would be lost.
        for (int c = kFixedCols + 1; c <= lastCol; ++c)
            SetDash(s, y, c);
        const QMap<int, Mark> last = marks.value(o.id);
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            const Mark& mark = it.value();
            // A day is shown only when the document is both handed over and dated; a delivered
            // mark without a valid date still shows a dash.
            s.set(y, it.key(), mark.handed && mark.day.date().isValid() ? DayOf(mark.day) : QStringLiteral("—"));
            // The note depends on the number: a comment alone gives none. The outer strip removes
            // the line break left when the comment is empty, so number 15 without a comment gives
            // just "15".
            if (!mark.number.trimmed().isEmpty())
                s.addComment({y, it.key()}, Stripped(Stripped(mark.number) + QChar(10) + Stripped(mark.comment)));
            s.cell({y, it.key()}).setAlignment(HAlign::Center);
        }
    }

    // With no orders the grid still takes in the header in row 2.
    Grid(s, std::max(f.row, 2), lastCol);
    SetInteriorColor(s, 2, lastCol);
    s.autoFitColumns();
    double widest = 0;
    // Starts at the manager's column, 8, so it shares the common width. Fitted widths of 12.4,
    // 18.7 and 9 round to 12, 19 and 9, and all become 19. The automatic fit has to come first, as
    // it supplies these widths.
    for (int c = kFixedCols; c <= lastCol; ++c)
        widest = std::max(widest, std::round(s.columnWidth(c)));
    for (int c = kFixedCols; c <= lastCol; ++c)
        s.setColumnWidth(c, widest);
    f.Page(true);
    return f.take();
}

}  // namespace kv::report
