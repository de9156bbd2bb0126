// The spreadsheets of the expenses: the transport expense list, the expense
// book of an office item and month, and the office expense reports of a
// month and of a year. Each is built from scratch on one sheet
// "Хозрасходы" (the transport list on "Транспортные расходы").
#pragma once

#include "expenses/OfficeExpenses.h"
#include "expenses/TransportExpenses.h"
#include "platform/office/Spreadsheet.h"

#include <functional>

namespace kv {

class AppContext;

// The listed transport expenses; firm is the journal's firm ("(Все)").
office::Workbook TransExpensesListWorkbook(AppContext& ctx, const QList<TransExpenseRow>& rows, const QString& firm);

// The book of one item and month: firm, the window's caption and its entries.
office::Workbook ExpenseBookWorkbook(const QString& firm, const QString& caption, const QList<BookEntry>& entries);

// What the office expenses window shows, as the month report prints it.
struct OfficeMonthSheet {
    QString firmFullName;
    QString year, month;      // the texts of the year field and the period list
    QString sumTitle;         // "Сумма, " and the currency
    QList<std::pair<QString, Money>> items;  // name, amount as shown
    OrderFigures figures;     // as shown
    Money expenses, transport, result;
};
// Told after each item row of a report is written: the rows done and the
// rows in all.
using ReportRowProgress = std::function<void(int done, int total)>;

office::Workbook OfficeMonthWorkbook(const OfficeMonthSheet& m, const ReportRowProgress& progress = {});

// The year report: every listed item by month with the stored amounts.
struct OfficeYearSheet {
    QString firmFullName;
    QString year;
    QList<std::pair<QString, QList<Money>>> items;  // name, twelve months
    QList<Money> transport;                          // twelve months
    OrderFigures figures;                            // of the whole year
};
office::Workbook OfficeYearWorkbook(const OfficeYearSheet& y, const ReportRowProgress& progress = {});

// The full name of an own firm ("" when none).
QString FirmFullName(AppContext& ctx, int firmId);

}  // namespace kv
