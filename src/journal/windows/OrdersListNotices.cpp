// The notice panels over the orders journal's grid: the news strip and the
// corner notices (a document being made, an update being fetched, a new
// version, new mission events, an incoming call), their places and clicks.
#include "journal/windows/OrdersListUnit.h"

#include "journal/windows/JournalGrid.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/Ribbon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// A corner notice: 211 x 65, its own background.
QWidget* notice(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedSize(211, 65);
    w->setAutoFillBackground(true);
    // Hidden before a filter is installed on it, so making the panel does not set off
    // ArrangeNotices. The explicit hide() also keeps Qt from showing the panel together with its
    // parent when another notice brings the corner up.
    w->hide();
    return w;
}

// Calling start() on a running timer begins the interval anew, so a notice repeated in time gets
// its full span again. The panel is the receiver of the connection, so the connection ends with
// the panel.
QTimer* hidingTimer(QObject* parent, int ms, QWidget* panel)
{
    auto* t = new QTimer(parent);
    t->setInterval(ms);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, panel, &QWidget::hide);
    return t;
}

// A QLabel has no signal for a plain click. The caller therefore gives the label an object name
// and installs the form as its event filter; eventFilter tells the labels apart by that name.
QLabel* closeLabel(QWidget* parent, const QString& hint)
{
    auto* x = new QLabel(QStringLiteral("x"), parent);
    x->setToolTip(hint);
    x->setCursor(Qt::PointingHandCursor);
    return x;
}

}  // namespace

// Runs after buildGrid, so the panels are later siblings of the grid and Qt stacks them above it,
// and before the constructor makes the form's layout, which places NewsPanel and m_corner. Some
// object names set here are working keys: eventFilter and ApplyColorScheme look widgets up by
// them, so a renamed widget stops reacting without any error.
void TOrdersListForm::buildNotices()
{
    // The news strip at the bottom.
    NewsPanel = new QWidget(this);
    NewsPanel->setObjectName(QStringLiteral("NewsPanel"));
    NewsPanel->setFixedHeight(65);
    NewsPanel->setAutoFillBackground(true);
    NewsPanel->hide();
    auto* newsRow = new QHBoxLayout(NewsPanel);
    News = new ui::THtmlLabel(NewsPanel);
    News->setObjectName(QStringLiteral("News"));
    News->setWordWrap(true);
    News->setOpenExternalLinks(false);
    // The news comes from outside: only its web links open.
    connect(News, &QLabel::linkActivated, this, ui::Guard([this](const QString& link) {
        // A link without a scheme, such as "page.html", gives an empty string here and is dropped
        // along with file: and the rest.
        const QString scheme = QUrl(link).scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            this->ctx().opener().open(link);
    }));
    QLabel* hideNews = closeLabel(NewsPanel, QStringLiteral("Скрыть новость"));
    hideNews->setObjectName(QStringLiteral("HideNewsBtn"));
    hideNews->installEventFilter(this);
    newsRow->addWidget(News, 1);
    newsRow->addWidget(hideNews, 0, Qt::AlignTop);
    NewsShowTime = hidingTimer(this, 60000, NewsPanel);

    // The corner notices share one place; the one shown last is on top.
    m_corner = new QWidget(this);
    m_corner->setObjectName(QStringLiteral("NoticeCorner"));
    auto* corner = new QGridLayout(m_corner);
    corner->setSpacing(0);

    ProgressBarPanelWidget = notice(m_corner, "ProgressBarPanel");
    auto* pb = new QVBoxLayout(ProgressBarPanelWidget);
    PBLabelWidget = new QLabel(QStringLiteral("Идет формирование:"), ProgressBarPanelWidget);
    PBLabelWidget->setObjectName(QStringLiteral("PBLabel"));
    PBWidget = new QProgressBar(ProgressBarPanelWidget);
    PBWidget->setObjectName(QStringLiteral("PB"));
    PBWidget->setTextVisible(false);
    pb->addWidget(PBLabelWidget);
    pb->addWidget(PBWidget);

    UpdatePanel = notice(m_corner, "UpdatePanel");
    auto* up = new QVBoxLayout(UpdatePanel);
    up->addWidget(new QLabel(QStringLiteral("Загрузка обновления:"), UpdatePanel));
    UpdateProgressBar = new QProgressBar(UpdatePanel);
    UpdateProgressBar->setObjectName(QStringLiteral("UpdateProgressBar"));
    UpdateProgressBar->setTextVisible(false);
    up->addWidget(UpdateProgressBar);

    NewVersionPanel = notice(m_corner, "NewVersionPanel");
    NewVersionPanel->setCursor(Qt::PointingHandCursor);
    NewVersionPanel->installEventFilter(this);
    auto* nv = new QHBoxLayout(NewVersionPanel);
    auto* newVersion = new QLabel(QStringLiteral("<b>Доступна новая версия</b>"), NewVersionPanel);
    newVersion->setObjectName(QStringLiteral("NewVersion"));
    nv->addWidget(newVersion);
    NewVersionTimer = hidingTimer(this, 7000, NewVersionPanel);

    MissionAlert = notice(m_corner, "MissionAlert");
    MissionAlert->setCursor(Qt::PointingHandCursor);
    MissionAlert->setToolTip(QStringLiteral("Открыть Поручения"));
    MissionAlert->installEventFilter(this);
    auto* ma = new QGridLayout(MissionAlert);
    auto* accent = new QWidget(MissionAlert);
    // ApplyColorScheme finds the strip by this name and gives it a stronger colour than the panel
    // around it.
    accent->setObjectName(QStringLiteral("MissionAlertAccent"));
    accent->setFixedWidth(4);
    accent->setAutoFillBackground(true);
    ma->addWidget(accent, 0, 0, 2, 1);
    ma->addWidget(new QLabel(QStringLiteral("<b>Поручения</b>"), MissionAlert), 0, 1);
    QLabel* hideMission = closeLabel(MissionAlert, QStringLiteral("Скрыть"));
    hideMission->setObjectName(QStringLiteral("HideMissionAlertBtn"));
    hideMission->installEventFilter(this);
    ma->addWidget(hideMission, 0, 2, Qt::AlignTop | Qt::AlignRight);
    auto* events = new QHBoxLayout;
    events->addWidget(new QLabel(QStringLiteral("Новые события:"), MissionAlert));
    MissionNewAction = new QLabel(QStringLiteral("(0)"), MissionAlert);
    MissionNewAction->setObjectName(QStringLiteral("MissionNewAction"));
    events->addWidget(MissionNewAction);
    events->addStretch(1);
    ma->addLayout(events, 1, 1, 1, 2);

    CallPanelWidget = notice(m_corner, "CallPanel");
    auto* call = new QHBoxLayout(CallPanelWidget);
    CallNumberWidget = new QLabel(CallPanelWidget);
    CallNumberWidget->setObjectName(QStringLiteral("CallNumber"));
    // The number comes from the telephone exchange: shown as it stands.
    CallNumberWidget->setTextFormat(Qt::PlainText);
    QFont big = CallNumberWidget->font();
    big.setPixelSize(16);
    big.setBold(true);
    CallNumberWidget->setFont(big);
    call->addWidget(CallNumberWidget);
    CallPanelTimerWidget = hidingTimer(this, 7000, CallPanelWidget);

    for (QWidget* w : {ProgressBarPanelWidget, UpdatePanel, NewVersionPanel, MissionAlert, CallPanelWidget}) {
        corner->addWidget(w, 0, 0);
        // For NewVersionPanel and MissionAlert this is the second call. Qt then moves the filter
        // instead of adding another, so a click still arrives once.
        w->installEventFilter(this);
    }
    NewsPanel->installEventFilter(this);
    m_corner->hide();
}

// ---- Notices ---------------------------------------------------------------------------

bool TOrdersListForm::ShowNewsNotice(const QString& text)
{
    // News that comes while the strip is up replaces the text and starts the 60 seconds again.
    // Showing the strip also moves the corner notices up, through eventFilter and ArrangeNotices.
    News->setOutsideText(text);
    NewsPanel->show();
    NewsShowTime->start();
    return true;
}

bool TOrdersListForm::ShowNewVersionNotice(bool shown)
{
    // raise() is needed although eventFilter raises a notice being shown: show() on a panel that
    // is already up sends no event, and the panel could be lying under another notice. With false
    // the timer stops too, so no timeout is left pending for a hidden panel.
    if (shown) {
        NewVersionPanel->show();
        NewVersionPanel->raise();
        NewVersionTimer->start();
    } else {
        NewVersionTimer->stop();
        NewVersionPanel->hide();
    }
    return true;
}

bool TOrdersListForm::ShowUpdateNotice(bool shown)
{
    // No timer here: the notice stays until a call with false. Its place on top comes from
    // eventFilter alone, so a second call with true leaves the order of the notices as it is.
    UpdatePanel->setVisible(shown);
    return true;
}

bool TOrdersListForm::SetUpdateProgress(qint64 received, qint64 total)
{
    // The bar counts kilobytes: a program's size does not fit an int.
    if (total <= 0) {
        // An unknown size gives the range 0..0, which QProgressBar draws as a busy bar. A total
        // under 1024 bytes ends the same way below, as it divides to 0.
        UpdateProgressBar->setRange(0, 0);
        return true;
    }
    // For 1310720 bytes of 5242880 the range is 0..5120 and the value 1280. The range goes first
    // because QProgressBar ignores a value outside it, and qMin holds back a count that runs past
    // the announced total.
    UpdateProgressBar->setRange(0, int(total / 1024));
    UpdateProgressBar->setValue(int(qMin(received, total) / 1024));
    return true;
}

bool TOrdersListForm::ShowMissionNotice(int count)
{
    // The count replaces the earlier one, it is not added to it. No timer hides this notice: it
    // stays until it is clicked or closed by its "x".
    MissionNewAction->setText(QStringLiteral("(%1)").arg(count));
    MissionAlert->show();
    MissionAlert->raise();
    return true;
}

// Runs after a notice or the news strip has been shown or hidden, and once from the constructor.
// It can be called again at will, as it works out everything from the present state of the panels.
void TOrdersListForm::ArrangeNotices()
{
    // The corner lies in the same cell as the news strip, so its bottom margin lifts the notices
    // over it: 30 pixels without news, 30 + 65 = 95 with it.
    const int bottom = 30 + (!NewsPanel->isHidden() ? NewsPanel->height() : 0);
    m_corner->layout()->setContentsMargins(0, 0, 35, bottom);
    bool any = false;
    // isHidden() is asked, not isVisible(): a notice just shown inside a corner still hidden is
    // not visible yet, and the corner would never come up for it.
    for (QWidget* w : {ProgressBarPanelWidget, UpdatePanel, NewVersionPanel, MissionAlert, CallPanelWidget})
        any = any || !w->isHidden();
    m_corner->setVisible(any);
    // Placed now, for the senders that paint the notice at once.
    m_corner->layout()->activate();
    m_corner->updateGeometry();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
}

bool TOrdersListForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Taken for the news strip and the direct children of m_corner. The grid and the "x"
        // labels are filtered as well, but have other parents and pass by. The cast holds as long
        // as the filter is installed on widgets.
        if (watched == NewsPanel || (watched != m_corner && static_cast<QWidget*>(watched)->parentWidget() == m_corner)) {
            if (event->type() == QEvent::ShowToParent && watched != NewsPanel)
                static_cast<QWidget*>(watched)->raise();
            ArrangeNotices();
        }
        break;
    case QEvent::MouseButtonRelease: {
        const QString name = watched->objectName();
        // Returning true ends the event at the label. Otherwise the release could go on to the
        // panel beneath, and closing the mission notice would also open the missions.
        if (name == u"HideNewsBtn") {
            NewsPanel->hide();
            return true;
        }
        if (name == u"HideMissionAlertBtn") {
            MissionAlert->hide();
            return true;
        }
        // The panel is not hidden here; its own 7 second timer does that. Without a desktop the
        // click is still used up.
        if (watched == NewVersionPanel) {
            if (TDesktopForm* desk = desktop())
                desk->RunCommand(cmd::CheckUpdateBtn);
            return true;
        }
        if (watched == MissionAlert) {
            // Hidden before the command, so the notice is gone whatever the command opens, and
            // also when there is no desktop to run it.
            MissionAlert->hide();
            if (TDesktopForm* desk = desktop())
                desk->RunCommand(cmd::MissionBtn);
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (watched == Grid) {
            auto* k = static_cast<QKeyEvent*>(event);
            TDesktopForm* desk = desktop();
            // Without the right to edit, or without a desktop, the keys below do nothing but are
            // still consumed, so the grid does not give them a meaning of its own.
            const bool mayEdit = ctx().rights().ACCESS_ORDER_EDIT;
            switch (k->key()) {
            case Qt::Key_F2:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (desk && mayEdit)
                    desk->RunCommand(cmd::OrderEditBtn);
                return true;
            case Qt::Key_F3:
                if (desk && mayEdit)
                    desk->RunCommand(cmd::OrderPaymentBtn);
                return true;
            case Qt::Key_Escape:
                // As "Отменить фильтр": the trash view is left with the
                // ribbon as it was.
                if (m_journal.FilterType != NoFilter)
                    ui::RunGuarded([this, desk] {
                        DeleteFilter();
                        if (desk)
                            desk->SetTrashMenuState(true);
                    });
                return true;
            case Qt::Key_F1: {
                OpenHelpPage(ctx(), QStringLiteral("zhurnal_zakazov.html"));
                return true;
            }
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    // Show and hide events get here too after the notices are arranged: the filter watches them
    // and does not hold them back.
    return TChildForm::eventFilter(watched, event);
}

}  // namespace kv
