// What the settlement and order reports share: a new workbook in the
// report font, the three-line title, the grey header row, the grid, the
// money, date and order cells, the firm's signature block, the page set-up
// and the output (shown or printed, one audit line).
#pragma once

#include "platform/office/Spreadsheet.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

namespace db {
class Query;
}

namespace report {

// What a counterparty report is run for: the own firm, the counterparty,
// the period (both days whole) and whether it goes to the printer.
struct ReportRequest {
    int firmId = 0;
    int clientId = 0;
    QDate begin, end;
    bool toPrint = false;
};

// "за 14.03.2023" for one day, else "с 14.03.2023 по 16.03.2023" (with
// the prefix "за период " for the long form).
QString PeriodText(const QDate& begin, const QDate& end, bool longForm = false);
QString DayText(const QDate& day);

// The period condition on a date-time column, bound: from the start of the
// first day up to the end of the last, the same on both databases.
// "and " is put before it when leadingAnd.
void AddPeriod(db::Query& q, const QString& column, const QDate& begin, const QDate& end, bool leadingAnd = true);

// A new workbook whose only sheet has the name and the report font.
office::Workbook NewReport(AppContext& ctx, const QString& sheetName);
// Cell A1: subject, title and period on three lines, the subject bold; the
// row 45 pt high, top-aligned; merged from A to lastCol.
void ThreeLineTitle(office::Sheet& s, const QString& subject, const QString& title, const QString& period, int lastCol);
// Row 1 at least 45 pt, higher when the title wraps in its merged width
// (called once the widths are set).
void FitTitle(office::Sheet& s);
// Row 2: the captions, light grey, bold Tahoma 8, 24 pt, centred.
void HeaderRow(office::Sheet& s, const QStringList& captions);
// The row-2 look without captions or grey (reports that paint their own).
void HeaderLook(office::Sheet& s, int lastCol);
// The four borders of every cell from A2 to (lastRow, lastCol).
void Grid(office::Sheet& s, int lastRow, int lastCol);

void SetMoney(office::Sheet& s, int row, int col, const Money& m, bool bold = false);
// The day of a stored date-time ("dd.mm.yyyy"); empty for none. A time in
// the hour a change to summer time skips is no moment of the machine's
// zone, yet it keeps its day: the day is what counts.
QString DayOf(const QDateTime& t);
// The same into a cell, right-aligned.
void SetDay(office::Sheet& s, int row, int col, const QDateTime& t);
// The order's number text when it has one, else its ID as a number;
// right-aligned.
void SetOrder(office::Sheet& s, int row, int col, const QString& orderNum, int id, bool align = true);
void SetDash(office::Sheet& s, int row, int col);
// Minutes as H:MM ("1:05", "27:45"): text, right-aligned.
void SetMinutes(office::Sheet& s, int row, int col, int minutes);
// The clock time as "h:mm"; empty for none.
QString ClockText(const QDateTime& t);
void BoldRow(office::Sheet& s, int row, int lastCol);

// The invoice number as the firm writes it: prefix, number, postfix; empty
// for no invoice.
QString InvoiceNumber(AppContext& ctx, int invoiceId);

// Three rows below y: the firm's full name in bold, two rows further its
// signatory's post and mark; the last row used.
int SignatureBlock(AppContext& ctx, office::Sheet& s, int y, int firmId);
// The firm's block of SignatureBlock with the counterparty's beside it in
// column col: its full name (bold), two rows further the post read from its
// full name and the person who signs, and its signature name (a line of 17
// underscores without one); the last row used.
int SignatureBlocks(AppContext& ctx, office::Sheet& s, int y, int firmId, int col, const QString& fullName, const QString& inPerson,
                    const QString& signer);
// "order by …" of the order sequence chosen in the documents' settings, its
// columns named by table.
QString OrderSequence(AppContext& ctx);
// Orientation and the report margins.
void SetupPage(AppContext& ctx, office::Sheet& s, bool landscape);

// Shows the report (its file) or prints it, then writes the audit line.
// Throws DocumentError.
QString OutputReport(AppContext& ctx, const office::Workbook& wb, const QString& name, bool toPrint, const QString& logAction);

}  // namespace report
}  // namespace kv
