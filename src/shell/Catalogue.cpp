/*
 * Builds the refusals that catalogue stores hand back and runs the queries behind unique names,
 * row locks, default marks and soft deletion. Table and column names are put into the SQL text,
 * because a bound parameter can stand only for a value, so callers must pass fixed identifiers.
 * The row checks and LockForDefault add the dialect's forUpdate() text and belong in the same
 * transaction as the update they prepare.
 */
#include "shell/Catalogue.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"

namespace kv::catalogue {

Refusal RequiredFields()
{
    return {QStringLiteral("Ошибка заполнения"), kRequiredFieldsText};
}

Refusal Duplicate(bool newRow, const QString& html)
{
    return {newRow ? QStringLiteral("Ошибка создания") : QStringLiteral("Ошибка сохранения"), html};
}

Refusal AccessDenied()
{
    return {kAccessDeniedTitle, kAccessDeniedText};
}

Refusal DeleteRefused(const QString& html)
{
    return {QStringLiteral("Ошибка удаления"), html};
}

Refusal NotStored(const QString& html)
{
    return {QStringLiteral("Ошибка сохранения"), html};
}

Refusal Gone(db::Database& db, const QString& table, int id, const QString& html)
{
    db::Query q(db, QStringLiteral("select ID from %1 where ID=:ID").arg(table) + db.dialect().forUpdate());
    q.bind(QStringLiteral("ID"), id).open();
    // An empty Refusal has no title, which is what refused() tests, so the caller goes on with its
    // update.
    return q.isEmpty() ? NotStored(html) : Refusal{};
}

Refusal GoneOrInactive(db::Database& db, const QString& table, int id, const QString& html, const QString& activeColumn)
{
    db::Query q(db, QStringLiteral("select ID from %1 where ID=:ID and %2=:Активно").arg(table, activeColumn) +
                        db.dialect().forUpdate());
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Активно"), db.dialect().GetBool(true)).open();
    return q.isEmpty() ? NotStored(html) : Refusal{};
}

Refusal StoreText(const std::function<Refusal()>& store)
{
    // Only these two exceptions become refusals; anything else thrown by the store passes on to
    // the caller.
    try {
        return store();
    } catch (const db::TextTooLong& e) {
        return NotStored(e.html());
    } catch (const db::IllFormedText& e) {
        return NotStored(e.html());
    }
}

bool NameTaken(db::Database& db, const UniqueName& rule, const QString& name, int exceptId)
{
    db::Query q(db);
    q.add(QStringLiteral("select ID from %1 where %2=:Имя").arg(rule.table, rule.column));
    q.bind(QStringLiteral("Имя"), name);
    if (!rule.activeColumn.isEmpty()) {
        q.add(QStringLiteral("and %1=:Активно").arg(rule.activeColumn));
        q.bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    }
    if (!rule.scopeColumn.isEmpty()) {
        q.add(QStringLiteral("and %1=:Область").arg(rule.scopeColumn));
        q.bind(QStringLiteral("Область"), rule.scopeValue);
    }
    // For a stored row its own name must not count as a duplicate; 0 leaves nobody out, as suits a
    // row not stored yet.
    if (exceptId != 0) {
        q.add(QStringLiteral("and ID<>:ID"));
        q.bind(QStringLiteral("ID"), exceptId);
    }
    q.open();
    return !q.isEmpty();
}

QList<Row> ReadRows(db::Query& q, const QString& nameColumn)
{
    QList<Row> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(nameColumn), false, {}, {}});
    return rows;
}

std::optional<QString> Deactivate(db::Database& db, const QString& table, const QString& nameColumn, int id)
{
    db::Query q(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(nameColumn, table));
    q.bind(QStringLiteral("ID"), id).open();
    // The name is read before the update, so a missing row ends here with nothing written.
    if (q.isEmpty())
        return std::nullopt;
    const QString name = q.str(nameColumn);
    db::Query u(db, QStringLiteral("update %1 set Активно=:Активно where ID=:ID").arg(table));
    u.bind(QStringLiteral("Активно"), db.dialect().GetBool(false)).bind(QStringLiteral("ID"), id).exec();
    return name;
}

void LockForDefault(db::Database& db, const QString& table)
{
    db::Query(db, QStringLiteral("select ID from ") + table + db.dialect().forUpdate()).open();
}

void MarkDefault(db::Database& db, const QString& table, int id)
{
    // The clearing has to come first: run after the marking, it would wipe the new mark as well.
    db::Query(db, QStringLiteral("update ") + table + QStringLiteral(" set Умолчание=:Нет"))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .exec();
    if (id > 0)
        db::Query(db, QStringLiteral("update ") + table + QStringLiteral(" set Умолчание=:Да where ID=:ID"))
            .bind(QStringLiteral("Да"), db.dialect().GetBool(true))
            .bind(QStringLiteral("ID"), id)
            .exec();
}

Refusal SoftDelete(AppContext& ctx, const QString& table, const QString& nameColumn, int id, const QString& logPrefix)
{
    ctx.CheckConnection();
    db::Transaction tr(ctx.db());
    const std::optional<QString> name = Deactivate(ctx.db(), table, nameColumn, id);
    // A row that is already gone is not a refusal: the method returns before the log entry, the
    // notice and the commit.
    if (!name)
        return {};
    ctx.SaveToLog(logPrefix + *name);
    // Posted before the commit, but a notifier that was given the database holds it back through
    // afterCommit, so windows do not reload the old row.
    ctx.notices().post({table, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

int FindRow(const QStringList& texts, const QString& text, int from)
{
    if (text.isEmpty())
        return -1;
    // A negative start counts as 0, and the search does not wrap round: from 3 in a list of five,
    // only entries 3 and 4 are read.
    for (int i = qMax(0, from); i < texts.size(); ++i)
        if (texts[i].contains(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

}  // namespace kv::catalogue
