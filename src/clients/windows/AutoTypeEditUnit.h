// The vehicle type card: the name, the delivery and minimum times, the
// rates, and the list of the type's tariffs. Stored, it hands the type's
// name to the window that asked for it (slot 5 the vehicle card, 12 and 13
// the order window).
#pragma once

#include "clients/VehicleTypes.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;
class QTimeEdit;

namespace kv {

class TChildWindowHost;
class TRatesPanel;

namespace ui {
class TCatalogueList;
class TLinkLabel;
}  // namespace ui

class TAutoTypeEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TAutoTypeEditForm(AppContext& ctx);

    // A card of the type id (0: a new type).
    static TAutoTypeEditForm* Open(TChildWindowHost& host, int id, WindowRef wnd = {}, int prm = 0,
                                   const QString& baseName = QStringLiteral("AutoTypeEditForm"));

    QLineEdit* AutoTypeName = nullptr;
    QTimeEdit* DeliveryTime = nullptr;
    QTimeEdit* MinimalTime = nullptr;
    TRatesPanel* Rates = nullptr;
    ui::TCatalogueList* Tarifs = nullptr;
    ui::TLinkLabel* ServicesLink = nullptr;

    void LoadCard(const VehicleType& t);
    void LoadTarifs();
    // "Добавить", "Изменить", "Удалить" of the tariffs.
    void NewTarifClick();
    void EditTarifClick(int id);
    void DeleteTarifClick(int id);
    // "Дополнительно": the service prices of the type.
    void ServicesLinkClick();

protected:
    Refusal Store() override;

private:
    VehicleType collect() const;
    // A new type is stored before its tariffs or prices are added; false
    // when the store refused it.
    bool SaveNewAutoType();

    VehicleTypeStore m_store;
    // The times as loaded, in minutes: a day or more shows as 23:59 and is
    // stored again as it was unless the user changes the time.
    int m_storedDelivery = 0;
    int m_storedMinimum = 0;
    // The type as the card's fields showed it when read: a save keeps what
    // is stored in the fields left untouched.
    VehicleType m_loaded;
};

}  // namespace kv
