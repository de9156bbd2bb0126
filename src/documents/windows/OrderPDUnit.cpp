/*
 * Lists the payment documents of one order in a read-only table and builds the selected one again
 * on request. LoadLog fills m_rows and the table from one query result, so a table row is also an
 * index into m_rows, and OpenBtnClick relies on that. Open makes a window only for an order that
 * has documents; prepare sets m_order before load calls LoadLog. While the window is open, change
 * notices repeat LoadLog.
 */
#include "documents/windows/OrderPDUnit.h"

#include "shell/AppContext.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TOrderPDForm::TOrderPDForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Платежные документы по заказу"));
    auto* root = new QVBoxLayout(this);
    Actions = new QTableWidget(0, 5, this);
    Actions->setHorizontalHeaderLabels(
        {QStringLiteral("Документ"), QStringLiteral("Номер"), QStringLiteral("Дата"), QStringLiteral("Сумма"), QStringLiteral("Оплачено")});
    Actions->verticalHeader()->hide();
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::SingleSelection);
    Actions->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(Actions, 1);
    auto* buttons = new QHBoxLayout;
    OpenBtn = new QPushButton(QStringLiteral("Открыть"), this);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(OpenBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);
    connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenBtnClick(); });
    connect(Actions, &QTableWidget::cellDoubleClicked, this, [this] { OpenBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
    // A payment notice reloads the list whatever its id, since that id is not compared with the
    // order; an order notice counts only for this order. The test of m_order ignores notices that
    // arrive before prepare has set it.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if ((c.table == QStringLiteral("Платежи") || (c.table == QStringLiteral("Заказы") && c.id == m_order)) && m_order != 0)
            ui::RunGuarded([this] { LoadLog(); });
    });
    resize(560, 300);
}

// Rows must stay in the order of m_rows: turning on sorting in the table would make OpenBtnClick
// open the wrong document. The table owns its items, and setItem deletes the one it replaces.
void TOrderPDForm::LoadLog()
{
    m_rows = OrderPaymentDocuments(ctx(), m_order);
    Actions->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const OrderPayDocRow& d = m_rows[r];
        // The postfix follows the number directly: 12 with the postfix "а" is shown as "12а".
        const QStringList cells = {d.kindName, QString::number(d.number) + d.postfix, d.date.toString(QStringLiteral("dd.MM.yyyy")),
                                   MoneyToStr(d.sum), MoneyToStr(d.paid)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Actions->setItem(r, c, item);
        }
    }
    Actions->resizeColumnsToContents();
    // The first fill has no current row, so the first one is selected and can be opened at once. A
    // reload leaves an existing current row alone.
    if (!m_rows.isEmpty() && Actions->currentRow() < 0)
        Actions->selectRow(0);
}

bool TOrderPDForm::OpenBtnClick()
{
    const int row = Actions->currentRow();
    // With nothing selected currentRow is -1.
    if (row < 0 || row >= m_rows.size())
        return false;
    // A copy, because a reload replaces m_rows and would leave a reference into it dangling.
    const OrderPayDocRow d = m_rows[row];
    if (d.direct) {
        ctx().messages().ShowInformation(QStringLiteral("Уведомление"),
                                         QStringLiteral("Документ, выписанный <b>на сумму заказа</b>, пока не открывается повторно."));
        return false;
    }
    bool ok = false;
    ui::RunGuarded([&] {
        try {
            const IssuedDocument doc = RebuildClientDocument(ctx(), d.id);
            // The output error and the issue are separate results: the message may be shown and
            // the method still return true if the document counts as issued.
            if (!doc.outputError.isEmpty())
                ctx().messages().ShowInformation(QStringLiteral("Ошибка"), doc.outputError);
            ok = doc.issued;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return ok;
}

TOrderPDForm* TOrderPDForm::Open(TChildWindowHost& host, int orderId, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (orderId == 0)
        return nullptr;
    if (OrderPaymentDocuments(ctx, orderId).isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"), QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа."));
        return nullptr;
    }
    const QString caption = OrderPayDocsCaption(ctx, orderId);
    return OpenChildWindow<TOrderPDForm>(host, {.name = QStringLiteral("OrderPDForm"), .command = command, .buttonCaption = caption},
                                         {.prepare = [orderId, caption](TOrderPDForm& w) {
                                              w.m_order = orderId;
                                              w.setWindowTitle(caption);
                                          },
                                          .load = [](TOrderPDForm& w) {
                                              w.LoadLog();
                                              w.Actions->setFocus();
                                          }});
}

}  // namespace kv
