// The service prices of a vehicle type or of a tariff ("Дополнительные
// услуги"): one row per active service with the client's and the
// performer's price. A change of the services catalogue lists the services
// anew and keeps the prices typed meanwhile.
#pragma once

#include "clients/Services.h"
#include "shell/windows/ChildForm.h"

class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TTarificationForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTarificationForm(AppContext& ctx);

    // The prices of the type typeId or the tariff tariffId (the other 0);
    // title names it on the window bar and in the log.
    static TTarificationForm* Open(TChildWindowHost& host, int typeId, int tariffId, const QString& title);

    QTableWidget* Grid = nullptr;
    ui::TLinkLabel* EditServicesBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    int AutoType_ID = 0;
    int Tarif_ID = 0;
    QString CurTitle;

    // The grid's columns.
    enum Column { ServiceColumn, NameColumn, ClientColumn, WorkerColumn, RowColumn };

    void LoadData();
    // Stores the prices and closes.
    void OKBtnClick();
    // The prices as the grid holds them.
    QList<ServicePrice> Prices() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServiceStore m_store;
};

}  // namespace kv
