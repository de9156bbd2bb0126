/*
 * Sets up the invoice statement dialog on top of the shared choice dialog, which supplies the
 * firm, client and period pages. This class adds the payment states and the switch for all
 * clients, and hides the client page while that switch is on. Opening it puts today into both
 * dates and then loads the firms and clients. Either button ends in OKBtnClick, which turns the
 * widgets into one request and passes it through RunReport.
 */
#include "reports/windows/InvoiceReportUnit.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/InvoiceStatement.h"
#include "journal/windows/JournalCommands.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/windows/FirmBox.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TInvoiceReportForm::TInvoiceReportForm(AppContext& ctx)
    : TReportChoiceForm(ctx, {QStringLiteral("Клиент >"), QStringLiteral("Выберите клиента:"), QStringLiteral("Клиент"),
                              QStringLiteral("ClientSearch"), QStringLiteral("ClientGrid")})
{
    setWindowTitle(QStringLiteral("Ведомость по счетам"));
    // These point at widgets of the base's choice page, so a search or selection there and here is
    // the same one.
    ClientSheet = m_choice->page;
    ClientSearch = m_choice->SearchField;
    ClientGrid = m_choice->Grid;
    ParamSheet = new QWidget;
    {
        auto* p = new QVBoxLayout(ParamSheet);
        p->addWidget(new QLabel(QStringLiteral("Включить счета:"), ParamSheet));
        Pay1 = new QCheckBox(QStringLiteral("Оплаченные полностью"), ParamSheet);
        Pay1->setObjectName(QStringLiteral("Pay1"));
        Pay2 = new QCheckBox(QStringLiteral("Оплаченные частично"), ParamSheet);
        Pay2->setObjectName(QStringLiteral("Pay2"));
        Pay3 = new QCheckBox(QStringLiteral("Неоплаченные"), ParamSheet);
        Pay3->setObjectName(QStringLiteral("Pay3"));
        for (QCheckBox* b : {Pay1, Pay2, Pay3}) {
            b->setChecked(true);
            p->addWidget(b);
        }
        p->addStretch(1);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));
    // Hidden by hand to match AllClients, which starts ticked: its toggled signal is connected
    // only after setChecked, so the handler does not run for the initial state.
    Pager->setTabVisible(Pager->indexOf(ClientSheet), false);
    SelectPeriodMenu = MakePeriodMenu(this, false, [this](int code) { SetPeriod(code); });
    AllClients = new QCheckBox(QStringLiteral("По всем клиентам"), this);
    AllClients->setObjectName(QStringLiteral("AllClients"));
    AllClients->setChecked(true);
    m_root->addWidget(AllClients);
    // Called after AllClients has joined the root layout, which puts the button row beneath it.
    AddButtons();

    connect(AllClients, &QCheckBox::toggled, this, [this](bool on) {
        // The client page is made visible before it becomes current. Ticking the box again hides
        // it and moves on to the period page.
        Pager->setTabVisible(Pager->indexOf(ClientSheet), !on);
        Pager->setCurrentWidget(on ? PeriodSheet : ClientSheet);
    });
    ui::SetDesignedSize(this, {380, 460});
}

TInvoiceReportForm* TInvoiceReportForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TInvoiceReportForm>(
        host, {.name = QStringLiteral("InvoiceReportForm"), .command = command, .buttonCaption = QStringLiteral("Ведомость по счетам")},
        {.prepare =
             [](TInvoiceReportForm& w) {
                 const QDate today = w.ctx().clock().now().date();
                 w.BeginDate->setDate(today);
                 w.EndDate->setDate(today);
             },
         .load =
             [](TInvoiceReportForm& w) {
                 FillOwnFirms(w.ctx(), w.Firm);
                 w.LoadData();
                 w.Pager->setCurrentWidget(w.FirmSheet);
             }});
}

void TInvoiceReportForm::LoadData()
{
    // LoadChoices reads the columns by name, so the query has to return ID and the column passed
    // to it.
    db::Query q(ctx().db(), QStringLiteral("select ID, Организация from Клиенты where Активно=:Да order by Организация"));
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    LoadChoices(q, QStringLiteral("Организация"));
}

int TInvoiceReportForm::CurrentClient() const
{
    return CurrentChoice();
}

void TInvoiceReportForm::SetPeriod(int p)
{
    // Code 41 is turned away here; other codes go on to SetPeriodDays, which leaves the dates as
    // they are for a code it does not know.
    if (p == 41)
        return;
    SetPeriodDays(p);
}

bool TInvoiceReportForm::OKBtnClick(bool print)
{
    const int client = CurrentClient();
    if (client == 0)
        return false;
    report::InvoiceStatementRequest r;
    const auto check = [&] {
        // ChosenFirm has already told the user when it returns 0, so check only has to stop the
        // run.
        r.firmId = ChosenFirm();
        if (r.firmId == 0)
            return false;
        // -1 stands for all clients. With client 17 current, a ticked AllClients sends -1 and a
        // clear one sends 17.
        r.clientId = AllClients->isChecked() ? -1 : client;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.paidInFull = Pay1->isChecked();
        r.paidInPart = Pay2->isChecked();
        r.unpaid = Pay3->isChecked();
        r.toPrint = print;
        return true;
    };
    const auto make = [&] {
        report::InvoiceStatement(ctx(), r);
    };
    return RunReport(ctx(), {.right = QStringLiteral("ACCESS_REPORT_INVOICE"), .check = check, .make = make, .busy = false});
}

QString TInvoiceReportForm::HelpPage() const
{
    return QStringLiteral("vedomost_po_schetam.html");
}

}  // namespace kv
