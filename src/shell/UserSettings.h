// The signed-in user's settings as the run keeps them: the personal options,
// the options of the whole database, and the favourites menu. Read once at
// sign-in, written once at exit; between the two the settings pages change
// them here and every reader finds the change at once.
//
// A save writes only what differs from what the sign-in read, so an option
// this run did not change leaves a change made meanwhile on another
// workstation in place.
#pragma once

#include "shell/PersonalOptions.h"
#include "shell/SystemOptions.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

// The system pages the signed-in user may see; only those are written.
struct SystemPagesShown {
    bool system = false;      // "Параметры системы"
    bool documents = false;   // "Документы"
    bool additional = false;  // "Дополнительные настройки"
};

class UserSettings {
public:
    PersonalOptions personal;
    SystemOptions system;
    // The active document kinds the journal's date columns may show.
    QList<DateColumnKind> documentKinds;
    // The favourites menu: one ribbon command a line, "+" before the name
    // for a command in the menu (Пользователи.Favorites).
    QStringList MY_FAV_LIST;

    // Reads the user's options and the global ones, in one query each, and
    // hands the values other services read to the reference caches. When no
    // journal column is shown the boxes of the standard layout are set and
    // true is returned (the column set is then reset as well).
    bool Load(AppContext& ctx);
    // Writes the personal options, the window state (while the session mark
    // is still this run's) and the options of the shown system pages, then
    // the favourites (when this run changed them) and the end of the session
    // mark. Database errors reach the caller.
    void Save(AppContext& ctx, const SystemPagesShown& shown, bool maximised);

    // Stores a personal option at once (the journal's page-size menu) and
    // takes the value as the stored one: the exit writes it again only when
    // it is changed since. Database errors reach the caller.
    void SaveParamNow(AppContext& ctx, const QString& key, int value);

    // The values other services read from the reference caches: the working
    // days to pay, the currency and the extra units (lower case) as the
    // pages give them.
    void HandToCaches(AppContext& ctx) const;

private:
    void saveOptions(AppContext& ctx, const SystemPagesShown& shown, bool maximised);
    // What the sign-in read from stored rows (or this run stored at once): an
    // option saved with that value is not written again.
    QHash<QString, int> m_paramsRead;
    QHash<QString, QString> m_constantsRead;
    // The options no row held at the sign-in, with the values the pages
    // gave them then: saved unchanged, they are stored only while still no
    // row holds them (another workstation may have stored one meanwhile).
    QHash<QString, int> m_paramsAbsent;
    QHash<QString, QString> m_constantsAbsent;
    // The favourites as the sign-in read them; nothing before a Load.
    std::optional<QStringList> m_favoritesRead;
};

// Whether the signed-in user's session mark (Пользователи.PC) still names the
// workstation this run signed in on (a workstation without identifier: no
// name). Errors reach the caller.
bool HoldsSessionMark(AppContext& ctx);

// Clears the signed-in user's session mark (Пользователи.ST) where it is
// still this run's: the workstation the sign-in marked it with. Errors reach
// the caller.
void EndSessionMark(AppContext& ctx);

// The text of the favourites column: the lines, each ended by CR LF.
QString FavoritesText(const QStringList& lines);

}  // namespace kv
