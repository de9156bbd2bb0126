// The SMS gateway: the account kept in row 1 of table SMS, one send of a
// text to a mobile number with its row in SMS_Log, a message's delivery
// state, the account's balance and the sender names the gateway permits.
// Requests are HTTPS GETs with the login and password sent as basic
// authentication (never in the address); the first line of the answer's
// body decides. Blocking: the windows run it through net::Waiting.
#pragma once

#include "platform/net/HttpClient.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

// A phone number as the gateway takes it: eleven digits, 7 or any first
// digit, 9 as the second (a Russian mobile number); "" for anything else.
// Only what precedes the first line break, "," and ";" counts; a leading 8
// of eleven digits becomes 7, ten digits get 7 in front.
QString NormalizeSMSPhone(const QString& s);

// The text as a request's query value: UTF-8, letters, digits and
// ! $ ' ( ) * - . @ _ as they are, a space as "+", every other byte as "%"
// and two lowercase hexadecimal digits.
QByteArray EncodeSmsText(const QString& text);

struct SmsAccount {
    QString login;
    QString password;
    QString address;  // host and path of the send request, "host/send/"
    QString fromName;
    QStringList senderNames;

    // The address without its first "/send/" and what follows; "" when the
    // address has none.
    QString base() const;
};

class SmsAccountStore {
public:
    explicit SmsAccountStore(AppContext& ctx) : m_ctx(ctx) {}
    // The account row; nullopt when the database has none. The password is
    // the one this workstation keeps in its secret store (ServiceSecrets.h);
    // with askPassword, a workstation that keeps none asks for it once.
    std::optional<SmsAccount> Load(bool askPassword = false) const;
    // Updates the account row and writes the audit entry; false when the
    // database has no account row (nothing is stored then). The password
    // goes to the secret store; an empty one keeps the one stored.
    // passwordKept: false when the store did not take it.
    bool Save(const SmsAccount& account, bool* passwordKept = nullptr) const;

private:
    AppContext& m_ctx;
};

struct SmsSendResult {
    bool accepted = false;
    QString result;   // plain text: "Сообщение отправлено." or "Ошибка отправки сообщения:…"
    QString message;  // the HTML the user is shown under "Результат отправки"
    qint64 logId = 0; // the SMS_Log row, 0 when none was written
};

// What a send is about: chooses the message shown after success.
enum class SmsKind { ClientNotice = 1, DriverNotice = 2, Free = 3 };

class SmsGateway {
public:
    SmsGateway(AppContext& ctx, SmsAccount account, net::HttpOptions options = DefaultOptions());

    static net::HttpOptions DefaultOptions();

    // Sends text to phone (normalised first). A number that is not a mobile
    // one is refused before anything goes out; a refusal or no answer of the
    // gateway gives a result beginning "Ошибка". Every request that went out
    // gets its SMS_Log row and the audit entry.
    SmsSendResult Send(const QString& phone, const QString& text, SmsKind kind = SmsKind::Free);
    // The delivery state of a message by its gateway id; "Ошибка запроса"
    // when the gateway gives none.
    QString MessageState(const QString& messageId);
    // "<b>Ваш баланс:</b>   1234 руб." or "Ошибка запроса баланса.".
    QString Balance();
    // The sender names the gateway permits; nullopt when it gave none.
    std::optional<QStringList> SenderNames();

    // The address of each request, without the account (for tests and for
    // telling the user what is sent).
    QString SendUrl(const QString& number, const QString& text) const;
    QString StateUrl(const QString& messageId) const;
    QString BalanceUrl() const;
    QString SendersUrl() const;

    const SmsAccount& account() const { return m_account; }

private:
    // The answer's body, or nullopt with why in *error; the body of an
    // error status too, unless successOnly.
    std::optional<QString> request(const QString& url, QString* error, bool successOnly = false) const;
    qint64 saveToLog(const QString& phone, const QString& text, const QString& answer);
    void log(SmsSendResult& r, const QString& phone, const QString& text, const QString& answer);

    AppContext& m_ctx;
    SmsAccount m_account;
    net::HttpOptions m_options;
};

}  // namespace kv
