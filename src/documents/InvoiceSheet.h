// What goes into which cell of the invoice blank "Счет": the header, the
// line rows (the template row repeated once per line, each sized to its
// text), the totals and the signatures.
#pragma once

#include "documents/PDUnit.h"

namespace kv {

namespace office {
class Sheet;
}
struct LineTableCells;

// The seller as the invoice prints it.
struct SellerRequisites {
    QString BankName, BIK, CorAccount, BankAccount;
    QString INN, KPP;
    QString FullName;     // the recipient of the payment
    QString Firm;         // the short name (tells a sole trader)
    QString DirMark, BuhMark;
    QString Line;         // "ООО «...», ИНН ..., КПП ..., address, тел.: ..."
};

// A sole trader: the short name begins with "ИП " or names an
// entrepreneur ("предприниматель").
bool IsSoleTrader(const QString& firm);

// The seller's line: the full name, the taxpayer number with its label,
// the KPP, the address and (when shown) the phone.
QString SellerLine(const QString& fullName, int numberCode, const QString& inn, const QString& kpp,
                   const QString& address, const QString& phone, bool showPhone);
// The buyer's line from its card: the full name, the taxpayer number (also
// when empty), the KPP after "/", the address and (when shown) the phone.
QString BuyerLine(const QString& fullName, int numberCode, const QString& innKpp, const QString& address,
                  const QString& phone, bool showPhone);

// The basis line (hidden without a contract reference), the lines of the
// document in the table (its heading printed on every page, each line's row
// as high as its text: 11 points a wrapped line at textWidthPx, plus 1) and
// the totals, at the cells `at` gives; used by the invoice and the act.
void FillLineTable(office::Sheet& sheet, const PaymentDocument& doc, const LineTableCells& at, int textWidthPx);

// Fills the first sheet of an invoice blank. textWidthPx is the width of
// the text column for the line heights (11 points a wrapped line, plus 1).
void FillInvoiceSheet(office::Sheet& sheet, const SellerRequisites& seller, const PaymentDocument& doc,
                      int textWidthPx);

}  // namespace kv
