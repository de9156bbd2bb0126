// "Статусы заказов": the list of the order statuses with their default, and
// the card "Новый статус" / "Редактирование статуса" with the name and the
// row colour of the orders journal.
#pragma once

#include "dispatch/OrderStates.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>

class QAction;
class QColor;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;
namespace ui {
class TLinkLabel;
}

class TStateManagerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TStateManagerForm(AppContext& ctx);

    // The one list window ("StateManagerForm"), loaded.
    static TStateManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTableWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* OnBtn = nullptr;   // "Вкл."
    QPushButton* OffBtn = nullptr;  // "Откл."

    void LoadData();
    int SelectedID() const;
    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void OnBtnClick();
    void OffBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<OrderState> m_rows;
};

class TStateEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TStateEditForm(AppContext& ctx);

    int ID = 0;
    QPointer<TStateManagerForm> OwnerForm;

    QLineEdit* StateName = nullptr;
    QLabel* StateColor = nullptr;        // the sample
    ui::TLinkLabel* SampleLink = nullptr; // " Образец"
    ui::TLinkLabel* RandomLink = nullptr; // "Любой"
    QPushButton* OKBtn = nullptr;         // "Создать" (tag 0) or "Сохранить" (tag 1)
    QPushButton* CancelBtn = nullptr;

    // The colour dialog (tests put their own in its place); nothing when cancelled.
    std::function<std::optional<TColor>(TColor current)> AskColor;

    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    void RandomColor();
    // Stores the status; true when stored (the card then closes).
    bool OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TColor m_color = clWhite;
};

}  // namespace kv
