/*
 * Builds a one-sheet workbook with the money of one order and can pass it on for display.
 * OrderFinanceSheet checks that the order exists, lays out the heading and row labels, reads the
 * payment row, the sum of expenses and the dispatcher's way of payment, then fills the table from
 * two parallel arrays, one of amounts and one of texts. The labels and both arrays share one
 * index, which ties each figure to its sheet row. ShowOrderFinanceSheet wraps this, turns office
 * failures during output into DocumentError and writes the log line after success.
 */
#include "documents/OrderFinanceSheet.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/PayTypes.h"

namespace kv {

using db::Query;
using office::Cell;
using office::Font;

namespace {

const QString kDash = QString(QChar(0x2014));
// A cell that has no value of its kind.
const QString kNone = kDash + QStringLiteral(" || ") + kDash;
constexpr int kSilver = 12632256;

}  // namespace

office::Workbook OrderFinanceSheet(AppContext& ctx, int orderId, QString* title)
{
    db::Database& db = ctx.db();
    Query o(db, QStringLiteral("select OrderNum from Заказы where ID=:ID"));
    o.bind(QStringLiteral("ID"), orderId).open();
    if (o.eof())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    // An empty OrderNum falls back to the ID, so order 15 without a number is headed "Заказ № 15".
    const QString number = o.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(orderId) : o.str(QStringLiteral("OrderNum"));
    const QString heading = QStringLiteral("Заказ № ") + number;
    if (title)
        *title = heading;

    office::Workbook book = office::Workbook::create(QStringLiteral("Финансы по заказу"), Font{.name = QStringLiteral("Arial"), .size = 10});
    office::Sheet& s = book.sheet(1);
    s.set(Cell{1, 1}, heading);
    s.cell({1, 1}).setFont(Font{.size = 18, .bold = true});
    s.setRowHeight(1, 45);
    s.range({{1, 1}, {1, 5}}).setAlignment(std::nullopt, office::VAlign::Top).merge();

    s.set(Cell{2, 2}, QStringLiteral("Сумма, ") + ctx.caches().Currency.trimmed());
    s.set(Cell{2, 3}, QStringLiteral("Срок оплаты"));
    s.set(Cell{2, 4}, QStringLiteral("Способ оплаты"));
    s.set(Cell{2, 5}, QStringLiteral("Признак оплаты"));
    s.range({{2, 1}, {2, 5}})
        .setFill(office::kLightGrey)
        .setFont(Font{.name = QStringLiteral("Tahoma"), .size = 8, .bold = true})
        .setAlignment(office::HAlign::Center, office::VAlign::Center);
    s.setRowHeight(2, 24);

    // Six labels starting at kFirstRow 3 fill rows 3 to 8, and 8 is kLastRow, where the borders
    // end. A new label needs a matching entry in sums and rows below, since the second loop
    // indexes both up to labels.size(), and a larger kLastRow.
    const QStringList labels = {QStringLiteral("Сумма заказа"), QStringLiteral("Исполнителю"), QStringLiteral("Диспетчеру"),
                                QStringLiteral("Бонус"),        QStringLiteral("Расходы"),     QStringLiteral("Прибыль")};
    for (int i = 0; i < labels.size(); ++i) {
        const int row = financesheet::kFirstRow + i;
        s.set(Cell{row, 1}, labels[i]);
        s.range({{row, 1}, {row, 5}}).setAlignment(std::nullopt, office::VAlign::Center);
        s.cell({row, 1}).setFill(office::kLightGrey).setFont(Font{.bold = true});
        s.setRowHeight(row, 24);
    }

    // An order without its money row reads as zeros, unpaid, in cash.
    Query p(db, QStringLiteral("select * from Оплата where Заказ_ID=:ID"));
    p.bind(QStringLiteral("ID"), orderId).open();
    const bool has = !p.eof();
    const auto money = [&](const char* column) { return has ? p.money(QString::fromUtf8(column)).toDouble() : 0.0; };
    // A missing payment row and a null column both count as false. Testing has first keeps p from
    // being read when the query returned nothing.
    const auto flag = [&](const char* column) {
        const QString c = QString::fromUtf8(column);
        return has && !p.isNull(c) && p.boolean(c);
    };
    // Serves both the due dates and the paid marks: the date is shown when its mark is set and the
    // date is filled, otherwise a dash. Without a payment row flag() is already false, so the date
    // column is not touched.
    const auto day = [&](const char* mark, const char* column) {
        const QString c = QString::fromUtf8(column);
        if (!flag(mark) || p.isNull(c))
            return kDash;
        return p.dateTime(c).toString(QStringLiteral("dd.MM.yyyy"));
    };
    const auto payName = [&](const char* column) {
        const int stored = has ? p.integer(QString::fromUtf8(column)) : 0;
        return PayTypeName(ctx.caches().PAY_TYPE, stored, kDash);
    };
    Query e(db);
    // A sum without grouping returns one row even when the order has no expenses, its value then
    // being null, so that case passes through money() and not the eof branch.
    e.add(QStringLiteral("select sum(Расходные) as Расходные from Расходные"));
    e.add(QStringLiteral("where Заказ_ID=:ID"));
    e.bind(QStringLiteral("ID"), orderId).open();
    const double expenses = e.eof() ? 0.0 : e.money(QStringLiteral("Расходные")).toDouble();
    // The dispatcher's way of payment comes from his own record, not from the order's payment row.
    // No matching dispatcher gives a dash; a null mark reads as "Безналичный".
    Query d(db);
    d.add(QStringLiteral("select Нал from Диспетчеры where ID="));
    d.add(QStringLiteral("(select Диспетчер_ID from Заказы where ID=:ID)"));
    d.bind(QStringLiteral("ID"), orderId).open();
    const QString dispatcherPay = d.eof() ? kDash
                                          : (!d.isNull(QStringLiteral("Нал")) && d.boolean(QStringLiteral("Нал")) ? QStringLiteral("Наличный")
                                                                                                                : QStringLiteral("Безналичный"));

    // Same order as the labels: expenses at index 4 lands in row 7, the stored profit at index 5
    // in row 8. The profit is not recalculated from the expenses summed above.
    const double sums[] = {money("Сумма"), money("СуммаИсполнителю"), money("СуммаДиспетчеру"), money("BonusSum"), expenses,
                           money("СуммаПрибыли")};
    // The due date, the way of payment and the paid mark of each row; an
    // empty text is a cell of no value.
    const QStringList rows[] = {
        {day("КлтСрок", "КлтСрокДата"), payName("Нал"), day("ОплатаКлиента", "ОплКлтДата")},
        {day("ИспСрок", "ИспСрокДата"), payName("WrkNal"), day("ОплатаИсполнителю", "ОплИспДата")},
        {QString(), dispatcherPay, day("ОплатаДиспетчеру", "ОплДспДата")},
        {QString(), kDash, day("BonusPayment", "BonusPayDate")},
        {QString(), QString(), QString()},
        {QString(), QString(), QString()},
    };
    for (int i = 0; i < labels.size(); ++i) {
        const int row = financesheet::kFirstRow + i;
        s.set(Cell{row, 2}, sums[i]);
        s.cell({row, 2}).setNumberFormat(QStringLiteral("0,00"));
        for (int c = 0; c < 3; ++c) {
            const Cell at{row, 3 + c};
            s.cell(at).setAlignment(office::HAlign::Center, office::VAlign::Center);
            // An empty text means the column does not apply to this row and prints kNone in
            // silver. A lone kDash is not empty, so it goes to the other branch and keeps the
            // normal colour: the bonus row shows kNone as its due date but a plain dash as its way
            // of payment.
            if (rows[i][c].isEmpty()) {
                s.set(at, kNone);
                s.cell(at).setFont(Font{.color = office::Color::fromBgr(kSilver)});
            } else {
                s.set(at, rows[i][c]);
            }
        }
    }
    for (int c = 1; c <= 5; ++c)
        s.setColumnWidth(c, 16);
    s.range({{2, 1}, {financesheet::kLastRow, 5}}).setBorders(office::AllEdges, office::LineStyle::Thin);
    s.select(Cell{2, 1});
    return book;
}

QString ShowOrderFinanceSheet(AppContext& ctx, int orderId)
{
    QString title;
    const office::Workbook book = OrderFinanceSheet(ctx, orderId, &title);
    QString file;
    try {
        // Cuts the heading's prefix to leave the number: "Заказ № 15" becomes "15". The literal
        // must stay equal to the prefix OrderFinanceSheet puts in the heading, or the cut falls in
        // the wrong place.
        file = ShowDocument(ctx, book, QStringLiteral("Финансы по заказу ") + title.mid(QStringLiteral("Заказ № ").size()));
    } catch (const office::OfficeError& e) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Отчет <b>не выведен</b>:<br>%1").arg(e.message()));
    }
    ctx.SaveToLog(QStringLiteral("Финансы по заказу ") + QString::number(orderId));
    return file;
}

}  // namespace kv
