// The expense book of one office item in one month for one own firm: its
// entries with their date, sum and description, to add, edit and delete,
// a search over sums and descriptions and an export to a spreadsheet. The
// month amount always equals the sum of the entries.
#pragma once

#include "expenses/OfficeExpenses.h"
#include "shell/windows/ChildForm.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TExpenBookForm : public TChildForm {
    Q_OBJECT

public:
    explicit TExpenBookForm(AppContext& ctx);

    static TExpenBookForm* Open(TChildWindowHost& host, int monthId, const QString& caption, const QString& actionName,
                                const QString& firm);

    int M_ID = 0;
    QString ActionName;
    QString Firm;

    QTableWidget* Grid = nullptr;
    QLineEdit* GridSearch = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadData();
    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void ExportBtnClick();
    // The next entry from `from` whose sum as shown or description holds
    // the search text; -1 when none.
    int FindFrom(int from) const;
    QList<BookEntry> Entries() const { return m_entries; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void search(bool next);
    QList<BookEntry> m_entries;
};

}  // namespace kv
