/*
 * Shows one firm's office expenses for a chosen period beside its order and transport figures, and
 * turns the same data into month and year reports. LoadData builds the item rows and LoadExpenses
 * then fills in the amounts, so the first must run before the second and again whenever the set of
 * items changes. LoadExpenses also remembers the firm, year and period it used, and a click on a
 * row opens a book for those remembered values rather than for what the controls hold. The option
 * set is shared by all windows of this type, so a change made in one is pushed to the others. The
 * month report reuses the figures on screen, while the year report reads its own from the store.
 */
#include "expenses/windows/ExpenUnit.h"
#include "ui/TextLimits.h"

#include "expenses/ExpenseReports.h"
#include "expenses/windows/ExpenBookUnit.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "journal/JournalCells.h"
#include "order/OrderPricing.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "shell/Clock.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/RowHover.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

// Returns a reference to one function-local static, so callers change the shared set in place. It
// is created on the first call and lives until the process ends.
OfficeOptions& TExpenForm::Options()
{
    static OfficeOptions options;
    return options;
}

// Builds the controls, gives them their starting values and connects the signals last, so that
// setting those values starts no load. The rows and amounts are left to Open.
TExpenForm::TExpenForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Хозрасходы по месяцам"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), this));
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    const ReferenceCaches& caches = ctx.caches();
    // The firm's ID travels as the item's data, which is where FirmID reads it back. The two lists
    // are parallel, so index i must mean the same firm in both.
    for (int i = 0; i < caches.Firms.FirmList.size(); ++i)
        CLT_Firm->addItem(caches.Firms.FirmList[i], caches.Firms.FirmListID.value(i).toInt());
    // The current firm is preselected when its ID is non-zero, otherwise the default one. If the
    // name is not in the list findText gives -1, and the next line falls back to the first firm,
    // or to no selection when the list is empty.
    int preset = caches.Firms.CurrentFirmID != 0 ? CLT_Firm->findText(caches.Firms.CurrentFirm) : CLT_Firm->findText(caches.Firms.DefaultFirm);
    CLT_Firm->setCurrentIndex(preset >= 0 ? preset : (CLT_Firm->count() > 0 ? 0 : -1));
    top->addWidget(CLT_Firm, 1);
    PrevYearBtn = new QToolButton(this);
    PrevYearBtn->setObjectName(QStringLiteral("PrevYearBtn"));
    PrevYearBtn->setArrowType(Qt::LeftArrow);
    PrevYearBtn->setToolTip(QStringLiteral("Назад"));
    Year = new QLineEdit(this);
    Year->setObjectName(QStringLiteral("Year"));
    ui::LimitToFormat(Year, 4);
    Year->setAlignment(Qt::AlignCenter);
    // The validator limits typing to 0..9999 but still lets the field be empty in between, so code
    // that reads the year has to check the result of toInt.
    Year->setValidator(new QIntValidator(0, 9999, Year));
    Year->setFixedWidth(Year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    NextYearBtn = new QToolButton(this);
    NextYearBtn->setObjectName(QStringLiteral("NextYearBtn"));
    NextYearBtn->setArrowType(Qt::RightArrow);
    NextYearBtn->setToolTip(QStringLiteral("Вперед"));
    Month = new QComboBox(this);
    Month->setObjectName(QStringLiteral("Month"));
    Month->addItems(OfficePeriodNames());
    top->addWidget(PrevYearBtn);
    top->addWidget(Year);
    top->addWidget(NextYearBtn);
    top->addWidget(Month);
    col->addLayout(top);

    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("Расходы фирмы:"), this));
    title->addStretch(1);
    CondMenu = new ui::TLinkLabel(QStringLiteral("Условия"), this);
    CondMenu->setObjectName(QStringLiteral("CondMenu"));
    ExpenseManagerBtn = new ui::TLinkLabel(QStringLiteral("Редактировать"), this);
    ExpenseManagerBtn->setObjectName(QStringLiteral("ExpenseManagerBtn"));
    ReportSubMenu = new ui::TLinkLabel(QStringLiteral("Отчеты"), this);
    ReportSubMenu->setObjectName(QStringLiteral("ReportSubMenu"));
    title->addWidget(CondMenu);
    title->addWidget(ExpenseManagerBtn);
    title->addWidget(ReportSubMenu);
    col->addLayout(title);

    Grid = new QTableWidget(0, 3, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Статья расхода"),
                                     QStringLiteral("Сумма, ") + caches.Currency.trimmed()});
    // The hidden column carries the item's ID as text. Clicks are resolved by row number into
    // m_items instead, so the grid must keep the order of that list; sorting it would open the
    // wrong book.
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->setColumnWidth(2, 232);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The colour comes from a callback that reads the accent option when it is called, rather than
    // from a value fixed at construction.
    ui::HighlightRowUnderMouse(Grid, [this] { return ui::ToQColor(AccentColors(this->ctx().options().personal.Accent).Lite); });
    col->addWidget(Grid, 1);

    auto* totals = new QGridLayout;
    // Makes a read-only field with its caption above it. Each logical row r takes two grid rows:
    // ResultSumm with r = 2 and c = 2 has its caption in row 4 and its field in row 5 of column 2.
    auto total = [&](const QString& caption, const char* name, int r, int c) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        totals->addWidget(new QLabel(caption, this), r * 2, c);
        totals->addWidget(e, r * 2 + 1, c);
        return e;
    };
    OrderCount = total(QStringLiteral("ЗАКАЗОВ"), "OrderCount", 0, 0);
    TotalSumm = total(QStringLiteral("ИТОГО"), "TotalSumm", 0, 1);
    TotalWorkerSumm = total(QStringLiteral("ИСПОЛНИТЕЛЯМ"), "TotalWorkerSumm", 0, 2);
    TotalDispSumm = total(QStringLiteral("ДИСПЕТЧЕРАМ"), "TotalDispSumm", 1, 0);
    TotalBonusSumm = total(QStringLiteral("БОНУСЫ"), "TotalBonusSumm", 1, 1);
    Profit = total(QStringLiteral("ДОХОД"), "Profit", 1, 2);
    ExpenseSumm = total(QStringLiteral("ХОЗРАСХОДЫ"), "ExpenseSumm", 2, 0);
    TransportSumm = total(QStringLiteral("ТРАНСПОРТНЫЕ"), "TransportSumm", 2, 1);
    ResultSumm = total(QStringLiteral("ПРИБЫЛЬ"), "ResultSumm", 2, 2);
    col->addLayout(totals);
    // With coloured accents each total keeps its own ground.
    if (ctx.options().personal.ColorFields) {
        const std::pair<QLineEdit*, TColor> grounds[] = {
            {OrderCount, 16316664}, {Profit, 16316664},         {ExpenseSumm, 16316664},
            {TransportSumm, 16316664}, {TotalSumm, 15134719},   {TotalWorkerSumm, 15794160},
            {TotalDispSumm, 16775408}, {TotalBonusSumm, 16379635}, {ResultSumm, 15204092}};
        // A style sheet of its own: the window's sheet would paint over a
        // palette.
        for (const auto& [field, colour] : grounds)
            field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(ui::ToQColor(colour).name()));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);

    const OfficeOptions& o = Options();
    ExpenOptionsMenu = new QMenu(this);
    ExpenOptionsMenu->setObjectName(QStringLiteral("ExpenOptionsMenu"));
    ExpenUseWorkerFirm = ExpenOptionsMenu->addAction(QStringLiteral("Учитывать другую фирму для исполнителя"));
    ExpenUseWorkerFirm->setObjectName(QStringLiteral("ExpenUseWorkerFirm"));
    ExpenOrderPay = ExpenOptionsMenu->addAction(QStringLiteral("Только оплаченные заказы"));
    ExpenOrderPay->setObjectName(QStringLiteral("ExpenOrderPay"));
    ExpenOptionsMenu->addSeparator();
    ExpenShowDel = ExpenOptionsMenu->addAction(QStringLiteral("Показывать архивные виды расходов"));
    ExpenShowDel->setObjectName(QStringLiteral("ExpenShowDel"));
    for (QAction* a : {ExpenUseWorkerFirm, ExpenOrderPay, ExpenShowDel})
        a->setCheckable(true);
    // The shared options set the initial ticks before toggled is connected, so a new window takes
    // over the current choice without making the others reload.
    ExpenUseWorkerFirm->setChecked(o.useWorkerFirm);
    ExpenOrderPay->setChecked(o.orderPay);
    ExpenShowDel->setChecked(o.showArchived);
    ExpenUseWorkerFirm->setVisible(ctx.options().system.EnableSecondFirm);
    ExpenReportPopupMenu = new QMenu(this);
    ExpenReportPopupMenu->setObjectName(QStringLiteral("ExpenReportPopupMenu"));
    ExpenMonthReportBtn = ExpenReportPopupMenu->addAction(QStringLiteral("Отчет за месяц"));
    ExpenMonthReportBtn->setObjectName(QStringLiteral("ExpenMonthReportBtn"));
    ExpenYearReportBtn = ExpenReportPopupMenu->addAction(QStringLiteral("Отчет за год"));
    ExpenYearReportBtn->setObjectName(QStringLiteral("ExpenYearReportBtn"));
    ExpenseManagerBtn->setVisible(ctx.rights().ACCESS_EDITOR_EXPEN);

    // Must stay above the connections: textChanged on Year would otherwise call LoadExpenses from
    // the constructor. Months count from 1 and combo rows from 0, so March (3) selects row 2.
    const QDate today = ctx.clock().now().date();
    Year->setText(QString::number(today.year()));
    Month->setCurrentIndex(today.month() - 1);

    // The activated signal comes from a user's choice and not from setCurrentIndex. Focus leaves
    // the combo first, so later key presses do not go on changing the firm.
    connect(CLT_Firm, &QComboBox::activated, this, [this] {
        CloseBtn->setFocus();
        ui::RunGuarded([this] { LoadExpenses(); });
    });
    connect(Month, &QComboBox::activated, this, [this] {
        CloseBtn->setFocus();
        ui::RunGuarded([this] { LoadExpenses(); });
    });
    // Unlike activated, textChanged also fires when code sets the text. The year arrows rely on
    // this: they change the text and the reload follows from here. Typing a year reloads after
    // each changed character.
    connect(Year, &QLineEdit::textChanged, this, ui::Guard([this] { LoadExpenses(); }));
    // Moves the year by the given amount. Text that is not a number counts as the clock's current
    // year, so with an empty field in 2024 the left arrow gives 2023.
    auto step = [this](int by) {
        bool ok = false;
        const int y = Year->text().toInt(&ok);
        Year->setText(QString::number((ok ? y : this->ctx().clock().now().date().year()) + by));
    };
    connect(PrevYearBtn, &QToolButton::clicked, this, ui::Guard([step] { step(-1); }));
    connect(NextYearBtn, &QToolButton::clicked, this, ui::Guard([step] { step(1); }));
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row) { ui::RunGuarded([this, row] { OpenExpenseBook(row); }); });
    connect(CondMenu, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ExpenOptionsMenu->popup(QCursor::pos()); }));
    connect(ReportSubMenu, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ExpenReportPopupMenu->popup(QCursor::pos()); }));
    connect(ExpenseManagerBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        LoadExpenses();
        this->ctx().CheckConnection();
        TExpensesManagerForm::Open(*host(), ExpenseSort::Office);
    }));
    // The comparison stops a tick that merely repeats the stored value from reloading every
    // window. The option is written before optionChanged runs, because that method copies the
    // ticks from Options.
    connect(ExpenUseWorkerFirm, &QAction::toggled, this, [this](bool on) {
        if (Options().useWorkerFirm != on) {
            Options().useWorkerFirm = on;
            optionChanged(false);
        }
    });
    connect(ExpenOrderPay, &QAction::toggled, this, [this](bool on) {
        if (Options().orderPay != on) {
            Options().orderPay = on;
            optionChanged(false);
        }
    });
    // Passes true because archived items add or remove rows, whereas the two options above affect
    // the order figures alone.
    connect(ExpenShowDel, &QAction::toggled, this, [this](bool on) {
        if (Options().showArchived != on) {
            Options().showArchived = on;
            optionChanged(true);
        }
    });
    connect(ExpenMonthReportBtn, &QAction::triggered, this, ui::Guard([this] { ExpenMonthExport(); }));
    connect(ExpenYearReportBtn, &QAction::triggered, this, ui::Guard([this] { ExpenYearExport(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Items, month amounts and transport expenses changed elsewhere.
    connect(&ctx.notices(), &ChangeNotifier::changed, this, [this](const Change& c) {
        // A change to the items table may alter the rows themselves, so they are rebuilt before
        // the amounts are read. The other two tables affect numbers only, and the existing rows
        // are kept.
        if (c.table == QStringLiteral("Расходы"))
            ui::RunGuarded([this] {
                LoadData();
                LoadExpenses();
            });
        else if (c.table == QStringLiteral("Расходные_М") || c.table == QStringLiteral("ТрансРасход"))
            ui::RunGuarded([this] { LoadExpenses(); });
    });
    DependentWindows = {QStringLiteral("ExpenBookForm")};
    ui::SetDesignedSize(this, {620, 520});
    ui::KeepFrameAround(this);
}

TExpenForm* TExpenForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TExpenForm>(host, {.name = QStringLiteral("ExpenForm"), .command = command},
                                       {.load =
                                            [](TExpenForm& w) {
                                                // The rows have to exist first: LoadExpenses returns
                                                // at once while m_items is empty.
                                                w.LoadData();
                                                w.LoadExpenses();
                                                w.CloseBtn->setFocus();
                                            }});
}

// Gives 0 when no firm is selected.
int TExpenForm::FirmID() const
{
    return CLT_Firm->currentIndex() >= 0 ? CLT_Firm->currentData().toInt() : 0;
}

// The position in OfficePeriodNames: 0 is January, values below kPeriodYear are single months, and
// -1 means nothing is selected.
int TExpenForm::PeriodIndex() const
{
    return Month->currentIndex();
}

// Formats a figure for the total fields and adds the currency unless the options hide it. Grid
// cells do not go through here, since their column heading already names the currency.
QString TExpenForm::money(Money m) const
{
    const SystemOptions& s = ctx().options().system;
    QString t = FormatJournalNumber(m.toDouble(), true, s.EnableOrderHideZeros);
    if (!s.EnableOrderHideCurrency)
        t += ctx().caches().Currency;
    return t;
}

// Reads the items and rebuilds the grid so that row i, m_items[i] and m_shown[i] describe the same
// item. The sum cells stay blank and m_shown holds zeros until LoadExpenses runs.
void TExpenForm::LoadData()
{
    m_items = OfficeExpenseStore(ctx()).Items(Options().showArchived);
    // Dropping to zero rows first deletes the old cells, so nothing from the previous list remains
    // in the new rows.
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_items.size()));
    QFont bold = Grid->font();
    bold.setBold(true);
    for (int i = 0; i < m_items.size(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(QString::number(m_items[i].ID)));
        auto* name = new QTableWidgetItem(m_items[i].Name);
        name->setFont(bold);
        Grid->setItem(i, 1, name);
        auto* sum = new QTableWidgetItem;
        sum->setFont(bold);
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(i, 2, sum);
    }
    m_shown = QList<Money>(m_items.size());
}

// Reads the amounts for the chosen firm and period, cuts them to the form in which they are shown,
// derives the result and fills the fields. The cut values are kept in members for the month report
// and the Shown accessors.
void TExpenForm::LoadExpenses()
{
    const int index = PeriodIndex();
    if (m_items.isEmpty() || index < 0)
        return;
    bool ok = false;
    const int year = Year->text().toInt(&ok);
    // Text that is not a number is loaded as year 0, which OpenExpenseBook later refuses. These
    // three members record what the grid displays, so a click stays tied to it even if a control
    // has since changed.
    m_loadedYear = ok ? year : 0;
    m_loadedIndex = index;
    m_loadedFirm = FirmID();
    const bool hide = ctx().options().system.EnableOrderHideZeros;
    OfficeExpenseStore store(ctx());
    Money sum;
    m_shown = QList<Money>(m_items.size());
    const QHash<int, Money> amounts = store.ItemAmounts(m_loadedFirm, m_loadedYear, index);
    for (int i = 0; i < m_items.size(); ++i) {
        // An item with no entry in the hash gets a default, zero amount.
        const Money amount = amounts.value(m_items[i].ID);
        // The total adds the amounts before they are cut and is itself cut once below, so it can
        // differ from the sum of the shown rows.
        sum += amount;
        m_shown[i] = CutKopecks(amount, hide);
        // Zero is written as a plain "0" whatever the zero-hiding option says.
        if (QTableWidgetItem* it = Grid->item(i, 2))
            it->setText(m_shown[i] == Money() ? QStringLiteral("0") : FormatJournalNumber(m_shown[i].toDouble(), false, hide));
    }
    const OfficeOptions& o = Options();
    OrderFigures f = store.Orders(m_loadedFirm, m_loadedYear, index, o);
    // The parts are cut before the profit is worked out, because the subtraction below must use
    // the same values the user sees.
    f.total = CutKopecks(f.total, hide);
    f.worker = CutKopecks(f.worker, hide);
    f.disp = CutKopecks(f.disp, hide);
    f.bonus = CutKopecks(f.bonus, hide);
    // With the performer's own firm the income is the difference of the
    // figures as shown.
    f.profit = o.useWorkerFirm ? CutKopecks(f.total - f.worker - f.disp - f.bonus, hide) : CutKopecks(f.profit, hide);
    m_figures = f;
    m_expenses = CutKopecks(sum, hide);
    m_transport = CutKopecks(store.Transport(m_loadedFirm, m_loadedYear, index), hide);
    // Subtracts figures that are already cut, so the fields agree with each other: a profit of
    // 1000 with expenses of 300 and transport of 200 gives 500.
    m_result = CutKopecks(f.profit - m_expenses - m_transport, hide);
    OrderCount->setText(QString::number(f.orders));
    TotalSumm->setText(money(f.total));
    TotalWorkerSumm->setText(money(f.worker));
    TotalDispSumm->setText(money(f.disp));
    TotalBonusSumm->setText(money(f.bonus));
    Profit->setText(money(f.profit));
    ExpenseSumm->setText(money(m_expenses));
    TransportSumm->setText(money(m_transport));
    ResultSumm->setText(money(m_result));
    // A month's items open their books: a pointing hand over them.
    Grid->viewport()->setCursor(index < kPeriodYear ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Opens the book behind a row, using the firm, year and month of the last load. Nothing happens
// for a quarter or the year, before the first load, for a year below 1, for a row outside the
// list, or while an earlier call is still running.
void TExpenForm::OpenExpenseBook(int row)
{
    if (m_opening || m_loadedIndex < 0 || m_loadedIndex >= kPeriodYear || row < 0 || row >= m_items.size() ||
        m_loadedYear < 1)
        return;
    m_opening = true;
    // Clears the flag on every way out, including the early return and an exception. Without it
    // one failed attempt would leave the rows dead to clicks for the life of the window.
    struct Done {
        bool* flag;
        ~Done() { *flag = false; }
    } done{&m_opening};
    ctx().CheckConnection();
    // A copy, so the name used below stays valid even if m_items is replaced while the following
    // calls run.
    const OfficeItem item = m_items[row];
    // The store takes months from 1, the combo index starts at 0: index 2 asks for month 3. A
    // returned 0 means there is no row to open, and the method ends quietly.
    const int monthId = OfficeExpenseStore(ctx()).MonthRow(item.ID, m_loadedFirm, m_loadedYear, m_loadedIndex + 1);
    if (monthId == 0)
        return;
    const QString month = OfficePeriodNames().at(m_loadedIndex);
    const QString year = QString::number(m_loadedYear);
    // Passes two captions built from the same parts: for item X in month M of year Y they read "M
    // Y — X" and "X (M Y)".
    TExpenBookForm::Open(*host(), monthId, month + u' ' + year + QStringLiteral(" — ") + item.Name,
                         item.Name + QStringLiteral(" (") + month + u' ' + year + u')', CLT_Firm->currentText());
}

namespace {

// While a report is built: the busy cursor and the main window's progress
// bar, a step an item row; both gone once the report is made or has failed.
class ReportRun {
public:
    // The progress bar is used only if the host's frame is a TDesktopForm. With no host or another
    // kind of frame m_desk is null, and just the cursor changes.
    ReportRun(TChildWindowHost* host, int rows)
        : m_desk(host ? qobject_cast<TDesktopForm*>(host->frame()) : nullptr)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        if (m_desk)
            m_desk->StartProgressBar(rows, QStringLiteral("Идет формирование:"));
    }
    ~ReportRun()
    {
        if (m_desk)
            m_desk->HideProgressBarAction();
        // Override cursors form a stack, so the one pushed in the constructor needs exactly one
        // restore.
        QApplication::restoreOverrideCursor();
    }
    // A copy would hide the bar and restore the cursor a second time, hence no copying.
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;
    ReportRowProgress progress() const
    {
        // Captures the desktop pointer rather than this, so the callback does not depend on the
        // ReportRun object. Both arguments are ignored; each call moves the bar one step.
        return [desk = m_desk](int, int) {
            if (desk)
                desk->NextProgressBarAction();
        };
    }

private:
    TDesktopForm* m_desk;
};

}  // namespace

// Builds the month report from the values on screen, after a fresh load for the current controls.
// Quarters and the year are turned away with a message.
void TExpenForm::ExpenMonthExport()
{
    if (PeriodIndex() >= kPeriodYear) {
        ShowInformation(QStringLiteral("Уведомление"), QStringLiteral("<b>Укажите месяц</b> для формирования отчета."));
        return;
    }
    ctx().CheckConnection();
    // Refreshes m_shown and the totals, which are copied into the sheet below; without it the
    // heading could name one period and the numbers belong to another.
    LoadExpenses();
    OfficeMonthSheet m;
    m.firmFullName = FirmFullName(ctx(), FirmID());
    m.year = Year->text();
    m.month = Month->currentText();
    m.sumTitle = Grid->horizontalHeaderItem(2)->text();
    for (int i = 0; i < m_items.size(); ++i)
        m.items.append({m_items[i].Name, m_shown.value(i)});
    m.figures = m_figures;
    m.expenses = m_expenses;
    m.transport = m_transport;
    m.result = m_result;
    // The ReportRun lives inside the try block, so by the time the catch runs the bar is hidden
    // and the cursor restored, and the message appears over a normal window. Other exception types
    // leave the method.
    try {
        const ReportRun run(host(), int(m.items.size()));
        ShowDocument(ctx(), OfficeMonthWorkbook(m, run.progress()), QStringLiteral("Хозрасходы"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    // Reached only when the document was made and shown; a failure returns above and is not
    // logged.
    ctx().SaveToLog(QStringLiteral("Отчет по хозрасходам за месяц"));
}

// Builds the year report straight from the store for the firm and year in the controls. The month
// choice plays no part, and the amounts are passed on without the cutting that LoadExpenses
// applies.
void TExpenForm::ExpenYearExport()
{
    ctx().CheckConnection();
    bool ok = false;
    const int year = Year->text().toInt(&ok);
    const int firm = FirmID();
    OfficeExpenseStore store(ctx());
    OfficeYearSheet y;
    try {
        // Created before the store is queried, so the busy cursor covers the reading as well as
        // the building of the workbook.
        const ReportRun run(host(), int(m_items.size()));
        y.firmFullName = FirmFullName(ctx(), firm);
        y.year = Year->text();
        const QHash<int, QList<Money>> months = store.ItemsMonths(firm, ok ? year : 0);
        // An item with no amounts in the year still gets a row, filled with twelve zeros, so each
        // month has a value.
        for (const OfficeItem& item : m_items)
            y.items.append({item.Name, months.value(item.ID, QList<Money>(12))});
        y.transport = store.TransportMonths(firm, ok ? year : 0);
        // Asks for the order figures with kPeriodYear, the index that stands for the whole year,
        // and with the shared options in force.
        y.figures = store.Orders(firm, ok ? year : 0, kPeriodYear, Options());
        ShowDocument(ctx(), OfficeYearWorkbook(y, run.progress()), QStringLiteral("Хозрасходы"));
    } catch (const office::OfficeError& e) {
        ShowInformation(QStringLiteral("Ошибка"), e.message());
        return;
    }
    ctx().SaveToLog(QStringLiteral("Отчет по хозрасходам за год"));
}

// Brings the windows of this type under the same host, the calling one included, in line with the
// shared options and reloads them. The items flag asks for the rows to be rebuilt too. Without a
// host it does nothing.
void TExpenForm::optionChanged(bool items)
{
    if (!host())
        return;
    for (TChildForm* c : host()->ChildWindows())
        if (auto* w = qobject_cast<TExpenForm*>(c)) {
            const OfficeOptions& o = Options();
            // Keeps setChecked from emitting toggled while the ticks are copied, so updating one
            // window does not start another round through all of them.
            const QSignalBlocker b1(w->ExpenUseWorkerFirm), b2(w->ExpenOrderPay), b3(w->ExpenShowDel);
            w->ExpenUseWorkerFirm->setChecked(o.useWorkerFirm);
            w->ExpenOrderPay->setChecked(o.orderPay);
            w->ExpenShowDel->setChecked(o.showArchived);
            ui::RunGuarded([w, items] {
                if (items)
                    w->LoadData();
                w->LoadExpenses();
            });
        }
}

// Escape closes the window and F1 opens its help page. Both return without calling the base class,
// which receives the remaining keys.
void TExpenForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: CloseWindow(); return;
    case Qt::Key_F1: OpenHelpPage(ctx(), QStringLiteral("khozraskhody_po_mesyatsam.html")); return;
    default: TChildForm::keyPressEvent(e);
    }
}

}  // namespace kv
