/*
 * Shows reminder alerts one at a time in a small frameless window at the bottom right of the
 * primary screen. The alerts are kept in m_alerts and m_current points at the one on view; adding,
 * stepping and removing change these two and then call showCurrent() to redraw. startShowing()
 * places the window, fades it in and starts the timer that hides it. The window does not change
 * reminders itself: its menu emits requests to postpone or delete. However it is hidden,
 * hideEvent() stops the timer and the fade.
 */
#include "crm/windows/ReminderAlertUnit.h"

#include "shell/HtmlText.h"
#include "ui/RibbonIcons.h"
#include "ui/ErrorReport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The icon of an alert: due (0), late or missed (1), in advance (2).
QPixmap alertIcon(int index)
{
    // The index is clamped to the table, so 7 gives the last colour and -1 the first.
    const QColor colours[] = {QColor(0x2B, 0x79, 0xC2), QColor(0xC2, 0x3B, 0x3B), QColor(0x3B, 0x9C, 0x4A)};
    return ui::IconPixmap(QStringLiteral("calendar"), colours[qBound(0, index, 2)], 32);
}

}  // namespace

// Builds the window once, hidden and without alerts. m_autoHide starts from the settings but is a
// separate switch that setAutoHide() can change later.
TReminderAlertWindow::TReminderAlertWindow(const ReminderLanguage& lang, const ReminderSettings& settings,
                                           QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      m_lang(lang),
      m_settings(settings),
      m_autoHide(settings.AlertAutoHide)
{
    setObjectName(QStringLiteral("AlertWnd"));
    // An alert may appear while the user is typing elsewhere, so showing it must not take the
    // keyboard focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Центр напоминаний"));
    auto button = [this](const char* name, const QString& glyph, const QString& hintKey) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        // With the glyphs switched off a button has no text, only its hint.
        b->setText(m_settings.AlertGryphButtons ? glyph : QString());
        b->setToolTip(m_lang.text(hintKey));
        return b;
    };
    PrevBtn = button("PrevBtn", QStringLiteral("◀"), QStringLiteral("AlertPrevBtn"));
    NextBtn = button("NextBtn", QStringLiteral("▶"), QStringLiteral("AlertNextBtn"));
    PopupBtn = button("PopupBtn", QStringLiteral("☰"), QStringLiteral("AlertPopupBtn"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("✕"), QStringLiteral("AlertDeleteBtn"));
    CloseBtn = button("CloseBtn", QStringLiteral("—"), QStringLiteral("AlertCloseBtn"));
    NavLabel = new QLabel(this);
    NavLabel->setObjectName(QStringLiteral("NavLabel"));
    Icon = new QLabel(this);
    Icon->setFixedSize(32, 32);
    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setTextFormat(Qt::RichText);
    Message->setWordWrap(true);
    Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 4, 6, 6);
    auto* bar = new QHBoxLayout;
    bar->addWidget(PrevBtn);
    bar->addWidget(NavLabel);
    bar->addWidget(NextBtn);
    bar->addStretch(1);
    bar->addWidget(PopupBtn);
    bar->addWidget(DeleteBtn);
    bar->addWidget(CloseBtn);
    col->addLayout(bar);
    auto* body = new QHBoxLayout;
    body->addWidget(Icon, 0, Qt::AlignTop);
    body->addWidget(Message, 1);
    col->addLayout(body, 1);
    setFrameStyle();

    Menu = new QMenu(this);
    Menu->setObjectName(QStringLiteral("AlertMenu"));
    QMenu* after = Menu->addMenu(m_lang.text(QStringLiteral("RemAfterBtn")));
    after->setObjectName(QStringLiteral("RemAfterBtn"));
    const struct {
        const char* key;
        Postponement p;
    } entries[] = {{"Aft1Min", Postponement::Min1},   {"Aft3Min", Postponement::Min3},
                   {"Aft5Min", Postponement::Min5},   {"Aft10Min", Postponement::Min10},
                   {"Aft15Min", Postponement::Min15}, {"Aft30Min", Postponement::Min30},
                   {"Aft1H", Postponement::Hour1}};
    auto entry = [this](QMenu* menu, const char* key, Postponement p) {
        QAction* a = menu->addAction(m_lang.text(QString::fromLatin1(key)));
        a->setObjectName(QString::fromLatin1(key));
        // The alert is looked up when the entry is chosen, not when the menu is built, so the one
        // menu serves whichever alert is on view. With none, nothing is emitted.
        connect(a, &QAction::triggered, this, ui::Guard([this, p] {
            if (const ReminderAlert* shown = Current())
                Q_EMIT postponeRequested(p, *shown);
        }));
    };
    for (const auto& e : entries)
        entry(after, e.key, e.p);
    entry(Menu, "RemTmrwBtn", Postponement::Tomorrow);
    entry(Menu, "RemAftTmrwBtn", Postponement::DayAfterTomorrow);
    Menu->addSeparator();
    QAction* del = Menu->addAction(m_lang.text(QStringLiteral("DelRemBtn")));
    del->setObjectName(QStringLiteral("DelRemBtn"));
    // This asks for the reminder itself to be deleted, whereas DeleteBtn only takes the alert out
    // of this window.
    connect(del, &QAction::triggered, this, ui::Guard([this] {
        if (const ReminderAlert* shown = Current())
            Q_EMIT deleteRequested(*shown);
    }));

    connect(PrevBtn, &QToolButton::clicked, this, ui::Guard([this] { Step(-1); }));
    connect(NextBtn, &QToolButton::clicked, this, ui::Guard([this] { Step(1); }));
    connect(DeleteBtn, &QToolButton::clicked, this, ui::Guard(this, &TReminderAlertWindow::RemoveCurrent));
    // Closing only hides the window; the alerts stay for ShowAlerts() unless AlertAutoDelete
    // clears them in hideEvent().
    connect(CloseBtn, &QToolButton::clicked, this, &QWidget::hide);
    connect(PopupBtn, &QToolButton::clicked, this, ui::Guard([this] {
        if (Current())
            Menu->popup(PopupBtn->mapToGlobal(QPoint(0, PopupBtn->height())));
    }));

    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, ui::Guard([this] {
        if (m_autoHide)
            hide();
    }));
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    resize(300, 120);
}

void TReminderAlertWindow::setFrameStyle()
{
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#AlertWnd { border: 1px solid palette(highlight); }"));
}

// The result points into m_alerts, so it must not be kept across a change of the list. It is null
// when m_current is -1 or past the end.
const ReminderAlert* TReminderAlertWindow::Current() const
{
    return m_current >= 0 && m_current < m_alerts.size() ? &m_alerts[m_current] : nullptr;
}

// The newest alert comes on view at once, even if the user was reading an earlier one; that one
// stays reachable with the back button.
void TReminderAlertWindow::AddAlert(const ReminderAlert& alert)
{
    m_alerts.append(alert);
    m_current = int(m_alerts.size()) - 1;
    showCurrent();
    startShowing();
}

void TReminderAlertWindow::ShowAlerts()
{
    if (m_alerts.isEmpty())
        return;
    showCurrent();
    startShowing();
}

// Stops at both ends instead of wrapping round: with three alerts and the last on view, a step of
// 1 gives index 3, which is clamped back to 2.
void TReminderAlertWindow::Step(int delta)
{
    if (m_alerts.isEmpty())
        return;
    m_current = qBound(0, m_current + delta, int(m_alerts.size()) - 1);
    showCurrent();
}

void TReminderAlertWindow::RemoveCurrent()
{
    if (!Current())
        return;
    m_alerts.removeAt(m_current);
    // The next alert moves into the freed place, so the index usually stays. Of three alerts,
    // removing index 1 shows the former third; removing index 2 falls back to 1. Removing the only
    // one gives -1.
    m_current = qMin(m_current, int(m_alerts.size()) - 1);
    if (m_alerts.isEmpty()) {
        hide();
        return;
    }
    showCurrent();
}

// Switching it off also stops a countdown already running. Switching it on starts none; the next
// startShowing() does.
void TReminderAlertWindow::setAutoHide(bool on)
{
    m_autoHide = on;
    if (!on)
        m_hideTimer->stop();
}

bool TReminderAlertWindow::fading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

// Matters only when the settings tie the alert to its sound. A window still fading in is left on
// screen with automatic hiding switched off; one fully shown is hidden at once.
void TReminderAlertWindow::SoundEnded()
{
    if (!m_settings.KeepAlertWhileSound || !isVisible())
        return;
    if (fading())
        setAutoHide(false);
    else
        hide();
}

// Redraws everything that depends on m_current or the number of alerts, so it must follow each
// change of either. Index 1 of three reads "2 из 3". Without an alert the text and icon are blank
// and both arrows are disabled.
void TReminderAlertWindow::showCurrent()
{
    const ReminderAlert* shown = Current();
    NavLabel->setText(shown ? QStringLiteral("%1 из %2").arg(m_current + 1).arg(m_alerts.size()) : QString());
    PrevBtn->setEnabled(m_current > 0);
    NextBtn->setEnabled(m_current + 1 < m_alerts.size());
    Message->setText(shown ? ToRichText(shown->Html) : QString());
    Icon->setPixmap(shown ? alertIcon(shown->Icon) : QPixmap());
    if (m_settings.AlertAutoSize)
        adjustSize();
    // A long text or a larger font grows the window to the wrapped message.
    if (layout()->hasHeightForWidth()) {
        const int need = layout()->totalHeightForWidth(width());
        if (need > height())
            resize(width(), need);
    }
}

// Uses the area left free by the taskbar. For an area of 1920 by 1040 at the origin, right() is
// 1919 and bottom() 1039, so a window of 300 by 120 goes to 1589, 849.
void TReminderAlertWindow::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = this->size().expandedTo(minimumSizeHint());
    resize(size);
    move(area.right() - size.width() - 30, area.bottom() - size.height() - 70);
}

// Callers run showCurrent() first, because the place depends on the size that the message gives
// the window. A window already visible does not fade again; it is raised and its time starts over.
void TReminderAlertWindow::startShowing()
{
    placeOnScreen();
    if (!isVisible()) {
        // Fades in from nothing to the end opacity, in steps of 2.
        const double end = m_settings.AlertAlphaEnd / 255.0;
        m_fade->stop();
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(end);
        // Ten milliseconds for each step: an end value of 200 makes 100 steps, one second, up to
        // an opacity of about 0.78. The minimum of one step keeps the duration above zero for end
        // values 0 and 1.
        m_fade->setDuration(qMax(1, m_settings.AlertAlphaEnd / 2) * 10);
        // Set before show(), or the window could flash at its former opacity before the fade
        // begins.
        setWindowOpacity(0.0);
        show();
        m_fade->start();
    }
    raise();
    // Starting a running timer restarts it, so each new alert gets the full display time. The fade
    // counts as part of that time.
    if (m_autoHide)
        m_hideTimer->start(m_settings.DisplayTime);
}

// The close button, the timer, the end of the sound and the removal of the last alert all end
// here, so the clean-up is done in one place.
void TReminderAlertWindow::hideEvent(QHideEvent* e)
{
    m_hideTimer->stop();
    m_fade->stop();
    // Automatic deletion: the alerts shown go with the window.
    if (m_settings.AlertAutoDelete) {
        m_alerts.clear();
        m_current = -1;
    }
    QWidget::hideEvent(e);
}

}  // namespace kv
