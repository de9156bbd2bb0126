// The editing aids of the orders filter window: a changed value ticks its
// condition, a ticked list picks a sensible entry, "с" never stays after
// "по", the searches in the lists and in the grids of clients, performers and
// company groups, the wheel over a list, the focus after a choice and the
// period menu of the order dates.
#include "journal/windows/FilterRows.h"
#include "journal/windows/FilterUnit.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/HiddenContacts.h"
#include "shell/windows/Messages.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>

namespace kv {

using namespace filterform;

namespace {

using FL = FilterField;

// A search field's text that nothing holds.
void tellNotFound()
{
    ShowInformation(QStringLiteral("Результат поиска"), QStringLiteral("<b>Не найдено</b> соответствий."));
}

}  // namespace

void TFilterForm::addEditingAids()
{
    // Ticking a list condition with no entry chosen picks a sensible one.
    const std::pair<FilterField, int> defaults[] = {
        {FL::OrderState, 1},      {FL::OrderUserState, 0}, {FL::PaymentType, 0},   {FL::WorkerPaymentType, 0},
        {FL::PD, 1},              {FL::ClientDocuments, 1}, {FL::WorkerDocuments, 1}, {FL::ClientPayment, 1},
        {FL::WorkerPayment, 1},   {FL::DispPayment, 1},    {FL::BonusPayment, 1},
    };
    for (const auto& [field, entry] : defaults) {
        ConditionRow& row = m_rows[std::size_t(field)];
        connect(row.box, &QCheckBox::clicked, this, ui::Guard([this, &row, e = entry](bool on) {
            if (on && m_editing && row.list->currentIndex() < 0) {
                m_editing = false;
                row.list->setCurrentIndex(e);
                m_editing = true;
            }
        }));
    }
    // Documents received: today's dates to start with.
    for (FilterField field : {FL::ClientDocuments, FL::WorkerDocuments}) {
        ConditionRow& row = m_rows[std::size_t(field)];
        connect(row.list, &QComboBox::activated, this, ui::Guard([this, &row](int i) {
            if (i == 0 && m_editing) {
                const QDate today = ctx().clock().today();
                row.from->setDate(today);
                row.to->setDate(today);
            }
        }));
    }
    // A typed invoice number or postfix means an issued invoice.
    ConditionRow& pd = m_rows[std::size_t(FL::PD)];
    for (QLineEdit* e : {pd.text2, pd.text3}) {
        connect(e, &QLineEdit::textEdited, this, ui::Guard([this, &pd] {
            if (!m_editing)
                return;
            m_editing = false;
            pd.box->setChecked(true);
            pd.list->setCurrentIndex(0);
            m_editing = true;
        }));
    }
    // List search: the first entry containing the typed text is chosen;
    // "далее" goes to the next one.
    for (FilterField field : {FL::Gruz, FL::Load, FL::Unload, FL::Customer, FL::Agent, FL::Driver, FL::AutoName,
                              FL::AutoNumber, FL::TrailerName, FL::TrailerNumber}) {
        ConditionRow& row = m_rows[std::size_t(field)];
        auto* search = new QLineEdit(row.box->parentWidget());
        search->setPlaceholderText(QStringLiteral(" Найти"));
        ui::LimitToFormat(search, 60);
        auto* next = new QLabel(QStringLiteral("<a href=\"#\">далее</a>"), row.box->parentWidget());
        row.editors->addWidget(search);
        row.editors->addWidget(next);
        row.search = search;
        auto find = [this, &row, search](int after) {
            const QString t = search->text().trimmed();
            if (t.isEmpty())
                return;
            for (int i = after + 1; i < row.list->count(); ++i) {
                if (row.list->itemText(i).contains(t, Qt::CaseInsensitive)) {
                    m_editing = false;
                    row.list->setCurrentIndex(i);
                    m_editing = true;
                    row.box->setChecked(true);
                    return;
                }
            }
        };
        connect(search, &QLineEdit::textEdited, this, ui::Guard([find] { find(-1); }));
        connect(next, &QLabel::linkActivated, this, ui::Guard([find, &row] { find(row.list->currentIndex()); }));
        // Enter on a text that no entry holds says so.
        connect(search, &QLineEdit::returnPressed, this, ui::Guard([&row, search] {
            const QString t = search->text().trimmed();
            for (int i = 0; i < row.list->count(); ++i) {
                if (t.isEmpty() || row.list->itemText(i).contains(t, Qt::CaseInsensitive))
                    return;
            }
            tellNotFound();
        }));
    }

    for (FilterField field : {FL::Client, FL::Worker, FL::CompanyGroup})
        addGridSearch(field);

    // A "с" value left after its "по" value carries the "по" value along.
    for (const RowDef& d : Rows()) {
        ConditionRow& row = m_rows[std::size_t(d.field)];
        if (row.numFrom) {
            connect(row.numFrom, &QSpinBox::editingFinished, this, [&row] {
                if (row.numFrom->value() > row.numTo->value())
                    row.numTo->setValue(row.numFrom->value());
            });
        }
        if (row.from) {
            connect(row.from, &QDateTimeEdit::editingFinished, this, [&row] {
                if (row.from->date() > row.to->date())
                    row.to->setDate(row.from->date());
            });
        }
    }
}

void TFilterForm::addGridSearch(FilterField f)
{
    // A search field whose rows (name, phone, INN/KPP) open under it; a
    // double click or Enter takes the current row into the list.
    ConditionRow& row = m_rows[std::size_t(f)];
    QWidget* p = row.box->parentWidget();
    row.search = new QLineEdit(p);
    row.search->setPlaceholderText(QStringLiteral(" Найти"));
    ui::LimitToFormat(row.search, 60);
    row.editors->addWidget(row.search);
    connect(row.search, &QLineEdit::textEdited, this, ui::Guard([this, f, &row](const QString& typed) {
        const QString t = typed.trimmed();
        row.grid->clear();
        for (const GridRow& g : m_gridRows[std::size_t(f)]) {
            if (t.isEmpty() || g.shown.contains(t, Qt::CaseInsensitive)) {
                auto* item = new QListWidgetItem(g.shown, row.grid);
                item->setData(Qt::UserRole, g.name);
            }
        }
        row.grid->setCurrentRow(0);
        row.grid->setVisible(row.grid->count() > 0);
    }));
    connect(row.search, &QLineEdit::returnPressed, this, ui::Guard([this, f, &row] {
        if (!takeGridRow(f) && !row.search->text().trimmed().isEmpty())
            tellNotFound();
    }));
    connect(row.grid, &QListWidget::itemDoubleClicked, this, ui::Guard([this, f] { takeGridRow(f); }));
}

bool TFilterForm::takeGridRow(FilterField f)
{
    ConditionRow& row = m_rows[std::size_t(f)];
    if (!row.grid || row.grid->isHidden() || !row.grid->currentItem())
        return false;
    const QString name = row.grid->currentItem()->data(Qt::UserRole).toString();
    m_editing = false;
    row.list->setCurrentIndex(row.list->findText(name, Qt::MatchFixedString));
    row.list->setEditText(name);
    m_editing = true;
    row.box->setChecked(true);
    row.grid->hide();
    row.search->clear();
    return true;
}

void TFilterForm::fillGridRows()
{
    struct Source {
        FilterField field;
        QString sql;
    };
    const Source sources[] = {
        {FL::Client, QStringLiteral("select Организация as Имя, КлтТел as Тел, ИННКПП as ИНН, Manager_ID as М "
                                    "from Клиенты where Активно=1 ")
                         + ctx().session().UserCond + QStringLiteral(" order by Организация")},
        {FL::Worker, QStringLiteral("select Исполнитель as Имя, ИспТел as Тел, ИспИННКПП as ИНН, 0 as М from Исполнители "
                                    "where Активно=1 order by Исполнитель")},
        {FL::CompanyGroup,
         QStringLiteral("select GroupName as Имя, '' as Тел, '' as ИНН, 0 as М from CompanyGroup order by GroupName")},
    };
    for (const Source& s : sources) {
        QList<GridRow>& rows = m_gridRows[std::size_t(s.field)];
        rows.clear();
        db::Query q(ctx().db(), s.sql);
        for (q.open(); !q.eof(); q.next()) {
            const QString name = q.str(QStringLiteral("Имя"));
            if (name.isEmpty())
                continue;
            QString shown = name;
            // A client's phone the user may not see is neither shown nor
            // searched in the list.
            const bool hidden = s.field == FL::Client && !ClientContactsVisible(ctx().session(), q.integer(QStringLiteral("М")));
            const QString phone = hidden ? QString() : q.str(QStringLiteral("Тел")), inn = q.str(QStringLiteral("ИНН"));
            if (!phone.isEmpty() || !inn.isEmpty())
                shown += QStringLiteral(" — ") + QString(phone + u' ' + inn).trimmed();
            rows.append({name, shown});
        }
    }
}

void TFilterForm::tickOnChange(FilterField f, QObject* editor)
{
    // Editing a condition ticks it (not while the window fills itself).
    auto tick = [this, f] {
        if (m_editing)
            m_rows[std::size_t(f)].box->setChecked(true);
    };
    if (auto* c = qobject_cast<QComboBox*>(editor))
        connect(c, &QComboBox::activated, this, tick);
    else if (auto* e = qobject_cast<QLineEdit*>(editor))
        connect(e, &QLineEdit::textEdited, this, tick);
    else if (auto* d = qobject_cast<QDateTimeEdit*>(editor))
        connect(d, &QDateTimeEdit::dateTimeChanged, this, tick);
    else if (auto* s = qobject_cast<QSpinBox*>(editor))
        connect(s, &QSpinBox::valueChanged, this, tick);
    else if (auto* m = qobject_cast<QDoubleSpinBox*>(editor))
        connect(m, &QDoubleSpinBox::valueChanged, this, tick);
}

void TFilterForm::wheelRule(QComboBox* list)
{
    list->installEventFilter(this);
    m_wheelLists.insert(list, list);
    if (QLineEdit* text = list->lineEdit()) {
        // The wheel over the text field of a list reaches the field first.
        text->installEventFilter(this);
        m_wheelLists.insert(text, list);
    }
}

void TFilterForm::focusAfterChoice(QComboBox* list, QWidget* target)
{
    // Only a choice from the drop-down hands the focus on: the drop-down's
    // view marks the list while it is open, and the mark is dropped once the
    // choice has been handled.
    list->view()->installEventFilter(this);
    m_dropDowns.insert(list->view(), list);
    connect(list, &QComboBox::activated, this, ui::Guard([this, list, target] {
        if (!list->property("kvDropped").toBool() || !m_editing)
            return;
        list->setProperty("kvDropped", false);
        // Once the drop-down has closed and the choice is handled.
        QTimer::singleShot(0, target, ui::Guard([target] { target->setFocus(Qt::OtherFocusReason); }));
    }));
}

bool TFilterForm::eventFilter(QObject* watched, QEvent* e)
{
    if (QComboBox* list = m_dropDowns.value(watched)) {
        if (e->type() == QEvent::Show)
            list->setProperty("kvDropped", true);
        else if (e->type() == QEvent::Hide)
            QTimer::singleShot(0, list, ui::Guard([list] { list->setProperty("kvDropped", false); }));
        return false;
    }
    if (e->type() == QEvent::Wheel) {
        if (QComboBox* list = m_wheelLists.value(watched)) {
            // The wheel moves a list's entry only while the list has the focus,
            // one step, never past either end, and ticks nothing.
            QWidget* focused = window()->focusWidget();
            if (focused && (focused == list || list->isAncestorOf(focused))) {
                const int step = static_cast<QWheelEvent*>(e)->angleDelta().y();
                const int i = list->currentIndex();
                const int next = step < 0 ? i + 1 : (step > 0 ? i - 1 : i);
                if (next != i && next >= 0 && next < list->count()) {
                    const bool editing = m_editing;
                    m_editing = false;
                    list->setCurrentIndex(next);
                    m_editing = editing;
                }
            }
            return true;
        }
    }
    return TChildForm::eventFilter(watched, e);
}

void TFilterForm::SetPeriod(int p)
{
    if (CurDateType < 1 || CurDateType > 3)
        return;
    const FilterField f = CurDateType == 1 ? FL::OrderCreate : (CurDateType == 2 ? FL::OrderStart : FL::OrderEnd);
    ConditionRow& row = m_rows[std::size_t(f)];
    QDate first, last;
    if (!FilterPeriodDays(p, row.from->date().year(), ctx().clock().today(), &first, &last))
        return;
    row.from->setDate(first);
    row.to->setDate(last);
    row.box->setChecked(true);
}

}  // namespace kv
