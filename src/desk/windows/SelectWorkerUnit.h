// The performer picker "Выбор исполнителя": the active performers by name,
// found by part of the name or the INN ("далее", F3, Down and Page Down go
// to the next match); "Выбрать" or a double click hands the name to the
// window that opened it. The same window makes the performer's envelope
// ("Конверт исполнителю"): an own firm and a performer, "Сформировать"
// shows it, "Сразу печатать" prints it, and the window stays open.
#pragma once

#include "desk/PerformerPicker.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TSelectWorkerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectWorkerForm(AppContext& ctx);

    static TSelectWorkerForm* Open(TChildWindowHost& host, const QString& baseName,
                                   std::function<void(const QString&)> deliver);
    static TSelectWorkerForm* OpenEnvelope(TChildWindowHost& host, QAction* command = nullptr);

    // 5 the envelope; 6 and 7 picking for a window.
    int DocType = 6;
    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;    // "Фирма >"
    QWidget* WorkerSheet = nullptr;  // "Исполнитель >"
    QComboBox* Firm = nullptr;       // the own firms; their IDs as item data
    QPushButton* PrintOutBtn = nullptr;  // "Сразу печатать"

    QLineEdit* WorkerSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // Shows the rows that match and makes the first current.
    void Search();
    // The next matching row after the current one.
    void SearchNext();
    void SelectBtnClick();
    // The envelope of the current performer from the chosen firm, shown or
    // printed; false when nothing was made.
    bool OKBtnClick(bool print);
    // The firm list, the main window's firm chosen.
    void LoadFirms();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<PerformerChoice> m_rows;
    std::function<void(const QString&)> m_deliver;
};

}  // namespace kv
