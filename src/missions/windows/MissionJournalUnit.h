// "Поручения": the missions journal. The folder links (missions set for the
// user, those of his work groups, those he set, the archive) with the count
// of unread missions of each; the list of the folder shown, unread rows bold
// and overdue ones red; "Создать" and "Открыть" open the mission card, the
// row menu sets the read marks and reminds the addressee or the creator.
#pragma once

#include <QHash>
#include <QPair>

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
    // The header's menu: a check item per column ("№" … "Окончание");
    // "Заголовок" always stays.
    QMenu* MissionGridColumnsMenu = nullptr;
    QAction* MissionCol[6] = {};

    // Shows or hides a column as its item says.
    void MissionColumn(int column);
    // A click on a panel's caption collapses or expands it.
    void TogglePanel(QLabel* panel);
    bool PanelCollapsed(QLabel* panel) const { return m_collapsed.value(panel); }

    int MissionFolderCode = 1;
    int Counters[11] = {};

protected:
    void FormClose() override;

private:
    void linkActivated(const QString& anchor);
    // A panel's text: its caption (a link that folds it) and, unless
    // folded, its links.
    void setPanelText(QLabel* panel, const QString& caption, const QString& links);
    QHash<QLabel*, bool> m_collapsed;
    QHash<QLabel*, QPair<QString, QString>> m_panelTexts;
    void setBold(int row, bool bold);
    QList<mission::ListedMission> m_rows;
    BoundSql m_search;
    bool m_searchFromMe = false;
};

}  // namespace kv
