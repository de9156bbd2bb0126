#include "reports/windows/ProfitabilityReportUnit.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "reports/Profitability.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TProfitabilityReportForm::TProfitabilityReportForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Расходы и рентабельность"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);
    {
        const ReportFirmPage firm = AddFirmPage(Pager, false);
        FirmSheet = firm.page;
        Firm = firm.Firm;
    }
    m_choice = new ReportChoicePage(Pager, QStringLiteral("Исполнитель >"), QStringLiteral("Выберите исполнителя:"), QStringLiteral("Исполнитель"),
                                    QStringLiteral("WorkerSearch"), QStringLiteral("WorkerGrid"));
    WorkerSheet = m_choice->page;
    WorkerSearch = m_choice->SearchField;
    NextSearch = m_choice->NextSearch;
    WorkerGrid = m_choice->Grid;
    {
        const ReportPeriodPage period = AddPeriodPage(Pager, *this, SelectPeriodMenu);
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        SelectPeriodBtn = period.SelectPeriodBtn;
    }
    ParamSheet = new QWidget;
    {
        auto* p = new QVBoxLayout(ParamSheet);
        AllWorkers = new QCheckBox(QStringLiteral("По всем исполнителям"), ParamSheet);
        AllWorkers->setObjectName(QStringLiteral("AllWorkers"));
        AllWorkers->setChecked(true);
        ShowRoute = new QCheckBox(QStringLiteral("Маршрут (загрузка, разгрузка)"), ParamSheet);
        ShowRoute->setObjectName(QStringLiteral("ShowRoute"));
        p->addWidget(AllWorkers);
        p->addWidget(ShowRoute);
        p->addStretch(1);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));
    Pager->setTabVisible(Pager->indexOf(WorkerSheet), false);
    SelectPeriodMenu = MakeReportPeriodMenu(this, false, [this](int code) { SetPeriod(code); });
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    PrintOutBtn->setObjectName(QStringLiteral("PrintOutBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(false); });
    connect(PrintOutBtn, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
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
                 ReferenceCaches& caches = w.ctx().caches();
                 if (caches.Firms.firms.isEmpty() && !caches.Firms.loaded)
                     LoadFirmList(w.ctx().db(), w.ctx().session(), false, caches);
                 AddOwnFirms(caches.Firms, w.Firm);
                 w.LoadData();
                 w.Pager->setCurrentWidget(w.FirmSheet);
             }});
}

void TProfitabilityReportForm::LoadData()
{
    db::Query q(ctx().db(), QStringLiteral("select ID, Исполнитель from Исполнители where Активно=:Да order by Исполнитель"));
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    QList<std::pair<int, QString>> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель"))});
    m_choice->setRows(std::move(rows));
}

void TProfitabilityReportForm::Search(bool next)
{
    m_choice->search(next);
}

int TProfitabilityReportForm::CurrentWorker() const
{
    return m_choice->currentId();
}

void TProfitabilityReportForm::SetPeriod(int p)
{
    if (p == 41)
        return;
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        BeginDate->setDate(first);
        EndDate->setDate(last);
    }
}

bool TProfitabilityReportForm::OKBtnClick(bool print)
{
    const int worker = CurrentWorker();
    if (worker == 0)
        return false;
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        if (!ctx().rights().granted(QStringLiteral("ACCESS_REPORT_EXPEN"))) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        report::ProfitabilityRequest r;
        r.firmId = Firm->currentData().toInt();
        if (r.firmId == 0) {
            Pager->setCurrentWidget(FirmSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
            return;
        }
        r.workerId = AllWorkers->isChecked() ? -1 : worker;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.showRoute = ShowRoute->isChecked();
        r.toPrint = print;
        try {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
            report::ProfitabilityReport(ctx(), r);
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return made;
}

void TProfitabilityReportForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F3:
        Search(true);
        return;
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("raskhody_i_rentabelnost.html"));
        return;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (WorkerSearch->hasFocus()) {
            Search(true);
            return;
        }
        break;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
