// What the main window drives on the orders journal: the progress panel, the
// call notice, the filter state, the period menu, the journal's colours and
// its column set.
// The journal window implements it; the main window reaches it through
// MDI_OrdersListForm and does nothing while there is no journal.
#pragma once

#include "shell/ColorScheme.h"
#include "shell/ColumnList.h"

#include <QString>
#include <QtGlobal>

class QLabel;
class QPoint;
class QProgressBar;
class QTimer;
class QWidget;

namespace kv {

class OrdersJournalSurface {
public:
    virtual ~OrdersJournalSurface() = default;

    // The progress panel, its caption and its bar.
    virtual QWidget* ProgressBarPanel() = 0;
    virtual QLabel* PBLabel() = 0;
    virtual QProgressBar* PB() = 0;
    // The call notice, its number and the timer that hides it.
    virtual QWidget* CallPanel() = 0;
    virtual QLabel* CallNumber() = 0;
    virtual QTimer* CallPanelTimer() = 0;

    // The update's notices on the journal: the news strip (hidden after a
    // minute), "Доступна новая версия" (hidden after 7 s) and the download's
    // panel and progress (total -1 while unknown). False when the journal
    // has no such panel, and the caller shows the notice elsewhere.
    virtual bool ShowNewsNotice(const QString& text) { Q_UNUSED(text); return false; }
    virtual bool ShowNewVersionNotice(bool shown) { Q_UNUSED(shown); return false; }
    virtual bool ShowUpdateNotice(bool shown) { Q_UNUSED(shown); return false; }
    virtual bool SetUpdateProgress(qint64 received, qint64 total)
    {
        Q_UNUSED(received);
        Q_UNUSED(total);
        return false;
    }

    // The missions notice: "Новые события: (count)" shown until the user
    // closes it. False when the journal has no such panel.
    virtual bool ShowMissionNotice(int count) { Q_UNUSED(count); return false; }

    // 0 = no filter, 5 = the period filter.
    virtual int FilterType() const = 0;
    // Pops the journal's period menu up at a screen position.
    virtual void PopupPeriodMenu(const QPoint& globalPos) = 0;
    // Paints the journal in the current colours and background.
    virtual void ApplyColorScheme(const CurrentColors& colors, TColor background) = 0;
    // Loads the journal again after a change of the settings or of the
    // chosen firm; from its first page when asked.
    virtual void Reload(bool fromFirstPage) { Q_UNUSED(fromFirstPage); }
    // Takes the options as the run holds them now (the settings view has
    // just edited them), before the reload that follows.
    virtual void ApplyOptions() {}

    // The column set, which the settings page "Набор данных в журнале
    // заказов" edits. The journal keeps the set (read with the user's
    // settings); the page fills its grid from it when the settings view
    // opens and brings the grid back when it closes. A journal without a
    // column set leaves the list empty.
    virtual void LoadColumnList(ColumnList& list) { list.rows.clear(); }
    virtual void StoreColumnList(const ColumnList& list) { Q_UNUSED(list); }
    // The standard set (the reset of the page and of the journal's menu).
    virtual void SetDefaultColumns() {}
    // Writes the set into the user's settings (at exit, while the page is
    // shown to the user).
    virtual void SaveColumnSet() {}
    // The titles, hints and notes of the kinds, with the current unit names
    // and captions of the settings pages.
    virtual ColumnKindTexts ColumnTexts() const { return {}; }
};

}  // namespace kv
