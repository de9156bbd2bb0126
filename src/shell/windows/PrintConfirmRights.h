// The rights on the print confirmation ("Печать заявок"): a box whose
// request the user may not print is cleared and hidden. Applied at sign-in
// to the dialogs then open, and to each dialog made later as it is made.
#pragma once

class QWidget;

namespace kv {

struct Rights;

void ApplyPrintConfirmRights(QWidget& dialog, const Rights& rights);

}  // namespace kv
