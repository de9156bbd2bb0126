// The check-list of the own firms: the firms ticked make a group (a user's
// firms, the firms that share one numbering of documents). The firm the
// group is made for is always ticked and shown bold. "Готово" hands the
// ticked IDs, joined by commas, to the window that opened the list.
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QListWidget;
class QPushButton;

namespace kv {

class TUserFirmGroupForm : public TChildForm {
    Q_OBJECT

public:
    explicit TUserFirmGroupForm(AppContext& ctx);

    // 2: opened from the payment-document settings.
    int Mode = 0;
    // The firm that is always ticked (its name).
    QString CurFirm;
    // The IDs ticked on opening, and after "Готово" the IDs ticked.
    QString CurGroupData;
    // Receives CurGroupData after "Готово" (the opener's list of firms).
    std::function<void(const QString&)> OnDone;

    QListWidget* FirmList = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Fills the list with the active firms and ticks the group's.
    void LoadData();
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
