/*
 * Loads and stores the contact persons of clients. Both phones live in one column, so Load splits
 * the stored text and Save joins it again, and the two helpers must agree on the line feed between
 * them. Access follows the client: Load applies the user's restriction in its query, and Save asks
 * ClientStore about scope and about the visibility of contacts before it opens its transaction.
 */
#include "clients/Customers.h"

#include "clients/Clients.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

QString JoinCustomerPhones(const QString& phone, const QString& addPhone)
{
    // Without an additional phone no line feed is added, so the stored text splits back into the
    // phone and an empty second part.
    return addPhone.isEmpty() ? phone : phone + u'\n' + addPhone;
}

QPair<QString, QString> SplitCustomerPhones(const QString& stored)
{
    // Only the first line feed divides: "12\n34" has it at index 2, which gives "12" and "34".
    // Further line feeds stay in the second part, and text without one is all first phone.
    const qsizetype lf = stored.indexOf(u'\n');
    if (lf < 0)
        return {stored, {}};
    return {stored.left(lf), stored.mid(lf + 1, 255)};
}

std::optional<CustomerRecord> CustomerStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказчики.ID, Клиент_ID, ФИО, Телефон, ContactMail, Skype, ICQ, Организация"));
    // The join brings in the client's name and lets UserCond restrict the rows by client. A person
    // outside the user's scope therefore looks the same as one that does not exist: both give
    // nullopt.
    q.add(QStringLiteral("from Заказчики, Клиенты where Заказчики.ID=:ID and Клиенты.ID=Клиент_ID ")
          + m_ctx.session().UserCond);
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    CustomerRecord r;
    r.ID = q.integer(QStringLiteral("ID"));
    r.ClientID = q.integer(QStringLiteral("Клиент_ID"));
    r.ClientName = q.str(QStringLiteral("Организация"));
    r.Name = q.str(QStringLiteral("ФИО"));
    const auto [phone, addPhone] = SplitCustomerPhones(q.str(QStringLiteral("Телефон")));
    r.Phone = phone;
    r.AddPhone = addPhone;
    r.Mail = q.str(QStringLiteral("ContactMail"));
    r.Skype = q.str(QStringLiteral("Skype"));
    r.ICQ = q.str(QStringLiteral("ICQ"));
    return r;
}

Refusal CustomerStore::Save(CustomerRecord& r)
{
    const bool newRow = r.ID == 0;
    // Creating and changing are separate rights, and holding one does not stand in for the other.
    if (newRow ? !m_ctx.rights().ACCESS_EDITOR_CLT : !m_ctx.rights().ACCESS_EDITOR_CLT_EDIT)
        return catalogue::AccessDenied();
    if (r.Name.trimmed().isEmpty() || r.Phone.trimmed().isEmpty())
        return {QStringLiteral("Ошибка заполнения"), kCustomerRequiredText};
    m_ctx.CheckConnection();
    ClientStore clients(m_ctx);
    if (!clients.InScope(r.ClientID))
        return catalogue::AccessDenied();
    // Replaced before the duplicate check, so that the check, the row and the log line all see the
    // same form of the name.
    r.Name = r.Name.replace(u'\\', u'/');
    db::Database& db = m_ctx.db();
    // A user who may not see the client's contacts does not change them.
    if (!newRow && !clients.ContactsVisible(clients.ManagerOf(r.ClientID))) {
        // Only the five contact fields are put back from the stored row; the name still comes from
        // the card, so such a user can rename the person.
        if (const std::optional<CustomerRecord> stored = Load(r.ID)) {
            r.Phone = stored->Phone;
            r.AddPhone = stored->AddPhone;
            r.Mail = stored->Mail;
            r.Skype = stored->Skype;
            r.ICQ = stored->ICQ;
        }
    }
    db::Transaction tr(db);
    // A card whose contact person another workstation deleted meanwhile stays
    // open with what was typed; no list would show the row it updated.
    if (!newRow)
        if (const Refusal gone = catalogue::GoneOrInactive(db, QStringLiteral("Заказчики"), r.ID, kCustomerGoneText))
            return gone;
    // The owner column limits the check to one client: two clients may each have a contact person
    // of the same name. Inactive persons do not hold a name either.
    if (catalogue::NameTaken(db, {QStringLiteral("Заказчики"), QStringLiteral("ФИО"), QStringLiteral("Активно"),
                                  QStringLiteral("Клиент_ID"), r.ClientID},
                             r.Name, r.ID))
        return catalogue::Duplicate(newRow, kCustomerExistsText);
    db::Query q(db);
    if (newRow) {
        q.add(QStringLiteral("insert into Заказчики (Клиент_ID, ФИО, Телефон, ContactMail, Skype, ICQ)"));
        q.add(QStringLiteral("values (:Клиент_ID, :ФИО, :Телефон, :ContactMail, :Skype, :ICQ)"));
        q.bind(QStringLiteral("Клиент_ID"), r.ClientID);
    } else {
        // Клиент_ID is not among the updated columns, so an existing person stays with the same
        // client whatever r.ClientID says.
        q.add(QStringLiteral("update Заказчики set ФИО=:ФИО, Телефон=:Телефон, ContactMail=:ContactMail,"));
        q.add(QStringLiteral("Skype=:Skype, ICQ=:ICQ where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.ID);
    }
    q.bind(QStringLiteral("ФИО"), r.Name)
        // The phones go whole: the field keeps a longer stored one (the outside
        // CRM's exchange writes the whole column) rather than cut it.
        .bind(QStringLiteral("Телефон"), JoinCustomerPhones(r.Phone, r.AddPhone))
        .bind(QStringLiteral("ContactMail"), r.Mail)
        .bind(QStringLiteral("Skype"), r.Skype)
        .bind(QStringLiteral("ICQ"), r.ICQ);
    q.exec();
    // Set before the notice, which needs the ID of the new row.
    if (newRow)
        r.ID = int(q.lastInsertId());
    // ClientName is taken from the record as it stands and is not read again, so the caller must
    // have filled it in for a new person too.
    m_ctx.SaveToLog((newRow ? QStringLiteral("Создание заказчика ") : QStringLiteral("Редактирование заказчика "))
                    + r.Name + QStringLiteral(" (") + r.ClientName + u')');
    m_ctx.notices().post({QStringLiteral("Заказчики"), r.ID, newRow ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv
