// "Выбор сотрудника": the active users by name, with a search field that
// selects the next name containing the typed text; "Выбрать" hands the chosen
// user to the window that opened the picker.
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TSelectUserForm : public TChildForm {
    Q_OBJECT

public:
    using Chosen = std::function<void(int id, const QString& name)>;
    explicit TSelectUserForm(AppContext& ctx);

    static TSelectUserForm* Open(TChildWindowHost& host, const QString& baseName, const QString& buttonPrefix, Chosen chosen);

    Chosen OnChosen;
    QTableWidget* UserGrid = nullptr;
    QLineEdit* SearchField = nullptr;
    QPushButton* NextSearch = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // Selects the first (or, from the selected row on, the next) name that
    // holds the text; the selection stays when none does.
    void Search(bool next);
    void OKBtnClick();
};

}  // namespace kv
