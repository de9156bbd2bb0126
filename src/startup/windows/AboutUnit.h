// The about box: the program's version over a picture, the list of changes
// and the product's web site.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace kv {

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    // site: the address of the product's web site, "" when none is set.
    explicit TAboutForm(const QString& site, QWidget* parent = nullptr);

    QLabel* VersionLabel = nullptr;
    QLabel* Version = nullptr;
    QLabel* ChangesLabel = nullptr;
    QLabel* Changes = nullptr;
    QLabel* SiteLabel = nullptr;
    QLabel* Site = nullptr;

    // "список изменений": the release notes, shown over the box.
    std::function<void()> ChangesClick;
    // Opens the site (replaced in tests).
    std::function<void(const QString&)> openSite;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_site;
};

}  // namespace kv
