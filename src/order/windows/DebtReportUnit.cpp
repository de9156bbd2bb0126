#include "order/windows/DebtReportUnit.h"

#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/TextLimits.h"
#include "shell/windows/FirmBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

}  // namespace

TDebtReportForm::TDebtReportForm(AppContext& ctx, DebtSide side) : TChildForm(ctx), m_reports(ctx, side)
{
    const bool debtor = side == DebtSide::Debtor;
    setWindowTitle(m_reports.Caption());
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), FirmSheet);
        f->addRow(QStringLiteral("Организация:"), Firm);
        f->addRow(QString(), AllFirms);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));

    ClientSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ClientSheet);
        l->addWidget(new QLabel(debtor ? QStringLiteral("Укажите клиентов:") : QStringLiteral("Укажите исполнителей:"), ClientSheet));
        ClientGrid = new QTableWidget(0, 3, ClientSheet);
        ClientGrid->setColumnHidden(0, true);
        ClientGrid->horizontalHeader()->hide();
        ClientGrid->verticalHeader()->hide();
        ClientGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        ClientGrid->setColumnWidth(1, 40);
        ClientGrid->horizontalHeader()->setStretchLastSection(true);
        ClientGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->addWidget(ClientGrid, 1);
        auto* row = new QHBoxLayout;
        SelectAll = new QCheckBox(QStringLiteral("Отметить всех"), ClientSheet);
        ClientSearch = new QLineEdit(ClientSheet);
        ui::LimitToFormat(ClientSearch, 60);
        ClientSearch->setPlaceholderText(QStringLiteral(" Найти"));
        row->addWidget(SelectAll);
        row->addStretch();
        row->addWidget(ClientSearch);
        l->addLayout(row);
    }
    Pager->addTab(ClientSheet, debtor ? QStringLiteral("Клиенты >") : QStringLiteral("Исполнители >"));

    {
        const ui::PeriodSheet period = ui::MakePeriodSheet();
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        FastDay = period.FastDay;
        QGridLayout* l = period.grid;
        SelectPeriodBtn = new ui::TLinkLabel(QStringLiteral("Выбрать период"), PeriodSheet);
        SelectPeriodBtn->setObjectName(QStringLiteral("SelectPeriodBtn"));
        l->addWidget(SelectPeriodBtn, 4, 0, 1, 2, Qt::AlignLeft);
        l->setRowStretch(5, 1);
        SelectPeriodMenu = new QMenu(this);
        SelectPeriodMenu->setObjectName(QStringLiteral("SelectPeriodMenu"));
        for (const PeriodCommand& p : PeriodCommands()) {
            if (p.code == 1)
                SelectPeriodMenu->addSection(QStringLiteral("Месяц"));
            if (p.code == 31)
                SelectPeriodMenu->addSection(QStringLiteral("Квартал"));
            if (p.code == 41)
                SelectPeriodMenu->addSection(QStringLiteral("Год"));
            QAction* a = SelectPeriodMenu->addAction(QString::fromUtf8(p.caption));
            a->setData(p.code);
            connect(a, &QAction::triggered, this, [this, code = p.code] { SetPeriod(code); });
        }
        connect(SelectPeriodBtn, &ui::TLinkLabel::clicked, this, [this] { SelectPeriodMenu->popup(QCursor::pos()); });
    }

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

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Сформировать"), this);
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    OKBtn->setDefault(true);
    PrintOutBtn = new QPushButton(QStringLiteral("Сразу печатать"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(PrintOutBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    const QDate today = ctx.clock().now().date();
    BeginDate->setDate(today);
    EndDate->setDate(today);

    connect(AllPeriod, &QCheckBox::clicked, this, [this] {
        const int at = Pager->indexOf(PeriodSheet);
        if (!AllPeriod->isChecked() && at < 0) {
            Pager->insertTab(Pager->indexOf(ClientSheet) + 1, PeriodSheet, QStringLiteral("Период >"));
            Pager->setCurrentWidget(PeriodSheet);
        } else if (AllPeriod->isChecked() && at >= 0) {
            Pager->removeTab(at);
            Pager->setCurrentWidget(ParamSheet);
        }
    });
    for (int i = 0; i < 4; ++i) {
        connect(FastDay[std::size_t(i)], &ui::TLinkLabel::clicked, this, [this, i] {
            const QDate today = this->ctx().clock().now().date();
            (i < 2 ? BeginDate : EndDate)->setDate(i % 2 == 0 ? today.addDays(-1) : today);
        });
    }
    connect(AllFirms, &QCheckBox::toggled, this, [this](bool on) { Firm->setEnabled(!on); });
    connect(SelectAll, &QCheckBox::clicked, this, [this] {
        for (int r = 0; r < ClientGrid->rowCount(); ++r)
            ClientGrid->item(r, 1)->setCheckState(SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked);
    });
    connect(ClientSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString t = text.trimmed().isEmpty() ? QString() : text.toLower();
        for (int r = 0; r < ClientGrid->rowCount(); ++r)
            ClientGrid->setRowHidden(r, !t.isEmpty() && !ClientGrid->item(r, 2)->text().toLower().contains(t));
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(false); });
    connect(PrintOutBtn, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
}

void TDebtReportForm::LoadData()
{
    Firm->clear();
    if (!ctx().caches().Firms.loaded)
        LoadFirmList(ctx().db(), ctx().session(), false, ctx().caches());
    const OwnFirms& firms = ctx().caches().Firms;
    AddOwnFirms(firms, Firm);

    m_parties = m_reports.Parties();
    ClientGrid->setRowCount(int(m_parties.size()));
    for (int r = 0; r < m_parties.size(); ++r) {
        ClientGrid->setItem(r, 0, new QTableWidgetItem(QString::number(m_parties[r].id)));
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        ClientGrid->setItem(r, 1, box);
        ClientGrid->setItem(r, 2, new QTableWidgetItem(m_parties[r].name));
    }
}

void TDebtReportForm::SetPeriod(int p)
{
    QDate first, last;
    if (!FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last))
        return;
    BeginDate->setDate(first);
    EndDate->setDate(last);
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
    o.firmId = Firm->currentData().toInt();
    o.begin = BeginDate->date();
    o.end = EndDate->date();
    return o;
}

bool TDebtReportForm::OKBtnClick(bool print)
{
    QList<DebtParty> chosen;
    for (int r = 0; r < ClientGrid->rowCount(); ++r) {
        if (ClientGrid->item(r, 1)->checkState() == Qt::Checked)
            chosen << m_parties.value(r);
    }
    if (chosen.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), m_reports.side() == DebtSide::Debtor
                                                                       ? QStringLiteral("<b>Не указаны клиенты</b>, по которым необходимо сформировать отчет.")
                                                                       : QStringLiteral("<b>Не указаны исполнители</b>, по которым необходимо сформировать отчет."));
        return false;
    }
    return ui::RunGuarded([&] {
        ctx().CheckConnection();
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
    if (side == DebtSide::Debtor)
        return OpenChildWindow<TDebetReportForm>(host, {.name = QStringLiteral("DebetReportForm"), .command = command},
                                                 {.prepare = [](TDebetReportForm& w) { w.LoadData(); }});
    return OpenChildWindow<TCreditReportForm>(host, {.name = QStringLiteral("CreditReportForm"), .command = command},
                                              {.prepare = [](TCreditReportForm& w) { w.LoadData(); }});
}

}  // namespace kv
