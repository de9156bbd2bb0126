// The exchanges of a stored claim with the insurer: sending it (with the
// automatic confirmation the firm and the contract allow), refreshing its
// status, fetching its policy. Each writes the claim only after the insurer
// answered; a failed or refused request leaves the stored claim as it was
// and tells the user why.
#pragma once

#include "insurance/InsurerWire.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {
class AppContext;
}

namespace kv::insurance {

class InsurerService;

struct SendOutcome {
    bool accepted = false;  // the insurer took the claim
    bool finished = false;  // the form may close (no failure after acceptance)
    QString status;         // the claim's status now
    QString claimNumber;
};
// Sends the stored claim policyId (its body built from claim); the service
// holds the firm's access code and switch.
SendOutcome SendStoredClaim(AppContext& ctx, InsurerService& service, int policyId, const Claim& claim);

// Asks the insurer for the claim's status and stores it; false when nothing
// was asked or nothing came.
bool RefreshStatus(AppContext& ctx, InsurerService& service, int policyId, const QString& claimId);

// The policy's PDF of a confirmed claim and the file name proposed for it
// ("Полис - 15.pdf"); none (with a message) for another status or a failed
// request.
struct PolicyFile {
    QByteArray pdf;
    QString fileName;
    QString claimNumber;
};
std::optional<PolicyFile> FetchPolicy(AppContext& ctx, InsurerService& service, int policyId);

}  // namespace kv::insurance
