// The notices of the update below the child windows: "Доступна новая
// версия" (a click checks by hand; hidden after 7 s), the news of the web
// service (hidden after a minute or by its button) and the download's
// progress.
#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv {

namespace ui {
class THtmlLabel;
}

class TUpdatePanels : public QFrame {
    Q_OBJECT

public:
    explicit TUpdatePanels(QWidget* parent = nullptr);

    QWidget* NewVersionPanel = nullptr;
    QPushButton* NewVersionLabel = nullptr;
    QTimer* NewVersionTimer = nullptr;  // 7000 ms
    QWidget* NewsPanel = nullptr;
    ui::THtmlLabel* News = nullptr;
    QPushButton* NewsCloseBtn = nullptr;
    QTimer* NewsShowTime = nullptr;     // 60000 ms
    QWidget* UpdatePanel = nullptr;
    QLabel* UpdateLabel = nullptr;
    QProgressBar* UpdateProgressBar = nullptr;

    void ShowNewVersion();
    // The news as plain text: the panel makes links of its web addresses.
    void ShowNews(const QString& text);
    // The frame shows while one of its panels does.
    void updateVisibility();

Q_SIGNALS:
    void newVersionClicked();
    void linkClicked(const QString& href);
};

}  // namespace kv
