/*
 * Runs one tabbed window in three roles, told apart by DocType: it picks a performer for another
 * window, makes an envelope, or makes one of the performer reports. The constructor builds the
 * pages for all roles, and the static openers then set DocType, reveal the tabs that role needs
 * and load the lists. In the report role, changes to the choices lead to UpdateInfo, which
 * recounts the orders, while m_loading holds those reactions back during fills made by code.
 * Confirming goes through SelectBtnClick, which calls OKBtnClick for envelopes and reports, or
 * closes the window and passes the name on.
 */
#include "desk/windows/SelectWorkerUnit.h"

#include "documents/Envelope.h"
#include "documents/WorkerEnvelope.h"
#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Plural.h"
#include "reports/WorkerReports.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/ReferenceCaches.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"
#include "shell/windows/FirmBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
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

// The caption, the right, the section of its kept options and the help
// page of each report the dialog makes.
struct WorkerReportKind {
    // Matched against the form's DocType, so it must stay within 1 to 4: the signal handlers take
    // DocType <= 4 to mean a report, and 5 is the envelope.
    int docType;
    const char* caption;
    // Passed by name to rights().granted in runReport. It is checked when the report is run, not
    // when the dialog opens.
    const char* right;
    // The ini section that GetLastSelection reads and saveSelection writes, so one kind's ticks do
    // not affect another's.
    const char* section;
    const char* help;
};
// A row here gives a kind its caption, right, options and help page, but the call that makes the
// report is in the switch of runReport, so the two have to be kept in step.
constexpr WorkerReportKind kReports[] = {
    {1, "Расчет по исполнителю", "ACCESS_REPORT_CALC", "WorkerCashReport", "raschet_za_period.html"},
    {2, "Детализация оказания услуг — Отчет исполнителю", "ACCESS_REPORT_DETAIL", "WorkerDetailReport",
     "detalizatsiya_okazaniya_uslug.html"},
    {3, "Частичная оплата исполнителю", "ACCESS_REPORT_PIECE", "WorkerPiecePaymentReport", "chastichnaya_oplata_2.html"},
    {4, "Отчет по расходам исполнителя", "ACCESS_REPORT_EXPEN", "WorkerExpencesReport", "otchet_po_raskhodam.html"},
};

// Null doubles as the test for "not a report": DocType 5, 6 and 7 have no row, so OKBtnClick goes
// on to its envelope branch and F1 falls through to the base class.
const WorkerReportKind* findReport(int docType)
{
    for (const WorkerReportKind& r : kReports) {
        if (r.docType == docType)
            return &r;
    }
    return nullptr;
}

// Single selection without editing lets the current row stand for the user's choice. The callers
// rely on row r showing element r of their list, so the grid must not be sorted on its own.
QTableWidget* NewGrid(const QString& name, const QString& caption, QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(1);
    grid->setHorizontalHeaderLabels({caption});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

}  // namespace

// Widgets get their starting state before the signals are connected further down, so ticking
// AllDrivers or choosing the first page here sets off no count and no page switch. The tab order
// is firm, performer, driver, period, parameters.
TSelectWorkerForm::TSelectWorkerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Выбор исполнителя"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);
    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        f->addRow(QStringLiteral("Организация:"), Firm);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));
    WorkerSheet = new QWidget;
    Pager->addTab(WorkerSheet, QStringLiteral("Исполнитель >"));
    // A picker shows the performers alone.
    Pager->setTabVisible(0, false);
    Pager->setCurrentWidget(WorkerSheet);
    auto* v = new QVBoxLayout(WorkerSheet);
    v->addWidget(new QLabel(QStringLiteral("Выберите исполнителя:"), this));
    auto* search = new QHBoxLayout;
    WorkerSearch = new QLineEdit(this);
    WorkerSearch->setObjectName(QStringLiteral("WorkerSearch"));
    WorkerSearch->setPlaceholderText(QStringLiteral("Найти по ИНН или наименованию"));
    ui::LimitToFormat(WorkerSearch, 255);
    NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), this);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    search->addWidget(WorkerSearch, 1);
    search->addWidget(NextSearch);
    v->addLayout(search);
    WorkerGrid = NewGrid(QStringLiteral("WorkerGrid"), QStringLiteral("Исполнитель"), this);
    v->addWidget(WorkerGrid, 1);

    // The report pages, shown by the report kinds alone.
    DriverSheet = new QWidget;
    {
        auto* d = new QVBoxLayout(DriverSheet);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("Выберите водителя:"), DriverSheet), 1);
        AllDriverList = new QCheckBox(QStringLiteral("Все"), DriverSheet);
        AllDriverList->setObjectName(QStringLiteral("AllDriverList"));
        top->addWidget(AllDriverList);
        d->addLayout(top);
        DriverSearch = new QLineEdit(DriverSheet);
        DriverSearch->setObjectName(QStringLiteral("DriverSearch"));
        DriverSearch->setPlaceholderText(QStringLiteral("Найти"));
        ui::LimitToFormat(DriverSearch, 255);
        d->addWidget(DriverSearch);
        DriverGrid = NewGrid(QStringLiteral("DriverGrid"), QStringLiteral("Водитель"), DriverSheet);
        d->addWidget(DriverGrid, 1);
    }
    Pager->addTab(DriverSheet, QStringLiteral("Водитель >"));
    {
        const ui::PeriodSheet period = ui::MakePeriodSheet();
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        period.grid->addWidget(SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
        // The four links are two pairs: 0 and 1 set BeginDate, 2 and 3 set EndDate, with the even
        // one giving yesterday and the odd one today. For example, i = 2 sets the end of the
        // period to yesterday. The clock is read at the click, so a window left open past midnight
        // still gives the right day.
        for (int i = 0; i < 4; ++i) {
            connect(period.FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, this, ui::Guard([this, i] {
                const QDate day = this->ctx().clock().now().date();
                (i < 2 ? BeginDate : EndDate)->setDate(i % 2 == 0 ? day.addDays(-1) : day);
            }));
        }
    }
    Pager->addTab(PeriodSheet, QStringLiteral("Период >"));
    ParamsSheet = new QWidget;
    {
        auto* p = new QVBoxLayout(ParamsSheet);
        AllDrivers = new QCheckBox(QStringLiteral("По всем водителям"), ParamsSheet);
        AllDrivers->setObjectName(QStringLiteral("AllDrivers"));
        AllDrivers->setChecked(true);
        DetailInfo = new QCheckBox(QStringLiteral("Подробные расшифровки"), ParamsSheet);
        DetailInfo->setObjectName(QStringLiteral("DetailInfo"));
        DetailInfo->setChecked(true);
        DetailInfo->hide();
        AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), ParamsSheet);
        AllFirms->setObjectName(QStringLiteral("AllFirms"));
        p->addWidget(AllDrivers);
        p->addWidget(DetailInfo);
        p->addWidget(AllFirms);
        p->addStretch(1);
    }
    Pager->addTab(ParamsSheet, QStringLiteral("Параметры >"));
    // Tabs are hidden rather than left out, so the openers can reveal them later. Visibility also
    // carries meaning: LoadDrivers and CurrentDriver treat a hidden driver tab as "all drivers".
    for (QWidget* page : {DriverSheet, PeriodSheet, ParamsSheet})
        Pager->setTabVisible(Pager->indexOf(page), false);
    SelectPeriodMenu = new QMenu(this);
    // The section headings go in just before codes 1, 31 and 41, so the grouping depends on
    // PeriodCommands listing the months, quarters and year in that order.
    for (const PeriodCommand& p : PeriodCommands()) {
        if (p.code == 1)
            SelectPeriodMenu->addSection(QStringLiteral("Месяц"));
        if (p.code == 31)
            SelectPeriodMenu->addSection(QStringLiteral("Квартал"));
        if (p.code == 41)
            SelectPeriodMenu->addSection(QStringLiteral("Год"));
        QAction* item = SelectPeriodMenu->addAction(QString::fromUtf8(p.caption));
        // The code is copied into the lambda because p is gone once the loop moves on, while the
        // menu item lives as long as the window.
        connect(item, &QAction::triggered, this, ui::Guard([this, code = p.code] { SetPeriod(code); }));
    }
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    root->addWidget(OrderCountLabel);
    // A one-shot delay of 1 ms that moves the focus to SelectBtn after the current event is done.
    // Setting the focus directly inside the combo box or tab signal could be undone by the focus
    // handling that follows it.
    Timer = new QTimer(this);
    Timer->setInterval(1);
    Timer->setSingleShot(true);
    auto* buttons = new QHBoxLayout;
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    SelectBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    PrintOutBtn->hide();
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SelectBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    connect(WorkerSearch, &QLineEdit::textChanged, this, [this] { Search(); });
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SearchNext(); }));
    connect(WorkerGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // A firm chosen: on to "Сформировать".
    connect(Firm, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == FirmSheet && DocType <= 5)
            Timer->start();
    });
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { SelectBtn->setFocus(); }));

    // The report kinds: the count follows every choice.
    const auto count = [this] {
        if (!m_loading && DocType <= 4)
            ui::RunGuarded([this] { UpdateInfo(); });
    };
    connect(Firm, &QComboBox::currentIndexChanged, this, count);
    // A new performer means a new driver list, so the drivers are loaded before the count.
    // Otherwise the count would be limited to a driver chosen for the previous performer.
    connect(WorkerGrid, &QTableWidget::itemSelectionChanged, this, [this, count] {
        if (!m_loading && DocType <= 4 && Pager->isTabVisible(Pager->indexOf(DriverSheet)))
            ui::RunGuarded([this] { LoadDrivers(); });
        count();
    });
    connect(DriverGrid, &QTableWidget::itemSelectionChanged, this, count);
    connect(DriverGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(BeginDate, &QDateEdit::dateChanged, this, count);
    connect(EndDate, &QDateEdit::dateChanged, this, count);
    connect(SelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SelectPeriodMenu->popup(QCursor::pos()); }));
    connect(AllDriverList, &QCheckBox::toggled, this, ui::Guard([this] { LoadDrivers(); }));
    connect(DriverSearch, &QLineEdit::textChanged, this, [this] { searchDriver(false); });
    // Clearing the box reveals the driver tab, fills it and moves to it; ticking it hides the tab,
    // which makes CurrentDriver return 0. GetLastSelection ticks the box under m_loading and
    // adjusts the tab itself, so that opening the dialog does not jump to the driver page.
    connect(AllDrivers, &QCheckBox::toggled, this, [this, count](bool on) {
        if (m_loading)
            return;
        showDriverSheet(!on);
        if (!on)
            Pager->setCurrentWidget(DriverSheet);
        count();
    });
    // The firm tab is shown just while the box is clear. UpdateInfo and runReport read the box
    // itself and then pass -1 in place of a firm ID.
    connect(AllFirms, &QCheckBox::toggled, this, [this, count](bool on) {
        if (m_loading)
            return;
        Pager->setTabVisible(Pager->indexOf(FirmSheet), !on);
        if (!on)
            Pager->setCurrentWidget(FirmSheet);
        count();
    });
    ui::SetDesignedSize(this, {380, 460});
}

TSelectWorkerForm* TSelectWorkerForm::OpenEnvelope(TChildWindowHost& host, QAction* command)
{
    const QString caption = QStringLiteral("Конверт исполнителю");
    return OpenChildWindow<TSelectWorkerForm>(host, {.name = QStringLiteral("SelectWorkerForm"), .single = true, .command = command, .buttonCaption = caption},
                                              {.prepare =
                                                   [caption](TSelectWorkerForm& w) {
                                                       // 5 is outside the report table, so no orders are
                                                       // counted, yet it is within the DocType <= 5 test
                                                       // that sends SelectBtnClick to OKBtnClick.
                                                       w.DocType = 5;
                                                       w.setWindowTitle(caption);
                                                       w.Pager->setTabVisible(0, true);
                                                       w.Pager->setCurrentWidget(w.FirmSheet);
                                                       w.SelectBtn->setText(QStringLiteral("Сформировать"));
                                                       w.PrintOutBtn->show();
                                                   },
                                               .load =
                                                   [](TSelectWorkerForm& w) {
                                                       w.LoadFirms();
                                                       w.LoadData();
                                                   }});
}

void TSelectWorkerForm::LoadFirms()
{
    FillOwnFirms(ctx(), Firm);
}

// Both the report and the envelope need a visible current performer. The hidden-row test matters
// because a search without matches hides all the rows but leaves the current row where it was, and
// that performer must not be used unseen.
bool TSelectWorkerForm::OKBtnClick(bool print)
{
    const int r = WorkerGrid->currentRow();
    if (r < 0 || r >= m_rows.size() || WorkerGrid->isRowHidden(r))
        return false;
    if (findReport(DocType))
        return runReport(m_rows[r].id, print);
    if (DocType != 5)
        return false;
    // Set at the very end of the guarded block, so a refused right, a firm not chosen or an
    // exception leaves the result false.
    bool made = false;
    ui::RunGuarded([&] {
        if (!ctx().rights().ACCESS_DOC_ENVELOPE) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        // An empty combo box has no item data, which converts to 0, so "no firms" and "none
        // chosen" both end in the message, with the firm page brought forward.
        const int firm = Firm->currentData().toInt();
        if (firm <= 0) {
            Pager->setCurrentWidget(FirmSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
            return;
        }
        ctx().CheckConnection();
        try {
            // A missing index font is reported but does not stop the work: the envelope is made
            // after the message.
            if (!QFontDatabase::families().contains(QString::fromUtf8(kEnvelopeIndexFont), Qt::CaseInsensitive))
                ctx().messages().ShowInformation(QStringLiteral("Информация"), EnvelopeFontMissingText());
            WorkerEnvelope(ctx(), firm, m_rows[r].id, print);
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return made;
}

TSelectWorkerForm* TSelectWorkerForm::Open(TChildWindowHost& host, const QString& baseName,
                                           std::function<void(const QString&)> deliver)
{
    // DocType keeps its default of 6, which makes SelectBtnClick hand over the name. The prepare
    // step refers to deliver by reference and copies it into the window, so it has to run before
    // Open returns.
    return OpenChildWindow<TSelectWorkerForm>(host, {.name = baseName},
                                              {.prepare = [&](TSelectWorkerForm& w) { w.m_deliver = deliver; },
                                               .load =
                                                   [](TSelectWorkerForm& w) {
                                                       w.LoadData();
                                                       w.WorkerSearch->setFocus();
                                                   }});
}

// Row r of the grid is m_rows[r], and the other methods index the list by the grid's row. Making
// row 0 current raises the selection signal, which is why OpenReport calls this under m_loading.
void TSelectWorkerForm::LoadData()
{
    m_rows = ActivePerformers(ctx());
    WorkerGrid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* item = new QTableWidgetItem(m_rows[r].name);
        item->setToolTip(m_rows[r].inn);
        WorkerGrid->setItem(r, 0, item);
    }
    if (!m_rows.isEmpty())
        WorkerGrid->setCurrentCell(0, 0);
}

// Rows are hidden, not removed, so row numbers still match m_rows. With three performers of whom
// the second and third match, row 0 is hidden and row 1 becomes current. Empty text shows all the
// rows again and goes back to the first.
void TSelectWorkerForm::Search()
{
    const QString text = WorkerSearch->text().trimmed();
    int first = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool shown = text.isEmpty() || m_rows[r].matches(text);
        WorkerGrid->setRowHidden(r, !shown);
        if (shown && first < 0)
            first = r;
    }
    if (first >= 0)
        WorkerGrid->setCurrentCell(first, 0);
}

// Starts one row below the current one and does not wrap: at the last match nothing moves. With no
// current row, -1 + 1 starts the search at row 0.
void TSelectWorkerForm::SearchNext()
{
    const QString text = WorkerSearch->text().trimmed();
    if (text.isEmpty())
        return;
    for (int r = WorkerGrid->currentRow() + 1; r < m_rows.size(); ++r)
        if (m_rows[r].matches(text)) {
            WorkerGrid->setCurrentCell(r, 0);
            WorkerGrid->scrollToItem(WorkerGrid->item(r, 0), QAbstractItemView::PositionAtCenter);
            return;
        }
}

void TSelectWorkerForm::SelectBtnClick()
{
    if (DocType <= 5) {
        OKBtnClick(false);
        return;
    }
    const int r = WorkerGrid->currentRow();
    if (r < 0 || r >= m_rows.size() || WorkerGrid->isRowHidden(r))
        return;
    // The name and the callback are copied before CloseWindow so that no member is read after it.
    // The callback then runs with this window already told to close, and it may be empty.
    const QString name = m_rows[r].name;
    auto deliver = m_deliver;
    CloseWindow();
    if (deliver)
        deliver(name);
}

// Down and Page Down go to the next match just while a search box has the focus; elsewhere they
// reach the base class. F3 works from any field and chooses the list by the page on view. Enter is
// guarded by hand because it does not come through a guarded signal handler.
void TSelectWorkerForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    // "Выбрать" ("Сформировать") is the window's default button: a child
    // window has no default button of its own, so Enter is taken here.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui::RunGuarded([this] { SelectBtnClick(); });
        return;
    case Qt::Key_F3:
        if (Pager->currentWidget() == DriverSheet)
            searchDriver(true);
        else
            SearchNext();
        return;
    case Qt::Key_F1:
        if (const WorkerReportKind* kind = findReport(DocType)) {
            OpenHelpPage(ctx(), QString::fromUtf8(kind->help));
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (WorkerSearch->hasFocus()) {
            SearchNext();
            return;
        }
        if (DriverSearch->hasFocus()) {
            searchDriver(true);
            return;
        }
        break;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

QString TSelectWorkerForm::Caption(int docType)
{
    const WorkerReportKind* kind = findReport(docType);
    return kind ? QString::fromUtf8(kind->caption) : QString();
}

TSelectWorkerForm* TSelectWorkerForm::OpenReport(TChildWindowHost& host, int docType, QAction* command)
{
    // The caption doubles as the check of docType: an unknown kind gives an empty one, and no
    // window is opened.
    const QString caption = Caption(docType);
    if (caption.isEmpty())
        return nullptr;
    return OpenChildWindow<TSelectWorkerForm>(host, {.name = QStringLiteral("SelectWorkerForm"), .command = command, .buttonCaption = caption},
                                              {.prepare =
                                                   [caption, docType](TSelectWorkerForm& w) {
                                                       w.DocType = docType;
                                                       w.setWindowTitle(caption);
                                                       // The driver tab is left out because AllDrivers
                                                       // starts ticked. GetLastSelection reveals it later
                                                       // if the kept options say so.
                                                       for (QWidget* page : {w.FirmSheet, w.PeriodSheet, w.ParamsSheet})
                                                           w.Pager->setTabVisible(w.Pager->indexOf(page), true);
                                                       w.Pager->setCurrentWidget(w.FirmSheet);
                                                       w.SelectBtn->setText(QStringLiteral("Сформировать"));
                                                       w.PrintOutBtn->show();
                                                       w.DetailInfo->setVisible(docType == 2);
                                                       const DesktopEnvironment& env = w.ctx().env();
                                                       const QDate today = w.ctx().clock().now().date();
                                                       // Setting the dates would otherwise start a count
                                                       // before the firms and performers are loaded. The
                                                       // period comes from the environment, where runReport
                                                       // leaves the one last used, and each date falls back
                                                       // to today by itself when it is not valid.
                                                       w.m_loading = true;
                                                       w.BeginDate->setDate(env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
                                                       w.EndDate->setDate(env.CurEndDate.isValid() ? env.CurEndDate.date() : today);
                                                       w.m_loading = false;
                                                   },
                                               .load =
                                                   [](TSelectWorkerForm& w) {
                                                       // The order matters: the lists are filled silently
                                                       // first, then the options are restored, since
                                                       // showing the driver tab loads the drivers of the
                                                       // current performer. The closing UpdateInfo gives
                                                       // the count when no driver list was loaded.
                                                       w.m_loading = true;
                                                       w.LoadFirms();
                                                       w.LoadData();
                                                       w.m_loading = false;
                                                       w.GetLastSelection();
                                                       w.UpdateInfo();
                                                   }});
}

namespace {

// Callers check WorkDir for empty first, because QDir takes an empty path as the current directory
// and the options would land there.
QString PropertiesPath(AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

}  // namespace

void TSelectWorkerForm::GetLastSelection()
{
    const WorkerReportKind* kind = findReport(DocType);
    if (!kind || ctx().env().WorkDir.isEmpty())
        return;
    const IniFile ini(PropertiesPath(ctx()));
    const QString section = QString::fromUtf8(kind->section);
    // The toggled handlers would switch pages as if the user had clicked, so they are held back
    // and the tabs are set by hand below. A kept "all firms" opens the dialog on the performer
    // page, while a kept "not all drivers" shows the driver tab without moving to it.
    m_loading = true;
    AllDrivers->setChecked(ini.readBool(section, QStringLiteral("AllDrivers"), true));
    AllFirms->setChecked(ini.readBool(section, QStringLiteral("AllFirms"), false));
    if (DocType == 2)
        DetailInfo->setChecked(ini.readBool(section, QStringLiteral("DetailInfo"), true));
    m_loading = false;
    if (AllFirms->isChecked()) {
        Pager->setTabVisible(Pager->indexOf(FirmSheet), false);
        Pager->setCurrentWidget(WorkerSheet);
    }
    if (!AllDrivers->isChecked())
        showDriverSheet(true);
}

// Writes the same keys that GetLastSelection reads. DetailInfo is stored for kind 2 alone, the one
// kind that shows the box.
void TSelectWorkerForm::saveSelection()
{
    const WorkerReportKind* kind = findReport(DocType);
    if (!kind || ctx().env().WorkDir.isEmpty())
        return;
    IniFile ini(PropertiesPath(ctx()));
    const QString section = QString::fromUtf8(kind->section);
    ini.writeBool(section, QStringLiteral("AllDrivers"), AllDrivers->isChecked());
    ini.writeBool(section, QStringLiteral("AllFirms"), AllFirms->isChecked());
    if (DocType == 2)
        ini.writeBool(section, QStringLiteral("DetailInfo"), DetailInfo->isChecked());
}

// The tab must be made visible before the load, because LoadDrivers returns at once while it is
// hidden.
void TSelectWorkerForm::showDriverSheet(bool show)
{
    Pager->setTabVisible(Pager->indexOf(DriverSheet), show);
    if (show)
        LoadDrivers();
}

void TSelectWorkerForm::LoadDrivers()
{
    if (!Pager->isTabVisible(Pager->indexOf(DriverSheet)))
        return;
    // The earlier value is put back rather than false, so a call made during a larger load does
    // not let signals through too early. Filling the grid and choosing row 0 then cause no counts
    // of their own, and one UpdateInfo follows if the caller was not loading.
    const bool was = m_loading;
    m_loading = true;
    const int worker = CurrentWorker();
    // An ID of 0 asks for the drivers of all performers, so the list is also complete when no
    // performer is current.
    m_drivers = AllDriverList->isChecked() || worker == 0 ? PerformerDrivers(ctx(), 0) : PerformerDrivers(ctx(), worker);
    DriverGrid->setRowCount(int(m_drivers.size()));
    for (int r = 0; r < m_drivers.size(); ++r)
        DriverGrid->setItem(r, 0, new QTableWidgetItem(m_drivers[r].name));
    // The first driver becomes current, so a report made without touching this list is limited to
    // that driver, not to all of them.
    if (!m_drivers.isEmpty())
        DriverGrid->setCurrentCell(0, 0);
    m_loading = was;
    if (!m_loading)
        UpdateInfo();
}

// Typing searches from row 0, while F3, Down and Page Down start below the current row. Unlike the
// performer search, it hides nothing and just moves the current row, so clearing the text changes
// nothing.
void TSelectWorkerForm::searchDriver(bool next)
{
    const QString text = DriverSearch->text().trimmed();
    if (text.isEmpty())
        return;
    for (int r = next ? DriverGrid->currentRow() + 1 : 0; r < m_drivers.size(); ++r)
        if (m_drivers[r].matches(text)) {
            DriverGrid->setCurrentCell(r, 0);
            DriverGrid->scrollToItem(DriverGrid->item(r, 0), QAbstractItemView::PositionAtCenter);
            return;
        }
}

// A performer hidden by the search counts as none, the same rule OKBtnClick applies.
int TSelectWorkerForm::CurrentWorker() const
{
    const int r = WorkerGrid->currentRow();
    return r < 0 || r >= m_rows.size() || WorkerGrid->isRowHidden(r) ? 0 : m_rows[r].id;
}

// The driver grid keeps its rows when its tab is hidden, so the tab is tested first; without that,
// a driver chosen earlier would still limit the report.
int TSelectWorkerForm::CurrentDriver() const
{
    if (!Pager->isTabVisible(Pager->indexOf(DriverSheet)))
        return 0;
    const int r = DriverGrid->currentRow();
    return r < 0 || r >= m_drivers.size() ? 0 : m_drivers[r].id;
}

void TSelectWorkerForm::UpdateInfo()
{
    const int worker = CurrentWorker();
    const bool allFirms = AllFirms->isChecked();
    // Here -1 stands for all firms and 0 for none chosen. The count needs a definite answer, so 0
    // clears the label, while -1 goes on to the query.
    const int firm = allFirms ? -1 : Firm->currentData().toInt();
    if (!findReport(DocType) || worker == 0 || firm == 0) {
        OrderCountLabel->clear();
        return;
    }
    ctx().CheckConnection();
    report::WorkerReportRequest r;
    r.firmId = firm;
    r.workerId = worker;
    r.driverId = CurrentDriver();
    r.begin = BeginDate->date();
    r.end = EndDate->date();
    // The two flags depend on the kind: both are false for 1 and 2, both true for 3, and for 4
    // just the second is true. They have to follow the report made by runReport, or the label
    // would count other orders than the report covers.
    const int n = report::WorkerOrderCount(ctx(), r, DocType == 3, DocType == 3 || DocType == 4);
    // The three word forms are the Russian ones for counts such as 1, 2 and 5. A count of 0 leaves
    // the label empty.
    OrderCountLabel->setText(n > 0 ? CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов")) : QString());
}

void TSelectWorkerForm::SetPeriod(int p)
{
    QDate first, last;
    // The year is taken from BeginDate, so with a start date in 2023 the item for March is worked
    // out from 2023, not from the current year. Both dates are set under m_loading so that no
    // count runs on a new start paired with the old end.
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        m_loading = true;
        BeginDate->setDate(first);
        EndDate->setDate(last);
        m_loading = false;
    }
    ui::RunGuarded([this] { UpdateInfo(); });
}

// Called from OKBtnClick after findReport has succeeded, so kind is not null here. The right is
// checked first, then the firm, and either refusal returns before the period or the options are
// stored.
bool TSelectWorkerForm::runReport(int worker, bool print)
{
    const WorkerReportKind* kind = findReport(DocType);
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        if (!ctx().rights().granted(QString::fromUtf8(kind->right))) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        report::WorkerReportRequest r;
        r.firmId = AllFirms->isChecked() ? -1 : Firm->currentData().toInt();
        if (r.firmId == 0) {
            Pager->setCurrentWidget(FirmSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
            return;
        }
        // Stored before the report is made, so the period is kept for the next dialog even if the
        // report then fails.
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        r.workerId = worker;
        r.driverId = CurrentDriver();
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.toPrint = print;
        // For kinds other than 2 the box is hidden and stays ticked as the constructor left it, so
        // those requests carry true.
        r.useDetails = DetailInfo->isChecked();
        try {
            switch (DocType) {
            case 1: report::WorkerCashReport(ctx(), r); break;
            case 2: report::WorkerDetailReport(ctx(), r); break;
            case 3: report::WorkerPiecePaymentReport(ctx(), r); break;
            case 4: report::WorkerExpencesReport(ctx(), r); break;
            default: return;
            }
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
        // Reached after a DocumentError as well, since it is handled just above: the ticks are
        // kept even when the report could not be made.
        saveSelection();
    });
    return made;
}

}  // namespace kv
