// "Условия клиента": the client's terms and own prices, opened from the
// client card. Besides the shared terms: the order source, the insurance
// and bonus percentages, the EDO identifier and the notes.
#pragma once

#include "firms/windows/TermsFormBase.h"

namespace kv {

class TChildWindowHost;

class TClientPriceForm : public TTermsFormBase {
    Q_OBJECT

public:
    explicit TClientPriceForm(AppContext& ctx);

    static TClientPriceForm* Open(TChildWindowHost& host, int clientId, const QString& name);

    QComboBox* Source = nullptr;
    ui::TNumberEdit* Insure = nullptr;
    QLabel* InsureLabel = nullptr;
    ui::TNumberEdit* Bonus = nullptr;
    QLineEdit* DocExchange = nullptr;
    QPlainTextEdit* Conditions = nullptr;

protected:
    void loadOwn(const CounterpartyTerms& t) override;
    void collectOwn(CounterpartyTerms& t) const override;

private:
    QList<QPair<int, QString>> m_sources;
    double m_storedInsure = 0;
};

}  // namespace kv
