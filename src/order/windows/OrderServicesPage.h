// The page "Услуги" of the order window: every active service with
// "Ставка" (the service is taken), the quantity, the client's and the
// performer's price and cost, and the totals row "ИТОГО". Only the tick and
// the quantity are edited; a tick on a quantity of 0 makes it 1 and takes
// the prices from the rates, a typed quantity keeps them. The rows are
// stored with the order's save; a row set back to 0 is deleted by it.
#pragma once

#include <QObject>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TOrderForm;

class OrderServicesPage : public QObject {
    Q_OBJECT

public:
    explicit OrderServicesPage(TOrderForm& w);
    QWidget* page() const { return m_page; }

    // Shows the order's services (nothing while "Дополнительные услуги" is
    // off).
    void LoadService();
    // Empties the service of that name (the route base drops a service).
    void CleanService(const QString& title);
    bool editable() const;

    QTableWidget* ServiceGrid = nullptr;
    ui::TLinkLabel* TarificationServiceBtn = nullptr;  // "Редактировать": the services catalogue
    enum Column {
        ColId,
        ColName,
        ColFix,
        ColCount,
        ColClientPrice,
        ColWorkerPrice,
        ColClientCost,
        ColWorkerCost,
        ColRowId
    };

private:
    void cellChanged(QTableWidgetItem* item);
    void cellClicked(int row, int column);
    bool serviceRow(int row) const;

    TOrderForm& m_w;
    QWidget* m_page = nullptr;
    int m_filling = 0;
};

}  // namespace kv
