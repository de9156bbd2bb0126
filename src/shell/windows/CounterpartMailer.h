// "Отправить E-mail" of the order window's field menus: a free message to
// one counterpart of the order shown (the client, the client's contact, the
// performer or the performer's contact), written in the program's e-mail
// composer. The program sets the mailer on the window host; while none is
// set the order window hides the items.
#pragma once

#include <QString>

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

}  // namespace kv
