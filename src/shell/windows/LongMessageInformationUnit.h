// The information box for long texts: the window grows with the lines of its
// message label LongMessage. A one-line text sits in the middle of the
// designed space, a longer one starts near the top.
#pragma once

#include "shell/windows/MessageInformationUnit.h"

namespace kv {

class TLongMessageInformation : public TMessageInformation {
    Q_OBJECT

public:
    explicit TLongMessageInformation(QWidget* parent = nullptr);
    ~TLongMessageInformation() override;

    ui::THtmlLabel* LongMessage = nullptr;
    ui::THtmlLabel* MessageLabel() const override { return LongMessage; }
};

extern SharedDialogSlot<TLongMessageInformation> LongMessageInformation;

}  // namespace kv
