// "Настройки базы данных" (the file database only): the database file of
// this workstation and the scheduled backup of it: how often, after which
// users' exit, into which folder, and when the last copy was made.
// "Применить" checks the chosen file, switches the program to it and only
// then stores the path and the backup settings; on failure the program
// stays with its file. "Сброс" forgets the last copy at once.
#pragma once

#include "admin/DatabaseSettings.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TDataBaseConfigForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDataBaseConfigForm(AppContext& ctx);

    static TDataBaseConfigForm* Open(TChildWindowHost& host, const DatabaseUpgrade& upgrade, QAction* command = nullptr);

    // The backup users' comma list while the window is open.
    QString UserGroup;
    // What a switched database needs before the program works on it.
    DatabaseUpgrade Upgrade;
    // Told after a successful "Применить".
    std::function<void()> OnApplied;
    // The file and folder dialogs ("" when cancelled); replaced by tests.
    std::function<QString()> ChooseFile;
    std::function<QString()> ChooseFolder;

    QLineEdit* Path = nullptr;
    ui::TLinkLabel* BrowseBtn = nullptr;
    ui::TLinkLabel* DefaultBtn = nullptr;
    QRadioButton* BackupMode[4] = {};
    ui::TLinkLabel* UserGroupBtn = nullptr;
    QLabel* BackupLastTime = nullptr;
    ui::TLinkLabel* ClearBackupLastTimeBtn = nullptr;
    QLineEdit* BackupPath = nullptr;
    ui::TLinkLabel* SelectFolderBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadData();
    // True when stored (and switched); the window then closes.
    bool OKBtnClick();
    void BrowseBtnClick();
    void DefaultBtnClick();
    void SelectFolderBtnClick();
    void ClearBackupLastTimeBtnClick();
    QWidget* UserGroupBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
