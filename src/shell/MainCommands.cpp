#include "shell/MainCommands.h"

namespace kv {

namespace {

struct TabRow {
    const char* name;
    const char* caption;
};

const TabRow kTabs[] = {
    {"OrdersTab", "ЗАКАЗЫ"},
    {"OperationsTab", "ОПЕРАЦИИ"},
    {"EditorsTab", "СПРАВОЧНИКИ"},
    {"ManagementTab", "УПРАВЛЕНИЕ"},
    {"AccountsTab", "БУХГАЛТЕРИЯ"},
    {"ReportsTab", "ОТЧЕТЫ"},
    {"DocumentsTab", "ДОКУМЕНТЫ"},
    {"HelpTab", "СПРАВКА"},
};

struct GroupRow {
    const char* tab;
    const char* caption;
    const char* name;
};

const GroupRow kGroups[] = {
    {"OrdersTab", "Навигация", ""},
    {"OrdersTab", "Сведения", "InfoBar"},
    {"OrdersTab", "Центр задач", ""},
    {"OrdersTab", "Уже подписанные", "PrintFormsBar"},
    {"OperationsTab", "Проведение оплаты", "HoldingPaymentBar"},
    {"OperationsTab", "Расходы", "ExpencesBar"},
    {"OperationsTab", "Запросы", "OverviewBar"},
    {"EditorsTab", "Контрагенты", "ContractorsBar"},
    {"EditorsTab", "Тарификация", "TarifEditorsBar"},
    {"EditorsTab", "Редакторы", "EditorsBar"},
    {"EditorsTab", "Заказы", "OrderSourceBar"},
    {"ManagementTab", "Доступ", "AccessBar"},
    {"ManagementTab", "Учет", "AccountingBar"},
    {"ManagementTab", "Телекоммуникации", "TelecomBar"},
    {"ManagementTab", "База данных", "DataBaseBar"},
    {"AccountsTab", "Платежные документы для клиента", "PDClientBar"},
    {"AccountsTab", "Документы от исполнителя", "PDWorkerBar"},
    {"AccountsTab", "Сервис", "PDServiceBar"},
    {"ReportsTab", "Основные", "MainReportsBar"},
    {"ReportsTab", "Реестры", "RegisterReportsBar"},
    {"DocumentsTab", "Печатные заявки", "DocsPrintFormsBar"},
    {"DocumentsTab", "Договор на оказание услуг", "DocsContractsBar"},
    {"DocumentsTab", "Транспортные документы", "DocsTransportBar"},
    {"HelpTab", "Справочная", ""},
    {"HelpTab", "Поддержка", ""},
    {"HelpTab", "Информация", ""},
};

// kind: 'L' large button, 'S' small button, 'M' drop-down menu.
struct CommandRow {
    const char* tab;
    const char* group;
    const char* menu;
    const char* name;
    const char* caption;
    const char* icon;
    const char* shortcut;
    char kind;
};

const CommandRow kCommands[] = {
    // ЗАКАЗЫ
    {"OrdersTab", "Навигация", "", "FindBtn", "Найти в журнале", "search", "", 'L'},
    {"OrdersTab", "Навигация", "", "SearchDocumentBtn", "Поиск документа", "document-search", "", 'L'},
    {"OrdersTab", "Сведения", "", "CRMBtn", "CRM", "crm", "", 'L'},
    {"OrdersTab", "Сведения", "", "WorkersBusyListBtn", "Занятость", "calendar", "", 'L'},
    {"OrdersTab", "Сведения", "", "PreorderBtn", "Предзаказы", "preorder", "", 'L'},
    {"OrdersTab", "Центр задач", "", "MissionBtn", "Поручения", "mission", "", 'L'},

    // ОПЕРАЦИИ
    {"OperationsTab", "Проведение оплаты", "", "CLT_SetPiecePaymentBtn", "Клиенту", "payment-in", "", 'S'},
    {"OperationsTab", "Проведение оплаты", "", "WRK_SetPiecePaymentBtn", "Исполнителю", "payment-out", "", 'S'},
    {"OperationsTab", "Проведение оплаты", "", "DSP_SetPiecePaymentBtn", "Диспетчеру", "payment-out", "", 'S'},
    {"OperationsTab", "Расходы", "", "OfficeExpencesBtn", "Хозрасходы по месяцам", "expenses", "", 'L'},
    {"OperationsTab", "Расходы", "", "TransportExpencesBtn", "Транспортные расходы", "truck", "", 'L'},
    {"OperationsTab", "Запросы", "", "ExportSub", "Экспорт", "export", "", 'M'},
    {"OperationsTab", "Запросы", "ExportSub", "RBSCRMBtn", "Обмен с РосБизнесСофт", "exchange", "", 'S'},

    // СПРАВОЧНИКИ
    {"EditorsTab", "Контрагенты", "", "ClientManagerBtn", "Клиенты", "people", "", 'L'},
    {"EditorsTab", "Контрагенты", "", "WorkerManagerBtn", "Исполнители", "worker", "", 'L'},
    {"EditorsTab", "Контрагенты", "", "TransportManagerBtn", "Транспорт", "truck", "", 'L'},
    {"EditorsTab", "Контрагенты", "", "TrailerManagerBtn", "Прицепы", "trailer", "", 'L'},
    {"EditorsTab", "Контрагенты", "", "DriverManagerBtn", "Водители", "driver", "", 'L'},
    {"EditorsTab", "Тарификация", "", "AutoTypeManagerBtn", "Типы транспорта и тарифы", "tariff", "", 'L'},
    {"EditorsTab", "Тарификация", "", "FixTarifManagerBtn", "Фиксированные ставки", "money", "", 'L'},
    {"EditorsTab", "Редакторы", "", "ExpensesManagerBtn", "Виды расходов", "list", "", 'S'},
    {"EditorsTab", "Редакторы", "", "DocumentManagerBtn", "Виды документов", "document", "", 'S'},
    {"EditorsTab", "Редакторы", "", "InfoPositionsManagerBtn", "Информационные позиции", "info", "", 'S'},
    {"EditorsTab", "Редакторы", "", "ServiceTypeManagerBtn", "Дополнительные услуги", "list", "", 'S'},
    {"EditorsTab", "Редакторы", "", "GroupManagerBtn", "Категории контрагентов", "tags", "", 'S'},
    {"EditorsTab", "Заказы", "", "SourceManagerBtn", "Источники", "source", "", 'S'},
    {"EditorsTab", "Заказы", "", "AdvManagerBtn", "Реклама", "megaphone", "", 'S'},
    {"EditorsTab", "Заказы", "", "DispManagerBtn", "Диспетчеры", "user", "", 'S'},
    {"EditorsTab", "Заказы", "", "StateManagerBtn", "Статусы", "state", "", 'S'},

    // УПРАВЛЕНИЕ
    {"ManagementTab", "Доступ", "", "UserManagerBtn", "Учетные записи пользователей", "user", "", 'L'},
    {"ManagementTab", "Доступ", "", "StatusManagerBtn", "Статусы полномочий", "key", "", 'L'},
    {"ManagementTab", "Доступ", "", "ProtocolBtn", "Журнал действий", "journal", "", 'L'},
    {"ManagementTab", "Учет", "", "FirmManagerBtn", "Наши организации", "firm", "", 'L'},
    {"ManagementTab", "Учет", "", "FormulaBtn", "Формулы расчета", "formula", "", 'L'},
    {"ManagementTab", "Телекоммуникации", "", "SMSServiceManagerBtn", "SMS-настройки  ", "sms", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "NotificationManagerBtn", "SMS-рассылка", "sms", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "SMSTemplateManagerBtn", "SMS шаблоны", "template", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "SMSLogFormBtn", "Журнал SMS", "journal", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "PostaSettingsBtn", "E-Mail настройки", "mail", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "MailSenderBtn", "E-Mail рассылка", "mail", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "MailTemplateManagerBtn", "E-Mail шаблоны", "template", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "SentLogBtn", "Журнал E-Mail", "journal", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "CallSettingsBtn", "АТС", "phone", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "InsuranceListBtn", "Полисы", "shield", "", 'S'},
    {"ManagementTab", "Телекоммуникации", "", "AtiBtn", "АТИ сервис", "exchange", "", 'S'},
    {"ManagementTab", "База данных", "", "ImportToolBtn", "Импорт данных", "import", "", 'L'},
    {"ManagementTab", "База данных", "", "DatabaseSub", "Локальная база", "database", "", 'M'},
    {"ManagementTab", "База данных", "DatabaseSub", "ImportDataBtn", "Офис-обмен", "import", "", 'S'},
    {"ManagementTab", "База данных", "DatabaseSub", "DatabaseConfigBtn", "Настройки БД", "settings", "", 'S'},
    {"ManagementTab", "База данных", "DatabaseSub", "CompactDatabaseBtn", "Сжать и восстановить", "database", "", 'S'},
    {"ManagementTab", "База данных", "DatabaseSub", "ReserveDatabaseBtn", "Резервная копия", "shield", "", 'S'},

    // БУХГАЛТЕРИЯ
    {"AccountsTab", "Платежные документы для клиента", "", "PDPackBtn", "Платежные документы", "documents", "", 'L'},
    {"AccountsTab", "Платежные документы для клиента", "", "PD0Btn", "УПД", "document", "", 'S'},
    {"AccountsTab", "Платежные документы для клиента", "", "PD2Btn", "Сч-ф", "document", "", 'S'},
    {"AccountsTab", "Платежные документы для клиента", "", "PD3Btn", "Акт", "document", "", 'S'},
    {"AccountsTab", "Платежные документы для клиента", "", "PD1Btn", "Счет", "document", "", 'S'},
    {"AccountsTab", "Платежные документы для клиента", "", "PDManagerBtn", "Журнал ПД", "journal", "", 'L'},
    {"AccountsTab", "Документы от исполнителя", "", "WRK_PDPackBtn", "Пакет ПД от Исп", "documents", "", 'L'},
    {"AccountsTab", "Документы от исполнителя", "", "WRK_PDManagerBtn", "Журнал ПД от Исп", "journal", "", 'L'},
    {"AccountsTab", "Сервис", "", "PayCalendarBtn", "Платежный календарь", "calendar", "", 'L'},
    {"AccountsTab", "Сервис", "", "PD5Btn", "Акт сверки взаиморасчетов", "act", "", 'S'},
    {"AccountsTab", "Сервис", "", "PDSettingsBtn", "Настройки ПД", "settings", "", 'S'},
    {"AccountsTab", "Сервис", "", "Exchange1CBtn", "Обмен с 1С", "exchange", "", 'S'},

    // ДОКУМЕНТЫ
    {"DocumentsTab", "Договор на оказание услуг", "", "CLT_ContractBtn", "Договоры с клиентами", "contract", "", 'L'},
    {"DocumentsTab", "Договор на оказание услуг", "", "WRK_ContractBtn", "Договоры с исполнителями", "contract", "", 'L'},
    {"DocumentsTab", "Транспортные документы", "", "WayListManagerBtn", "Журнал путевых листов", "journal", "", 'L'},
    {"DocumentsTab", "Транспортные документы", "", "ProxyListBtn", "Журнал", "journal", "", 'S'},

    // СПРАВКА
    {"HelpTab", "Справочная", "", "TipsSub", "Полезные советы", "tips", "", 'M'},
    {"HelpTab", "Справочная", "TipsSub", "TipsBtn", "Советы", "tips", "", 'S'},
    {"HelpTab", "Поддержка", "", "LicenseBtn", "Лицензионное соглашение", "license", "", 'L'},
    {"HelpTab", "Информация", "", "CheckUpdateBtn", "Проверить обновления", "refresh", "", 'L'},
    {"HelpTab", "Информация", "", "AboutBtn", "О программе", "info", "", 'L'},
};

CommandKind kindOf(char k)
{
    switch (k) {
    case 'S': return CommandKind::Small;
    case 'M': return CommandKind::Menu;
    default: return CommandKind::Large;
    }
}

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

const QList<RibbonTabDef>& MainRibbonTabs()
{
    static const QList<RibbonTabDef> tabs = [] {
        QList<RibbonTabDef> l;
        for (const TabRow& r : kTabs)
            l.append({u8(r.name), u8(r.caption)});
        return l;
    }();
    return tabs;
}

const QList<RibbonGroupDef>& MainRibbonGroups()
{
    static const QList<RibbonGroupDef> groups = [] {
        QList<RibbonGroupDef> l;
        for (const GroupRow& r : kGroups)
            l.append({u8(r.tab), u8(r.caption), u8(r.name)});
        return l;
    }();
    return groups;
}

const QList<MainCommandDef>& MainCommands()
{
    static const QList<MainCommandDef> commands = [] {
        QList<MainCommandDef> l;
        for (const CommandRow& r : kCommands)
            l.append({u8(r.tab), u8(r.group), u8(r.menu), u8(r.name), u8(r.caption), u8(r.icon),
                      u8(r.shortcut), kindOf(r.kind)});
        return l;
    }();
    return commands;
}

}  // namespace kv
