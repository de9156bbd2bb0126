// What belongs to a performer besides its own row and the performer card
// shows in its list: its vehicles (Авто), its contact persons (ИспКонтакты)
// and its staff (Персонал); and the contact person's own card. Rows are never
// removed, only made inactive.
#pragma once

#include "shell/Catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// The two phones of the contact person card: both go into Телефон
// (text(50)) with a line feed between them, so the second one takes at most
// 24 characters. The other fields take their columns' lengths.
namespace contact_limits {
inline constexpr int Phone = 25;
inline constexpr int AddPhone = 24;
}  // namespace contact_limits

struct ContactPerson {
    int ID = 0;
    int WorkerId = 0;     // Исп_ID
    QString Name;         // ФИО
    QString Phone;
    QString AddPhone;     // after the line feed of Телефон
    QString Mail;         // ContactMail
    QString Skype;
    QString ICQ;
};

// Телефон of the phones: the phone alone, or the phone, a line feed and the
// additional phone.
QString JoinContactPhones(const QString& phone, const QString& addPhone);
// The two phones of Телефон: before and after its first line feed.
QPair<QString, QString> SplitContactPhones(const QString& phones);

class ContactPersonStore {
public:
    explicit ContactPersonStore(AppContext& ctx) : m_ctx(ctx) {}

    std::optional<ContactPerson> Load(int id);
    // Whether the signed-in user may add a contact person to the performer:
    // refused for a verified performer while "Предпроверка перевозчиков" is
    // on and the user lacks ACCESS_VERIFIED_EDIT ("Отсутствует право").
    Refusal MayAddTo(int workerId);
    // Whether the stored contact person can be changed: it needs
    // ACCESS_EDITOR_WRK_EDIT and no verification lock on its performer.
    bool Editable(const ContactPerson& c);
    // The card's save: name and phone required, the name unique among the
    // performer's active contact persons; workerName goes into the log.
    Refusal Save(ContactPerson& c, const QString& workerName);

private:
    AppContext& m_ctx;
};

// The names and e-mail addresses of the performer's active contact persons
// that have an address, by name.
QList<QPair<QString, QString>> ContactMails(AppContext& ctx, int workerId);

// The list of the performer card (mode 1 vehicles, 2 contact persons, 3
// staff).
enum class CardListMode { Vehicles = 1, Contacts = 2, Staff = 3 };

// A row of the card's list: the key, the row's text in the grid's light
// markup (bold name) and the same text without it.
struct CardListRow {
    int id = 0;
    QString html;
    QString text;
};

// The active rows of the mode that belong to the performer.
QList<CardListRow> CardListRows(AppContext& ctx, CardListMode mode, int workerId);

// Marks a row of the list inactive (needs ACCESS_EDITOR_TRP_DEL) and logs
// it with the row's text; a vehicle's drivers stay as they are.
Refusal DeleteCardListRow(AppContext& ctx, CardListMode mode, int id);

}  // namespace kv
