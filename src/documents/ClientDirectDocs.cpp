// The direct mode of the payment-documents dialog: one amount (an order
// between own firms, the journal's orders between them, or an expense of an
// order) in the kinds the user ticked.
#include "documents/ClientPayDocs.h"
#include "documents/FirmDocuments.h"

#include "shell/AppContext.h"

namespace kv {

PayDocsIssueResult ClientPayDocs::IssueDirect(const PayDocsIssue& issueIn, const DirectDocuments& direct)
{
    PayDocsIssueResult result;
    PayDocsIssue issue = issueIn;
    // No payer, no tariffs, no order filters: one line for one amount.
    issue.payFace = false;
    issue.payerId = 0;
    bool any = false;
    for (int i = 0; i < kPayDocKinds; ++i) {
        issue.selection.kinds[std::size_t(i)] = issue.kinds[std::size_t(i)].on;
        any = any || issue.kinds[std::size_t(i)].on;
    }
    if (!any)
        return result;
    if (!checkChoice(issue, false))
        return result;
    const PayDocsSelection& s = issue.selection;

    TPDForm pd(m_ctx);
    // The contract's label and the line texts as the program is set.
    pd.Options = DocumentOptions::Load(m_ctx);
    pd.NewDoc = true;
    pd.NDS = issue.nds;
    pd.WithoutNDS = issue.withoutNds;
    pd.NDSRule = issue.withoutNds ? 0 : issue.ndsRule;
    // One detail box for every kind: the invoice's.
    pd.UseDetails = issue.kinds[0].detail;
    pd.SetClientPayment = issue.setClientPayment && m_ctx.rights().granted(QStringLiteral("ACCESS_PD_CLT_EDIT"));
    pd.ContractType = std::max(1, issue.contractType);
    pd.PayFace_ID = 0;
    pd.Bank_ID = issue.bankId;
    pd.PayerBank_ID = issue.payerBankId;
    setOutput(pd, issue);

    // The firm and the client as the user left them in the dialog.
    DirectDocuments d = direct;
    d.firmId = s.firmId;
    d.clientId = s.clientId;
    QList<DirectKind> kinds;
    for (int kind = 1; kind <= kPayDocKinds; ++kind) {
        const PayDocsKindChoice& k = issue.kinds[std::size_t(kind - 1)];
        if (k.on)
            kinds.append({kind, k.number.trimmed().toInt(), k.postfix, k.date});
    }
    std::optional<DocumentError> failure;
    const QList<IssuedDocument> issued = IssueDirectDocuments(pd, d, kinds, &failure);
    QStringList list;
    for (int i = 0; i < issued.size(); ++i) {
        if (!noteIssued(issued[i]))
            continue;
        list << KindLabel(kinds[i].kind) + QString::number(kinds[i].number) + kinds[i].postfix;
        result.documents << issued[i];
    }
    // The kinds issued before a failure stay issued, each in its own
    // transaction; the failing one stored nothing.
    if (failure) {
        m_ctx.messages().ShowInformation(failure->title(), failure->html());
        result.missing = failure->card();
    }
    if (d.byOrder > 0)
        result.orders << d.byOrder;
    result.documentList = list.join(QStringLiteral("; "));
    result.issued = !result.documents.isEmpty();
    return result;
}

}  // namespace kv
