/*
 * Keeps numbered lists of suggestion texts, each paired with an index for quick duplicate checks;
 * adding and clearing must change both together.
 */
#include "shell/AutoCompleteLists.h"

namespace kv {

// List numbers start at 1; null for one out of range is what the other methods test before they
// touch the arrays.
const QStringList* AutoCompleteLists::list(int t) const
{
    return t >= 1 && t <= kLists ? &m_lists[t - 1] : nullptr;
}

bool AutoCompleteLists::BaseItemExists(const QString& s, int t) const
{
    return list(t) && m_index[t - 1].contains(s);
}

// Duplicates are ignored, as is anything new once the list holds kMaxItems.
void AutoCompleteLists::AddItemToBase(const QString& s, int t)
{
    if (!list(t) || BaseItemExists(s, t))
        return;
    QStringList& l = m_lists[t - 1];
    if (l.size() < kMaxItems) {
        l.append(s);
        m_index[t - 1].insert(s);
    }
}

// Matches anywhere in the entry, ignoring case, and returns the first three hits in the order they
// were added.
QString AutoCompleteLists::GetBaseItems(const QString& s, int t) const
{
    const QStringList* l = list(t);
    if (!l || s.isEmpty())
        return {};
    const QString needle = s.toLower();
    QStringList found;
    for (const QString& entry : *l) {
        if (entry.toLower().contains(needle)) {
            found.append(entry);
            if (found.size() == 3)
                break;
        }
    }
    return found.join(u'\n');
}

int AutoCompleteLists::count(int t) const
{
    const QStringList* l = list(t);
    return l ? int(l->size()) : 0;
}

QString AutoCompleteLists::item(int t, int i) const
{
    const QStringList* l = list(t);
    return l && i >= 1 && i <= l->size() ? l->at(i - 1) : QString();
}

void AutoCompleteLists::clear(int t)
{
    if (list(t)) {
        m_lists[t - 1].clear();
        m_index[t - 1].clear();
    }
}

}  // namespace kv
