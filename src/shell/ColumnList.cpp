/*
 * Reorders and ticks the rows of the edited column list, tests whether its kinds are complete, and
 * matches titles against the search text.
 */
#include "shell/ColumnList.h"

namespace kv {

void ColumnList::MoveRow(qsizetype from, qsizetype to)
{
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size() || from == to)
        return;
    rows.move(from, to);
}

void ColumnList::Toggle(qsizetype row)
{
    if (row >= 0 && row < rows.size())
        rows[row].shown = !rows[row].shown;
}

bool ColumnList::IsPermutation() const
{
    // Kinds count from 1, hence the extra slot. Being in range and unrepeated also proves that
    // none is missing: 3, 1, 2 passes, while 1, 1, 3 fails at the second row.
    QList<bool> seen(rows.size() + 1, false);
    for (const ColumnListRow& r : rows) {
        if (r.kind < 1 || r.kind > rows.size() || seen[r.kind])
            return false;
        seen[r.kind] = true;
    }
    return true;
}

QList<bool> ColumnSearchMatches(const QStringList& titles, const QString& text)
{
    const QString wanted = text.trimmed().isEmpty() ? QString() : text.toLower();
    QList<bool> kept;
    kept.reserve(titles.size());
    for (const QString& t : titles)
        kept.append(wanted.isEmpty() || t.toLower().contains(wanted));
    return kept;
}

}  // namespace kv
