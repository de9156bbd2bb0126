// "Клиенты": the directory of the active clients the user may see, one at
// a time, from the ribbon and from the order window's "Справочник клиентов"
// (which asks for slot 11: a client created from the list, or "_delete_"
// after a deletion, goes to that window). A quick search hides the clients
// that do not match (by name, company group, phone or INN); the filter
// limits the list by category, reputation, manager and pay type. From here
// the cards, the manager, the groups of companies and the export.
#pragma once

#include "clients/ClientFilter.h"
#include "clients/Clients.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QProgressBar;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TClientManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TClientManagerForm(AppContext& ctx);

    static TClientManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0,
                                    QAction* command = nullptr);

    QPushButton* CompanyGroupBtn = nullptr;
    QPushButton* ManagerBtn = nullptr;
    QPushButton* FilterBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QProgressBar* PB = nullptr;

    // The filter and the captions the filter dialog chose.
    ClientFilterState Filter;
    void ApplyFilter(const ClientFilterState& state);
    bool Filtered() const { return !m_condition.isEmpty(); }

    void CompanyGroupBtnClick();
    void ManagerBtnClick();
    void FilterBtnClick();
    void ExportBtnClick();
    bool Exporting() const { return m_exporting; }

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
    bool FormCloseQuery() override;

private:
    ClientStore m_store;
    SqlCondition m_condition;
    bool m_exporting = false;
};

}  // namespace kv
