// The user's virtual telephone exchange (Mango Office or Megafon) reached
// through the product's telephony relay: an outgoing call, the latest
// incoming call, the Mango Office balance. The settings are kept per user in
// Константы ("MangoKey_12"). The exchange's codes and keys go to the relay
// only in the body of an HTTPS request with the certificate checked, never
// in an address.
#pragma once

#include "platform/net/HttpClient.h"

#include <QString>

#include <optional>

namespace kv {

class AppContext;

struct CallSettings {
    QString MangoKey, MangoSign, MangoPhone, MangoInternal;
    QString MegafonVats, MegafonKey, MegafonPhone;
    QString MegafonCode;  // the installation's code at the relay (incoming Megafon calls)

    bool mango() const { return !MangoKey.isEmpty(); }
    bool megafon() const { return !MegafonVats.isEmpty(); }
};

// The limits of the settings fields.
inline constexpr int kCallCodeLength = 255;
inline constexpr int kCallPhoneLength = 100;
inline constexpr int kCallInternalLength = 10;

// The user's settings; the signing key of Mango Office and the key of
// Megafon are the ones this workstation keeps in its secret store
// (ServiceSecrets.h). With askKeys, the key of the exchange set up is asked
// for once when the workstation keeps none.
CallSettings LoadCallSettings(AppContext& ctx, int userId, bool askKeys = false);
// Writes the changed fields under the user's keys, the two keys into the
// secret store (an empty key keeps the one stored). False when the secret
// store did not take a key.
bool SaveCallSettings(AppContext& ctx, int userId, const CallSettings& s);
// The names of the two keys in the secret store.
QString MangoSignSecret(int userId);
QString MegafonKeySecret(int userId);

// What a call command shows: the text of the journal's call panel and,
// for an exchange's own refusal, a message titled "Ошибка вызова".
struct CallOutcome {
    QString panel;
    QString error;
};

// A caller's number as the exchange gives it, without "+" and one leading
// 7 or 8: "+79161234567" gives "9161234567".
QString CallerNumber(const QString& phone);

// The active client (within the user's scope) whose own phone or whose
// active contact person's phone is the caller's number, compared by its
// last ten digits.
struct CallerClient {
    int clientId = 0;
    QString client;
    QString contact;  // "" when the number is the client's own
};
std::optional<CallerClient> FindCallerClient(AppContext& ctx, const QString& phone);

class TelephonyClient {
public:
    // relayHost: the product's web service ("host[:port]" or "https://…");
    // an "http://" host is refused.
    TelephonyClient(QString relayHost, net::HttpOptions options = DefaultOptions());
    static net::HttpOptions DefaultOptions();

    // "https://host" + path, or "" when no usable host is set.
    QString Url(const QString& path) const;

    // Dials number (already in dialling form) through the one exchange set
    // up: Mango Office when its code is set, else Megafon.
    CallOutcome Dial(const CallSettings& s, const QString& number);
    // The number of the latest incoming call; "" when there is none.
    QString LatestIncoming(const CallSettings& s);
    // "1234,5", or nullopt when the relay gave none.
    std::optional<QString> MangoBalance(const CallSettings& s);
    // The request to the product's support to connect the user to Mango
    // Office, with the user's name; false when it did not go through.
    bool RequestMangoConnection(const QString& userName);
    // What that request tells the support, as the user is shown it.
    static QString MangoConnectionText(const QString& userName);

private:
    // The answer's body, or "!ERROR!".
    QString post(const QString& path, const QList<net::FormField>& fields);
    QString m_host;
    net::HttpOptions m_options;
};

}  // namespace kv
