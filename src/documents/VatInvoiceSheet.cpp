/*
 * Writes one payment document into a drawn blank of the VAT invoice or the universal transfer
 * document. FillUpdSheet fills the transfer part, hands the sheet to FillVatInvoiceSheet for the
 * header, the table and the totals, and ends with SetUpdSheetCount, which can be called again once
 * the number of pages is known. The order matters because repeating the template line moves all
 * that lies below it: cells under the table are written at their fixed addresses before that, and
 * found by counting lines after it. The sheet itself is the only state the functions share.
 */
#include "documents/VatInvoiceSheet.h"

#include "documents/DocumentBlanks.h"
#include "documents/SheetFit.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextMeasurer.h"

namespace kv {

// One line gives "№ п/п 1: № 7 от 05.03.2023", three give "№ п/п 1-3: № 7 от 05.03.2023". A count
// below two reads as a single line.
QString ShippingLine(int lines, const QString& actNumber, const QDate& actDate)
{
    QString range = QStringLiteral("№ п/п 1");
    if (lines >= 2)
        range += u'-' + QString::number(lines);
    return range + QStringLiteral(": № ") + actNumber + QStringLiteral(" от ") +
           actDate.toString(QStringLiteral("dd.MM.yyyy"));
}

// The document's date decides which form is filled, so the sheet must be the blank drawn for that
// same form. It also has to be a fresh one: the template line is repeated here, and a second call
// would work on a table that has already grown.
void FillVatInvoiceSheet(office::Sheet& sheet, const VatInvoiceHeader& h, const PaymentDocument& doc, int rate,
                         int textWidthPx)
{
    using namespace vatinvoice;
    using office::Cell;
    using office::HAlign;

    // The form before 1 July 2021 numbers no lines and names no shipping
    // document (its row holds the contract identifier).
    const bool form2021 = VatInvoiceForm2021(doc.DocDate);
    sheet.set(Number, h.number);
    sheet.set(Date, DateInWords(doc.DocDate));
    // For the older form the shipping text is emptied on purpose, as its cell is where the
    // contract identifier goes.
    const std::pair<Cell, QString> texts[] = {
        {Seller, h.sellerName},          {SellerAddress, h.sellerAddress}, {Buyer, h.buyerName},
        {BuyerAddress, h.buyerAddress},  {Consignor, h.consignor},         {Consignee, h.consignee},
        {PaymentDoc, h.paymentDocument}, {Shipping, form2021 ? h.shipping : QString()},
    };
    // An empty text is not written, which keeps the dash the blank has in that cell.
    for (const auto& [cell, text] : texts)
        if (!text.isEmpty())
            sheet.set(cell, text);
    // The contract identifier: beside the consignee since 1 July 2021, in
    // a row of its own before.
    const Cell contractId = form2021 ? ContractId2021 : Cell{ContractIdRow2017, Shipping.col};
    if (!h.contractId.isEmpty())
        sheet.set(contractId, h.contractId);
    // The taxpayer numbers stay text (leading zeros).
    sheet.cell(SellerInn).setNumberFormat(QStringLiteral("@"));
    // Written even when empty, as the blank has no dash here to keep.
    sheet.set(SellerInn, h.sellerInnKpp);
    sheet.cell(BuyerInn).setNumberFormat(QStringLiteral("@"));
    sheet.set(BuyerInn, h.buyerInnKpp);
    // Runs after all the header's texts are in, since the height depends on what the box holds.
    for (const Cell c : {Seller, SellerAddress, SellerInn, Consignor, Consignee, PaymentDoc, Shipping, Buyer,
                         BuyerAddress, BuyerInn, contractId})
        GrowBoxToText(sheet, c);
    // The same mark signs in one of two places: a sole trader's on the trader's line with the
    // registration, anyone else's on the head's line. The other line stays empty.
    if (h.soleTrader) {
        sheet.set(TraderName, h.dirMark);
        sheet.set(TraderBasis, h.basis);
    } else {
        sheet.set(HeadName, h.dirMark);
    }
    sheet.set(AccountantName, h.buhMark);
    // A full name or a registration wraps in its box rather than be cut.
    for (const Cell c : {HeadName, TraderName, TraderBasis, AccountantName})
        GrowBoxToText(sheet, c);

    const int n = int(doc.lines.size());
    // From here on the rows below the table lie n - 1 lower, so the signatures had to be filled
    // above. One line uses the template row as it is.
    if (n > 1)
        sheet.repeatRow(LineRow, n);
    const QString rateText = QString::number(rate) + u'%';
    const QString dash = QStringLiteral("—");
    // Starts one row early because each pass steps down first. With the template in row 16 and
    // three lines, the loop fills 16 to 18 and the step after it reaches the totals in 19.
    int row = LineRow - 1;
    for (int i = 0; i < n; ++i) {
        const DocumentLine& l = doc.lines[i];
        ++row;
        if (form2021)
            sheet.set(row, ColNumber, double(i + 1));
        sheet.set(row, ColText, l.text);
        sheet.set(row, ColKind, dash);
        const Money net = l.gross - l.vat;
        // A service counted as a whole ("услуга", "—") shows no unit,
        // quantity or price.
        const bool counted = l.quantity.has_value() || (l.unit != u"услуга" && l.unit != dash && !l.centred);
        sheet.set(row, ColUnitCode, l.unitCode.isEmpty() ? dash : l.unitCode);
        // A given quantity always counts. Without one, the line counts unless its unit is "услуга"
        // or a dash, or the line is centred.
        if (counted) {
            sheet.set(row, ColUnit, l.unit);
            double q = 1;
            if (l.quantity) {
                q = *l.quantity;
                sheet.cell({row, ColQuantity})
                    .setNumberFormat(l.quantityTwoDecimals ? QStringLiteral("0,00") : QString());
                sheet.set(row, ColQuantity, q);
            } else {
                // A text that is not a plain number converts to 0. It is still printed as it
                // stands, and the price below then falls back to the net amount.
                q = l.quantityText.toDouble();
                sheet.set(row, ColQuantity, l.quantityText);
            }
            // The line's own net price comes first. Otherwise it is derived: a gross of 1200 with
            // 200 of VAT leaves 1000 net, and a quantity of 4 gives 250. The test for q above 0
            // avoids dividing by zero.
            const Money price = l.unitNet ? *l.unitNet : q > 0 ? RoundToMoney(net.toDouble() / q) : net;
            sheet.set(row, ColPrice, price.toDouble());
        } else {
            // The dashes are centred one by one, as the blank sets quantity and price to the right
            // for numbers.
            for (const int c : {ColUnit, ColQuantity, ColPrice}) {
                sheet.set(row, c, dash);
                sheet.cell({row, c}).setAlignment(HAlign::Center);
            }
        }
        sheet.set(row, ColNet, net.toDouble());
        sheet.set(row, ColExcise, QStringLiteral("Без акциза"));
        if (l.vatFree) {
            sheet.set(row, ColRate, QStringLiteral("Без НДС"));
            sheet.set(row, ColVat, QStringLiteral("Без НДС"));
            // The blank sets this column to the right for amounts; the words are centred instead.
            sheet.cell({row, ColVat}).setAlignment(HAlign::Center);
        } else {
            sheet.set(row, ColRate, rateText);
            sheet.set(row, ColVat, l.vat.toDouble());
        }
        sheet.set(row, ColGross, l.gross.toDouble());
        for (const int c : {ColCountry, ColCountryName, ColDeclaration})
            sheet.set(row, c, dash);
        // The lines of the text in its box as printed, or at the width
        // the settings give, whichever are more; the other cells of the
        // row ("Без акциза", a rate) wrap in theirs.
        int lines = std::max(BoxTextLines(sheet, {row, ColText}),
                             office::TextMeasurer::wrappedLines(l.text, QStringLiteral("Arial"), 8, false, textWidthPx));
        // The tallest cell decides the row's height, so a unit or a rate that wraps is not cut
        // beside a short text.
        for (const int c : {ColExcise, ColRate, ColUnit})
            lines = std::max(lines, BoxTextLines(sheet, {row, c}));
        // At least one line is allowed for: an empty text gives 12 points, three lines give 36.
        sheet.setRowHeight(row, 12.0 * std::max(1, lines));
    }

    ++row;
    // The totals come from the document and are not added up from the lines.
    sheet.set(row, ColNet, (doc.Total - doc.Vat).toDouble());
    if (doc.NoVat) {
        sheet.set(row, ColVat, QStringLiteral("Без НДС"));
        sheet.cell({row, ColVat}).setAlignment(HAlign::Center);
    } else {
        sheet.set(row, ColVat, doc.Vat.toDouble());
    }
    sheet.set(row, ColGross, doc.Total.toDouble());
    // The blank formats the amounts of the template line only, so the totals get theirs here.
    for (const int c : {ColNet, ColVat, ColGross})
        sheet.cell({row, c}).setNumberFormat(QStringLiteral("# ##0,00"));
    // The contract identifier came into the form on 1 July 2017.
    if (!form2021 && doc.DocDate < QDate(2017, 7, 1))
        sheet.setRowHeight(ContractIdRow2017, 0);
}

// Takes a fresh blank of the universal transfer document, in the form that belongs to the
// document's date, as the invoice part picks its cells by that date.
void FillUpdSheet(office::Sheet& sheet, const VatInvoiceHeader& h, const UpdTransfer& t, const PaymentDocument& doc,
                  int rate, int textWidthPx)
{
    using namespace upd;
    // The transfer part lies below the table: filled before the line rows
    // move it down.
    if (t.transferOnly)
        sheet.set(Status, QStringLiteral("Статус:    2"));
    // The seller's signer and the buyer's receiver each appear twice, for the transfer and for the
    // responsibility for the record.
    const std::pair<office::Cell, QString> texts[] = {
        {Basis, t.basis},           {TransferPost, t.post},        {TransferName, t.dirMark},
        {ShipDate, t.shipDate},     {ResponsiblePost, t.post},     {ResponsibleName, t.dirMark},
        {ReceiverName, t.receiver}, {ReceiverResponsible, t.receiver}, {upd::SellerLine, t.sellerLine},
        {upd::BuyerLine, t.buyerLine}, {Transport, t.transport},
    };
    for (const auto& [cell, text] : texts)
        if (!text.isEmpty())
            sheet.set(cell, text);
    // The shipping date is left out, being drawn as a single line without wrapping.
    for (const office::Cell c : {Basis, Transport, TransferPost, TransferName, ReceiverName, ResponsiblePost,
                                 ResponsibleName, ReceiverResponsible, upd::SellerLine, upd::BuyerLine})
        GrowBoxToText(sheet, c);
    FillVatInvoiceSheet(sheet, h, doc, rate, textWidthPx);
    // Comes last because the row it writes to is counted from the grown table.
    SetUpdSheetCount(sheet, doc, 1);
}

void SetUpdSheetCount(office::Sheet& sheet, const PaymentDocument& doc, int pages)
{
    // The count's row has moved down by the lines added to the template: three lines put it two
    // rows lower, one line or none leaves it in place.
    const int row = upd::SheetCountRow + std::max<int>(0, int(doc.lines.size()) - 1);
    sheet.set(row, 2, QStringLiteral("Документ составлен на %1 %2").arg(pages).arg(pages == 1 ? QStringLiteral("листе")
                                                                                                 : QStringLiteral("листах")));
    if (pages < 2)
        return;
    // The heading above the top margin, clear of the table's heading
    // repeated under it.
    office::PageSetup page;
    page.headerMargin = 10;
    // Only ever raises the margin: the blank's 12 becomes 40, a larger one is kept, and an unset
    // one counts as 0.
    page.top = std::max(sheet.pageSetup().top.value_or(0), 40.0);
    page.header = office::HeaderFooter{QStringLiteral("Универсальный передаточный документ № ") + DocumentNumberText(doc)
                                           + QStringLiteral(" от ")
                                           + doc.DocDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г."),
                                       QString(), QStringLiteral("Лист &P")};
    // The first page then uses a heading of its own, which is not set, so the text shows from the
    // second page on.
    page.differentFirst = true;
    sheet.setPageSetup(page);
}

}  // namespace kv
