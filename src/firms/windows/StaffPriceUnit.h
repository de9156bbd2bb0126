// "Тарифы персонала": a staff member's own rates per service and per
// fixed-rate route.
#pragma once

#include "shell/windows/ChildForm.h"

class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;
class TPriceGrid;

class TStaffPriceForm : public TChildForm {
    Q_OBJECT

public:
    explicit TStaffPriceForm(AppContext& ctx);

    static TStaffPriceForm* Open(TChildWindowHost& host, int staffId, const QString& name);

    int Staff_ID = 0;
    QString CurName;
    QTabWidget* Pages = nullptr;
    TPriceGrid* ServiceGrid = nullptr;
    TPriceGrid* FixGrid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
