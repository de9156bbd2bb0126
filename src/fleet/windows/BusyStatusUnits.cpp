/*
 * Two windows that set a driver's status, busy or free, with a comment: one for a single day with
 * a percentage, one for a period without it. The builders at the top make the parts both share,
 * and each constructor connects them. Open then puts the driver's key and the starting values into
 * the finished window, and OKBtnClick passes what the fields hold to BusyCalendar. A refusal is
 * shown and leaves the window open with its input; success closes it.
 */
#include "fleet/windows/BusyStatusUnits.h"

#include "fleet/BusyStatus.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace kv {

namespace {

// Counted as QString counts, in UTF-16 units, so a character outside the basic plane, such as an
// emoji, takes two.
constexpr int kHintLength = 255;

// "Занят" and "Свободен" as one choice: a click ticks the clicked box, a
// click on the ticked one leaves it ticked.
QGroupBox* statusBox(QWidget* parent, QCheckBox** busy, QCheckBox** free)
{
    auto* box = new QGroupBox(QStringLiteral("Статус"), parent);
    auto* row = new QHBoxLayout(box);
    *busy = new QCheckBox(QStringLiteral("Занят"), box);
    (*busy)->setObjectName(QStringLiteral("BusyStat"));
    *free = new QCheckBox(QStringLiteral("Свободен"), box);
    (*free)->setObjectName(QStringLiteral("FreeStat"));
    auto* group = new QButtonGroup(box);
    // The group unticks one box when the other is ticked. Open can therefore tick either box
    // alone, and OKBtnClick needs to read just BusyStat: unticked means free.
    group->setExclusive(true);
    group->addButton(*busy);
    group->addButton(*free);
    (*busy)->setChecked(true);
    row->addWidget(*busy);
    row->addWidget(*free);
    row->addStretch(1);
    return box;
}

QPlainTextEdit* memo(QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QStringLiteral("Memo"));
    // The limit is applied after each change, so it covers typing, pasting and the text set by
    // Open.
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] {
        const QString t = m->toPlainText();
        if (t.size() > kHintLength) {
            // Setting the text sends textChanged again, but by then the length is 255 and the
            // second pass does nothing. A pasted text of 300 keeps its first 255. Typing in the
            // middle of a full comment pushes out its end, and the cursor moves there because
            // setPlainText resets it.
            m->setPlainText(t.left(kHintLength));
            m->moveCursor(QTextCursor::End);
        }
    });
    return m;
}

QHBoxLayout* buttons(QWidget* parent, QPushButton** ok, QPushButton** cancel)
{
    // The row has no parent yet; the caller's addLayout takes it over. The buttons get the window
    // as parent directly and are connected by the caller.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *ok = new QPushButton(QStringLiteral("Задать"), parent);
    (*ok)->setObjectName(QStringLiteral("OKBtn"));
    *cancel = new QPushButton(QStringLiteral("Отмена"), parent);
    (*cancel)->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

QDateEdit* calendar(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

}  // namespace

// ---- One day -------------------------------------------------------------------------------

TWorkerBusyInfoForm::TWorkerBusyInfoForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Задать статус"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(statusBox(this, &BusyStat, &FreeStat));
    auto* dateBox = new QGroupBox(QStringLiteral("Дата"), this);
    auto* dateRow = new QHBoxLayout(dateBox);
    BusyDate = calendar(dateBox, "BusyDate");
    // A starting value, which Open replaces with the date it is given.
    BusyDate->setDate(ctx.clock().today());
    dateRow->addWidget(BusyDate);
    dateRow->addStretch(1);
    col->addWidget(dateBox);
    col->addWidget(new QLabel(QStringLiteral("Индикация занятости:"), this));
    auto* scale = new QHBoxLayout;
    TrackBar = new QSlider(Qt::Horizontal, this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    // One step of the slider is 5 percent, so 0 to 20 covers 0 to 100 percent, and a page step of
    // 5 moves by 25 percent.
    TrackBar->setRange(0, 20);
    TrackBar->setPageStep(5);
    // The slider is set before valueChanged is connected, so the two labels below are given their
    // texts for 100 percent by hand. A different starting position needs both texts changed as
    // well.
    TrackBar->setValue(20);
    PerValue = new QLabel(QStringLiteral("100 %"), this);
    PerValue->setObjectName(QStringLiteral("PerValue"));
    TimeValue = new QLabel(BusyTimeText(100), this);
    TimeValue->setObjectName(QStringLiteral("TimeValue"));
    scale->addWidget(TrackBar, 1);
    scale->addWidget(PerValue);
    col->addLayout(scale);
    col->addWidget(TimeValue);
    col->addWidget(new QLabel(QStringLiteral("Комментарий:"), this));
    Memo = memo(this);
    col->addWidget(Memo, 1);
    col->addLayout(buttons(this, &OKBtn, &CancelBtn));
    // Position 13 shows as "65 %", and the time text is worked out from the same 65.
    connect(TrackBar, &QSlider::valueChanged, this, [this](int position) {
        PerValue->setText(QString::number(position * 5) + QStringLiteral(" %"));
        TimeValue->setText(BusyTimeText(position * 5));
    });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {360, 330});
    ui::KeepFrameAround(this);
}

TWorkerBusyInfoForm* TWorkerBusyInfoForm::Open(TChildWindowHost& host, int driverId, const QString& driverName,
                                               const QDate& date, bool busy, int percent, const QString& hint)
{
    const QString caption = QStringLiteral("Задать статус (") + driverName + u')';
    // The window is built by its constructor first; prepare then overwrites the defaults. It
    // borrows the arguments by reference and so has to run before Open returns.
    return OpenChildWindow<TWorkerBusyInfoForm>(host, {.name = QStringLiteral("WorkerBusyInfoForm")},
                                                {.prepare =
                                                     [&](TWorkerBusyInfoForm& w) {
                                                         w.setWindowTitle(caption);
                                                         w.Driver_ID = driverId;
                                                         (busy ? w.BusyStat : w.FreeStat)->setChecked(true);
                                                         w.BusyDate->setDate(date);
                                                         // Percent becomes a slider position by whole
                                                         // division: 65 on the scale gives 13, and OKBtnClick
                                                         // turns 13 back into 65. Where the position changes,
                                                         // valueChanged brings both labels up to date; at 20
                                                         // they already show 100 percent.
                                                         w.TrackBar->setValue(BusyPercentOnScale(percent) / 5);
                                                         // A hint longer than the limit is cut to 255 by the
                                                         // handler set in memo.
                                                         w.Memo->setPlainText(hint);
                                                     },
                                                 .load = [](TWorkerBusyInfoForm& w) { w.OKBtn->setFocus(); }});
}

void TWorkerBusyInfoForm::OKBtnClick()
{
    // The slider's value is sent for a free day too, since the percentage is read whatever box is
    // ticked.
    const Refusal r = BusyCalendar(ctx()).SetDay(Driver_ID, BusyDate->date(), BusyStat->isChecked(), TrackBar->value() * 5,
                                                 Memo->toPlainText());
    if (r) {
        // The window stays open after a refusal, so the user can correct the input and try again.
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

void TWorkerBusyInfoForm::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the window without storing anything. Both keys end here and don't reach the
    // base form.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zanyatost.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

// ---- A period --------------------------------------------------------------------------------

TSetLongStatusForm::TSetLongStatusForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Задать статус на период"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(statusBox(this, &BusyStat, &FreeStat));
    auto* period = new QGroupBox(QStringLiteral("Период"), this);
    auto* form = new QFormLayout(period);
    BeginDate = calendar(period, "BeginDate");
    EndDate = calendar(period, "EndDate");
    // Both ends start on the same day, so an untouched period is one day long, the last day being
    // included.
    BeginDate->setDate(ctx.clock().today());
    EndDate->setDate(ctx.clock().today());
    form->addRow(QStringLiteral("начиная с"), BeginDate);
    form->addRow(QStringLiteral("включительно по"), EndDate);
    col->addWidget(period);
    col->addWidget(new QLabel(QStringLiteral("Комментарий:"), this));
    Memo = memo(this);
    col->addWidget(Memo, 1);
    col->addLayout(buttons(this, &OKBtn, &CancelBtn));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {360, 300});
    ui::KeepFrameAround(this);
}

TSetLongStatusForm* TSetLongStatusForm::Open(TChildWindowHost& host, int driverId, const QString& driverName,
                                             const QDate& today)
{
    const QString caption = QStringLiteral("Задать статус на период (") + driverName + u')';
    // prepare sets the caption, the driver and both dates on the finished window. The status keeps
    // the "Занят" tick from statusBox, as no current status is passed in.
    return OpenChildWindow<TSetLongStatusForm>(host, {.name = QStringLiteral("SetLongStatusForm")},
                                               {.prepare =
                                                    [&](TSetLongStatusForm& w) {
                                                        w.setWindowTitle(caption);
                                                        w.Driver_ID = driverId;
                                                        w.BeginDate->setDate(today);
                                                        w.EndDate->setDate(today);
                                                    },
                                                .load = [](TSetLongStatusForm& w) { w.OKBtn->setFocus(); }});
}

void TSetLongStatusForm::OKBtnClick()
{
    // The two dates go on as entered, with no comparison here; whether the period is accepted is
    // decided by the refusal that comes back.
    const Refusal r = BusyCalendar(ctx()).SetPeriod(Driver_ID, BeginDate->date(), EndDate->date(), BusyStat->isChecked(),
                                                    Memo->toPlainText());
    if (r) {
        ShowInformation(r.title, r.html);
        return;
    }
    CloseWindow();
}

void TSetLongStatusForm::keyPressEvent(QKeyEvent* e)
{
    // The same two keys as in the window for one day, leading to the same help page.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zanyatost.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
