// The one-line input box. The answer is in Tag (1 for OK) and the text in
// InputText. When Wnd and Prm are set, OK also hands the text to that
// window's exchange slot (the slots 6, 27, 29 and 41 only) in the store the
// box was given (Exchange).
//
//   InputBoxForm->setWindowTitle("Новая группа");
//   InputBoxForm->InputLabel->setText("Название:");
//   InputBoxForm->InputText->clear();
//   InputBoxForm->SetMaxLength(50);
//   InputBoxForm->OKBtn->setText("Создать");
//   InputBoxForm->Wnd = Ref(); InputBoxForm->Prm = 6;
//   InputBoxForm->exec();
#pragma once

#include "shell/ParamExchange.h"
#include "shell/windows/SharedDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TInputBoxForm : public TSharedDialog {
    Q_OBJECT

public:
    // The slots an input box hands its text to: a client group (6), an order
    // source (27), an advertising source (29), a performer category (41).
    static bool IsExchangeSlot(int prm);

    explicit TInputBoxForm(QWidget* parent = nullptr);
    ~TInputBoxForm() override;

    QLabel* InputLabel = nullptr;
    QLineEdit* InputText = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The window that opened the box and the slot of its row that receives
    // the text; both are reset when the box closes.
    WindowRef Wnd;
    int Prm = 0;
    // The exchange store of the run, where OK hands the text over.
    ParamExchangeStore* Exchange = nullptr;

    // The most characters the field takes; 0 for no limit.
    void SetMaxLength(int n);

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;
};

extern SharedDialogSlot<TInputBoxForm> InputBoxForm;

// Asks the name of a new item in the shared input box (a box of its own when
// there is none): the title given, "Название:", the button "Создать", at
// most maxLength characters. The name typed, or nothing when cancelled; the
// box is left as the other callers expect it (button "OK", 50 characters).
std::optional<QString> AskNewName(const QString& title, int maxLength);

// Asks one line in the shared input box: the title, the label, the text it
// starts with, at most maxLength characters, the OK button's caption; masked
// typing for a password. The text, or nothing when cancelled; the box is left
// as the other callers expect it.
struct TextQuestion {
    QString title;
    QString label;
    QString text;
    int maxLength = 50;
    QString button = QStringLiteral("OK");
    bool secret = false;
};
std::optional<QString> AskText(const TextQuestion& q);

}  // namespace kv
