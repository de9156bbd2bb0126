/*
 * A list with a search field, built on a table whose column 0 holds the key, column 1 the text,
 * and later columns any extra values. setRows fills the table and stores with each text item the
 * string that the search reads. Keys pressed in the grid are turned into changes of SearchEdit's
 * text, so its textChanged signal leads to searchChanged whichever of the two has the focus. There
 * the search either jumps to the first match or, in hiding mode, hides the rows without one.
 * setHtmlText and setExtraColumns must come before setRows, which reads what they store.
 */
#include "ui/SearchGrid.h"
#include "ui/WindowSize.h"

#include "ui/HtmlDelegate.h"
#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

constexpr int kRowHeight = 22;
// What the search reads of a row: its text without marks and its further
// search text.
constexpr int kSearchRole = Qt::UserRole + 1;

// The icons of a row drawn side by side, 16 pixels each.
QIcon rowIcons(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    // Each icon takes a step of 18 pixels, 16 for itself and 2 of gap: two icons make a pixmap 36
    // wide, drawn at 0 and 18.
    QPixmap pm(int(names.size()) * 18, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int i = 0; i < names.size(); ++i)
        p.drawPixmap(i * 18, 0, IconPixmap(names[i], IconColor(names[i]), 16));
    return QIcon(pm);
}

// Also accepts the key by the DEL character it may carry as its text, whatever key code comes with
// it.
bool isCtrlBackspace(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) ||
           k->text() == QStringLiteral("\x7f");
}

}  // namespace

TSearchGrid::TSearchGrid(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    m_searchRow = new QWidget(this);
    auto* searchRow = new QHBoxLayout(m_searchRow);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("Найти"), m_searchRow));
    SearchEdit = new QLineEdit(m_searchRow);
    SearchEdit->setObjectName(QStringLiteral("ClientSearch"));
    ui::LimitToFormat(SearchEdit, 255);
    RefuseIllFormedText(SearchEdit);
    searchRow->addWidget(SearchEdit, 1);
    NextSearch = new QToolButton(m_searchRow);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setText(QStringLiteral("далее"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    NextSearch->setArrowType(Qt::DownArrow);
    // The button must not take the focus: if it did, SearchEdit would lose it on the press, which
    // hides this button and, in the plain search, empties the text to look for.
    NextSearch->setFocusPolicy(Qt::NoFocus);
    NextSearch->hide();
    searchRow->addWidget(NextSearch);
    NoSearchBtn = new QToolButton(m_searchRow);
    NoSearchBtn->setObjectName(QStringLiteral("NoSearchBtn"));
    NoSearchBtn->setText(QStringLiteral("Отменить поиск"));
    NoSearchBtn->setToolTip(QStringLiteral("Ctrl+Backspace"));
    NoSearchBtn->setFocusPolicy(Qt::NoFocus);
    NoSearchBtn->hide();
    searchRow->addWidget(NoSearchBtn);
    // "далее" and "Отменить поиск" keep their room while hidden: the box
    // does not shrink under the user's hand when they show.
    KeepRoomWhenHidden(NextSearch);
    KeepRoomWhenHidden(NoSearchBtn);
    col->addWidget(m_searchRow);

    GridLabel = new QLabel(this);
    col->addWidget(GridLabel);

    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The key column is hidden but its items are real: currentId, ids and selectId read the keys
    // back from them.
    Grid->setColumnHidden(0, true);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(false);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setShowGrid(false);
    Grid->setWordWrap(false);
    col->addWidget(Grid, 1);

    connect(SearchEdit, &QLineEdit::textChanged, this, &TSearchGrid::searchChanged);
    connect(NextSearch, &QToolButton::clicked, this, Guard(this, &TSearchGrid::FindNext));
    connect(NoSearchBtn, &QToolButton::clicked, this, Guard(this, &TSearchGrid::CancelSearch));
    // Selecting the clicked row first makes currentId answer for that row. A key of 0 means no
    // row, so it is never sent out.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, Guard([this](int row, int) {
        selectRow(row);
        if (const int id = currentId())
            Q_EMIT rowActivated(id);
    }));
    // Both widgets report to the same eventFilter, which tells them apart by the watched object.
    SearchEdit->installEventFilter(this);
    Grid->installEventFilter(this);
    updateCaption();
}

void TSearchGrid::setCaption(const QString& caption, bool withCount)
{
    // The colon is the grid's own: a caption that brings one loses it.
    m_caption = caption.endsWith(u':') ? caption.chopped(1) : caption;
    m_withCount = withCount;
    updateCaption();
}

void TSearchGrid::updateCaption()
{
    // Both values go in with one arg() call, so a caption that itself contains "%2" is not filled
    // in by mistake. The count includes rows hidden by the search.
    GridLabel->setText(m_withCount ? QStringLiteral("%1 (%2):").arg(m_caption, QString::number(Grid->rowCount()))
                                   : m_caption + u':');
    GridLabel->setVisible(!m_caption.isEmpty());
}

void TSearchGrid::setSearchVisible(bool visible)
{
    m_searchRow->setVisible(visible);
}

void TSearchGrid::setHidingSearch(bool on)
{
    m_hiding = on;
}

void TSearchGrid::setHtmlText(bool on)
{
    // Rows already in the grid keep the search text made under the old setting until setRows runs
    // again.
    m_html = on;
    Grid->setItemDelegateForColumn(1, on ? new THtmlDelegate(Grid) : nullptr);
}

void TSearchGrid::setExtraColumns(const QStringList& headers)
{
    m_extraHeaders = headers;
    Grid->setColumnCount(2 + int(headers.size()));
    // Two empty labels stand for the key and the text, so the first extra header lands on column
    // 2.
    QStringList labels{QString(), QString()};
    labels += headers;
    Grid->setHorizontalHeaderLabels(labels);
    Grid->horizontalHeader()->setVisible(!headers.isEmpty());
    for (int c = 2; c < Grid->columnCount(); ++c)
        Grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

void TSearchGrid::setRows(const QList<catalogue::Row>& rows)
{
    // Must be read before the table is emptied, which loses the current row.
    const int keep = currentId();
    // Going through zero rows drops the old items, so no font, icon or extra cell is carried over
    // to a new row.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const catalogue::Row& row = rows[r];
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(row.id)));
        auto* text = new QTableWidgetItem(row.text);
        const QString shown = m_html ? PlainCellText(row.text) : row.text;
        // The line break keeps a match from running across the two parts: "Ab" with the further
        // text "cd" is stored as "Ab\ncd", where the hiding search does not find "bc". A line
        // edit's text cannot contain the break itself.
        text->setData(kSearchRole, row.find.isEmpty() ? shown : shown + u'\n' + row.find);
        if (row.bold) {
            QFont f = text->font();
            f.setBold(true);
            text->setFont(f);
        }
        if (!row.icons.isEmpty()) {
            // The picture is for drawing; the icon names are kept beside it under UserRole, since
            // they cannot be read back from pixels.
            text->setData(Qt::DecorationRole, rowIcons(row.icons));
            text->setData(Qt::UserRole, row.icons);
        }
        Grid->setItem(r, 1, text);
        // Stops at the shorter of the two lists: values without a header are dropped, and headers
        // without a value leave their cell empty.
        for (int c = 0; c < m_extraHeaders.size() && c < row.extra.size(); ++c) {
            auto* item = new QTableWidgetItem(row.extra[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, 2 + c, item);
        }
    }
    // A kept key of 0 means nothing was selected before, so it is not looked up and the first row
    // is taken.
    if (!(keep && selectId(keep)) && Grid->rowCount() > 0)
        selectRow(0);
    // The hiding search goes on over the new rows.
    if (m_hiding && !SearchEdit->text().trimmed().isEmpty())
        searchChanged(SearchEdit->text());
    // Comes last, as the caption shows the number of rows just filled in.
    updateCaption();
}

int TSearchGrid::shownRowCount() const
{
    int n = 0;
    for (int r = 0; r < Grid->rowCount(); ++r)
        n += Grid->isRowHidden(r) ? 0 : 1;
    return n;
}

QList<int> TSearchGrid::ids() const
{
    QList<int> l;
    // A row without a key item gives 0 and is not skipped, so position i in the list is row i of
    // the grid.
    for (int r = 0; r < Grid->rowCount(); ++r)
        l << (Grid->item(r, 0) ? Grid->item(r, 0)->text().toInt() : 0);
    return l;
}

QString TSearchGrid::currentPlainText() const
{
    return m_html ? PlainCellText(currentText()) : currentText();
}

int TSearchGrid::rowCount() const
{
    return Grid->rowCount();
}

int TSearchGrid::currentId() const
{
    const int r = Grid->currentRow();
    if (r < 0 || r >= Grid->rowCount() || !Grid->item(r, 0))
        return 0;
    return Grid->item(r, 0)->text().toInt();
}

QString TSearchGrid::currentText() const
{
    const int r = Grid->currentRow();
    if (r < 0 || r >= Grid->rowCount() || !Grid->item(r, 1))
        return {};
    return Grid->item(r, 1)->text();
}

bool TSearchGrid::selectId(int id)
{
    // Hidden rows are looked through as well, and if a key occurs twice the upper row is taken.
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (Grid->item(r, 0) && Grid->item(r, 0)->text().toInt() == id) {
            selectRow(r);
            return true;
        }
    }
    return false;
}

void TSearchGrid::selectRow(int row)
{
    if (row < 0 || row >= Grid->rowCount())
        return;
    // Sets the current cell, which currentId and currentText read, as well as the selection the
    // user sees. Column 1 is used because column 0 is hidden.
    Grid->setCurrentCell(row, 1);
    Grid->selectRow(row);
    Grid->scrollToItem(Grid->item(row, 1), QAbstractItemView::PositionAtCenter);
}

QStringList TSearchGrid::texts() const
{
    // One string for each row, empty where the item is missing: callers use a position in this
    // list as a row number.
    QStringList l;
    for (int r = 0; r < Grid->rowCount(); ++r)
        l << (Grid->item(r, 1) ? Grid->item(r, 1)->data(kSearchRole).toString() : QString());
    return l;
}

void TSearchGrid::searchChanged(const QString& text)
{
    if (!m_hiding) {
        // The plain search starts again from row 0 at each change, and when nothing is found the
        // selection stays where it was.
        const int r = catalogue::FindRow(texts(), text, 0);
        if (r >= 0)
            selectRow(r);
        return;
    }
    // Spaces around the text do not count, so a field with only spaces shows every row, like an
    // empty one.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        for (int r = 0; r < Grid->rowCount(); ++r)
            Grid->setRowHidden(r, false);
        selectRow(0);
        NoSearchBtn->hide();
        return;
    }
    // Nothing found hides every row, keeps the selection and leaves
    // "Отменить поиск" as it was.
    const QStringList all = texts();
    // For the rows "Beta", "Alfa", "Alba" and the text "al", row 0 is hidden, rows 1 and 2 stay,
    // and first becomes 1, the row selected below.
    int first = -1;
    for (int r = 0; r < all.size(); ++r) {
        const bool match = all[r].contains(t, Qt::CaseInsensitive);
        Grid->setRowHidden(r, !match);
        if (match && first < 0)
            first = r;
    }
    if (first < 0)
        return;
    selectRow(first);
    NoSearchBtn->show();
}

void TSearchGrid::FindNext()
{
    // Trimmed in hiding mode only, to look for the same text that searchChanged filtered by.
    const QString t = m_hiding ? SearchEdit->text().trimmed() : SearchEdit->text();
    // Starts one below the current row. With no current row that is -1 + 1 = 0, the top of the
    // list.
    const int r = catalogue::FindRow(texts(), t, Grid->currentRow() + 1);
    if (r >= 0)
        selectRow(r);
}

void TSearchGrid::CancelSearch()
{
    // Clearing a field that has text fires textChanged, and so searchChanged with an empty string;
    // that call is what brings the hidden rows back.
    SearchEdit->clear();
    // The plain search leaves nothing hidden; the hiding one shows every row
    // again on its own.
    NoSearchBtn->hide();
}

void TSearchGrid::selectEdge(bool last)
{
    const int n = Grid->rowCount();
    for (int i = 0; i < n; ++i) {
        // Walks inwards from the chosen end: with 5 rows and the last one hidden, End tries row 4
        // and then selects row 3.
        const int r = last ? n - 1 - i : i;
        if (!Grid->isRowHidden(r)) {
            selectRow(r);
            return;
        }
    }
    // Reached when every row is hidden or there are none; selectRow ignores row 0 of an empty
    // grid.
    selectRow(0);
}

bool TSearchGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SearchEdit) {
        if (event->type() == QEvent::FocusIn) {
            NextSearch->show();
        } else if (event->type() == QEvent::FocusOut) {
            NextSearch->hide();
            // In hiding mode the text must stay, because clearing it would show all rows again as
            // soon as the user moved into the grid.
            if (!m_hiding)
                SearchEdit->clear();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (isCtrlBackspace(k)) {
                CancelSearch();
                return true;
            }
            // In hiding mode these keys move through the list, so they no longer move the cursor
            // within the field.
            if (m_hiding && (k->key() == Qt::Key_Home || k->key() == Qt::Key_End)) {
                selectEdge(k->key() == Qt::Key_End);
                return true;
            }
            if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown) {
                FindNext();
                return true;
            }
            // Home goes to the list only while the field is empty; with text in it, the key is
            // left to the line edit to move its cursor.
            if (k->key() == Qt::Key_Home && !Grid->hasFocus() && Grid->rowCount() > 0 &&
                SearchEdit->text().isEmpty()) {
                selectRow(0);
                return true;
            }
        }
        return false;
    }
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Must be tested before plain Backspace below, whose test ignores modifiers and would take
        // only one character.
        if (isCtrlBackspace(k)) {
            CancelSearch();
            return true;
        }
        if (m_hiding && (k->key() == Qt::Key_Home || k->key() == Qt::Key_End)) {
            selectEdge(k->key() == Qt::Key_End);
            return true;
        }
        if (k->key() == Qt::Key_Backspace) {
            // With an empty field chop does nothing and setText changes nothing, so no search
            // runs.
            QString t = SearchEdit->text();
            t.chop(1);
            SearchEdit->setText(t);
            return true;
        }
        if (k->key() == Qt::Key_F3) {
            FindNext();
            return true;
        }
        const QString typed = k->text();
        // Keys with Ctrl or Alt are passed on, so shortcuts still work; Shift is allowed, for
        // capitals. Keys such as the arrows carry no letter or digit and reach the table as usual.
        if (typed.size() == 1 && typed[0].isLetterOrNumber() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Setting the text fires textChanged, so the search runs just as if the character had
            // been typed in the field, while the focus stays in the grid. Returning true keeps the
            // table from starting its own keyboard search.
            SearchEdit->setText(SearchEdit->text() + typed);
            return true;
        }
    }
    return false;
}

}  // namespace kv::ui
