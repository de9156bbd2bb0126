// Clients (Клиенты): the companies and private persons the firm works for,
// each with its contact persons (Заказчики, see Customers.h). The client
// card creates and edits them; the list, the search, the company groups and
// the order window read them.
//
// What the stores here enforce wherever a request comes from: the rights
// (ACCESS_EDITOR_CLT to create, ACCESS_EDITOR_CLT_EDIT to change a stored
// client, ACCESS_EDITOR_CLT_DEL to delete, ACCESS_MANAGER_EDIT to change the
// manager), the user's data scope (a client outside it is neither read nor
// changed) and the unique short name. Every value is bound.
#pragma once

#include "platform/db/SqlCondition.h"
#include "shell/Catalogue.h"
#include "shell/NamesAddresses.h"  // SplitInnKpp

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

class AppContext;
namespace db {
class Database;
}

// The user answered "Нет" to a store's question: nothing was stored and
// there is nothing more to show.
inline Refusal Declined()
{
    return {QStringLiteral("Отмена"), {}};
}
inline bool IsDeclined(const Refusal& r)
{
    return r.refused() && r.html.isEmpty();
}

// How many characters the card's fields that are no whole column take: the
// taxpayer number and the KPP (each a part of ИННКПП, "number/KPP") and the
// lines of the passport text (Passport, a memo). The other fields take
// their columns' lengths.
namespace client_limits {
inline constexpr int INN = 25;
inline constexpr int KPP = 25;
inline constexpr int PassportSeries = 10;
inline constexpr int PassportNumber = 20;
inline constexpr int PassportIssued = 10;  // dd.mm.yyyy as typed
inline constexpr int PassportLine = 255;
inline constexpr int PassportCode = 20;
}  // namespace client_limits

// The taxpayer number and the registration reason code as one column
// (ИННКПП): both give "INN/KPP", the KPP alone nothing, else the INN alone.
QString ComposeInnKpp(const QString& inn, const QString& kpp);
// The one rule of a taxpayer that is there already, for clients and
// performers alike: an active row of the table (not exceptId) whose stored
// number and KPP (the column split at its first "/", blanks at the ends
// left out) are the number and the KPP given. A number stored alone is
// another taxpayer than the same number with a KPP. Never for an empty
// number.
bool TaxpayerTaken(db::Database& db, const QString& table, const QString& column, const QString& inn,
                   const QString& kpp, int exceptId);

// The short name as the card stores it: every "\" a "/", two apostrophes in
// a row a double quote; cut to the stored length.
QString CleanClientName(const QString& name);
// Trimmed, with every run of blanks one blank.
QString CollapseSpaces(const QString& s);

// A private person's passport, one item a line: series and number joined by
// two blanks, the issue date, the issuing office, the department code.
struct Passport {
    QString Series;
    QString Number;
    QString Issued;   // "Дата выдачи:", as typed
    QString Office;   // "Кем выдан:"
    QString Code;     // "Код подразделения:"

    QString text() const;
    static Passport fromText(const QString& text);
    friend bool operator==(const Passport&, const Passport&) = default;
};

struct ClientRecord {
    int ID = 0;
    QString Organization;   // Организация: the short name
    QString FullName;       // ПолноеНаим
    QString Group;          // the category's name (Группы)
    QString Phone;          // КлтТел
    QString Fax;            // КлтФакс
    QString EMail;
    QString Contacts;       // Контакты: free notes
    QString INN;
    QString KPP;
    QString OGRN;
    QString OKATO;          // labelled "ОКТМО:"
    QString OKPO;
    QString Address;        // legal address, or a private person's registration
    QString FaktAddress;
    QString PostAddress;
    QString BankAccount;    // РС
    QString BankName;       // Банк
    QString CorAccount;     // КС
    QString BIK;
    QString Director;       // ВЛице
    QString Basis;          // НаОсновании
    QString DirMark;        // Подпись
    bool Details = true;    // Детально: "Подробные ПД"
    int PayType = 1;        // as stored: 0 cash, 1 with VAT, 2 without VAT, 3 card
    int Code = 0;           // Код: 0 "ИНН", 1 "УНП", 2 "БИН"
    int FaceType = 0;       // 0 legal entity, 1 private person
    Passport PassportData;
    QDate Birthdate;        // invalid: none
    int ManagerID = 0;      // -1 every manager, 0 none, else the user

    bool privatePerson() const { return FaceType == 1; }
};

// A contact person as the client card lists it.
struct ContactRow {
    int ID = 0;
    QString Name;
    QString Phone;  // the stored text, line feeds included
};

// A row of the client list.
struct ClientListRow {
    int ID = 0;
    QString Name;
    QString GroupName;  // the company group, "" when none
    QString Phone;      // "" when the user may not see it
    QString InnKpp;
    int ManagerID = 0;
};

// A user who can be chosen as a manager.
struct UserItem {
    int ID = 0;
    QString Name;
};

// The categories of clients (Группы) in name order, and the one a new card
// preselects: the one marked as default, or the only one.
struct ClientCategories {
    QStringList names;
    QString preselected;
};

class ClientStore {
public:
    explicit ClientStore(AppContext& ctx) : m_ctx(ctx) {}

    // Whether the user sees the phones and e-mail of a client of that
    // manager ("HideContacts" hides those of other managers and of clients
    // without one).
    bool ContactsVisible(int managerId) const;
    // Whether the client exists, is active and lies in the user's scope.
    bool InScope(int clientId);

    // The active client, with the first category when its own is gone;
    // nothing when it is not there or outside the user's scope.
    std::optional<ClientRecord> Load(int id);

    // Stores a new card with its name, category, manager (the user) and face
    // type only, so that its contact persons, documents and terms can hang
    // on it; the ID goes into the record.
    Refusal CreateFirst(ClientRecord& r);

    struct SaveRequest {
        // The contact persons the card lists; a client needs one.
        int contactCount = 0;
        // The card offers the client's terms and the setting requires them:
        // a client without payment conditions is refused (the card opens the
        // terms).
        bool payCondRequired = false;
        // Further work stored with the client, in the same transaction, once
        // its row is written (the CRM conversion moves the contact's notes
        // to it and removes the contact); what it throws undoes the save.
        std::function<void(int clientId)> storeWith;
    };
    // The card's OK: the checks, then the insert of a new client (the user
    // its manager) or the update of a stored one (its manager unchanged).
    // r.Organization and r.FullName come back as stored.
    Refusal Save(ClientRecord& r, const SaveRequest& request);

    // Whether the stored client has no payment conditions (PayCond).
    bool PayCondMissing(int id);
    // Whether another active client holds the taxpayer number (the card's
    // warning on leaving the field): the INN before any "/" compared.
    bool InnKnown(const QString& inn, int exceptId = 0);

    QList<ContactRow> Contacts(int clientId);
    // The active contact persons with an e-mail: name and address, by name.
    QList<QPair<QString, QString>> ContactMails(int clientId);
    // Makes the contact person inactive; "Удаление заказчика " and the text
    // the list shows go to the log.
    Refusal DeleteContact(int contactId, const QString& shownText);

    // The active clients in the user's scope, by name, that the filter
    // (bound conditions on Клиенты) admits.
    QList<ClientListRow> List(const SqlCondition& filter = {});
    // Marks the client and its contact persons inactive (orders keep them).
    Refusal Delete(int clientId);

    // Sets the client's manager (-1 every manager). With a user chosen and
    // contracts of the client held by other users, asks whether they move
    // to the new manager.
    Refusal SetManager(int clientId, int managerId);
    int ManagerOf(int clientId);

    ClientCategories Categories();
    QList<UserItem> ActiveUsers();
    // "—" for no manager, "(всем)" for every manager, else the user's name.
    QString ManagerName(int managerId);

private:
    Refusal checkUnique(const ClientRecord& r, bool newRow);
    int categoryId(const QString& name);

    AppContext& m_ctx;
};

// Texts of the client card's messages.
namespace client_texts {
inline const QString NameExists = QStringLiteral(
    "Клиент с данным наименованием <b>уже существует</b> в системе.<br>"
    "Если это другой клиент, допишите уточняющие слова в кратком названии,<br>"
    "чтобы наименование клиента было уникальным в справочнике.");
inline const QString TaxpayerExists = QStringLiteral("Клиент с данными ИНН и КПП <b>уже существует</b> в системе.");
inline const QString InnExists = QStringLiteral("Клиент с данным ИНН <b>уже существует</b> в системе.");
inline const QString NoName = QStringLiteral("Необходимо заполнить наименование клиента.");
inline const QString NoCategory = QStringLiteral("Необходимо указать категорию клиента.");
inline const QString NoPhone = QStringLiteral("Не заполнен <b>номер телефона</b>.");
inline const QString NoMail = QStringLiteral("Не заполнен <b>адрес электронной почты</b>.");
inline const QString NoPayCond = QStringLiteral("Не заполнены <b>условия оплаты</b>.");
inline const QString Gone = QStringLiteral("Клиент <b>удален</b> другим пользователем.");
}  // namespace client_texts

}  // namespace kv
