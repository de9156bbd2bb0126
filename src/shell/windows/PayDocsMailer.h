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
    int orderId = 0;          // the first order documented
    QStringList files;        // the documents, ready to attach
    QString description;      // "Счет № 12; Акт № 12"
    QString byOrders;         // the orders documented, "12,15"
    QString subject;          // "" the payment documents' own subject and text
    QString text;
    // The recipient is the orders' contact person as the settings say (the
    // payment documents); false: the first one.
    bool contactOfOrders = true;
};
using PayDocsMailer = std::function<void(const PayDocsMail&)>;

void SetPayDocsMailer(TChildWindowHost& host, PayDocsMailer mailer);
PayDocsMailer FindPayDocsMailer(TChildWindowHost* host);

// "Отправить @" of a subcontractor's request (the order window's stages):
// the performer and its contacts, the request attached.
struct RequestMail {
    int workerId = 0;     // Исполнители.ID
    int firmId = 0;       // the firm that contracts the performer
    QString file;         // the request, ready to attach
    QString fileNumber;   // the request's number as the file names it
    int orderId = 0;      // the order whose sent state the mail records
    QString title;        // the chosen kind of document ("" the request)
    QString contact;      // the order's contact of the performer, chosen first
    int clientId = 0;     // Клиенты.ID for the client's request (workerId 0)
    // false: the mail leaves the order's sent state as it is (a stage's
    // request is not the request to the order's own performer).
    bool marksSent = true;
};
using RequestMailer = std::function<void(const RequestMail&)>;

void SetRequestMailer(TChildWindowHost& host, RequestMailer mailer);
RequestMailer FindRequestMailer(TChildWindowHost* host);

// "Отправить @" of an order's attached files: the client, the performer and
// their contacts, the files attached.
struct OrderFilesMail {
    int orderId = 0;        // 0 for an order not stored yet
    QString firm;           // the order's firm (Фирмы.Firm)
    QString client;         // Клиенты.Организация
    QString worker;         // Исполнители.Исполнитель; "" none
    QStringList files;      // local paths, ready to attach
    QString names;          // "акт.pdf; счет.pdf"
};
using OrderFilesMailer = std::function<void(const OrderFilesMail&)>;

void SetOrderFilesMailer(TChildWindowHost& host, OrderFilesMailer mailer);
OrderFilesMailer FindOrderFilesMailer(TChildWindowHost* host);

// The e-mail notices of order events that windows other than the order
// window raise (a payment booked in a journal or a card: "CLT_PAY"); the
// program sets it to its notifications; while none is set nothing is sent.
using OrderEventMailer = std::function<void(const QString& event, int orderId, const QString& byOrders)>;

void SetOrderEventMailer(TChildWindowHost& host, OrderEventMailer mailer);
OrderEventMailer FindOrderEventMailer(TChildWindowHost* host);

}  // namespace kv
