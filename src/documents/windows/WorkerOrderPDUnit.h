// The performer documents of orders: "Платежные документы от исполнителя по
// заказу — N" (an order's own performer documents and those of its
// subcontracted vehicles) and "Счета от исполнителей — к оплате" (the
// performer invoices of the orders the journal lists). Each document opens
// again as it was issued.
#pragma once

#include "documents/OrderPayDocs.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TWorkerOrderPDForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWorkerOrderPDForm(AppContext& ctx);

    // The documents of one order; when it has none, the notice and no
    // window.
    static TWorkerOrderPDForm* Open(TChildWindowHost& host, int orderId, QAction* command = nullptr);
    // "Платежные документы от субподрядчика": the documents of one
    // subcontracted stage; when it has none, the notice and no window.
    static TWorkerOrderPDForm* OpenForStage(TChildWindowHost& host, int stageId);
    // The invoices to pay of the orders, all selected; when there are none,
    // the message and no window.
    static TWorkerOrderPDForm* OpenForPay(TChildWindowHost& host, const QList<int>& orders, QAction* command = nullptr);

    QTableWidget* Actions = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QAction* PDLogRefreshBtn = nullptr;  // "Обновить журнал" of the grid's menu

    bool PayMode() const { return m_pay; }
    void LoadLog();
    // Opens the current document again; false when it could not be.
    bool OpenBtnClick();

private:
    int m_order = 0;
    int m_stage = 0;
    bool m_pay = false;
    QList<int> m_orders;
    QList<OrderPayDocRow> m_rows;
};

}  // namespace kv
