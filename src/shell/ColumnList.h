// The settings page's copy of the orders journal's column set: one row per
// position of the journal, leftmost first, each carrying the kind shown
// there, whether it is shown and its width. The page edits the copy (rows
// dragged into another order, boxes ticked); only StoreColumnList brings it
// back into the set, whole rows at a time, so the set stays each kind once.
//
// The set itself is the journal's (ColType, ColShow and ColSize indexed by
// position from 1); any class with those three arrays fits:
//
//   ColumnList list;
//   list.LoadColumnList(journalColumns);
//   list.MoveRow(32, 0);                   // "Сумма" to the first position
//   list.StoreColumnList(journalColumns);
#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <iterator>

namespace kv {

struct ColumnListRow {
    int kind = 0;
    bool shown = false;
    int width = 0;

    friend bool operator==(const ColumnListRow&, const ColumnListRow&) = default;
};

// What the page shows of a kind: its title (the row's caption), the hint
// under the caption and what the journal's popup note of the kind shows.
struct ColumnKindTexts {
    std::function<QString(int kind)> title;
    std::function<QString(int kind)> hint;
    std::function<QString(int kind)> note;
};

class ColumnList {
public:
    QList<ColumnListRow> rows;

    // The rows from a set's positions 1 .. size - 1.
    template <class Set>
    void LoadColumnList(const Set& set)
    {
        rows.clear();
        for (std::size_t p = 1; p < std::size(set.ColType); ++p)
            rows.append({int(set.ColType[p]), bool(set.ColShow[p]), int(set.ColSize[p])});
    }
    // The rows back into the set, in their current order. A list that does
    // not hold each of the set's kinds exactly once (none loaded yet) leaves
    // the set as it is; false then.
    template <class Set>
    bool StoreColumnList(Set& set) const
    {
        if (qsizetype(std::size(set.ColType)) != rows.size() + 1 || !IsPermutation())
            return false;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const auto p = std::size_t(r + 1);
            set.ColType[p] = rows[r].kind;
            set.ColShow[p] = rows[r].shown;
            set.ColSize[p] = rows[r].width;
        }
        return true;
    }

    // Moves a whole row (kind, box and width) to another place; the rows in
    // between close up. Indexes outside the list change nothing.
    void MoveRow(qsizetype from, qsizetype to);
    // Ticks or unticks a row's box.
    void Toggle(qsizetype row);
    // Each kind 1 .. rows.size() exactly once.
    bool IsPermutation() const;
};

// The column search of the page: whether each title is kept by the text
// typed into the search box (the titles that contain it, compared in lower
// case; all of them for a blank text).
QList<bool> ColumnSearchMatches(const QStringList& titles, const QString& text);

}  // namespace kv
