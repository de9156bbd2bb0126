// "Документы по выбранным заказам": the delivered-document marks of the
// journal's current order as the starting point; the rows the user edits are
// written to every ticked order of the selection by "Применить".
#pragma once

#include "shell/windows/ChildForm.h"

#include <QSet>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace kv {

class TDesktopForm;

class TDocApplyForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDocApplyForm(AppContext& ctx);

    // The document kinds with the marks of the order.
    void LoadDocData(int orderId);
    // The orders to apply to, all ticked.
    void LoadOrderList(const QList<int>& ids);

    QTableWidget* DocGrid = nullptr;
    QTableWidget* Grid = nullptr;
    QCheckBox* SelectAll = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    int Order_ID = 0;
    // The payment delay of counterparties without their own (the settings').
    int DefaultDays = 3;

    // The rows the user changed.
    const QSet<int>& ChangedRows() const { return m_changed; }
    void OKBtnClick();

private:
    void docItemChanged(QTableWidgetItem* item);
    QSet<int> m_changed;
    bool m_loading = false;
};

void OpenDocApply(TDesktopForm& desktop);

}  // namespace kv
