/*
 * Fills and keeps the order's expense grid: a row for each active expense kind plus a totals row,
 * with edits written straight into the order's record. LoadExpenPos reads the kinds and rebuilds
 * the rows, cellChanged carries an edit back to the record, and showTotals adds the record up
 * again. Grid rows and m_kinds share one index, so a row number below m_kinds.size() is a kind and
 * the row after them holds the totals. While m_filling is above zero, changes to cells come from
 * the code and are not taken for the user's edits.
 */
#include "order/windows/OrderExpensesPage.h"

#include "finance/windows/ExpensesManagerUnit.h"
#include "order/windows/OrderUnit.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kExpenseTotal = QStringLiteral("ИТОГО");

// The editors of the grid: amounts take digits, one comma (or point) and a
// minus; a comment is limited to what its column holds. An amount that reads
// "0" starts empty, so that typing replaces it.
class ExpenseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The view's parent widget owns the editor and the editor owns its validator, so neither
        // needs deleting here.
        auto* e = new QLineEdit(parent);
        if (i.column() == OrderExpensesPage::ColComment) {
            ui::LimitToColumn(e, QStringLiteral("Расходные"), QStringLiteral("Comment"));
        } else {
            // "-1 500,25" passes, while a third digit after the separator is refused. Every part
            // is optional, so an empty text or a lone "-" passes too, and cellChanged still has to
            // parse what arrives.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9 ]{0,15}([,.][0-9]{0,2})?")), e));
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        Q_UNUSED(o);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& i) const override
    {
        // The cast holds because createEditor makes a QLineEdit for every column.
        auto* e = static_cast<QLineEdit*>(editor);
        const QString text = i.data().toString();
        e->setText(i.column() != OrderExpensesPage::ColComment && text == u"0" ? QString() : text);
    }
};

// A new table item is editable by default; setting the flags without ItemIsEditable makes the cell
// read-only but still selectable.
QTableWidgetItem* expenseCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// Builds the widgets and their connections only; the grid has no rows until LoadExpenPos runs. The
// page widget gets no parent here, while this object belongs to the order window.
OrderExpensesPage::OrderExpensesPage(TOrderForm& w) : QObject(&w), m_w(w)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ExpensesPage"));
    Grid = new QTableWidget(0, 9, m_page);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование расхода"), QStringLiteral("Комментарий"),
                                     QStringLiteral("Счет"), QStringLiteral("Расходы Клт"), QStringLiteral("Расходы Исп"),
                                     QString(), QString(), QString()});
    // These columns carry values of the kind and of the stored row, not meant for the user to see.
    for (int c : {ColId, ColMode, ColRowId, ColTaxless})
        Grid->setColumnHidden(c, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(21);
    QHeaderView* h = Grid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionResizeMode(ColComment, QHeaderView::Stretch);
    Grid->setColumnWidth(ColName, 300);
    Grid->setColumnWidth(ColInvoice, 40);
    Grid->setColumnWidth(ColClient, 120);
    Grid->setColumnWidth(ColWorker, 120);
    Grid->setItemDelegate(new ExpenseDelegate(Grid));
    Grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* v = new QVBoxLayout(m_page);
    ExpenPDLogBtn = new ui::TLinkLabel(QStringLiteral("Журнал ПД"), m_page);
    ExpenPDLogBtn->setObjectName(QStringLiteral("ExpenPDLogBtn"));
    connect(ExpenPDLogBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { m_w.SubFirmPDLogFastBtnClick(); }));
    ExpenseManagerBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), m_page);
    ExpenseManagerBtn->setObjectName(QStringLiteral("ExpenseManagerBtn"));
    ExpenseManagerBtn->setToolTip(QStringLiteral("Виды расходов"));
    connect(ExpenseManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        if (m_w.host()) {
            m_w.Model().ctx().CheckConnection();
            TExpensesManagerForm::Open(*m_w.host(), ExpenseSort::Order);
        }
    }));
    ExpenseManagerBtn->setVisible(w.ctx().rights().ACCESS_EDITOR_EXPEN);
    // Kinds added, changed or archived in their catalogue show at once.
    connect(&w.ctx().notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // The model learns of the new kinds before the grid is rebuilt from them.
        if (c.table == QStringLiteral("Расходы")) {
            m_w.Model().ExpenseKindsChanged();
            LoadExpenPos();
        }
    });
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(ExpenPDLogBtn);
    links->addWidget(ExpenseManagerBtn);
    v->addLayout(links);
    v->addWidget(Grid);
    ExpenPDBtn = new ui::TLinkLabel(QStringLiteral("Счет по расходу"), m_page);
    ExpenPDBtn->setObjectName(QStringLiteral("ExpenPDBtn"));
    ExpenPDBtn->setToolTip(QStringLiteral("Сформировать отдельные платежные документы на оплату расхода по заказу"));
    // Index 0 is the stretch, 1 the log link and 2 the catalogue link, so inserting at 2 puts this
    // link between the two.
    links->insertWidget(2, ExpenPDBtn);
    connect(ExpenPDBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ExpenPDBtnClick(); }));
    connect(Grid, &QTableWidget::itemChanged, this, &OrderExpensesPage::cellChanged);
    // A click opens the editor of the cell at once.
    connect(Grid, &QTableWidget::cellClicked, this, ui::Guard([this](int row, int column) {
        // The invoice column is a check box and needs no editor. The row test leaves out the
        // totals row, and the flag test the read-only name. The rights are asked again because
        // they may differ from those the row was filled with.
        if (column != ColInvoice && editable() && row < m_kinds.size() && Grid->item(row, column) &&
            (Grid->item(row, column)->flags() & Qt::ItemIsEditable))
            Grid->editItem(Grid->item(row, column));
    }));
}

// Two rules must agree besides the window not being view-only: the grid itself must be editable
// and the order's sum field enabled.
bool OrderExpensesPage::editable() const
{
    const OrderWindowModel& m = m_w.Model();
    return !m.viewOnly() && m.rules.editable(QStringLiteral("Grid")) && m.rules.enabled(QStringLiteral("Summ"));
}

QString OrderExpensesPage::amountText(Money m) const
{
    // Zero is exactly "0", the text that ExpenseDelegate looks for to open an empty editor.
    if (m == Money())
        return QStringLiteral("0");
    const Money shown = CutKopecks(m, m_w.Model().settings.EnableOrderHideZeros);
    QString text = shown.toDecimalString();
    // Whole amounts lose their decimals: "1500.00" becomes "1500", while "12.50" keeps both digits
    // and becomes "12,50".
    if (text.endsWith(QStringLiteral(".00")))
        text.chop(3);
    return text.replace(u'.', u',');
}

// Gives the grid row as well, since both follow the order of m_kinds; -1 means the kind is not
// listed.
int OrderExpensesPage::rowOfKind(int kindId) const
{
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i].kindId == kindId)
            return i;
    return -1;
}

// Discards all rows and builds them anew from the database's kinds and the record's amounts, so
// pointers to the grid's items do not outlive a call.
void OrderExpensesPage::LoadExpenPos()
{
    ++m_filling;
    OrderWindowModel& m = m_w.Model();
    m_kinds = ActiveExpenseKinds(m.ctx().db());
    const bool canEdit = editable();
    const Qt::ItemFlags editFlags = canEdit ? Qt::ItemIsEditable : Qt::ItemFlags();
    Grid->clearSpans();
    Grid->setRowCount(0);
    for (const ExpenseKindRow& k : m_kinds) {
        // A kind without a row in the record shows blank and zero values, and nothing is added to
        // the record for it. If several rows had the same kind, the last would be shown.
        OrderExpenseRow row;
        for (const OrderExpenseRow& r : m.record.Expenses)
            if (r.kindId == k.kindId)
                row = r;
        const int n = Grid->rowCount();
        Grid->insertRow(n);
        Grid->setItem(n, ColId, expenseCell(QString::number(k.kindId)));
        auto* name = expenseCell(k.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        Grid->setItem(n, ColName, name);
        auto* comment = new QTableWidgetItem(row.comment);
        comment->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | editFlags);
        Grid->setItem(n, ColComment, comment);
        auto* invoice = new QTableWidgetItem;
        invoice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (canEdit ? Qt::ItemIsUserCheckable : Qt::ItemFlags()));
        invoice->setCheckState(row.inInvoice ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(n, ColInvoice, invoice);
        for (int c : {ColClient, ColWorker}) {
            auto* a = new QTableWidgetItem(amountText(c == ColClient ? row.client : row.worker));
            a->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | editFlags);
            a->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(n, c, a);
        }
        Grid->setItem(n, ColMode, expenseCell(QString::number(k.mode)));
        Grid->setItem(n, ColRowId, expenseCell(row.rowId > 0 ? QString::number(row.rowId) : QString()));
        Grid->setItem(n, ColTaxless, expenseCell(k.taxless ? QStringLiteral("1") : QStringLiteral("0")));
    }
    if (!m_kinds.isEmpty()) {
        const int n = Grid->rowCount();
        Grid->insertRow(n);
        for (int c = 0; c < Grid->columnCount(); ++c)
            Grid->setItem(n, c, expenseCell(c == ColName ? kExpenseTotal : QString()));
        QFont f = Grid->item(n, ColName)->font();
        f.setBold(true);
        f.setUnderline(true);
        Grid->item(n, ColName)->setFont(f);
        // The label covers the name and the two columns after it, leaving the amount columns free
        // for the sums.
        Grid->setSpan(n, ColName, 1, 3);
        for (int c : {ColClient, ColWorker})
            Grid->item(n, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    showTotals();
    ExpenPDBtn->setVisible(!m_kinds.isEmpty() && bool(FindOrderDocumentOpeners(m_w.host()).expenseDocuments));
    --m_filling;
}

// Sums the record rather than the cell texts, so what amountText leaves out of the display still
// counts. Expects the totals row to be the last one in the grid, which LoadExpenPos ensures
// whenever there are kinds.
void OrderExpensesPage::showTotals()
{
    if (m_kinds.isEmpty())
        return;
    Money client, worker;
    // Expenses of a kind that is no longer listed stay in the record but are left out, so the
    // totals match the visible rows.
    for (const OrderExpenseRow& r : m_w.Model().record.Expenses)
        if (rowOfKind(r.kindId) >= 0) {
            client = client + r.client;
            worker = worker + r.worker;
        }
    const int n = Grid->rowCount() - 1;
    // A counter rather than a flag, because LoadExpenPos calls this during its own filling and
    // must still be guarded afterwards.
    ++m_filling;
    QFont bold = Grid->item(n, ColClient)->font();
    bold.setBold(true);
    Grid->item(n, ColClient)->setText(amountText(client));
    Grid->item(n, ColWorker)->setText(amountText(worker));
    Grid->item(n, ColClient)->setFont(bold);
    Grid->item(n, ColWorker)->setFont(bold);
    --m_filling;
}

void OrderExpensesPage::cellChanged(QTableWidgetItem* item)
{
    if (m_filling > 0 || !item)
        return;
    const int row = item->row();
    // Also drops the totals row: with 4 kinds it is row 4, which has no entry in m_kinds.
    if (row < 0 || row >= m_kinds.size())
        return;
    OrderWindowModel& m = m_w.Model();
    // The reload is queued because it deletes the grid's items, among them the one whose change is
    // being handled.
    if (!editable()) {
        // Not the user's to change: the grid shows the record again once
        // this change has run its course.
        QMetaObject::invokeMethod(this, &OrderExpensesPage::LoadExpenPos, Qt::QueuedConnection);
        return;
    }
    // The reference leads into the record, so the assignments below change the order itself.
    OrderExpenseRow& e = ExpenseRowOf(m.record.Expenses, m_kinds[row]);
    const int column = item->column();
    // A comment or an invoice mark does not alter the sums, so both return before the
    // recalculation.
    if (column == ColComment) {
        e.comment = db::LeftText(item->text(), 255);
        return;
    }
    if (column == ColInvoice) {
        e.inInvoice = item->checkState() == Qt::Checked;
        return;
    }
    if (column != ColClient && column != ColWorker)
        return;
    // Stays zero when the cell was emptied, so clearing an amount sets it to 0.
    Money value;
    const QString text = item->text().trimmed();
    if (!text.isEmpty() && !Money::parse(text, &value)) {
        m.messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                     QStringLiteral("Сумма расхода указана <b>неверно</b>."));
        // Falls back to the amount in the record; the code below then puts its text back into the
        // cell in place of the wrong one.
        value = column == ColClient ? e.client : e.worker;
    }
    (column == ColClient ? e.client : e.worker) = value;
    // Rewrites the typed text in the grid's own format. Without the guard, setText would bring
    // cellChanged back for the cell it is handling.
    ++m_filling;
    item->setText(amountText(value));
    --m_filling;
    // The record already holds the new amount here; the model hears of it first, then the totals
    // row, and the window last.
    m.ExpensesChanged();
    showTotals();
    m_w.PageMoneyChanged();
}

}  // namespace kv
