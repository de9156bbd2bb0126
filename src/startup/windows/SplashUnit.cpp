#include "startup/windows/SplashUnit.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace kv {

TSplashForm* SplashForm = nullptr;

namespace {

QPixmap splashPicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    g.setColorAt(1, QColor(0x2E, 0x75, 0xB6));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 34, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 60, size.width(), 60), Qt::AlignHCenter, QStringLiteral("Kalvaro"));
    QFont sub(QStringLiteral("DejaVu Sans"), 11);
    p.setFont(sub);
    p.drawText(QRect(0, 128, size.width(), 30), Qt::AlignHCenter,
               QStringLiteral("Грузоперевозки и переезды"));
    return pm;
}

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
    setFixedSize(452, 284);

    IMG = new QLabel(this);
    IMG->setGeometry(rect());
    IMG->setPixmap(splashPicture(size()));

    PB = new QProgressBar(this);
    PB->setRange(0, kSteps);
    PB->setValue(0);
    PB->setTextVisible(false);
    PB->setGeometry(0, height() - 25 - 13, width(), 25);

    PBT = new QProgressBar(this);
    PBT->setRange(0, kSteps);
    PBT->setValue(0);
    PBT->setTextVisible(false);
    PBT->setGeometry(0, height() - 13, width(), 13);

    MSG = new QLabel(this);
    MSG->setPixmap(messagePicture());
    MSG->setGeometry(width() - 128 - 12, 12, 128, 128);
    MSG->hide();

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setGeometry(16, 176, width() - 32, 48);
    Status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Status->setWordWrap(true);
    Status->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    Status->setStyleSheet(QStringLiteral("color: white;"));
    Status->hide();

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TSplashForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ui::SetRoundedShape(this);
}

void TSplashForm::UpPB()
{
    const int pos = std::min(PB->value() + 1, kSteps);
    PB->setValue(pos);
    PBT->setValue(pos);
    MSG->setVisible(pos >= 4 && pos <= 12);
    repaint();
    QApplication::processEvents();
}

void TSplashForm::Fill()
{
    PB->setValue(kSteps);
    PBT->setValue(kSteps);
    MSG->hide();
    repaint();
    QApplication::processEvents();
}

void TSplashForm::SetStatus(const QString& text)
{
    Status->setText(text);
    Status->setVisible(!text.isEmpty());
    repaint();
    QApplication::processEvents();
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
