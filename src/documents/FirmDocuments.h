// Where the documents of a firm for one amount start: an order (or the
// journal's selected orders) one own firm carried out for another, or one
// expense line of an order. The payment-documents dialog in its direct mode
// takes the firm, the buyer, the amount and the subject from here, and
// issues the ticked kinds through IssueDirectDocuments:
//
//   TPDForm pd(ctx);
//   const DirectDocuments d = SubFirmDocumentsForOrders(pd, journalSelection);
//   ...the user ticks the kinds, sets the VAT and the output...
//   pd.NDS = 20; pd.NDSRule = NdsInside; pd.Invisible = false;
//   IssueDirectDocuments(pd, d, {{1, 0, "", today}, {3, 0, "", today}});
#pragma once

#include "documents/PDUnit.h"

#include <optional>

namespace kv {

struct DirectDocuments {
    int firmId = 0;     // the issuing own firm
    QString firm;       // its name
    int clientId = 0;   // the buyer
    Money amount;       // the VAT inside it (the dialog's rule may change that)
    int byOrder = 0;    // the order; -1 for several
    int byExpense = 0;  // the kind of the expense (Расходы.ID); 0 for an order
    int orderCount = 0;
    // The expense kind's word on the VAT: without (taxless), with (it bears
    // VAT), or none (the firm's own choice).
    std::optional<bool> withoutNds;
    QString countText;  // "1 заказ", "3 заказа"
    QList<int> leftOut;  // selected orders of another pair of firms, not taken
    QString title;      // the window-bar caption of the dialog
};

// "N заказ", "N заказа", "N заказов", by the program's one plural rule.
QString OrderCountText(int n);

// The journal's selected orders between two own firms: the first fixes the
// ordering firm (the buyer, as a client: GetFirmAsClient) and the
// performing firm (the seller); the others join when they have the same
// two. Refused (DocumentError) when nothing is selected, an order is
// missing, or the first order's two firms are one firm.
DirectDocuments SubFirmDocumentsForOrders(TPDForm& pd, const QList<qint64>& orders);
// One order between two own firms (the order window's "Счет от фирмы").
DirectDocuments SubFirmDocumentsForOrder(TPDForm& pd, int order);
// One expense line of an order: the order's firm to its client for the
// line's amount.
DirectDocuments ExpenseDocuments(TPDForm& pd, int order, int expenseLine);

// One kind to issue: its number (0 the next one), postfix and date.
struct DirectKind {
    int kind = 1;
    int number = 0;
    QString postfix;
    QDate date;
};

// Issues the kinds in the order 1, 2, 3, 4 for the documents d: the firm
// loaded once, then one document each. The VAT, the detail and the output
// switches are the engine's as the caller set them; a failure stops the
// run (what was issued before it stays issued). With failure given, the
// failing kind's error is kept there and the kinds issued before it are
// returned; without, the error is thrown.
QList<IssuedDocument> IssueDirectDocuments(TPDForm& pd, const DirectDocuments& d, QList<DirectKind> kinds,
                                           std::optional<DocumentError>* failure = nullptr);

}  // namespace kv
