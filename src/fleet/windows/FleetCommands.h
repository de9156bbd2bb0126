// The ribbon commands of the fleet's windows (the vehicle, trailer and
// driver lists), and the link of the performer card's vehicle list to the
// vehicle card.
#pragma once

namespace kv {

class TDesktopForm;

void BindFleetCommands(TDesktopForm& desktop);

}  // namespace kv
