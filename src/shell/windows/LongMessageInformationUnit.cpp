/*
 * Builds the information box for long texts on top of the common one. The constructor creates the
 * HTML label, has the base class place it beside the icon, adjusts that row and offers the box to
 * the shared slot; the destructor withdraws it.
 */
#include "shell/windows/LongMessageInformationUnit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kv {

SharedDialogSlot<TLongMessageInformation> LongMessageInformation;

TLongMessageInformation::TLongMessageInformation(QWidget* parent) : TMessageInformation(parent, 174, true)
{
    LongMessage = new ui::THtmlLabel(body());
    LongMessage->setObjectName(QStringLiteral("LongMessage"));
    LongMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LongMessage->setToolTip(QStringLiteral("Ctrl+C — скопировать текст сообщения"));
    // The glyph stays by the first lines.
    QHBoxLayout* row = placeMessage(MessageIcon, LongMessage);
    // Order is left, top, right, bottom: 36 pixels above the text, 14 below.
    row->setContentsMargins(0, 36, 16, 14);
    row->setSpacing(0);
    row->setAlignment(MessageIcon, Qt::AlignTop);
    LongMessageInformation.adopt(this);
}

TLongMessageInformation::~TLongMessageInformation()
{
    LongMessageInformation.release(this);
}

}  // namespace kv
