/*
 * Answers HTTP or HTTPS requests on a local port with scripted answers and remembers what was
 * asked. A thread with its own event loop owns the listening socket and the connections, gathers
 * bytes until a request is whole and calls respond(), which therefore runs on that thread. The
 * answers, the handler and the received requests are shared with the test's thread and guarded by
 * m_mutex. The constructor waits until the port is known, and the destructor ends the thread
 * before the shared state goes away.
 */
#include "support/FakeHttpServer.h"

#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace kv::test {

namespace {

using Responder = std::function<QByteArray(const FakeRequest&, bool* close, bool* silent)>;

// One connection's bytes until a whole request is there.
std::optional<FakeRequest> parseRequest(const QByteArray& buffer)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // Not an error: the caller keeps the bytes and tries again when more arrive.
    if (end < 0)
        return std::nullopt;
    FakeRequest r;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    // Percent-decoded and with any query still attached; this is the form answers are looked up
    // by, while target keeps the raw text.
    r.path = QUrl::fromPercentEncoding(r.target);
    // Names are stored in lower case, as HTTP ignores their case; a line without a name before the
    // colon is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = r.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's own length: with the headers ending at 50 and a body of 10, 64
    // bytes must be there. A missing Content-Length counts as 0.
    if (buffer.size() < end + 4 + length)
        return std::nullopt;
    r.body = buffer.mid(end + 4, length);
    return r;
}

class ServerThread : public QThread {
public:
    ServerThread(Responder responder, const ServerCertificate* tls, quint16* port, QSemaphore* ready)
        : m_responder(std::move(responder)), m_port(port), m_ready(ready)
    {
        // Copied, because the caller's certificate may be a temporary that is gone while the
        // thread still runs.
        if (tls)
            m_tls = *tls;
    }

protected:
    void run() override
    {
        // Created inside run() so that the server and its sockets belong to this thread and get
        // their events from its loop.
        std::unique_ptr<QTcpServer> server;
        if (!m_tls.certificatePem.isEmpty()) {
            auto ssl = std::make_unique<QSslServer>();
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(QSslCertificate(m_tls.certificatePem, QSsl::Pem));
            conf.setPrivateKey(QSslKey(m_tls.keyPem, QSsl::Ec, QSsl::Pem));
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            conf.setProtocol(QSsl::TlsV1_2OrLater);
            ssl->setSslConfiguration(conf);
            server = std::move(ssl);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        // Port 0 lets the system choose a free one, so servers of parallel tests do not collide.
        server->listen(QHostAddress::LocalHost, 0);
        *m_port = server->serverPort();
        QTcpServer* s = server.get();
        // For a TLS server a connection becomes pending only after the handshake, so a client that
        // refuses the certificate never gets to serve().
        QObject::connect(s, &QTcpServer::pendingConnectionAvailable, s, [s, this] {
            while (QTcpSocket* socket = s->nextPendingConnection())
                serve(socket);
        });
        // Released only after the port is stored and the signal connected; the constructor is
        // blocked until then.
        m_ready->release();
        exec();
    }

private:
    void serve(QTcpSocket* s)
    {
        // A request can arrive in several pieces; the handler shares this buffer between its calls
        // and keeps it alive as long as the socket.
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer, done, this] {
            buffer->append(s->readAll());
            // One request per connection: later bytes are read and dropped.
            if (*done)
                return;
            const std::optional<FakeRequest> r = parseRequest(*buffer);
            if (!r)
                return;
            *done = true;
            bool close = true, silent = false;
            const QByteArray out = m_responder(*r, &close, &silent);
            // The socket stays open without an answer, leaving the client to its own timeout.
            if (silent)
                return;
            s->write(out);
            s->flush();
            // Closes only after the bytes still waiting have been written.
            s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    Responder m_responder;
    ServerCertificate m_tls;
    quint16* m_port;
    QSemaphore* m_ready;
};

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

}  // namespace

FakeHttpServer::FakeHttpServer() : FakeHttpServer(ServerCertificate{}) {}

FakeHttpServer::FakeHttpServer(const ServerCertificate& tls) : m_tls(!tls.certificatePem.isEmpty())
{
    QSemaphore ready;
    m_thread = std::make_unique<ServerThread>(
        [this](const FakeRequest& r, bool* close, bool* silent) { return respond(r, close, silent); },
        m_tls ? &tls : nullptr, &m_port, &ready);
    m_thread->start();
    // After this m_port is valid, so host() and url() can be used as soon as the object exists.
    ready.acquire();
}

FakeHttpServer::~FakeHttpServer()
{
    m_thread->quit();
    // Without the wait, respond() could still run on an object already being destroyed.
    m_thread->wait();
}

QString FakeHttpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString FakeHttpServer::url(const QString& path) const
{
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host() + path;
}

// Replaces an earlier answer for the same path, and answers HEAD as well as GET.
void FakeHttpServer::serve(const QString& path, const QByteArray& body, int status)
{
    FakeAnswer a;
    a.status = status;
    a.body = body;
    answer("GET", path, a);
}

void FakeHttpServer::answer(const QByteArray& method, const QString& path, const FakeAnswer& a)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(QString::fromLatin1(method) + u' ' + path, a);
}

void FakeHttpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QStringList FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    QStringList paths;
    for (const FakeRequest& r : m_received)
        paths << r.path;
    return paths;
}

QList<FakeRequest> FakeHttpServer::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void FakeHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

// The handler is asked first, then the scripted answers, and what neither knows gets a 404. The
// request is recorded before that, so unanswered ones count too.
QByteArray FakeHttpServer::respond(const FakeRequest& r, bool* close, bool* silent)
{
    FakeAnswer a{404, QByteArray("not found"), {}, FakeAnswer::Mode::Normal};
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_received << r;
        // Copied so that it runs without the lock: a handler calling back into this server would
        // otherwise block on the mutex.
        handler = m_handler;
    }
    std::optional<FakeAnswer> scripted = handler ? handler(r) : std::nullopt;
    if (!scripted) {
        QMutexLocker lock(&m_mutex);
        // HEAD uses the answer scripted for GET, so the announced size is that of the real body.
        const QByteArray method = r.method == "HEAD" ? QByteArray("GET") : r.method;
        const QString key = QString::fromLatin1(method) + u' ' + r.path;
        if (m_answers.contains(key))
            scripted = m_answers.value(key);
    }
    if (scripted)
        a = *scripted;
    *close = true;
    if (a.mode == FakeAnswer::Mode::Silent) {
        *silent = true;
        return {};
    }
    // A cut answer promises 100 bytes more than it sends: "3.0.1" is announced as 105 bytes, and
    // the connection closes after 5.
    const qsizetype announced = a.body.size() + (a.mode == FakeAnswer::Mode::CutShort ? 100 : 0);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n";
    for (const auto& [name, value] : a.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n";
    if (r.method != "HEAD")
        out += a.body;
    return out;
}

}  // namespace kv::test
