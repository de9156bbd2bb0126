// The wait of the interface for a request: the request runs on a short
// worker thread while the interface thread goes on painting and running its
// timers; the user's input waits until the answer is there (every request
// has its time-out, so the wait is short). Off the interface thread, or
// without an application, the work simply runs.
#pragma once

#include <functional>

namespace kv::net {

// Runs work on a worker and returns when it is done; an exception the work
// throws reaches the caller.
void RunWaiting(const std::function<void()>& work);

template <typename T>
T Waiting(const std::function<T()>& work)
{
    T result{};
    RunWaiting([&] { result = work(); });
    return result;
}

// Whether the interface thread waits for a request now.
bool IsWaiting();

// Called with true when the interface starts waiting and with false when
// the wait ends (the desktop shows the busy cursor); nested waits call it
// once.
void SetWaitIndicator(std::function<void(bool busy)> indicator);

// The text the checks of the program hand back for a failed request.
inline constexpr const char* kRequestError = "!ERROR!";

}  // namespace kv::net
