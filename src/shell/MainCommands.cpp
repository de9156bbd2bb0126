/*
 * Builds the three fixed lists that describe the main ribbon: its tabs, the groups of buttons on
 * each tab, and the commands in each group with their menus. Each public function holds a static
 * table of plain rows, turns it into a list of Qt-ready records on its first call and hands out
 * the same list by const reference on later calls. The lists are joined by value: a group names
 * its tab by id, a command names its group by tab id and caption text, and a command inside a
 * drop-down names that menu's command id. The functions don't call one another, so they may be
 * called in any order, but an edit to an id or caption in one table usually needs the same edit in
 * the others.
 */
#include "shell/MainCommands.h"

namespace kv {

namespace {

// Raw form of one tab, kept apart from RibbonTabDef so that the table can be written with bare
// literals. MainRibbonTabs converts the text to QString in one place, its building loop.
struct TabRow {
    // The id that ties the tables together: group and command rows repeat it to say which tab they
    // belong to. The caption plays no part in that join, so a tab can be renamed without touching
    // the other two tables.
    CommandId tab;
    const char* caption;
};

// Raw form of one group. The pair of tab and caption is the group's identity, since it has no id
// of its own that is present in every row: the bar is left out in some of them.
struct GroupRow {
    CommandId tab;
    // Serves both as the visible title and as the key that command rows repeat in their group
    // field. Renaming a group therefore means changing the same text in every command row of that
    // group, down to the spaces and the letter case.
    const char* caption;
    // Empty where the table writes {}, as for "Навигация" or the groups of the help tab. Where it
    // is set, the id belongs to one group only: "Уже подписанные" has PrintFormsBar and "Печатные
    // заявки" has DocsPrintFormsBar, although both groups hold the same two commands.
    std::optional<CommandId> bar;
};

// kind: 'L' large button, 'S' small button, 'M' drop-down menu, '-' a captioned
// separator of a drop-down menu.
struct CommandRow {
    // Written out in every row, also for an entry of a drop-down menu, which repeats the tab and
    // group of the menu it sits in. The conversion copies it as it stands and doesn't derive it
    // from the menu.
    CommandId tab;
    // Must equal the caption of a row in the groups table with the same tab. The compiler sees two
    // unrelated strings here, so a misspelt group still builds; compare with that table after
    // changing either one.
    const char* group;
    // Empty for an entry that stands directly in its group. Otherwise it is the command id of an
    // 'M' row with the same tab and group, as PeriodSub is for the months and quarters. Menus are
    // one level deep in this table: no 'M' row has a menu of its own, and each one comes before
    // its entries.
    std::optional<CommandId> menu;
    // Not unique across the table. CLT_OrderPrintFormBtn stands on the orders tab and again on the
    // documents tab, and DocumentDeliveryReportBtn stands in two report menus. Code that looks a
    // command up by id must expect more than one row and, if it needs a particular place, compare
    // the tab, group and menu too.
    CommandId command;
    // Display text only, and no key: "Корзина" is both the drop-down menu and the first entry
    // inside it, and "По клиенту" occurs in several report menus. Spaces at the end of a caption
    // survive the conversion, as nothing trims them.
    const char* caption;
    // A short name, not a path, and shared freely between commands: the month and quarter entries
    // all use "calendar". It is an empty string, never a null pointer, for the two separators,
    // which have no picture.
    const char* icon;
    // An empty string means no key. Different commands have different keys in this table; F10 and
    // F11 occur twice only because their commands are listed on two tabs. Keep the key the same in
    // both rows of such a command, and check the whole table before giving out a new one.
    const char* shortcut;
    // A single letter keeps the long rows readable; kindOf turns it into the CommandKind. Entries
    // inside a drop-down are 'S' or '-', while 'L' and 'M' are used only for entries directly in a
    // group.
    char kind;
};

// Translates the letter of a command row, called once per row while MainCommands builds its list.
// The letters are case-sensitive and there is no error result, so whatever character comes in, a
// valid kind goes out.
CommandKind kindOf(char k)
{
    switch (k) {
    case 'S': return CommandKind::Small;
    case 'M': return CommandKind::Menu;
    case '-': return CommandKind::Separator;
    // Takes 'L' and also any letter without a case above: 's' in lower case would give a large
    // button, not a small one. A new kind of entry needs its own case here as well as its letter
    // in the table, or its rows turn into large buttons without any message.
    default: return CommandKind::Large;
    }
}

// The Cyrillic captions are ordinary narrow literals, so this decoding is right only when the
// compiler stores them as UTF-8; under another execution character set the ribbon would show
// garbled text. The name is also a literal prefix in C++: u8("x") calls this function, while u8"x"
// without the parentheses is a different thing.
QString u8(const char* s)
{
    // Reads up to the terminating zero and makes a QString with its own storage, so the result
    // doesn't depend on the literal. An empty literal gives an empty string, which is how a
    // missing icon or shortcut reaches the finished list.
    return QString::fromUtf8(s);
}

}  // namespace

// The result is one shared object that lives until the program ends, so callers may keep the
// reference and pointers to its elements. A caller that wants a changed list takes a copy; QList
// shares the data with the copy and separates the two on the first write.
const QList<RibbonTabDef>& MainRibbonTabs()
{
    using namespace cmd;
    // The list keeps the order of these rows. The ids come from the cmd namespace, opened inside
    // the function so that its many short names don't spread over the rest of the file.
    static const TabRow rows[] = {
        {OrdersTab, "ЗАКАЗЫ"},
        {OperationsTab, "ОПЕРАЦИИ"},
        {EditorsTab, "СПРАВОЧНИКИ"},
        {ManagementTab, "УПРАВЛЕНИЕ"},
        {AccountsTab, "БУХГАЛТЕРИЯ"},
        {ReportsTab, "ОТЧЕТЫ"},
        {DocumentsTab, "ДОКУМЕНТЫ"},
        {HelpTab, "СПРАВКА"},
    };
    // The lambda is called on the spot, and its result initialises the static, so the loop runs
    // once however often the function is called. The language makes this safe between threads: a
    // second thread arriving during the first call waits for the finished list. The lambda can use
    // rows without capturing it because rows is static too; as an ordinary local array it would
    // need a capture.
    static const QList<RibbonTabDef> tabs = [] {
        QList<RibbonTabDef> l;
        // Goes over the array itself, so a new row needs no count to be adjusted. The braces below
        // fill the record by position, and their order has to follow that of RibbonTabDef.
        for (const TabRow& r : rows)
            l.append({r.tab, u8(r.caption)});
        return l;
    }();
    return tabs;
}

// Lists the groups of all tabs in one flat sequence; to get those of one tab, a caller filters by
// the tab id. Groups of the same tab stand next to each other, in the order in which the rows were
// written.
const QList<RibbonGroupDef>& MainRibbonGroups()
{
    using namespace cmd;
    // Every tab of MainRibbonTabs has at least one group here, and each of these groups has at
    // least one row in the commands table. When adding a group, add its commands with exactly this
    // caption; when removing one, remove or move its commands as well.
    static const GroupRow rows[] = {
        {OrdersTab, "Заказ", {}},
        {OrdersTab, "Навигация", {}},
        {OrdersTab, "Сведения", InfoBar},
        {OrdersTab, "Центр задач", {}},
        {OrdersTab, "Уже подписанные", PrintFormsBar},
        {OrdersTab, "Отправить", SendBar},
        {OperationsTab, "Журнал заказов", OrderListBar},
        {OperationsTab, "Проведение оплаты", HoldingPaymentBar},
        {OperationsTab, "Расходы", ExpencesBar},
        {OperationsTab, "Запросы", OverviewBar},
        {EditorsTab, "Контрагенты", ContractorsBar},
        {EditorsTab, "Тарификация", TarifEditorsBar},
        {EditorsTab, "Редакторы", EditorsBar},
        {EditorsTab, "Заказы", OrderSourceBar},
        {ManagementTab, "Доступ", AccessBar},
        {ManagementTab, "Учет", AccountingBar},
        {ManagementTab, "Телекоммуникации", TelecomBar},
        {ManagementTab, "База данных", DataBaseBar},
        {AccountsTab, "Платежные документы для клиента", PDClientBar},
        {AccountsTab, "Документы от исполнителя", PDWorkerBar},
        {AccountsTab, "Сервис", PDServiceBar},
        {ReportsTab, "Основные", MainReportsBar},
        {ReportsTab, "Реестры", RegisterReportsBar},
        {DocumentsTab, "Печатные заявки", DocsPrintFormsBar},
        {DocumentsTab, "Договор на оказание услуг", DocsContractsBar},
        {DocumentsTab, "Транспортные документы", DocsTransportBar},
        {HelpTab, "Справочная", {}},
        {HelpTab, "Поддержка", {}},
        {HelpTab, "В сети", {}},
        {HelpTab, "Информация", {}},
    };
    // Runs after rows is initialised, because statics inside a function are set up in the order in
    // which control reaches them. Moving this block above the table would not compile, as the
    // lambda names rows.
    static const QList<RibbonGroupDef> groups = [] {
        QList<RibbonGroupDef> l;
        // Tab and bar pass through unchanged and only the caption is converted. An empty bar stays
        // an empty optional, so a reader has to test it before taking its value.
        for (const GroupRow& r : rows)
            l.append({r.tab, u8(r.caption), r.bar});
        return l;
    }();
    return groups;
}

// One flat list of all entries, with menus and their contents side by side. A reader rebuilds the
// tree from the fields: entries with an empty menu belong to the group directly, the others go
// under the entry whose command equals their menu. Since each menu precedes its contents, a single
// pass from front to back is enough.
const QList<MainCommandDef>& MainCommands()
{
    using namespace cmd;
    // The columns are tab, group, menu, command, caption, icon, shortcut and kind. Group, caption,
    // icon and shortcut are all of the same C++ type, so two of them swapped still compile and
    // show up only on screen. To put a command in a second place, repeat its row with the other
    // tab, group or menu and leave the remaining columns alike, as is done for the two order
    // forms.
    static const CommandRow rows[] = {
        // ЗАКАЗЫ
        {OrdersTab, "Заказ", {}, OrderCreateBtn, "Создать", "order-new", "", 'L'},
        {OrdersTab, "Заказ", {}, OrderEditBtn, "Редактировать", "order-edit", "", 'S'},
        {OrdersTab, "Заказ", {}, OrderPaymentBtn, "Оплата", "money", "", 'S'},
        {OrdersTab, "Заказ", {}, OrderDublicateBtn, "Дублировать", "order-copy", "", 'S'},
        {OrdersTab, "Заказ", {}, PreorderCopyBtn, "Предзаказ по заказу", "preorder", "", 'S'},
        {OrdersTab, "Заказ", {}, OrderPropertiesBtn, "Свойства", "info", "F4", 'S'},
        {OrdersTab, "Заказ", {}, OrderDeleteBtn, "Удалить", "delete", "Shift+Del", 'S'},
        {OrdersTab, "Заказ", {}, OrderDeleteMenu, "Корзина", "trash", "", 'M'},
        {OrdersTab, "Заказ", OrderDeleteMenu, TrashFilterBtn, "Корзина", "trash", "", 'S'},
        {OrdersTab, "Заказ", OrderDeleteMenu, RestoreOrderBtn, "Восстановить заказ", "undo", "", 'S'},
        {OrdersTab, "Заказ", OrderDeleteMenu, CleanTrashBtn, "Очистить корзину", "delete", "", 'S'},
        {OrdersTab, "Навигация", {}, FindBtn, "Найти в журнале", "search", "", 'L'},
        {OrdersTab, "Навигация", {}, SearchDocumentBtn, "Поиск документа", "document-search", "", 'L'},
        {OrdersTab, "Навигация", {}, RefreshBtn, "Обновить журнал", "refresh", "F5", 'L'},
        {OrdersTab, "Навигация", {}, DeleteFilterLBtn, "Отменить фильтр", "filter-off", "", 'L'},
        {OrdersTab, "Навигация", {}, FilterBtn, "Фильтр", "filter", "Ctrl+S", 'L'},
        {OrdersTab, "Навигация", {}, SelectionToolBtn, "Выборка", "selection", "", 'L'},
        // The period of the active window (a filter, report or dialog window).
        {OrdersTab, "Навигация", {}, PeriodSub, "Период", "calendar", "", 'M'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth1, "Январь", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth2, "Февраль", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth3, "Март", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth4, "Апрель", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth5, "Май", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth6, "Июнь", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth7, "Июль", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth8, "Август", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth9, "Сентябрь", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth10, "Октябрь", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth11, "Ноябрь", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodMonth12, "Декабрь", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodQ1Btn, "1 квартал", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodQ2Btn, "2 квартал", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodQ3Btn, "3 квартал", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, PeriodQ4Btn, "4 квартал", "calendar", "", 'S'},
        {OrdersTab, "Навигация", PeriodSub, ThisYearBtn, "С начала года", "calendar", "", 'S'},
        {OrdersTab, "Сведения", {}, CRMBtn, "CRM", "crm", "", 'L'},
        {OrdersTab, "Сведения", {}, CallBtn, "Принять", "phone", "F7", 'L'},
        {OrdersTab, "Сведения", {}, WorkersBusyListBtn, "Занятость", "calendar", "", 'L'},
        {OrdersTab, "Сведения", {}, PreorderBtn, "Предзаказы", "preorder", "", 'L'},
        {OrdersTab, "Центр задач", {}, MissionBtn, "Поручения", "mission", "", 'L'},
        {OrdersTab, "Уже подписанные", {}, CLT_OrderPrintFormBtn, "Заявка Клиента", "document", "F10", 'L'},
        {OrdersTab, "Уже подписанные", {}, WRK_OrderPrintFormBtn, "Заявка Исп-телю", "document", "F11", 'L'},
        {OrdersTab, "Отправить", {}, CLT_SendOrderPrintFormBtn, "Заявка Клт @", "mail", "", 'S'},
        {OrdersTab, "Отправить", {}, WRK_SendOrderPrintFormBtn, "Заявка Исп @", "mail", "", 'S'},
        {OrdersTab, "Отправить", {}, SMSSendBtn, "SMS", "sms", "Ctrl+I", 'S'},
        {OrdersTab, "Отправить", {}, MailSendBtn, "E-Mail", "mail", "", 'S'},

        // ОПЕРАЦИИ
        {OperationsTab, "Журнал заказов", {}, DocumentsApplyBtn, "Документы по заказам", "documents", "", 'L'},
        {OperationsTab, "Журнал заказов", {}, TotalCalcBtn, "Итого по журналу", "sum", "Ctrl+T", 'L'},
        {OperationsTab, "Журнал заказов", {}, SetPaymentBtn, "Установить признаки", "tags", "Ctrl+O", 'L'},
        {OperationsTab, "Журнал заказов", {}, SetStatusBtn, "Присвоить статус", "state", "Ctrl+G", 'L'},
        {OperationsTab, "Проведение оплаты", {}, CLT_SetPiecePaymentBtn, "Клиенту", "payment-in", "", 'S'},
        {OperationsTab, "Проведение оплаты", {}, WRK_SetPiecePaymentBtn, "Исполнителю", "payment-out", "", 'S'},
        {OperationsTab, "Проведение оплаты", {}, DSP_SetPiecePaymentBtn, "Диспетчеру", "payment-out", "", 'S'},
        {OperationsTab, "Расходы", {}, OfficeExpencesBtn, "Хозрасходы по месяцам", "expenses", "", 'L'},
        {OperationsTab, "Расходы", {}, TransportExpencesBtn, "Транспортные расходы", "truck", "", 'L'},
        {OperationsTab, "Запросы", {}, GlobalSearchBtn, "Поиск контрагента", "search", "", 'L'},
        {OperationsTab, "Запросы", {}, ExportSub, "Экспорт", "export", "", 'M'},
        {OperationsTab, "Запросы", ExportSub, RBSCRMBtn, "Обмен с РосБизнесСофт", "exchange", "", 'S'},
        {OperationsTab, "Запросы", ExportSub, MaxoptraBtn, "Планировать маршрут  →  Максоптра", "export", "", 'S'},
        {OperationsTab, "Запросы", ExportSub, SendXMLDocBtn, "Отправить УПД  →  ЭДО", "export", "", 'S'},
        {OperationsTab, "Запросы", ExportSub, RouteOnMapBtn, "Оптимальный мультимаршрут  →  Яндекс.Карты", "export", "", 'S'},
        {OperationsTab, "Запросы", ExportSub, UnloadsToMapBtn, "Текущие заказы  →  Яндекс.Карты", "export", "", 'S'},
        {OperationsTab, "Запросы", ExportSub, ATIOrderGruzBtn, "Разместить груз  →  АТИ", "export", "", 'S'},
        {OperationsTab, "Запросы", ExportSub, SovcombankBtn, "Страхование груза  →  Совкомбанк", "shield", "", 'S'},

        // СПРАВОЧНИКИ
        {EditorsTab, "Контрагенты", {}, ClientManagerBtn, "Клиенты", "people", "", 'L'},
        {EditorsTab, "Контрагенты", {}, WorkerManagerBtn, "Исполнители", "worker", "", 'L'},
        {EditorsTab, "Контрагенты", {}, TransportManagerBtn, "Транспорт", "truck", "", 'L'},
        {EditorsTab, "Контрагенты", {}, TrailerManagerBtn, "Прицепы", "trailer", "", 'L'},
        {EditorsTab, "Контрагенты", {}, DriverManagerBtn, "Водители", "driver", "", 'L'},
        {EditorsTab, "Тарификация", {}, AutoTypeManagerBtn, "Типы транспорта и тарифы", "tariff", "", 'L'},
        {EditorsTab, "Тарификация", {}, FixTarifManagerBtn, "Фиксированные ставки", "money", "", 'L'},
        {EditorsTab, "Редакторы", {}, ExpensesManagerBtn, "Виды расходов", "list", "", 'S'},
        {EditorsTab, "Редакторы", {}, DocumentManagerBtn, "Виды документов", "document", "", 'S'},
        {EditorsTab, "Редакторы", {}, InfoPositionsManagerBtn, "Информационные позиции", "info", "", 'S'},
        {EditorsTab, "Редакторы", {}, ServiceTypeManagerBtn, "Дополнительные услуги", "list", "", 'S'},
        {EditorsTab, "Редакторы", {}, GroupManagerBtn, "Категории контрагентов", "tags", "", 'S'},
        {EditorsTab, "Заказы", {}, SourceManagerBtn, "Источники", "source", "", 'S'},
        {EditorsTab, "Заказы", {}, AdvManagerBtn, "Реклама", "megaphone", "", 'S'},
        {EditorsTab, "Заказы", {}, DispManagerBtn, "Диспетчеры", "user", "", 'S'},
        {EditorsTab, "Заказы", {}, StateManagerBtn, "Статусы", "state", "", 'S'},

        // УПРАВЛЕНИЕ
        {ManagementTab, "Доступ", {}, UserManagerBtn, "Учетные записи пользователей", "user", "", 'L'},
        {ManagementTab, "Доступ", {}, StatusManagerBtn, "Статусы полномочий", "key", "", 'L'},
        {ManagementTab, "Доступ", {}, ProtocolBtn, "Журнал действий", "journal", "", 'L'},
        {ManagementTab, "Учет", {}, FirmManagerBtn, "Наши организации", "firm", "", 'L'},
        {ManagementTab, "Учет", {}, FormulaBtn, "Формулы расчета", "formula", "", 'L'},
        {ManagementTab, "Телекоммуникации", {}, SMSServiceManagerBtn, "SMS-настройки  ", "sms", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, NotificationManagerBtn, "SMS-рассылка", "sms", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, SMSTemplateManagerBtn, "SMS шаблоны", "template", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, SMSLogFormBtn, "Журнал SMS", "journal", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, PostaSettingsBtn, "E-Mail настройки", "mail", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, MailSenderBtn, "E-Mail рассылка", "mail", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, MailTemplateManagerBtn, "E-Mail шаблоны", "template", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, SentLogBtn, "Журнал E-Mail", "journal", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, WialonBtn, "Wialon", "truck", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, CallSettingsBtn, "АТС", "phone", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, InsuranceListBtn, "Полисы", "shield", "", 'S'},
        {ManagementTab, "Телекоммуникации", {}, AtiBtn, "АТИ сервис", "exchange", "", 'S'},
        {ManagementTab, "База данных", {}, ImportToolBtn, "Импорт данных", "import", "", 'L'},
        {ManagementTab, "База данных", {}, DatabaseSub, "Локальная база", "database", "", 'M'},
        {ManagementTab, "База данных", DatabaseSub, ImportDataBtn, "Офис-обмен", "import", "", 'S'},
        {ManagementTab, "База данных", DatabaseSub, DatabaseConfigBtn, "Настройки БД", "settings", "", 'S'},
        {ManagementTab, "База данных", DatabaseSub, CompactDatabaseBtn, "Сжать и восстановить", "database", "", 'S'},
        {ManagementTab, "База данных", DatabaseSub, ReserveDatabaseBtn, "Резервная копия", "shield", "", 'S'},
        {ManagementTab, "База данных", DatabaseSub, ServiceSecretsBtn, "Пароли служб из базы", "key", "", 'S'},

        // БУХГАЛТЕРИЯ
        {AccountsTab, "Платежные документы для клиента", {}, PDPackBtn, "Платежные документы", "documents", "", 'L'},
        {AccountsTab, "Платежные документы для клиента", {}, PD0Btn, "УПД", "document", "", 'S'},
        {AccountsTab, "Платежные документы для клиента", {}, PD2Btn, "Сч-ф", "document", "", 'S'},
        {AccountsTab, "Платежные документы для клиента", {}, PD3Btn, "Акт", "document", "", 'S'},
        {AccountsTab, "Платежные документы для клиента", {}, PD4Btn, "Счет-реестр", "document", "", 'S'},
        {AccountsTab, "Платежные документы для клиента", {}, PD1Btn, "Счет", "document", "", 'S'},
        {AccountsTab, "Платежные документы для клиента", {}, PDManagerBtn, "Журнал ПД", "journal", "", 'L'},
        {AccountsTab, "Платежные документы для клиента", {}, PDBySelOrdersBtn, "ПД по выбранным заказам", "documents", "F8", 'S'},
        {AccountsTab, "Платежные документы для клиента", {}, PDManagerByOrderBtn, "Журнал ПД по заказу", "journal", "", 'S'},
        {AccountsTab, "Документы от исполнителя", {}, WRK_PDPackBtn, "Пакет ПД от Исп", "documents", "", 'L'},
        {AccountsTab, "Документы от исполнителя", {}, WRK_PDManagerBtn, "Журнал ПД от Исп", "journal", "", 'L'},
        {AccountsTab, "Сервис", {}, PayCalendarBtn, "Платежный календарь", "calendar", "", 'L'},
        {AccountsTab, "Сервис", {}, PD5Btn, "Акт сверки взаиморасчетов", "act", "", 'S'},
        {AccountsTab, "Сервис", {}, PDSettingsBtn, "Настройки ПД", "settings", "", 'S'},
        {AccountsTab, "Сервис", {}, Exchange1CBtn, "Обмен с 1С", "exchange", "", 'S'},

        // ОТЧЕТЫ
        {ReportsTab, "Основные", {}, CashReportSub, "Расчет за период", "money", "", 'M'},
        {ReportsTab, "Основные", CashReportSub, CLT_CashReportBtn, "По клиенту", "people", "", 'S'},
        {ReportsTab, "Основные", CashReportSub, WRK_CashReportBtn, "По исполнителю", "worker", "", 'S'},
        {ReportsTab, "Основные", CashReportSub, DSP_CashReportBtn, "По диспетчеру", "user", "", 'S'},
        {ReportsTab, "Основные", {}, DetailInfoReportSub, "Детализация оказания услуг", "list", "", 'M'},
        {ReportsTab, "Основные", DetailInfoReportSub, CLT_DetailInfoReportBtn, "По клиенту", "people", "", 'S'},
        {ReportsTab, "Основные", DetailInfoReportSub, WRK_DetailInfoReportBtn, "По исполнителю", "worker", "", 'S'},
        {ReportsTab, "Основные", {}, DebitCreditReportSub, "Дебет-кредит", "payment-in", "", 'M'},
        {ReportsTab, "Основные", DebitCreditReportSub, DebitSeparator, "Дебиторская задолженность", "", "", '-'},
        {ReportsTab, "Основные", DebitCreditReportSub, DebitReportBtn, "По клиентам", "people", "", 'S'},
        {ReportsTab, "Основные", DebitCreditReportSub, CreditSeparator, "Кредиторская задолженность", "", "", '-'},
        {ReportsTab, "Основные", DebitCreditReportSub, CreditReportBtn, "По исполнителям", "worker", "", 'S'},
        {ReportsTab, "Основные", DebitCreditReportSub, DispCreditReportBtn, "По диспетчерам", "user", "", 'S'},
        {ReportsTab, "Основные", {}, PeriodPaymentReportSub, "Оплата за период", "calendar", "", 'M'},
        {ReportsTab, "Основные", PeriodPaymentReportSub, CLT_PeriodPaymentReportBtn, "По клиентам", "people", "", 'S'},
        {ReportsTab, "Основные", PeriodPaymentReportSub, WRK_PeriodPaymentReportBtn, "По исполнителям", "worker", "", 'S'},
        {ReportsTab, "Основные", PeriodPaymentReportSub, DSP_PeriodPaymentReportBtn, "По диспетчерам", "user", "", 'S'},
        {ReportsTab, "Основные", {}, PiecePaymentSub, "Частичная оплата", "payment-out", "", 'M'},
        {ReportsTab, "Основные", PiecePaymentSub, CLT_PiecePaymentBtn, "По клиенту", "people", "", 'S'},
        {ReportsTab, "Основные", PiecePaymentSub, WRK_PiecePaymentBtn, "По исполнителю", "worker", "", 'S'},
        {ReportsTab, "Основные", PiecePaymentSub, DSP_PiecePaymentBtn, "По диспетчеру", "user", "", 'S'},
        {ReportsTab, "Основные", PiecePaymentSub, ALLCLT_PiecePaymentBtn, "По всем клиентам", "people", "", 'S'},
        {ReportsTab, "Основные", PiecePaymentSub, ALLWRK_PiecePaymentBtn, "По всем исполнителям", "worker", "", 'S'},
        {ReportsTab, "Основные", PiecePaymentSub, ALLDSP_PiecePaymentBtn, "По всем диспетчерам", "user", "", 'S'},
        {ReportsTab, "Основные", {}, MyStatisticBtn, "Моя статистика", "user", "", 'L'},
        {ReportsTab, "Основные", {}, OrderInfoReportBtn, "Сведения по заказу", "info", "", 'S'},
        {ReportsTab, "Основные", {}, FinanceOrderReportBtn, "Финансы по заказу", "money", "", 'S'},
        {ReportsTab, "Реестры", {}, SelectionReportSub, "По выбранным заказам", "list", "", 'M'},
        {ReportsTab, "Реестры", SelectionReportSub, ReportConstructorBtn, "Конструктор отчетов", "settings", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, CommonSelectionReportBtn, "Сводный отчет", "document", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, FinancialSelectionReportBtn, "Финансовый отчет", "money", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, CommonAtiReportBtn, "Надежность контрагентов", "shield", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, DocumentsExistReportBtn, "Наличие документов", "documents", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, DocumentsPassReportBtn, "Реестр сдачи документов", "documents", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, DocumentDeliveryReportBtn, "Контроль движения документов", "documents", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, CLT_DocumentListReportBtn, "Реестр документов для клиента", "document", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, AttachmentReportBtn, "Прикрепленные документы", "document", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, TotalSelectionReportBtn, "Общий отчет с примечаниями", "document", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, SubworkersReportBtn, "Отчет по субподрядчикам", "worker", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, StaffReportBtn, "Отчет по персоналу", "people", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, EmptyWayBtn, "Порожний пробег", "truck", "", 'S'},
        {ReportsTab, "Реестры", SelectionReportSub, SelectAllBtn, "Выделить все", "list", "", 'S'},
        {ReportsTab, "Реестры", {}, ListReportSub, "Журналы", "journal", "", 'M'},
        {ReportsTab, "Реестры", ListReportSub, TotalMonthBookReportBtn, "Сводная книга по месяцам", "journal", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, DriverWorkSummReportBtn, "Суммарный трудовой отчет по водителям", "driver", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, WeekProfitExpenseReportBtn, "Журнал учета доходов и расходов по неделям", "journal", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, ManagerSalaryReportBtn, "Зарплата менеджеров", "money", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, SalaryDetailReportBtn, "Расчетный лист по менеджеру", "user", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, DailyProfitReportBtn, "Обороты по дням", "calendar", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, ClientActivityReportBtn, "Активность клиентов", "people", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, ClientDinamicReportBtn, "Динамика активности клиентов", "people", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, ClientActivityStatReportBtn, "Статистика активности клиентов", "people", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, WorkerDinamicReportBtn, "Динамика активности исполнителей", "worker", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, DriverStatisticReport, "Статистика по водителям", "driver", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, PlanPaymentReportBtn, "Реестр плановых оплат", "calendar", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, UserPlanPaymentReportBtn, "Реестр плановых оплат по счетам", "calendar", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, PeriodPaymentsReportBtn, "Платежи за период", "payment-in", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, InvoiceReportBtn, "Ведомость по счетам", "journal", "", 'S'},
        {ReportsTab, "Реестры", ListReportSub, OrdersHistoryBtn, "История заказов", "journal", "Ctrl+H", 'S'},
        {ReportsTab, "Реестры", {}, ExpenceReportSub, "Расходы", "expenses", "", 'M'},
        {ReportsTab, "Реестры", ExpenceReportSub, CLT_ExpenceReportBtn, "По клиенту", "people", "", 'S'},
        {ReportsTab, "Реестры", ExpenceReportSub, WRK_ExpenceReportBtn, "По исполнителю", "worker", "", 'S'},
        {ReportsTab, "Реестры", ExpenceReportSub, FinanceTransportReportBtn, "Сводка по транспорту", "truck", "", 'S'},
        {ReportsTab, "Реестры", ExpenceReportSub, ExpenceProfitabilityReportBtn, "Расходы и рентабельность", "money", "", 'S'},
        {ReportsTab, "Реестры", {}, DocumentReportSub, "Документы за период", "documents", "", 'M'},
        {ReportsTab, "Реестры", DocumentReportSub, DocumentDeliveryReportBtn, "Контроль движения документов", "documents", "", 'S'},
        {ReportsTab, "Реестры", DocumentReportSub, CLT_DocumentListReportBtn, "Реестр документов для клиента", "document", "", 'S'},

        // ДОКУМЕНТЫ
        {DocumentsTab, "Печатные заявки", {}, CLT_OrderPrintFormBtn, "Заявка Клиента", "document", "F10", 'L'},
        {DocumentsTab, "Печатные заявки", {}, WRK_OrderPrintFormBtn, "Заявка Исп-телю", "document", "F11", 'L'},
        {DocumentsTab, "Договор на оказание услуг", {}, CLT_ContractBtn, "Договоры с клиентами", "contract", "", 'L'},
        {DocumentsTab, "Договор на оказание услуг", {}, WRK_ContractBtn, "Договоры с исполнителями", "contract", "", 'L'},
        {DocumentsTab, "Транспортные документы", {}, WayListBtn, "Путевой лист", "document", "", 'L'},
        {DocumentsTab, "Транспортные документы", {}, WayListManagerBtn, "Журнал путевых листов", "journal", "", 'L'},
        {DocumentsTab, "Транспортные документы", {}, WayDocumentBtn, "Транспортная накладная", "truck", "", 'L'},
        {DocumentsTab, "Транспортные документы", {}, GoodsWayDocumentlBtn, "Товарно-транспортная накладная", "truck", "", 'L'},
        {DocumentsTab, "Транспортные документы", {}, ProxyDocumentBtn, "Доверенность", "document", "", 'L'},
        {DocumentsTab, "Транспортные документы", {}, ProxyListBtn, "Журнал", "journal", "", 'S'},
        {DocumentsTab, "Транспортные документы", {}, OtherDocumentSub, "Прочее", "documents", "", 'M'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, FreightReceiptBtn, "Экспедиторская расписка", "document", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, CargoNoteBtn, "Экспедиторская расписка (по форме)", "document", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, CargoMissionBtn, "Поручение экспедитору (по форме)", "document", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, TripOrderDocumentBtn, "Приказ о направлении в командировку", "document", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, TripTicketBtn, "Командировочное удостоверение", "document", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, ServiceJobToTripBtn, "Служебное задание в командировку", "document", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, CLT_EnvelopeBtn, "Конверт клиенту", "mail", "", 'S'},
        {DocumentsTab, "Транспортные документы", OtherDocumentSub, WRK_EnvelopeBtn, "Конверт исполнителю", "mail", "", 'S'},

        // СПРАВКА
        {HelpTab, "Справочная", {}, TipsSub, "Полезные советы", "tips", "", 'M'},
        {HelpTab, "Справочная", TipsSub, TipsBtn, "Советы", "tips", "", 'S'},
        {HelpTab, "Справочная", {}, UserGuideBtn, "Руководство пользователя", "document", "", 'L'},
        {HelpTab, "Справочная", {}, HelpSearchBtn, "Поиск инструкции", "help", "", 'L'},
        {HelpTab, "Справочная", {}, PresentationBtn, "Презентация возможностей", "video", "", 'L'},
        {HelpTab, "Справочная", {}, HistoryBtn, "История изменений", "journal", "", 'L'},
        {HelpTab, "Поддержка", {}, SupportBtn, "Техническая поддержка", "help", "", 'L'},
        {HelpTab, "Поддержка", {}, IdeaBtn, "Написать пожелание", "idea", "", 'L'},
        {HelpTab, "Поддержка", {}, OnlineHelpBtn, "Онлайн помощь", "mail", "", 'L'},
        {HelpTab, "Поддержка", {}, LicenseBtn, "Лицензионное соглашение", "license", "", 'L'},
        {HelpTab, "В сети", {}, WebSiteBtn, "Сайт программы", "web", "", 'S'},
        {HelpTab, "В сети", {}, YouTubeBtn, "YouTube", "video", "", 'S'},
        {HelpTab, "В сети", {}, VKBtn, "ВКонтакте", "web", "", 'S'},
        {HelpTab, "В сети", {}, FacebookBtn, "Facebook", "web", "", 'S'},
        {HelpTab, "В сети", {}, InstagramBtn, "Instagram", "web", "", 'S'},
        {HelpTab, "Информация", {}, CheckUpdateBtn, "Проверить обновления", "refresh", "", 'L'},
        {HelpTab, "Информация", {}, AboutBtn, "О программе", "info", "", 'L'},
    };
    // Building this list makes four strings for every row, which is why it is done once and kept.
    // If an allocation throws on the way, the static counts as not initialised and the next call
    // starts again from an empty list.
    static const QList<MainCommandDef> commands = [] {
        QList<MainCommandDef> l;
        // For example, the row of DebitSeparator keeps ReportsTab, has DebitCreditReportSub as its
        // menu, gets empty strings for icon and shortcut, and its '-' becomes
        // CommandKind::Separator. It still has a command id and a caption like any other entry, so
        // code that connects actions has to look at the kind to tell it from a button.
        for (const CommandRow& r : rows)
            l.append({r.tab, u8(r.group), r.menu, r.command, u8(r.caption), u8(r.icon), u8(r.shortcut),
                      kindOf(r.kind)});
        return l;
    }();
    // Const, so no caller can alter the table for the others. Anything that varies while the
    // program runs, such as whether a command is enabled, has to be kept elsewhere, with the
    // command id as its key.
    return commands;
}

}  // namespace kv
