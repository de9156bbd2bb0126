// The list of vehicle types "Типы транспорта и тарифы": one at a time,
// opened from the ribbon, from the vehicle card (slot 5) and from the order
// window (slot 13); it creates, edits, duplicates and deletes types.
#pragma once

#include "clients/VehicleTypes.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TAutoTypeManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TAutoTypeManagerForm(AppContext& ctx);

    // Opens the list or brings it to the front; a window that asks for the
    // list gives its own row and the slot the list and its cards report to.
    static TAutoTypeManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0,
                                      QAction* command = nullptr);

    QPushButton* DublicateBtn = nullptr;
    void DublicateBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    VehicleTypeStore m_store;
};

}  // namespace kv
