#include "order/windows/DispCreditReportUnit.h"

#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/TextLimits.h"
#include "shell/windows/FirmBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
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

TDispCreditReportForm::TDispCreditReportForm(AppContext& ctx) : TChildForm(ctx), m_report(ctx)
{
    setWindowTitle(DispCreditReport::Caption());
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    root->addWidget(Pager, 1);

    FirmSheet = new QWidget;
    {
        auto* f = new QFormLayout(FirmSheet);
        Firm = new QComboBox(FirmSheet);
        Firm->setObjectName(QStringLiteral("Firm"));
        AllFirms = new QCheckBox(QStringLiteral("По всем фирмам"), FirmSheet);
        f->addRow(QStringLiteral("Организация:"), Firm);
        f->addRow(QString(), AllFirms);
    }
    Pager->addTab(FirmSheet, QStringLiteral("Фирма >"));

    DispSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(DispSheet);
        l->addWidget(new QLabel(QStringLiteral("Укажите диспетчеров:"), DispSheet));
        DispGrid = new QTableWidget(0, 3, DispSheet);
        DispGrid->setObjectName(QStringLiteral("DispGrid"));
        DispGrid->setColumnHidden(0, true);
        DispGrid->horizontalHeader()->hide();
        DispGrid->verticalHeader()->hide();
        DispGrid->verticalHeader()->setDefaultSectionSize(22);
        DispGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
        DispGrid->setColumnWidth(1, 40);
        DispGrid->horizontalHeader()->setStretchLastSection(true);
        DispGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->addWidget(DispGrid, 1);
        auto* row = new QHBoxLayout;
        SelectAll = new QCheckBox(QStringLiteral("Отметить всех"), DispSheet);
        DispSearch = new QLineEdit(DispSheet);
        DispSearch->setObjectName(QStringLiteral("DispSearch"));
        ui::LimitToFormat(DispSearch, 60);
        DispSearch->setPlaceholderText(QStringLiteral(" Найти"));
        DispSearch->installEventFilter(this);
        row->addWidget(SelectAll);
        row->addStretch();
        row->addWidget(DispSearch);
        l->addLayout(row);
    }
    Pager->addTab(DispSheet, QStringLiteral("Диспетчеры >"));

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
        c->addWidget(AllPeriod);
        c->addWidget(FinalOrder);
        c->addStretch();
        auto* data = new QGroupBox(QStringLiteral("Данные"), ParamSheet);
        auto* d = new QVBoxLayout(data);
        ShowZero = new QCheckBox(QStringLiteral("Показывать нулевые"), data);
        d->addWidget(ShowZero);
        d->addStretch();
        l->addWidget(conditions);
        l->addWidget(data);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));
    Pager->setCurrentWidget(FirmSheet);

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

    m_searchIdle = new QTimer(this);
    m_searchIdle->setSingleShot(true);
    m_searchIdle->setInterval(500);
    connect(m_searchIdle, &QTimer::timeout, this, [this] {
        // Back to idle: every row shown, the last ticked one in view.
        DispSearch->clear();
        for (int r = 0; r < DispGrid->rowCount(); ++r)
            DispGrid->setRowHidden(r, false);
        if (m_lastTicked >= 0 && m_lastTicked < DispGrid->rowCount())
            DispGrid->scrollToItem(DispGrid->item(m_lastTicked, 1), QAbstractItemView::PositionAtCenter);
    });

    connect(AllPeriod, &QCheckBox::toggled, this, [this] {
        const int at = Pager->indexOf(PeriodSheet);
        if (!AllPeriod->isChecked() && at < 0) {
            Pager->insertTab(Pager->indexOf(DispSheet) + 1, PeriodSheet, QStringLiteral("Период >"));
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
    connect(Firm, &QComboBox::activated, this, [this] { focusBuild(); });
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == FirmSheet)
            focusBuild();
    });
    connect(SelectAll, &QCheckBox::clicked, this, [this] {
        for (int r = 0; r < DispGrid->rowCount(); ++r)
            DispGrid->item(r, 1)->setCheckState(SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked);
    });
    connect(DispGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            m_lastTicked = item->row();
    });
    connect(DispSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString t = text.trimmed().isEmpty() ? QString() : text.toLower();
        for (int r = 0; r < DispGrid->rowCount(); ++r)
            DispGrid->setRowHidden(r, !t.isEmpty() && !DispGrid->item(r, 2)->text().toLower().contains(t));
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(false); });
    connect(PrintOutBtn, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CloseWindow(); });
}

void TDispCreditReportForm::focusBuild()
{
    QTimer::singleShot(1, this, [this] { OKBtn->setFocus(); });
}

void TDispCreditReportForm::LoadData()
{
    Firm->clear();
    if (!ctx().caches().Firms.loaded)
        LoadFirmList(ctx().db(), ctx().session(), false, ctx().caches());
    const OwnFirms& firms = ctx().caches().Firms;
    AddOwnFirms(firms, Firm);

    m_dispatchers = m_report.Dispatchers();
    const QSignalBlocker quiet(DispGrid);
    DispGrid->setRowCount(int(m_dispatchers.size()));
    for (int r = 0; r < m_dispatchers.size(); ++r) {
        DispGrid->setItem(r, 0, new QTableWidgetItem(QString::number(m_dispatchers[r].id)));
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        DispGrid->setItem(r, 1, box);
        DispGrid->setItem(r, 2, new QTableWidgetItem(m_dispatchers[r].name));
    }
    m_lastTicked = -1;
}

void TDispCreditReportForm::SetPeriod(int p)
{
    QDate first, last;
    if (!FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last))
        return;
    BeginDate->setDate(first);
    EndDate->setDate(last);
}

DispCreditOptions TDispCreditReportForm::Options() const
{
    DispCreditOptions o;
    o.allPeriod = AllPeriod->isChecked();
    o.finalOrder = FinalOrder->isChecked();
    o.showZero = ShowZero->isChecked();
    o.allFirms = AllFirms->isChecked();
    o.firmId = Firm->currentData().toInt();
    o.begin = BeginDate->date();
    o.end = EndDate->date();
    return o;
}

bool TDispCreditReportForm::OKBtnClick(bool print)
{
    QList<DispParty> chosen;
    for (int r = 0; r < DispGrid->rowCount(); ++r) {
        if (DispGrid->item(r, 1)->checkState() == Qt::Checked)
            chosen << m_dispatchers.value(r);
    }
    if (chosen.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Не указаны диспетчеры</b>, по которым необходимо сформировать отчет."));
        return false;
    }
    if (!AllPeriod->isChecked() && BeginDate->date() > EndDate->date()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                         QStringLiteral("<b>Начало периода</b> позже его окончания."));
        return false;
    }
    return ui::RunGuarded([&] {
        ctx().CheckConnection();
        const DispCreditOptions o = Options();
        const office::Workbook book = m_report.Workbook(m_report.Build(chosen, o));
        if (print)
            PrintDocument(ctx(), book, DispCreditReport::Caption(), 1);
        else
            ShowDocument(ctx(), book, DispCreditReport::Caption());
        ctx().SaveToLog(DispCreditReport::LogAction());
    });
}

bool TDispCreditReportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DispSearch) {
        if (event->type() == QEvent::FocusIn) {
            m_searchIdle->stop();
            DispSearch->clear();
        } else if (event->type() == QEvent::FocusOut) {
            m_searchIdle->start();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                DispSearch->clear();
                return true;
            }
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TDispCreditReportForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("debet_kredit.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

TDispCreditReportForm* TDispCreditReportForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TDispCreditReportForm>(host, {.name = QStringLiteral("DispCreditReportForm"), .command = command},
                                                  {.prepare = [](TDispCreditReportForm& w) { w.LoadData(); }});
}

}  // namespace kv
