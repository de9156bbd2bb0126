#include "platform/net/HttpClient.h"
#include "support/FakeHttpServer.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using kv::net::HttpClient;
using kv::net::HttpOptions;
using kv::test::FakeHttpServer;

TEST(HttpClient, GetsABodyAndRefusesErrorStatuses)
{
    FakeHttpServer server;
    server.serve("/update/blank/TN.xls", "blank content");
    server.serve("/gone", "moved", 301);
    const QString base = "http://" + server.host();

    const auto ok = HttpClient().get(base + "/update/blank/TN.xls");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, QByteArray("blank content"));

    for (const char* path : {"/missing", "/gone"}) {
        const auto r = HttpClient().get(base + path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(HttpClient().get(base + "/missing").status, 404);
    EXPECT_EQ(server.requests().size(), 4);
}

TEST(HttpClient, RefusesOtherSchemesAndTooLargeAnswers)
{
    FakeHttpServer server;
    server.serve("/big", QByteArray(4096, 'x'));
    for (const QString& url : {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("not a url")}) {
        const auto r = HttpClient().get(url);
        EXPECT_FALSE(r.ok) << url.toStdString();
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    HttpOptions small;
    small.maxBytes = 1000;
    const auto r = HttpClient(small).get("http://" + server.host() + "/big");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
}

TEST(HttpClient, NoAnswerIsAFailure)
{
    // A port that nobody listens on any more.
    quint16 port = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        port = s.serverPort();
    }
    HttpOptions quick;
    quick.connectTimeoutSeconds = 2;
    quick.timeoutSeconds = 5;
    const auto r = HttpClient(quick).get(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.isEmpty());
}
