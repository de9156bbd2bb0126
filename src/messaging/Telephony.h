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

CallSettings LoadCallSettings(AppContext& ctx, int userId);
// Writes the changed fields under the user's keys.
void SaveCallSettings(AppContext& ctx, int userId, const CallSettings& s);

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

private:
    // The answer's body, or "!ERROR!".
    QString post(const QString& path, const QList<net::FormField>& fields);
    QString m_host;
    net::HttpOptions m_options;
};

}  // namespace kv
