// The favourites menu at the end of the quick-access bar: the ribbon
// commands a user may pick, their titles in the favourites window, and the
// user's list (Пользователи.Favorites, one command a line, "+" before the
// name of a command the menu shows).
#pragma once

#include "shell/CommandIds.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace kv {

// The commands offered as favourites, in the order the favourites window
// lists them.
const QList<CommandId>& FavoriteCandidates();

// The title of a command whose caption alone would be ambiguous outside its
// ribbon group ("Расчет за период — По клиенту"); "" for the others, which
// keep their caption.
QString FavoriteTitleOverride(CommandId command);

// The commands the menu shows, in list order: the lines marked "+" that name
// a command of the main window that `offered` lets through. Other lines
// (without "+", empty, unknown names) are skipped.
QList<CommandId> FavoriteMenuCommands(const QStringList& lines, const std::function<bool(CommandId)>& offered);

}  // namespace kv
