// The main window's items as the installation and the signed-in user's
// rights leave them.
#include "shell/windows/DesktopUnit.h"

#include "shell/CommandRights.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/PrintConfirmRights.h"
#include "ui/BackstageView.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>

namespace kv {

Installation TDesktopForm::installation() const
{
    return Installation{env().InternetServer, env().Ati};
}

bool TDesktopForm::CommandAllowed(CommandId command) const
{
    return IsRegistered(command) && signedIn() && rightsAllow(command);
}

bool TDesktopForm::rightsAllow(CommandId command) const
{
    return !m_rightsApplied || !HiddenByRights(command, rights(), installation());
}

bool TDesktopForm::commandOffered(CommandId command) const
{
    return (!m_unavailableHidden || !HiddenByInstallation(command, installation())) && rightsAllow(command);
}

void TDesktopForm::hideItem(CommandId item)
{
    const QString name = CommandName(item);
    if (QAction* action = Command(item)) {
        action->setVisible(false);
    } else if (SettingsPages().contains(item)) {
        RibbonBackstageView->setPageVisible(name, false);
    } else if (auto* backstage = RibbonBackstageView->findChild<QAction*>(name)) {
        backstage->setVisible(false);
    } else {
        // A bar or a tab.
        MainMenu->setItemHidden(name, true);
    }
}

void TDesktopForm::HideUnavailableCommands()
{
    m_unavailableHidden = true;
    MainMenu->beginUpdate();
    // The unload mode of the 1C exchange starts on "Акты", by original date
    // on offer.
    if (QAction* acts = Command(cmd::TExchange1CForm::Mode4))
        acts->setChecked(true);
    if (QAction* byOrigDate = Command(cmd::TExchange1CForm::ByOrigDate))
        byOrigDate->setVisible(true);
    const Installation here = installation();
    for (CommandId item : InstallationRuleItems())
        if (HiddenByInstallation(item, here))
            hideItem(item);
    MainMenu->endUpdate();
}

void TDesktopForm::ApplyRights()
{
    m_rightsApplied = true;
    const Installation here = installation();
    MainMenu->beginUpdate();
    for (CommandId item : RightsRuleItems())
        if (HiddenByRights(item, rights(), here))
            hideItem(item);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kPrintConfirmFormName)
            ApplyPrintConfirmRights(*w, rights());
    updateRightsContainers();
    MainMenu->endUpdate();
}

void ApplyPrintConfirmRights(QWidget& dialog, const Rights& rights)
{
    // The print confirmation never offers a request the user may not print,
    // whatever was ticked before.
    for (const DialogBoxRight& box : PrintConfirmBoxRights()) {
        if (rights.granted(box.right))
            continue;
        if (auto* b = dialog.findChild<QCheckBox*>(CommandName(box.box))) {
            b->setChecked(false);
            b->hide();
        }
    }
}

void TDesktopForm::updateRightsContainers()
{
    // Worked out afresh from the members as they are now, so that a command
    // bound later brings its group back.
    const Installation here = installation();
    MainMenu->beginUpdate();
    for (const ContainerRule& rule : RightsContainers())
        for (CommandId item : rule.hidden)
            MainMenu->setItemHidden(CommandName(item), false);
    const QSet<CommandId> gone = HiddenContainers([this, &here](CommandId member) {
        if (SettingsPages().contains(member))
            return !HiddenByRights(member, rights(), here);
        return MainMenu->isShown(CommandName(member));
    });
    for (const ContainerRule& rule : RightsContainers()) {
        for (CommandId item : rule.hidden) {
            const bool hide = gone.contains(item);
            if (item == cmd::ApplicationButton)
                MainMenu->applicationButton()->setVisible(!hide);
            else if (item == cmd::OrdersListSeparator)
                RibbonBackstageView->setPageVisible(CommandName(item), !hide);  // an item of the settings view
            else
                MainMenu->setItemHidden(CommandName(item), hide);
        }
    }
    MainMenu->endUpdate();
}

void TDesktopForm::ApplyQuickAccessBar()
{
    const PersonalOptions& p = m_ctx.options().personal;
    const QHash<CommandId, bool> options = {
        {cmd::QuickOrderCreate, p.QuickOrderCreate},
        {cmd::QuickOrderDublicate, p.QuickOrderDublicate},
        {cmd::QuickFilter, p.QuickFilter},
        {cmd::QuickContragent, p.QuickContragent},
        {cmd::QuickRefresh, p.QuickRefresh},
    };
    MainMenu->beginUpdate();
    for (const QuickAccessLink& link : QuickAccessLinks())
        MainMenu->setQuickAccessLinkVisible(CommandName(link.command), !link.option || options.value(*link.option, true));
    MainMenu->endUpdate();
}

void TDesktopForm::SetTrashMenuState(bool Normal)
{
    QSet<QString> keep;
    for (CommandId item : TrashViewKeepsState())
        keep.insert(CommandName(item));
    // The ribbon's items and the main window's commands that other menus
    // borrow (the journal's menu offers documents, way lists and missions
    // of the chosen orders), each under its own key; the settings view's
    // links and commands are no part of it.
    QList<std::pair<QString, QAction*>> items;
    for (const QString& name : MainMenu->commandNames())
        if (!keep.contains(name))
            items.append({name, MainMenu->command(name)});
    for (auto it = m_pageCommands.constBegin(); it != m_pageCommands.constEnd(); ++it)
        if (!m_settingsViewCommands.contains(it.key()) && !keep.contains(CommandName(it.key())))
            items.append({QStringLiteral("page:") + CommandName(it.key()), it.value()});
    MainMenu->beginUpdate();
    if (!Normal) {
        // Entering the trash: each item's state is kept for the way back
        // (a second call while there keeps the first record).
        for (const auto& [key, action] : items) {
            if (!m_trashView)
                m_enabledBeforeTrash.insert(key, action->isEnabled());
            action->setEnabled(false);
        }
        m_trashView = true;
    } else if (m_trashView) {
        // Leaving it: every item as it was (an item that came meanwhile is
        // enabled).
        for (const auto& [key, action] : items)
            action->setEnabled(m_enabledBeforeTrash.value(key, true));
        m_enabledBeforeTrash.clear();
        m_trashView = false;
    }
    if (QAction* restore = Command(cmd::RestoreOrderBtn))
        restore->setEnabled(!Normal);
    if (QAction* trash = Command(cmd::TrashFilterBtn))
        trash->setText(Normal ? kTrashCaption : kLeaveTrashCaption);
    MainMenu->endUpdate();
}

bool TDesktopForm::RunCommand(CommandId command)
{
    QAction* action = Command(command);
    if (!action || !signedIn())
        return false;
    if (!CommandAllowed(command)) {
        showAccessDenied();
        return false;
    }
    if (!m_bound.contains(command) || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void TDesktopForm::showAccessDenied()
{
    if (!MessageInformation)
        return;
    MessageInformation->setWindowTitle(kAccessDeniedTitle);
    MessageInformation->Message->setHTMLText(kAccessDeniedText);
    MessageInformation->exec();
}

}  // namespace kv
