// The pickers of the fleet (vehicle, trailer, driver, performer for a
// vehicle): a label, the list with its search field, and "Выбрать" and
// "Отмена". A double click or Enter on a row equals "Выбрать"; a row that
// the search hides, or an empty list, hands nothing over.
#pragma once

#include "shell/Catalogue.h"
#include "shell/windows/ChildForm.h"

#include <QHash>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kv {

namespace ui {
class TSearchGrid;
}

class TFleetPickerForm : public TChildForm {
    Q_OBJECT

public:
    // hiding: the search hides the rows that do not match (else it only
    // selects the first that does).
    TFleetPickerForm(AppContext& ctx, const QString& caption, const QString& label, bool hiding);

    WindowRef Wnd;
    int Prm = 0;

    QLabel* Label = nullptr;
    ui::TSearchGrid* List = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Reads the rows again.
    void LoadData();
    // The chosen row, unless the search hides it.
    int ChosenId() const;
    void SelectBtnClick();

protected:
    // The rows; each row's plain text goes into Texts.
    virtual QList<catalogue::Row> ReadRows() = 0;
    // Hands the chosen row over (its text as Texts holds it); true when the
    // picker is to close.
    virtual bool Choose(int id, const QString& plainText) = 0;

    QHash<int, QString> Texts;

    // The row of the buttons, for further ones.
    QBoxLayout* ButtonRow() const { return m_buttons; }
    // Writes into the opener's slot when the picker was opened with it.
    void HandOver(int slot, const QString& value);
    bool Refused(const Refusal& r);
    QString HelpPage;

    void keyPressEvent(QKeyEvent* e) override;

private:
    QBoxLayout* m_buttons = nullptr;
};

}  // namespace kv
