/*
 * Runs a searchable list of tick boxes whose meaning is left to derived classes: they call Fill,
 * may narrow the rows through Passes and turn the ticks into text in Result. The search box has
 * two states, kept in its "hint" property, and ApplyFilter treats the hint as an empty search.
 * Typing, the timer and Fill all end in ApplyFilter, which only hides rows and never changes a
 * tick. While code sets ticks itself, m_filling is true, so that m_lastTicked follows the user's
 * own clicks alone.
 */
#include "admin/windows/CheckListForm.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kCheckListHint = QStringLiteral(" Найти");
// Item data in use: the key under Qt::UserRole, this flag one above it and the department two
// above it. Further data of a row must stay clear of these three.
constexpr int kFixedRole = Qt::UserRole + 1;

}  // namespace

TCheckListForm::TCheckListForm(AppContext& ctx, const QString& caption, const QString& label) : TChildForm(ctx)
{
    setWindowTitle(caption);
    auto* col = new QVBoxLayout(this);
    m_top = new QVBoxLayout;
    Label = new QLabel(QStringLiteral("<b>") + label.toHtmlEscaped() + QStringLiteral("</b>"), this);
    col->addWidget(Label);
    col->addLayout(m_top);
    auto* searchRow = new QHBoxLayout;
    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    ui::LimitToFormat(Search, 60);
    Search->installEventFilter(this);
    searchRow->addWidget(Search, 1);
    SelectAll = new QCheckBox(QStringLiteral("Отметить всех"), this);
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    searchRow->addWidget(SelectAll);
    col->addLayout(searchRow);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setUniformItemSizes(true);
    col->addWidget(List, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Готово"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    SearchTimer = new QTimer(this);
    SearchTimer->setSingleShot(true);
    SearchTimer->setInterval(500);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Search, &QLineEdit::textChanged, this, [this] {
        if (Search->property("hint").toBool())
            return;
        ApplyFilter();
    });
    // Without m_filling each setCheckState would pass through itemChanged below, and the last row
    // changed here would count as the one the user ticked last.
    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        m_filling = true;
        for (int i = 0; i < List->count(); ++i) {
            QListWidgetItem* item = List->item(i);
            if (!item->data(kFixedRole).toBool())
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        m_filling = false;
    });
    // itemChanged also comes when a tick is taken away, so that row is remembered too.
    connect(List, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            m_lastTicked = item;
    });
    // The order matters: ApplyFilter reads the hint state, so the hint must be back before it
    // shows the rows again, and only a row that is shown can be scrolled to.
    connect(SearchTimer, &QTimer::timeout, this, ui::Guard([this] {
        setHint(true);
        ApplyFilter();
        if (m_lastTicked)
            List->scrollToItem(m_lastTicked, QAbstractItemView::PositionAtCenter);
    }));
    setHint(true);
    ui::SetDesignedSize(this, {360, 420});
}

// Signals are blocked while the text is swapped, so no filter runs from here; a caller that leaves
// a real search text has to call ApplyFilter itself. Entering the box needs no such call, because
// the hint and the empty text both show every row that Passes lets through.
void TCheckListForm::setHint(bool on)
{
    Search->setProperty("hint", on);
    Search->blockSignals(true);
    Search->setText(on ? kCheckListHint : QString());
    Search->blockSignals(false);
    Search->setStyleSheet(on ? QStringLiteral("QLineEdit { background: rgb(248, 248, 248); color: gray; }") : QString());
}

void TCheckListForm::Fill(const QList<Candidate>& candidates, const QList<qlonglong>& ticked, int fixedId)
{
    m_filling = true;
    List->clear();
    for (const Candidate& c : candidates) {
        // Made with List as parent, the item is in the list at once, so the settings below already
        // raise itemChanged; m_filling keeps them out of m_lastTicked.
        auto* item = new QListWidgetItem(c.Name, List);
        item->setData(Qt::UserRole, c.ID);
        item->setData(Qt::UserRole + 2, c.DepartmentID);
        const bool fixed = fixedId != 0 && c.ID == fixedId;
        item->setData(kFixedRole, fixed);
        if (fixed) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            // Without this flag the user cannot click the tick away, while setCheckState from code
            // still works and keeps the box visible.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
        // The fixed row is ticked even when its key is missing from ticked.
        item->setCheckState(fixed || ticked.contains(c.ID) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    ApplyFilter();
}

bool TCheckListForm::Passes(const QListWidgetItem*) const
{
    return true;
}

// Blanks alone count as no search, but otherwise the text is compared untrimmed: "ИВ" finds
// "Иванов", while " ив" needs a blank before the letters.
void TCheckListForm::ApplyFilter()
{
    const QString text = Search->property("hint").toBool() ? QString() : Search->text();
    const bool all = text.trimmed().isEmpty();
    const QString wanted = text.toLower();
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem* item = List->item(i);
        const bool shown = Passes(item) && (all || item->text().toLower().contains(wanted));
        item->setHidden(!shown);
    }
}

QList<TickedRow> TCheckListForm::Rows() const
{
    QList<TickedRow> rows;
    for (int i = 0; i < List->count(); ++i) {
        const QListWidgetItem* item = List->item(i);
        rows.append({item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked});
    }
    return rows;
}

void TCheckListForm::OKBtnClick()
{
    const QString list = Result();
    if (OnDone)
        OnDone(list);
    CloseWindow();
}

bool TCheckListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Search) {
        if (event->type() == QEvent::FocusIn && Search->property("hint").toBool()) {
            SearchTimer->stop();
            setHint(false);
        } else if (event->type() == QEvent::FocusOut) {
            SearchTimer->start();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if ((k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier))
                || k->text() == QStringLiteral("\x7f")) {
                // clear() emits textChanged, so the filter follows by itself; returning true keeps
                // the key from the line edit, which would otherwise handle it as well.
                Search->clear();
                return true;
            }
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TCheckListForm::keyPressEvent(QKeyEvent* e)
{
    // Escape leaves as "Отмена" does: OnDone is not called and the ticks are dropped.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("uchetnye_zapisi.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
