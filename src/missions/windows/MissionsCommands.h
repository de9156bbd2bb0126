// The ribbon's "Поручения" (the missions journal) and the orders journal's
// "Поручение по заказу" (a new mission about the current order, addressed to
// the user who created the order).
#pragma once

namespace kv {

class TChildForm;
class TDesktopForm;

void BindMissionsCommands(TDesktopForm& desktop);
// F1 in any window of the missions opens their help page.
void MissionsHelpOnF1(TChildForm& window);
void MissionByOrderBtnClick(TDesktopForm& desktop);

}  // namespace kv
