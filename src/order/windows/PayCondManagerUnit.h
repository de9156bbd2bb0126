// "Условия оплаты": the wordings of the clients' or the performers' payment
// terms, created, reworded and deleted; each change is stored at once. From
// the settings view it edits a list; from the order window's condition box
// it also hands the new or reworded wording to that box.
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QListWidget;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TPayCondManagerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPayCondManagerForm(AppContext& ctx);

    // From the settings view (21 clients, 22 performers).
    static TPayCondManagerForm* Open(TChildWindowHost& host, bool client);
    // From an order window: after every change changed() hands the wording
    // created or reworded ("" after a deletion), and the window's box is
    // filled again.
    static TPayCondManagerForm* OpenForOrder(TChildWindowHost& host, bool client, int orderWindow,
                                             std::function<void(const QString& wording)> changed);

    QListWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    bool Client = true;
    void LoadData();
    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString selected() const;
    std::function<void(const QString&)> m_changed;
};

}  // namespace kv
