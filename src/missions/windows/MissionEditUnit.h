// The mission card: "Суть поручения" (title, description, addressee,
// deadline, work group, files and the status commands the viewer may use)
// and "Действия" (the feed of messages and events, page by page, and a new
// message with its files). Opened from the missions journal ("Создать",
// "Открыть") and from the orders journal ("Поручение по заказу").
#pragma once

#include "missions/Missions.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPoint;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;
class TMissionForm;

class TMissionEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TMissionEditForm(AppContext& ctx);
    ~TMissionEditForm() override;

    // A new mission of the signed-in user (the base name "MissionEditForm",
    // or "OrderMissionEditForm" for one about an order).
    static TMissionEditForm* OpenNew(TChildWindowHost& host, TMissionForm* owner, const QString& baseName = {});
    // A stored mission.
    static TMissionEditForm* OpenStored(TChildWindowHost& host, int id, TMissionForm* owner);

    QString Mission_ID;
    QPointer<TMissionForm> OwnerForm;

    void PrepareNew();
    void LoadMission();
    void LoadWorkGroup(const QString& ids);
    void LoadActions();
    void SetPostCount(int c);

    // The picker's and the file dialog's answers (tests replace them).
    std::function<QStringList()> PickFiles;
    std::function<QString(const QString&)> PickSavePath;

    QLabel* Creator = nullptr;
    QLabel* CreatedLabel = nullptr;
    QLabel* Created = nullptr;
    QLineEdit* MissionTitle = nullptr;
    QPlainTextEdit* MissionDescription = nullptr;
    QLineEdit* Worker = nullptr;
    int WorkerTag = 0;
    QPushButton* SelectWorkerBtn = nullptr;
    QCheckBox* FinishDateTime = nullptr;
    QLabel* FinishLabel = nullptr;
    QWidget* FinishPanel = nullptr;
    QLabel* NoFinishLabel = nullptr;
    QDateEdit* FinishNeedDate = nullptr;
    QComboBox* FinishNeedTime_h = nullptr;
    QComboBox* FinishNeedTime_m = nullptr;
    QListWidget* WorkGroup = nullptr;
    QPushButton* WorkGroupManagerBtn = nullptr;
    QListWidget* MissionAttachment = nullptr;
    QPushButton* AddFileBtn = nullptr;
    QPushButton* DeleteFileBtn = nullptr;
    QLabel* StatusLabel = nullptr;
    QTabWidget* Pager = nullptr;
    QWidget* ActionPage = nullptr;

    QTableWidget* Grid = nullptr;
    QPlainTextEdit* Editor = nullptr;
    QWidget* EditorPanel = nullptr;
    QListWidget* ActionAttachment = nullptr;
    QPushButton* AddActionAttachmentBtn = nullptr;
    QPushButton* DeleteActionAttachmentBtn = nullptr;
    QPushButton* SaveActionBtn = nullptr;
    QPushButton* GoPrevPageBtn = nullptr;
    QPushButton* GoNextPageBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QComboBox* PageSize = nullptr;
    QLabel* Page = nullptr;

    QPushButton* AcceptBtn = nullptr;
    QPushButton* DiscardBtn = nullptr;
    QPushButton* FinishBtn = nullptr;
    QPushButton* ReturnBtn = nullptr;
    QPushButton* ShelveBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int CurrentPage = 1;
    int PageCount = 0;

    void OKBtnClick();
    void RunCommand(mission::Command c);
    void AddFiles(const QStringList& paths);
    void OpenMissionAttachment(int row);
    void SaveMissionAttachment(int row);
    void DeleteMissionAttachment(int row);
    void SaveActionBtnClick();
    void OpenActionFile(int actionId, const QString& name);
    void SaveActionFile(int actionId, const QString& name);
    // The right click on a row of the mission's files (only while files can
    // be added) and on a feed row's files: the menus below at the point.
    void ShowMissionFilesMenu(int row, const QPoint& at);
    void ShowActionFilesMenu(int actionId, const QStringList& names, const QPoint& at);

    QMenu* MissionAttachmentsMenu = nullptr;
    QAction* MissionOpenFileBtn = nullptr;
    QAction* MissionSaveFileBtn = nullptr;
    QAction* MissionDeleteFileBtn = nullptr;
    QMenu* MissionActionFileMenu = nullptr;
    QAction* MissionActionOpenFileBtn = nullptr;
    QAction* MissionActionSaveFileBtn = nullptr;

protected:
    void FormClose() override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void build();
    void showCommands();
    void refreshCountdown();
    Mission edited() const;
    void openWorkerPicker();
    void openWorkGroup();
    void ownerUpdate();
    void addActionFiles(const QStringList& paths);

    void saveCopy(const QString& name, const QString& path);

    MissionStore m_store;
    Mission m_loaded;
    // What the last menu was shown for; the file name under the pointer in
    // the feed's column of files.
    int m_menuRow = -1;
    int m_menuAction = 0;
    QStringList m_menuNames;
    QString m_hoveredActionFile;
    QTimer* m_countdown = nullptr;
};

}  // namespace kv
