// The grid of the orders journal: a table view over the journal's rows (the
// model reads the journal's row store, and has the rows it is asked for
// read when they are not yet; the delegate draws its HTML, pictures, status
// squares and lines). Column 0 holds the order's ID and is always hidden;
// columns 1..77 are the positions of the user's column set.
//
// Other windows read the journal's choice through the grid:
//
//   QList<qint64> ids = journal->Grid->SelectedIDs();   // in row order
//   qint64 id = journal->Grid->CurrentID();             // 0: no order
#pragma once

#include "journal/OrdersJournal.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>

namespace kv {

class JournalHints;

class TJournalModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The cell as the delegate draws it.
    static constexpr int CellRole = Qt::UserRole + 1;

    explicit TJournalModel(OrdersJournal& journal, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows were rebuilt (a load) or one row changed.
    void beginReload() { beginResetModel(); }
    void endReload() { endResetModel(); }
    void rowChanged(int row);
    // Tells the views of rows coming or going (around the change).
    void aboutToInsert(int row, int count = 1) { beginInsertRows({}, row, row + count - 1); }
    void inserted() { endInsertRows(); }
    void aboutToRemove(int row) { beginRemoveRows({}, row, row); }
    void removed() { endRemoveRows(); }

    // Looks up the hint of a cell that reads the database (set by the window).
    JournalHints* hints = nullptr;
    // The colours of the alternating bands.
    TColor FirstColor = clWhite, SecondColor = clWhite;

private:
    int kindAt(int column) const;
    // Reads the rows around a row not read yet.
    void ensureRow(int row) const;
    OrdersJournal& m_journal;
};

// Draws the cells. What a cell's drawing needs beyond its ground (its text
// cut to the column, or its HTML laid out) is worked out when the cell is
// first drawn and kept, by row and column, for as long as the cell's text,
// the font and the column's width stay: a grid draws the same cells again
// and again (its opening, a selection, a hover, a window over it).
class TJournalDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TJournalDelegate(const OrdersJournal& journal, QObject* parent = nullptr);
    ~TJournalDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Forgets what was worked out (the rows were rebuilt, moved or changed).
    void forget();
    // The cells whose drawing is kept now.
    int kept() const;

private:
    struct Drawn;
    const Drawn& drawn(int row, int column, const JournalCell& c, const QFont& font, int width) const;

    const OrdersJournal& m_journal;
    mutable QHash<quint64, std::shared_ptr<Drawn>> m_drawn;
};

// The width a position shows: its stored width, or, while that is the
// kind's standard width, the kind's default width at the grid's font: the
// standard width grown with the font, and at least as wide as the widest
// value the kind is expected to show (an order number, a sum with kopecks,
// a date and time) in the kind's face; with a header font given, at least
// as wide as the kind's caption in it.
int JournalColumnWidth(int kind, int storedWidth, const QFont& gridFont, const JournalSettings& settings,
                       const QFont* headerFont = nullptr);

// The picture of the journal's picture list (0..9), drawn from its SVG.
QPixmap JournalPicturePixmap(JournalPicture p, qreal devicePixelRatio = 1.0);
// The resource path of a picture (for the hints).
QString JournalPicturePath(JournalPicture p);

class TJournalGrid : public QTableView {
    Q_OBJECT

public:
    TJournalGrid(OrdersJournal& journal, QWidget* parent = nullptr);

    TJournalModel* Model() const { return m_model; }

    // The orders of the selected rows, top to bottom; the current row counts
    // only when it is selected.
    QList<qint64> SelectedIDs() const;
    // The selected rows that are shown (a search may hide rows; a hidden
    // row counts for no command, also after "select all").
    QList<int> SelectedRows() const;
    // The rows shown, top to bottom; and whether a search hides any.
    QList<int> ShownRows() const;
    bool Thinned() const;
    // The order of the current row; 0 when there is none, or when a search
    // hides that row (the cursor stays on it, unseen).
    qint64 CurrentID() const;
    int CurrentRow() const;
    // Rows 0..; the position (1..77) of a grid column.
    int RowCount() const;
    void SelectRow(int row, bool add = false);
    void ClearSelection();
    // The rows laid out and the scroll bars set to them at once: a change of
    // the rows lays them out only when the grid next draws, and a row
    // scrolled to before would be scrolled to within the old rows.
    void LayOutRows();

    // A right click inside a selection of several rows keeps it.
    std::function<void(int row, int column, const QPoint& globalPos)> RightClickCell;
    std::function<void(int row, int column)> DblClickCell;
    std::function<void(int column, const QPoint& globalPos)> RightClickHeader;
    std::function<void(int column)> ClickHeader;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TJournalModel* m_model;
};

}  // namespace kv
