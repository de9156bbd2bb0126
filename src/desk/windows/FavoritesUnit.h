// "Избранное меню": the commands of the user's favourites menu, switched on
// and off with their boxes (or a double or right click on the title) and
// put in order by dragging their rows. "Применить" writes the list back and
// rebuilds the menu at once; commands this user's ribbon does not show are
// kept, hidden, with their state.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QPointer>

class QPushButton;
class QTableWidget;

namespace kv {

class TDesktopForm;

class TFavoritesForm : public TChildForm {
    Q_OBJECT

public:
    explicit TFavoritesForm(AppContext& ctx);

    static TFavoritesForm* Open(TDesktopForm& desk, QAction* command = nullptr);

    QTableWidget* Grid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPointer<TDesktopForm> Desk;

    void LoadData();
    void OKBtnClick();
    // The command names of the rows in their shown order, "+" for a ticked one.
    QStringList GridList() const;
    // The row of a command, in shown order; -1 when it has none.
    int VisualRowOf(const QString& name) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setBold(int row);
    void toggle(int row);
};

}  // namespace kv
