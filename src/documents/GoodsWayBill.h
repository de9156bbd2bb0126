// "Товарно-транспортная накладная" of an order on the two sheets of the
// blank Бланки/ТТН.xlsx (the goods section and the transport section): the
// consignor, the consignee and the payer, the cargo, the carrier (the own
// firm or the order's performer), the vehicle and the driver, the route,
// and the client's sum in figures and in words. Shown from the user's
// folder of consignment notes; the audit line. Nothing else is stored.
#pragma once

#include "platform/office/BlankSet.h"

#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

namespace goodsnote {
// Sheet 1: the goods section.
inline constexpr office::Cell Number{6, 169};
inline constexpr office::Cell Day{7, 169};
inline constexpr office::Cell Month{7, 175};
inline constexpr office::Cell Year{7, 182};
inline constexpr office::Cell Consignor{9, 22};
inline constexpr office::Cell Consignee{11, 22};
inline constexpr office::Cell Payer{13, 22};
inline constexpr office::Cell CargoCode{18, 2};
inline constexpr office::Cell CargoName{18, 73};
inline constexpr office::Cell Places{18, 134};
inline constexpr office::Cell Weight{18, 145};
inline constexpr office::Cell WeightTotal{28, 123};
inline constexpr office::Cell PlacesTotal{29, 23};
inline constexpr office::Cell Papers{31, 13};
inline constexpr office::Cell DriverTook{36, 165};
// Sheet 2: the transport section.
inline constexpr office::Cell Number2{2, 172};
inline constexpr office::Cell Carrier{4, 14};
inline constexpr office::Cell Make{4, 93};
inline constexpr office::Cell Plate{4, 142};
inline constexpr office::Cell Customer{7, 24};
inline constexpr office::Cell Driver{9, 12};
inline constexpr office::Cell DriverDoc{9, 99};
inline constexpr office::Cell Load{14, 17};
inline constexpr office::Cell Unload{14, 98};
inline constexpr office::Cell Cargo2{23, 4};
inline constexpr office::Cell Papers2{23, 73};
inline constexpr office::Cell Weight2{29, 84};
inline constexpr office::Cell DriverGave{31, 107};
inline constexpr office::Cell DriverSign{36, 27};
inline constexpr office::Cell Sum{48, 162};
inline constexpr office::Cell Words{49, 148};
inline constexpr int LastCol = 185;
}  // namespace goodsnote

office::BlankSource GoodsWayBillBlankSource();

// The consignor (consignee) text: the order's information position of the
// name code when not empty, else the client's full name; then ", " and the
// requisites position when the order has one and it is not empty, or ", "
// and the client's address when it has none.
QString GoodsNoteParty(const QString& namePosition, bool hasName, const QString& requisitesPosition, bool hasRequisites,
                       const QString& clientName, const QString& clientAddress);

// Fills the blank for the order; ourCarrier: the own firm carries, else the
// order's performer. Throws DocumentError (the order not found, the blank,
// a sum that cannot be written in words).
office::Workbook BuildGoodsWayBill(AppContext& ctx, int orderId, bool ourCarrier);
// Builds it and shows it; the file shown. The audit line.
QString GoodsWayBill(AppContext& ctx, int orderId, bool ourCarrier);

}  // namespace kv
