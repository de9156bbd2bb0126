// The address dialog "Адрес": the address of a field cut into postal code,
// region, district, city, street and building, each part with its type
// word; "Готово" composes one line and writes it into the field of the
// window that opened the dialog. The address classifier of the requisites
// look-up service can be opened in the browser when that service is set.
//
// WindowType tells whose field it fills: 1 and 2 the order's loading and
// unloading, 3 to 5 the client card's, 6 to 8 the performer card's, 9 to 11
// the firm card's addresses (legal, actual, postal), 12 and 13 a route
// point.
#pragma once

#include "performers/AddressParts.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TKladrForm : public TChildForm {
    Q_OBJECT

public:
    explicit TKladrForm(AppContext& ctx);

    // Opens the dialog for a field; the composed address goes into target
    // (nothing when the field has gone meanwhile).
    static TKladrForm* Open(TChildWindowHost& host, int windowType, const QString& caption, QLineEdit* target,
                            const QString& baseName);

    int WindowType = 0;
    // The field that receives the address.
    QPointer<QLineEdit> Target;
    // Instead of a field: who takes the address (a grid cell).
    std::function<void(const QString&)> Deliver;

    QLineEdit* Zip = nullptr;
    QLineEdit* Region = nullptr;
    QComboBox* RegionType = nullptr;
    QLineEdit* District = nullptr;
    QComboBox* DistrictType = nullptr;
    QLineEdit* City = nullptr;
    QComboBox* CityType = nullptr;
    QLineEdit* Street = nullptr;
    QComboBox* StreetType = nullptr;
    QLineEdit* Building = nullptr;
    QComboBox* BuildingType = nullptr;
    ui::TLinkLabel* ClassifierBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Cuts the address into the fields (nothing for an empty one).
    void SetValues(const QString& address);
    // The focus into the postal code.
    void GoFirst();
    void ClearFields();
    // Composes the address, hands it over and closes.
    void OKBtnClick();
    void ClassifierBtnClick();

    AddressParts parts() const;
    AddressLabels labels() const;

protected:
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
