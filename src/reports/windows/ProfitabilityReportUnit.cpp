/*
 * Sets up the costs and profitability dialog on the shared choice dialog, here with performers as
 * the list to choose from. It adds a parameter page with the switch for all performers and the
 * route option, and keeps the performer page hidden while that switch is on. Opening it sets both
 * dates to today and loads the firms and performers. The base's buttons call OKBtnClick, which
 * copies the widgets into a request and lets RunReport make the report.
 */
#include "reports/windows/ProfitabilityReportUnit.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/Profitability.h"
#include "journal/windows/JournalCommands.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/FirmBox.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TProfitabilityReportForm::TProfitabilityReportForm(AppContext& ctx)
    : TReportChoiceForm(ctx, {QStringLiteral("Исполнитель >"), QStringLiteral("Выберите исполнителя:"), QStringLiteral("Исполнитель"),
                              QStringLiteral("WorkerSearch"), QStringLiteral("WorkerGrid")})
{
    setWindowTitle(QStringLiteral("Расходы и рентабельность"));
    WorkerSheet = m_choice->page;
    WorkerSearch = m_choice->SearchField;
    WorkerGrid = m_choice->Grid;
    ParamSheet = new QWidget;
    {
        auto* p = new QVBoxLayout(ParamSheet);
        AllWorkers = new QCheckBox(QStringLiteral("По всем исполнителям"), ParamSheet);
        AllWorkers->setObjectName(QStringLiteral("AllWorkers"));
        // Ticked before its signal is connected, so the handler below does not run for it; the
        // performer page is therefore hidden separately once the pager is complete.
        AllWorkers->setChecked(true);
        ShowRoute = new QCheckBox(QStringLiteral("Маршрут (загрузка, разгрузка)"), ParamSheet);
        ShowRoute->setObjectName(QStringLiteral("ShowRoute"));
        p->addWidget(AllWorkers);
        p->addWidget(ShowRoute);
        p->addStretch(1);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));
    Pager->setTabVisible(Pager->indexOf(WorkerSheet), false);
    SelectPeriodMenu = MakePeriodMenu(this, false, [this](int code) { SetPeriod(code); });
    // The base constructor leaves the buttons out; until this call OKBtn, PrintOutBtn and
    // CancelBtn are null.
    AddButtons();

    // The box sits on the parameter page, and a change leaves that page: clearing it opens the
    // performer list, ticking it goes to the period.
    connect(AllWorkers, &QCheckBox::toggled, this, [this](bool on) {
        Pager->setTabVisible(Pager->indexOf(WorkerSheet), !on);
        Pager->setCurrentWidget(on ? PeriodSheet : WorkerSheet);
    });
    ui::SetDesignedSize(this, {380, 460});
}

TProfitabilityReportForm* TProfitabilityReportForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TProfitabilityReportForm>(
        host,
        {.name = QStringLiteral("ProfitabilityReportForm"), .command = command, .buttonCaption = QStringLiteral("Расходы и рентабельность")},
        {.prepare =
             [](TProfitabilityReportForm& w) {
                 const QDate today = w.ctx().clock().now().date();
                 w.BeginDate->setDate(today);
                 w.EndDate->setDate(today);
             },
         .load =
             [](TProfitabilityReportForm& w) {
                 // Firms and performers are both loaded before the firm page is brought up, so the
                 // dialog starts at its first choice with the lists filled.
                 FillOwnFirms(w.ctx(), w.Firm);
                 w.LoadData();
                 w.Pager->setCurrentWidget(w.FirmSheet);
             }});
}

void TProfitabilityReportForm::LoadData()
{
    db::Query q(ctx().db(), QStringLiteral("select ID, Исполнитель from Исполнители where Активно=:Да order by Исполнитель"));
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    // The name must match the selected column; it is also the sort key, so the list appears in
    // name order.
    LoadChoices(q, QStringLiteral("Исполнитель"));
}

int TProfitabilityReportForm::CurrentWorker() const
{
    return CurrentChoice();
}

void TProfitabilityReportForm::SetPeriod(int p)
{
    // Stopped here so that SetPeriodDays does not see this code; the dates stay as they were.
    if (p == 41)
        return;
    SetPeriodDays(p);
}

bool TProfitabilityReportForm::OKBtnClick(bool print)
{
    const int worker = CurrentWorker();
    if (worker == 0)
        return false;
    report::ProfitabilityRequest r;
    // Runs inside RunReport and fills r for make. Returning false means there is no firm and the
    // request is incomplete.
    const auto check = [&] {
        r.firmId = ChosenFirm();
        if (r.firmId == 0)
            return false;
        // The selected performer is ignored while AllWorkers is ticked: with ID 8 current the
        // request carries -1, and 8 only once the box is clear.
        r.workerId = AllWorkers->isChecked() ? -1 : worker;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.showRoute = ShowRoute->isChecked();
        r.toPrint = print;
        return true;
    };
    const auto make = [&] {
        report::ProfitabilityReport(ctx(), r);
    };
    return RunReport(ctx(), {.right = QStringLiteral("ACCESS_REPORT_EXPEN"), .check = check, .make = make});
}

QString TProfitabilityReportForm::HelpPage() const
{
    return QStringLiteral("raskhody_i_rentabelnost.html");
}

}  // namespace kv
