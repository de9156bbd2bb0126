/*
 * Spreads one payment of a client, performer or dispatcher over that party's orders. The tabs
 * collect a PieceSetChoice; a change of party, firm, driver or cashless filter runs LoadOrderList,
 * which refills the balance and the order grid, and UpdateMustSumm then adds up the debts of the
 * ticked rows. OKBtnClick stores an edited balance first, passes the ticked orders to
 * m_set.Distribute, shows the report, sends the notification and closes. While code fills the
 * controls, m_loading is true, so their signals start no reload or recount.
 */
#include "order/windows/PieceSetUnit.h"

#include "platform/ini/IniFile.h"
#include "platform/sys/Plural.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "shell/windows/FirmBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TPieceSetForm::TPieceSetForm(AppContext& ctx, PieceSide side) : TChildForm(ctx), m_set(ctx, side)
{
    setWindowTitle(m_set.Caption());
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), FirmSheet);
        f->addRow(QStringLiteral("Организация:"), Firm);
        f->addRow(QString(), AllFirms);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));

    ClientSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ClientSheet);
        ClientGrid = new ui::TSearchGrid(ClientSheet);
        const bool disp = side == PieceSide::Disp;
        ClientGrid->setCaption(side == PieceSide::Client ? QStringLiteral("Выберите клиента:")
                               : disp                    ? QStringLiteral("Выберите диспетчера:")
                                                         : QStringLiteral("Выберите исполнителя:"),
                               false);
        ClientGrid->SearchEdit->setPlaceholderText(disp ? QStringLiteral(" Найти") : QStringLiteral(" Найти по ИНН или наименованию"));
        l->addWidget(ClientGrid);
    }
    Pager->addTab(ClientSheet, side == PieceSide::Client ? QStringLiteral("Клиент >")
                               : side == PieceSide::Disp ? QStringLiteral("Диспетчер >")
                                                         : QStringLiteral("Исполнитель >"));
    // Only the performer's side shows the driver's page; the others keep it
    // hidden (and owned) for the code that asks its controls.
    DriverSheet = new QWidget(this);
    {
        auto* l = new QVBoxLayout(DriverSheet);
        UseDriver = new QCheckBox(QStringLiteral("Указать водителя"), DriverSheet);
        Driver = new QComboBox(DriverSheet);
        Driver->hide();
        l->addWidget(UseDriver);
        l->addWidget(Driver);
        l->addStretch();
    }
    if (side == PieceSide::Worker)
        Pager->addTab(DriverSheet, QStringLiteral("Водитель >"));
    else
        DriverSheet->hide();

    SummSheet = new QWidget;
    {
        auto* f = new QFormLayout(SummSheet);
        NewMoney = new ui::TMoneyEdit(SummSheet);
        HasSumm = new ui::TMoneyEdit(SummSheet);
        HasSumm->setReadOnly(true);
        EditBtn = new ui::TLinkLabel(QStringLiteral("Изменить"), SummSheet);
        SaveBtn = new ui::TLinkLabel(QStringLiteral("Сохранить"), SummSheet);
        SaveBtn->hide();
        auto* balance = new QHBoxLayout;
        balance->addWidget(HasSumm, 1);
        balance->addWidget(EditBtn);
        balance->addWidget(SaveBtn);
        MustSumm = new ui::TMoneyEdit(SummSheet);
        MustSumm->setEnabled(false);
        CopyMustBtn = new ui::TLinkLabel(QStringLiteral("Весь долг"), SummSheet);
        auto* must = new QHBoxLayout;
        must->addWidget(MustSumm, 1);
        must->addWidget(CopyMustBtn);
        PayDate = new QDateEdit(SummSheet);
        PayDate->setCalendarPopup(true);
        PayDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        PayDate->setDate(ctx.clock().now().date());
        PaymentOrder = new QLineEdit(SummSheet);
        // The payment order number is limited to the width of its column, and performers' payments
        // are kept in a different table from the others.
        ui::LimitToColumn(PaymentOrder, side == PieceSide::Worker ? QStringLiteral("ИспПлатежи") : QStringLiteral("Платежи"),
                          QStringLiteral("PaymentOrder"));
        OnlyCashless = new QCheckBox(QStringLiteral("Только безналичные заказы"), SummSheet);
        f->addRow(QStringLiteral("Оплачено:"), NewMoney);
        f->addRow(QStringLiteral("Остаток на счету:"), balance);
        f->addRow(QStringLiteral("Долг:"), must);
        f->addRow(QStringLiteral("Дата оплаты:"), PayDate);
        // The field exists for every side because OKBtnClick reads its text; for dispatchers it is
        // merely hidden.
        if (side != PieceSide::Disp)
            f->addRow(QStringLiteral("Платежное поручение:"), PaymentOrder);
        else
            PaymentOrder->hide();
        // Likewise kept when hidden, since choice() reads it for every side.
        if (m_set.HasCashless())
            f->addRow(QString(), OnlyCashless);
        else
            OnlyCashless->hide();
    }
    Pager->addTab(SummSheet, QStringLiteral("Сумма >"));

    OrderSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(OrderSheet);
        l->addWidget(new QLabel(QStringLiteral("Применить для заказов:"), OrderSheet));
        // Column 0 holds the order id, 1 the tick, 2 the HTML description and 3 the debt. The
        // hidden columns 0 and 3 are read back when the payment is made and when the debts are
        // summed.
        Grid = new QTableWidget(0, 4, OrderSheet);
        Grid->setColumnHidden(0, true);
        Grid->setColumnHidden(3, true);
        Grid->horizontalHeader()->hide();
        Grid->verticalHeader()->hide();
        Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        Grid->setColumnWidth(1, 40);
        Grid->horizontalHeader()->setStretchLastSection(true);
        Grid->setItemDelegateForColumn(2, new ui::THtmlDelegate(Grid));
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setWordWrap(true);
        l->addWidget(Grid, 1);
        SelectAll = new QCheckBox(QStringLiteral("Отметить все"), OrderSheet);
        SelectAll->setChecked(true);
        l->addWidget(SelectAll);
    }
    Pager->addTab(OrderSheet, QStringLiteral("Заказы >"));

    auto* counts = new QHBoxLayout;
    OrderCountLabel = new QLabel(this);
    TotalLabel = new QLabel(this);
    QFont bold = TotalLabel->font();
    bold.setBold(true);
    TotalLabel->setFont(bold);
    counts->addWidget(OrderCountLabel);
    counts->addStretch();
    counts->addWidget(TotalLabel);
    root->addLayout(counts);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Провести оплату"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    // An empty section name means the cashless filter is not remembered for this side; OKBtnClick
    // makes the same test before writing it.
    if (!m_set.IniSection().isEmpty()) {
        const IniFile ini(ctx.env().WorkDir + kPropertiesFile);
        OnlyCashless->setChecked(ini.readBool(m_set.IniSection(), QStringLiteral("OnlyCashless"), false));
    }

    // The common answer to every filter change. It does nothing while m_loading is set, so filling
    // a combo box from code does not query the orders again.
    auto reload = [this] {
        if (!m_loading)
            ui::RunGuarded([this] { LoadOrderList(); });
    };
    connect(Firm, &QComboBox::currentIndexChanged, this, reload);
    // clicked comes from the user only, not from setChecked, so this box needs no m_loading check
    // of its own. The firm list is disabled but keeps its selection.
    connect(AllFirms, &QCheckBox::clicked, this, ui::Guard([this, reload] {
        Firm->setEnabled(!AllFirms->isChecked());
        reload();
    }));
    // Drivers belong to the previous party's orders, so the list and its filter are emptied before
    // the new orders are read. Otherwise choice() could still name a driver of someone else.
    connect(ClientGrid->Grid, &QTableWidget::itemSelectionChanged, this, [this, reload] {
        if (m_loading)
            return;
        // Clearing Driver changes its current index, which would start a reload in the middle of
        // the reset; one reload follows when everything is in place.
        m_loading = true;
        Driver->clear();
        UseDriver->setChecked(false);
        Driver->hide();
        m_loading = false;
        reload();
    });
    connect(UseDriver, &QCheckBox::clicked, this, ui::Guard([this, reload] {
        Driver->setVisible(UseDriver->isChecked());
        reload();
    }));
    connect(Driver, &QComboBox::currentIndexChanged, this, reload);
    connect(OnlyCashless, &QCheckBox::clicked, this, reload);
    // Column 1 is the tick, the only cell a user can change; changes made by code are held back by
    // m_loading.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_loading && item->column() == 1)
            UpdateMustSumm();
    });
    connect(SelectAll, &QCheckBox::clicked, this, ui::Guard([this] {
        // Each setCheckState would otherwise recount all rows. With the flag set, 200 orders cost
        // one recount at the end instead of up to 200.
        m_loading = true;
        for (int r = 0; r < Grid->rowCount(); ++r)
            Grid->item(r, 1)->setCheckState(SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked);
        m_loading = false;
        UpdateMustSumm();
    }));
    connect(CopyMustBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { NewMoney->setValue(MustSumm->value()); }));
    connect(EditBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(SaveBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SaveBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == SummSheet)
            NewMoney->setFocus();
    });
}

PieceSetChoice TPieceSetForm::choice() const
{
    PieceSetChoice c;
    c.counterparty = ClientGrid->currentId();
    c.firmId = Firm->currentData().toInt();
    c.allFirms = AllFirms->isChecked();
    c.onlyCashless = OnlyCashless->isChecked();
    // The driver stays empty unless the box is ticked, even when the hidden combo box has a
    // current entry.
    if (UseDriver->isChecked())
        c.driver = Driver->currentText();
    return c;
}

void TPieceSetForm::LoadData()
{
    // Filling the grid and the firm list can change their selection. Those signals are ignored
    // here, so the caller runs LoadOrderList afterwards, as Open does.
    m_loading = true;
    QList<catalogue::Row> rows;
    for (const PieceCounterparty& p : m_set.Counterparties()) {
        catalogue::Row r;
        r.id = p.id;
        r.text = p.name;
        r.find = p.inn;
        rows << r;
    }
    ClientGrid->setRows(rows);
    FillOwnFirms(ctx(), Firm);
    m_loading = false;
}

void TPieceSetForm::LoadOrderList()
{
    const PieceSetChoice c = choice();
    // Id 0 means no party is selected; the grid, balance and totals are then left as they are.
    if (c.counterparty == 0)
        return;
    ctx().CheckConnection();
    HasSumm->setValue(m_set.Balance(c.counterparty));
    const QList<PieceOrder> orders = m_set.Orders(c);
    // Set before the rows are built, because setting an item emits itemChanged. For the tick in
    // column 1 that would run UpdateMustSumm while the debt cell of the same row does not exist
    // yet.
    m_loading = true;
    Grid->setRowCount(0);
    Grid->setRowCount(int(orders.size()));
    for (int r = 0; r < orders.size(); ++r) {
        const PieceOrder& o = orders[r];
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(o.id)));
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Checked);
        Grid->setItem(r, 1, box);
        Grid->setItem(r, 2, new QTableWidgetItem(o.html));
        auto* debt = new QTableWidgetItem;
        // The debt is kept as a Money value rather than as text, so summing needs no parsing.
        debt->setData(Qt::UserRole, QVariant::fromValue(o.debt()));
        Grid->setItem(r, 3, debt);
        // Drivers are gathered from the orders themselves, each name once. Names are only added
        // here, so a reload narrowed to one driver keeps the others on offer; the list is emptied
        // when the party changes. The first name added also changes the current index, which
        // m_loading keeps from starting another reload.
        if (Side() == PieceSide::Worker && !o.driver.isEmpty() && Driver->findText(o.driver) < 0)
            Driver->addItem(o.driver);
    }
    Grid->resizeRowsToContents();
    m_loading = false;
    // The count label must be settled before UpdateMustSumm, which takes an empty one to mean
    // there are no orders and then leaves the total blank.
    if (orders.isEmpty()) {
        OrderCountLabel->clear();
        TotalLabel->clear();
    } else {
        OrderCountLabel->setText(CountWithWord(orders.size(), QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов")));
    }
    UpdateMustSumm();
}

void TPieceSetForm::UpdateMustSumm()
{
    Money must;
    // Only ticked rows count: with debts of 1000, 500 and 250 and the second unticked, the sum is
    // 1250. An empty grid gives the default Money.
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (Grid->item(r, 1)->checkState() == Qt::Checked)
            must += Grid->item(r, 3)->data(Qt::UserRole).value<Money>();
    }
    MustSumm->setValue(must);
    if (!OrderCountLabel->text().isEmpty())
        TotalLabel->setText(MoneyToStr(must) + ctx().caches().Currency);
}

bool TPieceSetForm::OKBtnClick()
{
    const PieceSetChoice c = choice();
    if (c.counterparty == 0)
        return false;
    // A balance typed and not saved yet is what the payment adds to: it is
    // stored first, as "Сохранить" stores it.
    if (!HasSumm->isReadOnly() && !SaveBtnClick())
        return false;
    QList<int> ticked;
    // An empty list is passed on as it is; whether any order was ticked is not checked here.
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (Grid->item(r, 1)->checkState() == Qt::Checked)
            ticked << Grid->item(r, 0)->text().toInt();
    }
    std::optional<PieceSetResult> result;
    const bool ran = ui::RunGuarded(
        [&] { result = m_set.Distribute(c, ticked, NewMoney->value(), PayDate->date(), PaymentOrder->text()); });
    // If the distribution fails, the window stays open with everything typed, and no report or
    // notification follows.
    if (!ran || !result)
        return false;
    ctx().messages().ShowLongInformation(QStringLiteral("Результаты проведения"), result->report);
    // The orders paid in full, one message for them all; a part payment
    // tells nobody.
    if (MailNotification && !result->paidInFull.isEmpty()) {
        const QString event = Side() == PieceSide::Client ? QStringLiteral("CLT_PAY")
                              : Side() == PieceSide::Worker ? QStringLiteral("WRK_PAY")
                                                            : QStringLiteral("DSP_PAY");
        // The ids go out as one comma-separated text, with the first also given separately: orders
        // 5 and 8 give 5 and "5,8". Reading first() relies on the check above that the list is not
        // empty.
        QStringList ids;
        for (int id : result->paidInFull)
            ids << QString::number(id);
        const int first = result->paidInFull.first();
        ui::RunGuarded([&] { MailNotification(event, first, ids.join(u',')); });
    }
    if (!m_set.IniSection().isEmpty()) {
        // Guarded separately, like the notification: the payment is already made, so a failure to
        // write the setting does not stop the window from closing.
        ui::RunGuarded([this] {
            IniFile ini(ctx().env().WorkDir + kPropertiesFile);
            ini.writeBool(m_set.IniSection(), QStringLiteral("OnlyCashless"), OnlyCashless->isChecked());
        });
    }
    CloseWindow();
    return true;
}

void TPieceSetForm::EditBtnClick()
{
    EditBtn->hide();
    SaveBtn->show();
    // A writable balance field is also the sign of an unsaved edit: OKBtnClick looks at it to
    // decide whether to save first.
    HasSumm->setReadOnly(false);
    HasSumm->selectAll();
    HasSumm->setFocus();
}

bool TPieceSetForm::SaveBtnClick()
{
    const int who = ClientGrid->currentId();
    if (who == 0)
        return false;
    // Stays false both when SaveBalance throws and when it returns false. Edit mode is then kept,
    // and a payment started from OKBtnClick stops.
    bool saved = false;
    ui::RunGuarded([&] { saved = m_set.SaveBalance(who, HasSumm->value()); });
    if (!saved)
        return false;
    SaveBtn->hide();
    EditBtn->show();
    HasSumm->setReadOnly(true);
    OKBtn->setFocus();
    return true;
}

TPieceSetForm* TPieceSetForm::Open(TChildWindowHost& host, PieceSide side, QAction* command)
{
    // Generic because each side opens its own window class. The order matters: LoadData fills the
    // parties and firms with signals held back, and LoadOrderList then reads the orders for
    // whichever party is selected.
    auto steps = [](auto& w) {
        w.LoadData();
        w.LoadOrderList();
    };
    switch (side) {
    case PieceSide::Client:
        return OpenChildWindow<TClientPieceSetForm>(host, {.name = QStringLiteral("ClientPieceSetForm"), .command = command},
                                                    {.load = [steps](TClientPieceSetForm& w) { steps(w); }});
    case PieceSide::Worker:
        return OpenChildWindow<TWorkerPieceSetForm>(host, {.name = QStringLiteral("WorkerPieceSetForm"), .command = command},
                                                    {.load = [steps](TWorkerPieceSetForm& w) { steps(w); }});
    // The default branch serves the dispatchers' side.
    default:
        return OpenChildWindow<TDispPieceSetForm>(host, {.name = QStringLiteral("DispPieceSetForm"), .command = command},
                                                  {.load = [steps](TDispPieceSetForm& w) { steps(w); }});
    }
}

}  // namespace kv
