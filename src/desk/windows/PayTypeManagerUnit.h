// "Способы расчета": the payment methods every order, counterparty and
// document names. Creates, renames and deletes methods; each change is
// stored at once. The four standard methods are shown in bold and can only
// be renamed.
#pragma once

#include "shell/windows/CatalogueForms.h"

#include <optional>

namespace kv {

class TChildWindowHost;

class TPayTypeManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TPayTypeManagerForm(AppContext& ctx);

    static TPayTypeManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    std::optional<QString> ask(const QString& title, const QString& label, const QString& text, const QString& button);

    QStringList m_list;
};

}  // namespace kv
