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

// Called again, the new size replaces the one designed before. A window
// never opens larger than the room it has (the main window's child area for
// a child window, the screen's work area for a window of its own) where its
// layout lets it be smaller (ScrollBodyAbove).
void SetDesignedSize(QWidget* window, QSize designed);

// A window of many fields that may need more room than a small screen has:
// its fields scroll inside it, while the last items of its layout (its row
// of buttons) stay under them, always in sight. The window's layout must be
// a box layout; its items but the last keptAtBottom go into the scroll area.
// The window still asks for the room all its fields need; where there is
// less, it takes what there is, down to a few lines of fields.
void ScrollBodyAbove(QWidget* window, int keptAtBottom = 1);

// The same for a page of a tab widget: the page holds a scroll area and the
// body inside it, which is returned to lay the page's fields on.
QWidget* ScrollingBody(QWidget* page);

// A part that shows only now and then (a hint under a field, a copy button
// beside it, a "далее" link while a box has the focus) keeps its room while
// hidden: nothing moves under the user's hand when it shows.
void KeepRoomWhenHidden(QWidget* part);

// The least size that shows every field of the window without a scroll
// bar (its scroll areas of ScrollBodyAbove and ScrollingBody at their full
// size).
QSize NeededSize(const QWidget* window);

// The room a window has: the main window's child area (less the frame) for
// a child window, the screen's work area (less the frame) for a window of
// its own; unbounded for a window that is not placed yet.
QSize RoomFor(const QWidget* window);

// Keeps the frame that holds the window in the main window (its
// QMdiSubWindow) at least as large as the window's least size, whenever that
// changes (a larger font, a longer text) and whatever size the frame is given
// (a stored size, the mouse): the window is never cut by its frame.
void KeepFrameAround(QWidget* window);

// Places a window of its own inside its screen's work area (the screen less
// its panels): moved in when it lies partly outside, made smaller (down to
// its least size) when it is larger; with fill its frame takes the whole
// work area.
void PlaceInWorkArea(QWidget* window, bool fill = false);

}  // namespace kv::ui
