/*
 * Carries bytes between clients of a loopback port and one server, on a single thread that polls
 * the sockets and a wake pipe. The constructor listens, makes the pipe and starts run(), which
 * keeps the open socket pairs to itself. Other threads reach the loop through atomics and a byte
 * in the pipe: cut() raises its flag and waits until the loop confirms the drop, restore() just
 * clears the flag. The destructor joins the thread before it closes the descriptors that the loop
 * polls.
 */
#include "support/TcpProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace kv::test {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // With -1 left behind, a second call does nothing, rather than close a number that the system
    // has since given to another file.
    fd = -1;
}

// Writes all of the bytes; false when the peer is gone.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // send() may take a part of the bytes, say 40000 of 65536, so the loop goes on with the
        // rest. Without MSG_NOSIGNAL a peer that has gone would raise SIGPIPE and end the test
        // program.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

// connectServer() reads the host with inet_pton(), which knows numeric addresses and no names,
// hence the replacement of localhost.
TcpProxy::TcpProxy(const QString& host, int port) : m_host(host == u"localhost" ? QStringLiteral("127.0.0.1") : host), m_serverPort(port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads which one it was.
    a.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 16) != 0)
        throw std::runtime_error("the proxy cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    if (::pipe(m_wake) != 0)
        throw std::runtime_error("the proxy cannot make its pipe");
    // Started last, since run() uses the listener and the pipe at once.
    m_thread = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    // Set before the byte is written, so that the loop, once woken, finds the flag.
    m_stop = true;
    const char c = 0;
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    m_thread.join();
    closeFd(m_listener);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
}

void TcpProxy::cut()
{
    m_cut = true;
    // The proxy's thread closes what is open before this returns.
    const int done = ++m_cutRequests;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    // Waits for the number of its own request: the third cut returns when m_cutDone has reached 3.
    while (m_cutDone < done)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TcpProxy::restore()
{
    m_cut = false;
}

int TcpProxy::connectServer() const
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(m_serverPort));
    ::inet_pton(AF_INET, m_host.toLatin1().constData(), &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void TcpProxy::run()
{
    struct Pair {
        int client, server;
    };
    std::vector<Pair> pairs;
    const auto dropAll = [&pairs] {
        for (Pair& p : pairs) {
            ::shutdown(p.client, SHUT_RDWR);
            closeFd(p.client);
            closeFd(p.server);
        }
        pairs.clear();
    };
    char buffer[65536];
    while (!m_stop) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listener, POLLIN, 0});
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char c;
            [[maybe_unused]] const auto n = ::read(m_wake[0], &c, 1);
        }
        if (m_cut) {
            // Read before the drop, so a request that comes in meanwhile is confirmed by a later
            // round and not by this one.
            const int asked = m_cutRequests;
            dropAll();
            m_cutDone = asked;
        }
        if (fds[1].revents & POLLIN) {
            int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                if (m_cut) {
                    closeFd(client);  // as a stopped server: refused at once
                } else {
                    const int server = connectServer();
                    if (server < 0) {
                        closeFd(client);
                    } else {
                        pairs.push_back({client, server});
                        ++m_connections;
                    }
                }
            }
        }
        // A cut that arrives after the check above leaves the pairs alone here; the next round
        // drops them.
        if (m_cut)
            continue;
        std::vector<Pair> alive;
        // The first two entries are the pipe and the listener, so pair 0 has entries 2 and 3, pair
        // 1 has 4 and 5.
        for (std::size_t i = 0; i < pairs.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Pair p = pairs[i];
            bool ok = true;
            const pollfd& c = fds[2 + 2 * i];
            const pollfd& s = fds[2 + 2 * i + 1];
            // A hang-up or an error is read too: recv() then returns 0 or -1, which ends the pair.
            if (c.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                ok = n > 0 && writeAll(p.server, buffer, n);
            }
            if (ok && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                ok = n > 0 && writeAll(p.client, buffer, n);
            }
            if (ok) {
                alive.push_back(p);
            } else {
                closeFd(p.client);
                closeFd(p.server);
            }
        }
        // Pairs accepted in this round were not polled yet.
        for (std::size_t i = (fds.size() - 2) / 2; i < pairs.size(); ++i)
            alive.push_back(pairs[i]);
        pairs = alive;
    }
    dropAll();
}

}  // namespace kv::test
