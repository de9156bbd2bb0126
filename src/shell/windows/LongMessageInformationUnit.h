// The information box for long texts: the message label LongMessage sizes
// itself to its text and the window grows with it.
#pragma once

#include "shell/windows/MessageInformationUnit.h"

namespace kv {

class TLongMessageInformation : public TMessageInformation {
    Q_OBJECT

public:
    static constexpr int kLabelLeft = 64;
    static constexpr int kLabelWidth = 444;
    static constexpr int kOneLineTop = 65;
    static constexpr int kManyLinesTop = 42;

    explicit TLongMessageInformation(QWidget* parent = nullptr);
    ~TLongMessageInformation() override;

    ui::THtmlLabel* LongMessage = nullptr;
    ui::THtmlLabel* MessageLabel() const override { return LongMessage; }

    // Window height from the label's height; the label sits lower for one
    // line than for several.
    void LongMessageResize();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TLongMessageInformation* LongMessageInformation;

}  // namespace kv
