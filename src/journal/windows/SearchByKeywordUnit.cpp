/*
 * Searches the cells of the orders journal for a word, either moving the cursor to one matching
 * cell at a time or hiding the rows that do not match. SetJournal must come first: it records the
 * shown columns, and the column list, the suggestions and both kinds of search work from those
 * positions. Choosing a column collects its values, from which suggestions are offered as the user
 * types. The journal's data is not filtered, only rows of its grid are hidden, and RestoreData
 * shows them again when the window is destroyed.
 */
#include "journal/windows/SearchByKeywordUnit.h"

#include "journal/JournalSearches.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kKeywordSection = QStringLiteral("TSearchByKeywordForm");

QString keywordIniPath(const AppContext& ctx)
{
    return QDir(ctx.env().WorkDir).filePath(kPropertiesFile);
}

}  // namespace

TSearchByKeywordForm::TSearchByKeywordForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Поиск в журнале"));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>Найти:</b>"), this), 0, 0);
    SearchWord = new QLineEdit(this);
    SearchWord->setObjectName(QStringLiteral("SearchWord"));
    grid->addWidget(SearchWord, 0, 1);
    // The values offered open over the rows under the word field.
    FindList = new QListWidget(this);
    // The list belongs to no layout, so showSuggestions has to place and size it itself; in return
    // it can cover the rows below without pushing them down.
    FindList->setObjectName(QStringLiteral("FindList"));
    FindList->hide();
    grid->addWidget(new QLabel(QStringLiteral("Искать в столбце:"), this), 2, 0);
    SearchField = new QComboBox(this);
    SearchField->setObjectName(QStringLiteral("SearchField"));
    grid->addWidget(SearchField, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Параметры поиска:"), this), 3, 0);
    WholeWordOption = new QCheckBox(QStringLiteral("Только слово целиком"), this);
    MatchCaseOption = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    grid->addWidget(WholeWordOption, 3, 1);
    grid->addWidget(MatchCaseOption, 4, 1);
    column->addLayout(grid);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    OnlyCursor = new QCheckBox(QStringLiteral("Только показать курсором"), this);
    OnlyCursor->setObjectName(QStringLiteral("OnlyCursor"));
    buttons->addWidget(OnlyCursor);
    buttons->addStretch(1);
    ApplyBtn = new QPushButton(QStringLiteral("Найти"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    ApplyBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);

    try {
        OnlyCursor->setChecked(
            IniFile(keywordIniPath(ctx)).readString(kKeywordSection, QStringLiteral("OnlyCursor"), QStringLiteral("0"))
            == u"1");
    } catch (const IniError&) {
    }
    // The box was set before its toggled signal was connected, so the column choice has to be
    // matched to it once by hand.
    SearchField->setEnabled(!OnlyCursor->isChecked());
    connect(OnlyCursor, &QCheckBox::toggled, this, [this](bool on) { SearchField->setEnabled(!on); });
    // Item 0 is "(Все)", so item i stands for m_positions[i - 1]: item 3 reads m_positions[2]. The
    // order of the tests matters: rows are loaded only for a real column and an existing journal.
    // When loading fails, or for "(Все)", the values are emptied and no suggestions appear.
    connect(SearchField, &QComboBox::currentIndexChanged, this, [this](int i) {
        // (Every row of the journal, read when the list was not read whole.)
        m_values = i > 0 && m_journal && m_journal->LoadAllRows()
                       ? JournalColumnValues(m_journal->Journal().rows, m_positions[i - 1], numberLook())
                       : QStringList();
        SearchWord->setFocus();
    });
    // textEdited fires for the user's typing only. Text put in by setText, when a suggestion is
    // taken, does not open the list again.
    connect(SearchWord, &QLineEdit::textEdited, this, ui::Guard([this] { showSuggestions(); }));
    connect(FindList, &QListWidget::itemClicked, this, ui::Guard([this](QListWidgetItem* item) {
        SearchWord->setText(item->text());
        FindList->hide();
    }));
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (QWidget* frame = SubWindow())
            frame->close();
        else
            close();
    }));
    ui::SetDesignedSize(this, {420, 220});
    ui::KeepFrameAround(this);
}

TSearchByKeywordForm::~TSearchByKeywordForm()
{
    // The journal gets all its rows back.
    RestoreData();
}

// Fills the column choice and m_positions side by side, one position for each item after "(Все)".
// Columns moved, shown or hidden later are not noticed until this is called again. With a null
// journal only "(Все)" remains.
void TSearchByKeywordForm::SetJournal(TOrdersListForm* journal)
{
    m_journal = journal;
    SearchField->clear();
    m_positions.clear();
    SearchField->addItem(QStringLiteral("(Все)"));
    if (journal) {
        const JournalColumnSet& set = journal->Journal().columns();
        QHeaderView* header = journal->Grid->horizontalHeader();
        // The walk follows the order on screen, while the stored number is the model's column: if
        // column 5 was dragged to the second place, visual 1 gives position 5. ColType and the
        // cells are addressed by that model number. Column 0 and hidden columns are left out, so a
        // match is never reported in a column the user could not see when the list was filled.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int position = header->logicalIndex(visual);
            if (position < 1 || journal->Grid->isColumnHidden(position))
                continue;
            m_positions << position;
            SearchField->addItem(
                GetColumnTitle(set.ColType[std::size_t(position)], journal->Journal().settings().titles));
        }
    }
    SearchField->setCurrentIndex(0);
}

// Works only after SetJournal has filled the choice. A title that is not found, such as that of a
// hidden column, leaves the current choice alone; a found one also triggers the loading of that
// column's values.
void TSearchByKeywordForm::ChooseColumn(const QString& title)
{
    const int i = SearchField->findText(title.trimmed());
    if (i >= 0)
        SearchField->setCurrentIndex(i);
}

// The settings are read anew on each call. The suggestions and both searches take their number
// look from here, so a value offered from a column is searched for under the same settings.
JournalNumberLook TSearchByKeywordForm::numberLook() const
{
    if (!m_journal)
        return {};
    const JournalSettings& s = m_journal->Journal().settings();
    return {s.ThousandSeparate, s.HideZeros};
}

// Gives one column when one is chosen and the choice is enabled, otherwise all recorded ones. The
// index can keep an old column while "Только показать курсором" disables the box, hence the second
// test.
QList<int> TSearchByKeywordForm::searchedPositions() const
{
    const int i = SearchField->currentIndex();
    if (i > 0 && !OnlyCursor->isChecked())
        return {m_positions[i - 1]};
    return m_positions;
}

void TSearchByKeywordForm::showSuggestions()
{
    const QString word = SearchWord->text();
    // Fewer than three characters give an empty result, which also hides a list left open from a
    // longer word.
    const QStringList found = word.size() < 3 ? QStringList() : ValueSuggestions(m_values, word);
    FindList->clear();
    FindList->addItems(found);
    FindList->setVisible(!found.isEmpty());
    if (!found.isEmpty()) {
        FindList->setCurrentRow(0);
        // Right under the word field, as wide, as tall as its values in the
        // program's font.
        const QPoint at = SearchWord->mapTo(this, QPoint(0, SearchWord->height()));
        // The height is the rows plus the frame on both sides and 2 spare pixels: 5 values of 16
        // pixels with a 1-pixel frame make 80 + 2 + 2 = 84. The first row's height is taken for
        // all, so the list must already be filled here.
        FindList->setGeometry(at.x(), at.y(), SearchWord->width(),
                              int(found.size()) * FindList->sizeHintForRow(0) + 2 * FindList->frameWidth() + 2);
        FindList->raise();
    }
}

// Works in stages: take a suggestion, check the word, make sure all rows are loaded, then search
// in one of the two modes. The mode is stored after a search whether or not it found something,
// but not after an early return.
void TSearchByKeywordForm::ApplyBtnClick()
{
    // Enter while the suggestions are shown takes the highlighted one.
    if (FindList->isVisible() && SearchWord->hasFocus() && FindList->currentItem()) {
        // This press only fills in the word; the next one searches, as the list is hidden by then.
        // When the focus is outside the word field, the search runs at once even with the list
        // open.
        SearchWord->setText(FindList->currentItem()->text());
        FindList->hide();
        return;
    }
    const QString word = SearchWord->text();
    if (word.isEmpty() || !m_journal) {
        SearchWord->setFocus();
        return;
    }
    // Loading comes before any row number is used, because a match may lie in rows not read yet. A
    // failure has already been reported by the journal.
    if (!m_journal->LoadAllRows())
        return;
    const JournalTable& rows = m_journal->Journal().rows;
    TJournalGrid* grid = m_journal->Grid;
    const bool whole = WholeWordOption->isChecked(), matchCase = MatchCaseOption->isChecked();
    bool found = true;
    if (OnlyCursor->isChecked()) {
        if (const auto hit = NextMatchingCell(rows, m_positions, m_hitRow, m_hitPosition, word, whole, matchCase,
                                             numberLook())) {
            // The hit is kept in the form and passed in again at the next press, so the search has
            // the previous cell to go on from.
            std::tie(m_hitRow, m_hitPosition) = *hit;
            // The search looks at the journal's rows without regard to hiding, so the hit may be
            // in a row that an earlier search hid; the cursor would then be invisible.
            grid->setRowHidden(m_hitRow, false);
            grid->SelectRow(m_hitRow);
            grid->setCurrentIndex(grid->model()->index(m_hitRow, m_hitPosition));
        } else {
            found = false;
        }
    } else if (const QList<int> matching = JournalRowsMatching(rows, searchedPositions(), word, whole, matchCase, numberLook());
               matching.isEmpty()) {
        // Nothing matches: the journal stays as it is (not emptied).
        found = false;
    } else {
        // The journal's rows stay; those without the word are hidden until
        // the window closes (a reload meanwhile shows the new rows whole).
        grid->setUpdatesEnabled(false);
        // Walks the rows and the matches together, which needs matching in ascending order without
        // repeats. With matches 1 and 3 in five rows, row 1 is kept and next becomes 1, row 3 is
        // kept and next becomes 2, and rows 0, 2 and 4 are hidden. Every row is set either way, so
        // a new search replaces the previous thinning instead of narrowing it.
        int next = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const bool keep = next < matching.size() && matching[next] == r;
            if (keep)
                ++next;
            grid->setRowHidden(r, !keep);
        }
        grid->setUpdatesEnabled(true);
        // Tells RestoreData that there are rows to show again; without it the rows would stay
        // hidden after the window is gone.
        m_thinned = true;
    }
    if (!found)
        ShowInformation(QStringLiteral("Результат поиска"), QStringLiteral("<b>Не найдено</b> соответствий."));
    try {
        IniFile(keywordIniPath(ctx())).writeString(kKeywordSection, QStringLiteral("OnlyCursor"),
                                                  OnlyCursor->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const IniError&) {
    }
}

// Does nothing unless a search has hidden rows, so repeated calls are harmless. It counts the
// model's present rows, not those of the search, since a reload may have changed their number.
void TSearchByKeywordForm::RestoreData()
{
    if (!m_thinned || !m_journal)
        return;
    TJournalGrid* grid = m_journal->Grid;
    grid->setUpdatesEnabled(false);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        grid->setRowHidden(r, false);
    grid->setUpdatesEnabled(true);
    m_thinned = false;
}

void TSearchByKeywordForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("najti_v_zhurnale.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // The first Escape only closes the suggestions, the next one the window.
        if (FindList->isVisible()) {
            FindList->hide();
            return;
        }
        CancelBtn->click();
        return;
    }
    if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && FindList->isVisible() && FindList->count() > 0) {
        const int n = FindList->count();
        // The selection wraps at both ends. Up adds n - 1 instead of subtracting 1, which keeps
        // the sum from going negative: with 4 values, Up from row 0 gives (0 + 3) % 4 = 3, and
        // Down from row 3 gives 0.
        FindList->setCurrentRow((FindList->currentRow() + (e->key() == Qt::Key_Down ? 1 : n - 1)) % n);
        return;
    }
    TChildForm::keyPressEvent(e);
}

TSearchByKeywordForm* OpenSearchByKeyword(TDesktopForm& desktop, const QString& column)
{
    TOrdersListForm* journal = OrdersJournalOf(desktop);
    return OpenChildWindow<TSearchByKeywordForm>(
        desktop, {.name = QStringLiteral("SearchByKeywordForm"), .command = desktop.Command(cmd::FindBtn)},
        {.prepare =
             [journal, column](TSearchByKeywordForm& w) {
                 // The order is required: ChooseColumn looks the title up among the items that
                 // SetJournal adds. An empty column name leaves the choice on "(Все)".
                 w.SetJournal(journal);
                 if (!column.isEmpty())
                     w.ChooseColumn(column);
             },
         .load = [](TSearchByKeywordForm& w) { w.SearchWord->setFocus(); }});
}

}  // namespace kv
