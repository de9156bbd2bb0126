/*
 * Draws the row of window buttons and keeps track of which one is down. A hash maps each window
 * number to its button, an exclusive button group holds the pressed state, and a private layout
 * wraps the buttons by width. The three are changed together, in adding and in removing, so none
 * of them keeps a button the others have lost. User clicks leave as buttonClicked with the number,
 * while setDown changes the pressed button without that signal. The full caption lives in a
 * property of the button, because the visible text is cut and escaped.
 */
#include "ui/WindowBar.h"
#include "ui/ErrorReport.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

namespace kv::ui {

// Lays its widgets out left to right and wraps onto further lines.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent) : QLayout(parent) {}
    ~FlowLayout() override
    {
        // The base layout knows nothing of m_items, so the items are freed here; the widgets they
        // wrap belong to their parent and stay.
        while (QLayoutItem* it = takeAt(0))
            delete it;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int i) const override { return m_items.value(i); }
    // An index out of range must give null: Qt and the destructor's loop both take that as the end
    // of the items.
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arrangement as setGeometry without moving anything, so the height asked for
    // matches the rows drawn later.
    int heightForWidth(int w) const override { return arrange(QRect(0, 0, w, 0), false); }
    void setGeometry(const QRect& r) override
    {
        QLayout::setGeometry(r);
        arrange(r, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        // Only the widest and the tallest item count, since the rest can wrap below; the true
        // height for a width comes from heightForWidth.
        QSize s(0, 0);
        for (const QLayoutItem* it : m_items)
            s = s.expandedTo(it->minimumSize());
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    int arrange(const QRect& rect, bool apply) const
    {
        const QMargins m = contentsMargins();
        const QRect r = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        int x = r.x();
        int y = r.y();
        int line = 0;
        const int gap = spacing() < 0 ? 2 : spacing();
        for (QLayoutItem* it : m_items) {
            if (it->isEmpty())
                continue;
            const QSize hint = it->sizeHint();
            // QRect::right() is the last pixel inside, hence the + 1: in a bar 100 wide with side
            // margins of 4, right() is 95 and a button of 92 at x = 4 still fits (96 > 96 is
            // false). Without line > 0, a button wider than the bar would leave an empty row above
            // itself.
            if (x + hint.width() > r.right() + 1 && line > 0) {
                x = r.x();
                y += line + gap;
                line = 0;
            }
            if (apply)
                it->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + gap;
            line = std::max(line, hint.height());
        }
        // With margins of 3, a gap of 3 and two rows of 24 this gives 30 + 24 - 0 + 3 = 57.
        return y + line - rect.y() + m.bottom();
    }

    QList<QLayoutItem*> m_items;
};

TWindowBar::TWindowBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowBar"));
    setWindowTitle(QStringLiteral("Окна"));
    // A subclass of QWidget does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_layout = new FlowLayout(this);
    m_layout->setContentsMargins(4, 3, 4, 3);
    m_layout->setSpacing(3);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccentColors(QStringLiteral("#D5E1F2"), QStringLiteral("#A2BCE2"), QStringLiteral("#0080C0"));
}

QToolButton* TWindowBar::addButton(int number, const QString& caption, int iconIndex)
{
    // A number added again replaces its button: the new one goes to the end and starts unpressed.
    removeButton(number);
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("btn%1").arg(number));
    b->setProperty("Tag", number);
    b->setProperty("ImageIndex", iconIndex);
    b->setProperty("caption", caption);
    b->setToolTip(caption);
    showCaption(b);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setCursor(Qt::PointingHandCursor);
    m_group->addButton(b);
    m_layout->addWidget(b);
    b->show();
    m_buttons.insert(number, b);
    connect(b, &QToolButton::clicked, this, Guard([this, number] { Q_EMIT buttonClicked(number); }));
    updateGeometry();
    return b;
}

QString TWindowBar::caption(int number) const
{
    const QToolButton* b = m_buttons.value(number);
    return b ? b->property("caption").toString() : QString();
}

void TWindowBar::showCaption(QToolButton* b)
{
    // A caption longer than a button holds is cut at its end; the whole of
    // it is the button's tool tip.
    // A "&" of the caption ("Рога & Копыта") is shown as it is, not taken
    // for the mark of a shortcut letter.
    const QString caption = b->property("caption").toString();
    // The text is cut before each "&" is doubled; the other way round the doubled signs would
    // count towards the width and a cut could split a pair.
    b->setText(b->fontMetrics().elidedText(caption, Qt::ElideRight, kMaxTextWidth).replace(u'&', QStringLiteral("&&")));
}

void TWindowBar::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        for (QToolButton* b : std::as_const(m_buttons))
            showCaption(b);
}

void TWindowBar::removeButton(int number)
{
    QToolButton* b = m_buttons.take(number);
    if (!b)
        return;
    // If this was the pressed button, none is down afterwards and downNumber gives 0 until another
    // is pressed.
    m_group->removeButton(b);
    m_layout->removeWidget(b);
    delete b;
    updateGeometry();
}

void TWindowBar::setDown(int number)
{
    if (QToolButton* b = m_buttons.value(number))
        b->setChecked(true);
}

QToolButton* TWindowBar::button(int number) const
{
    return m_buttons.value(number);
}

int TWindowBar::downNumber() const
{
    const QAbstractButton* b = m_group->checkedButton();
    return b ? b->property("Tag").toInt() : 0;
}

void TWindowBar::setAccentColors(const QString& hot, const QString& down, const QString& super)
{
    // The second colour serves twice, as the border under the mouse and as the fill of the pressed
    // button.
    setStyleSheet(QStringLiteral(
        "#WindowBar { background: #EDEDED; border-top: 1px solid #D2D2D2; }\n"
        "#WindowBar QToolButton { background: #FAFAFA; border: 1px solid #CFCFCF; border-radius: 2px;"
        " padding: 3px 12px; color: #333333; }\n"
        "#WindowBar QToolButton:hover { background: %1; border-color: %2; }\n"
        "#WindowBar QToolButton:checked { background: %2; border-color: %3; color: #111111; }\n")
                      .arg(hot, down, super));
}

}  // namespace kv::ui
