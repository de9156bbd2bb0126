/*
 * Builds the table of an order's subcontractor stages and runs the commands on them.
 * LoadWorkerList reads the stages from the database, leaves out those the record lists as removed,
 * refills the table and the total, hands a changed total to the model and the window, and then
 * decides which buttons show. The commands find their stage through the id kept in the current
 * row. Removal writes nothing to the database: it adds the id to the record and lists again, so
 * table and total come from the stored stages less the removed ones.
 */
#include "order/windows/OrderStagesPage.h"

#include "documents/windows/SubWorkerOrderUnit.h"
#include "order/windows/OrderUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

// This object is a child of the window, but the page widget starts without a parent and gets one
// only when it is put into a container.
OrderStagesPage::OrderStagesPage(TOrderForm& w) : QObject(&w), m_w(w)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("MultiModalPage"));
    SubWorkerList = new QTableWidget(0, 3, m_page);
    SubWorkerList->setObjectName(QStringLiteral("SubWorkerList"));
    // Column 0 carries the stage's id as text. It is hidden from the user, yet CurrentStage and
    // the removal read the id back from it, so it must stay the first column.
    SubWorkerList->setColumnHidden(0, true);
    SubWorkerList->horizontalHeader()->hide();
    SubWorkerList->verticalHeader()->hide();
    SubWorkerList->verticalHeader()->setDefaultSectionSize(22);
    SubWorkerList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    SubWorkerList->setColumnWidth(2, 110);
    SubWorkerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SubWorkerList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SubWorkerList->setSelectionMode(QAbstractItemView::SingleSelection);
    SubWorkerSumm = new QLabel(m_page);
    SubWorkerSumm->setObjectName(QStringLiteral("SubWorkerSumm"));
    SubWorkerSumm->setTextFormat(Qt::RichText);
    DelSubWorkerBtn = new QPushButton(QStringLiteral("Удалить"), m_page);
    DelSubWorkerBtn->setObjectName(QStringLiteral("DelSubWorkerBtn"));
    connect(DelSubWorkerBtn, &QPushButton::clicked, this, ui::Guard(this, &OrderStagesPage::DelSubWorkerBtnClick));
    PDWorkerOrderBtn = new QPushButton(QStringLiteral("ПД от Исп"), m_page);
    PDWorkerOrderBtn->setObjectName(QStringLiteral("PDWorkerOrderBtn"));
    PDWorkerOrderBtn->setToolTip(QStringLiteral("Платежные документы от субподрядчика по этапу"));
    connect(PDWorkerOrderBtn, &QPushButton::clicked, this, ui::Guard([this] { PDWorkerOrderBtnClick(); }));
    const auto button = [this](const QString& caption, const char* name, const QString& hint, void (OrderStagesPage::*click)()) {
        auto* b = new QPushButton(caption, m_page);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // The member pointer is captured by value: the click comes long after the constructor's
        // locals are gone.
        connect(b, &QPushButton::clicked, this, ui::Guard([this, click] { (this->*click)(); }));
        return b;
    };
    PrintWorkerOrderBtn = button(QStringLiteral("Заявка Исп"), "PrintWorkerOrderBtn", QStringLiteral("Заявка субподрядчику"),
                                 &OrderStagesPage::PrintWorkerOrderBtnClick);
    SignWorkerOrderBtn = button(QStringLiteral("Уже подписанная"), "SignWorkerOrderBtn",
                                QStringLiteral("Заявка субподрядчику с печатью и подписью"), &OrderStagesPage::SignWorkerOrderBtnClick);
    SendWorkerOrderBtn = button(QStringLiteral("Отправить @"), "SendWorkerOrderBtn",
                                QStringLiteral("Отправить заявку субподрядчику по E-mail"), &OrderStagesPage::SendWorkerOrderBtnClick);
    PDWorkerOrderLogBtn = new QPushButton(QStringLiteral("Журнал ПД от Исп"), m_page);
    PDWorkerOrderLogBtn->setObjectName(QStringLiteral("PDWorkerOrderLogBtn"));
    PDWorkerOrderLogBtn->setToolTip(QStringLiteral("Журнал платежных документов от субподрядчика по этапу"));
    connect(PDWorkerOrderLogBtn, &QPushButton::clicked, this, ui::Guard([this] { PDWorkerOrderLogBtnClick(); }));

    auto* v = new QVBoxLayout(m_page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Привлеченные субподрядчики:"), m_page));
    top->addStretch(1);
    top->addWidget(PrintWorkerOrderBtn);
    top->addWidget(SignWorkerOrderBtn);
    top->addWidget(SendWorkerOrderBtn);
    top->addWidget(PDWorkerOrderBtn);
    top->addWidget(PDWorkerOrderLogBtn);
    top->addWidget(DelSubWorkerBtn);
    v->addLayout(top);
    v->addWidget(SubWorkerList, 1);
    v->addWidget(SubWorkerSumm, 0, Qt::AlignRight);
}

// Order_ID() is empty for a record not yet stored, and toInt() turns that into 0. A preorder does
// have a number, so it needs its own test: preorder 12 would otherwise list the stages of order
// 12.
int OrderStagesPage::orderId() const
{
    return m_w.Model().preorder() ? 0 : m_w.Order_ID().toInt();
}

// Rebuilds the whole list, so it can be called after any change. The row that was current before
// is not restored.
void OrderStagesPage::LoadWorkerList()
{
    OrderWindowModel& m = m_w.Model();
    QList<OrderStage> stages = LoadOrderStages(m.ctx().db(), orderId());
    m_total = Money();
    SubWorkerList->setRowCount(0);
    for (const OrderStage& s : stages) {
        // A removed stage is still in the database until the order is saved, so each reading
        // brings it back and it has to be passed over here. It is left out of the total as well.
        if (m.record.RemovedStages.contains(s.id))
            continue;
        const int n = SubWorkerList->rowCount();
        SubWorkerList->insertRow(n);
        SubWorkerList->setItem(n, 0, new QTableWidgetItem(QString::number(s.id)));
        // The description as the user reads it; the cell keeps the plain text.
        auto* item = new QTableWidgetItem;
        SubWorkerList->setItem(n, 1, item);
        // An item draws its text plain, so the formatted description is shown by a label laid over
        // the cell. setCellWidget gives the label to the table, which deletes it with the row.
        auto* label = new QLabel(StageDescription(s));
        label->setTextFormat(Qt::RichText);
        label->setContentsMargins(4, 0, 4, 0);
        label->setToolTip(StageHint(s));
        SubWorkerList->setCellWidget(n, 1, label);
        item->setText(label->text());
        auto* sum = new QTableWidgetItem(MoneyToStr(s.sum));
        // font() returns a copy; the bold one has to be set back on the item.
        QFont bold = sum->font();
        bold.setBold(true);
        sum->setFont(bold);
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!s.paid)
            sum->setForeground(Qt::red);
        SubWorkerList->setItem(n, 2, sum);
        m_total = m_total + s.sum;
    }
    const QString currency = m.pricing.settings.CurCurrency();
    // A zero total leaves the label empty. The label is rich text, so the currency's name is
    // escaped before it goes in.
    SubWorkerSumm->setText(m_total == Money() ? QString()
                                              : QStringLiteral("Итого:  <b>") + MoneyToStr(m_total) +
                                                    (currency.isEmpty() ? QString() : u' ' + currency.toHtmlEscaped()) +
                                                    QStringLiteral("</b>"));
    // A stage edited, added or taken out: the profit follows.
    if (m.pricing.CurSubWorkerSumm != m_total) {
        // Reached only when the total differs from the one the pricing holds, so a plain reload
        // leaves the money alone. With 15 000 in the pricing and a 5 000 stage removed, m_total is
        // 10 000 and both calls run. The model comes first, because PageMoneyChanged only shows
        // what the record and the pricing already hold.
        m.StagesChanged(m_total);
        m_w.PageMoneyChanged();
    }
    // The same two conditions are tested again in DelSubWorkerBtnClick, which is public and can be
    // called without the button.
    const bool canRemove = !m.viewOnly() && m.rules.editable(QStringLiteral("DelSubWorkerBtn"));
    DelSubWorkerBtn->setVisible(canRemove && SubWorkerList->rowCount() > 0);
    // The right alone is not enough: the host must also offer something that opens the documents,
    // or the button would lead nowhere.
    PDWorkerOrderBtn->setVisible(SubWorkerList->rowCount() > 0 && m.ctx().rights().ACCESS_PD_WRK &&
                                 bool(FindOrderDocumentOpeners(m_w.host()).stageDocuments));
    const Rights& rights = m.ctx().rights();
    // The common condition of the three request buttons: a stage to print, the right to print it
    // and a host to show it in. The signed and the mailed request each add a right of their own.
    const bool print = SubWorkerList->rowCount() > 0 && rights.ACCESS_ORDER_PRINT_WRK && m_w.host();
    PrintWorkerOrderBtn->setVisible(print);
    // The request with the stamp and the mailed one by their own rights, as
    // on the ribbon.
    SignWorkerOrderBtn->setVisible(print && rights.ACCESS_ORDER_SIGNED);
    SendWorkerOrderBtn->setVisible(print && rights.ACCESS_ORDER_SEND && bool(FindRequestMailer(m_w.host())));
    PDWorkerOrderLogBtn->setVisible(SubWorkerList->rowCount() > 0 && m.ctx().rights().ACCESS_PD_WRK_LOG &&
                                    bool(FindOrderDocumentOpeners(m_w.host()).stageJournal));
}

// Gives 0 when no row is current (currentRow() is then -1) or the row has no id cell; the callers
// take 0 as nothing to do.
int OrderStagesPage::CurrentStage() const
{
    const int row = SubWorkerList->currentRow();
    if (row < 0 || !SubWorkerList->item(row, 0))
        return 0;
    return SubWorkerList->item(row, 0)->text().toInt();
}

// Serves all three request buttons. Every request needs the printing right; (true, false) needs
// ACCESS_ORDER_SIGNED too, while (true, true) needs ACCESS_ORDER_SEND instead, so a user may mail
// the stamped request without the right to show it.
void OrderStagesPage::WorkerOrder(bool signedBlank, bool toSend)
{
    const int id = CurrentStage();
    const int order = orderId();
    const Rights& rights = m_w.Model().ctx().rights();
    if (id <= 0 || order <= 0 || !m_w.host() || !rights.ACCESS_ORDER_PRINT_WRK)
        return;
    if ((signedBlank && !toSend && !rights.ACCESS_ORDER_SIGNED) || (toSend && !rights.ACCESS_ORDER_SEND))
        return;
    SubWorkerOrder(*m_w.host(), &m_w, order, id, SubWorkerList->currentRow(), signedBlank, toSend);
}

void OrderStagesPage::PDWorkerOrderLogBtnClick()
{
    if (!m_w.Model().ctx().rights().ACCESS_PD_WRK_LOG)
        return;
    // An empty opener means the host has no journal to show; it is tested before the call because
    // calling an empty function would fail.
    const auto open = FindOrderDocumentOpeners(m_w.host()).stageJournal;
    const int id = CurrentStage();
    if (!open || id <= 0)
        return;
    PDWorkerOrderLogBtn->setEnabled(false);
    open(id);
    PDWorkerOrderLogBtn->setEnabled(true);
}

// Checks the row and the rules before asking, so the user is not asked about a removal that would
// then be refused.
void OrderStagesPage::DelSubWorkerBtnClick()
{
    OrderWindowModel& m = m_w.Model();
    const int row = SubWorkerList->currentRow();
    if (row < 0 || m.viewOnly() || !m.rules.editable(QStringLiteral("DelSubWorkerBtn")) || !SubWorkerList->item(row, 0))
        return;
    const int id = SubWorkerList->item(row, 0)->text().toInt();
    if (id <= 0)
        return;
    if (!m.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                  QStringLiteral("Вы действительно хотите <b>удалить субподрядчика?</b>")))
        return;
    // Deleted with the order's save; closing without saving keeps it.
    m.record.RemovedStages.append(id);
    // Listing again drops the row, lowers the total and passes it to the pricing by the same path
    // as any other change of the stages.
    LoadWorkerList();
}

}  // namespace kv
