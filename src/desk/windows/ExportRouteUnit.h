// "Планирование маршрута на Максоптра": the orders chosen in the journal as
// rows for the route planner, one per loading and unloading point (and per
// subcontractor leg with "Субподрядчики"), in a grid the user may correct;
// "Выгрузить" writes the grid to a CSV file of the user's choice and keeps
// the centre, its address and the vehicle requirement for the next time.
#pragma once

#include "desk/RouteExport.h"
#include "shell/windows/ChildForm.h"

#include <QDate>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TExportRouteForm : public TChildForm {
    Q_OBJECT

public:
    explicit TExportRouteForm(AppContext& ctx);

    // A new window on these orders (in this order), loaded, its grid focused.
    static TExportRouteForm* Open(TChildWindowHost& host, const QList<qint64>& orderIds, QAction* command = nullptr);

    // The orders, one a line: an ID, or "first..last".
    QStringList OrderList;
    // The date in the proposed file name: the start of the last order read.
    QDate CurDate;

    QLineEdit* CentreName = nullptr;     // "Распределительный центр:"
    QLineEdit* CentreAddress = nullptr;  // "Откуда:"
    QLineEdit* AutoType = nullptr;       // "Требования ТС (по умолчанию — тип транспорта):"
    QCheckBox* ShowSubWorkers = nullptr; // "Субподрядчики"
    QTableWidget* Grid = nullptr;        // "Данные для выгрузки:", columns 0 to 30
    QPushButton* OKBtn = nullptr;        // "Выгрузить"
    QPushButton* UpdateBtn = nullptr;    // "Обновить данные"
    QPushButton* CloseBtn = nullptr;     // "Отмена"

    // The save dialog, given the proposed name; "" when the user cancels.
    // Tests put their own in its place.
    std::function<QString(const QString& proposed)> AskFileName;

    // Rebuilds the grid from OrderList and the options (edits are lost).
    void LoadData();
    // Writes the grid to the file the user chooses and stores the options;
    // true when a file was written.
    bool OKBtnClick();
    // The data rows as the grid holds them (cells 0 to 30).
    QList<QStringList> GridRows() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void setColumn(int column, const QString& text);
    void vehicleColumn();
    void sizeColumns();
};

}  // namespace kv
