/*
 * Holds the catalogue of import columns as number ranges, one per mode: 1-43, 100-121, 200-221,
 * 300-308 and 400-412. A code's title is found by subtracting the start of its range and indexing
 * a fixed list, so the order of the titles is the numbering itself. The layouts, required codes
 * and messages build on the same codes and mode names. An unknown mode or code gives an empty
 * result or 0, not an error.
 */
#include "imports/ImportColumns.h"

#include <QStringList>

namespace kv::imports {

namespace {

// Position n holds the title of code n + 1. A title inserted in the middle would shift the codes
// after it, and with them the layouts that name these codes.
const QStringList& OrderTitles()
{
    static const QStringList t = {
        "Клиент", "Контакт Клт", "Тип транспорта", "Дата/время начала", "Дата/время окончания", "Загрузка",
        "Разгрузка", "Исполнитель", "Контакт Исп", "Транспорт", "Прицеп", "Водитель", "Груз", "Мест", "Вес",
        "Объем", "Комплектация", "Особые условия", "Тип загрузки", "Тип разгрузки", "Заметки", "Источник",
        "Реклама", "Диспетчер", "Сумма заказа", "Расчет Клт", "Срок Опл Клт", "Оплата Клт", "Документы Клт",
        "Сумма исполнителю", "Расчет Исп", "Срок Опл Исп", "Оплата Исп", "Документы Исп", "Сумма диспетчеру",
        "Оплата Дсп", "Сумма бонуса", "Оплата бонуса", "Клт №", "Менеджер", "Фирма", "Фирма Исп", "КМ"};
    return t;
}

// One list serves both clients (from 100) and performers (from 200): codes 107 and 207 are both
// "ИНН/КПП".
const QStringList& PartnerTitles()
{
    static const QStringList t = {
        "Краткое наименование", "Полное наименование", "Категория", "Телефон", "Факс", "E-mail", "Заметки",
        "ИНН/КПП", "ОГРН", "ОКТМО", "ОКПО", "Руководитель", "Основание", "Подписант", "Юридический адрес",
        "Фактический адрес", "Почтовый адрес", "Номер счета", "Корр. Счет", "БИК", "Банк", "Расчет"};
    return t;
}

const QStringList& VehicleTitles()
{
    static const QStringList t = {"Марка а/м", "Номер а/м", "Тип транспорта", "Длина, м", "Ширина, м",
                                  "Высота, м", "Тоннаж", "Кол-во паллет", "Стоянка"};
    return t;
}

const QStringList& DriverTitles()
{
    static const QStringList t = {"ФИО", "Телефон", "Доп. телефон", "Водительское удостоверение", "Серия", "Номер",
                                  "Кем выдан", "Дата выдачи", "Код подразделения", "Дата рождения", "ИНН",
                                  "Прописка", "Проживание"};
    return t;
}

// Both ends are included: Range(300, 308) gives nine codes.
QList<int> Range(int first, int last)
{
    QList<int> codes;
    for (int c = first; c <= last; ++c)
        codes << c;
    return codes;
}

}  // namespace

QString GetModeName(int mode)
{
    // The names are in the genitive because the messages below put them after "импорта" and
    // "Импорт".
    switch (mode) {
    case OrdersMode: return QStringLiteral("заказов");
    case ClientsMode: return QStringLiteral("клиентов");
    case PerformersMode: return QStringLiteral("исполнителей");
    case VehiclesMode: return QStringLiteral("транспорта");
    case DriversMode: return QStringLiteral("водителей");
    default: return {};
    }
}

QString GetColumnTitle(int code)
{
    // The bounds must match the list lengths, since at() does not accept an index past the end.
    // Code 43 reads index 42, the last order title, "КМ".
    if (code >= 1 && code <= 43)
        return OrderTitles().at(code - 1);
    if (code >= 100 && code <= 121)
        return PartnerTitles().at(code - 100);
    if (code >= 200 && code <= 221)
        return PartnerTitles().at(code - 200);
    if (code >= 300 && code <= 308)
        return VehicleTitles().at(code - 300);
    if (code >= 400 && code <= 412)
        return DriverTitles().at(code - 400);
    return {};
}

QList<int> ModeCodes(int mode)
{
    switch (mode) {
    case OrdersMode: return Range(1, 43);
    case ClientsMode: return Range(100, 121);
    case PerformersMode: return Range(200, 221);
    case VehiclesMode: return Range(300, 308);
    case DriversMode: return Range(400, 412);
    default: return {};
    }
}

QList<int> RequiredCodes(int mode)
{
    // The sample workbook stars these columns too, so a change here also changes its heading.
    switch (mode) {
    case OrdersMode: return {1, 2};
    case ClientsMode: return {100};
    case PerformersMode: return {200};
    case VehiclesMode: return {300, 301};
    case DriversMode: return {400, 401};
    default: return {};
    }
}

QList<int> DefaultLayout(int mode)
{
    switch (mode) {
    // Not a plain range: 11, 23, 24 and most of the payment codes are left out. Workbook column 10
    // (from 0) therefore holds code 12, "Водитель", and the 24 columns end with 39, "Клт №".
    case OrdersMode: return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 30, 39};
    // Stops at 120, so "Расчет" (121) can come in through a template but not through the built-in
    // layout; the same goes for 221 below.
    case ClientsMode: return Range(100, 120);
    case PerformersMode: return Range(200, 220);
    case VehiclesMode: return Range(300, 308);
    case DriversMode: return Range(400, 412);
    default: return {};
    }
}

int DefaultMinColumns(int mode)
{
    // Less than the layout's width in each mode: orders have 24 columns and need 22, drivers 13
    // and need 8. The cells a narrower sheet lacks read as empty text.
    switch (mode) {
    case OrdersMode: return 22;
    case ClientsMode:
    case PerformersMode: return 20;
    case VehiclesMode:
    case DriversMode: return 8;
    default: return 0;
    }
}

QString NoDataMessage(int mode)
{
    // The <b> tags are markup for the message window, so the text is not meant for plain output.
    return QStringLiteral("<b>Нет данных</b> для импорта %1.").arg(GetModeName(mode));
}

QString SampleSheetName(int mode)
{
    return QStringLiteral("Импорт %1").arg(GetModeName(mode));
}

}  // namespace kv::imports
