/*
 * Shows the order's additional services in a grid and passes the user's ticks and quantities to
 * the order's model. LoadService rebuilds the rows from the record; cellChanged hands an edit to
 * the model and queues another LoadService, so prices, costs and totals are read again rather than
 * patched in place. Grid rows follow the order of record.Services, with one totals row after them.
 * While m_filling is above zero, itemChanged comes from the code's own writes and is ignored.
 */
#include "order/windows/OrderServicesPage.h"

#include "clients/windows/ServiceManagerUnit.h"
#include "order/OrderPricing.h"
#include "order/windows/OrderUnit.h"
#include "shell/AppContext.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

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

const QColor kGrey(0xF4, 0xF4, 0xF4);

// The quantity editor: digits, the decimal comma, the minus; an empty
// quantity is 0.
class QuantityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pattern limits which characters can be typed, not their arrangement; the text becomes a
    // number only later, in cellChanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), e));
        ui::LimitToFormat(e, 12);
        return e;
    }
    // Writing through the model raises itemChanged, and this is how a typed quantity reaches
    // cellChanged.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        model->setData(i, text.isEmpty() ? QStringLiteral("0") : text);
    }
};

// The flags are set from scratch, so a cell can be selected but neither edited nor ticked unless
// the caller adds that through extra.
QTableWidgetItem* serviceCell(const QString& text, Qt::ItemFlags extra = {})
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | extra);
    return item;
}

// Up to 10 significant digits without trailing zeros: 2.5 gives "2,5" and 0 gives exactly "0", the
// text cellClicked compares with.
QString serviceQuantityText(double q)
{
    return QString::number(q, 'g', 10).replace(u'.', u',');
}

}  // namespace

OrderServicesPage::OrderServicesPage(TOrderForm& w) : QObject(&w), m_w(w)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ServicePage"));
    ServiceGrid = new QTableWidget(0, 9, m_page);
    ServiceGrid->setObjectName(QStringLiteral("ServiceGrid"));
    ServiceGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование услуги"), QStringLiteral("Ставка"),
                                            QStringLiteral("Кол-во"), QStringLiteral("Цена Клт"), QStringLiteral("Цена Исп"),
                                            QStringLiteral("Услуги Клт"), QStringLiteral("Услуги Исп"), QString()});
    // The service id and the stored row id are kept out of sight. The click and change handlers
    // find the record entry by row number, not by these ids.
    ServiceGrid->setColumnHidden(ColId, true);
    ServiceGrid->setColumnHidden(ColRowId, true);
    ServiceGrid->verticalHeader()->hide();
    ServiceGrid->verticalHeader()->setDefaultSectionSize(21);
    QHeaderView* h = ServiceGrid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionResizeMode(ColName, QHeaderView::Stretch);
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    ServiceGrid->setColumnWidth(ColFix, 60);
    ServiceGrid->setColumnWidth(ColCount, 60);
    for (int c : {ColClientPrice, ColWorkerPrice, ColClientCost, ColWorkerCost})
        ServiceGrid->setColumnWidth(c, 120);
    ServiceGrid->setItemDelegateForColumn(ColCount, new QuantityDelegate(ServiceGrid));
    // The triggers apply to the whole grid, but only cells flagged editable open an editor, which
    // LoadService grants to the quantity column alone.
    ServiceGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    ServiceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ServiceGrid, &QTableWidget::itemChanged, this, &OrderServicesPage::cellChanged);
    connect(ServiceGrid, &QTableWidget::cellClicked, this, ui::Guard(this, &OrderServicesPage::cellClicked));
    TarificationServiceBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), m_page);
    TarificationServiceBtn->setObjectName(QStringLiteral("TarificationServiceBtn"));
    TarificationServiceBtn->setToolTip(QStringLiteral("Дополнительные услуги"));
    // The catalogue reports its changes in the window's slot 46.
    connect(TarificationServiceBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        if (m_w.host())
            TServiceManagerForm::Open(*m_w.host(), QStringLiteral("ServiceManagerForm"), m_w.Ref(), 46);
    }));
    auto* v = new QVBoxLayout(m_page);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Дополнительные услуги:"), m_page));
    head->addStretch(1);
    head->addWidget(TarificationServiceBtn);
    v->addLayout(head);
    v->addWidget(ServiceGrid, 1);
}

// Both the window's view mode and the rule stored under the grid's name must allow editing. The
// handlers ask again on each click or change instead of relying on the flags set at the last fill.
bool OrderServicesPage::editable() const
{
    const OrderWindowModel& m = m_w.Model();
    return !m.viewOnly() && m.rules.editable(QStringLiteral("ServiceGrid"));
}

// False for the totals row as well: with 3 services, rows 0 to 2 pass and row 3, the totals, does
// not.
bool OrderServicesPage::serviceRow(int row) const
{
    return row >= 0 && row < m_w.Model().record.Services.size();
}

void OrderServicesPage::LoadService()
{
    // Every way out of this method has to bring the counter back down, the early return included;
    // otherwise cellChanged would go on ignoring the user's edits.
    ++m_filling;
    const OrderWindowModel& m = m_w.Model();
    const OrderRecord& r = m.record;
    ServiceGrid->clearSpans();
    ServiceGrid->setRowCount(0);
    // Set before the early return, so the link to the catalogue is there even when the order's
    // service list is empty.
    TarificationServiceBtn->setVisible(r.ServicesShown && editable());
    if (!r.ServicesShown || r.Services.isEmpty()) {
        --m_filling;
        return;
    }
    const bool canEdit = editable();
    QFont bold = ServiceGrid->font();
    bold.setBold(true);
    Money client, worker;
    for (int n = 0; n < r.Services.size(); ++n) {
        const OrderServiceRow& s = r.Services[n];
        ServiceGrid->insertRow(n);
        ServiceGrid->setItem(n, ColId, serviceCell(QString::number(s.serviceId)));
        auto* name = serviceCell(s.serviceName);
        name->setFont(bold);
        ServiceGrid->setItem(n, ColName, name);
        // The check state is set in either case, so a read-only order still shows the box, but the
        // user can toggle it only with the checkable flag.
        auto* fix = serviceCell(QString(), canEdit ? Qt::ItemIsUserCheckable : Qt::ItemFlags());
        fix->setCheckState(s.fixPrice ? Qt::Checked : Qt::Unchecked);
        ServiceGrid->setItem(n, ColFix, fix);
        ServiceGrid->setItem(n, ColCount, serviceCell(serviceQuantityText(s.count), canEdit ? Qt::ItemIsEditable : Qt::ItemFlags()));
        // A price of zero is replaced for display by cost divided by quantity: a cost of 900 for a
        // quantity of 3 shows 300. The quantity is tested first to avoid dividing by zero, and the
        // record keeps its own price because these are local copies.
        Money clientPrice = s.clientPrice, workerPrice = s.workerPrice;
        if (s.count != 0 && clientPrice == Money())
            clientPrice = Money::fromDouble(s.client.toDouble() / s.count);
        if (s.count != 0 && workerPrice == Money())
            workerPrice = Money::fromDouble(s.worker.toDouble() / s.count);
        ServiceGrid->setItem(n, ColClientPrice, serviceCell(MoneyToStr(clientPrice)));
        ServiceGrid->setItem(n, ColWorkerPrice, serviceCell(MoneyToStr(workerPrice)));
        ServiceGrid->setItem(n, ColClientCost, serviceCell(MoneyToStr(s.client)));
        ServiceGrid->setItem(n, ColWorkerCost, serviceCell(MoneyToStr(s.worker)));
        ServiceGrid->setItem(n, ColRowId, serviceCell(s.rowId > 0 ? QString::number(s.rowId) : QString()));
        // Relies on the enum order: the columns from ColCount to ColWorkerCost must stay next to
        // each other.
        for (int c = ColCount; c <= ColWorkerCost; ++c)
            ServiceGrid->item(n, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (int c : {ColClientPrice, ColWorkerPrice})
            ServiceGrid->item(n, c)->setBackground(kGrey);
        client += s.client;
        worker += s.worker;
    }
    const bool hideZeros = m.pricing.settings.EnableOrderHideZeros;
    // The totals row gets the index just past the last service, which is what makes serviceRow
    // reject it.
    const int t = ServiceGrid->rowCount();
    ServiceGrid->insertRow(t);
    // Every column gets an item, the hidden ones too, so the item(t, ...) calls below never meet a
    // null pointer.
    for (int c = 0; c < ServiceGrid->columnCount(); ++c) {
        auto* item = serviceCell(QString());
        item->setBackground(kGrey);
        item->setFont(bold);
        ServiceGrid->setItem(t, c, item);
    }
    QFont underlined = bold;
    underlined.setUnderline(true);
    ServiceGrid->item(t, ColName)->setText(QStringLiteral("ИТОГО"));
    ServiceGrid->item(t, ColName)->setFont(underlined);
    // Covers the columns from the name up to the one before the client's cost: 6 - 1 = 5 columns,
    // numbers 1 to 5.
    ServiceGrid->setSpan(t, ColName, 1, ColClientCost - ColName);
    // Only the totals go through CutKopecks; the costs of the single services above are shown
    // without it.
    ServiceGrid->item(t, ColClientCost)->setText(MoneyToStr(CutKopecks(client, hideZeros)));
    ServiceGrid->item(t, ColWorkerCost)->setText(MoneyToStr(CutKopecks(worker, hideZeros)));
    for (int c : {ColClientCost, ColWorkerCost})
        ServiceGrid->item(t, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    --m_filling;
}

void OrderServicesPage::cellClicked(int row, int column)
{
    // A click on "Ставка" of a service not taken opens its quantity.
    if (column != ColFix || !serviceRow(row) || !editable())
        return;
    QTableWidgetItem* count = ServiceGrid->item(row, ColCount);
    if (!count || count->text() != u"0")
        return;
    {
        // The cell is blanked so that the editor opens empty. Without the counter, cellChanged
        // would take the blank text for an entry by the user.
        ++m_filling;
        count->setText(QString());
        --m_filling;
    }
    ServiceGrid->setCurrentItem(count);
    ServiceGrid->editItem(count);
}

void OrderServicesPage::cellChanged(QTableWidgetItem* item)
{
    if (m_filling > 0 || !item || !serviceRow(item->row()))
        return;
    OrderWindowModel& m = m_w.Model();
    // An edit that arrives when the order may not be changed is not recorded; the reload puts the
    // record's values back into the grid.
    if (!editable()) {
        // Queued because LoadService deletes the grid's items, including the one whose change is
        // being handled; it has to run after this handler has returned.
        QMetaObject::invokeMethod(this, &OrderServicesPage::LoadService, Qt::QueuedConnection);
        return;
    }
    const int n = item->row();
    switch (item->column()) {
    case ColFix:
        m.ServiceTicked(n, item->checkState() == Qt::Checked);
        break;
    case ColCount: {
        const double count = ParseQuantity(item->text());
        // An unchanged quantity only has its text tidied: with 2.5 in the record, an entry read as
        // 2.5 is rewritten as "2,5". The model is not called and no reload follows.
        if (count == m.record.Services[n].count) {
            ++m_filling;
            item->setText(serviceQuantityText(count));
            --m_filling;
            return;
        }
        m.ServiceCountTyped(n, count);
        break;
    }
    default:
        return;
    }
    // The model is already up to date when the form is told about the money below, while the grid
    // catches up once control returns to the event loop.
    QMetaObject::invokeMethod(this, &OrderServicesPage::LoadService, Qt::QueuedConnection);
    m_w.PageMoneyChanged();
}

// The staff page calls this when a member's service is withdrawn. The reload can run at once here,
// as no item of this grid is in the middle of reporting a change.
void OrderServicesPage::CleanService(const QString& title)
{
    m_w.Model().CleanService(title);
    LoadService();
    m_w.PageMoneyChanged();
}

}  // namespace kv
