#include "documents/ActSheet.h"

#include "documents/DocumentBlanks.h"
#include "documents/SheetFit.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextMeasurer.h"

namespace kv {

QString BankDetailsText(const BankDetails& bank)
{
    if (bank.account.isEmpty())
        return {};
    return QStringLiteral(", р/с ") + bank.account + QStringLiteral(", в банке ") + bank.bank +
           QStringLiteral(", БИК ") + bank.bik + QStringLiteral(", к/с ") + bank.corAccount;
}

void FillActSheet(office::Sheet& sheet, const ActParties& parties, const PaymentDocument& doc, int textWidthPx)
{
    using namespace act;
    using office::Cell;
    using office::HAlign;

    // The names and signatories first: they move down with the lines.
    sheet.set(ExecutorName, parties.executorName);
    sheet.set(CustomerName, parties.customerName);
    GrowBoxToText(sheet, ExecutorName);
    GrowBoxToText(sheet, CustomerName);
    sheet.set(ExecutorSign, parties.executorSign);
    sheet.set(CustomerSign, parties.customerSign);

    sheet.set(Title, QStringLiteral("Акт № ") + doc.Prefix + QString::number(doc.DocNum) + doc.Postfix +
                         QStringLiteral(" от ") + DateInWords(doc.DocDate));
    GrowBoxToText(sheet, Title);
    sheet.set(Executor, parties.executorLine);
    sheet.set(Customer, parties.customerLine);
    GrowBoxToText(sheet, Executor);
    GrowBoxToText(sheet, Customer);
    if (doc.ContractReference.isEmpty()) {
        sheet.setRowHeight(BasisRow, 0);
    } else if (sheet.rowHeight(BasisRow) > 20) {
        sheet.set(Basis, doc.ContractReference);
        GrowBoxToText(sheet, Basis);
    }
    sheet.setPrintTitleRows(LineRow - 1, LineRow - 1);

    const int n = int(doc.lines.size());
    if (n > 1)
        sheet.repeatRow(LineRow, n);
    int row = LineRow - 1;
    for (int i = 0; i < n; ++i) {
        const DocumentLine& l = doc.lines[i];
        ++row;
        sheet.set(row, ColNumber, double(i + 1));
        sheet.set(row, ColText, l.text);
        const Cell quantity{row, ColQuantity};
        if (l.quantity) {
            sheet.cell(quantity).setNumberFormat(l.quantityTwoDecimals ? QStringLiteral("0,00") : QString());
            sheet.set(quantity, *l.quantity);
        } else {
            sheet.set(quantity, l.quantityText);
        }
        sheet.set(row, ColUnit, l.unit);
        if (l.centred) {
            sheet.cell(quantity).setAlignment(HAlign::Center);
            sheet.cell({row, ColUnit}).setAlignment(HAlign::Center);
        }
        sheet.set(row, ColPrice, l.price.toDouble());
        sheet.set(row, ColSum, l.sum.toDouble());
        // The lines of the text in its box as printed, or at the width
        // the settings give, whichever are more.
        const int lines = std::max(BoxTextLines(sheet, {row, ColText}),
                                   office::TextMeasurer::wrappedLines(sheet.text({row, ColText}), QStringLiteral("Arial"),
                                                                      8, false, textWidthPx));
        sheet.setRowHeight(row, 11.0 * std::max(1, lines) + 1);
    }

    row += 2;
    sheet.set(row, ColSum, doc.TotalRow.toDouble());
    ++row;
    sheet.set(row, ColVatLabel, doc.VatLabel);
    if (doc.NoVat)
        sheet.set(row, ColSum, QStringLiteral("—"));
    else
        sheet.set(row, ColSum, doc.Vat.toDouble());
    ++row;
    sheet.set(row, ColSum, doc.Total.toDouble());
    row += 2;
    sheet.set(row, 2, doc.CountLine);
    ++row;
    sheet.set(row, 2, doc.WordsLine);
    GrowBoxToText(sheet, {row, 2});
}

}  // namespace kv
