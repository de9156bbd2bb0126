/*
 * Puts a yes/no question to the user and leaves the answer in Tag. Tag is cleared at each showing
 * and set to 1 by YesBtn, so a box left by Esc or by its close button reads as "Нет". The box
 * enters the MessageQuestion slot when it is built and leaves it when destroyed.
 */
#include "shell/windows/MessageQuestionUnit.h"

#include "shell/windows/BellPlayer.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

SharedDialogSlot<TMessageQuestion> MessageQuestion;

TMessageQuestion::TMessageQuestion(QWidget* parent) : TSharedDialog(parent, 162)
{
    setObjectName(QStringLiteral("MessageQuestion"));
    MessageIcon = makeIcon(QStringLiteral("?"));
    Message = new ui::THtmlLabel(body());
    Message->setObjectName(QStringLiteral("Message"));
    Message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette links = Message->palette();
    links.setColor(QPalette::Link, QColor(0x00, 0x80, 0xC0));
    Message->setPalette(links);
    connect(Message, &QLabel::linkActivated, this, ui::Guard([this](const QString& href) {
        // A link with another address is ignored.
        if (href == u"update")
            Q_EMIT UpdateLinkClicked();
    }));
    placeMessage(MessageIcon, Message);

    buttonLayout()->addStretch(1);
    YesBtn = new QPushButton(QStringLiteral("Да"), buttonStrip());
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    QFont bold = YesBtn->font();
    bold.setBold(true);
    YesBtn->setFont(bold);
    YesBtn->setDefault(true);
    YesBtn->setMinimumWidth(96);
    NoBtn = new QPushButton(QStringLiteral("Нет"), buttonStrip());
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    NoBtn->setMinimumWidth(96);
    buttonLayout()->addWidget(YesBtn);
    buttonLayout()->addWidget(NoBtn);
    connect(YesBtn, &QPushButton::clicked, this, ui::Guard([this] {
        // Set before accept(), which ends exec(), so the caller already finds the new answer.
        Tag = 1;
        accept();
    }));
    connect(NoBtn, &QPushButton::clicked, this, ui::Guard([this] {
        Tag = 0;
        reject();
    }));
    MessageQuestion.adopt(this);
}

TMessageQuestion::~TMessageQuestion()
{
    MessageQuestion.release(this);
}

void TMessageQuestion::showEvent(QShowEvent* e)
{
    // A reused box still holds the last answer; without the reset an earlier "Да" would answer a
    // question closed with Esc.
    Tag = 0;
    TSharedDialog::showEvent(e);
    // Enter answers "Да", Esc "Нет".
    YesBtn->setFocus();
    PlayBell(2);
}

}  // namespace kv
