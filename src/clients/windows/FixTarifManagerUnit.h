// The list of fixed rates "Фиксированные ставки": one at a time, from the
// ribbon.
#pragma once

#include "clients/FixedRates.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;

class TFixTarifManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TFixTarifManagerForm(AppContext& ctx);

    static TFixTarifManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    FixedRateStore m_store;
};

}  // namespace kv
