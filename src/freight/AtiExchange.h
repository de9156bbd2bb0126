// The freight exchange client: the access token of the signed-in user (a
// personal one, else the one this workstation shares between its users),
// kept in the desktop's secret store; the check of the token at the
// exchange; a load offer; a firm's summary and yearly activity by its INN.
// The exchange's address is the setting AtiHost of config.ini, reached over
// https only (a bearer token never travels in the clear). Requests run on a
// worker while the interface waits, each with its time-out and size limit;
// messages go through the context's UserMessages.
#pragma once

#include "freight/AtiAnswers.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

class AppContext;

namespace freight {

// The secret-store keys of the shared and of a user's personal token.
QString SharedTokenKey();
QString PersonalTokenKey(int userId);

class AtiExchange {
public:
    explicit AtiExchange(AppContext& ctx);
    ~AtiExchange();
    AtiExchange(const AtiExchange&) = delete;
    AtiExchange& operator=(const AtiExchange&) = delete;

    // Time-outs, size limit and trusted certificates of every request;
    // tests trust their own authority here.
    net::HttpOptions httpOptions;

    // ---- Token -------------------------------------------------------------

    QString Token;          // the token in use
    bool Personal = false;  // it is the user's own ("Личный"), not the shared one
    QString AccountName;    // the firm of the account; "" when the token was refused
    bool Authorized = false;

    // Reads the token (the personal one first) and checks it.
    bool LoadAutorization();
    // Asks the exchange for the account of the token: sets AccountName and
    // Authorized. An empty token is refused without a request.
    bool CheckToken(const QString& token);
    // Keeps the token as the personal or the shared one; an empty token
    // forgets it. False when the store could not keep it.
    bool StoreToken(const QString& token, bool personal);

    // ---- Requests ------------------------------------------------------------

    // The answer's body, and its status in *code; a request that got no
    // answer (no connection, a time-out, a refused address) shows why in a
    // message and gives "" with *code 0.
    QByteArray Get(const QString& uri, const QString& token, int* code);
    QByteArray Post(const QString& uri, const QString& token, const QByteArray& json, int* code);

    // ---- Operations ------------------------------------------------------------

    // Sends the offer with the current token and tells the outcome. The
    // body of a refused offer the exchange could not read goes to
    // *clipboard (for the user to send to the exchange's support).
    bool NewGruz(const LoadOffer& offer, QByteArray* clipboard = nullptr);

    enum class Lookup { NoInn, NoToken, NotFound, Found };
    // The firm's summary; tells "Отсутствует ИНН" and "Данные не найдены"
    // itself. NoToken: the caller lets the user sign in.
    Lookup Card(const QString& inn, FirmSummary* summary);

    // The summary and the yearly activity, for a report: empty fields and
    // zero sums when there is nothing (no INN, no token, not found).
    struct Figures {
        FirmSummary summary;
        FirmActivity activity;
        bool noToken = false;
    };
    Figures GetCard(const QString& inn);

    // The address of an exchange path; "" when none is set or the setting
    // names plain http.
    QString ApiUrl(const QString& uri) const;

private:
    QByteArray request(net::HttpRequest r, const QString& token, int* code);
    QString secretFree(QString text) const;

    AppContext& m_ctx;
    std::unique_ptr<net::HttpClient> m_http;
};

}  // namespace freight
}  // namespace kv
