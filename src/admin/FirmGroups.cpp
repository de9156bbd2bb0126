#include "admin/FirmGroups.h"

#include "platform/db/Query.h"

#include <QStringList>

namespace kv {

QList<FirmItem> ActiveFirms(db::Database& db)
{
    db::Query q(db, QStringLiteral("select ID, Firm from Фирмы where Active=:Active order by Firm"));
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(true));
    QList<FirmItem> firms;
    for (q.open(); !q.eof(); q.next())
        firms.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Firm"))});
    return firms;
}

QList<int> FirmIdList(const QString& text)
{
    QList<int> ids;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

}  // namespace kv
