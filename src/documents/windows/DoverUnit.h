// "Доверенность": the dialog of an order's power of attorney — the number
// (the one stored in the order, or the next free one of the firm and year),
// the dates, the consumer and payer, the unit of the goods and two options;
// "Открыть"/"Сформировать" shows the document, "Сразу печатать" prints it,
// "Отправить @" hands the signed document to the e-mail composer,
// "Уже подписанные" shows it from the signed blanks. The options are kept
// for the next time.
#pragma once

#include "shell/windows/ChildForm.h"
#include "shell/windows/PayDocsMailer.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

struct ProxyMail;

// The mail of a saved power of attorney: to the performer, its number in
// the subject and text (the client's own blank with its own subject).
PayDocsMail ProxyMailMessage(const ProxyMail& mail, int orderId, int number);

class TChildWindowHost;

class TDoverForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDoverForm(AppContext& ctx);

    // The dialog of the order; nothing when the order does not exist.
    static TDoverForm* Open(TChildWindowHost& host, int orderId, QAction* command = nullptr);

    int Order_ID = 0;
    int Firm_ID = 0;

    QLineEdit* Number = nullptr;
    QDateEdit* DoverDate = nullptr;
    QDateEdit* PeriodDate = nullptr;
    QComboBox* ConsumerType = nullptr;
    QComboBox* PayerType = nullptr;
    QRadioButton* ProxyMode1 = nullptr;
    QRadioButton* ProxyMode2 = nullptr;
    QCheckBox* ShowAuto = nullptr;
    QCheckBox* ShowOrder = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* SignedReportBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Proposes the next number of the firm and year.
    void GetNextNumber();
    // The number proposed (0: none, the order's own shown).
    int Offered = 0;
    // Builds with the button's output; true when built (the dialog closes).
    bool OKBtnClick(QPushButton* sender);
    // The file the last build showed ("" when printed).
    QString LastFile;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void FormActivate() override;

private:
    void readOptions();
    void writeOptions();
};

}  // namespace kv
