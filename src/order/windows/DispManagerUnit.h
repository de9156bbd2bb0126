// The list of dispatchers "Диспетчеры": one at a time, from the ribbon and
// from the order window's source menu, which asks for slot 28: the list and
// the cards it opens for new dispatchers then hand the new dispatcher's name,
// or "_delete_" after a deletion, to that window.
#pragma once

#include "order/Dispatchers.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;

class TDispManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TDispManagerForm(AppContext& ctx);

    static TDispManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    DispatcherStore m_store;
};

}  // namespace kv
