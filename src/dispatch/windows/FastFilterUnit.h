// "Контрагент": restricts the orders journal to the orders of one client or
// one performer, picked from a list with an incremental search.
#pragma once

#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kv {

class TChildWindowHost;
class TDesktopForm;
namespace ui {
class TLinkLabel;
}

class TFastFilterForm : public TChildForm {
    Q_OBJECT

public:
    explicit TFastFilterForm(AppContext& ctx);

    static TFastFilterForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget* CLT = nullptr;
    QWidget* WRK = nullptr;
    QComboBox* Client = nullptr;
    QComboBox* Worker = nullptr;
    QLineEdit* ClientSearch = nullptr;
    QLineEdit* WorkerSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    ui::TLinkLabel* WorkerNext = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    void LoadData();
    // Selects the first (after: the next below the current) name containing the text.
    void Search(QComboBox* list, const QString& text, bool next);
    // True when the journal was restricted and the window closed.
    bool ApplyBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDesktopForm* desk() const;
    bool m_searching = false;
};

}  // namespace kv
