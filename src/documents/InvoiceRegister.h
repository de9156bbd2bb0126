// "Счет-реестр": one row per order of one client, on the letterhead of the
// firm of the first order, from the blank Бланки/Счет-реестр.xlsx: the
// order, the vehicle, the time items, the prices, the mileage, the
// expenses, the VAT and the sum, and a totals row.
#pragma once

#include "platform/office/BlankSet.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// The cells of the blank, as rows and columns before any order row is
// inserted.
namespace invoiceregister {
inline constexpr office::Cell Title{1, 1};
inline constexpr office::Cell Date{1, 4};
inline constexpr office::Cell FirmName{1, 6};
inline constexpr office::Cell Phone{3, 6};
inline constexpr office::Cell Address{4, 6};
inline constexpr office::Cell Account{5, 6};
inline constexpr office::Cell Bank{6, 6};
inline constexpr office::Cell PeriodFrom{4, 1};
inline constexpr office::Cell PeriodTo{5, 1};
inline constexpr office::Cell Payer{7, 1};
inline constexpr int HeadRow = 9;
inline constexpr int OrderRow = 10;
inline constexpr int TotalRow = 11;
inline constexpr int Columns = 19;
inline constexpr office::Cell BossMark{14, 5};
inline constexpr office::Cell BuhMark{16, 5};
}  // namespace invoiceregister

office::BlankSource InvoiceRegisterBlankSource();

// "2:05" for 125 minutes, "10:00" for 600.
QString RegisterTimeText(int minutes);
// Hours with one decimal, cut: 100 minutes give 1.6, 45 give 0.7.
double RegisterHourFigure(int minutes);

struct InvoiceRegisterResult {
    QString payer;   // the full name of the first order's client
    QString file;    // the file shown ("" when printed)
};

// Fills the blank for the orders (their rows in this order); the VAT at the
// settings' rate (the standard one of each order's day) and rule unless
// withoutNds. rate, when given, in place of the settings' one: the rate of
// the document the orders were issued in, taken as it stands; rule, when
// given, that document's rule in place of the settings' one.
// Throws DocumentError.
office::Workbook BuildInvoiceRegister(AppContext& ctx, const QList<int>& orders, bool withoutNds, QString* payer = nullptr,
                                      std::optional<int> rate = std::nullopt, std::optional<int> rule = std::nullopt);
// The VAT rule a client payment document was issued with; nothing for one
// issued before the rule was stored (or gone).
std::optional<int> DocumentVatRule(AppContext& ctx, int documentId);
// Builds the register, shows it (or prints it) and writes the audit line.
// Nothing for no order. Throws DocumentError.
InvoiceRegisterResult CreateInvoiceRegister(AppContext& ctx, const QList<int>& orders, bool withoutNds, bool toPrint,
                                            std::optional<int> rate = std::nullopt, std::optional<int> rule = std::nullopt);
// The orders of a client and a firm started in the period (both days
// whole), by ID: those of a register chosen in the report picker.
QList<int> RegisterOrders(AppContext& ctx, int clientId, int firmId, const QDate& begin, const QDate& end);

// Whether a register of orders chosen in the journal goes without VAT: the
// payment type of the first order is not 1 (with VAT).
bool RegisterWithoutNds(AppContext& ctx, int firstOrder);

}  // namespace kv
