/*
 * Reads and rewrites the Wialon_ID column of Авто, where a binding is held on the vehicle's own
 * row. SaveBindings applies its changes in list order inside one transaction and announces the
 * touched vehicles after the commit.
 */
#include "fleet/TrackerBindings.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"

namespace kv::tracker {

std::optional<BoundVehicle> VehicleOfUnit(AppContext& ctx, const QString& unitId)
{
    // Unbinding blanks the column, so a blank unit id is answered here; as a query value it could
    // match vehicles bound to nothing.
    if (unitId.trimmed().isEmpty())
        return std::nullopt;
    db::Query q(ctx.db(), QStringLiteral("select ID, Марка, Номер from Авто where Wialon_ID=:unit order by ID"));
    q.bind(QStringLiteral("unit"), unitId).open();
    if (q.eof())
        return std::nullopt;
    return BoundVehicle{q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер"))};
}

void SaveBindings(AppContext& ctx, const QList<BindingChange>& changes)
{
    if (changes.isEmpty())
        return;
    ctx.CheckConnection();
    db::Database& db = ctx.db();
    QList<int> touched;
    {
        db::Transaction tr(db);
        for (const BindingChange& c : changes) {
            // The holders are noted before the update below clears them; afterwards no query could
            // tell which vehicles to announce.
            db::Query before(db, QStringLiteral("select ID from Авто where Wialon_ID=:unit"));
            before.bind(QStringLiteral("unit"), c.unitId);
            for (before.open(); !before.eof(); before.next())
                touched << before.integer(QStringLiteral("ID"));
            db::Query drop(db, QStringLiteral("update Авто set Wialon_ID='' where Wialon_ID=:unit"));
            drop.bind(QStringLiteral("unit"), c.unitId).exec();
            if (c.vehicleId > 0) {
                // Moving a unit from vehicle 5 to vehicle 7 clears it on 5, writes it on 7 and
                // leaves both ids in touched.
                db::Query bind(db, QStringLiteral("update Авто set Wialon_ID=:unit where ID=:ID"));
                bind.bind(QStringLiteral("unit"), c.unitId).bind(QStringLiteral("ID"), c.vehicleId).exec();
                touched << c.vehicleId;
            }
        }
        tr.commit();
    }
    for (int id : touched)
        ctx.notices().post({QStringLiteral("Авто"), id, Change::Kind::Changed});
}

// The user's id is part of the key, so users get separate tokens: user 12 reads WialonToken_12.
QString TokenKey(const AppContext& ctx)
{
    return QStringLiteral("WialonToken_%1").arg(ctx.session().UserID);
}

}  // namespace kv::tracker
