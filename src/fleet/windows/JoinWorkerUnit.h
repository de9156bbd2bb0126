// "Привязать к исполнителю": the performer a vehicle belongs to, chosen from
// the active performers (the current one left out), or none ("Без
// привязки"). Opened from the vehicle list.
#pragma once

#include "fleet/windows/PickerForm.h"

class QLabel;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TJoinWorkerForm : public TFleetPickerForm {
    Q_OBJECT

public:
    explicit TJoinWorkerForm(AppContext& ctx);

    static TJoinWorkerForm* Open(TChildWindowHost& host, int vehicleId, const QString& vehicleText,
                                 const QString& baseName = QStringLiteral("JoinWorkerForm"));

    int A_ID = 0;  // the vehicle
    int W_ID = 0;  // its current performer, 0 for none

    QLabel* CurrentValueLabel = nullptr;
    QPushButton* NoJoinBtn = nullptr;

    void NoJoinBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    bool Choose(int id, const QString& plainText) override;
};

}  // namespace kv
