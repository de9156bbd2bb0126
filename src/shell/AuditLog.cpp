/*
 * Writes audit rows to Протокол, either one at a time or in batches, with the time taken from the
 * database's Now().
 */
#include "platform/db/TextColumns.h"
#include "shell/AuditLog.h"

#include <algorithm>

#include "platform/db/Query.h"

namespace kv {

void SaveToLog(db::Database& db, const Session& session, const QString& action,
               const QString& description)
{
    db::Query q(db);
    q.add(QStringLiteral("insert into Протокол (Действие, User_ID, ДатаВремя, Описание)"));
    q.add(QStringLiteral("values (:Действие, :User_ID, Now(), :Описание)"));
    q.bind(QStringLiteral("Действие"), db::LeftText(action, 255))
        .bind(QStringLiteral("User_ID"), session.UserID)
        .bind(QStringLiteral("Описание"), description);
    q.exec();
}

// Sends one insert per 300 actions: 700 actions make statements of 300, 300 and 100 rows, and an
// empty list makes none.
void SaveToLog(db::Database& db, const Session& session, const QStringList& actions)
{
    constexpr qsizetype kRows = 300;
    for (qsizetype from = 0; from < actions.size(); from += kRows) {
        const qsizetype n = std::min(kRows, actions.size() - from);
        db::Query q(db);
        QString text = QStringLiteral("insert into Протокол (Действие, User_ID, ДатаВремя, Описание) values ");
        for (qsizetype i = 0; i < n; ++i) {
            // Numbered names, Д0, Д1 and so on, give each row its own action, while User_ID and
            // the description are bound once for the whole statement.
            const QString mark = QStringLiteral("Д") + QString::number(i);
            text += (i > 0 ? QStringLiteral(",(:") : QStringLiteral("(:")) + mark + QStringLiteral(", :User_ID, Now(), :Описание)");
            q.bind(mark, db::LeftText(actions[from + i], 255));
        }
        q.sql(text).bind(QStringLiteral("User_ID"), session.UserID).bind(QStringLiteral("Описание"), QString());
        q.exec();
    }
}

}  // namespace kv
