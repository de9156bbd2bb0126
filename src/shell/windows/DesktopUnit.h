// The main window: the frame in which every journal, card and tool opens as
// a child window.
//
// Its frame is a ribbon (tabs of command groups, the settings view behind the
// application button), the child windows' area, the window bar and the status
// bar. What the run shares (connection, session, rights, settings) lives in
// the AppContext it is given; the names other windows know on the main
// window (ADOConnection1, SaveToLog, BeginVisualUpdate...) forward there or to
// the child-window host.
#pragma once

#include "shell/AppContext.h"
#include "shell/ColorScheme.h"
#include "shell/CommandIds.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/ChildWindowHost.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace kv {

namespace ui {
class TBackstageView;
class TRibbon;
class TStatusPanels;
class TWindowBar;
}  // namespace ui

class OrdersJournalSurface;
class TColumnListPage;
class TSettingsPages;
class TSharedDialog;
struct Installation;

// The name of the settings view's page "Интерфейс".
inline const QString kViewSheetName = QStringLiteral("ViewSheet");

class TDesktopForm : public QMainWindow {
    Q_OBJECT

    // First, so that the forwards below can refer to them.
    AppContext& m_ctx;
    QWidget* m_workArea = nullptr;
    QMdiArea* m_mdi = nullptr;
    ui::TWindowBar* m_bar = nullptr;
    TChildWindowHost* m_host = nullptr;
    TChildWindowHost* buildHost();

public:
    explicit TDesktopForm(AppContext& ctx, QWidget* parent = nullptr);
    ~TDesktopForm() override;

    AppContext& ctx() const { return m_ctx; }
    DesktopEnvironment& env() const { return m_ctx.env(); }
    Session& session() const { return m_ctx.session(); }
    Rights& rights() const { return m_ctx.rights(); }
    SettingsStore& settings() const { return m_ctx.settings(); }
    TChildWindowHost& Host() const { return *m_host; }

    // The one connection of the program.
    db::Database& ADOConnection1;
    void CheckConnection() { m_ctx.CheckConnection(); }
    QVariant GetBool(bool b) const { return ADOConnection1.dialect().GetBool(b); }
    bool GetBoolValue(const QVariant& v) const { return ADOConnection1.dialect().GetBoolValue(v); }
    void SaveToLog(const QString& action, const QString& description = {}) { m_ctx.SaveToLog(action, description); }
    int LoadParamValue(const QString& key) { return settings().LoadParamValue(key); }
    int LoadParamRecordValue(const QString& key) { return settings().LoadParamRecordValue(key); }
    void SaveParamValue(const QString& key, int value) { settings().SaveParamValue(key, value); }
    QString LoadConstantValue(const QString& key) { return settings().LoadConstantValue(key); }
    QString LoadConstantRecordValue(const QString& key) { return settings().LoadConstantRecordValue(key); }
    void SaveConstantValue(const QString& key, const QString& value) { settings().SaveConstantValue(key, value); }

    // ---- Child-window protocol (see TChildWindowHost) ----------------------

    void BeginVisualUpdate() { m_host->BeginVisualUpdate(); }
    int GetNextFreeWindowNumber() { return m_host->GetNextFreeWindowNumber(); }
    QString GetTypeFreeName(const QString& FormType) const { return m_host->GetTypeFreeName(FormType); }
    void AddNewWindowButton(int WindowNumber, int IconIndex, const QString& WindowCaption)
    {
        m_host->AddNewWindowButton(WindowNumber, IconIndex, WindowCaption);
    }
    void EndVisualUpdate() { m_host->EndVisualUpdate(); }
    void SetActive(int n) { m_host->SetActive(n); }
    void DeleteBtn(int n) { m_host->DeleteBtn(n); }
    void CloseAllWindows(const QString& FormType) { m_host->CloseAllWindows(FormType); }
    void VisualUpdate() { m_host->VisualUpdate(); }
    TWindowProperties LoadWindowProperties(const QString& FormName) const
    {
        return m_host->LoadWindowProperties(FormName);
    }
    void SaveWindowProperties(const QString& FormName, int L, int T, int H, int W)
    {
        m_host->SaveWindowProperties(FormName, L, T, H, W);
    }
    // The click of a window-bar button: brings that window to the front.
    void ActivateWindowButton(int number) { m_host->ActivateWindowButton(number); }
    QList<TChildForm*> ChildWindows() const { return m_host->ChildWindows(); }
    TChildForm* FindChildWindow(const QString& name) const { return m_host->FindChildWindow(name); }
    TChildForm* ActiveChild() const { return m_host->ActiveChild(); }
    QMdiArea* mdiArea() const { return m_mdi; }
    // A panel of notices below the child windows' area (the update's
    // notices, news and progress).
    void AddNoticePanel(QWidget* panel);

    // Exchange slots of the child windows (rows by window, slots 1 to 255).
    ParamExchangeStore& ParamExchange;
    // Whether the active child window was maximised at the last
    // BeginVisualUpdate.
    bool& MaxWinState;
    // The orders journal, child window 1 for the whole run once it exists.
    QPointer<TChildForm>& MDI_OrdersListForm;
    OrdersJournalSurface* OrdersJournal() const { return m_host->OrdersJournal(); }
    // The option "Всегда развернутые окна" of the page "Настройки журнала
    // заказов" (null until the pages are built; the option itself is in the
    // run's options).
    QCheckBox* AutoMaximized = nullptr;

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

    // Binds a handler to a ribbon command (or a link of the settings pages,
    // a command of the settings view) and shows the command, unless the
    // installation or the applied rights leave it out. Errors the handler
    // throws are shown as the application's error message; a run the rights
    // refuse shows the access message instead and does nothing, and before
    // anyone has signed in nothing runs at all. An id the registry lacks, or
    // one the ribbon has no item for, binds nothing: null.
    QAction* BindCommand(CommandId command, std::function<void()> handler);
    // The ribbon's action of an item, or that of a command of the settings
    // view or its pages; null when there is none.
    QAction* Command(CommandId command) const;
    // The action of a command that stands outside the ribbon (a link of a
    // settings page, an item of the favourites menu): made once, hidden until
    // a handler is bound to it.
    QAction* PageCommand(CommandId command, const QString& caption);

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
    // Whether the command may run now: someone has signed in, and the rights
    // (once applied) let it.
    bool CommandAllowed(CommandId command) const;
    // Whether a handler is bound to the command.
    bool HasHandler(CommandId command) const { return m_bound.contains(command); }
    // Runs a command as its button would, for the roads that do not pass
    // its button (forwarded commands, favourites): a command the rights
    // refuse shows the access message; a disabled or unbound command does
    // nothing. True when the command ran.
    bool RunCommand(CommandId command);
    bool RightsApplied() const { return m_rightsApplied; }
    // Whether a user has signed in on this run.
    bool signedIn() const { return m_ctx.session().UserID != 0; }

    // The quick-access options ("Создать заказ", "Дублировать заказ",
    // "Фильтр заказов", "Контрагент", "Обновить журнал") of the page
    // "Интерфейс", ticked unless the user unticked them (null until the pages
    // are built).
    QCheckBox* QuickOrderCreate = nullptr;
    QCheckBox* QuickOrderDublicate = nullptr;
    QCheckBox* QuickFilter = nullptr;
    QCheckBox* QuickContragent = nullptr;
    QCheckBox* QuickRefresh = nullptr;
    // Opens and closes the settings view. Closing it hands the currency and
    // the extra units to the reference caches, applies the quick-access bar
    // and the colours and reloads the orders journal.
    void MainMenuApplicationMenuClick();
    void RibbonBackstageViewCloseUp();
    bool BackstageOpen() const;
    // Opens the settings view on a page; a page the rights refuse (or an
    // unknown one) opens nothing. True when the view opened on it.
    bool OpenSettingsPage(CommandId page);
    // "Визуальные предпочтения" of the journal's menu.
    void VisualPropertiesBtnClick() { OpenSettingsPage(cmd::OrderListSettingsSheet); }

    // ---- Settings --------------------------------------------------------

    // Builds the pages of the settings view, once: when the view first opens,
    // or when something needs one of their controls. Until then the pages'
    // controls below are null and the options live in the run's options
    // alone; the pages show them as they are when built.
    void BuildSettingsPages();
    bool SettingsPagesBuilt() const { return OptionPages != nullptr; }

    // The pages "Настройки журнала заказов", "Параметры системы",
    // "Документы" and "Дополнительные настройки".
    TSettingsPages* OptionPages = nullptr;
    // At sign-in: reads the options into the run and shows them on the pages
    // (the colours and the quick-access bar follow them). True when the user
    // shows no journal column: the boxes of the standard layout were set, and
    // the journal's column set is to be reset as well.
    bool LoadUserSetting();
    // At exit: writes the options (those of the system pages only when the
    // user may see the page), the favourites and the end of the session.
    void SaveUserSetting();
    // The boxes of the standard journal layout and the journal's standard
    // column set.
    void SetDefaultUserSettings();

    // The page "Набор данных в журнале заказов": the journal's column set,
    // shown to users with ACCESS_OPTION_COLUMN. The settings view fills it
    // when it opens on a user who sees it, and brings it back into the
    // journal's set when it closes; the set is written at exit.
    TColumnListPage* OrderListColumnsSheet = nullptr;
    // The grid from the journal's set; the journal's set from the grid.
    void LoadColumnList();
    void StoreColumnList();
    // "Сброс настроек": asks, then the standard set in the grid.
    void DefaultGridSettingsBtnClick();
    // The settings view opens on the column set when next shown (a user who
    // may not see that page gets the first page shown).
    void SettingsViewOnColumnSet();
    // "По умолчанию" of the journal's menu: the standard layout and column
    // set, taken into the journal at once, and the journal reloaded.
    void OrderListDefaultBtnClick();
    // "Настроить столбцы" of the journal's menu.
    void OrdersListSettingsBtnClick() { OpenSettingsPage(cmd::OrderListColumnsSheet); }

    // ---- Reference caches (see ReferenceCaches.h) --------------------------

    // The firm menu of the status bar from the firm list; the choice shows
    // in the status bar.
    void LoadFirmList();
    // A choice in the firm menu (0 = "Все фирмы"); reloads the journal.
    void SetActiveFirm(int firmId);
    void LoadFinances();
    // The blank menu of the status bar; shown only while the group of the
    // printed requests is.
    void LoadBlanks();
    void SetActiveBlank(int kindId);
    void LoadOrderStates();

    // ---- Favourites ----------------------------------------------------------

    // The user's favourites menu: one ribbon command a line, "+" before the
    // name of a command the menu shows.
    QStringList& MY_FAV_LIST;
    // The menu at the end of the quick-access bar.
    QMenu* FavoriteSub = nullptr;
    // Rebuilds the menu from MY_FAV_LIST: the commands marked "+" that may be
    // offered, then "Настроить меню".
    void LoadFavorites();
    // A command's title in the favourites window.
    QString GetFavoriteTitle(const QString& BtnName) const;
    // Whether a command may be offered as a favourite.
    bool GetAccess(const QString& BtnName) const;
    // The command's icon name.
    QString GetButtonIcon(const QString& BtnName) const;
    // Whether the command is shown on the ribbon.
    bool GetButtonState(const QString& BtnName) const;

    // ---- Colour scheme -----------------------------------------------------

    // Applies theme, accent, icons and background; repaints the shared
    // windows and every open child window.
    void ApplyColorScheme();
    // Paints one window in the current colours (not the main window itself).
    void ApplyDBuf(QWidget* Form, bool BL = true);
    // A single shared window that ApplyColorScheme repaints as well, in the
    // order registered, after the message dialogs.
    void RegisterSharedWindow(QWidget* w);
    // The accent chosen on the page "Интерфейс": 2 to 5, else 1.
    int SelectedAccent() const;
    // The theme chosen there: 1 to 3, 0 for none.
    int SelectedColorScheme() const;

    // The shared message and input dialogs (MessageQuestion, InputBoxForm
    // ...) are made when first used, as children of this window in its
    // colours; once, at start.
    void InstallSharedDialogs();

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
    QCheckBox* ColorFields = nullptr;
    QCheckBox* MirrorView = nullptr;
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
    // Opens a file (or a web address) with the desktop's program for it; a
    // message says when there is none.
    void RunFile(const QString& a);
    // The journal's progress panel.
    void StartProgressBar(int ActionCount, const QString& Title);
    void NextProgressBarAction();
    void HideProgressBarAction();
    // The journal's call notice.
    void ShowCallPanel(const QString& Phone);

    // The payment types as the lists show them, in list order.
    QStringList& PAY_TYPE;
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
    int& DayForPay;
    QDateTime CurDate;
    StopDays& StopDaysList;

    // The five auto-complete lists.
    AutoCompleteLists& ItemsBase;
    bool BaseItemExists(const QString& s, int t) const { return ItemsBase.BaseItemExists(s, t); }
    void AddItemToBase(const QString& s, int t) { ItemsBase.AddItemToBase(s, t); }
    QString GetBaseItems(const QString& s, int t) const { return ItemsBase.GetBaseItems(s, t); }

    // ---- Closing -------------------------------------------------------------

    // The boxes "Подтверждать выход" and "Отправка заявок в мобильном
    // приложении" of the system pages (null until the pages are built).
    QCheckBox* ConfirmExit = nullptr;
    QCheckBox* MobileSending = nullptr;
    // Asked first when the window is closed; false keeps the program
    // running.
    std::function<bool()> OnCloseQuery;
    // Runs once every child window has agreed to close, before the window
    // closes.
    std::function<void()> OnClose;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildViewSheet();
    // The options as the pages and the dialogs show them.
    void showOptionsOnPages();
    void applyAutoClose();
    void paintSharedDialog(TSharedDialog* dialog);
    void paintBackgroundButton();
    void buildQuickAccess();
    void MainMenuTabHovered(const QString& tab);
    void reloadJournal(bool fromFirstPage);
    void rebuildFirmMenu();
    void rebuildBlankMenu();
    void updateFavoritesButton();
    Installation installation() const;
    bool commandOffered(CommandId command) const;
    bool rightsAllow(CommandId command) const;
    void hideItem(CommandId item);
    void updateRightsContainers();
    void showAccessDenied();

    QStackedWidget* m_central = nullptr;
    QList<QPointer<QWidget>> m_sharedWindows;
    TColor m_background = clWhite;
    bool m_choiceGuard = false;
    bool m_firmMenuStaysOpen = false;
    bool m_unavailableHidden = false;
    bool m_rightsApplied = false;
    bool m_trashView = false;
    bool m_sharedDialogsInstalled = false;
    bool m_userSettingsLoaded = false;
    QHash<QString, bool> m_enabledBeforeTrash;
    QSet<CommandId> m_bound;
    QHash<CommandId, QAction*> m_pageCommands;
    // The page commands that belong to the settings view (its links and the
    // commands below its pages), which the trash view leaves as they are.
    QSet<CommandId> m_settingsViewCommands;
    QAction* m_favorites = nullptr;
    QList<QMetaObject::Connection> m_favoriteFollows;
};

template <class T>
T* OpenChildWindow(TDesktopForm& desk, const ChildWindowOptions& options, const ChildWindowSteps<T>& steps = {},
                   QPointer<T>* reference = nullptr)
{
    return OpenChildWindow<T>(desk.Host(), options, steps, reference);
}

}  // namespace kv
