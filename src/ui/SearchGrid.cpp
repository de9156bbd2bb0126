#include "ui/SearchGrid.h"

#include "ui/RibbonIcons.h"
#include "ui/TextLimits.h"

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

// The icons of a row drawn side by side, 16 pixels each.
QIcon rowIcons(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    QPixmap pm(int(names.size()) * 18, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int i = 0; i < names.size(); ++i)
        p.drawPixmap(i * 18, 0, IconPixmap(names[i], IconColor(names[i]), 16));
    return QIcon(pm);
}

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
    SearchEdit->setMaxLength(255);
    RefuseIllFormedText(SearchEdit);
    searchRow->addWidget(SearchEdit, 1);
    NextSearch = new QToolButton(m_searchRow);
    NextSearch->setObjectName(QStringLiteral("NextSearch"));
    NextSearch->setText(QStringLiteral("далее"));
    NextSearch->setToolTip(QStringLiteral("далее"));
    NextSearch->setArrowType(Qt::DownArrow);
    NextSearch->setFocusPolicy(Qt::NoFocus);
    NextSearch->hide();
    searchRow->addWidget(NextSearch);
    col->addWidget(m_searchRow);

    GridLabel = new QLabel(this);
    col->addWidget(GridLabel);

    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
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
    connect(NextSearch, &QToolButton::clicked, this, &TSearchGrid::FindNext);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        selectRow(row);
        if (const int id = currentId())
            Q_EMIT rowActivated(id);
    });
    SearchEdit->installEventFilter(this);
    Grid->installEventFilter(this);
    updateCaption();
}

void TSearchGrid::setCaption(const QString& caption, bool withCount)
{
    m_caption = caption;
    m_withCount = withCount;
    updateCaption();
}

void TSearchGrid::updateCaption()
{
    GridLabel->setText(m_withCount ? QStringLiteral("%1 (%2):").arg(m_caption).arg(Grid->rowCount())
                                   : m_caption + u':');
    GridLabel->setVisible(!m_caption.isEmpty());
}

void TSearchGrid::setSearchVisible(bool visible)
{
    m_searchRow->setVisible(visible);
}

void TSearchGrid::setExtraColumns(const QStringList& headers)
{
    m_extraHeaders = headers;
    Grid->setColumnCount(2 + int(headers.size()));
    QStringList labels{QString(), QString()};
    labels += headers;
    Grid->setHorizontalHeaderLabels(labels);
    Grid->horizontalHeader()->setVisible(!headers.isEmpty());
    for (int c = 2; c < Grid->columnCount(); ++c)
        Grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

void TSearchGrid::setRows(const QList<catalogue::Row>& rows)
{
    const int keep = currentId();
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const catalogue::Row& row = rows[r];
        Grid->setItem(r, 0, new QTableWidgetItem(QString::number(row.id)));
        auto* text = new QTableWidgetItem(row.text);
        if (row.bold) {
            QFont f = text->font();
            f.setBold(true);
            text->setFont(f);
        }
        if (!row.icons.isEmpty()) {
            text->setData(Qt::DecorationRole, rowIcons(row.icons));
            text->setData(Qt::UserRole, row.icons);
        }
        Grid->setItem(r, 1, text);
        for (int c = 0; c < m_extraHeaders.size() && c < row.extra.size(); ++c) {
            auto* item = new QTableWidgetItem(row.extra[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, 2 + c, item);
        }
    }
    if (!(keep && selectId(keep)) && Grid->rowCount() > 0)
        selectRow(0);
    updateCaption();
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
    Grid->setCurrentCell(row, 1);
    Grid->selectRow(row);
    Grid->scrollToItem(Grid->item(row, 1), QAbstractItemView::PositionAtCenter);
}

QStringList TSearchGrid::texts() const
{
    QStringList l;
    for (int r = 0; r < Grid->rowCount(); ++r)
        l << (Grid->item(r, 1) ? Grid->item(r, 1)->text() : QString());
    return l;
}

void TSearchGrid::searchChanged(const QString& text)
{
    const int r = catalogue::FindRow(texts(), text, 0);
    if (r >= 0)
        selectRow(r);
}

void TSearchGrid::FindNext()
{
    const int r = catalogue::FindRow(texts(), SearchEdit->text(), Grid->currentRow() + 1);
    if (r >= 0)
        selectRow(r);
}

bool TSearchGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SearchEdit) {
        if (event->type() == QEvent::FocusIn) {
            NextSearch->show();
        } else if (event->type() == QEvent::FocusOut) {
            NextSearch->hide();
            SearchEdit->clear();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (isCtrlBackspace(k)) {
                SearchEdit->clear();
                return true;
            }
            if (k->key() == Qt::Key_F3 || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown) {
                FindNext();
                return true;
            }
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
        if (isCtrlBackspace(k)) {
            SearchEdit->clear();
            return true;
        }
        if (k->key() == Qt::Key_Backspace) {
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
        if (typed.size() == 1 && typed[0].isLetterOrNumber() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            SearchEdit->setText(SearchEdit->text() + typed);
            return true;
        }
    }
    return false;
}

}  // namespace kv::ui
