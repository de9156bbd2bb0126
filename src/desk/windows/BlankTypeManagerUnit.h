// "Типы заявок" / "Типы договоров": the printed-form types of one kind (mode
// 1 the order request, 2 the service contract) and their cards. The main
// type "Основной" comes first in bold; its request card only shows it, its
// contract card edits only the full title of the contract.
#pragma once

#include "desk/BlankTypes.h"
#include "shell/windows/CatalogueForms.h"

#include <QPointer>

class QLabel;
class QLineEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TBlankTypeManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TBlankTypeManagerForm(AppContext& ctx);

    static TBlankTypeManagerForm* Open(TChildWindowHost& host, int mode, QAction* command = nullptr);

    int Mode = 1;

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
};

class TBlankTypeEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TBlankTypeEditForm(AppContext& ctx);

    // id: 0 a new type, -1 the main type, else a stored one.
    static TBlankTypeEditForm* Open(TChildWindowHost& host, int mode, int id, TBlankTypeManagerForm* owner);

    int Mode = 1;
    QPointer<TBlankTypeManagerForm> OwnerForm;

    QLabel* BlankNameLabel = nullptr;
    QLineEdit* BlankName = nullptr;
    QLineEdit* ClientBlank = nullptr;
    QLineEdit* WorkerBlank = nullptr;
    QLabel* SignedLabel = nullptr;
    ui::TLinkLabel* ClientBlankSigned = nullptr;
    ui::TLinkLabel* WorkerBlankSigned = nullptr;
    QLabel* DocNameLabel = nullptr;
    QLineEdit* DocName = nullptr;

    void LoadCard(const BlankType& t);

protected:
    Refusal Store() override;

private:
    void showSigned();
};

}  // namespace kv
