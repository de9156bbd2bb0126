/*
 * Builds a small frameless box that stays on top: a painted gradient with labels over it, two of
 * which act as links. The constructor makes and lays out the labels, but the version text stays
 * empty until the caller sets it before exec. A mouse release on a link goes through eventFilter,
 * which consumes it and calls ChangesClick or opens the site. A release elsewhere reaches
 * mouseReleaseEvent and closes the box.
 */
#include "startup/windows/AboutUnit.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

QLabel* label(QWidget* parent, const QString& text, const QString& style)
{
    // The transparent background lets the gradient show through; style comes last, so it can
    // override these defaults.
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("background: transparent; font-family: Arial; ") + style);
    return l;
}

// Widgets one after another along a row pushed to its right end.
QHBoxLayout* rightRow(std::initializer_list<QWidget*> widgets)
{
    // The row has no owner until the caller adds it to a layout.
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

}  // namespace

TAboutForm::TAboutForm(const QString& site, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint), m_site(site)
{
    setWindowTitle(QStringLiteral("О программе"));
    // ShowAboutBox keeps the box on its stack, so closing must hide it and not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    const QString pale = QStringLiteral("color: #698BBB; font-size: 12px;");
    VersionLabel = label(this, QStringLiteral("версия"), pale + QStringLiteral(" font-weight: bold;"));
    Version = label(this, QString(), QStringLiteral("color: black; font-size: 15px; font-weight: bold;"));
    ChangesLabel = label(this, QStringLiteral("см."), pale);
    Changes = label(this, QStringLiteral("список изменений"), pale);
    // The name over the picture.
    auto* title = new QLabel(QStringLiteral("Kalvaro"), this);
    title->setStyleSheet(QStringLiteral("color: #1F4E79; font-family: 'DejaVu Sans'; font-size: 30pt; font-weight: bold;"));
    auto* subtitle = new QLabel(QStringLiteral("Грузоперевозки и переезды: заказы, исполнители, расчеты"), this);
    subtitle->setStyleSheet(QStringLiteral("color: #698BBB; font-family: 'DejaVu Sans'; font-size: 10pt;"));
    subtitle->setWordWrap(true);
    SiteLabel = label(this, QStringLiteral("Сайт программы:"), pale);
    // Only the host is shown; an address without a scheme parses to an empty host and is shown
    // whole. Clicks use the full address in m_site.
    Site = label(this, QUrl(site).host().isEmpty() ? site : QUrl(site).host(),
                 QStringLiteral("color: #466A9B; font-size: 12px; font-weight: bold;"));
    SiteLabel->setVisible(!site.isEmpty());
    Site->setVisible(!site.isEmpty());
    for (QLabel* link : {Changes, Site}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setAttribute(Qt::WA_Hover);
        link->installEventFilter(this);
    }

    // The version in the top right corner, the name in the middle, the site
    // at the bottom right.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 8, 10, 10);
    col->setSpacing(0);
    col->addLayout(rightRow({VersionLabel}));
    col->addLayout(rightRow({Version}));
    col->addSpacing(4);
    col->addLayout(rightRow({ChangesLabel, Changes}));
    // Spare height is shared 1 to 2 with the stretch below: of 90 spare pixels, 30 go above the
    // name and 60 under the subtitle.
    col->addStretch(1);
    col->addWidget(title);
    col->addWidget(subtitle);
    col->addStretch(2);
    col->addLayout(rightRow({SiteLabel, Site}));
    ui::SetDesignedSize(this, {452, 284});
}

void TAboutForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    g.setColorAt(1, QColor(0xDD, 0xE6, 0xF2));
    p.fillRect(rect(), g);
}

void TAboutForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centre minus half the box gives its top left corner: a 452 by 284 box in a 1920 by 1040 area
    // at 0,0 moves to 734,378.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TAboutForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The shape depends on the size, so it is set again after each resize.
    ui::SetRoundedShape(this);
}

// A click anywhere but on a link closes the box.
void TAboutForm::mouseReleaseEvent(QMouseEvent*)
{
    close();
}

bool TAboutForm::eventFilter(QObject* o, QEvent* e)
{
    auto* link = qobject_cast<QLabel*>(o);
    if (!link)
        return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        QFont f = link->font();
        f.setUnderline(e->type() == QEvent::Enter);
        link->setFont(f);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        if (link == Changes) {
            // Without a handler the click does nothing, and the box stays open.
            if (ChangesClick)
                ChangesClick();
        } else if (link == Site) {
            if (openSite)
                openSite(m_site);
            else
                QDesktopServices::openUrl(QUrl(m_site));
        }
        // Passed on, the release would propagate from the label to the box and close it.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kv
