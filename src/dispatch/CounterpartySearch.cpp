/*
 * Looks a typed text up in up to six catalogues and builds the filter that leads from a hit to its
 * orders. SearchCounterparties walks a table of kinds, each holding the pieces of one statement
 * and the fields to search. It drops the kinds and fields the user may not see, runs one query per
 * remaining kind and appends the hits in table order. The database only selects the rows; which
 * field matched is worked out again on each row read. The kind number stored in a hit is what
 * CounterpartyOrdersCondition turns into a column of Заказы.
 */
#include "dispatch/CounterpartySearch.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/ValueHelpers.h"

#include <QRegularExpression>

namespace kv {

namespace {

// One searchable column. E-mails are contacts but not phones, so the phone mode passes them by and
// HideContacts still withholds them.
struct Field {
    const char* column;  // as the statement returns it
    const char* label;
    bool phone = false;
    bool contact = false;  // a phone, e-mail or contacts text: hidden with HideContacts
};

// One catalogue as data for the loop in SearchCounterparties. The entries are filled by position,
// so a member added in the middle shifts every initializer. The columns named in fields, name and
// owner must be returned by select, because the hits are read back by these names.
struct Kind {
    int kind;
    QString select;   // up to "where"
    QString where;    // the fixed conditions
    QString order;
    QList<Field> fields;
    const char* name;          // the display name column
    const char* owner = nullptr;
    const char* qualify = "";  // the table of the searched columns
    // Set for the kinds that read Клиенты: their select must return Manager_ID, and the user's
    // client condition joins their statement.
    bool clientScope = false;
};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The stored phone without hyphens, blanks and parentheses.
QString strippedPhone(const QString& column)
{
    // Runs inside the statement, on the column: a stored "(12) 3-4" is compared as "1234".
    return QStringLiteral("replace(replace(replace(replace(%1, '-', ''), ' ', ''), '(', ''), ')', '')").arg(column);
}

}  // namespace

QString HighlightMatch(const QString& value, const QString& typed)
{
    if (typed.isEmpty())
        return value.toHtmlEscaped();
    // The search runs on the raw value and the three pieces are escaped afterwards. Searching the
    // escaped text would let "amp" match inside the entity written for "&", and the tag could then
    // split that entity.
    const qsizetype at = value.indexOf(typed, 0, Qt::CaseInsensitive);
    if (at < 0)
        return value.toHtmlEscaped();
    return value.left(at).toHtmlEscaped() + QStringLiteral("<font color=\"#FF0000\">")
           + value.mid(at, typed.size()).toHtmlEscaped() + QStringLiteral("</font>")
           + value.mid(at + typed.size()).toHtmlEscaped();
}

QString CallerSearchNumber(const QString& phone)
{
    QString n = phone.trimmed();
    if (n.startsWith(u'+'))
        n.remove(0, 1);
    // Either prefix leads to the same number: "+7123" and "8123" both give "123", which is
    // contained in a phone stored with "+7", "7" or "8". A lone "7" gives an empty text, for which
    // the search returns no hits.
    if (n.startsWith(u'7') || n.startsWith(u'8'))
        n.remove(0, 1);
    return n;
}

QList<CounterpartyHit> SearchCounterparties(AppContext& ctx, const QString& typed, CounterpartySearchMode mode)
{
    ctx.CheckConnection();
    QList<CounterpartyHit> hits;
    // An empty text is contained in every value, so it would count as a match in each field.
    if (typed.isEmpty())
        return hits;
    const bool phoneMode = mode == CounterpartySearchMode::Phone;
    const Session& s = ctx.session();
    const Rights& rights = ctx.rights();
    db::Database& db = ctx.db();
    const QVariant yes = db.dialect().GetBool(true);
    const QString lower = typed.toLower();

    const QList<Kind> kinds = {
        {KindClient, text("select ID, Manager_ID, Организация, КлтТел, ИННКПП, ОГРН, РС, EMAIL from Клиенты"),
         text("Активно=:Да"), text("Организация"),
         {{"Организация", "Клиент"},
          {"КлтТел", "Телефон клиента", true, true},
          {"ИННКПП", "ИНН/КПП клиента"},
          {"ОГРН", "ОГРН клиента"},
          {"РС", "Номер счета клиента"},
          {"EMAIL", "E-mail клиента", false, true}},
         "Организация", nullptr, "Клиенты.", true},
        {KindCustomer,
         text("select Заказчики.ID, Клиенты.Manager_ID, Организация, ФИО, Телефон, ContactMail from Клиенты, Заказчики"),
         text("Клиенты.ID=Клиент_ID and Клиенты.Активно=:Да and Заказчики.Активно=:Да"), text("ФИО, Заказчики.ID"),
         {{"ФИО", "Контакт клиента"},
          {"Телефон", "Телефон контакта клиента", true, true},
          {"ContactMail", "E-mail контакта клиента", false, true}},
         "ФИО", "Организация", "Заказчики.", true},
        {KindWorker, text("select ID, Исполнитель, ИспТел, ИспИННКПП, ИспОГРН, ИспРС, ИспEMAIL from Исполнители"),
         text("Активно=:Да"), text("Исполнитель"),
         {{"Исполнитель", "Исполнитель"},
          {"ИспТел", "Телефон исполнителя", true, true},
          {"ИспИННКПП", "ИНН/КПП исполнителя"},
          {"ИспОГРН", "ОГРН исполнителя"},
          {"ИспРС", "Номер счета исполнителя"},
          {"ИспEMAIL", "E-mail исполнителя", false, true}},
         "Исполнитель", nullptr, "Исполнители."},
        {KindAgent,
         text("select ИспКонтакты.ID, Исполнитель, ФИО, Телефон, ContactMail from Исполнители, ИспКонтакты"),
         text("Исполнители.ID=Исп_ID and Исполнители.Активно=:Да and ИспКонтакты.Активно=:Да"),
         text("ФИО, ИспКонтакты.ID"),
         {{"ФИО", "Контакт исполнителя"},
          {"Телефон", "Телефон контакта исполнителя", true, true},
          {"ContactMail", "E-mail контакта исполнителя", false, true}},
         "ФИО", "Исполнитель", "ИспКонтакты."},
        {KindDriver, text("select ID, Водитель, Телефон from Водители"), text("Активно=:Да"), text("Водитель"),
         {{"Водитель", "Водитель"}, {"Телефон", "Телефон водителя", true, true}}, "Водитель", nullptr, "Водители."},
        {KindDisp, text("select ID, ФИО, Контакты from Диспетчеры"), text("ID is not null"), text("ФИО"),
         {{"ФИО", "Диспетчер"}, {"Контакты", "Контакты диспетчера", true, true}}, "ФИО", nullptr, "Диспетчеры."},
    };

    for (const Kind& k : kinds) {
        // The ranges rely on the numeric order of CounterpartyKind: 1 and 2 need the client right,
        // 3 and 4 the performer right, 5 and 6 one each. A kind inserted between them changes who
        // sees what.
        const bool allowed = k.kind <= KindCustomer  ? rights.ACCESS_EDITOR_CLT
                             : k.kind <= KindAgent ? rights.ACCESS_EDITOR_WRK
                             : k.kind == KindDriver ? rights.ACCESS_EDITOR_DRV
                                                    : rights.ACCESS_EDITOR_DSP;
        if (!allowed)
            continue;
        // The phones and e-mails hidden from the user are neither searched
        // nor shown: a client's only when the user manages it.
        const bool ownContactsOnly = s.HideContacts && k.clientScope;
        const bool noContacts = s.HideContacts && !k.clientScope;
        QList<SqlCondition> any;
        for (const Field& f : k.fields) {
            // The table prefix is for the condition only, as a joined statement may have the same
            // column in both tables; results are read by the bare column name.
            const QString column = QString::fromUtf8(k.qualify) + QString::fromUtf8(f.column);
            if (phoneMode && !f.phone)
                continue;
            // The dispatcher's contacts text holds more than phones: in the
            // phone mode it is searched as well, as a phone. A number finds
            // the phone written with or without hyphens, blanks and
            // parentheses, and also as it is stored.
            SqlCondition c = SqlCondition::containsText(column, QStringLiteral("Т"), typed);
            if (phoneMode)
                c = SqlCondition::anyOf({SqlCondition::containsText(strippedPhone(column), QStringLiteral("Т"), typed), c});
            // For performers, their contacts, drivers and dispatchers there is no managing user to
            // compare with, so hidden contacts drop the field altogether.
            if (f.contact && noContacts)
                continue;
            // The manager test is tied to this one field: another manager's client is still found
            // by name, but not by phone or e-mail.
            if (f.contact && ownContactsOnly)
                c = SqlCondition::allOf({SqlCondition::equals(QStringLiteral("Клиенты.Manager_ID"), QStringLiteral("Я"),
                                                              s.UserID),
                                         c});
            any << c;
        }
        // Happens in the phone mode with hidden contacts, when a kind's only phone field was
        // dropped. There is nothing left to put into the parentheses below.
        if (any.isEmpty())
            continue;
        QVariantMap values{{QStringLiteral("Да"), yes}};
        db::Query q(db);
        q.add(k.select);
        // The parentheses around the alternatives keep the fixed conditions, and the user's
        // condition added next, in force for each of them.
        q.add(QStringLiteral("where ") + k.where + QStringLiteral(" and (") + SqlCondition::anyOf(any).render(values)
              + u')');
        if (k.clientScope)
            q.add(s.UserCond);
        q.add(QStringLiteral("order by ") + k.order);
        // The dispatchers' statement has no :Да, so a value is bound only where its name occurs in
        // the text.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (q.text().contains(u':' + it.key()))
                q.bind(it.key(), it.value());
        for (q.open(); !q.eof(); q.next()) {
            CounterpartyHit h;
            h.id = q.integer(QStringLiteral("ID"));
            h.kind = k.kind;
            h.person = q.str(QString::fromUtf8(k.name));
            h.name = h.person;
            if (k.owner) {
                h.owner = q.str(QString::fromUtf8(k.owner));
                h.name = h.person + QStringLiteral(" (") + h.owner + u')';
            }
            // Needed again per row: a row found by its name may also hold a matching phone the
            // user may not see. Manager_ID is read only when ownContactsOnly is set, as the other
            // kinds do not select it.
            const bool contactsShown =
                !noContacts && (!ownContactsOnly || q.integer(QStringLiteral("Manager_ID")) == s.UserID);
            // The loop does not stop at a match, so with several matching fields the last one in
            // the table's order is reported.
            for (const Field& f : k.fields) {
                if (f.contact && !contactsShown)
                    continue;
                QString value = q.str(QString::fromUtf8(f.column));
                bool match = value.toLower().contains(lower);
                // A match found only in the normalized phone leaves the typed text absent from the
                // stored value, and HighlightMatch then returns it unmarked.
                if (f.phone && !match)
                    match = NormalizeDialPhone(value).contains(typed);
                if (phoneMode && f.phone && !match) {
                    QString digits = value;
                    // Repeats in memory what strippedPhone does in the statement, so that a row
                    // found that way also gets its field and value.
                    digits.remove(QRegularExpression(QStringLiteral("[-\\s()]")));
                    match = digits.contains(typed, Qt::CaseInsensitive);
                }
                if (!match)
                    continue;
                // These phones go on one line; the change comes after matching, which has to see
                // the value as stored.
                if (f.phone && (k.kind == KindCustomer || k.kind == KindAgent || k.kind == KindDriver))
                    value.replace(u'\n', QStringLiteral("; "));
                h.field = QString::fromUtf8(f.label);
                h.value = value;
                h.marked = phoneMode ? value.toHtmlEscaped() : HighlightMatch(value, typed);
            }
            // Added even when no field matched here: the hit then has its name but an empty field
            // and value.
            hits << h;
        }
    }
    return hits;
}

SqlCondition CounterpartyOrdersCondition(int kind, int id, int status, const QVariant& yes, const QVariant& no)
{
    // Indexed by kind - 1, so the order must follow CounterpartyKind: kind 3, a performer, takes
    // columns[2], Заказы.Исполнитель_ID.
    static const char* const columns[] = {"Заказы.Клиент_ID",       "Заказы.Заказчик_ID", "Заказы.Исполнитель_ID",
                                          "Заказы.ИспКонтакт_ID",   "Заказы.Водитель_ID", "Заказы.Диспетчер_ID"};
    if (kind < 1 || kind > 6)
        return {};
    QList<SqlCondition> parts = {
        SqlCondition::equals(QString::fromUtf8(columns[kind - 1]), QStringLiteral("Контрагент"), id)};
    // A status other than 1 and 2 adds no condition and so leaves both active and archived orders
    // in.
    if (status == 1)
        parts << SqlCondition::equals(QStringLiteral("Done"), QStringLiteral("Done"), no);
    else if (status == 2)
        parts << SqlCondition::equals(QStringLiteral("Done"), QStringLiteral("Done"), yes);
    return SqlCondition::allOf(parts);
}

}  // namespace kv
