// "Транспортная накладная" of an order that started before 01.03.2022, on
// the form of its time: the 2021 form (Бланки/ТН.xlsx, orders from
// 01.01.2021) or the older one (Бланки/ТрансНакл.xlsx). Neither has a signed
// variant nor goes by e-mail: the note is shown.
#pragma once

#include "documents/WayBillDocument.h"

namespace kv {

// The 2021 form.
namespace waybill2021 {
// Sheet 1.
inline constexpr office::Cell Copy{10, 13};
inline constexpr office::Cell Number{9, 93};
inline constexpr office::Cell OrderDate{9, 63};  // the order's start
inline constexpr office::Cell DocNumber{9, 37};
inline constexpr office::Cell Date{9, 7};
inline constexpr office::Cell Sender{14, 2};
inline constexpr office::Cell Receiver{14, 58};
inline constexpr office::Cell Customer{20, 2};
inline constexpr office::Cell Cargo{24, 2};
inline constexpr office::Cell Places{27, 2};
inline constexpr office::Cell WeightVolume{30, 2};
inline constexpr office::Cell Papers{38, 2};
inline constexpr office::Cell VehicleKind{45, 2};
inline constexpr office::Cell TakenFrom{53, 2};
inline constexpr office::Cell LoadPlace{55, 2};
inline constexpr office::Cell LoadPerson{65, 2};
inline constexpr int LoadPersonLastCol = 55;  // B65:BC65
inline constexpr office::Cell LoadTime{57, 2};
inline constexpr office::Cell LoadArrived{59, 2};
inline constexpr office::Cell LoadLeft{59, 30};
inline constexpr office::Cell LoadWeight{63, 2};
inline constexpr office::Cell LoadPlaces{63, 30};
inline constexpr office::Cell LoadDriver{69, 14};
inline constexpr office::Cell UnloadPlace{54, 58};
inline constexpr office::Cell UnloadTime{57, 58};
inline constexpr office::Cell UnloadWeight{63, 58};
inline constexpr office::Cell UnloadPlaces{63, 86};
inline constexpr office::Cell UnloadDriver{69, 70};
inline constexpr office::Cell Conditions{75, 2};
inline constexpr office::Cell AcceptedOn{86, 2};
inline constexpr office::Cell AcceptedBy{86, 30};
// Sheet 2.
inline constexpr office::Cell Carrier{7, 2};
inline constexpr office::Cell DriverLine{9, 2};
inline constexpr office::Cell Vehicle{12, 2};
inline constexpr office::Cell VehicleNumber{12, 58};
inline constexpr office::Cell Ownership{14, 64};
inline constexpr office::Cell Sum{35, 2};
inline constexpr int SignRow = 47;
inline constexpr office::Cell SenderSign{47, 3};
inline constexpr office::Cell CarrierSign{48, 58};
inline constexpr office::Cell SignDate{52, 34};

inline const QString kPerformerMark = QStringLiteral("$ИСПОЛНИТЕЛЬ$");
}  // namespace waybill2021

// The older form.
namespace waybillOld {
// Sheet 1.
inline constexpr office::Cell Copy{9, 9};
inline constexpr office::Cell Number{9, 54};
inline constexpr office::Cell Date{9, 36};
inline constexpr office::Cell Arrived{46, 2};
inline constexpr office::Cell Left{46, 18};
inline constexpr office::Cell Sender{14, 2};
inline constexpr office::Cell Receiver{14, 34};
inline constexpr office::Cell SenderAddress{15, 2};
inline constexpr office::Cell ReceiverAddress{15, 34};
inline constexpr office::Cell Cargo{18, 2};
inline constexpr office::Cell Places{20, 2};
inline constexpr office::Cell WeightVolume{22, 2};
inline constexpr office::Cell Papers{27, 2};
inline constexpr office::Cell VehicleKind{34, 2};
inline constexpr office::Cell LoadPlace{42, 2};
inline constexpr office::Cell UnloadPlace{42, 34};
inline constexpr office::Cell LoadTime{44, 2};
inline constexpr office::Cell UnloadTime{44, 34};
inline constexpr office::Cell LoadWeight{50, 2};
inline constexpr office::Cell LoadPlaces{50, 18};
inline constexpr office::Cell UnloadWeight{50, 34};
inline constexpr office::Cell UnloadPlaces{50, 50};
inline constexpr office::Cell LoadDriver{54, 2};
inline constexpr office::Cell UnloadDriver{54, 34};
inline constexpr office::Cell Conditions{58, 2};
inline constexpr office::Cell AcceptedOn{74, 2};
inline constexpr office::Cell AcceptedBy{74, 17};
// Sheet 2.
inline constexpr office::Cell Carrier{4, 2};
inline constexpr office::Cell DriverLine{6, 2};
inline constexpr office::Cell Vehicle{9, 2};
inline constexpr office::Cell VehicleNumber{9, 39};
inline constexpr office::Cell ClientLine{40, 2};
inline constexpr office::Cell ClientName{43, 2};
inline constexpr office::Cell SignDate{43, 19};
inline constexpr office::Cell CarrierName{43, 34};
}  // namespace waybillOld

office::BlankSource WayBill2021BlankSource();
office::BlankSource WayBillOldBlankSource();

// The bank tail of a party: ", р/с a, в банке b, БИК c, к/с d" ("" when
// the bank part the form asks for is empty).
QString WayBillBankTail(const QString& account, const QString& bank, const QString& bik, const QString& corr, bool present);
// A carrier's name as the older form signs it: the legal forms shortened,
// an entrepreneur's name to its initials.
QString WayBillCarrierName(const QString& fullName);

// Fills the blank of the kind (not the current one). Throws DocumentError.
office::Workbook BuildOlderWayBill(AppContext& ctx, const WayBillRequest& r, WayBillKind kind);

}  // namespace kv
