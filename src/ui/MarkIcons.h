// The delivery marks of a document or a contract as small pictures side by
// side: the scan copy, then the signed original or else the copy sent. A
// null pixmap without marks. The pictures of each combination are drawn
// once and kept.
#pragma once

#include <QPixmap>

namespace kv::ui {

QPixmap MarkIcons(bool scan, bool orig, bool sent, int side);

}  // namespace kv::ui
