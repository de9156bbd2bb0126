// The page "Персонал" of the order window: the chosen performer's staff and
// the members booked on the order, each with the service he performs, his
// start and end, whether he is paid a fixed rate, the hours, the price and
// the cost. A member counts for the order once he has a service and a cost;
// the prices come from the members' rates. "Удалить" takes a booked member
// off the order; he is deleted with the order's save.
#pragma once

#include "order/OrderPages.h"

#include <QObject>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kv {

class TOrderForm;

class OrderStaffPage : public QObject {
    Q_OBJECT

public:
    explicit OrderStaffPage(TOrderForm& w);
    QWidget* page() const { return m_page; }

    // Lists the performer's staff and the booked members.
    void LoadStaff();
    void RemoveStaff();
    // "Добавить": the staff picker, without the members listed here.
    void AddStaffBtnClick();
    // The service of a member: the pick list "Выбор вида услуги", with
    // "Нет услуги" to take his service, times and cost off.
    void PickService(int gridRow);
    bool editable() const;

    QTableWidget* StaffGrid = nullptr;
    QPushButton* AddStaffBtn = nullptr;
    QPushButton* RemoveStaffBtn = nullptr;
    QMenu* StaffPopup = nullptr;  // "Добавить", "Удалить"
    QAction* StaffAddItem = nullptr;
    QAction* StaffRemoveItem = nullptr;
    enum Column { ColId, ColName, ColService, ColBegin, ColEnd, ColFix, ColCount, ColPrice, ColCost, ColRowId };

private:
    void cellChanged(QTableWidgetItem* item);
    // The record's row of the grid's row, made when the member is not booked.
    OrderStaffRow& rowOf(int gridRow);
    int recordIndex(int gridRow) const;

    TOrderForm& m_w;
    QWidget* m_page = nullptr;
    QList<StaffMember> m_members;  // one per grid row
    int m_filling = 0;
};

}  // namespace kv
