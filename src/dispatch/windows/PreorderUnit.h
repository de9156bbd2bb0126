// "Журнал предзаказов": the preorders of one own firm or of all, from which
// the user creates, opens, archives, deletes, filters and exports preorders
// and turns one into an order. Several journals may be open; each reloads
// when a preorder is stored anywhere in the program.
#pragma once

#include "dispatch/Preorders.h"
#include "shell/windows/ChildForm.h"

#include <QList>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;
class TDesktopForm;
struct Change;
namespace ui {
class TLinkLabel;
}

class TPreorderForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPreorderForm(AppContext& ctx);

    // A new journal ("PreorderForm" + number), loaded, its grid focused.
    static TPreorderForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    // The remembered column widths; element 2 below 1: not measured yet.
    std::array<int, 12> GridColWidth{};
    // The preorder filter's condition; empty: no filter.
    SqlCondition FilterData;
    // The rows shown, in grid order.
    QList<PreorderRow> Rows;

    QComboBox* CLT_Firm = nullptr;
    QTableWidget* Actions = nullptr;
    QPushButton* NewBtn = nullptr;     // "Создать"
    QPushButton* HideBtn = nullptr;    // "В архив"
    QPushButton* CreateBtn = nullptr;  // "Оформить"
    QPushButton* CloseBtn = nullptr;   // "Закрыть"
    ui::TLinkLabel* MenuBtn = nullptr; // "Предзаказ"
    QMenu* PreorderPopupMenu = nullptr;
    QAction* NewPreorderBtn = nullptr;
    QAction* EditPreorderBtn = nullptr;
    QAction* OfferWorkerBtn = nullptr;
    QAction* CreateOrderByPreorderBtn = nullptr;
    QAction* RefreshPreorderListBtn = nullptr;
    QAction* PreorderListReportBtn = nullptr;
    QAction* FilterPreorderBtn = nullptr;
    QAction* DeleteFilterPreorderBtn = nullptr;
    QAction* ArchivePreorderBtn = nullptr;
    QAction* DeletePreorderBtn = nullptr;

    // What the journal asks of the main window (set by the program's
    // commands): a new preorder of the firm, a stored preorder, an order
    // from a preorder, the mailing to performers, the spreadsheet of the
    // listed preorders.
    static std::function<void(TDesktopForm&, const QString& firm)>& NewPreorder();
    static std::function<void(TDesktopForm&, int id)>& EditPreorder();
    static std::function<void(TDesktopForm&, int id)>& CreateOrder();
    static std::function<void(TDesktopForm&, const PreorderRow&)>& OfferWorker();
    static std::function<void(TDesktopForm&, const QList<PreorderRow>&)>& ListReport();

    // Rebuilds the grid; nothing while the window is being built.
    void LoadData();
    // The selected preorder's ID; 0 when no row is selected.
    int SelectedID() const;

    void NewBtnClick();
    void CreateBtnClick();
    void HideBtnClick();
    void DeletePreorder();
    void FilterPreorder();
    void DeleteFilter();
    void EditSelected();
    void ExportList();
    void OfferSelected();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void FormActivate() override;
    void FormClose() override;

private:
    TDesktopForm* desk() const;
    void buildMenu();
    void fillRow(int r, const PreorderRow& p);
    void applyLook();
    void sizeColumns();
    void GetSettings();
    void noticed(const Change& c);

    bool m_ready = false;
    bool m_sizing = false;
    int m_sortColumn = -1;
    int m_sortClicks = 0;
};

}  // namespace kv
