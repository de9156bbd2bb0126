// "Отправить E-mail" of the order window's field menus: a free message to
// one counterpart of the order shown (the client, the client's contact, the
// performer or the performer's contact), written in the program's e-mail
// composer. The program sets the mailer on the window host; while none is
// set the order window hides the items.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class TChildWindowHost;

struct CounterpartMail {
    bool client = true;    // the client's side, else the performer's
    bool contact = false;  // the side's contact person, else the firm itself
    int orderId = 0;       // 0 while the order is not stored
    QString firm;          // our firm's name, as the order window shows it
    QString clientName;    // Клиенты.Организация
    QString clientFace;    // Заказчики.ФИО
    QString workerName;    // Исполнители.Исполнитель
    QString agent;         // ИспКонтакты.ФИО
};
using CounterpartMailer = std::function<void(const CounterpartMail&)>;

void SetCounterpartMailer(TChildWindowHost& host, CounterpartMailer mailer);
CounterpartMailer FindCounterpartMailer(TChildWindowHost* host);

// "Написать" of a card (client, contact person, performer, performer's
// contact, CRM contact): a free message in the program's e-mail composer,
// from the firm chosen in the main window (else the default firm), with the
// card's addresses as its recipients, the first one chosen. "Отправить @" of
// a record's files window is such a message with the files attached. The
// program sets the mailer on the window host; while none is set the windows
// hide the command.
struct CardMail {
    int sendMode = 0;     // 1 a client's, 2 a performer's, 0 neither (a CRM contact)
    int clientId = 0;     // the client the message is for (its template fields); 0 none
    int workerId = 0;     // the performer; 0 none
    QString label;        // the composer's recipient label
    QList<QPair<QString, QString>> recipients;  // name, address
    // The files window's: the files (local paths, ready to attach) and their
    // names for the sent log ("акт.pdf; счет.pdf"); the subject is then
    // "Документы" instead of "Сообщение".
    QStringList files;
    QString fileNames;
};
using CardMailer = std::function<void(const CardMail&)>;

void SetCardMailer(TChildWindowHost& host, CardMailer mailer);
CardMailer FindCardMailer(TChildWindowHost* host);

}  // namespace kv
