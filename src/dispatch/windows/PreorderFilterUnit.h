// "Фильтр предзаказов": narrows one preorder journal by the preorder's
// start, its archive state, its client, its contact person and its cargo.
// "Применить" hands the condition of the ticked criteria to the journal,
// reloads it and closes; nothing ticked does nothing.
#pragma once

#include "dispatch/Preorders.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace kv {

class TChildWindowHost;
class TPreorderForm;
namespace ui {
class TDropSearch;
class TLinkLabel;
}

class TPreorderFilterForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPreorderFilterForm(AppContext& ctx);

    // A new filter window ("PreorderFilterForm" + number) for the journal.
    static TPreorderFilterForm* Open(TChildWindowHost& host, TPreorderForm* journal);

    QPointer<TPreorderForm> OwnerForm;

    QCheckBox* OrderStateFilter = nullptr;
    QComboBox* OrderState = nullptr;
    QCheckBox* OrderStartFilter = nullptr;
    QDateEdit* OrderStartDateFrom = nullptr;
    QTimeEdit* OrderStartTimeFrom = nullptr;
    QDateEdit* OrderStartDateTo = nullptr;
    QTimeEdit* OrderStartTimeTo = nullptr;
    QCheckBox* ClientFilter = nullptr;
    QComboBox* Client = nullptr;
    ui::TLinkLabel* ClientInfo = nullptr;
    QLineEdit* ClientSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QWidget* ClientSearchPanel = nullptr;
    QListWidget* Grid = nullptr;
    ui::TLinkLabel* NoSearchBtn = nullptr;
    QCheckBox* CustomerFilter = nullptr;
    QComboBox* Customer = nullptr;
    QLineEdit* CustomerSearch = nullptr;
    ui::TLinkLabel* CustomerNext = nullptr;
    QCheckBox* GruzFilter = nullptr;
    QComboBox* Gruz = nullptr;
    ui::TLinkLabel* GruzInfo = nullptr;
    QLineEdit* GruzSearch = nullptr;
    ui::TLinkLabel* GruzNext = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // The criteria as ticked.
    PreorderFilter Criteria() const;
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    static void toggle(ui::TLinkLabel* info, QLabel* caption);
    void chooseContaining(QComboBox* box, QCheckBox* tick, const QString& text, int after);

    QLabel* m_clientMode = nullptr;
    QLabel* m_gruzMode = nullptr;
    bool m_ready = false;
    ui::TDropSearch* m_clientSearch = nullptr;
};

}  // namespace kv
