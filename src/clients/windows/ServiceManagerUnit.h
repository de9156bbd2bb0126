// The list of additional services ("Дополнительные услуги"). Any number may
// be open: from the ribbon, from a price window and from the order window,
// which reads "_update_" in its slot (46) after a service is stored or
// deleted.
#pragma once

#include "clients/Services.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;

class TServiceManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TServiceManagerForm(AppContext& ctx);

    static TServiceManagerForm* Open(TChildWindowHost& host,
                                     const QString& baseName = QStringLiteral("ServiceTypeManagerForm"),
                                     WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    ServiceStore m_store;
};

}  // namespace kv
