/*
 * Shows the rights of one profile as check boxes in two tables and gives them back for saving or
 * export. The tables are filled once from the fixed list of keys. Open then reads the stored
 * grants, and LoadGrants puts them into the boxes. From then on the boxes hold the current state:
 * saving and export both collect it through Grants, hidden rows included. Column 0 of each table
 * is hidden and holds the key, and an empty key marks a section heading. Searching and jumping to
 * a section work on the page in front.
 */
#include "admin/windows/StatusEditUnit.h"

#include "admin/RightCaptions.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/RightsKeys.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Stands in the search box as real text, not as a placeholder. The textChanged handler and the
// event filter recognise the idle box by comparing with this constant, so set the idle text from
// here and nowhere else.
const QString kEditorHint = QStringLiteral(" Найти");
constexpr int kSectionRole = Qt::UserRole + 1;

// Column 0 carries the key and is hidden, column 1 takes the spare width, and the box columns
// shrink to their contents. The number of headings decides how many boxes addKey makes: three
// headings give one box, four give two.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& heads)
{
    auto* g = new QTableWidget(0, int(heads.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(heads);
    g->setColumnHidden(0, true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c < heads.size(); ++c) {
        g->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    return g;
}

// The empty text in column 0 is what makes isKeyRow treat the row as a heading. The caption spans
// the visible columns: two cells in the table of three columns, three in the table of four.
void addSection(QTableWidget* g, const QString& caption)
{
    const int row = g->rowCount();
    g->insertRow(row);
    auto* key = new QTableWidgetItem(QString());
    key->setFlags(Qt::ItemIsEnabled);
    g->setItem(row, 0, key);
    auto* item = new QTableWidgetItem(caption);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(QColor(0xF4, 0xF4, 0xF4));
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(kSectionRole, true);
    g->setItem(row, 1, item);
    g->setSpan(row, 1, 1, g->columnCount() - 1);
}

// Appends one right with its boxes unticked. The boxes can be ticked although the table has no
// edit triggers, because a user-checkable item needs no editor.
void addKey(QTableWidget* g, const QString& key, const QString& caption, const QString& hint)
{
    const int row = g->rowCount();
    g->insertRow(row);
    auto* k = new QTableWidgetItem(key);
    k->setFlags(Qt::ItemIsEnabled);
    g->setItem(row, 0, k);
    auto* c = new QTableWidgetItem(caption);
    c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    c->setToolTip(hint);
    g->setItem(row, 1, c);
    for (int col = 2; col < g->columnCount(); ++col) {
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        g->setItem(row, col, box);
    }
}

// The single test that tells rights from headings. A right with an empty key would be taken for a
// heading and left out of loading, collecting and searching.
bool isKeyRow(const QTableWidget* g, int row)
{
    return g->item(row, 0) && !g->item(row, 0)->text().isEmpty();
}

}  // namespace

TStatusEditForm::TStatusEditForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Редактирование статуса"));
    // Must be set before build() runs, since build() decides by it which rows to hide.
    Offered.ati = ctx.env().Ati;
    Offered.checkWorkers = ctx.options().system.EnableCheckWorkers;
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    TextSearch = new QLineEdit(this);
    TextSearch->setObjectName(QStringLiteral("TextSearch"));
    ui::LimitToFormat(TextSearch, 60);
    TextSearch->installEventFilter(this);
    top->addWidget(TextSearch, 1);
    SectionMenuBtn = new ui::TLinkLabel(QStringLiteral("Перейти"), this);
    SectionMenuBtn->setObjectName(QStringLiteral("SectionMenuBtn"));
    top->addWidget(SectionMenuBtn);
    NoSearchBtn = new ui::TLinkLabel(QStringLiteral("Отменить поиск"), this);
    NoSearchBtn->setObjectName(QStringLiteral("NoSearchBtn"));
    NoSearchBtn->setToolTip(QStringLiteral("Ctrl+Backspace"));
    NoSearchBtn->hide();
    top->addWidget(NoSearchBtn);
    col->addLayout(top);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    Gridlok = makeGrid(Pager, "Gridlok", {QStringLiteral("Ключ"), QStringLiteral("Объект"), QStringLiteral("Доступ")});
    Grid = makeGrid(Pager, "Grid",
                    {QStringLiteral("Ключ"), QStringLiteral("Поле"), QStringLiteral("Просмотр"), QStringLiteral("Изменение")});
    Pager->addTab(Gridlok, QStringLiteral("Полномочия"));
    Pager->addTab(Grid, QStringLiteral("Поля данных"));
    col->addWidget(Pager, 1);
    auto* buttons = new QHBoxLayout;
    ExportBtn = new QPushButton(QStringLiteral("Экспорт в Excel"), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    buttons->addWidget(ExportBtn);
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    SectionMenu = new QMenu(this);
    SearchTimer = new QTimer(this);
    SearchTimer->setSingleShot(true);
    SearchTimer->setInterval(10);

    // Has to run before the itemChanged handlers are connected. Inserting a cell emits
    // itemChanged, and the handler for column 2 reads the cell in column 3, which does not exist
    // yet while addKey is filling the row.
    build();
    TextSearch->setText(kEditorHint);
    TextSearch->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(248, 248, 248); color: gray; }"));

    // The window closes only when OKBtnClick has returned true. After a refusal "stored" is still
    // false, so the window stays open with the boxes as the user left them.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        bool stored = false;
        ui::RunGuarded([this, &stored] { stored = OKBtnClick(); });
        if (stored)
            CloseWindow();
    });
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(ExportBtn, &QPushButton::clicked, this, ui::Guard([this] { ExportBtnClick(); }));
    connect(TextSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != kEditorHint)
            Search(t);
    });
    connect(NoSearchBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { NoSearchBtnClick(); }));
    // The menu is built anew on each click because the two pages have different sections. The
    // caption is captured by value, as the list it comes from lives only as long as the loop.
    connect(SectionMenuBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        SectionMenu->clear();
        for (const QString& c : SectionCaptions())
            SectionMenu->addAction(c, this, ui::Guard([this, c] { GoToSection(c); }));
        SectionMenu->popup(QCursor::pos());
    }));
    // Ends a search, started by NoSearchBtnClick. Signals are blocked so that restoring the hint
    // sends no textChanged; the empty search then shows the rows again. Focus leaves the box at
    // the end because the event filter removes the hint only on the next FocusIn.
    connect(SearchTimer, &QTimer::timeout, this, ui::Guard([this] {
        TextSearch->blockSignals(true);
        TextSearch->setText(kEditorHint);
        TextSearch->blockSignals(false);
        TextSearch->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(248, 248, 248); color: gray; }"));
        Search(QString());
        if (QTableWidget* g = activeGrid(); g && m_lastRow > 0)
            g->scrollToItem(g->item(m_lastRow, 1), QAbstractItemView::PositionAtCenter);
        OKBtn->setFocus();
    }));
    // The coupling of a field group's two boxes; the row changed last.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // setCheckState below emits itemChanged again, and m_coupling makes that nested call
        // return at once. Example: with both boxes clear, ticking column 3 also ticks column 2;
        // clearing column 2 afterwards clears column 3. Clearing column 3 alone leaves column 2
        // ticked.
        if (m_coupling || item->column() < 2)
            return;
        m_lastRow = item->row();
        m_coupling = true;
        if (item->column() == 3 && item->checkState() == Qt::Checked)
            Grid->item(item->row(), 2)->setCheckState(Qt::Checked);
        if (item->column() == 2 && item->checkState() == Qt::Unchecked)
            Grid->item(item->row(), 3)->setCheckState(Qt::Unchecked);
        m_coupling = false;
    });
    // This table has one box a row, so nothing is coupled. The handler does not look at m_coupling
    // and therefore also runs while LoadGrants sets the boxes.
    connect(Gridlok, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 2)
            m_lastRow = item->row();
    });
    ui::SetDesignedSize(this, {560, 560});
}

// Goes through the keys once and deals them out to the two tables. Each table remembers its own
// current section, so a key for one table does not break a section in the other. A heading is
// added whenever the section changes within a table, so keys of one section must follow each other
// there or the heading appears twice.
void TStatusEditForm::build()
{
    QString section;
    QString fieldSection;
    for (const RightKey& k : rightKeys()) {
        const QString key = QString::fromLatin1(k.key);
        const RightCaption* c = findRightCaption(key);
        const QString sec = QString::fromUtf8(k.section);
        const bool field = isFieldRight(key);
        QTableWidget* g = field ? Grid : Gridlok;
        QString& current = field ? fieldSection : section;
        if (sec != current) {
            current = sec;
            addSection(g, sec);
        }
        addKey(g, key, c ? QString::fromUtf8(c->caption) : key, c ? QString::fromUtf8(c->hint) : QString());
        // A row this installation does not offer: kept, but never shown.
        if (!Offered.offered(key)) {
            // The caption is blanked as well as the row hidden: Search skips rows without a
            // caption, so ending a search cannot bring this one back. The key and boxes stay,
            // which keeps the row in LoadGrants and Grants.
            const int row = g->rowCount() - 1;
            g->item(row, 1)->setText(QString());
            g->setRowHidden(row, true);
        }
    }
}

// Returns null without opening a window when the list has no profile with this ID or its name is
// empty. The grants are read before the window is made. The prepare step captures locals by
// reference, so it has to run before this method returns.
TStatusEditForm* TStatusEditForm::Open(TChildWindowHost& host, int id)
{
    RightsProfileStore store(host.app());
    QString name;
    for (const catalogue::Row& r : store.List())
        if (r.id == id)
            name = r.text;
    if (name.isEmpty())
        return nullptr;
    const ProfileGrants grants = store.Load(id);
    return OpenChildWindow<TStatusEditForm>(
        host, {.name = QStringLiteral("StatusEditForm"), .buttonCaption = QStringLiteral("Редактирование статуса: ") + name},
        {.prepare =
             [&](TStatusEditForm& w) {
                 w.ProfileID = id;
                 w.ProfileName = name;
                 w.LoadGrants(grants);
             },
         .load =
             [](TStatusEditForm& w) {
                 w.Gridlok->setFocus();
                 // Row 0 holds the heading of the first section, which cannot be selected, so the
                 // first right is in row 1.
                 w.Gridlok->selectRow(1);
                 w.Grid->selectRow(1);
             }});
}

int TStatusEditForm::RowOf(const QString& key) const
{
    const QTableWidget* g = isFieldRight(key) ? Grid : Gridlok;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->text() == key)
            return r;
    return -1;
}

// Coupling is off while the boxes are set, so a stored pair appears as it is. With coupling on, a
// pair with only "Изменение" granted would get "Просмотр" ticked as well. A key missing from the
// map gets a default Grant.
void TStatusEditForm::LoadGrants(const ProfileGrants& grants)
{
    m_stored = grants.stored;
    m_loaded = grants;
    m_coupling = true;
    for (QTableWidget* g : {Gridlok, Grid}) {
        for (int r = 0; r < g->rowCount(); ++r) {
            if (!isKeyRow(g, r))
                continue;
            const Grant v = grants.byKey.value(g->item(r, 0)->text());
            if (g == Gridlok) {
                g->item(r, 2)->setCheckState(v.change ? Qt::Checked : Qt::Unchecked);
            } else {
                g->item(r, 2)->setCheckState(v.view ? Qt::Checked : Qt::Unchecked);
                g->item(r, 3)->setCheckState(v.change ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    m_coupling = false;
    // Reset last, because the handler of Gridlok has moved m_lastRow during the loop. Zero means
    // that no row was changed since loading, and the end of a search then does not scroll.
    m_lastRow = 0;
}

// The reverse of LoadGrants, over the same rows. Gridlok fills only the "change" flag, since its
// rows have one box, and m_stored is passed on as it was loaded.
ProfileGrants TStatusEditForm::Grants() const
{
    ProfileGrants grants;
    grants.stored = m_stored;
    for (const QTableWidget* g : {Gridlok, Grid}) {
        for (int r = 0; r < g->rowCount(); ++r) {
            if (!isKeyRow(g, r))
                continue;
            Grant v;
            if (g == Gridlok) {
                v.change = g->item(r, 2)->checkState() == Qt::Checked;
            } else {
                v.view = g->item(r, 2)->checkState() == Qt::Checked;
                v.change = g->item(r, 3)->checkState() == Qt::Checked;
            }
            grants.byKey.insert(g->item(r, 0)->text(), v);
        }
    }
    return grants;
}

bool TStatusEditForm::OKBtnClick()
{
    const Refusal r = RightsProfileStore(ctx()).Save(ProfileID, Grants(), Offered, &m_loaded);
    if (r) {
        ShowInformation(r.title, r.html);
        return false;
    }
    return true;
}

// Exports the boxes as they stand, so unsaved ticks are included. The ending is compared without
// regard to case: "a.XLSX" is kept, while "a" becomes "a.xlsx".
QString TStatusEditForm::ExportBtnClick()
{
    const QString suggested = ProfileName + QStringLiteral(".xlsx");
    QString file = ChooseExportFile
                       ? ChooseExportFile(suggested)
                       : QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в Excel"), suggested,
                                                      QStringLiteral("Книга Excel (*.xlsx)"));
    if (file.isEmpty())
        return {};
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    RightsProfileStore::Export(Grants(), Offered).save(file);
    return file;
}

// Index 1 follows from the order of the addTab calls in the constructor; a page inserted before
// "Поля данных" would need a change here.
QTableWidget* TStatusEditForm::activeGrid() const
{
    return Pager->currentIndex() == 1 ? Grid : Gridlok;
}

// Trimming only decides whether the text is blank; otherwise its spaces count in the comparison.
// Two spaces show all captioned rights again, while "ЗАК" keeps a row whose caption contains
// "зак". Headings stay visible even when nothing below them matches.
void TStatusEditForm::Search(const QString& text)
{
    QTableWidget* g = activeGrid();
    const QString wanted = text.trimmed().isEmpty() ? QString() : text.toLower();
    for (int r = 0; r < g->rowCount(); ++r) {
        if (!isKeyRow(g, r) || g->item(r, 1)->text().isEmpty())
            continue;
        g->setRowHidden(r, !wanted.isEmpty() && !g->item(r, 1)->text().toLower().contains(wanted));
    }
}

// Only swaps the links and starts the timer. The box and the rows are reset 10 ms later from the
// event loop, after the click has been handled.
void TStatusEditForm::NoSearchBtnClick()
{
    NoSearchBtn->hide();
    SectionMenuBtn->show();
    SearchTimer->start();
}

QStringList TStatusEditForm::SectionCaptions() const
{
    QStringList list;
    const QTableWidget* g = activeGrid();
    for (int r = 0; r < g->rowCount(); ++r)
        if (!isKeyRow(g, r) && g->item(r, 1) && !g->item(r, 1)->text().isEmpty())
            list << g->item(r, 1)->text();
    return list;
}

// Stops at the first heading with this caption, so a repeated caption leads to its first place in
// the table.
void TStatusEditForm::GoToSection(const QString& caption)
{
    QTableWidget* g = activeGrid();
    for (int r = 0; r < g->rowCount(); ++r) {
        if (!isKeyRow(g, r) && g->item(r, 1) && g->item(r, 1)->text() == caption) {
            g->scrollToItem(g->item(r, 1), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// On entering the idle box the hint is removed with signals blocked, so this does not count as a
// search. Ctrl+Backspace may arrive as the DEL character, hence the second test. That clear does
// send textChanged, which shows the rows again, and returning true keeps the box from handling the
// key itself.
bool TStatusEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TextSearch) {
        if (event->type() == QEvent::FocusIn && TextSearch->text() == kEditorHint) {
            TextSearch->blockSignals(true);
            TextSearch->clear();
            TextSearch->blockSignals(false);
            TextSearch->setStyleSheet(QString());
            SectionMenuBtn->hide();
            NoSearchBtn->show();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if ((k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier))
                || k->text() == QStringLiteral("\x7f")) {
                TextSearch->clear();
                return true;
            }
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TStatusEditForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("statusy_polnomochiy.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
