// The journals of documents of an own firm and a period ("Журнал
// доверенностей", "Журнал путевых листов"): the firm, the dates with
// "Сегодня", "Вчера" and the presets of "Еще", and the table of the
// documents, its first column the hidden row number, then the date and the
// document's number in bold. Each journal adds its own filters, columns,
// commands and rows.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QMenu;
class QTableWidget;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TPeriodLogForm : public TChildForm {
    Q_OBJECT

public:
    QComboBox* Firm = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* TodayBtn = nullptr;
    ui::TLinkLabel* YesterdayBtn = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;  // "Еще"
    QMenu* PDPeriodMenu = nullptr;
    QTableWidget* Actions = nullptr;

    // The documents of the filters, shown.
    virtual void LoadLog() = 0;
    // The period presets of its "Еще" menu: 1 week, 2 month, 3..6 quarters,
    // 7 year, 8 all. (Not the main window's month items: their codes differ.)
    void SetPeriod(int p);

protected:
    // helpPage: what F1 opens.
    TPeriodLogForm(AppContext& ctx, const QString& helpPage);

    // The firm box, named "Firm"; the journal places it.
    QComboBox* makeFirmBox();
    // The period's fields and links on row ("c", from, "по", to, "Сегодня",
    // "Вчера", "Еще", then a stretch), and the presets' menu.
    void makePeriodRow(QHBoxLayout* row);
    // The table with its captions: the first column hidden, the stretched
    // one taking the rest of the width.
    void makeTable(const QStringList& captions, int stretched);
    // The working firm's list and the last week, without loading.
    void startFilters();
    // "Сегодня" and "Вчера" set the day and load; "Еще" opens the presets.
    void connectPeriodLinks();
    // Loads the log unless the filters are being filled.
    void reloadOnFilter();
    // The rows' cells into the table: the date and the number in bold, the
    // given columns right-aligned; the widened ones at least 100 wide; the
    // first row selected.
    void showCells(const QList<QStringList>& rows, const QList<int>& rightAligned, const QList<int>& widened);
    // The indexes of the selected rows, in the table's order.
    QList<int> selectedIndexes() const;

    // The first and the last day of every document of the filters ("Все").
    virtual QPair<QDate, QDate> allDates() = 0;
    // Removes the selected documents after the question (Delete).
    virtual void deleteChosen() = 0;

    void keyPressEvent(QKeyEvent* e) override;

    bool m_filling = false;

private:
    QString m_helpPage;
};

// A journal's table, named "Actions": the captions (the header keeps each
// one's room, bold), the first column hidden, rows of 22 px without their
// header, read only, whole rows chosen (several at once), the stretched
// column taking the rest of the width, a menu of its own.
QTableWidget* MakeLogTable(QWidget* parent, const QStringList& captions, int stretched);

}  // namespace kv
