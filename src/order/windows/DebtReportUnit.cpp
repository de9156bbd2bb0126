/*
 * Runs the debtor and creditor reports from one window class, with the side chosen at construction
 * deciding the captions, the starting dates and what m_reports works on. LoadData must run before
 * a report can be built, because it fills the grid and m_parties together and OKBtnClick turns
 * ticked rows into parties by their index. A run then takes a snapshot of the controls through
 * Options, builds the report, turns it into a workbook and shows or prints it. Debtor runs also
 * share their period with other windows through the desktop environment.
 */
#include "order/windows/DebtReportUnit.h"

#include "order/windows/DebtReportPages.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TDebtReportForm::TDebtReportForm(AppContext& ctx, DebtSide side) : TChildForm(ctx), m_reports(ctx, side)
{
    const bool debtor = side == DebtSide::Debtor;
    setWindowTitle(m_reports.Caption());
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    // Adds the first tab, so it needs the Pager made above. The tabs come in the order they are
    // added here: firm, parties, parameters.
    AddFirmPage(*this);

    const TickPage clients = MakeTickPage(*this, debtor ? QStringLiteral("Укажите клиентов:") : QStringLiteral("Укажите исполнителей:"));
    ClientSheet = clients.sheet;
    ClientGrid = clients.Grid;
    ClientSearch = clients.Search;
    Pager->addTab(ClientSheet, debtor ? QStringLiteral("Клиенты >") : QStringLiteral("Исполнители >"));

    // The page is made but gets no tab, which agrees with AllPeriod being ticked below;
    // FollowAllPeriod inserts it once the tick is removed.
    MakeChoosePeriodPage(*this, *this, [this](int code) { SetPeriod(code); });

    ParamSheet = new QWidget;
    {
        auto* l = new QHBoxLayout(ParamSheet);
        auto* conditions = new QGroupBox(QStringLiteral("Условия"), ParamSheet);
        auto* c = new QVBoxLayout(conditions);
        AllPeriod = new QCheckBox(QStringLiteral("За весь период"), conditions);
        AllPeriod->setChecked(true);
        FinalOrder = new QCheckBox(QStringLiteral("Только завершенные заказы"), conditions);
        AccountExists = new QCheckBox(QStringLiteral("Только с выписанным счетом"), conditions);
        UsePayLimit = new QCheckBox(QStringLiteral("Учитывать срок оплаты"), conditions);
        UsePayLimit->setChecked(true);
        OnlyWithPayLimit = new QCheckBox(QStringLiteral("Только со сроком оплаты"), conditions);
        for (QCheckBox* b : {AllPeriod, FinalOrder, AccountExists, UsePayLimit, OnlyWithPayLimit})
            c->addWidget(b);
        c->addStretch();
        auto* data = new QGroupBox(QStringLiteral("Данные"), ParamSheet);
        auto* d = new QVBoxLayout(data);
        MaxDebt = new QCheckBox(QStringLiteral("Максимальный долг"), data);
        ShowZero = new QCheckBox(QStringLiteral("Показывать нулевые"), data);
        d->addWidget(MaxDebt);
        d->addWidget(ShowZero);
        d->addStretch();
        l->addWidget(conditions);
        l->addWidget(data);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));

    AddBuildButtons(*this, this, root);

    // The debtor window opens on the period last chosen in a period window;
    // the creditor window on today.
    const QDate today = ctx.clock().now().date();
    const DesktopEnvironment& env = ctx.env();
    // Each date falls back to today by itself, so a valid start with an invalid end opens as that
    // start up to today.
    BeginDate->setDate(debtor && env.CurBeginDate.isValid() ? env.CurBeginDate.date() : today);
    EndDate->setDate(debtor && env.CurEndDate.isValid() ? env.CurEndDate.date() : today);

    // clicked does not fire on setChecked, so code that changes AllPeriod that way must call
    // FollowAllPeriod itself to move the period page.
    connect(AllPeriod, &QCheckBox::clicked, this,
            ui::Guard([this] { FollowAllPeriod(*this, ClientSheet); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

void TDebtReportForm::LoadData()
{
    FillOwnFirms(ctx(), Firm);
    // m_parties and the grid must be filled from the same list in the same order: row r of the
    // grid stands for m_parties[r]. Sorting or changing one alone would put the wrong parties in
    // the report.
    m_parties = m_reports.Parties();
    FillTickGrid(ClientGrid, m_parties);
}

void TDebtReportForm::SetPeriod(int p)
{
    SetPeriodDates(*this, p, ctx());
}

DebtOptions TDebtReportForm::Options() const
{
    DebtOptions o;
    o.allPeriod = AllPeriod->isChecked();
    o.finalOrder = FinalOrder->isChecked();
    o.accountExists = AccountExists->isChecked();
    o.usePayLimit = UsePayLimit->isChecked();
    o.onlyWithPayLimit = OnlyWithPayLimit->isChecked();
    o.maxDebt = MaxDebt->isChecked();
    o.showZero = ShowZero->isChecked();
    o.allFirms = AllFirms->isChecked();
    // The combo box keeps the firm's ID as item data; with nothing selected toInt gives 0. The ID
    // is filled in even when allFirms is set, and likewise the dates below when allPeriod is set.
    o.firmId = Firm->currentData().toInt();
    o.begin = BeginDate->date();
    o.end = EndDate->date();
    return o;
}

bool TDebtReportForm::OKBtnClick(bool print)
{
    // A debtor run with a period leaves it for the next period window.
    if (m_reports.side() == DebtSide::Debtor && !AllPeriod->isChecked()) {
        // Both dates are stored at midnight, so the end is the start of its day, not its last
        // moment. This happens before the tick check, so a run refused for lack of ticks still
        // leaves its period.
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
    }
    QList<DebtParty> chosen;
    // Rows come top to bottom, so the parties reach the report in grid order.
    for (int r : TickedRows(ClientGrid))
        chosen << m_parties.value(r);
    if (chosen.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), m_reports.side() == DebtSide::Debtor
                                                                       ? QStringLiteral("<b>Не указаны клиенты</b>, по которым необходимо сформировать отчет.")
                                                                       : QStringLiteral("<b>Не указаны исполнители</b>, по которым необходимо сформировать отчет."));
        return false;
    }
    // The guard's result becomes the return value. Inside, the connection is checked before
    // anything is built, and the log entry comes last, so an exception in an earlier step leaves
    // no entry.
    return ui::RunGuarded([&] {
        ctx().CheckConnection();
        // The options are read once, so Build and Workbook work from the same settings.
        const DebtOptions o = Options();
        const DebtReport report = m_reports.Build(chosen, o);
        const office::Workbook book = m_reports.Workbook(report, o);
        if (print)
            PrintDocument(ctx(), book, m_reports.Caption(), 1);
        else
            ShowDocument(ctx(), book, m_reports.Caption());
        ctx().SaveToLog(m_reports.LogAction());
    });
}

TDebtReportForm* TDebtReportForm::Open(TChildWindowHost& host, DebtSide side, QAction* command)
{
    // Each side has its own window type and name, though the two types differ only in the side
    // they pass to the base. The prepare step calls LoadData, without which the grid would have no
    // rows to tick.
    if (side == DebtSide::Debtor)
        return OpenChildWindow<TDebetReportForm>(host, {.name = QStringLiteral("DebetReportForm"), .command = command},
                                                 {.prepare = [](TDebetReportForm& w) { w.LoadData(); }});
    return OpenChildWindow<TCreditReportForm>(host, {.name = QStringLiteral("CreditReportForm"), .command = command},
                                              {.prepare = [](TCreditReportForm& w) { w.LoadData(); }});
}

}  // namespace kv
