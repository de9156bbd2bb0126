/*
 * Turns the integer column codes of report definitions into titles and supplies the rows they are
 * picked from. A code is tried against the fixed ranges first, whose texts stand in a table or are
 * made with settings, and then against the families, where the code less its base is the ID of a
 * row read from the database. Both ways end in TitleForm, which shapes the text for a list or a
 * heading. The picker works in the opposite direction: a row's value plus the base of the chosen
 * option gives the code.
 */
#include "constructor/ConstructorColumns.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/UserSettings.h"

#include <array>

namespace kv::constructor {

namespace {

// A run of consecutive codes: the title at index i belongs to code first + i. A title inserted or
// dropped in the middle would therefore shift the titles of the codes after it, which is why
// titles made with a setting still hold their place as nullptr.
struct Fixed {
    int first;
    std::initializer_list<const char*> titles;
};

// nullptr: a title made with a setting (see FixedTitle).
const std::array<Fixed, 6> kFixed{{
    {1,
     {"№ заказа", "Период заказа", "Начало заказа", "Окончание заказа", "Клиент", "Тел. клиента", "Контактное лицо", "Тел. заказчика",
      "Загрузка", "Разгрузка", "Исполнитель", "Тел. исполнителя", "Тип транспорта", "Марка а/м", "Номер а/м", "Марка прицепа",
      "Номер прицепа", "Водитель", "Тел. водителя", "Источник", "Реклама", "Диспетчер", "Тел. диспетчера", "Менеджер", "Создан", "Заметки",
      "Фирма", "Фирма Исп", "Груз", "Мест", "Объем", "Вес", "Комплектация", "Условия", "Тип загрузки", "Тип выгрузки", "Расчет Клт", "Сумма",
      "Срок Опл Клт", "Оплата Клт", "Документы Клт", "Расчет Исп", "Исполнителю", "Срок Опл Исп", "Оплата Исп", "Документы Исп", "Диспетчеру",
      "Оплата Дсп", "Валюта", "Валюта Клт", "Валюта Исп", "Клт 1 час", "Клт 1 км", nullptr, nullptr, "Исп 1 час", "Исп 1 км", nullptr,
      nullptr, "Расходы Клт", "Расходы Исп", "Прибыль", "Просрочка Клт, дн.", "Просрочка Исп, дн.", "Долг Клт", "Долг Исп",
      "Факт. опл. Клт", "Факт. опл. Исп", "К оплате", "Субподрядчикам", "Бонус", "Оплата Бонуса", "Сумма\nбез НДС", "НДС", "Водителю Нал",
      "Ставка фирме", "Страховка", "Стоимость груза", "Исполнителю\nбез НДС", "Доход\nбез НДС", "Банк для Клт", "НДС Исп",
      "Клт 1 час\nбез НДС", "Клт 1 км\nбез НДС", nullptr, nullptr, "Исп 1 час\nбез НДС", "Исп 1 км\nбез НДС", nullptr, nullptr,
      "Усл. опл. Клт", "Усл. опл. Исп", "Банк Клт", "Банк для Исп", "Банк Исп"}},
    {101,
     {"№ счета", "Дата счета", "№ сч-ф", "Дата сч-ф", "№ акта", "Дата акта", "№ УПД", "Дата УПД", "Путевой лист", "Доверенность",
      "№ счета исп", "Дата счета исп", "№ сч-ф исп", "Дата сч-ф исп", "№ акта исп", "Дата акта исп", "№ УПД исп", "Дата УПД исп", "П/п Клт",
      "П/п Исп", "№ договора\nс Клт", "Дата договора\nс Клт", "Окончание договора\nс Клт", "№ договора\nс Исп", "Дата договора\nс Исп",
      "Окончание договора\nс Исп", "Менеджер по договору\nс Клт", "Менеджер по договору\nс Исп", "Файлы", "НДС Клт", "НДС Исп"}},
    {201,
     {"Мин.время", "Время подачи", "Экспедирование", "Доп. подача", "Общее время", "КМ", nullptr, nullptr, "Дата заказа", "Маршрут",
      "Паспорт водителя", "Менеджер клиента", "Статус", "Тарификация", "Клт № заказа", "План часов", "Отдел", "Наименование тарифа",
      "Дата окончания", "Водительское\nудостоверение", "Дата выдачи ВУ", "Категории ВУ", "Дата рождения водителя", "Откуда", "Куда",
      "Время начала", "Время окончания", "ФИО водителя", "№\nп/п", "Контакт Исп", "Тел. контакта Исп", "E-mail контакта Клт",
      "E-mail контакта Исп", "Рентабельность", "ИНН водителя", "СТС"}},
    {301,
     {"ИНН/КПП Клт", "ОГРН Клт", "ОКАТО Клт", "ОКПО Клт", "Юридический адрес\nКлт", "Фактический адрес\nКлт", "Почтовый адрес\nКлт",
      "E-mail Клт", "Р/с Клт", "К/с Клт", "Банк Клт", "БИК Клт", "Полное наименование\nКлт", "Категория\nКлт"}},
    {401,
     {"ИНН/КПП Исп", "ОГРН Исп", "ОКАТО Исп", "ОКПО Исп", "Юридический адрес\nИсп", "Фактический адрес\nИсп", "Почтовый адрес\nИсп",
      "E-mail Исп", "Р/с Исп", "К/с Исп", "Банк Исп", "БИК Исп", "Полное наименование\nИсп", "Категория\nИсп"}},
    {0, {}},
}};

// One catalogue may serve several families, so row 5 of Расходы is reachable as 2005, 3005 and
// 8005. No family starts at 7000, which leaves 7001 to 8000 without a title.
const std::array<CodeFamily, 12> kFamilies{{
    {1000, "ИнфоПозиции", "Наименование", nullptr},
    {2000, "Расходы", "Расход", " (Клт)"},
    {3000, "Расходы", "Расход", " (Исп)"},
    {4000, "ВидыДокументов", "ВидДока", " (№)"},
    {5000, "ВидыДокументов", "ВидДока", " (Примечание)"},
    {6000, "ВидыДокументов", "ВидДока", " (Дата)"},
    {8000, "Расходы", "Расход", " (Комментарий)"},
    {9000, "Услуги", "Услуга", " (Кол-во)"},
    {10000, "Услуги", "Услуга", " (Цена Клт)"},
    {11000, "Услуги", "Услуга", " (Цена Исп)"},
    {12000, "Услуги", "Услуга", " (Итого Клт)"},
    {13000, "Услуги", "Услуга", " (Итого Исп)"},
}};

// Returns nullptr both for a code outside the runs and for a title made with a setting; FixedTitle
// tells the two apart by checking IsFixedCode first. Code 103 falls into the run from 101 and
// takes index 2, "№ сч-ф".
const char* FixedText(int code)
{
    for (const Fixed& f : kFixed) {
        // The closing entry with first 0 ends the search.
        if (f.first == 0)
            break;
        if (code >= f.first && code < f.first + int(f.titles.size()))
            return f.titles.begin()[code - f.first];
    }
    return nullptr;
}

}  // namespace

TitleSettings TitleSettingsOf(AppContext& ctx)
{
    // Filled by position, so the order has to stay that of the members of TitleSettings: the two
    // units first, then the two quantity names.
    return {ctx.caches().CurFirstTarif, ctx.caches().CurSecondTarif, ctx.options().system.FirstTarif, ctx.options().system.SecondTarif};
}

const CodeFamily* FamilyOf(int code)
{
    for (const CodeFamily& f : kFamilies)
        if (code > f.base && code <= f.base + 1000)
            return &f;
    return nullptr;
}

bool IsFixedCode(int code)
{
    // These bounds repeat the lengths of the runs in kFixed (95, 31, 36, 14 and 14 titles). A
    // title appended there stays out of reach until its bound is raised here.
    return (code >= 1 && code <= 95) || (code >= 101 && code <= 131) || (code >= 201 && code <= 236) || (code >= 301 && code <= 314) ||
           (code >= 401 && code <= 414);
}

QString FixedTitle(int code, const TitleSettings& s)
{
    if (!IsFixedCode(code))
        return {};
    // A nullptr here can only mean a title made with a setting, since the code is already known to
    // be fixed.
    if (const char* t = FixedText(code))
        return QString::fromUtf8(t);
    const QString noVat = QStringLiteral("\n без НДС");
    // The cases match the nullptr places of kFixed one for one; a new nullptr without a case here
    // would give an empty title.
    switch (code) {
    case 54: return QStringLiteral("Клт 1 ") + s.curFirstTarif;
    case 55: return QStringLiteral("Клт 1 ") + s.curSecondTarif;
    case 58: return QStringLiteral("Исп 1 ") + s.curFirstTarif;
    case 59: return QStringLiteral("Исп 1 ") + s.curSecondTarif;
    case 85: return QStringLiteral("Клт 1 ") + s.curFirstTarif + noVat;
    case 86: return QStringLiteral("Клт 1 ") + s.curSecondTarif + noVat;
    case 89: return QStringLiteral("Исп 1 ") + s.curFirstTarif + noVat;
    case 90: return QStringLiteral("Исп 1 ") + s.curSecondTarif + noVat;
    case 207: return s.firstTarif;
    case 208: return s.secondTarif;
    default: return {};
    }
}

// Takes the title by value and edits that copy, so the caller's string is left as it was.
QString TitleForm(QString title, bool singleRow)
{
    if (singleRow)
        return title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Parentheses go from the whole text, those inside a catalogue name included. A name X with
    // the suffix " (Клт)" becomes X, a line feed and " Клт".
    return title.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
}

// Fixed codes are answered without touching the database; a family code costs one query per call.
// A code that is neither passes an empty title through TitleForm and comes back empty.
QString ColumnTitle(db::Database& db, const TitleSettings& settings, int code, bool singleRow)
{
    QString title;
    if (IsFixedCode(code)) {
        title = FixedTitle(code, settings);
    } else if (const CodeFamily* f = FamilyOf(code)) {
        // The catalogue and its column are fixed texts of the family; the
        // row's ID is bound.
        db::Query q(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(QString::fromUtf8(f->column), QString::fromUtf8(f->table)));
        q.bind(QStringLiteral("ID"), code - f->base).open();
        if (q.eof())
            return {};
        title = q.str(QString::fromUtf8(f->column));
        // The line feed is added only together with a suffix, so information positions keep their
        // bare name.
        if (f->suffix)
            title += QLatin1Char('\n') + QString::fromUtf8(f->suffix);
    }
    return TitleForm(title, singleRow);
}

QString ColumnTitle(AppContext& ctx, int code, bool singleRow)
{
    return ColumnTitle(ctx.db(), TitleSettingsOf(ctx), code, singleRow);
}

QString CodeCategory(int code)
{
    // The ranges here are wider than those of IsFixedCode: 96 has a category but no title. A code
    // outside the ranges, such as 1000 or 7500, gets an empty string.
    if (code >= 1 && code <= 300)
        return QStringLiteral("Поле из заказа");
    if (code >= 301 && code <= 400)
        return QStringLiteral("Данные клиента");
    if (code >= 401 && code <= 500)
        return QStringLiteral("Данные исполнителя");
    if (code >= 1001 && code <= 2000)
        return QStringLiteral("Информационная позиция");
    if ((code >= 2001 && code <= 4000) || (code >= 8001 && code <= 9000))
        return QStringLiteral("Расходы");
    if (code >= 4001 && code <= 7000)
        return QStringLiteral("События");
    if (code >= 9001 && code <= 14000)
        return QStringLiteral("Услуги");
    return {};
}

const QList<PickerPage>& PickerPages()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program ends. The requisites page lists only the client's codes; its second option adds
    // 100, which turns 301 into 401.
    static const QList<PickerPage> pages{
        {"Заказ", 1, 28},
        {"Груз", 29, 36},
        {"Оплата", 37, 95},
        {"Документы", 101, 131},
        {"Контрагент", 301, 314, {{"Реквизит клиента", 0}, {"Реквизит исполнителя", 100}}},
        {"Прочее", 201, 236},
        {"Инфо", 0, 0, {{"", 1000}}, "ИнфоПозиции", "Наименование"},
        {"Расход",
         0,
         0,
         {{"Расход клиента", 2000}, {"Расход исполнителя", 3000}, {"Комментарий по расходу", 8000}},
         "Расходы",
         "Расход",
         true,
         true},
        {"Услуги",
         0,
         0,
         {{"Количество", 9000}, {"Цена клиента", 10000}, {"Цена исполнителя", 11000}, {"Итого клиента", 12000}, {"Итого исполнителя", 13000}},
         "Услуги",
         "Услуга",
         true,
         false,
         true},
        {"События", 0, 0, {{"№ документа", 4000}, {"Примечание", 5000}, {"Дата события", 6000}}, "ВидыДокументов", "ВидДока", true},
    };
    return pages;
}

QList<std::pair<int, QString>> PickerRows(AppContext& ctx, const PickerPage& page)
{
    QList<std::pair<int, QString>> out;
    // A page without a table is a fixed one; its titles come from kFixed and the settings, with no
    // query.
    if (!page.table) {
        const TitleSettings s = TitleSettingsOf(ctx);
        for (int code = page.first; code <= page.last; ++code) {
            if (!IsFixedCode(code))
                continue;
            QString title = TitleForm(FixedTitle(code, s), true);
            // Done after TitleForm has turned the line feed into a space, so both "ОГРН Клт" and
            // "Категория\nКлт" lose exactly the four characters " Клт". The rows can then stand
            // for the performer's card too.
            if (page.first == 301)
                title.chop(4);
            out.append({code, title});
        }
        return out;
    }
    const QString column = QString::fromUtf8(page.column);
    db::Query q(ctx.db());
    q.add(QStringLiteral("select ID, %1 from %2 where ID<=1000").arg(column, QString::fromUtf8(page.table)));
    // The condition is added only for flagged pages, so a catalogue without the column Активно can
    // still be listed.
    if (page.activeOnly)
        q.add(QStringLiteral("and Активно=:Да")).bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    if (page.expenseKind)
        q.add(QStringLiteral("and Тип=1"));
    // The ID settles the order of rows that bear the same name.
    q.add(QStringLiteral("order by %1, ID").arg(column));
    q.open();
    for (; !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(column)});
    return out;
}

}  // namespace kv::constructor
