/*
 * Looks up one e-mail address with one of four queries, chosen by the side (client or performer)
 * and by firm or contact person. The four queries name their result columns alike, ID, Имя and
 * Адрес, so a single tail binds, opens and reads whichever was built. The first row in ID order
 * wins when several match.
 */
#include "messaging/CounterpartAddress.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

CounterpartAddress FindCounterpartAddress(AppContext& ctx, bool client, bool contact, const QString& firmName,
                                          const QString& person)
{
    CounterpartAddress out;
    // Blank names end the search before the connection is checked, with found still false.
    if (firmName.trimmed().isEmpty() || (contact && person.trimmed().isEmpty()))
        return out;
    ctx.CheckConnection();
    Query q(ctx.db());
    if (client && !contact) {
        q.add(QStringLiteral("select ID, ПолноеНаим as Имя, EMAIL as Адрес from Клиенты"));
        // UserCond follows the condition directly, so it must be empty or begin with its own
        // "and".
        q.add(QStringLiteral("where Организация=:Кто and Активно=:Да ") + ctx.session().UserCond);
        q.add(QStringLiteral("order by ID"));
    } else if (client) {
        q.add(QStringLiteral("select Клиенты.ID as ID, ФИО as Имя, ContactMail as Адрес from Клиенты, Заказчики"));
        q.add(QStringLiteral("where Организация=:Кто and ФИО=:Лицо and Клиент_ID=Клиенты.ID"));
        q.add(QStringLiteral("and Клиенты.Активно=:Да and Заказчики.Активно=:Да"));
        // The subselect gives UserCond the table Клиенты alone, as in the query above, so its
        // column names cannot clash with those of Заказчики.
        q.add(QStringLiteral("and Клиент_ID in (select ID from Клиенты where Активно=:Да ") + ctx.session().UserCond
              + QStringLiteral(")"));
        q.add(QStringLiteral("order by Заказчики.ID"));
    } else if (!contact) {
        q.add(QStringLiteral("select ID, ИспПолнНаим as Имя, ИспEMAIL as Адрес from Исполнители"));
        q.add(QStringLiteral("where Исполнитель=:Кто and Активно=:Да order by ID"));
    } else {
        q.add(QStringLiteral("select Исполнители.ID as ID, ФИО as Имя, ContactMail as Адрес from Исполнители, ИспКонтакты"));
        q.add(QStringLiteral("where Исполнитель=:Кто and ФИО=:Лицо and Исп_ID=Исполнители.ID"));
        q.add(QStringLiteral("and Исполнители.Активно=:Да and ИспКонтакты.Активно=:Да order by ИспКонтакты.ID"));
    }
    q.bind(QStringLiteral("Кто"), firmName.trimmed()).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    // The name is bound just for the contact queries, since the other two have no :Лицо.
    if (contact)
        q.bind(QStringLiteral("Лицо"), person.trimmed());
    q.open();
    if (q.eof())
        return out;
    // Means that the row exists; the address may still be empty and needs its own test. The ID is
    // the firm's for a contact too.
    out.found = true;
    (client ? out.clientId : out.workerId) = q.integer(QStringLiteral("ID"));
    out.name = q.str(QStringLiteral("Имя")).trimmed();
    out.address = q.str(QStringLiteral("Адрес")).trimmed();
    return out;
}

}  // namespace kv
