// "Свойства поручения": the number, status and moments of a mission (opened
// from the journal's row menu); "Информация о пользователе": a user's name,
// rights profile and department (opened from an author of the feed).
#pragma once

#include "shell/windows/ChildForm.h"

class QLabel;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TMissionInfoForm : public TChildForm {
    Q_OBJECT

public:
    explicit TMissionInfoForm(AppContext& ctx);
    static TMissionInfoForm* Open(TChildWindowHost& host, int missionId);

    QString Mission_ID;
    void LoadData();

    QLabel* ID = nullptr;
    QLabel* MissionTitle = nullptr;
    QLabel* Created = nullptr;
    QLabel* AcceptLabel = nullptr;
    QLabel* Accept = nullptr;
    QLabel* Finish = nullptr;
    QLabel* Shelve = nullptr;
    QLabel* Status = nullptr;
    QPushButton* CloseBtn = nullptr;
};

class TUserInfoForm : public TChildForm {
    Q_OBJECT

public:
    explicit TUserInfoForm(AppContext& ctx);
    static TUserInfoForm* Open(TChildWindowHost& host, int userId);

    void LoadData(int userId);

    QLabel* Username = nullptr;
    QLabel* Deprartment = nullptr;
    QLabel* Status = nullptr;
    QPushButton* CloseBtn = nullptr;
};

}  // namespace kv
