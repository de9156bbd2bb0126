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

}  // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    SplashForm = this;
    setAttribute(Qt::WA_DeleteOnClose);

    MSG = new QLabel(this);
    MSG->setPixmap(messagePicture());
    MSG->setContentsMargins(0, 0, 12, 0);
    MSG->hide();

    // The bars show no text: they keep their designed heights.
    PB = new QProgressBar(this);
    PB->setFixedHeight(25);
    PBT = new QProgressBar(this);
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
    MSG->setVisible(pos >= 4 && pos <= 12);
    repaint();
}

void TSplashForm::Fill()
{
    PB->setValue(kSteps);
    PBT->setValue(kSteps);
    MSG->hide();
    repaint();
}

void TSplashForm::SetStatus(const QString& text)
{
    StatusText->setText(text);
    // Painted now: a wait on the interface thread follows.
    repaint();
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
