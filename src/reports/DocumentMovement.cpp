// "Контроль движения документов": per order, the day each document of an
// active kind was handed over, or a dash; the document's number and comment
// as the cell's note.
#include "platform/db/Query.h"
#include "reports/PeriodReports.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>
#include <QMap>

#include <cmath>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

constexpr int kFixedCols = 8;

bool Blank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Without leading and trailing blanks and control characters.
QString Stripped(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && Blank(text[b]))
        ++b;
    while (e > b && Blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// "№ " and the firm's invoice number with its date; empty for none.
QString InvoiceText(AppContext& ctx, int invoiceId)
{
    if (invoiceId == 0)
        return {};
    Query q(ctx.db(), QStringLiteral("select НомерДок, Постфикс, ДатаДок, Фир_ID from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), invoiceId).open();
    if (q.eof())
        return {};
    const auto prefixes = ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("Фир_ID")));
    const QDateTime day = q.dateTime(QStringLiteral("ДатаДок"));
    return QStringLiteral("№ ") + prefixes[1] + QString::number(q.integer(QStringLiteral("НомерДок"))) + q.str(QStringLiteral("Постфикс")) +
           QStringLiteral(" от ") + (day.isValid() ? DayText(day.date()) : QString());
}

}  // namespace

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
            columnOf.insert(k.integer(QStringLiteral("ID")), kFixedCols + int(kinds.size()));
        }
    }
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
    if (!r.orders.isEmpty())
        q.add(QStringLiteral("Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), r.orders)));
    else
        f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"), false);
    q.add(QStringLiteral("and Клиенты.ID=Заказы.Клиент_ID and Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("and Исполнители.ID=Заказы.Исполнитель_ID and Заказы.Клиент_ID>0"));
    f.OrderScope(q);
    f.FirmCondition(q);
    f.ClientScope(q);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    for (; !q.eof(); q.next()) {
        const int y = f.NextRow();
        const int id = q.integer(QStringLiteral("ID"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        s.set(y, 2, start.isValid() ? DayText(start.date()) : QString());
        s.set(y, 3, q.str(QStringLiteral("Организация")));
        s.set(y, 4, q.str(QStringLiteral("Исполнитель")));
        s.set(y, 5, q.str(QStringLiteral("Водитель")));
        s.set(y, 6, q.str(QStringLiteral("Номер")));
        s.set(y, 7, InvoiceText(ctx, q.integer(QStringLiteral("Счет_ID"))));
        s.set(y, 8, q.str(QStringLiteral("ФИО")));
        for (int c = kFixedCols + 1; c <= lastCol; ++c)
            SetDash(s, y, c);
        // The last mark of a kind decides its day and its note.
        struct Mark {
            bool handed = false;
            QDateTime day;
            QString number, comment;
        };
        QMap<int, Mark> last;
        Query m(ctx.db(), QStringLiteral("select ВидДок_ID, НомерДокумента, Доставлен, Комментарий, ДатаДоставки from Доставлены"
                                         " where Заказ_ID=:ID order by ID"));
        m.bind(QStringLiteral("ID"), id).open();
        for (; !m.eof(); m.next()) {
            const int col = columnOf.value(m.integer(QStringLiteral("ВидДок_ID")), 0);
            if (col != 0)
                last[col] = {m.boolean(QStringLiteral("Доставлен")), m.dateTime(QStringLiteral("ДатаДоставки")),
                             m.str(QStringLiteral("НомерДокумента")), m.str(QStringLiteral("Комментарий"))};
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            const Mark& mark = it.value();
            s.set(y, it.key(), mark.handed && mark.day.isValid() ? DayText(mark.day.date()) : QStringLiteral("—"));
            if (!mark.number.trimmed().isEmpty())
                s.addComment({y, it.key()}, Stripped(Stripped(mark.number) + QChar(10) + Stripped(mark.comment)));
            s.cell({y, it.key()}).setAlignment(HAlign::Center);
        }
    }

    Grid(s, std::max(f.row, 2), lastCol);
    SetInteriorColor(s, 2, lastCol);
    s.autoFitColumns();
    double widest = 0;
    for (int c = kFixedCols; c <= lastCol; ++c)
        widest = std::max(widest, std::round(s.columnWidth(c)));
    for (int c = kFixedCols; c <= lastCol; ++c)
        s.setColumnWidth(c, widest);
    f.Page(true);
    return f.take();
}

}  // namespace kv::report
