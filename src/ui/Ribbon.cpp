/*
 * Shows commands as buttons in groups on tabs, with drop-down menus, a quick access bar and a
 * panel that can collapse. Tables given to addFromTables wait until a question or an addition
 * triggers build(), which makes one QAction for each command name and the buttons for its places.
 * From then on refresh() derives what is shown from the actions and the names in m_hidden, and
 * fitPanel() sets the panel's height from the result. A changed action runs refresh() again;
 * beginUpdate and endUpdate gather many changes into one pass.
 */
#include "ui/Ribbon.h"

#include "ui/ColumnFlow.h"
#include "ui/RibbonIcons.h"
#include "ui/Theme.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace kv::ui {

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kLargeMinWidth = 54;
// The panel of groups at the program's font; it grows with a larger font.
constexpr int kPanelHeight = 96;

// A large button's caption on up to two lines, split at the blank nearest
// the middle.
QString largeCaption(const QString& caption)
{
    const QString t = caption.trimmed();
    // Captions of up to 11 characters stay on one line. "Новый счет клиента" has 18, so its middle
    // is 9; its blanks at 5 and 10 lie 4 and 1 away from it, and the split falls at 10.
    if (t.size() <= 11 || !t.contains(u' '))
        return t;
    qsizetype best = -1;
    // At equal distances the earlier blank wins, since a later one must be strictly nearer to
    // replace it.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == u' ' && (best < 0 || qAbs(i - t.size() / 2) < qAbs(best - t.size() / 2)))
            best = i;
    return t.left(best) + u'\n' + t.mid(best + 1);
}

// A drop-down's caption carries its arrow: after the second line, or on a
// line of its own under a one-line caption. The arrow never covers the
// caption, however long, and the button grows with it.
QString menuCaption(const QString& caption)
{
    const QString lines = largeCaption(caption);
    const QChar arrow(0x25BE);  // ▾
    return lines.contains(u'\n') ? lines + u' ' + arrow : lines + u'\n' + arrow;
}

// A large button: at least kLargeMinWidth wide, and never narrower than its
// caption (a layout short of room squeezes a widget down to its minimum
// size hint only).
class RibbonLargeButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        QSize s = QToolButton::sizeHint();
        s.setWidth(std::max(s.width(), kLargeMinWidth));
        return s;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A tab's caption: the chosen tab's is bold, so every tab keeps the room of
// its bold caption, chosen or not.
class RibbonTabButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        QSize s = QToolButton::sizeHint();
        QFont bold = font();
        bold.setBold(true);
        // Adds the width that bold takes beyond the present font: 60 against 54 gives 6 more, and
        // a tab that is bold already gets nothing added.
        const int more = QFontMetrics(bold).horizontalAdvance(text()) - fontMetrics().horizontalAdvance(text());
        s.setWidth(s.width() + std::max(0, more));
        return s;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// A large button that drops down a menu. Its arrow is part of its caption
// (menuCaption), so the style is told of no menu and draws no arrow of its
// own over the caption.
class RibbonMenuButton : public RibbonLargeButton {
public:
    using RibbonLargeButton::RibbonLargeButton;

protected:
    void initStyleOption(QStyleOptionToolButton* option) const override
    {
        QToolButton::initStyleOption(option);
        option->features &= ~(QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu);
    }
};

}  // namespace

// One captioned group: a row of columns, the caption under it and a line at the right edge. It
// arranges its buttons but has no rule of its own about which commands are shown; TRibbon passes
// that rule to rebuild().
class RibbonGroup : public QWidget {
public:
    // The action and the menu are borrowed. The action belongs to the ribbon, and the menu, which
    // is null unless the item is a drop-down, is deleted through TRibbon's m_menus.
    struct Item {
        QAction* action;
        QToolButton* button;
        CommandKind kind;
        QMenu* menu;
    };

    RibbonGroup(const QString& caption, const QString& name, QWidget* parent)
        : QWidget(parent), caption(caption), name(name)
    {
        setObjectName(QStringLiteral("RibbonGroup"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(6, 3, 7, 2);
        outer->setSpacing(0);
        columns = new QHBoxLayout;
        columns->setSpacing(2);
        columns->setContentsMargins(0, 0, 0, 0);
        outer->addLayout(columns, 1);
        captionLabel = new QLabel(caption, this);
        captionLabel->setObjectName(QStringLiteral("RibbonGroupCaption"));
        captionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        outer->addWidget(captionLabel);
    }

    // Lays out the buttons whose commands are shown; false when none is.
    bool rebuild(const std::function<bool(const Item&)>& shownItem, bool hidden)
    {
        // takeAt detaches an item without deleting it, so the old columns are deleted by hand.
        // Deleting the layout item of a widget leaves the widget alone: the buttons survive this
        // and are placed again below.
        while (QLayoutItem* it = columns->takeAt(0)) {
            if (QLayout* l = it->layout()) {
                while (QLayoutItem* inner = l->takeAt(0))
                    delete inner;
            }
            delete it;
        }
        bool any = false;
        QVBoxLayout* smallColumn = nullptr;
        int inColumn = 0;
        for (const Item& item : items) {
            const bool shown = !hidden && shownItem(item);
            item.button->setVisible(shown);
            if (!shown)
                continue;
            any = true;
            if (item.kind == CommandKind::Small) {
                // Small buttons stack three to a column: five in succession fill one column with
                // three and start a second with two.
                if (!smallColumn || inColumn == 3) {
                    smallColumn = new QVBoxLayout;
                    smallColumn->setSpacing(1);
                    smallColumn->setContentsMargins(0, 0, 0, 0);
                    columns->addLayout(smallColumn);
                    inColumn = 0;
                }
                smallColumn->addWidget(item.button);
                ++inColumn;
            } else {
                // A large button closes the column of small ones before it, and the stretch keeps
                // these at the top. Small, large, small therefore gives three columns, the last
                // one begun anew.
                if (smallColumn)
                    smallColumn->addStretch(1);
                smallColumn = nullptr;
                columns->addWidget(item.button, 0, Qt::AlignTop);
            }
        }
        // The last column has no large button after it to close it, so it gets its stretch here.
        if (smallColumn)
            smallColumn->addStretch(1);
        setVisible(any);
        return any;
    }

    QString caption;
    // The name under which setItemHidden and isShown know the group. It may be empty; such a group
    // cannot be hidden by a name of its own.
    QString name;
    // Kept in the order of adding, which is also the order in which rebuild() places the buttons.
    QList<Item> items;
    QHBoxLayout* columns = nullptr;
    QLabel* captionLabel = nullptr;
    QColor separator = QColor(0xDD, 0xDD, 0xDD);

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(separator);
        p.drawLine(width() - 1, 6, width() - 1, height() - 6);
    }
};

// Makes the fixed frame: the strip with the application button, the room for tabs, the quick
// access bar and the pin button, and under it the empty stack of pages. Tabs, groups and commands
// are added later.
TRibbon::TRibbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("RibbonStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_tabLayout = new QHBoxLayout(m_strip);
    m_tabLayout->setContentsMargins(0, 0, 6, 0);
    m_tabLayout->setSpacing(0);

    m_appButton = new QToolButton(m_strip);
    m_appButton->setObjectName(QStringLiteral("RibbonAppButton"));
    m_appButton->setText(kApplicationButtonCaption);
    m_appButton->setToolTip(QStringLiteral("Настройки программы"));
    m_appButton->setCursor(Qt::PointingHandCursor);
    connect(m_appButton, &QToolButton::clicked, this, &TRibbon::applicationButtonClicked);
    m_tabLayout->addWidget(m_appButton, 0, Qt::AlignTop);
    m_tabLayout->addSpacing(4);
    // The tabs go on in a second row where the window is narrower than
    // they need (a small screen, a larger font): every caption shows whole.
    m_tabHolder = new QWidget(m_strip);
    m_tabHolder->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabFlow = new TColumnFlow(m_tabHolder, 0, 0);
    m_tabLayout->addWidget(m_tabHolder, 1);

    m_tabButtons = new QButtonGroup(this);
    // In an exclusive group a click on the checked tab leaves it checked. It still emits clicked,
    // which is how the current tab can drop down its groups while they are collapsed.
    m_tabButtons->setExclusive(true);

    m_quickBar = new QWidget(m_strip);
    m_quickBar->setObjectName(QStringLiteral("QuickBar"));
    m_quickBar->setToolTip(QStringLiteral("Панель быстрого доступа"));
    m_quickLayout = new QHBoxLayout(m_quickBar);
    m_quickLayout->setContentsMargins(0, 0, 0, 0);
    m_quickLayout->setSpacing(1);
    m_tabLayout->addWidget(m_quickBar, 0, Qt::AlignTop);
    m_pinButton = new QToolButton(m_strip);
    m_pinButton->setObjectName(QStringLiteral("RibbonPinButton"));
    m_pinButton->setAutoRaise(true);
    m_pinButton->setCursor(Qt::PointingHandCursor);
    connect(m_pinButton, &QToolButton::clicked, this, Guard([this] { setPanelsCollapsed(!m_collapsed); }));
    m_tabLayout->addSpacing(4);
    m_tabLayout->addWidget(m_pinButton, 0, Qt::AlignTop);
    outer->addWidget(m_strip);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPanel"));
    m_pages->setFixedHeight(kPanelHeight);
    // The panel's height follows the font (see fitPanel).
    m_pages->installEventFilter(this);
    outer->addWidget(m_pages);

    // applyStyle reads these colours at once, so they need a value before setAccent brings others.
    m_colors = AccentColors(kDefaultAccent);
    applyStyle();
    updatePinButton();
}

TRibbon::~TRibbon()
{
    // The drop-down menus have no parent widget (see addCommand).
    qDeleteAll(m_menus);
}

// Gives a pointer into m_tabs, which appending a tab may move; it must not be kept across addTab.
TRibbon::Tab* TRibbon::tab(const QString& name)
{
    for (Tab& t : m_tabs)
        if (t.name == name)
            return &t;
    return nullptr;
}

const TRibbon::Tab* TRibbon::tab(const QString& name) const
{
    for (const Tab& t : m_tabs)
        if (t.name == name)
            return &t;
    return nullptr;
}

// A caption identifies a group within its tab: two tabs may each have a group with the same
// caption.
RibbonGroup* TRibbon::group(const QString& tabName, const QString& caption) const
{
    if (const Tab* t = tab(tabName))
        for (RibbonGroup* g : t->groups)
            if (g->caption == caption)
                return g;
    return nullptr;
}

void TRibbon::addTab(const QString& name, const QString& caption)
{
    // Tables given earlier are built first, so their tabs stand before this one. When build()
    // itself calls addTab, the tables have been taken out already and this returns at once.
    build();
    if (tab(name))
        return;
    Tab t;
    t.name = name;
    t.button = new RibbonTabButton(m_tabHolder);
    t.button->setObjectName(QStringLiteral("RibbonTab"));
    t.button->setProperty("tabName", name);
    t.button->setText(caption);
    t.button->setCheckable(true);
    t.button->setCursor(Qt::PointingHandCursor);
    // Entering and double-clicking the tab reach eventFilter this way, which knows a tab by the
    // tabName property set above.
    t.button->installEventFilter(this);
    m_tabButtons->addButton(t.button);
    m_tabFlow->addWidget(t.button);
    // A tab's groups scroll sideways where the window is narrower than they
    // need (a small screen, a larger font): every command stays reachable.
    auto* scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("RibbonPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t.body = new QWidget;
    t.body->setObjectName(QStringLiteral("RibbonPage"));
    scroll->setWidget(t.body);
    t.body->installEventFilter(this);
    t.page = scroll;
    t.layout = new QHBoxLayout(t.body);
    t.layout->setContentsMargins(2, 2, 2, 2);
    t.layout->setSpacing(0);
    // The stretch stays the last item of the page: addGroup inserts before it, so the groups
    // gather at the left.
    t.layout->addStretch(1);
    m_pages->addWidget(t.page);
    // The handler below needs the page after t, a local variable, has gone, so it captures this
    // pointer.
    QWidget* page = t.page;
    // toggled also fires when code checks a tab, so setCurrentTab and refresh() switch the page
    // just as a click does. Dropping down the groups hangs on clicked instead, which checking from
    // code does not emit.
    connect(t.button, &QToolButton::toggled, this, [this, page](bool on) {
        if (on) {
            m_pages->setCurrentWidget(page);
            fitPanel();
        }
    });
    connect(t.button, &QToolButton::clicked, this, Guard(this, &TRibbon::tabClicked));
    // The struct is copied into the list, so its pointers must all be set by now.
    m_tabs.append(t);
    refresh();
}

void TRibbon::addGroup(const QString& tabName, const QString& caption, const QString& name)
{
    build();
    Tab* t = tab(tabName);
    if (!t || group(tabName, caption))
        return;
    auto* g = new RibbonGroup(caption, name, t->body);
    t->groups.append(g);
    // count() - 1 is the place of the stretch: with two groups before it the count is 3, and the
    // new group goes in at 2.
    t->layout->insertWidget(t->layout->count() - 1, g);
    // An empty group would take up room, so it stays hidden until refresh() finds a command to
    // show in it.
    g->hide();
}

// Adds one placing of a command. The action is made by the first call for a name and returned by
// later ones, so a command placed in three groups has one action, one enabled state and three
// buttons. The result is not null even when no button or menu entry could be made.
QAction* TRibbon::addCommand(const MainCommandDef& def)
{
    build();
    const QString name = CommandName(def.command);
    const QString tabName = CommandName(def.tab);
    const QString menuName = def.menu ? CommandName(*def.menu) : QString();
    // Command, tab, group and menu together make the place. The same definition given twice adds
    // nothing, while the same command in another group gets another button.
    const QString place = name + u'|' + tabName + u'|' + def.group + u'|' + menuName;
    QAction* action = m_commands.value(name);
    if (action && m_places.contains(place))
        return action;
    m_places.insert(place);
    // Text, shortcut, starting visibility and icon come from the first definition of a command;
    // later ones add a place and do not change these.
    const bool first = action == nullptr;
    if (first) {
        action = new QAction(def.caption.trimmed(), this);
        // actionShown and addQuickAccess look a command up by its object name, so this must stay
        // equal to its key in m_commands.
        action->setObjectName(name);
        if (!def.shortcut.isEmpty())
            action->setShortcut(QKeySequence(def.shortcut));
        // A command shows once a handler is bound; a drop-down shows while
        // one of its items does; a separator stands as designed.
        action->setVisible(def.kind == CommandKind::Menu || def.kind == CommandKind::Separator);
        if (def.kind == CommandKind::Separator)
            action->setSeparator(true);
        m_commands.insert(name, action);
        m_defs.insert(name, def);
        // Setting an action visible or invisible emits changed, so whoever binds a handler need
        // not tell the ribbon. Changes made between beginUpdate and endUpdate end in a single
        // pass.
        connect(action, &QAction::changed, this, &TRibbon::refresh);
        // A command chosen from the dropped-down groups closes them.
        connect(action, &QAction::triggered, this, Guard(this, &TRibbon::hideDroppedPanel));
        // A quick access link may name a command that does not exist yet. It has waited without a
        // button and gets one now.
        for (QuickLink& link : m_quick)
            if (!link.action && link.name == name)
                bindQuickLink(link, action);
    }

    // A drop-down must be added before its items: its menu is looked up this once, and an item
    // that finds none keeps its action but gets no entry.
    if (!menuName.isEmpty()) {
        // An item of a drop-down menu.
        if (QMenu* menu = m_menus.value(menuName))
            menu->addAction(action);
        if (first && def.kind != CommandKind::Separator)
            action->setIcon(iconOf(def));
        refresh();
        return action;
    }

    RibbonGroup* g = group(tabName, def.group);
    // No button is made for an unknown group, for a separator, or for a further placing of a
    // drop-down, whose menu comes with its first button.
    if (!g || def.kind == CommandKind::Separator || (!first && def.kind == CommandKind::Menu))
        return action;
    QToolButton* button = def.kind == CommandKind::Menu    ? new RibbonMenuButton(g)
                          : def.kind == CommandKind::Small ? new QToolButton(g)
                                                           : new RibbonLargeButton(g);
    button->setObjectName(def.kind == CommandKind::Small ? QStringLiteral("RibbonSmall")
                                                          : QStringLiteral("RibbonLarge"));
    // The button follows the action's text, icon and enabled state from here on. Its visibility is
    // set separately, by rebuild().
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QMenu* menu = nullptr;
    if (def.kind == CommandKind::Small) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
        button->setMinimumHeight(24);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setMinimumHeight(70);
        // The button shows the action's icon text, so the line break goes there, while text()
        // stays on one line for menus.
        action->setIconText(largeCaption(def.caption));
        if (def.kind == CommandKind::Menu) {
            action->setIconText(menuCaption(def.caption));
            // A menu enables and disables the action it drops down from as it
            // is itself enabled. Inside the ribbon it would follow the ribbon,
            // which the main window disables while a window opens, and leave
            // the command disabled for good; so it stands outside.
            menu = new QMenu;
            menu->setObjectName(name + QStringLiteral("Menu"));
            action->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
            m_menus.insert(name, menu);
        }
    }
    // Kept in the order of placing; commandButton answers with the first.
    m_buttons[name].append(button);
    g->items.append({action, button, def.kind, menu});
    if (first)
        action->setIcon(iconOf(def));
    refresh();
    return action;
}

// Stores the tables without making a widget or an action. Several calls add up, and build() works
// through them in the order they were given.
void TRibbon::addFromTables(const QList<RibbonTabDef>& tabs, const QList<RibbonGroupDef>& groups,
                            const QList<MainCommandDef>& commands)
{
    m_unbuilt.append({tabs, groups, commands});
}

void TRibbon::build() const
{
    if (m_unbuilt.isEmpty())
        return;
    // Built on the first question: the ribbon's answers are those of the
    // built ribbon.
    auto* self = const_cast<TRibbon*>(this);
    // The list is emptied before the first addTab, because addTab, addGroup and addCommand call
    // build() themselves and must find nothing left to do.
    const QList<Tables> tables = std::exchange(self->m_unbuilt, {});
    // Laid out at once, as if built when the tables were given, whatever
    // update the question comes in.
    const int depth = std::exchange(self->m_updateDepth, 0);
    // With the depth set aside, the endUpdate below reaches 0 and lays out now. For a caller two
    // updates deep the depth goes from 0 to 1, back to 0, and is then restored to 2.
    self->beginUpdate();
    for (const Tables& t : tables) {
        // The order matters: addGroup drops a group whose tab is unknown, and addCommand makes no
        // button without its group.
        for (const RibbonTabDef& tab : t.tabs)
            self->addTab(CommandName(tab.tab), tab.caption);
        for (const RibbonGroupDef& g : t.groups)
            self->addGroup(CommandName(g.tab), g.caption, g.bar ? CommandName(*g.bar) : QString());
        for (const MainCommandDef& c : t.commands)
            self->addCommand(c);
    }
    if (!m_firstTab.isEmpty())
        self->setCurrentTab(std::exchange(self->m_firstTab, {}));
    self->endUpdate();
    self->m_updateDepth = depth;
}

QAction* TRibbon::command(const QString& name) const
{
    build();
    return m_commands.value(name);
}

QStringList TRibbon::commandNames() const
{
    build();
    return m_commands.keys();
}

QToolButton* TRibbon::commandButton(const QString& name) const
{
    build();
    // An unknown name, or a command without a button such as an item of a menu, gives null.
    return m_buttons.value(name).value(0);
}

QList<QToolButton*> TRibbon::commandButtons(const QString& name) const
{
    build();
    return m_buttons.value(name);
}

// Updates nest. Until the outermost one ends, refresh() notes that it was asked for and does
// nothing else.
void TRibbon::beginUpdate()
{
    ++m_updateDepth;
}

// From depth 2 the first call goes to 1 and does nothing; the second reaches 0 and refreshes once,
// if anything asked for it. A call without its beginUpdate is ignored.
void TRibbon::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_refreshPending)
        refresh();
}

// The name may be that of a command, a tab or a named group, since all three are looked up in the
// same set. It need not exist yet: the set is consulted at each refresh.
void TRibbon::setItemHidden(const QString& name, bool hidden)
{
    if (hidden == m_hidden.contains(name))
        return;
    if (hidden)
        m_hidden.insert(name);
    else
        m_hidden.remove(name);
    refresh();
}

bool TRibbon::isItemHidden(const QString& name) const
{
    return m_hidden.contains(name);
}

// An action is shown when it is visible, not hidden by name and, if it has a menu, when at least
// one item in it is shown. The call recurses into the menu, so hiding its last item hides the
// drop-down too; separators do not count.
bool TRibbon::actionShown(const QAction* action) const
{
    if (!action || !action->isVisible() || m_hidden.contains(action->objectName()))
        return false;
    if (const QMenu* menu = m_menus.value(action->objectName())) {
        for (const QAction* item : menu->actions())
            if (!item->isSeparator() && actionShown(item))
                return true;
        return false;
    }
    return true;
}

// Answers from the actions and not from the widgets, so it is right even while a refresh is put
// off. It must keep to the rules by which refresh() and rebuild() show a group. Whether the tab
// itself is hidden is not considered.
bool TRibbon::groupShown(const RibbonGroup* g) const
{
    if (!g->name.isEmpty() && m_hidden.contains(g->name))
        return false;
    for (const RibbonGroup::Item& item : g->items)
        if (actionShown(item.action))
            return true;
    return false;
}

// Looks for the name among the commands first, then among tabs and named groups; an unknown one
// gives false. A hidden tab answers false for itself, but not for the commands and groups on it.
bool TRibbon::isShown(const QString& name) const
{
    build();
    if (const QAction* action = m_commands.value(name))
        return actionShown(action);
    for (const Tab& t : m_tabs) {
        if (t.name == name) {
            if (m_hidden.contains(name))
                return false;
            for (const RibbonGroup* g : t.groups)
                if (groupShown(g))
                    return true;
            return false;
        }
        for (const RibbonGroup* g : t.groups)
            if (!g->name.isEmpty() && g->name == name)
                return groupShown(g);
    }
    return false;
}

void TRibbon::bindQuickLink(QuickLink& link, QAction* action)
{
    link.action = action;
    auto* b = new QToolButton(m_quickBar);
    b->setObjectName(QStringLiteral("QuickAccessButton"));
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIconSize(QSize(kSmallIcon, kSmallIcon));
    if (action->menu())
        b->setPopupMode(QToolButton::InstantPopup);
    // In the order of the links, whichever was bound first.
    int at = 0;
    // The link is recognised by its address, so it must be the element of m_quick itself and not a
    // copy. If the first of three links has a button and the second none, the third goes in at 1.
    for (const QuickLink& other : m_quick) {
        if (&other == &link)
            break;
        if (other.button)
            ++at;
    }
    m_quickLayout->insertWidget(at, b);
    link.button = b;
    // A command of the ribbon was connected to refresh() by addCommand already. A second
    // connection would run it twice for each change.
    connect(action, &QAction::changed, this, &TRibbon::refresh, Qt::UniqueConnection);
}

// Also takes an action the ribbon does not own. A link waiting under the action's object name is
// filled and keeps its place; otherwise a new one goes to the end.
void TRibbon::addQuickAccess(QAction* action)
{
    for (QuickLink& link : m_quick) {
        if (!link.action && link.name == action->objectName()) {
            bindQuickLink(link, action);
            refresh();
            return;
        }
    }
    m_quick.append({action->objectName(), nullptr, nullptr, true});
    // The link is bound after it has joined the list, where bindQuickLink looks for its address.
    bindQuickLink(m_quick.last(), action);
    refresh();
}

// Watches several kinds of objects: the page stack and the tab bodies for changes of size, the tab
// buttons, known by their tabName property, and the dropped-down panel. Apart from the double
// click on a tab, the events go on to their receivers.
bool TRibbon::eventFilter(QObject* watched, QEvent* event)
{
    // A new font, or buttons whose sizes changed as they were polished.
    if ((watched == m_pages || watched->objectName() == u"RibbonPage")
        && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::LayoutRequest))
        fitPanel();
    if (event->type() == QEvent::Enter) {
        const QString name = watched->property("tabName").toString();
        if (!name.isEmpty())
            Q_EMIT tabHovered(name);
    }
    // A double click on a tab pins the groups open or collapses them.
    if (event->type() == QEvent::MouseButtonDblClick && !watched->property("tabName").toString().isEmpty()) {
        setPanelsCollapsed(!m_collapsed);
        return true;
    }
    // A popup also closes by itself, on Escape or a press outside it. The return of the pages
    // therefore hangs on its Hide event and not on hideDroppedPanel().
    if (watched == m_drop && event->type() == QEvent::Hide)
        droppedPanelHidden();
    return QWidget::eventFilter(watched, event);
}

void TRibbon::setPanelsCollapsed(bool collapsed)
{
    // Hiding the popup moves the pages back under the tabs. m_collapsed is still true at that
    // moment, so they stay hidden until refresh() below shows them.
    if (!collapsed)
        hideDroppedPanel();
    m_collapsed = collapsed;
    updatePinButton();
    refresh();
}

void TRibbon::updatePinButton()
{
    m_pinButton->setArrowType(m_collapsed ? Qt::DownArrow : Qt::UpArrow);
    m_pinButton->setToolTip(m_collapsed ? QStringLiteral("Закрепить ленту: группы команд видны всегда")
                                        : QStringLiteral("Свернуть ленту: видны только вкладки"));
}

void TRibbon::tabClicked()
{
    // While the groups are pinned open, the toggled handler has switched the page and nothing is
    // left to do.
    if (!m_collapsed)
        return;
    // The press on the current tab that closed the groups closes them only.
    if (QDateTime::currentMSecsSinceEpoch() - m_dropClosedAt < 250)
        return;
    showDroppedPanel();
}

bool TRibbon::droppedPanelShown() const
{
    return m_drop && m_drop->isVisible();
}

void TRibbon::showDroppedPanel()
{
    if (!m_collapsed || shownTabs().isEmpty())
        return;
    // The popup is made at first use and kept for later ones; as a child of the ribbon it is
    // deleted with it.
    if (!m_drop) {
        m_drop = new QWidget(this, Qt::Popup);
        m_drop->setObjectName(QStringLiteral("RibbonDrop"));
        auto* l = new QVBoxLayout(m_drop);
        l->setContentsMargins(0, 0, 0, 0);
        m_drop->installEventFilter(this);
    }
    // This takes the pages out of the ribbon's layout and makes them children of the popup.
    // droppedPanelHidden() undoes it.
    m_drop->layout()->addWidget(m_pages);
    // The pages were hidden explicitly while collapsed, so showing the popup would not bring them
    // up.
    m_pages->show();
    // The height must be settled first, because the popup takes its fixed size from it on the next
    // line.
    fitPanel();
    m_drop->setFixedSize(width(), m_pages->height());
    m_drop->move(mapToGlobal(QPoint(0, m_strip->height())));
    m_drop->show();
}

void TRibbon::hideDroppedPanel()
{
    if (droppedPanelShown())
        m_drop->hide();
}

void TRibbon::droppedPanelHidden()
{
    // tabClicked compares this time with its own: after a close at 1000 ms a click at 1100 opens
    // nothing, while one at 1300 drops the groups down again.
    m_dropClosedAt = QDateTime::currentMSecsSinceEpoch();
    // The groups go back under the tabs, hidden while collapsed.
    if (m_pages->parentWidget() != this) {
        static_cast<QVBoxLayout*>(layout())->addWidget(m_pages);
        m_pages->setVisible(!m_collapsed && !shownTabs().isEmpty());
    }
}

// Reserves a place in the bar by name. This does not build waiting tables, so the link may stay
// without a button until addCommand makes its action; a name already in the bar is ignored.
void TRibbon::addQuickAccessLink(const QString& name)
{
    for (const QuickLink& link : m_quick)
        if (link.name == name)
            return;
    m_quick.append({name, nullptr, nullptr, true});
    if (QAction* action = m_commands.value(name))
        bindQuickLink(m_quick.last(), action);
    refresh();
}

void TRibbon::setQuickAccessLinkVisible(const QString& name, bool visible)
{
    for (QuickLink& link : m_quick)
        if (link.name == name)
            link.visible = visible;
    refresh();
}

bool TRibbon::isQuickAccessLinkVisible(const QString& name) const
{
    for (const QuickLink& link : m_quick)
        if (link.name == name)
            return link.visible;
    return false;
}

bool TRibbon::quickLinkShown(const QuickLink& link) const
{
    // A link still waiting for its action has no button to show.
    if (!link.visible || !link.action)
        return false;
    // A command of the ribbon follows its own rules; an outside action its
    // visibility.
    return m_commands.value(link.name) == link.action ? actionShown(link.action) : link.action->isVisible();
}

bool TRibbon::isQuickAccessShown(const QString& name) const
{
    build();
    for (const QuickLink& link : m_quick)
        if (link.name == name)
            return quickLinkShown(link);
    return false;
}

void TRibbon::setCurrentTab(const QString& name)
{
    // Before the tabs are built: the tab they start on.
    if (!m_unbuilt.isEmpty()) {
        m_firstTab = name;
        return;
    }
    // An unknown or hidden tab is ignored, and the current one stays.
    if (Tab* t = tab(name); t && !t->button->isHidden())
        t->button->setChecked(true);
}

QString TRibbon::currentTab() const
{
    build();
    for (const Tab& t : m_tabs)
        if (t.button->isChecked())
            return t.name;
    return {};
}

bool TRibbon::isTabShown(const QString& name) const
{
    build();
    const Tab* t = tab(name);
    // isHidden() reads the button's own flag, whereas isVisible() would also be false as long as
    // the window is not on the screen.
    return t && !t->button->isHidden();
}

// Tells whether the group is shown on its tab, even if that tab is hidden. The overload by bar
// name asks the tab's button as well.
bool TRibbon::isGroupShown(const QString& tabName, const QString& caption) const
{
    build();
    const RibbonGroup* g = group(tabName, caption);
    return g && !g->isHidden();
}

bool TRibbon::isGroupShown(const QString& barName) const
{
    build();
    for (const Tab& t : m_tabs)
        for (const RibbonGroup* g : t.groups)
            if (g->name == barName)
                return !g->isHidden() && !t.button->isHidden();
    return false;
}

QStringList TRibbon::shownTabs() const
{
    // (Tabs not built yet show nothing: nothing of theirs is bound.)
    QStringList l;
    for (const Tab& t : m_tabs)
        if (!t.button->isHidden())
            l.append(t.name);
    return l;
}

// Recomputes what is shown from the bottom up: buttons, then groups, then tabs, the current tab
// and the quick access bar. It has to follow each change of m_hidden, m_quick or m_collapsed, and
// running it again without a change gives the same result.
void TRibbon::refresh()
{
    if (m_updateDepth > 0) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    const auto shownItem = [this](const RibbonGroup::Item& item) { return actionShown(item.action); };
    for (Tab& t : m_tabs) {
        const bool tabHidden = m_hidden.contains(t.name);
        bool any = false;
        for (RibbonGroup* g : t.groups) {
            const bool groupHidden = tabHidden || (!g->name.isEmpty() && m_hidden.contains(g->name));
            // rebuild() has to stand on the left: with any first, || would skip the remaining
            // groups as soon as one was shown, and they would keep their old buttons.
            any = g->rebuild(shownItem, groupHidden) || any;
        }
        t.button->setVisible(any);
    }
    // The current tab stays unless it has gone; then the first shown one.
    QAbstractButton* current = m_tabButtons->checkedButton();
    if (!current || current->isHidden()) {
        for (Tab& t : m_tabs) {
            if (!t.button->isHidden()) {
                // Checking the button emits toggled, which brings its page to the front. If no tab
                // is shown, the loop finds none and the pages are hidden below.
                t.button->setChecked(true);
                break;
            }
        }
    }
    for (const QuickLink& link : m_quick)
        if (link.button)
            link.button->setVisible(quickLinkShown(link));
    // While the pages hang in the popup they must stay visible although the ribbon is collapsed;
    // droppedPanelHidden() settles their state once it closes.
    if (!droppedPanelShown())
        m_pages->setVisible(!m_collapsed && !shownTabs().isEmpty());
    fitPanel();
}

void TRibbon::fitPanel()
{
    // As tall as the tallest page needs (captions of two lines at a larger
    // font), the same on every tab; never lower than designed.
    int needs = 0;
    bool scrolls = false;
    for (const Tab& t : m_tabs) {
        // Carries out pending layout changes now, so the size hints read below include buttons
        // just shown or hidden.
        t.layout->activate();
        needs = std::max(needs, t.body->sizeHint().height());
        // The page in front alone decides about the scroll bar: a body that needs at least 900 in
        // a panel 800 wide gets one.
        if (t.page == m_pages->currentWidget())
            scrolls = t.body->minimumSizeHint().width() > m_pages->contentsRect().width();
    }
    // The sideways scroll bar under the groups of a tab wider than the window.
    if (scrolls)
        needs += static_cast<QScrollArea*>(m_pages->currentWidget())->horizontalScrollBar()->sizeHint().height();
    // The panel's own lines above and below the groups.
    needs += 2 * m_pages->frameWidth();
    // A tallest page of 90 leaves the panel at 96; with a scroll bar of 12 under it the need is
    // 102, and the panel grows to that.
    const int height = std::max(kPanelHeight, needs);
    // A new height can cause a layout request, which comes back here through eventFilter. Setting
    // the height just when it differs ends that circle.
    if (m_pages->height() != height || m_pages->minimumHeight() != height)
        m_pages->setFixedHeight(height);
}

void TRibbon::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A new width can bring the sideways scroll bar or take it away, and the height depends on it.
    fitPanel();
}

void TRibbon::setColorScheme(int scheme)
{
    m_scheme = scheme;
    applyStyle();
}

void TRibbon::setAccent(const CurrentColors& colors)
{
    m_colors = colors;
    applyStyle();
}

void TRibbon::setMulticoloured(bool on)
{
    if (m_multicoloured == on)
        return;
    m_multicoloured = on;
    updateIcons();
}

QIcon TRibbon::iconOf(const MainCommandDef& def) const
{
    // An item of a menu gets the small icon whatever its kind. As the icon is made from a
    // command's first definition, that placing decides the size for its later ones too.
    const int size = (def.kind == CommandKind::Small || def.menu) ? kSmallIcon : kLargeIcon;
    return RibbonIcon(def.icon, m_multicoloured, size);
}

void TRibbon::updateIcons()
{
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        // m_defs is filled together with m_commands, so each command has its definition here.
        const MainCommandDef& def = m_defs[it.key()];
        if (def.kind != CommandKind::Separator)
            it.value()->setIcon(iconOf(def));
    }
}

void TRibbon::applyStyle()
{
    const RibbonPalette pal = RibbonThemePalette(m_scheme);
    const QString hot = TColorToHex(m_colors.Hot);
    const QString down = TColorToHex(m_colors.Down);
    const QString dark = TColorToHex(m_colors.Dark);
    const QString super = TColorToHex(m_colors.Super);
    // The rules find their widgets by object name, so a name changed where a widget is made must
    // change here too. The arguments fill %1 to %9 in their order: %6 is Dark, %7 Super, %8 Hot
    // and %9 Down.
    const QString sheet = QStringLiteral(
        "#Ribbon { background: %1; border-bottom: 1px solid %3; }\n"
        "#RibbonStrip { background: %1; }\n"
        "#RibbonAppButton { background: %6; color: white; font-weight: bold; border: none;"
        " padding: 5px 16px; margin: 0; }\n"
        "#RibbonAppButton:hover { background: %7; }\n"
        "#RibbonTab { color: %4; background: transparent; border: 1px solid transparent;"
        " border-bottom: none; padding: 5px 13px 5px 13px; margin-top: 2px; }\n"
        "#RibbonTab:hover { color: %6; }\n"
        "#RibbonTab:checked { background: %2; color: %6; border-color: %3; font-weight: bold; }\n"
        "#RibbonPanel { background: %2; border-top: 1px solid %3; border-bottom: 1px solid %3; }\n"
        "#RibbonPinButton { border: none; background: transparent; }\n"
        "#RibbonPage { background: %2; }\n"
        "#RibbonPageScroll { background: %2; border: none; }\n"
        "#RibbonGroupCaption { color: %5; font-size: 8pt; padding-bottom: 1px; }\n"
        "#RibbonLarge, #RibbonSmall, #QuickAccessButton { color: %4; border: 1px solid transparent;"
        " border-radius: 2px; background: transparent; padding: 2px 4px; }\n"
        "#RibbonSmall { text-align: left; }\n"
        "#RibbonLarge:hover, #RibbonSmall:hover, #QuickAccessButton:hover { background: %8; border-color: %9; }\n"
        "#RibbonLarge:pressed, #RibbonSmall:pressed, #QuickAccessButton:pressed { background: %9; }\n")
        .arg(pal.tabStrip.name(), pal.panel.name(), pal.border.name(), pal.text.name(),
             pal.groupCaption.name(), dark, super, hot, down);
    // A style sheet costs a polish of every button: only a change is applied.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    for (const Tab& t : m_tabs)
        for (RibbonGroup* g : t.groups) {
            // A group paints its dividing line itself and not through the style sheet, so the
            // colour is handed over and a repaint asked for.
            g->separator = pal.separator;
            g->update();
        }
}

}  // namespace kv::ui
