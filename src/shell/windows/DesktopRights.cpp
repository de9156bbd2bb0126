// The main window's items as the installation and the signed-in user's
// rights leave them.
#include "shell/windows/DesktopUnit.h"

#include "shell/CommandRights.h"
#include "shell/windows/MessageInformationUnit.h"
#include "ui/BackstageView.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>

namespace kv {

Installation TDesktopForm::installation() const
{
    return Installation{env().InternetServer, env().Ati};
}

bool TDesktopForm::CommandAllowed(const QString& name) const
{
    return signedIn() && rightsAllow(name);
}

bool TDesktopForm::rightsAllow(const QString& name) const
{
    return !m_rightsApplied || !HiddenByRights(name, rights(), installation());
}

bool TDesktopForm::commandOffered(const QString& name) const
{
    return (!m_unavailableHidden || !HiddenByInstallation(name, installation())) && rightsAllow(name);
}

void TDesktopForm::hideItem(const QString& name)
{
    if (QAction* action = Command(name)) {
        action->setVisible(false);
    } else if (SettingsPageNames().contains(name)) {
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
    if (QAction* acts = Command(QStringLiteral("Mode4")))
        acts->setChecked(true);
    if (QAction* byOrigDate = Command(QStringLiteral("ByOrigDate")))
        byOrigDate->setVisible(true);
    const Installation here = installation();
    for (const QString& name : InstallationRuleNames())
        if (HiddenByInstallation(name, here))
            hideItem(name);
    MainMenu->endUpdate();
}

void TDesktopForm::ApplyRights()
{
    m_rightsApplied = true;
    const Installation here = installation();
    MainMenu->beginUpdate();
    for (const QString& name : RightsRuleNames())
        if (HiddenByRights(name, rights(), here))
            hideItem(name);
    // The print confirmation never offers a request the user may not print,
    // whatever was ticked before.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != kPrintConfirmFormName)
            continue;
        for (const DialogBoxRight& box : PrintConfirmBoxRights()) {
            if (rights().granted(box.right))
                continue;
            if (auto* b = w->findChild<QCheckBox*>(box.box)) {
                b->setChecked(false);
                b->hide();
            }
        }
    }
    updateRightsContainers();
    MainMenu->endUpdate();
}

void TDesktopForm::updateRightsContainers()
{
    // Worked out afresh from the members as they are now, so that a command
    // bound later brings its group back.
    const Installation here = installation();
    MainMenu->beginUpdate();
    for (const ContainerRule& rule : RightsContainers())
        for (const QString& name : rule.hidden)
            MainMenu->setItemHidden(name, false);
    const QSet<QString> gone = HiddenContainers([this, &here](const QString& member) {
        if (SettingsPageNames().contains(member))
            return !HiddenByRights(member, rights(), here);
        return MainMenu->isShown(member);
    });
    for (const ContainerRule& rule : RightsContainers()) {
        for (const QString& name : rule.hidden) {
            const bool hide = gone.contains(name);
            if (name == kApplicationButtonItem)
                MainMenu->applicationButton()->setVisible(!hide);
            else if (name == u"OrdersListSeparator")
                RibbonBackstageView->setPageVisible(name, !hide);  // an item of the settings view
            else
                MainMenu->setItemHidden(name, hide);
        }
    }
    MainMenu->endUpdate();
}

void TDesktopForm::ApplyQuickAccessBar()
{
    const QHash<QString, const QCheckBox*> options = {
        {QStringLiteral("QuickOrderCreate"), QuickOrderCreate},
        {QStringLiteral("QuickOrderDublicate"), QuickOrderDublicate},
        {QStringLiteral("QuickFilter"), QuickFilter},
        {QStringLiteral("QuickContragent"), QuickContragent},
        {QStringLiteral("QuickRefresh"), QuickRefresh},
    };
    MainMenu->beginUpdate();
    for (const QuickAccessLink& link : QuickAccessLinks()) {
        const QCheckBox* box = options.value(link.option);
        MainMenu->setQuickAccessLinkVisible(link.command, !box || box->isChecked());
    }
    MainMenu->endUpdate();
}

void TDesktopForm::SetTrashMenuState(bool Normal)
{
    const QStringList& keep = TrashViewKeepsState();
    MainMenu->beginUpdate();
    if (!Normal) {
        // Entering the trash: each item's state is kept for the way back
        // (a second call while there keeps the first record).
        for (const QString& name : MainMenu->commandNames()) {
            if (keep.contains(name))
                continue;
            QAction* action = Command(name);
            if (!m_trashView)
                m_enabledBeforeTrash.insert(name, action->isEnabled());
            action->setEnabled(false);
        }
        m_trashView = true;
    } else if (m_trashView) {
        // Leaving it: every item as it was (an item that came meanwhile is
        // enabled).
        for (const QString& name : MainMenu->commandNames())
            if (!keep.contains(name))
                Command(name)->setEnabled(m_enabledBeforeTrash.value(name, true));
        m_enabledBeforeTrash.clear();
        m_trashView = false;
    }
    if (QAction* restore = Command(QStringLiteral("RestoreOrderBtn")))
        restore->setEnabled(!Normal);
    if (QAction* trash = Command(QStringLiteral("TrashFilterBtn")))
        trash->setText(Normal ? kTrashCaption : kLeaveTrashCaption);
    MainMenu->endUpdate();
}

bool TDesktopForm::RunCommand(const QString& name)
{
    QAction* action = Command(name);
    if (!action || !signedIn())
        return false;
    if (!CommandAllowed(name)) {
        showAccessDenied();
        return false;
    }
    if (!m_bound.contains(name) || !action->isEnabled())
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
