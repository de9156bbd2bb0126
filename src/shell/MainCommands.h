// The layout of the main window's ribbon as data: its tabs, their groups and
// the commands in each group, by their ids (CommandIds.h), which the handlers
// and the rights use too. A command is shown only once a handler is bound to
// it (see the main window), so rows can be listed before their windows
// exist; a group with no shown command, and a tab with no shown group, are
// hidden. A command that stands in two places has a row for each, with the
// same id and caption.
#pragma once

#include "shell/CommandIds.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

struct RibbonTabDef {
    CommandId tab;      // cmd::OrdersTab
    QString caption;    // "ЗАКАЗЫ"
};

struct RibbonGroupDef {
    CommandId tab;
    QString caption;                // the group's caption under its buttons
    std::optional<CommandId> bar;   // where the rights address it (cmd::InfoBar)
};

enum class CommandKind {
    Large,   // a large button: icon above the caption
    Small,   // a small button: icon beside the caption, three to a column
    Menu,    // a large button that drops down a menu of the rows that name it
    Separator,  // a captioned separator inside a drop-down menu
};

// A row with an empty group caption and no menu gives an item without a
// place in the ribbon (one that only other windows' menus show).
struct MainCommandDef {
    CommandId tab;
    QString group;                  // group caption
    std::optional<CommandId> menu;  // the drop-down menu it sits in
    CommandId command;              // cmd::ClientManagerBtn
    QString caption;
    QString icon;       // icon name, see ui/RibbonIcons.h
    QString shortcut;   // "Ctrl+R" or ""
    CommandKind kind = CommandKind::Large;
};

const QList<RibbonTabDef>& MainRibbonTabs();
const QList<RibbonGroupDef>& MainRibbonGroups();
const QList<MainCommandDef>& MainCommands();

// The application button that opens the settings view.
inline const QString kApplicationButtonCaption = QStringLiteral("ОПЦИИ");

}  // namespace kv
