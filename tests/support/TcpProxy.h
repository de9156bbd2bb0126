// A TCP proxy on 127.0.0.1 between the program and a server, that a test
// cuts and puts back: cut() closes every connection through it at once and
// refuses new ones (as a server that stopped), restore() lets new ones
// through again. It runs on a thread of its own, so a client that waits
// for the server on the test's thread is still served.
//
//   TcpProxy proxy("127.0.0.1", serverPort);
//   params.port = proxy.port();
//   ...
//   proxy.cut();
#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace kv::test {

class TcpProxy {
public:
    TcpProxy(const QString& host, int port);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int port() const { return m_port; }
    // Closes the connections under way and refuses new ones until restore().
    void cut();
    void restore();
    // The connections made through it so far.
    int connections() const { return m_connections; }

private:
    void run();
    int connectServer() const;

    QString m_host;
    int m_serverPort = 0;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::atomic<int> m_cutRequests{0};
    std::atomic<int> m_cutDone{0};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

}  // namespace kv::test
