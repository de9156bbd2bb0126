// The page "Расходы" of the order window: one row per active expense kind,
// where the user types the client's and the performer's amount, a comment
// and whether the expense goes into the client's invoice; the last row holds
// the totals. What is typed goes into the order's record at once and is
// stored with the order.
#pragma once

#include "order/OrderPages.h"
#include "platform/db/Money.h"

#include <QObject>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TOrderForm;

class OrderExpensesPage : public QObject {
    Q_OBJECT

public:
    explicit OrderExpensesPage(TOrderForm& w);
    QWidget* page() const { return m_page; }

    // Builds the rows from the active kinds and fills the record's amounts.
    void LoadExpenPos();
    // The row of a kind (-1 when it is not listed).
    int rowOfKind(int kindId) const;
    // Whether the user may type into the grid now.
    bool editable() const;

    QTableWidget* Grid = nullptr;
    // "Счет по расходу": the documents of the current row's stored expense.
    ui::TLinkLabel* ExpenPDBtn = nullptr;
    void ExpenPDBtnClick();
    enum Column { ColId, ColName, ColComment, ColInvoice, ColClient, ColWorker, ColMode, ColRowId, ColTaxless };

private:
    void cellChanged(QTableWidgetItem* item);
    void showTotals();
    QString amountText(Money m) const;

    TOrderForm& m_w;
    QWidget* m_page = nullptr;
    QList<ExpenseKindRow> m_kinds;
    int m_filling = 0;
};

}  // namespace kv
