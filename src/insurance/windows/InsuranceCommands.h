// The main window's cargo insurance commands: "Полисы" (the claim journal),
// "Страхование груза  →  Совкомбанк" of the orders journal's menu and the
// ribbon's "Экспорт", and the order window's insurance links.
#pragma once

namespace kv {

class TDesktopForm;
class TInsuranceEditForm;

void BindInsuranceCommands(TDesktopForm& desktop);

// "Страхование груза  →  Совкомбанк": the active order window is stored and
// its order insured; else the journal's current order.
void SovcombankBtnClick(TDesktopForm& desktop);
// The order's claim: a new one when the order has none or its latest one
// allows another (checkExists), else the latest one for viewing.
TInsuranceEditForm* SovComInsurance(TDesktopForm& desktop, int orderId, bool checkExists);

}  // namespace kv
