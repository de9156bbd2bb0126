// The information position card: the name and the placeholder code; the
// code of a service position cannot be changed.
#pragma once

#include "clients/InfoPositions.h"
#include "shell/windows/CatalogueForms.h"

class QLineEdit;

namespace kv {

class TChildWindowHost;
class TCodeEdit;

namespace ui {
class TLinkLabel;
}

class TInfoPosEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TInfoPosEditForm(AppContext& ctx);

    static TInfoPosEditForm* Open(TChildWindowHost& host, int id);

    QLineEdit* InfoPos = nullptr;
    TCodeEdit* InfoCode = nullptr;
    ui::TLinkLabel* CopyBtn = nullptr;

    void LoadCard(const InfoPosition& p);

protected:
    Refusal Store() override;

private:
    InfoPositionStore m_store;
};

}  // namespace kv
