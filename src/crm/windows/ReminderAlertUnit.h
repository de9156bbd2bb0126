// The alert window of the reminders: a small window at the bottom right of
// the screen, always on top, that gathers the alerts of the run and steps
// through them; it fades in, may hide itself after a while, and offers on
// each alert the postponements and the deletion of its reminder. Its own
// buttons act on the alerts only, never on the reminders.
#pragma once

#include "crm/ReminderTexts.h"

#include <QList>
#include <QWidget>

class QLabel;
class QMenu;
class QPropertyAnimation;
class QTimer;
class QToolButton;

namespace kv {

class TReminderAlertWindow : public QWidget {
    Q_OBJECT

public:
    TReminderAlertWindow(const ReminderLanguage& lang, const ReminderSettings& settings, QWidget* parent = nullptr);

    QToolButton* PrevBtn = nullptr;
    QLabel* NavLabel = nullptr;       // "1 из 3"
    QToolButton* NextBtn = nullptr;
    QToolButton* PopupBtn = nullptr;  // the menu of the shown alert
    QToolButton* DeleteBtn = nullptr; // removes the shown alert
    QToolButton* CloseBtn = nullptr;
    QLabel* Icon = nullptr;
    QLabel* Message = nullptr;
    QMenu* Menu = nullptr;

    // Adds an alert, shows the window and the new alert.
    void AddAlert(const ReminderAlert& alert);
    // Shows the window again with its alerts (nothing when it has none).
    void ShowAlerts();
    int count() const { return int(m_alerts.size()); }
    int current() const { return m_current; }
    // The shown alert; nullptr when there is none.
    const ReminderAlert* Current() const;
    void Step(int delta);
    void RemoveCurrent();

    // Automatic hiding after DisplayTime: on as the settings say, switched
    // off for the rest of the run by an alert without sound, and by every
    // alert while its sound keeps it.
    bool autoHide() const { return m_autoHide; }
    void setAutoHide(bool on);
    // The sound of the shown alert has ended.
    void SoundEnded();
    bool fading() const;

Q_SIGNALS:
    void postponeRequested(kv::Postponement p, const kv::ReminderAlert& alert);
    void deleteRequested(const kv::ReminderAlert& alert);

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void setFrameStyle();
    void showCurrent();
    void placeOnScreen();
    void startShowing();

    const ReminderLanguage& m_lang;
    ReminderSettings m_settings;
    QList<ReminderAlert> m_alerts;
    int m_current = -1;
    bool m_autoHide = false;
    QTimer* m_hideTimer = nullptr;
    QPropertyAnimation* m_fade = nullptr;
};

}  // namespace kv
