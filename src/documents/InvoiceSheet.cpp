/*
 * Puts a payment document and its seller into the cells of an open invoice sheet. FillInvoiceSheet
 * writes the header and the signatures at the blank's fixed addresses, lets the wrapping boxes
 * grow, and only then hands the sheet to FillLineTable. That order matters: repeating the template
 * row moves everything below it, so a cell under the table can be reached by its constant only
 * before the lines go in. The totals are therefore found by counting on from the last line's row.
 */
#include "documents/InvoiceSheet.h"

#include "documents/DocumentBlanks.h"
#include "documents/SheetFit.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextMeasurer.h"

namespace kv {

bool IsSoleTrader(const QString& firm)
{
    // Lowercasing makes the test blind to case. The blank after "ип" is part of the test, so a
    // name that merely begins with these letters, such as "Ипотека", does not count.
    const QString f = firm.toLower();
    return f.startsWith(QStringLiteral("ип ")) || f.contains(QStringLiteral("предприниматель"));
}

QString SellerLine(const QString& fullName, int numberCode, const QString& inn, const QString& kpp,
                   const QString& address, const QString& phone, bool showPhone)
{
    QString s = fullName;
    // Each part brings its own separator, so an empty one leaves no stray comma behind.
    if (!inn.isEmpty())
        s += QStringLiteral(", ") + GetTaxIdLabel(numberCode) + u' ' + inn;
    if (!kpp.isEmpty())
        s += QStringLiteral(", КПП ") + kpp;
    if (!address.isEmpty())
        s += QStringLiteral(", ") + address;
    if (showPhone && !phone.isEmpty())
        s += QStringLiteral(", тел.: ") + phone;
    return s;
}

QString BuyerLine(const QString& fullName, int numberCode, const QString& innKpp, const QString& address,
                  const QString& phone, bool showPhone)
{
    // The pair is cut at its first slash: "123/456" prints 123 as the number and 456 as the КПП.
    // Without a slash the whole text is the number and no КПП part is written.
    const qsizetype slash = innKpp.indexOf(u'/');
    QString s = fullName + QStringLiteral(", ") + GetTaxIdLabel(numberCode) + u' '
                + (slash < 0 ? innKpp : innKpp.left(slash));
    if (slash >= 0)
        s += QStringLiteral(", КПП ") + innKpp.mid(slash + 1);
    if (!address.isEmpty())
        s += QStringLiteral(", ") + address;
    if (showPhone && !phone.isEmpty())
        s += QStringLiteral(", тел.: ") + phone;
    return s;
}

void FillInvoiceSheet(office::Sheet& sheet, const SellerRequisites& seller, const PaymentDocument& doc,
                      int textWidthPx)
{
    using namespace invoice;

    // The header and the signatures, at their places in the blank.
    sheet.set(BankName, seller.BankName);
    sheet.set(INN, seller.INN);
    sheet.set(KPP, seller.KPP);
    sheet.set(Recipient, seller.FullName);
    sheet.set(BIK, seller.BIK);
    sheet.set(CorAccount, seller.CorAccount);
    sheet.set(BankAccount, seller.BankAccount);
    // A sole trader whose accountant's mark is given keeps the ordinary layout with both
    // signatures.
    if (IsSoleTrader(seller.Firm) && seller.BuhMark.isEmpty()) {
        sheet.set(HeadTitle, QStringLiteral("Предприниматель"));
        // A longer word than the blank's "Руководитель": smaller in its box.
        FitTextToBox(sheet, HeadTitle);
        // Height 0 hides the two rows without deleting them, so the addresses below them stay
        // valid.
        sheet.setRowHeight(AccountantRow1, 0);
        sheet.setRowHeight(AccountantRow2, 0);
        if (!seller.DirMark.isEmpty())
            sheet.set(HeadName, seller.DirMark);
    } else {
        // An empty mark is not written, which leaves the blank's own content in the cell.
        if (!seller.DirMark.isEmpty())
            sheet.set(HeadName, seller.DirMark);
        if (!seller.BuhMark.isEmpty())
            sheet.set(AccountantName, seller.BuhMark);
    }
    sheet.set(Title, QStringLiteral("Счет на оплату № ") + DocumentNumberText(doc)
                         + QStringLiteral(" от ") + DateInWords(doc.DocDate));
    sheet.set(Seller, seller.Line);
    sheet.set(Buyer, doc.BuyerLine);
    // The parties and the recipient take as many lines as their text.
    GrowBoxToText(sheet, Recipient);
    GrowBoxToText(sheet, Seller);
    GrowBoxToText(sheet, Buyer);
    FillLineTable(sheet, doc, Lines, textWidthPx);
}

void FillLineTable(office::Sheet& sheet, const PaymentDocument& doc, const LineTableCells& at, int textWidthPx)
{
    using office::Cell;
    using office::HAlign;

    // A row no higher than 20 is left just as the blank has it, and the reference is not written
    // there.
    if (doc.ContractReference.isEmpty())
        sheet.setRowHeight(at.basisRow, 0);
    else if (sheet.rowHeight(at.basisRow) > 20) {
        sheet.set(at.basis, doc.ContractReference);
        GrowBoxToText(sheet, at.basis);
    }

    // The table's heading is printed again at the top of every page.
    sheet.setPrintTitleRows(at.lineRow - 1, at.lineRow - 1);

    // The lines: the template row once per line.
    const int n = int(doc.lines.size());
    if (n > 1)
        sheet.repeatRow(at.lineRow, n);
    // Starts one row above the table and is raised at the top of each pass, so after the loop it
    // rests on the last line.
    int row = at.lineRow - 1;
    for (int i = 0; i < n; ++i) {
        const DocumentLine& l = doc.lines[i];
        ++row;
        sheet.set(row, at.colNumber, double(i + 1));
        sheet.set(row, at.colText, l.text);
        const Cell quantity{row, at.colQuantity};
        // A known quantity goes in as a number with its own format; otherwise the ready text is
        // written.
        if (l.quantity) {
            sheet.cell(quantity).setNumberFormat(l.quantityTwoDecimals ? QStringLiteral("0,00") : QString());
            sheet.set(quantity, *l.quantity);
        } else {
            sheet.set(quantity, l.quantityText);
        }
        sheet.set(row, at.colUnit, l.unit);
        if (l.centred) {
            sheet.cell(quantity).setAlignment(HAlign::Center);
            sheet.cell({row, at.colUnit}).setAlignment(HAlign::Center);
        }
        sheet.set(row, at.colPrice, l.price.toDouble());
        sheet.set(row, at.colSum, l.sum.toDouble());
        // The lines of the text in its box as printed, or at the width
        // the settings give, whichever are more.
        const QString text = sheet.text({row, at.colText});
        // Three wrapped lines give 11 * 3 + 1 = 34 points; the floor of one line gives an empty
        // text 12.
        const int lines = std::max(BoxTextLines(sheet, {row, at.colText}),
                                   office::TextMeasurer::wrappedLines(text, QStringLiteral("Arial"), 8, false, textWidthPx));
        sheet.setRowHeight(row, 11.0 * std::max(1, lines) + 1);
    }

    // The totals under the last line.
    row += 2;
    // With lineRow 20 and three lines the last line is row 22, so the sum goes to row 24, the VAT
    // to 25 and the total to 26.
    sheet.set(row, at.colSum, doc.TotalRow.toDouble());
    ++row;
    sheet.set(row, at.colVatLabel, doc.VatLabel);
    // A document without VAT shows a dash, which keeps it apart from a VAT of zero.
    if (doc.NoVat)
        sheet.set(row, at.colSum, QStringLiteral("—"));
    else
        sheet.set(row, at.colSum, doc.Vat.toDouble());
    ++row;
    sheet.set(row, at.colSum, doc.Total.toDouble());
    // The gap comes from the cell table because the blanks sharing this routine may differ in it.
    row += at.countGap;
    sheet.set(row, 2, doc.CountLine);
    ++row;
    sheet.set(row, 2, doc.WordsLine);
    GrowBoxToText(sheet, {row, 2});
}

}  // namespace kv
