/*
 * Runs work on a separate thread while the interface thread turns a local event loop, then joins
 * the thread and passes on its exception. g_depth counts the waits nested on the interface thread.
 */
#include "platform/net/Waiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

namespace kv::net {

namespace {

int g_depth = 0;
std::function<void(bool)>& indicator()
{
    static std::function<void(bool)> f;
    return f;
}

bool onInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

void RunWaiting(const std::function<void()>& work)
{
    if (!onInterfaceThread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QEventLoop loop;
    // A timer served by the loop may start another wait; only the steps 0 to 1 and 1 to 0 reach
    // the indicator.
    if (g_depth++ == 0 && indicator())
        indicator()(true);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted to the loop: delivered even when the work ends before the
        // loop starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses locals of this frame by reference, and failure may be read only after the
    // join.
    worker.join();
    if (--g_depth == 0 && indicator())
        indicator()(false);
    if (failure)
        std::rethrow_exception(failure);
}

bool IsWaiting()
{
    return g_depth > 0;
}

void SetWaitIndicator(std::function<void(bool busy)> f)
{
    indicator() = std::move(f);
}

}  // namespace kv::net
