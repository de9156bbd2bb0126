/*
 * Gathers a firm, a performer, a period and a choice of orders on tabbed pages and issues the
 * performer's payment documents from them. The openers fill the window in a fixed order: LoadData
 * for the lists, LoadValues for the chosen firm's settings, then WorkerGridClick or SetParams for
 * the performer. Later edits pass through signal handlers to UpdateInfo, which counts the orders.
 * Choice() turns the widgets into one WorkerDocsChoice, and m_logic gets that for listing,
 * counting and issuing. m_loading is the shared brake: code that fills widgets raises it so that
 * the handlers testing it stay quiet. With the period page hidden the window serves one
 * subcontracted row and skips the period, the order list and the count.
 */
#include "documents/windows/WorkerPayDocsUnit.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/WindowSize.h"
#include "documents/windows/WorkerPayDocsWidgets.h"
#include "documents/windows/RequisitesCard.h"

#include "documents/windows/PDSettingsUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "performers/windows/BankManagerUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/PayDocsMailer.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/UserMessages.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

using namespace workerdocs;

namespace {
// The main window's last state of the wizard's "Не показывать документы".
const char* const kWorkerPDInvisible = "WorkerPDInvisible";
}  // namespace

// m_engine lives as long as the window and is lent by reference to m_logic.Issue for each run. The
// name put into DependentWindows is the one BankBtn gives to the bank manager window, so the two
// strings have to be changed together.
TWorkerPayDocsForm::TWorkerPayDocsForm(AppContext& ctx) : TChildForm(ctx), m_logic(ctx), m_engine(std::make_unique<TPDForm>(ctx))
{
    setObjectName(QStringLiteral("WorkerPayDocsForm"));
    setWindowTitle(QStringLiteral("Платежные документы от исполнителя"));
    DependentWindows << QStringLiteral("PDWorkerBankManagerForm");
    build();
}

// expandedTo takes the larger value in each dimension, so the width 0 leaves the base width alone:
// a base hint of 700 by 500 becomes 700 by 630, and one of 700 by 800 stays as it is.
QSize TWorkerPayDocsForm::sizeHint() const
{
    // Opened 630 high where the main window has the room; lower, the pages
    // scroll above the buttons.
    return TChildForm::sizeHint().expandedTo(QSize(0, 630));
}

TWorkerPayDocsForm::~TWorkerPayDocsForm()
{
    // The fields go before the window's own end: the focus must not reach
    // them meanwhile.
    disconnect(m_focusFollow);
}

// Creates the pages first and connects signals last, since the connections and their lambdas use
// widgets from several pages. No data is read here; the lists stay empty until LoadData.
void TWorkerPayDocsForm::build()
{
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    // The firm.
    FirmSheet = new QWidget(Pager);
    {
        auto* l = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        Bank = new QComboBox(FirmSheet);
        Bank->setObjectName(QStringLiteral("Bank"));
        l->addRow(QStringLiteral("Фирма:"), Firm);
        l->addRow(QStringLiteral("Банковский счет:"), Bank);
    }
    // The performer and the payer: a searchable list each.
    const auto partyPage = [this](QWidget*& page, QLineEdit*& search, ui::TLinkLabel*& next, QTableWidget*& g,
                                  const QString& searchName, const QString& nextName, const QString& gridName,
                                  int columns) {
        page = new QWidget(Pager);
        auto* l = new QVBoxLayout(page);
        auto* top = new QHBoxLayout;
        search = field(page, searchName, 60);
        search->setPlaceholderText(kSearchPrompt);
        // The filter gives the field its F3, Down, Home and Ctrl+Backspace keys and shows or hides
        // the link beside it as the focus comes and goes.
        search->installEventFilter(this);
        // "далее": the next match, seen while the field has the focus.
        next = new ui::TLinkLabel(QStringLiteral("далее"), page);
        next->setObjectName(nextName);
        next->hide();
        top->addWidget(search, 1);
        top->addWidget(next);
        g = grid(page, gridName, columns);
        l->addLayout(top);
        l->addWidget(g, 1);
    };
    partyPage(WorkerSheet, SearchField, NextSearch, WorkerGrid, QStringLiteral("SearchField"), QStringLiteral("NextSearch"),
              QStringLiteral("WorkerGrid"), 5);
    partyPage(PayFaceSheet, PayFaceSearchField, PayFaceNextSearch, PayFaceGrid, QStringLiteral("PayFaceSearchField"),
              QStringLiteral("PayFaceNextSearch"), QStringLiteral("PayFaceGrid"), 3);
    // The columns searched are the name and the INN/KPP text. The latter is column 3 in the
    // performers' grid and column 2 in the payers', and the same pairs are repeated in the typing
    // handlers and in eventFilter.
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { searchGrid(WorkerGrid, SearchField, {1, 3}, true, false); }));
    connect(PayFaceNextSearch, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { searchGrid(PayFaceGrid, PayFaceSearchField, {1, 2}, true, false); }));
    // The contract and the performer's account.
    ContractSheet = new QWidget(Pager);
    {
        auto* l = new QGridLayout(ContractSheet);
        ContractType = new QComboBox(ContractSheet);
        ContractType->setObjectName(QStringLiteral("ContractType"));
        ContractNumber = new QLabel(QStringLiteral("—"), ContractSheet);
        ContractNumber->setObjectName(QStringLiteral("ContractNumber"));
        ContractBtn = new ui::TLinkLabel(QStringLiteral("Договор"), ContractSheet);
        ContractBtn->setObjectName(QStringLiteral("ContractBtn"));
        WorkerBank = new QComboBox(ContractSheet);
        WorkerBank->setObjectName(QStringLiteral("WorkerBank"));
        WorkerBankHint = new QLabel(QStringLiteral("—"), ContractSheet);
        WorkerBankHint->setObjectName(QStringLiteral("WorkerBankHint"));
        WorkerBankHint->setToolTip(QStringLiteral("Скопировать"));
        // A label has no click signal, so the copying promised by the tooltip is done in
        // eventFilter on the mouse release.
        WorkerBankHint->installEventFilter(this);
        BankBtn = new ui::TLinkLabel(QStringLiteral("Доп. счета"), ContractSheet);
        BankBtn->setObjectName(QStringLiteral("BankBtn"));
        BankBtn->setToolTip(QStringLiteral("Дополнительные банковские счета"));
        l->addWidget(new QLabel(QStringLiteral("Тип договора:"), ContractSheet), 0, 0);
        l->addWidget(ContractType, 0, 1);
        l->addWidget(ContractNumber, 1, 1);
        l->addWidget(ContractBtn, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("Счет исполнителя:"), ContractSheet), 2, 0);
        l->addWidget(WorkerBank, 2, 1);
        l->addWidget(WorkerBankHint, 3, 1);
        l->addWidget(BankBtn, 3, 2);
        l->setRowStretch(4, 1);
        l->setColumnStretch(1, 1);
    }
    // The period.
    PeriodSheet = new QWidget(Pager);
    {
        auto* l = new QGridLayout(PeriodSheet);
        l->addWidget(new QLabel(QStringLiteral("Период оказания услуг:"), PeriodSheet), 0, 0, 1, 4);
        BeginDate = dateEdit(PeriodSheet, QStringLiteral("BeginDate"));
        EndDate = dateEdit(PeriodSheet, QStringLiteral("EndDate"));
        // The first pair of links serves BeginDate and the second EndDate; their clicks are
        // connected by the same indexes further down.
        const char* const captions[] = {"Вчера", "Сегодня", "Вчера", "Сегодня"};
        for (int i = 0; i < 4; ++i) {
            FastDay[std::size_t(i)] = new ui::TLinkLabel(QString::fromUtf8(captions[i]), PeriodSheet);
            FastDay[std::size_t(i)]->setObjectName(QStringLiteral("FastDay%1").arg(i + 1));
        }
        l->addWidget(new QLabel(QStringLiteral("начиная с"), PeriodSheet), 1, 0);
        l->addWidget(BeginDate, 1, 1);
        l->addWidget(FastDay[0], 1, 2);
        l->addWidget(FastDay[1], 1, 3);
        l->addWidget(new QLabel(QStringLiteral("включительно по"), PeriodSheet), 2, 0);
        l->addWidget(EndDate, 2, 1);
        l->addWidget(FastDay[2], 2, 2);
        l->addWidget(FastDay[3], 2, 3);
        NeedOrderCheck = box(PeriodSheet, QStringLiteral("NeedOrderCheck"), QStringLiteral("Выбрать определенные заказы"));
        l->addWidget(NeedOrderCheck, 3, 0, 1, 4);
        l->setRowStretch(4, 1);
        l->setColumnStretch(4, 1);
    }
    // The orders.
    OrderSheet = new QWidget(Pager);
    {
        auto* l = new QVBoxLayout(OrderSheet);
        auto* top = new QHBoxLayout;
        GridLabel = new QLabel(QStringLiteral("Включить только отмеченные заказы:"), OrderSheet);
        SelectAll = box(OrderSheet, QStringLiteral("SelectAll"), QStringLiteral("Отметить все"));
        top->addWidget(GridLabel, 1);
        top->addWidget(SelectAll);
        l->addLayout(top);
        Grid = grid(OrderSheet, QStringLiteral("Grid"), 3);
        Grid->setItemDelegateForColumn(2, new ui::THtmlDelegate(Grid));
        // Column 0 keeps the order's ID out of sight. Choice() and the itemChanged handler read it
        // back from there, so it must be filled for every row that can be ticked.
        Grid->setColumnHidden(0, true);
        l->addWidget(Grid, 1);
    }
    // Must come before the wiring below, which connects NDSRule, a parameter widget this method
    // does not create itself.
    ParamsSheet = buildParams();

    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));
    Pager->addTab(WorkerSheet, QStringLiteral("Исполнитель >"));
    Pager->addTab(PayFaceSheet, QStringLiteral("Плательщик >"));
    Pager->addTab(ContractSheet, QStringLiteral("Договор >"));
    Pager->addTab(PeriodSheet, QStringLiteral("Период >"));
    Pager->addTab(OrderSheet, QStringLiteral("Заказы >"));
    Pager->addTab(ParamsSheet, QStringLiteral("Параметры >"));
    // A hidden tab stays in Pager, so indexOf goes on finding it and it can be shown later without
    // being rebuilt. The visibility of the period tab also carries meaning: SingleRowMode() reads
    // it as the window's mode.
    Pager->setTabVisible(Pager->indexOf(PayFaceSheet), false);
    Pager->setTabVisible(Pager->indexOf(OrderSheet), false);

    // The count line and the buttons.
    auto* bottom = new QHBoxLayout;
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    TotalLabel = new QLabel(this);
    TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
    QFont bold = TotalLabel->font();
    bold.setBold(true);
    TotalLabel->setFont(bold);
    ReportBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    ReportBtn->setDefault(true);
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    // Shown when the program has an e-mail composer (LoadData).
    SendBtn->hide();
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(OrderCountLabel);
    bottom->addWidget(TotalLabel);
    bottom->addStretch(1);
    for (QPushButton* b : {ReportBtn, SendBtn, PrintOutBtn, CancelBtn})
        bottom->addWidget(b);
    root->addLayout(bottom);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // Wiring.
    connect(Firm, &QComboBox::currentTextChanged, this, [this] {
        if (m_loading)
            return;
        LoadValues();
        // The orders page lists the orders of the firm chosen.
        if (NeedOrderCheck->isChecked())
            LoadOrderList();
        UpdateInfo();
    });
    // activated comes from a user's pick and not from setCurrentIndex, so filling these lists from
    // code does not call focusReportSoon.
    for (QComboBox* c : {Firm, Bank, NDSRule, ContractType, WorkerBank})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] { focusReportSoon(); });
    connect(WorkerGrid, &QTableWidget::currentCellChanged, this, [this] { WorkerGridClick(); });
    // The cell is missing while no performer is current, for instance on an empty list, and then
    // the box keeps its state.
    connect(PayFaceGrid, &QTableWidget::currentCellChanged, this, [this] {
        // The VAT follows the performer, not the payer.
        if (const auto* it = WorkerGrid->item(WorkerGrid->currentRow(), 2))
            WithoutNDS->setChecked(it->text() == u"1");
    });
    // textEdited is sent for typing but not for clear(), so emptying the field when it gets the
    // focus starts no search. Typing searches from row 0 each time, so after a letter is deleted
    // an earlier row can match again.
    connect(SearchField, &QLineEdit::textEdited, this, ui::Guard([this] { searchGrid(WorkerGrid, SearchField, {1, 3}, false, true); }));
    connect(PayFaceSearchField, &QLineEdit::textEdited, this,
            ui::Guard([this] { searchGrid(PayFaceGrid, PayFaceSearchField, {1, 2}, false, true); }));
    connect(ContractType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { ContractTypeChange(); });
    connect(WorkerBank, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { WorkerBankChange(); });
    // Nothing opens without a performer or a host. The flag is raised before the contract window
    // opens, so that FormActivate rereads the contract when the user comes back.
    connect(ContractBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        const int w = CurrentWorker();
        if (w == 0 || !host())
            return;
        m_infoUpdate = true;
        TDogovorForm::Open(*host(), ContractSide::Worker, w, WorkerGrid->item(WorkerGrid->currentRow(), 1)->text());
    }));
    connect(BankBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        const int w = CurrentWorker();
        if (w == 0 || !host())
            return;
        // The link is disabled while the window is being opened, so a second click cannot start
        // another opening meanwhile.
        BankBtn->setEnabled(false);
        TBankManagerForm* b = TBankManagerForm::Open(*host(), BankOwner::Worker, w,
                                                     WorkerGrid->item(WorkerGrid->currentRow(), 1)->text(),
                                                     QStringLiteral("PDWorkerBankManagerForm"));
        BankBtn->setEnabled(true);
        // Accounts may be added or changed in that window, so the list is reread once it is
        // destroyed. The connection has this form as its context and is dropped with it, should
        // the form close first.
        if (b) {
            QPointer<TWorkerPayDocsForm> self(this);
            connect(b, &QObject::destroyed, this, [self] {
                if (self)
                    self->LoadBanks();
            });
        }
    }));
    // Shared by both dates. Under m_loading it does nothing, which lets WorkerGridClick and
    // SetParams write the two dates without a count over a new start and an old end.
    const auto periodChanged = [this] {
        if (m_loading)
            return;
        if (NeedOrderCheck->isChecked())
            LoadOrderList();
        UpdateInfo();
    };
    connect(BeginDate, &QDateEdit::dateChanged, this, periodChanged);
    connect(EndDate, &QDateEdit::dateChanged, this, periodChanged);
    // The date is asked for at each click and not stored, so a window left open past midnight
    // still gives the right day. It comes from the application's clock and not from
    // QDate::currentDate().
    const auto today = [this] { return ctx().clock().now().date(); };
    connect(FastDay[0], &ui::TLinkLabel::clicked, this, ui::Guard([this, today] { BeginDate->setDate(today().addDays(-1)); }));
    connect(FastDay[1], &ui::TLinkLabel::clicked, this, ui::Guard([this, today] { BeginDate->setDate(today()); }));
    connect(FastDay[2], &ui::TLinkLabel::clicked, this, ui::Guard([this, today] { EndDate->setDate(today().addDays(-1)); }));
    connect(FastDay[3], &ui::TLinkLabel::clicked, this, ui::Guard([this, today] { EndDate->setDate(today()); }));
    // The tab is made visible before it becomes the current one. Switching the box off leaves
    // OrderList as it is, so the ticks recorded there return when the box is switched on again;
    // the count meanwhile takes in the whole period, as Choice() then passes no ticked orders.
    connect(NeedOrderCheck, &QCheckBox::toggled, this, [this](bool on) {
        Pager->setTabVisible(Pager->indexOf(OrderSheet), on);
        if (on) {
            LoadOrderList();
            Pager->setCurrentWidget(OrderSheet);
        }
        UpdateInfo();
    });
    // Only the tick column matters; text written to the other cells raises the same signal.
    // OrderList keeps the IDs as strings, without duplicates, and outlives the rows: LoadOrderList
    // empties the grid and sets the ticks again from this list.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (m_loading || it->column() != 1)
            return;
        const QTableWidgetItem* idItem = Grid->item(it->row(), 0);
        const QString id = idItem ? idItem->text() : QString();
        if (id.isEmpty())
            return;
        if (it->checkState() == Qt::Checked && !OrderList.contains(id))
            OrderList << id;
        else if (it->checkState() != Qt::Checked)
            OrderList.removeAll(id);
        UpdateInfo();
    });
    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        m_loading = true;
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (QTableWidgetItem* it = Grid->item(r, 1))
                it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        m_loading = false;
        UpdateInfo();
    });
    connect(ReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(WorkerDocsChoice::Output::Show); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(WorkerDocsChoice::Output::Print); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(WorkerDocsChoice::Output::Send); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// ---- Loading ------------------------------------------------------------------------

void TWorkerPayDocsForm::LoadData()
{
    SendBtn->setVisible(bool(FindPayDocsMailer(host())));
    // "Не показывать документы" as the last run of the wizard left it, kept
    // with the main window.
    if (host())
        Invisible->setChecked(host()->property(kWorkerPDInvisible).toBool());
    m_loading = true;
    WorkerGrid->setRowCount(0);
    PayFaceGrid->setRowCount(0);
    const QList<WorkerChoiceRow> rows = m_logic.ActiveWorkers();
    for (const WorkerChoiceRow& w : rows) {
        const int r = WorkerGrid->rowCount();
        WorkerGrid->insertRow(r);
        // Column order: 0 ID, 1 name, 2 without VAT, 3 INN/KPP, 4 payment limit. The flags are
        // kept as the texts "1" and "0", and WorkerGridClick compares them with "1", so both
        // places must use the same form.
        const QStringList cells = {QString::number(w.ID), w.Name, w.WithoutVat ? QStringLiteral("1") : QStringLiteral("0"),
                                   w.InnKpp, w.LimitAction ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 0; c < 5; ++c)
            WorkerGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The payers are the same people in the same order, with just the ID, the name and the
        // INN/KPP; the ID here too is in column 0, where CurrentPayFace() looks for it.
        PayFaceGrid->insertRow(r);
        PayFaceGrid->setItem(r, 0, new QTableWidgetItem(cells[0]));
        PayFaceGrid->setItem(r, 1, new QTableWidgetItem(w.Name));
        PayFaceGrid->setItem(r, 2, new QTableWidgetItem(w.InnKpp));
    }
    // Hidden columns still hold their items, so a search finds a performer by INN although only
    // the name is seen.
    for (int c : {0, 2, 3, 4})
        WorkerGrid->setColumnHidden(c, true);
    for (int c : {0, 2})
        PayFaceGrid->setColumnHidden(c, true);
    // With no rows there is no current cell, CurrentWorker() gives 0, and the methods that need a
    // performer return early.
    if (!rows.isEmpty()) {
        WorkerGrid->setCurrentCell(0, 1);
        PayFaceGrid->setCurrentCell(0, 1);
    }
    // Filled once, so a repeated LoadData keeps the user's choice. The order of the texts matters:
    // a type's number is its index plus one.
    if (ContractType->count() == 0)
        ContractType->addItems(m_logic.ContractTypes());
    if (Firm->count() == 0) {
        const OwnFirms& caches = ctx().caches().Firms;
        Firm->addItems(m_logic.FirmNames());
        // The firm currently in use is preferred, then the default one, each only if the list has
        // it. When neither is found, the combo box keeps its own first entry, which Qt makes
        // current when items are added to an empty list.
        const QString chosen = !caches.CurrentFirm.isEmpty() && Firm->findText(caches.CurrentFirm) >= 0 ? caches.CurrentFirm
                               : Firm->findText(caches.DefaultFirm) >= 0                                 ? caches.DefaultFirm
                                                                                                         : QString();
        if (!chosen.isEmpty())
            Firm->setCurrentText(chosen);
    }
    // Lowered before the call below, since WorkerGridClick returns at once while it is set.
    m_loading = false;
    WorkerGridClick();
}

// Takes the firm's ID from the name shown and puts that firm's accounts and saved options into the
// fields. An unknown name gives m_firm = 0 and leaves the other fields untouched; UpdateInfo,
// LoadOrderList and the count then treat the firm as not chosen.
void TWorkerPayDocsForm::LoadValues()
{
    m_firm = m_logic.FirmID(Firm->currentText());
    if (m_firm == 0)
        return;
    // The former value is put back at the end instead of false, so a caller that has raised the
    // brake itself does not lose it.
    const bool was = m_loading;
    m_loading = true;
    const AccountChoice banks = m_logic.FirmBanks(m_firm);
    Bank->clear();
    for (int i = 0; i < banks.titles.size(); ++i)
        Bank->addItem(banks.titles[i], banks.ids[i]);
    Bank->setCurrentIndex(banks.current);
    // LoadFirmOptions gets the form's present state and changes it in place; the fields below are
    // then set from the result. m_firm is already new here, so the options belong to the firm just
    // chosen.
    WorkerDocsChoice c = Choice();
    c.firmId = m_firm;
    c.commonNumber = CommonNumber->isChecked();
    m_logic.LoadFirmOptions(c);
    NDS->setText(QString::number(c.nds));
    CheckNDSRate();
    // A performer without VAT overrides the firm's saved rule. WithoutNDS was set from the
    // performer's row, so the row has to be chosen before this for the override to follow the
    // right person.
    NDSRule->setCurrentIndex(WithoutNDS->isChecked() ? NdsInside : c.ndsRule);
    // Kept in a member and not in a widget; Choice() hands it back, so it reaches Issue and
    // SaveFirmOptions.
    m_recountNds = c.recountNds;
    CommonNumber->setChecked(c.commonNumber);
    SetClientPayment->setChecked(c.setClientPayment);
    for (std::size_t k = 0; k < 4; ++k) {
        KindDoc[k]->setChecked(c.kinds[k].on);
        PDCopy[k]->setText(QString::number(c.kinds[k].copies));
    }
    OnlyCashless->setChecked(c.onlyCashless);
    OnlyUnpaid->setChecked(c.onlyUnpaid);
    m_loading = was;
}

// Returns 0 for "no performer": with no current row the index is -1, item() gives null, and that
// is tested. Callers rely on 0 never standing for a real choice.
int TWorkerPayDocsForm::CurrentWorker() const
{
    const QTableWidgetItem* it = WorkerGrid->item(WorkerGrid->currentRow(), 0);
    return it ? it->text().toInt() : 0;
}

int TWorkerPayDocsForm::CurrentPayFace() const
{
    const QTableWidgetItem* it = PayFaceGrid->item(PayFaceGrid->currentRow(), 0);
    return it ? it->text().toInt() : 0;
}

// The mode has no flag of its own. SetMultiModal hides the period page and this reads it back, so
// hiding that tab for another reason would also stop the counting and the order list.
bool TWorkerPayDocsForm::SingleRowMode() const
{
    return !Pager->isTabVisible(Pager->indexOf(PeriodSheet));
}

// Brings everything that depends on the performer up to date: the period, the VAT and limit boxes,
// the proposed numbers, the contract, the accounts, the orders and the count. It runs on a change
// of the current cell and is also called directly where the signal was held back.
void TWorkerPayDocsForm::WorkerGridClick()
{
    const int w = CurrentWorker();
    if (w == 0 || m_loading)
        return;
    const bool was = m_loading;
    m_loading = true;
    // For a subcontracted row the dates belong to its order and must not be replaced by the
    // performer's open period.
    if (!SingleRowMode()) {
        const auto [from, to] = m_logic.OpenPeriod(w, OnlyCashless->isChecked(), OnlyUnpaid->isChecked());
        BeginDate->setDate(from);
        EndDate->setDate(to);
    }
    const int row = WorkerGrid->currentRow();
    WithoutNDS->setChecked(WorkerGrid->item(row, 2)->text() == u"1");
    SetPaymentLimit->setChecked(WorkerGrid->item(row, 4)->text() == u"1");
    // A fresh structure, not Choice(): the numbers are proposed from the performer and the
    // common-number setting, without what is typed in the form. ProposeNumbers writes its results
    // into c.kinds.
    WorkerDocsChoice c;
    c.workerId = w;
    c.commonNumber = CommonNumber->isChecked();
    m_logic.ProposeNumbers(c);
    for (std::size_t k = 0; k < 4; ++k) {
        Number[k]->setText(QString::number(c.kinds[k].number));
        Postfix[k]->setText(c.kinds[k].postfix);
    }
    // Must follow the loop above, which would otherwise put the proposed numbers back over the
    // zeros.
    if (Literal->isChecked())
        for (QLineEdit* n : Number)
            n->setText(QStringLiteral("0"));
    m_loading = was;
    // The brake is released by now, as UpdateInfo would return at once under it. The order list is
    // rebuilt before the count because Choice() reads the ticks from the grid, where the previous
    // performer's orders would still stand.
    ContractTypeChange();
    LoadBanks();
    if (NeedOrderCheck->isChecked())
        LoadOrderList();
    UpdateInfo();
}

// Selecting the row comes first: if it changes the current cell, WorkerGridClick runs and writes
// the performer's open period, and the given dates must then replace it. Done the other way round,
// the caller's dates would be lost.
void TWorkerPayDocsForm::SetParams(int WRK_ID, const QDate& MinDate, const QDate& MaxDate)
{
    for (int r = 0; r < WorkerGrid->rowCount(); ++r) {
        if (WorkerGrid->item(r, 0)->text().toInt() == WRK_ID) {
            WorkerGrid->setCurrentCell(r, 1);
            break;
        }
    }
    // Both dates are written under the brake, so the list and the count see the finished period
    // once.
    m_loading = true;
    BeginDate->setDate(MinDate);
    EndDate->setDate(MaxDate);
    m_loading = false;
    // If the box was off, this raises toggled, which shows the orders page and loads it. If it was
    // already on, no signal comes, and the call below loads the list for the new period.
    if (!SingleRowMode())
        NeedOrderCheck->setChecked(true);
    if (NeedOrderCheck->isChecked())
        LoadOrderList();
    UpdateInfo();
}

// Switches the window to a single subcontracted row. Call it before SetParams: from here on
// WorkerGridClick leaves the dates alone, and UpdateInfo and LoadOrderList return at once. The
// performers' grid is hidden, not emptied, because CurrentWorker() still reads its current row.
void TWorkerPayDocsForm::SetMultiModal()
{
    Pager->setTabVisible(Pager->indexOf(PeriodSheet), false);
    Pager->setTabVisible(Pager->indexOf(WorkerSheet), false);
    OnlyCashless->hide();
    OnlyUnpaid->hide();
    // The payer plays no part in a subcontracted row's documents.
    PayFaceOption->setChecked(false);
    PayFaceOption->hide();
    Pager->setCurrentWidget(ParamsSheet);
}

// Signals are blocked while the list is rebuilt, since clear() and the first added item each
// change the index and would look up an account text for a half-filled list. The hint is then
// refreshed once by hand.
void TWorkerPayDocsForm::LoadBanks()
{
    const int w = CurrentWorker();
    const AccountChoice a = m_logic.WorkerBanks(w);
    const QSignalBlocker block(WorkerBank);
    WorkerBank->clear();
    for (int i = 0; i < a.titles.size(); ++i)
        WorkerBank->addItem(a.titles[i], a.ids[i]);
    WorkerBank->setCurrentIndex(a.current);
    WorkerBankChange();
}

// With an empty list currentData() is invalid and toInt() gives 0, so 0 is passed as the account
// ID.
void TWorkerPayDocsForm::WorkerBankChange()
{
    WorkerBankHint->setText(m_logic.WorkerAccountText(CurrentWorker(), WorkerBank->currentData().toInt()));
}

// Does not test m_loading, so WorkerGridClick and FormActivate can call it directly. Contract
// types count from 1 and the list from 0: the second entry, index 1, is asked for as type 2.
void TWorkerPayDocsForm::ContractTypeChange()
{
    const int w = CurrentWorker();
    if (w == 0)
        return;
    ContractNumber->setText(m_logic.ContractText(w, m_firm, ContractType->currentIndex() + 1));
}

// Rebuilds the list for the current firm, performer and period, and does nothing unless orders are
// being picked and both parties are known.
void TWorkerPayDocsForm::LoadOrderList()
{
    if (SingleRowMode() || !NeedOrderCheck->isChecked() || CurrentWorker() == 0 || m_firm == 0)
        return;
    const bool was = m_loading;
    m_loading = true;
    // Emptied before Choice() is called below, so the request carries no ticks left from the old
    // rows.
    Grid->setRowCount(0);
    for (const WorkerOrderItem& o : m_logic.Orders(Choice())) {
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(o.ID)));
        auto* check = new QTableWidgetItem;
        // Without the selectable and editable flags the cell can only be ticked.
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Ticks come from OrderList, so an order ticked by hand, or named by OpenForOrders, is
        // still ticked when the list is reloaded for another period.
        check->setCheckState(OrderList.contains(QString::number(o.ID)) ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(r, 1, check);
        Grid->setItem(r, 2, new QTableWidgetItem(o.text));
    }
    Grid->resizeColumnToContents(1);
    m_loading = was;
}

// Counts the orders that fit the present choice and shows their number and sum. In single-row mode
// it leaves the labels alone, which is what keeps the row's own sum set by OpenForRow.
void TWorkerPayDocsForm::UpdateInfo()
{
    if (m_loading || SingleRowMode())
        return;
    const WorkerDocsChoice c = Choice();
    if (c.workerId == 0 || c.firmId == 0) {
        OrderCountLabel->clear();
        return;
    }
    const WorkerPayDocs::Count n = m_logic.CountOrders(c);
    // The contract type and the VAT follow the first order.
    ContractType->setCurrentIndex(0);
    if (n.orders > 0) {
        if (n.zeroVat)
            NDS->setText(QStringLiteral("0"));
        // Type 1 is index 0, already set above. Type 3 becomes index 2, if the list has at least
        // three entries; a number beyond the list leaves the first type chosen. A change of index
        // also refreshes the contract number through ContractTypeChange.
        if (n.contractType > 1 && n.contractType - 1 < ContractType->count())
            ContractType->setCurrentIndex(n.contractType - 1);
    }
    if (n.orders == 0) {
        OrderCountLabel->clear();
        TotalLabel->clear();
        return;
    }
    OrderCountLabel->setText(WorkerPayDocs::CountWord(n.orders));
    TotalLabel->setText(MoneyToStr(n.sum) + ctx().caches().Currency);
}

// A snapshot of the form, made anew on each call and not kept. Text that is no number becomes 0
// through toInt(), so ReportBtnClick checks the numbers in the fields themselves before it issues
// anything.
WorkerDocsChoice TWorkerPayDocsForm::Choice() const
{
    WorkerDocsChoice c;
    c.firmId = m_firm;
    c.workerId = CurrentWorker();
    // Three cases: 0 when no separate payer is asked for, the payer's ID when one is selected, and
    // -1 when the option is on with no row current. ReportBtnClick stops on the negative value
    // with a message.
    c.payFaceId = PayFaceOption->isChecked() ? (CurrentPayFace() == 0 ? -1 : CurrentPayFace()) : 0;
    c.subId = Sub_ID;
    c.contractType = ContractType->currentIndex() + 1;
    c.bankId = Bank->currentData().toInt();
    c.payerBankId = WorkerBank->currentData().toInt();
    c.begin = BeginDate->date();
    c.end = EndDate->date();
    c.onlyCashless = OnlyCashless->isChecked();
    c.onlyUnpaid = OnlyUnpaid->isChecked();
    c.pickOrders = NeedOrderCheck->isChecked();
    // Ticks are taken from the visible grid and not from OrderList, which may also hold orders
    // outside the present period. With picking off, the list stays empty and pickOrders tells that
    // case apart from "nothing ticked".
    if (c.pickOrders)
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (Grid->item(r, 1) && Grid->item(r, 1)->checkState() == Qt::Checked)
                c.ticked << Grid->item(r, 0)->text().toInt();
    for (std::size_t k = 0; k < 4; ++k) {
        c.kinds[k].on = KindDoc[k]->isChecked();
        c.kinds[k].number = Number[k]->text().toInt();
        c.kinds[k].postfix = Postfix[k]->text();
        c.kinds[k].date = Date[k]->date();
        // An empty field means one copy, while a typed 0 is passed on as 0.
        c.kinds[k].copies = PDCopy[k]->text().isEmpty() ? 1 : PDCopy[k]->text().toInt();
    }
    c.commonNumber = CommonNumber->isChecked();
    // The rate comes from m_lastNds, not from the text of the NDS field.
    c.nds = m_lastNds;
    c.ndsRule = NDSRule->currentIndex();
    c.withoutNds = WithoutNDS->isChecked();
    c.recountNds = m_recountNds;
    c.setClientPayment = SetClientPayment->isChecked();
    c.setPaymentLimit = SetPaymentLimit->isChecked();
    c.limitUserDate = LimitDateOption->isChecked();
    c.limitDate = LimitDate->date();
    c.invisible = Invisible->isChecked();
    return c;
}

// ---- Issuing ----------------------------------------------------------------------

bool TWorkerPayDocsForm::ReportBtnClick(WorkerDocsChoice::Output output)
{
    WorkerDocsChoice c = Choice();
    c.output = output;
    bool any = false;
    for (const auto& k : c.kinds)
        any = any || k.on;
    if (!any)
        return false;
    if (c.payFaceId < 0) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не указан <b>плательщик</b>."));
        return false;
    }
    // An empty number is none (a letter designation); a typed one too
    // large to be a number must not become "no number" on the documents.
    static const char* const kindNames[] = {"<b>Счет</b>", "<b>Счет-фактура</b>", "<b>Акт</b>", "<b>УПД</b>"};
    for (std::size_t k = 0; k < 4; ++k) {
        if (!c.kinds[k].on)
            continue;
        // With a common number every kind uses the first field, so that one is checked, named in
        // the message and given the focus. With separate numbers, an act (k = 2) is checked
        // against Number[2].
        const std::size_t field = c.commonNumber ? 0 : k;
        const QString text = Number[field]->text().trimmed();
        bool ok = text.isEmpty();
        // toInt fails on non-digits and on values outside int: "125" passes, while "3000000000" is
        // above 2147483647 and brings the message.
        if (!ok)
            text.toInt(&ok);
        if (!ok) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                             QStringLiteral("Укажите <b>номер и дату</b> документа: %1.")
                                                 .arg(QString::fromUtf8(kindNames[field])));
            Number[field]->setFocus();
            return false;
        }
    }
    // Stored before issuing, so the setting is kept for the next window even when the issue fails.
    if (host())
        host()->setProperty(kWorkerPDInvisible, Invisible->isChecked());
    WorkerDocsIssue issued;
    // A DocumentError ends the run before mailing and saving. Text with a blank line in it goes to
    // the long message form, other text to the ordinary one.
    try {
        issued = m_logic.Issue(c, *m_engine);
    } catch (const DocumentError& e) {
        if (e.html().contains(QStringLiteral("<br><br>")))
            ctx().messages().ShowLongInformation(e.title(), e.html());
        else
            ctx().messages().ShowInformation(e.title(), e.html());
        // A party lacking requisites: its card, to fill them.
        if (host())
            OpenRequisitesCard(*host(), e.card());
        return false;
    }
    // Trouble with showing or printing one document does not undo the issue: each error is
    // reported, and the run goes on to saving and closing.
    for (const IssuedDocument& d : issued.documents)
        if (!d.outputError.isEmpty())
            ctx().messages().ShowInformation(QStringLiteral("Ошибка"), d.outputError);
    // The composer is looked up again here, and without one, or without files, this step is passed
    // over. Order IDs travel as one comma-separated text, such as "12,15".
    if (c.output == WorkerDocsChoice::Output::Send && !issued.files.isEmpty()) {
        if (const PayDocsMailer mailer = FindPayDocsMailer(host())) {
            QStringList orders;
            for (const int id : issued.orders)
                orders << QString::number(id);
            mailer({.client = false, .counterpartyId = c.workerId, .firmId = c.firmId, .files = issued.files,
                    .description = issued.description, .byOrders = orders.join(u',')});
        }
    }
    m_logic.SaveFirmOptions(c);
    // The owner is called by method name, so this file need not know its class; ReloadWorkerList
    // must be invokable through Qt's meta-object there. The call is direct, so the owner has
    // reloaded before this window closes.
    if (OwnerForm)
        QMetaObject::invokeMethod(OwnerForm.data(), "ReloadWorkerList", Qt::DirectConnection);
    CloseWindow();
    return true;
}

// ---- Keys, search, activation ----------------------------------------------------

void TWorkerPayDocsForm::searchGrid(QTableWidget* g, QLineEdit* f, const QList<int>& columns, bool next, bool fromTop)
{
    const QString text = f->text().toLower();
    if (text.isEmpty())
        return;
    const int start = fromTop ? 0 : g->currentRow() + (next ? 1 : 0);
    for (int r = std::max(0, start); r < g->rowCount(); ++r)
        for (int c : columns)
            if (g->item(r, c) && g->item(r, c)->text().toLower().contains(text)) {
                g->setCurrentCell(r, 1);
                g->scrollToItem(g->item(r, 1), QAbstractItemView::PositionAtCenter);
                return;
            }
}

// Returning true ends the event here; all else goes on to the base class. The focus branch does
// not return, because the field must still process its own focus event.
bool TWorkerPayDocsForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == WorkerBankHint && e->type() == QEvent::MouseButtonRelease) {
        QApplication::clipboard()->setText(WorkerBankHint->text());
        return true;
    }
    if ((watched == SearchField || watched == PayFaceSearchField)
        && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        QLineEdit* f = static_cast<QLineEdit*>(watched);
        (f == SearchField ? NextSearch : PayFaceNextSearch)->setVisible(e->type() == QEvent::FocusIn);
        // Entering the field starts a new search. clear() sends no textEdited, so the selected row
        // stays until something is typed.
        if (e->type() == QEvent::FocusIn)
            f->clear();
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F1) {
            HelpRequested();
            return true;
        }
        if (watched == SearchField || watched == PayFaceSearchField) {
            QLineEdit* f = static_cast<QLineEdit*>(watched);
            QTableWidget* g = f == SearchField ? WorkerGrid : PayFaceGrid;
            const QList<int> cols = f == SearchField ? QList<int>{1, 3} : QList<int>{1, 2};
            // These keys move to the next match and not to the next row; with an empty field
            // searchGrid returns at once, yet the key is still consumed.
            if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown) {
                searchGrid(g, f, cols, true, false);
                return true;
            }
            if (k->key() == Qt::Key_Home) {
                if (g->rowCount() > 0)
                    g->setCurrentCell(0, 1);
                return true;
            }
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                f->clear();
                return true;
            }
        }
        // Reached for the number fields, as the search fields have returned above. The whole
        // number is cleared instead of one word, and an empty field is accepted by ReportBtnClick
        // as "no number".
        if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
            for (QLineEdit* n : Number)
                if (watched == n) {
                    n->clear();
                    return true;
                }
        }
    }
    return TChildForm::eventFilter(watched, e);
}

void TWorkerPayDocsForm::HelpRequested()
{
    OpenHelpPage(ctx(), QStringLiteral("platezhnye_dokumenty_ot_ispolnitelya.html"));
}

// Handles the keys that child widgets have left unused and passed up to the window.
void TWorkerPayDocsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        HelpRequested();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The contract may have been changed in the window opened from ContractBtn, so its number and the
// count are read again on return. Until that link has been used, activation reads nothing.
void TWorkerPayDocsForm::FormActivate()
{
    if (m_infoUpdate) {
        ContractTypeChange();
        UpdateInfo();
    }
}

// ---- Openers ------------------------------------------------------------------------

TWorkerPayDocsForm* TWorkerPayDocsForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TWorkerPayDocsForm>(
        host, {.name = QStringLiteral("WorkerPayDocsForm"), .command = command, .buttonCaption = QStringLiteral("Пакет ПД от исполнителя")},
        {.load =
             [](TWorkerPayDocsForm& w) {
                 // LoadData holds back the firm's signal, so LoadValues must be called to set
                 // m_firm. WorkerGridClick is repeated after it because the call inside LoadData
                 // came before the firm was read, and the contract text and the count depend on
                 // the firm.
                 w.LoadData();
                 w.LoadValues();
                 w.WorkerGridClick();
                 w.Pager->setCurrentWidget(w.FirmSheet);
             }});
}

TWorkerPayDocsForm* TWorkerPayDocsForm::OpenForOrders(TChildWindowHost& host, const QList<qint64>& orders, QAction* command)
{
    // One package is one performer and one firm: a selection of several
    // is refused, none of its orders left out unseen.
    {
        // Checked before a window is opened, so a refused selection leaves no half-filled form
        // behind. The null result tells the caller that nothing was opened.
        AppContext& ctx = HostContext(host);
        ctx.CheckConnection();
        if (WorkerPayDocs(ctx).SelectionOf(orders).mixed) {
            ctx.messages().ShowInformation(
                QStringLiteral("Ошибка"), QStringLiteral("Выбраны заказы <b>разных исполнителей или фирм</b>.<br><br>"
                                                         "Платежные документы от исполнителя формируются для одного исполнителя "
                                                         "и одной фирмы:<br>выберите заказы только одного исполнителя и одной фирмы."));
            return nullptr;
        }
    }
    return OpenChildWindow<TWorkerPayDocsForm>(
        host, {.name = QStringLiteral("WorkerPayDocsForm"), .command = command, .buttonCaption = QStringLiteral("Пакет ПД от исполнителя")},
        {.load =
             [orders](TWorkerPayDocsForm& w) {
                 const WorkerPayDocs::Selection s = w.m_logic.SelectionOf(orders);
                 w.LoadData();
                 // The firm list holds names without IDs, so the selection's firm ID is turned
                 // into a name first. The name is set under the brake because LoadValues is called
                 // right after it and would otherwise run twice.
                 db::Query f(w.ctx().db(), QStringLiteral("select Firm from Фирмы where ID=:ID"));
                 f.bind(QStringLiteral("ID"), s.firm).open();
                 if (!f.eof()) {
                     w.m_loading = true;
                     w.Firm->setCurrentText(f.str(QStringLiteral("Firm")));
                     w.m_loading = false;
                 }
                 w.LoadValues();
                 // Filled before SetParams, whose loading of the orders takes the ticks from this
                 // list. Were it filled later, the rows would appear unticked.
                 for (const int id : s.orders)
                     w.OrderList << QString::number(id);
                 w.SetParams(s.worker, s.begin, s.end);
             }});
}

// Opens the form for one row of Привлечены, with the performer and sum from the row and the dates
// from its order. Returns null when the row is not found. The left join keeps a row whose
// performer has no record; the inner join requires the order, since the period comes from it.
TWorkerPayDocsForm* TWorkerPayDocsForm::OpenForRow(TChildWindowHost& host, int subId, QWidget* owner)
{
    db::Query q(host.app().db(), QStringLiteral("select Привлечены.Исполнитель_ID, Привлечены.ИспСум, Исполнители.Исполнитель, "
                                                "Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа from Привлечены "
                                                "inner join Заказы on Заказы.ID=Привлечены.Заказ_ID "
                                                "left join Исполнители on Исполнители.ID=Привлечены.Исполнитель_ID "
                                                "where Привлечены.ID=:ID"));
    q.bind(QStringLiteral("ID"), subId).open();
    if (q.eof())
        return nullptr;
    const int worker = q.integer(QStringLiteral("Исполнитель_ID"));
    const QString name = q.str(QStringLiteral("Исполнитель"));
    const Money sum = q.money(QStringLiteral("ИспСум"));
    const QDate begin = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
    const QDate end = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
    return OpenChildWindow<TWorkerPayDocsForm>(
        host, {.name = QStringLiteral("SubWorkerPayDocsForm"), .buttonCaption = QStringLiteral("Пакет ПД от субподрядчика: ") + name},
        {.load =
             [=](TWorkerPayDocsForm& w) {
                 // SetMultiModal stands between loading and SetParams: the lists must be filled to
                 // find the performer, and the mode must be set so that SetParams does not turn on
                 // the picking of orders.
                 w.OwnerForm = owner;
                 w.LoadData();
                 w.LoadValues();
                 w.Sub_ID = subId;
                 w.SetMultiModal();
                 w.SetParams(worker, begin, end);
                 // Written last, over whatever total the loading left. UpdateInfo returns early in
                 // this mode, so the row's sum stays on show.
                 w.TotalLabel->setText(MoneyToStr(sum) + w.ctx().caches().Currency);
             }});
}

}  // namespace kv
