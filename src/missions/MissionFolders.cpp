#include "missions/MissionFolders.h"

#include "missions/Missions.h"
#include "order/MissionPoll.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"

namespace kv::mission {

using db::Query;

namespace {

const char* const kGroup = "MISSION.ID in (select MISSION_ID from MISSION_WORKGROUP where USER_ID=:U and ACTUAL=1)";
// The folder's condition.
QString condition(int code)
{
    const QString group = QString::fromLatin1(kGroup);
    const QString mine = QStringLiteral("((WORKER_ID=:U) or (") + group + QStringLiteral("))");
    const QString fromMe = QStringLiteral("CREATOR_ID=:U");
    switch (code) {
    case 1:
        return QStringLiteral("WORKER_ID=:U and STATUS<3");
    case 2:
        return group + QStringLiteral(" and STATUS<3");
    case 3:
        return mine + QStringLiteral(" and STATUS=5");
    case 4:
        return fromMe + QStringLiteral(" and STATUS=1");
    case 5:
        return fromMe + QStringLiteral(" and STATUS=2");
    case 6:
        return fromMe + QStringLiteral(" and STATUS=3");
    case 7:
        // Overdue: a deadline set and passed, the same moment in both
        // databases.
        return fromMe + QStringLiteral(" and STATUS<3 and FINISH_NEED_DATETIME>=:Since and FINISH_NEED_DATETIME<:Now");
    case 8:
        return fromMe + QStringLiteral(" and STATUS=5");
    case 9:
        return mine + QStringLiteral(" and STATUS=7");
    case 10:
        return fromMe + QStringLiteral(" and STATUS=7");
    }
    return QStringLiteral("1=0");
}

void bindCommon(Query& q, AppContext& ctx)
{
    q.bind(QStringLiteral("U"), ctx.session().UserID);
    if (q.text().contains(QStringLiteral(":Now"))) {
        q.bind(QStringLiteral("Since"), QDateTime(QDate(1984, 1, 1), QTime(0, 0)));
        q.bind(QStringLiteral("Now"), ctx.clock().now());
    }
}

}  // namespace

const QList<Folder>& Folders()
{
    static const QList<Folder> folders = {
        {1, "ControlToMe", "Для исполнения", "<b>Поручения мне</b> — Для исполнения", false, "Нет поручений для исполнения"},
        {2, "WorkGroupToMe", "Для участия", "<b>Поручения мне</b> — Для участия", false, "Нет поручений для участия"},
        {3, "FinishToMe", "Завершенные", "<b>Поручения мне</b> — Завершенные", false, "Нет завершенных поручений мне"},
        {4, "NewFromMe", "Новые", "<b>Поручения от меня</b> — Новые", true, "Нет новых поручений от меня"},
        {5, "AcceptFromMe", "Исполняемые", "<b>Поручения от меня</b> — Исполняемые", true, "Нет исполняемых поручений от меня"},
        {6, "DiscardFromMe", "Отклоненные", "<b>Поручения от меня</b> — Отклоненные", true, "Нет отклоненных поручений от меня"},
        {7, "ExpiredFromMe", "Просроченные", "<b>Поручения от меня</b> — Просроченные", true, "Нет просроченных поручений от меня"},
        {8, "FinishFromMe", "Завершенные", "<b>Поручения от меня</b> — Завершенные", true, "Нет завершенных поручений от меня"},
        {9, "ArchiveToMe", "Мне", "<b>Поручения мне</b> — В архиве", false, "Нет архивных поручений мне"},
        {10, "ArchiveFromMe", "От меня", "<b>Поручения от меня</b> — В архиве", true, "Нет архивных поручений от меня"},
    };
    return folders;
}

const Folder* FolderByCode(int code)
{
    for (const Folder& f : Folders())
        if (f.code == code)
            return &f;
    return nullptr;
}

QList<int> FolderReader::Unread()
{
    return MissionNewsCounts(m_ctx.db(), m_ctx.session().UserID, m_ctx.clock().now());
}

QList<ListedMission> FolderReader::List(int code)
{
    const Folder* f = FolderByCode(code);
    return read(condition(code), nullptr, f && f->fromMe);
}

QList<ListedMission> FolderReader::Search(const BoundSql& c, bool fromMe)
{
    // Only missions that concern the user are found.
    return read(QStringLiteral("(WORKER_ID=:U or CREATOR_ID=:U or ") + QString::fromLatin1(kGroup) + QStringLiteral(") and (")
                    + c.text + u')',
                &c, fromMe);
}

QList<ListedMission> FolderReader::read(const QString& where, const BoundSql* extra, bool fromMe)
{
    QList<ListedMission> rows;
    Query q(m_ctx.db());
    // The row's unread marks come with it: the user's as the creator, as the
    // one who carries it out, and as a member of its work group.
    q.add(QStringLiteral("select MISSION.ID, TITLE, C.ФИО as CREATOR, W.ФИО as WORKER, FINISH_NEED_DATETIME, CREATE_DATETIME,"));
    q.add(QStringLiteral("MISSION.CREATOR_ID, MISSION.WORKER_ID, UNREAD_C, UNREAD_W,"));
    q.add(QStringLiteral("(select count(*) from MISSION_WORKGROUP G where G.MISSION_ID=MISSION.ID and G.USER_ID=:U"));
    q.add(QStringLiteral("and G.ACTUAL=1 and G.UNREAD=1) as GROUP_UNREAD"));
    q.add(QStringLiteral("from MISSION left join Пользователи C on C.ID=MISSION.CREATOR_ID"));
    q.add(QStringLiteral("left join Пользователи W on W.ID=MISSION.WORKER_ID"));
    q.add(QStringLiteral("where ") + where + QStringLiteral(" order by MISSION.ID desc"));
    bindCommon(q, m_ctx);
    if (extra)
        for (auto it = extra->values.begin(); it != extra->values.end(); ++it)
            q.bind(it.key(), it.value());
    const int user = m_ctx.session().UserID;
    const QDateTime now = m_ctx.clock().now();
    for (q.open(); !q.eof(); q.next()) {
        ListedMission m;
        m.id = q.integer(QStringLiteral("ID"));
        m.title = q.str(QStringLiteral("TITLE"));
        m.creator = GetShortName(q.str(QStringLiteral("CREATOR")));
        m.worker = GetShortName(q.str(QStringLiteral("WORKER")));
        m.created = q.dateTime(QStringLiteral("CREATE_DATETIME"));
        m.deadline = q.dateTime(QStringLiteral("FINISH_NEED_DATETIME"));
        m.overdue = Overdue(m.deadline, now);
        // As MissionStore::IsUnread tells it of one mission.
        if (fromMe)
            m.unread = q.integer(QStringLiteral("CREATOR_ID")) == user && q.integer(QStringLiteral("UNREAD_C")) == 1;
        else if (q.integer(QStringLiteral("WORKER_ID")) == user)
            m.unread = q.integer(QStringLiteral("UNREAD_W")) == 1;
        else
            m.unread = q.integer(QStringLiteral("GROUP_UNREAD")) > 0;
        rows << m;
    }
    return rows;
}

Refusal BuildSearch(const SearchCriteria& c, BoundSql* condition)
{
    const QString error = QStringLiteral("Ошибка");
    if (c.useCreator && c.creatorId <= 0)
        return {error, QStringLiteral("Не задан <b>автор поручения</b>.")};
    if (c.useWorker && c.workerId <= 0)
        return {error, QStringLiteral("Не задан <b>ответственный исполнитель</b>.")};
    QList<SqlCondition> parts;
    const QString phrase = c.phrase.trimmed();
    if (!phrase.isEmpty())
        parts << SqlCondition::anyOf({SqlCondition::containsText(QStringLiteral("TITLE"), QStringLiteral("Фраза"), phrase),
                                      SqlCondition::containsText(QStringLiteral("DESCRIPTION"), QStringLiteral("Фраза"), phrase)});
    if (c.useCreator)
        parts << SqlCondition::equals(QStringLiteral("MISSION.CREATOR_ID"), QStringLiteral("Автор"), c.creatorId);
    if (c.useWorker)
        parts << SqlCondition::equals(QStringLiteral("MISSION.WORKER_ID"), QStringLiteral("Кому"), c.workerId);
    if (c.useStatus)
        parts << SqlCondition::equals(QStringLiteral("MISSION.STATUS"), QStringLiteral("Статус"), c.status);
    // A day: from its start to the next one's, the same on both databases.
    const QList<QPair<const char*, QDate>> days = {
        {"CREATE_DATETIME", c.created},  {"FINISH_NEED_DATETIME", c.finishNeed}, {"ACCEPT_DATETIME", c.accepted},
        {"DISCARD_DATETIME", c.discarded}, {"FINISH_DATETIME", c.finished},       {"SHELVE_DATETIME", c.shelved}};
    for (const auto& [column, day] : days) {
        if (!day.isValid())
            continue;
        const QString col = QString::fromLatin1(column);
        parts << SqlCondition::allOf({SqlCondition::compare(col, QStringLiteral(">="), QStringLiteral("С"), QDateTime(day, QTime(0, 0))),
                                      SqlCondition::compare(col, QStringLiteral("<"), QStringLiteral("По"),
                                                            QDateTime(day.addDays(1), QTime(0, 0)))});
    }
    if (parts.isEmpty())
        return {error, QStringLiteral("Не заданы <b>условия поиска</b>.")};
    *condition = SqlCondition::allOf(parts).render();
    return {};
}

}  // namespace kv::mission
