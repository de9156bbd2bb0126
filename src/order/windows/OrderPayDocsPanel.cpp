/*
 * Fills a read-only grid with an order's payment documents and puts the selected one out again.
 * LoadPayDocs fetches the rows into m_rows and adds one grid row per entry in the same order, so a
 * grid row number doubles as an index into m_rows; sorting the grid on its own would break that
 * link. Both buttons and a double click end in putOut, which rebuilds the document of the current
 * row by its id and reports document errors in a message.
 */
#include "order/windows/OrderPayDocsPanel.h"

#include "order/windows/OrderUnit.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

OrderPayDocsPanel::OrderPayDocsPanel(TOrderForm& w, QWidget* parent) : QWidget(parent), m_w(w)
{
    setObjectName(QStringLiteral("PayDocPanel"));
    PayDocGrid = new QTableWidget(0, 5, this);
    PayDocGrid->setObjectName(QStringLiteral("PayDocGrid"));
    PayDocGrid->setHorizontalHeaderLabels({QStringLiteral("Документ"), QStringLiteral("Номер"), QStringLiteral("Дата"),
                                           QStringLiteral("Сумма"), QStringLiteral("Оплачено")});
    PayDocGrid->verticalHeader()->hide();
    PayDocGrid->verticalHeader()->setDefaultSectionSize(21);
    PayDocGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        PayDocGrid->setColumnWidth(c, 110);
    PayDocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PayDocGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PayDocGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PayDocShowBtn = new QPushButton(QStringLiteral("Показать"), this);
    PayDocShowBtn->setObjectName(QStringLiteral("PayDocShowBtn"));
    connect(PayDocShowBtn, &QPushButton::clicked, this, ui::Guard([this] { PayDocShowBtnClick(); }));
    PayDocPrintBtn = new QPushButton(QStringLiteral("Печать"), this);
    PayDocPrintBtn->setObjectName(QStringLiteral("PayDocPrintBtn"));
    connect(PayDocPrintBtn, &QPushButton::clicked, this, ui::Guard([this] { PayDocPrintBtnClick(); }));
    connect(PayDocGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { PayDocShowBtnClick(); }));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Платежные документы по заказу:"), this));
    head->addStretch(1);
    head->addWidget(PayDocShowBtn);
    head->addWidget(PayDocPrintBtn);
    v->addLayout(head);
    v->addWidget(PayDocGrid, 1);
}

void OrderPayDocsPanel::LoadPayDocs()
{
    const OrderWindowModel& m = m_w.Model();
    // Documents are fetched only for a saved order that is not a preorder and is open in the
    // stored mode. Otherwise m_rows becomes empty, which also drops rows left by an earlier load.
    const bool own = m.record.stored() && !m.preorder() && m.mode == OrderWindowMode::StoredOrder;
    m_rows = own ? OrderPaymentDocuments(m.ctx(), m.record.ID) : QList<OrderPayDocRow>();
    PayDocGrid->setRowCount(0);
    for (const OrderPayDocRow& d : m_rows) {
        const int n = PayDocGrid->rowCount();
        PayDocGrid->insertRow(n);
        PayDocGrid->setItem(n, 0, new QTableWidgetItem(d.kindName));
        PayDocGrid->setItem(n, 1, new QTableWidgetItem(DocumentNumberText(d.number, d.postfix)));
        PayDocGrid->setItem(n, 2, new QTableWidgetItem(d.date.toString(QStringLiteral("dd.MM.yyyy"))));
        PayDocGrid->setItem(n, 3, new QTableWidgetItem(MoneyToStr(d.sum)));
        PayDocGrid->setItem(n, 4, new QTableWidgetItem(MoneyToStr(d.paid)));
        for (int c : {3, 4})
            PayDocGrid->item(n, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The buttons depend on there being rows, not on a selection: with rows but no current one,
    // putOut just returns false.
    PayDocShowBtn->setEnabled(!m_rows.isEmpty());
    PayDocPrintBtn->setEnabled(!m_rows.isEmpty());
    // An order that qualifies but has no documents still shows the panel with an empty grid, as
    // long as the user has the right.
    setVisible(own && m.ctx().rights().ACCESS_PD_CLT_LOG);
}

bool OrderPayDocsPanel::putOut(bool print)
{
    // currentRow is -1 while no cell is current, so the lower bound matters as much as the upper
    // one.
    const int row = PayDocGrid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return false;
    AppContext& ctx = m_w.Model().ctx();
    // Documents linked to the order and those issued for it alone alike:
    // each is rebuilt from its own row.
    const OrderPayDocRow d = m_rows[row];
    // Stays false unless the rebuild returns a document marked as issued, so a DocumentError also
    // ends in false.
    bool ok = false;
    ui::RunGuarded([&] {
        try {
            const IssuedDocument doc = RebuildClientDocument(ctx, d.id, print ? 1 : 0);
            // An output error is shown to the user but does not decide the result; that follows
            // doc.issued alone.
            if (!doc.outputError.isEmpty())
                ctx.messages().ShowInformation(QStringLiteral("Ошибка"), doc.outputError);
            ok = doc.issued;
        } catch (const DocumentError& e) {
            ctx.messages().ShowInformation(e.title(), e.html());
        }
    });
    return ok;
}

}  // namespace kv
