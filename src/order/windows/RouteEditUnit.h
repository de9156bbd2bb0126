// The route window "Маршрут по заказу — …": the loading and unloading points
// of one order, a row per pair of points, with each point's time window,
// shipper or consignee, requisites, contact and phone in the contact panel.
// Opened from the order window (the route link and "Сложный маршрут"); on
// "Готово" everything goes back into the order window, which stores it with
// the order. Addresses come typed, from the address dialog or from the pick
// list of past points.
#pragma once

#include "order/RoutePoints.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TRouteEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TRouteEditForm(AppContext& ctx);

    struct Opening {
        QString caption;            // "Маршрут по заказу — 12"
        QString baseName;           // "RouteEditForm" with the order window's number
        bool readOnly = false;
        int clientId = 0;           // the order's client for the pick list; 0 none
        bool draftPanelShown = false;
        // "Готово": the rows go back to the order.
        std::function<void(const RouteEditModel&)> deliver;
        // Closing refused by the user: the order window stays open too.
        std::function<void()> closeRefused;
    };
    static TRouteEditForm* Open(TChildWindowHost& host, const OrderRecord& record, Opening opening);

    RouteEditModel Model;
    int C_ID = 0;
    int CurRow = 0;  // grid row of the contact panel (1 = route row 1)
    int CurCol = 0;

    QTableWidget* Grid = nullptr;
    QFrame* ContactPanel = nullptr;
    QLabel* ContactCaption = nullptr;
    QDateEdit* OrderDate = nullptr;
    QTimeEdit* OrderTimeFrom = nullptr;
    QTimeEdit* OrderTimeTo = nullptr;
    QLineEdit* GOGP = nullptr;
    QLineEdit* GOGPData = nullptr;
    QLineEdit* ContactFace = nullptr;
    QLineEdit* ContactPhone = nullptr;
    QPushButton* HidePanelBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* DeleteRowBtn = nullptr;
    QPushButton* ClearAllBtn = nullptr;
    QPushButton* UpBtn = nullptr;
    QPushButton* DownBtn = nullptr;
    ui::TLinkLabel* MoreLabel = nullptr;
    QMenu* RouteItemMenu = nullptr;

    // The grid from the model, with the empty row for a new point.
    void FillGrid();
    // Keeps one empty row at the end.
    void CheckForNewRow();
    void GoEnterAddress();
    void OpenRouteBase();
    // A value chosen in the address dialog or the pick list.
    void TakeAddress(int gridRow, int column, const QString& text);
    void DeleteRowClick();
    void ClearAllClick();
    void MoveRowClick(int step);
    void OKBtnClick();
    void ShowContactPanel(int gridRow, int column);
    void HideContactPanel();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void cellEdited(int gridRow, int column);
    void panelLeft();
    bool routeRow(int gridRow) const;

    Opening m_opening;
    bool m_done = false;
    bool m_filling = false;
    bool m_panelFilling = false;
};

}  // namespace kv
