// The tariff card: a tariff's name and rates within its vehicle type. The
// order window also uses it, in order mode, for an order's own tariff, and
// reads the stored tariff's name from slot 14.
#pragma once

#include "clients/VehicleTypes.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;

namespace kv {

class TChildWindowHost;
class TRatesPanel;

namespace ui {
class TLinkLabel;
}

class TTarifEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TTarifEditForm(AppContext& ctx);

    // A card of the tariff t (ID 0: a new tariff of t.AutoType_ID);
    // typeName names the type on the window bar.
    static TTarifEditForm* Open(TChildWindowHost& host, const Tariff& t, const QString& typeName,
                                WindowRef wnd = {}, int prm = 0,
                                const QString& baseName = QStringLiteral("TarifEditForm"));

    QLineEdit* TarifName = nullptr;
    TRatesPanel* Rates = nullptr;
    ui::TLinkLabel* ServicesLink = nullptr;
    int AutoType_ID = 0;

    void LoadCard(const Tariff& t);
    // Order mode: the order's own tariff under the name given, which cannot
    // be changed; "Применить"; no service prices; a new one is stored
    // inactive.
    void SetOrderMode(const QString& name);
    bool OrderMode() const { return m_orderMode; }
    void ServicesLinkClick();

protected:
    Refusal Store() override;

private:
    Tariff collect() const;

    VehicleTypeStore m_store;
    bool m_orderMode = false;
    // The tariff as the card's fields showed it when read: a save keeps what
    // is stored in the fields left untouched.
    Tariff m_loaded;
};

}  // namespace kv
