/*
 * Builds the dialog that issues a client's payment documents and keeps its fields in step with the
 * chosen firm, client, period and orders. Choices flow one way: a handler changes a field,
 * LoadOrderList refills the ticked list, UpdateInfo counts the orders, and ReportBtnClick packs
 * the fields into one PayDocsIssue. m_loading mutes most handlers while code fills the fields, so
 * code that sets it must then do the handlers' work itself. The static openers share one sequence:
 * LoadData, LoadValues for the firm, then ClientGridClick, with the preset of each variant placed
 * between these steps.
 */
#include "documents/windows/ClientPayDocsUnit.h"
#include "ui/WindowSize.h"

#include "documents/windows/PDLogUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "firms/windows/DogovorUnit.h"
#include "documents/windows/PDSettingsUnit.h"
#include "documents/windows/RequisitesCard.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "ui/VatRateField.h"
#include "shell/VatRates.h"
#include "shell/windows/FirmBox.h"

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
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The position here is the kind index used across the window: 0 invoice, 1 VAT invoice, 2 act, 3
// transfer document. KindDoc, Number, Postfix, Date, DetailDoc, PDCopy and the tables below all
// rely on this order, and the ini keys are built from it plus one.
const char* const kPayDocsKindCaptions[] = {"Счет", "Сч-ф", "Акт", "УПД"};
const char* const kPayDocsKindHints[] = {"Счет на оплату", "Счет-фактура", "Акт выполненных работ",
                                  "Универсальный передаточный документ"};
// Copies shown until a firm's values are loaded. The second table is the fallback for a firm with
// no stored count, so the transfer document starts at 1 here and becomes 2 once readRemembered
// finds no key.
const char* const kPayDocsDesignedCopies[] = {"1", "1", "2", "1"};
const char* const kPayDocsRememberedCopies[] = {"1", "1", "2", "2"};

// The last state of "Не показывать документы" in this run: a new dialog
// starts with it.
bool g_clientPDInvisible = false;

QDateEdit* payDocsDateEdit(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// Digits only, at most `length`; Ctrl+Backspace empties the field.
class PayDocsDigitsEdit : public QLineEdit {
public:
    // The pattern also matches an empty string, so a blank number or copy count can be left in the
    // field; code that reads it has to handle that.
    PayDocsDigitsEdit(int length, QWidget* parent) : QLineEdit(parent)
    {
        ui::LimitToFormat(this, length);
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Handled before the base class, which would otherwise take the same keys as "delete the
        // previous word". In a digits field the whole value goes at once.
        if (e->key() == Qt::Key_Backspace && (e->modifiers() & Qt::ControlModifier)) {
            clear();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace

// build() has to come before buildSending(), which connects to the combo boxes and the button that
// build() creates. host() is asked inside the callback, at the time of the call, because the
// callback may outlive or precede a host and must then do nothing.
TClientPayDocsForm::TClientPayDocsForm(AppContext& ctx) : TChildForm(ctx), m_docs(ctx)
{
    setWindowTitle(QStringLiteral("Платежные документы"));
    build();
    buildSending();
    OpenOrderDocuments = [this](int order) {
        if (host())
            TPDLogForm::OpenForOrder(*host(), order, false);
    };
}

// Creates the pages, sets the first values and connects the handlers last, so the values set here
// mostly meet no handler. The parameters page is the exception: buildParams connects its own
// fields as it makes them.
void TClientPayDocsForm::build()
{
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    // Фирма
    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Bank = new QComboBox(FirmSheet);
        f->addRow(QStringLiteral("Организация:"), Firm);
        f->addRow(QStringLiteral("Банковский счет:"), Bank);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));

    // Клиент, Плательщик
    // Pages come and go with the mode; each is owned by the window from the
    // start, so one never shown is freed with it.
    auto clientPage = [this](QWidget*& page, ui::TSearchGrid*& grid, const QString& caption) {
        page = new QWidget(this);
        // A child widget that is in no layout or tab would appear on top of the window when the
        // window is shown, so a page waiting for its tab is hidden explicitly.
        page->hide();
        auto* l = new QVBoxLayout(page);
        grid = new ui::TSearchGrid(page);
        grid->setCaption(caption, false);
        grid->SearchEdit->setPlaceholderText(QStringLiteral(" Найти по ИНН или наименованию"));
        l->addWidget(grid);
    };
    clientPage(ClientSheet, ClientGrid, QStringLiteral("Выберите клиента:"));
    clientPage(PayFaceSheet, PayFaceGrid, QStringLiteral("Выберите плательщика:"));
    Pager->addTab(ClientSheet, QStringLiteral("Клиент >"));

    // Договор
    ContractSheet = new QWidget;
    {
        auto* f = new QFormLayout(ContractSheet);
        ContractType = new QComboBox(ContractSheet);
        ContractNumber = new QLabel(QStringLiteral("—"), ContractSheet);
        ContractBtn = new ui::TLinkLabel(QStringLiteral("Договор"), ContractSheet);
        ClientBank = new QComboBox(ContractSheet);
        ClientBankHint = new ui::TLinkLabel(QStringLiteral("—"), ContractSheet);
        ClientBankHint->setToolTip(QStringLiteral("Скопировать"));
        f->addRow(QStringLiteral("Тип договора:"), ContractType);
        auto* contract = new QHBoxLayout;
        contract->addWidget(ContractNumber, 1);
        contract->addWidget(ContractBtn);
        f->addRow(QString(), contract);
        f->addRow(QStringLiteral("Счет клиента:"), ClientBank);
        f->addRow(QString(), ClientBankHint);
    }
    Pager->addTab(ContractSheet, QStringLiteral("Договор >"));

    // Период
    {
        const ui::PeriodSheet period = ui::MakePeriodSheet();
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        FastDay = period.FastDay;
        QGridLayout* l = period.grid;
        NeedOrderCheck = new QCheckBox(QStringLiteral("Выбрать определенные заказы"), PeriodSheet);
        l->addWidget(NeedOrderCheck, 4, 0, 1, 2);
    }
    Pager->addTab(PeriodSheet, QStringLiteral("Период >"));

    // Заказы
    OrderSheet = new QWidget(this);
    OrderSheet->hide();
    {
        auto* l = new QVBoxLayout(OrderSheet);
        l->addWidget(new QLabel(QStringLiteral("Включить только отмеченные заказы:"), OrderSheet));
        Grid = new QTableWidget(0, 3, OrderSheet);
        // Column 0 carries the order id as text and is never shown; Selection and orderTicked read
        // the id back from it. Column 1 holds the check box and column 2 the HTML description.
        Grid->setColumnHidden(0, true);
        Grid->horizontalHeader()->hide();
        Grid->verticalHeader()->hide();
        Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        Grid->setColumnWidth(1, 40);
        Grid->horizontalHeader()->setStretchLastSection(true);
        Grid->setItemDelegateForColumn(2, new ui::THtmlDelegate(Grid));
        // This stops text editing only. The check boxes still answer clicks, because they depend
        // on the item's flags and not on the edit triggers.
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        l->addWidget(Grid, 1);
        SelectAll = new QCheckBox(QStringLiteral("Отметить все"), OrderSheet);
        l->addWidget(SelectAll);
    }
    ParamsSheet = buildParams();
    Pager->addTab(ParamsSheet, QStringLiteral("Параметры >"));

    // Below the pages.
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

    CopyPanel = new QWidget(this);
    {
        auto* l = new QHBoxLayout(CopyPanel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("Количество копий:"), CopyPanel));
        for (int i = 0; i < 4; ++i) {
            l->addWidget(new QLabel(QString::fromUtf8(i == 0 ? "Счет" : kPayDocsKindCaptions[i]), CopyPanel));
            // Two digits allow 0 to 99 copies. The field may be left empty, which ReportBtnClick
            // turns into 1.
            PDCopy[std::size_t(i)] = new PayDocsDigitsEdit(2, CopyPanel);
            PDCopy[std::size_t(i)]->setAlignment(Qt::AlignRight);
            PDCopy[std::size_t(i)]->setText(QString::fromUtf8(kPayDocsDesignedCopies[i]));
            PDCopy[std::size_t(i)]->setMaximumWidth(PDCopy[std::size_t(i)]->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
            l->addWidget(PDCopy[std::size_t(i)]);
        }
        l->addStretch();
    }
    root->addWidget(CopyPanel);

    auto* buttons = new QHBoxLayout;
    ReportBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    ReportBtn->setFont(bold);
    ReportBtn->setDefault(true);
    SignedReportBtn = new QPushButton(QStringLiteral("Уже подписанные"), this);
    SendBtn = new QPushButton(QStringLiteral("Отправить @"), this);
    // Shown when the program has a mail composer to hand the documents to.
    SendBtn->hide();
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton* b : {ReportBtn, SignedReportBtn, SendBtn, PrintOutBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // Creation values.
    ContractType->addItems(m_docs.ContractTypes());
    const QDate today = ctx().clock().now().date();
    // No handler is connected to these three dates yet, so they can be set without the loading
    // flag.
    for (QDateEdit* d : {BeginDate, EndDate, LimitDate})
        d->setDate(today);
    // Date[0] was already connected in buildParams to the VAT rate check. The flag keeps that
    // check from running before a firm's rate has been loaded; LoadValues runs it later.
    m_loading = true;
    for (QDateEdit* d : Date)
        d->setDate(today);
    m_loading = false;
    // Without the right the box is hidden explicitly, and ReportBtnClick tests isHidden() before
    // it believes the tick. Showing the box elsewhere would therefore also grant the payment.
    SetClientPayment->setVisible(ctx().rights().granted(QStringLiteral("ACCESS_PD_CLT_EDIT")));
    SettingsBtn->setVisible(ctx().rights().granted(QStringLiteral("ACCESS_PD_SETTINGS")));
    Invisible->setChecked(g_clientPDInvisible);

    // Reactions.
    connect(Firm, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        // LoadValues must be first: it stores the new firm in m_firmId, and both the order list
        // and the count take the firm from there and not from the combo box.
        ui::RunGuarded([this] {
            ctx().CheckConnection();
            LoadValues();
            LoadOrderList();
            UpdateInfo();
        });
    });
    connect(ClientGrid->Grid, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_loading)
            return;
        // Remembers which client this selection has just handled, so the cellClicked signal that
        // ends the same mouse click can recognise it.
        m_chosenBySelection = ClientID();
        ui::RunGuarded([this] { ClientGridClick(true); });
    });
    // A click on the client already chosen presets the period again; the
    // click that chose it was taken by the selection (one count, one
    // question).
    connect(ClientGrid->Grid, &QTableWidget::cellClicked, this, [this] {
        // Clicking client 7 first changes the selection, which stores 7; cellClicked then finds 7
        // equal to 7, clears the mark and does nothing. A second click on the same row changes no
        // selection, finds 0 and runs ClientGridClick again.
        const bool chosenNow = m_chosenBySelection != 0 && m_chosenBySelection == ClientID();
        m_chosenBySelection = 0;
        if (!m_loading && !chosenNow)
            ui::RunGuarded([this] { ClientGridClick(true); });
    });
    connect(PayFaceGrid->Grid, &QTableWidget::itemSelectionChanged, this, ui::Guard([this] {
        if (m_loading || PayFaceGrid->currentId() == 0)
            return;
        // The payer's "Детально", as the client's: every kind's "Подробно"
        // follows it.
        for (const PayDocsClient& c : m_docs.Clients()) {
            if (c.id == PayFaceGrid->currentId()) {
                // setChecked does not emit clicked, so the handler of UseDetails that spreads the
                // tick to the kinds will not run. The loop below does its work.
                UseDetails->setChecked(c.detailed);
                for (QCheckBox* d : DetailDoc)
                    d->setChecked(c.detailed);
            }
        }
    }));
    // This handler does not look at m_loading, so the contract label also follows the type that
    // UpdateInfo sets from code.
    connect(ContractType, &QComboBox::currentIndexChanged, this, ui::Guard([this] { contractChanged(); }));
    connect(ClientBank, &QComboBox::currentIndexChanged, this, ui::Guard([this] { clientBankChanged(); }));
    connect(ContractBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ContractBtnClick(); }));
    connect(ClientBankHint, &ui::TLinkLabel::clicked, this, ui::Guard([this] { QApplication::clipboard()->setText(ClientBankHint->text()); }));
    connect(BeginDate, &QDateEdit::dateChanged, this, [this] { periodChanged(); });
    connect(EndDate, &QDateEdit::dateChanged, this, [this] { periodChanged(); });
    for (int i = 0; i < 4; ++i) {
        // The four links go in pairs: 0 and 1 set the start date, 2 and 3 the end date, and the
        // even one of each pair means yesterday. Link 2, for instance, puts yesterday into
        // EndDate. Setting the date then reloads through periodChanged.
        connect(FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, this, ui::Guard([this, i] {
            const QDate today = ctx().clock().now().date();
            (i < 2 ? BeginDate : EndDate)->setDate(i % 2 == 0 ? today.addDays(-1) : today);
        }));
    }
    // clicked is used and not toggled, so ticking the box from code does not add the page or
    // reload. SetParams and GetDirectMode handle the page themselves for that reason.
    connect(NeedOrderCheck, &QCheckBox::clicked, this, [this] {
        const bool on = NeedOrderCheck->isChecked();
        const int at = Pager->indexOf(OrderSheet);
        if (on && at < 0)
            Pager->insertTab(Pager->indexOf(PeriodSheet) + 1, OrderSheet, QStringLiteral("Заказы >"));
        else if (!on && at >= 0)
            Pager->removeTab(at);
        ui::RunGuarded([this, on] {
            if (on) {
                // The list is filled before the count, because Selection reads the ticked orders
                // from the grid rows.
                LoadOrderList();
                Pager->setCurrentWidget(OrderSheet);
            }
            UpdateInfo();
        });
    });
    // itemChanged also fires for each cell while LoadOrderList fills the grid, and for the text
    // columns. Only a change in the check box column outside loading is a user's tick.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_loading && item->column() == 1)
            orderTicked(item->row());
    });
    connect(SelectAll, &QCheckBox::clicked, this, [this] {
        // With the flag up, orderTicked does not run for the rows. A list of 200 orders thus
        // causes one count after the loop and not 200 counts.
        m_loading = true;
        for (int r = 0; r < Grid->rowCount(); ++r)
            Grid->item(r, 1)->setCheckState(SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked);
        m_loading = false;
        ui::RunGuarded([this] { UpdateInfo(); });
    });
    // The four output buttons share one path and differ just in the Output value, which travels
    // inside the issue; Send has a further step once the documents are issued.
    connect(ReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(PayDocsIssue::Output::Show); }));
    connect(SignedReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(PayDocsIssue::Output::Signed); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(PayDocsIssue::Output::Send); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(PayDocsIssue::Output::Print); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Returns the page without a parent; adding it to the Pager gives it an owner. The handlers
// connected here use widgets of other pages, such as the order grid, so build() calls this after
// those exist.
QWidget* TClientPayDocsForm::buildParams()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* kinds = new QGridLayout;
    FaktActPanel = new QWidget(page);
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = std::size_t(i);
        KindDoc[k] = new QCheckBox(QString::fromUtf8(kPayDocsKindCaptions[i]), page);
        KindDoc[k]->setToolTip(QString::fromUtf8(kPayDocsKindHints[i]));
        KindDoc[k]->setChecked(true);
        Number[k] = new PayDocsDigitsEdit(10, page);
        Postfix[k] = new QLineEdit(page);
        ui::LimitToColumn(Postfix[k], QStringLiteral("Платежи"), QStringLiteral("Постфикс"));
        // Accepts anything except a backslash, and also an empty postfix.
        Postfix[k]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\\\]*")), Postfix[k]));
        Date[k] = payDocsDateEdit(page);
        DetailDoc[k] = new QCheckBox(QStringLiteral("Подробно"), page);
        auto* numberLabel = new QLabel(QStringLiteral("№:"), page);
        // The label of the first row is kept because commonNumberClicked changes its wording: one
        // number for all kinds, or the number of the invoice alone.
        if (i == 0)
            AccountNumberLabel = numberLabel;
        kinds->addWidget(KindDoc[k], i, 0);
        kinds->addWidget(numberLabel, i, 1);
        kinds->addWidget(Number[k], i, 2);
        kinds->addWidget(new QLabel(QStringLiteral("Постфикс:"), page), i, 3);
        kinds->addWidget(Postfix[k], i, 4);
        kinds->addWidget(new QLabel(QStringLiteral("от"), page), i, 5);
        kinds->addWidget(Date[k], i, 6);
        kinds->addWidget(DetailDoc[k], i, 7);
        // Listens to clicks only. Code that ticks a kind with setChecked must call setKindVisible
        // itself, as LoadValues, OpenKind and the "without VAT" handler do.
        connect(KindDoc[k], &QCheckBox::clicked, this, ui::Guard([this, i] { kindClicked(i); }));
    }
    // The copy buttons: the number (1..3) or the date (4..6) of the kinds
    // above into the VAT invoice, the act and the transfer document.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(page);
        b->setText(QStringLiteral("="));
        b->setToolTip(QStringLiteral("Скопировать"));
        EqualBtn[std::size_t(i)] = b;
        kinds->addWidget(b, 1 + i % 3, i < 3 ? 8 : 9);
        connect(b, &QToolButton::clicked, this, ui::Guard([this, i] {
            const int target = 1 + i % 3;  // the kind that receives
            int source = 0;
            // Looks upwards for the nearest kind that is ticked and ends at the invoice, ticked or
            // not, so there is always a source. Button 4 copies a date into the act (1 + 4 % 3 =
            // 2): from the VAT invoice if that is ticked, otherwise from the invoice.
            for (int k = target - 1; k >= 0; --k) {
                if (KindDoc[std::size_t(k)]->isChecked() || k == 0) {
                    source = k;
                    break;
                }
            }
            if (i < 3)
                Number[std::size_t(target)]->setText(Number[std::size_t(source)]->text());
            else
                Date[std::size_t(target)]->setDate(Date[std::size_t(source)]->date());
        }));
    }
    l->addLayout(kinds);

    auto* conditions = new QGroupBox(QStringLiteral("Условия"), page);
    auto* c = new QGridLayout(conditions);
    CommonNumber = new QCheckBox(QStringLiteral("Единый номер"), conditions);
    NDS = new PayDocsDigitsEdit(2, conditions);
    NDS->setMaximumWidth(NDS->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    NDSRule = new QComboBox(conditions);
    // The position in this list is the stored value: LoadValues sets it from the firm's ndsRule
    // and ReportBtnClick sends the index back as a number. Reordering the captions would change
    // what is issued.
    NDSRule->addItems({QStringLiteral("внутри"), QStringLiteral("выделенный"), QStringLiteral("сверху")});
    NDSRule->setCurrentIndex(1);
    WithoutNDS = new QCheckBox(QStringLiteral("Без НДС"), conditions);
    WithoutNDSPanel = new QLabel(QStringLiteral("Без налога на добавленную стоимость"), conditions);
    WithoutNDSPanel->hide();
    SetClientPayment = new QCheckBox(QStringLiteral("Провести оплату по счету"), conditions);
    c->addWidget(CommonNumber, 0, 0, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("НДС, %:"), conditions), 1, 0);
    c->addWidget(NDS, 1, 1);
    c->addWidget(new QLabel(QStringLiteral("Расчет НДС:"), conditions), 2, 0);
    c->addWidget(NDSRule, 2, 1);
    c->addWidget(WithoutNDS, 3, 0);
    c->addWidget(WithoutNDSPanel, 3, 1);
    c->addWidget(SetClientPayment, 4, 0, 1, 2);

    auto* modes = new QGroupBox(QStringLiteral("Режимы"), page);
    auto* m = new QGridLayout(modes);
    UseDetails = new QCheckBox(QStringLiteral("Подробные ПД"), modes);
    TarifMode = new QCheckBox(QStringLiteral("Расчет по тарифам"), modes);
    PayFaceOption = new QCheckBox(QStringLiteral("Выбрать плательщика"), modes);
    Invisible = new QCheckBox(QStringLiteral("Не показывать документы"), modes);
    OnlyCashless = new QCheckBox(QStringLiteral("Только безналичные заказы"), modes);
    OnlyUnpaid = new QCheckBox(QStringLiteral("Только неоплаченные заказы"), modes);
    // These ticks last until LoadValues runs. readRemembered then replaces both with the firm's
    // stored choice, or with off when nothing is stored.
    OnlyCashless->setChecked(true);
    OnlyUnpaid->setChecked(true);
    SetPaymentLimit = new QCheckBox(QStringLiteral("Установить срок оплаты"), modes);
    LimitDateOption = new QCheckBox(modes);
    LimitDate = payDocsDateEdit(modes);
    // The date has two gates: SetPaymentLimit shows the box and the field, and LimitDateOption
    // enables the field. Both values go into the issue separately from SetPaymentLimit.
    LimitDate->setEnabled(false);
    LimitDateOption->hide();
    LimitDate->hide();
    SettingsBtn = new ui::TLinkLabel(QStringLiteral("Настройки"), modes);
    m->addWidget(UseDetails, 0, 0);
    m->addWidget(new QLabel(QStringLiteral("(каждый заказ — отдельной строкой)"), modes), 0, 1, 1, 3);
    m->addWidget(TarifMode, 1, 0);
    m->addWidget(new QLabel(QStringLiteral("(количество, единица измерения, цена)"), modes), 1, 1, 1, 3);
    m->addWidget(PayFaceOption, 2, 0);
    m->addWidget(Invisible, 3, 0);
    m->addWidget(OnlyCashless, 4, 0);
    m->addWidget(OnlyUnpaid, 5, 0);
    m->addWidget(SetPaymentLimit, 6, 0);
    m->addWidget(LimitDateOption, 6, 1);
    m->addWidget(LimitDate, 6, 2);
    m->addWidget(SettingsBtn, 7, 0);
    m->setColumnStretch(3, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(conditions);
    row->addWidget(modes, 1);
    l->addLayout(row);
    l->addStretch();

    connect(CommonNumber, &QCheckBox::clicked, this, ui::Guard([this] { commonNumberClicked(); }));
    // Keeps the rate as a number in the "Tag" property next to the text. An empty field gives 0,
    // since toInt() returns 0 when there is nothing to convert.
    connect(NDS, &QLineEdit::textChanged, this, [this](const QString& t) { NDS->setProperty("Tag", t.toInt()); });
    // The invoice date decides the VAT rate for the whole package, so only the first of the four
    // dates is connected.
    connect(Date[0], &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            checkNdsRate();
    });
    connect(WithoutNDS, &QCheckBox::toggled, this, [this](bool on) {
        WithoutNDSPanel->setVisible(on);
        // Acts only when the VAT invoice contradicts the new state: still ticked when VAT is
        // removed, or unticked when VAT returns. toggled is used so that an answer in UpdateInfo
        // gets here as well. As setChecked emits no clicked, the fields and the reload that
        // kindClicked would handle are done here.
        if (!m_loading && KindDoc[1]->isChecked() == on) {
            KindDoc[1]->setChecked(!on);
            setKindVisible(1, !on);
            // The VAT invoice is in or out: so are the orders it holds back.
            ui::RunGuarded([this] {
                LoadOrderList();
                UpdateInfo();
            });
        }
    });
    // Tariff lines need the detailed form, so a click that turns details off also turns the
    // tariffs off, and the handler below turns details on along with the tariffs. Both react to
    // clicks only, so neither sets off the other.
    connect(UseDetails, &QCheckBox::clicked, this, ui::Guard([this] {
        if (!UseDetails->isChecked() && TarifMode->isChecked())
            TarifMode->setChecked(false);
        for (QCheckBox* d : DetailDoc)
            d->setChecked(UseDetails->isChecked());
    }));
    connect(TarifMode, &QCheckBox::clicked, this, ui::Guard([this] {
        if (TarifMode->isChecked() && !UseDetails->isChecked()) {
            UseDetails->setChecked(true);
            for (QCheckBox* d : DetailDoc)
                d->setChecked(true);
        }
    }));
    // toggled covers ticks made from code as well as clicks. The index check keeps the page from
    // being inserted twice, and its place is worked out from the client page because other tabs
    // come and go.
    connect(PayFaceOption, &QCheckBox::toggled, this, [this](bool on) {
        const int at = Pager->indexOf(PayFaceSheet);
        if (on && at < 0)
            Pager->insertTab(Pager->indexOf(ClientSheet) + 1, PayFaceSheet, QStringLiteral("Плательщик >"));
        else if (!on && at >= 0)
            Pager->removeTab(at);
    });
    // Uses toggled because ClientGridClick sets this box from the client's own data, and the date
    // fields have to appear then too.
    connect(SetPaymentLimit, &QCheckBox::toggled, this, [this](bool on) {
        LimitDateOption->setVisible(on);
        LimitDate->setVisible(on);
    });
    connect(LimitDateOption, &QCheckBox::toggled, LimitDate, &QDateEdit::setEnabled);
    for (QCheckBox* b : {OnlyCashless, OnlyUnpaid}) {
        connect(b, &QCheckBox::clicked, this, ui::Guard([this] {
            LoadOrderList();
            UpdateInfo();
        }));
    }
    connect(SettingsBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        if (host())
            TPDSettingsForm::Open(*host());
    }));
    return page;
}

// Zero means that no client is chosen; the callers test for it before they load or count anything.
int TClientPayDocsForm::ClientID() const
{
    return ClientGrid->currentId();
}

// Collects what the order list, the count and the issue all work from, so the three see the same
// filters. The firm is m_firmId, the one whose values were last loaded, and not the combo box's
// current item.
PayDocsSelection TClientPayDocsForm::Selection() const
{
    PayDocsSelection s;
    s.firmId = m_firmId;
    s.clientId = ClientID();
    s.begin = BeginDate->date();
    s.end = EndDate->date();
    for (int i = 0; i < 4; ++i)
        s.kinds[std::size_t(i)] = KindDoc[std::size_t(i)]->isChecked();
    s.onlyCashless = OnlyCashless->isChecked();
    s.onlyUnpaid = OnlyUnpaid->isChecked();
    s.needOrderCheck = NeedOrderCheck->isChecked();
    // The ticks come from the grid and not from OrderList, so orders not listed at present are
    // left out. An empty grid gives an empty list.
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (Grid->item(r, 1)->checkState() == Qt::Checked)
            s.ticked << Grid->item(r, 0)->text().toInt();
    }
    return s;
}

// Fills the client, payer and firm lists and leaves a client selected. It clears m_loading at its
// end without restoring an earlier value, so it must not be called from inside a loading section.
void TClientPayDocsForm::LoadData()
{
    // Asked here and not in the constructor, because the mailer is looked up through the host,
    // which the window has to have by now.
    SendBtn->setVisible(bool(FindPayDocsMailer(host())));
    m_loading = true;
    QList<catalogue::Row> rows;
    for (const PayDocsClient& c : m_docs.Clients()) {
        catalogue::Row r;
        r.id = c.id;
        r.text = c.name;
        r.find = c.innKpp;
        rows << r;
    }
    ClientGrid->setRows(rows);
    // The payer is picked from the same clients, so one set of rows serves both grids.
    PayFaceGrid->setRows(rows);
    m_loading = false;
    // The firms of the user; the working firm, else the main one, else the first.
    m_loading = true;
    Firm->clear();
    for (const auto& [id, name] : m_docs.Firms())
        Firm->addItem(name, id);
    const OwnFirms& firms = ctx().caches().Firms;
    // The firm is chosen while the flag is up, so its handler does not run and m_firmId is not
    // updated. The openers call LoadValues afterwards for this reason, and then ClientGridClick
    // once more with the firm known.
    SelectWorkingFirm(firms, Firm);
    m_loading = false;
    ClientGridClick(false);
}

// Takes over the firm in the combo box and fills the fields that depend on it: banks, VAT, next
// numbers, postfixes and remembered choices. With no firm it stops after storing 0, which switches
// off the list and the count.
void TClientPayDocsForm::LoadValues()
{
    m_firmId = Firm->currentData().toInt();
    if (m_firmId == 0)
        return;
    // The earlier state is restored at the end and not simply cleared, so the method can also be
    // called from a section that is already loading.
    const bool wasLoading = m_loading;
    m_loading = true;
    const PayDocsFirmValues v = m_docs.FirmValues(m_firmId);
    // Under the flag this only shows or hides the caption. The VAT invoice's tick is not touched
    // here; it is settled by readRemembered or by the opener.
    WithoutNDS->setChecked(v.withoutNds);
    Bank->clear();
    Bank->addItems(v.banks);
    // Runs parallel to the items of Bank: the id at position n belongs to the item at n. Both must
    // be replaced together, as ReportBtnClick finds the bank id by the index.
    m_bankIds = v.bankIds;
    Bank->setCurrentIndex(v.bankIndex);
    NDS->setText(v.nds);
    NDSRule->setCurrentIndex(v.ndsRule);
    CommonNumber->setChecked(v.commonNumber);
    for (int i = 0; i < 4; ++i) {
        Number[std::size_t(i)]->setText(QString::number(v.next[std::size_t(i)]));
        Postfix[std::size_t(i)]->setText(v.postfix[std::size_t(i)]);
    }
    TarifMode->setChecked(v.tarifMode);
    m_recount = v.recountNds;
    readRemembered();
    for (int i = 0; i < 4; ++i)
        setKindVisible(i, KindDoc[std::size_t(i)]->isChecked());
    commonNumberClicked();
    m_loading = wasLoading;
    // Called after the fields are filled, since the firm's stored rate may not be the one in force
    // on the invoice date.
    checkNdsRate();
}

void TClientPayDocsForm::readRemembered()
{
    // Each firm has its own section and kinds are counted from 1 in the keys: for firm 5 the
    // copies of the act (index 2) are in PD_FIRM_5 under CLT_PD3_Copy.
    const IniFile ini(ctx().env().WorkDir + kPropertiesFile);
    const QString section = QStringLiteral("PD_FIRM_") + QString::number(m_firmId);
    for (int i = 0; i < 4; ++i) {
        PDCopy[std::size_t(i)]->setText(
            ini.readString(section, QStringLiteral("CLT_PD%1_Copy").arg(i + 1), QString::fromUtf8(kPayDocsRememberedCopies[i])));
        // OpenKind clears NeedSaveLastSelection because it decides the kinds itself, so their
        // stored ticks are not read. The copy counts and the two filters are read in either case.
        if (NeedSaveLastSelection)
            KindDoc[std::size_t(i)]->setChecked(ini.readBool(section, QStringLiteral("CLT_PD%1_Active").arg(i + 1), true));
    }
    OnlyCashless->setChecked(ini.readBool(section, QStringLiteral("CLT_OnlyCashless"), false));
    OnlyUnpaid->setChecked(ini.readBool(section, QStringLiteral("CLT_OnlyUnpaid"), false));
}

// Stores the choices under the keys that readRemembered reads. The copy counts are saved in any
// mode; the kinds and filters are skipped for a dialog opened for a single kind, which would
// otherwise overwrite the user's usual package.
void TClientPayDocsForm::writeRemembered()
{
    IniFile ini(ctx().env().WorkDir + kPropertiesFile);
    const QString section = QStringLiteral("PD_FIRM_") + QString::number(m_firmId);
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < 4; ++i)
        values.append({QStringLiteral("CLT_PD%1_Copy").arg(i + 1), PDCopy[std::size_t(i)]->text()});
    if (NeedSaveLastSelection) {
        for (int i = 0; i < 4; ++i)
            values.append({QStringLiteral("CLT_PD%1_Active").arg(i + 1),
                           KindDoc[std::size_t(i)]->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
        values.append({QStringLiteral("CLT_OnlyCashless"), OnlyCashless->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
        values.append({QStringLiteral("CLT_OnlyUnpaid"), OnlyUnpaid->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    }
    ini.writeStrings(section, values);
}

// Hides the fields of a kind but not its check box, so the kind can be ticked again. The hidden
// fields keep their values.
void TClientPayDocsForm::setKindVisible(int kind, bool on)
{
    Number[std::size_t(kind)]->setVisible(on);
    Postfix[std::size_t(kind)]->setVisible(on);
    Date[std::size_t(kind)]->setVisible(on);
    DetailDoc[std::size_t(kind)]->setVisible(on);
}

// Order matters: the row is shown or hidden first, then the list and the count are redone, because
// the set of kinds is part of Selection and can change which orders qualify.
void TClientPayDocsForm::kindClicked(int kind)
{
    setKindVisible(kind, KindDoc[std::size_t(kind)]->isChecked());
    if (kind == 0)
        CommonNumber->setVisible(KindDoc[0]->isChecked());
    ui::RunGuarded([this] {
        LoadOrderList();
        UpdateInfo();
    });
}

// With a common number the later kinds take the invoice's, so their number, postfix and date are
// locked and the copy buttons lose their purpose. It runs on clicks and is also called by
// LoadValues and OpenKind after they set the box from code.
void TClientPayDocsForm::commonNumberClicked()
{
    const bool common = CommonNumber->isChecked();
    for (int i = 1; i < 4; ++i) {
        Number[std::size_t(i)]->setEnabled(!common);
        Postfix[std::size_t(i)]->setEnabled(!common);
        Date[std::size_t(i)]->setEnabled(!common);
    }
    for (QToolButton* b : EqualBtn)
        b->setVisible(!common);
    AccountNumberLabel->setText(common ? QStringLiteral("№:") : QStringLiteral("№ счета:"));
}

void TClientPayDocsForm::checkNdsRate()
{
    // A standard rate follows the law of the document's day (18 % before
    // 2019, 20 % up to 2025, 22 % from 2026); 10, 7, 5 and 0 stay.
    const QDate day = Date[0]->date();
    const QString rate = VatRateTextOn(day, NDS->text());
    // The text is replaced only when the rate differs, which spares the textChanged handler a
    // needless run.
    if (rate != NDS->text())
        NDS->setText(rate);
    ui::OfferVatRates(NDS, day);
}

void TClientPayDocsForm::contractChanged()
{
    // The type is passed counted from 1, so the first item of the combo box goes out as 1. Without
    // a client a dash replaces the label.
    if (ClientID() != 0)
        ContractNumber->setText(m_docs.ContractLabel(ClientID(), m_firmId, ContractType->currentIndex() + 1));
    else
        ContractNumber->setText(QStringLiteral("—"));
}

void TClientPayDocsForm::ContractBtnClick()
{
    if (ClientID() == 0 || !host())
        return;
    const QString name = ClientGrid->currentPlainText();
    TDogovorForm* w = TDogovorForm::Open(*host(), ContractSide::Client, ClientID(), name);
    if (!w)
        return;
    // Contracts may be edited in the window just opened. The flag makes FormActivate refresh the
    // contract label and the count when the user returns here, and it is not cleared there, so
    // later activations refresh as well.
    m_infoUpdate = true;
    // The journal lists the contracts of the type chosen here.
    if (ContractType->currentIndex() > 0 && ContractType->currentIndex() < w->ContractType->count()) {
        w->ContractType->setCurrentIndex(ContractType->currentIndex());
        w->LoadData();
    }
    w->Grid->setFocus();
}

void TClientPayDocsForm::FormActivate()
{
    if (m_infoUpdate)
        ui::RunGuarded([this] {
            contractChanged();
            UpdateInfo();
        });
}

void TClientPayDocsForm::clientBankChanged()
{
    const int at = ClientBank->currentIndex();
    // The first item, and the -1 of an empty list, ask for account 0; only later items use the id
    // stored at their position. The index can therefore change while the list is being refilled
    // without picking up an id left from the previous client.
    ClientBankHint->setText(m_docs.ClientAccount(ClientID(), at > 0 ? m_clientBankIds.value(at) : 0));
}

// Chooses the client and, outside the direct mode, sets the period and opens the order page. It
// leaves m_loading cleared and does not reload anything, so callers follow it with
// ClientGridClick.
void TClientPayDocsForm::SetParams(int clientId, const QDate& minDate, const QDate& maxDate)
{
    m_loading = true;
    // The documents for one amount are their buyer's alone: a buyer the
    // list lacks (no longer active, or out of the user's clients) leaves no
    // other client chosen in its place.
    if (!ClientGrid->selectId(clientId) && DirectMode)
        ClientGrid->Grid->setCurrentCell(-1, -1);
    m_loading = false;
    if (DirectMode)
        return;
    m_loading = true;
    BeginDate->setDate(minDate);
    EndDate->setDate(maxDate);
    // Ticking from code emits no clicked, so the order page is inserted by hand below. The index
    // check matters when the page is already there.
    NeedOrderCheck->setChecked(true);
    if (Pager->indexOf(OrderSheet) < 0)
        Pager->insertTab(Pager->indexOf(PeriodSheet) + 1, OrderSheet, QStringLiteral("Заказы >"));
    m_loading = false;
}

// Brings the client's own settings into the dialog, then refreshes the contract, the account, the
// order list and the count. byUser separates a real choice from an opener's call, where the period
// must stay as it was set.
void TClientPayDocsForm::ClientGridClick(bool byUser)
{
    const int client = ClientID();
    if (client == 0)
        return;
    const bool wasLoading = m_loading;
    m_loading = true;
    // The period is preset only after the user's click and only while no order has been ticked.
    // Once OrderList has entries, moving the dates could push the chosen orders out of the period.
    if (byUser && OrderList.isEmpty()) {
        const auto [from, to] = m_docs.PresetPeriod(client, OnlyCashless->isChecked(), OnlyUnpaid->isChecked());
        BeginDate->setDate(from);
        EndDate->setDate(to);
    }
    // In the direct mode the loop gets an empty list, so the boxes that GetDirectMode has disabled
    // are not changed behind the user's back.
    for (const PayDocsClient& c : DirectMode ? QList<PayDocsClient>() : m_docs.Clients()) {
        if (c.id == client) {
            UseDetails->setChecked(c.detailed);
            for (QCheckBox* d : DetailDoc)
                d->setChecked(c.detailed);
            SetPaymentLimit->setChecked(c.limitAction);
        }
    }
    const PayDocsClientBanks banks = m_docs.ClientBanks(client);
    ClientBank->clear();
    ClientBank->addItems(banks.titles);
    // Replaced before the selection is set, because the handler of ClientBank looks the id up by
    // position in this list.
    m_clientBankIds = banks.ids;
    ClientBank->setCurrentIndex(banks.selected);
    m_loading = wasLoading;
    // Both are called directly because the indexes may not have changed: two clients can each have
    // the same contract type and bank position selected, and then no signal comes although the
    // texts differ.
    contractChanged();
    clientBankChanged();
    LoadOrderList();
    UpdateInfo();
}

void TClientPayDocsForm::periodChanged()
{
    if (m_loading)
        return;
    ui::RunGuarded([this] {
        LoadOrderList();
        UpdateInfo();
    });
}

// Refills the order grid for the current selection. It does nothing while the choice of orders is
// off or the client or firm is missing, so callers need not check for that; the old rows then stay
// in the grid.
void TClientPayDocsForm::LoadOrderList()
{
    if (!NeedOrderCheck->isChecked() || ClientID() == 0 || m_firmId == 0)
        return;
    // Selection is taken before the grid is emptied. OrderList goes along as the record of ticks
    // made so far, since the grid's own check boxes are about to be deleted.
    const QList<PayDocsOrderRow> rows = m_docs.OrderRows(Selection(), OrderList);
    const bool wasLoading = m_loading;
    m_loading = true;
    // Going through zero rows deletes the old items, so none of the previous rows can remain under
    // the new ones.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(rows[r].id)));
        auto* box = new QTableWidgetItem;
        // Without the selectable and editable flags the cell does nothing but take the tick.
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(rows[r].ticked ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(r, 1, box);
        Grid->setItem(r, 2, new QTableWidgetItem(rows[r].html));
    }
    m_loading = wasLoading;
}

void TClientPayDocsForm::orderTicked(int row)
{
    const int id = Grid->item(row, 0)->text().toInt();
    if (Grid->item(row, 1)->checkState() == Qt::Checked) {
        // OrderList outlives a reload of the grid, so a tick is recorded once and an untick
        // removes each occurrence of the id.
        if (!OrderList.contains(id))
            OrderList << id;
    } else {
        OrderList.removeAll(id);
    }
    ui::RunGuarded([this] { UpdateInfo(); });
}

// Counts the selected orders, shows their number and total, and adjusts the VAT and the contract
// type to the first order. It may ask a question, and the answer may call this method again before
// the first call has finished.
void TClientPayDocsForm::UpdateInfo()
{
    // The direct mode's amount is the opener's: nothing to count.
    if (m_loading || DirectMode)
        return;
    // Each count takes its own number. If this is run 5 and the answer below sets off run 6,
    // m_countRun is 6 when control returns here, so run 5 stops and does not write its outdated
    // total over the new one.
    const int run = ++m_countRun;
    ctx().CheckConnection();
    if (ClientID() == 0 || m_firmId == 0) {
        OrderCountLabel->clear();
        TotalLabel->clear();
        return;
    }
    const PayDocsCount c = m_docs.Count(Selection());
    m_loading = true;
    // Starts from the first type, so that a type left by the previous client does not survive when
    // the count names none.
    ContractType->setCurrentIndex(0);
    m_loading = false;
    if (c.orders > 0) {
        const QStringList& payTypes = ctx().caches().PAY_TYPE;
        // value() returns an empty string for an index outside the list, so an unknown payment
        // type matches neither of the zero-rate names below.
        const QString name = payTypes.value(c.firstPayType);
        if (name.contains(QStringLiteral("НДС0")) || name.contains(QStringLiteral("НДС 0"))) {
            NDS->setText(QStringLiteral("0"));
        } else if (c.firstPayType == 1 && WithoutNDS->isChecked()) {
            // Asked only when the order and the box disagree. Clearing the box fires its toggled
            // handler, which may tick the VAT invoice again and start a new count from within this
            // one.
            if (ctx().messages().AskQuestion(QStringLiteral("Наличие НДС"),
                                             QStringLiteral("В заказе указан расчет — <b>с НДС</b>.<br><br>"
                                                            "— <b>Включить НДС</b> в платежных документах?")))
                WithoutNDS->setChecked(false);
        } else if (c.firstPayType == 2 && !WithoutNDS->isChecked()) {
            if (ctx().messages().AskQuestion(QStringLiteral("Отсутствие НДС"),
                                             QStringLiteral("В заказе указан расчет — <b>без НДС</b>.<br><br>"
                                                            "— <b>Убрать НДС</b> в платежных документах?")))
                WithoutNDS->setChecked(true);
        }
        // An answer that changed the VAT box changed the kinds: the count
        // ran again for them.
        if (run != m_countRun)
            return;
        // The contract type is counted from 1 and the combo box from 0: type 3 selects index 2,
        // provided the list has at least three items. Type 1 needs no action, as index 0 was set
        // above.
        if (c.firstContract > 1 && c.firstContract - 1 < ContractType->count())
            ContractType->setCurrentIndex(c.firstContract - 1);
        OrderCountLabel->setText(ClientPayDocs::CountText(c.orders));
        TotalLabel->setText(MoneyToStr(c.total) + ctx().caches().Currency);
    } else {
        OrderCountLabel->clear();
        TotalLabel->clear();
    }
}

// Gathers the fields into an issue and runs it with the requested output. Returns true and closes
// the window only when documents were issued; after an error or a refusal the dialog stays open
// with its fields.
bool TClientPayDocsForm::ReportBtnClick(PayDocsIssue::Output output)
{
    PayDocsIssueResult result;
    const bool ran = ui::RunGuarded([&] {
        PayDocsIssue issue;
        issue.selection = Selection();
        for (int i = 0; i < 4; ++i) {
            const std::size_t k = std::size_t(i);
            // An empty copy count is one copy; 0 copies issues the kind
            // without printing it.
            if (PDCopy[k]->text().isEmpty())
                PDCopy[k]->setText(QStringLiteral("1"));
            // The values are taken from the rows whether the kind is ticked or not; the first
            // member says whether the kind is wanted.
            issue.kinds[k] = {KindDoc[k]->isChecked(), Number[k]->text(), Postfix[k]->text(), Date[k]->date(),
                              DetailDoc[k]->isChecked(), PDCopy[k]->text().toInt()};
        }
        issue.commonNumber = CommonNumber->isChecked();
        if (issue.commonNumber) {
            // The kinds were already copied into the issue above, so this only makes the fields
            // show the invoice's number. The issue itself relies on commonNumber together with the
            // number of kind 0.
            for (int i = 1; i < 4; ++i)
                Number[std::size_t(i)]->setText(Number[0]->text());
        }
        issue.payFace = PayFaceOption->isChecked();
        // Sent even when no separate payer is wanted; payFace tells whether it counts.
        issue.payerId = PayFaceGrid->currentId();
        issue.nds = NDS->text().toInt();
        issue.ndsRule = NDSRule->currentIndex();
        issue.withoutNds = WithoutNDS->isChecked();
        issue.recountNds = m_recount.value_or(false);
        issue.tarifMode = TarifMode->isChecked();
        // The box is there for a user with the right, whichever page shows.
        issue.setClientPayment = !SetClientPayment->isHidden() && SetClientPayment->isChecked();
        issue.setPaymentLimit = SetPaymentLimit->isChecked();
        issue.limitDateOption = LimitDateOption->isChecked();
        issue.limitDate = LimitDate->date();
        // Counted from 1, as in contractChanged.
        issue.contractType = ContractType->currentIndex() + 1;
        issue.bankId = m_bankIds.value(Bank->currentIndex());
        issue.payerBankId = m_clientBankIds.value(ClientBank->currentIndex());
        issue.output = output;
        issue.invisible = Invisible->isChecked();
        // Kept for the run as soon as the issue is attempted, so the next dialog starts with it
        // even if this one fails or is cancelled afterwards.
        g_clientPDInvisible = Invisible->isChecked();
        // The direct mode issues for the amount given by the opener. The usual mode works from the
        // counted orders and also receives the callback that opens an order's documents.
        result = DirectMode ? m_docs.IssueDirect(issue, Direct) : m_docs.Issue(issue, OpenOrderDocuments);
    });
    // A party lacking requisites: its card, to fill them.
    if (ran && result.missing.kind != DocumentCard::None && host())
        OpenRequisitesCard(*host(), result.missing);
    if (!ran || !result.issued)
        return false;
    // The hand-over comes before CloseWindow, because sendIssued still reads the client, the firm
    // and the host from this window.
    if (output == PayDocsIssue::Output::Send)
        sendIssued(result);
    // Guarded on its own: the documents already exist, so a failure to save the settings is
    // reported but does not keep the window open or change the result.
    ui::RunGuarded([this] { writeRemembered(); });
    CloseWindow();
    return true;
}

// Reduces the dialog to documents for one given amount. It has to run before SetParams and
// ClientGridClick, both of which test DirectMode to skip the period, the orders and the client's
// defaults.
void TClientPayDocsForm::GetDirectMode()
{
    DirectMode = true;
    // Removing a tab does not delete its page, so the date fields and the grid still exist and
    // Selection can go on reading them.
    for (QWidget* page : {PeriodSheet, OrderSheet}) {
        const int at = Pager->indexOf(page);
        if (at >= 0)
            Pager->removeTab(at);
    }
    // Set from code, so no reload follows; from here on LoadOrderList returns at once.
    NeedOrderCheck->setChecked(false);
    for (QCheckBox* b : {OnlyCashless, OnlyUnpaid, SetPaymentLimit, TarifMode, PayFaceOption})
        b->setEnabled(false);
    for (QCheckBox* d : DetailDoc)
        d->setEnabled(false);
}

// Opens the dialog for a ready amount. The restrictions go in after LoadData, the firm is set
// before LoadValues so that its values are the ones loaded, and the labels are written last.
TClientPayDocsForm* TClientPayDocsForm::OpenDirect(TChildWindowHost& host, const DirectDocuments& direct, QAction* command)
{
    return OpenChildWindow<TClientPayDocsForm>(
        host, {.name = QStringLiteral("ClientPayDocsForm"), .command = command, .buttonCaption = direct.title},
        {.load = [direct](TClientPayDocsForm& w) {
            w.LoadData();
            w.GetDirectMode();
            w.Direct = direct;
            w.m_loading = true;
            // If the user's list lacks the firm, the index is -1 and the firm chosen by LoadData
            // stays.
            const int at = w.Firm->findData(direct.firmId);
            if (at >= 0)
                w.Firm->setCurrentIndex(at);
            w.m_loading = false;
            w.LoadValues();
            // The expense kind's word on the VAT over the firm's own.
            if (direct.withoutNds && w.WithoutNDS->isChecked() != *direct.withoutNds)
                w.WithoutNDS->setChecked(*direct.withoutNds);
            // SetParams needs two dates but ignores them in the direct mode, where it only selects
            // the client.
            const QDate today = w.ctx().clock().now().date();
            w.SetParams(direct.clientId, today, today);
            w.ClientGridClick(false);
            // UpdateInfo does nothing in the direct mode, so the count text and the total are
            // written here from the opener's data.
            w.OrderCountLabel->setText(direct.countText);
            w.TotalLabel->setText(MoneyToStr(direct.amount) + w.ctx().caches().Currency);
        }});
}

TClientPayDocsForm* TClientPayDocsForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TClientPayDocsForm>(
        host, {.name = QStringLiteral("ClientPayDocsForm"), .command = command, .buttonCaption = QStringLiteral("Пакет платежных документов")},
        {.load = [](TClientPayDocsForm& w) {
            // LoadData ends with a client chosen but no firm's values loaded. The second
            // ClientGridClick repeats the count with the firm in place, and its false keeps the
            // period from being preset.
            w.LoadData();
            w.LoadValues();
            w.ClientGridClick(false);
        }});
}

TClientPayDocsForm* TClientPayDocsForm::OpenKind(TChildWindowHost& host, int kind, QAction* command)
{
    static const char* const words[] = {"Счет", "Сч-ф", "Акт", "УПД"};
    // Kinds arrive as 1 to 4 and become 0 to 3; anything outside is moved to the nearest end. So 3
    // opens the act, 0 the invoice and 9 the transfer document.
    const int k = std::clamp(kind, 1, 4) - 1;
    return OpenChildWindow<TClientPayDocsForm>(
        host,
        {.name = QStringLiteral("ClientPayDocsForm"), .command = command,
         .buttonCaption = QStringLiteral("Платежные документы — ") + QString::fromUtf8(words[k])},
        {.load = [k](TClientPayDocsForm& w) {
            // Must be set before LoadValues, which reads the stored kinds through readRemembered
            // when the flag is on. It also keeps writeRemembered from storing this single kind as
            // the usual choice.
            w.NeedSaveLastSelection = false;
            w.LoadData();
            w.LoadValues();
            w.m_loading = true;
            // The firm's setting may have switched the common number on, which would lock the
            // fields of a kind other than the invoice. It is taken off here, and
            // commonNumberClicked below unlocks them.
            w.CommonNumber->setChecked(false);
            for (int i = 0; i < 4; ++i) {
                w.KindDoc[std::size_t(i)]->setChecked(i == k);
                w.setKindVisible(i, i == k);
            }
            w.commonNumberClicked();
            w.m_loading = false;
            w.ClientGridClick(false);
        }});
}

// Opens the package for given orders. The firm and its values come first, then the orders and the
// period, and the closing ClientGridClick loads the list and counts once everything is in place.
TClientPayDocsForm* TClientPayDocsForm::OpenForOrders(TChildWindowHost& host, const PayDocsPackage& package, QAction* command)
{
    return OpenChildWindow<TClientPayDocsForm>(
        host, {.name = QStringLiteral("ClientPayDocsForm"), .command = command, .buttonCaption = QStringLiteral("Пакет платежных документов")},
        {.load = [package](TClientPayDocsForm& w) {
            w.LoadData();
            w.m_loading = true;
            const int at = w.Firm->findData(package.firmId);
            if (at >= 0)
                w.Firm->setCurrentIndex(at);
            w.m_loading = false;
            w.LoadValues();
            // Filled before ClientGridClick, whose LoadOrderList passes these ids on with the
            // request for the rows.
            w.OrderList = package.orders;
            w.SetParams(package.clientId, package.begin, package.end);
            w.ClientGridClick(false);
        }});
}

}  // namespace kv
