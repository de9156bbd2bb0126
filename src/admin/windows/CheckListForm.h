// The check-lists that pick a set of users, own firms or clients: a label, a
// search box, "Отметить всех", one tick box a row, "Готово" and "Отмена".
//
// The search box shows " Найти" on a light grey ground; entered, it turns
// white and empties; every change hides the rows whose name does not
// contain the text (letter case aside); Ctrl+Backspace empties it; left, it
// gets its hint back after a moment, every row shows again and the row
// ticked last comes into view. "Отметить всех" ticks or clears every row,
// hidden ones too, except the fixed row (the edited user, the firm of the
// numbering), which stays ticked and bold. "Готово" counts hidden rows as
// well and hands the comma list to the opener (OnDone); "Отмена" hands
// nothing back. Nothing is stored here: the opener stores the list with
// itself.
#pragma once

#include "admin/ScopeLists.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kv {

class TCheckListForm : public TChildForm {
    Q_OBJECT

public:
    TCheckListForm(AppContext& ctx, const QString& caption, const QString& label);

    QLabel* Label = nullptr;
    QLineEdit* Search = nullptr;
    QCheckBox* SelectAll = nullptr;
    QListWidget* List = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Ends the search: the hint back, every row shown (run by the timer).
    QTimer* SearchTimer = nullptr;

    // Receives the comma list after "Готово".
    std::function<void(const QString&)> OnDone;

    // The rows as they stand: key and tick, in the list's order.
    QList<TickedRow> Rows() const;
    void OKBtnClick();
    // Shows the rows the search text and the further filter leave.
    void ApplyFilter();

protected:
    // Fills the list; the row of fixedId (0: none) is fixed.
    void Fill(const QList<Candidate>& candidates, const QList<qlonglong>& ticked, int fixedId);
    // The comma list "Готово" hands back.
    virtual QString Result() const = 0;
    // A further filter of the rows (the department of the user list).
    virtual bool Passes(const QListWidgetItem* item) const;
    // The layout row above the list, for further filters.
    QVBoxLayout* Top() const { return m_top; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setHint(bool on);
    QVBoxLayout* m_top = nullptr;
    QListWidgetItem* m_lastTicked = nullptr;
    bool m_filling = false;
};

}  // namespace kv
