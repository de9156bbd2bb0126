// "Привязать к транспорту": chooses a driver's main vehicle (Mode 1, from the
// driver list) or the vehicle a trailer goes with (Mode 2, from the trailer
// list), or none ("Без привязки"). For a driver it shows his further
// vehicles as well and opens their window ("Редактировать").
#pragma once

#include "fleet/windows/PickerForm.h"

class QLabel;
class QPushButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TJoinTransportForm : public TFleetPickerForm {
    Q_OBJECT

public:
    explicit TJoinTransportForm(AppContext& ctx);

    // curName: the driver's text as the driver list shows it.
    static TJoinTransportForm* OpenForDriver(TChildWindowHost& host, int driverId, const QString& curName,
                                             const QString& baseName = QStringLiteral("JoinTransportForm"));
    // trailerText: the trailer as the trailer list shows it.
    static TJoinTransportForm* OpenForTrailer(TChildWindowHost& host, int trailerId, const QString& trailerText,
                                              const QString& baseName = QStringLiteral("JoinAutoForm"));

    int Mode = 1;       // 1 a driver, 2 a trailer
    QString CurName;
    int D_ID = 0;       // the driver
    int T_ID = 0;       // Mode 1: the driver's main vehicle (0 none); Mode 2: the trailer

    QLabel* CurrentCaption = nullptr;     // "Основная текущая привязка:"
    QLabel* CurrentValueLabel = nullptr;
    QWidget* AdditionalRow = nullptr;
    QLabel* AddValueLabel = nullptr;
    ui::TLinkLabel* AddValueEditBtn = nullptr;
    QPushButton* NoJoinBtn = nullptr;     // "Без привязки"

    // The trailer's layout: one binding only.
    void SingleJoin();
    // The driver's further vehicles, "; " between them, "(нет)" for none.
    void GetAdditional();
    // Reads the current main vehicle (Mode 1) or the trailer's vehicle.
    void ReadCurrent();
    void NoJoinBtnClick();
    void AddValueEditBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    bool Choose(int id, const QString& plainText) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kv
