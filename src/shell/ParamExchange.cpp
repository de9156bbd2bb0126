/*
 * Keeps text slots per window number and checks the caller's number and serial against the current
 * row before it touches a slot.
 */
#include "shell/ParamExchange.h"

namespace kv {

WindowRef ParamExchangeStore::Claim(int number)
{
    if (number <= 0)
        return {};
    Row& row = m_rows[number];
    // One counter serves every number and starts at 1, because serial 0 marks a null reference.
    row.serial = ++m_lastSerial;
    row.slots.clear();
    return WindowRef{number, row.serial};
}

void ParamExchangeStore::Release(int number)
{
    m_rows.remove(number);
}

bool ParamExchangeStore::Holds(const WindowRef& w) const
{
    if (w.isNull())
        return false;
    // After a Release and a new Claim the number matches again, but the serial does not.
    const auto it = m_rows.constFind(w.number);
    return it != m_rows.cend() && it->serial == w.serial;
}

bool ParamExchangeStore::Put(const WindowRef& w, int slot, const QString& value)
{
    if (slot < 1 || slot > kSlots || !Holds(w))
        return false;
    // Holds has found the row, so operator[] cannot create one here.
    Row& row = m_rows[w.number];
    if (value.isEmpty())
        row.slots.remove(slot);
    else
        row.slots.insert(slot, value);
    return true;
}

QString ParamExchangeStore::Get(const WindowRef& w, int slot) const
{
    if (!Holds(w))
        return {};
    return m_rows.value(w.number).slots.value(slot);
}

QString ParamExchangeStore::Take(const WindowRef& w, int slot)
{
    if (!Holds(w))
        return {};
    return m_rows[w.number].slots.take(slot);
}

void ParamExchangeStore::Clear(const WindowRef& w, int slot)
{
    if (Holds(w))
        m_rows[w.number].slots.remove(slot);
}

}  // namespace kv
