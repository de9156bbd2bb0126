/*
 * Finds clients with their active contact persons by a keyword and a category, and prepares the
 * found rows for display. SearchClients joins the keyword terms with "or", adds the category with
 * "and", and blanks the phones the user may not see. MarkFirst and SearchPhoneHint work on plain
 * values without the database; the hint relies on that blanking and does not look at Hidden
 * itself.
 */
#include "clients/ClientSearch.h"

#include "clients/Clients.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "shell/AppContext.h"
#include "shell/HiddenContacts.h"

namespace kv {

QList<ClientSearchRow> SearchClients(AppContext& ctx, const ClientSearchRequest& request)
{
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    const QString& kw = request.keyword;
    const bool anyField = request.client || request.contact || request.phone || request.address || request.inn;
    // With no field ticked the search falls back to the client's names; ticking only the address,
    // say, turns the name search off.
    const bool byClient = request.client || !anyField;
    auto like = [&kw](const char* column) {
        return SqlCondition::containsText(QString::fromUtf8(column), QStringLiteral("К"), kw);
    };
    QList<SqlCondition> terms;
    // An empty keyword adds no field terms at all.
    if (!kw.isEmpty()) {
        if (byClient)
            terms << like("Организация") << like("ПолноеНаим");
        if (request.contact)
            terms << like("ФИО");
        // Phones hidden from the user are not searched either.
        if (request.phone)
            terms << VisibleClientContacts(ctx.session(), SqlCondition::anyOf({like("КлтТел"), like("Телефон")}),
                                           QStringLiteral("Manager_ID"));
        if (request.inn)
            terms << like("ИННКПП");
        if (request.address)
            terms << like("Адрес");
    }
    QList<SqlCondition> where = {SqlCondition::anyOf(terms)};
    if (!request.category.isEmpty())
        where << SqlCondition::text(QStringLiteral("Группа_ID in (select ID from Группы where Наименование="))
                     .addValue(QStringLiteral("Категория"), request.category)
                     .add(QStringLiteral(")"));
    // render() below adds its parameters to this same map, so binding comes after the last piece
    // of SQL.
    QVariantMap values{{QStringLiteral("Да"), db.dialect().GetBool(true)}};
    db::Query q(db);
    q.add(QStringLiteral("select Клиенты.ID as C_ID, Заказчики.ID as O_ID, Организация, ФИО, Адрес, КлтТел, Телефон, "
                         "Manager_ID"));
    q.add(QStringLiteral("from Клиенты, Заказчики where Клиенты.ID=Заказчики.Клиент_ID"));
    q.add(QStringLiteral("and Клиенты.Активно=:Да and Заказчики.Активно=:Да ") + ctx.session().UserCond);
    const SqlCondition conditions = SqlCondition::allOf(where);
    // The brackets keep an "or" among the terms from bypassing the join, the active marks and
    // UserCond. Without conditions the clause is left out, as "and ()" is not valid SQL.
    if (!conditions.isEmpty())
        q.add(QStringLiteral("and (") + conditions.render(values) + u')');
    q.add(QStringLiteral("order by Организация, ФИО"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());

    ClientStore clients(ctx);
    QList<ClientSearchRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        ClientSearchRow r;
        r.ClientID = q.integer(QStringLiteral("C_ID"));
        r.ContactID = q.integer(QStringLiteral("O_ID"));
        r.Client = q.str(QStringLiteral("Организация"));
        r.Contact = q.str(QStringLiteral("ФИО"));
        r.Address = q.str(QStringLiteral("Адрес"));
        // Visibility is decided per row from the client's manager; a hidden row still appears,
        // with both phones left empty.
        r.Hidden = !clients.ContactsVisible(q.integer(QStringLiteral("Manager_ID")));
        if (!r.Hidden) {
            r.Phone = q.str(QStringLiteral("Телефон"));
            r.ClientPhone = q.str(QStringLiteral("КлтТел"));
        }
        rows.append(r);
    }
    return rows;
}

// Returns HTML with the first match in red, ignoring case but keeping the text's own letters.
// "Roma & Co" with "co" matches at 7 and gives "Roma &amp; " followed by the red "Co".
QString MarkFirst(const QString& text, const QString& keyword)
{
    const qsizetype at = keyword.isEmpty() ? -1 : text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text.toHtmlEscaped();
    // The text is cut first and each piece escaped after: escaping earlier would shift the
    // positions and let a keyword such as "amp" match inside an entity.
    return text.left(at).toHtmlEscaped() + QStringLiteral("<font color=\"#FF0000\">")
           + text.mid(at, keyword.size()).toHtmlEscaped() + QStringLiteral("</font>")
           + text.mid(at + keyword.size()).toHtmlEscaped();
}

QString SearchPhoneHint(const ClientSearchRow& row)
{
    QString hint;
    if (!row.ClientPhone.isEmpty())
        hint += QStringLiteral("Тел. клиента:\n") + row.ClientPhone + u'\n';
    // The client's part already ends its line, so this second break leaves an empty line between
    // the two parts; with one phone only, it is not added.
    if (!row.ClientPhone.isEmpty() && !row.Phone.isEmpty())
        hint += u'\n';
    if (!row.Phone.isEmpty())
        hint += QStringLiteral("Тел. представителя:\n") + row.Phone;
    return hint;
}

}  // namespace kv
