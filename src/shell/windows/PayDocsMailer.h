// "Отправить @" of the payment-document windows: the documents saved as
// files, handed to the program's e-mail composer. The program sets the
// mailer on the window host; while none is set the windows hide the button.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class TChildWindowHost;

struct PayDocsMail {
    bool client = true;       // to a client, else to a performer
    int counterpartyId = 0;   // Клиенты.ID or Исполнители.ID
    int firmId = 0;           // our firm
    int orderId = 0;          // the first order documented (its contact is chosen)
    QStringList files;        // the documents, ready to attach
    QString description;      // "Счет № 12; Акт № 12"
    QString byOrders;         // the orders documented, "12,15"
    QString subject;          // "" the payment documents' own subject and text
    QString text;
};
using PayDocsMailer = std::function<void(const PayDocsMail&)>;

void SetPayDocsMailer(TChildWindowHost& host, PayDocsMailer mailer);
PayDocsMailer FindPayDocsMailer(TChildWindowHost* host);

}  // namespace kv
