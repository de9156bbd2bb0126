#include "support/Contender.h"

#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <chrono>

namespace kv::test {

namespace {

constexpr auto kGiveUp = std::chrono::seconds(30);

// Whether the server's connection waits for a row lock. The table of
// transactions is a copy the server refreshes only when nobody has read it
// for 0.1 s, which never happens while several test programs watch their own
// contenders on one server: the engine's status, written afresh each time,
// is read when the table does not show the wait.
bool serverLockWait(db::Database& observer, qlonglong connection)
{
    db::Query q(observer, QStringLiteral("select count(*) as N from information_schema.innodb_trx "
                                         "where trx_mysql_thread_id=:Id and trx_state='LOCK WAIT'"));
    q.bind(QStringLiteral("Id"), connection).open();
    if (q.integer(QStringLiteral("N")) > 0)
        return true;
    db::Query status(observer, QStringLiteral("show engine innodb status"));
    status.open();
    if (status.eof())
        return false;
    const QString text = status.value(2).toString();
    const QRegularExpression thread(QStringLiteral("thread id %1,").arg(connection));
    for (const QString& transaction : text.split(QStringLiteral("---TRANSACTION ")))
        if (transaction.contains(thread))
            return transaction.contains(QStringLiteral("LOCK WAIT"));
    return false;
}

}  // namespace

Contender::Contender(const TestDatabase& t, std::function<void(db::Database&)> work)
    : m_work(std::move(work)), m_thread([this, params = t.params()] { run(params); })
{
}

Contender::Contender(const TestDatabase& t, std::function<void(AppContext&)> work)
    : m_contextWork(std::move(work)), m_thread([this, params = t.params()] { run(params); })
{
}

Contender::~Contender()
{
    if (m_thread.joinable())
        m_thread.join();
}

int Contender::onBusy(void* self, int count)
{
    static_cast<Contender*>(self)->m_blocked = true;
    if (count > 30000)
        return 0;
    sqlite3_sleep(1);
    return 1;
}

void Contender::run(const db::ConnectionParams& params)
{
    try {
        // The connection belongs to this thread: opened and closed here.
        std::unique_ptr<AppContext> context;
        std::unique_ptr<db::Database> own;
        if (m_contextWork)
            context = std::make_unique<AppContext>();
        else
            own = std::make_unique<db::Database>();
        db::Database& c = context ? context->db() : *own;
        c.open(params);
        if (sqlite3* h = c.sqliteHandle()) {
            sqlite3_busy_handler(h, &Contender::onBusy, this);
        } else {
            db::Query id(c, QStringLiteral("select connection_id() as N"));
            id.open();
            m_connectionId = id.int64(QStringLiteral("N"));
        }
        m_ready = true;
        if (context)
            m_contextWork(*context);
        else
            m_work(c);
    } catch (...) {
        m_error = std::current_exception();
    }
    m_ready = true;
    m_done = true;
}

bool Contender::waitUntilBlocked(db::Database& observer)
{
    const auto start = std::chrono::steady_clock::now();
    // The server refreshes its table of transactions only when it has not
    // been read for 0.1 s: it is read less often than that.
    auto nextLook = start;
    while (std::chrono::steady_clock::now() < start + kGiveUp) {
        if (m_blocked)
            return true;
        if (m_done)
            return false;
        if (m_ready && observer.isServer() && std::chrono::steady_clock::now() >= nextLook) {
            if (serverLockWait(observer, m_connectionId))
                return true;
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        }
        QThread::msleep(2);
    }
    return false;
}

void Contender::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
}

}  // namespace kv::test
