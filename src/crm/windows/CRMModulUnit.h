// "CRM — Система управления взаимоотношениями с контрагентами": one
// search-and-act window over the company's clients, its potential clients,
// its other contacts and its performers, one tab each (shown by the user's
// rights). On the chosen tab the user types a keyword, picks the fields it is
// sought in, narrows the contact tabs to common or personal contacts, and
// acts on the selected row: its card, a new row, deletion, its manager, its
// relationship history, a reminder, the filter (clients and performers) and
// the export (contact tabs). The list follows every stored change of the
// rows it shows.
#pragma once

#include <functional>

#include "clients/ClientFilter.h"
#include "crm/Crm.h"
#include "performers/WorkerFilter.h"
#include "shell/windows/ChildForm.h"

#include <QHash>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;

namespace kv {

class TChildWindowHost;
struct Change;

// The program's mass mailing for the CRM's tab (its contact kind), kept by
// the window host; while none is set "E-Mail рассылка" stays hidden.
using CrmMailer = std::function<void(int contactType)>;
void SetCrmMailer(TChildWindowHost& host, CrmMailer mailer);
CrmMailer FindCrmMailer(TChildWindowHost* host);

class TCRMModulForm : public TChildForm {
    Q_OBJECT

public:
    explicit TCRMModulForm(AppContext& ctx);

    // Opens a new CRM window (several may be open) on its first allowed tab.
    static TCRMModulForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    // The filters of the clients and the performers tabs, kept for the next
    // opening of their dialogs.
    ClientFilterState ClientFilter;
    WorkerFilterSettings WorkerFilter;

    QTabBar* PageSheets = nullptr;  // tab data: the kind (crm::Client ...)
    QLineEdit* KeyWord = nullptr;
    QCheckBox* ClientField = nullptr;   // "Контакт"
    QCheckBox* PhoneField = nullptr;    // "Телефон"
    QCheckBox* MailField = nullptr;     // "E-mail"
    QCheckBox* AddressField = nullptr;  // "Адрес"
    QCheckBox* CommentField = nullptr;  // "Заметки"
    QCheckBox* AllContacts = nullptr;     // "Все"
    QCheckBox* CommonContacts = nullptr;  // "Общие"
    QCheckBox* MyContacts = nullptr;      // "Личные"
    QTableWidget* Grid = nullptr;  // 0 ID (hidden), 1 name, 2 address, 3 phone, 4 manager, 5 call
    QLabel* NoResult = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* RelationBtn = nullptr;
    QPushButton* RemindBtn = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* ManagerBtn = nullptr;
    QPushButton* FilterBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* ToNewRemBtn = nullptr;
    QAction* ToRelationHistoryBtn = nullptr;
    QAction* ToEditContactBtn = nullptr;
    QAction* ToContactManagerBtn = nullptr;

    // The kind of the active tab (0 when no tab is allowed).
    int ContactType() const;
    // Makes the tab of a kind active (when it is shown).
    void SetTab(int type);
    // The search of the active tab: from the list's top (the button), or a
    // refresh that keeps the selected row and the scroll position.
    void FindBtnClick(bool fromTop = false);
    // The selected row's key and name (without marks); 0 and "" when none.
    int CurrentID() const;
    QString CurrentName() const;
    int RowCount() const;

    void NewBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void ManagerBtnClick();
    void FilterBtnClick();
    void ExportBtnClick();
    void RelationBtnClick();
    void RemindBtnClick();
    void ToNewRem();

protected:
    void FormClose() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void PageSheetsChange();
    void fill(const QList<CrmRow>& rows, int keepId, int topRow);
    void sortBy(int column);
    void showPopup(const QPoint& global);
    void changed(const Change& c);
    bool refuse(const Refusal& r);

    CrmStore m_store;
    QStackedWidget* m_results = nullptr;
    QHash<int, QString> m_users;  // MAN: the users' names by ID
    QList<CrmRow> m_rows;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_refreshQueued = false;
    bool m_building = true;
};

}  // namespace kv
