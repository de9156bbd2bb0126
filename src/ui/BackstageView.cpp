/*
 * Shows a column of page captions and commands beside the content of the chosen page. The checked
 * button of an exclusive group is the only record of the current page: clicks, setCurrentPage and
 * the hiding of a page all work by checking a button, and its toggled signal then changes the
 * title and the stack. A page may be added before its widget exists, and hidden before it is added
 * at all. Closing is only requested by signal; the view does not hide itself.
 */
#include "ui/BackstageView.h"

#include <QAction>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::ui {

TBackstageView::TBackstageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RibbonBackstageView"));
    // A subclass of QWidget paints the background of its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_nav = new QWidget(this);
    m_nav->setObjectName(QStringLiteral("BackstageNav"));
    m_nav->setAttribute(Qt::WA_StyledBackground);
    m_nav->setFixedWidth(200);
    m_navLayout = new QVBoxLayout(m_nav);
    m_navLayout->setContentsMargins(0, 12, 0, 12);
    m_navLayout->setSpacing(0);

    auto* back = new QToolButton(m_nav);
    back->setObjectName(QStringLiteral("BackstageBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("Назад"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &TBackstageView::closeRequested);
    m_navLayout->addWidget(back, 0, Qt::AlignLeft);
    m_navLayout->addSpacing(14);
    m_navLayout->addStretch(1);
    // The index just past the stretch: back button, spacing and stretch make 3.
    m_commandsAt = m_navLayout->count();
    row->addWidget(m_nav);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("BackstageContent"));
    right->setAttribute(Qt::WA_StyledBackground);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(36, 24, 36, 24);
    rightLayout->setSpacing(16);
    m_title = new QLabel(right);
    m_title->setObjectName(QStringLiteral("BackstageTitle"));
    rightLayout->addWidget(m_title);
    m_stack = new QStackedWidget(right);
    // What a page shows until its widget comes.
    m_empty = new QWidget(m_stack);
    m_stack->addWidget(m_empty);
    rightLayout->addWidget(m_stack, 1);
    row->addWidget(right, 1);

    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    // applyStyle reads these colours, so they are set before it.
    m_colors = AccentColors(kDefaultAccent);
    applyStyle();
}

void TBackstageView::addPage(const QString& name, const QString& caption, QWidget* widget)
{
    Page p;
    p.caption = caption;
    p.button = new QPushButton(m_nav);
    p.button->setObjectName(QStringLiteral("BackstagePage"));
    p.button->setFlat(true);
    p.button->setProperty("pageName", name);
    p.button->setText(caption);
    p.button->setCheckable(true);
    p.button->setCursor(Qt::PointingHandCursor);
    p.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pageButtons->addButton(p.button);
    // Pages go above the stretch that separates them from the commands.
    m_navLayout->insertWidget(m_commandsAt - 1, p.button);
    // The stretch has moved down by one, and the index follows. The first page goes in at 2 and
    // the second at 3, so pages keep the order in which they were added.
    ++m_commandsAt;

    // toggled also reports changes made by code, which clicked would not. The page being left
    // sends false and is ignored, so only the new one sets the title and content.
    connect(p.button, &QPushButton::toggled, this, [this, name, caption](bool on) {
        if (!on)
            return;
        // A caption may be broken into lines for its button; the title shows it on one.
        m_title->setText(QString(caption).replace(u'\n', u' '));
        showPageWidget(name);
    });
    // The page must be in the map before the steps below, since setPageWidget and the toggled
    // handler both look it up by name.
    m_pages.insert(name, p);
    if (widget)
        setPageWidget(name, widget);
    // A name hidden earlier by setPageVisible starts hidden and is not selected. Otherwise the
    // page becomes current if none is yet.
    if (m_hiddenNames.contains(name))
        p.button->setVisible(false);
    else if (currentPage().isEmpty())
        p.button->setChecked(true);
}

// Works once per page: for an unknown name, or a page that already has a widget, nothing happens
// and the given widget stays with the caller. Otherwise the scroll area takes ownership of it.
void TBackstageView::setPageWidget(const QString& name, QWidget* widget)
{
    const auto it = m_pages.find(name);
    if (it == m_pages.end() || it->widget)
        return;
    auto* scroll = new QScrollArea(m_stack);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(widget);
    it->widget = widget;
    it->scroll = scroll;
    m_stack->addWidget(scroll);
    // A page already chosen is showing the empty widget and must be switched now; the others
    // switch when their button is checked.
    if (it->button->isChecked())
        showPageWidget(name);
}

void TBackstageView::showPageWidget(const QString& name)
{
    const Page p = m_pages.value(name);
    m_stack->setCurrentWidget(p.scroll ? p.scroll : m_empty);
}

// The returned action is what callers work with. A click on the button triggers it, and changes to
// its text, visibility or enabled state are copied back to the button.
QAction* TBackstageView::addCommand(const QString& name, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    auto* b = new QPushButton(caption, m_nav);
    b->setObjectName(QStringLiteral("BackstageCommand"));
    b->setProperty("commandName", name);
    b->setFlat(true);
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, b, [b, action] {
        b->setText(action->text());
        b->setVisible(action->isVisible());
        b->setEnabled(action->isEnabled());
    });
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_navLayout->addWidget(b);
    return action;
}

void TBackstageView::setCurrentPage(const QString& name)
{
    const auto it = m_pages.constFind(name);
    // Tests isHidden(), not isVisible(), so a page can be chosen while the whole view is still
    // closed.
    if (it != m_pages.cend() && !it->button->isHidden())
        it->button->setChecked(true);
}

QString TBackstageView::currentPage() const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        if (it->button->isChecked())
            return it.key();
    return {};
}

QWidget* TBackstageView::page(const QString& name) const
{
    // Gives the widget as it was handed in, not the scroll area around it.
    return m_pages.value(name).widget;
}

void TBackstageView::setPageVisible(const QString& name, bool visible)
{
    if (visible)
        m_hiddenNames.remove(name);
    else
        m_hiddenNames.insert(name);
    // The name is noted before this lookup, so the wish also holds for a page added later.
    const auto it = m_pages.constFind(name);
    if (it == m_pages.cend())
        return;
    it->button->setVisible(visible);
    // A hidden current page hands over to the first page shown, in the
    // order of the captions.
    if (!visible && it->button->isChecked()) {
        // The group lists buttons in the order they were added, unlike the map, which goes by
        // name. The page just hidden is skipped by the test; if no other is shown, it stays
        // checked.
        for (QAbstractButton* b : m_pageButtons->buttons())
            if (!b->isHidden()) {
                b->setChecked(true);
                break;
            }
    }
}

bool TBackstageView::isPageShown(const QString& name) const
{
    const auto it = m_pages.constFind(name);
    return it != m_pages.cend() && !it->button->isHidden();
}

void TBackstageView::setAccent(const CurrentColors& colors)
{
    m_colors = colors;
    applyStyle();
}

void TBackstageView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TBackstageView::applyStyle()
{
    // Dark fills the navigation column and colours the title, Super marks the checked page. Rules
    // go by object name, so renaming a widget drops its style.
    const QString dark = TColorToHex(m_colors.Dark);
    const QString super = TColorToHex(m_colors.Super);
    const QString sheet = QStringLiteral(
        "#BackstageNav { background: %1; }\n"
        "#BackstageBack { color: white; background: transparent; border: 2px solid rgba(255,255,255,150);"
        " border-radius: 15px; min-width: 26px; min-height: 26px; max-width: 26px; max-height: 26px;"
        " font-size: 14pt; margin-left: 18px; }\n"
        "#BackstageBack:hover { background: rgba(255,255,255,40); }\n"
        "#BackstagePage, #BackstageCommand { color: white; background: transparent; border: none;"
        " text-align: left; padding: 9px 12px 9px 26px; font-size: 10pt; }\n"
        "#BackstagePage:hover, #BackstageCommand:hover { background: rgba(255,255,255,35); }\n"
        "#BackstagePage:checked { background: %2; }\n"
        "#BackstageContent { background: white; }\n"
        "#BackstageContent QScrollArea, #BackstageContent QScrollArea > QWidget > QWidget { background: white; }\n"
        "#BackstageTitle { color: %1; font-size: 20pt; font-weight: 300; }\n")
                              .arg(dark, super);
    // Only a change is applied: a style sheet repolishes every page.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

}  // namespace kv::ui
