/*
 * Counts the user's mission news on a timer owned by the main window and passes the total to the
 * orders journal and the bell. Start finds the poll object through Of or creates it, and each
 * timeout then runs MissionTimerTimer, which leaves early when there is nothing to count or to
 * tell.
 */
#include "order/windows/MissionPollTimer.h"

#include "order/MissionPoll.h"
#include "shell/AppContext.h"
#include "shell/windows/BellPlayer.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "ui/ErrorReport.h"

#include <QTimer>

namespace kv {

TMissionPoll::TMissionPoll(TDesktopForm& desktop) : QObject(&desktop), m_desktop(desktop)
{
    setObjectName(QStringLiteral("MissionPoll"));
    MissionTimer = new QTimer(this);
    MissionTimer->setObjectName(QStringLiteral("MissionTimer"));
    MissionTimer->setInterval(5000);
    // A failing count reaches the error report at each tick until the
    // connection works again.
    connect(MissionTimer, &QTimer::timeout, this, ui::Guard([this] { MissionTimerTimer(); }));
}

TMissionPoll* TMissionPoll::Of(TDesktopForm& desktop)
{
    // The key is the object name set in the constructor. If the two differ, Start no longer finds
    // the running poll and creates a second one.
    return desktop.findChild<TMissionPoll*>(QStringLiteral("MissionPoll"), Qt::FindDirectChildrenOnly);
}

TMissionPoll* TMissionPoll::Start(TDesktopForm& desktop)
{
    TMissionPoll* poll = Of(desktop);
    if (!poll)
        poll = new TMissionPoll(desktop);
    poll->MissionTimer->start();
    return poll;
}

void TMissionPoll::MissionTimerTimer()
{
    AppContext& ctx = m_desktop.ctx();
    if (!ctx.options().system.MissionNotifications)
        return;
    // Reached only with the option on. While it has been off since the start, the timer stays at 5
    // s, so ticking the box takes effect within that time.
    MissionTimer->setInterval(60000);
    if (!ctx.db().isOpen())
        return;
    const int total = CountMissionNews(ctx.db(), ctx.session().UserID, ctx.clock().now());
    if (total <= 0)
        return;
    if (OrdersJournalSurface* journal = m_desktop.OrdersJournal())
        journal->ShowMissionNotice(total);
    PlayBell(3);
}

}  // namespace kv
