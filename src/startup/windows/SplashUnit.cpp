#include "startup/windows/SplashUnit.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

TSplashForm* SplashForm = nullptr;

namespace {

QPixmap messagePicture()
{
    QPixmap pm(128, 128);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 40));
    p.setPen(QPen(QColor(255, 255, 255, 160), 3));
    p.drawEllipse(QRect(14, 14, 100, 100));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Загрузка"));
    return pm;
}

// A bar of the splash, drawn flat in the splash's colours: the style's bars
// draw gradients and rounded frames, anew at every step of the start, at
// several times the cost of the rest of the splash.
class SplashBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, 40));
        const qint64 span = qint64(maximum()) - minimum();
        const int done = span > 0 ? int(qint64(width()) * (qint64(value()) - minimum()) / span) : 0;
        p.fillRect(QRect(0, 0, done, height()), QColor(0xA2, 0xBC, 0xE2));
        p.setPen(QColor(255, 255, 255, 110));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    SplashForm = this;
    setAttribute(Qt::WA_DeleteOnClose);

    // Its picture is drawn when it first shows.
    MSG = new QLabel(this);
    MSG->setFixedSize(128 + 12, 128);
    MSG->setContentsMargins(0, 0, 12, 0);
    MSG->hide();

    // The bars show no text: they keep their designed heights.
    PB = new SplashBar(this);
    PB->setFixedHeight(25);
    PBT = new SplashBar(this);
    PBT->setFixedHeight(13);
    for (QProgressBar* bar : {PB, PBT}) {
        bar->setRange(0, kSteps);
        bar->setValue(0);
        bar->setTextVisible(false);
    }

    StatusText = new QLabel(this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setStyleSheet(QStringLiteral("color: white;"));
    StatusText->setAlignment(Qt::AlignCenter);
    StatusText->setContentsMargins(12, 0, 12, 0);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 12, 0, 2);
    col->setSpacing(0);
    col->addWidget(MSG, 0, Qt::AlignRight);
    col->addStretch(1);
    col->addWidget(PB);
    col->addWidget(PBT);
    col->addWidget(StatusText);
    ui::SetDesignedSize(this, {452, 284});
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    // The picture is drawn once per size and kept: the splash repaints at
    // every step of the start, and only the bars change.
    const qreal ratio = devicePixelRatioF();
    if (m_picture.size() != size() * ratio) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        QPainter p(&m_picture);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
        g.setColorAt(1, QColor(0x2E, 0x75, 0xB6));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 34, QFont::Bold));
        p.drawText(QRect(0, 60, width(), 60), Qt::AlignHCenter, QStringLiteral("Kalvaro"));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        p.drawText(QRect(0, 128, width(), 30), Qt::AlignHCenter, QStringLiteral("Грузоперевозки и переезды"));
    }
    QPainter(this).drawPixmap(0, 0, m_picture);
}

void TSplashForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ui::SetRoundedShape(this);
}

void TSplashForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TSplashForm::UpPB()
{
    const int pos = std::min(PB->value() + 1, kSteps);
    PB->setValue(pos);
    PBT->setValue(pos);
    const bool message = pos >= 4 && pos <= 12;
    if (message && MSG->pixmap().isNull())
        MSG->setPixmap(messagePicture());
    MSG->setVisible(message);
    repaint();
}

void TSplashForm::Fill()
{
    // The last step: the splash closes at once, not drawn again.
    setUpdatesEnabled(false);
    PB->setValue(kSteps);
    PBT->setValue(kSteps);
    MSG->hide();
    setUpdatesEnabled(true);
}

void TSplashForm::SetStatus(const QString& text)
{
    StatusText->setText(text);
    // The text painted now (a wait on the interface thread follows); the
    // bars are as they were.
    StatusText->repaint();
}

int TSplashForm::position() const
{
    return PB->value();
}

bool TSplashForm::messageVisible() const
{
    return !MSG->isHidden();
}

bool IsCtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace kv
