// The look the main window's journal settings give the lists of journals:
// the grid font and row height of the chosen size, the header row hidden or
// shown, header lines in the grid line colour, horizontal and vertical grid
// lines each on its own, alternating row colours. The orders journal and
// the smaller journals (expenses and the like) take it from here.
#pragma once

#include <QFont>

class QTableView;

namespace kv {

struct PersonalOptions;

// The grid font of a size (1 Tahoma 8, 2 Arial 10, 3 Arial 12) and its row
// height (21, 22, 24, grown with a font the desktop draws larger).
QFont JournalGridFont(int gridFontSize, int* rowHeight);

// Applies the settings to a list; a cell delegate of the list's own keeps
// drawing its cells, the lines are drawn over them.
void ApplyJournalListLook(QTableView* list, const PersonalOptions& options);

}  // namespace kv
