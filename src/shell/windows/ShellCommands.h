// The main window's own commands on the ribbon and in the settings view: the
// help and support links, the online question to the support, the blanks
// archive.
#pragma once

#include <QString>

namespace kv {

class TDesktopForm;

// The user's manual in the program folder ("Руководство пользователя").
inline const QString kUserManualFile = QStringLiteral("UserManual.pdf");

// Binds them. The web pages and the support come only with a service host
// in config.ini; without one they are not offered.
void BindShellCommands(TDesktopForm& desktop);

// The support request of this installation: the main own firm, the user's
// mail address of the mail settings, the version and the system.
struct SupportRequest;
SupportRequest CurrentSupportRequest(TDesktopForm& desktop);

}  // namespace kv
