// The orders filter window: its lists filled from the database, the
// conditions read from and set into the controls, "Сброс", the hand-over to
// the journal ("Применить", "Показать", "Плюс") and the presets. Its pages
// are built in FilterPages.cpp, its editing aids in FilterAids.cpp.
#include "journal/windows/FilterUnit.h"

#include "platform/sys/Plural.h"

#include "journal/FilterPresets.h"
#include "journal/windows/FilterRows.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace kv {

using namespace filterform;

namespace {

using FL = FilterField;

constexpr QSize kLeastSize(710, 640);

// The group count in the caption: "2 условия", "5 условий", "21 условие".
QString groupWord(int n)
{
    return Plural(n, QStringLiteral("условие"), QStringLiteral("условия"), QStringLiteral("условий"));
}

// The product is rounded, not cut: 0.29 * 100.0 comes out just under 29 in binary floating point,
// and a plain cast would give 28 kopecks.
Money moneyOf(const QDoubleSpinBox* b)
{
    return Money::fromKopecks(qRound64(b->value() * 100.0));
}

}  // namespace

TFilterForm::TFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фильтр заказов"));
    build();
    // While m_editing is false, changes made by code don't count as the user's: LoadTarifList
    // ticks its row's box only when the flag is true. Filling controls with the flag on could
    // switch conditions on by themselves.
    m_editing = false;
    setDefaults();
    m_editing = true;
    resize(kLeastSize);
    keepRoom();
    ui::KeepFrameAround(this);
}

// The base class handles the event first, so keepRoom measures the layout after that. A layout
// request covers later changes in what the pages need, such as a new font.
bool TFilterForm::event(QEvent* e)
{
    const bool handled = TChildForm::event(e);
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
        keepRoom();
    return handled;
}

void TFilterForm::keepRoom()
{
    // Sizeable, never smaller than 710 by 640 (where the main window has the
    // room) nor than its pages need (a larger font, the tabs); its frame in
    // the main window follows.
    QSize least = kLeastSize.expandedTo(ui::NeededSize(this)).boundedTo(ui::RoomFor(this));
    // This comes after the limit to the main window's room, so the layout's own minimum wins even
    // where that room is smaller.
    if (QLayout* l = layout())
        least = least.expandedTo(l->totalMinimumSize());
    // An unchanged minimum isn't set again, as this runs on every layout request.
    if (minimumSize() != least)
        setMinimumSize(least);
}

// Refills a list with the entries of first, then column 0 of the statement. The fixed entries keep
// the lowest indexes, so code may rely on index 0 being, say, "(Все)". It ends with nothing
// chosen, because Qt selects the first item added to an empty combo box.
void TFilterForm::fillList(QComboBox* list, const QString& sql, const QStringList& first)
{
    list->clear();
    list->addItems(first);
    db::Query q(ctx().db(), sql);
    q.open();
    for (; !q.eof(); q.next()) {
        // NULL turns into an empty string here, so both are left out of the list.
        const QString v = q.value(0).toString();
        if (!v.isEmpty())
            list->addItem(v);
    }
    list->setCurrentIndex(-1);
}

void TFilterForm::LoadData()
{
    // The former value is kept and put back at the end rather than set to true, so a caller that
    // has already turned the flag off finds it still off.
    const bool editing = m_editing;
    m_editing = false;
    FilterList->clear();
    FilterList->addItems(FilterPresetNames(ctx().db()));
    FilterList->setCurrentIndex(-1);
    const TOrdersListForm* j = Journal ? Journal() : nullptr;
    // Without an open journal the mode falls back to 0, which checks OrderStatus0. ApplyBtnClick
    // maps the buttons back to the same numbers.
    const int mode = j ? const_cast<TOrdersListForm*>(j)->Journal().settings().FilterMode : 0;
    (mode == 1 ? OrderStatus1 : mode == 2 ? OrderStatus2 : OrderStatus0)->setChecked(true);
    const bool statuses = j && const_cast<TOrdersListForm*>(j)->Journal().settings().UseOrderState;
    ConditionRow& status = m_rows[std::size_t(FL::OrderUserState)];
    fillList(status.list, QStringLiteral("select Состояние from Состояния where Активно=1 order by Состояние"),
             {QStringLiteral("(нет статуса)")});
    status.box->setVisible(statuses);
    status.list->setVisible(statuses);
    for (FilterField f : {FL::PaymentType, FL::WorkerPaymentType}) {
        QComboBox* list = m_rows[std::size_t(f)].list;
        list->clear();
        list->addItems(PayTypeNames());
        list->setCurrentIndex(-1);
    }
    // The editor is tested as well as the source, because for rows of fixed entries source holds
    // the entries joined by "|" and not a statement that could be run.
    for (const RowDef& d : Rows()) {
        if ((d.editor == Editor::Values || d.editor == Editor::Info) && *d.source)
            fillList(m_rows[std::size_t(d.field)].list, Utf8(d.source),
                     d.field == FL::ClientManager ? QStringList{QStringLiteral("(общий)")} : QStringList{});
    }
    // The clients of the user's scope only.
    fillList(m_rows[std::size_t(FL::Client)].list,
             QStringLiteral("select distinct Организация from Клиенты where Активно=1 ") + ctx().session().UserCond
                 + QStringLiteral(" order by Организация"));
    LoadAgentList();
    fillGridRows();
    m_editing = editing;
}

// The checkbox decides which table the names come from, so the list has to be filled again when it
// changes. The refill drops the chosen agent. Filter() hands on the same checkbox as AgentIsStaff,
// so list and condition refer to the same kind of person.
void TFilterForm::LoadAgentList()
{
    fillList(m_rows[std::size_t(FL::Agent)].list,
             AgentIsStaff->isChecked() ? QStringLiteral("select distinct ФИО from Персонал where Активно=1 order by ФИО")
                                       : QStringLiteral("select distinct ФИО from ИспКонтакты where Активно=1 order by ФИО"));
}

// The second list depends on the kind chosen in the first: index 1 reads Тарифы, any other chosen
// index reads ФиксТарифы, and no choice leaves the second list empty. After a refill "(Все)" at
// index 0 is selected.
void TFilterForm::LoadTarifList()
{
    ConditionRow& row = m_rows[std::size_t(FL::TarifType)];
    const int kind = row.list->currentIndex();
    if (kind < 0) {
        row.list2->clear();
        return;
    }
    fillList(row.list2,
             kind == 1 ? QStringLiteral("select distinct Тариф from Тарифы where Активно=1 order by Тариф")
                       : QStringLiteral("select ФиксТариф from ФиксТарифы where Активно=1 order by ФиксТариф"),
             {QStringLiteral("(Все)")});
    row.list2->setCurrentIndex(0);
    // Choosing a kind by hand switches the condition on; the same call from SetFilter must leave
    // the box as the filter has it.
    if (m_editing)
        row.box->setChecked(true);
}

// Puts every row back to its unticked state with today's dates. The null tests are how a row tells
// which editors it has: a pointer is set only for an editor its page built. Callers turn m_editing
// off around this call, since it changes lists that may have handlers.
void TFilterForm::setDefaults()
{
    const QDate today = ctx().clock().today();
    for (const RowDef& d : Rows()) {
        ConditionRow& row = m_rows[std::size_t(d.field)];
        row.box->setChecked(false);
        if (row.list) {
            row.list->setCurrentIndex(-1);
            if (row.list->isEditable())
                row.list->setEditText(QString());
        }
        if (row.list2)
            row.list2->clear();
        for (QLineEdit* e : {row.text, row.text2, row.text3}) {
            if (e)
                e->clear();
        }
        if (row.numFrom) {
            row.numFrom->setValue(1);
            row.numTo->setValue(1);
        }
        if (row.sumFrom) {
            row.sumFrom->setValue(0);
            row.sumTo->setValue(0);
        }
        if (row.from) {
            row.from->setDateTime(QDateTime(today, QTime(0, 0)));
            // With times, the range covers the whole of today, 00:00:00 to 23:59:59. Editors with
            // dates alone get midnight at both ends.
            row.to->setDateTime(QDateTime(today, d.editor == Editor::Moments ? QTime(23, 59, 59) : QTime(0, 0)));
        }
        if (d.editor == Editor::DocDays) {
            ShowDates(row, false);
        }
    }
}

// Resets the controls only. The groups collected in m_groups stay, which "Плюс" relies on when it
// calls this between two groups. Clearing the preset choice loads nothing, as FilterListChange
// returns at once for index -1.
void TFilterForm::ToDefaultBtnClick()
{
    FilterList->setCurrentIndex(-1);
    m_editing = false;
    setDefaults();
    m_editing = true;
}

// Reads each row into its condition from whichever editors it has. The values are read for
// unticked rows too; only c.on tells whether a condition counts. Later editors overwrite earlier
// ones: a text field replaces the text of a list in the same row, and text2 replaces the text of
// list2.
OrdersFilter TFilterForm::Filter() const
{
    OrdersFilter f;
    f.AgentIsStaff = AgentIsStaff->isChecked();
    f.PDWorkerSide = PDType2->isChecked();
    for (const RowDef& d : Rows()) {
        const ConditionRow& row = m_rows[std::size_t(d.field)];
        FilterCondition& c = f[d.field];
        c.on = row.box->isChecked();
        if (row.list) {
            c.entry = row.list->currentIndex();
            // The index of an editable list may still point to an entry chosen before its text was
            // changed, so the text is looked up again, ignoring case. If "Иванов" was chosen and
            // then cut to "Ивано", the lookup fails and entry becomes -1 while the text stays.
            c.text = row.list->isEditable() ? row.list->currentText() : (c.entry >= 0 ? row.list->currentText() : QString());
            // An edited text that is no entry is no entry.
            if (row.list->isEditable() && row.list->findText(c.text, Qt::MatchFixedString) < 0)
                c.entry = -1;
        }
        if (row.mode)
            c.contains = row.mode->currentIndex() == 1;
        // This replaces the value taken from the mode switch, if the row has one. A full name from
        // the list gives false, and a text such as "Петр" that matches no entry gives true.
        if (d.field == FL::Driver)  // a typed part of a name is searched for
            c.contains = row.list->findText(c.text, Qt::MatchFixedString) < 0;
        if (row.text)
            c.text = row.text->text();
        if (row.from) {
            c.from = row.from->dateTime();
            c.to = row.to->dateTime();
        }
        if (row.numFrom) {
            c.numFrom = row.numFrom->value();
            c.numTo = row.numTo->value();
        }
        if (row.sumFrom) {
            c.sumFrom = moneyOf(row.sumFrom);
            c.sumTo = moneyOf(row.sumTo);
        }
        if (row.list2) {
            c.entry2 = row.list2->currentIndex();
            c.text2 = row.list2->currentText();
        }
        if (row.text2)
            c.text2 = row.text2->text();
        if (row.text3)
            c.text3 = row.text3->text();
    }
    return f;
}

// Sets the controls from a filter with m_editing off, so that the boxes end up as c.on says. The
// lists must already be filled by LoadData, because entries are found again by text or index.
void TFilterForm::SetFilter(const OrdersFilter& f)
{
    const bool editing = m_editing;
    m_editing = false;
    for (const RowDef& d : Rows()) {
        ConditionRow& row = m_rows[std::size_t(d.field)];
        const FilterCondition& c = f[d.field];
        row.box->setChecked(c.on);
        if (row.list) {
            if (row.list->isEditable()) {
                // The index goes first because changing it rewrites the edit text. The text set
                // afterwards survives even if no entry matches, so a value no longer in the
                // database is still shown and searched for.
                const int i = row.list->findText(c.text, Qt::MatchFixedString);
                row.list->setCurrentIndex(i);
                row.list->setEditText(c.text);
            } else if (d.editor == Editor::Info) {
                row.list->setCurrentIndex(row.list->findText(c.text, Qt::MatchFixedString));
            } else {
                // An index past the end of the list means no choice: entry 5 in a list of 3 gives
                // -1.
                row.list->setCurrentIndex(c.entry < row.list->count() ? c.entry : -1);
            }
        }
        if (row.text)
            row.text->setText(c.text);
        if (row.from && c.from.isValid())
            row.from->setDateTime(c.from);
        if (row.to && c.to.isValid())
            row.to->setDateTime(c.to);
        if (row.numFrom) {
            row.numFrom->setValue(int(c.numFrom));
            row.numTo->setValue(int(c.numTo));
        }
        if (row.sumFrom) {
            row.sumFrom->setValue(c.sumFrom.toDouble());
            row.sumTo->setValue(c.sumTo.toDouble());
        }
        if (row.list2) {
            // The second list has to be filled for the kind just set before its text can be looked
            // up. A tariff that isn't found falls back to "(Все)".
            LoadTarifList();
            const int i = row.list2->findText(c.text2, Qt::MatchFixedString);
            row.list2->setCurrentIndex(i < 0 ? 0 : i);
        }
        if (row.text2)
            row.text2->setText(c.text2);
        // The two dates belong to the first entry alone, so they are shown for index 0 and hidden
        // for the others.
        if (d.editor == Editor::DocDays) {
            ShowDates(row, c.entry == 0);
        }
    }
    m_editing = editing;
}

void TFilterForm::ApplyBtnClick(Apply how)
{
    // Enter in a search field takes its row and applies nothing; an open
    // search grid's row is taken before the filter is built.
    for (FilterField field : {FL::Client, FL::Worker, FL::CompanyGroup}) {
        const ConditionRow& row = m_rows[std::size_t(field)];
        if ((row.search->hasFocus() || row.grid->hasFocus()) && takeGridRow(field))
            return;
    }
    for (FilterField field : {FL::Client, FL::Worker})
        takeGridRow(field);
    TOrdersListForm* journal = Journal ? Journal() : nullptr;
    // The trash view takes no filter.
    if (!journal || journal->Journal().FilterType == Trash)
        return;
    ctx().CheckConnection();
    const OrdersFilter f = Filter();
    // A filter with a problem stops here, before m_groups or the journal is touched, so the groups
    // collected so far are kept and the user can correct the row.
    if (const FilterProblem problem = OrdersFilterProblem(f)) {
        ShowProblem(QStringLiteral("Ошибка"), problem);
        return;
    }
    OrdersFilterBuilder builder(ctx().db(), ctx().clock().now(), journal->Journal().settings().ManualOrderNumber);
    // Each "Плюс" leaves one group here, and the final apply adds its own. The conditions of one
    // window state form a group; anyOf below then lets an order through if it meets at least one
    // group.
    m_groups << builder.group(f);
    journal->SetFilterMode(OrderStatus1->isChecked() ? 1 : (OrderStatus2->isChecked() ? 2 : 0));
    if (how == Apply::Plus) {
        // The count includes the group about to be entered: after the first "Плюс" one group is
        // stored and the caption says "2 условия".
        const int n = int(m_groups.size()) + 1;
        setWindowTitle(QStringLiteral("Фильтр — %1 %2").arg(QString::number(n), groupWord(n)));
        ToDefaultBtnClick();
        return;
    }
    journal->Journal().FilterType = FilterWindow;
    journal->Journal().FilterData = SqlCondition::anyOf(m_groups);
    // The groups now live in the journal's filter; left here, they would be joined to the next one
    // as well.
    m_groups.clear();
    journal->LoadData();
    // "Применить" closes the window, "Показать" keeps it; either way the
    // journal comes to the front, before any other window that was there.
    TChildWindowHost* windows = host();
    // The host was fetched before this click, which may close the window. The lines after it use
    // only the local pointers, not this window's members.
    if (how == Apply::Apply)
        CancelBtn->click();
    if (windows) {
        windows->BeginVisualUpdate();
        windows->ShowChild(journal);
        windows->EndVisualUpdate();
    } else if (QWidget* frame = journal->SubWindow()) {
        frame->raise();
    }
}

void TFilterForm::ShowProblem(const QString& title, const FilterProblem& problem)
{
    // The message names the condition by its caption; its page is shown and
    // its first editor takes the focus.
    QString html = problem.html;
    // Count stands for a problem that belongs to no row, so there is no caption to insert and no
    // page to show. It must be caught before it is used as an index into m_rows.
    if (problem.field == FilterField::Count) {
        ShowInformation(title, html);
        return;
    }
    ConditionRow& row = m_rows[std::size_t(problem.field)];
    if (html.contains(QStringLiteral("%1"))) {
        QString caption = row.box->text();
        // A caption like "Клиент:" goes into the message as "Клиент". It is escaped because the
        // message is HTML.
        if (caption.endsWith(u':'))
            caption.chop(1);
        html = html.arg(caption.toHtmlEscaped());
    }
    ShowInformation(title, html);
    Pages->setCurrentWidget(row.box->parentWidget());
    // The page has to be current by now, since editors on a hidden page aren't visible and would
    // all be passed over. The order of this list decides which editor gets the focus when a row
    // has several.
    for (QWidget* editor : std::initializer_list<QWidget*>{row.numFrom, row.from, row.text2, row.list, row.text}) {
        if (editor && editor->isVisible()) {
            editor->setFocus();
            break;
        }
    }
}

QString TFilterForm::chosenPreset() const
{
    return FilterList->currentIndex() >= 0 ? FilterList->currentText() : QString();
}

void TFilterForm::NewFilterPreset()
{
    const OrdersFilter f = Filter();
    // A text that a preset cannot hold is told before a name is asked.
    if (const FilterProblem problem = FilterPresetProblem(QString(), f)) {
        ShowProblem(QStringLiteral("Ошибка сохранения"), problem);
        return;
    }
    const std::optional<QString> asked = AskNewName(QStringLiteral("Новый фильтр"), 255);
    if (!asked)
        return;
    const QString& name = *asked;
    switch (CreateFilterPreset(ctx().db(), name, f)) {
    case PresetWrite::Done: break;
    case PresetWrite::TooLong: ShowProblem(QStringLiteral("Ошибка сохранения"), FilterPresetProblem(name, f)); return;
    case PresetWrite::NameTaken:
    case PresetWrite::Gone:
        ShowInformation(QStringLiteral("Ошибка сохранения"),
                        QStringLiteral("Фильтр с данным названием <b>уже существует</b> в системе."));
        return;
    }
    FilterList->clear();
    FilterList->addItems(FilterPresetNames(ctx().db()));
    // The new preset becomes the chosen one, so the next save writes to it instead of asking for a
    // name. The match respects case, as two names may differ in case alone.
    FilterList->setCurrentIndex(FilterList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TFilterForm::SaveFilterPreset()
{
    const QString name = chosenPreset();
    if (FilterList->currentIndex() < 0) {
        NewFilterPreset();
        return;
    }
    const OrdersFilter f = Filter();
    // The kv:: prefix is needed: inside the class the bare name means this method, which hides the
    // free function.
    switch (kv::SaveFilterPreset(ctx().db(), name, f)) {
    case PresetWrite::Done:
    case PresetWrite::NameTaken: break;
    case PresetWrite::TooLong: ShowProblem(QStringLiteral("Ошибка сохранения"), FilterPresetProblem(name, f)); break;
    case PresetWrite::Gone:
        ShowInformation(QStringLiteral("Ошибка сохранения"),
                        QStringLiteral("Шаблон фильтра <b>%1</b> не найден: его удалили на другом рабочем месте.")
                            .arg(name.toHtmlEscaped()));
        // The preset no longer exists, so its entry goes too. The index is cleared afterwards
        // because Qt moves the choice to a neighbour when the current item is removed.
        FilterList->removeItem(FilterList->currentIndex());
        FilterList->setCurrentIndex(-1);
        break;
    }
}

void TFilterForm::RemoveFilterPreset()
{
    if (FilterList->currentIndex() < 0)
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить шаблон фильтра?</b>")))
        return;
    // The name must be read before the entry is removed, as chosenPreset looks at the current
    // item.
    kv::RemoveFilterPreset(ctx().db(), chosenPreset());
    FilterList->removeItem(FilterList->currentIndex());
    FilterList->setCurrentIndex(-1);
}

void TFilterForm::FilterListChange()
{
    if (FilterList->currentIndex() < 0)
        return;
    // The filter passed in starts from the present controls. If loading fails, SetFilter isn't
    // called and the window stays as it was.
    OrdersFilter f = Filter();
    ToDefaultBtn->setEnabled(false);
    if (LoadFilterPreset(ctx().db(), chosenPreset(), f))
        SetFilter(f);
    ToDefaultBtn->setEnabled(true);
    // With the focus on this button, Enter applies the loaded preset straight away through
    // keyPressEvent.
    ApplyBtn->setFocus();
}

void TFilterForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("filtr_zakazov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CancelBtn->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // "Применить" is the window's default button. The window is no
        // dialog, so Enter that no editor took comes here: a button with the
        // focus is pressed, a search field has taken what it found already
        // (and its grid takes its row), anything else applies the filter.
        QWidget* focused = focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focused)) {
            button->click();
            return;
        }
        // m_rows is indexed by FilterField, so the position gives the field for takeGridRow. The
        // test of focused comes first because rows without a search field hold null there, which
        // would equal a missing focus.
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const ConditionRow& row = m_rows[i];
            if (focused && focused == row.search)
                return;
            if (focused && row.grid && focused == row.grid) {
                takeGridRow(FilterField(i));
                return;
            }
        }
        ApplyBtn->click();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TFilterForm* OpenFilterWindow(TDesktopForm& desktop)
{
    return OpenChildWindow<TFilterForm>(
        desktop, {.name = QStringLiteral("FilterForm"), .command = desktop.Command(cmd::FilterBtn)},
        {.prepare =
             [&desktop](TFilterForm& w) {
                 // The journal is looked up at each call instead of being stored, as it may be
                 // opened or closed while this window lives. LoadData and ApplyBtnClick therefore
                 // test the result for null.
                 w.Journal = [&desktop] { return OrdersJournalOf(desktop); };
                 // The period menu holds the main window's period items.
                 w.PeriodMenu->clear();
                 // A heading is added just before the first command of its kind, so the commands
                 // must come in order of code: 1 opens the months, 31 the quarters, 41 the years.
                 // The menu shares the main window's actions and doesn't own them, so clearing it
                 // deletes none of them.
                 for (const PeriodCommand& p : PeriodCommands()) {
                     if (p.code == 1)
                         w.PeriodMenu->addSection(QStringLiteral("Месяц"));
                     if (p.code == 31)
                         w.PeriodMenu->addSection(QStringLiteral("Квартал"));
                     if (p.code == 41)
                         w.PeriodMenu->addSection(QStringLiteral("Год"));
                     if (QAction* a = desktop.Command(p.id))
                         w.PeriodMenu->addAction(a);
                 }
             },
         .load =
             [](TFilterForm& w) {
                 w.LoadData();
                 w.ApplyBtn->setFocus();
             }});
}


}  // namespace kv
