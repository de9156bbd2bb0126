/*
 * Runs a drop-down search over a list loaded afresh at each opening. Focus entering the box opens
 * the panel; typing hides rows rather than removing them, so row numbers stay valid for the hidden
 * texts kept beside the list. Keys reach the event filter from the box or the grid and move the
 * selection over the rows still shown. The search ends through Close, after which either picked or
 * cancelled may be sent.
 */
#include "ui/DropSearch.h"

#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::ui {

const QString TDropSearch::kPlaceholder = QStringLiteral(" Найти");

namespace {

const QString kIdle = QStringLiteral("QLineEdit { background: rgb(253, 253, 253); }");
const QString kActive = QStringLiteral("QLineEdit { background: white; }");

}  // namespace

// The box must already stand in its final window: the panel becomes a child of the window found
// here and does not follow the box to another one. The search itself is a child of the box and
// goes with it.
TDropSearch::TDropSearch(QLineEdit* box, QWidget* anchor, Loader loader)
    : QObject(box), Box(box), m_anchor(anchor), m_loader(std::move(loader))
{
    QWidget* host = box->window();
    Box->setPlaceholderText(kPlaceholder);
    Box->setStyleSheet(kIdle);
    NextSearch = new TLinkLabel(QStringLiteral("далее"), box->parentWidget());
    NextSearch->setObjectName(box->objectName() + QStringLiteral("Next"));
    KeepRoomWhenHidden(NextSearch);
    NextSearch->hide();

    Panel = new QWidget(host);
    Panel->setObjectName(box->objectName() + QStringLiteral("Panel"));
    auto* panel = new QVBoxLayout(Panel);
    panel->setContentsMargins(0, 0, 0, 0);
    Grid = new QListWidget(Panel);
    Grid->setObjectName(box->objectName() + QStringLiteral("Grid"));
    NoSearchBtn = new TLinkLabel(QStringLiteral("Отменить поиск"), Panel);
    NoSearchBtn->setObjectName(box->objectName() + QStringLiteral("Cancel"));
    panel->addWidget(Grid);
    panel->addWidget(NoSearchBtn, 0, Qt::AlignRight);
    Panel->setAutoFillBackground(true);
    Panel->hide();

    Box->installEventFilter(this);
    Grid->installEventFilter(this);
    // textEdited reports the user's typing only, so the clear() calls in open and Close do not run
    // the filter.
    connect(Box, &QLineEdit::textEdited, this, Guard(this, &TDropSearch::Change));
    connect(NextSearch, &TLinkLabel::clicked, this, Guard(this, &TDropSearch::FindNext));
    connect(Grid, &QListWidget::itemDoubleClicked, this, Guard([this] { Pick(); }));
    connect(NoSearchBtn, &TLinkLabel::clicked, this, Guard([this] {
        Close();
        Q_EMIT cancelled();
    }));
}

bool TDropSearch::isOpen() const
{
    return Panel->isVisible();
}

void TDropSearch::open()
{
    Box->clear();
    Box->setStyleSheet(kActive);
    NextSearch->show();
    Grid->clear();
    m_hidden.clear();
    if (m_loader)
        for (const Row& r : m_loader()) {
            Grid->addItem(r.name);
            // Entry r belongs to grid row r, so the two lists are cleared and filled together and
            // the grid must not be sorted.
            m_hidden << r.hidden;
        }
    if (Grid->count() > 0)
        Grid->setCurrentRow(0);
    place();
    Panel->show();
    Panel->raise();
}

void TDropSearch::place()
{
    QWidget* host = Panel->parentWidget();
    const QPoint left = m_anchor->mapTo(host, QPoint(0, m_anchor->height()));
    const QPoint right = NextSearch->mapTo(host, QPoint(NextSearch->width(), 0));
    const int below = host->height() - left.y() - 4;
    const int wanted = Grid->fontMetrics().height() * 10 + NoSearchBtn->sizeHint().height();
    // About ten rows and the cancel link, cut to the room below the anchor but never under 60:
    // with 180 wanted, 196 below gives 180, 96 gives 96 and 26 gives 60. This is worked out once
    // per opening.
    Panel->setGeometry(left.x(), left.y() + 2, std::max(right.x() - left.x(), 120), std::max(std::min(wanted, below), 60));
}

// Blanks around the text are dropped, and an empty text shows all rows. When nothing matches, the
// current row stays where it was, now hidden, which is why Pick checks for that.
void TDropSearch::Change(const QString& text)
{
    const QString t = text.trimmed().toLower();
    int first = -1;
    for (int r = 0; r < Grid->count(); ++r) {
        QListWidgetItem* item = Grid->item(r);
        const bool shown = t.isEmpty() || item->text().toLower().contains(t) || m_hidden.value(r).toLower().contains(t);
        item->setHidden(!shown);
        if (shown && first < 0)
            first = r;
    }
    if (first >= 0)
        Grid->setCurrentRow(first);
}

void TDropSearch::FindNext()
{
    // With no current row, currentRow() is -1 and the search starts at row 0. It does not wrap
    // round: past the last shown row the selection stays.
    for (int r = Grid->currentRow() + 1; r < Grid->count(); ++r)
        if (!Grid->item(r)->isHidden()) {
            Grid->setCurrentRow(r);
            Grid->scrollToItem(Grid->item(r), QAbstractItemView::PositionAtCenter);
            return;
        }
}

void TDropSearch::FindPrevious()
{
    for (int r = Grid->currentRow() - 1; r >= 0; --r)
        if (!Grid->item(r)->isHidden()) {
            Grid->setCurrentRow(r);
            Grid->scrollToItem(Grid->item(r), QAbstractItemView::PositionAtCenter);
            return;
        }
}

void TDropSearch::Pick()
{
    QListWidgetItem* item = Grid->currentItem();
    // The name is copied before closing, and a null one means there is nothing to pick: the search
    // then closes without a signal. Closing comes first, so receivers of picked find the panel
    // already hidden.
    const QString name = item && !item->isHidden() ? item->text() : QString();
    Close();
    if (!name.isNull())
        Q_EMIT picked(name);
}

void TDropSearch::Close()
{
    Box->clear();
    Box->setStyleSheet(kIdle);
    NextSearch->hide();
    Panel->hide();
}

bool TDropSearch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != Box && watched != Grid)
        return false;
    // Only a closed panel is opened, so focus returning from the grid keeps the typed text and the
    // filtered rows. After a pick the box has to gain focus anew to open again.
    if (watched == Box && e->type() == QEvent::FocusIn && Panel->isHidden()) {
        open();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
        Box->clear();
        // clear() sends no textEdited, so the filter is run by hand to bring all rows back.
        Change({});
        return true;
    }
    switch (k->key()) {
    case Qt::Key_F3:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        FindNext();
        return true;
    case Qt::Key_Up:
        FindPrevious();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed here, so it does not go on to press a dialog's default button.
        Pick();
        return true;
    default:
        return false;
    }
}

}  // namespace kv::ui
