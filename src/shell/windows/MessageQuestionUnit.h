// The yes/no question. The answer is in Tag: 1 for "Да", 0 for "Нет", Esc or
// closing the window.
//
//   MessageQuestion->setWindowTitle("Подтверждение действия");
//   MessageQuestion->Message->setHTMLText("Удалить <b>заказ</b>?");
//   MessageQuestion->exec();
//   if (MessageQuestion->Tag == 1) ...
#pragma once

#include "shell/windows/SharedDialog.h"
#include "ui/HtmlLabel.h"

class QLabel;
class QPushButton;

namespace kv {

class TMessageQuestion : public TSharedDialog {
    Q_OBJECT

public:
    explicit TMessageQuestion(QWidget* parent = nullptr);
    ~TMessageQuestion() override;

    QLabel* MessageIcon = nullptr;
    ui::THtmlLabel* Message = nullptr;
    QPushButton* YesBtn = nullptr;
    QPushButton* NoBtn = nullptr;

Q_SIGNALS:
    // The link "update" in a question: the notes of the new version.
    void UpdateLinkClicked();

protected:
    void showEvent(QShowEvent* e) override;
};

extern SharedDialogSlot<TMessageQuestion> MessageQuestion;

}  // namespace kv
