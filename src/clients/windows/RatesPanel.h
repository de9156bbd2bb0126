// The page "Тарификация" of the vehicle type and tariff cards: the client's
// and the performer's rate per hour, per kilometre and per each of the two
// extra units.
#pragma once

#include "clients/VehicleTypes.h"

#include <QWidget>

namespace kv {

struct ReferenceCaches;

namespace ui {
class TMoneyEdit;
}

class TRatesPanel : public QWidget {
    Q_OBJECT

public:
    // The units are named as the settings name them.
    TRatesPanel(const ReferenceCaches& caches, QWidget* parent = nullptr);

    HourlyRates rates() const;
    void setRates(const HourlyRates& r);

    // Client's and performer's fields, row by row: hour, km, unit 1, unit 2.
    ui::TMoneyEdit* Client[4] = {};
    ui::TMoneyEdit* Worker[4] = {};
};

}  // namespace kv
