/*
 * Converts the favourites list between its stored lines and editable entries, a leading "+"
 * carrying the on flag, and tops it up with the candidates it lacks.
 */
#include "desk/FavoritesSetup.h"

#include "shell/CommandIds.h"
#include "shell/Favorites.h"

#include <QSet>

namespace kv {

void MergeFavoriteCandidates(QStringList& list)
{
    QSet<QString> held;
    for (const QString& line : std::as_const(list))
        held.insert((line.startsWith(u'+') ? line.mid(1) : line).toLower());
    for (CommandId id : FavoriteCandidates()) {
        const QString name = CommandName(id);
        if (!held.contains(name.toLower())) {
            list.append(name);
            // The added name counts as held from here on, so a candidate name that comes twice,
            // even in another letter case, is appended once.
            held.insert(name.toLower());
        }
    }
}

QList<FavoriteEntry> FavoriteEntries(const QStringList& list)
{
    QList<FavoriteEntry> entries;
    for (const QString& line : list) {
        if (line.trimmed().isEmpty())
            continue;
        const bool on = line.startsWith(u'+');
        entries.append({on ? line.mid(1) : line, on});
    }
    return entries;
}

QStringList FavoriteList(const QList<FavoriteEntry>& entries)
{
    QStringList list;
    for (const FavoriteEntry& e : entries)
        list.append(e.on ? QStringLiteral("+") + e.name : e.name);
    return list;
}

}  // namespace kv
