/*
 * Shows service prices in an editable grid and stores them. LoadData fills the grid from the store
 * and puts the price as read beside the shown text, in the cell's user data; comparing the two
 * tells a typed price from an untouched one. Prices() turns the rows back into records carrying
 * both values, and OKBtnClick passes them to the store. The hidden columns carry the service and
 * price row IDs through this round trip. Open sets the type or tariff ID before LoadData, which
 * queries by them.
 */
#include "clients/windows/TarificationUnit.h"

#include "clients/windows/ServiceManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/WindowSize.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace kv {

namespace {

// The editor of a price cell: digits and one comma; a cell showing "0"
// opens empty, and a cell left empty shows "0".
class PriceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The pattern allows up to 13 digits, then a comma or a point with up to two more: "1500,5"
    // can be typed, while the last digit of "1,555" is refused. Both parts may be missing, so an
    // empty editor is valid too.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}([,.][0-9]{0,2})?")), e));
        return e;
    }
    // Just the exact text "0" opens empty; "0,50" is shown as it stands.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        static_cast<QLineEdit*>(editor)->setText(text == u"0" ? QString() : text);
    }
    // Writes the parsed amount in MoneyToStr's form, with zero for text that does not parse.
    // setData without a role leaves the price as read in Qt::UserRole untouched, so the edit can
    // still be detected.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        Money m;
        const QString text = static_cast<QLineEdit*>(editor)->text();
        model->setData(index, MoneyToStr(Money::parse(text, &m) ? m : Money()));
    }
};

// A missing cell or text that does not parse counts as zero.
Money cellMoney(const QTableWidget* grid, int row, int column)
{
    Money m;
    const QTableWidgetItem* item = grid->item(row, column);
    return item && Money::parse(item->text(), &m) ? m : Money();
}

// The price of a cell as it was read.
Money loadedMoney(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? Money::fromKopecks(item->data(Qt::UserRole).toLongLong()) : Money();
}

}  // namespace

TTarificationForm::TTarificationForm(AppContext& ctx) : TChildForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Дополнительные услуги"));
    auto* col = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("<b>Цены на дополнительные услуги</b>"), this);
    head->addWidget(title, 1);
    EditServicesBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), this);
    head->addWidget(EditServicesBtn);
    col->addLayout(head);

    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    const QString currency = ctx.caches().Currency.trimmed();
    const QString unit = currency.isEmpty() ? QString() : QStringLiteral(", ") + currency;
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Услуга"), QStringLiteral("Клиент") + unit,
                                     QStringLiteral("Исполнитель") + unit, QString()});
    // These columns hold IDs as text, which LoadData and Prices() read back; hiding them does not
    // affect Grid->item().
    Grid->setColumnHidden(ServiceColumn, true);
    Grid->setColumnHidden(RowColumn, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // The price columns at least as wide as their captions (a larger font).
    for (const int c : {ClientColumn, WorkerColumn})
        Grid->setColumnWidth(c, std::max(Grid->columnWidth(c), Grid->horizontalHeader()->sectionSizeHint(c)));
    Grid->setItemDelegateForColumn(ClientColumn, new PriceDelegate(Grid));
    Grid->setItemDelegateForColumn(WorkerColumn, new PriceDelegate(Grid));
    // CurrentChanged opens an editor as soon as a price cell becomes current, so one is often
    // still open when the save button is pressed; OKBtnClick allows for that.
    Grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::AnyKeyPressed);
    col->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    // Inside an MDI area the enclosing sub-window is closed, otherwise the form itself.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { SubWindow() ? SubWindow()->close() : close(); }));
    connect(EditServicesBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { TServiceManagerForm::Open(*host(), QStringLiteral("ServiceManagerForm")); }));
    // With this form as the context object the connection ends with the form, so a notice cannot
    // reach a destroyed window.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        if (c.table == u"Услуги")
            ui::RunGuarded([this] { LoadData(); });
    });
    ui::SetDesignedSize(this, {480, 400});
}

TTarificationForm* TTarificationForm::Open(TChildWindowHost& host, int typeId, int tariffId, const QString& title)
{
    return OpenChildWindow<TTarificationForm>(
        host,
        {.name = QStringLiteral("TarificationForm"),
         .buttonCaption = QStringLiteral("Дополнительные услуги: ") + title},
        {.prepare =
             [&](TTarificationForm& w) {
                 w.AutoType_ID = typeId;
                 w.Tarif_ID = tariffId;
                 w.CurTitle = title;
                 w.LoadData();
             },
         .load = [](TTarificationForm& w) { w.Grid->setFocus(); }});
}

// Works in two passes. The first notes, by service ID, the text of prices that differ from the
// value read, and an empty string for the others; the second rebuilds the rows from the store and
// puts the noted texts back. If 100 was read and 150 typed, the new row shows 150 again, while an
// untouched 100 gives way to whatever is stored now. On the first call the grid has no rows, so
// nothing is noted.
void TTarificationForm::LoadData()
{
    // Prices typed but not stored survive a new list of services; the
    // others show what is stored now.
    QHash<int, QPair<QString, QString>> typed;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        auto changed = [&](int column) {
            return cellMoney(Grid, r, column) != loadedMoney(Grid, r, column) ? Grid->item(r, column)->text() : QString();
        };
        typed.insert(Grid->item(r, ServiceColumn)->text().toInt(), {changed(ClientColumn), changed(WorkerColumn)});
    }

    const QList<ServicePrice> prices = m_store.Prices(AutoType_ID, Tarif_ID);
    Grid->setRowCount(0);
    Grid->setRowCount(int(prices.size()));
    for (int r = 0; r < prices.size(); ++r) {
        const ServicePrice& p = prices[r];
        // Without the editable flag no trigger opens an editor on these cells.
        auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            return item;
        };
        Grid->setItem(r, ServiceColumn, fixed(QString::number(p.ServiceID)));
        QTableWidgetItem* name = fixed(p.ServiceName);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setBackground(QColor(0xF0, 0xF0, 0xF0));
        Grid->setItem(r, NameColumn, name);
        // A service new to the list yields two empty strings here and so shows its stored prices.
        // Typed text of a service no longer listed is dropped.
        const QPair<QString, QString> kept = typed.value(p.ServiceID);
        const QString client = kept.first.isEmpty() ? MoneyToStr(p.Client) : kept.first;
        const QString worker = kept.second.isEmpty() ? MoneyToStr(p.Worker) : kept.second;
        for (const auto& [column, text, loaded] :
             {std::tuple<int, QString, Money>{ClientColumn, client, p.LoadedClient}, {WorkerColumn, worker, p.LoadedWorker}}) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The price as read: only a price changed since is stored.
            item->setData(Qt::UserRole, qlonglong(loaded.kopecks()));
            Grid->setItem(r, column, item);
        }
        Grid->setItem(r, RowColumn, fixed(QString::number(p.PriceRowID)));
    }
}

// Relies on LoadData having put an item into the ID and name columns of each row, as these are
// read without a null check.
QList<ServicePrice> TTarificationForm::Prices() const
{
    QList<ServicePrice> prices;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        ServicePrice p;
        p.ServiceID = Grid->item(r, ServiceColumn)->text().toInt();
        p.ServiceName = Grid->item(r, NameColumn)->text();
        p.Client = cellMoney(Grid, r, ClientColumn);
        p.Worker = cellMoney(Grid, r, WorkerColumn);
        p.PriceRowID = Grid->item(r, RowColumn)->text().toInt();
        p.LoadedClient = loadedMoney(Grid, r, ClientColumn);
        p.LoadedWorker = loadedMoney(Grid, r, WorkerColumn);
        prices.append(p);
    }
    return prices;
}

void TTarificationForm::OKBtnClick()
{
    // A price still in its editor counts.
    if (QWidget* editor = Grid->focusWidget(); editor && editor != Grid)
        Grid->setFocus();
    // Reads the grid, so it has to follow the focus change above, on which the delegate commits
    // the open editor. If saving throws, the lines below are not reached and the window stays open
    // with its prices.
    m_store.SavePrices(AutoType_ID, Tarif_ID, CurTitle, Prices());
    if (SubWindow())
        SubWindow()->close();
    else
        close();
}

void TTarificationForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("spetsialnye_tarify.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        SubWindow() ? SubWindow()->close() : close();
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
