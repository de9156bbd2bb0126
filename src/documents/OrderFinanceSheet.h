// "Финансы по заказу": one sheet of the money of one order for printing or
// checking — what the client pays, what the performer, the dispatcher and
// the bonus get, the order's expenses and its profit, each with its payment
// date, way of payment and paid mark. The figures are the order's stored
// money (Оплата), the expenses their sum; values only, no formulas.
#pragma once

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

namespace financesheet {
inline constexpr int kFirstRow = 3;  // "Сумма заказа"
inline constexpr int kLastRow = 8;   // "Прибыль"
}  // namespace financesheet

// The sheet of the order, and the order's title ("Заказ № 15"). Throws
// DocumentError when the order is gone.
office::Workbook OrderFinanceSheet(AppContext& ctx, int orderId, QString* title = nullptr);
// Builds it, shows it in the spreadsheet program and writes the audit line;
// the file shown. Throws DocumentError.
QString ShowOrderFinanceSheet(AppContext& ctx, int orderId);

}  // namespace kv
