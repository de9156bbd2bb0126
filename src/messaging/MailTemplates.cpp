/*
 * Keeps the letter templates as rows of the table SMS, told from its other rows by ServicePass
 * equal to kMailTemplateKind. Reading goes through one column list and one row reader, whichever
 * way the template is looked up. Writing is split in two: Save stores the name and the texts,
 * SaveSending the event and the notify flags, and neither touches the other's columns. Each
 * successful change is logged and then posted as a notice on SMS. MailEvents lists the event codes
 * that a template can be bound to and that ForEvent looks for.
 */
#include "messaging/MailTemplates.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// Shared by the queries whose rows go to read(), so a field added there needs its column here.
const QString kColumns = QStringLiteral(
    "select ID, ServiceLogin, ServiceAddress, CLT_MSG, WRK_MSG, FromName, SendEvent, UserNotify, ClientNotify, "
    "WorkerNotify, AutoSend from SMS");

// Maps the current row, so the caller must have tested eof(). Several columns hold something other
// than their names say: ServiceLogin is the template's name, ServiceAddress the subject, CLT_MSG
// the body and WRK_MSG the blank's file name. A flag is on at exactly 1, and any other number is
// off.
MailTemplate read(const Query& q)
{
    MailTemplate t;
    t.ID = q.integer(QStringLiteral("ID"));
    t.Name = q.str(QStringLiteral("ServiceLogin"));
    t.Subject = q.str(QStringLiteral("ServiceAddress"));
    t.Body = q.str(QStringLiteral("CLT_MSG"));
    t.Blank = q.str(QStringLiteral("WRK_MSG"));
    t.FromName = q.str(QStringLiteral("FromName"));
    t.SendEvent = q.str(QStringLiteral("SendEvent"));
    t.UserNotify = q.integer(QStringLiteral("UserNotify")) == 1;
    t.ClientNotify = q.integer(QStringLiteral("ClientNotify")) == 1;
    t.WorkerNotify = q.integer(QStringLiteral("WorkerNotify")) == 1;
    t.AutoSend = q.integer(QStringLiteral("AutoSend")) == 1;
    return t;
}

}  // namespace

// An empty name passes, as a template may have no blank. "offer.docx" passes too, while "..",
// "a/offer.docx" and "C:offer.docx" are refused, so the name cannot lead out of the folder it is
// joined to.
bool PlainBlankName(const QString& name)
{
    if (name.isEmpty())
        return true;
    if (name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    for (const QChar c : name) {
        // Control characters, such as a tab or a line break, are refused as well.
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Pairs of the caption to show and the code kept in SendEvent. The first has an empty code, which
// ForEvent answers with no templates.
QList<QPair<QString, QString>> MailEvents(AppContext& ctx)
{
    QList<QPair<QString, QString>> events = {
        {QStringLiteral("(нет)"), QString()},
        {QStringLiteral("Признак оплаты клиента"), QStringLiteral("CLT_PAY")},
        {QStringLiteral("Признак оплаты исполнителю"), QStringLiteral("WRK_PAY")},
        {QStringLiteral("Признак оплаты диспетчеру"), QStringLiteral("DSP_PAY")},
        {QStringLiteral("Признак оплаты бонуса"), QStringLiteral("BNS_PAY")},
        {QStringLiteral("Признак наличия документов от клиента"), QStringLiteral("CLT_DOC")},
        {QStringLiteral("Признак наличия документов от исполнителя"), QStringLiteral("WRK_DOC")},
    };
    // An order state is coded by its ID, as in "STATUS_7", so renaming the state does not break
    // the binding. When order states are switched off the database is not asked at all.
    if (ctx.options().system.UseOrderState) {
        ctx.CheckConnection();
        Query q(ctx.db(), QStringLiteral("select ID, Состояние from Состояния where Активно=:A order by Состояние"));
        q.bind(QStringLiteral("A"), ctx.dialect().GetBool(true)).open();
        for (; !q.eof(); q.next())
            events.append({QStringLiteral("Статус заказа — ") + q.str(QStringLiteral("Состояние")),
                           QStringLiteral("STATUS_%1").arg(q.integer(QStringLiteral("ID")))});
    }
    return events;
}

MailTemplateStore::MailTemplateStore(AppContext& ctx) : m_ctx(ctx) {}

QList<MailTemplate> MailTemplateStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), kColumns + QStringLiteral(" where ServicePass=:K order by ServiceLogin"));
    q.bind(QStringLiteral("K"), kMailTemplateKind).open();
    QList<MailTemplate> out;
    for (; !q.eof(); q.next())
        out << read(q);
    return out;
}

std::optional<MailTemplate> MailTemplateStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), kColumns + QStringLiteral(" where ServicePass=:K and ID=:ID"));
    q.bind(QStringLiteral("K"), kMailTemplateKind).bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return std::nullopt;
    return read(q);
}

// The name is compared as given, while Save stores names trimmed, so outer blanks in the argument
// can make the search miss.
std::optional<MailTemplate> MailTemplateStore::LoadByName(const QString& name)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), kColumns + QStringLiteral(" where ServicePass=:K and ServiceLogin=:N"));
    q.bind(QStringLiteral("K"), kMailTemplateKind).bind(QStringLiteral("N"), name).open();
    if (q.eof())
        return std::nullopt;
    return read(q);
}

// Changes its argument: name and blank come back trimmed, and ID holds the new row's number after
// an insert. An empty Refusal means the template was stored.
Refusal MailTemplateStore::Save(MailTemplate& t)
{
    t.Name = t.Name.trimmed();
    t.Blank = t.Blank.trimmed();
    if (t.Name.isEmpty())
        return catalogue::RequiredFields();
    if (!PlainBlankName(t.Blank))
        return {QStringLiteral("Ошибка заполнения"),
                QStringLiteral("Бланк указывается <b>именем файла</b> из папки бланков, без папок.")};
    m_ctx.CheckConnection();
    // There is no ServicePass condition, so a name taken by a row of another kind is refused too.
    // The template's own row is left out by its ID; a new one has ID 0.
    Query d(m_ctx.db(), QStringLiteral("select ID from SMS where ServiceLogin=:N and ID<>:ID"));
    d.bind(QStringLiteral("N"), t.Name).bind(QStringLiteral("ID"), t.ID).open();
    if (!d.eof())
        return catalogue::Duplicate(t.ID == 0, QStringLiteral("Шаблон с данным наименованием <b>уже существует</b> в системе."));
    // A template deleted elsewhere while it was being changed is stored
    // again as a new one: what was typed is not lost to an update of nothing.
    if (t.ID != 0) {
        Query gone(m_ctx.db(), QStringLiteral("select ID from SMS where ID=:ID and ServicePass=:K"));
        gone.bind(QStringLiteral("ID"), t.ID).bind(QStringLiteral("K"), kMailTemplateKind).open();
        if (gone.eof())
            t.ID = 0;
    }
    return catalogue::StoreText([&]() -> Refusal {
        Query q(m_ctx.db());
        // Neither statement names the sending columns. An update thus keeps what SaveSending
        // stored, and an insert leaves them to the table's defaults.
        if (t.ID == 0) {
            q.add(QStringLiteral("insert into SMS (ServiceLogin, ServicePass, ServiceAddress, CLT_MSG, WRK_MSG)"));
            q.add(QStringLiteral("values (:ServiceLogin, :ServicePass, :ServiceAddress, :CLT_MSG, :WRK_MSG)"));
            q.bind(QStringLiteral("ServicePass"), kMailTemplateKind);
        } else {
            q.add(QStringLiteral("update SMS set ServiceLogin=:ServiceLogin, ServiceAddress=:ServiceAddress,"));
            q.add(QStringLiteral("CLT_MSG=:CLT_MSG, WRK_MSG=:WRK_MSG where ID=:ID and ServicePass=:ServicePass"));
            q.bind(QStringLiteral("ServicePass"), kMailTemplateKind).bind(QStringLiteral("ID"), t.ID);
        }
        q.bind(QStringLiteral("ServiceLogin"), t.Name);
        q.bind(QStringLiteral("ServiceAddress"), t.Subject);
        q.bind(QStringLiteral("CLT_MSG"), t.Body);
        q.bind(QStringLiteral("WRK_MSG"), t.Blank);
        q.exec();
        // Must be taken before t.ID gets the new number, since the log text and the kind of notice
        // below both depend on it.
        const bool created = t.ID == 0;
        if (created)
            t.ID = int(q.lastInsertId());
        m_ctx.SaveToLog((created ? QStringLiteral("Создание шаблона письма ") : QStringLiteral("Редактирование шаблона письма "))
                        + t.Name);
        m_ctx.notices().post({QStringLiteral("SMS"), t.ID, created ? Change::Kind::Created : Change::Kind::Changed});
        return {};
    });
}

// A template that is already gone counts as deleted: the answer is an empty Refusal, with no log
// entry and no notice. Load also checks the connection for the delete that follows and supplies
// the name for the log.
Refusal MailTemplateStore::Delete(int id)
{
    const auto t = Load(id);
    if (!t)
        return {};
    // Templates for which IsDebt() holds are kept. The name is escaped because the message is
    // HTML.
    if (t->IsDebt())
        return catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> шаблон письма <b>«") + t->Name.toHtmlEscaped()
                                        + QStringLiteral("»</b>, так как он относится к служебным константам."));
    Query q(m_ctx.db(), QStringLiteral("delete from SMS where ID=:ID and ServicePass=:K"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("K"), kMailTemplateKind).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление шаблона письма ") + t->Name);
    m_ctx.notices().post({QStringLiteral("SMS"), id, Change::Kind::Deleted});
    return {};
}

// Of the template given, the ID, the sending fields and, for the log, the name are used; changed
// texts in it are not stored here.
Refusal MailTemplateStore::SaveSending(const MailTemplate& t)
{
    m_ctx.CheckConnection();
    // A template deleted on another workstation meanwhile binds no event:
    // the update would change nothing and the settings would be lost unsaid.
    if (const Refusal gone = catalogue::Gone(m_ctx.db(), QStringLiteral("SMS"), t.ID,
                                             QStringLiteral("Шаблон письма <b>удален</b> другим пользователем.")))
        return gone;
    Query q(m_ctx.db());
    q.add(QStringLiteral("update SMS set SendEvent=:SendEvent, UserNotify=:UserNotify,"));
    q.add(QStringLiteral("ClientNotify=:ClientNotify, WorkerNotify=:WorkerNotify,"));
    q.add(QStringLiteral("AutoSend=:AutoSend where ID=:ID and ServicePass=:K"));
    q.bind(QStringLiteral("SendEvent"), t.SendEvent);
    // The flags are written as 1 and 0 because read() and the query of ForEvent compare with 1.
    q.bind(QStringLiteral("UserNotify"), t.UserNotify ? 1 : 0);
    q.bind(QStringLiteral("ClientNotify"), t.ClientNotify ? 1 : 0);
    q.bind(QStringLiteral("WorkerNotify"), t.WorkerNotify ? 1 : 0);
    q.bind(QStringLiteral("AutoSend"), t.AutoSend ? 1 : 0);
    q.bind(QStringLiteral("ID"), t.ID).bind(QStringLiteral("K"), kMailTemplateKind);
    q.exec();
    m_ctx.SaveToLog(QStringLiteral("Изменение настроек отправки писем по шаблону ") + t.Name);
    m_ctx.notices().post({QStringLiteral("SMS"), t.ID, Change::Kind::Changed});
    return {};
}

// Without the test for an empty event, templates stored with the empty code of "(нет)" could be
// found as if bound to something.
QList<MailTemplate> MailTemplateStore::ForEvent(const QString& event)
{
    if (event.isEmpty())
        return {};
    m_ctx.CheckConnection();
    // A template with no one to notify is left out. AutoSend is not part of the condition, so
    // templates with it off come back too and the caller has to look at the flag.
    Query q(m_ctx.db(), kColumns + QStringLiteral(" where ServicePass=:K and SendEvent=:E "
                                                  "and (UserNotify=1 or ClientNotify=1 or WorkerNotify=1) order by ID"));
    q.bind(QStringLiteral("K"), kMailTemplateKind).bind(QStringLiteral("E"), event).open();
    QList<MailTemplate> out;
    for (; !q.eof(); q.next())
        out << read(q);
    return out;
}

}  // namespace kv
