// The e-mail address of one counterpart of an order, found by the names the
// order window shows: the client (Клиенты by Организация), the client's
// contact (Заказчики by client and ФИО), the performer (Исполнители by
// Исполнитель) or the performer's contact (ИспКонтакты by performer and
// ФИО); only active rows, and clients within the user's data scope.
#pragma once

#include <QString>

namespace kv {

class AppContext;

struct CounterpartAddress {
    bool found = false;
    int clientId = 0;   // set for the client's side
    int workerId = 0;   // set for the performer's side
    QString name;       // the full name, or the contact's ФИО
    QString address;    // "" when none is kept
};

// side: client (else performer); contact: the side's contact person named
// by person (else the firm itself).
CounterpartAddress FindCounterpartAddress(AppContext& ctx, bool client, bool contact, const QString& firmName,
                                          const QString& person);

}  // namespace kv
