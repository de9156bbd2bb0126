// The client search of the order window: pairs of an active client and one
// of its active contact persons whose chosen fields contain a keyword, in
// the user's scope, optionally of one category.
#pragma once

#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct ClientSearchRequest {
    QString keyword;  // searched for as typed: %, _ and apostrophes are plain characters
    bool client = true;    // "Клиент": the short and the full name
    bool contact = true;   // "Контакт": the contact person's name
    bool phone = false;    // "Телефон": the client's or the contact person's phone
    bool address = false;  // "Адрес": the legal address
    bool inn = false;      // "ИНН": ИННКПП
    QString category;      // "" for "(все)"
};

struct ClientSearchRow {
    int ClientID = 0;
    int ContactID = 0;
    QString Client;
    QString Contact;
    QString Address;
    QString Phone;        // the contact person's phone ("" when hidden from the user)
    QString ClientPhone;  // "" when hidden from the user
    bool Hidden = false;  // the user may not see this client's phones
};

// The rows by client and contact person name. With no field ticked, the
// client's names are searched. Phones hidden from the user are neither shown
// nor searched.
QList<ClientSearchRow> SearchClients(AppContext& ctx, const ClientSearchRequest& request);

// The text as grid HTML with the first occurrence of the keyword (without
// regard to case) in red, the found text in its own case.
QString MarkFirst(const QString& text, const QString& keyword);

// The phone cell's hint: the client's and the representative's phones.
QString SearchPhoneHint(const ClientSearchRow& row);

}  // namespace kv
