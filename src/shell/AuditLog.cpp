#include "platform/db/TextColumns.h"
#include "shell/AuditLog.h"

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

}  // namespace kv
