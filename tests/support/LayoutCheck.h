// Whether the texts of a shown window fit: every label and button at least as
// large as its text needs (a word-wrapped label as tall as its lines at its
// width), every tab of a tab bar wider than its caption, and no two texts of
// one parent lying over each other; every box at least as wide as the
// longest value it takes (BoxFaults); every button of a window inside the
// screen's work area (PlaceFaults).
//
//   const test::AppFontSize larger(12);
//   TAboutForm about("https://kv.example/");
//   test::ShowLaidOut(&about);
//   EXPECT_EQ(test::TextFaults(&about), QStringList());
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QValidator>
#include <QWidget>

#include <algorithm>

namespace kv::test {

// The application's font at another point size while this lives.
class AppFontSize {
public:
    explicit AppFontSize(int points) : m_old(QApplication::font())
    {
        QFont f = m_old;
        f.setPointSize(points);
        QApplication::setFont(f);
    }
    ~AppFontSize() { QApplication::setFont(m_old); }
    AppFontSize(const AppFontSize&) = delete;
    AppFontSize& operator=(const AppFontSize&) = delete;

private:
    QFont m_old;
};

// Lets the layouts redo themselves: a nested layout asks its window's layout
// in an event of its own.
inline void SettleLayouts()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Shows the window and lets its layouts settle.
inline void ShowLaidOut(QWidget* window)
{
    window->show();
    SettleLayouts();
}

// One line per text that does not fit or lies over another one.
inline QStringList TextFaults(const QWidget* window)
{
    auto textOf = [](const QWidget* w) {
        if (auto* label = qobject_cast<const QLabel*>(w))
            return label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            return button->text();
        return QString();
    };
    auto named = [&textOf](const QWidget* w) {
        const QString text = textOf(w);
        return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
    };
    auto sizeText = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };

    QStringList faults;
    QList<const QWidget*> texts;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const QString text = textOf(w);
        if (!w->isVisible() || text.isEmpty())
            continue;
        texts << w;
        const QSize needs = w->hasHeightForWidth()
            ? QSize(w->minimumSizeHint().width(), w->heightForWidth(w->width()))
            : w->sizeHint();
        if (needs.width() > w->width() || needs.height() > w->height())
            faults << QStringLiteral("«%1» needs %2, has %3").arg(named(w), sizeText(needs), sizeText(w->size()));
        // A mark of punctuation doubled by texts put together ("Клиент::").
        static const QRegularExpression doubled(QStringLiteral("::|,,|;;|(?<!\\.)\\.\\.(?!\\.)"));
        if (doubled.match(text).hasMatch())
            faults << QStringLiteral("«%1» has its punctuation doubled").arg(named(w));
    }
    // A tab's caption with some room on either side (the chosen tab too).
    for (const QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        for (int t = 0; t < bar->count(); ++t) {
            const int needs = bar->fontMetrics().horizontalAdvance(bar->tabText(t)) + 8;
            const QRect r = bar->tabRect(t);
            if (bar->isTabVisible(t) && r.width() < needs)
                faults << QStringLiteral("tab «%1» needs %2, has %3").arg(bar->tabText(t)).arg(needs).arg(r.width());
            // Every tab in sight, none behind the bar's scroll arrows.
            if (bar->isTabVisible(t) && !bar->rect().contains(r))
                faults << QStringLiteral("tab «%1» lies outside its bar").arg(bar->tabText(t));
        }
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (texts[i]->parentWidget() == texts[j]->parentWidget()
                && texts[i]->geometry().intersects(texts[j]->geometry()))
                faults << QStringLiteral("«%1» lies over «%2»").arg(named(texts[i]), named(texts[j]));
    return faults;
}

// The name a fault gives a box: its object name, or its class.
inline QString BoxName(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The longest value a line box takes, as the text the test measures: a
// box of digits (its validator takes digits and nothing else) all of its
// digits; a box of text its longest value, but of a long one (an address, a
// note) the first 16 characters, which the box shows while the rest scrolls.
// A box of digits with no limit of its own (a sum, a quantity) shows 12
// characters ("1 000 000,00").
inline int LongestBoxText(const QLineEdit* box)
{
    const QFontMetrics fm = box->fontMetrics();
    if (!box->inputMask().isEmpty()) {
        QString shown = box->inputMask().section(u';', 0, 0);
        shown.remove(u'\\').remove(u'>').remove(u'<').remove(u'!');
        return fm.horizontalAdvance(QString(shown.size(), u'0'));
    }
    constexpr int kTextShown = 16;
    constexpr int kNumberShown = 12;
    constexpr int kNoLimit = 32767;
    const int limit = box->maxLength();
    // A box of a code shows its kind's digits whole (ui::ShowDigitsWhole).
    const int code = fm.horizontalAdvance(QString(box->property("kvDigitsShown").toInt(), u'0'));
    bool digits = false;
    if (const QValidator* v = box->validator()) {
        QString d = QStringLiteral("0"), letter = QStringLiteral("Ж");
        int at = 0;
        digits = v->validate(d, at) != QValidator::Invalid && v->validate(letter, at) == QValidator::Invalid;
    }
    if (digits)
        return std::max(code, fm.horizontalAdvance(QString(limit < kNoLimit ? std::min(limit, 25) : kNumberShown, u'0')));
    return std::max(code, fm.averageCharWidth() * std::min(limit, kTextShown));
}

// One line per box narrower than the longest value it takes or than the
// text it shows: line boxes (LongestBoxText), a choice box's current item
// (its first 24 characters), date, time and number boxes their values.
inline QStringList BoxFaults(const QWidget* window)
{
    QStringList faults;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        int needs = 0;
        if (auto* box = qobject_cast<const QLineEdit*>(w)) {
            // The boxes inside choice, date and number boxes are theirs.
            if (qobject_cast<const QComboBox*>(w->parentWidget())
                || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
                continue;
            const QFontMetrics fm = box->fontMetrics();
            // What the box adds to its text: its frame and margins.
            const QMargins tm = box->textMargins();
            const QMargins cm = box->contentsMargins();
            const int frame = 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) + 4 + tm.left()
                + tm.right() + cm.left() + cm.right() + (box->isClearButtonEnabled() ? 20 : 0);
            // The text it shows: whole when short, its first characters
            // (as many as the longest value's) when long.
            const QString shown = box->displayText();
            const int text = std::max(LongestBoxText(box),
                                      shown.size() <= 16 ? fm.horizontalAdvance(shown) : 0);
            needs = text + frame;
        } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            const QString current = combo->currentText().left(24);
            if (current.isEmpty())
                continue;
            QStyleOptionComboBox o;
            o.initFrom(combo);
            o.editable = combo->isEditable();
            const QSize text(combo->fontMetrics().horizontalAdvance(current), combo->fontMetrics().height());
            needs = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &o, text, combo).width();
            if (!combo->itemIcon(combo->currentIndex()).isNull())
                needs += combo->iconSize().width() + 4;
            // The style rounds its own measure a pixel or two otherwise.
            needs -= 2;
        } else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            needs = spin->minimumSizeHint().width();
        } else {
            continue;
        }
        if (w->width() < needs)
            faults << QStringLiteral("box %1 needs %2, has %3").arg(BoxName(w)).arg(needs).arg(w->width());
    }
    return faults;
}

// Where a widget of the window can be seen: its rectangle on the screen, or
// that of the outermost scroll area of the window that holds it (what lies
// in one is reached by scrolling).
inline QRect ReachableRect(const QWidget* w, const QWidget* window)
{
    const QWidget* shown = w;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(p); scroll && scroll->viewport()->isAncestorOf(w))
            shown = scroll;
        if (p == window)
            break;
    }
    return QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size());
}

// One line per button or link of the window that lies (partly) outside the
// area (screen coordinates: the screen's work area for a window of its own,
// the main window's child area for a child window), and a line when the
// window itself is larger than the area.
inline QStringList PlaceFaults(const QWidget* window, const QRect& area)
{
    QStringList faults;
    const QWidget* frame = window->isWindow() ? window : window->parentWidget() ? window->parentWidget() : window;
    const QRect outer = frame->isWindow() ? frame->frameGeometry() : QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    if (outer.width() > area.width() || outer.height() > area.height())
        faults << QStringLiteral("the window %1x%2 is larger than the work area %3x%4")
                      .arg(outer.width())
                      .arg(outer.height())
                      .arg(area.width())
                      .arg(area.height());
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        const bool button = qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QTabBar*>(w->parentWidget());
        const bool link = w->inherits("kv::ui::TLinkLabel");
        if (!button && !link)
            continue;
        // Buttons of the frame's own (a scroll bar's arrows) are not counted.
        if (w->parentWidget() && w->parentWidget()->inherits("QScrollBar"))
            continue;
        const QRect r = ReachableRect(w, window);
        if (!area.contains(r)) {
            QString text = button ? static_cast<const QAbstractButton*>(w)->text() : static_cast<const QLabel*>(w)->text();
            faults << QStringLiteral("«%1» (%2) at %3,%4 %5x%6 lies outside the work area")
                          .arg(text.left(30), BoxName(w))
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        }
    }
    return faults;
}

// One line per box whose focus moves or resizes other parts of the window (a
// hint or a button that shows beside it and pushes the rest aside): a click
// aimed at the next box would land on another. The window must be active.
inline QStringList FocusJumps(QWidget* window)
{
    // A place within the body of a scroll area is taken on that body: the
    // area scrolling to the focused box moves nothing on it.
    auto placeOf = [window](const QWidget* w) {
        const QWidget* on = window;
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* scroll = qobject_cast<const QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
                scroll && scroll->widget() == p) {
                on = p;
                break;
            }
        return QRect(w->mapTo(on, QPoint(0, 0)), w->size());
    };
    auto places = [window, placeOf] {
        QHash<const QWidget*, QRect> g;
        for (const QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && !w->inherits("QScrollBar")) {
                auto* scroll = qobject_cast<const QScrollArea*>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
                if (!scroll || scroll->widget() != w)  // a body scrolls as a whole
                    g.insert(w, placeOf(w));
            }
        g.insert(window, QRect(QPoint(0, 0), window->size()));
        return g;
    };
    QList<QWidget*> boxes;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool box = (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())
                          && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (box && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            boxes << w;
    }
    QStringList faults;
    QHash<const QWidget*, QRect> before = places();
    for (QWidget* box : boxes) {
        if (!box->isVisible())
            continue;
        box->setFocus(Qt::TabFocusReason);
        SettleLayouts();
        const QHash<const QWidget*, QRect> after = places();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto was = before.constFind(it.key());
            if (was != before.cend() && *was != it.value()) {
                faults << QStringLiteral("the focus in %1 moves %2").arg(BoxName(box), BoxName(it.key()));
                break;
            }
        }
        before = after;
    }
    return faults;
}

}  // namespace kv::test
