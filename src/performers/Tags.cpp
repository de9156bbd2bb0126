#include "performers/Tags.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"

namespace kv {

namespace {

using db::Query;

const QString kTagTaken = QStringLiteral("Метка с данным наименованием <b>уже существует</b> в системе.");

bool tagTaken(db::Database& db, int kind, const QString& name, int exceptId)
{
    Query q(db, QStringLiteral("select ID from Метки where Тип=:K and Метка=:N and ID<>:ID"));
    q.bind(QStringLiteral("K"), kind).bind(QStringLiteral("N"), name).bind(QStringLiteral("ID"), exceptId).open();
    return !q.isEmpty();
}

// "исполнителя" or "транспорта", as the log names the tags.
QString ownerWord(TagKind kind)
{
    return kind == TagKind::Vehicle ? QStringLiteral("транспорта") : QStringLiteral("исполнителя");
}

}  // namespace

TagStore::TagStore(AppContext& ctx, TagKind kind) : m_ctx(ctx), m_kind(kind) {}

bool TagStore::Editable() const
{
    const Rights& r = m_ctx.rights();
    return m_kind == TagKind::Vehicle ? r.ACCESS_EDITOR_TRP_EDIT : r.ACCESS_EDITOR_WRK_EDIT;
}

QList<QPair<int, QString>> TagStore::All()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Метка from Метки where Тип=:K order by Метка"));
    q.bind(QStringLiteral("K"), int(m_kind));
    QList<QPair<int, QString>> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Метка"))});
    return list;
}

QList<int> TagStore::Of(int ownerId)
{
    Query q(m_ctx.db(), QStringLiteral("select Метка_ID from Отметки where Контр=:K and Контр_ID=:W"));
    q.bind(QStringLiteral("K"), int(m_kind)).bind(QStringLiteral("W"), ownerId);
    QList<int> ids;
    for (q.open(); !q.eof(); q.next())
        ids << q.integer(QStringLiteral("Метка_ID"));
    return ids;
}

Refusal TagStore::Create(const QString& typed, int* id)
{
    const QString name = db::LeftText(typed.trimmed(), kTagLength);
    if (name.isEmpty())
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указано <b>наименование</b> метки.")};
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    if (tagTaken(m_ctx.db(), int(m_kind), name, 0))
        return {QStringLiteral("Ошибка создания"), kTagTaken};
    Query q(m_ctx.db(), QStringLiteral("insert into Метки (Тип, Метка) values (:K, :N)"));
    q.bind(QStringLiteral("K"), int(m_kind)).bind(QStringLiteral("N"), name).exec();
    if (id)
        *id = int(q.lastInsertId());
    m_ctx.SaveToLog(QStringLiteral("Создание метки ") + ownerWord(m_kind) + u' ' + name);
    m_ctx.notices().post({QStringLiteral("Метки"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal TagStore::Rename(int id, const QString& typed)
{
    const QString name = db::LeftText(typed.trimmed(), kTagLength);
    if (name.isEmpty())
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указано <b>наименование</b> метки.")};
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    if (const Refusal gone = catalogue::Gone(m_ctx.db(), QStringLiteral("Метки"), id,
                                             QStringLiteral("Метка <b>удалена</b> другим пользователем.")))
        return {QStringLiteral("Ошибка переименования"), gone.html};
    if (tagTaken(m_ctx.db(), int(m_kind), name, id))
        return {QStringLiteral("Ошибка переименования"), kTagTaken};
    Query q(m_ctx.db(), QStringLiteral("update Метки set Метка=:N where ID=:ID and Тип=:K"));
    q.bind(QStringLiteral("N"), name).bind(QStringLiteral("ID"), id).bind(QStringLiteral("K"), int(m_kind)).exec();
    m_ctx.SaveToLog(QStringLiteral("Переименование метки ") + ownerWord(m_kind) + u' ' + name);
    m_ctx.notices().post({QStringLiteral("Метки"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal TagStore::Delete(int id)
{
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    Query n(m_ctx.db(), QStringLiteral("select Метка from Метки where ID=:ID and Тип=:K"));
    n.bind(QStringLiteral("ID"), id).bind(QStringLiteral("K"), int(m_kind)).open();
    if (n.isEmpty())
        return {};
    Query d(m_ctx.db(), QStringLiteral("delete from Метки where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    Query m(m_ctx.db(), QStringLiteral("delete from Отметки where Контр=:K and Метка_ID=:ID"));
    m.bind(QStringLiteral("K"), int(m_kind)).bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление метки ") + ownerWord(m_kind) + u' ' + n.str(QStringLiteral("Метка")));
    m_ctx.notices().post({QStringLiteral("Метки"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal TagStore::Save(int ownerId, const QList<int>& tags, const QString& name)
{
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    SaveTags(m_ctx.db(), m_kind, ownerId, tags);
    m_ctx.SaveToLog(QStringLiteral("Редактирование меток ") + ownerWord(m_kind) + u' ' + name);
    m_ctx.notices().post({QStringLiteral("Отметки"), ownerId, Change::Kind::Changed});
    tr.commit();
    return {};
}

void SaveTags(db::Database& db, TagKind kind, int ownerId, const QList<int>& tags)
{
    Query q(db, QStringLiteral("select ID, Метка_ID from Отметки where Контр=:K and Контр_ID=:W"));
    q.bind(QStringLiteral("K"), int(kind)).bind(QStringLiteral("W"), ownerId);
    QList<int> kept;
    QList<int> gone;
    for (q.open(); !q.eof(); q.next()) {
        const int tag = q.integer(QStringLiteral("Метка_ID"));
        if (tags.contains(tag) && !kept.contains(tag))
            kept << tag;
        else
            gone << q.integer(QStringLiteral("ID"));
    }
    for (int id : gone) {
        Query d(db, QStringLiteral("delete from Отметки where ID=:ID"));
        d.bind(QStringLiteral("ID"), id).exec();
    }
    // A tag deleted on another workstation since the list was shown takes
    // no mark: its deletion took its marks from everyone.
    Query known(db, QStringLiteral("select ID from Метки where Тип=:K"));
    known.bind(QStringLiteral("K"), int(kind)).open();
    QList<int> existing;
    for (; !known.eof(); known.next())
        existing << known.integer(QStringLiteral("ID"));
    for (int tag : tags) {
        if (kept.contains(tag) || !existing.contains(tag))
            continue;
        Query i(db, QStringLiteral("insert into Отметки (Контр, Контр_ID, Метка_ID) values (:K, :W, :T)"));
        i.bind(QStringLiteral("K"), int(kind)).bind(QStringLiteral("W"), ownerId).bind(QStringLiteral("T"), tag).exec();
        kept << tag;
    }
}

}  // namespace kv
