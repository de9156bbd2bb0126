/*
 * Reads the user accounts for the list and the card, and stores or deactivates them. The two
 * writing commands follow one path: check the right, open a ReadCommitted transaction, take the
 * accounts' lock, look at the stored rows again, write, count the remaining administrators, then
 * log, post a notice and commit. A refusal is returned as a value, and each return before commit()
 * skips the commit, so the order of these steps matters. Save also names the card's field that a
 * refusal is about.
 */
#include "admin/Users.h"

#include "admin/AdminRules.h"
#include "journal/DataScope.h"
#include "platform/db/Query.h"
#include "platform/sys/PasswordHash.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

// Names the table in the change notices that Save and Deactivate post. The SQL texts spell the
// name out themselves, so changing this constant does not change them.
const QString kUsers = QStringLiteral("Пользователи");
const QString kFillError = QStringLiteral("Ошибка заполнения");

// Serves the checks Save makes before its transaction. Inside the transaction the field and the
// refusal travel separately, because the lambda there returns only a Refusal.
UserSaveResult refuse(const QString& html, UserField field)
{
    return {{kFillError, html}, field};
}

// A comma list as the sign-in reads it: decimal IDs without spaces; a list
// that holds anything else is stored as it stands (the sign-in then refuses
// the user, and the administrator sees why).
QString normalList(const QString& list)
{
    // When NormalizeIdList gives no value, only the outer blanks are removed: " 3,x " would be
    // stored as "3,x".
    return NormalizeIdList(list).value_or(list.trimmed());
}

}  // namespace

QString UserStore::RowText(const UserRow& row)
{
    // A user without a profile name gives a text that ends after the dash.
    return row.FullName + QStringLiteral(" — ") + row.StatusName;
}

Refusal UserStore::GoneOrInactive(db::Database& db, int id)
{
    // Takes the database as a parameter and keeps no state, so a caller can run it within its own
    // transaction, as Save does right after the accounts' lock.
    return catalogue::GoneOrInactive(db, QStringLiteral("Пользователи"), id,
                                     QStringLiteral("Пользователь <b>удален</b> другим пользователем."), QStringLiteral("Active"));
}

QList<UserRow> UserStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Пользователи.ID, ФИО, ST, Название from Пользователи"));
    // The left join keeps a user whose profile no longer exists; an inner join would drop the user
    // from the list.
    q.add(QStringLiteral("left join Статусы on Статусы.ID=Пользователи.Status_ID"));
    // The ID settles the order of users with the same name, so that the list does not reshuffle
    // them between reads.
    q.add(QStringLiteral("where Active=:Active order by ФИО, Пользователи.ID"));
    q.bind(QStringLiteral("Active"), m_ctx.dialect().GetBool(true));
    QList<UserRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Название")),
                     q.integer(QStringLiteral("ST")) == 1});
    return rows;
}

std::optional<UserCard> UserStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Пользователи.*, Название from Пользователи"));
    q.add(QStringLiteral("left join Статусы on Статусы.ID=Пользователи.Status_ID"));
    // Active is not tested here, so a deactivated user's card loads as well; Save is where such a
    // card is refused.
    q.add(QStringLiteral("where Пользователи.ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    UserCard c;
    c.ID = q.integer(QStringLiteral("ID"));
    c.FullName = q.str(QStringLiteral("ФИО"));
    c.Login = q.str(QStringLiteral("Логин"));
    // Only the fact that something is stored leaves this method; the hash itself is not put into
    // the card.
    c.HasPassword = !q.str(QStringLiteral("Пароль")).isEmpty();
    c.StatusName = q.str(QStringLiteral("Название"));
    // A profile that the join did not find becomes 0, which Save refuses as "none chosen". The
    // administrator must therefore pick an existing profile before the card can be stored, instead
    // of writing the dangling ID back.
    c.Status_ID = c.StatusName.isEmpty() ? 0 : q.integer(QStringLiteral("Status_ID"));
    c.Color = ColorFromTextOrWhite(q.str(QStringLiteral("Цвет")));
    c.OnlyOwnOrders = q.boolean(QStringLiteral("OnlyOwnOrders"));
    c.OwnClientOrders = q.boolean(QStringLiteral("OwnClientOrders"));
    c.OnlyOwnClients = q.boolean(QStringLiteral("OnlyOwnClients"));
    c.PreorderLimit = q.boolean(QStringLiteral("PreorderLimit"));
    c.HideContacts = q.boolean(QStringLiteral("HideContacts"));
    c.UserGroup = q.str(QStringLiteral("UserGroup"));
    c.ClientGroup = q.str(QStringLiteral("ClientGroup"));
    c.UserFirmList = q.str(QStringLiteral("UserFirmList"));
    c.ClientLimit = q.str(QStringLiteral("ClientLimit"));
    c.SumMonLimit = q.money(QStringLiteral("SumMonLimit"));
    c.UserContact = q.str(QStringLiteral("UserContact"));
    c.UserMail = q.str(QStringLiteral("UserMail"));
    c.StopMail = q.integer(QStringLiteral("StopMail")) == 1;
    // A department no longer active leaves the card without one.
    const int department = q.integer(QStringLiteral("Отдел_ID"));
    // DepartmentID stays 0 unless the stored department is among the active ones. With department
    // 7 stored but inactive, the card shows none, and the next Save writes 0 in place of 7.
    for (const NamedId& d : Departments())
        if (d.ID == department)
            c.DepartmentID = department;
    return c;
}

QList<NamedId> UserStore::Profiles()
{
    // Lists all profiles, without a filter such as the departments have; the ID orders those with
    // equal names.
    Query q(m_ctx.db(), QStringLiteral("select ID, Название from Статусы order by Название, ID"));
    QList<NamedId> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Название"))});
    return list;
}

QList<NamedId> UserStore::Departments()
{
    Query q(m_ctx.db(), QStringLiteral("select ID, Отдел from Отделы where Активно=:Активно order by Отдел, ID"));
    q.bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    QList<NamedId> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Отдел"))});
    return list;
}

// Works on the caller's card: the name and the login come back trimmed even after a refusal, and a
// new user's ID is written into it. The checks that need no database come first, and the first one
// that fails decides the message and the field.
UserSaveResult UserStore::Save(UserCard& c, const QString& password, const QString& confirmation, bool mailRequired)
{
    if (!m_ctx.rights().ACCESS_CONTROL_USER)
        return {catalogue::AccessDenied(), UserField::None};
    // Taken once, before the insert gives the card its ID. The choice of statement, the log text
    // and the kind of notice all rely on it, and c.ID == 0 would no longer tell a new user after
    // the insert.
    const bool isNew = c.ID == 0;
    // Trimmed before the tests, so that a name of blanks counts as empty and the search for
    // duplicates compares the same text that is stored.
    c.FullName = c.FullName.trimmed();
    c.Login = c.Login.trimmed();
    if (c.FullName.isEmpty())
        return refuse(QStringLiteral("Не указано <b>Имя пользователя</b>."), UserField::FullName);
    if (c.Login.isEmpty())
        return refuse(QStringLiteral("Не указан <b>Логин</b>."), UserField::Login);
    // A stored user keeps the password stored when none is typed.
    if (password.isEmpty() && (isNew || !confirmation.isEmpty()))
        return refuse(QStringLiteral("Не указан <b>Пароль</b>."), UserField::Password);
    if (c.Status_ID == 0)
        return refuse(QStringLiteral("Не выбран <b>Статус полномочий</b>."), UserField::Status);
    // Two empty texts pass for a stored user and mean that the password is kept. A typed password
    // with an empty or different confirmation stops here.
    if (password != confirmation)
        return refuse(QStringLiteral("Подтверждение пароля не совпадает с ранее введенным паролем."), UserField::Password);
    // size() counts UTF-16 units of the typed text: 12 pass, 13 are refused.
    if (password.size() > kUserPasswordLength)
        return refuse(QStringLiteral("Пароль длиннее <b>%1 символов</b>.").arg(kUserPasswordLength), UserField::Password);
    if (mailRequired && c.UserMail.trimmed().isEmpty())
        return refuse(QStringLiteral("Не заполнен <b>адрес электронной почты</b>."), UserField::Mail);

    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QString errorTitle = isNew ? QStringLiteral("Ошибка создания") : QStringLiteral("Ошибка сохранения");
    UserSaveResult result;
    // The lambda captures result by reference: it sets the field there, while the text of the
    // refusal comes back through StoreText.
    result.refusal = catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db, db::Isolation::ReadCommitted);
        // The accounts' lock before any other: the profile chosen may take
        // the right to keep the accounts from the user, and a card storing
        // the same login or name on another workstation waits here and then
        // finds it taken.
        admin::LockAccounts(db);
        // A card whose user another workstation deactivated meanwhile stays
        // open with what was typed.
        if (!isNew)
            if (const Refusal gone = GoneOrInactive(db, c.ID))
                return gone;
        // The profile may have been deleted since the card was opened, so it is looked up again
        // under the lock rather than taken from the card.
        Query profile(db, QStringLiteral("select ID from Статусы where ID=:ID"));
        profile.bind(QStringLiteral("ID"), c.Status_ID).open();
        if (profile.isEmpty()) {
            result.field = UserField::Status;
            return {kFillError, QStringLiteral("Не выбран <b>Статус полномочий</b>.")};
        }
        Query taken(db);
        // Only active users count, so the login and name of a deactivated one can be used again.
        // The condition on the ID keeps a stored user from clashing with himself; for a new user
        // it is bound to 0.
        taken.add(QStringLiteral("select ID from Пользователи where (Логин=:Логин or ФИО=:ФИО) and Active=:Active"));
        taken.add(QStringLiteral("and ID<>:ID"));
        taken.bind(QStringLiteral("Логин"), c.Login)
            .bind(QStringLiteral("ФИО"), c.FullName)
            .bind(QStringLiteral("Active"), db.dialect().GetBool(true))
            .bind(QStringLiteral("ID"), c.ID);
        taken.open();
        if (!taken.isEmpty()) {
            // The query does not tell whether the login or the name matched, so the card is
            // pointed to the login in both cases.
            result.field = UserField::Login;
            return {errorTitle, QStringLiteral("Пользователь с данным логином или именем <b>уже существует</b> в системе.")};
        }
        Query q(db);
        if (isNew) {
            q.add(QStringLiteral("insert into Пользователи (ФИО, Логин, Пароль, Status_ID, Цвет,"));
            q.add(QStringLiteral("OnlyOwnOrders, OnlyOwnClients, OwnClientOrders, UserFirmList,"));
            q.add(QStringLiteral("Отдел_ID, UserContact, ClientLimit, PreorderLimit, HideContacts, SumMonLimit, UserMail,"));
            q.add(QStringLiteral("StopMail, Active)"));
            q.add(QStringLiteral("values (:ФИО, :Логин, :Пароль, :Status_ID, :Цвет, :OnlyOwnOrders, :OnlyOwnClients,"));
            q.add(QStringLiteral(":OwnClientOrders, :UserFirmList, :Отдел_ID, :UserContact, :ClientLimit, :PreorderLimit,"));
            q.add(QStringLiteral(":HideContacts, :SumMonLimit, :UserMail, :StopMail, :Active)"));
            q.bind(QStringLiteral("Active"), db.dialect().GetBool(true));
        } else {
            q.add(QStringLiteral("update Пользователи set ФИО=:ФИО, Логин=:Логин,"));
            // Without a typed password the column is left out of the statement, and the stored
            // hash stays untouched.
            if (!password.isEmpty())
                q.add(QStringLiteral("Пароль=:Пароль,"));
            q.add(QStringLiteral("Status_ID=:Status_ID, Цвет=:Цвет, OnlyOwnOrders=:OnlyOwnOrders,"));
            q.add(QStringLiteral("OnlyOwnClients=:OnlyOwnClients, UserGroup=:UserGroup, ClientGroup=:ClientGroup,"));
            q.add(QStringLiteral("OwnClientOrders=:OwnClientOrders, UserFirmList=:UserFirmList, Отдел_ID=:Отдел_ID,"));
            q.add(QStringLiteral("UserContact=:UserContact, ClientLimit=:ClientLimit, PreorderLimit=:PreorderLimit,"));
            q.add(QStringLiteral("HideContacts=:HideContacts, SumMonLimit=:SumMonLimit, UserMail=:UserMail,"));
            q.add(QStringLiteral("StopMail=:StopMail where ID=:ID"));
            // These parameters occur only in the update text, so they are bound here and not with
            // the shared ones below.
            q.bind(QStringLiteral("ID"), c.ID)
                .bind(QStringLiteral("UserGroup"), normalList(c.UserGroup))
                .bind(QStringLiteral("ClientGroup"), normalList(c.ClientGroup));
        }
        // Must match the conditions that put :Пароль into the SQL: always in the insert, in the
        // update only when a password was typed.
        if (isNew || !password.isEmpty())
            q.bind(QStringLiteral("Пароль"), hashPassword(password));
        // The parameters common to both statements. A column added to the card needs its place in
        // the insert, in the update and here.
        q.bind(QStringLiteral("ФИО"), c.FullName)
            .bind(QStringLiteral("Логин"), c.Login)
            .bind(QStringLiteral("Status_ID"), c.Status_ID)
            .bind(QStringLiteral("Цвет"), ColorToText(c.Color))
            .bind(QStringLiteral("OnlyOwnOrders"), db.dialect().GetBool(c.OnlyOwnOrders))
            .bind(QStringLiteral("OnlyOwnClients"), db.dialect().GetBool(c.OnlyOwnClients))
            .bind(QStringLiteral("OwnClientOrders"), db.dialect().GetBool(c.OwnClientOrders))
            .bind(QStringLiteral("UserFirmList"), normalList(c.UserFirmList))
            .bind(QStringLiteral("Отдел_ID"), c.DepartmentID)
            .bind(QStringLiteral("UserContact"), c.UserContact)
            .bind(QStringLiteral("ClientLimit"), normalList(c.ClientLimit))
            .bind(QStringLiteral("PreorderLimit"), db.dialect().GetBool(c.PreorderLimit))
            .bind(QStringLiteral("HideContacts"), db.dialect().GetBool(c.HideContacts))
            .bind(QStringLiteral("SumMonLimit"), c.SumMonLimit)
            .bind(QStringLiteral("UserMail"), c.UserMail.trimmed())
            .bind(QStringLiteral("StopMail"), c.StopMail ? 1 : 0);
        // The write comes before the count of administrators, because the count has to see the new
        // profile. An insert takes the right from nobody, so only an update is counted.
        q.exec();
        if (isNew)
            c.ID = int(q.lastInsertId());
        else if (admin::ActiveUserAdministrators(db) == 0)
            return admin::LastAdministrator(errorTitle);
        m_ctx.SaveToLog((isNew ? QStringLiteral("Создание пользователя ") : QStringLiteral("Редактирование пользователя "))
                        + c.FullName);
        // By now c.ID holds the inserted user's ID, so the notice names the right row for a new
        // user too.
        m_ctx.notices().post({kUsers, c.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
        tr.commit();
        return {};
    });
    if (!result.refusal)
        result.field = UserField::None;
    return result;
}

// Refuses the user's own account before touching the database, then marks the row inactive. An
// empty Refusal means that the user is inactive afterwards, whoever did it.
Refusal UserStore::Deactivate(int id)
{
    if (!m_ctx.rights().ACCESS_CONTROL_USER)
        return catalogue::AccessDenied();
    const QString title = QStringLiteral("Ошибка удаления");
    if (id == m_ctx.session().UserID)
        return {title, QStringLiteral("Нельзя удалить <b>свою учетную запись</b>: войдите в программу под другим "
                                      "пользователем.")};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    // Without the lock, administrators A and B deactivating each other at the same moment could
    // each still count one administrator left and both commit. With it the second waits and counts
    // after the first.
    admin::LockAccounts(db);
    Query who(db);
    who.add(QStringLiteral("select Пользователи.ID, ФИО, Название from Пользователи"));
    who.add(QStringLiteral("left join Статусы on Статусы.ID=Пользователи.Status_ID"));
    who.add(QStringLiteral("where Пользователи.ID=:ID and Active=:Active"));
    who.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
    // A user already deactivated or missing is no error: the wish is fulfilled, and neither a log
    // entry nor a notice is made for it.
    if (who.isEmpty())
        return {};
    // Read before the update for the log text. SignedIn is simply false, since RowText does not
    // use it.
    const UserRow row{id, who.str(QStringLiteral("ФИО")), who.str(QStringLiteral("Название")), false};
    Query q(db, QStringLiteral("update Пользователи set Active=:Active where ID=:ID"));
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(false)).bind(QStringLiteral("ID"), id).exec();
    // Counted after the update, within the transaction: with two administrators, deactivating one
    // leaves 1 and goes on; deactivating the last leaves 0 and returns without a commit.
    if (admin::ActiveUserAdministrators(db) == 0)
        return admin::LastAdministrator(title);
    m_ctx.SaveToLog(QStringLiteral("Удаление пользователя ") + RowText(row));
    m_ctx.notices().post({kUsers, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

}  // namespace kv
