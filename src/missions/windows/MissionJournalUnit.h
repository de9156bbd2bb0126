// "Поручения": the missions journal. The folder links (missions set for the
// user, those of his work groups, those he set, the archive) with the count
// of unread missions of each; the list of the folder shown, unread rows bold
// and overdue ones red; "Создать" and "Открыть" open the mission card, the
// row menu sets the read marks and reminds the addressee or the creator.
#pragma once

#include "missions/MissionFolders.h"
#include "shell/windows/ChildForm.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TMissionForm : public TChildForm {
    Q_OBJECT

public:
    explicit TMissionForm(AppContext& ctx);

    static TMissionForm* Open(TChildWindowHost& host, QAction* command);

    void StartModule();
    void OpenFolder(int code);
    void ListUpdate();
    void ShowCounters();
    int SelectedMission() const;
    void OpenBtnClick();
    void CreateMission();
    void MakeRead();
    void MakeUnRead();
    void MakeUnReadForWorker();
    void MakeUnReadForCreator();
    void OpenInfo();
    void OpenSearch();
    // The search's result as the folder "Результаты поиска"; fromMe chooses
    // the mark that makes a row bold.
    void ApplyFilter(const BoundSql& condition, bool fromMe);

    QLabel* NewMissionPanel = nullptr;
    QLabel* MyMissionPanel = nullptr;
    QLabel* FromMeMissionPanel = nullptr;
    QLabel* ArchiveMissionPanel = nullptr;
    QLabel* MissionStatusLabel = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* NoResult = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QMenu* MissionGridPopupMenu = nullptr;

    int MissionFolderCode = 1;
    int Counters[11] = {};

private:
    void linkActivated(const QString& anchor);
    void setBold(int row, bool bold);
    QList<mission::ListedMission> m_rows;
    BoundSql m_search;
    bool m_searchFromMe = false;
};

}  // namespace kv
