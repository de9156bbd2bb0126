/*
 * One picker window serves several client documents, and DocType decides which: it selects the
 * caption, right and help page in kReports and the generator in OKBtnClick(). LoadData() fills the
 * clients and firms, after which a change of client, firm or date makes UpdateInfo() count the
 * matching orders again. While m_loading is set these recounts are held back, so that a group of
 * changes ends in a single count. OKBtnClick() stores the period in the shared environment before
 * it builds the document, and the constructor of the next picker starts from it.
 */
#include "documents/windows/SelectClientUnit.h"

#include "documents/Envelope.h"
#include "documents/InvoiceRegister.h"
#include "reports/ClientDetailReport.h"
#include "reports/ClientReports.h"
#include "reports/DocumentListReport.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchGrid.h"
#include "shell/windows/FirmBox.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The caption, the right and the help page of each report.
struct PickerReport {
    // The key used by Open(), findReport() and the switch in OKBtnClick(); a new document needs
    // both a row here and a case there.
    int docType;
    const char* caption;
    // The right is looked up by this text at run time, so the compiler does not catch a misspelled
    // name.
    const char* right;
    // Turned into a full address by Settings.serviceUrl(); when that comes back empty, F1 opens
    // nothing.
    const char* help;
};
// The numbers need not be consecutive: there is no row for 2, so Open() refuses it.
constexpr PickerReport kReports[] = {
    {1, "Счет-реестр для клиента", "ACCESS_INVOICE_REG", "/help/schet-reestr.html"},
    {3, "Расчет по клиенту", "ACCESS_REPORT_CALC", "/help/raschet-po-klientu.html"},
    {4, "Детализация оказания услуг — Отчет клиенту", "ACCESS_REPORT_DETAIL", "/help/detalizaciya.html"},
    {5, "Частичная оплата от клиента", "ACCESS_REPORT_PIECE", "/help/chastichnaya-oplata.html"},
    {6, "Отчет по расходам клиента", "ACCESS_REPORT_EXPEN", "/help/rashody-klienta.html"},
    {7, "Реестр документов для клиента", "ACCESS_REPORT_DOCLIST", "/help/reestr-dokumentov.html"},
    {8, "Конверт клиенту", "ACCESS_DOC_ENVELOPE", "/help/konvert.html"},
};

// The pointer leads into the constant table and stays valid; nullptr means an unknown type, which
// callers have to check.
const PickerReport* findReport(int docType)
{
    for (const PickerReport& r : kReports) {
        if (r.docType == docType)
            return &r;
    }
    return nullptr;
}

}  // namespace

// Builds the controls without knowing the document type and without reading clients or firms;
// DocType is set in Open() and the lists are filled by LoadData().
TSelectClientForm::TSelectClientForm(AppContext& ctx) : TChildForm(ctx), m_docs(ctx)
{
    setWindowTitle(QStringLiteral("Отчет клиенту"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    // Created without a parent because addTab() hands the page over to the tab widget, which then
    // owns it.
    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        f->addRow(QStringLiteral("Организация:"), Firm);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));

    ClientSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ClientSheet);
        ClientGrid = new ui::TSearchGrid(ClientSheet);
        ClientGrid->setCaption(QStringLiteral("Выберите клиента:"), false);
        ClientGrid->SearchEdit->setPlaceholderText(QStringLiteral(" Найти по ИНН или наименованию"));
        l->addWidget(ClientGrid);
    }
    Pager->addTab(ClientSheet, QStringLiteral("Клиент >"));

    {
        const ui::PeriodSheet period = ui::MakePeriodSheet();
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        FastDay = period.FastDay;
        QGridLayout* l = period.grid;
        SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        l->addWidget(SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
    }
    Pager->addTab(PeriodSheet, QStringLiteral("Период >"));

    SelectPeriodMenu = new QMenu(this);
    for (const PeriodCommand& p : PeriodCommands()) {
        // Each heading is added just ahead of the command with that code, so PeriodCommands() must
        // list codes 1, 31 and 41 first in their groups.
        if (p.code == 1)
            SelectPeriodMenu->addSection(QStringLiteral("Месяц"));
        if (p.code == 31)
            SelectPeriodMenu->addSection(QStringLiteral("Квартал"));
        if (p.code == 41)
            SelectPeriodMenu->addSection(QStringLiteral("Год"));
        QAction* item = SelectPeriodMenu->addAction(QString::fromUtf8(p.caption));
        item->setData(p.code);
        // The code is captured by value, since the loop variable is gone by the time the item is
        // chosen.
        connect(item, &QAction::triggered, this, ui::Guard([this, code = p.code] { SetPeriod(code); }));
    }

    OrderCountLabel = new QLabel(this);
    root->addWidget(OrderCountLabel);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    OKBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OKBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // Moves the focus to OKBtn a moment later, once the click on the combo box or tab has been
    // handled; set at once, the focus could be taken back by that same click.
    Timer = new QTimer(this);
    Timer->setInterval(1);
    Timer->setSingleShot(true);

    // The last period chosen in a picker comes back.
    const QDate today = ctx.clock().now().date();
    const DesktopEnvironment& env = ctx.env();
    // The two dates are checked separately, so one that was never stored becomes today without
    // affecting the other.
    BeginDate->setDate(env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
    EndDate->setDate(env.CurEndDate.isValid() ? env.CurEndDate.date() : today);

    // Setting a date or filling the firm list from code emits the same signals as the user does,
    // hence the check of m_loading.
    const auto count = [this] {
        if (!m_loading)
            ui::RunGuarded([this] { UpdateInfo(); });
    };
    connect(Firm, &QComboBox::currentIndexChanged, this, count);
    // activated comes only from a choice by the user, unlike currentIndexChanged, so filling the
    // list does not move the focus.
    connect(Firm, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == FirmSheet)
            Timer->start();
    });
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { OKBtn->setFocus(); }));
    connect(ClientGrid->Grid, &QTableWidget::itemSelectionChanged, this, count);
    connect(ClientGrid->Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(BeginDate, &QDateEdit::dateChanged, this, count);
    connect(EndDate, &QDateEdit::dateChanged, this, count);
    // The index encodes field and day: 0 sets the beginning to yesterday, 1 the beginning to
    // today, 2 the end to yesterday and 3 the end to today.
    for (int i = 0; i < 4; ++i) {
        connect(FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, this, ui::Guard([this, i] {
            const QDate day = this->ctx().clock().now().date();
            (i < 2 ? BeginDate : EndDate)->setDate(i % 2 == 0 ? day.addDays(-1) : day);
        }));
    }
    connect(SelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SelectPeriodMenu->popup(QCursor::pos()); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    resize(520, 420);
}

// Clearing and refilling the lists would start a recount at each step, on half-filled data.
// m_loading holds these back, and one UpdateInfo() follows at the end. DocType must be set by
// then, as the count depends on it.
void TSelectClientForm::LoadData()
{
    ctx().CheckConnection();
    m_loading = true;
    QList<catalogue::Row> rows;
    for (const PayDocsClient& c : m_docs.Clients()) {
        catalogue::Row r;
        r.id = c.id;
        r.text = c.name;
        // The search matches on this text too, which lets a client be found by tax number.
        r.find = c.innKpp;
        rows << r;
    }
    ClientGrid->setRows(rows);
    Firm->clear();
    for (const auto& [id, name] : m_docs.Firms())
        Firm->addItem(name, id);
    const OwnFirms& firms = ctx().caches().Firms;
    SelectWorkingFirm(firms, Firm);
    m_loading = false;
    UpdateInfo();
}

// A count needs both a client and a firm; an empty firm list yields 0 from currentData(), which
// clears the label instead of querying.
void TSelectClientForm::UpdateInfo()
{
    const int client = ClientGrid->currentId();
    const int firm = Firm->currentData().toInt();
    if (client == 0 || firm == 0) {
        OrderCountLabel->clear();
        return;
    }
    ctx().CheckConnection();
    // Type 5 asks for a different count than the other documents, through the last argument.
    const int n = report::ClientOrderCount(ctx(), client, firm, BeginDate->date(), EndDate->date(), DocType == 5);
    // Zero orders leave the label empty; no "0" is shown.
    OrderCountLabel->setText(n > 0 ? ClientPayDocs::CountText(n) : QString());
}

// The year comes from the beginning date now in the field, so a month or quarter can be picked
// within a year set earlier. If the code yields no period, the dates stay as they are.
void TSelectClientForm::SetPeriod(int p)
{
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        // Without this the first setDate() would count a mixed range: going from March to June, it
        // would run from 1 June to 31 March.
        m_loading = true;
        BeginDate->setDate(first);
        EndDate->setDate(last);
        m_loading = false;
    }
    ui::RunGuarded([this] { UpdateInfo(); });
}

// True only when the document was made. A missing client, an unknown type, a missing right, a
// register without orders and a document error all give false.
bool TSelectClientForm::OKBtnClick(bool print)
{
    const int client = ClientGrid->currentId();
    if (client == 0)
        return false;
    const PickerReport* kind = findReport(DocType);
    if (!kind)
        return false;
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        // Open() does not check the right, so this is where a user without it is stopped, before
        // the period is stored or anything is built.
        if (!ctx().rights().granted(QString::fromUtf8(kind->right))) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Недостаточно прав</b> для формирования отчета."));
            return;
        }
        // Stored before the document is built, so the period is remembered even if that fails.
        // Midnight is only a filler, as the constructor reads back just the date.
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        report::ReportRequest r;
        r.firmId = Firm->currentData().toInt();
        r.clientId = client;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.toPrint = print;
        try {
            switch (DocType) {
            // Returns directly because runRegister() reports its own result; a break would reach
            // the line below the switch and turn a refusal into success.
            case 1: made = runRegister(client, print); return;
            case 3: report::ClientCashReport(ctx(), r); break;
            case 4: report::ClientDetailReport(ctx(), {r, {}}); break;
            case 5: report::ClientPiecePaymentReport(ctx(), r); break;
            case 6: report::ClientExpencesReport(ctx(), r); break;
            case 7: report::DocumentListForClient(ctx(), {r, -1, {}}); break;
            case 8:
                // A missing font only brings a message; the envelope is still made afterwards.
                if (!QFontDatabase::families().contains(QString::fromUtf8(kEnvelopeIndexFont), Qt::CaseInsensitive))
                    ctx().messages().ShowInformation(QStringLiteral("Информация"), EnvelopeFontMissingText());
                ClientEnvelope(ctx(), r.firmId, client, print);
                break;
            default: return;
            }
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return made;
}

// Makes one register from all orders that match the client, firm and period; finding none is told
// to the user and gives false.
bool TSelectClientForm::runRegister(int client, bool print)
{
    const QList<int> orders = RegisterOrders(ctx(), client, Firm->currentData().toInt(), BeginDate->date(), EndDate->date());
    if (orders.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет заказов</b> для формирования счета-реестра,<br>"
                                                                                 "согласно заданным условиям."));
        return false;
    }
    // The first order decides the tax mode for the whole register. The check for an empty list has
    // to come first, since first() needs an element.
    CreateInvoiceRegister(ctx(), orders, RegisterWithoutNds(ctx(), orders.first()), print);
    return true;
}

void TSelectClientForm::keyPressEvent(QKeyEvent* e)
{
    // F1 is consumed even when there is no page to open; other keys go on to the base form.
    if (e->key() == Qt::Key_F1) {
        const PickerReport* kind = findReport(DocType);
        const QString page = kind ? ctx().env().Settings.serviceUrl(QString::fromUtf8(kind->help)) : QString();
        if (!page.isEmpty())
            ctx().opener().open(page);
        return;
    }
    TChildForm::keyPressEvent(e);
}

TSelectClientForm* TSelectClientForm::OpenRegister(TChildWindowHost& host, QAction* command)
{
    return Open(host, 1, command);
}

// An empty result marks an unknown type, and Open() relies on that to refuse it.
QString TSelectClientForm::Caption(int docType)
{
    const PickerReport* kind = findReport(docType);
    return kind ? QString::fromUtf8(kind->caption) : QString();
}

// The window name is the same for every document type; only the captions and DocType differ. An
// unknown type, such as 2, gives nullptr and opens nothing.
TSelectClientForm* TSelectClientForm::Open(TChildWindowHost& host, int docType, QAction* command)
{
    const QString caption = Caption(docType);
    if (caption.isEmpty())
        return nullptr;
    return OpenChildWindow<TSelectClientForm>(host, {.name = QStringLiteral("SelectClientForm"), .command = command, .buttonCaption = caption},
                                              {.prepare = [caption, docType](TSelectClientForm& w) {
                                                   w.DocType = docType;
                                                   // The envelope is made without a period, so its page
                                                   // is hidden. The date fields keep their values, and
                                                   // UpdateInfo() still counts orders by them.
                                                   if (docType == 8)
                                                       w.Pager->setTabVisible(w.Pager->indexOf(w.PeriodSheet), false);
                                                   w.setWindowTitle(caption);
                                               },
                                               .load = [](TSelectClientForm& w) { w.LoadData(); }});
}

}  // namespace kv
