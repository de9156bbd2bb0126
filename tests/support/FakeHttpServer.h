// An HTTP or HTTPS server on 127.0.0.1 for tests of the program's requests:
// it answers the paths it was given (GET and HEAD by serve(), any method by
// answer(), anything by a handler) and 404 for the rest, and keeps every
// request it received. An answer can also never come (a time-out) or come
// cut short. It runs in its own thread, so a blocking client in the test's
// thread can talk to it.
#pragma once

#include "support/TestCertificates.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace kv::test {

struct FakeRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query, percent-encoded
    QString path;       // decoded path and query
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct FakeAnswer {
    enum class Mode {
        Normal,
        Silent,    // never answers; the connection stays open
        CutShort,  // announces more bytes than it sends, then closes
    };
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    Mode mode = Mode::Normal;
};

class FakeHttpServer {
public:
    using Handler = std::function<std::optional<FakeAnswer>(const FakeRequest&)>;

    FakeHttpServer();                                     // plain HTTP
    explicit FakeHttpServer(const ServerCertificate& tls);  // HTTPS with this certificate
    ~FakeHttpServer();

    quint16 port() const { return m_port; }
    // "127.0.0.1:port", as the program's settings name a host.
    QString host() const;
    // "http://127.0.0.1:port" or "https://..." followed by path.
    QString url(const QString& path = {}) const;

    // The answer to GET (and HEAD) of path (decoded, with its query).
    void serve(const QString& path, const QByteArray& body, int status = 200);
    // The answer to method on path.
    void answer(const QByteArray& method, const QString& path, const FakeAnswer& a);
    // Asked first for every request; no answer falls back to the paths.
    void setHandler(Handler handler);

    // The paths asked for, in order (decoded).
    QStringList requests() const;
    QList<FakeRequest> received() const;
    void clearRequests();

private:
    QByteArray respond(const FakeRequest& r, bool* close, bool* silent);

    mutable QMutex m_mutex;
    QHash<QString, FakeAnswer> m_answers;  // "METHOD path"
    Handler m_handler;
    QList<FakeRequest> m_received;
    quint16 m_port = 0;
    bool m_tls = false;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace kv::test
