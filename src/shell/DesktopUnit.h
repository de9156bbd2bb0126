// The main window: the hub that owns the connection, the session and the
// settings, and in which every journal, card and tool opens as a child window.
//
// Its frame is a ribbon (tabs of command groups, the settings view behind the
// application button), the child windows' area, the window bar and the status
// bar. The child-window protocol, the exchange store, the colour scheme and
// the small services of every window are its public methods.
#pragma once

#include "platform/db/Database.h"
#include "shell/AutoCompleteLists.h"
#include "shell/BusinessDays.h"
#include "shell/ChildForm.h"
#include "shell/ColorScheme.h"
#include "shell/ParamExchange.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/WindowProtocol.h"
#include "startup/DesktopEnvironment.h"
#include "startup/DesktopStartup.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace kv {

namespace ui {
class TBackstageView;
class TRibbon;
class TStatusPanels;
class TWindowBar;
}  // namespace ui

class OrdersJournalSurface;
struct Installation;

// The rights flags of the signed-in user are fields of the main window
// (kv::Rights): every window that guards a command or a field reads them
// here.
class TDesktopForm : public QMainWindow, public DesktopEnvironment, public Session, public Rights {
    Q_OBJECT

public:
    explicit TDesktopForm(QWidget* parent = nullptr);
    ~TDesktopForm() override;

    // Reads the settings, connects, checks the format and prepares the
    // window; throws StartupFailure for a fatal start.
    void FormCreate(RunMode mode, const QString& programDir, const SchemaUpgrade& upgrade);

    // Makes sure the connection is usable before a query: the server is
    // pinged and reconnected when it does not answer; the file is reopened
    // when closed. Errors of the reconnect reach the caller.
    void CheckConnection();

    // Booleans in the connection's dialect.
    QVariant GetBool(bool b) const { return ADOConnection1.dialect().GetBool(b); }
    bool GetBoolValue(const QVariant& v) const { return ADOConnection1.dialect().GetBoolValue(v); }

    // One audit row for the signed-in user.
    void SaveToLog(const QString& action, const QString& description = {});

    // Settings.
    int LoadParamValue(const QString& key) { return m_settings.LoadParamValue(key); }
    int LoadParamRecordValue(const QString& key) { return m_settings.LoadParamRecordValue(key); }
    void SaveParamValue(const QString& key, int value) { m_settings.SaveParamValue(key, value); }
    QString LoadConstantValue(const QString& key) { return m_settings.LoadConstantValue(key); }
    QString LoadConstantRecordValue(const QString& key) { return m_settings.LoadConstantRecordValue(key); }
    void SaveConstantValue(const QString& key, const QString& value) { m_settings.SaveConstantValue(key, value); }

    SettingsStore& settings() { return m_settings; }
    QMdiArea* mdiArea() const { return m_mdi; }

    // The one connection of the program.
    db::Database ADOConnection1;
    QTimer* PingTimer = nullptr;

    // ---- Child-window protocol ------------------------------------------

    // First step of opening or switching windows: remembers whether the
    // active window is maximised, shows the hourglass and freezes painting.
    // Pairs nest; the outermost pair does the work.
    void BeginVisualUpdate();
    // Disables the main window (until AddNewWindowButton) and returns the
    // smallest number from 1 up that no child window carries.
    int GetNextFreeWindowNumber();
    // FormType followed by the first free counter from 1.
    QString GetTypeFreeName(const QString& FormType) const;
    // Adds the window's button to the window bar, shows and activates the
    // window, resizes the journal and enables the main window again.
    void AddNewWindowButton(int WindowNumber, int IconIndex, const QString& WindowCaption);
    // Last step: settles the active window's state and position, restores
    // the cursor and painting. Never throws.
    void EndVisualUpdate();
    // Presses the button of window n; nothing for 0.
    void SetActive(int n);
    // Frees the button of window n, empties its exchange row, resizes the
    // journal; nothing for 0.
    void DeleteBtn(int n);
    // Closes every child window whose name begins with FormType.
    void CloseAllWindows(const QString& FormType);
    // Sizes the orders journal to the free client area.
    void VisualUpdate();
    TWindowProperties LoadWindowProperties(const QString& FormName) const;
    // Stores a window class's geometry (nothing while AutoMaximized is
    // ticked); errors are ignored.
    void SaveWindowProperties(const QString& FormName, int L, int T, int H, int W);
    // The click of a window-bar button: brings that window to the front.
    void ActivateWindowButton(int number);

    // The child windows in the order they were opened (closed ones that are
    // not yet freed included, as they still hold their numbers).
    QList<TChildForm*> ChildWindows() const;
    TChildForm* FindChildWindow(const QString& name) const;
    // The child window that has the focus in the frame.
    TChildForm* ActiveChild() const;
    // Puts a new, numbered and named child window into the frame; its
    // exchange row is claimed for it.
    void AttachChild(TChildForm* form);
    // Throws away a window whose opening failed.
    void DiscardChild(TChildForm* form);
    // Brings an open child window to the front.
    void ShowChild(TChildForm* form);

    // Exchange slots of the child windows (rows by window, slots 1 to 255).
    ParamExchangeStore ParamExchange;
    // Whether the active child window was maximised at the last
    // BeginVisualUpdate.
    bool MaxWinState = false;
    // The option "Всегда развернутые окна" (placed on its settings page with
    // the other personal options).
    QCheckBox* AutoMaximized = nullptr;
    // The orders journal, child window 1 for the whole run once it exists.
    QPointer<TChildForm> MDI_OrdersListForm;
    OrdersJournalSurface* OrdersJournal() const;

    // Status bar zones.
    void StatusBarMouseMove(int x);
    void StatusBarMouseDown(int x, const QPoint& globalPos, Qt::MouseButton button);
    QMenu* FirmMenu = nullptr;    // firms to choose from, filled with the firm list
    QMenu* BlankMenu = nullptr;   // blanks of the printed request

    // ---- Ribbon ------------------------------------------------------------

    ui::TRibbon* MainMenu = nullptr;
    ui::TBackstageView* RibbonBackstageView = nullptr;
    ui::TWindowBar* WindowBar = nullptr;
    ui::TStatusPanels* StatusBar = nullptr;

    // Binds a handler to a ribbon command and shows the command, unless the
    // installation or the applied rights leave it out. Errors the handler
    // throws are shown as the application's error message; a run the rights
    // refuse shows the access message instead and does nothing.
    QAction* BindCommand(const QString& name, std::function<void()> handler);
    QAction* Command(const QString& name) const;

    // ---- Rights on the main window -------------------------------------

    // Hides what this installation does not offer: the database-file
    // commands in server mode, the freight-exchange items without its
    // dictionary; puts the 1C unload mode on "Акты". Once, at sign-in.
    void HideUnavailableCommands();
    // Hides the commands, menus, bars, tabs and settings pages that the
    // signed-in user's rights refuse, then every container left without a
    // shown member. Once, after the rights and the user settings are loaded.
    void ApplyRights();
    // Shows the links of the quick-access bar whose option boxes are ticked
    // (a command the rights hide shows no link all the same).
    void ApplyQuickAccessBar();
    // Normal false: the orders journal shows the trash; every ribbon item but
    // the trash and journal commands is disabled, "Восстановить заказ"
    // enabled, "Корзина" becomes "Выйти из корзины". Normal true: back, each
    // item with the state it had before.
    void SetTrashMenuState(bool Normal);
    // Whether the signed-in user's rights let the command run; every command
    // may run until the rights are applied.
    bool CommandAllowed(const QString& name) const;
    // Runs a command as its button would, for the roads that do not pass
    // its button (forwarded commands, favourites): a command the rights
    // refuse shows the access message; a disabled or unbound command does
    // nothing. True when the command ran.
    bool RunCommand(const QString& name);
    bool RightsApplied() const { return m_rightsApplied; }

    // The quick-access options ("Создать заказ", "Дублировать заказ",
    // "Фильтр заказов", "Контрагент", "Обновить журнал"), ticked unless the
    // user unticked them; their settings page places them.
    QCheckBox* QuickOrderCreate = nullptr;
    QCheckBox* QuickOrderDublicate = nullptr;
    QCheckBox* QuickFilter = nullptr;
    QCheckBox* QuickContragent = nullptr;
    QCheckBox* QuickRefresh = nullptr;
    // Opens and closes the settings view.
    void MainMenuApplicationMenuClick();
    void RibbonBackstageViewCloseUp();
    bool BackstageOpen() const;

    // ---- Colour scheme -----------------------------------------------------

    // Applies theme, accent, icons and background; repaints the shared
    // windows and every open child window.
    void ApplyColorScheme();
    // Paints one window in the current colours (not the main window itself).
    void ApplyDBuf(QWidget* Form, bool BL = true);
    // A single shared window that ApplyColorScheme repaints as well, in the
    // order registered, after the message dialogs.
    void RegisterSharedWindow(QWidget* w);
    // The accent the ticked boxes choose: 2 to 5 in this order, else 1.
    int SelectedAccent() const;
    int SelectedColorScheme() const;

    TColor CurHotColor = 0;
    TColor CurDownColor = 0;
    TColor CurLiteColor = 0;
    TColor CurDarkColor = 0;
    TColor CurSuperColor = 0;
    CurrentColors CurrentColorSet() const;

    // The page "Интерфейс" of the settings view and its choice controls.
    QWidget* ViewSheet = nullptr;
    QLabel* ColorSchemeLabel = nullptr;
    QCheckBox* ColorScheme1 = nullptr;
    QCheckBox* ColorScheme2 = nullptr;
    QCheckBox* ColorScheme3 = nullptr;
    QLabel* AccentLabel = nullptr;
    QCheckBox* Accent1 = nullptr;
    QCheckBox* Accent2 = nullptr;
    QCheckBox* Accent3 = nullptr;
    QCheckBox* Accent4 = nullptr;
    QCheckBox* Accent5 = nullptr;
    QCheckBox* ColorButtons = nullptr;
    QToolButton* BackgroundColor = nullptr;
    TColor BackgroundColorValue() const { return m_background; }
    void SetBackgroundColor(TColor c);
    // Handlers of the choice controls.
    void Accent1Click(QCheckBox* Sender);
    void ColorScheme1Click(QCheckBox* Sender);
    void BackgroundColorMouseDown();

    // ---- Services ----------------------------------------------------------

    // 1 the information sound, 2 the question sound.
    void PlayBell(int t);
    // Opens a file (or a web address) with the desktop's program for it.
    void RunFile(const QString& a);
    // The journal's progress panel.
    void StartProgressBar(int ActionCount, const QString& Title);
    void NextProgressBarAction();
    void HideProgressBarAction();
    // The journal's call notice.
    void ShowCallPanel(const QString& Phone);

    // The payment types as the lists show them, in list order.
    QStringList PAY_TYPE{QStringLiteral("с НДС"), QStringLiteral("без НДС"), QStringLiteral("карта"),
                         QStringLiteral("наличными")};
    int GetPayTypeForBase(int z) const;
    int GetPayTypeForField(int z) const;
    QString GetMobilePhone(const QString& s) const;
    QString GetShowPhone(const QString& s) const;
    QString SortOrderList(const QStringList& s) const;
    QString GetTruePeriodTime(const QString& t1, const QString& t2) const;
    QString TrimPeriodTime(const QString& t) const;

    // Working days and the payment due dates (into CurDate).
    QDateTime AddBusinessDay(const QDateTime& CDT, int DayCount) const;
    void GetClientLimitDate(const QDateTime& FromDate, int Order_ID);
    void GetWorkerLimitDate(const QDateTime& FromDate, int Order_ID);
    int DayForPay = 3;
    QDateTime CurDate;
    StopDays StopDaysList = StopDays::Standard();

    // The five auto-complete lists.
    AutoCompleteLists ItemsBase;
    bool BaseItemExists(const QString& s, int t) const { return ItemsBase.BaseItemExists(s, t); }
    void AddItemToBase(const QString& s, int t) { ItemsBase.AddItemToBase(s, t); }
    QString GetBaseItems(const QString& s, int t) const { return ItemsBase.GetBaseItems(s, t); }

    // ---- Session, timers and shutdown ---------------------------------------

    // What a successful sign-in hands over to: loads what depends on the user.
    void UserAuthorization();
    // Removes the user's open-order marks: all of them with -1.
    void NoUseNow(int Order_ID);

    // The options "Подтверждать выход" and "Отправка заявок в мобильном
    // приложении" (placed on their settings page with the other options).
    QCheckBox* ConfirmExit = nullptr;
    QCheckBox* MobileSending = nullptr;
    // Starts the background send run every 15 s while MobileSending is ticked
    // and no earlier run still works.
    QTimer* SendTime = nullptr;
    void SendTimeTimer();
    // How the background run is started (replaced in tests).
    std::function<void()> startSendRun;

    // ---- Database file care -----------------------------------------------

    // The clean-up statements; with compaction (the command) also compacts
    // the database file.
    void CompactDatabaseBtnClick(bool compact);
    // The manual backup: asks for the file, copies the database into it.
    void ReserveDatabaseBtnClick();
    // Copies the database into the backup folder (the setting, or the
    // program's "Резервные копии"); true when the copy is made.
    bool CreateBackup(const QString& UserPath);
    // At exit: the scheduled backup when it is due.
    void RunScheduledBackup();
    // The error of the last compaction or backup, "" after success.
    QString ResultMessage;
    // Asks where to save the manual backup; "" when cancelled (replaced in tests).
    std::function<QString(const QString& suggested)> chooseBackupFile;

public Q_SLOTS:
    void PingTimerTimer();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildViewSheet();
    void buildQuickAccess();
    Installation installation() const;
    bool commandOffered(const QString& name) const;
    void hideItem(const QString& name);
    void updateRightsContainers();
    void showAccessDenied();
    void subWindowActivated(QMdiSubWindow* sub);
    void settleActiveChild();
    QList<int> usedNumbers() const;

    QStackedWidget* m_central = nullptr;
    QWidget* m_workArea = nullptr;
    QMdiArea* m_mdi = nullptr;
    SettingsStore m_settings;
    QList<QPointer<TChildForm>> m_children;
    QList<QPointer<QWidget>> m_sharedWindows;
    TColor m_background = clWhite;
    int m_visualDepth = 0;
    bool m_newWindow = false;
    bool m_overrideCursor = false;
    bool m_destroying = false;
    bool m_choiceGuard = false;
    bool m_firmMenuStaysOpen = false;
    bool m_unavailableHidden = false;
    bool m_rightsApplied = false;
    bool m_trashView = false;
    QHash<QString, bool> m_enabledBeforeTrash;
    QSet<QString> m_bound;
};

// The main window of the running program.
extern TDesktopForm* DesktopForm;

}  // namespace kv
