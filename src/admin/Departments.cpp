/*
 * Keeps the rows of Отделы for the user card: reads the active ones, adds and renames them, and
 * hands deletion to the shared soft delete. Create and Rename test the right first, then the
 * trimmed name, and only then go to the database. Their name check, write, log entry and change
 * notice sit inside one transaction, and a refusal leaves it before the commit.
 */
#include "admin/Departments.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kDepartments = QStringLiteral("Отделы");
const QString kDepartmentTaken = QStringLiteral("Отдел с данным наименованием <b>уже существует</b> в системе.");
const QString kDepartmentEmpty = QStringLiteral("Не указано <b>наименование</b> отдела.");

// Names the table, the name column and the active column for catalogue::NameTaken; with Активно
// given, the name of a deactivated department can be used again.
catalogue::UniqueName uniqueName()
{
    return {kDepartments, QStringLiteral("Отдел"), QStringLiteral("Активно"), {}, {}};
}

}  // namespace

QList<catalogue::Row> DepartmentStore::List()
{
    m_ctx.CheckConnection();
    // ID as the second sort key keeps departments of equal name in a steady order.
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Отдел from Отделы where Активно=:Активно order by Отдел, ID"));
    q.bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    return catalogue::ReadRows(q, QStringLiteral("Отдел"));
}

Refusal DepartmentStore::Create(const QString& typed, int* id)
{
    const QString title = QStringLiteral("Ошибка создания");
    if (!m_ctx.rights().ACCESS_CONTROL_USER)
        return catalogue::AccessDenied();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {title, kDepartmentEmpty};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    return catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db);
        if (catalogue::NameTaken(db, uniqueName(), name))
            return {title, kDepartmentTaken};
        db::Query q(db, QStringLiteral("insert into Отделы (Отдел, Активно) values (:Отдел, :Активно)"));
        q.bind(QStringLiteral("Отдел"), name).bind(QStringLiteral("Активно"), db.dialect().GetBool(true)).exec();
        // The new ID reaches the caller before the commit, so it counts only together with an
        // empty Refusal.
        const int newId = int(q.lastInsertId());
        if (id)
            *id = newId;
        m_ctx.SaveToLog(QStringLiteral("Создание отдела ") + name);
        m_ctx.notices().post({kDepartments, newId, Change::Kind::Created});
        tr.commit();
        return {};
    });
}

Refusal DepartmentStore::Rename(int id, const QString& typed)
{
    const QString title = QStringLiteral("Ошибка переименования");
    if (!m_ctx.rights().ACCESS_CONTROL_USER)
        return catalogue::AccessDenied();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {title, kDepartmentEmpty};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    return catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db);
        // A department another workstation deleted meanwhile is not renamed
        // behind the list's back.
        if (Refusal gone = catalogue::GoneOrInactive(db, kDepartments, id,
                                                     QStringLiteral("Отдел <b>удален</b> другим пользователем."))) {
            // The helper was given only the message text, so the title of this command is put on
            // here.
            gone.title = title;
            return gone;
        }
        db::Query old(db, QStringLiteral("select Отдел from Отделы where ID=:ID"));
        old.bind(QStringLiteral("ID"), id).open();
        // A missing row or an unchanged name ends as success, without an update, log entry or
        // notice.
        if (old.isEmpty() || old.str(QStringLiteral("Отдел")) == name)
            return {};
        // The department's own ID is passed so that its own row does not count as a clash; Create
        // has no such row yet.
        if (catalogue::NameTaken(db, uniqueName(), name, id))
            return {title, kDepartmentTaken};
        db::Query q(db, QStringLiteral("update Отделы set Отдел=:Отдел where ID=:ID"));
        q.bind(QStringLiteral("Отдел"), name).bind(QStringLiteral("ID"), id).exec();
        m_ctx.SaveToLog(QStringLiteral("Переименование отдела ") + name);
        m_ctx.notices().post({kDepartments, id, Change::Kind::Changed});
        tr.commit();
        return {};
    });
}

bool DepartmentStore::MayDelete() const
{
    // Delete asks this same method, so a button governed by it and the command follow one rule.
    return m_ctx.rights().ACCESS_CONTROL_USER && m_ctx.rights().ACCESS_EDITOR_ADV_DEL;
}

Refusal DepartmentStore::Delete(int id)
{
    if (!MayDelete())
        return catalogue::AccessDenied();
    return catalogue::SoftDelete(m_ctx, kDepartments, QStringLiteral("Отдел"), id, QStringLiteral("Удаление отдела "));
}

}  // namespace kv
