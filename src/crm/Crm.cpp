/*
 * Lists, loads, stores and deletes the cards of four CRM kinds. Potential and other contacts share
 * one table, while clients and performers have one each. A kind is first turned into its column
 * names, so the search and the card reader can alias them alike and fill one row type and one card
 * type. Loading leaves in the card a copy of the values read. A later save of a client or
 * performer compares the card with that copy to decide which columns to write, and a successful
 * save renews it. Saving and deleting check the user's rights first, and the contact, client and
 * performer saves then do their writes inside a transaction, with the log entry and the change
 * notice placed before the commit.
 */
#include "crm/Crm.h"

#include "clients/Clients.h"
#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/db/UpdateChanged.h"
#include "shell/AppContext.h"
#include "shell/HiddenContacts.h"
#include "shell/Session.h"

namespace kv {

namespace {

// These names go to the notices, the column map and the name checks. The SQL below spells the
// tables out itself, so a renamed table has to be changed in both places.
const QString kContacts = QStringLiteral("CRM_контакты");
const QString kClients = QStringLiteral("Клиенты");
const QString kPerformers = QStringLiteral("Исполнители");
const QString kNotes = QStringLiteral("Взаимоотношения");

// True for the two kinds kept in CRM_контакты, where ТипКонтакта tells them apart.
bool contactType(int type)
{
    return type == crm::Potential || type == crm::Other;
}

// Called once the whole statement is put together, because the conditions keep adding values to
// the map while the text grows.
void bindAll(db::Query& q, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
}

// "and (<condition>)" with its values beside the others.
void addCondition(db::Query& q, QVariantMap& values, const SqlCondition& c)
{
    // The brackets hold alternatives together. Without them "ТипКонтакта=:Тип and A or B" would
    // read as "(ТипКонтакта=:Тип and A) or B" and let in rows of the other kind. An empty
    // condition adds nothing, so callers need not test for it.
    if (!c.isEmpty())
        q.add(QStringLiteral("and (") + c.render(values) + u')');
}

// The columns of a kind: name, phone, e-mail, address, notes, and the
// taxpayer number that the name search reads too.
struct Columns {
    // The names are pasted into SQL text, since a column cannot be a bound value. inn stays empty
    // for contacts, and the keyword search then skips it.
    QString table, name, phone, mail, address, notes, inn;
};

// A kind that is neither client nor performer gets the contact columns, so an unknown one is not
// caught here; Search and Load turn it away earlier through TabAllowed. The initialisers are
// positional and all strings, so they must follow the order of Columns: a swapped pair would still
// compile.
Columns columnsOf(int type)
{
    switch (type) {
    case crm::Client:
        return {kClients,          QStringLiteral("Организация"), QStringLiteral("КлтТел"),   QStringLiteral("EMAIL"),
                QStringLiteral("Адрес"), QStringLiteral("Контакты"), QStringLiteral("ИННКПП")};
    case crm::Performer:
        return {kPerformers,        QStringLiteral("Исполнитель"), QStringLiteral("ИспТел"),
                QStringLiteral("ИспEMAIL"), QStringLiteral("ИспАдрес"), QStringLiteral("Примечание"),
                QStringLiteral("ИспИННКПП")};
    default:
        return {kContacts,           QStringLiteral("Контакт"), QStringLiteral("КонтактТел"), QStringLiteral("EMAIL"),
                QStringLiteral("Адрес"), QStringLiteral("Заметки"), {}};
    }
}

// The keyword in the ticked fields, one of them enough; a client's phone
// and e-mail only where the user may see them.
SqlCondition keywordCondition(const CrmQuery& query, const Columns& c, const Session& session)
{
    // Search blanks a hidden phone in its rows. Without this wrapper a row found by a phone or
    // e-mail keyword would still give away that the hidden value contains it.
    const auto contact = [&](SqlCondition match) {
        return query.type == crm::Client ? VisibleClientContacts(session, match, QStringLiteral("Manager_ID")) : match;
    };
    // No keyword gives an empty condition, which addCondition drops, so the list is then narrowed
    // by the other conditions alone.
    if (query.keyword.isEmpty())
        return {};
    const QString& kw = query.keyword;
    QList<SqlCondition> parts;
    // The name is the fallback field. With nothing ticked byName comes out true; with just byMail
    // ticked it is false and the name is not searched. So at least one part is always added below.
    const bool byName = query.byName || !(query.byPhone || query.byMail || query.byAddress || query.byNotes);
    if (byName) {
        parts << SqlCondition::containsText(c.name, QStringLiteral("Имя"), kw);
        if (!c.inn.isEmpty())
            parts << SqlCondition::containsText(c.inn, QStringLiteral("ИНН"), kw);
    }
    if (query.byPhone)
        parts << contact(SqlCondition::containsText(c.phone, QStringLiteral("Тел"), kw));
    if (query.byMail)
        parts << contact(SqlCondition::containsText(c.mail, QStringLiteral("Почта"), kw));
    if (query.byAddress)
        parts << SqlCondition::containsText(c.address, QStringLiteral("Адрес"), kw);
    if (query.byNotes)
        parts << SqlCondition::containsText(c.notes, QStringLiteral("Заметки"), kw);
    return SqlCondition::anyOf(parts);
}

// Gives a null value unless a call is wanted and its time is valid, so taking the mark off also
// clears the stored time. With the mark off and 10:00 still in the card, null is written.
QVariant callTime(bool call, const QDateTime& when)
{
    return call && when.isValid() ? QVariant(when) : QVariant();
}

QVariant callTime(const CrmCard& card)
{
    return callTime(card.Call, card.CallTime);
}

// The fields of a stored client's or performer's card changed since Load
// read them; every one when nothing was read.
struct ChangedFields {
    bool name = true, phone = true, mail = true, address = true, notes = true, call = true;
};

ChangedFields changedFields(const CrmCard& card)
{
    // The empty braces take the member defaults, so a card that was never loaded counts as changed
    // in all six fields.
    if (!card.Read)
        return {};
    const CrmCardValues& r = *card.Read;
    // The order must match the members of ChangedFields; they are all bool, so a swap would go
    // unnoticed by the compiler. The call times are compared through callTime: two different times
    // with the mark off are both null and count as unchanged, while a move from 10:00 to 11:00
    // with the mark on counts as a change.
    return {card.Name != r.Name,
            card.Phone != r.Phone,
            card.EMail != r.EMail,
            card.Address != r.Address,
            card.Notes != r.Notes,
            card.Call != r.Call || callTime(card) != callTime(r.Call, r.CallTime)};
}

// Must run after the card has its final values: at the end of Load, and after a successful Save,
// so that a second save of the same open card is compared with what was just stored.
void keepRead(CrmCard& card)
{
    card.Read = CrmCardValues{card.Name, card.Phone, card.EMail, card.Address, card.Notes, card.Call, card.CallTime};
}

// The category a client made here gets: the one marked as default, or the
// only one, or else the first; 0 when there is none at all.
int defaultCategory(AppContext& ctx)
{
    const ClientCategories categories = ClientStore(ctx).Categories();
    db::Query q(ctx.db());
    // The preselected category is known by its name, so its ID has to be looked up. Where several
    // rows carry that name the lowest ID is taken, and a name found in no row gives 0.
    if (!categories.preselected.isEmpty()) {
        q.sql(QStringLiteral("select ID from Группы where Наименование=:Н order by ID"));
        q.bind(QStringLiteral("Н"), categories.preselected);
    } else {
        q.sql(QStringLiteral("select min(ID) as ID from Группы"));
    }
    q.open();
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
}

// The category of a new performer: the one marked as default, else the only
// one; 0 (none) otherwise.
int performerCategory(AppContext& ctx)
{
    db::Database& db = ctx.db();
    db::Query q(db, QStringLiteral("select ID, Умолчание from Категории order by ID"));
    q.open();
    // Read while the query still stands on its first row, because the loop below may run past the
    // end. A single unmarked row 7 gives 7; rows 3 and 7 with 7 marked give 7; the same two
    // unmarked give 0. With several marked, the lowest ID wins through the order by.
    int only = q.recordCount() == 1 ? q.integer(QStringLiteral("ID")) : 0;
    for (; !q.eof(); q.next())
        if (q.boolean(QStringLiteral("Умолчание")))
            return q.integer(QStringLiteral("ID"));
    return only;
}

}  // namespace

// Hands out the table and four of the columns; the notes and taxpayer number columns stay inside
// this unit.
CrmColumns CrmColumnsOf(int type)
{
    const Columns c = columnsOf(type);
    return {c.table, c.name, c.phone, c.mail, c.address};
}

// ---- Rights ----------------------------------------------------------------------

bool CrmStore::TabAllowed(int type) const
{
    // The base of the other rights checks: creating, editing, deleting, changing the manager and
    // exporting all ask this first, so a kind whose tab is closed to the user allows none of them.
    // An unknown kind is refused.
    const Rights& r = m_ctx.rights();
    switch (type) {
    case crm::Potential:
        return r.ACCESS_CRM_POTENTIAL;
    case crm::Client:
        return r.ACCESS_CRM_CLIENT;
    case crm::Other:
        return r.ACCESS_CRM_OTHER;
    case crm::Performer:
        return r.ACCESS_CRM_WORKER;
    default:
        return false;
    }
}

// Contacts have no editor rights of their own and go by those for clients. Creating a contact of
// kind Other therefore needs both ACCESS_CRM_OTHER and ACCESS_EDITOR_CLT.
bool CrmStore::MayCreate(int type) const
{
    const Rights& r = m_ctx.rights();
    return TabAllowed(type) && (type == crm::Performer ? r.ACCESS_EDITOR_WRK : r.ACCESS_EDITOR_CLT);
}

// Save asks this for a card with an ID and MayCreate for one without, so a user can hold either
// right alone.
bool CrmStore::MayEdit(int type) const
{
    const Rights& r = m_ctx.rights();
    return TabAllowed(type) && (type == crm::Performer ? r.ACCESS_EDITOR_WRK_EDIT : r.ACCESS_EDITOR_CLT_EDIT);
}

bool CrmStore::MayDelete(int type) const
{
    const Rights& r = m_ctx.rights();
    return TabAllowed(type) && (type == crm::Performer ? r.ACCESS_EDITOR_WRK_DEL : r.ACCESS_EDITOR_CLT_DEL);
}

// Performers are left out because they carry no manager here: Search and Load select a constant 0
// for them.
bool CrmStore::MayChangeManager(int type) const
{
    return TabAllowed(type) && type != crm::Performer && m_ctx.rights().ACCESS_MANAGER_EDIT;
}

// Limited to the two contact kinds; clients give false here even to a user who holds the export
// right.
bool CrmStore::MayExport(int type) const
{
    return TabAllowed(type) && contactType(type) && m_ctx.rights().ACCESS_EDITOR_CLT_XLS;
}

// ---- Reading ----------------------------------------------------------------------

SqlCondition CrmStore::visibleContacts() const
{
    // A contact is visible when it is not personal, or when the user created it. The null test is
    // needed beside the comparison with false, because in SQL a null equals nothing and such rows
    // would drop out. A personal contact created by user 5 is visible to user 5 alone.
    const db::Dialect& d = m_ctx.dialect();
    return SqlCondition::anyOf({SqlCondition::text(QStringLiteral("Личный is null")),
                                SqlCondition::equals(QStringLiteral("Личный"), QStringLiteral("Общий"), d.GetBool(false)),
                                SqlCondition::equals(QStringLiteral("User_ID"), QStringLiteral("Я"),
                                                     m_ctx.session().UserID)});
}

bool CrmStore::contactVisible(int id, int type)
{
    // Asks the database again by ID, so the answer does not rest on what a window still shows.
    // Type 0 accepts either contact kind. False covers both a row that is gone and someone else's
    // personal one, and does not tell which.
    QVariantMap values;
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select ID from CRM_контакты where ID=:ID"));
    values.insert(QStringLiteral("ID"), id);
    if (type != 0) {
        q.add(QStringLiteral("and ТипКонтакта=:Тип"));
        values.insert(QStringLiteral("Тип"), type);
    }
    addCondition(q, values, visibleContacts());
    bindAll(q, values);
    q.open();
    return !q.isEmpty();
}

QList<CrmRow> CrmStore::Search(const CrmQuery& query)
{
    // A tab closed to the user gives an empty list, just as a search without hits does.
    QList<CrmRow> rows;
    if (!TabAllowed(query.type))
        return rows;
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const Columns c = columnsOf(query.type);
    QVariantMap values{{QStringLiteral("Да"), db.dialect().GetBool(true)}};
    db::Query q(db);
    if (contactType(query.type)) {
        // The three branches give their columns the same aliases, such as КонтактТел or КлтТел as
        // Тел, so that one loop can read them all. A column added to one branch has to be added to
        // the others too.
        q.add(QStringLiteral("select ID, Контакт as Имя, КонтактТел as Тел, Адрес, Manager_ID, ВремяЗвонка"));
        q.add(QStringLiteral("from CRM_контакты where ТипКонтакта=:Тип"));
        values.insert(QStringLiteral("Тип"), query.type);
        // Both parts are needed: the personal mark alone would bring in other users' contacts, and
        // the creator alone would bring in the user's common ones.
        const SqlCondition personal = SqlCondition::allOf(
            {SqlCondition::equals(QStringLiteral("Личный"), QStringLiteral("Личный"), db.dialect().GetBool(true)),
             SqlCondition::equals(QStringLiteral("User_ID"), QStringLiteral("Я"), m_ctx.session().UserID)});
        switch (query.scope) {
        // All means the common contacts plus the user's own personal ones, never the personal
        // contacts of others.
        case crm::Scope::All:
            addCondition(q, values, visibleContacts());
            break;
        case crm::Scope::Common:
            addCondition(q, values,
                         SqlCondition::anyOf({SqlCondition::text(QStringLiteral("Личный is null")),
                                              SqlCondition::equals(QStringLiteral("Личный"), QStringLiteral("Общий"),
                                                                   db.dialect().GetBool(false))}));
            break;
        case crm::Scope::Personal:
            addCondition(q, values, personal);
            break;
        }
    } else if (query.type == crm::Client) {
        q.add(QStringLiteral("select ID, Организация as Имя, КлтТел as Тел, Адрес, Manager_ID, ВремяЗвонка"));
        // UserCond is joined on as ready SQL text, so the space at the end of the literal is
        // needed to part it from the placeholder. Load adds the same text, which keeps the card
        // and the list to the same clients.
        q.add(QStringLiteral("from Клиенты where Активно=:Да ") + m_ctx.session().UserCond);
        addCondition(q, values, query.clientFilter);
    } else {
        // The constant 0 stands in for a manager, so that the reading loop finds a Manager_ID for
        // performers as well.
        q.add(QStringLiteral("select ID, Исполнитель as Имя, ИспТел as Тел, ИспАдрес as Адрес, 0 as Manager_ID,"));
        q.add(QStringLiteral("ВремяЗвонка from Исполнители where Активно=:Да"));
        addCondition(q, values, query.workerFilter);
    }
    // Joined with "and" after the kind's own conditions, so a keyword can narrow the list but
    // never widen it past the rows allowed above.
    addCondition(q, values, keywordCondition(query, c, m_ctx.session()));
    q.add(QStringLiteral("order by ") + c.name);
    bindAll(q, values);
    ClientStore clients(m_ctx);
    for (q.open(); !q.eof(); q.next()) {
        CrmRow r;
        r.ID = q.integer(QStringLiteral("ID"));
        r.Name = q.str(QStringLiteral("Имя"));
        r.Address = q.str(QStringLiteral("Адрес"));
        r.ManagerID = q.integer(QStringLiteral("Manager_ID"));
        // Decided row by row from the client's manager. The row stays in the list with an empty
        // phone, and the flag lets the caller tell a hidden number from one that was never
        // entered.
        r.PhoneHidden = query.type == crm::Client && !clients.ContactsVisible(r.ManagerID);
        r.Phone = r.PhoneHidden ? QString() : q.str(QStringLiteral("Тел"));
        r.CallTime = q.dateTime(QStringLiteral("ВремяЗвонка"));
        rows.append(r);
    }
    return rows;
}

std::optional<CrmCard> CrmStore::Load(int type, int id)
{
    // An empty result stands for a closed tab, an ID of 0 or less, and a row that is gone,
    // inactive or outside what the user may see; the caller cannot tell these apart.
    if (!TabAllowed(type) || id <= 0)
        return std::nullopt;
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const Columns c = columnsOf(type);
    QVariantMap values{{QStringLiteral("ID"), id}, {QStringLiteral("Да"), db.dialect().GetBool(true)}};
    db::Query q(db);
    // The aliases hide the differing column names, so the card is filled below by the same lines
    // for each kind.
    q.add(QStringLiteral("select ID, %1 as Имя, %2 as Тел, %3 as Почта, %4 as Адрес, %5 as Заметки,")
              .arg(c.name, c.phone, c.mail, c.address, c.notes));
    if (contactType(type)) {
        // Manager_ID is a constant 0 here, so a contact's real manager does not come with the
        // card; ContactManager reads it.
        q.add(QStringLiteral("Позвонить, ВремяЗвонка, Личный, 0 as Manager_ID from CRM_контакты"));
        q.add(QStringLiteral("where ID=:ID and ТипКонтакта=:Тип"));
        values.insert(QStringLiteral("Тип"), type);
        // The contact select has no :Да placeholder, so its value is taken out before binding.
        values.remove(QStringLiteral("Да"));
        addCondition(q, values, visibleContacts());
    } else if (type == crm::Client) {
        q.add(QStringLiteral("Позвонить, ВремяЗвонка, Manager_ID from Клиенты"));
        q.add(QStringLiteral("where ID=:ID and Активно=:Да ") + m_ctx.session().UserCond);
    } else {
        q.add(QStringLiteral("Позвонить, ВремяЗвонка, 0 as Manager_ID from Исполнители"));
        q.add(QStringLiteral("where ID=:ID and Активно=:Да"));
    }
    bindAll(q, values);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    CrmCard card;
    card.Type = type;
    card.ID = id;
    card.Name = q.str(QStringLiteral("Имя"));
    card.Phone = q.str(QStringLiteral("Тел"));
    card.EMail = q.str(QStringLiteral("Почта"));
    card.Address = q.str(QStringLiteral("Адрес"));
    card.Notes = q.str(QStringLiteral("Заметки"));
    card.Call = q.boolean(QStringLiteral("Позвонить"));
    card.CallTime = q.dateTime(QStringLiteral("ВремяЗвонка"));
    // Only the contact select has this column; asking for it on a client or performer would name a
    // field the result lacks.
    if (contactType(type))
        card.Personal = q.boolean(QStringLiteral("Личный"));
    // Has to come before keepRead. The copy then holds the same empty phone and e-mail as the
    // card, so leaving them untouched does not count as a change on the next save.
    if (type == crm::Client && !ClientStore(m_ctx).ContactsVisible(q.integer(QStringLiteral("Manager_ID")))) {
        card.ContactsHidden = true;
        card.Phone.clear();
        card.EMail.clear();
    }
    keepRead(card);
    return card;
}

QHash<int, QString> CrmStore::UserNames()
{
    // The keys are the numbers kept in Manager_ID: saving a new contact or client stores the
    // current user's ID there.
    QHash<int, QString> names;
    db::Query q(m_ctx.db(), QStringLiteral("select ID, ФИО from Пользователи"));
    for (q.open(); !q.eof(); q.next())
        names.insert(q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО")));
    return names;
}

// ---- Storing ------------------------------------------------------------------------

Refusal CrmStore::Save(CrmCard& card)
{
    // Taken before the store methods run, because an insert fills in card.ID. ID 0 means a new row
    // and decides which right is asked for.
    const bool newRow = card.ID == 0;
    if (newRow ? !MayCreate(card.Type) : !MayEdit(card.Type))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    // Trimmed in the card itself, so the caller's card changes too, even when the save is refused
    // later. A name of spaces alone becomes empty and is refused.
    card.Name = card.Name.trimmed();
    if (card.Name.isEmpty())
        return catalogue::RequiredFields();
    if (card.Call) {
        QString phone = card.Phone;
        // Load blanks a hidden phone, so the stored number is looked up instead; otherwise a user
        // who may not see it could never plan a call to that client. The lookup goes to Клиенты
        // because Load hides contacts for clients alone, and a new card has no row to ask.
        if (card.ContactsHidden && !newRow) {
            db::Query p(m_ctx.db(), QStringLiteral("select КлтТел from Клиенты where ID=:ID"));
            p.bind(QStringLiteral("ID"), card.ID).open();
            phone = p.str(QStringLiteral("КлтТел"));
        }
        if (phone.trimmed().isEmpty())
            return {QStringLiteral("Ошибка заполнения"), crm_texts::NoPhone};
    }
    // A text longer than its column is refused with a message, never cut.
    const Refusal refused = catalogue::StoreText([&] {
        if (contactType(card.Type))
            return saveContact(card);
        if (card.Type == crm::Client)
            return saveClient(card);
        return savePerformer(card);
    });
    // After a refusal the old copy stays, so the next attempt still sees the typed changes as
    // changes.
    if (!refused)
        keepRead(card);
    return refused;
}

Refusal CrmStore::saveContact(CrmCard& card)
{
    const bool newRow = card.ID == 0;
    db::Database& db = m_ctx.db();
    // Asked without a kind, since the update below leaves ТипКонтакта alone. A missing contact is
    // answered like a forbidden one.
    if (!newRow && !contactVisible(card.ID))
        return catalogue::AccessDenied();
    if (catalogue::NameTaken(db, {kContacts, QStringLiteral("Контакт"), {}, {}, {}}, card.Name, card.ID))
        return catalogue::Duplicate(newRow, crm_texts::ContactExists);
    ClientStore clients(m_ctx);
    // FromClient names the client this new contact is made from. It comes from the card, so it is
    // checked against the user's scope before that client's notes are touched.
    if (newRow && card.FromClient != 0 && !clients.InScope(card.FromClient))
        return catalogue::AccessDenied();
    // A client whose phone and e-mail the user may not see is not made a
    // contact of this user: the contact would show them, and what the card
    // shows in their place is no data.
    if (newRow && card.FromClient != 0
        && (card.ContactsHidden || !clients.ContactsVisible(clients.ManagerOf(card.FromClient))))
        return {QStringLiteral("Ошибка сохранения"), crm_texts::ContactsHidden};
    db::Transaction tr(db);
    db::Query q(db);
    if (newRow) {
        q.add(QStringLiteral("insert into CRM_контакты (ТипКонтакта, Контакт, КонтактТел,"));
        q.add(QStringLiteral("Позвонить, ВремяЗвонка, EMAIL, Адрес, Заметки, Личный, User_ID, Manager_ID)"));
        q.add(QStringLiteral("values (:ТипКонтакта, :Контакт, :КонтактТел,"));
        q.add(QStringLiteral(":Позвонить, :ВремяЗвонка, :EMAIL, :Адрес, :Заметки, :Личный, :User_ID, :Manager_ID)"));
        // The creator and the manager both start as the current user but part ways later:
        // SetContactManager changes Manager_ID, while User_ID keeps deciding who sees a personal
        // contact.
        q.bind(QStringLiteral("ТипКонтакта"), card.Type)
            .bind(QStringLiteral("Личный"), db.dialect().GetBool(card.Personal))
            .bind(QStringLiteral("User_ID"), m_ctx.session().UserID)
            .bind(QStringLiteral("Manager_ID"), m_ctx.session().UserID);
    } else {
        // Kind, creator, personal mark and manager stay as they are.
        q.add(QStringLiteral("update CRM_контакты set Контакт=:Контакт, КонтактТел=:КонтактТел, Позвонить=:Позвонить,"));
        q.add(QStringLiteral("ВремяЗвонка=:ВремяЗвонка, EMAIL=:EMAIL, Адрес=:Адрес, Заметки=:Заметки where ID=:ID"));
        q.bind(QStringLiteral("ID"), card.ID);
    }
    // The insert and the update use the same placeholder names for these fields, so one chain
    // serves both; a field added here must appear in both statements.
    q.bind(QStringLiteral("Контакт"), card.Name)
        .bind(QStringLiteral("КонтактТел"), card.Phone)
        .bind(QStringLiteral("Позвонить"), db.dialect().GetBool(card.Call))
        .bind(QStringLiteral("ВремяЗвонка"), callTime(card))
        .bind(QStringLiteral("EMAIL"), card.EMail)
        .bind(QStringLiteral("Адрес"), card.Address)
        .bind(QStringLiteral("Заметки"), card.Notes);
    q.exec();
    // Needed at once: the notes are linked to this ID below, and the notice carries it.
    if (newRow)
        card.ID = int(q.lastInsertId());
    if (newRow && card.FromClient != 0) {
        // The client's relationship notes are the new contact's; the client
        // goes only now that the contact is stored.
        db::Query n(db);
        // With client 12 and new contact 40, the notes that had Клиент_ID 12 get Контакт_ID 40 and
        // an empty Клиент_ID, so they no longer hang on the client when it is deleted below.
        n.add(QStringLiteral("update Взаимоотношения set Контакт_ID=:К, Клиент_ID=null where Клиент_ID=:Клиент"));
        n.bind(QStringLiteral("К"), card.ID).bind(QStringLiteral("Клиент"), card.FromClient).exec();
        // Any number of notes may have moved, so the notice names no single row: ID 0 with
        // Reloaded.
        m_ctx.notices().post({kNotes, 0, Change::Kind::Reloaded});
        m_ctx.SaveToLog(QStringLiteral("Создание потенциального клиента ") + card.Name);
        if (card.DeleteClient) {
            if (const Refusal refused = clients.Delete(card.FromClient)) {
                // The return skips the commit, so the ID from the insert must not stay in the
                // card. With 0 put back, the next save inserts again instead of updating a contact
                // that was never committed.
                card.ID = 0;
                return refused;
            }
        }
    }
    m_ctx.SaveToLog((newRow ? QStringLiteral("Создание контакта ") : QStringLiteral("Редактирование контакта "))
                    + card.Name);
    m_ctx.notices().post({kContacts, card.ID, newRow ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    // The takeover of the client is used up only after the commit; a refused save keeps both
    // fields for the next attempt.
    if (newRow) {
        card.FromClient = 0;
        card.DeleteClient = false;
    }
    return {};
}

Refusal CrmStore::saveClient(CrmCard& card)
{
    const bool newRow = card.ID == 0;
    db::Database& db = m_ctx.db();
    ClientStore clients(m_ctx);
    if (!newRow && !clients.InScope(card.ID))
        return catalogue::AccessDenied();
    // Cleaned before the duplicate check, so the name compared is the very name that gets stored.
    card.Name = CleanClientName(card.Name);
    if (catalogue::NameTaken(db, {kClients, QStringLiteral("Организация"), QStringLiteral("Активно"), {}, {}},
                             card.Name, card.ID))
        return catalogue::Duplicate(newRow, crm_texts::ClientExists);
    // Settled before the transaction begins, so a database with no category gives a message and no
    // insert is tried. A stored client keeps its category, which the update does not touch.
    int category = 0;
    if (newRow) {
        category = defaultCategory(m_ctx);
        if (category == 0)
            return {QStringLiteral("Ошибка заполнения"), crm_texts::NoCategory};
    }
    // A user who may not see the client's phone and e-mail keeps them.
    const bool keepContacts = !newRow && !clients.ContactsVisible(clients.ManagerOf(card.ID));
    db::Transaction tr(db);
    // A card whose client another workstation deleted meanwhile stays open
    // with what was typed; no list would show the row it updated.
    if (!newRow)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kClients, card.ID, client_texts::Gone))
            return gone;
    if (newRow) {
        db::Query q(db);
        // The full name starts as a copy of the short one, through the same placeholder used
        // twice. Активно is not among the columns, so its value is left to the table, and the
        // searches here show active rows only.
        q.add(QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, Группа_ID, КлтТел, Позвонить, ВремяЗвонка,"));
        q.add(QStringLiteral("EMAIL, Адрес, Контакты, Manager_ID)"));
        q.add(QStringLiteral("values (:Организация, :Организация, :Группа_ID, :КлтТел, :Позвонить, :ВремяЗвонка,"));
        q.add(QStringLiteral(":EMAIL, :Адрес, :Контакты, :Manager_ID)"));
        q.bind(QStringLiteral("Группа_ID"), category).bind(QStringLiteral("Manager_ID"), m_ctx.session().UserID);
        q.bind(QStringLiteral("Организация"), card.Name)
            .bind(QStringLiteral("Позвонить"), db.dialect().GetBool(card.Call))
            .bind(QStringLiteral("ВремяЗвонка"), callTime(card))
            .bind(QStringLiteral("Адрес"), card.Address)
            .bind(QStringLiteral("Контакты"), card.Notes)
            .bind(QStringLiteral("КлтТел"), card.Phone)
            .bind(QStringLiteral("EMAIL"), card.EMail);
        q.exec();
        card.ID = int(q.lastInsertId());
    } else {
        // Writing just the changed columns keeps what another workstation stored in the others
        // since this card was read. If only the address was edited, Адрес alone is flagged.
        const ChangedFields c = changedFields(card);
        // The call mark and its time share one flag, because the time is null without the mark and
        // the two must not drift apart. Phone and e-mail need the second condition as well, so
        // that the blanks shown to a user without access never replace the stored values.
        db::UpdateChanged(db, kClients, card.ID,
                          {{c.name, QStringLiteral("Организация"), card.Name},
                           {c.call, QStringLiteral("Позвонить"), db.dialect().GetBool(card.Call)},
                           {c.call, QStringLiteral("ВремяЗвонка"), callTime(card)},
                           {c.address, QStringLiteral("Адрес"), card.Address},
                           {c.notes, QStringLiteral("Контакты"), card.Notes},
                           {c.phone && !keepContacts, QStringLiteral("КлтТел"), card.Phone},
                           {c.mail && !keepContacts, QStringLiteral("EMAIL"), card.EMail}});
    }
    m_ctx.SaveToLog((newRow ? QStringLiteral("Создание Клиента ") : QStringLiteral("Редактирование Клиента "))
                    + card.Name);
    m_ctx.notices().post({kClients, card.ID, newRow ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal CrmStore::savePerformer(CrmCard& card)
{
    // Follows the same course as saveClient, but performers have no user scope and no hidden
    // contacts, so neither is checked.
    const bool newRow = card.ID == 0;
    db::Database& db = m_ctx.db();
    if (catalogue::NameTaken(db, {kPerformers, QStringLiteral("Исполнитель"), QStringLiteral("Активно"), {}, {}},
                             card.Name, card.ID))
        return catalogue::Duplicate(newRow, crm_texts::PerformerExists);
    db::Transaction tr(db);
    // A card whose performer another workstation deleted meanwhile stays
    // open with what was typed; no list would show the row it updated.
    if (!newRow)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kPerformers, card.ID, performer_texts::Gone))
            return gone;
    if (newRow) {
        db::Query q(db);
        q.add(QStringLiteral("insert into Исполнители (Исполнитель, ИспПолнНаим, ИспТел, Позвонить, ВремяЗвонка,"));
        q.add(QStringLiteral("ИспEMAIL, ИспАдрес, Примечание, Категория_ID)"));
        q.add(QStringLiteral("values (:Исполнитель, :Исполнитель, :ИспТел, :Позвонить, :ВремяЗвонка,"));
        q.add(QStringLiteral(":ИспEMAIL, :ИспАдрес, :Примечание, :Категория_ID)"));
        // Unlike a client, a performer may be stored without a category: 0 is bound as it is and
        // nothing is refused.
        q.bind(QStringLiteral("Категория_ID"), performerCategory(m_ctx));
        q.bind(QStringLiteral("Исполнитель"), card.Name)
            .bind(QStringLiteral("ИспТел"), card.Phone)
            .bind(QStringLiteral("Позвонить"), db.dialect().GetBool(card.Call))
            .bind(QStringLiteral("ВремяЗвонка"), callTime(card))
            .bind(QStringLiteral("ИспEMAIL"), card.EMail)
            .bind(QStringLiteral("ИспАдрес"), card.Address)
            .bind(QStringLiteral("Примечание"), card.Notes);
        q.exec();
        card.ID = int(q.lastInsertId());
    } else {
        // As with clients, only edited columns are flagged, and the call mark travels with its
        // time.
        const ChangedFields c = changedFields(card);
        db::UpdateChanged(db, kPerformers, card.ID,
                          {{c.name, QStringLiteral("Исполнитель"), card.Name},
                           {c.phone, QStringLiteral("ИспТел"), card.Phone},
                           {c.call, QStringLiteral("Позвонить"), db.dialect().GetBool(card.Call)},
                           {c.call, QStringLiteral("ВремяЗвонка"), callTime(card)},
                           {c.mail, QStringLiteral("ИспEMAIL"), card.EMail},
                           {c.address, QStringLiteral("ИспАдрес"), card.Address},
                           {c.notes, QStringLiteral("Примечание"), card.Notes}});
    }
    m_ctx.SaveToLog((newRow ? QStringLiteral("Создание Исполнителя ") : QStringLiteral("Редактирование Исполнителя "))
                    + card.Name);
    m_ctx.notices().post({kPerformers, card.ID, newRow ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal CrmStore::Delete(int type, int id)
{
    if (!MayDelete(type))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // Clients and performers are handed to their own stores, which also answer with any refusal;
    // the rest of this method deals with contacts alone.
    if (type == crm::Client)
        return ClientStore(m_ctx).Delete(id);
    if (type == crm::Performer)
        return PerformerStore(m_ctx).Delete(id);
    if (!contactVisible(id))
        return catalogue::AccessDenied();
    // The name is read before the row goes, since the log entry below needs it.
    db::Query n(db, QStringLiteral("select Контакт from CRM_контакты where ID=:ID"));
    n.bind(QStringLiteral("ID"), id).open();
    const QString name = n.str(QStringLiteral("Контакт"));
    db::Transaction tr(db);
    // The contact's notes go with it: nothing else reaches them.
    db::Query r(db, QStringLiteral("delete from Взаимоотношения where Контакт_ID=:ID"));
    r.bind(QStringLiteral("ID"), id).exec();
    db::Query d(db, QStringLiteral("delete from CRM_контакты where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление контакта ") + name);
    m_ctx.notices().post({kContacts, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

std::optional<int> CrmStore::ContactManager(int id)
{
    // An empty result means the contact is not visible to the user or is gone, while 0 is a proper
    // answer: SetContactManager stores 0 for no manager.
    m_ctx.CheckConnection();
    if (!contactVisible(id))
        return std::nullopt;
    db::Query q(m_ctx.db(), QStringLiteral("select Manager_ID from CRM_контакты where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.integer(QStringLiteral("Manager_ID"));
}

Refusal CrmStore::SetContactManager(int id, int managerId)
{
    // Asks for the manager right alone and not for a tab, as it is given no kind; the visibility
    // check then covers the contact itself.
    if (!m_ctx.rights().ACCESS_MANAGER_EDIT)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    if (!contactVisible(id))
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    db::Query q(db, QStringLiteral("update CRM_контакты set Manager_ID=:M where ID=:ID"));
    // A negative choice is stored as 0: -1 becomes 0, and 5 stays 5.
    q.bind(QStringLiteral("M"), qMax(0, managerId)).bind(QStringLiteral("ID"), id).exec();
    m_ctx.notices().post({kContacts, id, Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal CrmStore::MakePotential(int id)
{
    // The contact leaves one tab for another, so the user needs the right to edit it where it is
    // and access to the tab where it will appear.
    if (!MayEdit(crm::Other) || !TabAllowed(crm::Potential))
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    // The kind is given here, so a contact that is already potential, perhaps changed by another
    // user meanwhile, is refused instead of being logged a second time.
    if (!contactVisible(id, crm::Other))
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Query n(db, QStringLiteral("select Контакт from CRM_контакты where ID=:ID"));
    n.bind(QStringLiteral("ID"), id).open();
    db::Transaction tr(db);
    // Only the kind changes. The row keeps its ID, so notes linked by Контакт_ID stay with it.
    db::Query q(db, QStringLiteral("update CRM_контакты set ТипКонтакта=:Тип where ID=:ID"));
    q.bind(QStringLiteral("Тип"), crm::Potential).bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Создание потенциального клиента из контакта ") + n.str(QStringLiteral("Контакт")));
    m_ctx.notices().post({kContacts, id, Change::Kind::Changed});
    tr.commit();
    return {};
}

// Meant for a client that already has an ID: moveContact returns without doing anything when
// either ID is 0 or less.
void CrmStore::MoveContactToClient(int contactId, int clientId, bool deleteContact)
{
    moveContact(contactId, QStringLiteral("Клиент_ID"), clientId, deleteContact);
}

void CrmStore::MoveContactToPerformer(int contactId, int performerId, bool deleteContact)
{
    moveContact(contactId, QStringLiteral("Исполнитель_ID"), performerId, deleteContact);
}

void CrmStore::moveContact(int contactId, const QString& link, int targetId, bool deleteContact)
{
    // Leaves without a message, and being void it cannot tell the caller that nothing was moved.
    if (contactId <= 0 || targetId <= 0 || !contactVisible(contactId))
        return;
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    db::Query n(db);
    // link is a column name and so is put into the text; the two callers pass fixed names. Moving
    // contact 40 to client 12 turns notes with Контакт_ID 40 into notes with Клиент_ID 12.
    // Контакт_ID is emptied in the same statement because Delete removes notes by that column.
    n.add(QStringLiteral("update Взаимоотношения set %1=:Цель, Контакт_ID=null where Контакт_ID=:К").arg(link));
    n.bind(QStringLiteral("Цель"), targetId).bind(QStringLiteral("К"), contactId).exec();
    m_ctx.notices().post({kNotes, 0, Change::Kind::Reloaded});
    // Deleting is a wish, not a condition: without the right the notes still move and the contact
    // stays. The delete comes after the move, when no notes point to the contact any more.
    if (deleteContact && MayDeleteContact()) {
        db::Query c(db, QStringLiteral("select Контакт from CRM_контакты where ID=:ID"));
        c.bind(QStringLiteral("ID"), contactId).open();
        db::Query d(db, QStringLiteral("delete from CRM_контакты where ID=:ID"));
        d.bind(QStringLiteral("ID"), contactId).exec();
        m_ctx.SaveToLog(QStringLiteral("Удаление контакта ") + c.str(QStringLiteral("Контакт")));
        m_ctx.notices().post({kContacts, contactId, Change::Kind::Deleted});
    }
    tr.commit();
}

// ---- Marks ------------------------------------------------------------------------

QString MarkKeyword(const QString& text, const QString& keyword)
{
    // Finds the first match only, ignoring case. An empty keyword is treated as not found, since
    // indexOf would report it at position 0 and wrap an empty piece.
    const qsizetype at = keyword.isEmpty() ? -1 : text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text.toHtmlEscaped();
    // The text is cut first and the pieces escaped afterwards, because escaping lengthens the text
    // and would shift the positions. For "A&B Ltd" and the keyword "b" the match is at 2, giving
    // the pieces "A&", "B" and " Ltd"; the marked piece keeps the letter case of the text, not
    // that of the keyword.
    return text.left(at).toHtmlEscaped() + QStringLiteral("<font color=\"#FF0000\">")
           + text.mid(at, keyword.size()).toHtmlEscaped() + QStringLiteral("</font>")
           + text.mid(at + keyword.size()).toHtmlEscaped();
}

}  // namespace kv
