// The requests of the insurance windows to the cargo insurer's web service:
// every GET through the service's one insurer client (ExtractData), the
// claim's POST, the confirmation's PUT and the policy's download on the same
// client, all over verified https with time-outs and size limits. A failure
// is told to the user ("Ошибка запроса", or "Ошибка заполнения" for the
// claim) and the call yields nothing; the access code never appears in a
// message.
#pragma once

#include "insurance/InsurerWire.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {
class AppContext;
}

namespace kv::insurance {

// The address of the insurer's API (".../cargo-service") as config.ini sets
// it: https unless it names another scheme, no trailing "/".
QString InsurerApiAddress(const AppContext& ctx);

class InsurerService {
public:
    explicit InsurerService(AppContext& ctx) : m_ctx(ctx) {}

    // The firm's access code and auto-accept switch (a message when it has
    // no code); false without a code.
    bool LoadPin(const QString& firmName);
    QString Pin;
    bool AutoAccept = false;

    QList<Contract> Contracts();
    // Requests 2-4: none when the request failed.
    std::optional<bool> OneHundredTen(const QString& contractId);
    std::optional<bool> Blocked(const QString& contractId);
    std::optional<bool> MultiCurrency(const QString& contractId);
    QString AcceptType(const QString& contractId);
    QList<NamedId> Products(const QString& contractId);
    QList<NamedId> Currencies(const QString& contractId);
    QList<NamedId> Risks(const QString& contractId);
    // The claim; none when the request failed (told as "Ошибка заполнения").
    std::optional<CreateAnswer> CreateClaim(const QByteArray& body);
    // The confirmation; none when the request failed.
    std::optional<InsureAnswer> InsureClaim(const QString& claimId);
    StatusAnswer Status(const QString& claimId);
    // The policy's PDF; none when the request failed.
    std::optional<QByteArray> PrintClaim(const QString& claimId);

private:
    std::optional<QByteArray> get(const QString& path);
    std::optional<QByteArray> send(const QByteArray& method, const QString& path, const QByteArray& body,
                                   const QString& httpErrorTitle, qint64 maxBytes = 0);
    std::optional<bool> yesNo(const char* path, const QString& contractId);
    QString contractQuery(const char* path, const QString& contractId) const;
    QString pinPath() const;
    QString secretFree(QString text) const;

    AppContext& m_ctx;
};

}  // namespace kv::insurance
