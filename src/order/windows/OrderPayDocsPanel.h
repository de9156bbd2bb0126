// The order's client payment documents on the page "Документы": its invoice,
// VAT invoice, act and transfer document and those issued for it alone, each
// with its number, date, sum and what is paid. "Показать" puts the chosen
// one out again, as it was issued, through the document output; "Печать"
// prints it.
#pragma once

#include "documents/OrderPayDocs.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace kv {

class TOrderForm;

class OrderPayDocsPanel : public QWidget {
    Q_OBJECT

public:
    explicit OrderPayDocsPanel(TOrderForm& w, QWidget* parent = nullptr);

    // Lists the documents of the stored order (none for a new order or a
    // duplicate).
    void LoadPayDocs();
    // Puts the current document out again; false when it could not be.
    bool PayDocShowBtnClick() { return putOut(false); }
    // "Печать": the current document once on the default printer.
    bool PayDocPrintBtnClick() { return putOut(true); }

    QTableWidget* PayDocGrid = nullptr;
    QPushButton* PayDocShowBtn = nullptr;
    QPushButton* PayDocPrintBtn = nullptr;

private:
    bool putOut(bool print);
    TOrderForm& m_w;
    QList<OrderPayDocRow> m_rows;
};

}  // namespace kv
