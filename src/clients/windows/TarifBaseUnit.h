// The rate look-up "Поиск ставки": the routes of earlier orders with what
// the client was charged and the performer paid, optionally of the order's
// client only. The order window opens it and takes the chosen route and
// sums through OnPick.
#pragma once

#include "clients/OrderLookups.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QPushButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TSearchGrid;
}

class TTarifBaseForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTarifBaseForm(AppContext& ctx);

    // onPick receives the loading and unloading addresses and the two sums.
    using Pick = std::function<void(const QString& loading, const QString& unloading, Money client, Money worker)>;
    static TTarifBaseForm* Open(TChildWindowHost& host, const QString& baseName, int clientId, Pick onPick);

    ui::TSearchGrid* Grid = nullptr;
    QCheckBox* OnlyClient = nullptr;
    QCheckBox* UseArchive = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    int C_ID = 0;
    Pick OnPick;

    void LoadData();
    void SelectBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<RouteRate> m_rates;
};

}  // namespace kv
