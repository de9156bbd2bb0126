// The ribbon command of the CRM window and the reminder centre that the main
// window keeps for the whole run.
#pragma once

namespace kv {

class TDesktopForm;

void BindCrmCommands(TDesktopForm& desktop);

}  // namespace kv
