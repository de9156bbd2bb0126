// The main window's ribbon: the application button that opens the settings
// view, a row of tabs, and on each tab groups of large and small command
// buttons with their captions; a quick-access bar sits at the right of the
// tab row.
//
// Every command is a QAction named like its control ("ClientManagerBtn"),
// the name of its id (shell/CommandIds.h); the tables give ids, the queries
// below take the names.
// The ribbon shows a command's button exactly while its action is visible; a
// group is shown while one of its commands is, a tab while one of its groups
// is. The owner makes an action visible once it binds a handler to it. A
// command may stand in several places (two groups, two drop-down menus); all
// its buttons share the one action.
//
// Groups (by their bar names), tabs and drop-down menus can also be hidden
// outright, whatever their commands do (setItemHidden): the rights hide whole
// bars that way.
#pragma once

#include "shell/ColorScheme.h"
#include "shell/MainCommands.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QIcon;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace kv::ui {

class RibbonGroup;
class TColumnFlow;

class TRibbon : public QWidget {
    Q_OBJECT

public:
    explicit TRibbon(QWidget* parent = nullptr);
    ~TRibbon() override;

    void addTab(const QString& name, const QString& caption);
    void addGroup(const QString& tab, const QString& caption, const QString& name = {});
    // Adds a command to its group (or to its drop-down menu); the action
    // starts hidden (a drop-down menu and a separator start shown). A name
    // that exists already gets one more place with the same action. Returns
    // the action.
    QAction* addCommand(const MainCommandDef& def);
    // Tabs, groups and commands from the tables: kept, and built when first
    // needed (a command or a button looked up, a tab asked about, a command
    // added), so that a window that never shows them (the main window behind
    // the sign-in) does not pay for them.
    void addFromTables(const QList<RibbonTabDef>& tabs, const QList<RibbonGroupDef>& groups,
                       const QList<MainCommandDef>& commands);

    QAction* command(const QString& name) const;
    QStringList commandNames() const;
    // The button that shows a command (its first place); null for menu items.
    QToolButton* commandButton(const QString& name) const;
    // Every button of a command, one per group it stands in.
    QList<QToolButton*> commandButtons(const QString& name) const;

    // Many changes at once: the layout is brought up to date once, at the
    // outermost endUpdate. isShown answers correctly in between.
    void beginUpdate();
    void endUpdate();

    // Hides a group (named by its bar name), a tab, a drop-down menu or a
    // command whatever its contents do; false leaves it to them again.
    void setItemHidden(const QString& name, bool hidden);
    bool isItemHidden(const QString& name) const;
    // Whether an item shows by itself (its tab aside): a command while its
    // action is visible, a drop-down menu while it and one of its items are,
    // a group while one of its commands is, a tab while one of its groups
    // is. Items hidden with setItemHidden and unknown names do not show.
    bool isShown(const QString& name) const;

    // The quick-access bar ("Панель быстрого доступа"): links to commands,
    // in the order added. A link shows its command while the link is
    // visible and the command shows. An action from outside the ribbon
    // takes the place of a link of its name that waits for its command; an
    // action with a menu drops it down.
    void addQuickAccess(QAction* action);
    // A link to the command of that name; a name that is not a command yet
    // is linked when the command is added.
    void addQuickAccessLink(const QString& name);
    void setQuickAccessLinkVisible(const QString& name, bool visible);
    bool isQuickAccessLinkVisible(const QString& name) const;
    bool isQuickAccessShown(const QString& name) const;
    QWidget* quickAccessBar() const
    {
        build();
        return m_quickBar;
    }

    QToolButton* applicationButton() const { return m_appButton; }

    // Tabs only, without their groups (small screens). A click on a tab of
    // a collapsed ribbon drops its groups down over the windows, until a
    // command is chosen or the mouse presses elsewhere; the pin button at
    // the right of the tabs (or a double click on a tab) pins the groups
    // open again, or collapses them.
    void setPanelsCollapsed(bool collapsed);
    bool panelsCollapsed() const { return m_collapsed; }
    // The dropped-down groups of a collapsed ribbon: shown, hidden.
    void showDroppedPanel();
    void hideDroppedPanel();
    bool droppedPanelShown() const;
    // The button that pins the groups open or collapses them.
    QToolButton* pinButton() const { return m_pinButton; }

    void setCurrentTab(const QString& name);
    QString currentTab() const;
    bool isTabShown(const QString& name) const;
    // A group by its caption on a tab, or by its bar name.
    bool isGroupShown(const QString& tab, const QString& caption) const;
    bool isGroupShown(const QString& barName) const;
    QStringList shownTabs() const;

    // Look.
    void setColorScheme(int scheme);
    void setAccent(const CurrentColors& colors);
    void setMulticoloured(bool on);
    int colorScheme() const { return m_scheme; }
    bool multicoloured() const { return m_multicoloured; }

Q_SIGNALS:
    void applicationButtonClicked();
    // The mouse came over a tab's caption (its name).
    void tabHovered(const QString& tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Tab {
        QString name;
        QToolButton* button = nullptr;
        QWidget* page = nullptr;  // the scroll area in the panel
        QWidget* body = nullptr;  // the groups' widget inside it
        QHBoxLayout* layout = nullptr;
        QList<RibbonGroup*> groups;
    };

    struct QuickLink {
        QString name;
        QPointer<QAction> action;
        QToolButton* button = nullptr;
        bool visible = true;
    };

    // The tables of addFromTables made into tabs, groups and commands (once).
    void build() const;
    Tab* tab(const QString& name);
    const Tab* tab(const QString& name) const;
    RibbonGroup* group(const QString& tab, const QString& caption) const;
    bool groupShown(const RibbonGroup* g) const;
    bool actionShown(const QAction* action) const;
    bool quickLinkShown(const QuickLink& link) const;
    void bindQuickLink(QuickLink& link, QAction* action);
    void refresh();
    void fitPanel();
    void applyStyle();
    QIcon iconOf(const MainCommandDef& def) const;
    void updateIcons();
    void tabClicked();
    void droppedPanelHidden();
    void updatePinButton();

    QWidget* m_strip = nullptr;
    QHBoxLayout* m_tabLayout = nullptr;
    QWidget* m_tabHolder = nullptr;
    TColumnFlow* m_tabFlow = nullptr;
    QToolButton* m_appButton = nullptr;
    QButtonGroup* m_tabButtons = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_quickBar = nullptr;
    QHBoxLayout* m_quickLayout = nullptr;
    QList<Tab> m_tabs;
    QHash<QString, QAction*> m_commands;
    QHash<QString, MainCommandDef> m_defs;
    QHash<QString, QList<QToolButton*>> m_buttons;
    QHash<QString, QMenu*> m_menus;
    QSet<QString> m_places;
    QSet<QString> m_hidden;
    QList<QuickLink> m_quick;
    CurrentColors m_colors;
    int m_scheme = kDefaultColorScheme;
    bool m_multicoloured = true;
    int m_updateDepth = 0;
    bool m_refreshPending = false;
    bool m_collapsed = false;
    // What addFromTables was given and build() has not made yet, and the tab
    // to show first.
    struct Tables {
        QList<RibbonTabDef> tabs;
        QList<RibbonGroupDef> groups;
        QList<MainCommandDef> commands;
    };
    QList<Tables> m_unbuilt;
    QString m_firstTab;
    QToolButton* m_pinButton = nullptr;
    // The window the groups drop down in while the ribbon is collapsed.
    QWidget* m_drop = nullptr;
    // When the dropped-down groups last closed by a press outside: a press
    // on the current tab closes them and does not drop them down again.
    qint64 m_dropClosedAt = 0;
};

}  // namespace kv::ui
