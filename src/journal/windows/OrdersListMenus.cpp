// The orders journal's menus: the order menu, the number search, the
// header menu with its column commands, the period menu and the page sizes;
// and what a click on a column's header does.
#include "journal/windows/OrdersListUnit.h"

#include "journal/JournalPeriods.h"
#include "journal/JournalSearches.h"
#include "journal/windows/FlowSearch.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QWidgetAction>

namespace kv {

namespace {
// The keys of the number search field: of the typed characters only the
// digits go through, and of the control characters Backspace and Ctrl+V.
// A paste is taken as it is; a text that is not a number is then ignored
// by the search. Keys that type nothing (arrows, Delete, Enter) are left.
class NumberKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // True swallows the key, false lets the field have it. The order of the tests matters: paste
    // is let through before the Ctrl branch, which would otherwise swallow Ctrl+V with the other
    // Ctrl+letter keys.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Paste))
            return false;
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (k->key() == Qt::Key_Backspace)
            return ctrl;  // Ctrl+Backspace is a character of its own
        if (ctrl)
            return k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z;  // Ctrl+letter types a control character
        const QString t = k->text();
        if (t.isEmpty() || !t.at(0).isPrint())
            return false;
        // A typed 7 passes, while a letter, a minus or a space is swallowed. The range is spelled
        // out because QChar::isDigit would also accept the digits of other scripts.
        return !(t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9');
    }
};

}  // namespace

// Builds the menus and wires their commands; the form owns them. It has to run before
// GridClickHeader, which pops up two of them without a null check. The handlers read the journal,
// the desktop and the clicked column when they are triggered, not now, so the menus need no
// rebuilding when the settings change.
void TOrdersListForm::buildMenus()
{
    // The order menu: the main window's commands on the journal's orders,
    // as far as they exist (a command not bound stays hidden).
    OrderPopupMenu = new QMenu(this);
    // The order menu and the copy menu are only created and named here; no item is added to them
    // in this method.
    OrderPopupMenu->setObjectName(QStringLiteral("OrderPopupMenu"));
    CopyDataMenu = new QMenu(QStringLiteral("Скопировать"), this);
    CopyDataMenu->setObjectName(QStringLiteral("CopyDataMenu"));

    // The number search: the number and what it is the number of.
    NumberSearchMenu = new QMenu(this);
    NumberSearchMenu->setObjectName(QStringLiteral("NumberSearchMenu"));
    SearchNumberEdit = new QLineEdit(NumberSearchMenu);
    SearchNumberEdit->setObjectName(QStringLiteral("SearchNumberEdit"));
    SearchNumberEdit->setPlaceholderText(QStringLiteral("Номер"));
    SearchNumberEdit->installEventFilter(new NumberKeys(SearchNumberEdit));
    auto* numberAction = new QWidgetAction(NumberSearchMenu);
    numberAction->setDefaultWidget(SearchNumberEdit);
    NumberSearchMenu->addAction(numberAction);
    // An action group is exclusive by default, so one of the three modes is checked at a time.
    // Each action carries its mode, 1 to 3, as data, and NumberSearch turns that number into a
    // NumberSearchMode.
    auto* modes = new QActionGroup(NumberSearchMenu);
    const char* const modeCaptions[] = {"Заказ", "Счет", "Счет от Исп"};
    for (int m = 1; m <= 3; ++m) {
        QAction* a = NumberSearchMenu->addAction(QString::fromUtf8(modeCaptions[m - 1]));
        a->setObjectName(QStringLiteral("NumberSearchMode%1").arg(m));
        a->setCheckable(true);
        a->setChecked(m == 1);
        a->setData(m);
        modes->addAction(a);
    }
    // The mode is read when Enter is pressed, so a change made after typing the number counts. The
    // menu closes first, so that it is gone before the rows load or an error is reported.
    connect(SearchNumberEdit, &QLineEdit::returnPressed, this, [this, modes] {
        const int mode = modes->checkedAction() ? modes->checkedAction()->data().toInt() : 1;
        NumberSearchMenu->close();
        ui::RunGuarded([&] { NumberSearch(SearchNumberEdit->text(), mode); });
    });

    AutoSizeColPopupMenu = new QMenu(this);
    AutoSizeColPopupMenu->setObjectName(QStringLiteral("AutoSizeColPopupMenu"));
    QAction* one = AutoSizeColPopupMenu->addAction(QStringLiteral("Автоширина столбца"));
    one->setObjectName(CommandName(cmd::TOrdersListForm::AutoSizeColBtn));
    connect(one, &QAction::triggered, this, ui::Guard([this] {
        // The menu's "Tag" property holds the grid column the menu was opened for and has to be
        // set before it is shown. Unset, it reads as 0, the hidden ID column, and the command does
        // nothing.
        const int column = AutoSizeColPopupMenu->property("Tag").toInt();
        if (column > 0) {
            Grid->resizeColumnToContents(column);
            // The width is read back from the grid after the resize, since only the grid knows
            // what the contents came to.
            GridUpdateColumnSize(column, Grid->columnWidth(column));
        }
    }));
    QAction* all = AutoSizeColPopupMenu->addAction(QStringLiteral("Автоширина всех столбцов"));
    all->setObjectName(CommandName(cmd::TOrdersListForm::AutoSizeAllCols1Btn));
    connect(all, &QAction::triggered, this, ui::Guard([this] {
        // Grid columns and column set positions share their numbers, so p serves both; counting
        // from 1 leaves out the ID column, and positions the user does not show are skipped.
        for (int p = 1; p <= kJournalKindCount; ++p) {
            if (!m_journal.columns().ColShow[std::size_t(p)])
                continue;
            Grid->resizeColumnToContents(p);
            GridUpdateColumnSize(p, Grid->columnWidth(p));
        }
    }));
    QAction* fit = AutoSizeColPopupMenu->addAction(QStringLiteral("Для всех столбцов по ширине окна"));
    fit->setObjectName(CommandName(cmd::TOrdersListForm::AutoSizeAllCols2Btn));
    connect(fit, &QAction::triggered, this, ui::Guard([this] { FitColumnsToWidth(); }));
    AutoSizeColPopupMenu->addSeparator();
    QAction* find = AutoSizeColPopupMenu->addAction(QStringLiteral("Найти в этом столбце"));
    find->setObjectName(CommandName(cmd::TOrdersListForm::SearchFieldBtn));
    connect(find, &QAction::triggered, this, [this] {
        const int column = AutoSizeColPopupMenu->property("Tag").toInt();
        TDesktopForm* desk = desktop();
        if (column < 1 || !desk)
            return;
        // The search is opened by the column's title, not its number: the position gives the kind,
        // and the kind gives the title under the current title settings.
        const int kind = m_journal.columns().ColType[std::size_t(column)];
        ui::RunGuarded([&] { OpenSearchByKeyword(*desk, GetColumnTitle(kind, m_journal.settings().titles)); });
    });
    // The main window's column commands; each shows while the user's rights
    // let it run.
    AutoSizeColPopupMenu->addSeparator();
    // Adds a command that runs a method of the main window. The desktop and the right to run are
    // looked up again at the click, because either may have changed since the menu was opened;
    // without a desktop the click does nothing. The object name set here is also what the
    // aboutToShow handler finds the action by.
    auto columnCommand = [this](const QString& caption, CommandId id, void (TDesktopForm::*handler)()) {
        QAction* a = AutoSizeColPopupMenu->addAction(caption);
        a->setObjectName(CommandName(id));
        connect(a, &QAction::triggered, this, [this, id, handler] {
            if (TDesktopForm* desk = desktop(); desk && desk->CommandAllowed(id))
                ui::RunGuarded([desk, handler] { (desk->*handler)(); });
        });
    };
    columnCommand(QStringLiteral("По умолчанию"), cmd::TOrdersListForm::OrderListDefaultBtn,
                  &TDesktopForm::OrderListDefaultBtnClick);
    columnCommand(QStringLiteral("Настроить столбцы"), cmd::TOrdersListForm::OrdersListSettingsBtn,
                  &TDesktopForm::OrdersListSettingsBtnClick);
    columnCommand(QStringLiteral("Визуальные предпочтения"), cmd::TOrdersListForm::VisualPropertiesBtn,
                  &TDesktopForm::VisualPropertiesBtnClick);
    // Visibility is worked out afresh at each opening, so a change of rights shows the next time.
    // Without a desktop the three commands are hidden.
    connect(AutoSizeColPopupMenu, &QMenu::aboutToShow, this, ui::Guard([this] {
        TDesktopForm* desk = desktop();
        for (CommandId id : {cmd::TOrdersListForm::OrderListDefaultBtn, cmd::TOrdersListForm::OrdersListSettingsBtn,
                             cmd::TOrdersListForm::VisualPropertiesBtn})
            if (auto* a = AutoSizeColPopupMenu->findChild<QAction*>(CommandName(id), Qt::FindDirectChildrenOnly))
                a->setVisible(desk && desk->CommandAllowed(id));
    }));

    PeriodPopupMenu = new QMenu(this);
    PeriodPopupMenu->setObjectName(QStringLiteral("PeriodPopupMenu"));
    // One tag picks both the caption and the period that M1BtnClick applies, so the two cannot
    // drift apart. The tags used below are 1..12 for months, 21..23 for days and 31..34 for
    // quarters.
    auto item = [this](QMenu* menu, int tag, CommandId id) {
        QAction* a = menu->addAction(JournalPeriodCaption(tag));
        a->setObjectName(CommandName(id));
        connect(a, &QAction::triggered, this, ui::Guard([this, tag] { M1BtnClick(tag); }));
    };
    item(PeriodPopupMenu, 21, cmd::TOrdersListForm::TomorrowBtn);
    item(PeriodPopupMenu, 22, cmd::TOrdersListForm::TodayBtn);
    item(PeriodPopupMenu, 23, cmd::TOrdersListForm::YesterdayBtn);
    PeriodPopupMenu->addSeparator();
    const CommandId months[] = {cmd::TOrdersListForm::M1Btn,  cmd::TOrdersListForm::M2Btn,  cmd::TOrdersListForm::M3Btn,
                                cmd::TOrdersListForm::M4Btn,  cmd::TOrdersListForm::M5Btn,  cmd::TOrdersListForm::M6Btn,
                                cmd::TOrdersListForm::M7Btn,  cmd::TOrdersListForm::M8Btn,  cmd::TOrdersListForm::M9Btn,
                                cmd::TOrdersListForm::M10Btn, cmd::TOrdersListForm::M11Btn, cmd::TOrdersListForm::M12Btn};
    for (int m = 1; m <= 12; ++m)
        item(PeriodPopupMenu, m, months[m - 1]);
    QMenu* quarters = PeriodPopupMenu->addMenu(QStringLiteral("Кварталы ..."));
    quarters->menuAction()->setObjectName(CommandName(cmd::TOrdersListForm::QuarterShowBtn));
    const CommandId q[] = {cmd::TOrdersListForm::Q1Btn, cmd::TOrdersListForm::Q2Btn, cmd::TOrdersListForm::Q3Btn,
                           cmd::TOrdersListForm::Q4Btn};
    // The tag and the command have to stay in step: i = 2 gives tag 33 and Q3Btn.
    for (int i = 0; i < 4; ++i)
        item(quarters, 31 + i, q[i]);
    PeriodPopupMenu->addSeparator();
    // Which orders the period shows: one state with the filter window and
    // the settings page.
    auto* scope = new QActionGroup(PeriodPopupMenu);
    const std::pair<CommandId, const char*> scopes[] = {{cmd::TOrdersListForm::PeriodOrderStatus0, "Все заказы"},
                                                        {cmd::TOrdersListForm::PeriodOrderStatus1, "Активные"},
                                                        {cmd::TOrdersListForm::PeriodOrderStatus2, "Архив"}};
    // The index in scopes is the filter mode itself, so the order of the entries must match the
    // values of FilterMode.
    for (int mode = 0; mode < 3; ++mode) {
        QAction* a = PeriodPopupMenu->addAction(QString::fromUtf8(scopes[mode].second));
        a->setObjectName(CommandName(scopes[mode].first));
        a->setCheckable(true);
        a->setChecked(mode == m_journal.settings().FilterMode);
        scope->addAction(a);
        // Bound to triggered, not toggled, so a setChecked made from code does not reload the
        // list. The new mode is set in any case, but the rows are reloaded only while the journal
        // shows a TitledSelection.
        connect(a, &QAction::triggered, this, [this, mode] {
            SetFilterMode(mode);
            if (m_journal.FilterType == TitledSelection)
                ui::RunGuarded([&] { LoadData(); });
        });
    }
    PeriodPopupMenu->addSeparator();
    auto* yearBox = new QWidget(PeriodPopupMenu);
    auto* yearRow = new QHBoxLayout(yearBox);
    yearRow->setContentsMargins(24, 2, 8, 2);
    yearRow->addWidget(new QLabel(QStringLiteral("Год:"), yearBox));
    YYY = new QLineEdit(yearBox);
    YYY->setObjectName(CommandName(cmd::TOrdersListForm::YYY));
    // Accepts anything from an empty field to four digits, so code that reads the year must be
    // ready for an empty or short one.
    YYY->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), YYY));
    YYY->setText(QString::number(ctx().clock().today().year()));
    YYY->setMaximumWidth(60);
    yearRow->addWidget(YYY);
    auto* yearAction = new QWidgetAction(PeriodPopupMenu);
    yearAction->setDefaultWidget(yearBox);
    PeriodPopupMenu->addAction(yearAction);

    PageOrderCountMenu = new QMenu(this);
    PageOrderCountMenu->setObjectName(QStringLiteral("PageOrderCountMenu"));
    const struct {
        CommandId id;
        int size;
        const char* caption;
    } sizes[] = {{cmd::TOrdersListForm::PageOrderCount1, 100, "100 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount2, 500, "500 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount3, 1000, "1000 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount4, 1500, "1500 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount5, 2000, "2000 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount6, 3000, "3000 заказов"},
                 {cmd::TOrdersListForm::PageOrderCount0, 0, "Все заказы"}};
    for (const auto& s : sizes) {
        QAction* a = PageOrderCountMenu->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(CommandName(s.id));
        a->setCheckable(true);
        // Copied out of the table because the handler outlives it: sizes is a local array and is
        // gone when this method returns.
        const int size = s.size;
        connect(a, &QAction::triggered, this, [this, size] {
            ui::RunGuarded([&] {
                // Stored now; the exit writes it again only when changed
                // since.
                ctx().options().SaveParamNow(ctx(), QStringLiteral("PageOrderCount"), size);
                // Comes after the save on purpose: if saving throws, neither the option in memory
                // nor the page size is changed.
                ctx().options().personal.PageOrderCount = size;
                SetPostCount(size);
            });
        });
    }
    // The check marks are set from PageSize at each opening, which also undoes the toggle a click
    // makes on a checkable action. The match is by caption, so the captions in the table must keep
    // this exact form: 500 checks "500 заказов", 0 checks "Все заказы", and a size that is not
    // listed checks nothing.
    connect(PageOrderCountMenu, &QMenu::aboutToShow, this, ui::Guard([this] {
        for (QAction* a : PageOrderCountMenu->actions())
            a->setChecked(a->text() == (m_journal.PageSize == 0 ? QStringLiteral("Все заказы")
                                                                : QStringLiteral("%1 заказов").arg(m_journal.PageSize)));
    }));
}

// Acts on a header click by the column's kind: kind 1 opens the number search, kind 2 the period
// menu, and the others filter the journal by the current row's value in that column. A second
// click on the same header lifts that filter, because by then every row holds the value. The
// column is used as an index unchecked, so it must be a position of the column set.
void TOrdersListForm::GridClickHeader(int column)
{
    ctx().CheckConnection();
    const int kind = m_journal.columns().ColType[std::size_t(column)];
    if (kind == 1) {
        NumberSearchMenu->popup(QCursor::pos());
        // popup returns at once, unlike exec, so the focus can be set here and the user can type
        // the number straight away.
        SearchNumberEdit->setFocus();
        return;
    }
    if (kind == 2) {
        PeriodPopupMenu->popup(QCursor::pos());
        return;
    }
    const int row = Grid->CurrentRow();
    if (row < 0 || row >= m_journal.rows.rowCount())
        return;
    // The current row may not be read yet, and its text, ID and cell are all needed below.
    m_journal.EnsureRows(row, row);
    const QString value = PlainCellText(m_journal.rows.text(row, column));
    // Kinds 74 and 75 each show a document type chosen in the settings, and the condition needs to
    // know which; other kinds pass 0.
    const int docKind = kind == 74 ? m_journal.settings().ShowDoc1 : (kind == 75 ? m_journal.settings().ShowDoc2 : 0);
    const std::optional<SqlCondition> condition = QuickFilterCondition(kind, value, m_journal.rows.id(row), docKind);
    if (!condition)
        return;
    // Whether every row holds the value: a row read that does not answers at
    // once; otherwise the rows not read yet are read to tell. A status cell
    // may show its value as a coloured square or a picture alone.
    const JournalCell current = m_journal.rows.cell(row, column);
    // Rows not read yet are skipped, so false is final while true only means that no row read so
    // far differs. With 100 of 1000 rows read, one different value among the 100 settles it
    // without reading the other 900.
    auto every = [&] {
        for (int r = 0; r < m_journal.rows.rowCount(); ++r) {
            if (!m_journal.rows.isLoaded(r))
                continue;
            if (PlainCellText(m_journal.rows.text(r, column)) != value)
                return false;
            if (kind == 60) {
                const JournalCell c = m_journal.rows.cell(r, column);
                if (c.shape != current.shape || c.pictures != current.pictures)
                    return false;
            }
        }
        return true;
    };
    bool same = every();
    if (same && !m_journal.AllRowsLoaded()) {
        if (!LoadAllRows())
            return;
        // The first pass skipped the unread rows, so the answer has to be worked out again now
        // that they are there. If they could not all be loaded, the click has ended above with the
        // filter unchanged.
        same = every();
    }
    if (same) {
        // Every row holds the value already: the quick filter is lifted.
        if (SelectionToolPanel->isVisible() && SelectionToolPanel->ChipCount() > 0) {
            // With the selection panel open and holding chips, its own search is applied again
            // instead of clearing the filter altogether.
            SelectionToolPanel->ApplyFlowSearch();
        } else {
            m_journal.FilterType = NoFilter;
            m_journal.FilterData = {};
            m_journal.PeriodFilter = {};
            // Raised for this one load and lowered right after it, so that later loads do not
            // count as the first.
            m_journal.FirstLoad = true;
            LoadData();
            m_journal.FirstLoad = false;
        }
        return;
    }
    // The type and the condition belong together and are both set before LoadData, which loads the
    // rows by them.
    m_journal.FilterType = QuickSelection;
    m_journal.FilterData = *condition;
    LoadData();
}

// Replaces the journal's filter with a search by number; mode is 1 to 3, as in the number menu.
// Text that gives no condition returns before anything is touched, so the list and its filter stay
// as they were.
void TOrdersListForm::NumberSearch(const QString& text, int mode)
{
    const std::optional<SqlCondition> condition = NumberSearchCondition(NumberSearchMode(mode), text);
    if (!condition)
        return;
    ctx().CheckConnection();
    m_journal.FilterType = SearchResult;
    m_journal.FilterData = *condition;
    LoadData();
}

// The panel's visibility is the only state kept: there is no separate flag, so closing the panel
// in another way cannot put the toggle out of step.
void TOrdersListForm::ToggleSelectionTool()
{
    if (SelectionToolPanel->isVisible())
        SelectionToolPanel->CloseFlowSearch();
    else
        SelectionToolPanel->Open();
}

}  // namespace kv
