// The list of document kinds "Виды документов": one at a time, from the
// ribbon and from the order window. Icons mark the kinds that track a postal
// identifier and those that act on the order.
#pragma once

#include "clients/DocumentKinds.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;

class TDocumentManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TDocumentManagerForm(AppContext& ctx);

    static TDocumentManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    DocumentKindStore m_store;
};

}  // namespace kv
