// The size of a window whose children sit in Qt layouts. The window opens at
// the size it was designed with and keeps it, unless its contents need more
// room (a larger font, a longer text): then it grows, wider for what cannot
// wrap, taller for the lines of its word-wrapped labels at its width. It never
// gets smaller than designed.
//
//   auto* col = new QVBoxLayout(this);
//   col->addWidget(...);
//   ui::SetDesignedSize(this, {524, 162});
#pragma once

#include <QSize>

class QWidget;

namespace kv::ui {

void SetDesignedSize(QWidget* window, QSize designed);

}  // namespace kv::ui
