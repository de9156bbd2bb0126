/*
 * Writes the parties, the title and the document lines into the cells of an act sheet, leaving the
 * line table and the numbering text to shared helpers.
 */
#include "documents/ActSheet.h"

#include "documents/DocumentBlanks.h"
#include "documents/InvoiceSheet.h"
#include "documents/SheetFit.h"
#include "platform/office/Spreadsheet.h"

namespace kv {

// Starts with a comma because it is appended to a party's line; without an account the other
// details are dropped too, so no dangling comma remains.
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

    // The names and signatories first: they move down with the lines.
    sheet.set(ExecutorName, parties.executorName);
    sheet.set(CustomerName, parties.customerName);
    GrowBoxToText(sheet, ExecutorName);
    GrowBoxToText(sheet, CustomerName);
    sheet.set(ExecutorSign, parties.executorSign);
    sheet.set(CustomerSign, parties.customerSign);

    sheet.set(Title, QStringLiteral("Акт № ") + DocumentNumberText(doc) +
                         QStringLiteral(" от ") + DateInWords(doc.DocDate));
    GrowBoxToText(sheet, Title);
    sheet.set(Executor, parties.executorLine);
    sheet.set(Customer, parties.customerLine);
    GrowBoxToText(sheet, Executor);
    GrowBoxToText(sheet, Customer);
    // Comes last, since the table grows by the document's lines and moves the cells under it away
    // from their fixed addresses.
    FillLineTable(sheet, doc, Lines, textWidthPx);
}

}  // namespace kv
