// The document kind card: the name, what marking the kind done does to the
// order, the postal identifier and the code.
#pragma once

#include "clients/DocumentKinds.h"
#include "shell/windows/CatalogueForms.h"

class QCheckBox;
class QLineEdit;

namespace kv {

class TChildWindowHost;
class TCodeEdit;

namespace ui {
class TLinkLabel;
}

class TDocumentEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TDocumentEditForm(AppContext& ctx);

    static TDocumentEditForm* Open(TChildWindowHost& host, int id);

    QLineEdit* DocName = nullptr;
    QCheckBox* Action1 = nullptr;
    QCheckBox* Action2 = nullptr;
    QCheckBox* Action3 = nullptr;
    QCheckBox* Action4 = nullptr;
    QCheckBox* Tracking = nullptr;
    TCodeEdit* DocCode = nullptr;
    ui::TLinkLabel* CopyBtn = nullptr;

    void LoadCard(const DocumentKind& k);

protected:
    Refusal Store() override;

private:
    DocumentKindStore m_store;
};

}  // namespace kv
