// A list with a search field above it, as the catalogue lists and the
// pickers show their rows: a caption with the count, a grid of rows whose
// first column (hidden) holds the key, and "Найти" with "далее".
//
// Searching: every change of the search text selects the first row whose
// text contains it, without regard to case, and scrolls it to the middle;
// "далее" (shown while the field has the focus), F3, Down and Page Down
// select the next such row below; leaving the field empties it;
// Ctrl+Backspace empties it. While the grid has the focus, typed letters and
// digits go on the end of the search text, Backspace takes its last
// character and Ctrl+Backspace empties it; F3 finds the next row. Home
// selects the first row when the grid does not have the focus.
//
// The client, company-group and CRM lists search by hiding: the rows that do
// not contain the text are hidden instead of passed over, the first row that
// does is selected, "Отменить поиск" (shown while rows match) and
// Ctrl+Backspace bring every row back, the text stays when the field is
// left, and Home and End select the first and the last row shown.
#pragma once

#include "shell/Catalogue.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace kv::ui {

class TSearchGrid : public QWidget {
    Q_OBJECT

public:
    explicit TSearchGrid(QWidget* parent = nullptr);

    QLineEdit* SearchEdit = nullptr;
    QToolButton* NextSearch = nullptr;
    // "Отменить поиск" of the hiding search.
    QToolButton* NoSearchBtn = nullptr;
    QLabel* GridLabel = nullptr;
    QTableWidget* Grid = nullptr;

    // The caption above the grid: "Типы транспорта в системе" gives
    // "Типы транспорта в системе (3):", or without the count when withCount
    // is false.
    void setCaption(const QString& caption, bool withCount = true);
    // Hides the search row; typing in the grid still searches.
    void setSearchVisible(bool visible);
    // The search hides the rows that do not match (see above).
    void setHidingSearch(bool on);
    // The rows' texts are HTML (bold and coloured marks), which the grid
    // draws; the search reads them without the marks.
    void setHtmlText(bool on);
    // Columns after the text: their headers (the header row shows only when
    // there are some).
    void setExtraColumns(const QStringList& headers);
    // Fills the grid; the row that was selected stays selected when its key
    // is still there, else the first row is.
    void setRows(const QList<catalogue::Row>& rows);
    int rowCount() const;
    // The rows the hiding search leaves shown.
    int shownRowCount() const;
    // The keys of every row, shown or not, in the list's order.
    QList<int> ids() const;
    // The key and the text of the selected row; 0 and "" when none.
    int currentId() const;
    QString currentText() const;
    // The selected row's text without marks.
    QString currentPlainText() const;
    bool selectId(int id);
    void selectRow(int row);

    // The next row below the selected one that contains the search text.
    void FindNext();
    // Empties the search: every row is shown again.
    void CancelSearch();

Q_SIGNALS:
    // A double click on a row.
    void rowActivated(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchChanged(const QString& text);
    void updateCaption();
    QStringList texts() const;
    // The first or the last row shown.
    void selectEdge(bool last);

    QWidget* m_searchRow = nullptr;
    QString m_caption;
    bool m_withCount = true;
    bool m_hiding = false;
    bool m_html = false;
    QStringList m_extraHeaders;
};

}  // namespace kv::ui
