// "Фильтр транспортных расходов": narrows the transport expense journal by
// the date, the kind, the title, the place (the storage or one vehicle) and
// the payment mark. "Применить" hands the conditions to the journal, which
// reloads; each opening starts from the defaults.
#pragma once

#include "expenses/TransportExpenses.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TTransportExpensesForm;

class TTransExpenFilterForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTransExpenFilterForm(AppContext& ctx);

    static TTransExpenFilterForm* Open(TChildWindowHost& host, TTransportExpensesForm* owner);

    QPointer<TTransportExpensesForm> OwnerForm;

    QCheckBox* ExpenseDateFilter = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox* ExpenceTypeFilter = nullptr;
    QComboBox* ExpenceType = nullptr;
    QCheckBox* TitleFilter = nullptr;
    QLineEdit* Title = nullptr;
    QPushButton* TitleBtn = nullptr;
    QCheckBox* PlaceFilter = nullptr;
    QCheckBox* Storage = nullptr;
    QCheckBox* Machine = nullptr;
    QComboBox* Transport = nullptr;
    QPushButton* TransportBtn = nullptr;
    QCheckBox* PaymentFilter = nullptr;
    QComboBox* Payment = nullptr;
    QPushButton* OKBtn = nullptr;      // "Применить"
    QPushButton* CancelBtn = nullptr;  // "Отмена"

    void LoadData();
    // The period items of the main window and of "Выбрать период".
    Q_INVOKABLE void SetPeriod(int p);
    TransExpenseFilter Filter() const;
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setPlace(bool storage);
    bool m_created = false;
};

}  // namespace kv
