/*
 * Builds the recipient lists of a mass SMS by assembling SQL from the chosen filters and sending
 * the rows through one shared step that normalizes and deduplicates the numbers. A condition's
 * text and its bound values are added to the same query, and all of them must be in place before
 * it is opened. The set of numbers already seen lives for one call, so a number may still appear
 * in two different lists. Row order matters too: the first row with a given number decides the
 * name shown beside it.
 */
#include "messaging/SmsMailing.h"

#include "messaging/SmsGateway.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QSet>

#include <functional>

namespace kv {

using db::Query;

namespace mailing {

// "in (:P0, :P1, …)" with the IDs bound.
QString idList(Query& q, const QString& prefix, const QList<qlonglong>& ids)
{
    return u'(' + q.bindList(prefix, ids) + u')';
}

// "and (<term 1> and <term 2> …)" with every tag, or "and <term of all>"
// with any; term(list) reads "… Метка_ID in <list> …". Each tag's ID is bound.
QString tagClause(Query& q, const QString& prefix, const SmsTagFilter& tags,
                  const std::function<QString(const QString&)>& term)
{
    // Without tags the clause is empty text, which can be appended to any query without changing
    // it.
    if (tags.ids.isEmpty())
        return {};
    // One list of all the IDs is enough for "any": a record matches if at least one of its tags is
    // in the list.
    if (!tags.every)
        return QStringLiteral("and ") + term(idList(q, prefix, tags.ids));
    QStringList terms;
    // Each tag gets a condition of its own, since a single "in" list cannot demand all of them.
    // The index and "_" in the prefix keep the parameter names apart: with prefix "ИМ" and tags 5
    // and 9, the first binds under "ИМ0_" and the second under "ИМ1_".
    for (int i = 0; i < tags.ids.size(); ++i)
        terms << term(idList(q, prefix + QString::number(i) + u'_', {tags.ids[i]}));
    return QStringLiteral("and (") + terms.join(QStringLiteral(" and ")) + QStringLiteral(")");
}

// Adds the recipient when its number is a mobile one not yet listed.
void add(QList<SmsRecipient>& list, QSet<QString>& seen, const QString& firm, const QString& person, const QString& phone)
{
    // Comparison is made on the normalized number, so two spellings of one phone count as the same
    // recipient. An empty result means the phone cannot be used, and the row is dropped silently.
    const QString number = NormalizeSMSPhone(phone);
    if (number.isEmpty() || seen.contains(number))
        return;
    seen.insert(number);
    list.append({firm, person, number});
}

}  // namespace mailing

using namespace mailing;

QStringList SmsMailingLists::names(const QString& sql) const
{
    Query q(m_ctx.db(), sql);
    // The value of "true" comes from the database dialect, so the SQL names a parameter instead of
    // a literal.
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.str(QStringLiteral("Наименование"));
    return out;
}

QStringList SmsMailingLists::Groups() const
{
    return names(QStringLiteral("select Наименование from Группы order by Наименование"));
}

QStringList SmsMailingLists::Categories() const
{
    return names(QStringLiteral("select Наименование from Категории order by Наименование"));
}

QStringList SmsMailingLists::VehicleTypes() const
{
    return names(QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"));
}

QList<SmsRecipient> SmsMailingLists::Clients(const QString& group) const
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select distinct КлтТел, Организация from Клиенты where КлтТел is not null and Активно=:Да"));
    if (!group.isEmpty()) {
        q.add(QStringLiteral("and Группа_ID in (select ID from Группы where Наименование=:Группа)"));
        q.bind(QStringLiteral("Группа"), group);
    }
    // The user's condition is raw SQL text appended to an existing "where", so it has to follow
    // the conditions above and come before "order by".
    q.add(m_ctx.session().UserCond);
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    QList<SmsRecipient> list;
    QSet<QString> seen;
    // "distinct" compares phone and firm together, so two firms with one phone give two rows. The
    // second is refused by add(), which leaves the firm that sorts first.
    for (q.open(); !q.eof(); q.next())
        add(list, seen, q.str(QStringLiteral("Организация")), {}, q.str(QStringLiteral("КлтТел")));
    return list;
}

QList<SmsRecipient> SmsMailingLists::Contacts(const QString& group) const
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select distinct ФИО, Телефон, Организация from Заказчики, Клиенты"));
    q.add(QStringLiteral("where Заказчики.Активно=:Да and Телефон is not null"));
    // This subquery stays open until the closing bracket added after the user's condition. Group
    // and user scope are placed inside it so that their columns are looked up in Клиенты first, as
    // they are in Clients().
    q.add(QStringLiteral("and Клиент_ID in (select ID from Клиенты where Активно=:Да"));
    if (!group.isEmpty()) {
        q.add(QStringLiteral("and Группа_ID in (select ID from Группы where Наименование=:Группа)"));
        q.bind(QStringLiteral("Группа"), group);
    }
    q.add(m_ctx.session().UserCond + QStringLiteral(")"));
    // The two tables are listed without a join, so this equality is what pairs a contact person
    // with their own client; without it each person would be repeated for every firm.
    q.add(QStringLiteral("and Клиенты.ID=Клиент_ID order by Организация, ФИО"));
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    QList<SmsRecipient> list;
    QSet<QString> seen;
    for (q.open(); !q.eof(); q.next())
        add(list, seen, q.str(QStringLiteral("Организация")), q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Телефон")));
    return list;
}

QList<SmsRecipient> SmsMailingLists::Workers(const QString& category, const QList<qlonglong>& performers,
                                             const SmsTagFilter& workerTags) const
{
    // All contact persons are read once and grouped by performer ID, which spares a query per
    // performer in the loop below. Within a group they keep the order by ФИО.
    QHash<qlonglong, QList<std::pair<QString, QString>>> contacts;
    Query c(m_ctx.db());
    c.add(QStringLiteral("select Исп_ID, ФИО, Телефон from ИспКонтакты where Телефон<>''"));
    c.add(QStringLiteral("and Активно=:Да order by Исп_ID, ФИО"));
    c.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    for (c.open(); !c.eof(); c.next())
        contacts[c.int64(QStringLiteral("Исп_ID"))].append({c.str(QStringLiteral("ФИО")), c.str(QStringLiteral("Телефон"))});
    Query q(m_ctx.db());
    // Contact persons are reached through the performer's row, so a performer whose ИспТел is null
    // brings none of them into the list. An empty but non-null ИспТел passes here and is dropped
    // by add().
    q.add(QStringLiteral("select ID, ИспТел, Исполнитель from Исполнители where ИспТел is not null"));
    if (!performers.isEmpty())
        q.add(QStringLiteral("and ID in ") + idList(q, QStringLiteral("P"), performers));
    if (!category.isEmpty()) {
        q.add(QStringLiteral("and Категория_ID in (select ID from Категории where Наименование=:Категория)"));
        q.bind(QStringLiteral("Категория"), category);
    }
    // Rows of Отметки with Контр=1 are matched against performer IDs; Drivers() uses Контр=2 for
    // vehicle IDs. Контр must stay in the condition, since Контр_ID alone does not tell the two
    // apart.
    q.add(tagClause(q, QStringLiteral("ИМ"), workerTags, [](const QString& in) {
        return QStringLiteral("Исполнители.ID in (select Контр_ID from Отметки where Контр=1 and Метка_ID in %1)").arg(in);
    }));
    q.add(QStringLiteral("order by Исполнитель"));
    QList<SmsRecipient> list;
    QSet<QString> seen;
    for (q.open(); !q.eof(); q.next()) {
        const QString name = q.str(QStringLiteral("Исполнитель"));
        // The performer's own number goes in first, so a contact person with the same number is
        // not listed again and the line carries the firm's name alone.
        add(list, seen, name, {}, q.str(QStringLiteral("ИспТел")));
        for (const auto& [person, phone] : contacts.value(q.int64(QStringLiteral("ID"))))
            add(list, seen, name, person, phone);
    }
    return list;
}

QList<SmsRecipient> SmsMailingLists::Drivers(const QString& category, const QString& vehicleType,
                                             const QList<qlonglong>& performers, const SmsTagFilter& workerTags,
                                             const SmsTagFilter& autoTags) const
{
    // Each optional filter here works through Авто_ID. As soon as one is set, a driver whose
    // Авто_ID is null no longer qualifies, because a null never satisfies "in".
    Query q(m_ctx.db());
    q.add(QStringLiteral("select distinct Водитель, Телефон from Водители where Активно=:Да"));
    if (!category.isEmpty()) {
        q.add(QStringLiteral("and Авто_ID in (select ID from Авто where Исполнитель_ID in (select ID from Исполнители"));
        q.add(QStringLiteral("where Категория_ID in (select ID from Категории where Наименование=:Категория)))"));
        q.bind(QStringLiteral("Категория"), category);
    }
    if (!vehicleType.isEmpty()) {
        q.add(QStringLiteral("and Авто_ID in (select ID from Авто where ТипТС_ID in"));
        q.add(QStringLiteral("(select ID from ТС where Наименование=:Тип and Активно=:Да))"));
        q.bind(QStringLiteral("Тип"), vehicleType);
    }
    q.add(tagClause(q, QStringLiteral("ИМ"), workerTags, [](const QString& in) {
        return QStringLiteral("Авто_ID in (select ID from Авто where Исполнитель_ID in "
                              "(select Контр_ID from Отметки where Контр=1 and Метка_ID in %1))").arg(in);
    }));
    q.add(tagClause(q, QStringLiteral("ТМ"), autoTags, [](const QString& in) {
        return QStringLiteral("Авто_ID in (select Контр_ID from Отметки where Контр=2 and Метка_ID in %1)").arg(in);
    }));
    if (!performers.isEmpty())
        q.add(QStringLiteral("and Авто_ID in (select ID from Авто where Исполнитель_ID in ")
              + idList(q, QStringLiteral("P"), performers) + QStringLiteral(")"));
    q.add(QStringLiteral("order by Водитель"));
    // One binding by name covers both places where :Да may stand: the driver's own condition and
    // the vehicle type's.
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    QList<SmsRecipient> list;
    QSet<QString> seen;
    for (q.open(); !q.eof(); q.next())
        add(list, seen, q.str(QStringLiteral("Водитель")).trimmed(), {}, q.str(QStringLiteral("Телефон")));
    return list;
}

QString SmsMailingResultLine(const SmsRecipient& r, const QString& answer)
{
    // The fields are separated by tabs. Trimming the answer removes a line break at its end, which
    // would otherwise split the recipient's entry in two.
    return r.text() + u'\t' + r.phone + u'\t' + answer.trimmed();
}

}  // namespace kv
