// "Доверенность" (form М-2) for the driver of an order: the next free
// number of the firm and year, the number stored in the order, the sheet
// filled from the blank Бланки/Доверенность_М2.xlsx (the client's folder,
// then the firm's, the "_печать" variants first for a signed one), shown,
// printed or saved for the e-mail composer, and the audit line.
#pragma once

#include "platform/office/BlankSet.h"

#include <QDate>
#include <QString>

namespace kv {

class AppContext;

namespace db {
class Database;
}
namespace office {
class Workbook;
}

namespace proxydoc {
inline constexpr office::Cell Number{4, 2};
inline constexpr office::Cell Date{4, 4};
inline constexpr office::Cell Period{4, 7};
inline constexpr office::Cell Driver{4, 13};
inline constexpr office::Cell Supplier{7, 2};
inline constexpr office::Cell OrderRef{7, 9};
inline constexpr office::Cell Firm{14, 6};
inline constexpr office::Cell Okpo{14, 25};
inline constexpr office::Cell Number2{17, 14};
inline constexpr office::Cell DateWords{19, 8};
inline constexpr office::Cell PeriodWords{20, 8};
inline constexpr office::Cell Consumer{22, 2};
inline constexpr office::Cell Payer{25, 2};
inline constexpr office::Cell PayerBank{28, 6};
inline constexpr office::Cell DriverPost{31, 14};
inline constexpr office::Cell DriverName{31, 16};
inline constexpr office::Cell Passport1{33, 6};
inline constexpr office::Cell Passport2{33, 14};
inline constexpr office::Cell PassportIssuer{34, 6};
inline constexpr office::Cell PassportDate{35, 6};
inline constexpr int VehicleRow = 36;
inline constexpr office::Cell Shipper{37, 6};
inline constexpr office::Cell Basis{39, 6};
inline constexpr office::Cell Line{47, 2};
inline constexpr office::Cell Goods{47, 3};
inline constexpr office::Cell Unit{47, 18};
inline constexpr office::Cell Quantity{47, 21};
inline constexpr office::Cell DirMark{53, 11};
inline constexpr office::Cell BuhMark{57, 11};
}  // namespace proxydoc

office::BlankSource ProxyBlankSource();

// Whose details stand as the consumer or payer.
enum class ProxyParty { Client = 1, OwnFirm = 2, Consignee = 3 };

struct ProxyRequest {
    int orderId = 0;
    int number = 0;
    QDate date;
    QDate period;
    ProxyParty consumer = ProxyParty::Client;
    ProxyParty payer = ProxyParty::Client;
    bool tonnage = true;    // "Тоннаж", else "Количество мест"
    bool showAuto = true;   // the vehicle line
    bool showOrder = false; // the order's references
    bool signedBlank = false;
    int firmId = 0;
    // The number the dialog proposed for it (0: none, the number was the
    // order's own or typed).
    int offered = 0;
};

// The next number of the firm's powers of attorney of the year: the
// greatest stored on an order started that year, plus one.
int NextProxyNumber(db::Database& db, int firmId, int year);

// Stores the request's number in its order and gives the number stored.
// Issuers of one firm wait for each other; a number kept as proposed
// (r.offered) that another order of the firm and year has been given
// meanwhile is replaced by the next free one of the year. A number typed
// stays as typed.
int IssueProxyNumber(db::Database& db, const ProxyRequest& r, int year);

// What the dialog opens with: the order's days, firm and stored number
// (0 none); false when the order does not exist.
struct ProxyOrder {
    QDate start;
    QDate end;
    int firmId = 0;
    int number = 0;
};
bool LoadProxyOrder(db::Database& db, int orderId, ProxyOrder& out);

// The client's own Word blank of a power of attorney in his blank folder
// (Бланки/Клиенты/<client>/Доверенность.docx, the "_печать" variant first
// for a signed one); "" when he has none.
QString ProxyWordBlank(AppContext& ctx, int orderId, bool signedBlank);

// Stores the number in the order and fills the sheet. Throws DocumentError
// (office errors included).
office::Workbook BuildProxyDocument(AppContext& ctx, const ProxyRequest& r);
// Builds it (on the client's Word blank when he has one), shows it (the
// file) or prints it, and writes the audit line.
QString CreateProxyDocument(AppContext& ctx, const ProxyRequest& r, bool toPrint);

// Whom the mailed power of attorney goes to: the order's performer (its
// contacts, the order's one first) and the firm that sends it.
struct ProxyMail {
    int performerId = 0;
    int clientId = 0;
    int firmId = 0;
    QString file;
    bool word = false;  // the client's Word blank
    int number = 0;     // the number it was issued under
};
// Builds it (the client's signed Word blank first, else the signed form)
// and saves it as
// "<number> - Доверенность.pdf", or as a document of that name when the PDF
// cannot be made, in the user's folder of powers of attorney
// (IssuedDocumentFolder "Доверенности"; a name taken gets a number, nothing
// older is replaced); the audit line.
ProxyMail SaveProxyForMail(AppContext& ctx, const ProxyRequest& r);

}  // namespace kv
