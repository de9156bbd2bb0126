// "Журнал платежных документов": the client payment documents of a period,
// a client, an own firm, a kind and a payment state, each opened again as it
// was issued. In order mode ("Платежные документы по заказу — N") exactly
// the documents of one order, with the kind and payment filters only.
// Opened from the ribbon ("Журнал ПД", "Журнал ПД по заказу"), the order
// window and the client documents dialog.
#pragma once

#include "documents/PDLog.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TPDLogForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPDLogForm(AppContext& ctx);

    // The journal of a period (the last week), "PDLogForm".
    static TPDLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // The documents of one order: linked to it or issued for it alone. When
    // it has none, the notice and no window. byNumber: the caption carries
    // the order's own number where free numbers are on ("Журнал ПД по
    // заказу"), else its ID.
    static TPDLogForm* OpenForOrder(TChildWindowHost& host, int orderId, bool byNumber, QAction* command = nullptr);
    // Only the documents issued for the order alone, those between the
    // order's own firms ("Журнал ПД" of the order window's firm panel).
    static TPDLogForm* OpenFirmDocsForOrder(TChildWindowHost& host, int orderId);

    QLabel* ClientLabel = nullptr;
    QComboBox* ClientName = nullptr;
    QLineEdit* ClientSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QLabel* FirmLabel = nullptr;
    QComboBox* Firm = nullptr;
    QLabel* DateFromLabel = nullptr;
    QDateEdit* DateFrom = nullptr;
    QLabel* DateToLabel = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* YesterdayBtn = nullptr;
    ui::TLinkLabel* TodayBtn = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;  // "Еще"
    QComboBox* PaymentFilter = nullptr;
    QComboBox* DocType = nullptr;
    ui::TLinkLabel* DocMenuBtn = nullptr;  // "Документ"
    QMenu* PeriodMenu = nullptr;
    QMenu* DocMenu = nullptr;
    QAction* PDLogRefreshBtn = nullptr;  // "Обновить журнал"
    QAction* PDSearchBtn = nullptr;      // "Найти по номеру"
    QTableWidget* Actions = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The documents shown, in the grid's order.
    const QList<PDLogRow>& Rows() const { return m_rows; }
    bool OrderMode() const { return m_filter.orderMode; }

    // Fills the client filter.
    void LoadData();
    // Reloads the grid with the current filters.
    void LoadLog();
    // Exactly these documents, without client, firm and period.
    void SetOrderMode(const QList<int>& ids);
    // The period presets: 1 week, 2 month, 3..6 quarters, 7 year, 8 all.
    void SetPeriod(int p);
    // Refreshes the row of one document in place.
    void UpdatePD(int id);
    // "Найти по номеру": asks a number, then FindNumber.
    void SearchDoc();
    // The documents of any date, client and firm with that number or
    // postfix, for one load.
    void FindNumber(const QString& number);
    // Opens the current document again; false when it could not be.
    bool OpenBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillRow(int row, const PDLogRow& d);
    void reloadOnFilter();
    void searchClient(bool next);
    PDLogFilter currentFilter() const;

    PDLog m_log;
    PDLogFilter m_filter;
    QList<PDLogClient> m_clients;
    QList<PDLogRow> m_rows;
    QString m_findNumber;
    QTimer* m_goLoad = nullptr;
    bool m_filling = false;
};

}  // namespace kv
