/*
 * Shows a message box that rings the bell and, while its tick is set, closes itself. Showing the
 * box starts a one-second timer whose ticks rewrite the OK caption and end in accept(); accept()
 * and reject() both pass through done(), which stops the timer. The constructor with a height and
 * a long-text flag serves a box that supplies its own label, so copying asks MessageLabel() for
 * the text.
 */
#include "shell/windows/MessageInformationUnit.h"

#include "shell/windows/BellPlayer.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kv {

SharedDialogSlot<TMessageInformation> MessageInformation;

namespace {

QString countdownCaption(int seconds)
{
    return QStringLiteral("Через ") + QString::number(seconds) + QStringLiteral(" сек.");
}

bool isCopyKey(const QKeyEvent* e)
{
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    // The key C in any keyboard layout.
    return e->key() == Qt::Key_C || e->nativeVirtualKey() == 'C' || e->nativeVirtualKey() == 'c';
}

}  // namespace

TMessageInformation::TMessageInformation(QWidget* parent) : TMessageInformation(parent, 162, false)
{
    MessageInformation.adopt(this);
}

TMessageInformation::TMessageInformation(QWidget* parent, int clientHeight, bool longText)
    : TSharedDialog(parent, clientHeight)
{
    build(longText);
}

TMessageInformation::~TMessageInformation()
{
    MessageInformation.release(this);
}

// With longText set Message stays null, so code meant for both boxes has to go through
// MessageLabel().
void TMessageInformation::build(bool longText)
{
    setObjectName(longText ? QStringLiteral("LongMessageInformation") : QStringLiteral("MessageInformation"));
    MessageIcon = makeIcon(QStringLiteral("!"));
    // The long box lays out its own label.
    if (!longText) {
        Message = new ui::THtmlLabel(body());
        Message->setObjectName(QStringLiteral("Message"));
        Message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Message->setToolTip(QStringLiteral("Ctrl+C — скопировать текст сообщения"));
        placeMessage(MessageIcon, Message);
    }

    AutoClose = new QCheckBox(QStringLiteral("Скрыть автоматически"), buttonStrip());
    AutoClose->setObjectName(QStringLiteral("AutoClose"));
    AutoClose->setChecked(true);
    // clicked comes from a click and not from setChecked(), so the settings page can change the
    // tick without starting a countdown.
    connect(AutoClose, &QCheckBox::clicked, this, ui::Guard(this, &TMessageInformation::AutoCloseClick));
    buttonLayout()->addWidget(AutoClose);
    buttonLayout()->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), buttonStrip());
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setMinimumWidth(100);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::accept));
    buttonLayout()->addWidget(OKBtn);

    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    CloseTimer->setInterval(1000);
    connect(CloseTimer, &QTimer::timeout, this, ui::Guard(this, &TMessageInformation::CloseTimerTimer));

    // The box sees every key first.
    for (QWidget* w : {static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(AutoClose)})
        w->installEventFilter(this);
}

// The bell comes before the test, so it rings even with the tick off. The caption shows 3 at once
// and the third tick closes the box.
void TMessageInformation::startCountdown()
{
    PlayBell(1);
    if (!AutoClose->isChecked())
        return;
    CloseTimerTag = 3;
    CloseTimer->start();
    OKBtn->setText(countdownCaption(CloseTimerTag));
}

void TMessageInformation::stopCountdown()
{
    CloseTimer->stop();
    OKBtn->setText(QStringLiteral("OK"));
}

void TMessageInformation::showEvent(QShowEvent* e)
{
    TSharedDialog::showEvent(e);
    // Esc closes as OK does.
    OKBtn->setFocus();
    startCountdown();
}

void TMessageInformation::AutoCloseClick()
{
    // While the box is hidden there is nothing to count; the next showEvent reads the tick itself.
    if (!isVisible())
        return;
    if (AutoClose->isChecked())
        startCountdown();
    else
        stopCountdown();
}

void TMessageInformation::CloseTimerTimer()
{
    CloseTimerTag -= 1;
    OKBtn->setText(countdownCaption(CloseTimerTag));
    // At 0 the caption goes back to OK before accept(), so the reused box does not open with an
    // old countdown.
    if (CloseTimerTag <= 0) {
        stopCountdown();
        accept();
    }
}

void TMessageInformation::CopyMessage()
{
    QApplication::clipboard()->setText(MessageLabel()->plainText());
}

void TMessageInformation::keyPressEvent(QKeyEvent* e)
{
    if (isCopyKey(e)) {
        CopyMessage();
        return;
    }
    TSharedDialog::keyPressEvent(e);
}

bool TMessageInformation::eventFilter(QObject* watched, QEvent* event)
{
    // With the focus on the button or the tick the key arrives there first. Returning true ends
    // its delivery, so it does not go on to keyPressEvent and copy twice.
    if (event->type() == QEvent::KeyPress && isCopyKey(static_cast<QKeyEvent*>(event))) {
        CopyMessage();
        return true;
    }
    return TSharedDialog::eventFilter(watched, event);
}

void TMessageInformation::done(int r)
{
    // A timer left running would go on ticking in the hidden box.
    stopCountdown();
    TSharedDialog::done(r);
}

}  // namespace kv
