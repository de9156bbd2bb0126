/*
 * Lays out the four pairs of client and performer rates and converts them to and from one
 * HourlyRates. The array index is the link between all parts: 0 is the hour, 1 the kilometre, 2
 * and 3 the two extra units. The constructor, rates and setRates must keep to that same order, or
 * a rate would be shown or saved under another unit.
 */
#include "clients/windows/RatesPanel.h"

#include "shell/ReferenceCaches.h"
#include "ui/MoneyEdit.h"

#include <QGridLayout>
#include <QLabel>

namespace kv {

TRatesPanel::TRatesPanel(const ReferenceCaches& caches, QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Клиент"), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Исполнитель"), this), 0, 2, Qt::AlignCenter);
    // The fourth row is tonne-kilometres when UseTKM is set, otherwise the second unit from the
    // settings.
    const QString second = caches.UseTKM ? QStringLiteral("1 т·км /") : QStringLiteral("1 ") + caches.CurSecondTarif + QStringLiteral(" /");
    const QStringList rows = {QStringLiteral("1 час /"), QStringLiteral("1 км /"),
                              QStringLiteral("1 ") + caches.CurFirstTarif + QStringLiteral(" /"), second};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(rows[i], this), i + 1, 0);
        // Drops the trailing " /" for the field's description: "1 час /" becomes "1 час", giving
        // "Клиент, 1 час". Each row text must therefore end in those two characters.
        const QString rate = rows[i].chopped(2);
        Client[i] = new ui::TMoneyEdit(this, QStringLiteral("Клиент, ") + rate);
        Worker[i] = new ui::TMoneyEdit(this, QStringLiteral("Исполнитель, ") + rate);
        grid->addWidget(Client[i], i + 1, 1);
        grid->addWidget(Worker[i], i + 1, 2);
    }
    // Headings take row 0 and rates rows 1 to 4, so the empty row 5 takes up the spare height.
    grid->setRowStretch(5, 1);
}

HourlyRates TRatesPanel::rates() const
{
    HourlyRates r;
    r.hour = Client[0]->value();
    r.km = Client[1]->value();
    r.unit1 = Client[2]->value();
    r.unit2 = Client[3]->value();
    r.workerHour = Worker[0]->value();
    r.workerKm = Worker[1]->value();
    r.workerUnit1 = Worker[2]->value();
    r.workerUnit2 = Worker[3]->value();
    return r;
}

void TRatesPanel::setRates(const HourlyRates& r)
{
    const Money client[4] = {r.hour, r.km, r.unit1, r.unit2};
    const Money worker[4] = {r.workerHour, r.workerKm, r.workerUnit1, r.workerUnit2};
    for (int i = 0; i < 4; ++i) {
        Client[i]->setValue(client[i]);
        Worker[i]->setValue(worker[i]);
    }
}

}  // namespace kv
