// The ribbon commands of the boards: the drivers' occupancy board.
#pragma once

namespace kv {

class TDesktopForm;

void BindDeskCommands(TDesktopForm& desktop);

}  // namespace kv
