// "Платежные документы по заказу — N": the client documents of one order,
// each of which opens again as it was issued. Opened from the orders
// journal's current order and from the client documents dialog.
#pragma once

#include "documents/OrderPayDocs.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TOrderPDForm : public TChildForm {
    Q_OBJECT

public:
    explicit TOrderPDForm(AppContext& ctx);

    // The window of the order's documents; when the order has none, the
    // notice "Нет платежных документов" and no window.
    static TOrderPDForm* Open(TChildWindowHost& host, int orderId, QAction* command = nullptr);

    QTableWidget* Actions = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    int OrderID() const { return m_order; }
    void LoadLog();
    // Opens the current document again; false when it could not be.
    bool OpenBtnClick();

private:
    int m_order = 0;
    QList<OrderPayDocRow> m_rows;
};

}  // namespace kv
