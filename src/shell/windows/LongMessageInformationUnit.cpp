#include "shell/windows/LongMessageInformationUnit.h"

#include <QLabel>

namespace kv {

TLongMessageInformation* LongMessageInformation = nullptr;

TLongMessageInformation::TLongMessageInformation(QWidget* parent) : TMessageInformation(parent, 174, true)
{
    if (!LongMessageInformation)
        LongMessageInformation = this;
    LongMessage = new ui::THtmlLabel(body());
    LongMessage->setObjectName(QStringLiteral("LongMessage"));
    LongMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LongMessage->setToolTip(QStringLiteral("Ctrl+C — скопировать текст сообщения"));
    MessageIcon->setParent(body());
    connect(LongMessage, &ui::THtmlLabel::htmlChanged, this, &TLongMessageInformation::LongMessageResize);
    LongMessageResize();
}

TLongMessageInformation::~TLongMessageInformation()
{
    if (LongMessageInformation == this)
        LongMessageInformation = nullptr;
}

void TLongMessageInformation::LongMessageResize()
{
    const int width = kLabelWidth;
    const int height = std::max(LongMessage->heightForWidth(width), LongMessage->fontMetrics().height());
    const bool oneLine = height < 2 * LongMessage->fontMetrics().lineSpacing();
    const int top = oneLine ? kOneLineTop : kManyLinesTop;
    setFixedSize(kWidth, height + 120);
    LongMessage->setGeometry(kLabelLeft, top, width, height);
    MessageIcon->setGeometry(0, top - 20, kLabelLeft, 80);
}

void TLongMessageInformation::showEvent(QShowEvent* e)
{
    LongMessageResize();
    TMessageInformation::showEvent(e);
}

}  // namespace kv
