// "Условия водителя": the percent of the order sum a driver earns, his rates
// per hour, km, tonne (or tonne-km) and m3, the black-list mark with its
// reason and the security service's verification with its comment. Opened
// from the driver card's "Условия".
#pragma once

#include "fleet/Drivers.h"
#include "shell/windows/CatalogueForms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TNumberEdit;
class TMoneyEdit;
}

class TDriverTarifForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TDriverTarifForm(AppContext& ctx);

    static TDriverTarifForm* Open(TChildWindowHost& host, int driverId, const QString& driverName,
                                  const QString& baseName = QStringLiteral("DriverTarifForm"));

    int Driver_ID = 0;

    QTabWidget* Pages = nullptr;
    ui::TNumberEdit* Percent = nullptr;
    ui::TMoneyEdit* WorkerPrice = nullptr;    // 1 час
    ui::TMoneyEdit* WorkerMileage = nullptr;  // 1 км
    ui::TMoneyEdit* WorkerTonn = nullptr;     // 1 т
    ui::TMoneyEdit* WorkerKub = nullptr;      // 1 м3 (1 т·км)
    QLabel* KubLabel = nullptr;
    QCheckBox* Block = nullptr;
    QLabel* BlockReasonLabel = nullptr;
    QLineEdit* BlockReason = nullptr;
    QWidget* CheckWorkerPanel = nullptr;
    QCheckBox* Verified = nullptr;
    QLabel* VerifiedCommentLabel = nullptr;
    QLineEdit* VerifiedComment = nullptr;

    // Fills the window without the side effects of a user's ticks.
    void LoadTerms(const DriverTerms& t);

protected:
    Refusal Store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DriverTerms collect() const;
    bool m_filling = false;
};

}  // namespace kv
