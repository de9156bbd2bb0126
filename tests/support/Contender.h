// Another workstation racing this one: work on a second connection to the
// same database (or on a run's context of its own over it), run in a thread
// of its own while this thread holds a transaction. waitUntilBlocked() tells whether the work came to wait for
// what this thread holds; once this thread commits, finish() lets it end.
#pragma once

#include "platform/db/Database.h"
#include "shell/AppContext.h"
#include "support/TestDatabase.h"

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace kv::test {

class Contender {
public:
    Contender(const TestDatabase& t, std::function<void(db::Database&)> work);
    // The work gets a context whose connection is opened on the database.
    Contender(const TestDatabase& t, std::function<void(AppContext&)> work);
    ~Contender();
    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    // True as soon as the work waits for a lock (SQLite's busy handler; on
    // the server its transaction in LOCK WAIT, looked up through observer);
    // false when the work ended without waiting.
    bool waitUntilBlocked(db::Database& observer);
    // Waits for the work to end; rethrows what it threw.
    void finish();

private:
    static int onBusy(void* self, int count);
    void run(const db::ConnectionParams& params);

    std::function<void(db::Database&)> m_work;
    std::function<void(AppContext&)> m_contextWork;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_blocked{false};
    std::atomic<bool> m_done{false};
    std::atomic<qlonglong> m_connectionId{0};
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace kv::test
