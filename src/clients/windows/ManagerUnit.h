// "Менеджер клиента": the picker of a client's manager among the active
// users ("(всем)" opens the client to every manager), which stores it and
// offers to hand the client's contracts over too; and the same window as the
// order's co-manager picker ("(нет)" or a user other than the order's
// creator), which only hands the choice back.
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class TChildWindowHost;

// A choice of one user: the prompt over the list, "Сохранить" (OKBtnClick)
// and "Отмена"; Escape closes the window and F1 opens its help page.
class TManagerPicker : public TChildForm {
    Q_OBJECT

public:
    TManagerPicker(AppContext& ctx, const QString& caption, const QString& prompt, const QString& helpPage);

    QLabel* TitleLabel = nullptr;
    QComboBox* Manager = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int ID = 0;          // what the choice is stored for
    int Manager_ID = 0;  // the current value

    virtual void OKBtnClick() = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_helpPage;
};

class TManagerForm : public TManagerPicker {
    Q_OBJECT

public:
    explicit TManagerForm(AppContext& ctx);

    // The client mode: the client's manager is stored, then stored(managerId)
    // informs the opener. Base names "ChangeManagerForm" (the client card)
    // and "ManagerForm" (the client list).
    static TManagerForm* OpenClientManager(TChildWindowHost& host, const QString& baseName, int clientId,
                                           int managerId, const QString& captionSuffix,
                                           std::function<void(int)> stored = {});
    // The co-manager mode: chosen(userId, name) with 0 and "—" for "(нет)".
    static TManagerForm* OpenOrderCoManager(TChildWindowHost& host, const QString& baseName, int managerId,
                                            int exceptUserId, const QString& buttonCaption,
                                            std::function<void(int, const QString&)> chosen);

    // ID: the client.
    int ExceptUser_ID = 0;

    // The client mode list: "(всем)" and the active users.
    void LoadData();
    // Turns the window into the co-manager picker and fills its list.
    void LoadOrderManager();
    void OKBtnClick() override;

private:
    bool m_coManager = false;
    std::function<void(int)> m_stored;
    std::function<void(int, const QString&)> m_chosen;
};

}  // namespace kv
