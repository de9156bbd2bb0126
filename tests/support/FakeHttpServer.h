// A tiny HTTP server on 127.0.0.1 for tests of the program's HTTP requests:
// it answers GET requests for the paths it was given and 404 for the rest,
// and remembers which paths were asked for. It runs in its own thread, so a
// blocking client in the test's thread can talk to it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace kv::test {

class FakeHttpServer {
public:
    FakeHttpServer();
    ~FakeHttpServer();

    quint16 port() const { return m_port; }
    // "127.0.0.1:port", as the program's settings name a host.
    QString host() const;

    // The answer to GET path (percent-encoded as sent): status and body.
    void serve(const QString& path, const QByteArray& body, int status = 200);
    // The paths asked for, in order (decoded).
    QStringList requests() const;
    void clearRequests();

private:
    struct Answer {
        int status;
        QByteArray body;
    };
    QByteArray answer(const QByteArray& requestLine);

    mutable QMutex m_mutex;
    QHash<QString, Answer> m_answers;
    QStringList m_requests;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace kv::test
