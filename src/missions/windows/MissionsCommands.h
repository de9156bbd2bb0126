// The ribbon's "Поручения" (the missions journal) and the orders journal's
// "Поручение по заказу" (a new mission about the current order, addressed to
// the user who created the order).
#pragma once

namespace kv {

class TDesktopForm;

void BindMissionsCommands(TDesktopForm& desktop);
void MissionByOrderBtnClick(TDesktopForm& desktop);

}  // namespace kv
