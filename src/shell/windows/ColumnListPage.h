// The settings page "Набор данных в журнале заказов": the journal's columns
// one row each, leftmost first, with the kind's title, what its popup note
// shows and a box "Вкл."; rows are dragged by their title or note into
// another order. Above the grid a search box keeps the rows whose title
// holds the text, and the link "Сброс настроек" offers the standard set.
//
// The grid is a copy: the main window fills it from the journal's set when
// the settings view opens and brings it back when the view closes.
#pragma once

#include "shell/ColorScheme.h"
#include "shell/ColumnList.h"

#include <QWidget>

class QLineEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TColumnListPage : public QWidget {
    Q_OBJECT

public:
    explicit TColumnListPage(QWidget* parent = nullptr);

    QTreeWidget* Grid = nullptr;
    QLineEdit* FieldSearch = nullptr;
    ui::TLinkLabel* DefaultGridSettingsBtn = nullptr;
    // Started when the search box is left: shows every row again and
    // scrolls back to the row last ticked.
    QTimer* SearchTimer = nullptr;

    // Fills the grid from the list, with the kinds' texts.
    void LoadColumnList(const ColumnList& list, const ColumnKindTexts& texts);
    // The grid's rows in their current order.
    void StoreColumnList(ColumnList& list) const;
    // A row's title and note bold while its box is ticked.
    void MarkColumnRow(int row);
    // Moves a whole row, as a drag does.
    void MoveRow(int from, int to);
    // The row the pointer is over paints in the accent's light colour.
    void SetHoverColor(TColor c) { m_hover = c; }
    // The search timer's tick: the prompt back, every row shown, the row
    // last ticked in the middle of the view.
    void SearchTimerTimer();

Q_SIGNALS:
    // "Сброс настроек" was clicked.
    void resetRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleAt(QTreeWidgetItem* item, int column);
    void searchChanged(const QString& text);
    void fitColumns();

    TColor m_hover = 0;
    int m_lastRow = 0;
    bool m_loading = false;
};

}  // namespace kv
