// "Изменение данных в платежных документах": the payer (the supplier of
// performer documents), our account, the counterparty's account, the detail
// and tariff flags and the VAT rate of the chosen documents; for one
// document also its orders, added with the picker "Выбор заказа" and taken
// out. Nothing is written before "Сохранить"; "Отмена" leaves everything.
#pragma once

#include "finance/PDRequisites.h"
#include "finance/windows/FinanceCard.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TPDRequisitesForm : public TFinanceCard {
    Q_OBJECT

public:
    explicit TPDRequisitesForm(AppContext& ctx);

    // Mode 1 client documents, 2 performer documents ("PDRequisitesForm",
    // button "Изменение данных"). Nothing without the right to edit them.
    // withCount: the line with the number of documents (not from the
    // invoice chooser).
    static TPDRequisitesForm* Open(TChildWindowHost& host, int mode, const QList<int>& ids, QWidget* owner, bool withCount = true);

    int Mode = 1;
    QList<int> Ids;
    QPointer<QWidget> OwnerForm;

    QTabWidget* Pages = nullptr;
    QLabel* PartyLabel = nullptr;
    QLineEdit* PartySearch = nullptr;
    QTableWidget* Parties = nullptr;
    QComboBox* Bank = nullptr;
    QComboBox* ContragentBank = nullptr;
    QLabel* ContragentBankHint = nullptr;
    QCheckBox* UseDetails = nullptr;
    QCheckBox* TarifMode = nullptr;
    QLineEdit* NDS = nullptr;
    QCheckBox* WithoutNDS = nullptr;
    QLabel* WithoutNDSPanel = nullptr;
    QWidget* OrdersPage = nullptr;
    QTableWidget* Orders = nullptr;
    QPushButton* AddOrderBtn = nullptr;
    QPushButton* RemoveOrderBtn = nullptr;
    QLabel* PDCountLabel = nullptr;

    void LoadData();
    // An order chosen in the picker joins the document (written on "Сохранить").
    void AddOrder(int orderId);
    void RemoveOrderClick();
    void AddOrderClick();
    // The orders the document will have, by ID.
    QList<int> OrderIds() const;
    // Orders taken out or added and not stored yet.
    const QList<int>& Added() const { return m_added; }
    const QList<int>& Removed() const { return m_removed; }
    const PDRequisitesData& First() const { return m_first; }
    // The orders the picker offers: free ones not added yet and those taken
    // out of the document here.
    QList<PDOrderRow> FreeOrders();

protected:
    Booking Store() override;

private:
    void loadPartyBanks(int party, bool mainBank);
    void showAccountNumber();
    int selectedParty() const;
    void fillOrders(const QList<PDOrderRow>& rows);

    std::unique_ptr<PDRequisites> m_store;
    PDRequisitesData m_first;
    QList<PDOrderRow> m_orders;
    QList<int> m_added, m_removed;
};

class TSelectOrderForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectOrderForm(AppContext& ctx);

    static TSelectOrderForm* Open(TChildWindowHost& host, TPDRequisitesForm& owner);

    QPointer<TPDRequisitesForm> OwnerForm;
    QTableWidget* Grid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<PDOrderRow> m_rows;
};

// The grid of orders of the two windows: hidden ID, "№", "Дата заказа",
// "Сумма".
void FillOrderGrid(QTableWidget* grid, const QList<PDOrderRow>& rows);

}  // namespace kv
