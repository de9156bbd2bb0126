// "Импорт заказов": the new orders of a remote office's database file
// copied into this database (see imports/OfficeImport.h). The file is
// checked whenever its path changes (the count of its orders shown); the
// run shows its progress and can be stopped (nothing is stored then).
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv {

class TDataImportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDataImportForm(AppContext& ctx);

    QLineEdit* ImportFileName = nullptr;
    QPushButton* OpenFileBtn = nullptr;  // "Указать"
    QLabel* InfoLabel = nullptr;
    QProgressBar* PB = nullptr;
    QPushButton* ImportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The file dialog; replaced in tests.
    std::function<QString()> ChooseFile;
    // The orders found by the last check (0: none, failed or not run).
    int FoundOrders() const { return m_count; }

    void ImportFileNamePropertiesChange();
    void OpenFileBtnClick();
    void ImportBtnClick();
    // "Отмена" closes the window; during a run it stops it.
    void CloseBtnClick();

protected:
    bool FormCloseQuery() override { return !m_running; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_count = 0;
    bool m_running = false;
    bool m_stop = false;
};

TDataImportForm* OpenDataImport(TChildWindowHost& host, QAction* command = nullptr);

}  // namespace kv
