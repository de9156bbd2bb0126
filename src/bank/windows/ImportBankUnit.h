// "Импорт выписки": the payments of a bank statement file, matched to the
// counterparties and their unpaid invoices, corrected by hand through the
// pickers and booked with "Провести"; afterwards the invoices booked.
// TImportBankForm takes the clients' incoming payments (opened by the
// client payment-document journal's "Выписка"), TImportWrkBankForm the
// company's payments to performers.
#pragma once

#include "bank/StatementImport.h"
#include "shell/windows/ChildForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TImportBankForm : public TChildForm {
    Q_OBJECT

public:
    explicit TImportBankForm(AppContext& ctx, bank::Side side = bank::Side::Client);
    ~TImportBankForm() override;

    // Opens the window of a statement file (a new one for every statement)
    // and loads it; owner is reloaded (its LoadLog) after an import.
    static TImportBankForm* Open(TChildWindowHost& host, const QString& fileName, int firmId, QWidget* owner,
                                 std::function<void()> ownerReload, bank::Side side = bank::Side::Client);

    QString FileName;
    int Firm_ID = 0;
    QPointer<QWidget> OwnerForm;
    // The owner's reload (its LoadLog) after an import.
    std::function<void()> OwnerReload;

    QLabel* GridLabel = nullptr;
    QTableWidget* Grid = nullptr;
    QTableWidget* Info = nullptr;
    QCheckBox* SelectAll = nullptr;
    QCheckBox* UseOwnPay = nullptr;   // "Наши платежи" ("Платежи нам")
    QCheckBox* OnlyNew = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QProgressBar* PB = nullptr;
    QPushButton* ImportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    bank::Side Side() const { return m_side; }
    const QList<bank::ImportRow>& Rows() const { return m_rows; }
    const bank::StatementImport& Import() const { return *m_import; }

    // Reads the lists and the statement; false when the window is to close
    // (the statement booked before and not to be booked again, or a file
    // that breaks the format, told to the user).
    bool LoadFile();
    void MatchRow(int row, bool byName);
    void ChooseClient(int row);
    void ChooseAccount(int row);
    // The hand-backs of the pickers, with the rows' stamp the picker was
    // opened with: rows read again or a payer chosen since make the pick
    // stale, and it is refused (it may name another payment now).
    int RowsStamp() const { return m_rowsStamp; }
    void SetClient(const QString& name, int row, int stamp);
    void SetAccount(const QString& numbers, const QString& ids, int row, int stamp);
    // "Провести".
    void ImportBtnClick();

protected:
    bool FormCloseQuery() override { return !m_busy; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool staleChoice(int stamp);
    void fillGrid();
    void showRow(int row);
    void cellClicked(int row, int column, bool twice);

    bank::Side m_side;
    std::unique_ptr<bank::StatementImport> m_import;
    bank::Statement m_statement;
    QList<bank::ImportRow> m_rows;
    bool m_busy = false;
    bool m_opening = false;
    int m_rowsStamp = 0;
};

class TImportWrkBankForm : public TImportBankForm {
    Q_OBJECT

public:
    explicit TImportWrkBankForm(AppContext& ctx) : TImportBankForm(ctx, bank::Side::Worker) {}
    void SetWorker(const QString& name, int row, int stamp) { SetClient(name, row, stamp); }
    void ChooseWorker(int row) { ChooseClient(row); }
};

}  // namespace kv
