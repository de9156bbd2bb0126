// "Центр напоминаний": the user's reminders of the data folder (Events.rem),
// once on a day, weekly, monthly or yearly at an hour and minute, with a
// title, a text and a sound. The window lists them (by type, sorted, found,
// replaced), creates, changes and deletes them, exports and imports the
// whole file; and it holds the poll that raises their alerts once a second,
// whether it is shown or not. One instance lives beside the main window for
// the whole run; the CRM window and its contact card show it modally.
//
// Its captions and messages come from Russian.lng beside the program, its
// settings from Settings.ini in the data folder (section Reminder).
#pragma once

#include "crm/ReminderRules.h"
#include "crm/ReminderTexts.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace kv {

class AppContext;
class ReminderSoundPlayer;
class TReminderAlertWindow;
class TReminderFindDialog;

class TRemForm : public QDialog {
    Q_OBJECT

public:
    explicit TRemForm(AppContext& ctx, QWidget* parent = nullptr);
    ~TRemForm() override;

    // The instance that lives beside the main window frame; made (and its
    // poll started) on the first call.
    static TRemForm* Of(QWidget* frame, AppContext& ctx);

    // 0: shown with the editor closed; 1: the editor stays as NewRem left it.
    int Tag = 0;
    // A new once reminder in the editor: title Cap, text Tit, day and time of
    // Dt. Nothing is stored until the user saves it.
    void NewRem(const QString& Cap, const QString& Tit, const QDateTime& Dt);
    // Shows the window modally (the CRM window's "Напоминания").
    void ShowModal();

    // Whether the poll may alert now (the desktop: once someone signed in).
    std::function<bool()> PollAllowed;
    // Asks for a file name (save: the export; else the import and the sound
    // file); "" when the user cancelled. The desktop's file dialogs unless
    // replaced.
    std::function<QString(const QString& caption, const QString& filter, bool save)> AskFileName;
    void setSoundPlayer(std::unique_ptr<ReminderSoundPlayer> player);
    ReminderSoundPlayer* soundPlayer() const { return m_sound.get(); }

    // ---- Controls ----------------------------------------------------------
    QMenuBar* MainMenu = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolButton* NewSItem = nullptr;
    QAction* NewSingleBtn = nullptr;
    QAction* NewWeeklyBtn = nullptr;
    QAction* NewMonthlyBtn = nullptr;
    QAction* NewYearlyBtn = nullptr;
    QAction* ChangeBtn = nullptr;  // checkable, F2
    QAction* DelBtn = nullptr;     // Del
    QAction* ClearBtn = nullptr;
    QAction* OpenBtn = nullptr;
    QAction* SaveBtn = nullptr;
    QAction* ExitBtn = nullptr;
    QAction* FindBtn = nullptr;     // Ctrl+F
    QAction* ReplaceBtn = nullptr;  // Ctrl+H
    QAction* byTypeBtn = nullptr;
    QAction* byTitleBtn = nullptr;
    QAction* byRmdBtn = nullptr;
    QAction* byTimeBtn = nullptr;
    QAction* ColAutoSizeBtn = nullptr;
    QAction* ColSizeBtn = nullptr;
    QAction* ColorModeBtn[3] = {};
    QAction* ShowAlertBtn = nullptr;
    QAction* ToolBarShowBtn = nullptr;
    QComboBox* FilterEdit = nullptr;
    QTableWidget* Grid = nullptr;
    QWidget* EditorBar = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QLineEdit* RemindEdit = nullptr;
    QDateEdit* DateEdit = nullptr;
    QComboBox* DaysEdit = nullptr;
    QComboBox* MonthEdit = nullptr;
    QSpinBox* DayOfM = nullptr;
    QSpinBox* HEdit = nullptr;
    QSpinBox* MEdit = nullptr;
    QComboBox* WaveEdit = nullptr;
    QToolButton* OpenWaveBtn = nullptr;
    QToolButton* PlayBtn = nullptr;
    QPushButton* ReadyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* StatusBarItem[4] = {};
    TReminderAlertWindow* AlertWnd = nullptr;

    // ---- State -------------------------------------------------------------
    int EditType = rem::Once;
    bool TextChanged = false;
    bool ScheduleChanged = false;
    bool ColorByType = false;
    // The reminders of the file (the poll's list) and those the type filter
    // shows, in the order of the list.
    const QList<Reminder>& All() const { return m_all; }
    const QList<Reminder>& Shown() const { return m_shown; }
    // The text (key) of the selected row; "" when none.
    QString SelectedText() const;
    int TypeCount(int type) const { return m_counts[qBound(0, type - 1, 3)]; }
    const ReminderLanguage& Language() const { return m_lang; }
    bool EditorOpen() const;

    // ---- Commands ----------------------------------------------------------
    void NewReminder(int type);
    void ChangeBtnClick(bool pressed);
    void ReadyBtnClick();
    void CancelBtnClick();
    void DelBtnClick();
    void ClearBtnClick();
    void SaveBtnClick();  // export
    void OpenBtnClick();  // import
    void OpenWaveBtnClick();
    void PlayBtnClick();
    void ShowAlertBtnClick();
    void ToolBarShowBtnClick(bool shown);
    // The next cell of the shown list holding the text, from the selected
    // row on, forward or backward; false (and SearchFinished said) at the end.
    bool FindNext(const QString& text, bool forward, bool matchCase, bool wholeCell);
    // Replaces the text once in the title and the text of the selected
    // reminder (the text moves the reminder to a new key).
    void ReplaceSelected(const QString& find, const QString& with, bool matchCase);
    // Sorts the shown list by a column (0 type, 1 title, 2 text, 3 time).
    void SortBy(int column);
    void ApplyColorMode(int mode);
    void ColSizeBtnClick();
    // Rebuilds both lists from the file and (re)starts the poll.
    void LoadReminders();
    // One tick of the poll: alerts at most one due reminder.
    void TimerTimer();
    bool Polling() const;
    // The alert menu's entries on the alert's reminder.
    void ApplyAlertAction(Postponement p, const ReminderAlert& alert);
    void DeleteFromAlert(const ReminderAlert& alert);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildMenus();
    void buildEditor();
    void showFieldsOf(int type);
    void openEditor();
    void closeEditor();
    void fillGrid();
    void fillSoundList();
    void setSound(const QString& name);
    void stopSound();
    void setPlayState(bool playing);
    void ShowReminderAlert(const Reminder& r, ReminderDue due);
    ReminderDraft draft() const;
    void showProblems(const QStringList& keys);
    QString text(const char* key) const;
    QString eventsPath() const;
    QString settingsPath() const;
    void saveColumnWidths();
    void restoreColumnWidths();
    void findDialog(bool replace);

    AppContext& m_ctx;
    ReminderLanguage m_lang;
    ReminderSettings m_settings;
    QList<Reminder> m_all;
    QList<Reminder> m_shown;
    int m_counts[4] = {};
    QString m_changing;  // the text of the reminder in the editor being changed
    QTimer* m_timer = nullptr;
    std::unique_ptr<ReminderSoundPlayer> m_sound;
    bool m_playing = false;
    bool m_filling = false;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    // What was alerted, so that a file that cannot be written never brings
    // the same alert again.
    QHash<QString, QString> m_alerted;
    TReminderFindDialog* m_find = nullptr;
};

}  // namespace kv
