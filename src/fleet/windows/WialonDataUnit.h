// The tracker view "Трекер — Марка [Номер]": what the GPS tracking service
// is asked about one vehicle — its current position, its route or its
// mileage over a period in a time zone. The requests and what they show (a
// map page, a message with the mileage) are the tracking service's. Opened
// from the vehicle card's tracker menu.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QDate>
#include <QPair>

#include <optional>

class QDateEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

// The shift of a time zone as typed ("GMT+X") against the service's zone
// (GMT+3): the zone minus 3, or 0 for a text that is no whole number.
int TrackerShift(const QString& zone);
// The days of a period code within the year: 1–12 the month, 31–34 the
// quarter; nothing for another code.
std::optional<QPair<QDate, QDate>> TrackerPeriod(int code, int year);

class TWialonDataForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWialonDataForm(AppContext& ctx);

    static TWialonDataForm* Open(TChildWindowHost& host, int autoId, const QString& vehicle);

    int Auto_ID = 0;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* BeginYesterday = nullptr;
    ui::TLinkLabel* BeginToday = nullptr;
    ui::TLinkLabel* EndYesterday = nullptr;
    ui::TLinkLabel* EndToday = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;  // "Выбрать период"
    QMenu* PeriodMenu = nullptr;
    QSpinBox* GMT = nullptr;
    QPushButton* PlaceBtn = nullptr;      // "Текущее положение"
    QPushButton* RouteBtn = nullptr;      // "Показать маршрут"
    QPushButton* MileageBtn = nullptr;    // "Километраж"
    QPushButton* CancelBtn = nullptr;

    // A month or a quarter of the year of BeginDate; also what the main
    // window's period items call on the active window.
    Q_INVOKABLE void SetPeriod(int code);
    void PlaceBtnClick();
    void RouteBtnClick();
    void MileageBtnClick();

protected:
    void FormClose() override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
