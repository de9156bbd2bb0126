// Mass SMS and mass e-mail to a list of performers, for windows that list
// performers but cannot reach the mailing windows themselves (the occupancy
// board). The program sets the openers on the window host; while an opener
// is not set the windows hide its button.
#pragma once

#include <QList>

#include <functional>

namespace kv {

class TChildWindowHost;

enum class MassSendKind { Sms, Mail };

// Opens the mass mailing limited to the performers (Исполнители.ID) given.
using MassSendOpener = std::function<void(const QList<int>& performers)>;

void SetMassSendOpener(TChildWindowHost& host, MassSendKind kind, MassSendOpener opener);
MassSendOpener FindMassSendOpener(TChildWindowHost* host, MassSendKind kind);

}  // namespace kv
