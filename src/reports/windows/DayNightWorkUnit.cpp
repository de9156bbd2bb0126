/*
 * Collects the settings of the drivers' working-time report on tabbed pages and hands them to the
 * report builder. The constructor builds the empty pages and wires the signals; LoadData then
 * fills the drivers, the work window and the day list. The day list is derived from the two dates,
 * so a change of either date or a preset rebuilds it. Both tick lists share one three-column
 * layout, written by AddTick and read back by OKBtnClick, which gathers the ticked rows into one
 * request and passes it through RunReport.
 */
#include "reports/windows/DayNightWorkUnit.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "reports/DriverWorkTime.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Monday first, to match QDate::dayOfWeek(), which runs from 1 for Monday to 7 for Sunday; the
// index is that number less one.
const char* const kWeekDays[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

// Column 0 is hidden and carries the row's key, column 1 the check box, column 2 the text.
// SelectAll and OKBtnClick address the cells by these numbers.
QTableWidget* TickList(QWidget* parent, const QString& name)
{
    auto* g = new QTableWidget(0, 3, parent);
    g->setObjectName(name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    // Stops text editing only; the check boxes still react, because AddTick marks their cells as
    // user-checkable.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setColumnHidden(0, true);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    return g;
}

// The key is a QVariant, so one grid can hold driver IDs and the other dates; whoever reads it
// back must convert to the matching type.
void AddTick(QTableWidget* g, const QVariant& id, bool ticked, const QString& text)
{
    const int r = g->rowCount();
    g->insertRow(r);
    auto* key = new QTableWidgetItem;
    key->setData(Qt::UserRole, id);
    g->setItem(r, 0, key);
    auto* box = new QTableWidgetItem;
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    box->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    g->setItem(r, 1, box);
    g->setItem(r, 2, new QTableWidgetItem(text));
}

}  // namespace

TDayNightWorkForm::TDayNightWorkForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Суммарный трудовой отчет по водителям"));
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

    WorkerSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(WorkerSheet);
        l->addWidget(new QLabel(QStringLiteral("Укажите водителей:"), WorkerSheet));
        WorkerGrid = TickList(WorkerSheet, QStringLiteral("WorkerGrid"));
        l->addWidget(WorkerGrid, 1);
        SelectAll = new QCheckBox(QStringLiteral("Отметить всех"), WorkerSheet);
        SelectAll->setObjectName(QStringLiteral("SelectAll"));
        l->addWidget(SelectAll);
    }
    Pager->addTab(WorkerSheet, QStringLiteral("Водители >"));

    {
        // SelectPeriodMenu is still null at this call; the menu itself is made further down, once
        // the pages exist.
        const ReportPeriodPage period = AddPeriodPage(Pager, *this, SelectPeriodMenu);
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        FastDay = period.FastDay;
        SelectPeriodBtn = period.SelectPeriodBtn;
    }

    ParamSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ParamSheet);
        auto* window = new QHBoxLayout;
        WT_From = new QTimeEdit(ParamSheet);
        WT_From->setObjectName(QStringLiteral("WT_From"));
        WT_From->setDisplayFormat(QStringLiteral("HH:mm"));
        WT_To = new QTimeEdit(ParamSheet);
        WT_To->setObjectName(QStringLiteral("WT_To"));
        WT_To->setDisplayFormat(QStringLiteral("HH:mm"));
        window->addWidget(new QLabel(QStringLiteral("Рабочее время:"), ParamSheet));
        window->addWidget(new QLabel(QStringLiteral("с"), ParamSheet));
        window->addWidget(WT_From);
        window->addWidget(new QLabel(QStringLiteral("до"), ParamSheet));
        window->addWidget(WT_To);
        window->addStretch(1);
        l->addLayout(window);
        UseNight = new QCheckBox(QStringLiteral("Учитывать нерабочее ночное время"), ParamSheet);
        UseNight->setObjectName(QStringLiteral("UseNight"));
        l->addWidget(UseNight);
        l->addWidget(new QLabel(QStringLiteral("Выходные / праздничные дни:"), ParamSheet));
        Grid = TickList(ParamSheet, QStringLiteral("Grid"));
        l->addWidget(Grid, 1);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));

    // Months and quarters only.
    SelectPeriodMenu = MakePeriodMenu(this, false, [this](int code) { SetPeriod(code); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    const ReportFoot foot = AddReportFoot(this, root, bottom, false, false);
    OKBtn = foot.OKBtn;
    CancelBtn = foot.CancelBtn;
    Timer = foot.Timer;

    FillOwnFirms(ctx, Firm);
    const QDate today = ctx.clock().now().date();
    // Set before dateChanged is connected to LoadDays, so the day list is not built here; LoadData
    // does that.
    BeginDate->setDate(today);
    EndDate->setDate(today);
    Pager->setCurrentWidget(FirmSheet);

    // Acts on the rows present when it is toggled; single drivers can still be ticked or cleared
    // afterwards.
    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < WorkerGrid->rowCount(); ++r)
            WorkerGrid->item(r, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    // Either date rebuilds the whole list, so days ticked or cleared by hand go back to the
    // weekend default.
    connect(BeginDate, &QDateEdit::dateChanged, this, [this] { LoadDays(); });
    connect(EndDate, &QDateEdit::dateChanged, this, [this] { LoadDays(); });
    WireReportFoot(*this, foot, Firm, Pager, FirmSheet, [this](bool) { OKBtnClick(); });
    ui::SetDesignedSize(this, {460, 420});
}

void TDayNightWorkForm::LoadData()
{
    // Emptied first, so that a repeated call does not list the drivers twice.
    WorkerGrid->setRowCount(0);
    db::Query q(ctx().db(), QStringLiteral("select ID, Водитель from Водители where Активно=:Да order by Водитель"));
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    for (; !q.eof(); q.next())
        AddTick(WorkerGrid, q.integer(QStringLiteral("ID")), false, q.str(QStringLiteral("Водитель")));
    const auto [from, to] = report::ReadWorkWindow(ctx());
    WT_From->setTime(from);
    WT_To->setTime(to);
    LoadDays();
}

void TDayNightWorkForm::LoadDays()
{
    Grid->setRowCount(0);
    const QDate first = BeginDate->date();
    // An end before the begin is raised to it, so the list keeps at least one row: begin 10 March
    // with end 5 March lists 10 March alone.
    const QDate last = std::max(first, EndDate->date());
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // For a Saturday this is 6: the row starts ticked, its label takes kWeekDays[5], "Сб", and
        // its text turns red.
        const int weekDay = d.dayOfWeek();
        // The date itself is the row's key; OKBtnClick reads it back with toDate() and does not
        // parse the text.
        AddTick(Grid, d, weekDay >= 6, d.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") + QString::fromUtf8(kWeekDays[weekDay - 1]));
        if (weekDay >= 6)
            Grid->item(Grid->rowCount() - 1, 2)->setForeground(Qt::red);
    }
}

void TDayNightWorkForm::SetPeriod(int p)
{
    // Codes above 34 leave the dates and the day list alone. A lower code that FilterPeriodDays
    // refuses also keeps the dates, but the list is still rebuilt below.
    if (p > 34)
        return;
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        // Without the blockers each setDate could fire LoadDays, the first time with the new begin
        // and the old end. The list is rebuilt once instead, after both dates are in place.
        const QSignalBlocker b1(BeginDate), b2(EndDate);
        BeginDate->setDate(first);
        EndDate->setDate(last);
    }
    LoadDays();
}

bool TDayNightWorkForm::OKBtnClick()
{
    // check fills this request and make reads it, both by reference, so check has to run first and
    // RunReport must be done with both before this method returns.
    report::DriverWorkRequest r;
    const auto check = [&] {
        for (int row = 0; row < WorkerGrid->rowCount(); ++row)
            if (WorkerGrid->item(row, 1)->checkState() == Qt::Checked)
                r.drivers.append({WorkerGrid->item(row, 0)->data(Qt::UserRole).toInt(), WorkerGrid->item(row, 2)->text()});
        // Drivers are tested before the firm, so with both missing the user hears about the
        // drivers first. Each refusal also brings up the page where the choice is made.
        if (r.drivers.isEmpty()) {
            Pager->setCurrentWidget(WorkerSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                             QStringLiteral("<b>Не указаны водители</b>, по которым необходимо сформировать отчет."));
            return false;
        }
        if (!AllFirms->isChecked() && Firm->currentIndex() < 0) {
            TellNoFirm(ctx(), Pager, FirmSheet);
            return false;
        }
        for (int row = 0; row < Grid->rowCount(); ++row)
            if (Grid->item(row, 1)->checkState() == Qt::Checked)
                r.daysOff.insert(Grid->item(row, 0)->data(Qt::UserRole).toDate());
        r.from = WT_From->time();
        r.to = WT_To->time();
        // Stored once the checks have passed and before the report is made; LoadData gets the
        // window back through ReadWorkWindow.
        report::StoreWorkWindow(ctx(), r.from, r.to);
        // With no firm selected currentData() is invalid and gives 0, which gets this far only
        // when allFirms is set.
        r.firmId = Firm->currentData().toInt();
        r.allFirms = AllFirms->isChecked();
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.useNight = UseNight->isChecked();
        return true;
    };
    const auto make = [&] {
        report::MakeDriverWorkTime(ctx(), r);
    };
    return RunReport(ctx(), {.right = QStringLiteral("ACCESS_REPORT_WORK"), .check = check, .make = make});
}

void TDayNightWorkForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("summarnyj_trudovoj_otchet_po_voditelyam.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

TDayNightWorkForm* TDayNightWorkForm::Open(TChildWindowHost& host, QAction* command)
{
    // The lists are filled by the load callback, not by the constructor, so a form created any
    // other way needs its own LoadData call.
    return OpenChildWindow<TDayNightWorkForm>(
        host,
        {.name = QStringLiteral("DayNightWorkForm"), .command = command, .buttonCaption = QStringLiteral("Суммарный трудовой отчет по водителям")},
        {.load = [](TDayNightWorkForm& w) { w.LoadData(); }});
}

}  // namespace kv
