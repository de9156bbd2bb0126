// The dialogs in front of the order requests: "Печать заявок" (which
// requests to print for the orders chosen in the journal) and the number
// dialog ("№ документа:" with "Без номера"); and the performer's order
// request run of the journal: "Заявка Исп-телю" shows, "Заявка Исп @" mails
// and "Печатать" prints the request of every order chosen.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AppContext;
class TDesktopForm;

// "Печать заявок": accepted only with one of the two boxes ticked.
class TPrintConfirmForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintConfirmForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QCheckBox* CLT = nullptr;
    QCheckBox* WRK = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Where F1 finds the help page; none without it.
    AppContext* Context = nullptr;

    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// "№ документа:" with "Без номера": accepted with a number in the field, or
// with "Без номера" ticked. Only digits are typed; Delete empties the field.
class TPrintOrderConfirmForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintOrderConfirmForm(QWidget* parent = nullptr);

    QCheckBox* WithoutNumber = nullptr;
    QLabel* OrderNumLabel = nullptr;
    QLineEdit* OrderNum = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Where F1 finds the help page; none without it.
    AppContext* Context = nullptr;

    // The number field shown exactly while "Без номера" is not ticked.
    void WithoutNumberClick();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// How the performer's requests of a run go out.
enum class RequestOutput { Show, Send, Print };

// The performer's request of every order chosen in the journal, in the
// journal's order: the security check, the number dialog under number
// control, the document, then shown, mailed or printed. Signed takes the
// "_печать" blanks first. A refusal, a cancelled dialog or a failure ends
// the run with a message; what was issued before stays issued.
void WRK_OrderPrintFormBtnClick(TDesktopForm& desktop, RequestOutput output, bool signedBlank);

// Binds "Заявка Исп-телю", "Заявка Исп @" and "Печатать" of the journal.
void BindRequestCommands(TDesktopForm& desktop);

}  // namespace kv
