/*
 * Collects the firm, the period and the kind-specific options of a period report and passes them
 * to the report builder as one request. The constructor builds the pages for every kind; Open then
 * sets DocType, reveals the tabs that kind uses and restores its remembered choice, so DocType has
 * to be known before those steps run. While m_loading is set, the firm and date handlers do
 * nothing beyond enabling the firm box, which lets code change several fields without recounting
 * orders each time. OKBtnClick reads the widgets back into the request. The period of a run is
 * kept in the shared environment for the next dialog, while the "all firms" choice is kept in the
 * ini file.
 */
#include "reports/windows/SelectPeriodUnit.h"
#include "ui/TextLimits.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Plural.h"
#include "reports/PeriodReport.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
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

// Both callers test WorkDir for emptiness first; with an empty WorkDir the path would fall back to
// the current directory.
QString PropertiesPath(AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

// Each kind has its own section, so kind 8 reads and writes SelectPeriodReport_8 and leaves the
// choices of other kinds alone.
QString Section(int docType)
{
    return QStringLiteral("SelectPeriodReport_") + QString::number(docType);
}

// The object name is more than a label: OKBtnClick uses it as the option key in the request, so
// renaming a box changes what the report builder receives.
QCheckBox* NewCheck(const QString& caption, const QString& name, QWidget* parent, QVBoxLayout* l)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    l->addWidget(box);
    return box;
}

}  // namespace

// Runs while DocType is still 0, so it cannot adapt to the kind and creates all pages. Initial
// firms and dates are set before the signals are connected; connecting earlier would fire the
// handlers on a half-built dialog.
TSelectPeriodForm::TSelectPeriodForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Отчет за период"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    // The page is created without a parent; addTab hands it to Pager, which owns it from then on.
    // The other pages created here work the same way.
    FirmSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(FirmSheet);
        auto* f = new QFormLayout;
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        f->addRow(QStringLiteral("Организация:"), Firm);
        l->addLayout(f);
        AllFirms = NewCheck(QStringLiteral("По всем фирмам"), QStringLiteral("AllFirms"), FirmSheet, l);
        l->addStretch(1);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));

    {
        const ui::PeriodSheet period = ui::MakePeriodSheet();
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        FastDay = period.FastDay;
        SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
        period.grid->addWidget(SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
    }
    Pager->addTab(PeriodSheet, QStringLiteral("Период >"));

    ParamSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ParamSheet);
        OnlyPaid = NewCheck(QStringLiteral("Только оплаченные заказы"), QStringLiteral("OnlyPaid"), ParamSheet, l);
        OnlyPeriodPaid = NewCheck(QStringLiteral("Заказы с датой оплаты из заданного периода"), QStringLiteral("OnlyPeriodPaid"), ParamSheet, l);
        OnlyOutsiders = NewCheck(QStringLiteral("Только привлеченные исполнители"), QStringLiteral("OnlyOutsiders"), ParamSheet, l);
        l->addStretch(1);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));

    ParamPage = new QWidget;
    {
        auto* l = new QVBoxLayout(ParamPage);
        AllPeriod = NewCheck(QStringLiteral("За весь период"), QStringLiteral("AllPeriod"), ParamPage, l);
        ShowZero = NewCheck(QStringLiteral("Показывать нулевые"), QStringLiteral("ShowZero"), ParamPage, l);
        ShowCount = NewCheck(QStringLiteral("Количество заказов"), QStringLiteral("ShowCount"), ParamPage, l);
        ShowSum = NewCheck(QStringLiteral("Итоговая сумма"), QStringLiteral("ShowSum"), ParamPage, l);
        ShowProfit = NewCheck(QStringLiteral("Итоговая прибыль"), QStringLiteral("ShowProfit"), ParamPage, l);
        l->addStretch(1);
    }
    Pager->addTab(ParamPage, QStringLiteral("Параметры >"));

    TransportPage = new QWidget;
    {
        auto* l = new QVBoxLayout(TransportPage);
        l->addWidget(new QLabel(QStringLiteral("Укажите транспортные средства:"), TransportPage));
        TransportSearch = new QLineEdit(TransportPage);
        TransportSearch->setObjectName(QStringLiteral("TransportSearch"));
        TransportSearch->setPlaceholderText(QStringLiteral(" Найти"));
        ui::LimitToFormat(TransportSearch, 60);
        l->addWidget(TransportSearch);
        SelectAll = NewCheck(QStringLiteral("Отметить всех"), QStringLiteral("SelectAll"), TransportPage, l);
        // Column 0 holds the vehicle ID, 1 the tick box, 2 the visible text. The grid stays
        // without rows until LoadTransport runs, so for other kinds OKBtnClick finds no vehicles.
        Grid = new QTableWidget(0, 5, TransportPage);
        Grid->setObjectName(QStringLiteral("Grid"));
        Grid->horizontalHeader()->hide();
        Grid->verticalHeader()->hide();
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setSelectionMode(QAbstractItemView::SingleSelection);
        l->addWidget(Grid, 1);
    }
    Pager->addTab(TransportPage, QStringLiteral("Транспорт >"));

    OptionPage = new QWidget;
    {
        auto* l = new QVBoxLayout(OptionPage);
        auto* f = new QFormLayout;
        Manager = new QComboBox(OptionPage);
        Manager->setObjectName(QStringLiteral("Manager"));
        Department = new QComboBox(OptionPage);
        Department->setObjectName(QStringLiteral("Department"));
        f->addRow(QStringLiteral("Менеджер:"), Manager);
        f->addRow(QStringLiteral("Отдел:"), Department);
        l->addLayout(f);
        ShowOrders = NewCheck(QStringLiteral("Показать заказы в журнале"), QStringLiteral("ShowOrders"), OptionPage, l);
        ShowOrders->setChecked(true);
        l->addStretch(1);
    }
    Pager->addTab(OptionPage, QStringLiteral("Параметры >"));
    // Hiding a tab keeps the page in Pager, so indexOf still finds it when Open or a loader makes
    // it visible again.
    for (QWidget* page : {ParamSheet, ParamPage, TransportPage, OptionPage})
        Pager->setTabVisible(Pager->indexOf(page), false);

    SelectPeriodMenu = MakePeriodMenu(this, true, [this](int code) { SetPeriod(code); });

    auto* bottom = new QHBoxLayout;
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    bottom->addWidget(OrderCountLabel, 1);
    const ReportFoot foot = AddReportFoot(this, root, bottom, true, true);
    OKBtn = foot.OKBtn;
    PrintOutBtn = foot.PrintOutBtn;
    CancelBtn = foot.CancelBtn;
    Timer = foot.Timer;

    FillOwnFirms(ctx, Firm);
    // The period of the last report run.
    const QDate today = ctx.clock().now().date();
    // Each end falls back to today on its own when the environment holds no valid date for it.
    BeginDate->setDate(ctx.env().CurBeginDate.isValid() ? ctx.env().CurBeginDate.date() : today);
    EndDate->setDate(ctx.env().CurEndDate.isValid() ? ctx.env().CurEndDate.date() : today);
    Pager->setCurrentWidget(FirmSheet);

    // Shared by the firm and date handlers. The m_loading test keeps the count query from running
    // while code is filling in the fields.
    const auto count = [this] {
        if (!m_loading)
            ui::RunGuarded([this] { ShowOrderCount(); });
    };
    connect(Firm, &QComboBox::currentIndexChanged, this, count);
    connect(AllFirms, &QCheckBox::toggled, this, [this, count](bool on) {
        Firm->setEnabled(!on);
        count();
    });
    // For kind 15 a picked day is widened to its whole month before counting. wholeMonths sets the
    // dates itself, but with m_loading raised, so the dateChanged signals it causes return at the
    // first test instead of re-entering.
    const auto dayPicked = [this, count] {
        if (m_loading)
            return;
        if (DocType == 15)
            wholeMonths();
        count();
    };
    connect(BeginDate, &QDateEdit::dateChanged, this, dayPicked);
    connect(EndDate, &QDateEdit::dateChanged, this, dayPicked);
    // Links 0 and 1 set the begin date, 2 and 3 the end date; an even index means yesterday and an
    // odd one today. Link 2, for example, sets the end date to yesterday.
    for (int i = 0; i < 4; ++i) {
        connect(FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, this, ui::Guard([this, i] {
            const QDate day = this->ctx().clock().now().date();
            (i < 2 ? BeginDate : EndDate)->setDate(i % 2 == 0 ? day.addDays(-1) : day);
        }));
    }
    connect(SelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { SelectPeriodMenu->popup(QCursor::pos()); }));
    // The two kinds of paid orders exclude each other.
    connect(OnlyPaid, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking clears the other box. Unticking leaves it alone, so both may be off, and
        // the two handlers cannot set each other off in a loop.
        if (on)
            OnlyPeriodPaid->setChecked(false);
    });
    connect(OnlyPeriodPaid, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            OnlyPaid->setChecked(false);
    });
    // Ticking removes the period tab from view but leaves its dates as they are; the request still
    // carries them along with the AllPeriod option. Unticking brings the tab back and switches to
    // it.
    connect(AllPeriod, &QCheckBox::toggled, this, [this](bool on) {
        Pager->setTabVisible(Pager->indexOf(PeriodSheet), !on);
        if (!on)
            Pager->setCurrentWidget(PeriodSheet);
    });
    connect(TransportSearch, &QLineEdit::textChanged, this, [this] { filterTransport(); });
    // Works on every row, including those the search has hidden.
    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (QTableWidgetItem* it = Grid->item(r, 1))
                it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // A firm, user or department chosen: on to "Сформировать".
    connect(Manager, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    // The activated signal comes only from the user's choice, so the setCurrentIndex calls in
    // LoadUserPayList do not start the timer.
    connect(Department, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    WireReportFoot(*this, foot, Firm, Pager, FirmSheet, [this](bool print) { OKBtnClick(print); });
    ui::SetDesignedSize(this, {440, 380});
}

// Needs DocType, which picks the ini section and the whole-month rule. m_loading is raised
// throughout, so no count is made here; the load step in Open makes the first one.
void TSelectPeriodForm::GetLastSelection()
{
    m_loading = true;
    AllFirms->setEnabled(false);
    if (!ctx().env().WorkDir.isEmpty()) {
        const IniFile ini(PropertiesPath(ctx()));
        AllFirms->setChecked(ini.readBool(Section(DocType), QStringLiteral("AllFirms"), false));
    }
    AllFirms->setEnabled(true);
    // Set explicitly because toggled is not emitted when the restored value equals the current
    // one, and then the handler would not update the firm box.
    Firm->setEnabled(!AllFirms->isChecked());
    // Kind 15 covers whole months, so the links for single days are hidden and the starting dates
    // are widened at once.
    if (DocType == 15) {
        for (ui::TLinkLabel* link : FastDay)
            link->hide();
        wholeMonths();
    }
    m_loading = false;
}

// Moves the begin date to the first day of its month and the end date to the last day of its
// month. An end of 10 February 2024 becomes 1 February, then 1 March, then 29 February, so month
// lengths and the turn of the year need no special case.
void TSelectPeriodForm::wholeMonths()
{
    // The earlier value is restored rather than false, because GetLastSelection calls this with
    // the flag already raised and relies on it staying so.
    const bool loading = m_loading;
    m_loading = true;
    const QDate b = BeginDate->date(), e = EndDate->date();
    BeginDate->setDate(QDate(b.year(), b.month(), 1));
    EndDate->setDate(QDate(e.year(), e.month(), 1).addMonths(1).addDays(-1));
    m_loading = loading;
}

// The year comes from the begin date, not from today: with a begin date in 2023, code 32 asks for
// the second quarter of 2023. An unknown code leaves both dates alone.
void TSelectPeriodForm::SetPeriod(int p)
{
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        // Without the flag, each setDate could start its own count, the first of them on a new
        // begin date paired with the old end date. One count follows below for the finished
        // period.
        m_loading = true;
        BeginDate->setDate(first);
        EndDate->setDate(last);
        m_loading = false;
    }
    ui::RunGuarded([this] { ShowOrderCount(); });
}

// Other kinds leave at once, so their label stays empty and no query is made.
void TSelectPeriodForm::ShowOrderCount()
{
    if (DocType != 6 && DocType != 7)
        return;
    ctx().CheckConnection();
    // Clears a count left from an earlier choice, since without a firm there is nothing to count.
    if (Firm->currentIndex() < 0 && !AllFirms->isChecked()) {
        OrderCountLabel->clear();
        return;
    }
    report::PeriodRequest r;
    r.kind = DocType;
    // With all firms ticked the box may have no current item; its data then converts to 0.
    r.firmId = Firm->currentData().toInt();
    r.allFirms = AllFirms->isChecked();
    r.begin = BeginDate->date();
    r.end = EndDate->date();
    r.orders = AddCond;
    const int n = report::PeriodOrderCount(ctx(), r);
    // A count of zero shows an empty label. The three words are the Russian forms that go with 1,
    // 2 and 5.
    OrderCountLabel->setText(n > 0 ? CountWithWord(n, QStringLiteral("заказ"), QStringLiteral("заказа"), QStringLiteral("заказов")) : QString());
}

// Reveals the vehicle tab and rebuilds the grid from an empty state, so a repeated call would not
// double the rows. The ticks start cleared.
void TSelectPeriodForm::LoadTransport()
{
    Pager->setTabVisible(Pager->indexOf(TransportPage), true);
    Grid->clearContents();
    Grid->setRowCount(0);
    db::Query q(ctx().db(), QStringLiteral("select ID, Марка, Номер from Авто where Активно=:Да order by Марка, Номер"));
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(q.integer(QStringLiteral("ID")))));
        auto* box = new QTableWidgetItem;
        // Neither selectable nor editable: a click on this cell can only change the tick.
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        Grid->setItem(r, 1, box);
        // filterTransport searches this combined text, so a vehicle can be found by either its
        // Марка or its Номер.
        auto* text = new QTableWidgetItem(q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) +
                                          QStringLiteral("]"));
        QFont f = text->font();
        f.setBold(true);
        text->setFont(f);
        Grid->setItem(r, 2, text);
    }
    // The ID column is hidden, not dropped, because OKBtnClick reads the ticked vehicles' IDs from
    // it. Columns 3 and 4 are never filled.
    for (int c : {0, 3, 4})
        Grid->setColumnHidden(c, true);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

// Matches the trimmed text anywhere in column 2, ignoring case; an empty search shows all rows.
// Rows are only hidden and keep their ticks, so a ticked vehicle that no longer matches still goes
// into the request.
void TSelectPeriodForm::filterTransport()
{
    const QString text = TransportSearch->text().trimmed().toLower();
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const QTableWidgetItem* it = Grid->item(r, 2);
        Grid->setRowHidden(r, !text.isEmpty() && !(it && it->text().toLower().contains(text)));
    }
}

// Both lists begin with an "any" entry of ID 0. ChosenCreators treats index 0 as no choice, so
// that entry has to stay first.
void TSelectPeriodForm::LoadUserPayList()
{
    Pager->setTabVisible(Pager->indexOf(OptionPage), true);
    Manager->clear();
    Department->clear();
    Manager->addItem(QStringLiteral("(любой)"), 0);
    Department->addItem(QStringLiteral("(любой)"), 0);
    db::Query u(ctx().db(), QStringLiteral("select ID, ФИО from Пользователи where Active=:Да order by ФИО"));
    u.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    for (; !u.eof(); u.next())
        Manager->addItem(u.str(QStringLiteral("ФИО")), u.integer(QStringLiteral("ID")));
    db::Query d(ctx().db(), QStringLiteral("select ID, Отдел from Отделы where Активно=:Да order by Отдел"));
    d.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    for (; !d.eof(); d.next())
        Department->addItem(d.str(QStringLiteral("Отдел")), d.integer(QStringLiteral("ID")));
    Manager->setCurrentIndex(0);
    Department->setCurrentIndex(0);
}

// No value means no restriction by user, which differs from an empty list: that one arises when
// the chosen department has no users. With both chosen, the manager comes first and the
// department's users follow: manager 5 and a department of users 7 and 9 give 5, 7, 9. Department
// users are taken whether active or not, unlike those offered in the Manager list.
std::optional<QList<int>> TSelectPeriodForm::ChosenCreators()
{
    const int manager = Manager->currentIndex() > 0 ? Manager->currentData().toInt() : 0;
    const int department = Department->currentIndex() > 0 ? Department->currentData().toInt() : 0;
    if (manager == 0 && department == 0)
        return std::nullopt;
    QList<int> users;
    if (manager != 0)
        users << manager;
    if (department != 0) {
        db::Query q(ctx().db(), QStringLiteral("select ID from Пользователи where Отдел_ID=:Отдел order by ID"));
        q.bind(QStringLiteral("Отдел"), department).open();
        for (; !q.eof(); q.next())
            users << q.integer(QStringLiteral("ID"));
    }
    return users;
}

// Splits the run into three steps for RunReport: check validates and fills the request, make
// builds the report, done follows up. The steps capture the local request and list by reference,
// so they are valid only until this method returns. A kind without a builder yields false before
// any of this.
bool TSelectPeriodForm::OKBtnClick(bool print)
{
    const report::PeriodKind* kind = report::FindPeriodKind(DocType);
    if (!kind || !kind->build)
        return false;
    report::PeriodRequest r;
    QList<int> listed;
    const auto check = [&] {
        // Stops before the environment or the request is touched, so a refused run does not change
        // the period the next dialog starts with.
        if (!AllFirms->isChecked() && Firm->currentIndex() < 0) {
            TellNoFirm(ctx(), Pager, FirmSheet);
            return false;
        }
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        r.kind = DocType;
        r.firmId = Firm->currentData().toInt();
        r.allFirms = AllFirms->isChecked();
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.toPrint = print;
        r.orders = AddCond;
        // All nine boxes are sent for every kind, including those on tabs the kind does not show.
        for (QCheckBox* box : {OnlyPaid, OnlyPeriodPaid, OnlyOutsiders, AllPeriod, ShowZero, ShowCount, ShowSum, ShowProfit, ShowOrders})
            r.options.insert(box->objectName(), box->isChecked());
        for (int row = 0; row < Grid->rowCount(); ++row)
            if (Grid->item(row, 1) && Grid->item(row, 1)->checkState() == Qt::Checked)
                r.vehicles << Grid->item(row, 0)->text().toInt();
        // The report gets the address of the local list, and done reads that list afterwards to
        // show the orders in the journal.
        if (DocType == 16) {
            r.creators = ChosenCreators();
            r.listed = &listed;
        }
        return true;
    };
    const auto make = [&] {
        report::MakePeriodReport(ctx(), r);
    };
    // The journal is opened only if the opener supplied ShowInJournal and the list has orders. The
    // firm choice is saved here, not on toggling, and is skipped when there is no work directory.
    const auto done = [&] {
        if (DocType == 16 && ShowOrders->isChecked() && !listed.isEmpty() && ShowInJournal)
            ShowInJournal(listed);
        if (!ctx().env().WorkDir.isEmpty()) {
            IniFile ini(PropertiesPath(ctx()));
            ini.writeBool(Section(DocType), QStringLiteral("AllFirms"), AllFirms->isChecked());
        }
    };
    return RunReport(ctx(), {.right = QString::fromUtf8(kind->right), .check = check, .make = make, .done = done});
}

// F1 is consumed even when the kind has no help address; other keys go on to the base form.
void TSelectPeriodForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        const report::PeriodKind* kind = report::FindPeriodKind(DocType);
        const QString page = kind ? ctx().env().Settings.serviceUrl(QString::fromUtf8(kind->help)) : QString();
        if (!page.isEmpty())
            ctx().opener().open(page);
        return;
    }
    TChildForm::keyPressEvent(e);
}

// An unknown kind is rejected before a window is opened. Kind 13 goes under its own window name,
// while the rest share one.
TSelectPeriodForm* TSelectPeriodForm::Open(TChildWindowHost& host, int docType, QAction* command, const QList<int>& orders)
{
    const report::PeriodKind* kind = report::FindPeriodKind(docType);
    if (!kind)
        return nullptr;
    const QString caption = QString::fromUtf8(kind->caption);
    return OpenChildWindow<TSelectPeriodForm>(
        host, {.name = docType == 13 ? QStringLiteral("FinanceTransportForm") : QStringLiteral("SelectPeriodForm"), .command = command,
               .buttonCaption = caption},
        {.prepare =
             [docType, caption, orders](TSelectPeriodForm& w) {
                 // Comes first because GetLastSelection and the handlers it triggers depend on the
                 // kind.
                 w.DocType = docType;
                 if (docType == 8)
                     w.Pager->setTabVisible(w.Pager->indexOf(w.ParamSheet), true);
                 if (docType == 11)
                     w.Pager->setTabVisible(w.Pager->indexOf(w.ParamPage), true);
                 if (docType == 16)
                     w.LoadUserPayList();
                 w.GetLastSelection();
                 // A single chosen order is ignored and the period applies. From two orders on,
                 // the list replaces the period and its tab is hidden.
                 if (docType == 7 && orders.size() >= 2) {
                     w.AddCond = orders;
                     w.Pager->setTabVisible(w.Pager->indexOf(w.PeriodSheet), false);
                 }
                 w.setWindowTitle(caption);
             },
         .load =
             [docType](TSelectPeriodForm& w) {
                 if (docType == 13)
                     w.LoadTransport();
                 // The first count has to be asked for here, since the handlers were muted while
                 // the earlier choice was being restored.
                 w.ShowOrderCount();
             }});
}

}  // namespace kv
