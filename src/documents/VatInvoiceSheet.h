// What goes into which cell of the VAT invoice blank "Сч-ф": the number and
// date, the seller and the buyer, the consignor, the consignee and the
// documents, the line rows (the template row repeated once per line, each
// sized to its text), the totals and the signatures.
#pragma once

#include "documents/PDUnit.h"

namespace kv {

namespace office {
class Sheet;
}

struct VatInvoiceHeader {
    QString number;  // the prefix, the number and the postfix
    QString sellerName, sellerAddress, sellerInnKpp;
    QString buyerName, buyerAddress, buyerInnKpp;
    QString consignor, consignee;  // "" leaves the blank's dash
    QString paymentDocument;       // "15 от 01.03.2023"; "" leaves the dash
    QString shipping;              // "№ п/п 1-3: № 7 от 05.03.2023"; "" leaves the dash
    QString contractId;            // the government contract identifier; "" leaves the dash
    bool soleTrader = false;
    QString dirMark, buhMark, basis;
};

// "№ п/п 1" or "№ п/п 1-N" and the act: the shipping document line.
QString ShippingLine(int lines, const QString& actNumber, const QDate& actDate);

// Fills the first sheet of a VAT invoice blank. textWidthPx is the width of
// the text column for the line heights (12 points a wrapped line).
void FillVatInvoiceSheet(office::Sheet& sheet, const VatInvoiceHeader& header, const PaymentDocument& doc, int rate,
                         int textWidthPx);

// What the universal transfer document adds to the VAT invoice: its status,
// the basis, the transfer and the parties' lines under it.
struct UpdTransfer {
    bool transferOnly = false;  // status 2: a document without VAT
    QString basis;
    QString post, dirMark;      // the seller's signer
    QString shipDate;           // in words
    QString receiver;           // the buyer's signatory; "" leaves it empty
    QString transport;          // the transport document delivered; "" leaves the dash
    QString sellerLine, buyerLine;
};

// Fills the first sheet of a universal transfer document blank: the VAT
// invoice's cells and the transfer part; the sheet count reads one sheet
// until SetUpdSheetCount tells it better.
void FillUpdSheet(office::Sheet& sheet, const VatInvoiceHeader& header, const UpdTransfer& transfer,
                  const PaymentDocument& doc, int rate, int textWidthPx);

// "Документ составлен на N листе/листах" and, from two sheets on, the page
// heading with the number and the date on every sheet but the first.
void SetUpdSheetCount(office::Sheet& sheet, const PaymentDocument& doc, int pages);

}  // namespace kv
