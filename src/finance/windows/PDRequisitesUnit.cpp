/*
 * Lets the user change payer, accounts, VAT and flags of several payment documents at once, and
 * the orders of a single one. Open passes the mode and the document IDs, LoadData fills every page
 * from the first document, and Store gathers the widgets into one PDRequisitesChange applied to
 * all the IDs. Order edits live only in memory until then: m_orders is the list on screen, while
 * m_added and m_removed hold its difference from the loaded list. The picker window reads its
 * choices from the card's FreeOrders and hands the chosen one back through AddOrder. Both windows
 * map a grid row to a list index, so grid and list must be filled together.
 */
#include "finance/windows/PDRequisitesUnit.h"
#include "ui/TextLimits.h"

#include "documents/DocRoutines.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// Builds the empty four-column grid for both windows. Column 0 holds the order ID and stays
// hidden; the sum column takes the width left over by the two fixed ones.
QTableWidget* orderGrid(QWidget* parent)
{
    auto* grid = new QTableWidget(0, 4, parent);
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("№"), QStringLiteral("Дата заказа"), QStringLiteral("Сумма")});
    grid->setColumnHidden(0, true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    // At least 120 pixels, and each caption whole at any font size.
    const QFontMetrics metrics(bold);
    // Measured with the bold font the header really uses; the plain font would give too small a
    // width. A caption 130 pixels wide gets 146, one of 70 gets the minimum of 120.
    for (int c : {1, 2})
        grid->setColumnWidth(c, std::max(120, metrics.horizontalAdvance(grid->horizontalHeaderItem(c)->text()) + 16));
    return grid;
}

}  // namespace

// Row r of the grid is rows[r], and callers use the current row as an index into their own list,
// so the grid must not be sorted or filtered on its own.
void FillOrderGrid(QTableWidget* grid, const QList<PDOrderRow>& rows)
{
    // Going through zero rows drops the old items and the old selection before the new rows are
    // made.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    QFont bold = grid->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const PDOrderRow& o = rows[r];
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(o.id)));
        const QStringList cells = {o.number, o.date.toString(QStringLiteral("dd.MM.yyyy")), MoneyTwoDecimals(o.sum)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 2)
                item->setFont(bold);
            // The cells list has no ID, so its index is one less than the column: the sum is
            // cells[2] and lands in column 3.
            grid->setItem(r, c + 1, item);
        }
    }
    // The first row also becomes the current one, so the buttons that read currentRow have a
    // target right after a refill.
    if (!rows.isEmpty())
        grid->selectRow(0);
}

// Builds the pages without any document data. The store made here for client documents is a
// placeholder, since the mode is not known yet; LoadData replaces it.
TPDRequisitesForm::TPDRequisitesForm(AppContext& ctx)
    : TFinanceCard(ctx), m_store(std::make_unique<PDRequisites>(ctx, BookSide::Client))
{
    setWindowTitle(QStringLiteral("Изменение данных в платежных документах"));
    auto* col = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // The payer.
    auto* payer = new QWidget(Pages);
    auto* pcol = new QVBoxLayout(payer);
    PartyLabel = new QLabel(QStringLiteral("Выберите плательщика:"), payer);
    PartySearch = new QLineEdit(payer);
    PartySearch->setObjectName(QStringLiteral("PartySearch"));
    ui::LimitToFormat(PartySearch, 60);
    PartySearch->setPlaceholderText(QStringLiteral(" Найти"));
    Parties = new QTableWidget(0, 2, payer);
    Parties->setObjectName(QStringLiteral("Parties"));
    Parties->setColumnHidden(0, true);
    Parties->horizontalHeader()->hide();
    Parties->verticalHeader()->hide();
    Parties->verticalHeader()->setDefaultSectionSize(22);
    Parties->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Parties->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Parties->setSelectionBehavior(QAbstractItemView::SelectRows);
    Parties->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(PartyLabel);
    searchRow->addStretch(1);
    searchRow->addWidget(PartySearch);
    pcol->addLayout(searchRow);
    pcol->addWidget(Parties, 1);
    Pages->addTab(payer, QStringLiteral("Плательщик"));

    // The requisites.
    auto* req = new QWidget(Pages);
    auto* g = new QGridLayout(req);
    Bank = new QComboBox(req);
    Bank->setObjectName(QStringLiteral("Bank"));
    ContragentBank = new QComboBox(req);
    ContragentBank->setObjectName(QStringLiteral("ContragentBank"));
    ContragentBankHint = new QLabel(QStringLiteral("—"), req);
    ContragentBankHint->setObjectName(QStringLiteral("ContragentBankHint"));
    g->addWidget(new QLabel(QStringLiteral("Наш банковский счет:"), req), 0, 0);
    g->addWidget(Bank, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Счет контрагента:"), req), 1, 0);
    g->addWidget(ContragentBank, 1, 1);
    g->addWidget(ContragentBankHint, 2, 1);
    UseDetails = new QCheckBox(QStringLiteral("Подробные ПД (каждый заказ — отдельной строкой)"), req);
    UseDetails->setObjectName(QStringLiteral("UseDetails"));
    TarifMode = new QCheckBox(QStringLiteral("Расчет по тарифам (количество, единица измерения, цена)"), req);
    TarifMode->setObjectName(QStringLiteral("TarifMode"));
    g->addWidget(UseDetails, 3, 0, 1, 2);
    g->addWidget(TarifMode, 4, 0, 1, 2);
    NDS = new QLineEdit(req);
    NDS->setObjectName(QStringLiteral("NDS"));
    ui::LimitToFormat(NDS, 2);
    // Accepts nothing, one digit or two, so the rate is 0 to 99 when present. An empty field
    // passes the validator and is refused only in Store.
    NDS->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), NDS));
    NDS->setMaximumWidth(NDS->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    WithoutNDS = new QCheckBox(QStringLiteral("Без НДС"), req);
    WithoutNDS->setObjectName(QStringLiteral("WithoutNDS"));
    WithoutNDSPanel = new QLabel(QStringLiteral("Без налога на добавленную стоимость"), req);
    auto* ndsRow = new QHBoxLayout;
    // The rate field is page 0 and the text shown without VAT is page 1; the handler of WithoutNDS
    // relies on this order.
    auto* ndsStack = new QStackedLayout;
    ndsStack->addWidget(NDS);
    ndsStack->addWidget(WithoutNDSPanel);
    ndsRow->addLayout(ndsStack);
    ndsRow->addWidget(WithoutNDS);
    ndsRow->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("НДС, %:"), req), 5, 0);
    g->addLayout(ndsRow, 5, 1);
    g->setRowStretch(6, 1);
    g->setColumnStretch(1, 1);
    Pages->addTab(req, QStringLiteral("Реквизиты"));

    // The orders of one document.
    OrdersPage = new QWidget(Pages);
    auto* ocol = new QVBoxLayout(OrdersPage);
    ocol->addWidget(new QLabel(QStringLiteral("Состав платежного документа:"), OrdersPage));
    Orders = orderGrid(OrdersPage);
    Orders->setObjectName(QStringLiteral("Orders"));
    ocol->addWidget(Orders, 1);
    auto* obtn = new QHBoxLayout;
    AddOrderBtn = new QPushButton(QStringLiteral("Добавить"), OrdersPage);
    AddOrderBtn->setObjectName(QStringLiteral("AddOrderBtn"));
    RemoveOrderBtn = new QPushButton(QStringLiteral("Удалить"), OrdersPage);
    RemoveOrderBtn->setObjectName(QStringLiteral("RemoveOrderBtn"));
    obtn->addWidget(AddOrderBtn);
    obtn->addWidget(RemoveOrderBtn);
    obtn->addStretch(1);
    ocol->addLayout(obtn);
    Pages->addTab(OrdersPage, QStringLiteral("Заказы"));

    col->addWidget(Pages, 1);
    PDCountLabel = new QLabel(this);
    PDCountLabel->setObjectName(QStringLiteral("PDCountLabel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PDCountLabel);
    bottom->addLayout(ButtonRow(), 1);
    col->addLayout(bottom);

    // Listens to toggled, not clicked, so that setChecked in LoadData also switches the page. The
    // box starts unticked, which matches page 0.
    connect(WithoutNDS, &QCheckBox::toggled, this, [ndsStack](bool on) { ndsStack->setCurrentIndex(on ? 1 : 0); });
    // Tariff calculation implies detailed documents: ticking TarifMode ticks UseDetails, and
    // unticking UseDetails in the next handler unticks TarifMode. Both listen to clicked, which
    // setChecked does not emit, so they neither trigger each other nor alter the flags while
    // LoadData sets them.
    connect(TarifMode, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (on)
            UseDetails->setChecked(true);
    }));
    connect(UseDetails, &QCheckBox::clicked, this, ui::Guard([this](bool on) {
        if (!on)
            TarifMode->setChecked(false);
    }));
    // A party clicked: its accounts, its main one chosen.
    connect(Parties, &QTableWidget::cellClicked, this, ui::Guard([this] { loadPartyBanks(selectedParty(), true); }));
    // Typing selects the first party whose name holds the text; the
    // accounts stay (only a click reloads them).
    connect(PartySearch, &QLineEdit::textEdited, this, ui::Guard([this](const QString& text) {
        // Clearing the search text, or typing one that matches nothing, leaves the selection as it
        // was.
        const QString t = text.trimmed().toLower();
        if (t.isEmpty())
            return;
        for (int r = 0; r < Parties->rowCount(); ++r) {
            if (Parties->item(r, 1)->text().toLower().contains(t)) {
                Parties->selectRow(r);
                Parties->scrollToItem(Parties->item(r, 1), QAbstractItemView::PositionAtCenter);
                return;
            }
        }
    }));
    connect(ContragentBank, &QComboBox::currentIndexChanged, this, ui::Guard([this] { showAccountNumber(); }));
    // The activated signal comes only from a choice by the user, so filling the boxes in code does
    // not move the focus.
    for (QComboBox* box : {Bank, ContragentBank})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { OKBtn->setFocus(); }));
    connect(AddOrderBtn, &QPushButton::clicked, this, ui::Guard([this] { AddOrderClick(); }));
    connect(RemoveOrderBtn, &QPushButton::clicked, this, ui::Guard([this] { RemoveOrderClick(); }));
    // The same string as the window name in TSelectOrderForm::Open; change the two together.
    DependentWindows << QStringLiteral("SelectOrderForm");
    HelpPage = QStringLiteral("zhurnal_platezhnykh_dokumentov.html");
    ui::SetDesignedSize(this, {560, 400});
}

// Gives the party ID from the hidden column of the selected row, or else the first document's
// payer. A payer of 0 stands for the document's own counterparty: with no row selected, payer 0
// and counterparty 15 give 15, payer 7 gives 7.
int TPDRequisitesForm::selectedParty() const
{
    // The row chosen (clicked, found or preset); the list merely entered
    // with Tab has a current row but chooses none.
    const QModelIndexList rows = Parties->selectionModel()->selectedRows();
    const int r = rows.isEmpty() ? -1 : rows.first().row();
    if (r >= 0 && Parties->item(r, 0))
        return Parties->item(r, 0)->text().toInt();
    // None chosen: the payer stays, also one no longer listed (a client
    // deactivated since, or beyond the user's clients).
    return m_first.payer != 0 ? m_first.payer : m_first.counterparty;
}

// Refills the counterparty's accounts. With mainBank the party's current account is chosen,
// otherwise the one stored in the first document.
void TPDRequisitesForm::loadPartyBanks(int party, bool mainBank)
{
    const OwnerBanks banks = m_store->PartyBanks(party);
    // Clearing and adding items changes the current index, and each change would ask the store for
    // an account number. The signals are held back and showAccountNumber is called once at the
    // end.
    ContragentBank->blockSignals(true);
    ContragentBank->clear();
    for (int i = 0; i < banks.titles.size(); ++i)
        ContragentBank->addItem(banks.titles[i], banks.ids.value(i));
    int index = mainBank ? banks.current : int(banks.ids.indexOf(m_first.payerBankId));
    // A stored account that is not in the list gives -1, which becomes 0, the first account. With
    // no accounts at all the box stays at -1, and Store then sends 0.
    ContragentBank->setCurrentIndex(std::max(0, index));
    ContragentBank->blockSignals(false);
    showAccountNumber();
}

// Asks the store for the number by party and account ID. The party comes from selectedParty, not
// from the caller, so the row must be selected before the accounts are loaded.
void TPDRequisitesForm::showAccountNumber()
{
    ContragentBankHint->setText(ContragentBank->count() == 0 ? QStringLiteral("—")
                                                             : m_store->AccountNumber(selectedParty(), ContragentBank->currentData().toInt()));
}

// Fills the card; Mode and Ids must be set before the call. The values shown are those of the
// first document, whatever the others hold.
void TPDRequisitesForm::LoadData()
{
    // The side of the books is fixed when the store is made, so it is made again now that Mode is
    // known.
    m_store = std::make_unique<PDRequisites>(ctx(), Mode == 2 ? BookSide::Worker : BookSide::Client);
    m_first = m_store->Load(Ids.value(0));
    const bool worker = Mode == 2;
    if (worker) {
        Pages->setTabText(0, QStringLiteral("Поставщик"));
        PartyLabel->setText(QStringLiteral("Выберите поставщика:"));
        UseDetails->hide();
        TarifMode->hide();
    }
    // Set for performer documents too, although the boxes are hidden there: Store reads them in
    // both modes and so sends back the loaded values.
    UseDetails->setChecked(m_first.details);
    TarifMode->setChecked(m_first.tarif);
    // A negative tax means no VAT, while 0 is an ordinary rate of zero. The hidden field still
    // gets the default rate from the settings, so unticking the box shows a number rather than an
    // empty field.
    if (m_first.tax < 0) {
        WithoutNDS->setChecked(true);
        NDS->setText(ctx().settings().LoadConstantValue(QStringLiteral("НДС")));
    } else {
        WithoutNDS->setChecked(false);
        NDS->setText(QString::number(m_first.tax));
    }
    // The parties, the payer (or the document's own) chosen.
    const QList<PDRequisitesParty> parties = m_store->Parties();
    Parties->setRowCount(int(parties.size()));
    const int payer = m_first.payer != 0 ? m_first.payer : m_first.counterparty;
    for (int r = 0; r < parties.size(); ++r) {
        Parties->setItem(r, 0, new QTableWidgetItem(QString::number(parties[r].id)));
        Parties->setItem(r, 1, new QTableWidgetItem(parties[r].name));
        if (parties[r].id == payer) {
            Parties->selectRow(r);
            Parties->scrollToItem(Parties->item(r, 1), QAbstractItemView::PositionAtCenter);
        }
    }
    // Comes after the row selection above, because the account number is looked up for the
    // selected party.
    loadPartyBanks(payer, false);
    const OwnerBanks ours = m_store->FirmBanks(m_first.firmId);
    Bank->clear();
    for (int i = 0; i < ours.titles.size(); ++i)
        Bank->addItem(ours.titles[i], ours.ids.value(i));
    // An account no longer active shows none.
    Bank->setCurrentIndex(m_first.bankId == 0 ? 0 : int(ours.ids.indexOf(m_first.bankId)));
    // The orders, for one document that has them.
    const bool orders = Ids.size() == 1 && !m_first.direct;
    Pages->setTabVisible(2, orders);
    // The pending changes are counted from the list loaded just below, so a reload has to start
    // them empty.
    m_added.clear();
    m_removed.clear();
    m_orders = orders ? m_store->Orders(m_first) : QList<PDOrderRow>();
    fillOrders(m_orders);
}

void TPDRequisitesForm::fillOrders(const QList<PDOrderRow>& rows)
{
    FillOrderGrid(Orders, rows);
}

QList<int> TPDRequisitesForm::OrderIds() const
{
    QList<int> ids;
    for (const PDOrderRow& o : m_orders)
        ids << o.id;
    return ids;
}

// The store is given only the first document's loaded data, so the pending changes are applied
// here. If it offers 3 and 8 while 8 is already added and 5 taken out, the result is 3 and 5, in
// ID order.
QList<PDOrderRow> TPDRequisitesForm::FreeOrders()
{
    QList<PDOrderRow> rows = m_store->FreeOrders(m_first);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](const PDOrderRow& o) { return m_added.contains(o.id); }), rows.end());
    for (int id : m_removed)
        rows << m_store->OrderRow(id);
    std::sort(rows.begin(), rows.end(), [](const PDOrderRow& a, const PDOrderRow& b) { return a.id < b.id; });
    return rows;
}

// The result of Open is not used: the chosen order arrives later through AddOrder, called by the
// picker's OKBtnClick. Without a host window nothing opens.
void TPDRequisitesForm::AddOrderClick()
{
    if (!host())
        return;
    TSelectOrderForm::Open(*host(), *this);
}

// Ignores an ID that is not positive or is already in the list. Taking back an order removed
// earlier only cancels the removal: with 5 in m_removed, adding 5 empties that list and leaves
// m_added alone. No ID is therefore ever in both lists.
void TPDRequisitesForm::AddOrder(int orderId)
{
    if (orderId <= 0 || OrderIds().contains(orderId))
        return;
    if (m_removed.contains(orderId))
        m_removed.removeAll(orderId);
    else
        m_added << orderId;
    m_orders << m_store->OrderRow(orderId);
    // The grid is refilled from the sorted list, which keeps row numbers and indexes of m_orders
    // equal.
    std::sort(m_orders.begin(), m_orders.end(), [](const PDOrderRow& a, const PDOrderRow& b) { return a.id < b.id; });
    fillOrders(m_orders);
}

// Takes the current order out after a confirmation. The last order cannot be removed, so an order
// can be swapped only by adding the new one first.
void TPDRequisitesForm::RemoveOrderClick()
{
    const int r = Orders->currentRow();
    if (r < 0 || r >= m_orders.size())
        return;
    if (m_orders.size() == 1) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка удаления"),
                                         QStringLiteral("<b>Невозможно удалить</b> единственный заказ в документе.<br>"
                                                        "Вы можете удалить документ полностью, если он неактуален."));
        return;
    }
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>удалить заказ из документа?</b>")))
        return;
    // The ID is read before removeAt, which shifts the later orders down by one index.
    const int id = m_orders[r].id;
    // An order added in this session was never stored, so dropping it from m_added is enough; only
    // orders the document had when loaded go to m_removed.
    if (m_added.contains(id))
        m_added.removeAll(id);
    else
        m_removed << id;
    m_orders.removeAt(r);
    fillOrders(m_orders);
}

// Collects the widgets into one change and passes it to the store. The VAT check throws before
// Save is reached, so a missing rate leaves the documents untouched. The order lists can be filled
// only for a single document, as the orders page is hidden otherwise.
Booking TPDRequisitesForm::Store()
{
    PDRequisitesChange c;
    c.ids = Ids;
    c.payer = selectedParty();
    c.details = UseDetails->isChecked();
    c.tarif = TarifMode->isChecked();
    if (WithoutNDS->isChecked()) {
        c.tax = -1;
    } else {
        bool ok = false;
        // "7" gives 7 and "0" gives 0; an empty field makes ok false and raises the error.
        c.tax = NDS->text().trimmed().toInt(&ok);
        if (!ok)
            throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>ставка НДС</b>."));
    }
    c.bankId = Bank->currentIndex() < 0 ? 0 : Bank->currentData().toInt();
    c.payerBankId = ContragentBank->currentIndex() < 0 ? 0 : ContragentBank->currentData().toInt();
    c.addOrders = m_added;
    c.removeOrders = m_removed;
    m_store->Save(c);
    return {};
}

// Returns null for an empty ID list or when the user lacks the edit right of the given mode; each
// mode has its own right.
TPDRequisitesForm* TPDRequisitesForm::Open(TChildWindowHost& host, int mode, const QList<int>& ids, QWidget* owner, bool withCount)
{
    AppContext& ctx = HostContext(host);
    const bool worker = mode == 2;
    if (ids.isEmpty() || !(worker ? ctx.rights().ACCESS_PD_WRK_EDIT : ctx.rights().ACCESS_PD_CLT_EDIT))
        return nullptr;
    // Held as a QPointer, so it turns null by itself if the owner is destroyed before or after the
    // card takes it.
    QPointer<QWidget> o(owner);
    return OpenChildWindow<TPDRequisitesForm>(
        host, {.name = QStringLiteral("PDRequisitesForm"), .buttonCaption = QStringLiteral("Изменение данных")},
        {.prepare =
             [mode, ids, o, withCount](TPDRequisitesForm& w) {
                 w.Mode = mode;
                 w.Ids = ids;
                 w.OwnerForm = o;
                 w.PDCountLabel->setText(withCount ? QStringLiteral("Количество документов:  ") + QString::number(ids.size()) : QString());
                 w.PDCountLabel->setVisible(withCount);
                 // Last in the preparation, because loading depends on Mode and Ids set above.
                 w.LoadData();
             },
         .load = [](TPDRequisitesForm& w) { w.CancelBtn->setFocus(); }});
}

// ---- The order picker -------------------------------------------------------------------------

TSelectOrderForm::TSelectOrderForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Выбор заказа"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Выберите заказ для добавления в документ:"), this));
    Grid = orderGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    col->addWidget(Grid, 1);
    auto* row = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    row->addStretch(1);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    col->addLayout(row);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {420, 320});
}

// Keeps the offered rows in m_rows, since the chosen grid row is later used as an index into them.
// With the card gone the list is empty.
void TSelectOrderForm::LoadData()
{
    m_rows = OwnerForm ? OwnerForm->FreeOrders() : QList<PDOrderRow>();
    FillOrderGrid(Grid, m_rows);
}

// Does nothing and leaves the window open when no row is current or the card no longer exists.
// Otherwise the order joins the card's pending list before the picker closes.
void TSelectOrderForm::OKBtnClick()
{
    const int r = Grid->currentRow();
    if (r < 0 || r >= m_rows.size() || !OwnerForm)
        return;
    OwnerForm->AddOrder(m_rows[r].id);
    CloseWindow();
}

void TSelectOrderForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QString());
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    // Return on the main keyboard and Enter on the keypad are separate keys in Qt; both choose the
    // current order.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OKBtnClick();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The card is captured as a QPointer and assigned before LoadData, which asks it for the free
// orders.
TSelectOrderForm* TSelectOrderForm::Open(TChildWindowHost& host, TPDRequisitesForm& owner)
{
    QPointer<TPDRequisitesForm> o(&owner);
    return OpenChildWindow<TSelectOrderForm>(host, {.name = QStringLiteral("SelectOrderForm")},
                                             {.prepare =
                                                  [o](TSelectOrderForm& w) {
                                                      w.OwnerForm = o;
                                                      w.LoadData();
                                                  },
                                              .load = [](TSelectOrderForm& w) { w.Grid->setFocus(); }});
}

}  // namespace kv
