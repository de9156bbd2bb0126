// Which items of the main window the signed-in user's rights and this
// installation leave out: ribbon commands, drop-down menus, bars and tabs,
// the settings pages, the items the bar manager lends to other windows'
// menus, and the boxes of the print confirmation. Items are named by their
// ids (CommandIds.h); a rule applies to an item whenever it exists, so rules
// stand here before their windows do.
//
// A refused right hides; nothing is greyed out because of a right. A command
// the rights hide must not run by any other road either (a shortcut, a
// forwarded command, a favourite): CommandAllowed answers for all of them.
#pragma once

#include "shell/CommandIds.h"
#include "shell/Rights.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

// What this installation offers.
struct Installation {
    bool InternetServer = false;  // server mode: no database-file commands
    bool Ati = false;             // the freight-exchange dictionary "ati.api" lies beside the program
};

// Left out because the installation does not offer it: the database-file
// commands in server mode, the freight-exchange items without "ati.api".
bool HiddenByInstallation(CommandId item, const Installation& installation);

// Hidden by a refused right (a pair or a triple of rights hides only when
// all are refused). The rule of ATI_GRUZ_ADD applies only when the
// freight-exchange dictionary is there.
bool HiddenByRights(CommandId item, const Rights& rights, const Installation& installation);

// Whether the item may show and its command run for these rights in this
// installation.
bool CommandAllowed(CommandId item, const Rights& rights, const Installation& installation);

// One row of the rights: its items go when every right of the row is
// refused. A right is an ACCESS_ key, ATI_GRUZ_ADD, or one member of a field
// pair ("FIELD_STATE.Change").
struct RightsRule {
    QStringList rights;
    QList<CommandId> items;
    bool onlyWithAti = false;   // applies only when the freight-exchange dictionary is there
};
const QList<RightsRule>& RightsRules();

// Every item a rights rule addresses, and every item an installation rule
// addresses (server mode first, then the freight exchange), in table order.
QList<CommandId> RightsRuleItems();
QList<CommandId> InstallationRuleItems();

// The five settings pages that the option rights hide.
const QList<CommandId>& SettingsPages();

// A container that goes when none of its members shows: a bar, a drop-down
// menu, a tab, the application button or a separator of the settings view.
// The first item of `hidden` is the container; further items go with it.
struct ContainerRule {
    QList<CommandId> hidden;
    QList<CommandId> members;
};
const QList<ContainerRule>& RightsContainers();

// The containers to hide, worked through in table order: a container goes
// when none of its members shows; a member that is a container gone before
// counts as not shown; `shown` answers for every other member.
QSet<CommandId> HiddenContainers(const std::function<bool(CommandId)>& shown);

// The links of the quick-access bar in their order, each with the settings
// box that shows it (none for the favourites, which always show).
struct QuickAccessLink {
    CommandId command;
    std::optional<CommandId> option;
};
const QList<QuickAccessLink>& QuickAccessLinks();

// The items that keep their state while the orders journal shows the trash.
const QList<CommandId>& TrashViewKeepsState();
inline const QString kTrashCaption = QStringLiteral("Корзина");
inline const QString kLeaveTrashCaption = QStringLiteral("Выйти из корзины");

// The boxes of the print confirmation ("Печать заявок") and the right that
// offers each: a refused right clears and hides its box.
struct DialogBoxRight {
    CommandId box;
    QString right;
};
const QList<DialogBoxRight>& PrintConfirmBoxRights();
inline const QString kPrintConfirmFormName = QStringLiteral("PrintConfirmForm");

// What a refused command tells the user.
inline const QString kAccessDeniedTitle = QStringLiteral("Ограничение доступа");
inline const QString kAccessDeniedText = QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды.");

}  // namespace kv
