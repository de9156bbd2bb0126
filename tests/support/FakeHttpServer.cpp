#include "support/FakeHttpServer.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <functional>

namespace kv::test {

namespace {

class ServerThread : public QThread {
public:
    ServerThread(std::function<QByteArray(const QByteArray&)> handler, quint16* port, QSemaphore* ready)
        : m_handler(std::move(handler)), m_port(port), m_ready(ready)
    {
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        *m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer, this] {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
                    s->write(m_handler(line));
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_ready->release();
        exec();
    }

private:
    std::function<QByteArray(const QByteArray&)> m_handler;
    quint16* m_port;
    QSemaphore* m_ready;
};

}  // namespace

FakeHttpServer::FakeHttpServer()
{
    QSemaphore ready;
    m_thread = std::make_unique<ServerThread>([this](const QByteArray& l) { return answer(l); }, &m_port, &ready);
    m_thread->start();
    ready.acquire();
}

FakeHttpServer::~FakeHttpServer()
{
    m_thread->quit();
    m_thread->wait();
}

QString FakeHttpServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void FakeHttpServer::serve(const QString& path, const QByteArray& body, int status)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(path, Answer{status, body});
}

QStringList FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void FakeHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

QByteArray FakeHttpServer::answer(const QByteArray& requestLine)
{
    const QList<QByteArray> parts = requestLine.split(' ');
    const QString path = parts.size() >= 2 ? QUrl::fromPercentEncoding(parts[1]) : QString();
    Answer a{404, QByteArray("not found")};
    {
        QMutexLocker lock(&m_mutex);
        m_requests << path;
        if (parts.value(0) == "GET")
            a = m_answers.value(path, a);
        else
            a = Answer{405, QByteArray()};
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error") + "\r\n";
    out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += a.body;
    return out;
}

}  // namespace kv::test
