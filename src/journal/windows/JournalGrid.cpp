/*
 * Shows the orders journal as a table. The model answers Qt's questions from the journal's rows
 * and has them read in blocks as they are needed; the delegate paints straight from the same rows
 * and keeps laid-out texts between repaints; the grid joins the two and passes clicks on through
 * callbacks. Column 0 is the hidden order ID, and the later columns get their kind from the
 * journal's column settings. The kept layouts are dropped through the model's change signals, so a
 * change to the rows has to be announced by the model to be seen reliably.
 */
#include "journal/windows/JournalGrid.h"

#include "journal/JournalHints.h"
#include "platform/db/DbError.h"
#include "shell/HtmlText.h"
#include "ui/ErrorReport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStaticText>
#include <QSvgRenderer>
#include <QTextDocument>

#include <algorithm>

namespace kv {

namespace {

// Size of one picture in logical pixels. Painting and sizeHint both count on it, so the column
// widths follow when it changes.
constexpr int kPictureWidth = 20;
constexpr int kPictureHeight = 13;

QColor qcolor(TColor c)
{
    return QColor(TColorRed(c), TColorGreen(c), TColorBlue(c));
}

}  // namespace

QString JournalPicturePath(JournalPicture p)
{
    return QStringLiteral(":/journal/pictures/%1.svg").arg(int(p));
}

QPixmap JournalPicturePixmap(JournalPicture p, qreal dpr)
{
    // The pixel ratio is part of the key, so screens of different density each get a sharp picture
    // of their own.
    const QString key = QStringLiteral("kv-journal-%1-%2").arg(int(p)).arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    // At a ratio of 2 the pixmap has 40 x 26 real pixels and is drawn as 20 x 13.
    pm = QPixmap(QSize(kPictureWidth, kPictureHeight) * dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(JournalPicturePath(p));
    QPainter painter(&pm);
    svg.render(&painter);
    painter.end();
    // Set after the painting is over: until then the painter works in real pixels and the SVG
    // fills the whole pixmap.
    pm.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

int JournalColumnWidth(int kind, int storedWidth, const QFont& gridFont, const JournalSettings& settings,
                       const QFont* headerFont)
{
    // A width that differs from the standard one is taken as chosen and returned untouched; so is
    // zero or less. Only a standard width grows with the font and the texts.
    if (storedWidth <= 0 || storedWidth != StandardColumnWidth(kind))
        return storedWidth;
    // The standard widths are those of the smallest journal font (8 points).
    const qreal points = gridFont.pointSizeF() > 0 ? gridFont.pointSizeF() : 8.0;
    // A standard width of 100 becomes 125 in a 10 point font; a font below 8 points does not
    // shrink it.
    int width = qRound(storedWidth * qMax<qreal>(1.0, points / 8.0));
    const QString widest = WidestCellText(kind, settings);
    if (!widest.isEmpty()) {
        QFont f = gridFont;
        f.setBold(IsBoldKind(kind));
        // The cell's margins (the delegate's 2 + 2) and a little air.
        width = qMax(width, QFontMetrics(f).horizontalAdvance(widest) + 12);
    }
    if (headerFont) {
        // The caption as the header shows it (a blank before it), with the
        // section's margins and a little air.
        const QString caption = u' ' + GetColumnTitle(kind, settings.titles);
        width = qMax(width, QFontMetrics(*headerFont).horizontalAdvance(caption) + 12);
    }
    return width;
}

// ---- Model ------------------------------------------------------------------

TJournalModel::TJournalModel(OrdersJournal& journal, QObject* parent) : QAbstractTableModel(parent), m_journal(journal)
{
}

int TJournalModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0, as in columnCount.
    return parent.isValid() ? 0 : m_journal.rows.rowCount();
}

int TJournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kJournalKindCount + 1;
}

int TJournalModel::kindAt(int column) const
{
    // ColType is indexed from 1, like the model's columns; the ID column and anything out of range
    // have kind 0.
    return column >= 1 && column <= kJournalKindCount ? m_journal.columns().ColType[std::size_t(column)] : 0;
}

void TJournalModel::rowChanged(int row)
{
    // Covers every column of the row. The grid passes this signal to the delegate's forget(), so
    // one changed row drops all the kept layouts.
    Q_EMIT dataChanged(index(row, 0), index(row, kJournalKindCount));
}

void TJournalModel::ensureRow(int row) const
{
    if (m_journal.rows.isLoaded(row))
        return;
    try {
        // Asks for a block around the row, so that the neighbours about to be drawn or scrolled to
        // are usually there already. The read happens inside data(), often in the middle of
        // painting, which is why a database error is stopped here.
        m_journal.EnsureRows(row - OrdersJournal::kShownRows / 2, row + OrdersJournal::kShownRows / 2);
    } catch (const db::DbError&) {
        // Rows that cannot be read now stay empty; they are asked for again
        // when drawn again.
    }
}

QVariant TJournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_journal.rows.rowCount())
        return {};
    const int row = index.row(), column = index.column();
    const JournalTable& rows = m_journal.rows;
    const JournalSettings& s = m_journal.settings();
    // The ID is answered before ensureRow, so collecting the IDs of many selected rows through the
    // model does not read their contents.
    if (column == 0)
        return role == Qt::DisplayRole ? QVariant(rows.id(row)) : QVariant();
    ensureRow(row);
    const int kind = kindAt(column);
    switch (role) {
    case Qt::DisplayRole: {
        if (!rows.isWritten(column))
            return {};
        const JournalCell c = rows.cell(row, column);
        switch (c.type) {
        // The number is cut to a whole one and shown without the thousands and zero settings,
        // which apply to the Number type alone.
        case JournalCell::Type::Integer: return QString::number(qint64(c.number));
        case JournalCell::Type::Number: return FormatJournalNumber(c.number, s.ThousandSeparate, s.HideZeros);
        case JournalCell::Type::Html: return HtmlToPlainText(c.text);
        case JournalCell::Type::Text: return c.text;
        }
        return {};
    }
    case Qt::ToolTipRole: {
        if (!rows.isWritten(column))
            return {};
        const JournalCell c = rows.cell(row, column);
        // A hint from hints takes the place of the cell's own note; the note appears when there is
        // no hint, an empty one or one that failed to load.
        if (hints) {
            QString h;
            try {
                h = hints->Hint(kind, rows.id(row), c);
            } catch (const db::DbError&) {
                // A hint that cannot be read is no hint; the note stands.
            }
            if (!h.isEmpty()) {
                // Hints name pictures by number: "idx:3" becomes the resource path
                // ":/journal/pictures/3.svg".
                for (int p = 1; p <= 4; ++p)
                    h.replace(QStringLiteral("idx:%1").arg(p), JournalPicturePath(JournalPicture(p)));
                return ToRichText(h);
            }
        }
        // The conversion escapes markup characters, so a note containing "<" is shown as written
        // and long notes can wrap.
        return c.note.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(c.note, Qt::WhiteSpaceNormal));
    }
    case Qt::ForegroundRole: {
        const JournalCell c = rows.isWritten(column) ? rows.cell(row, column) : JournalCell{};
        // The cell's own colour goes before the row's; paint() follows the same order.
        if (c.color)
            return qcolor(*c.color);
        if (const RowColors rc = rows.colors(row); rc.font)
            return qcolor(*rc.font);
        return {};
    }
    case Qt::BackgroundRole: {
        // A colour set for the row goes before the banding, in which rows 0, 2, 4 take FirstColor
        // and the odd ones SecondColor.
        if (const RowColors rc = rows.colors(row); rc.background)
            return qcolor(*rc.background);
        if (s.BandsShow == RowColoring::Rows)
            return qcolor(row % 2 == 0 ? FirstColor : SecondColor);
        return {};
    }
    case Qt::TextAlignmentRole:
        return int((IsRightAlignedKind(kind) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return QStringLiteral("ID");
        // JournalColumnWidth measures the caption with this same leading blank; the two have to
        // change together.
        return QString(u' ' + GetColumnTitle(kindAt(section), m_journal.settings().titles));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// ---- Delegate ---------------------------------------------------------------

namespace {

// Cells kept at most: far more than a screen shows, far less than a long
// list holds.
constexpr int kKeptCells = 6000;

}  // namespace

// One cell's text made ready for drawing, with the inputs it was made from. Either html is set, or
// shown, laidOut and lineHeight are.
struct TJournalDelegate::Drawn {
    QString text;   // the cell's text they were worked out from
    QFont font;     // and the font
    int width = -1; // and the width of the text's room (plain text)
    QString shown;  // plain text: the first line, cut with "…" to the room
    QStaticText laidOut;  // and laid out in the font
    int lineHeight = 0;
    std::unique_ptr<QTextDocument> html;  // HTML: laid out, without a width
};

TJournalDelegate::TJournalDelegate(const OrdersJournal& journal, QObject* parent)
    : QStyledItemDelegate(parent), m_journal(journal)
{
}

TJournalDelegate::~TJournalDelegate() = default;

void TJournalDelegate::forget()
{
    m_drawn.clear();
}

int TJournalDelegate::kept() const
{
    return int(m_drawn.size());
}

// Returns the layout kept for the cell, or makes it. The comparison covers text, font and, for
// plain text, width, but not the cell's number or the number format settings; changes of those
// depend on forget(). The reference holds until the next drawn() or forget(), so it should be used
// at once.
const TJournalDelegate::Drawn& TJournalDelegate::drawn(int row, int column, const JournalCell& c, const QFont& font,
                                                       int width) const
{
    // The row sits above the lowest 8 bits and the column in them: row 3, column 5 gives 3 * 256 +
    // 5 = 773.
    const quint64 key = (quint64(quint32(row)) << 8) | quint64(column & 0xFF);
    std::shared_ptr<Drawn>& d = m_drawn[key];
    const bool html = c.type == JournalCell::Type::Html && !c.text.isEmpty();
    if (d && d->text == c.text && d->font == font && (html || d->width == width))
        return *d;
    if (m_drawn.size() > kKeptCells) {
        m_drawn.clear();
        // Clearing has destroyed the entry d refers to, so the work starts over with a fresh one.
        // The second call finds a single entry and cannot clear again.
        return drawn(row, column, c, font, width);
    }
    // When just the width has changed, the entry stays and the text below is cut anew.
    if (!d || d->text != c.text || d->font != font) {
        d = std::make_shared<Drawn>();
        d->text = c.text;
        d->font = font;
        if (html) {
            d->html = std::make_unique<QTextDocument>();
            d->html->setDefaultFont(font);
            // Without a margin the document's height is that of its text, which paint() uses to
            // centre it.
            d->html->setDocumentMargin(0);
            d->html->setHtml(ToRichText(c.text));
        }
    }
    if (!html) {
        QString text;
        switch (c.type) {
        case JournalCell::Type::Integer: text = QString::number(qint64(c.number)); break;
        case JournalCell::Type::Number: {
            const JournalSettings& s = m_journal.settings();
            text = FormatJournalNumber(c.number, s.ThousandSeparate, s.HideZeros);
            break;
        }
        case JournalCell::Type::Html: break;
        case JournalCell::Type::Text: text = c.text; break;
        }
        // A row is one line high, so a text of several lines shows its first.
        text = text.section(u'\n', 0, 0);
        // Cut only what does not fit (measuring is what a cut costs).
        const QFontMetrics fm(font);
        d->shown = text.isEmpty() || fm.horizontalAdvance(text) <= width ? text
                                                                        : fm.elidedText(text, Qt::ElideRight, width);
        d->width = width;
        d->laidOut = QStaticText(d->shown);
        // Plain format keeps a text that looks like markup from being interpreted.
        d->laidOut.setTextFormat(Qt::PlainText);
        // Prepared with the font paint() draws with; with another one Qt would have to lay the
        // text out again.
        d->laidOut.prepare(QTransform(), font);
        d->lineHeight = fm.height();
    }
    return *d;
}

// Draws in layers: the ground, the pictures, the coloured square, the text and last the grid
// lines. The rectangle r is what remains for the text, and each picture or square placed at the
// left narrows it.
void TJournalDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row(), column = index.column();
    const JournalTable& rows = m_journal.rows;
    const int kind = column >= 1 ? m_journal.columns().ColType[std::size_t(column)] : 0;
    // (Asking the model reads the row when it is not yet.)
    const QVariant background = index.data(Qt::BackgroundRole);
    const JournalCell c = rows.isWritten(column) ? rows.cell(row, column) : JournalCell{};
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // The cell's ground (background, selection) without its text.
    QStyleOptionViewItem ground(option);
    ground.index = index;
    ground.text.clear();
    // With no text and no features the style draws just the background and the selection; the
    // contents follow by hand.
    ground.features = QStyleOptionViewItem::None;
    if (background.isValid())
        ground.backgroundBrush = background.value<QColor>();
    style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, widget);

    QFont font = option.font;
    font.setBold(IsBoldKind(kind));
    QRect r = option.rect.adjusted(2, 0, -2, 0);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int top = r.top() + (r.height() - kPictureHeight) / 2;
    if (c.centredPicture && c.pictures.size() == 1) {
        painter->drawPixmap(r.left() + (r.width() - kPictureWidth) / 2, top, JournalPicturePixmap(c.pictures.front(), dpr));
    } else {
        for (JournalPicture p : c.pictures) {
            painter->drawPixmap(r.left(), top, JournalPicturePixmap(p, dpr));
            r.setLeft(r.left() + kPictureWidth);
        }
    }
    if (c.shape) {
        // A row 20 pixels high gets a square of 12, one of 14 pixels a square of 10.
        const int side = qMin(12, r.height() - 4);
        const QColor fill = QColor(TColorRed(*c.shape), TColorGreen(*c.shape), TColorBlue(*c.shape));
        QRect sq(0, 0, side, side);
        if (c.text.isEmpty())
            sq.moveCenter(r.center());
        else
            sq.moveTopLeft(QPoint(r.left() + 2, r.top() + (r.height() - side) / 2));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(fill.darker(110));
        painter->setBrush(fill);
        painter->drawRoundedRect(sq, 3, 3);
        painter->restore();
        if (!c.text.isEmpty())
            r.setLeft(sq.right() + 5);
    }

    const bool selected = option.state & QStyle::State_Selected;
    // On a selected row the highlight's text colour replaces the cell and row colours, so the text
    // stays readable on the selection.
    QColor pen = selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text);
    if (!selected) {
        if (c.color)
            pen = qcolor(*c.color);
        else if (const RowColors rc = rows.colors(row); rc.font)
            pen = qcolor(*rc.font);
    }
    const Drawn& d = drawn(row, column, c, font, r.width());
    if (d.html) {
        painter->save();
        // HTML is laid out without a width and is not shortened, so the clip keeps it from running
        // into the next cell.
        painter->setClipRect(r);
        painter->translate(r.left(), r.top() + (r.height() - d.html->size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // This is the default text colour; colours given in the HTML itself still win.
        ctx.palette.setColor(QPalette::Text, pen);
        d.html->documentLayout()->draw(painter, ctx);
        painter->restore();
    } else if (!d.shown.isEmpty()) {
        // Laid out once: drawn where a centred line of the alignment goes.
        painter->save();
        painter->setFont(font);
        painter->setPen(pen);
        // QRect::right() lies one pixel inside the edge, hence the + 1 for right-aligned texts.
        const qreal x = IsRightAlignedKind(kind) ? r.right() + 1 - d.laidOut.size().width() : r.left();
        painter->drawStaticText(QPointF(x, r.top() + (r.height() - d.lineHeight) / 2), d.laidOut);
        painter->restore();
    }

    // Grid lines.
    const JournalSettings& s = m_journal.settings();
    if (s.HorizontalLines || s.VerticalLines) {
        painter->save();
        painter->setPen(QColor(0xE2, 0xE2, 0xE2));
        if (s.HorizontalLines)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (s.VerticalLines)
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
}

QSize TJournalDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // Fills opt.text by asking the model, which also loads the row, so it has to precede the
    // direct read of the cell below.
    initStyleOption(&opt, index);
    const int column = index.column();
    const int kind = column >= 1 ? m_journal.columns().ColType[std::size_t(column)] : 0;
    opt.font.setBold(IsBoldKind(kind));
    const JournalCell c = m_journal.rows.isWritten(column) ? m_journal.rows.cell(index.row(), column) : JournalCell{};
    const QFontMetrics fm(opt.font);
    // Measures the first line, as that is all paint() shows, in the kind's bold or normal font.
    int w = fm.horizontalAdvance(opt.text.section(u'\n', 0, 0)) + 8;
    w += int(c.pictures.size()) * kPictureWidth;
    if (c.shape)
        w += 18;
    return QSize(w, fm.height() + 4);
}

// ---- Grid -------------------------------------------------------------------

TJournalGrid::TJournalGrid(OrdersJournal& journal, QWidget* parent)
    : QTableView(parent), m_model(new TJournalModel(journal, this))
{
    setObjectName(QStringLiteral("Grid"));
    setModel(m_model);
    auto* delegate = new TJournalDelegate(journal, this);
    setItemDelegate(delegate);
    // What the delegate keeps of the cells goes with any change of the rows.
    connect(m_model, &QAbstractItemModel::modelReset, delegate, &TJournalDelegate::forget);
    connect(m_model, &QAbstractItemModel::layoutChanged, delegate, &TJournalDelegate::forget);
    connect(m_model, &QAbstractItemModel::dataChanged, delegate, &TJournalDelegate::forget);
    connect(m_model, &QAbstractItemModel::rowsInserted, delegate, &TJournalDelegate::forget);
    connect(m_model, &QAbstractItemModel::rowsRemoved, delegate, &TJournalDelegate::forget);
    connect(m_model, &QAbstractItemModel::rowsMoved, delegate, &TJournalDelegate::forget);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate draws the lines itself, so that horizontal and vertical ones can be switched
    // separately.
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Row heights are fixed, so the view need not measure the contents of each row to set them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fitting a column to its contents looks at a limited number of rows; measuring a row can make
    // the model read it.
    horizontalHeader()->setResizeContentsPrecision(200);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Hidden but still in the model: SelectedIDs and CurrentID take the order's ID from here.
    setColumnHidden(0, true);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, ui::Guard([this](const QPoint& pos) {
        const int column = horizontalHeader()->logicalIndexAt(pos);
        if (column > 0 && RightClickHeader)
            RightClickHeader(column, horizontalHeader()->mapToGlobal(pos));
    }));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int column) {
        if (column > 0 && ClickHeader)
            ClickHeader(column);
    }));
}

QList<int> TJournalGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows(0))
        if (!isRowHidden(i.row()))
            rows << i.row();
    // The selection model lists rows in the order of selecting, while callers expect them from top
    // to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> TJournalGrid::ShownRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (!isRowHidden(r))
            rows << r;
    return rows;
}

bool TJournalGrid::Thinned() const
{
    // Stops at the first hidden row, so the whole list is walked when nothing is hidden.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (isRowHidden(r))
            return true;
    return false;
}

QList<qint64> TJournalGrid::SelectedIDs() const
{
    QList<qint64> ids;
    for (int row : SelectedRows()) {
        const qint64 id = m_model->index(row, 0).data().toLongLong();
        if (id != 0)
            ids << id;
    }
    return ids;
}

int TJournalGrid::CurrentRow() const
{
    // The current row may be hidden; CurrentID filters that out, this method does not.
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

qint64 TJournalGrid::CurrentID() const
{
    const int row = CurrentRow();
    // A hidden row counts for no command, as in SelectedRows().
    return row < 0 || isRowHidden(row) ? 0 : m_model->index(row, 0).data().toLongLong();
}

int TJournalGrid::RowCount() const
{
    return m_model->rowCount();
}

void TJournalGrid::SelectRow(int row, bool add)
{
    if (row < 0 || row >= RowCount())
        return;
    // Column 1 is used because column 0 is hidden; the Rows flag widens the selection to the whole
    // row.
    const QModelIndex i = m_model->index(row, 1);
    selectionModel()->setCurrentIndex(i, add ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                                             : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TJournalGrid::LayOutRows()
{
    // Carries out a layout Qt has put off, then brings the scroll bars in line with it, for
    // callers that need the positions right away.
    executeDelayedItemsLayout();
    updateGeometries();
}

void TJournalGrid::ClearSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

void TJournalGrid::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        // A right click selects its row only while fewer than two rows are
        // selected, so that it keeps a selection of several.
        if (SelectedRows().size() < 2)
            QTableView::mousePressEvent(e);
        if (i.isValid() && RightClickCell)
            RightClickCell(i.row(), i.column(), e->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(e);
}

void TJournalGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid() && e->button() == Qt::LeftButton && DblClickCell) {
        // With a callback set the base class is bypassed, so the view's own doubleClicked signal
        // is not sent for this click.
        DblClickCell(i.row(), i.column());
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

}  // namespace kv
