// The time as the program sees it: the computer's clock, or a fixed one in
// tests.
#pragma once

#include <QDateTime>

namespace kv {

class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time, to the second.
    virtual QDateTime now() const;
    QDate today() const { return now().date(); }
};

// A clock that stands still until told otherwise.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }

private:
    QDateTime m_at;
};

}  // namespace kv
