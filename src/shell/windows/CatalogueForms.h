// The two windows every catalogue is made of: the list, opened once under a
// fixed name, and the cards it opens, several at a time.
//
// A list names the tables it shows; whenever a change of one of them is
// announced (ChangeNotifier), it reads its rows again, so that a card, the
// list itself or another window that stores a row never has to reload the
// windows that show it. A card stores itself through its catalogue's store,
// shows the store's refusal and stays open, or closes once stored. Both
// carry the opener's window and exchange slot (Wnd, Prm) for the results
// that windows of other kinds expect in their slots.
//
//   class TFixTarifManagerForm : public TCatalogueListForm {
//       QList<catalogue::Row> ReadRows() override { return store.List(); }
//       void NewBtnClick() override { ...open a card... }
//       void EditBtnClick(int id) override { ... }
//       void DeleteBtnClick(int id) override { ... }
//   };
#pragma once

#include "shell/Catalogue.h"
#include "shell/windows/ChildForm.h"

class QBoxLayout;
class QPushButton;

namespace kv {

namespace ui {
class TCatalogueList;
}

class TCatalogueListForm : public TChildForm {
    Q_OBJECT

public:
    // tables: the tables whose changes the list shows.
    TCatalogueListForm(AppContext& ctx, const QStringList& tables);

    ui::TCatalogueList* Body = nullptr;
    // The window the list reports to and the slot it writes; cards opened
    // from the list for new rows report there as well.
    WindowRef Wnd;
    int Prm = 0;

    // Reads the rows again, keeping the selected row.
    void LoadData();

protected:
    virtual QList<catalogue::Row> ReadRows() = 0;
    virtual void NewBtnClick() = 0;
    virtual void EditBtnClick(int id) = 0;
    virtual void DeleteBtnClick(int id) = 0;

    // The page of the online help that F1 opens ("informatsionnye_pozitsii.html").
    QString HelpPage;
    // Shows a refusal; true when there was one.
    bool Refused(const Refusal& r);
    // Hands a value to the opener's slot when the list was opened with it.
    void HandOver(int slot, const QString& value);

    void keyPressEvent(QKeyEvent* e) override;
};

class TCatalogueCardForm : public TChildForm {
    Q_OBJECT

public:
    explicit TCatalogueCardForm(AppContext& ctx);

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    WindowRef Wnd;
    int Prm = 0;
    // The row the card shows; 0 for a new one.
    int ID = 0;

    // 0: a new row, "Создать"; 1: a stored row, "Сохранить" (the OK
    // button's Tag).
    int Mode() const;
    void SetMode(int mode);

    // Stores the card: shows the refusal and stays open, or closes.
    void OKBtnClick();

protected:
    // Stores the card's row; an empty Refusal when it was stored.
    virtual Refusal Store() = 0;

    // The row of OK and "Отмена", to be placed at the bottom of the card.
    QBoxLayout* ButtonRow() const { return m_buttonRow; }
    QString HelpPage;
    bool Refused(const Refusal& r);
    void HandOver(int slot, const QString& value);

    void keyPressEvent(QKeyEvent* e) override;

private:
    QBoxLayout* m_buttonRow = nullptr;
};

// Opens the online help page of a window ("help/" and the page on the
// product's web site) with the desktop's browser.
void OpenHelpPage(AppContext& ctx, const QString& page);

}  // namespace kv
