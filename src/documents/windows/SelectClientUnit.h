// The client report picker: one of the own firms, a client and a period,
// with the count of the client's orders in the period; "Сформировать" or
// "Сразу печатать" runs the report the opener chose: the invoice register,
// the settlement, the service detail, the part payments, the expenses, the register of
// delivered documents or the envelope.
#pragma once

#include "documents/ClientPayDocs.h"
#include "shell/windows/ChildForm.h"

#include <array>

class QAction;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TSearchGrid;
}  // namespace ui

class TSelectClientForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectClientForm(AppContext& ctx);

    // The invoice register of a client ("Счет-реестр" of the ribbon).
    static TSelectClientForm* OpenRegister(TChildWindowHost& host, QAction* command = nullptr);
    // The picker for a report (DocType below), captioned for it; the
    // envelope's has no period page.
    static TSelectClientForm* Open(TChildWindowHost& host, int docType, QAction* command = nullptr);
    // The window caption of a report; empty for one the picker does not run.
    static QString Caption(int docType);

    // 1 the invoice register, 3 the settlement, 4 the service detail, 5 the
    // part payments, 6 the
    // expenses, 7 the register of delivered documents, 8 the envelope.
    int DocType = 1;

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *ClientSheet = nullptr, *PeriodSheet = nullptr;
    QComboBox* Firm = nullptr;
    ui::TSearchGrid* ClientGrid = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    void LoadData();
    // The count of the client's orders of the firm in the period.
    void UpdateInfo();
    // The main window's period items: 1..12 months, 31..34 quarters, 41 the
    // year to date.
    Q_INVOKABLE void SetPeriod(int p);
    // Runs the report; false when nothing was made.
    bool OKBtnClick(bool print);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool runRegister(int client, bool print);
    ClientPayDocs m_docs;
    bool m_loading = false;
};

}  // namespace kv
