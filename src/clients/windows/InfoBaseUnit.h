// The information value picker "Выбор информации": the values entered for
// an information position in earlier orders, optionally of the order's
// client only. The order window opens it for a row of its information grid
// or for its loading or unloading contact, and takes the result through
// OnPick. Values no longer wanted can be hidden from the picker.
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

// What the picker hands to the order window.
struct InfoPick {
    // The row of the information grid to fill; -1 the loading contact, -2
    // the unloading contact.
    int InfoRow = 0;
    // "Выбрать": the chosen value, and for a contact the telephone of the
    // same order.
    QString Value;
    QString Phone;
    // "Заполнить все": every value of the order the chosen value comes from,
    // by position and, for the contacts, by code.
    bool FillAll = false;
    QList<QPair<int, QString>> Values;
    QHash<QString, QString> ValuesByCode;
};

class TInfoBaseForm : public TChildForm {
    Q_OBJECT

public:
    explicit TInfoBaseForm(AppContext& ctx);

    // Opens a picker for the position posId; clientId is the order's client
    // (0 when it has none); value the order's current value.
    static TInfoBaseForm* Open(TChildWindowHost& host, const QString& baseName, int posId, int infoRow, int clientId,
                               const QString& value, std::function<void(const InfoPick&)> onPick);

    ui::TSearchGrid* Route = nullptr;
    QCheckBox* OnlyClientBase = nullptr;
    QCheckBox* UseArchive = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* FillAllBtn = nullptr;
    QPushButton* HideBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int C_ID = 0;
    int InfoRow = 0;
    int Pos_ID = 0;
    std::function<void(const InfoPick&)> OnPick;

    void LoadData();
    void SelectBtnClick();
    void FillAllBtnClick();
    void HideBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    InfoValueFilter filter() const;
    // The selected value as the orders hold it; nothing without a selection.
    std::optional<QString> selected() const;

    QStringList m_values;

    InfoValueStore m_store;
};

}  // namespace kv
