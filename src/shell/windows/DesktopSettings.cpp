// The main window's settings: the options read at sign-in and written at
// exit, the menus of the reference caches (firms, request blanks) and the
// favourites menu.
#include "shell/windows/DesktopUnit.h"

#include "shell/CommandRights.h"
#include "shell/Favorites.h"
#include "shell/MainCommands.h"
#include "shell/windows/ColumnListPage.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/Messages.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "shell/windows/SettingsPages.h"
#include "ui/BackstageView.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>

namespace kv {

namespace {

// Finds a command's row in two steps, from the name to the identifier and from that to the row.
// The result is null for an unknown name and for a command that has no row, so callers test it
// before use.
const MainCommandDef* ribbonRow(const QString& name)
{
    const std::optional<CommandId> id = FindMainCommand(name);
    if (!id)
        return nullptr;
    for (const MainCommandDef& c : MainCommands())
        if (c.command == *id)
            return &c;
    return nullptr;
}

}  // namespace

// ---- Options -----------------------------------------------------------------

bool TDesktopForm::LoadUserSetting()
{
    // Comes first, since everything below reads the options it fills. Its result is passed on to
    // the caller unchanged.
    const bool standardLayout = m_ctx.options().Load(m_ctx);
    // Must be set before applyAutoClose is called, which does nothing while this is false.
    m_userSettingsLoaded = true;
    if (OptionPages)
        showOptionsOnPages();
    // The background goes before the colours: ApplyColorScheme hands m_background to the journal,
    // which would otherwise get the previous one.
    SetBackgroundColor(m_ctx.options().personal.BackgroundColor);
    applyAutoClose();
    ApplyColorScheme();
    return standardLayout;
}

// Copies the options into the boxes of the settings view. The pages must be built already, as
// neither OptionPages nor the boxes are tested here; LoadUserSetting makes that test.
void TDesktopForm::showOptionsOnPages()
{
    const PersonalOptions& p = m_ctx.options().personal;
    OptionPages->LoadFromOptions();
    // The values are copied into the list before the first box is set, because setting a box makes
    // its toggled handler write to the same options.
    const QList<std::pair<QCheckBox*, bool>> boxes = {
        {ColorFields, p.ColorFields},           {MirrorView, p.MirrorView},
        {ColorButtons, p.ColorButtons},         {QuickOrderCreate, p.QuickOrderCreate},
        {QuickOrderDublicate, p.QuickOrderDublicate}, {QuickFilter, p.QuickFilter},
        {QuickContragent, p.QuickContragent},   {QuickRefresh, p.QuickRefresh},
    };
    for (const auto& [box, on] : boxes)
        box->setChecked(on);
    // The theme and the accent: the stored one, or none for an unknown one.
    m_choiceGuard = true;
    const QList<QCheckBox*> schemes = {ColorScheme1, ColorScheme2, ColorScheme3};
    // The numbers run from 1 as in the click handlers, so a stored 2 ticks ColorScheme2 at index
    // 1. A stored 0 or 7 matches no box.
    for (qsizetype i = 0; i < schemes.size(); ++i)
        schemes[i]->setChecked(p.ColorScheme == i + 1);
    const QList<QCheckBox*> accents = {Accent1, Accent2, Accent3, Accent4, Accent5};
    for (qsizetype i = 0; i < accents.size(); ++i)
        accents[i]->setChecked(p.Accent == i + 1);
    m_choiceGuard = false;
    paintBackgroundButton();
}

void TDesktopForm::applyAutoClose()
{
    // Before the sign-in has read the option the boxes keep their own
    // setting (a message of the sign-in closes by itself).
    if (!m_userSettingsLoaded)
        return;
    const bool on = m_ctx.options().system.AutoCloseMessage;
    // Only dialogs that exist already are set here.
    if (TMessageInformation* info = MessageInformation.existing())
        info->AutoClose->setChecked(on);
    if (TLongMessageInformation* info = LongMessageInformation.existing())
        info->AutoClose->setChecked(on);
}

void TDesktopForm::SaveUserSetting()
{
    // Before the rights are applied rightsAllow says yes to every page, so m_rightsApplied is
    // tested first. A save at that stage therefore counts no page as shown, and the column set is
    // not saved either.
    auto shown = [this](CommandId page) { return m_rightsApplied && rightsAllow(page); };
    const SystemPagesShown pages{shown(cmd::SystemConfigSheet), shown(cmd::ReportSettingsSheet),
                                 shown(cmd::AdditionalSheet)};
    m_ctx.options().Save(m_ctx, pages, windowState() & Qt::WindowMaximized);
    // The column set only from a user who may arrange it.
    if (OrdersJournalSurface* journal = OrdersJournal(); journal && shown(cmd::OrderListColumnsSheet))
        journal->SaveColumnSet();
}

// Resets the options first and then refreshes the pages from them, in that order because the pages
// read the options. The journal gets its default columns but is not reloaded; that is left to the
// caller.
void TDesktopForm::SetDefaultUserSettings()
{
    m_ctx.options().personal.SetStandardLayout();
    if (OptionPages)
        OptionPages->LoadFromOptions();
    if (OrdersJournalSurface* journal = OrdersJournal())
        journal->SetDefaultColumns();
}

// ---- Column set ------------------------------------------------------------------

void TDesktopForm::LoadColumnList()
{
    // The grid lives on a settings page, so the pages have to be built before
    // OrderListColumnsSheet is used below.
    BuildSettingsPages();
    ColumnList list;
    ColumnKindTexts texts;
    if (OrdersJournalSurface* journal = OrdersJournal()) {
        journal->LoadColumnList(list);
        texts = journal->ColumnTexts();
    }
    // Without a journal the list is still empty and the grid is emptied with it. StoreColumnList
    // relies on this to see that there is nothing to bring back.
    OrderListColumnsSheet->LoadColumnList(list, texts);
}

void TDesktopForm::StoreColumnList()
{
    BuildSettingsPages();
    ColumnList list;
    OrderListColumnsSheet->StoreColumnList(list);
    OrdersJournalSurface* journal = OrdersJournal();
    // An empty grid (no journal when the view opened) brings nothing back.
    if (journal && !list.rows.isEmpty())
        journal->StoreColumnList(list);
}

void TDesktopForm::SettingsViewOnColumnSet()
{
    RibbonBackstageView->setCurrentPage(CommandName(cmd::OrderListColumnsSheet));
}

void TDesktopForm::OrderListDefaultBtnClick()
{
    SetDefaultUserSettings();
    // The standard set into the journal, through the grid of the column page
    // when it is built (so that the grid shows it too).
    if (OrderListColumnsSheet) {
        // The defaults go from the journal into the grid and from there back into the journal, so
        // both hold the same set. The branch below makes the same round trip through a local list
        // when there is no grid.
        LoadColumnList();
        StoreColumnList();
    } else if (OrdersJournalSurface* journal = OrdersJournal()) {
        ColumnList list;
        journal->LoadColumnList(list);
        journal->StoreColumnList(list);
    }
    // The reset boxes (font, bands, sorting, order, separators, lines) are
    // the journal's look from this reload on.
    if (OrdersJournalSurface* journal = OrdersJournal())
        ui::RunGuarded([journal] { journal->ApplyOptions(); });
    reloadJournal(false);
}

// Asks first, and a refusal leaves everything as it was. After the reset it only fills the grid:
// unlike OrderListDefaultBtnClick it does not store the grid into the journal or reload the
// orders.
void TDesktopForm::DefaultGridSettingsBtnClick()
{
    if (!AskQuestion(QStringLiteral("Сброс настроек журнала заказов"),
                     QStringLiteral("Вы действительно хотите <b>установить стандартные настройки</b>?")))
        return;
    SetDefaultUserSettings();
    LoadColumnList();
}

// ---- Reference caches ----------------------------------------------------------

void TDesktopForm::LoadFirmList()
{
    // The kv:: is needed: inside the class the plain name means this method, which hides the free
    // function.
    kv::LoadFirmList(ADOConnection1, session(), m_ctx.options().system.MultySelection, m_ctx.caches());
    rebuildFirmMenu();
}

// Builds the menu anew from the cached firms, so it must run after they are loaded. Each item
// carries the firm's identifier as its data, and 0 stands for all firms.
void TDesktopForm::rebuildFirmMenu()
{
    const OwnFirms& firms = m_ctx.caches().Firms;
    const bool multi = m_ctx.options().system.MultySelection;
    FirmMenu->clear();
    // Clearing the menu removes its actions but not the action groups, which are its children.
    // Without this a group would be left behind at every rebuild.
    for (QActionGroup* old : FirmMenu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* group = new QActionGroup(FirmMenu);
    // With multiple selection on, ticks are independent of each other; otherwise the group allows
    // one at a time.
    group->setExclusionPolicy(multi ? QActionGroup::ExclusionPolicy::None
                                    : QActionGroup::ExclusionPolicy::Exclusive);
    auto item = [&](const QString& name, const QString& caption, int id) {
        QAction* a = FirmMenu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setData(id);
        group->addAction(a);
        // The identifier is captured by value because the handler outlives this call. The signal
        // triggered does not come from setChecked, so setting the ticks below does not choose a
        // firm.
        connect(a, &QAction::triggered, this, ui::Guard([this, id] { SetActiveFirm(id); }));
        return a;
    };
    item(QStringLiteral("Firm0"), kAllFirms, 0);
    FirmMenu->addSeparator();
    int n = 0;
    // Names are numbered by place, not by identifier: a first firm with identifier 7 is named
    // Firm1 and carries 7 as its data.
    for (const OwnFirms::Firm& f : firms.firms)
        item(QStringLiteral("Firm%1").arg(++n), f.name, f.id)->setToolTip(f.fullName);
    // A menu does not show the tool tips of its items unless told to, and the full names would
    // stay unseen.
    FirmMenu->setToolTipsVisible(true);
    for (QAction* a : FirmMenu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == 0 ? firms.chosen.isEmpty() : firms.isChosen(a->data().toInt()));
    StatusBar->setPanelText(5, firms.StatusText);
}

void TDesktopForm::SetActiveFirm(int firmId)
{
    ui::RunGuarded([this] { CheckConnection(); });
    m_ctx.caches().Firms.SetActiveFirm(firmId, m_ctx.options().system.MultySelection);
    const OwnFirms& firms = m_ctx.caches().Firms;
    // Qt has already switched the tick of the clicked item by itself. All ticks are set again from
    // the cache, so that "all firms" is ticked exactly when no firm is chosen; the separator is
    // skipped as it is not checkable.
    for (QAction* a : FirmMenu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == 0 ? firms.chosen.isEmpty() : firms.isChosen(a->data().toInt()));
    StatusBar->setPanelText(5, firms.StatusText);
    reloadJournal(true);
}

void TDesktopForm::LoadFinances()
{
    kv::LoadFinances(ADOConnection1, m_ctx.caches().Currency, m_ctx.caches());
}

void TDesktopForm::LoadBlanks()
{
    kv::LoadBlanks(ADOConnection1, m_ctx.caches().Blanks);
    rebuildBlankMenu();
}

// Builds the menu from the cached blanks, with 0 for the main one. While the group of printed
// requests is hidden the menu stays empty, and StatusBarMouseDown then opens nothing.
void TDesktopForm::rebuildBlankMenu()
{
    BlankMenu->clear();
    for (QActionGroup* old : BlankMenu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete old;
    // Offered only while the printed requests are.
    if (!MainMenu->isGroupShown(CommandName(cmd::DocsPrintFormsBar)))
        return;
    const BlankKinds& blanks = m_ctx.caches().Blanks;
    auto* group = new QActionGroup(BlankMenu);
    auto item = [&](const QString& name, const QString& caption, int id) {
        QAction* a = BlankMenu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(id == blanks.chosenId);
        a->setData(id);
        group->addAction(a);
        connect(a, &QAction::triggered, this, ui::Guard([this, id] { SetActiveBlank(id); }));
    };
    item(QStringLiteral("Blank0"), BlankKinds::kMainBlank, 0);
    int n = 0;
    for (const BlankKinds::Kind& k : blanks.kinds)
        item(QStringLiteral("Blank%1").arg(++n), k.name, k.id);
    StatusBar->setPanelText(4, blanks.chosenName);
}

void TDesktopForm::SetActiveBlank(int kindId)
{
    ui::RunGuarded([this, kindId] {
        CheckConnection();
        // The caption starts as that of the main blank and is kept when no kind has the
        // identifier, as with 0.
        QString caption = BlankKinds::kMainBlank;
        for (const BlankKinds::Kind& k : m_ctx.caches().Blanks.kinds)
            if (k.id == kindId)
                caption = k.name;
        kv::SetActiveBlank(ADOConnection1, kindId, caption, m_ctx.caches().Blanks);
    });
    // The ticks and the status bar follow the cache and not kindId, so they show the blank really
    // held there even where the click has ticked another.
    const BlankKinds& blanks = m_ctx.caches().Blanks;
    for (QAction* a : BlankMenu->actions())
        a->setChecked(a->data().toInt() == blanks.chosenId);
    StatusBar->setPanelText(4, blanks.chosenName);
}

void TDesktopForm::LoadOrderStates()
{
    kv::LoadOrderStates(ADOConnection1, m_ctx.caches());
}

// ---- Favourites ------------------------------------------------------------------

void TDesktopForm::LoadFavorites()
{
    FavoriteSub->clear();
    // The followers of the previous list are cut first. The actions outlive the menu's contents,
    // so each reload would otherwise add one more follower to the same action.
    for (const QMetaObject::Connection& c : std::as_const(m_favoriteFollows))
        disconnect(c);
    m_favoriteFollows.clear();
    // A list that cannot be read leaves the menu with what it has so far.
    try {
        const QList<CommandId> commands = FavoriteMenuCommands(MY_FAV_LIST, [this](CommandId id) {
            return GetAccess(CommandName(id));
        });
        for (CommandId id : commands) {
            // A command that has no action at present is left out of the menu.
            if (QAction* a = Command(id)) {
                FavoriteSub->addAction(a);
                m_favoriteFollows << connect(a, &QAction::changed, m_favorites, [this] { updateFavoritesButton(); });
            }
        }
    } catch (const std::exception&) {
    }
    FavoriteSub->addSeparator();
    // Added outside the try block, so the edit command is offered even when the list could not be
    // read.
    if (QAction* edit = Command(cmd::FavoritesEditBtn))
        FavoriteSub->addAction(edit);
    updateFavoritesButton();
}

void TDesktopForm::updateFavoritesButton()
{
    // The menu's button shows while the menu has an item to offer.
    bool any = false;
    // Separators do not count, but the edit command does: with every favourite hidden the button
    // still shows as long as editing is visible.
    for (const QAction* a : FavoriteSub->actions())
        any = any || (!a->isSeparator() && a->isVisible());
    if (m_favorites)
        m_favorites->setVisible(any);
}

// A title set for favourites wins if it is not empty; next comes the caption from the command's
// row, without outer spaces. A name that is not known gives an empty string.
QString TDesktopForm::GetFavoriteTitle(const QString& BtnName) const
{
    if (const std::optional<CommandId> id = FindMainCommand(BtnName))
        if (const QString title = FavoriteTitleOverride(*id); !title.isEmpty())
            return title;
    const MainCommandDef* row = ribbonRow(BtnName);
    return row ? row->caption.trimmed() : QString();
}

// Tests a single command: ATIOrderGruzBtn needs the Ati setting, and every other name passes, even
// an unknown one. The user's rights play no part here.
bool TDesktopForm::GetAccess(const QString& BtnName) const
{
    return BtnName != CommandName(cmd::ATIOrderGruzBtn) || env().Ati;
}

QString TDesktopForm::GetButtonIcon(const QString& BtnName) const
{
    const MainCommandDef* row = ribbonRow(BtnName);
    return row ? row->icon : QString();
}

// Tells whether the ribbon shows the item, not whether it is enabled.
bool TDesktopForm::GetButtonState(const QString& BtnName) const
{
    return MainMenu->isShown(BtnName);
}

}  // namespace kv
