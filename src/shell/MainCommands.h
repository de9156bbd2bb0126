// The layout of the main window's ribbon as data: its tabs, their groups and
// the commands in each group, with the names that the handlers and the rights
// use. A command is shown only once a handler is bound to it (see the main
// window), so rows can be listed before their windows exist; a group with no
// shown command, and a tab with no shown group, are hidden. A command that
// stands in two places has a row for each, with the same name and caption.
#pragma once

#include <QList>
#include <QString>

namespace kv {

struct RibbonTabDef {
    QString name;       // "OrdersTab"
    QString caption;    // "ЗАКАЗЫ"
};

struct RibbonGroupDef {
    QString tab;        // tab name
    QString caption;    // the group's caption under its buttons
    QString name;       // the bar's name where the rights address it ("InfoBar"), else ""
};

enum class CommandKind {
    Large,   // a large button: icon above the caption
    Small,   // a small button: icon beside the caption, three to a column
    Menu,    // a large button that drops down a menu of the rows that name it
    Separator,  // a captioned separator inside a drop-down menu
};

struct MainCommandDef {
    QString tab;        // tab name
    QString group;      // group caption
    QString menu;       // the drop-down menu it sits in, or ""
    QString name;       // control name: "ClientManagerBtn"
    QString caption;
    QString icon;       // glyph name, see ui/RibbonIcons.h
    QString shortcut;   // "Ctrl+R" or ""
    CommandKind kind = CommandKind::Large;
};

const QList<RibbonTabDef>& MainRibbonTabs();
const QList<RibbonGroupDef>& MainRibbonGroups();
const QList<MainCommandDef>& MainCommands();

// The application button that opens the settings view.
inline const QString kApplicationButtonCaption = QStringLiteral("ОПЦИИ");

}  // namespace kv
