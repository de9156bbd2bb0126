#include "reports/windows/InvoiceReportUnit.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "reports/InvoiceStatement.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/TextLimits.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TInvoiceReportForm::TInvoiceReportForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Ведомость по счетам"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);
    {
        const ReportFirmPage firm = AddFirmPage(Pager, false);
        FirmSheet = firm.page;
        Firm = firm.Firm;
    }
    m_choice = new ReportChoicePage(Pager, QStringLiteral("Клиент >"), QStringLiteral("Выберите клиента:"), QStringLiteral("Клиент"),
                                    QStringLiteral("ClientSearch"), QStringLiteral("ClientGrid"));
    ClientSheet = m_choice->page;
    ClientSearch = m_choice->SearchField;
    NextSearch = m_choice->NextSearch;
    ClientGrid = m_choice->Grid;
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
    Pager->setTabVisible(Pager->indexOf(ClientSheet), false);
    SelectPeriodMenu = MakeReportPeriodMenu(this, false, [this](int code) { SetPeriod(code); });
    AllClients = new QCheckBox(QStringLiteral("По всем клиентам"), this);
    AllClients->setObjectName(QStringLiteral("AllClients"));
    AllClients->setChecked(true);
    root->addWidget(AllClients);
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
    connect(AllClients, &QCheckBox::toggled, this, [this](bool on) {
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
                 ReferenceCaches& caches = w.ctx().caches();
                 if (caches.Firms.firms.isEmpty() && !caches.Firms.loaded)
                     LoadFirmList(w.ctx().db(), w.ctx().session(), false, caches);
                 for (const OwnFirms::Firm& f : caches.Firms.firms)
                     w.Firm->addItem(f.name, f.id);
                 int at = caches.Firms.CurrentFirmID != 0 ? w.Firm->findText(caches.Firms.CurrentFirm) : -1;
                 if (at < 0)
                     at = w.Firm->findText(caches.Firms.DefaultFirm);
                 w.Firm->setCurrentIndex(at < 0 ? 0 : at);
                 w.LoadData();
                 w.Pager->setCurrentWidget(w.FirmSheet);
             }});
}

void TInvoiceReportForm::LoadData()
{
    db::Query q(ctx().db(), QStringLiteral("select ID, Организация from Клиенты where Активно=:Да order by Организация"));
    q.bind(QStringLiteral("Да"), ctx().dialect().GetBool(true)).open();
    QList<std::pair<int, QString>> rows;
    for (; !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Организация"))});
    m_choice->setRows(std::move(rows));
}

void TInvoiceReportForm::Search(bool next)
{
    m_choice->search(next);
}

int TInvoiceReportForm::CurrentClient() const
{
    return m_choice->currentId();
}

void TInvoiceReportForm::SetPeriod(int p)
{
    if (p == 41)
        return;
    QDate first, last;
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        BeginDate->setDate(first);
        EndDate->setDate(last);
    }
}

bool TInvoiceReportForm::OKBtnClick(bool print)
{
    const int client = CurrentClient();
    if (client == 0)
        return false;
    bool made = false;
    ui::RunGuarded([&] {
        ctx().CheckConnection();
        if (!ctx().rights().granted(QStringLiteral("ACCESS_REPORT_INVOICE"))) {
            ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        report::InvoiceStatementRequest r;
        r.firmId = Firm->currentData().toInt();
        if (r.firmId == 0) {
            Pager->setCurrentWidget(FirmSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрана <b>организация</b>."));
            return;
        }
        r.clientId = AllClients->isChecked() ? -1 : client;
        r.begin = BeginDate->date();
        r.end = EndDate->date();
        r.paidInFull = Pay1->isChecked();
        r.paidInPart = Pay2->isChecked();
        r.unpaid = Pay3->isChecked();
        r.toPrint = print;
        try {
            report::InvoiceStatement(ctx(), r);
            made = true;
        } catch (const DocumentError& e) {
            ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    return made;
}

void TInvoiceReportForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F3:
        Search(true);
        return;
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("vedomost_po_schetam.html"));
        return;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (ClientSearch->hasFocus()) {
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
