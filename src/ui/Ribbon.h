// The main window's ribbon: the application button that opens the settings
// view, a row of tabs, and on each tab groups of large and small command
// buttons with their captions; a quick-access bar sits at the right of the
// tab row.
//
// Every command is a QAction named like its control ("ClientManagerBtn").
// The ribbon shows a command's button exactly while its action is visible; a
// group is shown while one of its commands is, a tab while one of its groups
// is. The owner makes an action visible once it binds a handler to it.
#pragma once

#include "shell/ColorScheme.h"
#include "shell/MainCommands.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace kv::ui {

class RibbonGroup;

class TRibbon : public QWidget {
    Q_OBJECT

public:
    explicit TRibbon(QWidget* parent = nullptr);
    ~TRibbon() override;

    void addTab(const QString& name, const QString& caption);
    void addGroup(const QString& tab, const QString& caption, const QString& name = {});
    // Adds a command to its group (or to its drop-down menu); the action
    // starts hidden and disabled-free. Returns the action.
    QAction* addCommand(const MainCommandDef& def);
    // Builds tabs, groups and commands from the tables.
    void addFromTables(const QList<RibbonTabDef>& tabs, const QList<RibbonGroupDef>& groups,
                       const QList<MainCommandDef>& commands);

    QAction* command(const QString& name) const;
    QStringList commandNames() const;
    // The button that shows a command; null for menu items.
    QToolButton* commandButton(const QString& name) const;

    // The quick-access bar ("Панель быстрого доступа").
    void addQuickAccess(QAction* action);
    QWidget* quickAccessBar() const { return m_quickBar; }

    QToolButton* applicationButton() const { return m_appButton; }

    // Tabs only, without their groups (small screens).
    void setPanelsCollapsed(bool collapsed);
    bool panelsCollapsed() const { return m_collapsed; }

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

private:
    struct Tab {
        QString name;
        QToolButton* button = nullptr;
        QWidget* page = nullptr;
        QHBoxLayout* layout = nullptr;
        QList<RibbonGroup*> groups;
    };

    Tab* tab(const QString& name);
    const Tab* tab(const QString& name) const;
    RibbonGroup* group(const QString& tab, const QString& caption) const;
    void refresh();
    void scheduleRefresh();
    void applyStyle();
    void updateIcons();

    QWidget* m_strip = nullptr;
    QHBoxLayout* m_tabLayout = nullptr;
    QToolButton* m_appButton = nullptr;
    QButtonGroup* m_tabButtons = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_quickBar = nullptr;
    QHBoxLayout* m_quickLayout = nullptr;
    QList<Tab> m_tabs;
    QHash<QString, QAction*> m_commands;
    QHash<QString, MainCommandDef> m_defs;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QMenu*> m_menus;
    QList<QPair<QAction*, QToolButton*>> m_quick;
    CurrentColors m_colors;
    int m_scheme = kDefaultColorScheme;
    bool m_multicoloured = true;
    bool m_refreshPending = false;
    bool m_collapsed = false;
};

}  // namespace kv::ui
