// Which items of the main window the signed-in user's rights and this
// installation leave out: ribbon commands, drop-down menus, bars and tabs,
// the settings pages, the items the bar manager lends to other windows'
// menus, and the boxes of the print confirmation. Items are named as in the
// ribbon (see MainCommands); a rule applies to a name whenever an item of
// that name exists, so rules stand here before their windows do.
//
// A refused right hides; nothing is greyed out because of a right. A command
// the rights hide must not run by any other road either (a shortcut, a
// forwarded command, a favourite): CommandAllowed answers for all of them.
#pragma once

#include "shell/Rights.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// What this installation offers.
struct Installation {
    bool InternetServer = false;  // server mode: no database-file commands
    bool Ati = false;             // the freight-exchange dictionary "ati.api" lies beside the program
};

// Left out because the installation does not offer it: the database-file
// commands in server mode, the freight-exchange items without "ati.api".
bool HiddenByInstallation(const QString& name, const Installation& installation);

// Hidden by a refused right (a pair or a triple of rights hides only when
// all are refused). The rule of ATI_GRUZ_ADD applies only when the
// freight-exchange dictionary is there.
bool HiddenByRights(const QString& name, const Rights& rights, const Installation& installation);

// Whether the item may show and its command run for these rights in this
// installation.
bool CommandAllowed(const QString& name, const Rights& rights, const Installation& installation);

// Every name a rights rule addresses, and every name an installation rule
// addresses, in table order.
QStringList RightsRuleNames();
QStringList InstallationRuleNames();

// The five settings pages that the option rights hide.
const QStringList& SettingsPageNames();

// A container that goes when none of its members shows: a bar, a drop-down
// menu, a tab, the application button or a separator of the settings view.
// The first name of `hidden` is the container; further names go with it.
struct ContainerRule {
    QStringList hidden;
    QStringList members;
};
const QList<ContainerRule>& RightsContainers();

// The ribbon's application button, which opens the settings view.
inline const QString kApplicationButtonItem = QStringLiteral("ApplicationButton");

// The containers to hide, worked through in table order: a container goes
// when none of its members shows; a member that is a container gone before
// counts as not shown; `shown` answers for every other member.
QSet<QString> HiddenContainers(const std::function<bool(const QString&)>& shown);

// The links of the quick-access bar in their order, each with the settings
// box that shows it (none for the favourites, which always show).
struct QuickAccessLink {
    QString command;
    QString option;
};
const QList<QuickAccessLink>& QuickAccessLinks();

// The items that keep their state while the orders journal shows the trash.
const QStringList& TrashViewKeepsState();
inline const QString kTrashCaption = QStringLiteral("Корзина");
inline const QString kLeaveTrashCaption = QStringLiteral("Выйти из корзины");

// The boxes of the print confirmation ("Печать заявок") and the right that
// offers each: a refused right clears and hides its box.
struct DialogBoxRight {
    QString box;
    QString right;
};
const QList<DialogBoxRight>& PrintConfirmBoxRights();
inline const QString kPrintConfirmFormName = QStringLiteral("PrintConfirmForm");

// What a refused command tells the user.
inline const QString kAccessDeniedTitle = QStringLiteral("Ограничение доступа");
inline const QString kAccessDeniedText = QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды.");

}  // namespace kv
