/*
 * Lists the payment documents of performers in a read-only table, for one order, one subcontracted
 * stage or a set of orders with invoices to pay, and issues the chosen one again. Each static
 * opener first queries its documents and shows a notice instead of a window when there are none.
 * It then sets the mode fields in its prepare step, and LoadLog in the load step picks its query
 * by them. Table rows and m_rows run parallel, which is how OpenBtnClick gets from the current row
 * to a document ID. Change notices for the tables concerned run LoadLog again.
 */
#include "documents/windows/WorkerOrderPDUnit.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The names of the performers and the paying firms of the documents.
struct DocParties {
    QString worker, firm;
};

// Runs one query per document. The left joins keep a payment record in the result even when its
// performer or its firm is not found, so one missing name does not lose the other.
QHash<int, DocParties> partiesOf(AppContext& ctx, const QList<OrderPayDocRow>& rows)
{
    QHash<int, DocParties> out;
    for (const OrderPayDocRow& r : rows) {
        db::Query q(ctx.db(), QStringLiteral("select Исполнители.Исполнитель as W, Фирмы.Firm as F from ИспПлатежи "
                                             "left join Исполнители on Исполнители.ID=ИспПлатежи.Исполнитель_ID "
                                             "left join Фирмы on Фирмы.ID=ИспПлатежи.Фир_ID where ИспПлатежи.ID=:ID"));
        q.bind(QStringLiteral("ID"), r.id).open();
        // A document whose record is gone gets no entry in the hash, and LoadLog then shows its
        // two name cells blank.
        if (!q.eof())
            out.insert(r.id, {q.str(QStringLiteral("W")), q.str(QStringLiteral("F"))});
    }
    return out;
}

}  // namespace

// Builds the empty window only. The mode is not known yet, so the openers set it afterwards and
// call LoadLog themselves.
TWorkerOrderPDForm::TWorkerOrderPDForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Платежные документы от исполнителя по заказу"));
    auto* root = new QVBoxLayout(this);
    Actions = new QTableWidget(0, 7, this);
    Actions->setObjectName(QStringLiteral("Actions"));
    Actions->setHorizontalHeaderLabels({QStringLiteral("Документ"), QStringLiteral("Номер"), QStringLiteral("Дата"),
                                        QStringLiteral("Исполнитель"), QStringLiteral("Фирма"), QStringLiteral("Сумма"),
                                        QStringLiteral("Оплачено")});
    Actions->verticalHeader()->hide();
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    // Any change of the payments or of the subcontracted vehicles reloads the list, but a change
    // of an order does so only when it is the order shown or one of the orders to pay. With this
    // window as the receiver, the connection ends when the window is destroyed.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == QStringLiteral("ИспПлатежи") || c.table == QStringLiteral("Привлечены")
            || (c.table == QStringLiteral("Заказы") && (c.id == m_order || m_orders.contains(int(c.id)))))
            ui::RunGuarded([this] { LoadLog(); });
    });
    resize(720, 320);
}

// The pay mode wins over the stage and the stage over the order; with none of them set the list is
// emptied. Running it again is harmless to the mode, since it only reads those fields.
void TWorkerOrderPDForm::LoadLog()
{
    if (m_pay)
        m_rows = WorkerInvoicesToPay(ctx(), m_orders);
    else if (m_stage != 0)
        m_rows = StagePaymentDocuments(ctx(), m_stage);
    else if (m_order != 0)
        m_rows = WorkerOrderPaymentDocuments(ctx(), m_order);
    else
        m_rows.clear();
    const QHash<int, DocParties> parties = partiesOf(ctx(), m_rows);
    Actions->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const OrderPayDocRow& d = m_rows[r];
        const DocParties p = parties.value(d.id);
        // The number and the postfix share one cell: 12 with "/1" reads "12/1", while the number 0
        // is left out and the postfix stands alone.
        const QStringList cells = {d.kindName, d.number != 0 ? QString::number(d.number) + d.postfix : d.postfix,
                                   d.date.toString(QStringLiteral("dd.MM.yyyy")), p.worker, p.firm, MoneyToStr(d.sum),
                                   MoneyToStr(d.paid)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 5 and 6 hold the two sums, which are aligned to the right.
            if (c >= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Actions->setItem(r, c, item);
        }
    }
    Actions->resizeColumnsToContents();
    // In pay mode each load selects all the rows again, also one set off by a change notice.
    // Otherwise the first row is taken only when no row is current, so a reload does not move the
    // user's place.
    if (m_pay)
        Actions->selectAll();
    else if (!m_rows.isEmpty() && Actions->currentRow() < 0)
        Actions->selectRow(0);
}

// Works on the current row and not on the selection, so one document is opened even when the pay
// mode has selected them all.
bool TWorkerOrderPDForm::OpenBtnClick()
{
    const int row = Actions->currentRow();
    if (row < 0 || row >= m_rows.size())
        return false;
    // The ID is copied out first, so a reload that replaces m_rows while the document is rebuilt
    // cannot change which one is meant.
    const int id = m_rows[row].id;
    bool ok = false;
    ui::RunGuarded([&] {
        // A DocumentError carries its own title and text and is shown here; other exceptions pass
        // on to RunGuarded. Either way ok stays false.
        try {
            const IssuedDocument doc = RebuildWorkerDocument(ctx(), id);
            // An output error is reported but does not decide the result: the method returns what
            // doc.issued says.
            if (!doc.outputError.isEmpty())
                ctx().messages().ShowInformation(QStringLiteral("Ошибка"), doc.outputError);
            ok = doc.issued;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return ok;
}

TWorkerOrderPDForm* TWorkerOrderPDForm::Open(TChildWindowHost& host, int orderId, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (orderId == 0)
        return nullptr;
    // Asked before the window is made, so an order without documents never opens an empty one.
    // LoadLog runs the same query again for the rows.
    if (WorkerOrderPaymentDocuments(ctx, orderId).isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"),
                                       QStringLiteral("<b>Нет платежных документов</b> от исполнителя у выбранного заказа."));
        return nullptr;
    }
    const QString caption = WorkerOrderPayDocsCaption(ctx, orderId);
    return OpenChildWindow<TWorkerOrderPDForm>(
        host, {.name = QStringLiteral("WorkerPDLogForm"), .command = command, .buttonCaption = caption},
        {.prepare = [orderId, caption](TWorkerOrderPDForm& w) {
             w.m_order = orderId;
             w.setWindowTitle(caption);
         },
         .load = [](TWorkerOrderPDForm& w) {
             w.LoadLog();
             w.Actions->setFocus();
         }});
}

// Works like Open, but sets m_stage and leaves m_order at 0, so LoadLog takes the stage's query
// and the button carries a fixed caption.
TWorkerOrderPDForm* TWorkerOrderPDForm::OpenForStage(TChildWindowHost& host, int stageId)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (stageId <= 0)
        return nullptr;
    if (StagePaymentDocuments(ctx, stageId).isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"),
                                       QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа."));
        return nullptr;
    }
    const QString caption = QStringLiteral("Платежные документы от субподрядчика");
    return OpenChildWindow<TWorkerOrderPDForm>(
        host, {.name = QStringLiteral("OrderWorkerPDForm"), .buttonCaption = caption},
        {.prepare = [stageId, caption](TWorkerOrderPDForm& w) {
             w.m_stage = stageId;
             w.setWindowTitle(caption);
         },
         .load = [](TWorkerOrderPDForm& w) {
             w.LoadLog();
             w.Actions->setFocus();
         }});
}

TWorkerOrderPDForm* TWorkerOrderPDForm::OpenForPay(TChildWindowHost& host, const QList<int>& orders, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (orders.isEmpty())
        return nullptr;
    if (WorkerInvoicesToPay(ctx, orders).isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Сообщение"), QStringLiteral("<b>Нет счетов</b> для оплаты по данным заказам."));
        return nullptr;
    }
    const QString caption = QStringLiteral("Счета от исполнителей — к оплате");
    return OpenChildWindow<TWorkerOrderPDForm>(
        host, {.name = QStringLiteral("PayWorkerPDForm"), .command = command, .buttonCaption = caption},
        {.prepare = [orders, caption](TWorkerOrderPDForm& w) {
             // The flag makes LoadLog use the invoice query and select all rows. The orders are
             // kept because both that query and the filter of the change notices need them.
             w.m_pay = true;
             w.m_orders = orders;
             w.setWindowTitle(caption);
             // The column the constructor headed "Фирма" names the payer in this mode; its cells
             // are filled the same way.
             w.Actions->horizontalHeaderItem(4)->setText(QStringLiteral("Плательщик"));
         },
         .load = [](TWorkerOrderPDForm& w) {
             w.LoadLog();
             w.Actions->setFocus();
         }});
}

}  // namespace kv
