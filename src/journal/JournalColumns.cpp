/*
 * Holds the fixed tables that describe the journal's column kinds and the code that keeps a user's
 * arrangement of them. The free functions answer questions about a kind from its code, which is
 * also its index in the tables, and keep no state. JournalColumnSet maps positions to kinds, shown
 * flags and widths: it starts as the standard set, Load replaces that with the stored values, and
 * the queries scan the positions. Beside the working values it remembers the raw stored ones, so
 * that Save after Load writes only the differences.
 */
#include "journal/JournalColumns.h"

#include "shell/SettingsStore.h"

#include <algorithm>
#include <initializer_list>

namespace kv {

namespace {

// One row of kKinds, in UTF-8. A row's place in the table is the kind's code, and ColType stores
// that code in the user's settings, so a row inserted in the middle would change the meaning of
// the arrangements already saved.
struct KindText {
    const char* title;  // nullptr: from the settings
    const char* hint;
    // A null note makes GetColumnNote return a dash, except for kinds 30 and 31, whose note is
    // built from the settings texts.
    const char* note;   // nullptr: none
};

// Kinds 1..77 (index 0 unused).
const KindText kKinds[kJournalKindCount + 1] = {
    {"", "", nullptr},
    {"№", "Номер заказа", "Комментарии по заказу"},
    {"Период заказа", "Период выполнения заказа", "Общее время"},
    {"Общее время", "Общее время заказа", nullptr},
    {"Экспедирование", "Экспедирование груза", nullptr},
    {"Доп. подача", "Дополнительные часы работы", nullptr},
    {"Клиент", "Наименование клиента", "Телефон и заметки клиента"},
    {"Тел. клиента", "Телефон клиента", "Заметки клиента"},
    {"Контакт Клт", "Контактное лицо клиента", "Телефон контактного лица клиента"},
    {"Тел. Контакт Клт", "Телефон контактного лица клиента", "Контактное лицо клиента"},
    {"Загрузка", "Адрес загрузки", "Список пунктов загрузки"},
    {"Разгрузка", "Адрес разгрузки", "Список пунктов разгрузки"},
    {"Груз", "Наименование груза", "Мест, объем, вес, комплектация"},
    {"Мест", "Количество мест", nullptr},
    {"Объем", "Объем груза", nullptr},
    {"Вес", "Вес груза", nullptr},
    {"Комплектация", "Комплектация груза", nullptr},
    {"Условия", "Условия перевозки груза", "Тип загрузки, тип выгрузки"},
    {"Тип загрузки", "Требуемый тип загрузки", nullptr},
    {"Тип выгрузки", "Требуемый тип выгрузки", nullptr},
    {"Исполнитель", "Наименование исполнителя", "Телефон и заметки исполнителя"},
    {"Тел. исполнителя", "Телефон исполнителя", "Заметки исполнителя"},
    {"Тип транспорта", "Тип транспорта", "Марка и номер а/м"},
    {"Марка а/м", "Марка машины", "Тип транспорта, номер а/м, габариты, тоннаж"},
    {"Номер а/м", "Госномер машины", "Тип транспорта, марка а/м, габариты, тоннаж"},
    {"Марка прицепа", "Марка прицепа", "Номер прицепа"},
    {"Номер прицепа", "Госномер прицепа", "Марка прицепа"},
    {"Водитель", "Имя водителя", "Телефон водителя, паспортные данные"},
    {"Тел. водителя", "Телефон водителя", "ФИО водителя"},
    {"КМ", "Километраж", "Стоимость КМ"},
    {nullptr, "", nullptr},
    {nullptr, "", nullptr},
    {"Расчет Клт", "Способ оплаты клиента", nullptr},
    {"Сумма", "Сумма заказа", "Дата оплаты"},
    {"Расчет Исп", "Способ оплаты исполнителю", nullptr},
    {"Срок Опл Клт", "Контрольная дата оплаты клиента", nullptr},
    {"Документы Клт", "Признак получения документов от клиента", "Дата получения, комментарий"},
    {"Исполнителю", "Сумма исполнителю", "Дата оплаты"},
    {"Срок Опл Исп", "Контрольная дата оплаты исполнителю", nullptr},
    {"Документы Исп", "Признак получения документов от исполнителя", "Дата получения, комментарий"},
    {"Диспетчеру", "Сумма диспетчеру", "Дата оплаты"},
    {"Прибыль", "Сумма прибыли", nullptr},
    {"Источник", "Источник заказа", "Вид рекламы (ФИО диспетчера)"},
    {"Реклама", "Вид рекламы", nullptr},
    {"Диспетчер", "Имя диспетчера", "Телефон диспетчера"},
    {"Тел. диспетчера", "Телефон диспетчера", nullptr},
    {"Счет", "Номер счета клиенту", "Дата счета, сумма, оплачено, № платежного поручения"},
    {"Путевой лист", "Номер путевого листа", nullptr},
    {"Менеджер", "Имя менеджера заказа", nullptr},
    {"Создан", "Дата/время создания заказа", nullptr},
    {"Заметки", "Заметки по заказу", "Полный текст заметок"},
    {"Фирма", "Наша организация для клиента", nullptr},
    {"Извещения", "Признаки отправки E-mail/SMS", "Дата/время отправки заявки на E-mail и SMS-уведомления"},
    {"Контакт Исп", "Контактное лицо исполнителя", "Телефон контактного лица исполнителя"},
    {"Тел. Контакт Исп", "Телефон контактного лица исполнииеля", "Контактное лицо исполнителя"},
    {"Счет Исп", "Номер счета от исполнителя", "Дата счета, сумма, оплачено, № платежного поручения"},
    {"К оплате", "Сумма заказа к оплате", nullptr},
    {"Бонус", "Сумма бонусного вознаграждения", "Дата оплаты"},
    {"Оплачено Клт", "Признак оплаты клиента", nullptr},
    {"Оплачено Исп", "Признак оплаты исполнителю", nullptr},
    {"Статус", "Статус заказа", "Информационные позиции"},
    {"Этапы", "Привлеченные исполнители", "Привлеченные субподрядчики"},
    {"Клт №", "Номер заказа клиента", nullptr},
    {"Фирма Исп", "Наша организация для исполнителя", nullptr},
    {"Отдел", "Наименование отдела нашей организации", nullptr},
    {"Начало", "Дата начала заказа", "Время начала заказа"},
    {"Окончание", "Дата окончания заказа", "Время окончания заказа"},
    {"Фирме", "Сумма подряда наших фирм", nullptr},
    {"Страховка", "Сумма услуги страхования", nullptr},
    {"Акт", "Признак получения оригинала акта от клиента", nullptr},
    {"Файлы", "Признак наличия прикрепленных файлов", nullptr},
    {"Откуда", "Все населенные пункты загрузки", nullptr},
    {"Куда", "Все населенные пункты разгрузки", nullptr},
    {"УПД", "Номер УПД клиенту", nullptr},
    {nullptr, "Дата получения документа", nullptr},
    {nullptr, "Дата получения документа", nullptr},
    {"Рентабельность", "", nullptr},
    {"Дата счета", "", nullptr},
};

// The bounds check to pass before indexing kKinds, kStandardWidth or the seen array of
// IsPermutation. Index 0 exists in each but counts as no kind.
bool isKind(int kind)
{
    return kind >= 1 && kind <= kJournalKindCount;
}

bool oneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The standard widths of positions 1..76.
const int kStandardWidth[kJournalKindCount + 1] = {
    0,   22,  168, 86, 105, 82, 85, 83,  109, 95,  129, 70, 55,  38,  47, 28, 93, 56, 83, 87,
    126, 109, 100, 70, 71,  98, 97, 192, 92,  82,  54,  75, 97,  55,  60, 85, 102, 90, 85, 102,
    79,  60,  63,  58, 72,  105, 35, 86, 73,  51,  57,  45, 82, 109, 95,  35, 55, 55, 55, 55,
    100, 50,  50,  45, 30,  50,  50, 50, 50,  50,  50,  50, 50, 105, 50,  50, 50, 0,
};

// These are positions. They also name kinds only because SetDefaultUserSettings puts kind n at
// position n first.
const int kStandardShown[] = {1, 2, 6, 10, 11, 12, 20, 24, 27, 33, 46};

// Builds the settings name of one position's value: "ColWidth" and 12 give "ColWidth12". Load,
// Save and SaveWidth must all use it, or a saved value would not be found again.
QString key(const char* name, int position)
{
    return QString::fromLatin1(name) + QString::number(position);
}

}  // namespace

QString GetColumnTitle(int kind, const ColumnTitleTexts& texts)
{
    if (!isKind(kind))
        return {};
    // The four cases are exactly the kinds whose title in kKinds is null. A new row with a null
    // title needs its own case here, otherwise its header comes out empty.
    switch (kind) {
    case 30: return texts.FirstTarif;
    case 31: return texts.SecondTarif;
    // Only the two event-date titles have a fallback for an empty setting; an empty tariff unit
    // gives an empty header.
    case 74: return texts.ShowDocTitle1.isEmpty() ? QStringLiteral("Дата события 1") : texts.ShowDocTitle1;
    case 75: return texts.ShowDocTitle2.isEmpty() ? QStringLiteral("Дата события 2") : texts.ShowDocTitle2;
    default: return QString::fromUtf8(kKinds[kind].title);
    }
}

QString GetColumnHint(int kind)
{
    return isKind(kind) ? QString::fromUtf8(kKinds[kind].hint) : QString();
}

QString GetColumnNote(int kind, const ColumnTitleTexts& texts)
{
    // Kinds 30 and 31 are handled before the table, where their note is null and would end as the
    // dash. With the default texts, kind 30 gives "Стоимость Т".
    if (kind == 30)
        return QStringLiteral("Стоимость ") + texts.FirstTarif;
    if (kind == 31)
        return QStringLiteral("Стоимость ") + texts.SecondTarif;
    if (!isKind(kind) || !kKinds[kind].note)
        return QStringLiteral("—");
    return QString::fromUtf8(kKinds[kind].note);
}

bool IsAlwaysFilledKind(int kind)
{
    return oneOf(kind, {33, 37, 40, 41, 56, 57, 68});
}

bool IsRightAlignedKind(int kind)
{
    // Besides sums and quantities the list holds document numbers such as 46, 47, 55 and 73, which
    // are text.
    return oneOf(kind, {1, 3, 4, 5, 13, 14, 15, 29, 30, 31, 33, 37, 40, 41, 46, 47, 55, 56, 57, 58, 59, 61, 62, 67,
                        68, 73, 74, 75, 76, 77});
}

bool IsBoldKind(int kind)
{
    return oneOf(kind, {2, 6, 20, 33, 37, 40, 41, 46, 47, 55, 56, 57, 61, 65, 66, 67, 68, 73, 76});
}

bool HasWideForm(int kind)
{
    return oneOf(kind, {46, 55, 60, 73});
}

int DoubleClickMode(int kind, bool cleverMode)
{
    if (!cleverMode)
        return 1;
    // With cleverMode on, kind 33 gives 2 and kind 50 gives 4, while kinds 42 to 45 fall outside
    // the ranges and give 1.
    if ((kind >= 29 && kind <= 41) || kind == 46 || (kind >= 55 && kind <= 59) || kind == 67 || kind == 68
        || (kind >= 73 && kind <= 77))
        return 2;
    if (kind == 50)
        return 4;
    return 1;
}

// The tested ranges do not overlap, so their order does not matter. Any code is accepted, known or
// not, because no table is indexed; kind 33, for example, belongs to no group.
std::optional<OrdersColumnGroup> ColumnGroupOfKind(int kind)
{
    using G = OrdersColumnGroup;
    if (kind >= 42 && kind <= 45)
        return G::Source;
    if (kind >= 22 && kind <= 24)
        return G::Vehicle;
    if (kind == 27 || kind == 28)
        return G::Driver;
    if (kind >= 12 && kind <= 19)
        return G::Cargo;
    if (kind >= 29 && kind <= 31)
        return G::Rates;
    if (kind == 51)
        return G::Firm;
    if (kind == 8 || kind == 9)
        return G::Contact;
    if (kind == 36 || kind == 39)
        return G::DocumentDeadlines;
    if (kind == 69 || kind == 73)
        return G::ActAndUpd;
    if (kind == 53 || kind == 54)
        return G::PerformerContact;
    return std::nullopt;
}

int StandardColumnWidth(int kind)
{
    // The result 0 is ambiguous: it stands for an unknown kind and also for kind 77, whose table
    // entry is 0.
    return isKind(kind) ? kStandardWidth[kind] : 0;
}

JournalColumnSet::JournalColumnSet()
{
    SetDefaultUserSettings();
}

// Changes only the working values. The remembered stored ones stay as they are, so a later Save
// writes the standard set wherever it differs from the settings.
void JournalColumnSet::SetDefaultUserSettings()
{
    for (int n = 1; n <= kJournalKindCount; ++n) {
        ColType[n] = n;
        ColShow[n] = false;
        // The last position is left out, so its width survives a reset: it is 0 in a new object,
        // and after Load it is the width just read.
        if (n < kJournalKindCount)
            ColSize[n] = kStandardWidth[n];
    }
    for (int n : kStandardShown)
        ColShow[n] = true;
}

bool JournalColumnSet::Load(SettingsStore& settings)
{
    settings.LoadParamRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
    for (int n = 1; n <= kJournalKindCount; ++n) {
        // A negative result means that nothing is stored. The raw value is remembered before it is
        // replaced: an absent type at position 5 is kept as -1 and used as 5, so the next Save
        // writes 5.
        const int kind = settings.LoadParamRecordValue(key("ColType", n));
        m_readType[n] = kind;
        ColType[n] = kind < 0 ? n : kind;
    }
    int shown = 0;
    for (int n = 1; n <= kJournalKindCount; ++n) {
        m_readShow[n] = settings.LoadParamRecordValue(key("ColShow", n));
        // Only a stored 1 shows the column; an absent value or any other number hides it.
        ColShow[n] = m_readShow[n] == 1;
        if (ColShow[n])
            ++shown;
    }
    for (int n = 1; n <= kJournalKindCount; ++n) {
        const int w = settings.LoadParamRecordValue(key("ColWidth", n));
        m_readSize[n] = w;
        // Negative becomes 0, 0 becomes 30, and other widths are taken as read. Because the raw 0
        // is remembered, the next Save replaces it with 30.
        ColSize[n] = w < 0 ? 0 : (w == 0 ? 30 : w);
    }
    // For a new user nothing is stored, so no position counts as shown and this branch supplies
    // the standard set. It also puts the kinds in code order, so the check below is not needed
    // here.
    if (shown == 0) {
        SetDefaultUserSettings();
        return true;
    }
    // A set edited outside the program may name a kind twice or not at all;
    // the kinds then go back to code order, each position keeping its flags.
    if (!IsPermutation()) {
        for (int n = 1; n <= kJournalKindCount; ++n)
            ColType[n] = n;
    }
    // False is also the answer when the kinds were just put back in code order; the caller is not
    // told of that repair.
    return false;
}

void JournalColumnSet::Save(SettingsStore& settings) const
{
    // Writes a value only if it differs from the remembered one, then remembers it, so a second
    // Save without changes writes nothing. The remembered arrays are mutable, which lets this
    // const method update them.
    auto save = [&settings](const char* name, int n, int value, int& read) {
        if (value == read)
            return;
        settings.SaveParamValue(key(name, n), value);
        read = value;
    };
    for (int n = 1; n <= kJournalKindCount; ++n)
        save("ColType", n, ColType[n], m_readType[n]);
    // The flag is turned into 1 or 0 to match the form Load reads. A stored 2 was read as hidden,
    // so it differs from 0 and is overwritten.
    for (int n = 1; n <= kJournalKindCount; ++n)
        save("ColShow", n, ColShow[n] ? 1 : 0, m_readShow[n]);
    for (int n = 1; n <= kJournalKindCount; ++n)
        save("ColWidth", n, ColSize[n], m_readSize[n]);
}

void JournalColumnSet::SaveWidth(SettingsStore& settings, int position) const
{
    if (position >= 1 && position <= kJournalKindCount) {
        settings.SaveParamValue(key("ColWidth", position), ColSize[position]);
        // Without this a later Save would see a difference and write the same width again. A
        // position outside 1..77 is ignored, which also keeps the array index in range.
        m_readSize[position] = ColSize[position];
    }
}

// Hidden positions count too, so a result above 0 does not mean that the column is visible;
// IsKindShown answers that.
int JournalColumnSet::GetColumnIndex(int kind) const
{
    for (int n = 1; n <= kJournalKindCount; ++n) {
        if (ColType[n] == kind)
            return n;
    }
    return 0;
}

bool JournalColumnSet::IsKindShown(int kind) const
{
    for (int n = 1; n <= kJournalKindCount; ++n) {
        if (ColType[n] == kind && ColShow[n])
            return true;
    }
    return false;
}

bool JournalColumnSet::IsKindWide(int kind) const
{
    for (int n = 1; n <= kJournalKindCount; ++n) {
        // The comparison is strict: 90 is not wide, 91 is. In the standard set kind 60 (100) and
        // kind 73 (105) are wide, while kind 46 (35) is not. A fitted width of 0 never counts as
        // wide.
        if (ColType[n] == kind && ColSize[n] > kWideColumn)
            return true;
    }
    return false;
}

int JournalColumnSet::ShownCount() const
{
    // Starts at the second element because index 0 is no position.
    return int(std::count(ColShow.begin() + 1, ColShow.end(), true));
}

bool JournalColumnSet::IsPermutation() const
{
    std::array<bool, kJournalKindCount + 1> seen{};
    for (int n = 1; n <= kJournalKindCount; ++n) {
        const int k = ColType[n];
        // The range test must come first, since k indexes seen. With 77 positions and 77 kinds, no
        // repeat and no foreign code already proves that no kind is missing. If positions 1 and 2
        // both hold kind 3, the second one fails.
        if (!isKind(k) || seen[k])
            return false;
        seen[k] = true;
    }
    return true;
}

OrdersColumnGroups JournalColumnSet::VisibleGroups(bool colorByFirm, bool insuranceService) const
{
    OrdersColumnGroups groups;
    for (int n = 1; n <= kJournalKindCount; ++n) {
        if (!ColShow[n])
            continue;
        if (const auto g = ColumnGroupOfKind(ColType[n]))
            groups |= *g;
    }
    if (colorByFirm)
        groups |= OrdersColumnGroup::Firm;
    // The insurance group depends on this flag alone: ColumnGroupOfKind gives no group for kind
    // 68, so showing that column does not request it.
    if (insuranceService)
        groups |= OrdersColumnGroup::Insurance;
    else
        groups &= ~OrdersColumnGroups(OrdersColumnGroup::Insurance);
    return groups;
}

}  // namespace kv
