// "Условия исполнителя": the performer's terms and own prices, opened from
// the performer card. Besides the shared terms: the mark of the security
// check with its comment.
#pragma once

#include "firms/windows/TermsFormBase.h"

namespace kv {

class TChildWindowHost;

class TWorkerPriceForm : public TTermsFormBase {
    Q_OBJECT

public:
    explicit TWorkerPriceForm(AppContext& ctx);

    static TWorkerPriceForm* Open(TChildWindowHost& host, int workerId, const QString& name);

    QGroupBox* CheckPanel = nullptr;
    QCheckBox* Verified = nullptr;
    QLabel* VerifiedCommentLabel = nullptr;
    QLineEdit* VerifiedComment = nullptr;

protected:
    void loadOwn(const CounterpartyTerms& t) override;
    void collectOwn(CounterpartyTerms& t) const override;

private:
    bool m_loading = false;
};

}  // namespace kv
