// The contact persons of a client (Заказчики): the people the firm talks to
// there, each with a phone and an additional phone (stored as one text, a
// line feed between them), an e-mail, Skype and ICQ. A name is unique among
// the client's active contact persons.
#pragma once

#include "shell/Catalogue.h"

#include <QPair>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

// Each of the two phones, parts of Телефон; the other fields take their
// columns' lengths.
namespace customer_limits {
inline constexpr int Phone = 25;
}  // namespace customer_limits

// "phone\naddPhone", or the phone alone without an additional one.
QString JoinCustomerPhones(const QString& phone, const QString& addPhone);
// The stored text split at its first line feed (at most 255 characters after it).
QPair<QString, QString> SplitCustomerPhones(const QString& stored);

struct CustomerRecord {
    int ID = 0;
    int ClientID = 0;
    QString ClientName;  // the client's short name, for the log
    QString Name;        // ФИО
    QString Phone;
    QString AddPhone;
    QString Mail;        // ContactMail
    QString Skype;
    QString ICQ;
};

class CustomerStore {
public:
    explicit CustomerStore(AppContext& ctx) : m_ctx(ctx) {}

    // The contact person, when its client lies in the user's scope.
    std::optional<CustomerRecord> Load(int id);
    // The card's OK. A new contact person needs ACCESS_EDITOR_CLT, a change
    // ACCESS_EDITOR_CLT_EDIT, and the client in the user's scope.
    Refusal Save(CustomerRecord& r);

private:
    AppContext& m_ctx;
};

inline const QString kCustomerRequiredText =
    QStringLiteral("Не заполнены обязательные поля, отмеченные звездочкой <FONT color=\"#FF0000\">*</FONT>.");
inline const QString kCustomerExistsText =
    QStringLiteral("Контактное лицо с данным именем <b>уже существует</b> у клиента.");
inline const QString kCustomerGoneText = QStringLiteral("Контактное лицо <b>удалено</b> другим пользователем.");

}  // namespace kv
