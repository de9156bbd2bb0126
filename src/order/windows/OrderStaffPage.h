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
class QDateEdit;
class QFrame;
class QMenu;
class QTimeEdit;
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
    bool editable() const;

    QTableWidget* StaffGrid = nullptr;
    QPushButton* AddStaffBtn = nullptr;
    QPushButton* RemoveStaffBtn = nullptr;
    QMenu* StaffPopup = nullptr;  // "Добавить", "Удалить"
    // The time panel under a start or end cell: the date, the time,
    // "Готово" and "Отмена". Its tag: 1 start, 2 end; the row it edits.
    QFrame* TimePanel = nullptr;
    QDateEdit* CurDate = nullptr;
    QTimeEdit* CurTime = nullptr;
    QWidget* OKTimePanelBtn = nullptr;
    QWidget* CancelTimePanelBtn = nullptr;
    int TimePanelTag = 0;
    int TimePanelRow = -1;
    // A click on a member's start or end opens the panel there.
    void StaffGridClickCell(int row, int column);
    void OKTimePanelBtnClick();
    // A click on a member's service: the pick list of the active services
    // ("Выбор вида услуги"), with "Нет услуги" taking it away.
    void ServiceCellClick(int row);
    // "Нет услуги": the member's service, times and cost emptied, and that
    // service taken off the order's services.
    void NoService(int row);
    void CancelTimePanelBtnClick();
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
    StaffMember m_timeMember;      // whose cell the time panel edits
    bool timePanelOnItsMember() const;
    int m_filling = 0;
};

}  // namespace kv
