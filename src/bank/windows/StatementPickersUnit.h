// The pickers of the statement import: "Выбор плательщика" (the client or
// performer of a payment, from the names with a search as one types) and
// "Выбор счета" (the counterparty's unpaid invoices of the firm; several
// may be chosen, and chosen ones can be paid in full at once). Each hands
// its choice back to the import window that opened it and closes.
#pragma once

#include "bank/BankExchange.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QDateEdit;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TImportBankForm;

namespace ui {
class TLinkLabel;
}

class TUniSearchForm : public TChildForm {
    Q_OBJECT

public:
    explicit TUniSearchForm(AppContext& ctx);

    int CurRow = 0;
    int RowsStamp = 0;  // the owner's rows when opened
    QPointer<TImportBankForm> OwnerForm;
    QStringList Temp;  // the names, one an entry

    QLabel* PageLabel = nullptr;   // "Плательщик >"
    QLabel* GridLabel = nullptr;   // "Выберите плательщика:"
    QLineEdit* SearchField = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;  // "далее"
    QTableWidget* Grid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // Moves to the first (next: the next below the current) name holding the text.
    void Search(bool next);
    // "Выбрать": hands the current name back and closes.
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TSelectPDForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectPDForm(AppContext& ctx, bank::Side side = bank::Side::Client);

    int Firm_ID = 0;
    int CLT_ID = 0;  // the client (the performer in TSelectWorkerPDForm)
    int CurRow = 0;
    int RowsStamp = 0;  // the owner's rows when opened
    QPointer<TImportBankForm> OwnerForm;

    QLabel* GridLabel = nullptr;
    QTableWidget* Actions = nullptr;
    QDateEdit* InvoicePaymentDate = nullptr;
    QPushButton* InvoicePaymentBtn = nullptr;  // "Провести оплату"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The document menu: "Редактировать", "Изменить данные" (client
    // invoices), "Оригиналы документов", "Удалить".
    ui::TLinkLabel* PDMenuBtn = nullptr;
    QMenu* PDMenu = nullptr;
    QAction* PDEditBtn = nullptr;
    QAction* PDChangeBtn = nullptr;
    QAction* PDOrigBtn = nullptr;
    QAction* PDDeleteBtn = nullptr;

    // Also called back by the marks window after it stored.
    Q_INVOKABLE void LoadLog();
    // Re-reads one invoice's row.
    void UpdatePD(int id);
    // "Выбрать": the chosen invoices handed back.
    void OKBtnClick();
    // "Провести оплату": the chosen invoices paid in full on the date.
    void InvoicePaymentBtnClick();
    // The document commands on the chosen invoices (each checks its right);
    // "Редактировать" and "Удалить" of the ribbon too while the picker is
    // the active window.
    Q_INVOKABLE void PDEdit();
    void PDChange();
    void PDOrig();
    Q_INVOKABLE void PDDelete();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Back from a card or the marks: the list read again.
    void FormActivate() override;

private:
    QList<int> selectedRows() const;
    QList<int> selectedIds() const;
    int currentId() const;
    void applyMenuRights();
    bool mayEditOrDelete() const;
    bank::Side m_side;
};

class TSelectWorkerPDForm : public TSelectPDForm {
    Q_OBJECT

public:
    explicit TSelectWorkerPDForm(AppContext& ctx) : TSelectPDForm(ctx, bank::Side::Worker) {}
};

}  // namespace kv
