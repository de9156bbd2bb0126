// The ribbon commands of the boards (the drivers' occupancy board) and of
// the route planner export.
#pragma once

namespace kv {

class TDesktopForm;

void BindDeskCommands(TDesktopForm& desktop);

}  // namespace kv
