// The list of information positions "Информационные позиции": one at a
// time, from the ribbon and from the order window. Service positions are
// bold.
#pragma once

#include "clients/InfoPositions.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;

class TInfoPositionsManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TInfoPositionsManagerForm(AppContext& ctx);

    static TInfoPositionsManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    InfoPositionStore m_store;
};

}  // namespace kv
