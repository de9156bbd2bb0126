/*
 * Runs the dispatchers' report: the user ticks names, sets a firm, a period and conditions, and
 * OKBtnClick checks the input, builds the workbook and shows or prints it. LoadData fills the grid
 * and m_dispatchers in the same order, since ticked rows are turned into dispatchers by index. The
 * name search resets itself: an event filter on the box starts and stops m_searchIdle, and when
 * the timer runs out all rows return and the row changed last is scrolled into view. Choosing a
 * firm or returning to the firm page moves the focus to the build button.
 */
#include "order/windows/DispCreditReportUnit.h"

#include "order/windows/DebtReportPages.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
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

    AddFirmPage(*this);
    Firm->setObjectName(QStringLiteral("Firm"));

    const TickPage dispatchers = MakeTickPage(*this, QStringLiteral("Укажите диспетчеров:"));
    DispSheet = dispatchers.sheet;
    DispGrid = dispatchers.Grid;
    DispGrid->setObjectName(QStringLiteral("DispGrid"));
    DispGrid->verticalHeader()->setDefaultSectionSize(22);
    DispSearch = dispatchers.Search;
    DispSearch->setObjectName(QStringLiteral("DispSearch"));
    // Sends the box's focus and key events through eventFilter, which uses m_searchIdle, so the
    // timer must exist before the box can get the focus.
    DispSearch->installEventFilter(this);
    Pager->addTab(DispSheet, QStringLiteral("Диспетчеры >"));

    MakeChoosePeriodPage(*this, *this, [this](int code) { SetPeriod(code); });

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
    // Done before currentChanged is connected below, so opening the window does not trigger
    // focusBuild.
    Pager->setCurrentWidget(FirmSheet);

    AddBuildButtons(*this, this, root);

    const QDate today = ctx.clock().now().date();
    BeginDate->setDate(today);
    EndDate->setDate(today);

    m_searchIdle = new QTimer(this);
    // Fires once, half a second after the search box loses the focus. Coming back sooner stops it,
    // so a short visit elsewhere does not make the grid jump.
    m_searchIdle->setSingleShot(true);
    m_searchIdle->setInterval(500);
    connect(m_searchIdle, &QTimer::timeout, this, ui::Guard([this] {
        // Back to idle: every row shown, the last ticked one in view.
        DispSearch->clear();
        // clear() sends textChanged only if the box held text; the loop shows the rows without
        // relying on that.
        for (int r = 0; r < DispGrid->rowCount(); ++r)
            DispGrid->setRowHidden(r, false);
        // -1 means no tick has changed since loading. The upper check matters if the grid now has
        // fewer rows than when the number was stored.
        if (m_lastTicked >= 0 && m_lastTicked < DispGrid->rowCount())
            DispGrid->scrollToItem(DispGrid->item(m_lastTicked, 1), QAbstractItemView::PositionAtCenter);
    }));

    // toggled also fires when code changes the tick, so the period page follows it in either case.
    connect(AllPeriod, &QCheckBox::toggled, this,
            [this] { FollowAllPeriod(*this, DispSheet); });
    // activated fires only on the user's choice, also when the same firm is picked again, so
    // filling the list in LoadData does not move the focus.
    connect(Firm, &QComboBox::activated, this, ui::Guard([this] { focusBuild(); }));
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        if (Pager->currentWidget() == FirmSheet)
            focusBuild();
    });
    // Fires for a cleared tick as well as a set one, so m_lastTicked is the row whose box changed
    // last. "Отметить всех" goes from top to bottom and leaves the lowest row it changed.
    connect(DispGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            m_lastTicked = item->row();
    });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(PrintOutBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

void TDispCreditReportForm::focusBuild()
{
    // The short delay lets the current click or tab change finish first; a direct setFocus could
    // be undone when that event then gives the focus to its own widget.
    QTimer::singleShot(1, this, ui::Guard([this] { OKBtn->setFocus(); }));
}

void TDispCreditReportForm::LoadData()
{
    FillOwnFirms(ctx(), Firm);
    m_dispatchers = m_report.Dispatchers();
    // Putting items into the grid sends itemChanged, which would record rows as if the user had
    // ticked them. Only the grid's own signals are held back; its model still updates the view.
    // The blocker lasts until the method returns.
    const QSignalBlocker quiet(DispGrid);
    FillTickGrid(DispGrid, m_dispatchers);
    // A row number from the earlier list could point at another dispatcher after a reload.
    m_lastTicked = -1;
}

void TDispCreditReportForm::SetPeriod(int p)
{
    SetPeriodDates(*this, p, ctx());
}

DispCreditOptions TDispCreditReportForm::Options() const
{
    DispCreditOptions o;
    o.allPeriod = AllPeriod->isChecked();
    o.finalOrder = FinalOrder->isChecked();
    o.showZero = ShowZero->isChecked();
    o.allFirms = AllFirms->isChecked();
    // With no firm selected toInt gives 0. The firm and the dates are always copied, so allFirms
    // and allPeriod tell whether they count.
    o.firmId = Firm->currentData().toInt();
    o.begin = BeginDate->date();
    o.end = EndDate->date();
    return o;
}

bool TDispCreditReportForm::OKBtnClick(bool print)
{
    QList<DispParty> chosen;
    // The row number is the index in m_dispatchers, which holds only while the grid keeps the
    // order LoadData gave it.
    for (int r : TickedRows(DispGrid))
        chosen << m_dispatchers.value(r);
    if (chosen.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Не указаны диспетчеры</b>, по которым необходимо сформировать отчет."));
        return false;
    }
    // The dates are compared only when a period is in use. Equal dates pass and mean a single day;
    // a start on the 5th with an end on the 4th is refused and the window stays open.
    if (!AllPeriod->isChecked() && BeginDate->date() > EndDate->date()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                         QStringLiteral("<b>Начало периода</b> позже его окончания."));
        return false;
    }
    // Both refusals above return false before the connection is checked. In here the log entry is
    // written last, so an exception while building or printing skips it.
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
            // Returning to the box cancels a pending reset and starts a new search; clearing the
            // text shows all rows again through textChanged.
            m_searchIdle->stop();
            DispSearch->clear();
        } else if (event->type() == QEvent::FocusOut) {
            m_searchIdle->start();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Ctrl+Backspace empties the whole box. Returning true keeps the key from the line
            // edit, which would otherwise apply its own deletion; all other events go on to the
            // base class and the box as usual.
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
        // F1 ends here and is not passed on; other keys keep the base window's handling.
        return;
    }
    TChildForm::keyPressEvent(e);
}

TDispCreditReportForm* TDispCreditReportForm::Open(TChildWindowHost& host, QAction* command)
{
    // The lists are loaded in the prepare step, not in the constructor, so a window created
    // directly has an empty grid until LoadData is called.
    return OpenChildWindow<TDispCreditReportForm>(host, {.name = QStringLiteral("DispCreditReportForm"), .command = command},
                                                  {.prepare = [](TDispCreditReportForm& w) { w.LoadData(); }});
}

}  // namespace kv
