// The fixed rate card: the two places of the route, the normative duration
// and the two prices. The order window also uses it, in order mode, for an
// order's own rate, and reads the stored rate's name from slot 14.
#pragma once

#include "clients/FixedRates.h"
#include "shell/windows/CatalogueForms.h"

class QLabel;
class QLineEdit;
class QTimeEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TNumberEdit;
class TMoneyEdit;
}

class TFixTarifEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TFixTarifEditForm(AppContext& ctx);

    static TFixTarifEditForm* Open(TChildWindowHost& host, int id, WindowRef wnd = {}, int prm = 0,
                                   const QString& baseName = QStringLiteral("FixTarifEditForm"));

    QLabel* FromLabel = nullptr;
    QLineEdit* FromPoint = nullptr;
    QLabel* ToLabel = nullptr;
    QLineEdit* ToPoint = nullptr;
    QLabel* PointHint = nullptr;
    ui::TNumberEdit* Days = nullptr;
    QTimeEdit* Hours = nullptr;
    ui::TMoneyEdit* ClientPrice = nullptr;
    ui::TMoneyEdit* WorkerPrice = nullptr;

    void LoadCard(const FixedRate& r);
    // Order mode: the order's own rate under the name given, which cannot be
    // changed; "Применить"; a new one is stored inactive.
    void SetOrderMode(const QString& name);

protected:
    Refusal Store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FixedRate collect() const;
    FixedRateStore m_store;
    bool m_orderMode = false;
    // The rate as the card's fields showed it when read: a save keeps what
    // is stored in the fields left untouched.
    FixedRate m_loaded;
};

}  // namespace kv
