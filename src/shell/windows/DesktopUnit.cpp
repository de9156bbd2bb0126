#include "shell/windows/DesktopUnit.h"

#include "shell/CommandRights.h"
#include "shell/MainCommands.h"
#include "shell/windows/ColumnListPage.h"
#include "ui/BackstageView.h"
#include "ui/ErrorReport.h"
#include "ui/RibbonIcons.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"
#include "ui/WindowBar.h"
#include "shell/DueDates.h"
#include "shell/ValueHelpers.h"
#include "shell/windows/BellPlayer.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/Messages.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "shell/windows/SettingsPages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHelpEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// How long a tool tip stays (the application's hint hide pause).
constexpr int kHintHidePause = 600000;

// The pages of the settings view in their order: names and captions.
QList<std::pair<QString, QString>> settingsPageCaptions()
{
    return {
        {CommandName(cmd::OrderListColumnsSheet), QStringLiteral("Набор данных\nв журнале заказов")},
        {CommandName(cmd::OrderListSettingsSheet), QStringLiteral("Настройки\nжурнала заказов")},
        {kViewSheetName, QStringLiteral("Интерфейс")},
        {CommandName(cmd::SystemConfigSheet), QStringLiteral("Параметры системы")},
        {CommandName(cmd::ReportSettingsSheet), QStringLiteral("Документы")},
        {CommandName(cmd::AdditionalSheet), QStringLiteral("Дополнительные\nнастройки")},
    };
}

// Commands that run another command, bound (and so shown) once the other has
// a handler: "Настроить меню" of the favourites menu opens the favourites
// window of the page "Интерфейс".
constexpr std::pair<CommandId, CommandId> kForwardedCommands[] = {
    {cmd::FavoritesEditBtn, cmd::QuickAccessFavoritesBtn},
};

// The commands that the links of the pages and the favourites menu run.
QList<std::pair<CommandId, QString>> pageLinkCaptions()
{
    return {
        {cmd::FavoritesEditBtn, QStringLiteral("Настроить меню")},
        {cmd::QuickAccessFavoritesBtn, QStringLiteral("Настроить меню")},
        {cmd::PaymentTypeEditBtn, QStringLiteral("Настроить способы")},
        {cmd::ClientPayCondManagerBtn, QStringLiteral("Для клиента")},
        {cmd::WorkerPayCondManagerBtn, QStringLiteral("Для исполнителя")},
        {cmd::OrderTypeEditBtn, QStringLiteral("Настроить типы")},
        {cmd::ContractTypeEditBtn, QStringLiteral("Настроить типы")},
        {cmd::BlanksDownloadBtn, QStringLiteral("Скачать бланки")},
    };
}

}  // namespace

TDesktopForm::TDesktopForm(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent),
      m_ctx(ctx),
      m_host(buildHost()),
      ADOConnection1(ctx.db()),
      ParamExchange(ctx.exchange()),
      MaxWinState(m_host->MaxWinState),
      MDI_OrdersListForm(m_host->MDI_OrdersListForm),
      MY_FAV_LIST(ctx.options().MY_FAV_LIST),
      PAY_TYPE(ctx.caches().PAY_TYPE),
      DayForPay(ctx.caches().DayForPay),
      StopDaysList(ctx.caches().StopDaysList),
      ItemsBase(ctx.caches().ItemsBase)
{
    setObjectName(QStringLiteral("DesktopForm"));
    setWindowTitle(QStringLiteral("Kalvaro"));
    setMinimumSize(1024, 640);
    buildFrame();
    // The menus of the status bar follow their caches.
    connect(&ctx.cacheFollower(), &CacheFollower::firmsReloaded, this, &TDesktopForm::rebuildFirmMenu);
    connect(&ctx.cacheFollower(), &CacheFollower::blanksReloaded, this, &TDesktopForm::rebuildBlankMenu);

    // Tool tips in the program's font, shown for as long as the mouse rests.
    QToolTip::setFont(QFont(QStringLiteral("Arial"), 10));
    qApp->installEventFilter(this);

    ApplyColorScheme();
}

TDesktopForm::~TDesktopForm()
{
    qApp->removeEventFilter(this);
    if (m_sharedDialogsInstalled) {
        MessageQuestion.setMaker({});
        MessageInformation.setMaker({});
        LongMessageInformation.setMaker({});
        InputBoxForm.setMaker({});
    }
    // The child windows go first, while the main window is whole.
    delete m_host;
    m_host = nullptr;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        delete sub;
}

TChildWindowHost* TDesktopForm::buildHost()
{
    m_workArea = new QWidget;
    auto* work = new QVBoxLayout(m_workArea);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    m_mdi = new QMdiArea(m_workArea);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    m_mdi->setBackground(QColor(0xE4, 0xE7, 0xEB));
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    work->addWidget(m_mdi, 1);
    m_bar = new ui::TWindowBar(m_workArea);
    work->addWidget(m_bar);
    auto* host = new TChildWindowHost(m_ctx, this, m_workArea, m_mdi, m_bar);
    host->paint = [this](QWidget* w) { ApplyDBuf(w, true); };
    host->autoMaximized = [this] { return m_ctx.options().personal.AutoMaximized; };
    return host;
}

void TDesktopForm::BuildSettingsPages()
{
    if (OptionPages)
        return;
    OrderListColumnsSheet = new TColumnListPage;
    OrderListColumnsSheet->SetHoverColor(CurLiteColor);
    connect(OrderListColumnsSheet, &TColumnListPage::resetRequested, this,
            ui::Guard(this, &TDesktopForm::DefaultGridSettingsBtnClick));
    RibbonBackstageView->setPageWidget(CommandName(cmd::OrderListColumnsSheet), OrderListColumnsSheet);
    auto* pages = new TSettingsPages(*this);
    RibbonBackstageView->setPageWidget(CommandName(cmd::OrderListSettingsSheet), pages->OrderListSettingsSheet);
    RibbonBackstageView->setPageWidget(CommandName(cmd::SystemConfigSheet), pages->SystemConfigSheet);
    RibbonBackstageView->setPageWidget(CommandName(cmd::ReportSettingsSheet), pages->ReportSettingsSheet);
    RibbonBackstageView->setPageWidget(CommandName(cmd::AdditionalSheet), pages->AdditionalSheet);
    buildViewSheet();
    OptionPages = pages;
    showOptionsOnPages();
}

void TDesktopForm::InstallSharedDialogs()
{
    m_sharedDialogsInstalled = true;
    MessageQuestion.setMaker([this] { paintSharedDialog(new TMessageQuestion(this)); });
    MessageInformation.setMaker([this] {
        paintSharedDialog(new TMessageInformation(this));
        applyAutoClose();
    });
    LongMessageInformation.setMaker([this] {
        paintSharedDialog(new TLongMessageInformation(this));
        applyAutoClose();
    });
    InputBoxForm.setMaker([this] {
        auto* input = new TInputBoxForm(this);
        input->Exchange = &m_ctx.exchange();
        paintSharedDialog(input);
    });
}

void TDesktopForm::AddNoticePanel(QWidget* panel)
{
    auto* work = static_cast<QVBoxLayout*>(m_workArea->layout());
    work->insertWidget(work->indexOf(m_bar), panel);
}

void TDesktopForm::buildFrame()
{
    MainMenu = new ui::TRibbon(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->addFromTables(MainRibbonTabs(), MainRibbonGroups(), MainCommands());
    MainMenu->setCurrentTab(CommandName(cmd::OrdersTab));
    connect(MainMenu, &ui::TRibbon::applicationButtonClicked, this, ui::Guard(this, &TDesktopForm::MainMenuApplicationMenuClick));
    connect(MainMenu, &ui::TRibbon::tabHovered, this, &TDesktopForm::MainMenuTabHovered);
    setMenuWidget(MainMenu);

    m_central = new QStackedWidget(this);
    WindowBar = m_bar;
    m_workArea->setParent(m_central);
    m_central->addWidget(m_workArea);

    RibbonBackstageView = new ui::TBackstageView(m_central);
    connect(RibbonBackstageView, &ui::TBackstageView::closeRequested, this,
            ui::Guard(this, &TDesktopForm::RibbonBackstageViewCloseUp));
    m_central->addWidget(RibbonBackstageView);
    setCentralWidget(m_central);
    // The pages in their order, the journal's column set first. Their
    // captions stand from the start; the pages themselves are built when the
    // view first opens (BuildSettingsPages).
    for (const auto& [page, caption] : settingsPageCaptions())
        RibbonBackstageView->addPage(page, caption);
    // The commands of the pages' links, so that they can be bound before the
    // pages exist.
    for (const auto& [command, caption] : pageLinkCaptions()) {
        PageCommand(command, caption);
        m_settingsViewCommands.insert(command);
    }
    // The commands below the pages, each shown once a handler is bound.
    for (const auto& [command, caption] : {std::pair{cmd::InfoSupportBtn, QStringLiteral(" Поддержка")},
                                           std::pair{cmd::OpenUserHelpBtn, QStringLiteral(" Инструкция")},
                                           std::pair{cmd::HomePageBtn, QStringLiteral(" Сайт программы")},
                                           std::pair{cmd::PartnerBtn, QStringLiteral(" Партнерство")}}) {
        QAction* action = RibbonBackstageView->addCommand(CommandName(command), caption);
        action->setVisible(false);
        m_pageCommands.insert(command, action);
        m_settingsViewCommands.insert(command);
    }
    m_settingsViewCommands.insert(cmd::ExitBtn);
    m_pageCommands.insert(cmd::ExitBtn,
                          RibbonBackstageView->addCommand(CommandName(cmd::ExitBtn), QStringLiteral(" Выход")));
    BindCommand(cmd::ExitBtn, [this] { close(); });

    StatusBar = new ui::TStatusPanels(this);
    setStatusBar(StatusBar);
    connect(StatusBar, &ui::TStatusPanels::mouseMovedAt, this, &TDesktopForm::StatusBarMouseMove);
    connect(StatusBar, &ui::TStatusPanels::mousePressedAt, this, ui::Guard(this, &TDesktopForm::StatusBarMouseDown));
    FirmMenu = new QMenu(this);
    FirmMenu->setObjectName(QStringLiteral("FirmMenu"));
    FirmMenu->installEventFilter(this);
    BlankMenu = new QMenu(this);
    BlankMenu->setObjectName(QStringLiteral("BlankMenu"));
    buildQuickAccess();
}

void TDesktopForm::buildQuickAccess()
{
    for (const QuickAccessLink& link : QuickAccessLinks())
        MainMenu->addQuickAccessLink(CommandName(link.command));
    // The favourites menu: a drop-down at the end of the bar.
    FavoriteSub = new QMenu(this);
    FavoriteSub->setObjectName(QStringLiteral("FavoriteSubMenu"));
    auto* favorites = new QAction(QStringLiteral("Избранное"), this);
    favorites->setObjectName(CommandName(cmd::FavoriteSub));
    favorites->setIcon(ui::RibbonIcon(QStringLiteral("list"), true, 16));
    favorites->setToolTip(QStringLiteral("Избранное меню"));
    favorites->setMenu(FavoriteSub);
    m_favorites = favorites;
    MainMenu->addQuickAccess(favorites);
    // The button shows while "Настроить меню" can open the favourites window.
    // The button is the connection's context: binding a command drops its
    // action's connections to the main window, and the menu drops those to
    // itself when it is cleared.
    connect(Command(cmd::FavoritesEditBtn), &QAction::changed, favorites, [this] { updateFavoritesButton(); });
    LoadFavorites();
}

void TDesktopForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (MDI_OrdersListForm)
        VisualUpdate();
}

void TDesktopForm::closeEvent(QCloseEvent* e)
{
    if (OnCloseQuery && !OnCloseQuery()) {
        e->ignore();
        return;
    }
    // The open windows are asked first, so that one with unsaved edits can
    // ask in turn; one that stays open keeps the program running.
    if (!m_host->CloseAll()) {
        e->ignore();
        return;
    }
    if (OnClose)
        OnClose();
    e->accept();
}

// ---- Ribbon ---------------------------------------------------------------

QAction* TDesktopForm::BindCommand(CommandId command, std::function<void()> handler)
{
    QAction* action = Command(command);
    if (!action) {
        if (IsRegistered(command))
            qWarning("BindCommand: the main window holds no %s::%s", qPrintable(CommandWindow(command)),
                     qPrintable(CommandName(command)));
        else
            qWarning("BindCommand: command #%d is not registered", int(command.index()));
        return nullptr;
    }
    action->disconnect(this);
    // The rights are checked where the command runs, whatever road led
    // there (its button, a shortcut, a forwarded command, a favourite).
    connect(action, &QAction::triggered, this, [this, command, handler = std::move(handler)] {
        // Before the sign-in nothing of the main window works.
        if (!signedIn())
            return;
        if (!CommandAllowed(command)) {
            showAccessDenied();
            return;
        }
        ui::RunGuarded(handler);
    });
    m_bound.insert(command);
    action->setVisible(commandOffered(command));
    if (m_rightsApplied)
        updateRightsContainers();
    // A command that runs this one has a target now.
    for (const auto& [forward, target] : kForwardedCommands)
        if (target == command && !m_bound.contains(forward))
            BindCommand(forward, [this, target = target] { RunCommand(target); });
    return action;
}

QAction* TDesktopForm::Command(CommandId command) const
{
    if (!IsRegistered(command))
        return nullptr;
    if (QAction* own = m_pageCommands.value(command))
        return own;
    return MainMenu->command(CommandName(command));
}

QAction* TDesktopForm::PageCommand(CommandId command, const QString& caption)
{
    if (QAction* own = m_pageCommands.value(command))
        return own;
    auto* action = new QAction(caption, this);
    action->setObjectName(CommandName(command));
    action->setVisible(false);
    m_pageCommands.insert(command, action);
    return action;
}

void TDesktopForm::MainMenuApplicationMenuClick()
{
    if (!signedIn())
        return;
    BuildSettingsPages();
    // The settings view covers the ribbon and the windows; the window bar
    // goes with the windows.
    MainMenu->hide();
    if (RibbonBackstageView->isPageShown(CommandName(cmd::OrderListColumnsSheet)))
        ui::RunGuarded([this] { LoadColumnList(); });
    m_central->setCurrentWidget(RibbonBackstageView);
    RibbonBackstageView->setFocus();
}

void TDesktopForm::RibbonBackstageViewCloseUp()
{
    if (!BackstageOpen())
        return;
    // A field left with a half-typed value takes its final form first.
    if (QWidget* focus = RibbonBackstageView->focusWidget())
        focus->clearFocus();
    ui::RunGuarded([this] { CheckConnection(); });
    if (RibbonBackstageView->isPageShown(CommandName(cmd::OrderListColumnsSheet)))
        ui::RunGuarded([this] { StoreColumnList(); });
    m_central->setCurrentWidget(m_workArea);
    MainMenu->show();
    // The currency and the units as the pages give them now.
    m_ctx.options().HandToCaches(m_ctx);
    ApplyQuickAccessBar();
    ApplyColorScheme();
    if (OrdersJournalSurface* journal = OrdersJournal())
        ui::RunGuarded([journal] { journal->ApplyOptions(); });
    reloadJournal(false);
}

bool TDesktopForm::OpenSettingsPage(CommandId page)
{
    const QString name = CommandName(page);
    if (!signedIn() || !RibbonBackstageView->hasPage(name) || !RibbonBackstageView->isPageShown(name))
        return false;
    RibbonBackstageView->setCurrentPage(name);
    MainMenuApplicationMenuClick();
    return BackstageOpen() && RibbonBackstageView->currentPage() == name;
}

void TDesktopForm::MainMenuTabHovered(const QString& tab)
{
    if (m_ctx.options().personal.FastMainMenu)
        MainMenu->setCurrentTab(tab);
}

void TDesktopForm::reloadJournal(bool fromFirstPage)
{
    if (OrdersJournalSurface* journal = OrdersJournal())
        ui::RunGuarded([journal, fromFirstPage] { journal->Reload(fromFirstPage); });
}

bool TDesktopForm::BackstageOpen() const
{
    return m_central->currentWidget() == RibbonBackstageView;
}

void TDesktopForm::PlayBell(int t)
{
    kv::PlayBell(t);
}

void TDesktopForm::RunFile(const QString& a)
{
    if (a.isEmpty() || m_ctx.opener().openQuietly(a))
        return;
    const QUrl url(a);
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    ShowInformation(QStringLiteral("Ошибка"),
                    web ? QStringLiteral("Не удалось открыть адрес <b>%1</b>: не найден браузер.").arg(a.toHtmlEscaped())
                        : QStringLiteral("Не удалось открыть файл <b>%1</b>: нет программы для файлов этого вида.")
                              .arg(QDir::toNativeSeparators(a).toHtmlEscaped()));
}

int TDesktopForm::GetPayTypeForBase(int z) const
{
    return kv::GetPayTypeForBase(z);
}

int TDesktopForm::GetPayTypeForField(int z) const
{
    return kv::GetPayTypeForField(z, int(PAY_TYPE.size()) - 1);
}

QString TDesktopForm::GetMobilePhone(const QString& s) const
{
    return kv::GetMobilePhone(s);
}

QString TDesktopForm::GetShowPhone(const QString& s) const
{
    return kv::GetShowPhone(s);
}

QString TDesktopForm::SortOrderList(const QStringList& s) const
{
    return kv::SortOrderList(s);
}

QString TDesktopForm::GetTruePeriodTime(const QString& t1, const QString& t2) const
{
    return kv::GetTruePeriodTime(t1, t2);
}

QString TDesktopForm::TrimPeriodTime(const QString& t) const
{
    return kv::TrimPeriodTime(t);
}

QDateTime TDesktopForm::AddBusinessDay(const QDateTime& CDT, int DayCount) const
{
    return kv::AddBusinessDay(CDT, DayCount, StopDaysList);
}

void TDesktopForm::GetClientLimitDate(const QDateTime& FromDate, int Order_ID)
{
    CurDate = kv::GetClientLimitDate(ADOConnection1, FromDate, Order_ID, DayForPay, StopDaysList);
}

void TDesktopForm::GetWorkerLimitDate(const QDateTime& FromDate, int Order_ID)
{
    CurDate = kv::GetWorkerLimitDate(ADOConnection1, FromDate, Order_ID, DayForPay, StopDaysList);
}

bool TDesktopForm::eventFilter(QObject* watched, QEvent* event)
{
    // The firm menu opened with the right button stays open after a choice.
    if (watched == FirmMenu && event->type() == QEvent::MouseButtonRelease && m_firmMenuStaysOpen) {
        if (QAction* a = FirmMenu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (a->isEnabled() && !a->menu() && !a->isSeparator()) {
                a->trigger();
                return true;
            }
        }
    }
    // HintStyle: every tool tip of the program in Arial 10, kept up while
    // the mouse rests.
    if (event->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        if (w && !w->toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), w->toolTip(), w, {}, kHintHidePause);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kv
