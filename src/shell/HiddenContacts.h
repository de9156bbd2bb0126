// The contacts a user may be kept from: with the user's "HideContacts" the
// phones and e-mail of a client and its contact persons show only to the
// client's own manager, and a driver's to nobody. The one rule for what is
// shown and for what is searched: a search never matches a contact the user
// may not see, or a hidden number could be read a digit at a time.
#pragma once

#include "platform/db/SqlCondition.h"

#include <QString>

namespace kv {

struct Session;

// Whether the user sees the contacts of a client of this manager (0: none).
bool ClientContactsVisible(const Session& session, int managerId);

// A match over the phones or e-mail of clients or their contact persons,
// kept to the clients whose contacts the user sees; managerColumn names the
// column of the client's manager in the search ("Manager_ID",
// "Клиенты.Manager_ID"). The match as it is for a user who sees them all.
SqlCondition VisibleClientContacts(const Session& session, const SqlCondition& match, const QString& managerColumn);

// A match over drivers' phones: none for a user who does not see them.
SqlCondition VisibleDriverContacts(const Session& session, const SqlCondition& match);

}  // namespace kv
