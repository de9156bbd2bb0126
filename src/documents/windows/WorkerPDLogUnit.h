// "Журнал платежных документов от исполнителя": the invoices, VAT invoices,
// acts and transfer documents performers issue to the own firms, by period,
// performer, firm, kind and payment state; or exactly the documents of one
// order ("Платежные документы от исполнителя по заказу — N"), of one
// subcontracted vehicle ("Платежные документы от субподрядчика"), or the
// performer invoices to pay of the listed orders ("Счета от исполнителей —
// к оплате"). The client journal's window over the performer documents.
#pragma once

#include "documents/windows/PDLogUnit.h"

namespace kv {

class TWorkerPDLogForm : public TPDLogForm {
    Q_OBJECT

public:
    explicit TWorkerPDLogForm(AppContext& ctx);

    // The journal of a period (the last week), "WorkerPDLogForm"; nothing
    // without the right to the performer journal.
    static TWorkerPDLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // The documents of one order (linked to it or to its subcontracted
    // vehicles); when it has none, the notice and no window. fromOrderWindow:
    // "OrderWorkerPDForm" with the order's ID in the caption, else
    // "WorkerPDLogForm" with its number.
    static TWorkerPDLogForm* OpenForOrder(TChildWindowHost& host, int orderId, bool fromOrderWindow, QAction* command = nullptr);
    // The documents of one subcontracted vehicle (Привлечены.ID).
    static TWorkerPDLogForm* OpenForStage(TChildWindowHost& host, int stageId);
    // The performer invoices not paid in full of the orders, every row
    // selected; when there are none, the message and no window.
    static TWorkerPDLogForm* OpenForPay(TChildWindowHost& host, const QList<int>& orders, QAction* command = nullptr);

    // The performer filter and its quick search.
    QComboBox* WorkerName = nullptr;
    QLineEdit* WorkerSearch = nullptr;
};

}  // namespace kv
