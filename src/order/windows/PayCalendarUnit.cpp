/*
 * Marks the days with payments due in a month calendar, one tab for clients and one for
 * performers. A change of month or tab runs LoadData, which asks m_calendar for the days up to the
 * last visible cell and formats them from m_days. "Показать" turns the chosen day into a condition
 * for ShowInJournal, may also open the invoices, and closes the window. Open makes the first load
 * itself, because the signals are connected only after the controls have their starting values.
 */
#include "order/windows/PayCalendarUnit.h"

#include "shell/windows/OrderDocumentOpeners.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace kv {

TPayCalendarForm::TPayCalendarForm(AppContext& ctx) : TChildForm(ctx), m_calendar(ctx)
{
    setWindowTitle(QStringLiteral("Платежный календарь"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    CLT_Sheet = new QWidget;
    WRK_Sheet = new QWidget;
    Pager->addTab(CLT_Sheet, QStringLiteral("по Клиентам"));
    Pager->addTab(WRK_Sheet, QStringLiteral("по Исполнителям"));
    Pager->setDocumentMode(true);
    root->addWidget(Pager);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("на дату:"), this), 0, Qt::AlignTop);
    EndDate = new QCalendarWidget(this);
    EndDate->setGridVisible(true);
    EndDate->setFirstDayOfWeek(Qt::Monday);
    EndDate->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    EndDate->setSelectedDate(ctx.clock().now().date());
    dateRow->addWidget(EndDate, 1);
    root->addLayout(dateRow, 1);
    PlusBefore = new QCheckBox(QStringLiteral("Плюс все до этого"), this);
    PlusBefore->setChecked(true);
    root->addWidget(PlusBefore);
    OpenPDLog = new QCheckBox(QStringLiteral("Открыть счета к оплате"), this);
    OpenPDLog->setChecked(true);
    OpenPDLog->hide();
    root->addWidget(OpenPDLog);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Показать"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    // Emitted for a new month or year, not for a click on another day of the same month, so
    // choosing a day there costs no reload.
    connect(EndDate, &QCalendarWidget::currentPageChanged, this, ui::Guard([this] { LoadData(); }));
    connect(Pager, &QTabWidget::currentChanged, this, [this] {
        showOpenPDLog();
        ui::RunGuarded([this] { LoadData(); });
    });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

void TPayCalendarForm::showOpenPDLog()
{
    // Depends on the current tab and on an opener found through the host, so it is repeated on
    // every tab change.
    OpenPDLog->setVisible(Performers() && bool(FindOrderDocumentOpeners(host()).invoicesToPay));
}

bool TPayCalendarForm::Performers() const
{
    return Pager->currentWidget() == WRK_Sheet;
}

QDate TPayCalendarForm::FirstShownDate() const
{
    const QDate first(EndDate->yearShown(), EndDate->monthShown(), 1);
    // Days to step back from the 1st to the start of its week; the 7 keeps the remainder from
    // going negative. With Monday first, 1 May 2024 is a Wednesday: 3 - 1 gives 2, and the first
    // cell is 29 April.
    int before = (first.dayOfWeek() - int(EndDate->firstDayOfWeek()) + 7) % 7;
    // A month that begins on the first day of the week shows the week before.
    if (before == 0)
        before = 7;
    return first.addDays(-before);
}

QDate TPayCalendarForm::LastShownDate() const
{
    // Six rows of seven days including the first: from 29 April 2024 the last cell is 9 June.
    return FirstShownDate().addDays(6 * 7 - 1);
}

QString TPayCalendarForm::DayHint(const QDate& date) const
{
    // A date without an entry yields a default PayCalendarDay; value() adds nothing to the map.
    return PayCalendar::Hint(m_days.value(date), ctx().caches().Currency);
}

void TPayCalendarForm::LoadData()
{
    ctx().CheckConnection();
    // The widget keeps a format per date until it is replaced. The old days are reset while m_days
    // still lists them, or their marks would stay.
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it)
        EndDate->setDateTextFormat(it.key(), QTextCharFormat());
    // Must be assigned before the loop, as DayHint looks each date up in m_days.
    m_days = m_calendar.Load(Performers(), LastShownDate());
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
        QTextCharFormat f;
        f.setBackground(QColor(255, 235, 90));
        f.setFontWeight(QFont::Bold);
        f.setToolTip(DayHint(it.key()));
        EndDate->setDateTextFormat(it.key(), f);
    }
}

void TPayCalendarForm::OKBtnClick()
{
    ctx().CheckConnection();
    const SqlCondition c = m_calendar.JournalCondition(Performers(), EndDate->selectedDate(), PlusBefore->isChecked(), LastShownDate());
    if (ShowInJournal)
        ShowInJournal(c);
    // A hidden box counts as off here, although it is ticked from the start.
    const bool invoices = OpenPDLog->isVisibleTo(this) && OpenPDLog->isChecked();
    if (const std::function<void()> open = FindOrderDocumentOpeners(host()).invoicesToPay; invoices && open)
        open();
    CloseWindow();
}

TPayCalendarForm* TPayCalendarForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TPayCalendarForm>(host, {.name = QStringLiteral("PayCalendarForm"), .command = command},
                                             {.prepare = [](TPayCalendarForm& w) {
                                                 w.showOpenPDLog();
                                                 w.LoadData();
                                             }});
}

}  // namespace kv
