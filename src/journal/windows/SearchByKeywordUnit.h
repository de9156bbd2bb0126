// The search in the journal window TSearchByKeywordForm ("Поиск в журнале"):
// the journal's rows are thinned out to those with the word (in every column
// or in one), and come back when the window closes; or, with "Только
// показать курсором", the cursor goes from one matching cell to the next.
// No database query: the rows the journal holds are searched.
#pragma once

#include "journal/JournalSearches.h"
#include "shell/windows/ChildForm.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class TDesktopForm;
class TOrdersListForm;

class TSearchByKeywordForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSearchByKeywordForm(AppContext& ctx);
    ~TSearchByKeywordForm() override;

    // The journal searched; set by the opener before SetJournal.
    void SetJournal(TOrdersListForm* journal);
    // Chooses the column of that title ("Найти в этом столбце").
    void ChooseColumn(const QString& title);

    QLineEdit* SearchWord = nullptr;
    QListWidget* FindList = nullptr;  // up to three values of the column
    QComboBox* SearchField = nullptr;
    QCheckBox* WholeWordOption = nullptr;
    QCheckBox* MatchCaseOption = nullptr;
    QCheckBox* OnlyCursor = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void ApplyBtnClick();
    // Every row of the journal shown again.
    void RestoreData();
    bool Thinned() const { return m_thinned; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<int> searchedPositions() const;
    // How the journal shows its numbers, as the search meets them.
    JournalNumberLook numberLook() const;
    void showSuggestions();

    QPointer<TOrdersListForm> m_journal;
    QList<int> m_positions;  // the positions of SearchField's entries after "(Все)"
    QStringList m_values;
    bool m_thinned = false;
    int m_hitRow = -1, m_hitPosition = -1;
};

TSearchByKeywordForm* OpenSearchByKeyword(TDesktopForm& desktop, const QString& column = {});

}  // namespace kv
