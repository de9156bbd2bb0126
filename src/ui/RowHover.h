// The row under the mouse painted in a light colour, as the column grids
// and set-up lists show it: the colour is laid under the row's cells before
// the view paints them (a cell with a colour of its own keeps it), and the
// rest of the rows stay as they are. Nothing in the model changes, so no
// item or check-box signal fires while the mouse moves.
//
//   ui::HighlightRowUnderMouse(Grid, [&ctx] { return LiteColorOf(ctx); });
#pragma once

#include <QColor>

#include <functional>

class QAbstractItemView;

namespace kv::ui {

// Installs the highlight on the view (it lives as long as the view). The
// colour is asked for at each paint, so a changed colour scheme shows at
// once; an invalid colour paints nothing.
void HighlightRowUnderMouse(QAbstractItemView* view, std::function<QColor()> color);

// The row the view has under the mouse now (-1 none), for tests.
int RowUnderMouse(const QAbstractItemView* view);

}  // namespace kv::ui
