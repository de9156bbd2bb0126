// "Транспортная накладная" of an order on the current form (the two
// sheets of the blank Бланки/ТН-2022.xlsx, the "_печать" variant for a
// signed one): who stands as the consignor, the customer, the party the
// cargo is taken over from, the carrier and the payer as the dialog
// chose; the order's information positions win over the computed texts.
// Shown, or saved for the e-mail composer; the audit line. Orders that
// started before 01.03.2022 get the form of their time (WayBillOlderForms).
#pragma once

#include "platform/office/BlankSet.h"

#include <QString>

namespace kv {

class AppContext;

namespace db {
class Database;
}
namespace office {
class Workbook;
}

namespace waybill {
// Sheet 1.
inline constexpr office::Cell Copy{10, 23};
inline constexpr office::Cell Number{9, 95};
inline constexpr office::Cell DocNumber{9, 29};
inline constexpr office::Cell Date{9, 7};
inline constexpr office::Cell Created{9, 73};
inline constexpr office::Cell Sender{15, 2};
inline constexpr office::Cell ForwarderMark{13, 23};
inline constexpr office::Cell Receiver{20, 2};
// The address the cargo is delivered to, under the consignee.
inline constexpr office::Cell DeliveryAddress{22, 2};
inline constexpr office::Cell Customer{15, 68};
inline constexpr office::Cell Cargo{25, 2};
inline constexpr office::Cell Places{25, 58};
inline constexpr office::Cell WeightVolume{27, 2};
inline constexpr office::Cell CargoCost{29, 58};
inline constexpr office::Cell Papers{32, 2};
inline constexpr office::Cell Conditions{41, 58};
inline constexpr office::Cell Carrier{44, 2};
inline constexpr office::Cell DriverLine{44, 58};
inline constexpr office::Cell Vehicle{47, 2};
inline constexpr office::Cell VehicleNumber{47, 58};
inline constexpr office::Cell Ownership{51, 67};
inline constexpr office::Cell TakenFrom{56, 2};
inline constexpr office::Cell LoadPlace{60, 2};
inline constexpr office::Cell LoadPerson{70, 14};
inline constexpr office::Cell LoadTime{60, 58};
inline constexpr office::Cell LoadWeight{64, 2};
inline constexpr office::Cell LoadPlaces{66, 2};
inline constexpr office::Cell LoadPacking{66, 58};
inline constexpr office::Cell LoadDriver{70, 70};
// Sheet 2.
inline constexpr office::Cell UnloadPlace{3, 2};
inline constexpr office::Cell UnloadTime{3, 58};
inline constexpr office::Cell UnloadPlaces{7, 58};
inline constexpr office::Cell UnloadWeight{9, 2};
inline constexpr office::Cell UnloadDriver{11, 70};
inline constexpr office::Cell Sum{17, 2};
inline constexpr office::Cell Payer{21, 2};
inline constexpr office::Cell PayerClient{21, 58};
inline constexpr office::Cell ClientLine{25, 58};
inline constexpr office::Cell PayerSign{27, 14};
inline constexpr office::Cell PayerSign2{29, 20};

inline const QString kFirmMark = QStringLiteral("$ФИРМА$");
// The folder of the user's data folder the consignment notes are kept in.
inline const QString kWayBillFolder = QStringLiteral("ТН");
inline const QString kSumMark = QStringLiteral("$СУММА$");
}  // namespace waybill

office::BlankSource WayBillBlankSource();

// The dialog's choices; each is the item index of its list.
struct WayBillRequest {
    int orderId = 0;
    int cargoSender = 0;    // 0 client, 1 own firm, 2 performer
    int cargoClient = 0;    // 0 as the blank has it, 1 the client
    int cargoReceiver = 0;  // 0 client or consignor, 1 own firm
    int cargoWorker = 0;    // 0 own firm, 1 performer
    int payCargo = 0;       // 0 own firm, 1 performer
    bool forwarder = false;
    bool signedBlank = false;
};

// Whose e-mail the note goes to: the order's performer and its client.
struct WayBillMail {
    int performerId = 0;
    int clientId = 0;
    int firmId = 0;
    QString file;
};

// The form by the order's start: the current one from 01.03.2022, the 2021
// one from 01.01.2021, the older one before.
enum class WayBillKind { Current, Form2021, Older };
WayBillKind WayBillKindOf(const QDateTime& start);
// The form of a stored order (the current one for an order not found).
WayBillKind WayBillKindOfOrder(db::Database& db, int orderId);

// The texts the boxes are made of (exposed for the tests).
QString WayBillDateTime(const QDateTime& t);
QString WayBillPoint(const QString& route, bool last);
// The parts that are not empty, joined by " / ".
QString WayBillJoin(const QStringList& parts);
// The taxpayer number of an "ИНН/КПП" pair.
QString WayBillInn(const QString& innKpp);
// "name, ИНН n[, address][, тел.: phone]".
QString WayBillParty(const QString& name, const QString& inn, const QString& address, const QString& phone);
// The order's information position of the code ("" none).
QString WayBillInfo(db::Database& db, int orderId, const QString& code);
// A name position and its requisites: "name, requisites".
QString WayBillCombined(db::Database& db, int orderId, const QString& name, const QString& requisites);

// Fills the sheets. Throws DocumentError (a missing order, office errors).
office::Workbook BuildWayBill(AppContext& ctx, const WayBillRequest& r);
// Builds it and shows it; the file shown. The audit line.
QString CreateWayBill(AppContext& ctx, const WayBillRequest& r);
// Builds it (signed blank as asked) and saves it as PDF, or as a workbook
// when the PDF cannot be made, in the user's folder of consignment notes
// (IssuedDocumentFolder waybill::kWayBillFolder, nothing older replaced); the audit
// line.
WayBillMail SaveWayBillForMail(AppContext& ctx, const WayBillRequest& r);

}  // namespace kv
