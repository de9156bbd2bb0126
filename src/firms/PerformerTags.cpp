/*
 * Keeps the performers' tags, the rows of Метки with Тип 1, and the marks that tie them to
 * performers, the rows of Отметки with Контр 1. Create, Rename and Delete check their input and
 * the right first, then do the write, the log entry and the notice in one transaction of their
 * own. SavePerformerTags differs: it opens no transaction and checks no right, so its caller has
 * to do both.
 */
#include "firms/PerformerTags.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kTagTaken = QStringLiteral("Метка с данным наименованием <b>уже существует</b> в системе.");

bool taken(db::Database& db, const QString& name, int exceptId)
{
    // exceptId leaves the tag being renamed out of the search, so that saving it under its own
    // name is not refused; Create has no such row and passes 0. Whether case counts is up to the
    // database's comparison.
    Query q(db, QStringLiteral("select ID from Метки where Тип=1 and Метка=:N and ID<>:ID"));
    q.bind(QStringLiteral("N"), name).bind(QStringLiteral("ID"), exceptId).open();
    return !q.isEmpty();
}

}  // namespace

PerformerTagStore::PerformerTagStore(AppContext& ctx) : m_ctx(ctx) {}

bool PerformerTagStore::Editable() const
{
    return m_ctx.rights().ACCESS_EDITOR_WRK_EDIT;
}

QList<QPair<int, QString>> PerformerTagStore::All()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Метка from Метки where Тип=1 order by Метка"));
    QList<QPair<int, QString>> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Метка"))});
    return list;
}

QList<int> PerformerTagStore::Of(int workerId)
{
    // No order is asked for, so the caller must not rely on one.
    Query q(m_ctx.db(), QStringLiteral("select Метка_ID from Отметки where Контр=1 and Контр_ID=:W"));
    q.bind(QStringLiteral("W"), workerId);
    QList<int> ids;
    for (q.open(); !q.eof(); q.next())
        ids << q.integer(QStringLiteral("Метка_ID"));
    return ids;
}

Refusal PerformerTagStore::Create(const QString& typed, int* id)
{
    // The name is cut before the check, so taken() looks for the very text that will be stored:
    // two names that differ only after kTagLength characters are duplicates.
    const QString name = db::LeftText(typed.trimmed(), kTagLength);
    if (name.isEmpty())
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указано <b>наименование</b> метки.")};
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    if (taken(m_ctx.db(), name, 0))
        return {QStringLiteral("Ошибка создания"), kTagTaken};
    Query q(m_ctx.db(), QStringLiteral("insert into Метки (Тип, Метка) values (1, :N)"));
    q.bind(QStringLiteral("N"), name).exec();
    // id may be null when the caller has no use for the key; after a refusal it is left untouched.
    if (id)
        *id = int(q.lastInsertId());
    m_ctx.SaveToLog(QStringLiteral("Создание метки исполнителя ") + name);
    m_ctx.notices().post({QStringLiteral("Метки"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal PerformerTagStore::Rename(int id, const QString& typed)
{
    const QString name = db::LeftText(typed.trimmed(), kTagLength);
    if (name.isEmpty())
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указано <b>наименование</b> метки.")};
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    if (taken(m_ctx.db(), name, id))
        return {QStringLiteral("Ошибка переименования"), kTagTaken};
    // With Тип=1 in the condition, the ID of a tag of another kind changes no row.
    Query q(m_ctx.db(), QStringLiteral("update Метки set Метка=:N where ID=:ID and Тип=1"));
    q.bind(QStringLiteral("N"), name).bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Переименование метки исполнителя ") + name);
    m_ctx.notices().post({QStringLiteral("Метки"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal PerformerTagStore::Delete(int id)
{
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    // This query does two jobs: it proves that the ID is a performers' tag, which the delete by ID
    // alone relies on, and it keeps the name for the log entry written after the row is gone. A
    // tag already deleted counts as success.
    Query n(m_ctx.db(), QStringLiteral("select Метка from Метки where ID=:ID and Тип=1"));
    n.bind(QStringLiteral("ID"), id).open();
    if (n.isEmpty())
        return {};
    Query d(m_ctx.db(), QStringLiteral("delete from Метки where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    // Without this the performers would keep marks that point to a tag that no longer exists.
    Query m(m_ctx.db(), QStringLiteral("delete from Отметки where Контр=1 and Метка_ID=:ID"));
    m.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление метки исполнителя ") + n.str(QStringLiteral("Метка")));
    m_ctx.notices().post({QStringLiteral("Метки"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

// Brings the stored marks in line with tags by their difference, so unchanged marks keep their
// rows. With tags 3, 5, 5 stored and 5, 7 wanted, the first 5 is kept, the rows of 3 and of the
// second 5 are deleted, and 7 is inserted.
void SavePerformerTags(db::Database& db, int workerId, const QList<int>& tags)
{
    Query q(db, QStringLiteral("select ID, Метка_ID from Отметки where Контр=1 and Контр_ID=:W"));
    q.bind(QStringLiteral("W"), workerId);
    QList<int> kept;
    QList<int> gone;
    for (q.open(); !q.eof(); q.next()) {
        const int tag = q.integer(QStringLiteral("Метка_ID"));
        // kept holds tag keys but gone holds keys of Отметки rows, since a doubled mark has to
        // lose one row and not the other.
        if (tags.contains(tag) && !kept.contains(tag))
            kept << tag;
        else
            gone << q.integer(QStringLiteral("ID"));
    }
    for (int id : gone) {
        Query d(db, QStringLiteral("delete from Отметки where ID=:ID"));
        d.bind(QStringLiteral("ID"), id).exec();
    }
    for (int tag : tags) {
        if (kept.contains(tag))
            continue;
        Query i(db, QStringLiteral("insert into Отметки (Контр, Контр_ID, Метка_ID) values (1, :W, :T)"));
        i.bind(QStringLiteral("W"), workerId).bind(QStringLiteral("T"), tag).exec();
        // Noted as kept so that a tag listed twice in tags is inserted once.
        kept << tag;
    }
}

}  // namespace kv
