// The main window's status bar zones and the orders journal's progress and
// call panels that the main window drives.
#include "shell/windows/DesktopUnit.h"

#include "shell/ValueHelpers.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

namespace kv {

// Clears the cursor and the hint before looking at the zone, so a zone with nothing to offer is
// left with the plain ones.
void TDesktopForm::StatusBarMouseMove(int x)
{
    StatusBar->unsetCursor();
    StatusBar->setToolTip({});
    const StatusZone zone = StatusBarZone(x, StatusBar->panelWidths());
    OrdersJournalSurface* journal = OrdersJournal();
    switch (zone) {
    case StatusZone::Filter:
        StatusBar->setCursor(Qt::PointingHandCursor);
        // Without a journal the hint is the one for no filter.
        StatusBar->setToolTip(StatusZoneHint(zone, journal && journal->FilterType() != 0));
        break;
    case StatusZone::PrintKind:
        if (!StatusBar->panelText(4).isEmpty()) {
            StatusBar->setCursor(Qt::PointingHandCursor);
            StatusBar->setToolTip(StatusZoneHint(zone, false));
        }
        break;
    case StatusZone::Firm:
        StatusBar->setCursor(Qt::PointingHandCursor);
        StatusBar->setToolTip(StatusZoneHint(zone, false));
        break;
    case StatusZone::None:
        break;
    }
}

// Finds the zone the same way as StatusBarMouseMove, so that a click does what the hint promised.
// In the filter zone a set filter is cancelled, and with none set the period menu opens.
void TDesktopForm::StatusBarMouseDown(int x, const QPoint& globalPos, Qt::MouseButton button)
{
    switch (StatusBarZone(x, StatusBar->panelWidths())) {
    case StatusZone::Filter:
        if (OrdersJournalSurface* journal = OrdersJournal()) {
            if (journal->FilterType() != 0) {
                if (QAction* cancel = Command(cmd::DeleteFilterLBtn))
                    cancel->trigger();
            } else {
                journal->PopupPeriodMenu(globalPos);
            }
        }
        break;
    case StatusZone::PrintKind:
        if (!StatusBar->panelText(4).isEmpty() && MainMenu->isGroupShown(CommandName(cmd::PrintFormsBar))
            && !BlankMenu->isEmpty())
            BlankMenu->popup(globalPos);
        break;
    case StatusZone::Firm:
        if (!FirmMenu->isEmpty()) {
            // A left click closes the menu after a choice; a right click
            // leaves it open for choosing several firms.
            m_firmMenuStaysOpen = button == Qt::RightButton;
            FirmMenu->popup(globalPos);
        }
        break;
    case StatusZone::None:
        break;
    }
}

// Begins a run of ActionCount steps, each reported by NextProgressBarAction. Without a journal
// nothing is shown, and the later calls do nothing either while it is missing.
void TDesktopForm::StartProgressBar(int ActionCount, const QString& Title)
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    j->PBLabel()->setText(Title);
    j->PB()->setValue(0);
    j->PB()->setMaximum(ActionCount);
    j->ProgressBarPanel()->setVisible(true);
    // Painted now: the work that follows keeps the interface thread busy,
    // and no other events may run in between.
    j->ProgressBarPanel()->repaint();
}

// Moves the bar on by one and hides the panel at the last step. With a count of 3 the first two
// calls repaint the panel at 1 and 2, and the third reaches 3 and hides it.
void TDesktopForm::NextProgressBarAction()
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    j->PB()->setValue(j->PB()->value() + 1);
    if (j->PB()->value() >= j->PB()->maximum())
        j->ProgressBarPanel()->setVisible(false);
    else
        j->ProgressBarPanel()->repaint();
}

// Ends the display at whatever step the work has reached, so it also serves work that stops early.
void TDesktopForm::HideProgressBarAction()
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    j->PB()->setValue(j->PB()->maximum());
    j->ProgressBarPanel()->setVisible(false);
}

void TDesktopForm::ShowCallPanel(const QString& Phone)
{
    OrdersJournalSurface* j = OrdersJournal();
    if (!j)
        return;
    j->CallNumber()->setText(CallPanelText(Phone));
    j->CallPanel()->setVisible(true);
    // Starting a timer that is already running restarts it, so a second call gets the full time on
    // the panel.
    j->CallPanelTimer()->start();
}

}  // namespace kv
