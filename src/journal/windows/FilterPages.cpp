// The pages of the orders filter window: its rows of conditions with their
// editors, the buttons, the preset row and the archive scope, and the tints
// of "Цветовые акценты полей".
#include "journal/windows/FilterRows.h"
#include "ui/WindowSize.h"
#include "journal/windows/FilterUnit.h"

#include "journal/FilterPresets.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/FieldTint.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace kv {

using namespace filterform;

namespace {

using FL = FilterField;

// Builds the orders filter window from one table of rows: each entry names a field, its page, its
// caption and the kind of editor. build() makes the pages, has addRow() fill a ConditionRow in
// m_rows for each entry, and then adds the aids, tints, period menu, archive scope, presets and
// buttons. The order matters, because later steps use the widgets that earlier ones stored in
// m_rows. Each kind of editor creates only its own widgets and leaves the other pointers of the
// row null, so code that walks over all rows has to test them.
const char* const kPaid = "Оплачено|Не оплачено";
const char* const kDocs = "Получены|Не получены";

// The order here is the order on the page, since addRow() puts each row under the last one; the
// second value is the index into the pages made from kPages. For fixed lists the text is split at
// "|" and other code relies on the positions: entry 0 of kDocs opens the dates, and
// addEditingAids() picks default entries by index. Append new entries at the end rather than
// reorder them. For Values and Info rows the text is a select, which addRow() does not run.
const RowDef kRows[] = {
    {FL::OrderNumber, 0, "№ заказа:", Editor::Numbers},
    {FL::OrderCreate, 0, "Дата/время создания:", Editor::Moments},
    {FL::OrderStart, 0, "Дата/время начала заказа:", Editor::Moments},
    {FL::OrderEnd, 0, "Дата/время окончания заказа:", Editor::Moments},
    {FL::OrderState, 0, "Состояние:", Editor::Entries, "Не определен|Запланирован|В движении|Завершен"},
    {FL::OrderUserState, 0, "Статус:", Editor::Entries},
    {FL::ClientGroup, 1, "Категория клиента:", Editor::Values, "select distinct Наименование from Группы order by Наименование"},
    {FL::Client, 1, "Клиент:", Editor::Values, "", true},
    {FL::Customer, 1, "Контактное лицо:", Editor::Values,
     "select distinct ФИО from Заказчики where Активно=1 order by ФИО"},
    {FL::ClientDocuments, 1, "Документы:", Editor::DocDays, kDocs},
    {FL::ClientManager, 1, "Менеджер клиента:", Editor::Values,
     "select distinct ФИО from Пользователи where Active=1 order by ФИО"},
    {FL::CompanyGroup, 1, "Группа компаний:", Editor::Values, "select GroupName from CompanyGroup order by GroupName"},
    {FL::WorkerType, 2, "Тип перевозчика:", Editor::Entries, "Наша организация|Привлеченная организация"},
    {FL::Worker, 2, "Исполнитель:", Editor::Values,
     "select distinct Исполнитель from Исполнители where Активно=1 order by Исполнитель", true},
    {FL::Driver, 2, "Водитель:", Editor::Values, "select distinct Водитель from Водители where Активно=1 order by Водитель"},
    {FL::WorkerDocuments, 2, "Документы:", Editor::DocDays, kDocs},
    {FL::WorkerGroup, 2, "Категория исполнителя:", Editor::Values,
     "select distinct Наименование from Категории order by Наименование"},
    {FL::Agent, 2, "Контактное лицо:", Editor::Values},
    {FL::AutoType, 3, "Тип транспорта:", Editor::Values,
     "select distinct Наименование from ТС where Активно=1 order by Наименование", true},
    {FL::AutoName, 3, "Марка а/м:", Editor::Values, "select distinct Марка from Авто where Активно=1 order by Марка"},
    {FL::AutoNumber, 3, "Номер а/м:", Editor::Values, "select distinct Номер from Авто where Активно=1 order by Номер"},
    {FL::TrailerName, 3, "Марка прицепа:", Editor::Values,
     "select distinct ПрицепМарка from Прицепы where Активно=1 order by ПрицепМарка"},
    {FL::TrailerNumber, 3, "Номер прицепа:", Editor::Values,
     "select distinct ПрицепНомер from Прицепы where Активно=1 order by ПрицепНомер"},
    {FL::Gruz, 4, "Груз:", Editor::Values, "select distinct Груз from Заказы order by Груз", true},
    {FL::Load, 4, "Загрузка:", Editor::Values,
     "select distinct Загрузка from Заказы where Загрузка is not null order by Загрузка", true},
    {FL::Unload, 4, "Разгрузка:", Editor::Values,
     "select distinct Разгрузка from Заказы where Разгрузка is not null order by Разгрузка", true},
    {FL::Complect, 4, "Комплектация:", Editor::Values, "select distinct Комплектация from Заказы order by Комплектация"},
    {FL::GruzMass, 4, "Вес:", Editor::Text, "", false, 10},
    {FL::GruzVol, 4, "Объем:", Editor::Text, "", false, 10},
    {FL::GruzLoad, 4, "Тип загрузки:", Editor::Text, "", false, 10},
    {FL::GruzUnload, 4, "Тип выгрузки:", Editor::Text, "", false, 10},
    {FL::Source, 5, "Источник:", Editor::Values,
     "select distinct Наименование from Источники where Active=1 order by Наименование"},
    {FL::Advert, 5, "Реклама:", Editor::Values, "select distinct Наименование from Реклама order by Наименование"},
    {FL::Disp, 5, "Диспетчер:", Editor::Values, "select distinct ФИО from Диспетчеры order by ФИО"},
    {FL::Manager, 5, "Менеджер заказа:", Editor::Values, "select distinct ФИО from Пользователи where Active=1 order by ФИО"},
    {FL::FirmWorker, 5, "Фирма для исполнителя:", Editor::Values, "select Firm from Фирмы where Active=1 order by Firm"},
    {FL::Department, 5, "Отдел:", Editor::Values, "select Отдел from Отделы where Активно=1 order by Отдел"},
    {FL::Info, 6, "Информационная позиция:", Editor::Info, "select Наименование from ИнфоПозиции order by Наименование", true},
    {FL::Summ, 7, "Сумма заказа:", Editor::Money},
    {FL::ClientSumm, 7, "Бонус:", Editor::Money},
    {FL::WorkerSumm, 7, "Исполнителю:", Editor::Money},
    {FL::DispSumm, 7, "Диспетчеру:", Editor::Money},
    {FL::Profit, 7, "Прибыль:", Editor::Money},
    {FL::TarifType, 7, "Тарификация:", Editor::Tarif, "Фиксированная ставка|Расчет по тарифам"},
    {FL::PaymentType, 8, "Расчет с клиентом:", Editor::Entries},
    {FL::ClientPayment, 8, "Оплата клиента:", Editor::Entries, kPaid},
    {FL::WorkerPayment, 8, "Оплата исполнителю:", Editor::Entries, kPaid},
    {FL::DispPayment, 8, "Оплата диспетчеру:", Editor::Entries, kPaid},
    {FL::ClientPaymentLimit, 8, "Срок оплаты клиента:", Editor::Days},
    {FL::WorkerPaymentLimit, 8, "Срок оплаты исполнителю:", Editor::Days},
    {FL::ClientPaymentDate, 8, "Дата оплаты клиента:", Editor::Days},
    {FL::WorkerPaymentDate, 8, "Дата оплаты исполнителю:", Editor::Days},
    {FL::DispPaymentDate, 8, "Дата оплаты диспетчеру:", Editor::Days},
    {FL::WorkerPaymentType, 8, "Расчет с исполнителем:", Editor::Entries},
    {FL::BonusPayment, 8, "Оплата бонуса:", Editor::Entries, kPaid},
    {FL::BonusPaymentDate, 8, "Дата оплаты бонуса:", Editor::Days},
    {FL::PD, 9, "Счет:", Editor::Invoice, "Выписан|Не выписан"},
    {FL::InvoiceCreate, 9, "Дата выставления счета:", Editor::Days},
    {FL::ActCreate, 9, "Дата формирования акта:", Editor::Days},
    {FL::ActOrig, 9, "Дата поступления оригинала акта:", Editor::Days},
};

// The editors' tints by group (colours as stored, blue in the high byte).
constexpr TColor kLoadTint = 15138815;     // loading, the "с" of the order dates
// With blue in the high byte, 12582911 is 0xBFFFFF: blue 191, green 255, red 255, a pale yellow.
// Read as ordinary RGB it would come out pale cyan, so these values have to pass through
// ui::ToQColor.
constexpr TColor kUnloadTint = 12582911;   // unloading, the "по" of the order dates
constexpr TColor kClientTint = 15134719;
constexpr TColor kWorkerTint = 15794160;
constexpr TColor kDispTint = 16775408;
constexpr TColor kBonusTint = 16379635;
constexpr TColor kProfitTint = 15400959;
constexpr TColor kOtherTint = 15921906;
constexpr TColor kPageTint = 16316664;

// The groups follow the party a field concerns, not the page it stands on: the order sum on page 7
// and the client's payment rows on page 8 share the tint of the client rows on page 1. A field not
// listed here, such as the trailer rows, gets kOtherTint, so a new field needs a case only if it
// belongs to a group.
TColor groupTint(FilterField f)
{
    switch (f) {
    case FL::Load: return kLoadTint;
    case FL::Unload: return kUnloadTint;
    case FL::Client:
    case FL::ClientGroup:
    case FL::ClientManager:
    case FL::CompanyGroup:
    case FL::Customer:
    case FL::PaymentType:
    case FL::ClientPayment:
    case FL::ClientPaymentLimit:
    case FL::ClientPaymentDate:
    case FL::Summ: return kClientTint;
    case FL::Worker:
    case FL::WorkerGroup:
    case FL::WorkerType:
    case FL::Agent:
    case FL::Driver:
    case FL::AutoName:
    case FL::AutoNumber:
    case FL::WorkerPaymentType:
    case FL::WorkerPayment:
    case FL::WorkerPaymentLimit:
    case FL::WorkerPaymentDate:
    case FL::WorkerSumm: return kWorkerTint;
    case FL::Source:
    case FL::Advert:
    case FL::Disp:
    case FL::DispPayment:
    case FL::DispPaymentDate:
    case FL::DispSumm: return kDispTint;
    case FL::AutoType:
    case FL::BonusPayment:
    case FL::BonusPaymentDate:
    case FL::ClientSumm: return kBonusTint;
    case FL::Profit: return kProfitTint;
    default: return kOtherTint;
    }
}

void tint(QWidget* w, TColor c)
{
    // ColorFields() passes every editor pointer a row can have, and most are null for a given kind
    // of editor.
    if (!w)
        return;
    ui::TintField(w, ui::ToQColor(c));
}

// Typing stops at the characters a preset keeps of the text; an entry of the
// list that is longer is taken whole (the journal is filtered by it, a preset
// refuses it with a message) and can be shortened.
class TypedWidth : public QValidator {
public:
    // The line edit is the parent, so the validator is deleted with it and m_edit cannot outlive
    // its target. QComboBox::setValidator takes no ownership, which makes this parent necessary.
    TypedWidth(QLineEdit* edit, int width) : QValidator(edit), m_edit(edit), m_width(width) {}

    State validate(QString& input, int&) const override
    {
        // With a width of 30, an input of 30 characters is Acceptable and one of 31 is Invalid,
        // unless the field's text at that moment is longer than the input. Intermediate is not
        // used, so a text is never held back as unfinished.
        return input.size() <= m_width || input.size() < m_edit->text().size() ? Acceptable : Invalid;
    }

private:
    QLineEdit* m_edit;
    int m_width;
};

}  // namespace

// Labels and editors are hidden together so that no lone "с" or "по" stays in the row. Null
// pointers are skipped, so a call made before the date editors exist would do nothing and leave
// them visible.
void TFilterForm::ShowDates(ConditionRow& row, bool shown)
{
    for (QWidget* w : std::initializer_list<QWidget*>{row.fromLabel, row.from, row.toLabel, row.to}) {
        if (w)
            w->setVisible(shown);
    }
}

void TFilterForm::FitNotToContents(QComboBox* list)
{
    // A list of names from the database is as wide as its row gives it, not
    // as its longest name: a long name never widens the window.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under this policy the size hint comes from this count of characters and not from the
    // entries, so filling the list later does not change the layout. The row's stretch can still
    // make it wider.
    list->setMinimumContentsLength(12);
}

// The span points into a constant table that lives as long as the program, so the spans and the
// references from RowOf() can be kept.
std::span<const RowDef> filterform::Rows()
{
    return kRows;
}

// A linear search that returns the first match. Every field asked for must have a row in kRows:
// with none the code reaches Q_UNREACHABLE, which is undefined behaviour in a release build, not
// an error to catch. A field entered twice would have its first definition built twice.
const RowDef& filterform::RowOf(FilterField f)
{
    for (const RowDef& d : kRows) {
        if (d.field == f)
            return d;
    }
    Q_UNREACHABLE();
}

QWidget* TFilterForm::page(int index)
{
    return m_pages[index];
}

// The steps depend on each other. The rows need the pages; addEditingAids() uses the boxes, lists
// and grids that addRow() made; ColorFields() silently skips any editor not yet created; and the
// focus rule at the end needs ApplyBtn. The handlers set up in addRow() may mention PeriodMenu and
// ApplyBtn earlier, because they run only on a click, when both exist.
void TFilterForm::build()
{
    auto* column = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Every page's tab is shown: the window is as wide as the tabs need.
    Pages->setUsesScrollButtons(false);
    Pages->setElideMode(Qt::ElideNone);
    for (const char* caption : kPages) {
        auto* p = new QWidget(Pages);
        auto* grid = new QGridLayout(p);
        grid->setColumnStretch(1, 1);
        m_pages << p;
        Pages->addTab(p, Utf8(caption));
    }
    column->addWidget(Pages, 1);
    for (const RowDef& d : Rows())
        addRow(d.field);
    // The rows from the top of each page; the room left is below them.
    for (QWidget* p : m_pages) {
        auto* grid = static_cast<QGridLayout*>(p->layout());
        // rowCount() is the index just past the last row, so the stretch goes to an empty row and
        // the conditions keep their natural height. It must come after all addRow() calls, or
        // later rows would land below the stretched one.
        grid->setRowStretch(grid->rowCount(), 1);
    }
    addEditingAids();
    if (ctx().options().personal.ColorFields)
        ColorFields();

    // The period menu of the order date rows.
    PeriodMenu = new QMenu(this);
    PeriodMenu->setObjectName(QStringLiteral("PeriodMenu"));
    const char* const months[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь",
                                  "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // The code is what SetPeriod() hands to FilterPeriodDays(): 1 to 12 for a month, 31 to 34 for
    // a quarter, 41 for the time since the start of the year. March is 3 and the second quarter is
    // 32. The menu serves three date rows, and CurDateType, set when it opens, tells which one is
    // filled; the year comes from that row's "с" date.
    auto periodItem = [this](const QString& caption, int code) {
        PeriodMenu->addAction(caption, this, ui::Guard([this, code] { SetPeriod(code); }));
    };
    PeriodMenu->addSection(QStringLiteral("Месяц"));
    for (int m = 1; m <= 12; ++m)
        periodItem(Utf8(months[m - 1]), m);
    PeriodMenu->addSection(QStringLiteral("Квартал"));
    for (int q = 1; q <= 4; ++q)
        periodItem(QStringLiteral("%1 квартал").arg(q), 30 + q);
    PeriodMenu->addSection(QStringLiteral("Год"));
    periodItem(QStringLiteral("С начала года"), 41);

    // The archive scope.
    auto* scope = new QHBoxLayout;
    OrderStatus0 = new QRadioButton(QStringLiteral("Все заказы"), this);
    OrderStatus1 = new QRadioButton(QStringLiteral("Активные"), this);
    OrderStatus2 = new QRadioButton(QStringLiteral("Архив"), this);
    OrderStatus0->setObjectName(QStringLiteral("OrderStatus0"));
    OrderStatus1->setObjectName(QStringLiteral("OrderStatus1"));
    OrderStatus2->setObjectName(QStringLiteral("OrderStatus2"));
    OrderStatus0->setChecked(true);
    // The three act as one choice.
    auto* scopes = new QButtonGroup(this);
    scopes->addButton(OrderStatus0);
    scopes->addButton(OrderStatus1);
    scopes->addButton(OrderStatus2);
    scope->addWidget(OrderStatus0);
    scope->addWidget(OrderStatus1);
    scope->addWidget(OrderStatus2);
    scope->addStretch(1);
    column->addLayout(scope);

    // Presets.
    auto* presets = new QHBoxLayout;
    presets->addWidget(new QLabel(QStringLiteral("Шаблоны условий:"), this));
    FilterList = new QComboBox(this);
    FilterList->setObjectName(QStringLiteral("FilterList"));
    FilterList->setMinimumWidth(250);
    FitNotToContents(FilterList);
    // activated is sent only when the user picks an entry, so code that fills the list or sets its
    // index does not start FilterListChange().
    connect(FilterList, &QComboBox::activated, this, ui::Guard([this] { FilterListChange(); }));
    presets->addWidget(FilterList, 1);
    PDPresetMenuBtn = new QLabel(QStringLiteral("<a href=\"#\">Еще</a>"), this);
    PDPresetMenuBtn->setObjectName(QStringLiteral("PDPresetMenuBtn"));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Создать"), this, ui::Guard([this] { NewFilterPreset(); }));
    menu->addAction(QStringLiteral("Сохранить"), this, ui::Guard([this] { SaveFilterPreset(); }));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Удалить"), this, ui::Guard([this] { RemoveFilterPreset(); }));
    connect(PDPresetMenuBtn, &QLabel::linkActivated, this, ui::Guard([menu] { menu->popup(QCursor::pos()); }));
    presets->addWidget(PDPresetMenuBtn);
    column->addLayout(presets);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    // Takes the member pointer by reference and fills it, so the calls below both create the
    // buttons and set their order from left to right. The stretch added before the last call
    // pushes "Отмена" to the right edge.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, const char* hint) {
        b = new QPushButton(Utf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(Utf8(hint));
        buttons->addWidget(b);
    };
    button(ApplyBtn, "ApplyBtn", "Применить", "Применить условия и закрыть окно фильтра");
    button(ShowBtn, "ShowBtn", "Показать", "Применить условия, но не закрывать окно фильтра");
    button(PlusBtn, "PlusBtn", "Плюс", "Добавить еще группу условий — со связью (ИЛИ)");
    button(ToDefaultBtn, "ToDefaultBtn", "Сброс", "Сбросить текущие условия фильтра");
    buttons->addStretch(1);
    button(CancelBtn, "CancelBtn", "Отмена", "");
    ApplyBtn->setDefault(true);
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(Apply::Apply); }));
    connect(ShowBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(Apply::Show); }));
    connect(PlusBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(Apply::Plus); }));
    connect(ToDefaultBtn, &QPushButton::clicked, this, ui::Guard([this] { ToDefaultBtnClick(); }));
    // Where the form sits in a sub-window frame, the frame is what gets closed; close() on the
    // form itself is used only when there is none.
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (QWidget* frame = SubWindow())
            frame->close();
        else
            close();
    }));
    column->addLayout(buttons);
    // The fields scroll above the buttons where the screen is too small.
    ui::ScrollBodyAbove(this);

    // The wheel and the focus after a choice, on every list of a condition
    // and on the preset list (focus only).
    for (const RowDef& d : Rows()) {
        // Most rows have no second list and some have none at all, hence the null test below. The
        // "=" / "~" list of a row is not among them, so it keeps Qt's own wheel behaviour and does
        // not pass the focus on.
        const ConditionRow& row = m_rows[std::size_t(d.field)];
        for (QComboBox* list : {row.list, row.list2}) {
            if (!list)
                continue;
            // This has to run after addRow() has settled whether the list is editable: wheelRule()
            // also watches the list's line edit, which exists only for an editable list.
            wheelRule(list);
            // The information position goes on to its value.
            focusAfterChoice(list, d.field == FL::Info && list == row.list ? static_cast<QWidget*>(row.text2) : ApplyBtn);
        }
    }
    focusAfterChoice(FilterList, ApplyBtn);
}

// Looks up the definition, puts the tick box in column 0 and the editors in column 1, and adds the
// extras of particular fields below. Handlers here and in addEditingAids() keep references to the
// ConditionRow, so the elements of m_rows must stay in place as long as the window lives.
void TFilterForm::addRow(FilterField f)
{
    const RowDef& d = RowOf(f);
    QWidget* p = page(d.page);
    auto* grid = static_cast<QGridLayout*>(p->layout());
    // The next free grid row. Quick dates, a search grid or the invoice sides go to r + 1, and no
    // field has more than one of these, so they cannot collide. A date row at r = 4 also takes 5,
    // and the following condition starts at 6.
    const int r = grid->rowCount();
    ConditionRow& row = m_rows[std::size_t(f)];
    row.box = new QCheckBox(Utf8(d.caption), p);
    grid->addWidget(row.box, r, 0);
    auto* editors = new QHBoxLayout;
    grid->addLayout(editors, r, 1);
    row.editors = editors;
    // Creates a list, stores it through the reference and splits the fixed entries at "|": kPaid
    // gives "Оплачено" as 0 and "Не оплачено" as 1. An empty source leaves the list to be filled
    // later and stops its width from following the names. The source is dereferenced at once, so
    // it may be empty but not null.
    auto entries = [&](QComboBox*& list, const char* source) {
        list = new QComboBox(p);
        if (!*source || d.editor == Editor::Values || d.editor == Editor::Info)
            FitNotToContents(list);
        if (*source)
            list->addItems(Utf8(source).split(u'|'));
        // Adding entries to an empty list selects the first one. Going back to -1 means nothing is
        // chosen yet, which is the state addEditingAids() looks for when a tick should pick a
        // default entry.
        list->setCurrentIndex(-1);
        editors->addWidget(list, 1);
        tickOnChange(f, list);
    };
    // The loop runs over the addresses of the two members, so one body creates both editors, and
    // comparing the address tells "с" from "по". tickOnChange() listens to dateTimeChanged, which
    // code also triggers, so dates set without the user need m_editing off if they must not tick
    // the box.
    auto range = [&](bool withTime) {
        for (QDateTimeEdit** e : {&row.from, &row.to}) {
            auto* label = new QLabel(e == &row.from ? QStringLiteral("с") : QStringLiteral("по"), p);
            (e == &row.from ? row.fromLabel : row.toLabel) = label;
            editors->addWidget(label);
            *e = new QDateTimeEdit(p);
            (*e)->setCalendarPopup(true);
            (*e)->setDisplayFormat(withTime ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
            editors->addWidget(*e, 1);
            tickOnChange(f, *e);
        }
    };
    switch (d.editor) {
    case Editor::Numbers:
        // A QSpinBox stops at 99 by default, so the range is widened to the largest int to take
        // real order numbers.
        for (QSpinBox** e : {&row.numFrom, &row.numTo}) {
            editors->addWidget(new QLabel(e == &row.numFrom ? QStringLiteral("с") : QStringLiteral("по"), p));
            *e = new QSpinBox(p);
            (*e)->setRange(0, 2147483647);
            editors->addWidget(*e, 1);
            tickOnChange(f, *e);
        }
        break;
    case Editor::Moments: range(true); break;
    case Editor::Days: range(false); break;
    case Editor::Entries: entries(row.list, d.source); break;
    case Editor::DocDays:
        entries(row.list, d.source);
        // The dates must exist before ShowDates() is called, since it passes over null pointers.
        // The handler below uses currentIndexChanged rather than activated, so an entry set by
        // code shows or hides the dates too.
        range(false);
        // The dates and their labels only for "Получены".
        connect(row.list, &QComboBox::currentIndexChanged, this, [&row](int i) { ShowDates(row, i == 0); });
        // The list is already at -1 and sends no signal until it changes, so the starting state is
        // set by hand.
        ShowDates(row, false);
        break;
    case Editor::Values:
    case Editor::Info:
        // An empty text is passed because the source of these rows is a select, or empty; given as
        // it is, it would show up as an entry of the list.
        entries(row.list, "");
        // This creates the line edit that the validator and the second tickOnChange() below attach
        // to, so it has to come first.
        row.list->setEditable(true);
        // Without this, Enter in the field would add the typed text to the list as a new entry.
        row.list->setInsertPolicy(QComboBox::NoInsert);
        if (const int width = FilterPresetTextWidth(f); width > 0 && d.editor == Editor::Values)
            row.list->setValidator(new TypedWidth(row.list->lineEdit(), width));
        // The connection made in entries() covers only a choice from the list; typing is reported
        // by the line edit.
        tickOnChange(f, row.list->lineEdit());
        if (d.editor == Editor::Info) {
            // An information position can only be picked, so the line edit is dropped again; the
            // value to look for is typed into text2.
            row.list->setEditable(false);
            row.text2 = new QLineEdit(p);
            ui::LimitToFormat(row.text2, 30);
            editors->addWidget(row.text2, 1);
            tickOnChange(f, row.text2);
        }
        break;
    case Editor::Text:
        row.text = new QLineEdit(p);
        ui::LimitToFormat(row.text, d.maxLength);
        editors->addWidget(row.text, 1);
        tickOnChange(f, row.text);
        if (f == FL::GruzLoad || f == FL::GruzUnload) {
            // The loading and unloading types come from a small menu.
            row.text->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row.text, &QWidget::customContextMenuRequested, this, ui::Guard([this, f](const QPoint&) {
                QMenu menu(this);
                for (const QString& kind : {QStringLiteral("верхняя"), QStringLiteral("боковая"), QStringLiteral("задняя")}) {
                    menu.addAction(kind, this, ui::Guard([this, f, kind] {
                        ConditionRow& r = m_rows[std::size_t(f)];
                        r.text->setText(kind);
                        // setText() does not send textEdited, so tickOnChange() misses this choice
                        // and the box is ticked here.
                        r.box->setChecked(true);
                        ApplyBtn->setFocus();
                    }));
                }
                menu.exec(QCursor::pos());
            }));
        }
        break;
    case Editor::Money:
        // QDoubleSpinBox accepts 0 to 99.99 by default. The wider range also admits negative sums,
        // for example a loss in the profit row.
        for (QDoubleSpinBox** e : {&row.sumFrom, &row.sumTo}) {
            editors->addWidget(new QLabel(e == &row.sumFrom ? QStringLiteral("от") : QStringLiteral("до"), p));
            *e = new QDoubleSpinBox(p);
            (*e)->setRange(-1e12, 1e12);
            (*e)->setDecimals(2);
            editors->addWidget(*e, 1);
            tickOnChange(f, *e);
        }
        break;
    case Editor::Tarif:
        entries(row.list, d.source);
        editors->addWidget(new QLabel(QStringLiteral("Тариф:"), p));
        row.list2 = new QComboBox(p);
        FitNotToContents(row.list2);
        editors->addWidget(row.list2, 1);
        // Connected after entries(), so filling the list and resetting it to -1 there does not
        // call LoadTarifList(). Later changes do, whether made by the user or by code.
        connect(row.list, &QComboBox::currentIndexChanged, this, ui::Guard([this] { LoadTarifList(); }));
        break;
    case Editor::Invoice:
        entries(row.list, d.source);
        editors->addWidget(new QLabel(QStringLiteral("№ счета:"), p));
        row.text2 = new QLineEdit(p);
        ui::LimitToFormat(row.text2, 30);
        editors->addWidget(row.text2);
        editors->addWidget(new QLabel(QStringLiteral("Постфикс:"), p));
        row.text3 = new QLineEdit(p);
        ui::LimitToFormat(row.text3, 20);
        editors->addWidget(row.text3);
        // Only the number is connected here. addEditingAids() handles typing in both the number
        // and the postfix: it ticks the row and chooses "Выписан".
        tickOnChange(f, row.text2);
        break;
    }
    if (d.mode) {
        // Index 0 means equal and 1 means contains, and a new list starts at 0. It is not passed
        // to tickOnChange(), so changing it alone does not tick the condition.
        row.mode = new QComboBox(p);
        row.mode->addItems({QStringLiteral("="), QStringLiteral("~")});
        row.mode->setItemData(0, QStringLiteral("Равно"), Qt::ToolTipRole);
        row.mode->setItemData(1, QStringLiteral("Содержит"), Qt::ToolTipRole);
        editors->addWidget(row.mode);
    }
    if (d.editor == Editor::Moments) {
        // Quick dates of the order date rows, and the period menu ("Еще").
        const int dateType = f == FL::OrderCreate ? 1 : (f == FL::OrderStart ? 2 : 3);
        auto* quick = new QHBoxLayout;
        auto link = [&](const QString& caption, const std::function<void()>& click) {
            auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption), p);
            quick->addWidget(l);
            connect(l, &QLabel::linkActivated, this, click);
        };
        // Captures the field and not the local references, because it runs long after addRow() has
        // returned. With offset -1 on 10 March the row becomes 9 March 00:00:00 to 9 March
        // 23:59:59, the whole day to the second.
        auto day = [this, f](int offset) {
            const QDate d = ctx().clock().today().addDays(offset);
            ConditionRow& row = m_rows[std::size_t(f)];
            row.from->setDateTime(QDateTime(d, QTime(0, 0)));
            row.to->setDateTime(QDateTime(d, QTime(23, 59, 59)));
            // The box is ticked explicitly: if the row already holds these moments, the editors
            // send no change signal and tickOnChange() would not run.
            row.box->setChecked(true);
        };
        link(QStringLiteral("Вчера"), [day] { day(-1); });
        link(QStringLiteral("Сегодня"), [day] { day(0); });
        if (f != FL::OrderCreate)
            link(QStringLiteral("Завтра"), [day] { day(1); });
        link(QStringLiteral("Еще"), [this, dateType] {
            // Must be set before the menu opens, since SetPeriod() picks its row by it: 1 for
            // creation, 2 for the start, 3 for the end. With any other value it does nothing.
            CurDateType = dateType;
            PeriodMenu->popup(QCursor::pos());
        });
        quick->addStretch(1);
        grid->addLayout(quick, r + 1, 1);
    }
    // The same three fields are passed to addGridSearch(), which uses row.grid without a test, so
    // both places must name the same fields. The grid stays hidden until typing finds rows, and
    // takeGridRow() treats a hidden grid as nothing to take.
    if (f == FL::Client || f == FL::Worker || f == FL::CompanyGroup) {
        // The grid of the search, in a row of its own under the condition.
        row.grid = new QListWidget(p);
        row.grid->hide();
        row.grid->setMaximumHeight(160);
        grid->addWidget(row.grid, r + 1, 1);
    }
    if (f == FL::Agent) {
        AgentIsStaff = new QCheckBox(QStringLiteral("Персонал"), p);
        AgentIsStaff->setObjectName(QStringLiteral("ReChangeBtn"));
        editors->addWidget(AgentIsStaff);
        // toggled also fires when code changes the box, so the caption and the list follow in that
        // case as well.
        connect(AgentIsStaff, &QCheckBox::toggled, this, [this](bool staff) {
            m_rows[std::size_t(FL::Agent)].box->setText(staff ? QStringLiteral("Персонал:") : QStringLiteral("Контактное лицо:"));
            ui::RunGuarded([this] { LoadAgentList(); });
        });
    }
    if (f == FL::PD) {
        PDType1 = new QRadioButton(QStringLiteral("Клиенту"), p);
        PDType2 = new QRadioButton(QStringLiteral("от Исполнителя"), p);
        PDType1->setChecked(true);
        // The group makes the two sides one choice of their own, independent of other radio
        // buttons that share the page.
        auto* sidesGroup = new QButtonGroup(this);
        sidesGroup->addButton(PDType1);
        sidesGroup->addButton(PDType2);
        auto* sides = new QHBoxLayout;
        sides->addWidget(PDType1);
        sides->addWidget(PDType2);
        sides->addStretch(1);
        grid->addLayout(sides, r + 1, 1);
    }
}

void TFilterForm::ColorFields()
{
    // The setting "Цветовые акценты полей": light pages, and the editors
    // tinted by the group they belong to.
    for (QWidget* p : m_pages) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, ui::ToQColor(kPageTint));
        p->setPalette(pal);
        // A plain QWidget does not paint its Window colour by itself; without this line the
        // palette set above would not show.
        p->setAutoFillBackground(true);
    }
    for (const RowDef& d : Rows()) {
        const ConditionRow& row = m_rows[std::size_t(d.field)];
        const TColor c = groupTint(d.field);
        for (QWidget* w : std::initializer_list<QWidget*>{row.list, row.text, row.numFrom, row.numTo, row.sumFrom,
                                                          row.sumTo, row.list2, row.text2, row.text3, row.grid})
            tint(w, c);
        const bool orderDates = d.field == FL::OrderCreate || d.field == FL::OrderStart || d.field == FL::OrderEnd;
        // In the three order date rows "с" and "по" get the loading and unloading tints. Other
        // date rows use their group's tint for both, so both payment dates of the client are in
        // kClientTint.
        tint(row.from, orderDates ? kLoadTint : c);
        tint(row.to, orderDates ? kUnloadTint : c);
    }
}

}  // namespace kv
