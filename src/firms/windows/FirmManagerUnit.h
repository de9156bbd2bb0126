// "Наши организации": the list of the company's own firms, the one way to
// their cards. Creates, edits and deletes firms, marks the default firm,
// opens a firm's bank accounts and EDO data, and in its second mode lists
// the deleted firms and wipes all data of one of them.
#pragma once

#include "shell/windows/CatalogueForms.h"

#include <QPointer>

class QPushButton;

namespace kv {

class TChildWindowHost;

class TFirmManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TFirmManagerForm(AppContext& ctx);

    // The one list window ("FirmManagerForm"), brought to the front when it
    // is open already.
    static TFirmManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QPushButton* BankBtn = nullptr;
    QPushButton* DefaultBtn = nullptr;    // "Вкл."
    QPushButton* NoDefaultBtn = nullptr;  // "Откл."
    QPushButton* EdoInfoBtn = nullptr;
    QPushButton* CleanDataBtn = nullptr;

    // 0 the active firms, 1 the deleted firms (the wipe mode).
    int Mode() const { return m_mode; }

    void BankBtnClick();
    void DefaultBtnClick();
    void NoDefaultBtnClick();
    void EdoInfoBtnClick();
    void CleanDataBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    int m_mode = 0;
};

}  // namespace kv
