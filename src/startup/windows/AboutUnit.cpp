#include "startup/windows/AboutUnit.h"
#include "ui/Theme.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>

namespace kv {

namespace {

QLabel* label(QWidget* parent, const QString& text, const QRect& geometry, const QString& style,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setStyleSheet(QStringLiteral("background: transparent; font-family: Arial; ") + style);
    l->setAlignment(align);
    return l;
}

}  // namespace

TAboutForm::TAboutForm(const QString& site, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint), m_site(site)
{
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(452, 284);
    setAttribute(Qt::WA_DeleteOnClose, false);

    const QString pale = QStringLiteral("color: #698BBB; font-size: 12px;");
    VersionLabel = label(this, QStringLiteral("версия"), {340, 8, 101, 15}, pale + QStringLiteral(" font-weight: bold;"),
                         Qt::AlignRight | Qt::AlignVCenter);
    Version = label(this, QString(), {298, 23, 144, 18}, QStringLiteral("color: black; font-size: 15px; font-weight: bold;"),
                    Qt::AlignRight | Qt::AlignVCenter);
    ChangesLabel = label(this, QStringLiteral("см."), {314, 45, 18, 15}, pale);
    Changes = label(this, QStringLiteral("список изменений"), {335, 45, 106, 15}, pale, Qt::AlignRight | Qt::AlignVCenter);
    SiteLabel = label(this, QStringLiteral("Сайт программы:"), {206, 259, 150, 15}, pale, Qt::AlignRight | Qt::AlignVCenter);
    Site = label(this, QUrl(site).host().isEmpty() ? site : QUrl(site).host(), {362, 259, 84, 15},
                 QStringLiteral("color: #466A9B; font-size: 12px; font-weight: bold;"));
    SiteLabel->setVisible(!site.isEmpty());
    Site->setVisible(!site.isEmpty());
    for (QLabel* link : {Changes, Site}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setAttribute(Qt::WA_Hover);
        link->installEventFilter(this);
    }
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TAboutForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    g.setColorAt(1, QColor(0xDD, 0xE6, 0xF2));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 30, QFont::Bold));
    p.drawText(QRect(24, 90, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kalvaro"));
    p.setPen(QColor(0x69, 0x8B, 0xBB));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    p.drawText(QRect(26, 140, 400, 20), Qt::AlignLeft, QStringLiteral("Грузоперевозки и переезды: заказы, исполнители, расчеты"));
}

void TAboutForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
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
            if (ChangesClick)
                ChangesClick();
        } else if (link == Site) {
            if (openSite)
                openSite(m_site);
            else
                QDesktopServices::openUrl(QUrl(m_site));
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kv
