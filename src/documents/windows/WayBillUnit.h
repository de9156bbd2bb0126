// "Транспортная накладная": the dialog of an order's consignment note — who
// stands as the consignor, the customer, the party the cargo is taken over
// from, the carrier and the payer, and the forwarder mark; "Сформировать"
// shows the note, "Отправить @" hands the signed note to the e-mail
// composer (a note on an older form is shown instead). The choices are
// kept for the next time once a note is built.
#pragma once

#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTimer;

namespace kv {

class TChildWindowHost;

class TWayBillForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWayBillForm(AppContext& ctx);

    // The dialog of the order, captioned with its number; nothing when the
    // order does not exist.
    static TWayBillForm* Open(TChildWindowHost& host, int orderId, QAction* command = nullptr);

    int Order_ID = 0;

    QComboBox* CargoSender = nullptr;
    QCheckBox* Forwarder = nullptr;
    QComboBox* CargoClient = nullptr;
    QComboBox* CargoReceiver = nullptr;
    QComboBox* CargoWorker = nullptr;
    QComboBox* PayCargo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // Builds with the button's output; true when built (the dialog closes).
    bool OKBtnClick(QPushButton* sender);
    // The file the last build showed or attached.
    QString LastFile;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void FormActivate() override;

private:
    void readOptions();
    void writeOptions();
};

}  // namespace kv
