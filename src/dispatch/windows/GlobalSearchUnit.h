// "Поиск контрагента": one typed text looked up among every kind of
// counterparty (or, for an incoming call, a number among their phones); from
// the chosen row the card, the relation history, the orders journal
// restricted to it, or a new order or preorder with it.
#pragma once

#include "dispatch/CounterpartySearch.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;
class TDesktopForm;

class TGlobalSearchForm : public TChildForm {
    Q_OBJECT

public:
    explicit TGlobalSearchForm(AppContext& ctx);

    // The ribbon's window, in the global mode.
    static TGlobalSearchForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // "Входящий вызов": the phone mode on the caller's number, searched at once.
    static TGlobalSearchForm* OpenForCall(TChildWindowHost& host, const QString& phone);

    QLabel* TabLabel = nullptr;
    QLabel* KeyWordLabel = nullptr;
    QLineEdit* KeyWord = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* NoResult = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* CardBtn = nullptr;
    QPushButton* RelationBtn = nullptr;
    QPushButton* FilterBtn = nullptr;
    QPushButton* NewOrderBtn = nullptr;
    QPushButton* NewPreorderBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The order-status choice pops up over "Показать заказы" while the
    // mouse (or the focus) is on the button or the panel.
    QFrame* FilterPanel = nullptr;
    QCheckBox* OrderStatus0 = nullptr;  // "Все заказы"
    QCheckBox* OrderStatus1 = nullptr;  // "Активные"
    QCheckBox* OrderStatus2 = nullptr;  // "Архив"

    CounterpartySearchMode Mode = CounterpartySearchMode::Global;
    QList<CounterpartyHit> Hits;

    // What the window asks of the main window (set by the program): a new
    // order or preorder with the counterparty preset.
    struct NewOrderPresets {
        QString client, customer, worker, agent, driver, disp;
        QString phone;  // the caller's number (phone mode)
    };
    static std::function<void(TDesktopForm&, const NewOrderPresets&)>& NewOrder();
    static std::function<void(TDesktopForm&, const NewOrderPresets&)>& NewPreorder();

    void FindBtnClick();
    void CardBtnClick();
    void RelationBtnClick();
    void FilterBtnClick();
    void NewOrderBtnClick();
    void NewPreorderBtnClick();
    void SetPhoneMode(const QString& number);
    // The order-status choice: 0 all, 1 active, 2 archive.
    int StatusChoice() const;
    const CounterpartyHit* Current() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    TDesktopForm* desk() const;
    void choose(QCheckBox* box);
    void showFilterPanel();
    // Hides the panel unless the mouse or the focus is on it or its button.
    void hideFilterPanelWhenLeft();
    void sizeColumns();
    NewOrderPresets presets(const CounterpartyHit& h, bool preorder) const;
};

}  // namespace kv
