// The user's favourites list as the set-up window edits it: one entry per
// command, "+" before the name of a command the menu shows, in menu order.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct FavoriteEntry {
    QString name;  // the command's name, without "+"
    bool on = false;
};

// Brings every candidate command into the list: an empty list becomes all
// the candidates, off, in their order; a candidate the list lacks (under
// either form, letter case ignored) is appended, off. Entries that are no
// candidates stay where they are.
void MergeFavoriteCandidates(QStringList& list);

QList<FavoriteEntry> FavoriteEntries(const QStringList& list);
QStringList FavoriteList(const QList<FavoriteEntry>& entries);

}  // namespace kv
