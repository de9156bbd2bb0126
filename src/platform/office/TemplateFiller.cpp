/*
 * Replaces the names found in a text by their values in one pass from left to right. add files
 * each new name twice, in m_index to find it again and in m_byFirst under its first character, so
 * places compares only the names that can start at a position. places chooses the value of each
 * occurrence and counts it, and fill joins the pieces. The counters stay in the mutable entries,
 * so even const calls change what later calls find, and threads sharing a filler need a lock.
 */
#include "platform/office/TemplateFiller.h"

#include <algorithm>

namespace kv::office {

TemplateFiller::TemplateFiller(Qt::CaseSensitivity names) : m_cs(names) {}

QChar TemplateFiller::key(QChar c) const
{
    return m_cs == Qt::CaseSensitive ? c : c.toCaseFolded();
}

TemplateFiller& TemplateFiller::add(Entry e)
{
    if (e.name.isEmpty())
        return *this;
    const QString folded = m_cs == Qt::CaseSensitive ? e.name : e.name.toCaseFolded();
    if (const auto known = m_index.constFind(folded); known != m_index.constEnd()) {
        // The same name again takes what its first listing left, as a
        // second replacement in the document would.
        Entry& first = m_entries[*known];
        // Every occurrence already has a value here, so nothing is left for another one to take.
        if (first.times == 0 || first.rest)
            return *this;
        // setFirstOnly twice for a name gives times = 2 and one value in later; a set after that
        // goes into rest.
        if (e.times > 0) {
            first.later.append(e.value);
            ++first.times;
        } else {
            first.rest = std::make_shared<Entry>(std::move(e));
        }
        return *this;
    }
    const qsizetype at = m_entries.size();
    m_index.insert(folded, at);
    QList<qsizetype>& starting = m_byFirst[key(e.name.front())];
    m_entries.append(std::move(e));
    starting.append(at);
    // The comparison reads the lengths from m_entries, so the entry has to be appended first.
    // Longest first lets "$A$B" win over "$A" in places.
    std::stable_sort(starting.begin(), starting.end(),
                     [this](qsizetype a, qsizetype b) { return m_entries[a].name.size() > m_entries[b].name.size(); });
    return *this;
}

TemplateFiller& TemplateFiller::set(const QString& name, const QString& value)
{
    return add(Entry{name, value, {}, 0, 0});
}

TemplateFiller& TemplateFiller::setLazy(const QString& name, std::function<QString()> value)
{
    return add(Entry{name, {}, std::move(value), 0, 0});
}

TemplateFiller& TemplateFiller::setFirstOnly(const QString& name, const QString& value)
{
    return add(Entry{name, value, {}, 1, 0});
}

bool TemplateFiller::has(const QString& name) const
{
    return m_index.contains(m_cs == Qt::CaseSensitive ? name : name.toCaseFolded());
}

const QString& TemplateFiller::valueOf(Entry& e) const
{
    // The function is dropped after its one call, which frees what it captured; later calls return
    // the stored value.
    if (e.lazy) {
        e.value = e.lazy();
        e.lazy = nullptr;
    }
    return e.value;
}

QList<QPair<QString, QString>> TemplateFiller::values() const
{
    QList<QPair<QString, QString>> out;
    for (Entry& e : m_entries)
        out.append({e.name, valueOf(e)});
    return out;
}

QList<TemplateFiller::Place> TemplateFiller::places(QStringView text) const
{
    QList<Place> out;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto it = m_byFirst.constFind(key(text[i]));
        bool found = false;
        if (it != m_byFirst.constEnd()) {
            for (const qsizetype at : *it) {
                Entry& e = m_entries[at];
                const qsizetype length = e.name.size();
                if (length > text.size() - i || text.mid(i, length).compare(e.name, m_cs) != 0)
                    continue;
                QString value;
                // With times = 2, the first use takes value, the second later[0] and the third
                // rest. Without rest the name is passed over, and a shorter one may still match
                // here.
                if (e.times == 0 || e.used == 0)
                    value = valueOf(e);
                else if (e.used < e.times)
                    value = e.later.value(e.used - 1);
                else if (e.rest)
                    value = valueOf(*e.rest);
                else
                    continue;
                ++e.used;
                out.append({i, length, value});
                i += length;
                found = true;
                break;
            }
        }
        if (!found)
            ++i;
    }
    return out;
}

QString TemplateFiller::fill(QStringView text) const
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (const Place& p : places(text)) {
        out += text.mid(from, p.start - from);
        out += p.value;
        from = p.start + p.length;
    }
    out += text.mid(from);
    return out;
}

}  // namespace kv::office
