// "Экспедиторская расписка" of one order, from the blank Бланки/Расписка.xlsx:
// the firm's requisites, the route with its days and times, the contacts at
// loading and unloading, the cargo, the price with its VAT, the vehicle, the
// trailer and the driver with his passport, and the return address of the
// copy the client signs. Shown to the user; only the audit line is stored.
#pragma once

#include "platform/office/BlankSet.h"

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

namespace freightreceipt {
inline constexpr office::Cell Firm{1, 1};
inline constexpr office::Cell Title{5, 1};
inline constexpr office::Cell Client{7, 2};
inline constexpr office::Cell Load{9, 2};
inline constexpr office::Cell Unload{10, 2};
inline constexpr office::Cell StartDay{9, 4};
inline constexpr office::Cell EndDay{10, 4};
inline constexpr office::Cell StartTime{9, 5};
inline constexpr office::Cell EndTime{10, 5};
inline constexpr office::Cell LoadFace{9, 6};
inline constexpr office::Cell LoadPhone{9, 8};
inline constexpr office::Cell UnloadFace{10, 6};
inline constexpr office::Cell UnloadPhone{10, 8};
inline constexpr office::Cell Cargo{12, 2};
inline constexpr office::Cell Sum{15, 3};
inline constexpr office::Cell PayType{16, 3};
inline constexpr office::Cell Vehicle{18, 1};
inline constexpr office::Cell Trailer{18, 4};
inline constexpr office::Cell Driver{20, 1};
inline constexpr office::Cell Passport{20, 2};
inline constexpr office::Cell Service{23, 1};
inline constexpr office::Cell Net{23, 5};
inline constexpr office::Cell Vat{23, 6};
inline constexpr office::Cell Gross{23, 8};
inline constexpr office::Cell NetTotal{24, 5};
inline constexpr office::Cell VatTotal{24, 6};
inline constexpr office::Cell Copy{28, 4};
}  // namespace freightreceipt

office::BlankSource FreightReceiptBlankSource();

// The passport cell: the first line, ", выдан ", the third line, ", " and
// the second line.
QString ReceiptPassportText(const QString& passport);

// The filled blank; throws DocumentError for an order that does not exist
// or a blank that cannot be opened. *number: the printed number.
office::Workbook BuildFreightReceipt(AppContext& ctx, int orderId, QString* number = nullptr);
// Builds it, shows it and writes the audit line; the file shown.
QString FreightReceipt(AppContext& ctx, int orderId);

}  // namespace kv
