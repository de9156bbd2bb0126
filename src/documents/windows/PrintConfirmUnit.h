// The dialogs in front of the order requests: "Печать заявок" (which
// requests to print for the orders chosen in the journal) and the number
// dialog ("№ документа:" with "Без номера"); and the performer's order
// request run of the journal: "Заявка Исп-телю" shows, "Заявка Исп @" mails
// and "Печатать" prints the request of every order chosen.
#pragma once

#include "shell/CommandIds.h"
#include "shell/windows/PayDocsMailer.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AppContext;
struct Rights;
class TDesktopForm;

namespace office {
class WordDocument;
}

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

// How the requests of a run go out.
enum class RequestOutput { Show, Send, Print };

// The order requests' run, the client's and the performer's alike.

// The number dialog filled for a request whose stored number is given
// (0 none, -1 "Без номера") and the next free one, then run: the number,
// -1 without one, nullopt when cancelled.
std::optional<int> AskRequestNumber(TPrintOrderConfirmForm& dialog, int storedNumber, int next);
// False, with the message, when the security check covers this kind of
// request (check mode 0 every kind, else the given mode) and a party of the
// order is not verified by the security service.
bool RequestPartiesVerified(AppContext& ctx, int orderId, int checkMode);
// The request saved for the mail at the PDF path given: as PDF, else as the
// Word document of the same name, which the user is told under the title;
// the file. Throws office::OfficeError when neither can be written.
QString SaveRequestForMail(AppContext& ctx, const office::WordDocument& doc, const QString& pdf, const QString& title, int orderId);
// Makes and gives out one order's request; a document failure is told and
// gives false.
bool IssueRequestTold(AppContext& ctx, int orderId, const std::function<void()>& issue);
// One order's request, false ending the run: the order, Ctrl held at the
// start, the mailer and whether it is the run's only order.
using RequestIssuer = std::function<bool(qint64 orderId, bool ctrl, const RequestMailer& mailer, bool single)>;
// The request of every order chosen in the journal, in the journal's order
// (or of the orders given, chosen before), with the run's right (and the
// mailing right to send) checked first; the main menu disabled while it
// runs. The title heads the message when no order is chosen.
void RunOrderRequests(TDesktopForm& desktop, RequestOutput output, bool Rights::*right, const QString& title, const RequestIssuer& issue,
                      const std::optional<QList<qint64>>& chosen = std::nullopt);
// Binds the show and the mail command of a kind of request: shown signed
// from the orders tab; mailed signed unless Ctrl is held.
void BindRequestRun(TDesktopForm& desktop, CommandId show, CommandId send, void (*run)(TDesktopForm&, RequestOutput, bool));

// The performer's request of every order chosen in the journal, in the
// journal's order: the security check, the number dialog under number
// control, the document, then shown, mailed (as PDF, the Word file when no
// PDF can be made) or printed. Signed takes the "_печать" blanks first. A
// refusal, a cancelled dialog or a failure ends the run with a message;
// what was issued before stays issued.
void WRK_OrderPrintFormBtnClick(TDesktopForm& desktop, RequestOutput output, bool signedBlank);
// The same for the orders given.
void WRK_OrderPrintFormBtnClick(TDesktopForm& desktop, RequestOutput output, bool signedBlank, const QList<qint64>& orders);

// Binds "Заявка Исп-телю", "Заявка Исп @" and "Печатать" of the journal.
void BindRequestCommands(TDesktopForm& desktop);

}  // namespace kv
