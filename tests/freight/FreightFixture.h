// The freight exchange's tests: a dictionary file beside the program, a fake
// exchange on 127.0.0.1 over https (tokens, load offers, firm summaries and
// activity), and a run's context that trusts the test authority.
#pragma once

#include "freight/AtiDictionary.h"
#include "support/FakeHttpServer.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace kv::test {

// Writes ati.api into the folder: a few cities (one of them the hidden
// row), cargo, packing, loading kinds and body types.
inline void WriteAtiDictionary(const QString& folder)
{
    const QString name = QStringLiteral("ati-fixture");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/ati.api"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* t : {"cities", "cargotypes", "packtypes", "loading", "cartypes"})
            ASSERT_TRUE(q.exec(QStringLiteral("create table %1 (ID integer, ShortName text)").arg(QLatin1String(t))));
        ASSERT_TRUE(q.exec("create table settings (ParamName text, ParamValue text)"));
        const struct {
            const char* table;
            int id;
            const char* name;
        } rows[] = {
            {"cities", 1, "Москва"},        {"cities", 2, "Санкт-Петербург"}, {"cities", 10887, "Москва-Сити"},
            {"cities", 77, "Мос"},          {"cities", 3611, "Екатеринбург"}, {"cities", 500, "Тверь"},
            {"cargotypes", 12, "Мебель"},   {"cargotypes", 13, "Стройматериалы"},
            {"packtypes", 3, "Коробки"},    {"packtypes", 4, "Паллеты"},
            {"loading", 1, "верхняя"},      {"loading", 2, "боковая"},        {"loading", 3, "задняя"},
            {"cartypes", 200, "тент"},      {"cartypes", 300, "рефрижератор"},
        };
        for (const auto& r : rows) {
            q.prepare(QStringLiteral("insert into %1 (ID, ShortName) values (:id, :name)").arg(QLatin1String(r.table)));
            q.bindValue(":id", r.id);
            q.bindValue(":name", QString::fromUtf8(r.name));
            ASSERT_TRUE(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The exchange as the tests need it: the token "good-token-123" belongs to
// "ООО Ромашка"; a load offer gets `postStatus`; the summary of INN
// 7701234567 is a firm with the code 4242.
struct FakeExchange {
    QByteArray token = "good-token-123";
    int postStatus = 200;
    QByteArray summary = R"([{"ati_id":4242,"full_name":"ООО \"Ромашка\"","firm_type":"Перевозчик","city":"Москва",)"
                         R"("score":4.5,"claims_count":0,"recommendations_count":12,"bad_partner_mentions_count":1,)"
                         R"("ogrn":"1027700000001","info_reference":"https://exchange.test/firms/4242",)"
                         R"("passport_reference":"https://exchange.test/passport/4242"}])";
    QByteArray statistics = R"({"statisticItems":{"other":{"stats":{"1":10,"2":"5","3":"x"}},)"
                            R"("add_load":{"stats":{"1":7}},"deals_declined":{"stats":{"m":2.5,"n":1}}}})";
    QMutex mutex;
    QList<FakeRequest> posts;

    std::optional<FakeAnswer> answer(const FakeRequest& r)
    {
        const bool signedIn = r.headers.value("authorization") == "Bearer " + token;
        if (r.path == u"/account")
            return signedIn ? FakeAnswer{200, R"({"FullFirmName":"ООО Ромашка","Id":1})", {}, {}}
                            : FakeAnswer{401, R"({"error":"unauthorized"})", {}, {}};
        if (!signedIn)
            return FakeAnswer{401, {}, {}, {}};
        if (r.method == "POST" && r.path == u"/loads") {
            QMutexLocker lock(&mutex);
            posts << r;
            return FakeAnswer{postStatus, "{}", {}, {}};
        }
        if (r.path == u"/v1.0/search/summary?inn=7701234567")
            return FakeAnswer{200, summary, {}, {}};
        if (r.path.startsWith(u"/v1.0/search/summary"))
            return FakeAnswer{200, "", {}, {}};
        if (r.path == u"/v1.0/activities/statistics/4242/year")
            return FakeAnswer{200, statistics, {}, {}};
        return std::nullopt;
    }
    QList<FakeRequest> postsMade()
    {
        QMutexLocker lock(&mutex);
        return posts;
    }
};

}  // namespace kv::test
