/*
 * Supplies the steps from which a report workbook is put together, with row 1 kept for the title,
 * row 2 for the captions and the data below them. A builder starts with NewReport, fills cells by
 * row and column numbers counted from 1, frames them with Grid and hands the workbook to
 * OutputReport. Nothing is remembered between calls: settings, caches and the database come from
 * the AppContext, and the caller keeps the current row itself.
 */
#include "reports/ReportFrame.h"

#include "documents/InvoiceRegister.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"
#include "shell/ValueHelpers.h"

namespace kv::report {

using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;

QString DayText(const QDate& day)
{
    // Reports write a day on every row: the digits are put in place
    // rather than read from a format each time.
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    // A year outside 1000 to 9999 does not fit the four places kept for it below, so it goes
    // through toString, as does an invalid date, which comes out as an empty text.
    if (!day.isValid() || y < 1000 || y > 9999)
        return day.toString(QStringLiteral("dd.MM.yyyy"));
    // For 5 March 2023, d / 10 gives 0 and d % 10 gives 5; the year gives 2023 / 1000 = 2, 2023 /
    // 100 % 10 = 0, then 2 and 3.
    const char16_t text[10] = {char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u'.',
                               char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'.',
                               char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10)};
    // The array has no closing zero, so the length must be passed.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString PeriodText(const QDate& begin, const QDate& end, bool longForm)
{
    if (begin == end)
        return QStringLiteral("за ") + DayText(begin);
    return (longForm ? QStringLiteral("за период с ") : QStringLiteral("с ")) + DayText(begin) + QStringLiteral(" по ") + DayText(end);
}

void AddPeriod(db::Query& q, const QString& column, const QDate& begin, const QDate& end, bool leadingAnd)
{
    // The parameter names are fixed, so two periods added to one statement would share the same
    // two values.
    q.add(QStringLiteral("%1%2>=:ПериодС and %2<:ПериодПо").arg(leadingAnd ? QStringLiteral("and ") : QString(), column));
    // Days, not moments of the machine's zone: a midnight that a change to
    // summer time skips is no moment at all.
    q.bind(QStringLiteral("ПериодС"), begin);
    // The upper bound is exclusive, hence the day after the last: for 14.03 to 16.03 the condition
    // is >= 14.03 and < 17.03, which keeps an order of 16.03 at 23:59.
    q.bind(QStringLiteral("ПериодПо"), end.addDays(1));
}

office::Workbook NewReport(AppContext& ctx, const QString& sheetName)
{
    office::Font font;
    font.name = QStringLiteral("Arial");
    font.size = ctx.options().system.ReportFontSize > 0 ? ctx.options().system.ReportFontSize : 10;
    return office::Workbook::create(sheetName, font);
}

void ThreeLineTitle(Sheet& s, const QString& subject, const QString& title, const QString& period, int lastCol)
{
    s.set(1, 1, subject + QChar(10) + title + QChar(10) + period);
    s.cell({1, 1}).setWrap(true).setAlignment({}, VAlign::Top);
    // Characters are counted from 1 and the bold run covers the subject alone; an empty subject
    // has no run to mark, though its empty line stays in the title.
    if (!subject.isEmpty()) {
        office::Font bold;
        bold.bold = true;
        s.setCharactersFont({1, 1}, 1, int(subject.size()), bold);
    }
    s.setRowHeight(1, 45);
    s.range({{1, 1}, {1, lastCol}}).setAlignment({}, VAlign::Top).merge();
}

void FitTitle(Sheet& s)
{
    // The fit comes first because it sets the height anew; 45 pt is then only the lower limit.
    s.autoFitRow(1);
    if (s.rowHeight(1) < 45)
        s.setRowHeight(1, 45);
}

void HeaderLook(Sheet& s, int lastCol)
{
    office::Font f;
    f.name = QStringLiteral("Tahoma");
    f.size = 8;
    f.bold = true;
    s.range({{2, 1}, {2, lastCol}}).setFont(f).setAlignment(HAlign::Center, VAlign::Center).setWrap(true);
    s.setRowHeight(2, 24);
}

void HeaderRow(Sheet& s, const QStringList& captions)
{
    const int n = int(captions.size());
    for (int c = 1; c <= n; ++c)
        s.set(2, c, captions[c - 1]);
    SetInteriorColor(s, 2, n);
    HeaderLook(s, n);
}

void Grid(Sheet& s, int lastRow, int lastCol)
{
    s.range({{2, 1}, {lastRow, lastCol}}).setBorders(office::AllEdges);
}

void SetMoney(Sheet& s, int row, int col, const Money& m, bool bold)
{
    s.cell({row, col}).setNumberFormat(QStringLiteral("0,00"));
    s.set(row, col, m.toDouble());
    if (bold) {
        office::Font f;
        f.bold = true;
        s.cell({row, col}).setFont(f);
    }
}

QString DayOf(const QDateTime& t)
{
    return t.date().isValid() ? DayText(t.date()) : QString();
}

void SetDay(Sheet& s, int row, int col, const QDateTime& t)
{
    s.set(row, col, DayOf(t));
    s.cell({row, col}).setAlignment(HAlign::Right);
}

void SetOrder(Sheet& s, int row, int col, const QString& orderNum, int id, bool align)
{
    if (!orderNum.isEmpty())
        s.set(row, col, orderNum);
    else
        s.set(row, col, double(id));
    if (align)
        s.cell({row, col}).setAlignment(HAlign::Right);
}

void SetDash(Sheet& s, int row, int col)
{
    s.set(row, col, QStringLiteral("—"));
    s.cell({row, col}).setAlignment(HAlign::Center);
}

void BoldRow(Sheet& s, int row, int lastCol)
{
    office::Font f;
    f.bold = true;
    s.range({{row, 1}, {row, lastCol}}).setFont(f);
}

QString InvoiceNumber(AppContext& ctx, int invoiceId)
{
    if (invoiceId == 0)
        return {};
    db::Query q(ctx.db(), QStringLiteral("select НомерДок, Постфикс, Фир_ID from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), invoiceId).open();
    if (q.eof())
        return {};
    // Element 1 is the prefix that the handover register also puts before the numbers in its
    // "Счет" column.
    const auto prefixes = ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("Фир_ID")));
    // An invoice without a number of its own bears its postfix alone.
    const int number = q.integer(QStringLiteral("НомерДок"));
    return prefixes[1] + DocumentNumberText(number, q.str(QStringLiteral("Постфикс")));
}

void SetMinutes(Sheet& s, int row, int col, int minutes)
{
    // The text format is set before the value, so that "27:45" is kept as text and not taken for a
    // time of day.
    s.cell({row, col}).setNumberFormat(QStringLiteral("@")).setAlignment(HAlign::Right);
    s.set(row, col, RegisterTimeText(minutes));
}

QString ClockText(const QDateTime& t)
{
    return t.isValid() ? QStringLiteral("%1:%2").arg(t.time().hour()).arg(t.time().minute(), 2, 10, QLatin1Char('0')) : QString();
}

int SignatureBlocks(AppContext& ctx, Sheet& s, int y, int firmId, int col, const QString& fullName, const QString& inPerson,
                    const QString& signer)
{
    // SignatureBlock returns the signatory's row, and the firm's name stands two rows above it.
    // Called with y = 20 it writes rows 23 and 25 and returns 25, so the counterparty's name goes
    // to row 23. A change to that gap of two must be made in both functions.
    y = SignatureBlock(ctx, s, y, firmId);
    s.set(y - 2, col, fullName);
    office::Font bold;
    bold.bold = true;
    s.cell({y - 2, col}).setFont(bold);
    s.set(y, col, GetClientBossPost(fullName, inPerson) + QStringLiteral(" ______________ (") +
                      (signer.isEmpty() ? QStringLiteral("_________________") : signer) + QStringLiteral(")"));
    return y;
}

QString OrderSequence(AppContext& ctx)
{
    // Any value other than 1, 3 and 4 sorts by the start of the order. The ID closes each
    // sequence, so orders with equal times keep a fixed order between runs.
    switch (DocumentOptions::Load(ctx).OrderPriority) {
    case 1: return QStringLiteral("order by Заказы.ID");
    case 3: return QStringLiteral("order by Заказы.ОкончаниеЗаказа, Заказы.ID");
    case 4: return QStringLiteral("order by Заказы.Создано, Заказы.ID");
    default: return QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID");
    }
}

int SignatureBlock(AppContext& ctx, Sheet& s, int y, int firmId)
{
    ExtractData firm(ctx);
    firm.LoadData(firmId);
    y += 3;
    s.set(y, 1, firm.FirmFullName);
    BoldRow(s, y, 1);
    y += 2;
    s.set(y, 1, firm.BossPost + QStringLiteral(" ______________ (") + firm.BossMark + QStringLiteral(")"));
    return y;
}

void SetupPage(AppContext& ctx, Sheet& s, bool landscape)
{
    office::PageSetup page;
    page.landscape = landscape;
    const double margin = ctx.options().system.ReportMarginPoints();
    page.top = page.left = page.right = page.bottom = margin;
    s.setPageSetup(page);
}

QString OutputReport(AppContext& ctx, const office::Workbook& wb, const QString& name, bool toPrint, const QString& logAction)
{
    QString file;
    try {
        if (toPrint)
            PrintDocument(ctx, wb, name, 1);
        else
            file = ShowDocument(ctx, wb, name);
    } catch (const office::OfficeError& e) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Отчет <b>%1</b> не выведен:<br>%2").arg(name.toHtmlEscaped(), e.message()));
    }
    // Reached only when the output succeeded: a failed one has left by the exception and writes no
    // audit line. The returned file name is empty after printing.
    ctx.SaveToLog(logAction);
    return file;
}

}  // namespace kv::report
