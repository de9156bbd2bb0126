/*
 * Keeps SMS templates as rows of the SMS table, told apart by a fixed marker in ServiceAddress,
 * with the name in ServiceLogin and the two texts in CLT_MSG and WRK_MSG. List gives names and
 * IDs, and Load fetches the full template for one of them. Save either inserts or updates, with ID
 * 0 meaning not yet stored. Inserts, updates and removals post a change notice for the SMS table,
 * so other parts of the program can follow them.
 */
#include "messaging/SmsTemplates.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"

namespace kv {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Stored in the rows themselves: with another value, the templates already saved would no longer
// be found by List and LoadByName.
const QString kMarker = QStringLiteral("SMS-TEMPLATE");

}  // namespace

SmsTemplate SmsTemplates::Default()
{
    // ID 0 marks it as not stored; insert() gives it a real one.
    return {0, U("Инфо по заказу"),
            U("Заказ $ЗАКАЗ$: а/м $МАРКА$ $ГОСНОМЕР$, водитель $ВОДИТЕЛЬ$ - $ТЕЛЕФОН$, к оплате $СУММА$ р."),
            U("Заказ $ЗАКАЗ$: $ДАТА$ $ВРЕМЯ$, $ЗАГРУЗКА$ -> $РАЗГРУЗКА$. $ЗАКАЗЧИК$ $ТЕЛЕФОН$.")};
}

QList<SmsTemplate> SmsTemplates::List() const
{
    auto read = [this] {
        QList<SmsTemplate> list;
        db::Query q(m_ctx.db(), QStringLiteral("select ID, ServiceLogin from SMS where ServiceAddress=:ServiceAddress "
                                               "order by ServiceLogin"));
        q.bind(QStringLiteral("ServiceAddress"), kMarker).open();
        for (; !q.eof(); q.next())
            list.append({q.value(QStringLiteral("ID")).toLongLong(), q.str(QStringLiteral("ServiceLogin")), {}, {}});
        return list;
    };
    QList<SmsTemplate> list = read();
    // With no template left, the default one is stored and the list read again, so the caller gets
    // a row with a real ID. This also means that removing the last template brings the default
    // back at the next call.
    if (list.isEmpty()) {
        SmsTemplate t = Default();
        insert(t);
        list = read();
    }
    return list;
}

std::optional<SmsTemplate> SmsTemplates::Load(qint64 id) const
{
    db::Query q(m_ctx.db(), QStringLiteral("select * from SMS where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    return SmsTemplate{id, q.str(QStringLiteral("ServiceLogin")), q.str(QStringLiteral("CLT_MSG")),
                       q.str(QStringLiteral("WRK_MSG"))};
}

std::optional<SmsTemplate> SmsTemplates::LoadByName(const QString& name) const
{
    // If several templates share the name, the order by ID makes the oldest ID win each time.
    db::Query q(m_ctx.db(), QStringLiteral("select ID from SMS where ServiceLogin=:ServiceLogin and "
                                           "ServiceAddress=:ServiceAddress order by ID"));
    q.bind(QStringLiteral("ServiceLogin"), name).bind(QStringLiteral("ServiceAddress"), kMarker).open();
    if (q.isEmpty())
        return std::nullopt;
    return Load(q.value(QStringLiteral("ID")).toLongLong());
}

void SmsTemplates::insert(SmsTemplate& t) const
{
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("insert into SMS (ServiceLogin, ServiceAddress, CLT_MSG, WRK_MSG)"));
    q.add(QStringLiteral("values (:ServiceLogin, :ServiceAddress, :CLT_MSG, :WRK_MSG)"));
    q.bind(QStringLiteral("ServiceLogin"), t.name)
        .bind(QStringLiteral("ServiceAddress"), kMarker)
        .bind(QStringLiteral("CLT_MSG"), t.clientText)
        .bind(QStringLiteral("WRK_MSG"), t.driverText);
    q.exec();
    // The new ID is written back into the caller's template, so a second Save updates this row and
    // does not add another. The notice needs the ID as well and so comes after.
    t.id = q.lastInsertId();
    m_ctx.notices().post({QStringLiteral("SMS"), int(t.id), Change::Kind::Created});
}

SmsTemplates::SaveError SmsTemplates::Save(SmsTemplate& t) const
{
    // The name is trimmed in the caller's object, before the checks, so " Инфо " and "Инфо" count
    // as the same name and one of only spaces is refused.
    t.name = t.name.trimmed();
    if (t.name.isEmpty())
        return SaveError::EmptyName;
    m_ctx.CheckConnection();
    // The template's own row is excluded, so saving without a change of name is not reported as
    // taken. For a new template the ID is 0.
    db::Query check(m_ctx.db(), QStringLiteral("select ID from SMS where ServiceLogin=:ServiceLogin and ID<>:ID"));
    check.bind(QStringLiteral("ServiceLogin"), t.name).bind(QStringLiteral("ID"), t.id).open();
    if (!check.isEmpty())
        return SaveError::NameTaken;
    // A template deleted elsewhere while it was being changed is stored
    // again as a new one: what was typed is not lost to an update of nothing.
    if (t.id != 0) {
        db::Query gone(m_ctx.db(), QStringLiteral("select ID from SMS where ID=:ID and ServiceAddress=:ServiceAddress"));
        gone.bind(QStringLiteral("ID"), t.id).bind(QStringLiteral("ServiceAddress"), kMarker).open();
        if (gone.isEmpty())
            t.id = 0;
    }
    if (t.id == 0) {
        // The Created notice is posted inside insert(), so only the log entry is added here; the
        // update branch below has to post its own.
        insert(t);
        m_ctx.SaveToLog(U("Создание SMS-шаблона ") + t.name);
        return SaveError::None;
    }
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("update SMS set ServiceLogin=:ServiceLogin, CLT_MSG=:CLT_MSG, WRK_MSG=:WRK_MSG"));
    q.add(QStringLiteral("where ID=:ID"));
    q.bind(QStringLiteral("ServiceLogin"), t.name)
        .bind(QStringLiteral("CLT_MSG"), t.clientText)
        .bind(QStringLiteral("WRK_MSG"), t.driverText)
        .bind(QStringLiteral("ID"), t.id);
    q.exec();
    m_ctx.SaveToLog(U("Редактирование SMS-шаблона ") + t.name);
    m_ctx.notices().post({QStringLiteral("SMS"), int(t.id), Change::Kind::Changed});
    return SaveError::None;
}

void SmsTemplates::Remove(qint64 id) const
{
    // Loaded first because the log entry needs the name, which is gone after the delete. An
    // unknown ID ends here with no log entry and no notice.
    const std::optional<SmsTemplate> t = Load(id);
    if (!t)
        return;
    db::Query q(m_ctx.db(), QStringLiteral("delete from SMS where ID=:ID and ServiceAddress=:ServiceAddress"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("ServiceAddress"), kMarker).exec();
    m_ctx.SaveToLog(U("Удаление SMS-шаблона ") + t->name);
    m_ctx.notices().post({QStringLiteral("SMS"), int(id), Change::Kind::Deleted});
}

}  // namespace kv
