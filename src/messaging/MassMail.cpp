/*
 * Collects the recipients of a mass mailing, prepares each one's text and blank, sends the lot and
 * sums up the result. The lists of clients, performers and CRM contacts are read from the database
 * and pass row by row through MassMailAdmission, which cleans the addresses and drops empty and
 * repeated ones. MassMailRun then builds a single draft whose bodies and files are looked up by
 * the recipient's index, and leaves the sending to Mailer. The MailRun it returns is what
 * MassMailSummary turns into the closing message.
 */
#include "messaging/MassMail.h"

#include "messaging/MailTemplates.h"
#include "messaging/TemplateFilling.h"
#include "platform/db/Query.h"
#include "platform/db/SqlCondition.h"
#include "shell/AppContext.h"
#include "shell/HtmlText.h"

#include "platform/net/Waiting.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace kv {

using db::Query;

// Name and contact are stored text, so they are escaped before they join the markup; Text gives
// the same line unescaped for plain use.
QString MassMailRow::Html() const
{
    QString html = QStringLiteral("<b>") + Name.toHtmlEscaped() + QStringLiteral("</b>");
    if (!Contact.isEmpty())
        html += QStringLiteral(" — ") + Contact.toHtmlEscaped();
    return html;
}

QString MassMailRow::Text() const
{
    return Contact.isEmpty() ? Name : Name + QStringLiteral(" — ") + Contact;
}

// Reduces stored text to bare addresses joined by ";". Line breaks separate addresses too, and of
// a part with angle brackets only the inside is kept: "Отдел <a>, b" becomes "a;b".
QString CleanMailAddress(const QString& stored)
{
    QStringList out;
    for (QString part : stored.split(QRegularExpression(QStringLiteral("[,;\\r\\n]")))) {
        const int open = part.indexOf(u'<');
        if (open >= 0) {
            // Without a closing bracket the length passed is -1, which makes mid take everything
            // after the opening one.
            const int close = part.indexOf(u'>', open);
            part = part.mid(open + 1, close > open ? close - open - 1 : -1);
        }
        part = part.trimmed();
        if (!part.isEmpty())
            out << part;
    }
    return out.join(u';');
}

// Compares the cleaned address text as a whole. A row repeating the last admitted address is
// dropped in either mode; a repeat further away is dropped only in unique mode. The addresses a,
// a, b, a give a, b, a normally and a, b when unique.
void MassMailAdmission::add(QList<MassMailRow>& rows, MassMailRow row)
{
    row.EMail = CleanMailAddress(row.EMail);
    if (row.EMail.isEmpty() || row.EMail == m_last)
        return;
    // The unique check ignores letter case, while the comparison with the last address does not.
    const QString key = row.EMail.toLower();
    if (m_unique && m_seen.contains(key))
        return;
    m_last = row.EMail;
    m_seen.insert(key);
    rows << row;
}

MassMailLists::MassMailLists(AppContext& ctx) : m_ctx(ctx) {}

namespace {

// Pass active as true exactly when the SQL contains :Да, since the parameter is bound only then.
QStringList names(AppContext& ctx, const QString& sql, bool active = false)
{
    Query q(ctx.db(), sql);
    if (active)
        q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.str(QStringLiteral("Наименование"));
    return out;
}

QList<qlonglong> longs(const QList<int>& ids)
{
    QList<qlonglong> out;
    for (const int id : ids)
        out << id;
    return out;
}

// The owners' contacts with an address: owner ID -> (name, address) in name order.
QHash<int, QList<QPair<QString, QString>>> contacts(AppContext& ctx, const QString& table, const QString& owner)
{
    // One query fetches the contacts of all owners, which saves a query per client or performer.
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // callers here pass fixed names.
    Query q(ctx.db(), QStringLiteral("select %2 as Owner, ФИО, ContactMail from %1 where ContactMail<>'' and Активно=:Да "
                                     "order by %2, ФИО")
                          .arg(table, owner));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    QHash<int, QList<QPair<QString, QString>>> out;
    for (; !q.eof(); q.next())
        out[q.integer(QStringLiteral("Owner"))].append({q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("ContactMail"))});
    return out;
}

}  // namespace

QStringList MassMailLists::Groups()
{
    m_ctx.CheckConnection();
    return names(m_ctx, QStringLiteral("select Наименование from Группы order by Наименование"));
}

QStringList MassMailLists::Categories()
{
    return names(m_ctx, QStringLiteral("select Наименование from Категории order by Наименование"));
}

QStringList MassMailLists::AutoTypes()
{
    return names(m_ctx, QStringLiteral("select Наименование from ТС where Активно=:Да order by Наименование"), true);
}

QStringList MassMailLists::TemplateNames()
{
    QStringList out;
    for (const MailTemplate& t : MailTemplateStore(m_ctx).List())
        out << t.Name;
    return out;
}

// Each client gives a row for its own address, followed by a row for each active contact with an
// address, all under the client's ID. An empty group means no group filter.
QList<MassMailRow> MassMailLists::Clients(const QString& group, bool unique)
{
    m_ctx.CheckConnection();
    const QVariant yes = m_ctx.dialect().GetBool(true);
    const auto people = contacts(m_ctx, QStringLiteral("Заказчики"), QStringLiteral("Клиент_ID"));
    Query q(m_ctx.db());
    // The session's own condition is appended as SQL text, so it has to stay inside the where
    // clause, ahead of the group filter and the ordering.
    q.add(QStringLiteral("select ID, Организация, EMAIL from Клиенты where Активно=:Да ") + m_ctx.session().UserCond);
    if (!group.isEmpty()) {
        q.add(QStringLiteral("and Группа_ID in (select ID from Группы where Наименование=:Группа)"));
        q.bind(QStringLiteral("Группа"), group);
    }
    q.add(QStringLiteral("order by Организация"));
    q.bind(QStringLiteral("Да"), yes).open();
    QList<MassMailRow> rows;
    // One admission serves the whole list, so an address shared by two clients is noticed as well.
    MassMailAdmission admit(unique);
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        const QString name = q.str(QStringLiteral("Организация"));
        admit.add(rows, {id, name, {}, q.str(QStringLiteral("EMAIL"))});
        for (const auto& [person, mail] : people.value(id))
            admit.add(rows, {id, name, person, mail});
    }
    return rows;
}

// Every filter that is set adds one condition, and a performer must meet them all; empty filters
// add nothing. The rows are then made as for clients: the performer's own address first, then the
// contacts.
QList<MassMailRow> MassMailLists::Workers(const WorkerListFilter& f, bool unique)
{
    m_ctx.CheckConnection();
    const QVariant yes = m_ctx.dialect().GetBool(true);
    const auto people = contacts(m_ctx, QStringLiteral("ИспКонтакты"), QStringLiteral("Исп_ID"));
    // Each condition carries its own values until the whole is rendered. The "yes" value appears
    // in several of them, each time under another parameter name.
    QList<SqlCondition> parts{SqlCondition::equals(QStringLiteral("Исполнители.Активно"), QStringLiteral("Да"), yes)};
    if (!f.Only.isEmpty())
        parts << SqlCondition::in(QStringLiteral("Исполнители.ID"), QStringLiteral("Исп"), longs(f.Only));
    if (!f.Category.isEmpty()) {
        parts << SqlCondition().add(QStringLiteral("Категория_ID in (select ID from Категории where Наименование="))
                     .addValue(QStringLiteral("Категория"), f.Category)
                     .add(QStringLiteral(")"));
    }
    if (!f.AutoType.isEmpty()) {
        // Both the vehicle and its type must be active for the performer to match by type.
        parts << SqlCondition()
                     .add(QStringLiteral("Исполнители.ID in (select Исполнитель_ID from Авто where Активно="))
                     .addValue(QStringLiteral("АвтоДа"), yes)
                     .add(QStringLiteral(" and ТипТС_ID in (select ID from ТС where Активно="))
                     .addValue(QStringLiteral("ТСДа"), yes)
                     .add(QStringLiteral(" and Наименование="))
                     .addValue(QStringLiteral("Тип"), f.AutoType)
                     .add(QStringLiteral("))"));
    }
    // A performer's tags (Контр 1) and its vehicles' tags (Контр 2): any of
    // them, or every one.
    const auto workerTag = [](const QList<int>& ids) {
        return SqlCondition()
            .add(QStringLiteral("Исполнители.ID in (select Контр_ID from Отметки where Контр=1 and "))
            .add(SqlCondition::in(QStringLiteral("Метка_ID"), QStringLiteral("Метка"), longs(ids)))
            .add(QStringLiteral(")"));
    };
    const auto autoTag = [yes](const QList<int>& ids) {
        return SqlCondition()
            .add(QStringLiteral("Исполнители.ID in (select Исполнитель_ID from Авто where Активно="))
            .addValue(QStringLiteral("МеткаДа"), yes)
            .add(QStringLiteral(" and ID in (select Контр_ID from Отметки where Контр=2 and "))
            .add(SqlCondition::in(QStringLiteral("Метка_ID"), QStringLiteral("Метка"), longs(ids)))
            .add(QStringLiteral("))"));
    };
    // "one" builds the condition for a list of tags. With any tag enough, it is called once with
    // the whole list.
    const auto tags = [&parts](const QList<int>& ids, bool every, const auto& one) {
        if (ids.isEmpty())
            return;
        if (!every) {
            parts << one(ids);
            return;
        }
        // An "in" list is met by a single match, so requiring every tag takes one subquery per
        // tag, all joined by "and". For tags 3 and 5 that is one condition for 3 and another for
        // 5. With vehicle tags the two may therefore sit on different vehicles of the same
        // performer.
        QList<SqlCondition> all;
        for (const int id : ids)
            all << one(QList<int>{id});
        parts << SqlCondition::allOf(all);
    };
    tags(f.WorkerTags, f.EveryWorkerTag, workerTag);
    tags(f.AutoTags, f.EveryAutoTag, autoTag);
    BoundSql where = SqlCondition::allOf(parts).render();
    where.text = QStringLiteral("select ID, Исполнитель, ИспEMAIL from Исполнители where ") + where.text
                 + QStringLiteral(" order by Исполнитель");
    Query q(m_ctx.db());
    where.applyTo(q);
    q.open();
    QList<MassMailRow> rows;
    MassMailAdmission admit(unique);
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        const QString name = q.str(QStringLiteral("Исполнитель"));
        admit.add(rows, {id, name, {}, q.str(QStringLiteral("ИспEMAIL"))});
        for (const auto& [person, mail] : people.value(id))
            admit.add(rows, {id, name, person, mail});
    }
    return rows;
}

// A contact marked Личный is listed only for the user it belongs to; the others are listed for
// everyone. There is no unique mode here, but an address repeated in neighbouring rows is still
// dropped.
QList<MassMailRow> MassMailLists::Crm(int contactType)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Контакт, EMAIL from CRM_контакты where ТипКонтакта=:Тип"));
    q.add(QStringLiteral("and (Личный=:Нет or (Личный=:Да and User_ID=:User)) order by Контакт"));
    q.bind(QStringLiteral("Тип"), contactType).bind(QStringLiteral("Нет"), m_ctx.dialect().GetBool(false));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("User"), m_ctx.session().UserID);
    q.open();
    QList<MassMailRow> rows;
    MassMailAdmission admit(false);
    for (; !q.eof(); q.next())
        admit.add(rows, {q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Контакт")), {}, q.str(QStringLiteral("EMAIL"))});
    return rows;
}

// Returns client IDs, not rows. Several unpaid orders of one client count once.
QSet<int> MassMailLists::Debtors(int firmId)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select distinct Клиент_ID from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID"));
    // A paid mark never written (orders brought by the accounting exchange)
    // is not paid.
    q.add(QStringLiteral("and (ОплатаКлиента=:Нет or ОплатаКлиента is null) and КлтСрок=:Да and КлтСрокДата<:Сегодня and Фирма_ID=:Фирма"));
    q.bind(QStringLiteral("Нет"), m_ctx.dialect().GetBool(false)).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true));
    // The limit is midnight at the start of today: a term that ended yesterday at 23:00 counts,
    // one that falls today does not yet.
    q.bind(QStringLiteral("Сегодня"), QDateTime(m_ctx.clock().today(), QTime(0, 0)));
    q.bind(QStringLiteral("Фирма"), firmId).open();
    QSet<int> out;
    for (; !q.eof(); q.next())
        out.insert(q.integer(QStringLiteral("Клиент_ID")));
    return out;
}

// Gives 0 when no active firm has this name. It does not call CheckConnection itself, unlike the
// list methods that query directly.
int MassMailLists::FirmID(const QString& name)
{
    Query q(m_ctx.db(), QStringLiteral("select ID from Фирмы where Active=:Да and Firm=:Имя"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("Имя"), name).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

MassMailRun::MassMailRun(AppContext& ctx) : m_ctx(ctx) {}

// With SendMode 0 everyone gets the same body and files. Otherwise all texts and blanks are
// prepared first, so a stop asked through Stopped takes effect only once the sending has begun.
MailRun MassMailRun::Send(const MassMailing& m, const MailSettings& settings)
{
    MailDraft d;
    d.Firm_ID = m.Firm_ID;
    d.Subject = m.Subject;
    d.Body = m.Body;
    d.Files = m.Files;
    d.SendInfo = QStringLiteral("Рассылка");
    d.MultiSend = true;
    d.AddressList = m.Addresses;
    d.PlainConfirmed = m.PlainConfirmed;
    // Each recipient's text and blank are made before the first message:
    // the blanks go to PDF in one call, so that LibreOffice starts once.
    QStringList bodies;
    QList<QStringList> blanks;
    // The folder and its files are removed when this goes out of scope. It must outlive
    // mailer.Send, because Mailer reads a recipient's files only when that recipient's turn comes.
    QTemporaryDir work;
    if (m.SendMode > 0) {
        TemplateFilling filling(m_ctx);
        filling.WithBlank = !m.BlankFile.isEmpty();
        TemplateFilling::Input in;
        in.Firm_ID = m.Firm_ID;
        QList<office::Conversion> conversions;
        QList<int> converted;
        bool blankErrorLogged = false;
        // Each pass appends exactly one element to bodies and one to blanks, with or without a
        // blank, so that index i means the same recipient in the addresses, bodies and blanks.
        for (int i = 0; i < m.Addresses.size(); ++i) {
            // Body comes before BlankValues in each pass: BlankValues is given no recipient, so
            // the order ties it to the one just filled. A missing ID is passed as 0.
            bodies << filling.Body(in, m.Body, m.SendMode, m.IDs.value(i));
            blanks << QStringList();
            if (m.BlankFile.isEmpty())
                continue;
            // Every recipient's document in a folder of its own.
            const QString folder = work.path() + QStringLiteral("/%1/").arg(i + 1);
            QDir().mkpath(folder);
            // The file name is also the attachment name the recipient sees, so it is the same for
            // all; the separate folders keep the documents from overwriting each other.
            const QString docx = folder + QStringLiteral("Долг.docx");
            try {
                FillMailBlank(m.BlankFile, filling.BlankValues(), docx);
                conversions << office::Conversion{docx, folder + QStringLiteral("Долг.pdf")};
                // Grows in step with conversions: conversions[k] belongs to recipient
                // converted[k]. If the second of three blanks fails, this list is 0, 2.
                converted << i;
            } catch (const office::OfficeError& e) {
                // That message goes without its blank, which the end message
                // tells (a missing file); why goes to the audit log once.
                if (!blankErrorLogged) {
                    blankErrorLogged = true;
                    try {
                        m_ctx.SaveToLog(QStringLiteral("Ошибка заполнения бланка ") + QFileInfo(m.BlankFile).fileName()
                                        + QStringLiteral(": ") + HtmlToPlainText(e.message()));
                    } catch (const std::exception&) {
                        // the end message tells the missing file all the same
                    }
                }
            }
            // Listed after a failed fill too: if the document is not there, Mailer records the
            // path in MissingFiles and so the summary can name it.
            blanks.last() << docx;
        }
        if (!conversions.isEmpty()) {
            office::Converter& converter = m_ctx.converter();
            // All documents are converted in one call, which ends before the first message is
            // sent.
            const QStringList errors =
                net::Waiting<QStringList>([&converter, &conversions] { return converter.convert(conversions); });
            // Without PDF the filled document goes as it is.
            for (int k = 0; k < converted.size(); ++k) {
                // A missing entry in errors also reads as empty, so the PDF itself is checked
                // before it replaces the document.
                if (errors.value(k).isEmpty() && QFileInfo(conversions[k].output).isFile())
                    blanks[converted[k]] = QStringList{conversions[k].output};
            }
        }
        // Both functions refer to the local lists and are called only inside mailer.Send below,
        // while the lists still exist.
        d.BodyFor = [&bodies](int i) { return bodies.value(i); };
        d.FilesFor = [&blanks](int i) { return blanks.value(i); };
    }
    // The mailer is local to this run, so its server connection does not outlast it.
    Mailer mailer(m_ctx);
    mailer.Progress = Progress;
    mailer.Stopped = Stopped;
    return mailer.Send(d, settings);
}

// Builds the HTML of the closing message. The success text needs all three: no failures, no
// journal errors and no missing files; otherwise each kind that occurred gets its own line.
QString MassMailSummary(const MailRun& run)
{
    const int failed = run.Failures();
    const int unjournalled = run.Count(MailOutcome::SentNotJournalled);
    // The files some messages went without (a recipient's blank that could
    // not be filled), each name once.
    QStringList missing;
    // Paths are reduced to file names, so ten recipients lacking the same blank, each in a folder
    // of its own, show it once. An empty path has no name to show and is skipped.
    for (const QString& path : run.MissingFiles) {
        const QString name = QFileInfo(path).fileName();
        if (!name.isEmpty() && !missing.contains(name))
            missing << name;
    }
    if (failed == 0 && unjournalled == 0 && missing.isEmpty())
        return QStringLiteral("<b>Письма успешно отправлены</b> указанным получателям.");
    QString html;
    // This number also covers entries never tried after a stop and those kept because the
    // connection was not secure.
    if (failed > 0)
        html = QStringLiteral("<b>Количество неудавшихся отправок</b>: %1").arg(failed);
    if (unjournalled > 0) {
        if (!html.isEmpty())
            html += QStringLiteral("<br>");
        html += QStringLiteral("<b>Отправлено, но не записано в журнал</b>: %1").arg(unjournalled);
    }
    if (!missing.isEmpty()) {
        if (!html.isEmpty())
            html += QStringLiteral("<br>");
        html += QStringLiteral("<b>Не приложены файлы</b>: ") + missing.join(QStringLiteral(", ")).toHtmlEscaped();
    }
    return html + QStringLiteral("<br><br>Протокол рассылки сохранен в журнале действий.");
}

}  // namespace kv
