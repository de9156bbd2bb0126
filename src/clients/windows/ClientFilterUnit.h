// "Фильтр клиентов": the conditions on the clients by category, reputation,
// manager and pay type. The owner (the client list, mode 1; the 1C exchange,
// mode 2; the CRM window, mode 3) hands its state in and gets the new one
// back on "Применить" or "Отменить фильтр".
#pragma once

#include "clients/ClientFilter.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TClientFilterForm : public TChildForm {
    Q_OBJECT

public:
    explicit TClientFilterForm(AppContext& ctx);

    using Apply = std::function<void(const ClientFilterState&)>;
    static TClientFilterForm* Open(TChildWindowHost& host, const QString& baseName, int mode,
                                   const ClientFilterState& state, Apply apply);

    int Mode = 1;
    QCheckBox* ClientGroupFilter = nullptr;
    QComboBox* ClientGroup = nullptr;
    QCheckBox* ClientListFilter = nullptr;
    QComboBox* ClientList = nullptr;
    QCheckBox* ManagerFilter = nullptr;
    QComboBox* Manager = nullptr;
    QCheckBox* PaymentTypeFilter = nullptr;
    QComboBox* PaymentType = nullptr;
    QPushButton* OKBtn = nullptr;       // "Применить"
    QPushButton* NoFilterBtn = nullptr; // "Отменить фильтр"
    QPushButton* CancelBtn = nullptr;

    // The category and manager lists.
    void LoadData();
    // The owner's remembered choices, each ticked.
    void Restore(const ClientFilterState& state);
    ClientFilterState State() const;
    void OKBtnClick();
    void NoFilterBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Apply m_apply;
};

}  // namespace kv
