// The information box: a title, a message in the program's small HTML, an OK
// button; it closes itself after three seconds while "Скрыть автоматически"
// is ticked. Ctrl+C copies the message as plain text.
//
//   MessageInformation->setWindowTitle("Ошибка заполнения");
//   MessageInformation->Message->setHTMLText("Не указан <b>клиент</b>.");
//   MessageInformation->exec();
#pragma once

#include "shell/windows/SharedDialog.h"
#include "ui/HtmlLabel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class TMessageInformation : public TSharedDialog {
    Q_OBJECT

public:
    explicit TMessageInformation(QWidget* parent = nullptr);
    ~TMessageInformation() override;

    QLabel* MessageIcon = nullptr;
    ui::THtmlLabel* Message = nullptr;
    QPushButton* OKBtn = nullptr;
    QCheckBox* AutoClose = nullptr;
    QTimer* CloseTimer = nullptr;
    // Seconds left before the box closes itself (the timer's Tag).
    int CloseTimerTag = 3;

    // One tick of the countdown.
    void CloseTimerTimer();
    // Ctrl+C: the message as plain text onto the clipboard.
    void CopyMessage();
    // The label that holds the text (Message, or LongMessage of the long box).
    virtual ui::THtmlLabel* MessageLabel() const { return Message; }

protected:
    TMessageInformation(QWidget* parent, int clientHeight, bool longText);

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void build(bool longText);
    void startCountdown();
    void stopCountdown();
    void AutoCloseClick();
};

extern SharedDialogSlot<TMessageInformation> MessageInformation;

}  // namespace kv
