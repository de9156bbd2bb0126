/*
 * Drives a stored claim through submission, optional automatic confirmation, status refresh and
 * policy download. Sending and refreshing take a parsed answer from InsurerService and hand it to
 * the functions that update the stored claim; the firm's switch and the contract's accept type
 * decide whether a confirmation follows. The service's Pin has to be loaded beforehand, since an
 * empty one ends each function without a request to the insurer. FetchPolicy goes on only for a
 * claim whose stored status is kConfirmed.
 */
#include "insurance/ClaimFlow.h"

#include "insurance/InsurerService.h"
#include "insurance/Policies.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/AuditLog.h"
#include "shell/Clock.h"
#include "shell/UserMessages.h"

namespace kv::insurance {

SendOutcome SendStoredClaim(AppContext& ctx, InsurerService& service, int policyId, const Claim& claim)
{
    SendOutcome out;
    if (service.Pin.isEmpty())
        return out;
    const std::optional<CreateAnswer> a = service.CreateClaim(ClaimBody(claim, ctx.clock().today()));
    if (!a)
        return out;
    if (!a->accepted()) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                       a->comments.toHtmlEscaped() + QStringLiteral("<br>") +
                                           a->errorMessage.toHtmlEscaped());
        return out;
    }
    SaveToLog(ctx.db(), ctx.session(), QStringLiteral("Совкомбанк Страхование: отправка анкеты ") + a->claimNumber);
    MarkAccepted(ctx, policyId, a->claimId, a->claimNumber);
    // Set before the confirmation is tried, so a confirmation request that fails returns accepted
    // with finished still false.
    out.accepted = true;
    out.status = kUnderReview;
    out.claimNumber = a->claimNumber;
    // The contract's accept type is asked only with the firm's switch on.
    if (!service.AutoAccept || !AutoConfirms(service.AutoAccept, service.AcceptType(claim.contractId))) {
        out.finished = true;
        return out;
    }
    const std::optional<InsureAnswer> c = service.InsureClaim(a->claimId);
    if (!c)
        return out;
    if (!c->result) {
        // A refused confirmation is still an answer: the run counts as finished and the claim
        // stays under review.
        ctx.messages().ShowInformation(QStringLiteral("Нет автоматического подтверждения"),
                                       c->errorMessage.toHtmlEscaped() + u'.');
        out.finished = true;
        return out;
    }
    SaveToLog(ctx.db(), ctx.session(), QStringLiteral("Совкомбанк Страхование: подтверждение анкеты ") + a->claimNumber);
    // The confirmation's answer carries no sums, so they are read back with a status request; an
    // empty reply leaves the outcome under review, though finished is set.
    const StatusAnswer s = service.Status(a->claimId);
    if (!s.empty) {
        ApplyConfirmation(ctx, policyId, s);
        out.status = kConfirmed;
    }
    out.finished = true;
    return out;
}

bool RefreshStatus(AppContext& ctx, InsurerService& service, int policyId, const QString& claimId)
{
    if (claimId.isEmpty() || service.Pin.isEmpty())
        return false;
    return ApplyStatus(ctx, policyId, claimId, service.Status(claimId));
}

std::optional<PolicyFile> FetchPolicy(AppContext& ctx, InsurerService& service, int policyId)
{
    ctx.CheckConnection();
    db::Query q(ctx.db(), QStringLiteral("select ClaimID, StatusName, ClaimNumber, Order_ID from Полисы where ID=:ID"));
    q.bind(QStringLiteral("ID"), policyId).open();
    if (q.eof())
        return std::nullopt;
    if (q.str(QStringLiteral("StatusName")) != kConfirmed) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка запроса"),
                                       QStringLiteral("<b>Невозможно получить полис</b> без подтверждения анкеты."));
        return std::nullopt;
    }
    PolicyFile f;
    f.claimNumber = q.str(QStringLiteral("ClaimNumber"));
    const int orderId = q.integer(QStringLiteral("Order_ID"));
    QString name = orderId != 0 ? OrderNumberText(ctx, orderId) : f.claimNumber;
    // A slash would act as a folder separator in the proposed path: order "15/2" gives "Полис -
    // 15-2.pdf".
    name.replace(u'/', u'-');
    name.replace(u'\\', u'-');
    f.fileName = QStringLiteral("Полис - ") + name + QStringLiteral(".pdf");
    // A ClaimID that reads as 0 counts as no claim, and nothing is requested for it.
    const QString claimId = q.integer(QStringLiteral("ClaimID")) != 0 ? q.str(QStringLiteral("ClaimID")) : QString();
    if (claimId.isEmpty() || service.Pin.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> pdf = service.PrintClaim(claimId);
    if (!pdf)
        return std::nullopt;
    f.pdf = *pdf;
    return f;
}

}  // namespace kv::insurance
