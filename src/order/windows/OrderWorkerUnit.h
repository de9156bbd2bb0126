// The subcontractor window "Добавление субподрядчика" / "Редактирование
// субподрядчика": a further performer of the order with its vehicle and
// driver, the stretch it carries, what it is owed and how, and whom it
// meets at its two points. Opened from the order window's page of
// subcontractors; "Добавить"/"Сохранить" stores it and the order window's
// list follows.
#pragma once

#include "order/CurrencyInsurance.h"
#include "order/Subcontractors.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TMoneyEdit;
}

class TOrderWorkerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TOrderWorkerForm(AppContext& ctx);

    // subId 0: a new subcontractor of the order.
    static TOrderWorkerForm* Open(TChildWindowHost& host, const QString& baseName, int orderId, int subId,
                                  std::function<void(int)> saved);

    Subcontractor Data;
    // Fetches the central bank's rate; replaced by tests.
    RateFetcher FetchRate;

    QComboBox* WorkerName = nullptr;
    ui::TLinkLabel* WorkerSearch = nullptr;  // "Выбрать исполнителя"
    QComboBox* AutoCombo = nullptr;
    QComboBox* DriverCombo = nullptr;
    QLineEdit* Load = nullptr;
    QLineEdit* Unload = nullptr;
    ui::TMoneyEdit* WorkerMoney = nullptr;
    QComboBox* WorkerPayType = nullptr;
    QComboBox* CurrencyType = nullptr;
    QDoubleSpinBox* WorkerCurrency = nullptr;
    QCheckBox* WorkerPayment = nullptr;
    QDateEdit* WorkerPayDate = nullptr;
    QCheckBox* WorkerLimit = nullptr;
    QDateEdit* WorkerLimitDate = nullptr;
    QCheckBox* DocsPass = nullptr;
    QDateEdit* DocsPassDate = nullptr;
    QPlainTextEdit* Notes = nullptr;
    // The shipper's (1) and consignee's (2) details, as the route window has them.
    QComboBox* PointChoice = nullptr;
    QDateEdit* OrderDate = nullptr;
    QTimeEdit* OrderTimeFrom = nullptr;
    QTimeEdit* OrderTimeTo = nullptr;
    QLineEdit* GOGP = nullptr;
    QLineEdit* GOGPData = nullptr;
    QLineEdit* ContactFace = nullptr;
    QLineEdit* ContactPhone = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // "Еще" beside the performer, the vehicle and the driver, and their
    // right-click menus (OrderWorkerMenus.cpp).
    ui::TLinkLabel* OpenWorkerMenu = nullptr;
    ui::TLinkLabel* OpenAutoMenu = nullptr;
    ui::TLinkLabel* OpenDriverMenu = nullptr;
    QMenu* WorkerMenu = nullptr;  // "Выбрать исполнителя", "Справочник исполнителей", "Отменить"
    QMenu* AutoMenu = nullptr;    // "Выбрать транспорт", "Отменить"
    QMenu* DriverMenu = nullptr;  // "Выбрать водителя", "Отменить"

    // The performer picker; its choice goes into WorkerName.
    void SearchWorker();
    // The vehicle and driver pickers and the performer list; their choice
    // comes back through this window's slots 33, 34 and 32.
    void SelectTransport();
    void SelectDriver();
    void OpenWorkerList();
    // "Отменить": the performer with vehicle and driver, the vehicle with the
    // driver, or the driver emptied.
    void ClearWorker();
    void ClearTransport();
    void ClearDriver();
    // Takes what the pickers handed back (also on every activation).
    void TakeSlots();
    void WorkerNameChange();
    void AutoComboChange();
    void DriverComboChange();
    void ApplyCurrency();
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void FormActivate() override;

private:
    void buildMenus();
    void show(const Subcontractor& s);
    void showPoint();
    void takePoint();
    void convert();
    int m_point = 0;
    bool m_filling = false;
    std::function<void(int)> m_saved;
};

}  // namespace kv
