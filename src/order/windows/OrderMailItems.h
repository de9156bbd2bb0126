// "Отправить E-mail" in the menus of the client, the client's contact, the
// performer and the performer's contact of the order window: a free message
// to that counterpart in the program's e-mail composer.
#pragma once

namespace kv {

class TOrderForm;

// Adds the four items (before "Отменить"); each is shown while the program
// has set its mailer and enabled while its field names someone.
void AddOrderMailItems(TOrderForm& w);

}  // namespace kv
