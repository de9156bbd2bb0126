// The subcontractor's request of one stage of an order, as the order
// window's stages page asks for it ("Заявка Исп", "Уже подписанная",
// "Отправить @"), and the number dialog in front of it when the numbering of
// printed requests is under control.
#pragma once

class QWidget;

namespace kv {

class TChildWindowHost;

// Builds the request of the stage (Привлечены.ID) of the order; rowNum is
// the stage's place in the order's list. Signed takes the blanks with the
// stamp first; toSend saves it as a PDF and hands it to the request mailer
// of the host, else it is shown. Failures are told in a message.
void SubWorkerOrder(TChildWindowHost& host, QWidget* parent, int orderId, int stageId, int rowNum, bool signedBlank, bool toSend);

}  // namespace kv
