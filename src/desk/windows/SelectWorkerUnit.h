// The performer picker "Выбор исполнителя": the active performers by name,
// found by part of the name or the INN ("далее", F3, Down and Page Down go
// to the next match); "Выбрать" or a double click hands the name to the
// window that opened it.
#pragma once

#include "desk/PerformerPicker.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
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

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<PerformerChoice> m_rows;
    std::function<void(const QString&)> m_deliver;
};

}  // namespace kv
