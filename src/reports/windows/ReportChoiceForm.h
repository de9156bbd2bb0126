// A report dialog over one choice from a list: the pages "Фирма >", the
// choice ("Клиент >", "Исполнитель >", "Диспетчер >") and "Период >", and
// under them "Сформировать", "Сразу печатать" and "Отмена". Escape closes
// it; F3, and Down or PageDown in the search field, find the next row; F1
// opens the dialog's help page.
#pragma once

#include "shell/windows/ChildForm.h"

class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kv {

class ReportChoicePage;

namespace db {
class Query;
}

namespace ui {
class TLinkLabel;
}

class TReportChoiceForm : public TChildForm {
public:
    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;    // "Фирма >"
    QWidget* PeriodSheet = nullptr;  // "Период >"
    QComboBox* Firm = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QPushButton* OKBtn = nullptr;        // "Сформировать"
    QPushButton* PrintOutBtn = nullptr;  // "Сразу печатать"
    QPushButton* CancelBtn = nullptr;

    // The first row whose name holds the search text (next: the next one
    // below the current).
    void Search(bool next);
    // The report, shown or printed; false when nothing was made.
    virtual bool OKBtnClick(bool print) = 0;

protected:
    struct Choice {
        QString tab;     // "Клиент >"
        QString prompt;  // "Выберите клиента:"
        QString column;  // "Клиент"
        QString searchName;
        QString gridName;
    };

    // The pager with the firm, the choice and the period pages.
    TReportChoiceForm(AppContext& ctx, const Choice& choice);

    // The buttons' row under what the dialog has added to the root.
    void AddButtons();
    // The rows (ID, name column) the open query reads; the first current.
    void LoadChoices(db::Query& q, const QString& column);
    // The chosen row's ID; 0 when none.
    int CurrentChoice() const;
    // The chosen firm's ID; 0, with the firm page shown and the user told,
    // when none is chosen.
    int ChosenFirm();
    // The period to the preset's days (months, quarters, the year to date);
    // false, and the dates unchanged, for any other code.
    bool SetPeriodDays(int p);
    // The page F1 opens; empty: none.
    virtual QString HelpPage() const = 0;
    void keyPressEvent(QKeyEvent* e) override;

    QVBoxLayout* m_root = nullptr;
    ReportChoicePage* m_choice = nullptr;
};

}  // namespace kv
