/*
 * Reads and stores clients and their contact persons, and converts names, taxpayer numbers and
 * passports between the card's fields and the columns. A writing method of ClientStore first tests
 * a right, then the connection, then (for a stored row) the user's scope, and reports failure as a
 * Refusal, an empty one meaning there is nothing to report. The changes run in a transaction in
 * which the change notice is posted before the commit, so a return on the way leaves nothing
 * committed. Scope comes from the session's UserCond, put into the SQL text, while the other
 * values are bound. Deleting only clears the active flag.
 */
#include "clients/Clients.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/HiddenContacts.h"

#include <QHash>
#include <QRegularExpression>

namespace kv {

namespace {

// The two names serve both as the table in the SQL of the catalogue helpers and as the table named
// in change notices.
const QString kClients = QStringLiteral("Клиенты");
const QString kCustomers = QStringLiteral("Заказчики");

// Trimming also takes line breaks off the ends, which would otherwise add lines to the passport
// text and shift the items after them.
QString trimmedLine(const QString& s)
{
    return s.trimmed();
}

}  // namespace

// ---- Values ---------------------------------------------------------------------

QString ComposeInnKpp(const QString& inn, const QString& kpp)
{
    // "7701" and "22" give "7701/22", the form that SplitInnKpp takes apart again on loading.
    if (!inn.isEmpty() && !kpp.isEmpty())
        return inn + u'/' + kpp;
    // A KPP stored alone would have no "/" before it and would read back as a taxpayer number, so
    // nothing is stored.
    if (!kpp.isEmpty())
        return {};
    return inn;
}

// Save and CreateFirst call this before the uniqueness check, so the name is compared in the form
// in which it is stored.
QString CleanClientName(const QString& name)
{
    QString s = name;
    s.replace(u'\\', u'/');
    // Pairs are taken from the left and do not overlap: three apostrophes in a row become a double
    // quote and one apostrophe.
    s.replace(QStringLiteral("''"), QStringLiteral("\""));
    return s;
}

QString CollapseSpaces(const QString& s)
{
    // Compiled once and kept for later calls. Only plain blanks are joined; a tab or line break
    // inside the text stays, while trimmed() removes those at the ends.
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    return s.trimmed().replace(blanks, QStringLiteral(" "));
}

// The inverse of fromText. The four lines are always written, empty ones included, because
// fromText finds each item by its line position.
QString Passport::text() const
{
    // Series and number are collapsed first, so neither holds two blanks in a row and the first
    // such pair in the line is the separator. Series "45  08" and number "123456" give "45 08
    // 123456".
    const QStringList lines = {CollapseSpaces(Series) + QStringLiteral("  ") + CollapseSpaces(Number),
                               trimmedLine(Issued), trimmedLine(Office), trimmedLine(Code)};
    return lines.join(QStringLiteral("\r\n"));
}

// Accepts what text() writes and also shorter or older text: lines that are not there give empty
// items, and an empty text gives an empty passport.
Passport Passport::fromText(const QString& text)
{
    Passport p;
    if (text.isEmpty())
        return p;
    // Dropping every carriage return first lets both CR LF and bare LF texts split into the same
    // lines.
    QStringList lines = QString(text).remove(u'\r').split(u'\n');
    const QString first = lines.value(0);
    // In "45 08  123456" the pair of blanks is at 5, so the series is the first five characters
    // and the number starts at 7. An empty series puts the pair at 0 and still leaves the number
    // whole.
    const qsizetype two = first.indexOf(QStringLiteral("  "));
    if (two < 0) {
        // Without the separator the whole line counts as the number, a series in it included, cut
        // to the number's length limit.
        p.Number = first.left(client_limits::PassportNumber);
    } else {
        p.Series = first.left(two);
        p.Number = first.mid(two + 2, client_limits::PassportNumber);
    }
    // value() returns an empty string past the end of the list, so a text of fewer than four lines
    // needs no test of its own.
    p.Issued = lines.value(1);
    p.Office = lines.value(2);
    p.Code = lines.value(3);
    return p;
}

// ---- Store ----------------------------------------------------------------------

namespace {

// Appends "and (<condition>)" to the query, its values bound beside those
// already named.
void addCondition(db::Query& q, QVariantMap& values, const SqlCondition& c)
{
    if (c.isEmpty())
        return;
    // The parentheses keep an "or" inside the condition from loosening the tests already in the
    // where clause, such as the active flag and the user's scope. render puts its values into the
    // same map that bindAll reads later.
    q.add(QStringLiteral("and (") + c.render(values) + u')');
}

// Call this once the query text is complete and every condition has been added, since rendering a
// condition can still add values to the map.
void bindAll(db::Query& q, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
}

// The active rows of the table (other than exceptId) whose stored taxpayer
// number, the part of the column before "/", is inn; with their KPP.
QList<QPair<int, QString>> sameInn(db::Database& db, const QString& inn, int exceptId,
                                   const QString& table = QStringLiteral("Клиенты"),
                                   const QString& column = QStringLiteral("ИННКПП"))
{
    QList<QPair<int, QString>> found;
    const QString number = inn.trimmed();
    if (number.isEmpty())
        return found;
    QVariantMap values{{QStringLiteral("Да"), db.dialect().GetBool(true)}};
    db::Query q(db);
    q.add(QStringLiteral("select ID, %1 as ИННКПП from %2 where Активно=:Да").arg(column, table));
    // The prefix test only narrows the rows, as the column may hold "number/KPP". For 7701 it also
    // lets through "77015/22", which the exact comparison in the loop drops.
    addCondition(q, values, SqlCondition::startsWithText(column, QStringLiteral("ИНН"), number));
    if (exceptId != 0)
        addCondition(q, values, SqlCondition::compare(QStringLiteral("ID"), QStringLiteral("<>"),
                                                      QStringLiteral("ID"), exceptId));
    bindAll(q, values);
    for (q.open(); !q.eof(); q.next()) {
        // The stored value is split and trimmed here, so the KPP handed back can be compared
        // directly with a trimmed one.
        const auto [storedInn, storedKpp] = SplitInnKpp(q.str(QStringLiteral("ИННКПП")));
        if (storedInn.trimmed() == number)
            found.append({q.integer(QStringLiteral("ID")), storedKpp.trimmed()});
    }
    return found;
}

}  // namespace

// An empty KPP matches only rows without one: with "7701/22" stored, 7701 and "22" is taken, 7701
// alone is not. An empty number finds no rows in sameInn, so the answer is false.
bool TaxpayerTaken(db::Database& db, const QString& table, const QString& column, const QString& inn,
                   const QString& kpp, int exceptId)
{
    const QString wanted = kpp.trimmed();
    for (const auto& [id, storedKpp] : sameInn(db, inn, exceptId, table, column))
        if (storedKpp == wanted)
            return true;
    return false;
}

bool ClientStore::ContactsVisible(int managerId) const
{
    return ClientContactsVisible(m_ctx.session(), managerId);
}

// An ID of zero or less, as an unsaved card has, is out of scope without a query.
bool ClientStore::InScope(int clientId)
{
    if (clientId <= 0)
        return false;
    db::Query q(m_ctx.db());
    // UserCond follows the ID test directly, so it has to be empty or bring its own "and"; the
    // blank before it keeps it apart from the parameter name.
    q.add(QStringLiteral("select ID from Клиенты where ID=:ID ") + m_ctx.session().UserCond);
    q.bind(QStringLiteral("ID"), clientId).open();
    return !q.isEmpty();
}

// A client outside the scope gives the same empty result as one that does not exist, so the caller
// cannot tell them apart.
std::optional<ClientRecord> ClientStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Query q(db);
    q.add(QStringLiteral("select * from Клиенты where ID=:ID ") + m_ctx.session().UserCond);
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    ClientRecord r;
    r.ID = q.integer(QStringLiteral("ID"));
    r.Organization = q.str(QStringLiteral("Организация"));
    r.FullName = q.str(QStringLiteral("ПолноеНаим"));
    r.Phone = q.str(QStringLiteral("КлтТел"));
    r.Fax = q.str(QStringLiteral("КлтФакс"));
    r.EMail = q.str(QStringLiteral("EMAIL"));
    r.Contacts = q.str(QStringLiteral("Контакты"));
    const auto [inn, kpp] = SplitInnKpp(q.str(QStringLiteral("ИННКПП")));
    r.INN = inn;
    r.KPP = kpp;
    r.OGRN = q.str(QStringLiteral("ОГРН"));
    r.OKATO = q.str(QStringLiteral("ОКАТО"));
    r.OKPO = q.str(QStringLiteral("ОКПО"));
    r.Address = q.str(QStringLiteral("Адрес"));
    r.FaktAddress = q.str(QStringLiteral("ФактАдрес"));
    r.PostAddress = q.str(QStringLiteral("ПочтАдрес"));
    r.BankAccount = q.str(QStringLiteral("РС"));
    r.BankName = q.str(QStringLiteral("Банк"));
    r.CorAccount = q.str(QStringLiteral("КС"));
    r.BIK = q.str(QStringLiteral("БИК"));
    r.Director = q.str(QStringLiteral("ВЛице"));
    r.Basis = q.str(QStringLiteral("НаОсновании"));
    r.DirMark = q.str(QStringLiteral("Подпись"));
    r.Details = q.boolean(QStringLiteral("Детально"));
    r.PayType = q.integer(QStringLiteral("PayType"));
    r.Code = q.integer(QStringLiteral("Код"));
    // Any stored value but 1, including unexpected ones, reads as a legal entity; Save writes the
    // same two values.
    r.FaceType = q.integer(QStringLiteral("FaceType")) == 1 ? 1 : 0;
    r.ManagerID = q.integer(QStringLiteral("Manager_ID"));
    // For a legal entity the passport and birth date stay at their defaults even if the row holds
    // some, and Save then clears both columns.
    if (r.FaceType == 1) {
        r.PassportData = Passport::fromText(q.str(QStringLiteral("Passport")));
        if (!q.isNull(QStringLiteral("Birthdate")))
            r.Birthdate = q.dateTime(QStringLiteral("Birthdate")).date();
    }
    // The category by its ID; a client whose category is gone (or that has
    // none) shows the first one.
    const int groupId = q.integer(QStringLiteral("Группа_ID"));
    db::Query g(db, QStringLiteral("select Наименование from Группы where ID=:ID"));
    g.bind(QStringLiteral("ID"), groupId).open();
    if (g.isEmpty()) {
        // The first category is the one with the lowest ID, not the first by name. Saving the
        // loaded record writes it to the client. With no categories at all Group stays empty,
        // which Save refuses.
        g.sql(QStringLiteral("select Наименование from Группы where ID=(select min(ID) from Группы)"));
        g.open();
    }
    r.Group = g.isEmpty() ? QString() : g.str(QStringLiteral("Наименование"));
    return r;
}

// Returns 0 for an unknown name, which the callers turn into a refusal. If several categories
// share the name, the lowest ID wins.
int ClientStore::categoryId(const QString& name)
{
    db::Query q(m_ctx.db(), QStringLiteral("select ID from Группы where Наименование=:Н order by ID"));
    q.bind(QStringLiteral("Н"), name).open();
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
}

// A taken name is always refused, while a taken number and KPP may be confirmed by the user if the
// options allow it. Passing r.ID keeps a stored client from colliding with itself; for a new one
// it is 0 and excludes no row.
Refusal ClientStore::checkUnique(const ClientRecord& r, bool newRow)
{
    db::Database& db = m_ctx.db();
    if (catalogue::NameTaken(db, {kClients, QStringLiteral("Организация"), QStringLiteral("Активно"), {}, {}},
                             r.Organization, r.ID))
        return catalogue::Duplicate(newRow, client_texts::NameExists);
    if (!TaxpayerTaken(db, kClients, QStringLiteral("ИННКПП"), r.INN, r.KPP, r.ID))
        return {};
    // Without the option a duplicate taxpayer ends here as a plain refusal and no question is
    // asked.
    if (!m_ctx.options().system.EnableDuplicates)
        return catalogue::Duplicate(newRow, client_texts::TaxpayerExists);
    const QString question = client_texts::TaxpayerExists + QStringLiteral("<br>")
                             + (newRow ? QStringLiteral("Вы действительно хотите <b>создать клиента?</b>")
                                       : QStringLiteral("Вы действительно хотите <b>сохранить клиента?</b>"));
    // Declined() carries no text, so the card can tell the user's own "no" from a refusal it has
    // to show.
    if (!m_ctx.messages().AskQuestion(
            newRow ? QStringLiteral("Подтверждение создания") : QStringLiteral("Подтверждение сохранения"), question))
        return Declined();
    return {};
}

// The checks here are fewer than in Save: contact persons, phone, mail and payment conditions are
// not asked for, as the client needs an ID before such data can refer to it.
Refusal ClientStore::CreateFirst(ClientRecord& r)
{
    if (!m_ctx.rights().ACCESS_EDITOR_CLT)
        return catalogue::AccessDenied();
    if (r.Organization.trimmed().isEmpty())
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoName};
    if (r.Group.isEmpty())
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoCategory};
    r.Organization = CleanClientName(r.Organization);
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const int group = categoryId(r.Group);
    if (group == 0)
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoCategory};
    // Clears any ID left in the record, which checkUnique would otherwise exclude from its search.
    r.ID = 0;
    if (const Refusal refused = checkUnique(r, true))
        return refused;
    db::Transaction tr(db);
    db::Query q(db);
    q.add(QStringLiteral("insert into Клиенты (Организация, Группа_ID, Manager_ID, FaceType)"));
    q.add(QStringLiteral("values (:Организация, :Группа_ID, :Manager_ID, :FaceType)"));
    q.bind(QStringLiteral("Организация"), r.Organization)
        .bind(QStringLiteral("Группа_ID"), group)
        .bind(QStringLiteral("Manager_ID"), m_ctx.session().UserID)
        .bind(QStringLiteral("FaceType"), r.FaceType == 1 ? 1 : 0)
        .exec();
    // From here on the record counts as stored: a later Save updates this row and asks for the
    // right to edit, not the one to create.
    r.ID = int(q.lastInsertId());
    r.ManagerID = m_ctx.session().UserID;
    m_ctx.SaveToLog(QStringLiteral("Создание Клиента ") + r.Organization);
    m_ctx.notices().post({kClients, r.ID, Change::Kind::Created});
    tr.commit();
    return {};
}

// The order matters: rights and scope first, then the hidden contacts are restored, then the
// fields are checked and cleaned, then uniqueness is settled, and only then does the transaction
// begin. The record may already be altered when a refusal comes back.
Refusal ClientStore::Save(ClientRecord& r, const SaveRequest& request)
{
    // Settled once at the start, because r.ID is filled in after the insert while the log and the
    // notice still need to know which case it was.
    const bool newRow = r.ID == 0;
    if (newRow ? !m_ctx.rights().ACCESS_EDITOR_CLT : !m_ctx.rights().ACCESS_EDITOR_CLT_EDIT)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    if (!newRow && !InScope(r.ID))
        return catalogue::AccessDenied();
    // The manager is read from the table, not from r.ManagerID, so the record passed in does not
    // decide what its user may see. Phone, fax and e-mail are replaced before the required-field
    // tests, which therefore judge the stored values.
    if (!newRow && !ContactsVisible(ManagerOf(r.ID))) {
        // A user who may not see the client's contacts does not change them.
        db::Query c(m_ctx.db(), QStringLiteral("select КлтТел, КлтФакс, EMAIL from Клиенты where ID=:ID"));
        c.bind(QStringLiteral("ID"), r.ID).open();
        r.Phone = c.str(QStringLiteral("КлтТел"));
        r.Fax = c.str(QStringLiteral("КлтФакс"));
        r.EMail = c.str(QStringLiteral("EMAIL"));
    }
    if (request.contactCount <= 0 || r.Organization.trimmed().isEmpty() || r.Group.isEmpty())
        return catalogue::RequiredFields();
    const SystemOptions& options = m_ctx.options().system;
    if (options.RequiredPhone && r.Phone.trimmed().isEmpty())
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoPhone};
    if (options.RequiredMail && r.EMail.trimmed().isEmpty())
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoMail};
    // A client not yet stored has no payment conditions to look up, so it is refused at once when
    // they are required.
    if (request.payCondRequired && (newRow || PayCondMissing(r.ID)))
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoPayCond};

    r.Organization = CleanClientName(r.Organization);
    if (r.FullName.isEmpty())
        r.FullName = r.Organization;
    db::Database& db = m_ctx.db();
    const int group = categoryId(r.Group);
    if (group == 0)
        return {QStringLiteral("Ошибка заполнения"), client_texts::NoCategory};
    // Any question to the user is asked and answered here, before the transaction opens, so none
    // is held open while the dialog waits.
    if (const Refusal refused = checkUnique(r, newRow))
        return refused;

    const bool person = r.FaceType == 1;
    // Every text goes whole: one longer than its column is refused by the
    // statement, never cut.
    db::Transaction tr(db);
    // A card whose client another workstation deleted meanwhile stays open
    // with what was typed; no list would show the row it updated.
    if (!newRow)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kClients, r.ID, client_texts::Gone))
            return gone;
    db::Query q(db);
    if (newRow) {
        q.add(QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, Группа_ID, КлтТел, КлтФакс, EMAIL, "
                             "Контакты,"));
        q.add(QStringLiteral("ИННКПП, ОГРН, ОКАТО, ОКПО, Адрес, ФактАдрес, ПочтАдрес, РС, Банк, КС, БИК, ВЛице,"));
        q.add(QStringLiteral("НаОсновании, Подпись, Детально, БезНДС, Manager_ID, PayType, Код, FaceType, Passport, "
                             "Birthdate)"));
        q.add(QStringLiteral("values (:Организация, :ПолноеНаим, :Группа_ID, :КлтТел, :КлтФакс, :EMAIL, :Контакты,"));
        q.add(QStringLiteral(":ИННКПП, :ОГРН, :ОКАТО, :ОКПО, :Адрес, :ФактАдрес, :ПочтАдрес, :РС, :Банк, :КС, :БИК, "
                             ":ВЛице,"));
        q.add(QStringLiteral(":НаОсновании, :Подпись, :Детально, :БезНДС, :Manager_ID, :PayType, :Код, :FaceType, "
                             ":Passport, :Birthdate)"));
        // Only the insert names this parameter; the update leaves Manager_ID out, so the manager
        // changes through SetManager alone. The ID is likewise bound only for the update.
        q.bind(QStringLiteral("Manager_ID"), m_ctx.session().UserID);
    } else {
        q.add(QStringLiteral("update Клиенты set Организация=:Организация, ПолноеНаим=:ПолноеНаим, "
                             "Группа_ID=:Группа_ID,"));
        q.add(QStringLiteral("КлтТел=:КлтТел, КлтФакс=:КлтФакс, EMAIL=:EMAIL, Контакты=:Контакты, ИННКПП=:ИННКПП,"));
        q.add(QStringLiteral("ОГРН=:ОГРН, ОКАТО=:ОКАТО, ОКПО=:ОКПО, Адрес=:Адрес, ФактАдрес=:ФактАдрес, "
                             "ПочтАдрес=:ПочтАдрес,"));
        q.add(QStringLiteral("РС=:РС, Банк=:Банк, КС=:КС, БИК=:БИК, ВЛице=:ВЛице, НаОсновании=:НаОсновании, "
                             "Подпись=:Подпись,"));
        q.add(QStringLiteral("Детально=:Детально, БезНДС=:БезНДС, PayType=:PayType, Код=:Код, FaceType=:FaceType,"));
        q.add(QStringLiteral("Passport=:Passport, Birthdate=:Birthdate where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.ID);
    }
    // These parameters are common to both statements, so a column added to one must be added to
    // the other. Some values are derived: БезНДС is true just for PayType 2, Код is held within 0
    // to 2 (5 is stored as 2, -1 as 0), and a legal entity gets an empty passport text.
    q.bind(QStringLiteral("Организация"), r.Organization)
        .bind(QStringLiteral("ПолноеНаим"), r.FullName)
        .bind(QStringLiteral("Группа_ID"), group)
        .bind(QStringLiteral("КлтТел"), r.Phone)
        .bind(QStringLiteral("КлтФакс"), r.Fax)
        .bind(QStringLiteral("EMAIL"), r.EMail)
        .bind(QStringLiteral("Контакты"), r.Contacts)
        .bind(QStringLiteral("ИННКПП"), ComposeInnKpp(r.INN, r.KPP))
        .bind(QStringLiteral("ОГРН"), r.OGRN)
        .bind(QStringLiteral("ОКАТО"), r.OKATO)
        .bind(QStringLiteral("ОКПО"), r.OKPO)
        .bind(QStringLiteral("Адрес"), r.Address)
        .bind(QStringLiteral("ФактАдрес"), r.FaktAddress)
        .bind(QStringLiteral("ПочтАдрес"), r.PostAddress)
        .bind(QStringLiteral("РС"), r.BankAccount)
        .bind(QStringLiteral("Банк"), r.BankName)
        .bind(QStringLiteral("КС"), r.CorAccount)
        .bind(QStringLiteral("БИК"), r.BIK)
        .bind(QStringLiteral("ВЛице"), r.Director)
        .bind(QStringLiteral("НаОсновании"), r.Basis)
        .bind(QStringLiteral("Подпись"), r.DirMark)
        .bind(QStringLiteral("Детально"), db.dialect().GetBool(r.Details))
        .bind(QStringLiteral("БезНДС"), db.dialect().GetBool(r.PayType == 2))
        .bind(QStringLiteral("PayType"), r.PayType)
        .bind(QStringLiteral("Код"), qBound(0, r.Code, 2))
        .bind(QStringLiteral("FaceType"), person ? 1 : 0)
        .bind(QStringLiteral("Passport"), person ? r.PassportData.text() : QString(QStringLiteral("")));
    // The date is stored as midnight of that day. A legal entity or an invalid date gives NULL,
    // which Load reads back as no date.
    if (person && r.Birthdate.isValid())
        q.bind(QStringLiteral("Birthdate"), QDateTime(r.Birthdate, QTime(0, 0)));
    else
        q.bindNull(QStringLiteral("Birthdate"));
    q.exec();
    // The new ID has to be in the record before storeWith, the log and the notice use it.
    if (newRow) {
        r.ID = int(q.lastInsertId());
        r.ManagerID = m_ctx.session().UserID;
    }
    // Runs before the commit, so an exception thrown here passes the commit by and the client's
    // row is not kept either.
    if (request.storeWith)
        request.storeWith(r.ID);
    m_ctx.SaveToLog((newRow ? QStringLiteral("Создание Клиента ") : QStringLiteral("Редактирование Клиента "))
                    + r.Organization);
    m_ctx.notices().post({kClients, r.ID, newRow ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

// A value of blanks only counts as missing.
bool ClientStore::PayCondMissing(int id)
{
    db::Query q(m_ctx.db(), QStringLiteral("select PayCond from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.str(QStringLiteral("PayCond")).trimmed().isEmpty();
}

// Looser than TaxpayerTaken, as the KPP plays no part: with "7701/22" stored, both "7701" and
// "7701/33" count as known.
bool ClientStore::InnKnown(const QString& inn, int exceptId)
{
    m_ctx.CheckConnection();
    return !sameInn(m_ctx.db(), SplitInnKpp(inn).first, exceptId).isEmpty();
}

// A client that is not stored yet or lies outside the scope gives an empty list, not an error.
QList<ContactRow> ClientStore::Contacts(int clientId)
{
    QList<ContactRow> rows;
    if (clientId <= 0)
        return rows;
    m_ctx.CheckConnection();
    if (!InScope(clientId))
        return rows;
    db::Database& db = m_ctx.db();
    db::Query q(db);
    q.add(QStringLiteral("select ID, ФИО, Телефон from Заказчики where Клиент_ID=:К"));
    q.add(QStringLiteral("and Активно=:Да order by ФИО"));
    q.bind(QStringLiteral("К"), clientId).bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Телефон"))});
    return rows;
}

// The comparison with '' also leaves out contact persons whose mail is NULL, since such a
// comparison is not true in SQL.
QList<QPair<QString, QString>> ClientStore::ContactMails(int clientId)
{
    QList<QPair<QString, QString>> mails;
    m_ctx.CheckConnection();
    if (!InScope(clientId))
        return mails;
    db::Database& db = m_ctx.db();
    db::Query q(db);
    q.add(QStringLiteral("select ФИО, ContactMail from Заказчики where Клиент_ID=:К"));
    q.add(QStringLiteral("and Активно=:Да and ContactMail<>'' order by ФИО"));
    q.bind(QStringLiteral("К"), clientId).bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    for (q.open(); !q.eof(); q.next())
        mails.append({q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("ContactMail"))});
    return mails;
}

// A contact person has no scope of their own: the right to reach one follows from the client the
// row belongs to.
Refusal ClientStore::DeleteContact(int contactId, const QString& shownText)
{
    if (!m_ctx.rights().ACCESS_EDITOR_CLT_DEL)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Query c(db, QStringLiteral("select Клиент_ID from Заказчики where ID=:ID"));
    c.bind(QStringLiteral("ID"), contactId).open();
    // A contact person who is no longer there counts as deleted, so the caller gets no refusal.
    if (c.isEmpty())
        return {};
    if (!InScope(c.integer(QStringLiteral("Клиент_ID"))))
        return catalogue::AccessDenied();
    db::Transaction tr(db);
    // When there was nothing to deactivate, the method leaves without a log line, a notice or a
    // commit.
    if (!catalogue::Deactivate(db, kCustomers, QStringLiteral("ФИО"), contactId))
        return {};
    m_ctx.SaveToLog(QStringLiteral("Удаление заказчика ") + shownText);
    m_ctx.notices().post({kCustomers, contactId, Change::Kind::Deleted});
    tr.commit();
    return {};
}

// The filter can only narrow the active clients within the user's scope, as it is joined to those
// tests with "and". An empty filter adds nothing.
QList<ClientListRow> ClientStore::List(const SqlCondition& filter)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // The names of the company groups by their IDs.
    QHash<int, QString> groups;
    // Read once into a hash, so the rows below need neither a join nor a query each.
    db::Query g(db, QStringLiteral("select ID, GroupName from CompanyGroup"));
    for (g.open(); !g.eof(); g.next())
        groups.insert(g.integer(QStringLiteral("ID")), g.str(QStringLiteral("GroupName")));

    QVariantMap values{{QStringLiteral("Да"), db.dialect().GetBool(true)}};
    db::Query q(db);
    q.add(QStringLiteral("select ID, Организация, КлтТел, ИННКПП, ComGroup_ID, Manager_ID from Клиенты"));
    q.add(QStringLiteral("where Активно=:Да ") + m_ctx.session().UserCond);
    addCondition(q, values, filter);
    q.add(QStringLiteral("order by Организация"));
    bindAll(q, values);
    QList<ClientListRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        ClientListRow r;
        r.ID = q.integer(QStringLiteral("ID"));
        r.Name = q.str(QStringLiteral("Организация"));
        const int group = q.integer(QStringLiteral("ComGroup_ID"));
        // IDs below 1 mean no group, and an ID missing from the hash gives an empty name too.
        r.GroupName = group >= 1 ? groups.value(group) : QString();
        r.ManagerID = q.integer(QStringLiteral("Manager_ID"));
        // Visibility is decided per row by the client's manager, so one list can hold both shown
        // and blanked phones.
        r.Phone = ContactsVisible(r.ManagerID) ? q.str(QStringLiteral("КлтТел")) : QString();
        r.InnKpp = q.str(QStringLiteral("ИННКПП"));
        rows.append(r);
    }
    return rows;
}

// Contact persons and client are switched off in one transaction, so neither change is kept
// without the other.
Refusal ClientStore::Delete(int clientId)
{
    if (!m_ctx.rights().ACCESS_EDITOR_CLT_DEL)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    if (!InScope(clientId))
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    db::Query c(db, QStringLiteral("update Заказчики set Активно=:Нет where Клиент_ID=:ID"));
    c.bind(QStringLiteral("Нет"), db.dialect().GetBool(false)).bind(QStringLiteral("ID"), clientId).exec();
    const std::optional<QString> name = catalogue::Deactivate(db, kClients, QStringLiteral("Организация"), clientId);
    // With no client to deactivate, the return skips the commit and the update of the contact
    // persons is not kept.
    if (!name)
        return {};
    m_ctx.SaveToLog(QStringLiteral("Удаление Клиента ") + *name);
    // Many contact persons may have changed at once, so the notice carries no single ID and asks
    // for a reload.
    m_ctx.notices().post({kCustomers, 0, Change::Kind::Reloaded});
    m_ctx.notices().post({kClients, clientId, Change::Kind::Deleted});
    tr.commit();
    return {};
}

// Works in two steps, each with its own transaction: the client's manager, then, if the user
// agrees, the contracts.
Refusal ClientStore::SetManager(int clientId, int managerId)
{
    if (!m_ctx.rights().ACCESS_MANAGER_EDIT)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    if (!InScope(clientId))
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    {
        // The block commits and ends this transaction before the question below. Answering "no"
        // therefore keeps the new manager and is not reported as a refusal.
        db::Transaction tr(db);
        db::Query u(db, QStringLiteral("update Клиенты set Manager_ID=:Manager_ID where ID=:ID"));
        u.bind(QStringLiteral("Manager_ID"), managerId).bind(QStringLiteral("ID"), clientId).exec();
        m_ctx.notices().post({kClients, clientId, Change::Kind::Changed});
        tr.commit();
    }
    // No manager and every manager are not single users to whom contracts could be moved.
    if (managerId <= 0)
        return {};
    // Looks first whether any contract is held by someone else, so the question is not asked for
    // nothing. Contracts with a NULL User_ID do not match "<>" and stay as they are.
    db::Query c(db, QStringLiteral("select ID from Договоры where Клиент_ID=:К and User_ID<>:U"));
    c.bind(QStringLiteral("К"), clientId).bind(QStringLiteral("U"), managerId).open();
    if (c.isEmpty())
        return {};
    if (!m_ctx.messages().AskQuestion(QStringLiteral("Новый менеджер клиента"),
                                      QStringLiteral("<b>Изменить менеджера договора</b> данного клиента?")))
        return {};
    db::Transaction tr(db);
    db::Query u(db, QStringLiteral("update Договоры set User_ID=:U where Клиент_ID=:К and User_ID<>:U"));
    u.bind(QStringLiteral("U"), managerId).bind(QStringLiteral("К"), clientId).exec();
    m_ctx.notices().post({QStringLiteral("Договоры"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

// Reads without the user's scope; Save tests InScope before it relies on the answer.
int ClientStore::ManagerOf(int clientId)
{
    db::Query q(m_ctx.db(), QStringLiteral("select Manager_ID from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), clientId).open();
    return q.integer(QStringLiteral("Manager_ID"));
}

// With several categories and none marked as default, preselected stays empty and the user has to
// choose.
ClientCategories ClientStore::Categories()
{
    m_ctx.CheckConnection();
    ClientCategories c;
    db::Query q(m_ctx.db(), QStringLiteral("select Наименование, Умолчание from Группы order by Наименование"));
    for (q.open(); !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Наименование"));
        c.names << name;
        // If several are marked as default, the first in name order wins.
        if (c.preselected.isEmpty() && q.boolean(QStringLiteral("Умолчание")))
            c.preselected = name;
    }
    if (c.preselected.isEmpty() && c.names.size() == 1)
        c.preselected = c.names.first();
    return c;
}

QList<UserItem> ClientStore::ActiveUsers()
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Query q(db, QStringLiteral("select ID, ФИО from Пользователи where Active=:Да order by ФИО"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true));
    QList<UserItem> users;
    for (q.open(); !q.eof(); q.next())
        users.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО"))});
    return users;
}

QString ClientStore::ManagerName(int managerId)
{
    if (managerId <= 0)
        return QStringLiteral("—");
    // Active is not tested, so a manager who can no longer be chosen through ActiveUsers is still
    // shown by name; one whose row is gone shows as a dash.
    db::Query q(m_ctx.db(), QStringLiteral("select ФИО from Пользователи where ID=:ID"));
    q.bind(QStringLiteral("ID"), managerId).open();
    return q.isEmpty() ? QStringLiteral("—") : q.str(QStringLiteral("ФИО"));
}

}  // namespace kv
