#include "journal/windows/FilterUnit.h"

#include "journal/FilterPresets.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

using FL = FilterField;

enum class Editor {
    Numbers,   // two whole numbers
    Moments,   // two dates with times
    Days,      // two dates
    Entries,   // a list of fixed entries
    DocDays,   // a list of fixed entries and two dates
    Values,    // a list of values from the database that takes any text
    Text,      // a text field
    Money,     // two amounts
    Tarif,     // the kind of rates and the tariff
    Invoice,   // the invoice: issued or not, its number and postfix
    Info,      // the position and its value
};

struct RowDef {
    FilterField field;
    int page;
    const char* caption;
    Editor editor;
    const char* source = "";  // the statement of a value list, or the entries joined by "|"
    bool mode = false;        // with the "=" / "~" switch
    int maxLength = 0;
};

const char* const kPages[] = {"Заказ", "Клиент", "Исполнитель", "Транспорт", "Груз",
                              "Источник", "Инфо", "Суммы", "Оплата", "ПД"};
const char* const kPaid = "Оплачено|Не оплачено";
const char* const kDocs = "Получены|Не получены";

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

const RowDef* rowDef(FilterField f)
{
    for (const RowDef& d : kRows) {
        if (d.field == f)
            return &d;
    }
    return nullptr;
}

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The group count in the caption: "2 условия", "5 условий", "21 условие".
QString groupWord(int n)
{
    const int last2 = n % 100, last = n % 10;
    if (last2 >= 11 && last2 <= 14)
        return QStringLiteral("условий");
    if (last == 1)
        return QStringLiteral("условие");
    if (last >= 2 && last <= 4)
        return QStringLiteral("условия");
    return QStringLiteral("условий");
}

Money moneyOf(const QDoubleSpinBox* b)
{
    return Money::fromKopecks(qRound64(b->value() * 100.0));
}

}  // namespace

TFilterForm::TFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фильтр заказов"));
    build();
    m_editing = false;
    setDefaults();
    m_editing = true;
    ui::SetDesignedSize(this, {710, 640});
}

QWidget* TFilterForm::page(int index)
{
    return m_pages[index];
}

void TFilterForm::build()
{
    auto* column = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    for (const char* caption : kPages) {
        auto* p = new QWidget(Pages);
        auto* grid = new QGridLayout(p);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(40, 1);
        m_pages << p;
        Pages->addTab(p, u8(caption));
    }
    column->addWidget(Pages, 1);
    for (const RowDef& d : kRows)
        addRow(d.field);
    addEditingAids();
    if (ctx().options().personal.ColorFields)
        ColorFields();

    // The period menu of the order date rows.
    PeriodMenu = new QMenu(this);
    PeriodMenu->setObjectName(QStringLiteral("PeriodMenu"));
    const char* const months[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь",
                                  "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    auto periodItem = [this](const QString& caption, int code) {
        PeriodMenu->addAction(caption, this, [this, code] { SetPeriod(code); });
    };
    PeriodMenu->addSection(QStringLiteral("Месяц"));
    for (int m = 1; m <= 12; ++m)
        periodItem(u8(months[m - 1]), m);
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
    connect(FilterList, &QComboBox::activated, this, [this] { ui::RunGuarded([this] { FilterListChange(); }); });
    presets->addWidget(FilterList, 1);
    PDPresetMenuBtn = new QLabel(QStringLiteral("<a href=\"#\">Еще</a>"), this);
    PDPresetMenuBtn->setObjectName(QStringLiteral("PDPresetMenuBtn"));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Создать"), this, [this] { ui::RunGuarded([this] { NewFilterPreset(); }); });
    menu->addAction(QStringLiteral("Сохранить"), this, [this] { ui::RunGuarded([this] { SaveFilterPreset(); }); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Удалить"), this, [this] { ui::RunGuarded([this] { RemoveFilterPreset(); }); });
    connect(PDPresetMenuBtn, &QLabel::linkActivated, this, [menu] { menu->popup(QCursor::pos()); });
    presets->addWidget(PDPresetMenuBtn);
    column->addLayout(presets);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption, const char* hint) {
        b = new QPushButton(u8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(u8(hint));
        buttons->addWidget(b);
    };
    button(ApplyBtn, "ApplyBtn", "Применить", "Применить условия и закрыть окно фильтра");
    button(ShowBtn, "ShowBtn", "Показать", "Применить условия, но не закрывать окно фильтра");
    button(PlusBtn, "PlusBtn", "Плюс", "Добавить еще группу условий — со связью (ИЛИ)");
    button(ToDefaultBtn, "ToDefaultBtn", "Сброс", "Сбросить текущие условия фильтра");
    buttons->addStretch(1);
    button(CancelBtn, "CancelBtn", "Отмена", "");
    ApplyBtn->setDefault(true);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { ApplyBtnClick(Apply::Apply); }); });
    connect(ShowBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { ApplyBtnClick(Apply::Show); }); });
    connect(PlusBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { ApplyBtnClick(Apply::Plus); }); });
    connect(ToDefaultBtn, &QPushButton::clicked, this, [this] { ToDefaultBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        if (QWidget* frame = SubWindow())
            frame->close();
        else
            close();
    });
    column->addLayout(buttons);

    // The wheel and the focus after a choice, on every list of a condition
    // and on the preset list (focus only).
    for (const RowDef& d : kRows) {
        const ConditionRow& row = m_rows[std::size_t(d.field)];
        for (QComboBox* list : {row.list, row.list2}) {
            if (!list)
                continue;
            wheelRule(list);
            // The information position goes on to its value.
            focusAfterChoice(list, d.field == FL::Info && list == row.list ? static_cast<QWidget*>(row.text2) : ApplyBtn);
        }
    }
    focusAfterChoice(FilterList, ApplyBtn);
}

void TFilterForm::addRow(FilterField f)
{
    const RowDef& d = *rowDef(f);
    QWidget* p = page(d.page);
    auto* grid = static_cast<QGridLayout*>(p->layout());
    const int r = grid->rowCount();
    ConditionRow& row = m_rows[std::size_t(f)];
    row.box = new QCheckBox(u8(d.caption), p);
    grid->addWidget(row.box, r, 0);
    auto* editors = new QHBoxLayout;
    grid->addLayout(editors, r, 1);
    row.editors = editors;
    auto entries = [&](QComboBox*& list, const char* source) {
        list = new QComboBox(p);
        if (*source)
            list->addItems(u8(source).split(u'|'));
        list->setCurrentIndex(-1);
        editors->addWidget(list, 1);
        tickOnChange(f, list);
    };
    auto range = [&](bool withTime) {
        for (QDateTimeEdit** e : {&row.from, &row.to}) {
            editors->addWidget(new QLabel(e == &row.from ? QStringLiteral("с") : QStringLiteral("по"), p));
            *e = new QDateTimeEdit(p);
            (*e)->setCalendarPopup(true);
            (*e)->setDisplayFormat(withTime ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
            editors->addWidget(*e, 1);
            tickOnChange(f, *e);
        }
    };
    switch (d.editor) {
    case Editor::Numbers:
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
        range(false);
        connect(row.list, &QComboBox::currentIndexChanged, this, [&row](int i) {
            row.from->setVisible(i == 0);
            row.to->setVisible(i == 0);
        });
        row.from->setVisible(false);
        row.to->setVisible(false);
        break;
    case Editor::Values:
    case Editor::Info:
        entries(row.list, "");
        row.list->setEditable(true);
        row.list->setInsertPolicy(QComboBox::NoInsert);
        tickOnChange(f, row.list->lineEdit());
        if (d.editor == Editor::Info) {
            row.list->setEditable(false);
            row.text2 = new QLineEdit(p);
            row.text2->setMaxLength(30);
            editors->addWidget(row.text2, 1);
            tickOnChange(f, row.text2);
        }
        break;
    case Editor::Text:
        row.text = new QLineEdit(p);
        row.text->setMaxLength(d.maxLength);
        editors->addWidget(row.text, 1);
        tickOnChange(f, row.text);
        if (f == FL::GruzLoad || f == FL::GruzUnload) {
            // The loading and unloading types come from a small menu.
            row.text->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row.text, &QWidget::customContextMenuRequested, this, [this, f](const QPoint&) {
                QMenu menu(this);
                for (const QString& kind : {QStringLiteral("верхняя"), QStringLiteral("боковая"), QStringLiteral("задняя")}) {
                    menu.addAction(kind, this, [this, f, kind] {
                        ConditionRow& r = m_rows[std::size_t(f)];
                        r.text->setText(kind);
                        r.box->setChecked(true);
                        ApplyBtn->setFocus();
                    });
                }
                menu.exec(QCursor::pos());
            });
        }
        break;
    case Editor::Money:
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
        editors->addWidget(row.list2, 1);
        connect(row.list, &QComboBox::currentIndexChanged, this, [this] { ui::RunGuarded([this] { LoadTarifList(); }); });
        break;
    case Editor::Invoice:
        entries(row.list, d.source);
        editors->addWidget(new QLabel(QStringLiteral("№ счета:"), p));
        row.text2 = new QLineEdit(p);
        row.text2->setMaxLength(30);
        editors->addWidget(row.text2);
        editors->addWidget(new QLabel(QStringLiteral("Постфикс:"), p));
        row.text3 = new QLineEdit(p);
        row.text3->setMaxLength(20);
        editors->addWidget(row.text3);
        tickOnChange(f, row.text2);
        break;
    }
    if (d.mode) {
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
        auto day = [this, f](int offset) {
            const QDate d = ctx().clock().today().addDays(offset);
            ConditionRow& row = m_rows[std::size_t(f)];
            row.from->setDateTime(QDateTime(d, QTime(0, 0)));
            row.to->setDateTime(QDateTime(d, QTime(23, 59, 59)));
            row.box->setChecked(true);
        };
        link(QStringLiteral("Вчера"), [day] { day(-1); });
        link(QStringLiteral("Сегодня"), [day] { day(0); });
        if (f != FL::OrderCreate)
            link(QStringLiteral("Завтра"), [day] { day(1); });
        link(QStringLiteral("Еще"), [this, dateType] {
            CurDateType = dateType;
            PeriodMenu->popup(QCursor::pos());
        });
        quick->addStretch(1);
        grid->addLayout(quick, r + 1, 1);
    }
    if (f == FL::Agent) {
        AgentIsStaff = new QCheckBox(QStringLiteral("Персонал"), p);
        AgentIsStaff->setObjectName(QStringLiteral("ReChangeBtn"));
        editors->addWidget(AgentIsStaff);
        connect(AgentIsStaff, &QCheckBox::toggled, this, [this](bool staff) {
            m_rows[std::size_t(FL::Agent)].box->setText(staff ? QStringLiteral("Персонал:") : QStringLiteral("Контактное лицо:"));
            ui::RunGuarded([this] { LoadAgentList(); });
        });
    }
    if (f == FL::PD) {
        PDType1 = new QRadioButton(QStringLiteral("Клиенту"), p);
        PDType2 = new QRadioButton(QStringLiteral("от Исполнителя"), p);
        PDType1->setChecked(true);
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
        connect(row.box, &QCheckBox::clicked, this, [this, &row, e = entry](bool on) {
            if (on && m_editing && row.list->currentIndex() < 0) {
                m_editing = false;
                row.list->setCurrentIndex(e);
                m_editing = true;
            }
        });
    }
    // Documents received: today's dates to start with.
    for (FilterField field : {FL::ClientDocuments, FL::WorkerDocuments}) {
        ConditionRow& row = m_rows[std::size_t(field)];
        connect(row.list, &QComboBox::activated, this, [this, &row](int i) {
            if (i == 0 && m_editing) {
                const QDate today = ctx().clock().today();
                row.from->setDate(today);
                row.to->setDate(today);
            }
        });
    }
    // A typed invoice number or postfix means an issued invoice.
    ConditionRow& pd = m_rows[std::size_t(FL::PD)];
    for (QLineEdit* e : {pd.text2, pd.text3}) {
        connect(e, &QLineEdit::textEdited, this, [this, &pd] {
            if (!m_editing)
                return;
            m_editing = false;
            pd.box->setChecked(true);
            pd.list->setCurrentIndex(0);
            m_editing = true;
        });
    }
    // List search: the first entry containing the typed text is chosen;
    // "далее" goes to the next one.
    for (FilterField field : {FL::Gruz, FL::Load, FL::Unload, FL::Customer, FL::Agent, FL::Driver, FL::AutoName,
                              FL::AutoNumber, FL::TrailerName, FL::TrailerNumber}) {
        ConditionRow& row = m_rows[std::size_t(field)];
        auto* search = new QLineEdit(row.box->parentWidget());
        search->setPlaceholderText(QStringLiteral(" Найти"));
        search->setMaxLength(60);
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
        connect(search, &QLineEdit::textEdited, this, [find] { find(-1); });
        connect(next, &QLabel::linkActivated, this, [find, &row] { find(row.list->currentIndex()); });
    }

    for (FilterField field : {FL::Client, FL::Worker, FL::CompanyGroup})
        addGridSearch(field);

    // A "с" value left after its "по" value carries the "по" value along.
    for (const RowDef& d : kRows) {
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
    auto* gridLayout = static_cast<QGridLayout*>(p->layout());
    row.search = new QLineEdit(p);
    row.search->setPlaceholderText(QStringLiteral(" Найти"));
    row.search->setMaxLength(60);
    row.editors->addWidget(row.search);
    row.grid = new QListWidget(p);
    row.grid->hide();
    row.grid->setMaximumHeight(160);
    int r = 0, c = 0, rs = 0, cs = 0;
    gridLayout->getItemPosition(gridLayout->indexOf(row.box), &r, &c, &rs, &cs);
    gridLayout->addWidget(row.grid, r + 1, 1);
    connect(row.search, &QLineEdit::textEdited, this, [this, f, &row](const QString& typed) {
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
    });
    connect(row.search, &QLineEdit::returnPressed, this, [this, f] { takeGridRow(f); });
    connect(row.grid, &QListWidget::itemDoubleClicked, this, [this, f] { takeGridRow(f); });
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
        {FL::Client, QStringLiteral("select Организация as Имя, КлтТел as Тел, ИННКПП as ИНН from Клиенты where Активно=1 ")
                         + ctx().session().UserCond + QStringLiteral(" order by Организация")},
        {FL::Worker, QStringLiteral("select Исполнитель as Имя, ИспТел as Тел, ИспИННКПП as ИНН from Исполнители "
                                    "where Активно=1 order by Исполнитель")},
        {FL::CompanyGroup, QStringLiteral("select GroupName as Имя, '' as Тел, '' as ИНН from CompanyGroup order by GroupName")},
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
            const QString phone = q.str(QStringLiteral("Тел")), inn = q.str(QStringLiteral("ИНН"));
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

void TFilterForm::fillList(QComboBox* list, const QString& sql, const QStringList& first)
{
    list->clear();
    list->addItems(first);
    db::Query q(ctx().db(), sql);
    q.open();
    for (; !q.eof(); q.next()) {
        const QString v = q.value(0).toString();
        if (!v.isEmpty())
            list->addItem(v);
    }
    list->setCurrentIndex(-1);
}

void TFilterForm::LoadData()
{
    const bool editing = m_editing;
    m_editing = false;
    FilterList->clear();
    FilterList->addItems(FilterPresetNames(ctx().db()));
    FilterList->setCurrentIndex(-1);
    const TOrdersListForm* j = Journal ? Journal() : nullptr;
    const int mode = j ? const_cast<TOrdersListForm*>(j)->Journal().settings().FilterMode : 0;
    (mode == 1 ? OrderStatus1 : mode == 2 ? OrderStatus2 : OrderStatus0)->setChecked(true);
    const bool statuses = j && const_cast<TOrdersListForm*>(j)->Journal().settings().UseOrderState;
    ConditionRow& status = m_rows[std::size_t(FL::OrderUserState)];
    fillList(status.list, QStringLiteral("select Состояние from Состояния where Активно=1 order by ID"),
             {QStringLiteral("(нет статуса)")});
    status.box->setVisible(statuses);
    status.list->setVisible(statuses);
    for (FilterField f : {FL::PaymentType, FL::WorkerPaymentType}) {
        QComboBox* list = m_rows[std::size_t(f)].list;
        list->clear();
        list->addItems(PayTypeNames());
        list->setCurrentIndex(-1);
    }
    for (const RowDef& d : kRows) {
        if ((d.editor == Editor::Values || d.editor == Editor::Info) && *d.source)
            fillList(m_rows[std::size_t(d.field)].list, u8(d.source),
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

void TFilterForm::LoadAgentList()
{
    fillList(m_rows[std::size_t(FL::Agent)].list,
             AgentIsStaff->isChecked() ? QStringLiteral("select distinct ФИО from Персонал where Активно=1 order by ФИО")
                                       : QStringLiteral("select distinct ФИО from ИспКонтакты where Активно=1 order by ФИО"));
}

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
    if (m_editing)
        row.box->setChecked(true);
}

void TFilterForm::setDefaults()
{
    const QDate today = ctx().clock().today();
    for (const RowDef& d : kRows) {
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
            row.to->setDateTime(QDateTime(today, d.editor == Editor::Moments ? QTime(23, 59, 59) : QTime(0, 0)));
        }
        if (d.editor == Editor::DocDays) {
            row.from->setVisible(false);
            row.to->setVisible(false);
        }
    }
}

void TFilterForm::ToDefaultBtnClick()
{
    FilterList->setCurrentIndex(-1);
    m_editing = false;
    setDefaults();
    m_editing = true;
}

OrdersFilter TFilterForm::Filter() const
{
    OrdersFilter f;
    f.AgentIsStaff = AgentIsStaff->isChecked();
    f.PDWorkerSide = PDType2->isChecked();
    for (const RowDef& d : kRows) {
        const ConditionRow& row = m_rows[std::size_t(d.field)];
        FilterCondition& c = f[d.field];
        c.on = row.box->isChecked();
        if (row.list) {
            c.entry = row.list->currentIndex();
            c.text = row.list->isEditable() ? row.list->currentText() : (c.entry >= 0 ? row.list->currentText() : QString());
            // An edited text that is no entry is no entry.
            if (row.list->isEditable() && row.list->findText(c.text, Qt::MatchFixedString) < 0)
                c.entry = -1;
        }
        if (row.mode)
            c.contains = row.mode->currentIndex() == 1;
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

void TFilterForm::SetFilter(const OrdersFilter& f)
{
    const bool editing = m_editing;
    m_editing = false;
    for (const RowDef& d : kRows) {
        ConditionRow& row = m_rows[std::size_t(d.field)];
        const FilterCondition& c = f[d.field];
        row.box->setChecked(c.on);
        if (row.list) {
            if (row.list->isEditable()) {
                const int i = row.list->findText(c.text, Qt::MatchFixedString);
                row.list->setCurrentIndex(i);
                row.list->setEditText(c.text);
            } else if (d.editor == Editor::Info) {
                row.list->setCurrentIndex(row.list->findText(c.text, Qt::MatchFixedString));
            } else {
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
            LoadTarifList();
            const int i = row.list2->findText(c.text2, Qt::MatchFixedString);
            row.list2->setCurrentIndex(i < 0 ? 0 : i);
        }
        if (row.text2)
            row.text2->setText(c.text2);
        if (d.editor == Editor::DocDays) {
            row.from->setVisible(c.entry == 0);
            row.to->setVisible(c.entry == 0);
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
    if (const QString problem = OrdersFilterProblem(f); !problem.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка"), problem);
        return;
    }
    OrdersFilterBuilder builder(ctx().db(), ctx().clock().now(), journal->Journal().settings().ManualOrderNumber);
    m_groups << builder.group(f);
    journal->Journal().settings().FilterMode = OrderStatus1->isChecked() ? 1 : (OrderStatus2->isChecked() ? 2 : 0);
    if (how == Apply::Plus) {
        const int n = int(m_groups.size()) + 1;
        setWindowTitle(QStringLiteral("Фильтр — %1 %2").arg(QString::number(n), groupWord(n)));
        ToDefaultBtnClick();
        return;
    }
    journal->Journal().FilterType = FilterWindow;
    journal->Journal().FilterData = SqlCondition::anyOf(m_groups);
    m_groups.clear();
    journal->LoadData();
    if (how == Apply::Apply) {
        CancelBtn->click();
    } else if (QWidget* frame = journal->SubWindow()) {
        frame->raise();
    }
}

QString TFilterForm::chosenPreset() const
{
    return FilterList->currentIndex() >= 0 ? FilterList->currentText() : QString();
}

void TFilterForm::NewFilterPreset()
{
    const std::optional<QString> asked = AskNewName(QStringLiteral("Новый фильтр"), 255);
    if (!asked)
        return;
    const QString& name = *asked;
    if (!CreateFilterPreset(ctx().db(), name, Filter())) {
        ShowInformation(QStringLiteral("Ошибка сохранения"),
                        QStringLiteral("Фильтр с данным названием <b>уже существует</b> в системе."));
        return;
    }
    FilterList->clear();
    FilterList->addItems(FilterPresetNames(ctx().db()));
    FilterList->setCurrentIndex(FilterList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TFilterForm::SaveFilterPreset()
{
    const QString name = chosenPreset();
    if (FilterList->currentIndex() < 0) {
        NewFilterPreset();
        return;
    }
    if (!kv::SaveFilterPreset(ctx().db(), name, Filter())) {
        ShowInformation(QStringLiteral("Ошибка сохранения"),
                        QStringLiteral("Шаблон фильтра <b>%1</b> не найден: его удалили на другом рабочем месте.")
                            .arg(name.toHtmlEscaped()));
        FilterList->removeItem(FilterList->currentIndex());
        FilterList->setCurrentIndex(-1);
    }
}

void TFilterForm::RemoveFilterPreset()
{
    if (FilterList->currentIndex() < 0)
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить шаблон фильтра?</b>")))
        return;
    kv::RemoveFilterPreset(ctx().db(), chosenPreset());
    FilterList->removeItem(FilterList->currentIndex());
    FilterList->setCurrentIndex(-1);
}

void TFilterForm::FilterListChange()
{
    if (FilterList->currentIndex() < 0)
        return;
    OrdersFilter f = Filter();
    ToDefaultBtn->setEnabled(false);
    if (LoadFilterPreset(ctx().db(), chosenPreset(), f))
        SetFilter(f);
    ToDefaultBtn->setEnabled(true);
    ApplyBtn->setFocus();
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

namespace {

// The editors' tints by group (colours as stored, blue in the high byte).
constexpr TColor kLoadTint = 15138815;     // loading, the "с" of the order dates
constexpr TColor kUnloadTint = 12582911;   // unloading, the "по" of the order dates
constexpr TColor kClientTint = 15134719;
constexpr TColor kWorkerTint = 15794160;
constexpr TColor kDispTint = 16775408;
constexpr TColor kBonusTint = 16379635;
constexpr TColor kProfitTint = 15400959;
constexpr TColor kOtherTint = 15921906;
constexpr TColor kPageTint = 16316664;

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
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ui::ToQColor(c));
    if (qobject_cast<QComboBox*>(w))
        p.setColor(QPalette::Button, ui::ToQColor(c));  // a list without a text field is drawn as a button
    w->setPalette(p);
}

}  // namespace

void TFilterForm::ColorFields()
{
    // The setting "Цветовые акценты полей": light pages, and the editors
    // tinted by the group they belong to.
    for (QWidget* p : m_pages) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, ui::ToQColor(kPageTint));
        p->setPalette(pal);
        p->setAutoFillBackground(true);
    }
    for (const RowDef& d : kRows) {
        const ConditionRow& row = m_rows[std::size_t(d.field)];
        const TColor c = groupTint(d.field);
        for (QWidget* w : std::initializer_list<QWidget*>{row.list, row.text, row.numFrom, row.numTo, row.sumFrom,
                                                          row.sumTo, row.list2, row.text2, row.text3, row.grid})
            tint(w, c);
        const bool orderDates = d.field == FL::OrderCreate || d.field == FL::OrderStart || d.field == FL::OrderEnd;
        tint(row.from, orderDates ? kLoadTint : c);
        tint(row.to, orderDates ? kUnloadTint : c);
    }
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
    connect(list, &QComboBox::activated, this, [this, list, target] {
        if (!list->property("kvDropped").toBool() || !m_editing)
            return;
        list->setProperty("kvDropped", false);
        // Once the drop-down has closed and the choice is handled.
        QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
    });
}

bool TFilterForm::eventFilter(QObject* watched, QEvent* e)
{
    if (QComboBox* list = m_dropDowns.value(watched)) {
        if (e->type() == QEvent::Show)
            list->setProperty("kvDropped", true);
        else if (e->type() == QEvent::Hide)
            QTimer::singleShot(0, list, [list] { list->setProperty("kvDropped", false); });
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

void TFilterForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        const QString url = ctx().env().Settings.serviceUrl(QStringLiteral("/help/filtr_zakazov.html"));
        if (!url.isEmpty())
            ctx().opener().open(url);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CancelBtn->click();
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
                 w.Journal = [&desktop] { return OrdersJournalOf(desktop); };
                 // The period menu holds the main window's period items.
                 w.PeriodMenu->clear();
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
