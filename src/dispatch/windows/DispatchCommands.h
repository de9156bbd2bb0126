// The main window's commands of the dispatcher's desk: "Предзаказы",
// "Статусы", "Поиск контрагента", "Контрагент" of the quick-access bar,
// the incoming call opening the counterparty search, and what these windows
// ask of the order windows and the mailing.
#pragma once

namespace kv {

class TDesktopForm;

void BindDispatchCommands(TDesktopForm& desktop);

}  // namespace kv
