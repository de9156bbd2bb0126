/*
 * Takes change notices through two gates, the database's commit first and the suspend counter
 * second, so suspension is judged when a notice is delivered and not when it is posted.
 */
#include "shell/ChangeNotifier.h"

#include "platform/db/Database.h"

#include <QPointer>

namespace kv {

ChangeNotifier::ChangeNotifier(db::Database* db, QObject* parent) : QObject(parent), m_db(db)
{
    qRegisterMetaType<kv::Change>();
}

void ChangeNotifier::post(const Change& change)
{
    if (!m_db) {
        deliver(change);
        return;
    }
    // The notifier may be gone by the time a long transaction commits.
    QPointer<ChangeNotifier> self(this);
    m_db->afterCommit([self, change] {
        if (self)
            self->deliver(change);
    });
}

void ChangeNotifier::deliver(const Change& change)
{
    if (m_suspended > 0) {
        if (!m_held.contains(change))
            m_held.append(change);
        return;
    }
    Q_EMIT changed(change);
}

void ChangeNotifier::suspend()
{
    ++m_suspended;
}

void ChangeNotifier::resume()
{
    if (m_suspended == 0 || --m_suspended > 0)
        return;
    // The list is emptied before the first signal, so a listener that suspends and posts again
    // fills a fresh one.
    const QList<Change> held = std::exchange(m_held, {});
    for (const Change& c : held)
        Q_EMIT changed(c);
}

}  // namespace kv
