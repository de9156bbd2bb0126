// The CRM: one search-and-act view over four kinds of counterparty, and the
// small card that edits what the CRM works with (name, phone, e-mail,
// address, notes, a planned call, the personal mark):
//   1 potential clients and 3 other contacts (CRM_контакты, deleted
//     outright), 2 the company's clients (Клиенты), 4 performers
//     (Исполнители); the last two are only ever made inactive.
// It also turns one kind into another without losing anything: the target
// is stored first and the source goes only after, in the same transaction,
// and the relationship notes (Взаимоотношения) follow.
//
// What the store enforces wherever a request comes from: the right of the
// CRM tab and of the action (create, change, delete, manager, export), the
// user's data scope of clients, the personal contacts of other users (never
// read, changed, deleted nor exported), the hidden contacts of other
// managers' clients (never shown nor changed), the unique names. Every value
// is bound.
#pragma once

#include "platform/db/SqlCondition.h"
#include "shell/Catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// The kinds of CRM row (ContactType), also the tab codes of the CRM window.
namespace crm {
inline constexpr int Potential = 1;
inline constexpr int Client = 2;
inline constexpr int Other = 3;
inline constexpr int Performer = 4;

// The personal mark on the contact tabs: every contact the user may see,
// the common ones, the user's own personal ones.
enum class Scope { All, Common, Personal };
}  // namespace crm

// Where a kind's fields are stored: its table and the columns of the name,
// the phone, the e-mail and the address (whose lengths the card's editors
// keep to).
struct CrmColumns {
    QString table, name, phone, mail, address;
};
CrmColumns CrmColumnsOf(int type);

// What the search of a tab looks for.
struct CrmQuery {
    int type = crm::Client;
    QString keyword;
    // The fields the keyword is sought in; none ticked means the name.
    bool byName = true;
    bool byPhone = true;
    bool byMail = true;
    bool byAddress = false;
    bool byNotes = false;
    crm::Scope scope = crm::Scope::All;  // the contact tabs only
    // The client filter (clients tab) and the performer filter (performers
    // tab), bound conditions on their tables.
    SqlCondition clientFilter;
    SqlCondition workerFilter;
};

struct CrmRow {
    int ID = 0;
    QString Name;
    QString Address;
    QString Phone;
    bool PhoneHidden = false;  // another manager's client: the phone is not shown
    int ManagerID = 0;
    QDateTime CallTime;  // invalid: no call planned
};

// The CRM contact card's record.
// The values of a stored card as Load read them.
struct CrmCardValues {
    QString Name, Phone, EMail, Address, Notes;
    bool Call = false;
    QDateTime CallTime;
};

struct CrmCard {
    int Type = crm::Potential;
    int ID = 0;  // 0: new
    QString Name;
    QString Phone;
    QString EMail;
    QString Address;
    QString Notes;
    bool Call = false;  // "Позвонить"
    QDateTime CallTime;
    bool Personal = false;       // "Личный контакт" (new contacts only)
    bool ContactsHidden = false;  // a client of another manager: phone and e-mail not shown, not changed
    // The client-to-potential conversion: the client whose notes move to
    // the new contact, and whether the client goes (made inactive) in the
    // same transaction.
    int FromClient = 0;
    bool DeleteClient = false;
    // Set by Load (and by a save): a stored client or performer gets only
    // the fields changed since written, so that what its own card (or
    // another workstation) stored meanwhile in the others stays.
    std::optional<CrmCardValues> Read;
};

// Texts of the card's messages.
namespace crm_texts {
inline const QString ContactExists = QStringLiteral("Контакт с данным наименованием <b>уже существует</b> в системе.");
inline const QString ClientExists = QStringLiteral("Клиент с данным наименованием <b>уже существует</b> в системе.");
inline const QString PerformerExists =
    QStringLiteral("Исполнитель с данным наименованием <b>уже существует</b> в системе.");
inline const QString NoPhone = QStringLiteral("Не заполнен <b>телефон</b>.");
inline const QString NoCategory = QStringLiteral("Необходимо указать категорию клиента.");
inline const QString ContactsHidden =
    QStringLiteral("Телефон и E-Mail клиента другого менеджера <b>скрыты</b>: сделать его потенциальным "
                   "клиентом может его менеджер.");
}  // namespace crm_texts

class CrmStore {
public:
    explicit CrmStore(AppContext& ctx) : m_ctx(ctx) {}

    // The user's right to the tab of that kind.
    bool TabAllowed(int type) const;
    // The rights of the actions on a kind (and its tab).
    bool MayCreate(int type) const;
    bool MayEdit(int type) const;
    bool MayDelete(int type) const;
    bool MayChangeManager(int type) const;
    bool MayExport(int type) const;

    // The rows of a tab (nothing without its right), by name.
    QList<CrmRow> Search(const CrmQuery& query);
    // The card's record of a stored row; nothing when the row is gone, of
    // another kind, outside the user's scope or another user's personal
    // contact.
    std::optional<CrmCard> Load(int type, int id);
    // The card's "Создать"/"Сохранить": the checks, then the insert or the
    // update of the row of its kind; card.ID holds the row's key after.
    Refusal Save(CrmCard& card);
    // "Удалить": a CRM contact and its relationship notes go; a client (with
    // its contact persons) or a performer (with its vehicles and their
    // drivers) is made inactive, as its own directory does.
    Refusal Delete(int type, int id);

    // The manager of a CRM contact (0 none), and the picker's store.
    std::optional<int> ContactManager(int id);
    Refusal SetContactManager(int id, int managerId);

    // "> Потенциальный клиент" of another contact: only its kind changes.
    Refusal MakePotential(int id);
    // The part of a contact-to-client conversion that is stored with the
    // new client, in its transaction: the contact's notes move to the client
    // and, when deleteContact (and the user may delete contacts), the
    // contact goes. Nothing for a contact the user may not see.
    void MoveContactToClient(int contactId, int clientId, bool deleteContact);
    // The same for a contact made a performer by the performer card.
    void MoveContactToPerformer(int contactId, int performerId, bool deleteContact);
    // Whether the user may delete the contact once converted.
    bool MayDeleteContact() const { return MayDelete(crm::Potential); }

    // The names of the users by ID (inactive users too).
    QHash<int, QString> UserNames();

private:
    // (Личный is null or Личный=false or User_ID=me): the contacts the user
    // may see; appended with its values to a statement.
    SqlCondition visibleContacts() const;
    bool contactVisible(int id, int type = 0);
    Refusal saveContact(CrmCard& card);
    Refusal saveClient(CrmCard& card);
    Refusal savePerformer(CrmCard& card);
    void moveContact(int contactId, const QString& link, int targetId, bool deleteContact);

    AppContext& m_ctx;
};

// The HTML of a cell whose plain text holds the keyword: the text escaped,
// its first occurrence of the keyword (without regard to case) in red, in the
// text's own letters.
QString MarkKeyword(const QString& text, const QString& keyword);

// "Экспорт в Excel" of a contact tab ("Потенциальные клиенты" or "Прочие
// контакты"): every contact of that kind but the personal contacts of other
// users, by name: name, phone, e-mail, address, manager.
office::Workbook ContactsWorkbook(AppContext& ctx, int type);
// The command: needs ACCESS_EDITOR_CLT_XLS and the tab's right; the workbook
// is shown in the desktop's spreadsheet program and the export logged.
Refusal ExportContacts(AppContext& ctx, int type);

}  // namespace kv
