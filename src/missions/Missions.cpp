#include "missions/Missions.h"
#include "platform/db/TextColumns.h"

#include "performers/CounterpartyFiles.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Catalogue.h"
#include "shell/Rights.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace kv {

using db::Query;

namespace mission {

QString StatusCaption(int status, bool viewerIsCreator)
{
    switch (status) {
    case New:
        return QStringLiteral("Новое поручение");
    case Accepted:
        return viewerIsCreator ? QStringLiteral("Исполняемое поручение") : QStringLiteral("Текущее поручение");
    case Discarded:
        return QStringLiteral("Отклоненное поручение");
    case Finished:
        return QStringLiteral("Завершенное поручение");
    case Archived:
        return QStringLiteral("Завершенное поручение (архив)");
    }
    return QStringLiteral("Поручение");
}

QString StatusName(int status)
{
    switch (status) {
    case New:
        return QStringLiteral("Новое");
    case Accepted:
        return QStringLiteral("Принятое");
    case Discarded:
        return QStringLiteral("Отклоненное");
    case Finished:
        return QStringLiteral("Завершенное");
    case Archived:
        return QStringLiteral("Архив");
    }
    return {};
}

namespace {

// Offered, enabled or not.
bool offered(Command c, int status, bool creator, bool worker, const Rights& r)
{
    switch (c) {
    case Command::Accept:
        return worker && status == New;
    case Command::Discard:
        return worker && status == New;
    case Command::Finish:
        if (creator)
            return status == New || status == Accepted || status == Discarded;
        return worker && status == Accepted && r.ACCESS_MISSON_FINISH;
    case Command::Shelve:
        if (creator)
            return status == New || status == Accepted || status == Discarded || status == Finished;
        return worker && (status == Accepted || status == Finished) && r.ACCESS_MISSON_SHELVE;
    case Command::Return:
        return creator && status == Finished;
    }
    return false;
}

}  // namespace

bool MayRun(Command c, int status, bool creator, bool worker, const Rights& r)
{
    if (!offered(c, status, creator, worker, r))
        return false;
    return c != Command::Discard || r.ACCESS_MISSON_DISCARD;
}

bool ShownDisabled(Command c, int status, bool creator, bool worker, const Rights& r)
{
    return offered(c, status, creator, worker, r) && !MayRun(c, status, creator, worker, r);
}

int StatusAfter(Command c)
{
    switch (c) {
    case Command::Accept:
        return Accepted;
    case Command::Discard:
        return Discarded;
    case Command::Finish:
        return Finished;
    case Command::Shelve:
        return Archived;
    case Command::Return:
        return New;
    }
    return New;
}

QString EventText(Command c)
{
    switch (c) {
    case Command::Accept:
        return QStringLiteral("Поручение принято к исполнению.");
    case Command::Discard:
        return QStringLiteral("Поручение отклонено.");
    case Command::Finish:
        return QStringLiteral("Завершено выполнение поручения.");
    case Command::Shelve:
        return QStringLiteral("Поручение отправлено в архив.");
    case Command::Return:
        return QStringLiteral("Возвращено на исполнение.");
    }
    return {};
}

QPair<QString, QString> Question(Command c)
{
    switch (c) {
    case Command::Accept:
        return {};
    case Command::Discard:
        return {QStringLiteral("Отклонение поручения"), QStringLiteral("Вы действительно хотите <b>отклонить поручение</b>?")};
    case Command::Finish:
        return {QStringLiteral("Завершение поручения"),
                QStringLiteral("Вы действительно хотите <b>завершить выполнение поручения</b>?")};
    case Command::Shelve:
        return {QStringLiteral("Отправка в архив"),
                QStringLiteral("Вы действительно хотите <b>отправить поручение в архив</b>?")};
    case Command::Return:
        return {QStringLiteral("Возврат на исполнение"),
                QStringLiteral("Вы действительно хотите <b>вернуть поручение на исполнение</b>?")};
    }
    return {};
}

bool Overdue(const QDateTime& deadline, const QDateTime& now)
{
    return deadline.isValid() && deadline < now;
}

QString Countdown(const QDateTime& deadline, const QDateTime& now)
{
    if (now >= deadline)
        return QStringLiteral("<font color=\"#E10000\"><b>Время выполнения истекло</b>.</font>");
    const qint64 minutes = now.secsTo(deadline) / 60;
    const qint64 days = minutes / (24 * 60), hours = minutes / 60;
    if (days > 0)
        return QStringLiteral("<b>Осталось:</b>  %1 дн. %2 ч. %3 мин.").arg(days).arg(hours % 24).arg(minutes % 60);
    if (hours > 0)
        return QStringLiteral("<b>Осталось:</b>  %1 ч. %2 мин.").arg(hours).arg(minutes % 60);
    return QStringLiteral("<b>Осталось:</b>  %1 мин.").arg(minutes);
}

QString FeedDate(const QDateTime& at, const QDate& today)
{
    static const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    const QDate d = at.date();
    if (d == today)
        return QStringLiteral("Сегодня ") + at.toString(QStringLiteral("HH:mm"));
    if (d == today.addDays(-1))
        return QStringLiteral("Вчера ") + at.toString(QStringLiteral("HH:mm"));
    if (!d.isValid())
        return {};
    return QStringLiteral("%1 %2").arg(d.day(), 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(months[d.month() - 1]));
}

}  // namespace mission

using namespace mission;

namespace {

QString joinNames(const QStringList& names)
{
    return names.join(QStringLiteral(", ")).toHtmlEscaped();
}

// The audit log keeps the start of a title only.
constexpr qsizetype kLoggedTitle = 200;

QString shown(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("dd.MM.yyyy  HH:mm"));
}

// The addressee chosen on a card (or taken from an order's creator) whose
// account was deleted meanwhile: nobody would ever read the mission.
Refusal addresseeGone(db::Database& db, int userId)
{
    return catalogue::GoneOrInactive(db, QStringLiteral("Пользователи"), userId,
                                     QStringLiteral("Адресат поручения <b>удален</b> другим пользователем."),
                                     QStringLiteral("Active"));
}

}  // namespace

MissionStore::MissionStore(AppContext& ctx)
    : MissionStore(ctx, MakeFileStore(ctx, ctx.env().WebMisDocDir, ctx.env().MisDocDir),
                   MakeFileStore(ctx, ctx.env().WebActDocDir, ctx.env().ActDocDir))
{
}

MissionStore::MissionStore(AppContext& ctx, std::unique_ptr<CounterpartyFileStore> missionFiles,
                           std::unique_ptr<CounterpartyFileStore> actionFiles)
    : m_ctx(ctx), m_missionFiles(std::move(missionFiles)), m_actionFiles(std::move(actionFiles))
{
}

MissionStore::~MissionStore() = default;

int MissionStore::userId() const
{
    return m_ctx.session().UserID;
}

QString MissionStore::userName(int id)
{
    Query q(m_ctx.db(), QStringLiteral("select ФИО from Пользователи where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.eof() ? QString() : q.str(QStringLiteral("ФИО"));
}

bool MissionStore::concerns(int id)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select count(*) as X from MISSION where ID=:ID and (CREATOR_ID=:U or WORKER_ID=:U"));
    q.add(QStringLiteral(" or ID in (select MISSION_ID from MISSION_WORKGROUP where USER_ID=:U and ACTUAL=1))"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("U"), userId()).open();
    return q.integer(QStringLiteral("X")) > 0;
}

UserCardData MissionStore::UserCard(int userId)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ФИО, Название, Отдел from Пользователи"));
    q.add(QStringLiteral("left join Статусы on Статусы.ID=Пользователи.Status_ID"));
    q.add(QStringLiteral("left join Отделы on Отделы.ID=Пользователи.Отдел_ID"));
    q.add(QStringLiteral("where Пользователи.ID=:ID"));
    q.bind(QStringLiteral("ID"), userId).open();
    if (q.eof())
        return {};
    const QString department = q.str(QStringLiteral("Отдел"));
    return {q.str(QStringLiteral("ФИО")), q.str(QStringLiteral("Название")),
            department.isEmpty() ? QStringLiteral("—") : department};
}

QList<MissionUser> MissionStore::ActiveUsers(const QList<int>& only, bool restrict)
{
    QList<MissionUser> users;
    if (restrict && only.isEmpty())
        return users;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, ФИО from Пользователи where Active=:A"));
    if (restrict)
        q.add(QStringLiteral("and ID in (") + q.bindList(QStringLiteral("Only"), only) + u')');
    q.add(QStringLiteral("order by ФИО, ID"));
    q.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true));
    for (q.open(); !q.eof(); q.next())
        users.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО"))});
    return users;
}

Refusal MissionStore::Load(int id, Mission* m)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, STATUS, FINISH_NEED_DATETIME,"));
    q.add(QStringLiteral("CREATE_DATETIME, ACCEPT_DATETIME, DISCARD_DATETIME, FINISH_DATETIME, SHELVE_DATETIME"));
    q.add(QStringLiteral("from MISSION where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof() || !concerns(id))
        return {QStringLiteral("Ошибка"), QStringLiteral("<b>Поручение не найдено</b>.")};
    *m = Mission{};
    m->id = id;
    m->title = q.str(QStringLiteral("TITLE"));
    m->description = q.str(QStringLiteral("DESCRIPTION"));
    m->workerId = q.integer(QStringLiteral("WORKER_ID"));
    m->creatorId = q.integer(QStringLiteral("CREATOR_ID"));
    m->status = q.integer(QStringLiteral("STATUS"));
    m->deadline = q.dateTime(QStringLiteral("FINISH_NEED_DATETIME"));
    m->created = q.dateTime(QStringLiteral("CREATE_DATETIME"));
    m->accepted = q.dateTime(QStringLiteral("ACCEPT_DATETIME"));
    m->discarded = q.dateTime(QStringLiteral("DISCARD_DATETIME"));
    m->finished = q.dateTime(QStringLiteral("FINISH_DATETIME"));
    m->shelved = q.dateTime(QStringLiteral("SHELVE_DATETIME"));
    m->workerName = userName(m->workerId);
    m->creatorName = userName(m->creatorId);

    Query g(m_ctx.db());
    g.add(QStringLiteral("select ID, ФИО from Пользователи where Active=:A"));
    g.add(QStringLiteral("and ID in (select USER_ID from MISSION_WORKGROUP where MISSION_ID=:ID and ACTUAL=1)"));
    g.add(QStringLiteral("order by ФИО, ID"));
    g.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("ID"), id);
    for (g.open(); !g.eof(); g.next())
        m->workGroup.append({g.integer(QStringLiteral("ID")), g.str(QStringLiteral("ФИО"))});

    Query f(m_ctx.db(), QStringLiteral("select FILENAME from MISSION_ATTACHMENT where MISSION_ID=:ID and ACTUAL=1 order by ID"));
    f.bind(QStringLiteral("ID"), id);
    for (f.open(); !f.eof(); f.next())
        m->files.append({f.str(QStringLiteral("FILENAME")), {}});
    return {};
}

Refusal MissionStore::Validate(const Mission& m, const QDateTime& loadedDeadline) const
{
    const QString title = QStringLiteral("Ошибка заполнения");
    if (m.title.trimmed().isEmpty())
        return {title, QStringLiteral("Не заполнен <b>заголовок поручения</b>.")};
    if (db::TextLength(m.title) > kTitleLength)
        return {title, QStringLiteral("<b>Заголовок поручения</b> длиннее %1 символов.").arg(kTitleLength)};
    if (m.workerId <= 0)
        return {title, QStringLiteral("Не выбран <b>адресат поручения</b>.")};
    if (m.deadline.isValid() && m.deadline != loadedDeadline) {
        const QDateTime now = m_ctx.clock().now();
        if (m.deadline.date() < now.date())
            return {title, QStringLiteral("<b>Дата окончания</b> неактуальна.")};
        if (m.deadline <= now)
            return {title, QStringLiteral("<b>Время окончания</b> неактуально.")};
    }
    for (const MissionFile& f : m.files)
        if (f.pending() && !IsStorableFileName(f.name))
            return {QStringLiteral("Ошибка добавления"),
                    QStringLiteral("Файл ") + f.name.toHtmlEscaped() + QStringLiteral(" — <b>недопустимое имя</b>.")};
    return {};
}

bool MissionStore::putFiles(CounterpartyFileStore& store, const QString& folder, const QList<MissionFile>& files,
                            const QSet<QString>& replacing)
{
    QStringList put;
    for (const MissionFile& f : files) {
        if (!f.pending())
            continue;
        if (!store.put(folder, f.source, f.name)) {
            for (const QString& name : std::as_const(put))
                store.remove(folder, name);
            return false;
        }
        if (!replacing.contains(f.name))
            put << f.name;
    }
    return true;
}

void MissionStore::notify(int id)
{
    m_ctx.notices().post({QStringLiteral("MISSION"), id, Change::Kind::Changed});
}

void MissionStore::addEvent(int id, const QString& text)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_DATETIME, MESSAGE_TEXT)"));
    q.add(QStringLiteral("values (:MISSION_ID, :USER_ID, :Now, :MESSAGE_TEXT)"));
    q.bind(QStringLiteral("MISSION_ID"), id).bind(QStringLiteral("USER_ID"), userId());
    q.bind(QStringLiteral("Now"), m_ctx.clock().now()).bind(QStringLiteral("MESSAGE_TEXT"), u' ' + text).exec();
}

Refusal MissionStore::Create(Mission* m)
{
    // From the journal or from an order: only a user who may create missions.
    if (!m_ctx.rights().ACCESS_MISSON_CREATE)
        return catalogue::AccessDenied();
    if (Refusal r = Validate(*m, {}))
        return r;
    db::Database& db = m_ctx.db();
    const QDateTime now = m_ctx.clock().now();
    db::Transaction t(db);
    if (Refusal r = addresseeGone(db, m->workerId))
        return r;
    Query q(db);
    q.add(QStringLiteral("insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, FINISH_NEED_DATETIME, CREATOR_ID, CREATE_DATETIME)"));
    q.add(QStringLiteral("values (:TITLE, :DESCRIPTION, :WORKER_ID, :FINISH_NEED_DATETIME, :CREATOR_ID, :Now)"));
    q.bind(QStringLiteral("TITLE"), m->title.trimmed()).bind(QStringLiteral("DESCRIPTION"), m->description);
    q.bind(QStringLiteral("WORKER_ID"), m->workerId);
    q.bind(QStringLiteral("FINISH_NEED_DATETIME"), m->deadline.isValid() ? QVariant(m->deadline) : QVariant());
    q.bind(QStringLiteral("CREATOR_ID"), userId()).bind(QStringLiteral("Now"), now).exec();
    const int id = int(q.lastInsertId());
    if (m->workerId == userId()) {
        Query a(db, QStringLiteral("update MISSION set ACCEPT_DATETIME=:Now, STATUS=2 where ID=:ID"));
        a.bind(QStringLiteral("Now"), now).bind(QStringLiteral("ID"), id).exec();
    }
    for (const MissionUser& u : std::as_const(m->workGroup)) {
        if (u.id == userId() || u.id == m->workerId)
            continue;
        Query w(db, QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values (:MISSION_ID, :USER_ID)"));
        w.bind(QStringLiteral("MISSION_ID"), id).bind(QStringLiteral("USER_ID"), u.id).exec();
    }
    for (const MissionFile& f : std::as_const(m->files)) {
        Query a(db, QStringLiteral("insert into MISSION_ATTACHMENT (MISSION_ID, FILENAME) values (:MISSION_ID, :FILENAME)"));
        a.bind(QStringLiteral("MISSION_ID"), id).bind(QStringLiteral("FILENAME"), f.name).exec();
    }
    SaveToLog(db, m_ctx.session(), QStringLiteral("Создание поручения: ") + db::LeftText(m->title, kLoggedTitle));
    // The files go before the rows are committed: a file that could not be
    // stored leaves no mission behind.
    if (!putFiles(*m_missionFiles, QString::number(id), m->files))
        return {QStringLiteral("Ошибка"), QStringLiteral("Поручение <b>не создано</b>: не удалось сохранить файлы.")};
    t.commit();
    m->id = id;
    m_ctx.notices().post({QStringLiteral("MISSION"), id, Change::Kind::Created});
    return {};
}

Refusal MissionStore::Save(const Mission& m, const Mission& loaded)
{
    db::Database& db = m_ctx.db();
    db::Transaction t(db);
    // The mission's row is held to the save's end: a save of another card
    // waits, and then reads the work group and the files this one stored.
    Query lock(db, QStringLiteral("select ID from MISSION where ID=:ID") + db.dialect().forUpdate());
    lock.bind(QStringLiteral("ID"), m.id).open();
    Mission now;
    if (Refusal r = Load(m.id, &now))
        return r;
    const bool creator = now.creatorId == userId();
    const bool worker = now.workerId == userId();
    if (now.status > Discarded || (!creator && !worker))
        return {QStringLiteral("Ошибка"), QStringLiteral("Поручение <b>нельзя изменить</b>.")};
    if (Refusal r = Validate(m, loaded.deadline))
        return r;
    const QString folder = QString::number(m.id);
    QStringList removedFiles;
    // A new addressee is one whose account is still there; one who left
    // since the mission was given him stays its addressee until changed.
    if (creator && m.workerId != loaded.workerId)
        if (Refusal r = addresseeGone(db, m.workerId))
            return r;
    if (creator) {
        // Only what this card changed: a title, addressee or deadline that
        // another card changed after this one was opened stays.
        QStringList set;
        QVariantMap values;
        if (m.title.trimmed() != loaded.title) {
            set << QStringLiteral("TITLE=:TITLE");
            values[QStringLiteral("TITLE")] = m.title.trimmed();
        }
        if (m.description != loaded.description) {
            set << QStringLiteral("DESCRIPTION=:DESCRIPTION");
            values[QStringLiteral("DESCRIPTION")] = m.description;
        }
        if (m.workerId != loaded.workerId) {
            set << QStringLiteral("WORKER_ID=:WORKER_ID");
            values[QStringLiteral("WORKER_ID")] = m.workerId;
        }
        if (m.deadline != loaded.deadline) {
            set << QStringLiteral("FINISH_NEED_DATETIME=:FINISH_NEED_DATETIME");
            values[QStringLiteral("FINISH_NEED_DATETIME")] = m.deadline.isValid() ? QVariant(m.deadline) : QVariant();
        }
        if (!set.isEmpty()) {
            Query q(db, QStringLiteral("update MISSION set ") + set.join(QStringLiteral(", ")) + QStringLiteral(" where ID=:ID"));
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                q.bind(it.key(), it.value());
            q.bind(QStringLiteral("ID"), m.id).exec();
        }
    }
    // The work group: the members the card took off its list go, and so do
    // those whose accounts were deactivated (the card never lists them); a
    // member added meanwhile from another card stays. Those the card added
    // come.
    QSet<int> listed, onCard;
    for (const MissionUser& u : m.workGroup)
        listed.insert(u.id);
    for (const MissionUser& u : loaded.workGroup)
        onCard.insert(u.id);
    QStringList removed, added;
    {
        Query g(db);
        g.add(QStringLiteral("select MISSION_WORKGROUP.ID, USER_ID, Active from MISSION_WORKGROUP"));
        g.add(QStringLiteral("left join Пользователи on Пользователи.ID=MISSION_WORKGROUP.USER_ID"));
        g.add(QStringLiteral("where MISSION_ID=:ID and ACTUAL=1 order by MISSION_WORKGROUP.ID"));
        g.bind(QStringLiteral("ID"), m.id);
        for (g.open(); !g.eof(); g.next()) {
            const int user = g.integer(QStringLiteral("USER_ID"));
            if (listed.remove(user))
                continue;
            if (!onCard.contains(user) && g.boolean(QStringLiteral("Active")))
                continue;
            Query off(db, QStringLiteral("update MISSION_WORKGROUP set ACTUAL=0 where ID=:ID"));
            off.bind(QStringLiteral("ID"), g.integer(QStringLiteral("ID"))).exec();
            removed << userName(user);
        }
    }
    // The users this card added; one it listed when loaded and another card
    // took out meanwhile stays out.
    for (const MissionUser& u : m.workGroup) {
        if (!listed.contains(u.id) || onCard.contains(u.id))
            continue;
        Query w(db, QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values (:MISSION_ID, :USER_ID)"));
        w.bind(QStringLiteral("MISSION_ID"), m.id).bind(QStringLiteral("USER_ID"), u.id).exec();
        added << u.name;
    }
    if (creator && m.workerId != loaded.workerId)
        addEvent(m.id, QStringLiteral("Ответственный исполнитель <b>") + loaded.workerName.toHtmlEscaped()
                           + QStringLiteral("</b> изменен на <b>") + m.workerName.toHtmlEscaped() + QStringLiteral("</b>."));
    if (!removed.isEmpty())
        addEvent(m.id, (removed.size() == 1 ? QStringLiteral("Из рабочей группы удален: <b>")
                                            : QStringLiteral("Из рабочей группы удалены: <b>"))
                           + joinNames(removed) + QStringLiteral("</b>."));
    if (!added.isEmpty())
        addEvent(m.id, (added.size() == 1 ? QStringLiteral("В рабочую группу добавлен: <b>")
                                          : QStringLiteral("В рабочую группу добавлены: <b>"))
                           + joinNames(added) + QStringLiteral("</b>."));
    if (creator && m.deadline != loaded.deadline) {
        if (!m.deadline.isValid())
            addEvent(m.id, QStringLiteral("Отменено окончание выполнения поручения."));
        else if (!loaded.deadline.isValid())
            addEvent(m.id, QStringLiteral("Назначено окончание выполнения поручения <b>") + shown(m.deadline)
                               + QStringLiteral("</b>."));
        else
            addEvent(m.id, QStringLiteral("Окончание выполнения поручения изменено на <b>") + shown(m.deadline)
                               + QStringLiteral("</b>."));
    }
    SaveToLog(db, m_ctx.session(), QStringLiteral("Изменение поручения: ") + db::LeftText(m.title, kLoggedTitle));
    if (creator) {
        // The stored files the user took off the list; a file attached
        // meanwhile from another card was never listed here and stays.
        QSet<QString> dropped;
        for (const MissionFile& f : loaded.files)
            if (!f.pending())
                dropped.insert(f.name);
        for (const MissionFile& f : m.files)
            if (!f.pending())
                dropped.remove(f.name);
        Query f(db, QStringLiteral("select ID, FILENAME from MISSION_ATTACHMENT where MISSION_ID=:ID and ACTUAL=1"));
        f.bind(QStringLiteral("ID"), m.id);
        for (f.open(); !f.eof(); f.next()) {
            const QString name = f.str(QStringLiteral("FILENAME"));
            if (!dropped.contains(name))
                continue;
            Query off(db, QStringLiteral("update MISSION_ATTACHMENT set ACTUAL=0 where ID=:ID"));
            off.bind(QStringLiteral("ID"), f.integer(QStringLiteral("ID"))).exec();
            removedFiles << name;
        }
        QList<MissionFile> fresh;
        for (const MissionFile& file : m.files) {
            if (!file.pending())
                continue;
            // A name is held once among the mission's current files.
            Query taken(db, QStringLiteral("select count(*) as X from MISSION_ATTACHMENT where MISSION_ID=:ID and ACTUAL=1 and FILENAME=:F"));
            taken.bind(QStringLiteral("ID"), m.id).bind(QStringLiteral("F"), file.name).open();
            if (taken.integer(QStringLiteral("X")) > 0 && !removedFiles.contains(file.name))
                return {QStringLiteral("Ошибка добавления"),
                        QStringLiteral("Файл ") + file.name.toHtmlEscaped() + QStringLiteral(" — <b>уже существует</b>.")};
            Query a(db, QStringLiteral("insert into MISSION_ATTACHMENT (MISSION_ID, FILENAME) values (:MISSION_ID, :FILENAME)"));
            a.bind(QStringLiteral("MISSION_ID"), m.id).bind(QStringLiteral("FILENAME"), file.name).exec();
            fresh << file;
        }
        // A file removed and attached again in one save is put over the old
        // one, after the files of new names: a file that cannot be stored
        // then leaves the mission's stored files as they were.
        QSet<QString> replacing;
        for (const MissionFile& file : std::as_const(fresh))
            if (removedFiles.removeAll(file.name) > 0)
                replacing.insert(file.name);
        std::stable_partition(fresh.begin(), fresh.end(),
                              [&replacing](const MissionFile& f) { return !replacing.contains(f.name); });
        if (!putFiles(*m_missionFiles, folder, fresh, replacing))
            return {QStringLiteral("Ошибка"), QStringLiteral("Поручение <b>не сохранено</b>: не удалось сохранить файлы.")};
    }
    t.commit();
    for (const QString& name : std::as_const(removedFiles))
        m_missionFiles->remove(folder, name);
    notify(m.id);
    return {};
}

Refusal MissionStore::Run(int id, Command c)
{
    Query q(m_ctx.db(), QStringLiteral("select WORKER_ID, CREATOR_ID, STATUS from MISSION where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    const bool known = !q.eof();
    const int status = known ? q.integer(QStringLiteral("STATUS")) : 0;
    const bool creator = known && q.integer(QStringLiteral("CREATOR_ID")) == userId();
    const bool worker = known && q.integer(QStringLiteral("WORKER_ID")) == userId();
    if (!MayRun(c, status, creator, worker, m_ctx.rights()))
        return {QStringLiteral("Ошибка"), QStringLiteral("Это действие с поручением <b>недоступно</b>: "
                                                         "поручение изменено или нет прав.")};
    db::Database& db = m_ctx.db();
    db::Transaction t(db);
    Query u(db);
    switch (c) {
    case Command::Accept:
        u.add(QStringLiteral("update MISSION set ACCEPT_DATETIME=:Now, STATUS=2"));
        break;
    case Command::Discard:
        u.add(QStringLiteral("update MISSION set DISCARD_DATETIME=:Now, STATUS=3"));
        break;
    case Command::Finish:
        u.add(QStringLiteral("update MISSION set FINISH_DATETIME=:Now, STATUS=5"));
        break;
    case Command::Shelve:
        u.add(QStringLiteral("update MISSION set SHELVE_DATETIME=:Now, STATUS=7"));
        break;
    case Command::Return:
        u.add(QStringLiteral("update MISSION set STATUS=1"));
        break;
    }
    // Written only from the status read above: two workstations never both
    // move one mission.
    u.add(QStringLiteral("where ID=:ID and STATUS=:Was"));
    if (c != Command::Return)
        u.bind(QStringLiteral("Now"), m_ctx.clock().now());
    u.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Was"), status);
    if (u.exec() == 0)
        return {QStringLiteral("Ошибка"), QStringLiteral("Поручение <b>изменено</b> другим пользователем.")};
    addEvent(id, EventText(c));
    if (c == Command::Accept || c == Command::Finish || c == Command::Return) {
        Query w(db, QStringLiteral("update MISSION_WORKGROUP set UNREAD=1 where MISSION_ID=:ID and USER_ID<>:U"));
        w.bind(QStringLiteral("ID"), id).bind(QStringLiteral("U"), userId()).exec();
    }
    t.commit();
    notify(id);
    return {};
}

QString MissionStore::FetchMissionFile(int id, const QString& name)
{
    const QString folder = QString::number(id);
    if (!IsStorableFileName(name) || !m_missionFiles->fetch(folder, name))
        return {};
    return m_missionFiles->localPath(folder, name);
}

QString MissionStore::FetchActionFile(int actionId, const QString& name)
{
    const QString folder = QString::number(actionId);
    if (!IsStorableFileName(name) || !m_actionFiles->fetch(folder, name))
        return {};
    return m_actionFiles->localPath(folder, name);
}

int MissionStore::PostCount(int id)
{
    Query q(m_ctx.db(), QStringLiteral("select count(*) as X from MISSION_ACTIONS where MISSION_ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.integer(QStringLiteral("X"));
}

QList<FeedEntry> MissionStore::Page(int id, int pageSize, int page)
{
    QList<FeedEntry> entries;
    if (pageSize < 1 || page < 1)
        return entries;
    Query q(m_ctx.db());
    q.add(QStringLiteral("select MISSION_ACTIONS.ID, MESSAGE_TEXT, ATTACH_FLAG, USER_ID, ФИО, MESSAGE_DATETIME"));
    q.add(QStringLiteral("from MISSION_ACTIONS left join Пользователи on Пользователи.ID=MISSION_ACTIONS.USER_ID"));
    // Paged by the key, so that no entry repeats or is skipped.
    q.add(QStringLiteral("where MISSION_ID=:ID order by MISSION_ACTIONS.ID desc"));
    q.add(db::Dialect::limit(pageSize, pageSize * (page - 1)));
    q.bind(QStringLiteral("ID"), id);
    for (q.open(); !q.eof(); q.next()) {
        FeedEntry e;
        e.id = q.integer(QStringLiteral("ID"));
        e.userId = q.integer(QStringLiteral("USER_ID"));
        e.author = q.str(QStringLiteral("ФИО"));
        e.at = q.dateTime(QStringLiteral("MESSAGE_DATETIME"));
        e.text = q.str(QStringLiteral("MESSAGE_TEXT"));
        if (q.integer(QStringLiteral("ATTACH_FLAG")) == 1) {
            Query f(m_ctx.db(), QStringLiteral("select FILENAME from MISSION_ACTION_ATTACHMENT where ACTION_ID=:A order by ID"));
            f.bind(QStringLiteral("A"), e.id);
            for (f.open(); !f.eof(); f.next())
                e.files << f.str(QStringLiteral("FILENAME"));
        }
        entries << e;
    }
    return entries;
}

Refusal MissionStore::Post(int id, const QString& text, const QStringList& sources)
{
    const QString message = text.trimmed();
    if (message.isEmpty())
        return {QStringLiteral("Ошибка"), QStringLiteral("Нельзя сохранить <b>пустое сообщение</b>.")};
    Query s(m_ctx.db(), QStringLiteral("select STATUS from MISSION where ID=:ID"));
    s.bind(QStringLiteral("ID"), id).open();
    if (s.eof() || !concerns(id) || s.integer(QStringLiteral("STATUS")) > Accepted)
        return {QStringLiteral("Ошибка"), QStringLiteral("Сообщения к этому поручению <b>не принимаются</b>.")};
    QList<MissionFile> files;
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        if (!IsStorableFileName(name))
            return {QStringLiteral("Ошибка добавления"),
                    QStringLiteral("Файл ") + name.toHtmlEscaped() + QStringLiteral(" — <b>недопустимое имя</b>.")};
        files.append({name, source});
    }
    db::Database& db = m_ctx.db();
    db::Transaction t(db);
    Query q(db);
    q.add(QStringLiteral("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_DATETIME, MESSAGE_TEXT, ATTACH_FLAG)"));
    q.add(QStringLiteral("values (:MISSION_ID, :USER_ID, :Now, :MESSAGE_TEXT, :ATTACH_FLAG)"));
    q.bind(QStringLiteral("MISSION_ID"), id).bind(QStringLiteral("USER_ID"), userId());
    q.bind(QStringLiteral("Now"), m_ctx.clock().now()).bind(QStringLiteral("MESSAGE_TEXT"), message);
    q.bind(QStringLiteral("ATTACH_FLAG"), files.isEmpty() ? 0 : 1).exec();
    const int action = int(q.lastInsertId());
    for (const MissionFile& f : std::as_const(files)) {
        Query a(db, QStringLiteral("insert into MISSION_ACTION_ATTACHMENT (ACTION_ID, FILENAME) values (:ACTION_ID, :FILENAME)"));
        a.bind(QStringLiteral("ACTION_ID"), action).bind(QStringLiteral("FILENAME"), f.name).exec();
    }
    if (!putFiles(*m_actionFiles, QString::number(action), files))
        return {QStringLiteral("Ошибка"), QStringLiteral("Сообщение <b>не отправлено</b>: не удалось сохранить файлы.")};
    t.commit();
    notify(id);
    return {};
}

bool MissionStore::IsUnread(int id, bool fromMe)
{
    Query q(m_ctx.db(), QStringLiteral("select WORKER_ID, CREATOR_ID, UNREAD_C, UNREAD_W from MISSION where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return false;
    if (fromMe)
        return q.integer(QStringLiteral("CREATOR_ID")) == userId() && q.integer(QStringLiteral("UNREAD_C")) == 1;
    if (q.integer(QStringLiteral("WORKER_ID")) == userId())
        return q.integer(QStringLiteral("UNREAD_W")) == 1;
    Query g(m_ctx.db(), QStringLiteral("select count(*) as X from MISSION_WORKGROUP where MISSION_ID=:ID and USER_ID=:U and ACTUAL=1 and UNREAD=1"));
    g.bind(QStringLiteral("ID"), id).bind(QStringLiteral("U"), userId()).open();
    return g.integer(QStringLiteral("X")) > 0;
}

namespace {

void setMarks(db::Database& db, int id, int user, int value)
{
    Query c(db, QStringLiteral("update MISSION set UNREAD_C=:V where ID=:ID and CREATOR_ID=:U"));
    c.bind(QStringLiteral("V"), value).bind(QStringLiteral("ID"), id).bind(QStringLiteral("U"), user).exec();
    Query w(db, QStringLiteral("update MISSION set UNREAD_W=:V where ID=:ID and WORKER_ID=:U"));
    w.bind(QStringLiteral("V"), value).bind(QStringLiteral("ID"), id).bind(QStringLiteral("U"), user).exec();
    // The member's current row (one removed earlier keeps its mark).
    Query g(db, QStringLiteral("update MISSION_WORKGROUP set UNREAD=:V where MISSION_ID=:ID and USER_ID=:U and ACTUAL=1"));
    g.bind(QStringLiteral("V"), value).bind(QStringLiteral("ID"), id).bind(QStringLiteral("U"), user).exec();
}

}  // namespace

void MissionStore::MarkRead(int id)
{
    if (!concerns(id))
        return;
    setMarks(m_ctx.db(), id, userId(), 0);
    notify(id);
}

void MissionStore::MarkUnread(int id)
{
    if (!concerns(id))
        return;
    setMarks(m_ctx.db(), id, userId(), 1);
    notify(id);
}

void MissionStore::RemindWorker(int id)
{
    if (!concerns(id))
        return;
    Query q(m_ctx.db(), QStringLiteral("update MISSION set UNREAD_W=1 where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).exec();
    notify(id);
}

void MissionStore::RemindCreator(int id)
{
    if (!concerns(id))
        return;
    Query q(m_ctx.db(), QStringLiteral("update MISSION set UNREAD_C=1 where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).exec();
    notify(id);
}

}  // namespace kv
