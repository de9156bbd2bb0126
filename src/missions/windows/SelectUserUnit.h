// "Выбор сотрудника": the active users by name, with a search field that
// selects the next name containing the typed text; "Выбрать" hands the chosen
// user to the window that opened the picker. The search field empties when
// entered, shows "далее" while it has the focus, and Ctrl+Backspace empties it.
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

protected:
    // F3, Down and Page Down in the search field find the next name; Home,
    // while the list does not have the focus, selects the first one.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
