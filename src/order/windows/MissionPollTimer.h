// The main window's missions poll: while "Показывать уведомления о новых
// действиях" is ticked, the first count comes 5 s after the start, the next
// ones every minute; news shows "Новые события: (N)" on the orders journal
// with the reminder sound.
#pragma once

#include <QObject>

class QTimer;

namespace kv {

class TDesktopForm;

class TMissionPoll : public QObject {
    Q_OBJECT

public:
    // Starts the poll on the main window (once; a second call returns the
    // running one).
    static TMissionPoll* Start(TDesktopForm& desktop);
    static TMissionPoll* Of(TDesktopForm& desktop);

    // One tick of MissionTimer.
    void MissionTimerTimer();

    QTimer* MissionTimer = nullptr;

private:
    explicit TMissionPoll(TDesktopForm& desktop);
    TDesktopForm& m_desktop;
};

}  // namespace kv
