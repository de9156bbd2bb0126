// The service card: short and full name, unit and its code.
#pragma once

#include "clients/Services.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;

namespace kv {

class TChildWindowHost;

class TServiceEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TServiceEditForm(AppContext& ctx);

    static TServiceEditForm* Open(TChildWindowHost& host, int id, WindowRef wnd = {}, int prm = 0);

    QLineEdit* ServiceName = nullptr;
    QLineEdit* FullName = nullptr;
    QLineEdit* Unit = nullptr;
    QLineEdit* UnitCode = nullptr;

    void LoadCard(const Service& s);

protected:
    Refusal Store() override;

private:
    ServiceStore m_store;
};

}  // namespace kv
