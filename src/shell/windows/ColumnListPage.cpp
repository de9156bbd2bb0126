/*
 * Shows the journal's columns as a flat list in a tree widget and lets the user tick, reorder and
 * search them. LoadColumnList turns each list row into an item that carries the kind and width as
 * hidden data; from then on the items are the only state, until StoreColumnList reads them back in
 * their current order. Each change of a row's box, by its own click or through toggleAt, arrives
 * at the itemChanged handler, which remembers the row and restyles it. The search only hides
 * items, and SearchTimerTimer shows them again. m_loading silences the handler while code writes
 * to items.
 */
#include "shell/windows/ColumnListPage.h"

#include "ui/LinkLabel.h"
#include "ui/RowHover.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The grid's columns; the kind and the width ride along as data of the
// title cell.
enum GridColumn { TitleCol = 0, NoteCol = 1, ShowCol = 2 };
constexpr int kKindRole = Qt::UserRole;
constexpr int kWidthRole = Qt::UserRole + 1;

QColor toQColor(TColor c)
{
    return QColor(TColorRed(c), TColorGreen(c), TColorBlue(c));
}

const QString kSearchIdle = QStringLiteral("QLineEdit { background: #F8F8F8; }");
const QString kSearchActive = QStringLiteral("QLineEdit { background: white; }");

}  // namespace

TColumnListPage::TColumnListPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderListColumnsSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(44, 12, 44, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    FieldSearch = new QLineEdit(this);
    FieldSearch->setObjectName(QStringLiteral("FieldSearch"));
    ui::LimitToFormat(FieldSearch, 60);
    FieldSearch->setPlaceholderText(QStringLiteral(" Найти"));
    FieldSearch->setClearButtonEnabled(false);
    FieldSearch->setStyleSheet(kSearchIdle);
    FieldSearch->setMinimumWidth(220);
    FieldSearch->installEventFilter(this);
    top->addWidget(FieldSearch);
    top->addStretch(1);
    DefaultGridSettingsBtn = new ui::TLinkLabel(QStringLiteral("Сброс настроек"), this);
    DefaultGridSettingsBtn->setObjectName(QStringLiteral("DefaultGridSettingsBtn"));
    top->addWidget(DefaultGridSettingsBtn);
    layout->addLayout(top);

    Grid = new QTreeWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(3);
    Grid->setHeaderLabels({QStringLiteral("Название столбца"), QStringLiteral("Всплывающее примечание"),
                           QStringLiteral("Вкл.")});
    Grid->setRootIsDecorated(false);
    Grid->setUniformRowHeights(true);
    Grid->setAllColumnsShowFocus(true);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setDragDropMode(QAbstractItemView::InternalMove);
    Grid->setDefaultDropAction(Qt::MoveAction);
    Grid->setDragEnabled(true);
    Grid->setDropIndicatorShown(true);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, mouse moves arrive only while a button is held, and eventFilter could not
    // change the cursor over a row before a drag starts.
    Grid->setMouseTracking(true);
    // An item view receives its mouse and resize events on the viewport, so the filter has to sit
    // there and not on Grid itself.
    Grid->viewport()->installEventFilter(this);
    // The lambda reads m_hover at each call, so a later SetHoverColor needs no new hookup. The
    // value 0 means no colour is set and yields an invalid QColor.
    ui::HighlightRowUnderMouse(Grid, [this] { return m_hover ? toQColor(m_hover) : QColor(); });
    QHeaderView* header = Grid->header();
    // fitColumns hands out the whole width itself; a stretched last section would widen the fixed
    // box column instead.
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: #F4F4F4; font-weight: bold; }"));
    header->setSectionResizeMode(ShowCol, QHeaderView::Fixed);
    header->resizeSection(ShowCol, 60);
    layout->addWidget(Grid, 1);

    SearchTimer = new QTimer(this);
    SearchTimer->setSingleShot(true);
    SearchTimer->setInterval(500);

    connect(DefaultGridSettingsBtn, &ui::TLinkLabel::clicked, this, &TColumnListPage::resetRequested);
    connect(FieldSearch, &QLineEdit::textChanged, this, &TColumnListPage::searchChanged);
    connect(SearchTimer, &QTimer::timeout, this, ui::Guard(this, &TColumnListPage::SearchTimerTimer));
    connect(Grid, &QTreeWidget::itemDoubleClicked, this, ui::Guard(this, &TColumnListPage::toggleAt));
    // A right click switches the row just as a double click does. Beside the rows itemAt gives
    // null and columnAt may give -1; toggleAt ignores both.
    connect(Grid, &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& pos) {
        toggleAt(Grid->itemAt(pos), Grid->columnAt(pos.x()));
    }));
    // The signal also fires for texts, fonts and hidden data, hence the test for the box column.
    // The row is remembered so that the end of a search can scroll back to it.
    connect(Grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_loading || column != ShowCol)
            return;
        const int row = Grid->indexOfTopLevelItem(item);
        m_lastRow = row;
        MarkColumnRow(row);
    });
}

void TColumnListPage::LoadColumnList(const ColumnList& list, const ColumnKindTexts& texts)
{
    // Filling the items emits itemChanged for every box set; without this flag m_lastRow would end
    // up on a row the user never touched.
    m_loading = true;
    Grid->setUpdatesEnabled(false);
    Grid->clear();
    // A text function may be unset, and calling an empty std::function throws; such a kind gets an
    // empty text instead.
    auto text = [](const std::function<QString(int)>& f, int kind) { return f ? f(kind) : QString(); };
    // Rows of 21 pixels, higher for a larger font.
    const QSize rowSize(0, qMax(21, Grid->fontMetrics().height() + 6));
    for (const ColumnListRow& r : list.rows) {
        auto* item = new QTreeWidgetItem(Grid);
        // Items lack ItemIsDropEnabled, so a dragged row can land only between others, never
        // inside one. Every loop here relies on that, as it walks top-level items only.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setText(TitleCol, text(texts.title, r.kind));
        item->setToolTip(TitleCol, text(texts.hint, r.kind));
        item->setText(NoteCol, text(texts.note, r.kind));
        item->setCheckState(ShowCol, r.shown ? Qt::Checked : Qt::Unchecked);
        item->setData(TitleCol, kKindRole, r.kind);
        item->setData(TitleCol, kWidthRole, r.width);
        item->setSizeHint(TitleCol, rowSize);
    }
    for (int row = 0; row < Grid->topLevelItemCount(); ++row)
        MarkColumnRow(row);
    Grid->setUpdatesEnabled(true);
    m_loading = false;
    fitColumns();
}

void TColumnListPage::StoreColumnList(ColumnList& list) const
{
    // Rows hidden by a running search are still top-level items, so a filter never drops columns
    // from the stored list.
    list.rows.clear();
    for (int row = 0; row < Grid->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = Grid->topLevelItem(row);
        list.rows.append({item->data(TitleCol, kKindRole).toInt(), item->checkState(ShowCol) == Qt::Checked,
                          item->data(TitleCol, kWidthRole).toInt()});
    }
}

void TColumnListPage::MarkColumnRow(int row)
{
    QTreeWidgetItem* item = Grid->topLevelItem(row);
    if (!item)
        return;
    // The previous value is put back rather than false, because LoadColumnList calls this with the
    // flag already raised and still needs it afterwards.
    const bool was = m_loading;
    m_loading = true;
    QFont f = Grid->font();
    f.setBold(item->checkState(ShowCol) == Qt::Checked);
    item->setFont(TitleCol, f);
    item->setFont(NoteCol, f);
    m_loading = was;
}

void TColumnListPage::MoveRow(int from, int to)
{
    const int n = Grid->topLevelItemCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // Taking the item out shifts the later rows up, so "to" is the row's final index: with A B C
    // D, moving 0 to 2 gives B C A D. The item keeps its data, and ownership returns to the grid
    // on insertion.
    QTreeWidgetItem* item = Grid->takeTopLevelItem(from);
    Grid->insertTopLevelItem(to, item);
}

void TColumnListPage::toggleAt(QTreeWidgetItem* item, int column)
{
    // Only the title and the note act as the row's box; the box takes its
    // own clicks.
    if (!item || (column != TitleCol && column != NoteCol))
        return;
    item->setCheckState(ShowCol, item->checkState(ShowCol) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TColumnListPage::searchChanged(const QString& text)
{
    // Titles are gathered from hidden rows too, so that kept[row] lines up with the grid's row
    // numbers and a shortened text can bring rows back.
    QStringList titles;
    for (int row = 0; row < Grid->topLevelItemCount(); ++row)
        titles.append(Grid->topLevelItem(row)->text(TitleCol));
    const QList<bool> kept = ColumnSearchMatches(titles, text);
    Grid->setUpdatesEnabled(false);
    for (int row = 0; row < Grid->topLevelItemCount(); ++row)
        Grid->topLevelItem(row)->setHidden(!kept[row]);
    Grid->setUpdatesEnabled(true);
}

void TColumnListPage::SearchTimerTimer()
{
    // Clearing a non-empty box runs searchChanged at once; the loop below then shows every row
    // whatever that search decided.
    FieldSearch->clear();
    FieldSearch->setStyleSheet(kSearchIdle);
    for (int row = 0; row < Grid->topLevelItemCount(); ++row)
        Grid->topLevelItem(row)->setHidden(false);
    if (QTreeWidgetItem* item = Grid->topLevelItem(m_lastRow))
        Grid->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void TColumnListPage::fitColumns()
{
    // The title and the note share what the box column leaves: the title
    // as wide as its longest text (at most half), the note the rest, so
    // that a long note is not cut while titles leave room.
    const int room = Grid->viewport()->width() - Grid->header()->sectionSize(ShowCol);
    if (room <= 0)
        return;
    // Measured in bold, the font of ticked rows, so that ticking a row does not make its title
    // outgrow the column.
    QFont bold = Grid->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int longest = Grid->header()->sectionSizeHint(TitleCol);
    for (int row = 0; row < Grid->topLevelItemCount(); ++row)
        longest = qMax(longest, fm.horizontalAdvance(Grid->topLevelItem(row)->text(TitleCol)) + 24);
    // With a room of 600, a longest title of 220 leaves 380 for the note, while one of 400 is held
    // to 300 and the note gets 300.
    const int title = qMin(room / 2, longest);
    Grid->header()->resizeSection(TitleCol, title);
    Grid->header()->resizeSection(NoteCol, room - title);
}

bool TColumnListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FieldSearch) {
        if (event->type() == QEvent::FocusIn) {
            // Coming back within the half second cancels the pending reset, which would otherwise
            // wipe the new search while it is being typed.
            SearchTimer->stop();
            FieldSearch->setStyleSheet(kSearchActive);
            FieldSearch->clear();
        } else if (event->type() == QEvent::FocusOut) {
            // The delay keeps the found rows in place for a moment after the focus leaves, so a
            // click on one of their boxes still hits it and the reset then centres that row.
            SearchTimer->start();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                FieldSearch->clear();
                // Returning true keeps the key from the line edit, which has its own handling of
                // Ctrl+Backspace.
                return true;
            }
        }
    } else if (watched == Grid->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            QTreeWidgetItem* item = Grid->itemAt(pos);
            const int column = Grid->columnAt(pos.x());
            // Over a title or a note the row can be dragged.
            if (item && (column == TitleCol || column == NoteCol))
                Grid->viewport()->setCursor(Qt::SizeVerCursor);
            else
                Grid->viewport()->unsetCursor();
        } else if (event->type() == QEvent::Resize) {
            fitColumns();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv
