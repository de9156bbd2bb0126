// Whether the texts of a shown window fit: every label and button at least as
// large as its text needs (a word-wrapped label as tall as its lines at its
// width), every tab of a tab bar wider than its caption, and no two texts of
// one parent lying over each other.
//
//   const test::AppFontSize larger(12);
//   TAboutForm about("https://kv.example/");
//   test::ShowLaidOut(&about);
//   EXPECT_EQ(test::TextFaults(&about), QStringList());
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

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
        }
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (texts[i]->parentWidget() == texts[j]->parentWidget()
                && texts[i]->geometry().intersects(texts[j]->geometry()))
                faults << QStringLiteral("«%1» lies over «%2»").arg(named(texts[i]), named(texts[j]));
    return faults;
}

}  // namespace kv::test
