/*
 * Lets the user compare the activity of chosen clients or performers over two periods. Open sets
 * Mode and then calls LoadData, which fills the list from the matching table, so the constructor
 * builds only what does not depend on Mode. The search merely hides rows, so ticks outlive it and
 * hidden ticked rows still go into the report. Both periods share one menu, and CurDateType
 * remembers which link opened it until SetPeriod reads it. OKBtnClick copies the ticks, firm and
 * dates into one request for RunReport.
 */
#include "reports/windows/ClientDinamicReportUnit.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "reports/ActivityDynamics.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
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

// The box belongs to the parent passed in.
QDateEdit* DateBox(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

}  // namespace

TClientDinamicReportForm::TClientDinamicReportForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    {
        const ReportFirmPage firm = AddFirmPage(Pager, true);
        FirmSheet = firm.page;
        Firm = firm.Firm;
        AllFirms = firm.AllFirms;
    }

    ClientSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ClientSheet);
        ClientLabel = new QLabel(QStringLiteral("Укажите клиентов:"), ClientSheet);
        l->addWidget(ClientLabel);
        // Columns: 0 the hidden record ID, 1 the tick box, 2 the name. LoadData fills all three
        // for each row, and the loops over the rows use the cells without a null test, so a new
        // way of adding rows must fill them too.
        ClientGrid = new QTableWidget(0, 3, ClientSheet);
        ClientGrid->setObjectName(QStringLiteral("ClientGrid"));
        ClientGrid->horizontalHeader()->hide();
        ClientGrid->verticalHeader()->hide();
        ClientGrid->verticalHeader()->setDefaultSectionSize(22);
        ClientGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ClientGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        ClientGrid->setColumnHidden(0, true);
        ClientGrid->setColumnWidth(1, 60);
        ClientGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        l->addWidget(ClientGrid, 1);
        auto* row = new QHBoxLayout;
        SelectAll = new QCheckBox(QStringLiteral("Отметить всех"), ClientSheet);
        SelectAll->setObjectName(QStringLiteral("SelectAll"));
        row->addWidget(SelectAll);
        row->addStretch(1);
        ClientSearch = new QLineEdit(ClientSheet);
        ClientSearch->setObjectName(QStringLiteral("ClientSearch"));
        ClientSearch->setPlaceholderText(QStringLiteral(" Найти"));
        ui::LimitToFormat(ClientSearch, 60);
        row->addWidget(ClientSearch);
        l->addLayout(row);
    }
    Pager->addTab(ClientSheet, QStringLiteral("Клиенты >"));

    PeriodSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(PeriodSheet);
        l->addWidget(new QLabel(QStringLiteral("Укажите периоды для сравнения"), PeriodSheet));
        auto* g = new QGridLayout;
        AFrom = DateBox(PeriodSheet, QStringLiteral("AFrom"));
        ATo = DateBox(PeriodSheet, QStringLiteral("ATo"));
        BFrom = DateBox(PeriodSheet, QStringLiteral("BFrom"));
        BTo = DateBox(PeriodSheet, QStringLiteral("BTo"));
        ASelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        ASelectPeriodBtn->setObjectName(QStringLiteral("ASelectPeriodBtn"));
        BSelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        BSelectPeriodBtn->setObjectName(QStringLiteral("BSelectPeriodBtn"));
        int row = 0;
        // Each period takes two grid rows, the dates and below them its link across columns 1 to
        // 3. The first period therefore uses rows 0 and 1, the second rows 2 and 3.
        for (const auto& [caption, from, to, link] : {std::tuple{QStringLiteral("I период:"), AFrom, ATo, ASelectPeriodBtn},
                                                      std::tuple{QStringLiteral("II период:"), BFrom, BTo, BSelectPeriodBtn}}) {
            g->addWidget(new QLabel(caption, PeriodSheet), row, 0);
            g->addWidget(from, row, 1);
            g->addWidget(new QLabel(QStringLiteral("—"), PeriodSheet), row, 2);
            g->addWidget(to, row, 3);
            g->addWidget(link, row + 1, 1, 1, 3, Qt::AlignLeft);
            row += 2;
        }
        // Column 4 holds nothing; it takes up the spare width so that the date boxes stay together
        // on the left.
        g->setColumnStretch(4, 1);
        l->addLayout(g);
        l->addStretch(1);
    }
    Pager->addTab(PeriodSheet, QStringLiteral("Периоды >"));

    // Months and quarters only.
    SelectPeriodMenu = MakePeriodMenu(this, false, [this](int code) { SetPeriod(code); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    const ReportFoot foot = AddReportFoot(this, root, bottom, false, true);
    OKBtn = foot.OKBtn;
    CancelBtn = foot.CancelBtn;
    Timer = foot.Timer;
    SearchTimer = new QTimer(this);
    // After editing ends, the filtered list stays for half a second. A click that takes the focus
    // out of the search field thus still meets the row the user saw, before showWholeList moves
    // the rows.
    SearchTimer->setInterval(500);
    SearchTimer->setSingleShot(true);

    FillOwnFirms(ctx, Firm);
    // Set before dateChanged is connected below, so these first values do not start Timer.
    const QDate today = ctx.clock().now().date();
    for (QDateEdit* d : {AFrom, ATo, BFrom, BTo})
        d->setDate(today);
    Pager->setCurrentWidget(FirmSheet);

    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        // Hidden rows too.
        for (int r = 0; r < ClientGrid->rowCount(); ++r)
            ClientGrid->item(r, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // Remembers the row whose box changed last, whether ticked or cleared, so that showWholeList
    // can scroll back to it. Changes made by the select-all box pass through here as well.
    connect(ClientGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            m_lastTicked = item->row();
    });
    ui::FollowSearchFocus(ClientSearch, nullptr);
    // Typing filters at once. Enter or loss of focus ends the editing and only starts the delay,
    // after which the whole list returns.
    connect(ClientSearch, &QLineEdit::textChanged, this, [this] { filterList(); });
    connect(ClientSearch, &QLineEdit::editingFinished, this, [this] { SearchTimer->start(); });
    connect(SearchTimer, &QTimer::timeout, this, ui::Guard([this] { showWholeList(); }));
    // CurDateType has to be set before the menu opens: popup returns at once, and SetPeriod learns
    // only from this field which pair of dates to fill.
    connect(ASelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        CurDateType = 1;
        SelectPeriodMenu->popup(QCursor::pos());
    }));
    connect(BSelectPeriodBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        CurDateType = 2;
        SelectPeriodMenu->popup(QCursor::pos());
    }));
    // Starting a running timer restarts its count, so when SetPeriod changes both ends of a period
    // the wait runs from the second change.
    for (QDateEdit* d : {AFrom, ATo, BFrom, BTo})
        connect(d, &QDateEdit::dateChanged, this, [this] { Timer->start(); });
    WireReportFoot(*this, foot, Firm, Pager, FirmSheet, [this](bool) { OKBtnClick(); });
    ui::SetDesignedSize(this, {624, 547});
}

// Mode 2 lists performers; any other value lists clients. The title, the tab, the label and the
// query all follow Mode, so it must be set before the call.
void TClientDinamicReportForm::LoadData()
{
    const bool clients = Mode != 2;
    setWindowTitle(report::DynamicsTitle(Mode));
    Pager->setTabText(Pager->indexOf(ClientSheet), clients ? QStringLiteral("Клиенты >") : QStringLiteral("Исполнители >"));
    ClientLabel->setText(clients ? QStringLiteral("Укажите клиентов:") : QStringLiteral("Укажите исполнителей:"));
    // Without the block, filling the tick column would raise itemChanged for each row and leave
    // m_lastTicked on a row the user never touched. The view still shows the new rows, since the
    // table's model is a separate object and is not blocked.
    const QSignalBlocker block(ClientGrid);
    ClientGrid->setRowCount(0);
    db::Query q(ctx().db());
    if (clients) {
        // Both queries name their text column Контрагент, so the loop below reads either table in
        // the same way.
        q.add(QStringLiteral("select ID, Организация as Контрагент from Клиенты where Активно=:Да"));
        // Made at sign-in from the user's scope: whole numbers only.
        if (!ctx().session().UserCond.isEmpty())
            q.add(ctx().session().UserCond);
        // The sorting is added last because the user's condition continues the where clause and
        // has to stand before it.
        q.add(QStringLiteral("order by Организация"));
    } else {
        q.add(QStringLiteral("select ID, Исполнитель as Контрагент from Исполнители where Активно=:Да order by Исполнитель"));
    }
    // Both branches use the same parameter, so one bind serves either query. The dialect supplies
    // the database's own form of true.
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        const int r = ClientGrid->rowCount();
        ClientGrid->insertRow(r);
        auto* key = new QTableWidgetItem;
        // The ID is kept as data, not as text; OKBtnClick reads it back from the same role.
        key->setData(Qt::UserRole, q.integer(QStringLiteral("ID")));
        ClientGrid->setItem(r, 0, key);
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        ClientGrid->setItem(r, 1, box);
        auto* name = new QTableWidgetItem(q.str(QStringLiteral("Контрагент")));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ClientGrid->setItem(r, 2, name);
    }
}

// Matches the text anywhere in the name, regardless of case. A field with only spaces counts as
// empty and shows every row. Rows are hidden, not removed, so row numbers and ticks stay valid.
void TClientDinamicReportForm::filterList()
{
    const QString text = ClientSearch->text();
    const bool all = text.trimmed().isEmpty();
    for (int r = 0; r < ClientGrid->rowCount(); ++r)
        ClientGrid->setRowHidden(r, !all && !ClientGrid->item(r, 2)->text().toLower().contains(text.toLower()));
}

// Ends a search once the user has left the field. If the field has the focus, because Enter was
// pressed in it or the user came back within the delay, the filter stays.
void TClientDinamicReportForm::showWholeList()
{
    SearchTimer->stop();
    if (ClientSearch->hasFocus())
        return;
    {
        // Clearing would otherwise raise textChanged and run filterList; the loop below shows the
        // rows itself.
        const QSignalBlocker block(ClientSearch);
        ClientSearch->clear();
    }
    for (int r = 0; r < ClientGrid->rowCount(); ++r)
        ClientGrid->setRowHidden(r, false);
    // The bounds test also covers a list reloaded with fewer rows than before. Scrolling comes
    // after the rows are shown again, as their positions change with that.
    if (m_lastTicked >= 0 && m_lastTicked < ClientGrid->rowCount())
        ClientGrid->scrollToItem(ClientGrid->item(m_lastTicked, 2), QAbstractItemView::PositionAtCenter);
}

// Called with the code picked in the shared menu. CurDateType 1 fills the first period, any other
// value the second.
void TClientDinamicReportForm::SetPeriod(int p)
{
    // Codes from 35 up leave both dates as they were.
    if (p > 34)
        return;
    QDateEdit* from = CurDateType == 1 ? AFrom : BFrom;
    QDateEdit* to = CurDateType == 1 ? ATo : BTo;
    QDate first, last;
    // The year passed is that of the start date already in the box: with 01.03.2022 there it is
    // 2022, whatever the current year. When the call returns false, neither date is touched.
    if (!FilterPeriodDays(p, from->date().year(), ctx().clock().now().date(), &first, &last))
        return;
    from->setDate(first);
    to->setDate(last);
}

// The request is new for each click, so its list of IDs starts empty. Since check appends to that
// list and make reads it, check has to run first and only once per request.
bool TClientDinamicReportForm::OKBtnClick()
{
    report::DynamicsRequest r;
    const auto check = [&] {
        if (!AllFirms->isChecked() && Firm->currentIndex() < 0) {
            TellNoFirm(ctx(), Pager, FirmSheet);
            return false;
        }
        r.mode = Mode;
        // Goes by the ticks alone, so a row hidden by the search counts too. With nothing ticked,
        // ids stays empty and the check still passes.
        for (int row = 0; row < ClientGrid->rowCount(); ++row)
            if (ClientGrid->item(row, 1)->checkState() == Qt::Checked)
                r.ids << ClientGrid->item(row, 0)->data(Qt::UserRole).toInt();
        r.allFirms = AllFirms->isChecked();
        // Gives 0 when no firm is selected, which the test above allows only together with the
        // all-firms tick.
        r.firmId = Firm->currentData().toInt();
        r.aFrom = AFrom->date();
        r.aTo = ATo->date();
        r.bFrom = BFrom->date();
        r.bTo = BTo->date();
        return true;
    };
    const auto make = [&] {
        report::MakeDynamics(ctx(), r);
    };
    return RunReport(ctx(), {.right = QStringLiteral("ACCESS_REPORT_ACTIVITY"), .check = check, .make = make});
}

// F1 is used up here; other keys go on to the base class.
void TClientDinamicReportForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("dinamika_aktivnosti_klientov.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

TClientDinamicReportForm* TClientDinamicReportForm::Open(TChildWindowHost& host, int mode, QAction* command)
{
    return OpenChildWindow<TClientDinamicReportForm>(
        host, {.name = QStringLiteral("ClientDinamicReportForm"), .command = command},
        {.prepare =
             [mode](TClientDinamicReportForm& w) {
                 // Mode must be set first: LoadData picks the table and the captions by it.
                 w.Mode = mode;
                 w.LoadData();
             }});
}

}  // namespace kv
