// The subcontractor's request of one stage of an order, as the order
// window's stages page asks for it ("Заявка Исп", "Уже подписанная",
// "Отправить @"), and the number dialog in front of it when the numbering of
// printed requests is under control.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv {

class TChildWindowHost;

// "№ документа:" with "Без номера"; accepted only with a number in the
// field (also while "Без номера" hides it).
class TPrintOrderConfirmForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintOrderConfirmForm(QWidget* parent = nullptr);

    QCheckBox* WithoutNumber = nullptr;
    QLabel* OrderNumLabel = nullptr;
    QLineEdit* OrderNum = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The number field shown exactly while "Без номера" is not ticked.
    void WithoutNumberClick();
    void OKBtnClick();
};

// Builds the request of the stage (Привлечены.ID) of the order; rowNum is
// the stage's place in the order's list. Signed takes the blanks with the
// stamp first; toSend saves it as a PDF and hands it to the request mailer
// of the host, else it is shown. Failures are told in a message.
void SubWorkerOrder(TChildWindowHost& host, QWidget* parent, int orderId, int stageId, int rowNum, bool signedBlank, bool toSend);

}  // namespace kv
