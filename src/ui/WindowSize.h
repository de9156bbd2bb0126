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

// Called again, the new size replaces the one designed before.
void SetDesignedSize(QWidget* window, QSize designed);

// Keeps the frame that holds the window in the main window (its
// QMdiSubWindow) at least as large as the window's least size, whenever that
// changes (a larger font, a longer text) and whatever size the frame is given
// (a stored size, the mouse): the window is never cut by its frame.
void KeepFrameAround(QWidget* window);

}  // namespace kv::ui
