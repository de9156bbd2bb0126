/*
 * Reads, checks and writes the contact persons of a performer, and fills the performer card's
 * list, whose rows are vehicles, contacts or staff depending on a mode. Two phones share the one
 * column Телефон, joined on writing and split on loading. Deleting a list row only clears Активно,
 * so the lists filter on that column and a save first checks that the contact is still active.
 * Each write runs in one transaction, which also spans the log entry and the notice to other
 * windows and is committed last.
 */
#include "performers/PerformerContacts.h"

#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kContacts = QStringLiteral("ИспКонтакты");
const QString kContactTaken = QStringLiteral("Контактное лицо с данным именем <b>уже существует</b> у исполнителя.");
const QString kContactGone = QStringLiteral("Контактное лицо <b>удалено</b> другим пользователем.");

// Puts stored phones on one line: "111\n222" becomes "111, 222". The replacement works on a copy,
// because replace() changes the string it is called on.
QString phonesShown(const QString& phones)
{
    return QString(phones).replace(u'\n', QStringLiteral(", "));
}

struct CardListTable {
    QString table;
    QString logPrefix;
};

// Staff leaves the switch and shares the final return, so a value outside the listed modes gets
// the staff table too. cardListSelect falls through the same way, and the two must agree: a
// deletion reads the row with one and updates it with the other.
CardListTable cardListTable(CardListMode mode)
{
    switch (mode) {
    case CardListMode::Vehicles:
        return {QStringLiteral("Авто"), QStringLiteral("Удаление транспорта ")};
    case CardListMode::Contacts:
        return {kContacts, QStringLiteral("Удаление контакта ")};
    case CardListMode::Staff:
        break;
    }
    return {QStringLiteral("Персонал"), QStringLiteral("Удаление персонала ")};
}

// The statement of a mode's rows: of one performer, or one row by key.
QString cardListSelect(CardListMode mode, bool oneRow)
{
    // The one-row form has the single parameter :ID; the list form has :Исп and :Активно instead.
    // A caller must bind the set that matches oneRow.
    const QString where = oneRow ? QStringLiteral("where ID=:ID") : QString();
    switch (mode) {
    case CardListMode::Vehicles:
        // Авто names its performer column Исполнитель_ID where the other two tables have Исп_ID.
        // The parameter is :Исп in all three, so CardListRows binds without looking at the mode.
        return oneRow ? QStringLiteral("select ID, Марка, Номер from Авто ") + where
                      : QStringLiteral("select ID, Марка, Номер from Авто where Исполнитель_ID=:Исп and Активно=:Активно\n"
                                       "order by Марка, Номер");
    case CardListMode::Contacts:
        return oneRow ? QStringLiteral("select ID, ФИО, Телефон from ИспКонтакты ") + where
                      : QStringLiteral("select ID, ФИО, Телефон from ИспКонтакты where Исп_ID=:Исп\n"
                                       "and Активно=:Активно order by ФИО");
    case CardListMode::Staff:
        break;
    }
    return oneRow ? QStringLiteral("select ID, ФИО, Телефон from Персонал ") + where
                  : QStringLiteral("select ID, ФИО, Телефон from Персонал where Исп_ID=:Исп\n"
                                   "and Активно=:Активно order by ФИО");
}

// Builds the row from the query's current record, which must come from cardListSelect with the
// same mode, as the column names differ. The plain text goes to the log, while the html escapes
// the values: make "A&B" with number "12" gives "A&B [12]" and "<b>A&amp;B</b> [12]".
CardListRow cardListRow(const Query& q, CardListMode mode)
{
    CardListRow r;
    r.id = q.integer(QStringLiteral("ID"));
    if (mode == CardListMode::Vehicles) {
        const QString make = q.str(QStringLiteral("Марка"));
        const QString number = q.str(QStringLiteral("Номер"));
        r.text = make + QStringLiteral(" [") + number + u']';
        r.html = QStringLiteral("<b>") + make.toHtmlEscaped() + QStringLiteral("</b> [") + number.toHtmlEscaped() + u']';
        return r;
    }
    const QString name = q.str(QStringLiteral("ФИО"));
    const QString phones = phonesShown(q.str(QStringLiteral("Телефон")));
    r.text = name + QStringLiteral(" — ") + phones;
    r.html = QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b> — ") + phones.toHtmlEscaped();
    return r;
}

}  // namespace

// Without a second phone no line feed is added, so SplitContactPhones finds none and gives the
// second phone back empty.
QString JoinContactPhones(const QString& phone, const QString& addPhone)
{
    return addPhone.isEmpty() ? phone : phone + u'\n' + addPhone;
}

// Cuts at the first line feed only: "111\n222\n333" gives "111" and "222\n333". The second part is
// limited to 255 characters; a value without a line feed is wholly the first phone.
QPair<QString, QString> SplitContactPhones(const QString& phones)
{
    const qsizetype lf = phones.indexOf(u'\n');
    if (lf < 0)
        return {phones, QString()};
    return {phones.left(lf), db::LeftText(phones.mid(lf + 1), 255)};
}

// ---- Contact persons ------------------------------------------------------------

std::optional<ContactPerson> ContactPersonStore::Load(int id)
{
    m_ctx.CheckConnection();
    // The key alone selects the row, so an inactive contact loads as well; Save refuses it later.
    Query q(m_ctx.db(), QStringLiteral("select ID, Исп_ID, ФИО, Телефон, ContactMail, Skype, ICQ from ИспКонтакты where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    ContactPerson c;
    c.ID = q.integer(QStringLiteral("ID"));
    c.WorkerId = q.integer(QStringLiteral("Исп_ID"));
    c.Name = q.str(QStringLiteral("ФИО"));
    const auto [phone, addPhone] = SplitContactPhones(q.str(QStringLiteral("Телефон")));
    c.Phone = phone;
    c.AddPhone = addPhone;
    c.Mail = q.str(QStringLiteral("ContactMail"));
    c.Skype = q.str(QStringLiteral("Skype"));
    c.ICQ = q.str(QStringLiteral("ICQ"));
    return c;
}

// An empty Refusal means the contact may be added. Refusal tests true when it refuses, which is
// why Editable negates the result.
Refusal ContactPersonStore::MayAddTo(int workerId)
{
    if (PerformerStore(m_ctx).LockedByVerification(workerId))
        return {QStringLiteral("Отсутствует право"),
                QStringLiteral("<b>Нет полномочий</b> для создания контактного лица у <b>проверенного исполнителя</b>.<br>"
                               "Для решения данного вопроса обратитесь к вашему руководителю (администратору).")};
    return {};
}

// A contact with ID 0 is not stored yet and is judged as an addition; a stored one needs the
// editing right and a performer not locked by verification.
bool ContactPersonStore::Editable(const ContactPerson& c)
{
    if (c.ID == 0)
        return !MayAddTo(c.WorkerId);
    return m_ctx.rights().ACCESS_EDITOR_WRK_EDIT && !PerformerStore(m_ctx).LockedByVerification(c.WorkerId);
}

// Changes the caller's contact as it goes: the name and phones are tidied even if the save is then
// refused, and a new contact receives its key. An empty Refusal means it was stored.
Refusal ContactPersonStore::Save(ContactPerson& c, const QString& workerName)
{
    m_ctx.CheckConnection();
    // Kept in a variable because c.ID is set after the insert, while the log and the notice still
    // have to tell a creation from an edit.
    const bool isNew = c.ID == 0;
    if (isNew) {
        if (const Refusal r = MayAddTo(c.WorkerId))
            return r;
    } else if (!Editable(c)) {
        return catalogue::AccessDenied();
    }
    // Trimming comes before the test for required fields, so a name or phone made of spaces counts
    // as empty.
    c.Name = c.Name.trimmed();
    c.Phone = c.Phone.trimmed();
    c.AddPhone = c.AddPhone.trimmed();
    if (c.Name.isEmpty() || c.Phone.isEmpty())
        return {QStringLiteral("Ошибка заполнения"),
                QStringLiteral("Не заполнены обязательные поля, отмеченные звездочкой <FONT color=\"#FF0000\">*</FONT>.")};
    // Done before the duplicate check, so that the name compared is the one stored: "A\B" is
    // checked and written as "A/B".
    c.Name.replace(u'\\', u'/');
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // A card whose contact another workstation deleted meanwhile stays open
    // with what was typed; no list would show the row it updated.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kContacts, c.ID, kContactGone))
            return gone;
    // Names are compared within one performer, so another performer may have a contact of the same
    // name. c.ID is passed along so that a contact saved under its own name does not clash with
    // itself.
    const catalogue::UniqueName rule{kContacts, QStringLiteral("ФИО"), QStringLiteral("Активно"), QStringLiteral("Исп_ID"),
                                     c.WorkerId};
    if (catalogue::NameTaken(db, rule, c.Name, c.ID))
        return catalogue::Duplicate(isNew, kContactTaken);
    Query q(db);
    // Each branch binds only the parameter of its own statement; the five shared ones follow
    // below. The insert does not set Активно, so the table itself must supply a true value for the
    // contact to appear in the lists. The update leaves Исп_ID alone: a contact stays with its
    // performer.
    if (isNew) {
        q.add(QStringLiteral("insert into ИспКонтакты (Исп_ID, ФИО, Телефон, ContactMail, Skype, ICQ)"));
        q.add(QStringLiteral("values (:Исп_ID, :ФИО, :Телефон, :ContactMail, :Skype, :ICQ)"));
        q.bind(QStringLiteral("Исп_ID"), c.WorkerId);
    } else {
        q.add(QStringLiteral("update ИспКонтакты set ФИО=:ФИО, Телефон=:Телефон, ContactMail=:ContactMail,"));
        q.add(QStringLiteral("Skype=:Skype, ICQ=:ICQ where ID=:ID"));
        q.bind(QStringLiteral("ID"), c.ID);
    }
    q.bind(QStringLiteral("ФИО"), c.Name)
        .bind(QStringLiteral("Телефон"), JoinContactPhones(c.Phone, c.AddPhone))
        .bind(QStringLiteral("ContactMail"), c.Mail)
        .bind(QStringLiteral("Skype"), c.Skype)
        .bind(QStringLiteral("ICQ"), c.ICQ);
    q.exec();
    // Must precede the notice, which carries the new key.
    if (isNew)
        c.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание контакта ") : QStringLiteral("Редактирование контакта ")) + c.Name +
                    QStringLiteral(" (") + workerName + u')');
    m_ctx.notices().post({kContacts, c.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

// Gives name and mail pairs of the active contacts, ordered by name. A null ContactMail fails the
// comparison as well, so such contacts are left out.
QList<QPair<QString, QString>> ContactMails(AppContext& ctx, int workerId)
{
    QList<QPair<QString, QString>> mails;
    if (workerId == 0)
        return mails;
    ctx.CheckConnection();
    Query q(ctx.db());
    q.add(QStringLiteral("select ФИО, ContactMail from ИспКонтакты where Исп_ID=:Исп"));
    q.add(QStringLiteral("and Активно=:Да and ContactMail<>'' order by ФИО"));
    q.bind(QStringLiteral("Исп"), workerId).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    for (q.open(); !q.eof(); q.next())
        mails.append({q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("ContactMail"))});
    return mails;
}

// ---- The performer card's list --------------------------------------------------

QList<CardListRow> CardListRows(AppContext& ctx, CardListMode mode, int workerId)
{
    QList<CardListRow> rows;
    if (workerId == 0)
        return rows;
    ctx.CheckConnection();
    Query q(ctx.db(), cardListSelect(mode, false));
    q.bind(QStringLiteral("Исп"), workerId).bind(QStringLiteral("Активно"), ctx.dialect().GetBool(true));
    for (q.open(); !q.eof(); q.next())
        rows << cardListRow(q, mode);
    return rows;
}

// Marks the row inactive and keeps it in its table. A key that finds no row counts as done: the
// Refusal is empty and nothing is logged or posted.
Refusal DeleteCardListRow(AppContext& ctx, CardListMode mode, int id)
{
    if (!ctx.rights().ACCESS_EDITOR_TRP_DEL)
        return catalogue::AccessDenied();
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    const CardListTable t = cardListTable(mode);
    db::Transaction tr(db);
    Query q(db, cardListSelect(mode, true));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return {};
    // Read before the update, as the log entry describes the deleted row by its text.
    const CardListRow row = cardListRow(q, mode);
    // A table name cannot be a bound parameter, so it is put into the text; it comes only from the
    // fixed names in cardListTable.
    Query(db, QStringLiteral("update %1 set Активно=:Нет where ID=:ID").arg(t.table))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    ctx.SaveToLog(t.logPrefix + row.text);
    ctx.notices().post({t.table, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

}  // namespace kv
