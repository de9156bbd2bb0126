// "Отправить @" of the client payment documents: the documents just issued,
// saved as files, handed to the program's e-mail composer.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class TChildWindowHost;

struct PayDocsMail {
    int clientId = 0;
    int firmId = 0;
    int orderId = 0;       // the first order of the package
    QString orders;        // the package's orders, "12,13,15"
    QStringList files;     // the documents saved for sending
    QString documentList;  // "Счет № 15; Акт № 15"
};
using PayDocsMailer = std::function<void(const PayDocsMail&)>;

// The program's way of sending payment documents, kept by the window host;
// while none is set the dialog hides "Отправить @".
void SetPayDocsMailer(TChildWindowHost& host, PayDocsMailer mailer);
PayDocsMailer FindPayDocsMailer(TChildWindowHost* host);

}  // namespace kv
