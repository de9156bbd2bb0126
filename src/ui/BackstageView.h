// The settings view that the ribbon's application button opens over the
// whole window: page captions and commands in a column on the left, the
// chosen page on the right. Esc or the back button closes it.
#pragma once

#include "shell/ColorScheme.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QAction;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kv::ui {

class TBackstageView : public QWidget {
    Q_OBJECT

public:
    explicit TBackstageView(QWidget* parent = nullptr);

    // A page; caption may hold a line break. Its widget may come later
    // (setPageWidget): until then the page shows empty.
    void addPage(const QString& name, const QString& caption, QWidget* page = nullptr);
    // The widget of a page added without one (the view takes it).
    void setPageWidget(const QString& name, QWidget* page);
    // A command below the pages ("Выход").
    QAction* addCommand(const QString& name, const QString& caption);

    void setCurrentPage(const QString& name);
    QString currentPage() const;
    // A page's widget; null for an unknown page or one whose widget has not
    // come yet.
    QWidget* page(const QString& name) const;
    bool hasPage(const QString& name) const { return m_pages.contains(name); }
    // Shows or hides a page's caption. The choice is kept by name, so a page
    // added later (or another item of the view under that name) follows it.
    void setPageVisible(const QString& name, bool visible);
    bool isPageHiddenByName(const QString& name) const { return m_hiddenNames.contains(name); }
    bool isPageShown(const QString& name) const;

    void setAccent(const CurrentColors& colors);

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Page {
        QPushButton* button = nullptr;
        QWidget* widget = nullptr;
        QWidget* scroll = nullptr;
        QString caption;
    };
    void applyStyle();
    void showPageWidget(const QString& name);

    QWidget* m_nav = nullptr;
    QVBoxLayout* m_navLayout = nullptr;
    int m_commandsAt = 0;
    QButtonGroup* m_pageButtons = nullptr;
    QLabel* m_title = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QHash<QString, Page> m_pages;
    QSet<QString> m_hiddenNames;
    CurrentColors m_colors;
};

}  // namespace kv::ui
